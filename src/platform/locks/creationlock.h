#pragma once

// The scan history's lock, between processes and machines that share its
// folder, judged by the rules of the README's "Saving files".

#include "base/result.h"
#include "platform/cancellation.h"
#include "platform/locks/lockrefusal.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <memory>
#include <utility>

namespace tarnel::platform {

// The one lock of a file that several processes read, change and write (the
// scan history): "<file>.lock" beside it, which only one process can make,
// also between machines that share the folder but not their flocks. Its
// holder writes who it is (machine, boot, process namespace, process and its
// start) before the file has that name, and keeps it open under a flock
// until it removes it. One whose flock another holds, or that cannot be
// read, is waited for; one whose holder is gone is taken over, removed only
// under "<lock>.break" and while it still reads as the very file judged, the
// `.break` itself under "<lock>.break.break", and so on; anything else there
// is refused and kept. What else the lock makes has the form of the guarded
// file's temporaries, which its saves sweep.
//
// It calls the system itself, not a FileSystem: it needs hard links, flocks
// and a file kept open, which that seam does not give.
class CreationLock final {
public:
    static constexpr std::chrono::seconds staleAfter{10 * 60};

    // "<guarded>.lock".
    static QString lockPathOf(const QString &guarded);

    // Takes the lock of `guarded`, waiting while another holds it for up to
    // `patience`, and until soon after `stop` is cancelled.
    static Result<CreationLock, LockFailure> acquire(const QString &guarded, std::chrono::milliseconds patience,
                                                     const CancellationToken &stop = CancellationToken::never());

    CreationLock(CreationLock &&other) noexcept
        : m_path(std::move(other.m_path))
        , m_fd(std::exchange(other.m_fd, -1))
        , m_own(std::move(other.m_own))
    {
    }
    CreationLock &operator=(CreationLock &&other) = delete;
    ~CreationLock();

private:
    // The description a taker writes, by which its file is known: this
    // process's own while the taker, then the lock it becomes, keeps it (a
    // member, past the destructor's body, so past the removal of its file).
    using OwnDescription = std::shared_ptr<const QByteArray>;

    CreationLock(QByteArray path, int fd, OwnDescription own) : m_path(std::move(path)), m_fd(fd), m_own(std::move(own))
    {
    }

    QByteArray m_path;
    int m_fd = -1; // holds the flock; -1 when moved from
    OwnDescription m_own;
};

} // namespace tarnel::platform
