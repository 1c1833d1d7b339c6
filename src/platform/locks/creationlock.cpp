#include "platform/locks/creationlock.h"

#include "platform/files/posixcalls_p.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSysInfo>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnel::platform {

namespace {

constexpr char header[] = "tarnel-lock 2\n";

// The process namespace a process number belongs to: a holder in another
// (a container) cannot be asked about by its number.
QByteArray processNamespace()
{
#if defined(__linux__)
    char target[64];
    const ssize_t length = ::readlink("/proc/self/ns/pid", target, sizeof target);
    return length > 0 ? QByteArray(target, length) : QByteArray();
#else
    return QByteArrayLiteral("none");
#endif
}

// The holder's description: who it is, where it can be asked, and a token
// that makes its lock file unlike any other.
QByteArray describeThisProcess()
{
    return header + ("host " + QSysInfo::machineHostName().toUtf8()) + "\nmachine " + QSysInfo::machineUniqueId()
           + "\nboot " + QSysInfo::bootUniqueId() + "\nspace " + processNamespace() + "\nprocess "
           + QByteArray::number(qint64(::getpid())) + "\ntoken "
           + QByteArray::number(QRandomGenerator::global()->generate64(), 16) + '\n';
}

// The value of `key` in a description.
QByteArray field(const QByteArray &contents, const QByteArray &key)
{
    for (const QByteArray &line : contents.split('\n')) {
        if (line.startsWith(QByteArray(key + ' ')))
            return line.mid(key.size() + 1);
    }
    return {};
}

// The holder's process when the contents are a whole description.
qint64 holderProcess(const QByteArray &contents)
{
    bool isNumber = false;
    const qint64 process = field(contents, "process").toLongLong(&isNumber);
    const bool whole = contents.startsWith(header) && !field(contents, "token").isEmpty();
    return whole && isNumber && process > 0 ? process : 0;
}

// Whether the holder described is surely gone, asked on this machine: its
// boot is over, or its process no longer runs. A holder elsewhere, or in
// another process namespace, cannot be asked.
bool holderIsGone(const QByteArray &contents)
{
    if (field(contents, "host") != QSysInfo::machineHostName().toUtf8()
        || field(contents, "machine") != QSysInfo::machineUniqueId())
        return false;
    if (field(contents, "boot") != QSysInfo::bootUniqueId())
        return true;
    const QByteArray space = field(contents, "space");
    if (space.isEmpty() || space != processNamespace())
        return false;
    return ::kill(pid_t(holderProcess(contents)), 0) != 0 && errno == ESRCH;
}

// What stands at the lock's name: its kind, owner, names, time and first
// bytes.
struct Standing {
    bool regular = false;
    uid_t owner = 0;
    nlink_t links = 0;
    qint64 modified = 0; // seconds, by the file system's clock
    QByteArray contents;
    bool isSame(const Standing &other) const { return modified == other.modified && contents == other.contents; }
};

// 0, ENOENT when nothing is there, or the error of looking. Opened so that
// nothing there can block (a FIFO) or redirect (a link) the look; one that
// cannot be opened (another user's) is judged without its contents.
int lookAt(const QByteArray &path, Standing &out)
{
    out = {};
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0)
        return errno;
    int fd = -1;
    if (S_ISREG(st.st_mode)) {
        fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0 && errno == ENOENT)
            return ENOENT;
    }
    if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        out.contents.resize(1024);
        const ssize_t got = ::pread(fd, out.contents.data(), size_t(out.contents.size()), 0);
        out.contents.resize(got > 0 ? got : 0);
    }
    if (fd >= 0)
        ::close(fd);
    out.regular = S_ISREG(st.st_mode);
    out.owner = st.st_uid;
    out.links = st.st_nlink;
    out.modified = qint64(st.st_mtime);
    return 0;
}

// The lock's description, whole and on disk, under a temporary name of the
// guarded file until it takes the lock's. Its time, given by the file system
// that made it, is that file system's clock, against which a lock's age is
// measured.
class Draft final {
public:
    Draft() = default;
    Draft(const Draft &) = delete;
    Draft &operator=(const Draft &) = delete;
    ~Draft()
    {
        if (m_fd < 0)
            return;
        ::close(m_fd);
        ::unlink(m_path.constData());
    }

    int make(const QByteArray &folderPrefix, const QByteArray &guardedName, const QByteArray &contents)
    {
        for (int attempt = 0; attempt < 16 && m_fd < 0; ++attempt) {
            m_path = folderPrefix + posix::temporaryName(guardedName);
            m_fd = ::open(m_path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (m_fd < 0 && errno != EEXIST)
                return errno;
        }
        if (m_fd < 0)
            return EEXIST;
        if (const int error = posix::writeAll(m_fd, contents.constData(), contents.size()))
            return error;
        struct stat st {};
        if (::fsync(m_fd) != 0 || ::fstat(m_fd, &st) != 0)
            return errno;
        m_made = qint64(st.st_mtime);
        m_owner = st.st_uid;
        m_age.start();
        return 0;
    }

    // The file system's clock now, in seconds, as far as this process can tell.
    qint64 now() const { return m_made + m_age.elapsed() / 1000; }
    // This user as the file system shows a file this process made: a network
    // mount may show another number than the process's own.
    uid_t owner() const { return m_owner; }

    // Gives the lock's name to the description: 0, EEXIST while another
    // stands there, or the error. Where the file system has no second names
    // (FAT answers EPERM), the lock is made and then written, and
    // `linksWork` becomes false.
    int place(const QByteArray &lockPath, const QByteArray &contents, bool &linksWork) const
    {
        if (linksWork) {
            int error = ::link(m_path.constData(), lockPath.constData()) == 0 ? 0 : errno;
            // A network file system may answer a link it made with an error
            // (its reply lost and the request sent again): the draft's count
            // of names tells.
            struct stat st {};
            if (error != 0 && ::fstat(m_fd, &st) == 0 && st.st_nlink > 1)
                error = 0;
            if (error != EPERM && error != EOPNOTSUPP && error != ENOSYS)
                return error;
            linksWork = false;
        }
        const int fd = ::open(lockPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0)
            return errno;
        int error = posix::writeAll(fd, contents.constData(), contents.size());
        if (error == 0 && ::fsync(fd) != 0)
            error = errno;
        ::close(fd);
        if (error != 0)
            ::unlink(lockPath.constData());
        return error;
    }

private:
    QByteArray m_path;
    int m_fd = -1;
    qint64 m_made = 0;
    uid_t m_owner = 0;
    QElapsedTimer m_age;
};

bool isStale(const Standing &standing, qint64 now)
{
    return std::abs(now - standing.modified) > qint64(CreationLock::staleAfter.count());
}

// How long an empty lock file may be one being made: where the file system
// has no second names, a lock is made first and written a moment later.
constexpr qint64 makingSeconds = 5;

enum class Verdict { held, gone, refused };

Verdict judge(const Standing &standing, qint64 now, uid_t ownOwner, int &refusal)
{
    if (!standing.regular)
        refusal = notARegularFile;
    else if (standing.owner != ownOwner)
        refusal = lockFileOfAnotherUser;
    else if (holderProcess(standing.contents) != 0)
        return holderIsGone(standing.contents) || isStale(standing, now) ? Verdict::gone : Verdict::held;
    else if (standing.links != 1)
        refusal = strayLockFile;
    else if (isStale(standing, now))
        return Verdict::gone;
    else if (standing.contents.isEmpty() && std::abs(now - standing.modified) <= makingSeconds)
        return Verdict::held;
    else
        refusal = strayLockFile;
    return Verdict::refused;
}

// Removes the lock judged gone, and only that: it is renamed aside first,
// which one of several takers can do, and removed once it is seen to be the
// one judged. A lock another taker made meanwhile is put back.
int takeOver(const QByteArray &lockPath, const QByteArray &aside, const Standing &judged)
{
    if (::rename(lockPath.constData(), aside.constData()) != 0)
        return errno;
    Standing moved;
    if (lookAt(aside, moved) == 0 && moved.isSame(judged)) {
        ::unlink(aside.constData());
        return 0;
    }
    // Should a third taker make the lock before the link, the holder of this
    // one never finds it at the lock's name and so never removes that.
    if (::link(aside.constData(), lockPath.constData()) == 0)
        ::unlink(aside.constData());
    return 0;
}

// Why the lock was not taken, the lock file named.
FileError lockError(const QByteArray &lockPath, const Standing &standing, int code)
{
    const QString lock = QFile::decodeName(lockPath);
    if (code == notARegularFile)
        return FileError{code, lock + QStringLiteral(" is not a regular file")};
    if (code == lockFileOfAnotherUser)
        return FileError{code, lock + QStringLiteral(" belongs to another user")};
    if (code == strayLockFile && standing.links != 1)
        return FileError{code, lock + QStringLiteral(" is a second name of another file")};
    if (code == strayLockFile)
        return FileError{code, lock + QStringLiteral(" does not say which process holds it")};
    if (holderProcess(standing.contents) == 0)
        return FileError{code, lock + QStringLiteral(" is being made by another process")};
    const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(CreationLock::staleAfter).count();
    return FileError{code,
                     lock
                         + QStringLiteral(" is held by process %1 on %2; if that process is gone, the lock is "
                                          "taken over once it is %3 minutes old")
                               .arg(QString::number(holderProcess(standing.contents)),
                                    QString::fromUtf8(field(standing.contents, "host")), QString::number(minutes))};
}

} // namespace

QString CreationLock::lockPathOf(const QString &guarded)
{
    return guarded + QStringLiteral(".lock");
}

FileResult<CreationLock> CreationLock::acquire(const QString &guarded, std::chrono::milliseconds patience,
                                               const CancellationToken &stop)
{
    const std::optional<QByteArray> guardedPath = pathBytes(guarded);
    if (!guardedPath)
        return Failure<FileError>{unusablePathError()};
    const QByteArray lockPath = *guardedPath + ".lock";
    const qsizetype slash = guardedPath->lastIndexOf('/');
    const QByteArray folderPrefix = guardedPath->left(slash + 1);
    const QByteArray guardedName = guardedPath->mid(slash + 1);
    const auto cannotMake = [&](int code) {
        const QString folder = slash < 0    ? QStringLiteral(".")
                               : slash == 0 ? QStringLiteral("/")
                                            : QFile::decodeName(guardedPath->left(slash));
        return Failure<FileError>{FileError{code, QFile::decodeName(lockPath) + QStringLiteral(" cannot be made in ")
                                                      + folder + QStringLiteral(" (") + fileErrorText(code)
                                                      + QLatin1Char(')')}};
    };

    const QByteArray contents = describeThisProcess();
    Draft draft;
    if (const int error = draft.make(folderPrefix, guardedName, contents))
        return cannotMake(error);
    QElapsedTimer waited;
    waited.start();
    unsigned long pauseMs = 1;
    bool linksWork = true;
    for (;;) {
        const int placed = draft.place(lockPath, contents, linksWork);
        if (placed == 0)
            return CreationLock(lockPath, contents);
        if (placed != EEXIST)
            return cannotMake(placed);
        Standing standing;
        const int looked = lookAt(lockPath, standing);
        if (looked == ENOENT)
            continue;
        if (looked != 0)
            return Failure<FileError>{FileError{looked, QFile::decodeName(lockPath)
                                                            + QStringLiteral(" cannot be looked at (")
                                                            + fileErrorText(looked) + QLatin1Char(')')}};
        int refusal = 0;
        switch (judge(standing, draft.now(), draft.owner(), refusal)) {
        case Verdict::gone:
            if (const int error = takeOver(lockPath, folderPrefix + posix::temporaryName(guardedName), standing);
                error != 0 && error != ENOENT)
                return cannotMake(error);
            continue;
        case Verdict::refused:
            return Failure<FileError>{lockError(lockPath, standing, refusal)};
        case Verdict::held:
            break;
        }
        if (stop.isCancelled())
            return Failure<FileError>{fileError(ECANCELED)};
        if (waited.elapsed() >= patience.count())
            return Failure<FileError>{lockError(lockPath, standing, EWOULDBLOCK)};
        // Short pauses, so that a waiter whose owner goes away stops soon.
        QThread::msleep(pauseMs);
        pauseMs = std::min<unsigned long>(pauseMs * 2, 50);
    }
}

CreationLock::~CreationLock()
{
    if (m_path.isEmpty())
        return;
    // Only this holder's own file goes: one taken over as stale (a holder
    // stalled for longer than staleAfter) is another's by now.
    Standing standing;
    if (lookAt(m_path, standing) == 0 && standing.contents == m_contents)
        ::unlink(m_path.constData());
}

} // namespace tarnel::platform
