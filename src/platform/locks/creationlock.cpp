#include "platform/locks/creationlock.h"

#include "platform/files/files.h"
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
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnel::platform {

namespace {

constexpr char header[] = "tarnel-lock 2\n";
using LockFailureKind = LockFailure::Kind;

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

// When the process started, in clock ticks since boot (the 22nd field of
// /proc/<pid>/stat): a process number that shows another start now belongs
// to a later process. Empty where it cannot be read.
QByteArray processStart(qint64 process)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(process));
    const QByteArray stat = file.open(QIODevice::ReadOnly) ? file.read(1024) : QByteArray();
    // The command's name, in parentheses, may hold spaces and parentheses.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 19 ? fields.at(19) : QByteArray();
}

// The holder's description: who it is, where it can be asked, and a token
// that makes its lock file unlike any other.
QByteArray describeThisProcess()
{
    return header + ("host " + QSysInfo::machineHostName().toUtf8()) + "\nmachine " + QSysInfo::machineUniqueId()
           + "\nboot " + QSysInfo::bootUniqueId() + "\nspace " + processNamespace() + "\nprocess "
           + QByteArray::number(qint64(::getpid())) + "\nstarted " + processStart(::getpid()) + "\ntoken "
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

// Contents that say nothing yet: a lock being written where links are
// refused, or one a kill or a crash cut short (FAT pads it with NUL bytes).
bool saysNothing(QByteArray contents)
{
    while (contents.endsWith('\0'))
        contents.chop(1);
    return holderProcess(contents) == 0 && (contents.startsWith(header) || QByteArray(header).startsWith(contents));
}

enum class Liveness { gone, runs, cannotAsk };

// Whether the holder described is gone, asked on this machine: its boot is
// over, or its process number runs no process or a later one. A holder
// elsewhere, or in another process namespace, cannot be asked.
Liveness holderLiveness(const QByteArray &contents)
{
    if (field(contents, "host") != QSysInfo::machineHostName().toUtf8()
        || field(contents, "machine") != QSysInfo::machineUniqueId())
        return Liveness::cannotAsk;
    if (field(contents, "boot") != QSysInfo::bootUniqueId())
        return Liveness::gone;
    const QByteArray space = field(contents, "space");
    if (space.isEmpty() || space != processNamespace())
        return Liveness::cannotAsk;
    const qint64 process = holderProcess(contents);
    if (::kill(pid_t(process), 0) != 0 && errno == ESRCH)
        return Liveness::gone;
    const QByteArray started = field(contents, "started");
    const QByteArray starts = started.isEmpty() ? started : processStart(process);
    return !starts.isEmpty() && starts != started ? Liveness::gone : Liveness::runs;
}

// Whether `path` names the file `st` describes, or the one open as `fd`.
bool names(const QByteArray &path, const struct stat &st)
{
    struct stat named {};
    return ::lstat(path.constData(), &named) == 0 && named.st_dev == st.st_dev && named.st_ino == st.st_ino;
}

bool names(const QByteArray &path, int fd)
{
    struct stat open {};
    return ::fstat(fd, &open) == 0 && names(path, open);
}

// What stands at a name, opened so that nothing there can block (a FIFO) or
// redirect (a link) the look, its flock taken when free: the taker keeps it
// while it judges and removes the file. One that cannot be opened (another
// user's) is judged without its contents.
struct Standing {
    struct stat st {};
    QByteArray contents;
    bool flockHeld = false;
    int fd = -1;

    Standing() = default;
    Q_DISABLE_COPY_MOVE(Standing)
    ~Standing()
    {
        if (fd >= 0)
            ::close(fd);
    }
    bool regular() const { return S_ISREG(st.st_mode); }

    // 0, ENOENT when nothing is there, or the error of looking.
    int lookAt(const QByteArray &path)
    {
        if (::lstat(path.constData(), &st) != 0)
            return errno;
        if (!regular())
            return 0;
        fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            return errno == ENOENT ? ENOENT : 0;
        if (::fstat(fd, &st) != 0 || !regular())
            return 0;
        // Read once the flock is the taker's: a holder writes before it lets go.
        flockHeld = posix::lockExclusively(fd, false) == EWOULDBLOCK;
        contents.resize(1024);
        const ssize_t got = ::pread(fd, contents.data(), size_t(contents.size()), 0);
        contents.resize(got > 0 ? got : 0);
        // One removed meanwhile (its holder let go) is no longer the lock, and
        // what was read of it may be anything: FAT through FUSE gives zeros.
        struct stat after {};
        return ::fstat(fd, &after) == 0 && after.st_nlink == 0 ? ENOENT : 0;
    }

    // Removes the file at `path` if it is still this one.
    void removeFrom(const QByteArray &path) const
    {
        if (names(path, st))
            ::unlink(path.constData());
    }
};

// The lock's description, whole and on disk, under a temporary name of the
// guarded file, flocked from its making. Its time, given by the file system
// that made it, is that file system's clock, against which ages are measured.
class Draft final {
public:
    explicit Draft(QByteArray contents) : m_contents(std::move(contents)) {}
    Q_DISABLE_COPY_MOVE(Draft)
    // Closed before its name goes, as everywhere here: FUSE keeps a name
    // removed while open as ".fuse_hidden…" until it is closed.
    ~Draft()
    {
        if (m_fd < 0)
            return;
        ::close(m_fd);
        ::unlink(m_path.constData());
    }

    int make(const QByteArray &folderPrefix, const QByteArray &guardedName)
    {
        for (int attempt = 0; attempt < 16 && m_fd < 0; ++attempt) {
            m_path = folderPrefix + posix::temporaryName(guardedName);
            m_fd = ::open(m_path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (m_fd < 0 && errno != EEXIST)
                return errno;
        }
        struct stat st {};
        if (const int error = m_fd < 0 ? EEXIST : describe(m_fd))
            return error;
        if (::fstat(m_fd, &st) != 0)
            return errno;
        m_made = qint64(st.st_mtime);
        m_owner = st.st_uid;
        m_age.start();
        return 0;
    }

    // The file system's clock now, in seconds, as far as this process can
    // tell, and this user as it shows a file of this process (a network mount
    // may show another number than the process's own).
    qint64 now() const { return m_made + m_age.elapsed() / 1000; }
    uid_t owner() const { return m_owner; }

    // Gives `name` to the description: 0 with the descriptor that holds its
    // flock, EEXIST while another stands there, or the error. Where the file
    // system has no hard links (FAT answers EPERM) the name is made, flocked
    // and then written, so one found unwritten is found flocked.
    int place(const QByteArray &name, int &fd)
    {
        if (m_linksWork) {
            // A network file system may answer a link it made with an error
            // (its reply lost and the request sent again).
            int error = ::link(m_path.constData(), name.constData()) == 0 ? 0 : errno;
            if (error != 0 && names(name, m_fd))
                error = 0;
            fd = m_fd;
            if (error != EPERM && error != EOPNOTSUPP && error != ENOSYS)
                return error;
            m_linksWork = false;
        }
        fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        const int error = fd < 0 ? errno : describe(fd);
        if (error != 0 && fd >= 0) {
            ::unlink(name.constData());
            ::close(std::exchange(fd, -1));
        }
        return error;
    }

    // Lets go of a name `place` gave.
    void unplace(const QByteArray &name, int fd) const
    {
        const bool own = names(name, fd);
        if (fd != m_fd)
            ::close(fd);
        if (own)
            ::unlink(name.constData());
    }

    // The lock's descriptor, the draft's name gone once the lock has it.
    int keep(int fd)
    {
        if (fd == m_fd) {
            ::unlink(m_path.constData());
            m_fd = -1;
        }
        return fd;
    }

private:
    // Flocked, written and synced: 0 or the error. A file system without
    // flocks is judged by what its locks say alone.
    int describe(int fd) const
    {
        int error = posix::lockExclusively(fd, true);
        if (error == 0 || error == ENOLCK)
            error = posix::writeAll(fd, m_contents.constData(), m_contents.size());
        return error == 0 && ::fsync(fd) != 0 ? errno : error;
    }

    QByteArray m_contents;
    QByteArray m_path;
    int m_fd = -1;
    bool m_linksWork = true;
    qint64 m_made = 0;
    uid_t m_owner = 0;
    QElapsedTimer m_age;
};

// How long contents that say nothing may be a lock being written.
constexpr qint64 makingSeconds = 5;

enum class Verdict { held, gone, refused };

Verdict judge(const Standing &standing, const Draft &draft, LockFailureKind &refusal)
{
    refusal = !standing.regular() ? LockFailureKind::notARegularFile : LockFailureKind::ofAnotherUser;
    if (!standing.regular() || standing.st.st_uid != draft.owner())
        return Verdict::refused;
    if (standing.flockHeld)
        return Verdict::held;
    const qint64 age = std::abs(draft.now() - qint64(standing.st.st_mtime));
    const bool stale = age > qint64(CreationLock::staleAfter.count());
    if (holderProcess(standing.contents) != 0) {
        const Liveness liveness = holderLiveness(standing.contents);
        return liveness == Liveness::gone || (liveness == Liveness::cannotAsk && stale) ? Verdict::gone : Verdict::held;
    }
    refusal = standing.st.st_nlink != 1 ? LockFailureKind::secondName : LockFailureKind::unsaid;
    if (refusal == LockFailureKind::secondName)
        return Verdict::refused;
    if (saysNothing(standing.contents))
        return age > makingSeconds ? Verdict::gone : Verdict::held;
    return stale ? Verdict::gone : Verdict::refused;
}

Failure<LockFailure> failure(LockFailureKind kind, const QByteArray &path, int error = 0, LockHolder holder = {})
{
    return {LockFailure{kind, QFile::decodeName(path), error, std::move(holder)}};
}

// Judges what stands at `path` (a `.break`) and removes it, while it is the
// very file judged, when its holder is gone.
Verdict removeIfGone(const QByteArray &path, const Draft &draft, LockFailureKind &refusal)
{
    Standing standing;
    if (standing.lookAt(path) != 0)
        return Verdict::gone; // nothing there, or nothing to judge
    const Verdict verdict = judge(standing, draft, refusal);
    if (verdict == Verdict::gone)
        standing.removeFrom(path);
    return verdict;
}

// Removes the lock judged gone under "<lock>.break", while it is still the
// very file judged: its name is never free while another holds it. A
// `.break` another taker holds is waited for (`wait`).
std::optional<Failure<LockFailure>> takeOver(const QByteArray &lockPath, const Standing &gone, Draft &draft, bool &wait)
{
    const QByteArray breakPath = lockPath + ".break";
    int fd = -1;
    const int placed = draft.place(breakPath, fd);
    if (placed == EEXIST) {
        LockFailureKind refusal{};
        const Verdict verdict = removeIfGone(breakPath, draft, refusal);
        if (verdict == Verdict::refused)
            return failure(refusal, breakPath);
        wait = verdict == Verdict::held;
        return {};
    }
    if (placed != 0)
        return failure(LockFailureKind::cannotMake, breakPath, placed);
    gone.removeFrom(lockPath);
    draft.unplace(breakPath, fd);
    return {};
}

} // namespace

QString CreationLock::lockPathOf(const QString &guarded)
{
    return guarded + QStringLiteral(".lock");
}

Result<CreationLock, LockFailure> CreationLock::acquire(const QString &guarded, std::chrono::milliseconds patience,
                                                        const CancellationToken &stop)
{
    const std::optional<QByteArray> guardedPath = pathBytes(guarded);
    if (!guardedPath)
        return Failure<LockFailure>{{LockFailureKind::cannotMake, lockPathOf(guarded), unusablePathError().code, {}}};
    const QByteArray lockPath = *guardedPath + ".lock";
    const qsizetype slash = guardedPath->lastIndexOf('/');
    Draft draft(describeThisProcess());
    if (const int error = draft.make(guardedPath->left(slash + 1), guardedPath->mid(slash + 1)))
        return failure(LockFailureKind::cannotMake, lockPath, error);
    QElapsedTimer waited;
    waited.start();
    unsigned long pauseMs = 1;
    for (;;) {
        int fd = -1;
        const int placed = draft.place(lockPath, fd);
        if (placed == 0) {
            // A `.break` a kill left, which no later takeover may need.
            LockFailureKind ignored{};
            (void)removeIfGone(lockPath + ".break", draft, ignored);
            return CreationLock(lockPath, draft.keep(fd));
        }
        if (placed != EEXIST)
            return failure(LockFailureKind::cannotMake, lockPath, placed);
        LockHolder holder;
        {
            Standing standing;
            const int looked = standing.lookAt(lockPath);
            if (looked == ENOENT)
                continue;
            if (looked != 0)
                return failure(LockFailureKind::cannotLook, lockPath, looked);
            LockFailureKind refusal{};
            bool wait = false;
            switch (judge(standing, draft, refusal)) {
            case Verdict::refused:
                return failure(refusal, lockPath);
            case Verdict::gone:
                if (auto failed = takeOver(lockPath, standing, draft, wait))
                    return std::move(*failed);
                if (!wait)
                    continue;
                break;
            case Verdict::held:
                break;
            }
            const qint64 process = holderProcess(standing.contents);
            holder = {process, QString::fromUtf8(field(standing.contents, "host")),
                      process != 0 && holderLiveness(standing.contents) != Liveness::cannotAsk};
        }
        if (stop.isCancelled())
            return failure(LockFailureKind::cancelled, lockPath, ECANCELED);
        if (waited.elapsed() >= patience.count())
            return failure(LockFailureKind::held, lockPath, EWOULDBLOCK, holder);
        // Short pauses, so that a waiter whose owner goes away stops soon.
        QThread::msleep(pauseMs);
        pauseMs = std::min<unsigned long>(pauseMs * 2, 50);
    }
}

CreationLock::~CreationLock()
{
    if (m_fd < 0)
        return;
    // Only the holder's own file goes: one taken over from it (by another
    // machine, after a stall past staleAfter) is another's by now. Its flock
    // goes first; meanwhile its description names a live process.
    const bool own = names(m_path, m_fd);
    ::close(m_fd);
    if (own)
        ::unlink(m_path.constData());
}

} // namespace tarnel::platform
