#pragma once

#include <QString>

namespace tarnel::platform {

// What the history's lock (CreationLock) answers when it does not lock: a
// kind and what it knows of the holder, which the texts word.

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
