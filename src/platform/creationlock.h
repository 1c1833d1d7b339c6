#pragma once

#include "base/result.h"
#include "platform/cancellation.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <utility>

namespace tarnel::platform {

// Who holds a lock, as far as its file says.
struct LockHolder {
    qint64 process = 0; // 0 while its file says no process (being made)
    QString host;
    bool askable = false; // this machine can tell when it is gone
};

// Why acquire did not take the lock. `file` is the lock, or the second lock
// ("<lock>.break") that guards its removal.
struct LockFailure {
    enum class Kind { held, cancelled, notARegularFile, ofAnotherUser, secondName, unsaid, cannotMake, cannotLook };
    Kind kind = Kind::held;
    QString file;
    int error = 0; // cannotMake, cannotLook: the system's errno
    LockHolder holder;
};

// The one lock of a file that several processes read, change and write (the
// scan history): "<file>.lock" beside it, which only one process can make,
// also between machines that share the folder but not their flocks. Its
// holder writes who it is (machine, boot, process namespace, process and its
// start, a token) before the file has that name, and keeps the file open
// under an exclusive flock until it removes it.
//
// A lock whose flock another holds is held, whatever it says. One whose flock
// is free is taken over at once when this machine can tell its holder is gone
// (its boot, its process, its process number now another's); at once when
// it says nothing (empty, NUL bytes, cut short) and is older than a few
// seconds; and only by its age, either way by the file system's clock, past
// staleAfter where its holder cannot be asked (another machine, another
// process namespace) or it says something else. Anything else (not a regular
// file, another user's, a second name of another file) is refused and kept.
// A gone lock is removed only under "<lock>.break", made as the lock is, and
// only while it is still the very file judged. What the lock makes besides
// these has the form of the guarded file's temporaries, which its saves sweep.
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
    static Result<CreationLock, LockFailure>
    acquire(const QString &guarded, std::chrono::milliseconds patience,
            const CancellationToken &stop = CancellationToken::never());

    CreationLock(CreationLock &&other) noexcept : m_path(std::move(other.m_path)), m_fd(std::exchange(other.m_fd, -1)) {}
    CreationLock &operator=(CreationLock &&other) = delete;
    ~CreationLock();

private:
    CreationLock(QByteArray path, int fd) : m_path(std::move(path)), m_fd(fd) {}

    QByteArray m_path;
    int m_fd = -1; // holds the flock; -1 when moved from
};

} // namespace tarnel::platform
