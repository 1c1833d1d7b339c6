#include "platform/locks/filelock.h"

#include "platform/files/posixcalls_p.h"
#include "platform/locks/peeruser.h"

#include <QFile>

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(Q_OS_LINUX)
#include <sys/sysmacros.h>
#endif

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

// Whether some process holds the flock of another user's lock file, as a
// trial lock of its own (let go at once) tells; nothing where the file
// system refused the trial.
std::optional<bool> anotherUsersLockIsHeld(int fd)
{
    const int locked = posix::lockExclusively(fd, false);
    if (locked == 0) {
        ::flock(fd, LOCK_UN);
        return false;
    }
    return locked == EWOULDBLOCK ? std::optional(true) : std::nullopt;
}

using FileLockKind = FileLockRefusal::Kind;

Failure<FileLockRefusal> lockRefused(FileLockKind kind, int error = 0)
{
    return {FileLockRefusal{kind, error, {}, 0, std::nullopt}};
}

// What stands at the lock's place when it cannot hold the lock: anything but
// a regular file of this user.
std::optional<FileLockRefusal> unlockableLockFile(const struct stat &st)
{
    if (S_ISLNK(st.st_mode))
        return FileLockRefusal{FileLockKind::link, 0, {}, 0, std::nullopt};
    if (S_ISDIR(st.st_mode))
        return FileLockRefusal{FileLockKind::folder, 0, {}, 0, std::nullopt};
    if (!S_ISREG(st.st_mode))
        return FileLockRefusal{FileLockKind::notARegularFile, 0, {}, 0, std::nullopt};
    if (st.st_uid != ::geteuid())
        return FileLockRefusal{FileLockKind::anotherUsersFile, 0, userName(st.st_uid).value_or(QString()),
                               uint(st.st_uid), std::nullopt};
    return std::nullopt;
}

} // namespace

Result<FileLock, FileLockRefusal> FileLock::acquire(const QString &lockPath)
{
    const std::optional<QByteArray> path = pathBytes(lockPath);
    if (!path)
        return lockRefused(FileLockKind::cannotMake, unusablePathError().code);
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
    if (fd < 0) {
        // Nothing there: the folder refused the file. Something there that
        // the open refused before its type could be seen (a socket gives
        // ENXIO) is named by its type.
        struct stat st {};
        if (::lstat(path->constData(), &st) != 0)
            return lockRefused(FileLockKind::cannotMake, openError);
        FileLockRefusal found = unlockableLockFile(st).value_or(
            FileLockRefusal{FileLockKind::cannotOpen, openError, {}, 0, std::nullopt});
        // A file that could not be opened may still be held, by a process
        // that opened it before it was changed: the kernel's list, read
        // without opening the file for its contents, says who.
        if (S_ISREG(st.st_mode))
            found.holders = flockHolders(lockPath);
        return Failure<FileLockRefusal>{std::move(found)};
    }
    FileLock lock(fd);

    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return lockRefused(FileLockKind::cannotOpen, errno);
    if (std::optional<FileLockRefusal> found = unlockableLockFile(st)) {
        if (found->kind == FileLockKind::anotherUsersFile) {
            const std::optional<bool> held = anotherUsersLockIsHeld(fd);
            if (held == true)
                return lockRefused(FileLockKind::held);
            found->holders = held ? std::optional(QList<qint64>{}) : std::nullopt;
        }
        return Failure<FileLockRefusal>{std::move(*found)};
    }

    // Never waits: a later start asks the holder instead. Only another
    // process's lock refuses with EWOULDBLOCK; a file system that keeps no
    // locks (ENOLCK, EINVAL, …) is no holder, and is said as it is.
    int refusal = 0;
    if (const int locked = posix::lockExclusively(fd, false, &refusal))
        return locked == EWOULDBLOCK ? lockRefused(FileLockKind::held) : lockRefused(FileLockKind::cannotLock, refusal);
    return lock;
}

FileLock::FileLock(FileLock &&other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}

FileLock::~FileLock()
{
    // Closing the only descriptor of the open file releases its flock.
    if (m_fd >= 0)
        ::close(m_fd);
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

namespace {

// A device's major and minor numbers written in `base`.
std::optional<std::pair<uint, uint>> deviceNumbers(const QByteArray &majorText, const QByteArray &minorText, int base)
{
    bool majorOk = false;
    bool minorOk = false;
    const std::pair<uint, uint> numbers{majorText.toUInt(&majorOk, base), minorText.toUInt(&minorOk, base)};
    return majorOk && minorOk ? std::optional(numbers) : std::nullopt;
}

} // namespace

QList<qint64> flockHoldersListed(const QByteArray &locks, const QByteArray &mountInfo, const KernelFile &file)
{
    // The device of the mount the file was opened through, which the lists
    // give where stat does not (a file on a btrfs subvolume is stat'ed with
    // a device of the subvolume's own): "36 35 0:32 / /home rw …" is the
    // mount, its parent, and its device's numbers in decimal.
    std::optional<std::pair<uint, uint>> mountDevice;
    for (const QByteArray &line : mountInfo.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        const QList<QByteArray> numbers = fields.size() < 3 ? QList<QByteArray>() : fields.at(2).split(':');
        if (fields.at(0) == file.mountId && numbers.size() == 2) {
            mountDevice = deviceNumbers(numbers.at(0), numbers.at(1), 10);
            break;
        }
    }
    const std::pair<uint, uint> statDevice{file.deviceMajor, file.deviceMinor};
    QList<qint64> holders;
    for (const QByteArray &line : locks.split('\n')) {
        // "1: FLOCK  ADVISORY  WRITE 1234 fe:00:10952774 0 EOF", the device's
        // numbers in hex. A process waiting for the lock is listed as
        // "1: -> FLOCK …" and holds nothing; a holder whose number this
        // process cannot see is listed as 0.
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 6 || fields.at(1) != "FLOCK" || fields.at(2) != "ADVISORY" || fields.at(3) != "WRITE")
            continue;
        const QList<QByteArray> place = fields.at(5).split(':');
        if (place.size() != 3)
            continue;
        bool inodeOk = false;
        bool processOk = false;
        const std::optional<std::pair<uint, uint>> device = deviceNumbers(place.at(0), place.at(1), 16);
        const qulonglong inode = place.at(2).toULongLong(&inodeOk);
        const qint64 processId = fields.at(4).toLongLong(&processOk);
        if (!device || !inodeOk || !processOk || inode != file.inode)
            continue;
        if ((device == statDevice || device == mountDevice) && processId > 0)
            holders << processId;
    }
    return holders;
}

#if defined(Q_OS_LINUX)

namespace {

// The mount the open file `fd` was opened through, as /proc/self/mountinfo
// numbers it.
QByteArray mountIdOf(int fd)
{
    QFile info(QStringLiteral("/proc/self/fdinfo/%1").arg(fd));
    if (!info.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &line : info.readAll().split('\n')) {
        if (line.startsWith("mnt_id:"))
            return line.mid(7).trimmed();
    }
    return {};
}

} // namespace

std::optional<QList<qint64>> flockHolders(const QString &lockPath)
{
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return std::nullopt;
    const std::optional<QByteArray> path = pathBytes(lockPath);
    int fd = -1;
    if (path) {
        do {
            fd = ::open(path->constData(), O_PATH | O_CLOEXEC | O_NOFOLLOW);
        } while (fd < 0 && errno == EINTR);
    }
    // Nothing holds a lock on a file that is not there; a file that could
    // not be looked at may be held by anyone.
    if (fd < 0)
        return path && errno == ENOENT ? std::optional(QList<qint64>{}) : std::nullopt;
    struct stat st {};
    const bool found = ::fstat(fd, &st) == 0;
    const QByteArray mountId = found ? mountIdOf(fd) : QByteArray();
    ::close(fd);
    if (!found)
        return std::nullopt;
    QFile mounts(QStringLiteral("/proc/self/mountinfo"));
    const QByteArray mountInfo = !mountId.isEmpty() && mounts.open(QIODevice::ReadOnly) ? mounts.readAll()
                                                                                        : QByteArray();
    return flockHoldersListed(locks.readAll(), mountInfo,
                              KernelFile{major(st.st_dev), minor(st.st_dev), quint64(st.st_ino), mountId});
}

#else

std::optional<QList<qint64>> flockHolders(const QString &lockPath)
{
    // This system keeps no list of flock holders a process can read.
    Q_UNUSED(lockPath);
    return std::nullopt;
}

#endif

} // namespace tarnel::platform
