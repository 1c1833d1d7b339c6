#include "platform/creationlock.h"

#include "platform/posixcalls_p.h"

#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QRandomGenerator>
#include <QSysInfo>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <iterator>
#include <optional>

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

struct Holder {
    QByteArray host;
    QByteArray machine;
    QByteArray boot;
    QByteArray space;
    qint64 process = 0;
    QByteArray token;
};

Holder thisProcess()
{
    return Holder{QSysInfo::machineHostName().toUtf8(),
                  QSysInfo::machineUniqueId(),
                  QSysInfo::bootUniqueId(),
                  processNamespace(),
                  qint64(::getpid()),
                  QByteArray::number(QRandomGenerator::global()->generate64(), 16)};
}

QByteArray describe(const Holder &holder)
{
    return header + ("host " + holder.host) + "\nmachine " + holder.machine + "\nboot " + holder.boot + "\nspace "
           + holder.space + "\nprocess " + QByteArray::number(holder.process) + "\ntoken " + holder.token + '\n';
}

// The holder a lock file describes, or none when it is not whole.
std::optional<Holder> holderIn(const QByteArray &contents)
{
    if (!contents.startsWith(header) || !contents.endsWith('\n'))
        return std::nullopt;
    const QList<QByteArray> lines = contents.mid(qsizetype(sizeof header) - 1).chopped(1).split('\n');
    const char *keys[] = {"host ", "machine ", "boot ", "space ", "process ", "token "};
    if (lines.size() != qsizetype(std::size(keys)))
        return std::nullopt;
    QList<QByteArray> values;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!lines.at(i).startsWith(keys[i]))
            return std::nullopt;
        values.append(lines.at(i).mid(qsizetype(qstrlen(keys[i]))));
    }
    bool isNumber = false;
    Holder holder{values[0], values[1], values[2], values[3], values[4].toLongLong(&isNumber), values[5]};
    if (!isNumber || holder.process <= 0 || holder.token.isEmpty())
        return std::nullopt;
    return holder;
}

// Whether the holder is surely gone, asked on this machine: its boot is
// over, or its process no longer runs. A holder elsewhere cannot be asked.
bool isGone(const Holder &holder)
{
    const Holder self = thisProcess();
    if (holder.host != self.host || holder.machine != self.machine)
        return false;
    if (holder.boot != self.boot)
        return true;
    if (holder.space.isEmpty() || holder.space != self.space)
        return false;
    return ::kill(pid_t(holder.process), 0) != 0 && errno == ESRCH;
}

// What stands at the lock's name: its kind, owner, names, time and first
// bytes.
struct Standing {
    bool regular = false;
    uid_t owner = 0;
    nlink_t links = 0;
    off_t size = 0;
    FileTime modified;
    QByteArray contents;
    bool isSame(const Standing &other) const
    {
        return size == other.size && modified == other.modified && contents == other.contents;
    }
};

void fill(const struct stat &st, Standing &out)
{
    out.regular = S_ISREG(st.st_mode);
    out.owner = st.st_uid;
    out.links = st.st_nlink;
    out.size = st.st_size;
#if defined(__APPLE__)
    out.modified = FileTime{qint64(st.st_mtimespec.tv_sec), qint32(st.st_mtimespec.tv_nsec)};
#else
    out.modified = FileTime{qint64(st.st_mtim.tv_sec), qint32(st.st_mtim.tv_nsec)};
#endif
}

// 0, ENOENT when nothing is there, or the error of looking. Opened so that
// nothing there can block (a FIFO) or redirect (a link) the look.
int lookAt(const QByteArray &path, Standing &out)
{
    out = {};
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0)
        return errno;
    fill(st, out);
    if (!out.regular)
        return 0;
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? ENOENT : 0; // replaced meanwhile, or unreadable: judged without its contents
    if (::fstat(fd, &st) == 0)
        fill(st, out);
    if (out.regular) {
        out.contents.resize(1024);
        const ssize_t got = ::pread(fd, out.contents.data(), size_t(out.contents.size()), 0);
        out.contents.resize(got > 0 ? got : 0);
    }
    ::close(fd);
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
        Standing made;
        fill(st, made);
        m_made = made.modified;
        m_age.start();
        return 0;
    }

    // The file system's clock now, as far as this process can tell.
    FileTime now() const
    {
        const qint64 nanoseconds = qint64(m_made.nanoseconds) + m_age.nsecsElapsed();
        return FileTime{m_made.seconds + nanoseconds / 1'000'000'000, qint32(nanoseconds % 1'000'000'000)};
    }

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
    FileTime m_made;
    QElapsedTimer m_age;
};

bool isStale(const Standing &standing, FileTime now)
{
    constexpr qint64 limit = std::chrono::nanoseconds(CreationLock::staleAfter).count();
    const qint64 age = nanosecondsBetween(now, standing.modified);
    return age > limit || age < -limit;
}

enum class Verdict { held, gone, refused };

Verdict judge(const Standing &standing, FileTime now, bool linksWork, int &refusal)
{
    if (!standing.regular)
        refusal = notARegularFile;
    else if (standing.owner != ::geteuid())
        refusal = lockFileOfAnotherUser;
    else if (const std::optional<Holder> holder = holderIn(standing.contents))
        return isGone(*holder) || isStale(standing, now) ? Verdict::gone : Verdict::held;
    else if (standing.links != 1)
        refusal = strayLockFile;
    else if (isStale(standing, now))
        return Verdict::gone;
    else if (!linksWork && standing.contents.isEmpty())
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

QString nameOf(const QByteArray &lockPath)
{
    return QFile::decodeName(lockPath);
}

FileError refusalError(const QByteArray &lockPath, const Standing &standing, int code)
{
    const QString lock = nameOf(lockPath);
    switch (code) {
    case notARegularFile:
        return FileError{code, lock + QStringLiteral(" is not a regular file")};
    case lockFileOfAnotherUser:
        return FileError{code, lock + QStringLiteral(" belongs to another user")};
    default:
        if (standing.links != 1)
            return FileError{code, lock + QStringLiteral(" is a second name of another file")};
        return FileError{code, lock + QStringLiteral(" does not say which process holds it")};
    }
}

FileError heldError(const QByteArray &lockPath, const Standing &standing)
{
    const QString lock = nameOf(lockPath);
    const std::optional<Holder> holder = holderIn(standing.contents);
    if (!holder)
        return FileError{EWOULDBLOCK, lock + QStringLiteral(" is being made by another process")};
    const QString minutes = QString::number(
        std::chrono::duration_cast<std::chrono::minutes>(CreationLock::staleAfter).count());
    return FileError{
        EWOULDBLOCK,
        lock
            + QStringLiteral(
                  " is held by process %1 on %2; if that process is gone, the lock is taken over once it is %3 minutes old")
                  .arg(QString::number(holder->process), QString::fromUtf8(holder->host), minutes)};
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
        return Failure<FileError>{FileError{code, nameOf(lockPath) + QStringLiteral(" cannot be made in ") + folder
                                                      + QStringLiteral(" (") + fileErrorText(code) + QLatin1Char(')')}};
    };

    const QByteArray contents = describe(thisProcess());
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
            return Failure<FileError>{FileError{looked, nameOf(lockPath) + QStringLiteral(" cannot be looked at (")
                                                            + fileErrorText(looked) + QLatin1Char(')')}};
        int refusal = 0;
        switch (judge(standing, draft.now(), linksWork, refusal)) {
        case Verdict::gone:
            if (const int error = takeOver(lockPath, folderPrefix + posix::temporaryName(guardedName), standing);
                error != 0 && error != ENOENT)
                return cannotMake(error);
            continue;
        case Verdict::refused:
            return Failure<FileError>{refusalError(lockPath, standing, refusal)};
        case Verdict::held:
            break;
        }
        if (stop.isCancelled())
            return Failure<FileError>{fileError(ECANCELED)};
        if (waited.elapsed() >= patience.count())
            return Failure<FileError>{heldError(lockPath, standing)};
        // Short pauses, so that a waiter whose owner goes away stops soon.
        QThread::msleep(pauseMs);
        pauseMs = std::min<unsigned long>(pauseMs * 2, 50);
    }
}

CreationLock::CreationLock(CreationLock &&other) noexcept
    : m_path(std::exchange(other.m_path, QByteArray()))
    , m_contents(std::move(other.m_contents))
{
}

CreationLock &CreationLock::operator=(CreationLock &&other) noexcept
{
    if (this != &other) {
        release();
        m_path = std::exchange(other.m_path, QByteArray());
        m_contents = std::move(other.m_contents);
    }
    return *this;
}

CreationLock::~CreationLock()
{
    release();
}

void CreationLock::release()
{
    if (m_path.isEmpty())
        return;
    // Only this holder's own file goes: one taken over as stale (a holder
    // stalled for longer than staleAfter) is another's by now.
    Standing standing;
    if (lookAt(m_path, standing) == 0 && standing.contents == m_contents)
        ::unlink(m_path.constData());
    m_path.clear();
}

} // namespace tarnel::platform
