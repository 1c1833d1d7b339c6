#pragma once

#include "platform/cancellation.h"
#include "platform/filelock.h"
#include "platform/files.h"

#include <QByteArray>
#include <QString>

#include <chrono>

namespace tarnel::platform {

// The one lock of a file that several processes read, change and write (the
// scan history): "<file>.lock" beside it, which only one process can make,
// also between machines that share the folder but not their flocks (NFS with
// local locks, sshfs and other FUSE mounts). Its holder writes who it is
// (machine, boot, process namespace, process and a token of its own) before
// the file has its name, and removes it again when it lets go.
//
// What stands at the name is judged each time it is met:
// - a lock whose holder runs on this machine can be asked: it is taken over
//   at once when its boot is over or its process is gone;
// - a lock of another machine, or of a holder that cannot be asked (another
//   process namespace), is taken over only once its age, by the file
//   system's own clock and either way, passes staleAfter;
// - a regular file of this user that no holder wrote (empty, anything else)
//   is taken over as a leftover once it is as old, and refused at once
//   before, unless the file system cannot make a lock whole (no hard links),
//   where an empty one may be a lock being made and is waited for;
// - anything else (not a regular file, another user's file, a second name of
//   a file) is refused at once and never removed.
//
// What it makes besides the lock (its description before it has the lock's
// name, a lock taken over on its way out) is named as a temporary of the
// guarded file (posix::temporaryName), which that file's saves sweep.
class CreationLock final {
public:
    // Far above the longest recording: a holder stalled longer than this (a
    // suspended machine) may find its lock taken over by another machine.
    static constexpr std::chrono::seconds staleAfter{10 * 60};

    // "<guarded>.lock".
    static QString lockPathOf(const QString &guarded);

    // Takes the lock of `guarded`, waiting while another holds it. Fails with
    // EWOULDBLOCK after `patience` (the description says who holds it), with
    // ECANCELED soon after `stop` is cancelled, with notARegularFile,
    // lockFileOfAnotherUser or strayLockFile for what it refuses, or with the
    // error of making the lock (EACCES, EROFS, ENOSPC, …). Each description
    // names the lock file.
    static FileResult<CreationLock> acquire(const QString &guarded, std::chrono::milliseconds patience,
                                            const CancellationToken &stop = CancellationToken::never());

    CreationLock(CreationLock &&other) noexcept;
    CreationLock &operator=(CreationLock &&other) noexcept;
    CreationLock(const CreationLock &) = delete;
    CreationLock &operator=(const CreationLock &) = delete;
    ~CreationLock();

private:
    CreationLock(QByteArray path, QByteArray contents) : m_path(std::move(path)), m_contents(std::move(contents)) {}
    void release();

    QByteArray m_path;     // empty once let go
    QByteArray m_contents; // what this holder wrote: its proof that the file is its own
};

// What acquire answers for a regular file at the lock's name that no holder
// wrote and that is not old enough to be a leftover (or is a second name of
// another file): an errno none of its calls gives.
inline constexpr int strayLockFile = EBADMSG;

} // namespace tarnel::platform
