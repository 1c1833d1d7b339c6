/*
 * Reads folders and file status through POSIX calls, most of them returning 0 or the errno of the
 * call that failed. A walk starts at openDirectory, lists names with readEntries, and goes down
 * with openDirectoryAt and statusAt, which work from the parent's open descriptor rather than its
 * path. The path kept in a handle is text built alongside. Each opened handle needs a
 * closeDirectory, and results are written only on success.
 */
#include "platform/filesystem.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnel::platform {

namespace {

EntryType typeFromMode(mode_t mode)
{
    if (S_ISREG(mode))
        return EntryType::regular;
    if (S_ISDIR(mode))
        return EntryType::directory;
    if (S_ISLNK(mode))
        return EntryType::symlink;
    return EntryType::other;
}

qint64 nanoseconds(const struct timespec &ts)
{
    // Widened before multiplying, so the product is 64-bit: 2 s and 5 ns give 2000000005.
    return static_cast<qint64>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

void fill(const struct stat &st, FileStatus &out)
{
    out.type = typeFromMode(st.st_mode);
    out.size = static_cast<qint64>(st.st_size);
    // Counted in 512-byte units whatever the file system's block size: 8 blocks are 4096 bytes. A
    // sparse file can have less allocated than its size.
    out.allocatedBytes = static_cast<qint64>(st.st_blocks) * 512;
    out.device = static_cast<quint64>(st.st_dev);
    out.inode = static_cast<quint64>(st.st_ino);
    out.linkCount = static_cast<quint64>(st.st_nlink);
#if defined(__APPLE__)
    out.modifiedNs = nanoseconds(st.st_mtimespec);
    out.changedNs = nanoseconds(st.st_ctimespec);
#else
    out.modifiedNs = nanoseconds(st.st_mtim);
    out.changedNs = nanoseconds(st.st_ctim);
#endif
}

constexpr int directoryFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW;

} // namespace

EntryType typeFromDirent(unsigned char type)
{
    switch (type) {
    case DT_REG:
        return EntryType::regular;
    case DT_DIR:
        return EntryType::directory;
    case DT_LNK:
        return EntryType::symlink;
    // Some file systems give no type in a listing. Kept apart from other, so a caller can tell
    // that it has to ask for the status.
    case DT_UNKNOWN:
        return EntryType::unknown;
    default:
        return EntryType::other;
    }
}

QDateTime modificationDate(const FileStatus &status)
{
    return QDateTime::fromMSecsSinceEpoch(status.modifiedNs / 1000000, Qt::UTC);
}

QByteArray childPath(const QByteArray &parent, const char *name)
{
    QByteArray path;
    const qsizetype nameLength = static_cast<qsizetype>(qstrlen(name));
    path.reserve(parent.size() + 1 + nameLength);
    path.append(parent);
    // The root already ends in a slash: "/" and "usr" give "/usr", not "//usr".
    if (!parent.endsWith('/'))
        path.append('/');
    path.append(name, nameLength);
    return path;
}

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
    // Makes a second close do nothing, where the old number might by then belong to another open
    // file.
    handle.fd = -1;
}

int PosixFileSystem::readEntries(DirectoryHandle &handle, const EntryCallback &onEntry) const
{
    // fdopendir takes ownership of the descriptor, so hand it a duplicate and
    // keep ours valid for the *At calls that follow the listing.
    const int listFd = ::dup(handle.fd);
    if (listFd < 0)
        return errno;
    // The duplicate shares its read position with handle.fd, so without the rewind below a second
    // listing of the same handle would start where the first stopped.
    DIR *dir = ::fdopendir(listFd);
    if (!dir) {
        // Saved first, since close may change errno.
        const int error = errno;
        ::close(listFd);
        return error;
    }
    ::rewinddir(dir);
    int result = 0;
    for (;;) {
        // readdir returns null both at the end and on failure; only errno, cleared beforehand,
        // tells them apart.
        errno = 0;
        const struct dirent *entry = ::readdir(dir);
        if (!entry) {
            result = errno;
            break;
        }
        const char *name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        // A callback that returns false ends the listing early, and the result is still 0.
        if (!onEntry(name, typeFromDirent(entry->d_type)))
            break;
    }
    ::closedir(dir);
    return result;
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
    // With a null buffer realpath allocates the result itself, hence the free after copying.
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
    // The type check matters because X_OK on a folder means it may be searched. stat follows
    // links, so a link to a program counts.
    if (::stat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    return ::access(path.constData(), X_OK) == 0;
}

const FileSystem &posixFileSystem()
{
    static const PosixFileSystem fs;
    return fs;
}

} // namespace tarnel::platform
