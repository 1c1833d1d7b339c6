#pragma once

#include <QString>

namespace tarnel::platform {

// What the history's lock (CreationLock) answers when it does not lock: a
// kind and what it knows of the holder, which the texts word.

// Who holds a lock, as far as its file says.
struct LockHolder {
    qint64 process = 0; // 0 while its file says no process (being made, or unread)
    QString host;
    bool askable = false; // this machine can tell when it is gone
};

// Why CreationLock::acquire did not take the lock. `file` is the lock, or the
// second lock ("<lock>.break") that guards its removal.
struct LockFailure {
    enum class Kind {
        held,
        cancelled,
        notARegularFile,
        ofAnotherUser,
        secondName,
        unsaid,
        cannotMake,
        cannotLook,
        cannotRemove, // its holder is gone, but it cannot be removed
        // This process's own: made in place, its flock held by another's
        // look until patience or the stop ran out.
        heldUpByALook,
        // Its folder and the lock's draft stand, but giving the draft the
        // name answered the error (ENOENT) until patience or the stop ran out.
        cannotName,
    };
    Kind kind = Kind::held;
    QString file;
    // cannotMake, cannotLook, cannotRemove, cannotName: the system's errno;
    // heldUpByALook: EWOULDBLOCK; held: EWOULDBLOCK, or the error of reading
    // a lock whose flock is held.
    int error = 0;
    LockHolder holder;
};

} // namespace tarnel::platform
