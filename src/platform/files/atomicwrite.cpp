// The atomic write of PosixFileSystem: a new file beside the old one,
// renamed over it once it is whole and on disk.

#include "platform/files/filesystem.h"
#include "platform/files/posixcalls_p.h"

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

using Step = PosixFileSystem::AtomicWriteStep;
// Asks the file system before each step whether it fails (see
// beforeAtomicWriteStep).
using StepCheck = std::function<int(Step)>;

// The new file until it takes the target's place: its descriptor, and its
// name once it has one. Unless committed it goes again, name first, so that
// a named temporary stays locked for as long as it has a name.
class Temporary final {
public:
    Temporary(QByteArray folder, QByteArray name)
        : m_folder(std::move(folder))
        , m_prefix(m_folder + (m_folder.endsWith('/') ? "" : "/"))
        , m_name(std::move(name))
    {
    }
    Temporary(const Temporary &) = delete;
    Temporary &operator=(const Temporary &) = delete;
    ~Temporary()
    {
        if (!m_committed && !m_path.isEmpty())
            ::unlink(m_path.constData());
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int fd() const { return m_fd; }

    // Beside the target (same folder, so the rename cannot cross file
    // systems), unnamed where it can be, locked either way.
    int create(bool unnamedWhereAvailable)
    {
#if defined(__linux__) && defined(O_TMPFILE)
        if (unnamedWhereAvailable && canNameUnnamedFiles()) {
            m_fd = ::open(m_folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
            if (m_fd < 0 && !noUnnamedFilesHere(errno))
                return errno;
            // Locked while no one else can reach it, so it is never seen
            // unlocked once it has a name. Without locks it is made all the same.
            if (m_fd >= 0) {
                (void)posix::lockExclusively(m_fd, true);
                return 0;
            }
        }
#else
        (void)unnamedWhereAvailable;
#endif
        return createNamed();
    }

    // An unnamed temporary gets its name last, right before the rename (a
    // link cannot replace a file): through /proc, as linkat with
    // AT_EMPTY_PATH would need a privilege.
    int giveName(const StepCheck &before)
    {
        if (!m_path.isEmpty())
            return 0;
        char self[32];
        std::snprintf(self, sizeof self, "/proc/self/fd/%d", m_fd);
        int error = EEXIST;
        for (int attempt = 0; attempt < 16 && error == EEXIST; ++attempt) {
            const QByteArray candidate = randomPath();
            error = before(Step::link);
            if (error == 0)
                error = ::linkat(AT_FDCWD, self, AT_FDCWD, candidate.constData(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
            if (error == 0)
                m_path = candidate;
        }
        return error;
    }

    // What the save does before the contents: clears what killed saves left
    // (by the folder's own clock, which the new file carries: on a network
    // home the server's) and gives the new file the old one's permissions,
    // always readable and writable by its owner, so a file of ours that was
    // made unreadable is readable again after the next save.
    int prepare(const QByteArray &target, const AtomicWriteTerms &terms) const
    {
        struct stat ours {};
        if (::fstat(m_fd, &ours) != 0)
            return errno;
        if (terms.clearsDeadTemporaries)
            removeOrphanedTemporaries(m_folder, m_name, qint64(ours.st_mtime));
        struct stat existing {};
        if (::lstat(target.constData(), &existing) == 0 && S_ISREG(existing.st_mode))
            ::fchmod(m_fd, (existing.st_mode & 07777) | S_IRUSR | S_IWUSR);
        return 0;
    }

    int commit(const QByteArray &target)
    {
        if (::rename(m_path.constData(), target.constData()) != 0)
            return errno;
        m_committed = true;
        return 0;
    }

private:
    // Made, then locked. A sweeping writer that finds it unlocked between
    // the two leaves it: it is new, and only old temporaries are swept.
    int createNamed()
    {
        int error = EEXIST;
        for (int attempt = 0; attempt < 16 && error == EEXIST; ++attempt) {
            m_path = randomPath();
            m_fd = ::open(m_path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            error = m_fd < 0 ? errno : 0;
        }
        if (error != 0) {
            m_path.clear();
            return error;
        }
        const int locked = posix::lockExclusively(m_fd, true);
        return locked == ENOLCK ? 0 : locked; // removed with its name by the destructor
    }

    QByteArray randomPath() const
    {
        return m_prefix + posix::temporaryName(m_name);
    }

    QByteArray m_folder;
    QByteArray m_prefix;
    QByteArray m_name;
    QByteArray m_path; // empty while unnamed
    int m_fd = -1;
    bool m_committed = false;
};

// The contents, then the sync: they reach the disk before the name does, so
// a crash after the rename never finds an empty or partial file under it.
int fill(const Temporary &temporary, const FileSystem::ContentProducer &produce, const StepCheck &before)
{
    const int error = produce([&](const char *data, qsizetype size) {
        if (const int refused = before(Step::write))
            return refused;
        return posix::writeAll(temporary.fd(), data, size);
    });
    if (error != 0)
        return error;
    if (const int refused = before(Step::sync))
        return refused;
    return ::fsync(temporary.fd()) == 0 ? 0 : errno;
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
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
    if (slash == path.size() - 1)
        return EISDIR;
    const StepCheck before = [this, &path](Step step) { return beforeAtomicWriteStep(step, path); };
    {
        Temporary temporary(folder, path.mid(slash + 1));
        int error = before(Step::create);
        if (error == 0)
            error = temporary.create(m_temporaries == Temporaries::anonymousWhereAvailable);
        if (error == 0)
            error = temporary.prepare(path, terms);
        if (error == 0)
            error = fill(temporary, produce, before);
        if (error == 0)
            error = temporary.giveName(before);
        if (error == 0)
            error = before(Step::rename);
        if (error == 0)
            error = temporary.commit(path);
        // Closed only now: the lock goes with it. Its contents were synced,
        // so closing it has nothing left to report.
        if (error != 0)
            return error;
    }
    // The rename itself reaches the disk with the folder. If that fails the
    // new file is in place, whole, but may not outlast a crash: the save
    // says so rather than report success.
    if (const int error = before(Step::syncFolder))
        return error;
    return syncFolder(folder);
}

} // namespace tarnel::platform
