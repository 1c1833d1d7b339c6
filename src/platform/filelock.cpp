#include "platform/filelock.h"

#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace tarnel::platform {

FileResult<FileLock> FileLock::acquire(const QString &lockPath, std::chrono::milliseconds patience)
{
    const std::optional<QByteArray> path = pathBytes(lockPath);
    if (!path)
        return Failure<FileError>{unusablePathError()};
    // Read-only is enough for flock, and O_NOFOLLOW keeps a link planted in
    // the file's place from making us create a file somewhere else.
    int fd = -1;
    do {
        fd = ::open(path->constData(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return Failure<FileError>{fileError(errno)};
    FileLock lock(fd);

    // Polled rather than blocking, so that a holder that hangs costs the
    // waiter its patience, never its thread for good.
    QElapsedTimer waited;
    waited.start();
    unsigned long pauseMs = 1;
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return lock;
        const int error = errno;
        if (error == EINTR)
            continue;
        if (error != EWOULDBLOCK)
            return Failure<FileError>{fileError(error)};
        if (waited.elapsed() >= patience.count())
            return Failure<FileError>{fileError(EWOULDBLOCK)};
        QThread::msleep(pauseMs);
        pauseMs = std::min<unsigned long>(pauseMs * 2, 50);
    }
}

FileLock::FileLock(FileLock &&other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}

FileLock &FileLock::operator=(FileLock &&other) noexcept
{
    if (this != &other) {
        release();
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

FileLock::~FileLock()
{
    release();
}

void FileLock::release()
{
    // Closing the only descriptor of the open file releases its flock.
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

} // namespace tarnel::platform
