#include "platform/files/filesystem.h"

#include "base/largebuffer.h"
#include "platform/files/posixcalls_p.h"

#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#if defined(__linux__)
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#endif

namespace tarnel::platform {

namespace {

FileTime fileTime(const struct timespec &ts)
{
    return FileTime{static_cast<qint64>(ts.tv_sec), static_cast<qint32>(ts.tv_nsec)};
}

void fill(const struct stat &st, FileStatus &out)
{
    out.type = entryTypeFromMode(st.st_mode);
    out.size = static_cast<qint64>(st.st_size);
    out.allocatedBytes = static_cast<qint64>(st.st_blocks) * 512;
    out.device = static_cast<quint64>(st.st_dev);
    out.inode = static_cast<quint64>(st.st_ino);
    out.linkCount = static_cast<quint64>(st.st_nlink);
    out.permissions = static_cast<quint32>(st.st_mode & 07777);
    out.ownerId = static_cast<quint32>(st.st_uid);
#if defined(__APPLE__)
    out.modified = fileTime(st.st_mtimespec);
    out.changed = fileTime(st.st_ctimespec);
#else
    out.modified = fileTime(st.st_mtim);
    out.changed = fileTime(st.st_ctim);
#endif
}

constexpr int directoryFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW;

// A folder opened only to pass through it needs search permission alone
// where the system has a way to say so; read permission elsewhere.
#if defined(O_PATH)
constexpr int passageFlags = O_PATH | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW;
#elif defined(O_SEARCH)
constexpr int passageFlags = O_SEARCH | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW;
#else
constexpr int passageFlags = directoryFlags;
#endif

} // namespace

namespace posix {

#if defined(__linux__)
namespace {

// statx's answer (`answered`), or where it was refused that of `stat` (lstat
// or fstat of the same file) in the fields statx would have filled.
int statxOr(int answered, const auto &stat, struct statx &out)
{
    if (answered == 0)
        return 0;
    if (errno != ENOSYS && errno != EPERM)
        return errno;
    struct stat st {};
    if (stat(st) != 0)
        return errno;
    const auto time = [](const struct timespec &ts) { return statx_timestamp{ts.tv_sec, quint32(ts.tv_nsec), 0}; };
    out = {};
    out.stx_mask = STATX_BASIC_STATS;
    out.stx_blksize = quint32(st.st_blksize);
    out.stx_nlink = quint32(st.st_nlink);
    out.stx_uid = st.st_uid;
    out.stx_gid = st.st_gid;
    out.stx_mode = quint16(st.st_mode);
    out.stx_ino = quint64(st.st_ino);
    out.stx_size = quint64(st.st_size);
    out.stx_blocks = quint64(st.st_blocks);
    out.stx_atime = time(st.st_atim);
    out.stx_mtime = time(st.st_mtim);
    out.stx_ctime = time(st.st_ctim);
    out.stx_dev_major = major(st.st_dev);
    out.stx_dev_minor = minor(st.st_dev);
    return 0;
}

} // namespace

int statusOf(const QByteArray &path, int flags, unsigned mask, struct statx &out)
{
    return statxOr(
        ::statx(AT_FDCWD, path.constData(), flags | AT_SYMLINK_NOFOLLOW, mask, &out),
        [&](struct stat &st) { return ::lstat(path.constData(), &st); }, out);
}

int statusOf(int fd, int flags, unsigned mask, struct statx &out)
{
    return statxOr(
        ::statx(fd, "", flags | AT_EMPTY_PATH, mask, &out), [&](struct stat &st) { return ::fstat(fd, &st); }, out);
}
#endif

int writeAll(int fd, const char *data, qint64 left)
{
    while (left > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data += written;
        left -= written;
    }
    return 0;
}

int lockExclusively(int fd, bool wait, int *callError)
{
    for (;;) {
        if (::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB)) == 0)
            return 0;
        if (errno == EINTR)
            continue;
        if (callError)
            *callError = errno;
        if (errno == EOPNOTSUPP || errno == ENOLCK || errno == EINVAL)
            return ENOLCK;
        return errno == EAGAIN ? EWOULDBLOCK : errno;
    }
}

namespace {

// A mark of this application and a random part of a fixed length and
// alphabet: no name a person or another program would choose
// ("report.json.tmp-draft") is ever taken for one of ours.
constexpr char temporaryMark[] = ".tarnel-tmp-";
constexpr int randomPartLength = 16;
constexpr char randomPartAlphabet[] = "0123456789abcdefghijklmnopqrstuvwxyz";

QByteArray randomPart()
{
    QByteArray part(randomPartLength, '0');
    for (char &c : part)
        c = randomPartAlphabet[QRandomGenerator::global()->bounded(int(sizeof randomPartAlphabet - 1))];
    return part;
}

} // namespace

QByteArray temporaryName(const QByteArray &name)
{
    return '.' + name + temporaryMark + randomPart();
}

bool isTemporaryOf(const char *entry, const QByteArray &name)
{
    const QByteArray prefix = '.' + name + temporaryMark;
    if (std::strncmp(entry, prefix.constData(), size_t(prefix.size())) != 0)
        return false;
    const char *random = entry + prefix.size();
    if (std::strlen(random) != size_t(randomPartLength))
        return false;
    for (; *random != '\0'; ++random) {
        if (!((*random >= '0' && *random <= '9') || (*random >= 'a' && *random <= 'z')))
            return false;
    }
    return true;
}

} // namespace posix

namespace {

int writeAll(int fd, const QByteArray &contents)
{
    return posix::writeAll(fd, contents.constData(), contents.size());
}

// Fills a file just created with `contents`, syncs and closes it. On
// failure the file is removed again through `removeAgain`.
template <typename Remove>
int fillNewFile(int fd, const QByteArray &contents, Remove removeAgain)
{
    int error = writeAll(fd, contents);
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0)
        removeAgain();
    return error;
}

int renameEntry(int fromFd, const char *from, int toFd, const char *to, FileSystem::RenameMode mode)
{
    int rc = 0;
    if (mode == FileSystem::RenameMode::replace) {
        rc = ::renameat(fromFd, from, toFd, to);
    } else {
#if defined(__APPLE__)
        rc = ::renameatx_np(fromFd, from, toFd, to, RENAME_EXCL);
#else
        rc = ::renameat2(fromFd, from, toFd, to, RENAME_NOREPLACE);
#endif
    }
    return rc == 0 ? 0 : errno;
}

} // namespace

int PosixFileSystem::openDirectory(const QByteArray &path, DirectoryHandle &out) const
{
    // The folder itself may be reached through a link (a scan root often is);
    // only the entries below it are opened without following links.
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    out.fd = fd;
    out.path = path;
    return 0;
}

int PosixFileSystem::openDirectoryAt(const DirectoryHandle &parent, const char *name, DirectoryHandle &out) const
{
    const int fd = ::openat(parent.fd, name, directoryFlags);
    if (fd < 0)
        return errno;
    out.fd = fd;
    out.path = childPath(parent.path, name);
    return 0;
}

void PosixFileSystem::closeDirectory(DirectoryHandle &handle) const
{
    if (handle.fd >= 0)
        ::close(handle.fd);
    handle.fd = -1;
}

int PosixFileSystem::readEntries(DirectoryHandle &handle, const EntryCallback &onEntry) const
{
#if defined(__linux__)
    // The descriptor is read directly: no duplicate descriptor, no rewind and
    // no stream buffer per folder, a third of the system calls of a folder
    // with a few files. It is why a handle is listed once per open.
    alignas(struct dirent64) char buffer[32768];
    for (;;) {
        const ssize_t length = ::getdents64(handle.fd, buffer, sizeof buffer);
        if (length < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (length == 0)
            return 0;
        for (ssize_t offset = 0; offset < length;) {
            const auto *entry = reinterpret_cast<const struct dirent64 *>(buffer + offset);
            offset += entry->d_reclen;
            const char *name = entry->d_name;
            if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
                continue;
            if (!onEntry(name, typeFromDirent(entry->d_type)))
                return 0;
        }
    }
#else
    // fdopendir takes ownership of the descriptor, so hand it a duplicate and
    // keep ours valid for the *At calls that follow the listing.
    const int listFd = ::dup(handle.fd);
    if (listFd < 0)
        return errno;
    DIR *dir = ::fdopendir(listFd);
    if (!dir) {
        const int error = errno;
        ::close(listFd);
        return error;
    }
    int result = 0;
    for (;;) {
        errno = 0;
        const struct dirent *entry = ::readdir(dir);
        if (!entry) {
            result = errno;
            break;
        }
        const char *name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        if (!onEntry(name, typeFromDirent(entry->d_type)))
            break;
    }
    ::closedir(dir);
    return result;
#endif
}

int PosixFileSystem::statusAt(const DirectoryHandle &parent, const char *name, bool followLinks, FileStatus &out) const
{
    struct stat st;
    if (::fstatat(parent.fd, name, &st, followLinks ? 0 : AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    fill(st, out);
    return 0;
}

int PosixFileSystem::status(const QByteArray &path, bool followLinks, FileStatus &out) const
{
    struct stat st;
    const int rc = followLinks ? ::stat(path.constData(), &st) : ::lstat(path.constData(), &st);
    if (rc != 0)
        return errno;
    fill(st, out);
    return 0;
}

int PosixFileSystem::resolvedPath(const QByteArray &path, QByteArray &out) const
{
    char *resolved = ::realpath(path.constData(), nullptr);
    if (!resolved)
        return errno;
    out = QByteArray(resolved);
    std::free(resolved);
    return 0;
}

bool PosixFileSystem::isExecutableFile(const QByteArray &path) const
{
    struct stat st;
    if (::stat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    return ::access(path.constData(), X_OK) == 0;
}

int PosixFileSystem::openPassageAt(const DirectoryHandle &parent, const char *name, DirectoryHandle &out) const
{
    const bool root = !parent.isOpen() && std::strcmp(name, "/") == 0;
    if (!parent.isOpen() && !root)
        return EBADF;
    const int fd = ::openat(parent.fd, name, passageFlags);
    if (fd < 0)
        return errno;
    out.fd = fd;
    out.path = root ? QByteArray("/") : childPath(parent.path, name);
    return 0;
}

int PosixFileSystem::openRealFolder(const QByteArray &path, DirectoryHandle &out) const
{
    if (!isPlainAbsolutePath(path))
        return EINVAL;
#if defined(__linux__) && defined(SYS_openat2)
    open_how how{};
    // Without O_NOFOLLOW: RESOLVE_NO_SYMLINKS refuses a link as the last
    // folder too, and says ELOOP where O_NOFOLLOW may say ENOTDIR.
    how.flags = passageFlags & ~O_NOFOLLOW;
    how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    const long fd = ::syscall(SYS_openat2, AT_FDCWD, path.constData(), &how, sizeof how);
    if (fd >= 0) {
        out.fd = int(fd);
        out.path = path;
        return 0;
    }
    // A system without the call, or a sandbox that forbids it, is walked
    // one folder at a time; so is a path it refuses, to tell why (ENOTDIR:
    // a file in the way, or a link where a system says so for one).
    if (errno != ENOSYS && errno != EPERM && errno != EINVAL && errno != E2BIG && errno != ENOTDIR)
        return errno;
#endif
    return FileSystem::openRealFolder(path, out);
}

int PosixFileSystem::openDirectoryNoFollow(const QByteArray &path, DirectoryHandle &out) const
{
    const int fd = ::open(path.constData(), directoryFlags);
    if (fd < 0)
        return errno;
    out.fd = fd;
    out.path = path;
    return 0;
}

int PosixFileSystem::readFile(const QByteArray &path, QByteArray &out, qint64 maxBytes) const
{
    // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return errno;
    QByteArray bytes;
    int error = 0;
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        error = errno;
    } else if (S_ISDIR(st.st_mode)) {
        error = EISDIR;
    } else if (!S_ISREG(st.st_mode)) {
        error = notARegularFile;
    } else if (st.st_size > maxBytes) {
        error = EFBIG;
    } else {
        // A regular file's size is known: read straight into a buffer of that
        // size, so a large saved scan is neither copied through a small buffer
        // nor copied again each time the buffer grows. The file can grow or
        // shrink while it is read; the buffer follows what was really read.
        const qint64 limit = std::min<qint64>(maxBytes, std::numeric_limits<qsizetype>::max() / 4);
        qsizetype capacity = qsizetype(st.st_size) + 1;
        bytes.resize(capacity);
        adviseLargeBuffer(bytes.data(), size_t(capacity));
        qsizetype filled = 0;
        for (;;) {
            if (filled == capacity) {
                if (capacity > limit) {
                    error = EFBIG;
                    break;
                }
                capacity = qsizetype(std::min<qint64>(qint64(capacity) * 2, limit + 1));
                bytes.resize(capacity);
            }
            const ssize_t got = ::read(fd, bytes.data() + filled, size_t(capacity - filled));
            if (got < 0) {
                if (errno == EINTR)
                    continue;
                error = errno;
                break;
            }
            if (got == 0)
                break;
            filled += got;
        }
        if (error == 0 && filled > limit)
            error = EFBIG;
        bytes.truncate(filled);
    }
    ::close(fd);
    if (error == 0)
        out = std::move(bytes);
    return error;
}

int PosixFileSystem::readExtendedAttribute(const QByteArray &path, const QByteArray &name, QByteArray &out) const
{
    // The value can change between asking for its size and reading it.
    for (int attempt = 0; attempt < 4; ++attempt) {
#if defined(__APPLE__)
        const ssize_t size = ::getxattr(path.constData(), name.constData(), nullptr, 0, 0, XATTR_NOFOLLOW);
#else
        const ssize_t size = ::lgetxattr(path.constData(), name.constData(), nullptr, 0);
#endif
        if (size < 0)
            return errno;
        QByteArray value(size, Qt::Uninitialized);
#if defined(__APPLE__)
        const ssize_t got = ::getxattr(path.constData(), name.constData(), value.data(), value.size(), 0,
                                       XATTR_NOFOLLOW);
#else
        const ssize_t got = ::lgetxattr(path.constData(), name.constData(), value.data(), static_cast<size_t>(size));
#endif
        if (got < 0) {
            if (errno == ERANGE)
                continue;
            return errno;
        }
        value.truncate(got);
        out = std::move(value);
        return 0;
    }
    return ERANGE;
}

int PosixFileSystem::makeDirectory(const QByteArray &path, unsigned mode) const
{
    return ::mkdir(path.constData(), static_cast<mode_t>(mode)) == 0 ? 0 : errno;
}

int PosixFileSystem::makeDirectoryAt(const DirectoryHandle &parent, const char *name, unsigned mode) const
{
    return ::mkdirat(parent.fd, name, static_cast<mode_t>(mode)) == 0 ? 0 : errno;
}

int PosixFileSystem::rename(const QByteArray &from, const QByteArray &to, RenameMode mode) const
{
    return renameEntry(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), mode);
}

int PosixFileSystem::renameAt(const DirectoryHandle &fromParent, const char *fromName, const DirectoryHandle &toParent,
                              const char *toName, RenameMode mode) const
{
    return renameEntry(fromParent.fd, fromName, toParent.fd, toName, mode);
}

int PosixFileSystem::createExclusive(const QByteArray &path, const QByteArray &contents, unsigned mode) const
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          static_cast<mode_t>(mode));
    if (fd < 0)
        return errno;
    return fillNewFile(fd, contents, [&] { ::unlink(path.constData()); });
}

int PosixFileSystem::createExclusiveAt(const DirectoryHandle &parent, const char *name, const QByteArray &contents,
                                       unsigned mode) const
{
    const int fd = ::openat(parent.fd, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                            static_cast<mode_t>(mode));
    if (fd < 0)
        return errno;
    return fillNewFile(fd, contents, [&] { ::unlinkat(parent.fd, name, 0); });
}

int PosixFileSystem::createExclusiveLockedAt(const DirectoryHandle &parent, const char *name,
                                             const QByteArray &contents, unsigned mode, Durability durability,
                                             LockedFile &out) const
{
    const int fd = ::openat(parent.fd, name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                            static_cast<mode_t>(mode));
    if (fd < 0)
        return errno;
    // Someone who opened the empty file a moment ago may hold the lock for
    // as long as it takes to read nothing: wait for them.
    int error = posix::lockExclusively(fd, true);
    if (error == ENOLCK)
        error = 0;
    if (error == 0)
        error = writeAll(fd, contents);
#if defined(__linux__)
    const bool syncHere = durability == Durability::synced; // else syncFileSystem makes it durable
#else
    const bool syncHere = true; // no sync of one file system to rely on
    (void)durability;
#endif
    if (error == 0 && syncHere && ::fsync(fd) != 0)
        error = errno;
    if (error != 0) {
        ::unlinkat(parent.fd, name, 0);
        ::close(fd);
        return error;
    }
    out.fd = fd;
    return 0;
}

int PosixFileSystem::tryLockAt(const DirectoryHandle &parent, const char *name, LockedFile &out) const
{
    const int fd = ::openat(parent.fd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return errno;
    struct stat st;
    int error = ::fstat(fd, &st) != 0 ? errno : S_ISREG(st.st_mode) ? 0 : notARegularFile;
    if (error == 0)
        error = posix::lockExclusively(fd, false);
    if (error != 0) {
        ::close(fd);
        return error;
    }
    out.fd = fd;
    return 0;
}

int PosixFileSystem::lockedFileStatus(const LockedFile &lock, FileStatus &out) const
{
    struct stat st;
    if (::fstat(lock.fd, &st) != 0)
        return errno;
    fill(st, out);
    return 0;
}

int PosixFileSystem::readLockedFile(const LockedFile &lock, QByteArray &out, qint64 maxBytes) const
{
    QByteArray bytes;
    char buffer[4096];
    for (off_t offset = 0;;) {
        const ssize_t got = ::pread(lock.fd, buffer, sizeof buffer, offset);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (got == 0)
            break;
        if (bytes.size() + got > maxBytes)
            return EFBIG;
        bytes.append(buffer, got);
        offset += got;
    }
    out = std::move(bytes);
    return 0;
}

void PosixFileSystem::releaseLock(LockedFile &lock) const
{
    // Closing the last descriptor of the file lets go of its lock.
    if (lock.fd >= 0)
        ::close(lock.fd);
    lock.fd = -1;
}

int PosixFileSystem::syncFileSystem(const DirectoryHandle &onFileSystem) const
{
#if defined(__linux__)
    // syncfs waits for the writeback of every dirty page and inode of that
    // file system and for its journal, and reports a writeback error.
    return ::syncfs(onFileSystem.fd) == 0 ? 0 : errno;
#else
    // Files made by createExclusiveAtUnsynced were synced one by one there.
    (void)onFileSystem;
    return 0;
#endif
}

int PosixFileSystem::unlink(const QByteArray &path) const
{
    return ::unlink(path.constData()) == 0 ? 0 : errno;
}

int PosixFileSystem::unlinkAt(const DirectoryHandle &parent, const char *name) const
{
    return ::unlinkat(parent.fd, name, 0) == 0 ? 0 : errno;
}

const FileSystem &posixFileSystem()
{
    static const PosixFileSystem fs;
    return fs;
}

} // namespace tarnel::platform
