#pragma once

#include <QString>

#include <cerrno>

namespace tarnel::platform {

// What the locks answer when they do not lock. A file read and the
// one-instance guard's lock answer an errno, each refusal one that none of
// their calls gives; the history's lock (CreationLock) answers a kind and
// what it knows of the holder, which the texts word.

// A FIFO, a device or a socket where a file was expected: reading or locking
// one could block for ever. EFTYPE where the system has it.
#if defined(EFTYPE)
inline constexpr int notARegularFile = EFTYPE;
#else
inline constexpr int notARegularFile = EBADFD;
#endif

// A lock file that belongs to another user: this user's processes could not
// all open it, and whoever made it is none of them.
inline constexpr int lockFileOfAnotherUser = EUSERS;

// Who holds a lock, as far as its file says.
struct LockHolder {
    qint64 process = 0; // 0 while its file says no process (being made)
    QString host;
    bool askable = false; // this machine can tell when it is gone
};

// Why CreationLock::acquire did not take the lock. `file` is the lock, or the
// second lock ("<lock>.break") that guards its removal.
struct LockFailure {
    enum class Kind { held, cancelled, notARegularFile, ofAnotherUser, secondName, unsaid, cannotMake, cannotLook };
    Kind kind = Kind::held;
    QString file;
    int error = 0; // cannotMake, cannotLook: the system's errno
    LockHolder holder;
};

} // namespace tarnel::platform
