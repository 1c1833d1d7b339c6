#pragma once

#include "platform/cancellation.h"
#include "platform/files.h"

#include <QByteArray>
#include <QString>

#include <chrono>

namespace tarnel::platform {

// A lock that is a file: held by whoever made it, which two machines sharing
// one network home agree on even where each keeps its flocks to itself
// (NFS with local locks, sshfs and other FUSE mounts), because only one of
// them can make a name that does not exist yet. It stands beside a FileLock,
// never in its place: the flock still orders the processes of one machine
// and goes with a holder that dies, where this file stays behind.
//
// The file is made whole with the holder's machine, boot, process and a
// token of its own in it, and removed again when the lock is let go. A file
// left by a holder that is gone (its process no longer runs on this machine
// and boot, or it has stood longer than any holder keeps it) is taken over;
// a file this lock did not make whole, or that is not a regular file, is
// never removed, and the lock waits for it to go.
class CreationLock final {
public:
    static constexpr std::chrono::seconds staleAfter{60};

    // Takes the lock at `path`, waiting while another holds it. Fails with
    // EWOULDBLOCK after `patience`, with ECANCELED once `stop` is cancelled,
    // or with the error of making the file.
    static FileResult<CreationLock> acquire(const QString &path, std::chrono::milliseconds patience,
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

} // namespace tarnel::platform
