// The atomic write of PosixFileSystem: a new file beside the old one,
// renamed over it once it is whole and on disk.

#include "platform/filesystem.h"
#include "platform/posixcalls_p.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

#include <algorithm>
#include <functional>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnel::platform {

namespace {

bool isSameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the temporary open as `fd` was left by a writer that is gone. A
// writer holds its temporary's lock from before the temporary has a name
// until after the name is gone, and touches it all the while it writes; but
// a lock taken through one mount of a network home is not seen through
// another, so a temporary is a dead writer's only when its lock is free (or
// the file system has no locks) and it has not been written to for longer
// than any save lasts. `now` is the folder's own clock.
bool writerIsGone(int fd, const struct stat &st, qint64 now)
{
    if (now - qint64(st.st_mtime) <= PosixFileSystem::staleTemporaryAgeSeconds)
        return false;
    const int locked = posix::lockExclusively(fd, false);
    return locked == 0 || locked == ENOLCK;
}

// Removes the temporaries of `name` in the folder whose writers are gone. Only
// a regular file of this user with no other name is one: a second name
// (hard link) of a file, a link, a FIFO, a folder or a socket is never one.
void removeOrphanedTemporaries(const QByteArray &folder, const QByteArray &name, qint64 now)
{
    const int folderFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0)
        return;
    DIR *listing = ::fdopendir(folderFd);
    if (!listing) {
        ::close(folderFd);
        return;
    }
    while (const struct dirent *entry = ::readdir(listing)) {
        if (!posix::isTemporaryOf(entry->d_name, name))
            continue;
        // Without O_NONBLOCK a FIFO of that name would hold the save up.
        const int fd = ::openat(folderFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0)
            continue;
        struct stat opened;
        struct stat named;
        // The name must still be the file whose lock was taken: a writer
        // may have renamed it into place a moment ago.
        if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_nlink == 1 && opened.st_uid == ::geteuid()
            && writerIsGone(fd, opened, now) && ::fstatat(folderFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0
            && isSameFile(opened, named))
            ::unlinkat(folderFd, entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(listing);
}

// A file's size and modification time as a look at it saw them: what
// changes when another writer replaces it, quick to ask for. Not the inode:
// a network mount may number one file anew for each name it is seen by.
struct QuickVersion {
    bool exists = false;
    off_t size = 0;
    struct timespec modified {};
    bool operator==(const QuickVersion &other) const
    {
        return exists == other.exists && size == other.size && modified.tv_sec == other.modified.tv_sec
               && modified.tv_nsec == other.modified.tv_nsec;
    }
};

QuickVersion quickVersionOf(const struct stat &st)
{
#if defined(__APPLE__)
    return {true, st.st_size, st.st_mtimespec};
#else
    return {true, st.st_size, st.st_mtim};
#endif
}

// Whether the file at `path` holds what a read saw (`read`): 0, the error of
// asking, or replacedByAnotherWriter. `seen` is its size and time as this
// look saw them, for a quick look later.
int stillHolds(const PosixFileSystem &fs, const QByteArray &path, const FileVersion &read, QuickVersion &seen)
{
    seen = {};
    FileVersion now;
    QByteArray contents;
    int error = posix::lookAtCurrentFile(path, [&](const QByteArray &name) {
        struct stat st;
        if (::lstat(name.constData(), &st) != 0)
            return errno;
        seen = quickVersionOf(st);
        const int readError = fs.PosixFileSystem::readFile(name, contents, std::max<qint64>(read.size, 0));
        if (readError == 0)
            now = FileVersion::of(contents);
        return readError;
    });
    if (error == ENOENT)
        error = 0;
    if (error == EFBIG)
        return replacedByAnotherWriter;
    if (error != 0)
        return error;
    return now == read ? 0 : replacedByAnotherWriter;
}

// Whether the file at `path` still has the size and time an earlier look
// saw: what a replacement changes, quick to ask right before a rename.
int stillAsSeen(const QByteArray &path, const QuickVersion &seen)
{
    QuickVersion now;
    const int error = posix::lookAtCurrentFile(path, [&now](const QByteArray &name) {
        struct stat st;
        if (::lstat(name.constData(), &st) != 0)
            return errno;
        now = quickVersionOf(st);
        return 0;
    });
    if (error != 0 && error != ENOENT)
        return error;
    return now == seen ? 0 : replacedByAnotherWriter;
}

// Makes a named temporary and takes its lock. Between the two a sweeping
// writer may find it unlocked and remove it; the name is then checked once
// the lock is held, and a removed one made anew.
int createLockedTemporary(const std::function<QByteArray()> &randomName, QByteArray &temporary, int &out)
{
    for (int attempt = 0; attempt < 16; ++attempt) {
        temporary = randomName();
        const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return errno;
        }
        const int locked = posix::lockExclusively(fd, true);
        struct stat opened;
        struct stat named;
        if ((locked == 0 || locked == ENOLCK) && ::fstat(fd, &opened) == 0
            && ::lstat(temporary.constData(), &named) == 0 && isSameFile(opened, named)) {
            out = fd;
            return 0;
        }
        ::close(fd);
        if (locked != 0 && locked != ENOLCK)
            return locked;
    }
    temporary.clear();
    return EEXIST;
}

#if defined(__linux__) && defined(O_TMPFILE)
// An unnamed file is given a name through /proc (linkat with AT_EMPTY_PATH
// would need a privilege): without /proc there is no way to name it.
bool canNameUnnamedFiles()
{
    static const bool can = ::access("/proc/self/fd", X_OK) == 0;
    return can;
}

// The file systems and kernels that have no unnamed files say so with these.
bool noUnnamedFilesHere(int error)
{
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}
#endif

// Syncs the folder so that the rename reaches the disk. A file system that
// cannot sync a folder says so with EINVAL or EOPNOTSUPP: its renames are as
// durable as it makes them, and the save has not failed.
int syncFolder(const QByteArray &folder)
{
    const int folderFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0)
        return errno;
    int error = ::fsync(folderFd) == 0 ? 0 : errno;
    if (error == EINVAL || error == EOPNOTSUPP)
        error = 0;
    ::close(folderFd);
    return error;
}

} // namespace

int PosixFileSystem::writeAtomically(const QByteArray &path, const QByteArray &contents,
                                     const AtomicWriteTerms &terms) const
{
    return PosixFileSystem::writeAtomicallyStreamed(
        path, [&contents](const ContentSink &sink) { return sink(contents.constData(), contents.size()); }, terms);
}

int PosixFileSystem::writeAtomicallyStreamed(const QByteArray &path, const ContentProducer &produce,
                                             const AtomicWriteTerms &terms) const
{
    using Step = AtomicWriteStep;
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
    const QByteArray name = path.mid(slash + 1);
    if (name.isEmpty())
        return EISDIR;

    // Beside the target (same folder, so the rename cannot cross file
    // systems), named so that it cannot clash with another writer.
    const QByteArray folderPrefix = folder + (folder.endsWith('/') ? "" : "/");
    const auto randomName = [&folderPrefix, &name]() -> QByteArray {
        return folderPrefix + posix::temporaryName(name);
    };
    QByteArray temporary; // the temporary's name, once it has one
    int fd = -1;
    if (const int error = beforeAtomicWriteStep(Step::create, path))
        return error;
#if defined(__linux__) && defined(O_TMPFILE)
    bool unnamed = false;
    if (m_temporaries == Temporaries::anonymousWhereAvailable && canNameUnnamedFiles()) {
        fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (fd < 0 && !noUnnamedFilesHere(errno))
            return errno;
        unnamed = fd >= 0;
        // Locked while no one else can reach it, so it is never seen
        // unlocked once it has a name. Without locks it is made all the same.
        if (unnamed)
            (void)posix::lockExclusively(fd, true);
    }
#endif
    if (fd < 0) {
        if (const int error = createLockedTemporary(randomName, temporary, fd))
            return error;
    }
    struct stat ours {};
    if (::fstat(fd, &ours) != 0) {
        const int error = errno;
        if (!temporary.isEmpty())
            ::unlink(temporary.constData());
        ::close(fd);
        return error;
    }
    // The file just made carries the folder's own time: on a network home
    // that is the server's, which this machine's clock need not agree with.
    if (terms.clearsDeadTemporaries)
        removeOrphanedTemporaries(folder, name, qint64(ours.st_mtime));
    // The replacement keeps the permissions the file had, but always lets
    // its owner read and write it: a file of ours that was made unreadable
    // is readable again after the next save.
    struct stat existing;
    if (::lstat(path.constData(), &existing) == 0 && S_ISREG(existing.st_mode))
        ::fchmod(fd, (existing.st_mode & 07777) | S_IRUSR | S_IWUSR);
    // What was written, to tell it again after the rename.
    QCryptographicHash written(QCryptographicHash::Sha256);
    qint64 writtenSize = 0;
    int error = produce([&](const char *data, qsizetype size) {
        if (const int refused = beforeAtomicWriteStep(Step::write, path))
            return refused;
        if (terms.replacing) {
            written.addData(QByteArrayView(data, size));
            writtenSize += size;
        }
        return posix::writeAll(fd, data, size);
    });
    // The contents reach the disk before the name does: a crash after the
    // rename must not find an empty or partial file under it.
    if (error == 0)
        error = beforeAtomicWriteStep(Step::sync, path);
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
#if defined(__linux__) && defined(O_TMPFILE)
    if (error == 0 && unnamed) {
        // The name comes last, right before the rename. A link cannot
        // replace a file, so the temporary gets a name of its own first.
        char self[32];
        std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
        error = EEXIST;
        for (int attempt = 0; attempt < 16 && error == EEXIST; ++attempt) {
            temporary = randomName();
            error = beforeAtomicWriteStep(Step::link, path);
            if (error == 0)
                error = ::linkat(AT_FDCWD, self, AT_FDCWD, temporary.constData(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
        }
        if (error != 0)
            temporary.clear();
    }
#endif
    // The file must still be the version read right up to the rename: its
    // contents are compared first, then, as the very last step, a quick look
    // makes sure nobody replaced it since. A writer whose lock this one
    // cannot see may still rename its own file in between; its check after
    // its rename then finds this one in place and says so, unless its whole
    // rename, folder sync and check fit between this look and this rename.
    QuickVersion seen;
    if (error == 0 && terms.replacing)
        error = stillHolds(*this, path, *terms.replacing, seen);
    if (error == 0)
        error = beforeAtomicWriteStep(Step::rename, path);
    if (error == 0 && terms.replacing)
        error = stillAsSeen(path, seen);
    if (error == 0 && ::rename(temporary.constData(), path.constData()) != 0)
        error = errno;
    if (error != 0 && !temporary.isEmpty())
        ::unlink(temporary.constData());
    // Closed only now: the lock goes with it, and a temporary with a name
    // must stay locked until the name is gone. Its contents were synced, so
    // closing it has nothing left to report.
    ::close(fd);
    if (error != 0)
        return error;
    // The rename itself reaches the disk with the folder. If that fails the
    // new file is in place, whole, but may not outlast a crash: the save
    // says so rather than report success.
    error = beforeAtomicWriteStep(Step::syncFolder, path);
    if (error == 0)
        error = syncFolder(folder);
    // Where the lock is not shared, a writer that found the old file in place
    // a moment before this rename may have renamed its own over this one:
    // the file must hold what was written.
    if (error == 0 && terms.replacing)
        error = stillHolds(*this, path, FileVersion{true, writtenSize, written.result()}, seen);
    return error;
}

int PosixFileSystem::readCurrentVersion(const QByteArray &path, QByteArray &out, FileVersion &version,
                                        qint64 maxBytes) const
{
    out.clear();
    version = {};
    const int error = posix::lookAtCurrentFile(
        path, [&](const QByteArray &name) { return PosixFileSystem::readFile(name, out, maxBytes); });
    if (error == ENOENT)
        return 0;
    if (error == 0)
        version = FileVersion::of(out);
    return error;
}

} // namespace tarnel::platform
