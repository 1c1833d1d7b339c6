#include "platform/locks/filelock.h"

#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnel::platform {

namespace {

int openWithoutBlocking(const QByteArray &path, int access)
{
    // O_NONBLOCK: opening a FIFO would otherwise wait for a writer that never
    // comes. O_NOFOLLOW keeps a link planted in the file's place from making
    // us create or lock a file somewhere else.
    int fd = -1;
    do {
        fd = ::open(path.constData(), access | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK, 0600);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Whether some process holds the flock of another user's lock file; the
// probe's own lock goes again at once.
bool anotherUsersLockIsHeld(int fd)
{
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        ::flock(fd, LOCK_UN);
        return false;
    }
    return errno == EWOULDBLOCK;
}

// What the lock's own calls answer, in the system's words.
FileError lockFileError(int code)
{
    return fileError(code);
}

// Why what stands at the lock's place cannot be locked, with the file named:
// whoever reads it sees one file among several stores' locks.
FileError unusableLockFileError(const QString &lockPath, int code)
{
    switch (code) {
    case ELOOP:
        return FileError{code, lockPath + QStringLiteral(" is a link")};
    case EISDIR:
        return FileError{code, lockPath + QStringLiteral(" is a folder")};
    case notARegularFile:
        return FileError{code, lockPath + QStringLiteral(" is not a regular file")};
    case lockFileOfAnotherUser:
        return FileError{code, lockPath + QStringLiteral(" belongs to another user")};
    default:
        return FileError{code,
                         lockPath + QStringLiteral(" cannot be opened (") + fileErrorText(code) + QLatin1Char(')')};
    }
}

// Why opening the lock file failed with `error`. Nothing there: the file
// could not be made, and the folder is what refused it. Something there that
// the open refused before its type could be seen (a socket gives ENXIO) is
// named by its type.
FileError openFailure(const QString &lockPath, const QByteArray &path, int error)
{
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0) {
        const qsizetype slash = lockPath.lastIndexOf(QLatin1Char('/'));
        const QString folder = slash <= 0 ? QStringLiteral("/") : lockPath.left(slash);
        return FileError{error, lockPath + QStringLiteral(" cannot be made in ") + folder + QStringLiteral(" (")
                                    + fileErrorText(error) + QLatin1Char(')')};
    }
    if (S_ISLNK(st.st_mode))
        return unusableLockFileError(lockPath, ELOOP);
    if (S_ISDIR(st.st_mode))
        return unusableLockFileError(lockPath, EISDIR);
    if (!S_ISREG(st.st_mode))
        return unusableLockFileError(lockPath, notARegularFile);
    return unusableLockFileError(lockPath, error);
}

} // namespace

FileResult<FileLock> FileLock::acquire(const QString &lockPath, std::chrono::milliseconds patience,
                                       const CancellationToken &stop)
{
    const std::optional<QByteArray> path = pathBytes(lockPath);
    if (!path)
        return Failure<FileError>{unusablePathError()};
    // Read and write, so that a holder can say who it is; another user's file
    // (which this user cannot write) is opened for reading to see whether
    // someone holds it.
    int fd = openWithoutBlocking(*path, O_RDWR | O_CREAT);
    int openError = fd < 0 ? errno : 0;
    if (openError == EACCES) {
        fd = openWithoutBlocking(*path, O_RDONLY);
        // Nothing to read either: the refusal was the folder's, to make the
        // file, and that is what the caller is told.
        if (fd < 0 && errno != ENOENT)
            openError = errno;
    }
    if (fd < 0)
        return Failure<FileError>{openFailure(lockPath, *path, openError)};
    FileLock lock(fd);

    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return Failure<FileError>{lockFileError(errno)};
    if (S_ISDIR(st.st_mode))
        return Failure<FileError>{unusableLockFileError(lockPath, EISDIR)};
    if (!S_ISREG(st.st_mode))
        return Failure<FileError>{unusableLockFileError(lockPath, notARegularFile)};
    if (st.st_uid != ::geteuid()) {
        if (anotherUsersLockIsHeld(fd))
            return Failure<FileError>{lockFileError(EWOULDBLOCK)};
        return Failure<FileError>{unusableLockFileError(lockPath, lockFileOfAnotherUser)};
    }

    // Polled rather than blocking, so that a holder that hangs costs the
    // waiter its patience, never its thread for good, and so that an owner
    // going away (the application quitting) is not kept waiting.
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
            return Failure<FileError>{lockFileError(error)};
        if (stop.isCancelled())
            return Failure<FileError>{lockFileError(ECANCELED)};
        if (waited.elapsed() >= patience.count())
            return Failure<FileError>{lockFileError(EWOULDBLOCK)};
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

FileResult<void> FileLock::writeContents(const QByteArray &contents)
{
    // A lock file with a second name is another file of the user's as well:
    // writing would replace what that holds.
    struct stat st {};
    if (::fstat(m_fd, &st) != 0)
        return Failure<FileError>{fileError(errno)};
    if (st.st_nlink != 1)
        return Failure<FileError>{fileError(EMLINK)};
    if (::ftruncate(m_fd, 0) != 0)
        return Failure<FileError>{fileError(errno)};
    qsizetype written = 0;
    while (written < contents.size()) {
        const ssize_t step = ::pwrite(m_fd, contents.constData() + written, size_t(contents.size() - written),
                                      off_t(written));
        if (step < 0 && errno == EINTR)
            continue;
        if (step <= 0)
            return Failure<FileError>{fileError(step < 0 ? errno : EIO)};
        written += step;
    }
    return {};
}

void FileLock::release()
{
    // Closing the only descriptor of the open file releases its flock.
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

QByteArray lockFileContents(const QString &lockPath, qint64 maxBytes)
{
    const std::optional<QByteArray> path = pathBytes(lockPath);
    if (!path)
        return {};
    const int fd = openWithoutBlocking(*path, O_RDONLY);
    if (fd < 0)
        return {};
    QByteArray contents;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        contents.resize(maxBytes);
        const ssize_t got = ::pread(fd, contents.data(), size_t(maxBytes), 0);
        contents.resize(got > 0 ? got : 0);
    }
    ::close(fd);
    return contents;
}

} // namespace tarnel::platform
