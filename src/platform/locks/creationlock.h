#pragma once

// Locks and the instance's meeting place: where processes meet at one name.
// FileLock is the one-instance guard's lock, held by the kernel (flock) and let
// go when its holder dies; CreationLock guards a file that several processes
// change (the scan history), also between machines that share a folder; the
// socket folder and the peer's user keep another user away from the
// instance's socket. Relies on the files wing (its seam, writes and temporary
// names) and on the kernel's flock.

#include "platform/cancellation.h"
#include "platform/files/files.h"
#include "platform/locks/filelock.h"

#include <QByteArray>
#include <QString>

#include <chrono>

namespace tarnel::platform {

// The one lock of a file that several processes read, change and write (the
// scan history): "<file>.lock" beside it, which only one process can make,
// also between machines that share the folder but not their flocks. Its
// holder writes who it is (machine, boot, process namespace, process, a
// token) before the file has that name, and removes it when it lets go.
//
// What stands at the name is judged whenever it is met. A lock made on this
// machine is taken over at once when its boot or process has ended; any
// other (another machine's, another process namespace's) once its age by the
// file system's own clock, either way, passes staleAfter. A regular file of
// this user that no holder wrote is taken over as a leftover once it is as
// old, and refused before (an empty one only after a few seconds: where the
// file system has no hard links, it may be a lock being made). "This user"
// is the owner the file system shows for a file this process made.
// Anything else (not a regular file, another user's, a second name of
// another file) is refused at once and never removed. What the lock makes
// besides itself is named as a temporary of the guarded file
// (posix::temporaryName), which that file's saves sweep.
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

    // A moved-from lock holds nothing (QByteArray's move leaves it empty).
    CreationLock(CreationLock &&other) noexcept = default;
    CreationLock &operator=(CreationLock &&other) = delete;
    ~CreationLock();

private:
    CreationLock(QByteArray path, QByteArray contents) : m_path(std::move(path)), m_contents(std::move(contents)) {}

    QByteArray m_path;     // empty when moved from
    QByteArray m_contents; // what this holder wrote: its proof that the file is its own
};

// What acquire answers for a regular file at the lock's name that no holder
// wrote and that is not old enough to be a leftover (or is a second name of
// another file): an errno none of its calls gives.
inline constexpr int strayLockFile = EBADMSG;

} // namespace tarnel::platform
