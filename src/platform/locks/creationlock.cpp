#include "platform/locks/creationlock.h"

#include "platform/files/files.h"
#include "platform/files/posixcalls_p.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSysInfo>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#if defined(__linux__)
#include <sys/sysmacros.h>
#endif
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
// Removals that went through, in a row, before the name that stays after
// them (a faulty mount answering success) is taken for one that cannot be
// removed: each pass after a removal makes the lock again at once.
constexpr int removalsInARow = 5;
// The levels of guard under the lock: "<lock>.break", "<lock>.break.break"
// and so on, each guarding the removal of the one above. A level is looked
// past only when a kill left it and it is judged gone, so the recursion goes
// no deeper than the guards a kill left in a row, and never past the last
// level: one left there (that many kills in a row, each in a takeover of the
// level above) has no guard to be removed under, and is waited for as one
// that cannot be removed.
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

// The holder's description: who it is, where it can be asked, and a token
// that makes its lock file unlike any other.
QByteArray describeThisProcess()
{
    return header + ("host " + QSysInfo::machineHostName().toUtf8()) + "\nmachine " + QSysInfo::machineUniqueId()
           + "\nboot " + QSysInfo::bootUniqueId() + "\nspace " + processNamespace() + "\nprocess "
           + QByteArray::number(qint64(::getpid())) + "\nstarted " + processStart(::getpid()) + "\ntoken "
           + QByteArray::number(QRandomGenerator::global()->generate64(), 16) + '\n';
}

// A lock's contents, read once: a holder is named (its process) only when it
// is whole, with header, process and token. One that says nothing yet is being
// written where links are refused, or was cut short (FAT pads NUL bytes). One
// longer than a look reads (`unread`) has not shown its end: it is judged by
// the lines read whole, and is never one being written.
struct Description {
    QByteArray host, machine, boot, space, started;
    qint64 process = 0;
    bool whole = false, saysNothing = false, unread = false;
};

Description described(QByteArray contents, bool unread)
{
    if (unread)
        contents.truncate(contents.lastIndexOf('\n') + 1);
    while (contents.endsWith('\0'))
        contents.chop(1);
    Description said;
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
    said.unread = unread;
    said.saysNothing = !unread && !said.whole
                       && (contents.startsWith(header) || QByteArray(header).startsWith(contents));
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

// What the file system says of `path` (a link not followed) or, where
// `path` is empty, of the file open as `fd`, asked past the caches where
// Linux can: a FUSE or NFS mount answering by path otherwise shows the size
// and time it cached for the name, not those of the file now behind it, and
// then reads no further than that size. 0 or errno.
int lookPastCaches(const QByteArray &path, int fd, struct stat &st)
{
#if defined(__linux__)
    struct statx sx {};
    const int flags = AT_STATX_FORCE_SYNC | (path.isEmpty() ? AT_EMPTY_PATH : AT_SYMLINK_NOFOLLOW);
    if (::statx(path.isEmpty() ? fd : AT_FDCWD, path.constData(), flags, STATX_BASIC_STATS, &sx) == 0) {
        st = {};
        st.st_dev = makedev(sx.stx_dev_major, sx.stx_dev_minor);
        st.st_ino = ino_t(sx.stx_ino);
        st.st_mode = mode_t(sx.stx_mode);
        st.st_nlink = nlink_t(sx.stx_nlink);
        st.st_uid = uid_t(sx.stx_uid);
        st.st_size = off_t(sx.stx_size);
        st.st_mtim = {time_t(sx.stx_mtime.tv_sec), long(sx.stx_mtime.tv_nsec)};
        return 0;
    }
    // A kernel or a sandbox without statx.
    if (errno != ENOSYS && errno != EPERM)
        return errno;
#endif
    return (path.isEmpty() ? ::fstat(fd, &st) : ::lstat(path.constData(), &st)) == 0 ? 0 : errno;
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

// A file's time, to the nanosecond where the file system keeps it.
std::pair<qint64, qint64> timeOf(const struct stat &st)
{
#if defined(__APPLE__)
    return {qint64(st.st_mtimespec.tv_sec), qint64(st.st_mtimespec.tv_nsec)};
#else
    return {qint64(st.st_mtim.tv_sec), qint64(st.st_mtim.tv_nsec)};
#endif
}

// Whether `path` names the file `st` describes, or the one open as `fd`.
bool names(const QByteArray &path, const struct stat &st)
{
    struct stat named {};
    return lookPastCaches(path, -1, named) == 0 && named.st_dev == st.st_dev && named.st_ino == st.st_ino;
}

bool names(const QByteArray &path, int fd)
{
    struct stat open {};
    return lookPastCaches({}, fd, open) == 0 && names(path, open);
}

// Whether `path` still names the file open as `fd`: 0, EEXIST where it names
// another file or none, or the error of looking, which tells neither.
int stillNames(const QByteArray &path, int fd)
{
    struct stat open {
    }, named{};
    if (const int error = lookPastCaches({}, fd, open))
        return error;
    if (const int error = lookPastCaches(path, -1, named))
        return error == ENOENT ? EEXIST : error;
    return named.st_dev == open.st_dev && named.st_ino == open.st_ino ? 0 : EEXIST;
}

// What stands at a name, opened so that nothing there can block (a FIFO) or
// redirect (a link) the look, its flock taken when free: the taker keeps it
// while it judges and removes the file.
struct Standing {
    struct stat st {};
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
        if (const int error = lookPastCaches(path, -1, st))
            return error;
        seen = true;
        if (!S_ISREG(st.st_mode))
            return 0;
        do // a signal's interruption is no answer
            fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        while (fd < 0 && errno == EINTR);
        if (fd < 0)
            return errno;
        // Through FUSE a file removed while open answers ENOENT to fstat.
        if (const int error = lookPastCaches({}, fd, st))
            return error;
        if (!S_ISREG(st.st_mode))
            return 0;
        // Read once the flock is the taker's: a holder writes before it lets go.
        const int locked = flocking ? posix::lockExclusively(fd, false) : 0;
        flockHeld = locked == EWOULDBLOCK;
        if (locked != 0 && locked != EWOULDBLOCK && locked != ENOLCK)
            return locked;
        // One byte past the bound tells a lock that goes on past it.
        contents.resize(lookBytes + 1);
        const ssize_t got = readStart(fd, contents);
        struct stat after {};
        if (got < 0)
            return errno;
        if (const int error = lookPastCaches({}, fd, after))
            return error;
        // One removed meanwhile (its holder let go) is no longer the lock, and
        // what was read of it may be anything: FAT through FUSE gives zeros.
        if (after.st_nlink == 0)
            return ENOENT;
        const bool unread = got > lookBytes;
        contents.truncate(std::min<qsizetype>(got, lookBytes));
        said = described(contents, unread);
        // Less than the file holds: a look cut short, to be made again.
        return got < std::min<qint64>(after.st_size, lookBytes + 1) ? EAGAIN : 0;
    }

    // Whether `again`, a look made anew, reads exactly what this one read: the
    // same file, size, time and contents.
    bool readsAs(const Standing &again) const
    {
        return again.seen && again.st.st_dev == st.st_dev && again.st.st_ino == st.st_ino
               && again.st.st_size == st.st_size && timeOf(again.st) == timeOf(st) && again.contents == contents;
    }
};

// The lock's description, whole and on disk, under a temporary name of the
// guarded file, flocked from its making. Its time, given by the file system
// that made it, is that file system's clock, against which ages are measured.
class Draft final {
public:
    Draft(QByteArray contents, QByteArray folderPrefix, QByteArray guardedName)
        : m_contents(std::move(contents))
        , m_folderPrefix(std::move(folderPrefix))
        , m_guardedName(std::move(guardedName))
    {
    }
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

    int make(Waiting &waiting)
    {
        for (int attempt = 0; attempt < 16 && m_fd < 0; ++attempt) {
            m_path = m_folderPrefix + posix::temporaryName(m_guardedName);
            m_fd = ::open(m_path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (m_fd < 0 && errno != EEXIST)
                return errno;
        }
        struct stat st {};
        // A draft's name that names no longer it went: no other may have it.
        if (const int error = m_fd < 0 ? EEXIST : describe(m_path, m_fd, waiting))
            return error == EEXIST && m_fd >= 0 ? ENOENT : error;
        if (m_age.isValid())
            return 0;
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
            if (error != 0 && names(name, m_fd))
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
            if (error != 0 && names(name, m_fd))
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
        return error;
    }

    // Lets go of a name `place` gave, removed only while it is still its own.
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
    // ENOENT from giving the draft a name is a folder gone only where the
    // draft went with it: while the draft stands in its folder (libfuse
    // answers a rename so where the name is open elsewhere) it is said apart,
    // to be tried again.
    int notFoundUnlessGone(int error) const
    {
        return error == ENOENT && names(m_path, m_fd) ? notFoundBesideTheDraft : error;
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
    QByteArray m_folderPrefix;
    QByteArray m_guardedName;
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
    const qint64 age = draft.now() - qint64(standing.st.st_mtime);
    const bool stale = std::abs(age) > qint64(CreationLock::staleAfter.count());
    const Liveness liveness = said.whole ? livenessOf(said, age) : Liveness::cannotAsk;
    const auto stands = [&](LockKind kind, int error) -> std::optional<LockFailure> {
        const LockHolder holder{said.process, QString::fromUtf8(said.host), liveness != Liveness::cannotAsk};
        return LockFailure{kind, QFile::decodeName(path), error, holder};
    };
    standing.seen = standing.seen && looked != ENOENT;
    if (standing.seen && !S_ISREG(standing.st.st_mode))
        return stands(LockKind::notARegularFile, 0);
    if (standing.seen && standing.st.st_uid != draft.owner())
        return stands(LockKind::ofAnotherUser, 0);
    // Held, and read (EWOULDBLOCK) or not (the error of reading).
    if (standing.flockHeld)
        return stands(LockKind::held, looked != 0 ? looked : EWOULDBLOCK);
    if (looked != 0)
        return stands(LockKind::cannotLook, looked);
    if (said.whole)
        return liveness == Liveness::gone || (liveness == Liveness::cannotAsk && stale)
                   ? std::nullopt
                   : stands(LockKind::held, EWOULDBLOCK);
    if (standing.st.st_nlink != 1)
        return stands(LockKind::secondName, 0);
    // A lock that goes on past what was read and names no one cannot be told
    // gone: kept while a holder might run, as another machine's is.
    if (said.unread && standing.contents.startsWith(header))
        return stale ? std::nullopt : stands(LockKind::held, EWOULDBLOCK);
    if (said.saysNothing)
        return std::abs(age) > makingSeconds ? std::nullopt : stands(LockKind::held, EWOULDBLOCK);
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
// something was removed, otherwise what stands in the way.
std::optional<LockFailure> takeOverIfGone(const QByteArray &path, Draft &draft, Waiting &waiting, int level = 0)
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
        return takeOverIfGone(guardPath, draft, waiting, level + 1);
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
    const qsizetype slash = guardedPath->lastIndexOf('/');
    Waiting waiting(patience, stop);
    const QByteArray said = describeThisProcess();
    Draft draft(said, guardedPath->left(slash + 1), guardedPath->mid(slash + 1));
    if (const int error = draft.make(waiting))
        return Failure<LockFailure>{notPlaced(lockPath, error)};
    // Each pass ends in the lock, a refusal, a pause within patience, or a
    // removal that went through, after which the lock is made again at once,
    // at most `removalsInARow` - 1 times in a row (so also once patience is
    // over). The stop is looked at on every pass.
    for (int removals = 0;;) {
        int fd = -1;
        const int placed = draft.place(lockPath, fd, waiting);
        if (placed == 0) {
            // A `.break` a kill left, which no later takeover may need.
            (void)takeOverIfGone(lockPath + ".break", draft, waiting, 1);
            return CreationLock(lockPath, draft.keep(fd), said);
        }
        std::optional<LockFailure> stands = placed == EEXIST ? takeOverIfGone(lockPath, draft, waiting)
                                                             : notPlaced(lockPath, placed);
        // A name that stands again after each removal went through is one
        // that cannot be removed, and waited for as one.
        removals = stands ? 0 : removals + 1;
        if (removals == removalsInARow) {
            stands = LockFailure{LockKind::cannotRemove, QFile::decodeName(lockPath), EEXIST, {}};
            removals = 0;
        }
        if (stands && stands->kind != LockKind::held && stands->kind != LockKind::cannotLook
            && stands->kind != LockKind::cannotRemove && stands->kind != LockKind::heldUpByALook
            && stands->kind != LockKind::cannotName)
            return Failure<LockFailure>{*stands};
        if (waiting.cancelled())
            return Failure<LockFailure>{{LockKind::cancelled, QFile::decodeName(lockPath), ECANCELED, {}}};
        if (!stands)
            continue;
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
    const bool own = names(m_path, m_fd);
    if (!own)
        (void)::ftruncate(m_fd, 0);
    ::close(m_fd);
    if (!own || ::unlink(m_path.constData()) == 0)
        return;
    const int again = ::open(m_path.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (again < 0)
        return;
    // Read past a mount's caches, as a look is.
    struct stat reopened {};
    QByteArray reads(m_said.size() + 1, '\0');
    if (lookPastCaches({}, again, reopened) == 0 && readStart(again, reads) == m_said.size()
        && reads.startsWith(m_said))
        (void)::ftruncate(again, 0);
    ::close(again);
}

} // namespace tarnel::platform
