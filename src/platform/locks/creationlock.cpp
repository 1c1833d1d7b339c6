#include "platform/locks/creationlock.h"

#include "platform/files/files.h"
#include "platform/files/posixcalls_p.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QRandomGenerator>
#include <QSysInfo>
#include <QThread>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnel::platform {

namespace {

constexpr char header[] = "tarnel-lock 2\n";
using LockKind = LockFailure::Kind;

// How long contents that say nothing may be a lock being written.
constexpr qint64 makingSeconds = 5;
// How far a process's start and a lock's time, read from two clocks with
// whole seconds (FAT keeps two), may seem apart and still be one moment.
constexpr qint64 clocksApartSeconds = 3;
// What Draft::place answers, apart from the errors, where giving the name
// answered ENOENT while the draft stood in its folder: no folder went.
constexpr int notFoundBesideTheDraft = -ENOENT;
// How much of a lock a look reads: a description is far shorter, so one that
// goes on past it is judged by the lines read whole.
constexpr qsizetype lookBytes = 1024;
// Removals of one level's name that went through, in a row, before the name
// that stays after them (a faulty mount answering success) is taken for one
// that cannot be removed: each pass after a removal makes the lock again.
constexpr int removalsInARow = 5;
// The levels of guard under the lock: "<lock>.break", "<lock>.break.break"
// and so on, each guarding the removal of the one above. The recursion goes
// no deeper than the gone guards kills left in a row, and never past the last
// level: one left there has no guard to be removed under, and stays until it
// is removed by hand.
constexpr int guardLevels = 8;

// The process namespace a process number belongs to: a holder in another
// (a container) cannot be asked about by its number.
QByteArray processNamespace()
{
    char target[64];
    const ssize_t length = ::readlink("/proc/self/ns/pid", target, sizeof target);
    return length > 0 ? QByteArray(target, length) : QByteArray();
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

// The descriptions this process's takers and holders keep: a lock naming this
// process that is none of them is one a removal answered gone and left.
QMutex ownMutex;
std::vector<std::weak_ptr<const QByteArray>> ownDescriptions;

// The holder's description: who it is, where it can be asked, and a token
// that makes its lock file unlike any other; this process's own while kept.
std::shared_ptr<const QByteArray> describeThisProcess()
{
    auto said = std::make_shared<const QByteArray>(
        header + ("host " + QSysInfo::machineHostName().toUtf8()) + "\nmachine " + QSysInfo::machineUniqueId()
        + "\nboot " + QSysInfo::bootUniqueId() + "\nspace " + processNamespace() + "\nprocess "
        + QByteArray::number(qint64(::getpid())) + "\nstarted " + processStart(::getpid()) + "\ntoken "
        + QByteArray::number(QRandomGenerator::global()->generate64(), 16) + '\n');
    const QMutexLocker locked(&ownMutex);
    std::erase_if(ownDescriptions, [](const auto &own) { return own.expired(); });
    ownDescriptions.push_back(said);
    return said;
}

// A lock's contents, read once: a holder is named (its process) only when it
// is whole, with header, process and token. One that says nothing yet is being
// written where links are refused, or was cut short (FAT pads NUL bytes: any
// number of them says nothing). One longer than a look reads (`unread`) is
// otherwise judged by the lines read whole, and is never one being written.
struct Description {
    QByteArray host, machine, boot, space, started;
    qint64 process = 0;
    bool whole = false, saysNothing = false;
};

Description described(QByteArray contents, bool unread)
{
    while (contents.endsWith('\0'))
        contents.chop(1);
    Description said;
    said.saysNothing = contents.isEmpty()
                       || (!unread && (contents.startsWith(header) || QByteArray(header).startsWith(contents)));
    if (unread)
        contents.truncate(contents.lastIndexOf('\n') + 1);
    QByteArray process, token, ignored;
    for (const QByteArray &line : contents.split('\n')) {
        const qsizetype space = line.indexOf(' ');
        const QByteArray key = line.left(space);
        QByteArray &field = key == "host"      ? said.host
                            : key == "machine" ? said.machine
                            : key == "boot"    ? said.boot
                            : key == "space"   ? said.space
                            : key == "process" ? process
                            : key == "token"   ? token
                            : key == "started" ? said.started
                                               : ignored;
        field = space < 0 ? QByteArray() : line.mid(space + 1);
    }
    // Whole only up to its last line's newline: one cut short may end inside
    // any line, its token's too.
    said.whole = contents.startsWith(header) && contents.endsWith('\n') && !token.isEmpty() && process.toLongLong() > 0;
    said.process = said.whole ? process.toLongLong() : 0;
    said.saysNothing = said.saysNothing && !said.whole;
    return said;
}

enum class Liveness { gone, runs, cannotAsk };

// Whether the holder described is gone, asked on this machine: its boot is
// over, or its process number runs no process or a later one. A lock that
// names its process's start is that process's while it runs whatever any
// clock says (a file server's stepped forward, a sync tool's touch); only one
// without that line is judged by time: a process that started after the lock
// was written `lockAge` seconds ago is a later one. One elsewhere, or in
// another process namespace, cannot be asked, and one whose start cannot be
// read is taken to run.
Liveness livenessOf(const Description &holder, qint64 lockAge)
{
    if (holder.host != QSysInfo::machineHostName().toUtf8() || holder.machine != QSysInfo::machineUniqueId())
        return Liveness::cannotAsk;
    if (holder.boot != QSysInfo::bootUniqueId())
        return Liveness::gone;
    if (holder.space.isEmpty() || holder.space != processNamespace())
        return Liveness::cannotAsk;
    if (::kill(pid_t(holder.process), 0) != 0 && errno == ESRCH)
        return Liveness::gone;
    const QByteArray start = processStart(holder.process);
    if (start.isEmpty())
        return Liveness::runs;
    if (!holder.started.isEmpty())
        return holder.started == start ? Liveness::runs : Liveness::gone;
    // Both since boot, the time asleep included, as /proc counts its ticks.
    struct timespec sinceBoot {};
    ::clock_gettime(CLOCK_BOOTTIME, &sinceBoot);
    const qint64 processAge = qint64(sinceBoot.tv_sec) - start.toLongLong() / ::sysconf(_SC_CLK_TCK);
    return processAge < lockAge - clocksApartSeconds ? Liveness::gone : Liveness::runs;
}

// A taker's patience and its owner's stop, with the pause between two looks:
// short, so that a waiter whose owner goes away stops soon.
class Waiting final {
public:
    Waiting(std::chrono::milliseconds patience, const CancellationToken &stop)
        : m_deadline(patience, Qt::PreciseTimer)
        , m_stop(stop)
    {
    }
    bool cancelled() const { return m_stop.isCancelled(); }
    bool over() const { return m_deadline.hasExpired() || cancelled(); }
    // Pauses, never past patience.
    void pause()
    {
        QThread::msleep(std::min<qint64>(m_pauseMs, std::max<qint64>(m_deadline.remainingTime(), 0)));
        m_pauseMs = std::min<qint64>(m_pauseMs * 2, 50);
    }

private:
    QDeadlineTimer m_deadline;
    const CancellationToken &m_stop;
    qint64 m_pauseMs = 1;
};

// What the file system says of a path or of the file open as a descriptor,
// asked past the caches: a FUSE or NFS mount answering by path otherwise shows
// the size and time it cached for the name, not those of the file now behind
// it, and then reads no further than that size. 0 or errno.
int lookPastCaches(const auto &pathOrDescriptor, struct statx &st)
{
    return posix::statusOf(pathOrDescriptor, AT_STATX_FORCE_SYNC, STATX_BASIC_STATS, st);
}

bool sameFile(const struct statx &a, const struct statx &b)
{
    return a.stx_dev_major == b.stx_dev_major && a.stx_dev_minor == b.stx_dev_minor && a.stx_ino == b.stx_ino;
}

// Reads the start of the file open as `fd` into `into`, as much as it holds
// room for: what was read, or -1 with errno.
ssize_t readStart(int fd, QByteArray &into)
{
    ssize_t got = 0;
    do // a signal's interruption is no answer
        got = ::pread(fd, into.data(), size_t(into.size()), 0);
    while (got < 0 && errno == EINTR);
    return got;
}

// Whether `path` still names the file open as `fd`: 0, EEXIST where it names
// another file or none, or the error of looking, which tells neither.
int stillNames(const QByteArray &path, int fd)
{
    struct statx open {
    }, named{};
    if (const int error = lookPastCaches(fd, open))
        return error;
    if (const int error = lookPastCaches(path, named))
        return error == ENOENT ? EEXIST : error;
    return sameFile(named, open) ? 0 : EEXIST;
}

// What stands at a name, opened so that nothing there can block (a FIFO) or
// redirect (a link) the look, its flock taken when free: the taker keeps it
// while it judges and removes the file.
struct Standing {
    struct statx st {};
    bool seen = false; // `st` tells what stands there, and nothing went
    bool flockHeld = false;
    QByteArray contents;
    Description said;
    int fd = -1;

    Standing() = default;
    Q_DISABLE_COPY_MOVE(Standing)
    ~Standing()
    {
        if (fd >= 0)
            ::close(fd);
    }

    // 0, ENOENT when nothing is there or it went meanwhile, or the error of
    // looking, which is no evidence that its holder is gone.
    int lookAt(const QByteArray &path, bool flocking = true)
    {
        if (const int error = lookPastCaches(path, st))
            return error;
        seen = true;
        if (!S_ISREG(st.stx_mode))
            return 0;
        do // a signal's interruption is no answer
            fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        while (fd < 0 && errno == EINTR);
        if (fd < 0)
            return errno;
        // Through FUSE a file removed while open answers ENOENT to fstat.
        if (const int error = lookPastCaches(fd, st))
            return error;
        if (!S_ISREG(st.stx_mode))
            return 0;
        // Read once the flock is the taker's: a holder writes before it lets go.
        const int locked = flocking ? posix::lockExclusively(fd, false) : 0;
        flockHeld = locked == EWOULDBLOCK;
        if (locked != 0 && locked != EWOULDBLOCK && locked != ENOLCK)
            return locked;
        // One byte past the bound tells a lock that goes on past it.
        contents.resize(lookBytes + 1);
        const ssize_t got = readStart(fd, contents);
        struct statx after {};
        if (got < 0)
            return errno;
        if (const int error = lookPastCaches(fd, after))
            return error;
        // One removed meanwhile (its holder let go) is no longer the lock, and
        // what was read of it may be anything: FAT through FUSE gives zeros.
        if (after.stx_nlink == 0)
            return ENOENT;
        const bool unread = got > lookBytes;
        contents.truncate(std::min<qsizetype>(got, lookBytes));
        said = described(contents, unread);
        // Less than the file holds: a look cut short, to be made again.
        return got < std::min<qint64>(qint64(after.stx_size), lookBytes + 1) ? EAGAIN : 0;
    }

    // Whether `again`, a look made anew, reads exactly what this one read: the
    // same file, size, time and contents.
    bool readsAs(const Standing &again) const
    {
        return again.seen && sameFile(again.st, st) && again.st.stx_size == st.stx_size
               && again.st.stx_mtime.tv_sec == st.stx_mtime.tv_sec && again.st.stx_mtime.tv_nsec == st.stx_mtime.tv_nsec
               && again.contents == contents;
    }
};

// The lock's description, whole and on disk, under a temporary name of the
// guarded file, flocked from its making. Its time, given by the file system
// that made it, is that file system's clock, against which ages are measured.
class Draft final {
public:
    Draft(QByteArray contents, QByteArray guarded) : m_contents(std::move(contents)), m_guarded(std::move(guarded)) {}
    Q_DISABLE_COPY_MOVE(Draft)
    // Closed before its name goes: FUSE keeps a name removed while open as
    // ".fuse_hidden…" until it is closed.
    ~Draft()
    {
        if (m_fd < 0)
            return;
        ::close(m_fd);
        ::unlink(m_path.constData());
    }

    int make(Waiting &waiting)
    {
        const qsizetype slash = m_guarded.lastIndexOf('/');
        for (int attempt = 0; attempt < 16 && m_fd < 0; ++attempt) {
            m_path = m_guarded.left(slash + 1) + posix::temporaryName(m_guarded.mid(slash + 1));
            m_fd = ::open(m_path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (m_fd < 0 && errno != EEXIST)
                return errno;
        }
        struct statx st {};
        // A draft's name that names it no longer went: no other may have it.
        if (const int error = m_fd < 0 ? EEXIST : describe(m_path, m_fd, waiting))
            return notFoundUnlessGone(error == EEXIST && m_fd >= 0 ? ENOENT : error);
        if (m_age.isValid())
            return 0;
        if (const int error = posix::statusOf(m_fd, 0, STATX_BASIC_STATS, st))
            return error;
        m_made = qint64(st.stx_mtime.tv_sec);
        m_owner = st.stx_uid;
        m_age.start();
        return 0;
    }

    // The file system's clock now, in seconds, as far as this process can
    // tell, and this user as it shows a file of this process (a network mount
    // may show another number than the process's own).
    qint64 now() const { return m_made + m_age.elapsed() / 1000; }
    uid_t owner() const { return m_owner; }

    // Whether `contents`, a whole description, is a leftover of this process:
    // it says what this taker's says up to its token's value (the last), so
    // names this process, and no taker or holder of it keeps it but this
    // taker, which looks only at what it does not hold.
    bool leftOverHere(const QByteArray &contents) const
    {
        const auto kept = [&](const auto &own) {
            const auto said = own.lock();
            return said && *said == contents;
        };
        const QMutexLocker locked(&ownMutex);
        return contents.startsWith(m_contents.left(m_contents.lastIndexOf(' ') + 1))
               && (contents == m_contents || std::none_of(ownDescriptions.begin(), ownDescriptions.end(), kept));
    }

    // Gives `name` to the description: 0 with the descriptor that holds its
    // flock, EEXIST while another stands there, EWOULDBLOCK when another's
    // look held the flock of a name made in place past patience,
    // notFoundBesideTheDraft, or the error. The name comes whole in one step
    // where the file system can: a hard link, or where it has none (FAT
    // answers EPERM) a rename that refuses to replace, which gives the draft
    // itself away; only where neither exists is the name made, flocked and
    // then written, so one found unwritten is found flocked where flocks are
    // shared.
    int place(const QByteArray &name, int &fd, Waiting &waiting)
    {
        if (m_fd < 0) {
            if (const int error = make(waiting))
                return error;
        }
        if (m_linksWork) {
            // A network file system may answer a link it made with an error
            // (its reply lost and the request sent again).
            int error = ::link(m_path.constData(), name.constData()) == 0 ? 0 : errno;
            if (error != 0 && stillNames(name, m_fd) == 0)
                error = 0;
            fd = m_fd;
            if (error != EPERM && error != EOPNOTSUPP && error != ENOSYS)
                return notFoundUnlessGone(error);
            m_linksWork = false;
        }
        if (m_renameWorks) {
            int error = ::renameat2(AT_FDCWD, m_path.constData(), AT_FDCWD, name.constData(), RENAME_NOREPLACE) == 0
                            ? 0
                            : errno;
            if (error != 0 && stillNames(name, m_fd) == 0)
                error = 0;
            if (error == 0)
                fd = std::exchange(m_fd, -1);
            // Refused flags are how a file system (NFS, most FUSE) says it has no such rename.
            if (error != EINVAL && error != EOPNOTSUPP && error != ENOSYS)
                return notFoundUnlessGone(error);
            m_renameWorks = false;
        }
        fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        const int error = fd < 0 ? errno : describe(name, fd, waiting);
        if (error != 0 && fd >= 0)
            unplace(name, std::exchange(fd, -1));
        return notFoundUnlessGone(error);
    }

    // Lets go of a name `place` gave, removed only while it is still its own.
    void unplace(const QByteArray &name, int fd) const
    {
        const bool own = stillNames(name, fd) == 0;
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
    // ENOENT from giving a name is a folder gone only where the draft went
    // with it: while the draft stands in its folder (libfuse answers so where
    // the name is open elsewhere, and moves a file made in place aside on
    // another's rename) it is said apart, to be tried again. A draft gone
    // alone (another program removed it) is made anew, which tells whether
    // its folder went.
    int notFoundUnlessGone(int error)
    {
        if (error != ENOENT)
            return error;
        if (stillNames(m_path, m_fd) != 0)
            ::close(std::exchange(m_fd, -1));
        return notFoundBesideTheDraft;
    }

    // Flocked, still at its name (a taker held up before the flock may have
    // judged it a leftover and replaced it: EEXIST), written and synced: 0 or
    // the error. A new file's flock is held only by another's look at it,
    // waited for within patience and stop; a file system without flocks is
    // judged by what locks say.
    int describe(const QByteArray &name, int fd, Waiting &waiting) const
    {
        int error = posix::lockExclusively(fd, false);
        while (error == EWOULDBLOCK && !waiting.over()) {
            waiting.pause();
            error = posix::lockExclusively(fd, false);
        }
        if (error == 0 || error == ENOLCK)
            error = stillNames(name, fd);
        if (error == 0)
            error = posix::writeAll(fd, m_contents.constData(), m_contents.size());
        return error == 0 && ::fsync(fd) != 0 ? errno : error;
    }

    QByteArray m_contents;
    QByteArray m_guarded;
    QByteArray m_path;
    int m_fd = -1;
    bool m_linksWork = true;
    bool m_renameWorks = true;
    qint64 m_made = 0;
    uid_t m_owner = 0;
    QElapsedTimer m_age;
};

// What stands in the way of taking the lock at `path`, its kind and holder,
// or nothing when its holder is gone: what is no lock of this user's at all,
// then the README's rules in its order. A name found empty, or gone as it
// was looked at, is looked at again after a pause: a file system may answer
// from its caches that it stands there while it says it is gone. `standing`
// keeps the look for a removal.
std::optional<LockFailure> inTheWay(const QByteArray &path, Standing &standing, const Draft &draft,
                                    bool flocking = true)
{
    const int looked = standing.lookAt(path, flocking);
    const Description &said = standing.said;
    const qint64 age = draft.now() - qint64(standing.st.stx_mtime.tv_sec);
    const bool stale = std::abs(age) > qint64(CreationLock::staleAfter.count());
    const bool beingMade = std::abs(age) <= makingSeconds;
    const Liveness liveness = !said.whole                             ? Liveness::cannotAsk
                              : draft.leftOverHere(standing.contents) ? Liveness::gone
                                                                      : livenessOf(said, age);
    const auto stands = [&](LockKind kind, int error) -> std::optional<LockFailure> {
        const LockHolder holder{said.process, QString::fromUtf8(said.host), liveness != Liveness::cannotAsk};
        return LockFailure{kind, QFile::decodeName(path), error, holder};
    };
    const std::optional<LockFailure> made = LockFailure{LockKind::held, QFile::decodeName(path), EWOULDBLOCK, {}};
    standing.seen = standing.seen && looked != ENOENT;
    if (standing.seen && !S_ISREG(standing.st.stx_mode))
        return stands(LockKind::notARegularFile, 0);
    // A file system that gives a new file its owner only after making it as
    // root (bindfs run as root) shows a lock being made so for a moment.
    if (standing.seen && standing.st.stx_uid != draft.owner())
        return beingMade ? made : stands(LockKind::ofAnotherUser, 0);
    // Held, and read (EWOULDBLOCK) or not (the error of reading).
    if (standing.flockHeld)
        return stands(LockKind::held, looked != 0 ? looked : EWOULDBLOCK);
    if (looked != 0)
        return stands(LockKind::cannotLook, looked);
    if (said.whole)
        return liveness == Liveness::gone || (liveness == Liveness::cannotAsk && stale)
                   ? std::nullopt
                   : stands(LockKind::held, EWOULDBLOCK);
    if (standing.st.stx_nlink != 1)
        return stands(LockKind::secondName, 0);
    if (said.saysNothing)
        return beingMade ? made : std::nullopt;
    return stale ? std::nullopt : stands(LockKind::unsaid, 0);
}

// Removes the file at `path` that `judged` found and judged gone, once a new
// look reads exactly what it read and judges it gone too by the same rules:
// a FUSE mount answering by name (bindfs, sshfs) shows through the judged
// look whatever now has the name, another's new lock as well, and its new
// lock may judge gone by itself (one being made in place says nothing). The
// judged look keeps its flock meanwhile, so the new look takes none. Nothing
// once it is removed, or what stands there.
std::optional<LockFailure> removeJudged(const QByteArray &path, const Standing &judged, const Draft &draft)
{
    Standing again;
    if (std::optional<LockFailure> stands = inTheWay(path, again, draft, false))
        return stands;
    // Another file by now, gone or not: judged anew on the next pass.
    if (!judged.readsAs(again))
        return LockFailure{LockKind::held, QFile::decodeName(path), EWOULDBLOCK, {}};
    // One that another removed meanwhile answers ENOENT, as does a cache that
    // shows a name it cannot remove: looked at again after a pause.
    if (::unlink(path.constData()) != 0)
        return LockFailure{LockKind::cannotRemove, QFile::decodeName(path), errno, {}};
    return std::nullopt;
}

// Why a name was not given: another's look held the new file's flock past
// patience or the stop, the name was not found while the draft stood in its
// folder, or the file system's error.
LockFailure notPlaced(const QByteArray &path, int error)
{
    if (error == notFoundBesideTheDraft)
        return {LockKind::cannotName, QFile::decodeName(path), ENOENT, {}};
    return {error == EWOULDBLOCK ? LockKind::heldUpByALook : LockKind::cannotMake, QFile::decodeName(path), error, {}};
}

// Takes over what stands at `path` (the lock, or at `level` one of its
// guards) where its holder is gone: removed only while this taker holds the
// next level, "<path>.break", made as the lock is, and once a look made anew
// under it reads as judged. A next level that stands is taken over the same
// way, under the level after it, down to `guardLevels`. Nothing once
// something was removed, `level` then its level, otherwise what stands in
// the way.
std::optional<LockFailure> takeOverIfGone(const QByteArray &path, Draft &draft, Waiting &waiting, int &level)
{
    Standing judged;
    if (std::optional<LockFailure> stands = inTheWay(path, judged, draft))
        return stands;
    // One at the last level has no guard to be removed under: too many levels.
    if (level == guardLevels)
        return LockFailure{LockKind::cannotRemove, QFile::decodeName(path), EMLINK, {}};
    const QByteArray guardPath = path + ".break";
    int fd = -1;
    const int placed = draft.place(guardPath, fd, waiting);
    if (placed == EEXIST)
        return takeOverIfGone(guardPath, draft, waiting, ++level);
    if (placed != 0)
        return notPlaced(guardPath, placed);
    std::optional<LockFailure> stands = removeJudged(path, judged, draft);
    draft.unplace(guardPath, fd);
    return stands;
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
        return Failure<LockFailure>{{LockKind::cannotMake, lockPathOf(guarded), unusablePathError().code, {}}};
    const QByteArray lockPath = *guardedPath + ".lock";
    Waiting waiting(patience, stop);
    OwnDescription own = describeThisProcess();
    Draft draft(*own, *guardedPath);
    // Each pass ends in the lock, a refusal, a pause within patience, or a
    // removal that went through, after which the lock is made again at once,
    // at most `removalsInARow` - 1 times in a row at each level (so also once
    // patience is over). The stop is looked at on every pass.
    for (std::array<int, guardLevels + 1> removals{};;) {
        int fd = -1;
        int level = 0;
        const int placed = draft.place(lockPath, fd, waiting);
        if (placed == 0) {
            // A `.break` a kill left, which no later takeover may need.
            (void)takeOverIfGone(lockPath + ".break", draft, waiting, ++level);
            return CreationLock(lockPath, draft.keep(fd), std::move(own));
        }
        std::optional<LockFailure> stands = placed == EEXIST ? takeOverIfGone(lockPath, draft, waiting, level)
                                                             : notPlaced(lockPath, placed);
        // A name that stands again after each of its removals went through
        // is one that cannot be removed, and waited for as one.
        if (!stands && ++removals[size_t(level)] == removalsInARow)
            stands = LockFailure{
                LockKind::cannotRemove, QFile::decodeName(lockPath + QByteArray(".break").repeated(level)), EEXIST, {}};
        if (stands && stands->kind != LockKind::held && stands->kind != LockKind::cannotLook
            && stands->kind != LockKind::cannotRemove && stands->kind != LockKind::heldUpByALook
            && stands->kind != LockKind::cannotName)
            return Failure<LockFailure>{*stands};
        if (waiting.cancelled())
            return Failure<LockFailure>{{LockKind::cancelled, QFile::decodeName(lockPath), ECANCELED, {}}};
        if (!stands)
            continue;
        removals.fill(0);
        if (waiting.over())
            return Failure<LockFailure>{*stands};
        waiting.pause();
    }
}

CreationLock::~CreationLock()
{
    if (m_fd < 0)
        return;
    // Only the holder's own file goes: one taken over from it (by another
    // machine, after a stall past staleAfter) is another's by now. Its flock
    // goes first; meanwhile its description names a live process. One that
    // cannot be told its own or removed (a failing disk) must not go on naming
    // this live process: emptied, it says nothing, and is taken over within
    // seconds. Reopened by its name for that, it is this holder's only while
    // it reads as the description this holder wrote, token and all: through a
    // mount that answers by name from its caches (bindfs, sshfs), another's
    // lock put at the name meanwhile shows this one's device and inode.
    const bool own = stillNames(m_path, m_fd) == 0;
    if (!own)
        (void)::ftruncate(m_fd, 0);
    ::close(m_fd);
    if (!own || ::unlink(m_path.constData()) == 0)
        return;
    const int again = ::open(m_path.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (again < 0)
        return;
    // Read past a mount's caches, as a look is.
    struct statx reopened {};
    QByteArray reads(m_own->size() + 1, '\0');
    if (lookPastCaches(again, reopened) == 0 && readStart(again, reads) == m_own->size() && reads.startsWith(*m_own))
        (void)::ftruncate(again, 0);
    ::close(again);
}

} // namespace tarnel::platform
