// The lock of a file when the system's own calls answer what a network home,
// a FAT stick or another process can make them answer: this test program
// defines link, renameat2, unlink, flock, open(64), pread, write, fsync, fstat,
// lstat, statx and clock_gettime, so the platform layer's calls come here
// first, and a test answers for them or holds them. Every other call goes
// straight to the C library, and nothing is refused before the call, as a
// seam would: the lock reads what the call itself answered.

#include "platform/locks/creationlock.h"
#include "session/scanhistorystore.h"
#include "support/secondmount.h"
#include "support/treebuilder.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tarnel;
using namespace std::chrono_literals;
using platform::CreationLock;
using platform::LockFailure;
using Kind = platform::LockFailure::Kind;
using tarnel::testing::ageBy;
using tarnel::testing::bytesOf;
using tarnel::testing::entriesIn;
using tarnel::testing::TreeBuilder;

namespace {

using Call = std::function<int(const char *from, const char *to)>;
using FdCall = std::function<int(int fd)>;
// What answers for the call while a test sets it; the real call otherwise.
Call g_link;
Call g_rename;  // for renameat2 with RENAME_NOREPLACE, as g_link
FdCall g_write; // answers an error for the descriptor, or 0 to let the call run
FdCall g_fsync;
FdCall g_beforeFstat;         // runs before the call: an error answers for it, 0 lets it run
qint64 g_fstatClockAhead = 0; // seconds added to every time fstat answers
// Changes what a look at a path answers (lstat, fstat of a file open at it,
// statx of either), as a mount's caches in front of the file system can
// unless the look asks past them (statx with AT_STATX_FORCE_SYNC).
std::function<void(const char *path, struct stat *st, bool pastCaches)> g_lookAnswer;
std::function<int(const char *path)> g_open; // answers an error for the path, or 0
// Answers an error for the path, 0 to let the call run, or -1 for success
// with nothing removed (a faulty mount).
std::function<int(const char *path)> g_unlink;
int g_statxRefusal = 0;       // answers statx while set, as an old kernel or a sandbox's filter does
qint64 g_monotonicBehind = 0; // seconds CLOCK_MONOTONIC answers behind: the time a machine slept
FdCall g_pread;               // answers an error, -1 for nothing read, or 0 to let the call run
// Answers for flock while set: nothing lets the call run, 0 grants the lock
// at once (as each of two machines does that do not share their locks), or
// an error refuses it.
std::function<std::optional<int>(int fd)> g_flock;
// Called before each step of the lock (link, rename, unlink, flock) while set.
std::function<void(const char *call)> g_beforeStep;

template <typename Function>
Function real(const char *name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

int realLink(const char *from, const char *to)
{
    return real<int (*)(const char *, const char *)>("link")(from, to);
}

int realRename(const char *from, const char *to)
{
    return real<int (*)(int, const char *, int, const char *, unsigned)>("renameat2")(AT_FDCWD, from, AT_FDCWD, to,
                                                                                      RENAME_NOREPLACE);
}

int answer(int error)
{
    errno = error;
    return -1;
}

// A rename that refuses to replace, refused as NFS and most FUSE mounts do.
int noRename(const char *, const char *)
{
    return answer(EINVAL);
}

// Sets the calls' answers for one test.
struct Answering {
    explicit Answering(Call link) { g_link = std::move(link); }
    ~Answering() { g_link = {}; }
    Answering(const Answering &) = delete;
    Answering &operator=(const Answering &) = delete;
};

constexpr std::chrono::milliseconds brief{150};

// Whether `path` has the form of a temporary of history.json, which that
// file's saves sweep once its writer is gone.
bool isHistoryTemporary(const char *path)
{
    static const QRegularExpression form(QStringLiteral("/\\.history\\.json\\.tarnel-tmp-[0-9a-z]{16}$"));
    return form.match(QFile::decodeName(path)).hasMatch();
}

QByteArray liveHolder()
{
    return "tarnel-lock 2\nhost " + QSysInfo::machineHostName().toUtf8() + "\nmachine " + QSysInfo::machineUniqueId()
           + "\nboot " + QSysInfo::bootUniqueId() + "\nspace x\nprocess " + QByteArray::number(qint64(::getpid()))
           + "\ntoken live\n";
}

// A lock whose holder, of an earlier boot of this machine, is surely gone.
QByteArray goneHolder()
{
    return "tarnel-lock 2\nhost " + QSysInfo::machineHostName().toUtf8() + "\nmachine " + QSysInfo::machineUniqueId()
           + "\nboot earlier\nspace x\nprocess 42\ntoken gone\n";
}

// A lock another machine's recording holds, whose process nobody here can ask.
QByteArray anotherMachinesHolder()
{
    return "tarnel-lock 2\nhost elsewhere\nmachine 0ther\nboot theirs\nspace x\nprocess 42\ntoken far\n";
}

using Held = std::unique_ptr<Result<CreationLock, LockFailure>>;

Held heldLock(const QString &guarded)
{
    return std::make_unique<Result<CreationLock, LockFailure>>(CreationLock::acquire(guarded, brief));
}

// Whether the descriptor is open for reading only: a taker's look, not a
// holder's own lock.
bool readOnly(int fd)
{
    return (::fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDONLY;
}

// The path an open descriptor names.
QByteArray pathOf(int fd)
{
    char target[4096];
    const ssize_t length = ::readlink(QByteArray("/proc/self/fd/" + QByteArray::number(fd)).constData(), target,
                                      sizeof target);
    return length > 0 ? QByteArray(target, length) : QByteArray();
}

// Takers in threads of their own, each step of theirs (a call of the lock's)
// taken only in its turn: `order` gives the takers' turns, each of `steps`
// calls, round and round among those still taking. Where turns end at
// removals, a taker about to remove something hands its turn on first, and
// makes the removal once its turn comes back.
class Turns final {
public:
    Turns(std::vector<int> order, int steps, bool endAtRemovals = false)
        : m_order(std::move(order))
        , m_steps(steps)
        , m_endAtRemovals(endAtRemovals)
        , m_done(m_order.size(), false)
    {
    }

    void step(const char *call = "")
    {
        if (t_taker < 0)
            return;
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_order[m_turn] == t_taker; });
        if (m_endAtRemovals && std::strcmp(call, "unlink") == 0) {
            advance();
            m_changed.notify_all();
            m_changed.wait(lock, [this] { return m_order[m_turn] == t_taker; });
        }
        if (++m_taken == m_steps)
            advance();
        m_changed.notify_all();
    }
    void finished()
    {
        const std::scoped_lock lock(m_mutex);
        m_done[size_t(t_taker)] = true;
        if (m_order[m_turn] == t_taker)
            advance();
        m_changed.notify_all();
    }
    static thread_local int t_taker;

private:
    void advance()
    {
        m_taken = 0;
        const size_t takers = m_order.size();
        for (size_t next = 1; next <= takers; ++next) {
            if (!m_done[size_t(m_order[(m_turn + next) % takers])]) {
                m_turn = (m_turn + next) % takers;
                return;
            }
        }
    }
    std::vector<int> m_order;
    int m_steps;
    bool m_endAtRemovals;
    size_t m_turn = 0;
    int m_taken = 0;
    std::vector<bool> m_done;
    std::mutex m_mutex;
    std::condition_variable m_changed;
};

thread_local int Turns::t_taker = -1;

// Runs `count` takers of the lock of `guarded`, each in a thread of its own
// and each step in its turn, each holding what it took until all have tried,
// so that two holders would show: how many held it.
int holdersInTurns(int count, Turns &turns, const QString &guarded)
{
    g_beforeStep = [&turns](const char *call) { turns.step(call); };
    std::mutex holding;
    std::condition_variable allTried;
    int tried = 0;
    int held = 0;
    std::vector<std::thread> takers;
    for (int taker = 0; taker < count; ++taker) {
        takers.emplace_back([&, taker] {
            Turns::t_taker = taker;
            auto lock = CreationLock::acquire(guarded, brief);
            turns.finished();
            Turns::t_taker = -1;
            std::unique_lock lockedHolding(holding);
            held += lock ? 1 : 0;
            ++tried;
            allTried.notify_all();
            allTried.wait(lockedHolding, [&] { return tried == count; });
        });
    }
    for (std::thread &taker : takers)
        taker.join();
    g_beforeStep = {};
    return held;
}

// For the table of every call's failures, run by several threads at once, each
// with its own folder: the call named answers `error` at its k-th call on a
// path in the thread's folder, once or from then on, and the file system of
// that folder has links or not, a rename that refuses to replace or not, and
// flocks shared, granted at once or missing.
struct Fault {
    const char *call = "";
    int error = 0;
    int k = 0;
    bool always = false;
};
struct FileSystemKind {
    bool links = true;
    bool renames = true;
    std::optional<int> flocks; // as g_flock answers
};
thread_local QByteArray t_folder; // empty: no fault and no kind of file system
thread_local Fault t_fault;
thread_local FileSystemKind t_kind;
thread_local int t_faultCalls = 0; // calls of the faulted call counted so far
thread_local int t_calls = 0;      // every call on the folder, to tell a spin
// A stop given at the lock's `t_stopAtCall`-th call on the folder: patience
// counted in the lock's steps, not in milliseconds a loaded machine can eat.
thread_local const CancellationToken *t_stopAfterCalls = nullptr;
thread_local int t_stopAtCall = 0;

// The fault's answer for a call on `path`, counted: 0 lets it run.
int faultFor(const char *call, const QByteArray &path)
{
    if (t_folder.isEmpty() || !path.startsWith(t_folder))
        return 0;
    if (++t_calls == t_stopAtCall && t_stopAfterCalls)
        t_stopAfterCalls->cancel();
    if (std::strcmp(call, t_fault.call) != 0)
        return 0;
    ++t_faultCalls;
    return t_faultCalls == t_fault.k || (t_fault.always && t_faultCalls > t_fault.k) ? t_fault.error : 0;
}

int faultFor(const char *call, int fd)
{
    return t_folder.isEmpty() ? 0 : faultFor(call, pathOf(fd));
}

bool inFolder(const char *path)
{
    return !t_folder.isEmpty() && QByteArray(path).startsWith(t_folder);
}

} // namespace

extern "C" {

int link(const char *from, const char *to) noexcept
{
    if (g_beforeStep)
        g_beforeStep("link");
    if (const int error = faultFor("link", QByteArray(to)))
        return answer(error);
    if (inFolder(to) && !t_kind.links)
        return answer(EPERM);
    if (g_link)
        return g_link(from, to);
    return realLink(from, to);
}

int renameat2(int fromFolder, const char *from, int toFolder, const char *to, unsigned flags) noexcept
{
    const auto realCall = real<int (*)(int, const char *, int, const char *, unsigned)>("renameat2");
    if (flags != RENAME_NOREPLACE || fromFolder != AT_FDCWD || toFolder != AT_FDCWD)
        return realCall(fromFolder, from, toFolder, to, flags);
    if (g_beforeStep)
        g_beforeStep("rename");
    if (const int error = faultFor("renameat2", QByteArray(to)))
        return answer(error);
    if (inFolder(to) && !t_kind.renames)
        return answer(EINVAL);
    if (g_rename)
        return g_rename(from, to);
    return realCall(fromFolder, from, toFolder, to, flags);
}

int unlink(const char *path) noexcept
{
    if (g_beforeStep)
        g_beforeStep("unlink");
    if (const int error = faultFor("unlink", QByteArray(path)))
        return answer(error);
    if (const int error = g_unlink ? g_unlink(path) : 0)
        return error < 0 ? 0 : answer(error);
    return real<int (*)(const char *)>("unlink")(path);
}

int flock(int fd, int operation) noexcept
{
    if (g_beforeStep)
        g_beforeStep("flock");
    if (const int error = faultFor("flock", fd))
        return answer(error);
    if (!t_folder.isEmpty() && t_kind.flocks && pathOf(fd).startsWith(t_folder))
        return *t_kind.flocks == 0 ? 0 : answer(*t_kind.flocks);
    if (const std::optional<int> answered = g_flock ? g_flock(fd) : std::nullopt)
        return *answered == 0 ? 0 : answer(*answered);
    return real<int (*)(int, int)>("flock")(fd, operation);
}

int lstat(const char *path, struct stat *st) noexcept
{
    if (const int error = faultFor("lstat", QByteArray(path)))
        return answer(error);
    const int answered = real<int (*)(const char *, struct stat *)>("lstat")(path, st);
    if (answered == 0 && g_lookAnswer)
        g_lookAnswer(path, st, false);
    return answered;
}

int open(const char *path, int flags, ...)
{
    va_list rest;
    va_start(rest, flags);
    const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) != 0 ? mode_t(va_arg(rest, int)) : 0;
    va_end(rest);
    if (const int error = faultFor("open", QByteArray(path)))
        return answer(error);
    if (const int error = g_open ? g_open(path) : 0)
        return answer(error);
    return real<int (*)(const char *, int, ...)>("open")(path, flags, mode);
}

// Qt opens files with open64, /proc's among them.
int open64(const char *path, int flags, ...)
{
    va_list rest;
    va_start(rest, flags);
    const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) != 0 ? mode_t(va_arg(rest, int)) : 0;
    va_end(rest);
    return open(path, flags, mode);
}

ssize_t pread(int fd, void *data, size_t size, off_t offset)
{
    if (const int error = faultFor("pread", fd))
        return answer(error);
    if (const int error = g_pread ? g_pread(fd) : 0)
        return error < 0 ? 0 : answer(error);
    return real<ssize_t (*)(int, void *, size_t, off_t)>("pread")(fd, data, size, offset);
}

ssize_t write(int fd, const void *data, size_t size)
{
    if (const int error = faultFor("write", fd))
        return answer(error);
    if (const int error = g_write ? g_write(fd) : 0)
        return answer(error);
    return real<ssize_t (*)(int, const void *, size_t)>("write")(fd, data, size);
}

int fsync(int fd)
{
    if (const int error = faultFor("fsync", fd))
        return answer(error);
    if (const int error = g_fsync ? g_fsync(fd) : 0)
        return answer(error);
    return real<int (*)(int)>("fsync")(fd);
}

int fstat(int fd, struct stat *st) noexcept
{
    if (const int error = faultFor("fstat", fd))
        return answer(error);
    if (const int error = g_beforeFstat ? g_beforeFstat(fd) : 0)
        return answer(error);
    const int answered = real<int (*)(int, struct stat *)>("fstat")(fd, st);
    st->st_mtim.tv_sec += time_t(g_fstatClockAhead);
    if (answered == 0 && g_lookAnswer)
        g_lookAnswer(pathOf(fd).constData(), st, false);
    return answered;
}

// A look by name answers as lstat does, and one at an open file as fstat.
int statx(int folder, const char *path, int flags, unsigned mask, struct statx *sx) noexcept
{
    if (g_statxRefusal != 0)
        return answer(g_statxRefusal);
    const bool openFile = (flags & AT_EMPTY_PATH) != 0 && path[0] == '\0';
    const QByteArray named = openFile ? pathOf(folder) : QByteArray(path);
    if (const int error = faultFor(openFile ? "fstat" : "lstat", named))
        return answer(error);
    if (const int error = openFile && g_beforeFstat ? g_beforeFstat(folder) : 0)
        return answer(error);
    const int answered = real<int (*)(int, const char *, int, unsigned, struct statx *)>("statx")(folder, path, flags,
                                                                                                  mask, sx);
    if (answered != 0)
        return answered;
    if (openFile)
        sx->stx_mtime.tv_sec += g_fstatClockAhead;
    if (g_lookAnswer) {
        struct stat st {};
        st.st_dev = makedev(sx->stx_dev_major, sx->stx_dev_minor);
        st.st_ino = ino_t(sx->stx_ino);
        st.st_uid = sx->stx_uid;
        st.st_size = off_t(sx->stx_size);
        st.st_mtim = {time_t(sx->stx_mtime.tv_sec), long(sx->stx_mtime.tv_nsec)};
        g_lookAnswer(named.constData(), &st, (flags & AT_STATX_FORCE_SYNC) != 0);
        sx->stx_dev_major = major(st.st_dev);
        sx->stx_dev_minor = minor(st.st_dev);
        sx->stx_ino = st.st_ino;
        sx->stx_uid = st.st_uid;
        sx->stx_size = st.st_size;
        sx->stx_mtime = {st.st_mtim.tv_sec, unsigned(st.st_mtim.tv_nsec), 0};
    }
    return 0;
}

int clock_gettime(clockid_t clock, struct timespec *now) noexcept
{
    static const auto realCall = real<int (*)(clockid_t, struct timespec *)>("clock_gettime");
    const int answered = realCall(clock, now);
    if (answered == 0 && clock == CLOCK_MONOTONIC)
        now->tv_sec -= time_t(g_monotonicBehind);
    return answered;
}

} // extern "C"

// Where the file system has no second names (FAT answers EPERM, others
// EOPNOTSUPP or ENOSYS) the lock is renamed whole to its name by a rename
// that refuses to replace, or where there is none either (its flag refused
// with EINVAL, EOPNOTSUPP or ENOSYS) made, flocked, then written: it is taken
// and let go as anywhere, a holder's is waited for, and an empty file there,
// which may be a lock being made, is waited for a few seconds.
TEST(LockCalls, WithoutSecondNamesTheLockIsMadeThenWrittenAndAnEmptyOneIsWaitedForAMoment)
{
    const struct {
        int linkRefusal;
        int renameRefusal; // 0: the rename works
    } refusals[] = {{EPERM, 0}, {EOPNOTSUPP, 0}, {ENOSYS, 0}, {EPERM, EINVAL}, {EPERM, EOPNOTSUPP}, {EPERM, ENOSYS}};
    for (const auto [linkRefusal, renameRefusal] : refusals) {
        SCOPED_TRACE(
            QStringLiteral("links refused with %1, renames with %2").arg(linkRefusal).arg(renameRefusal).toStdString());
        const Answering noLinks([linkRefusal](const char *, const char *) { return answer(linkRefusal); });
        g_rename = renameRefusal == 0
                       ? Call()
                       : Call([renameRefusal](const char *, const char *) { return answer(renameRefusal); });
        TreeBuilder tree;
        tree.folder(QStringLiteral("data"));
        const QString guarded = tree.path(QStringLiteral("data/history.json"));
        const QString lockPath = guarded + QStringLiteral(".lock");
        {
            const auto lock = CreationLock::acquire(guarded, brief);
            ASSERT_TRUE(lock) << int(lock.error().kind);
            EXPECT_TRUE(bytesOf(lockPath).startsWith("tarnel-lock 2\n"));
            EXPECT_EQ(entriesIn(tree.path(QStringLiteral("data"))), QStringList{QStringLiteral("history.json.lock")});
            const auto second = CreationLock::acquire(guarded, brief);
            ASSERT_FALSE(second);
            EXPECT_EQ(second.error().kind, LockFailure::Kind::held);
        }
        EXPECT_EQ(entriesIn(tree.path(QStringLiteral("data"))), QStringList());

        tree.file(QStringLiteral("data/history.json.lock"), QByteArray());
        const auto beingMade = CreationLock::acquire(guarded, brief);
        ASSERT_FALSE(beingMade);
        EXPECT_EQ(beingMade.error().kind, LockFailure::Kind::held);
        EXPECT_EQ(beingMade.error().holder.process, 0);
        ASSERT_TRUE(ageBy(lockPath, 60));
        EXPECT_TRUE(CreationLock::acquire(guarded, brief)) << "a leftover once older than a lock being made";
        g_rename = {};
    }
}

// A network file system may lose the reply to a link it made and answer the
// request sent again with an error: the lock is the caller's all the same.
// A link that made nothing fails the lock with its error, the folder named.
TEST(LockCalls, ALinkMadeWhoseReplyWasLostIsTheLockAndOneThatMadeNothingSaysWhy)
{
    for (const int lost : {EEXIST, EIO}) {
        SCOPED_TRACE(lost);
        const Answering lostReply([lost](const char *from, const char *to) {
            const int made = realLink(from, to);
            return made == 0 ? answer(lost) : made;
        });
        TreeBuilder tree;
        tree.folder(QStringLiteral("data"));
        const QString guarded = tree.path(QStringLiteral("data/history.json"));
        {
            const auto lock = CreationLock::acquire(guarded, brief);
            ASSERT_TRUE(lock) << int(lock.error().kind);
        }
        EXPECT_EQ(entriesIn(tree.path(QStringLiteral("data"))), QStringList());
    }
    for (const int error : {ENOSPC, EACCES, EIO}) {
        SCOPED_TRACE(error);
        const Answering refused([error](const char *, const char *) { return answer(error); });
        TreeBuilder tree;
        tree.folder(QStringLiteral("data"));
        const auto lock = CreationLock::acquire(tree.path(QStringLiteral("data/history.json")), brief);
        ASSERT_FALSE(lock);
        EXPECT_EQ(lock.error().kind, LockFailure::Kind::cannotMake);
        EXPECT_EQ(lock.error().error, error);
        EXPECT_EQ(lock.error().file, tree.path(QStringLiteral("data/history.json.lock")));
        EXPECT_EQ(entriesIn(tree.path(QStringLiteral("data"))), QStringList());
    }
}

// A link or a rename that gives the lock its name answers ENOENT while the
// folder and the draft stand (libfuse's rename where the name is open
// elsewhere): no folder went, so the lock is tried again within patience and
// taken once the call works, and said to be not made although the folder is
// there once patience runs out. A draft that another program removed, before
// it was given the name or as it was made, is made anew and given the name. Only a folder that went is said to be gone,
// once no new draft can be made in it.
TEST(LockCalls, ANameNotFoundWhileItsFolderStandsIsTriedAgainAndOnlyAFolderGoneIsSaidGone)
{
    enum class Folder { standsForAWhile, standsAlways, goes, draftRemoved, draftRemovedAsItIsMade };
    for (const bool links : {true, false}) {
        for (const Folder folder : {Folder::standsForAWhile, Folder::standsAlways, Folder::goes, Folder::draftRemoved,
                                    Folder::draftRemovedAsItIsMade}) {
            SCOPED_TRACE(
                QStringLiteral("%1, folder %2").arg(links ? "links" : "rename").arg(int(folder)).toStdString());
            TreeBuilder tree;
            tree.folder(QStringLiteral("data"));
            const QString guarded = tree.path(QStringLiteral("data/history.json"));
            const QString lockPath = guarded + QStringLiteral(".lock");
            int calls = 0;
            const auto notFound = [&](const char *from, const char *to, const Call &real) {
                if (to != QFile::encodeName(lockPath))
                    return real(from, to);
                if ((++calls > 3 && folder == Folder::standsForAWhile) || folder == Folder::draftRemovedAsItIsMade)
                    return real(from, to);
                // Another program removes the draft; its folder stands.
                if (folder == Folder::draftRemoved) {
                    if (calls == 1)
                        ::unlink(from);
                    return real(from, to);
                }
                if (folder == Folder::goes) {
                    ::unlink(from);
                    QDir(tree.path(QStringLiteral("data"))).removeRecursively();
                }
                return answer(ENOENT);
            };
            const Answering linking(
                [&](const char *from, const char *to) { return links ? notFound(from, to, realLink) : answer(EPERM); });
            g_rename = [&](const char *from, const char *to) { return notFound(from, to, realRename); };
            bool madeDraftRemoved = false;
            g_flock = [&](int fd) -> std::optional<int> {
                const QByteArray path = pathOf(fd);
                if (folder == Folder::draftRemovedAsItIsMade && !madeDraftRemoved && isHistoryTemporary(path))
                    madeDraftRemoved = ::unlink(path.constData()) == 0;
                return std::nullopt;
            };
            // Patience that ends only where the name is never found.
            const auto lock = CreationLock::acquire(guarded, folder == Folder::standsForAWhile ? 60s : brief);
            g_rename = {};
            g_flock = {};
            switch (folder) {
            case Folder::standsForAWhile:
                ASSERT_TRUE(lock) << int(lock.error().kind);
                EXPECT_EQ(calls, 4);
                break;
            case Folder::draftRemoved:
                ASSERT_TRUE(lock) << int(lock.error().kind) << " " << lock.error().error;
                EXPECT_EQ(calls, 2) << "a new draft given the name";
                break;
            case Folder::draftRemovedAsItIsMade:
                ASSERT_TRUE(lock) << int(lock.error().kind) << " " << lock.error().error;
                EXPECT_TRUE(madeDraftRemoved);
                EXPECT_EQ(calls, 1) << "a new draft given the name";
                break;
            case Folder::standsAlways:
                ASSERT_FALSE(lock);
                EXPECT_EQ(lock.error().kind, Kind::cannotName);
                EXPECT_EQ(lock.error().error, ENOENT);
                EXPECT_EQ(lock.error().file, lockPath);
                EXPECT_GT(calls, 1) << "not tried again";
                break;
            case Folder::goes:
                ASSERT_FALSE(lock);
                EXPECT_EQ(lock.error().kind, Kind::cannotMake);
                EXPECT_EQ(lock.error().error, ENOENT);
                EXPECT_EQ(calls, 1);
                break;
            }
        }
    }
}

// The holder lets go between the link that found its lock and the look at
// it: the lock is made again at once. What the lock links from has the form
// of the guarded file's temporaries, so a kill never leaves another name.
TEST(LockCalls, ALockThatVanishesBetweenTheLinkAndTheLookIsTakenAtOnce)
{
    TreeBuilder tree;
    tree.file(QStringLiteral("data/history.json.lock"), liveHolder());
    const QString guarded = tree.path(QStringLiteral("data/history.json"));
    const QByteArray lockPath = QFile::encodeName(guarded + QStringLiteral(".lock"));
    int calls = 0;
    const Answering lettingGo([&](const char *from, const char *to) {
        EXPECT_TRUE(isHistoryTemporary(from)) << from;
        const int answered = realLink(from, to);
        if (++calls == 1)
            ::unlink(lockPath.constData());
        return answered;
    });
    const auto lock = CreationLock::acquire(guarded, brief);
    ASSERT_TRUE(lock) << int(lock.error().kind);
    EXPECT_EQ(calls, 2);
}

// The holder lets go while its lock is looked at, after it is opened and
// before it is read: a file removed meanwhile is no longer the lock, whatever
// was read of it (a FAT mount through FUSE reads it as zeros), and the lock
// is made again at once, not refused as a second name.
TEST(LockCalls, ALockRemovedWhileItIsLookedAtIsTakenAtOnce)
{
    TreeBuilder tree;
    tree.file(QStringLiteral("data/history.json.lock"), QByteArray(180, '\0'));
    const QString guarded = tree.path(QStringLiteral("data/history.json"));
    const QByteArray lockPath = QFile::encodeName(guarded + QStringLiteral(".lock"));
    bool removed = false;
    g_beforeFstat = [&](int fd) {
        if (!removed && pathOf(fd) == lockPath)
            removed = ::unlink(lockPath.constData()) == 0;
        return 0;
    };
    const auto lock = CreationLock::acquire(guarded, brief);
    g_beforeFstat = {};
    EXPECT_TRUE(removed);
    ASSERT_TRUE(lock) << int(lock.error().kind);
}

// Three takers of one gone lock, each step of theirs (link, flock, unlink)
// taken in every order of turns: one holds it, and the others wait for it.
// So also where flocks do not serialise the takers, each granted at once (two
// machines over sshfs) or refused (an NFS home without its lock daemon), and
// where links are refused too over a lock that says nothing, which a taker's
// new lock also says while it is written: a gone lock is removed only while
// it is the very file judged.
TEST(LockCalls, ThreeTakersOfOneGoneLockInEveryOrderLeaveOneHolder)
{
    const struct {
        std::optional<int> flocks; // the real call's answer where none
        bool linksWork;
        bool renamesWork = true;
    } setups[] = {{std::nullopt, true},  {0, true}, {ENOLCK, true}, {0, false}, {std::nullopt, false, false},
                  {ENOLCK, false, false}};
    for (const auto &setup : setups) {
        const Answering links([&setup](const char *from, const char *to) {
            return setup.linksWork ? realLink(from, to) : answer(EPERM);
        });
        g_rename = setup.renamesWork ? Call() : Call(noRename);
        std::array<int, 3> order{0, 1, 2};
        do {
            for (const int steps : {1, 2, 3, 5}) {
                SCOPED_TRACE(QStringLiteral("%1%2%3 by %4, flock %5, links %6, renames %7")
                                 .arg(order[0])
                                 .arg(order[1])
                                 .arg(order[2])
                                 .arg(steps)
                                 .arg(setup.flocks ? QString::number(*setup.flocks) : QStringLiteral("shared"))
                                 .arg(setup.linksWork)
                                 .arg(setup.renamesWork)
                                 .toStdString());
                g_flock = [&setup](int) { return setup.flocks; };
                TreeBuilder tree;
                tree.file(QStringLiteral("data/history.json.lock"), setup.linksWork ? goneHolder() : QByteArray());
                const QString guarded = tree.path(QStringLiteral("data/history.json"));
                ASSERT_TRUE(ageBy(guarded + QStringLiteral(".lock"), 60));
                Turns turns({order.begin(), order.end()}, steps);
                EXPECT_EQ(holdersInTurns(3, turns, guarded), 1);
                g_flock = {};
                EXPECT_EQ(entriesIn(tree.path(QStringLiteral("data"))), QStringList()) << "nothing is left behind";
            }
        } while (std::next_permutation(order.begin(), order.end()));
    }
    g_rename = {};
}

// Two takers of one gone lock behind a gone `.break` (a kill left both), each
// turn of theirs ending at a removal, so that each one's look comes before
// the other's removal: at every level (the lock, its `.break`, the `.break`'s
// own) a taker removes only while it holds the next level, and one holds the
// lock in the end. So with links, the rename or the lock made in place, and
// flocks shared, granted at once (two machines over sshfs) or refused (NFS
// without its lock daemon).
TEST(LockCalls, TwoTakersBehindGoneBreaksInTurnsEndingAtTheirRemovalsLeaveOneHolder)
{
    const std::optional<int> flockAnswers[] = {std::nullopt, 0, ENOLCK};
    for (const int made : {0, 1, 2}) {
        const bool linksWork = made == 0;
        const Answering links(
            [linksWork](const char *from, const char *to) { return linksWork ? realLink(from, to) : answer(EPERM); });
        g_rename = made == 2 ? Call(noRename) : Call();
        for (const std::optional<int> flocks : flockAnswers) {
            for (const bool saysNothing : {false, true}) {
                for (const int levels : {1, 2}) {
                    for (const int steps : {1, 1000}) {
                        for (const std::vector<int> &order : {std::vector<int>{0, 1}, std::vector<int>{1, 0}}) {
                            SCOPED_TRACE(QStringLiteral("%1, flock %2, %3, %4 gone guards, turns of up to %5 steps "
                                                        "from taker %6")
                                             .arg(made == 0   ? QStringLiteral("links")
                                                  : made == 1 ? QStringLiteral("renamed")
                                                              : QStringLiteral("made in place"))
                                             .arg(flocks ? QString::number(*flocks) : QStringLiteral("shared"))
                                             .arg(saysNothing ? QStringLiteral("empty") : QStringLiteral("whole"))
                                             .arg(levels)
                                             .arg(steps)
                                             .arg(order[0])
                                             .toStdString());
                            g_flock = [flocks](int) { return flocks; };
                            TreeBuilder tree;
                            const QString guarded = tree.path(QStringLiteral("data/history.json"));
                            QString left = QStringLiteral("data/history.json.lock");
                            for (int level = 0; level <= levels; ++level, left += QStringLiteral(".break")) {
                                tree.file(left, saysNothing ? QByteArray() : goneHolder());
                                ASSERT_TRUE(ageBy(tree.path(left), 60));
                            }
                            Turns turns(order, steps, true);
                            EXPECT_EQ(holdersInTurns(2, turns, guarded), 1);
                            g_flock = {};
                            EXPECT_EQ(entriesIn(tree.path(QStringLiteral("data"))), QStringList())
                                << "nothing is left behind";
                        }
                    }
                }
            }
        }
    }
    g_rename = {};
}

// Guards a kill left at every level are each taken over under the next, down
// to the last level, which has none: one left there is waited for as one that
// cannot be removed (too many levels), named, and kept. Each removal is
// counted for its own name, so a row of them (more than the removals that
// tell a name that stays) is no reason to wait, even without patience.
TEST(LockCalls, GoneGuardsAtEveryLevelAreRemovedButTheLastLevelsIsKept)
{
    for (const int levels : {3, 4, 5, 7, 8}) {
        SCOPED_TRACE(levels);
        TreeBuilder tree;
        const QString guarded = tree.path(QStringLiteral("data/history.json"));
        QString left = QStringLiteral("data/history.json.lock");
        for (int level = 0; level <= levels; ++level, left += QStringLiteral(".break")) {
            tree.file(left, goneHolder());
            ASSERT_TRUE(ageBy(tree.path(left), 60));
        }
        const auto lock = CreationLock::acquire(guarded, levels < 8 ? 0ms : brief);
        if (levels < 8) {
            ASSERT_TRUE(lock) << int(lock.error().kind) << " " << lock.error().file.toStdString();
            continue;
        }
        ASSERT_FALSE(lock);
        EXPECT_EQ(lock.error().kind, Kind::cannotRemove);
        EXPECT_EQ(lock.error().error, EMLINK);
        EXPECT_EQ(lock.error().file, guarded + QStringLiteral(".lock") + QStringLiteral(".break").repeated(8));
        EXPECT_EQ(entriesIn(tree.path(QStringLiteral("data"))).size(), 9) << "nothing removed";
    }
}

// A taker killed before any step of its takeover (what it holds goes with
// its process, as in a kill), or while it holds the lock, holds no later
// taker up for more than a few seconds, with links or without: what it
// leaves is removed, or has the form of the guarded file's temporaries,
// which its saves sweep.
TEST(LockCalls, ATakerKilledAtAnyStepOfATakeoverHoldsNoLaterTakerUp)
{
    for (const int made : {0, 1, 2}) {
        const bool linksWork = made == 0;
        SCOPED_TRACE(made == 0 ? "links" : made == 1 ? "renamed" : "made in place");
        const Answering links(
            [linksWork](const char *from, const char *to) { return linksWork ? realLink(from, to) : answer(EPERM); });
        g_rename = made == 2 ? Call(noRename) : Call();
        bool died = true;
        for (int killedAt = 1; died; ++killedAt) {
            SCOPED_TRACE(killedAt);
            TreeBuilder tree;
            tree.file(QStringLiteral("data/history.json.lock"), goneHolder());
            const QString guarded = tree.path(QStringLiteral("data/history.json"));
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                int steps = 0;
                g_beforeStep = [&steps, killedAt](const char *) {
                    if (++steps == killedAt)
                        ::_exit(9);
                };
                const auto lock = CreationLock::acquire(guarded, std::chrono::seconds(10));
                ::_exit(lock ? 0 : 1); // a holder killed while it holds
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status));
            ASSERT_NE(WEXITSTATUS(status), 1);
            died = WEXITSTATUS(status) == 9;
            {
                const auto later = CreationLock::acquire(guarded, std::chrono::seconds(15));
                ASSERT_TRUE(later) << int(later.error().kind);
            }
            for (const QString &left : entriesIn(tree.path(QStringLiteral("data")))) {
                EXPECT_TRUE(isHistoryTemporary(QFile::encodeName(QLatin1Char('/') + left).constData()))
                    << left.toStdString();
            }
        }
    }
    g_rename = {};
}

// The description reaches the disk before the lock's name does, and one that
// cannot be written or synced where links are refused (no room, a failing
// disk) fails the lock with the error and leaves nothing at its name.
TEST(LockCalls, TheDescriptionIsOnDiskBeforeTheNameAndOneThatCannotBeLeavesNoLock)
{
    for (const int made : {0, 1, 2}) {
        const bool linksWork = made == 0;
        const bool inPlace = made == 2;
        SCOPED_TRACE(made == 0 ? "links" : made == 1 ? "renamed" : "made in place");
        TreeBuilder tree;
        tree.folder(QStringLiteral("data"));
        const QString guarded = tree.path(QStringLiteral("data/history.json"));
        const QByteArray lockPath = QFile::encodeName(guarded + QStringLiteral(".lock"));
        QList<QByteArray> synced;
        bool namedBeforeSynced = false;
        const Answering links([&](const char *from, const char *to) {
            namedBeforeSynced = !synced.contains(QByteArray(from));
            return linksWork ? realLink(from, to) : answer(EPERM);
        });
        g_rename = [&](const char *from, const char *to) {
            namedBeforeSynced = !synced.contains(QByteArray(from));
            return inPlace ? answer(EINVAL) : realRename(from, to);
        };
        g_fsync = [&](int fd) {
            synced.append(pathOf(fd));
            return 0;
        };
        {
            const auto lock = CreationLock::acquire(guarded, brief);
            ASSERT_TRUE(lock);
            EXPECT_FALSE(namedBeforeSynced);
            EXPECT_EQ(synced.contains(lockPath), inPlace) << "made in place, the lock itself is synced";
        }
        g_fsync = {};
        if (!inPlace) {
            g_rename = {};
            continue;
        }
        for (const bool failsToSync : {false, true}) {
            for (const int error : {ENOSPC, EIO}) {
                SCOPED_TRACE(error);
                const auto failing = [&, error](int fd) { return pathOf(fd) == lockPath ? error : 0; };
                (failsToSync ? g_fsync : g_write) = failing;
                const auto lock = CreationLock::acquire(guarded, brief);
                g_fsync = {};
                g_write = {};
                ASSERT_FALSE(lock);
                EXPECT_EQ(lock.error().kind, LockFailure::Kind::cannotMake);
                EXPECT_EQ(lock.error().error, error);
                EXPECT_EQ(entriesIn(tree.path(QStringLiteral("data"))), QStringList());
            }
        }
        g_rename = {};
    }
}

// A lock that cannot be opened or read (no permission, no descriptors left in
// the process or the system, a disk error) is no evidence that its holder is
// gone, whether its holder's flock would show or not (a mount that does not
// share flocks): it is waited for like a held lock and never taken over, and
// the error is told once patience runs out. An interrupted call is made again.
TEST(LockCalls, ALockThatCannotBeOpenedOrReadIsWaitedForAndNeverTakenOver)
{
    for (const bool flocked : {true, false}) {
        for (const bool opening : {true, false}) {
            for (const int error : {EACCES, EMFILE, ENFILE, EIO, EINTR}) {
                SCOPED_TRACE(QStringLiteral("%1, %2 answers %3")
                                 .arg(flocked ? QStringLiteral("flocked") : QStringLiteral("flock free"),
                                      opening ? QStringLiteral("open") : QStringLiteral("pread"))
                                 .arg(error)
                                 .toStdString());
                TreeBuilder tree;
                tree.folder(QStringLiteral("data"));
                const QString guarded = tree.path(QStringLiteral("data/history.json"));
                const QByteArray lockPath = QFile::encodeName(guarded + QStringLiteral(".lock"));
                const Held holder = flocked ? heldLock(guarded) : nullptr;
                if (!flocked)
                    tree.file(QStringLiteral("data/history.json.lock"), liveHolder());
                // Older than a lock being made, so one read as saying nothing would go.
                ASSERT_TRUE(ageBy(QFile::decodeName(lockPath), 60));
                const QByteArray before = bytesOf(QFile::decodeName(lockPath));
                int answered = 0;
                const auto failing = [&](const QByteArray &path) {
                    return path == lockPath && (error != EINTR || answered++ == 0) ? error : 0;
                };
                g_open = [&](const char *path) { return opening ? failing(path) : 0; };
                g_pread = [&](int fd) { return opening ? 0 : failing(pathOf(fd)); };
                // One look only: an interrupted call is made again, not waited for.
                const auto lock = CreationLock::acquire(guarded, std::chrono::milliseconds(0));
                g_open = {};
                g_pread = {};
                ASSERT_FALSE(lock);
                const bool held = error == EINTR || (flocked && !opening); // the flock is tried before the read
                EXPECT_EQ(lock.error().kind, held ? Kind::held : Kind::cannotLook);
                // A held lock that cannot be read is said to be one, not one being made.
                EXPECT_EQ(lock.error().error, error == EINTR ? EWOULDBLOCK : error);
                EXPECT_EQ(lock.error().file, QFile::decodeName(lockPath));
                EXPECT_EQ(bytesOf(QFile::decodeName(lockPath)), before) << "never taken over";
            }
        }
    }
    // Waited for, not refused: a gone lock whose look fails a few times is
    // taken over once it can be read.
    TreeBuilder tree;
    tree.file(QStringLiteral("data/history.json.lock"), goneHolder());
    const QString guarded = tree.path(QStringLiteral("data/history.json"));
    const QByteArray lockPath = QFile::encodeName(guarded + QStringLiteral(".lock"));
    int failed = 0;
    g_open = [&](const char *path) { return path == lockPath && failed < 3 && ++failed ? EIO : 0; };
    const auto lock = CreationLock::acquire(guarded, std::chrono::seconds(30));
    g_open = {};
    EXPECT_EQ(failed, 3);
    EXPECT_TRUE(lock);
}

// Through FUSE a held lock has a second name (".fuse_hidden…": its holder's
// draft name, removed while open). A taker whose look is cut short, its
// holder letting go between the taker's open and fstat (which FUSE then
// answers with ENOENT) or its read giving less than the file holds (a mount's
// cache), looks again: a live holder's lock is never refused as a second name
// to remove.
TEST(LockCalls, AHeldLockWithASecondNameWhoseLookIsCutShortIsLookedAtAgain)
{
    {
        TreeBuilder tree;
        tree.folder(QStringLiteral("data"));
        const QString guarded = tree.path(QStringLiteral("data/history.json"));
        const QByteArray lockPath = QFile::encodeName(guarded + QStringLiteral(".lock"));
        Held holder = heldLock(guarded);
        ASSERT_TRUE(*holder);
        ASSERT_EQ(
            realLink(lockPath.constData(),
                     QFile::encodeName(tree.path(QStringLiteral("data/.fuse_hidden0000000a00000001"))).constData()),
            0);
        g_beforeFstat = [&](int fd) {
            if (!holder || !readOnly(fd) || pathOf(fd) != lockPath)
                return 0;
            holder.reset();
            return ENOENT;
        };
        const auto lock = CreationLock::acquire(guarded, brief);
        g_beforeFstat = {};
        EXPECT_FALSE(holder) << "its holder let go as it was looked at";
        ASSERT_TRUE(lock) << int(lock.error().kind);
    }
    TreeBuilder tree;
    tree.file(QStringLiteral("data/history.json.lock"), liveHolder());
    const QString guarded = tree.path(QStringLiteral("data/history.json"));
    const QByteArray lockPath = QFile::encodeName(guarded + QStringLiteral(".lock"));
    ASSERT_EQ(realLink(lockPath.constData(),
                       QFile::encodeName(tree.path(QStringLiteral("data/.fuse_hidden0000000a00000002"))).constData()),
              0);
    int reads = 0;
    g_pread = [&](int fd) { return pathOf(fd) == lockPath && reads++ == 0 ? -1 : 0; };
    const auto lock = CreationLock::acquire(guarded, brief);
    g_pread = {};
    EXPECT_GE(reads, 2) << "looked at again";
    ASSERT_FALSE(lock);
    EXPECT_EQ(lock.error().kind, Kind::held);
    EXPECT_EQ(lock.error().holder.process, qint64(::getpid()));
}

// The same through a real mount that keeps what it saw of a name and its
// file for twenty seconds (bindfs told to, as sshfs does): the lock, judged
// gone as it said nothing, is replaced beside the mount by another machine's
// whole lock as the taker makes its `.break`, with a link or the rename.
TEST(LockCalls, ALockReplacedBehindARealMountsCachesIsReadAsItIsNowAndKept)
{
    for (const bool linksWork : {true, false}) {
        SCOPED_TRACE(linksWork ? "links" : "renamed");
        tarnel::testing::TwoMountsOfOneFolder mounts(std::nullopt, 20);
        if (!mounts.isMounted())
            GTEST_SKIP() << mounts.whyNot().toStdString();
        const QString lockName = QStringLiteral("/history.json.lock");
        const QByteArray breakPath = QFile::encodeName(mounts.first() + lockName + QStringLiteral(".break"));
        {
            QFile gone(mounts.folder() + lockName);
            ASSERT_TRUE(gone.open(QIODevice::WriteOnly));
        }
        ASSERT_TRUE(ageBy(mounts.folder() + lockName, 60));
        bool replaced = false;
        const auto replacing = [&](const char *to) {
            if (replaced || QByteArray(to) != breakPath)
                return;
            replaced = QFile::remove(mounts.folder() + lockName);
            QFile theirs(mounts.folder() + lockName);
            replaced = replaced && theirs.open(QIODevice::WriteOnly) && theirs.write(anotherMachinesHolder()) > 0;
        };
        const Answering links([&](const char *from, const char *to) {
            replacing(to);
            return linksWork ? realLink(from, to) : answer(EPERM);
        });
        g_rename = [&](const char *from, const char *to) {
            replacing(to);
            return realRename(from, to);
        };
        const auto lock = CreationLock::acquire(mounts.first() + QStringLiteral("/history.json"), brief);
        g_rename = {};
        ASSERT_TRUE(replaced);
        ASSERT_FALSE(lock) << "another machine's lock was taken over";
        EXPECT_EQ(lock.error().kind, Kind::held);
        EXPECT_EQ(lock.error().holder.host, QStringLiteral("elsewhere"));
        EXPECT_EQ(bytesOf(mounts.folder() + lockName), anotherMachinesHolder());
    }
}

// Another taker removes the gone lock and makes its own as this one makes
// its `.break`: this one removes the gone lock only while its name still
// names it and still reads as it did. Through a FUSE mount that answers by
// name from its caches (bindfs, sshfs) the new lock may still show the gone
// one's device and inode; and where links are refused a new lock says
// nothing while it is written, as a gone one may.
TEST(LockCalls, AGoneLockIsRemovedOnlyWhileItsNameStillNamesItAndReadsAsIt)
{
    for (const bool cached : {true, false}) {
        SCOPED_TRACE(cached ? "the gone lock's device and inode shown" : "the new lock reads as the gone one");
        TreeBuilder tree;
        tree.file(QStringLiteral("data/history.json.lock"), cached ? goneHolder() : QByteArray());
        const QString guarded = tree.path(QStringLiteral("data/history.json"));
        const QByteArray lockPath = QFile::encodeName(guarded + QStringLiteral(".lock"));
        ASSERT_TRUE(ageBy(QFile::decodeName(lockPath), 60));
        struct stat gone {};
        ASSERT_EQ(::lstat(lockPath.constData(), &gone), 0);
        bool replaced = false;
        Held other;
        int beingMade = -1;
        const Answering otherFirst([&](const char *from, const char *to) {
            if (!replaced && QByteArray(to) == lockPath + ".break") {
                replaced = true;
                ::unlink(lockPath.constData());
                if (cached)
                    other = heldLock(guarded);
                else
                    beingMade = ::open(lockPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
                if (beingMade >= 0)
                    (void)::flock(beingMade, LOCK_EX);
            }
            return realLink(from, to);
        });
        g_lookAnswer = [&](const char *path, struct stat *st, bool pastCaches) {
            if (cached && replaced && !pastCaches && QByteArray(path) == lockPath) {
                st->st_dev = gone.st_dev;
                st->st_ino = gone.st_ino;
            }
        };
        const auto lock = CreationLock::acquire(guarded, brief);
        g_lookAnswer = {};
        ASSERT_TRUE(replaced);
        ASSERT_FALSE(lock) << "the other's lock was removed";
        EXPECT_EQ(lock.error().kind, Kind::held);
        EXPECT_EQ(lock.error().holder.process, cached ? qint64(::getpid()) : 0);
        if (beingMade >= 0)
            ::close(beingMade);
    }
}

// Through a mount that answers by name from its caches (bindfs 1 s, sshfs
// 20 s), a gone lock that says nothing, replaced since by another machine's
// whole lock, still shows the old one's inode, size and time, and a read
// stops at the size cached: a look asks past the caches, reads the new lock
// and keeps it, with links, the rename or the lock made in place.
TEST(LockCalls, ALockReplacedBehindAMountsCachesIsLookedAtPastThemAndKept)
{
    g_flock = [](int) { return std::optional<int>(0); };
    for (const int made : {0, 1, 2}) {
        SCOPED_TRACE(made == 0 ? "links" : made == 1 ? "renamed" : "made in place");
        const Answering links(
            [made](const char *from, const char *to) { return made == 0 ? realLink(from, to) : answer(EPERM); });
        g_rename = made == 2 ? Call(noRename) : Call();
        TreeBuilder tree;
        tree.file(QStringLiteral("data/history.json.lock"), QByteArray());
        const QString guarded = tree.path(QStringLiteral("data/history.json"));
        const QByteArray lockPath = QFile::encodeName(guarded + QStringLiteral(".lock"));
        ASSERT_TRUE(ageBy(QFile::decodeName(lockPath), 60));
        struct stat gone {};
        ASSERT_EQ(::lstat(lockPath.constData(), &gone), 0);
        ASSERT_EQ(::unlink(lockPath.constData()), 0);
        tree.file(QStringLiteral("data/history.json.lock"), anotherMachinesHolder());
        std::atomic<bool> cached{true};
        g_lookAnswer = [&](const char *path, struct stat *st, bool pastCaches) {
            if (QByteArray(path) != lockPath)
                return;
            if (pastCaches)
                cached = false;
            if (!cached)
                return;
            st->st_dev = gone.st_dev;
            st->st_ino = gone.st_ino;
            st->st_size = gone.st_size;
            st->st_mtim = gone.st_mtim;
        };
        g_pread = [&](int fd) { return cached && pathOf(fd) == lockPath ? -1 : 0; };
        const auto lock = CreationLock::acquire(guarded, brief);
        g_lookAnswer = {};
        g_pread = {};
        g_rename = {};
        ASSERT_FALSE(lock) << "another machine's lock was taken over";
        EXPECT_EQ(lock.error().kind, Kind::held);
        EXPECT_EQ(lock.error().holder.host, QStringLiteral("elsewhere"));
        EXPECT_EQ(bytesOf(QFile::decodeName(lockPath)), anotherMachinesHolder());
    }
    g_flock = {};
}

// A gone lock that another taker replaces, as this one makes its `.break`,
// by a file that reads the same but is not the file judged (its own, whose
// flock it holds): the new look, which takes no flock, would judge it gone
// by its words, and it is kept all the same, for it is another file.
TEST(LockCalls, AGoneLockIsRemovedOnlyWhileItIsTheFileJudged)
{
    TreeBuilder tree;
    tree.file(QStringLiteral("data/history.json.lock"), goneHolder());
    const QString guarded = tree.path(QStringLiteral("data/history.json"));
    const QByteArray lockPath = QFile::encodeName(guarded + QStringLiteral(".lock"));
    int other = -1;
    const Answering otherFirst([&](const char *from, const char *to) {
        if (other < 0 && QByteArray(to) == lockPath + ".break") {
            ::unlink(lockPath.constData());
            other = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            (void)real<int (*)(int, int)>("flock")(other, LOCK_EX | LOCK_NB);
            const QByteArray same = goneHolder();
            (void)real<ssize_t (*)(int, const void *, size_t)>("write")(other, same.constData(), size_t(same.size()));
        }
        return realLink(from, to);
    });
    const auto lock = CreationLock::acquire(guarded, brief);
    ASSERT_GE(other, 0);
    EXPECT_FALSE(lock) << "another's file was removed as the one judged";
    EXPECT_EQ(bytesOf(QFile::decodeName(lockPath)), goneHolder());
    struct stat kept {
    }, open{};
    EXPECT_EQ(::lstat(lockPath.constData(), &kept), 0);
    EXPECT_EQ(::fstat(other, &open), 0);
    EXPECT_EQ(kept.st_ino, open.st_ino);
    ::close(other);
}

// A removal that answers success while the name stays (a faulty mount) is
// counted like any pass: after a few in a row the name is waited for as one
// that cannot be removed, within patience, and soon after the stop. It is told
// by its own name: the lock's, or that of a gone `.break` before the lock.
TEST(LockCalls, ANameThatStaysAfterItsRemovalIsWaitedForByThatNameNotRetriedWithoutEnd)
{
    for (const char *stays : {"data/history.json.lock", "data/history.json.lock.break"}) {
        for (const bool stopped : {false, true}) {
            SCOPED_TRACE(
                QStringLiteral("%1 stays, %2")
                    .arg(QLatin1String(stays), stopped ? QStringLiteral("stopped") : QStringLiteral("with patience"))
                    .toStdString());
            TreeBuilder tree;
            tree.file(QStringLiteral("data/history.json.lock"), goneHolder());
            tree.file(QLatin1String(stays), goneHolder());
            const QString guarded = tree.path(QStringLiteral("data/history.json"));
            const QByteArray lockPath = QFile::encodeName(guarded + QStringLiteral(".lock"));
            int comesBack = 0;
            // The removed name is back as the lock is made again; at the
            // thousandth time no more, so a spinning takeover ends too.
            const Answering staying([&](const char *from, const char *to) {
                if (QByteArray(to) == lockPath && !QFileInfo::exists(tree.path(QLatin1String(stays)))
                    && ++comesBack <= 1000)
                    tree.file(QLatin1String(stays), goneHolder());
                return realLink(from, to);
            });
            CancellationToken stop;
            if (stopped)
                stop.cancel();
            const auto lock = CreationLock::acquire(guarded, stopped ? std::chrono::milliseconds(60'000) : brief, stop);
            ASSERT_FALSE(lock);
            EXPECT_EQ(lock.error().kind, stopped ? Kind::cancelled : Kind::cannotRemove);
            if (!stopped) {
                EXPECT_EQ(lock.error().error, EEXIST);
                EXPECT_EQ(lock.error().file, tree.path(QLatin1String(stays)));
            }
            EXPECT_LT(comesBack, 100) << "made again without a pause";
            if (QByteArray(stays).endsWith(".break")) {
                EXPECT_EQ(bytesOf(QFile::decodeName(lockPath)), goneHolder()) << "the gone lock behind it is kept";
            }
        }
    }
}

// A gone lock whose removal fails (a disk error) is looked at again after a
// pause until patience runs out, and kept: the takeover never spins, and the
// failure names the lock and its error.
TEST(LockCalls, AGoneLockThatCannotBeRemovedIsWaitedForNotRetriedWithoutEnd)
{
    TreeBuilder tree;
    tree.file(QStringLiteral("data/history.json.lock"), goneHolder());
    const QString guarded = tree.path(QStringLiteral("data/history.json"));
    const QByteArray lockPath = QFile::encodeName(guarded + QStringLiteral(".lock"));
    int tries = 0;
    // Removed at the thousandth try, so a spinning takeover ends too.
    g_unlink = [&](const char *path) { return path == lockPath && ++tries <= 1000 ? EIO : 0; };
    const auto lock = CreationLock::acquire(guarded, brief);
    g_unlink = {};
    ASSERT_FALSE(lock);
    EXPECT_EQ(lock.error().kind, Kind::cannotRemove);
    EXPECT_EQ(lock.error().error, EIO);
    EXPECT_EQ(lock.error().file, QFile::decodeName(lockPath));
    EXPECT_LT(tries, 100) << "tried again without a pause";
    EXPECT_EQ(bytesOf(QFile::decodeName(lockPath)), goneHolder());
}

// A gone lock's `.break` that cannot be made (no room, a quota, too many
// links) while the lock's own name could be: the takeover fails at once with
// the error, naming the `.break`, made once and never again, whether the
// `.break` is linked, renamed or made in place. The gone lock is kept.
TEST(LockCalls, ABreakThatCannotBeMadeFailsTheTakeoverAtOnceNamingIt)
{
    enum class Way { links, rename, inPlace };
    const struct {
        Way way;
        int error;
    } cases[] = {{Way::links, ENOSPC},  {Way::links, EDQUOT},   {Way::links, EMLINK},  {Way::rename, ENOSPC},
                 {Way::rename, EDQUOT}, {Way::inPlace, ENOSPC}, {Way::inPlace, EDQUOT}};
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("way %1, error %2").arg(int(c.way)).arg(c.error).toStdString());
        TreeBuilder tree;
        tree.file(QStringLiteral("data/history.json.lock"), goneHolder());
        const QString guarded = tree.path(QStringLiteral("data/history.json"));
        const QString lockPath = guarded + QStringLiteral(".lock");
        ASSERT_TRUE(ageBy(lockPath, 60));
        const QByteArray breakPath = QFile::encodeName(lockPath + QStringLiteral(".break"));
        int breakMakings = 0;
        const auto refuseTheBreak = [&](const char *to, const std::function<int()> &otherwise) {
            if (to != breakPath)
                return otherwise();
            ++breakMakings;
            return answer(c.error);
        };
        const Answering links([&](const char *from, const char *to) {
            return refuseTheBreak(to, [&] { return c.way == Way::links ? realLink(from, to) : answer(EPERM); });
        });
        g_rename = [&](const char *from, const char *to) {
            return refuseTheBreak(to, [&] { return c.way == Way::rename ? realRename(from, to) : answer(EINVAL); });
        };
        g_open = [&](const char *path) {
            if (c.way != Way::inPlace || path != breakPath)
                return 0;
            ++breakMakings;
            return c.error;
        };
        const auto lock = CreationLock::acquire(guarded, 2s);
        g_open = {};
        g_rename = {};
        ASSERT_FALSE(lock);
        EXPECT_EQ(lock.error().kind, Kind::cannotMake);
        EXPECT_EQ(lock.error().error, c.error);
        EXPECT_EQ(lock.error().file, QFile::decodeName(breakPath));
        EXPECT_EQ(breakMakings, 1) << "made again";
        EXPECT_EQ(bytesOf(lockPath), goneHolder());
    }
}

// A holder whose lock cannot be removed as it lets go (a disk error) leaves
// it empty, not naming this live process: a later recording of this process
// takes it over once it is older than a lock being made, rather than waiting
// for it until it gives up. Its file is emptied only through its own
// descriptor: another's lock that took its name meanwhile is left as it is.
TEST(LockCalls, ALockWhoseRemovalFailsAsItsHolderLetsGoSaysNothingAndIsTakenOver)
{
    for (const int error : {EIO, EPERM, EBUSY}) {
        SCOPED_TRACE(error);
        TreeBuilder tree;
        tree.folder(QStringLiteral("data"));
        const QString guarded = tree.path(QStringLiteral("data/history.json"));
        const QByteArray lockPath = QFile::encodeName(guarded + QStringLiteral(".lock"));
        Held holder = heldLock(guarded);
        ASSERT_TRUE(*holder);
        g_unlink = [&](const char *path) { return path == lockPath ? error : 0; };
        holder.reset();
        g_unlink = {};
        EXPECT_EQ(bytesOf(QFile::decodeName(lockPath)), QByteArray()) << "emptied";
        ASSERT_TRUE(ageBy(QFile::decodeName(lockPath), 60));
        const auto later = CreationLock::acquire(guarded, std::chrono::milliseconds(0));
        ASSERT_TRUE(later) << int(later.error().kind) << " of " << later.error().holder.process;
    }
}

// A holder whose removal fails as it lets go finds another's lock at its
// name meanwhile (put there by a taker on another machine, after a stall past
// the stale time): it empties nothing but its own file, also through a mount
// that answers by name from its caches (bindfs, sshfs), where the other's
// lock still shows the holder's device and inode. The other's lock is as
// long as the holder's and unlike it only in its token.
TEST(LockCalls, AHolderWhoseRemovalFailsEmptiesNoOtherLockPutAtItsName)
{
    for (const int cacheSeconds : {-1, 0, 20}) {
        // -1: in one folder; otherwise through two mounts keeping their caches that long.
        SCOPED_TRACE(cacheSeconds);
        const bool throughMounts = cacheSeconds >= 0;
        tarnel::testing::TwoMountsOfOneFolder mounts(std::nullopt, std::max(cacheSeconds, 0));
        if (throughMounts && !mounts.isMounted())
            GTEST_SKIP() << "in one folder only: " << mounts.whyNot().toStdString();
        TreeBuilder tree;
        const QString folder = throughMounts ? mounts.first() : tree.path(QStringLiteral("data"));
        const QString otherSide = throughMounts ? mounts.second() : folder;
        QDir().mkpath(folder);
        const QString guarded = folder + QStringLiteral("/history.json");
        const QByteArray lockPath = QFile::encodeName(guarded + QStringLiteral(".lock"));
        Held holder = heldLock(guarded);
        ASSERT_TRUE(*holder) << int(holder->error().kind);
        QByteArray others = bytesOf(QFile::decodeName(lockPath));
        const qsizetype token = others.indexOf("\ntoken ") + 7;
        ASSERT_GT(token, 6);
        others[token] = others.at(token) == 'a' ? 'b' : 'a';
        const QString put = otherSide + QStringLiteral("/other");
        g_unlink = [&](const char *path) {
            if (path != lockPath)
                return 0;
            QFile other(put);
            if (!other.open(QIODevice::WriteOnly) || other.write(others) < 0)
                return EIO;
            other.close();
            return ::rename(QFile::encodeName(put).constData(),
                            QFile::encodeName(otherSide + QStringLiteral("/history.json.lock")).constData())
                           == 0
                       ? EIO
                       : errno;
        };
        holder.reset();
        g_unlink = {};
        EXPECT_EQ(bytesOf(otherSide + QStringLiteral("/history.json.lock")), others) << "another's lock emptied";
        QFile::remove(otherSide + QStringLiteral("/history.json.lock"));
    }
}

// Where links are refused, the lock is made and then flocked. A maker held up
// between the two while a taker judges the empty file a leftover and takes it
// over finds, once it has its flock, that the name no longer names its file:
// it looks again and waits for the taker's lock, also through a mount whose
// caches still show its own file at the name. Where there are no flocks, a
// maker whose description then fails to be written removes only its own
// file, never the taker's lock.
TEST(LockCalls, AMakerHeldUpBeforeItsFlockNeverHoldsTheLockWithItsTaker)
{
    const Answering noLinks([](const char *, const char *) { return answer(EPERM); });
    g_rename = noRename;
    for (const int scene : {0, 1, 2}) {
        const bool flocks = scene != 2;
        const bool cached = scene == 1;
        SCOPED_TRACE(scene == 0 ? "held before its flock"
                     : cached   ? "held before its flock, its own file still cached at the name"
                                : "no flocks, held before its write, which fails");
        TreeBuilder tree;
        tree.folder(QStringLiteral("data"));
        const QString guarded = tree.path(QStringLiteral("data/history.json"));
        const QByteArray lockPath = QFile::encodeName(guarded + QStringLiteral(".lock"));
        static thread_local bool t_maker = false;
        std::mutex mutex;
        std::condition_variable changed;
        bool heldUp = false;
        bool released = false;
        struct stat own {};
        // Holds the maker at its lock's call until released, then lets it run.
        const auto holdUp = [&](int fd) {
            if (!t_maker || pathOf(fd) != lockPath)
                return false;
            std::unique_lock lock(mutex);
            (void)real<int (*)(int, struct stat *)>("fstat")(fd, &own);
            heldUp = true;
            changed.notify_all();
            changed.wait(lock, [&] { return released; });
            return true;
        };
        g_flock = [&, flocks](int fd) -> std::optional<int> {
            if (!flocks)
                return ENOLCK;
            (void)holdUp(fd);
            return std::nullopt;
        };
        g_write = [&, flocks](int fd) { return !flocks && holdUp(fd) ? ENOSPC : 0; };
        g_lookAnswer = [&](const char *path, struct stat *st, bool pastCaches) {
            if (cached && t_maker && !pastCaches && QByteArray(path) == lockPath) {
                st->st_dev = own.st_dev;
                st->st_ino = own.st_ino;
            }
        };
        std::optional<Result<CreationLock, LockFailure>> made;
        std::thread maker([&] {
            t_maker = true;
            made.emplace(CreationLock::acquire(guarded, brief));
        });
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return heldUp; });
        }
        ASSERT_TRUE(ageBy(QFile::decodeName(lockPath), 60)) << "older than a lock being made";
        {
            const auto taker = CreationLock::acquire(guarded, brief);
            ASSERT_TRUE(taker) << int(taker.error().kind);
            const QByteArray takers = bytesOf(QFile::decodeName(lockPath));
            {
                const std::scoped_lock lock(mutex);
                released = true;
                changed.notify_all();
            }
            maker.join();
            ASSERT_FALSE(*made) << "the maker holds the lock with its taker";
            EXPECT_EQ(made->error().kind, flocks ? Kind::held : Kind::cannotMake);
            EXPECT_EQ(bytesOf(QFile::decodeName(lockPath)), takers) << "the taker's lock is kept";
        }
        g_flock = {};
        g_write = {};
        g_lookAnswer = {};
        EXPECT_EQ(entriesIn(tree.path(QStringLiteral("data"))), QStringList());
    }
    g_rename = {};
}

// The same maker, held up before its flock while the taker goes first: the
// taker takes the empty file over, records and lets go, so the maker's name is
// gone by the time it has its flock. Its name gone is no error of the disk:
// the maker looks again and takes the lock, with flocks and without.
TEST(LockCalls, AMakerInPlaceWhoseNameWentBeforeItsFlockTakesTheLockOnceTheTakerIsDone)
{
    const Answering noLinks([](const char *, const char *) { return answer(EPERM); });
    g_rename = noRename;
    for (const bool flocks : {true, false}) {
        SCOPED_TRACE(flocks ? "flocks shared" : "no flocks");
        TreeBuilder tree;
        tree.folder(QStringLiteral("data"));
        const QString guarded = tree.path(QStringLiteral("data/history.json"));
        const QByteArray lockPath = QFile::encodeName(guarded + QStringLiteral(".lock"));
        static thread_local bool t_maker = false;
        std::mutex mutex;
        std::condition_variable changed;
        bool heldUp = false;
        bool released = false;
        g_flock = [&, flocks](int fd) -> std::optional<int> {
            if (t_maker && pathOf(fd) == lockPath) {
                std::unique_lock lock(mutex);
                heldUp = true;
                changed.notify_all();
                changed.wait(lock, [&] { return released; });
            }
            return flocks ? std::nullopt : std::optional<int>(ENOLCK);
        };
        std::optional<Result<CreationLock, LockFailure>> made;
        std::thread maker([&] {
            t_maker = true;
            // Patience long past the taker's turn, however slow the machine.
            made.emplace(CreationLock::acquire(guarded, 60s));
        });
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return heldUp; });
        }
        ASSERT_TRUE(ageBy(QFile::decodeName(lockPath), 60)) << "older than a lock being made";
        {
            const auto taker = CreationLock::acquire(guarded, brief);
            ASSERT_TRUE(taker) << int(taker.error().kind);
        }
        ASSERT_FALSE(QFileInfo::exists(QFile::decodeName(lockPath))) << "the taker let go";
        {
            const std::scoped_lock lock(mutex);
            released = true;
            changed.notify_all();
        }
        maker.join();
        g_flock = {};
        ASSERT_TRUE(*made) << int(made->error().kind) << " with " << made->error().error;
        EXPECT_TRUE(bytesOf(QFile::decodeName(lockPath)).startsWith("tarnel-lock 2\n"));
        made.reset();
        EXPECT_EQ(entriesIn(tree.path(QStringLiteral("data"))), QStringList());
    }
    g_rename = {};
}

namespace {

// A recording's round where some call answers otherwise than usual: the lock
// is taken, a second taking meanwhile is refused as held by this process,
// nothing is left once it is let go, a gone holder's lock is taken over, and
// one of another user's (in a shared data folder) is refused and kept,
// however surely its holder is gone.
void takeWaitForAndTakeOver()
{
    TreeBuilder tree;
    tree.folder(QStringLiteral("data"));
    const QString guarded = tree.path(QStringLiteral("data/history.json"));
    const QString lockPath = guarded + QStringLiteral(".lock");
    {
        const auto lock = CreationLock::acquire(guarded, brief);
        ASSERT_TRUE(lock) << int(lock.error().kind) << " " << lock.error().error;
        const auto second = CreationLock::acquire(guarded, brief);
        ASSERT_FALSE(second);
        EXPECT_EQ(second.error().kind, Kind::held);
        EXPECT_EQ(second.error().holder.process, qint64(::getpid()));
    }
    EXPECT_EQ(entriesIn(tree.path(QStringLiteral("data"))), QStringList());
    tree.file(QStringLiteral("data/history.json.lock"), goneHolder());
    EXPECT_TRUE(CreationLock::acquire(guarded, brief));

    tree.file(QStringLiteral("data/history.json.lock"), goneHolder());
    ASSERT_TRUE(ageBy(lockPath, 60)) << "older than a lock being made";
    g_lookAnswer = [&](const char *path, struct stat *st, bool) {
        if (path == QFile::encodeName(lockPath))
            st->st_uid = ::geteuid() + 1;
    };
    const auto others = CreationLock::acquire(guarded, brief);
    g_lookAnswer = {};
    ASSERT_FALSE(others) << "another user's lock was taken over";
    EXPECT_EQ(others.error().kind, Kind::ofAnotherUser);
    EXPECT_EQ(bytesOf(lockPath), goneHolder());
}

} // namespace

// Where the file system has no flocks (an NFS home without its lock daemon
// answers ENOLCK, others EOPNOTSUPP or EINVAL) a lock is judged by what it
// says alone: a recording takes it, waits for a live holder, and takes over a
// gone one.
TEST(LockCalls, WithoutFlocksTheLockIsTakenWaitedForWhileItsHolderLivesAndTakenOverOnceGone)
{
    for (const int error : {ENOLCK, EOPNOTSUPP, EINVAL}) {
        SCOPED_TRACE(error);
        g_flock = [error](int) { return error; };
        takeWaitForAndTakeOver();
        g_flock = {};
    }
}

// A lock's age is measured by the file system's clock, which a server may
// keep more than ten minutes behind or ahead of this machine's: another
// machine's lock written a moment ago by that clock is waited for, and one
// older than the stale time by it is taken over.
TEST(LockCalls, ALocksAgeIsMeasuredByTheFileSystemsClockHoweverFarFromThisMachines)
{
    const qint64 past = qint64(CreationLock::staleAfter.count()) + 60;
    for (const qint64 ahead : {past, -past}) {
        for (const bool stale : {false, true}) {
            SCOPED_TRACE(QStringLiteral("clock ahead by %1, %2").arg(ahead).arg(stale).toStdString());
            TreeBuilder tree;
            tree.file(QStringLiteral("data/history.json.lock"), anotherMachinesHolder());
            const QString guarded = tree.path(QStringLiteral("data/history.json"));
            if (stale) {
                ASSERT_TRUE(ageBy(guarded + QStringLiteral(".lock"), past));
            }
            g_fstatClockAhead = ahead;
            const auto lock = CreationLock::acquire(guarded, brief);
            g_fstatClockAhead = 0;
            EXPECT_EQ(bool(lock), stale);
            if (!lock) {
                EXPECT_EQ(lock.error().kind, Kind::held);
            }
        }
    }
}

namespace {

// What stands at the lock's name when a taker comes.
enum class Scene { free, gone, goneBehindAGoneBreak, live };

struct FaultCase {
    Fault fault;
    Scene scene;
    FileSystemKind kind;
    bool stopped; // the owner gave up before the taker came, or patience ends
    QString name() const
    {
        static const char *scenes[] = {"free", "gone", "gone behind a gone .break", "live"};
        return QStringLiteral("%1 answers %2 at call %3%4 over a %5 lock, links %6, renames %7, flocks %8, %9")
            .arg(QLatin1String(fault.call))
            .arg(fault.error)
            .arg(fault.k)
            .arg(fault.always ? QStringLiteral(" and on") : QString())
            .arg(QLatin1String(scenes[int(scene)]))
            .arg(kind.links)
            .arg(kind.renames)
            .arg(kind.flocks ? QString::number(*kind.flocks) : QStringLiteral("shared"))
            .arg(stopped ? QStringLiteral("stopped") : QStringLiteral("with patience"));
    }
};

// Every error each call the lock makes can answer, as far as it matters here:
// a signal's interruption (EINTR) comes once, never on every call.
std::vector<FaultCase> everyFaultCase()
{
    const struct {
        const char *call;
        std::vector<int> errors;
    } calls[] = {
        {"lstat", {ENOENT, EIO, EACCES, ESTALE}},
        {"open", {ENOENT, EACCES, EIO, EMFILE, ENOSPC, EDQUOT, EINTR}},
        {"fstat", {ENOENT, EIO, ESTALE}},
        {"flock", {EWOULDBLOCK, ENOLCK, EINTR}},
        {"pread", {EIO, ESTALE, EINTR}},
        {"link", {EEXIST, EIO, ENOSPC, EDQUOT, EMLINK, EACCES, ENOENT}},
        {"renameat2", {EEXIST, EIO, ENOSPC, EDQUOT, EACCES, EINVAL}},
        {"unlink", {ENOENT, EIO, EPERM, EBUSY, EACCES}},
        {"write", {ENOSPC, EDQUOT, EIO, EINTR}},
        {"fsync", {EIO, ENOSPC}},
    };
    const FileSystemKind kinds[] = {
        {true, true, std::nullopt},  {true, true, 0},  {true, true, ENOLCK},
        {false, true, std::nullopt}, {false, true, 0}, {false, false, std::nullopt},
        {false, false, ENOLCK},
    };
    std::vector<Fault> faults{Fault{}};
    for (const auto &call : calls) {
        for (const int error : call.errors) {
            for (const int k : {1, 2, 3, 4})
                faults.push_back({call.call, error, k, false});
            for (const int k : {1, 3}) {
                if (error != EINTR)
                    faults.push_back({call.call, error, k, true});
            }
        }
    }
    // Every fault over every scene; the kinds of file system in turn, so that
    // each meets every call and scene (the whole product would take minutes).
    // A stop matters to a fault met from then on, which could hold the take.
    std::vector<FaultCase> cases;
    size_t turn = 0;
    for (const Fault &fault : faults) {
        for (const Scene scene : {Scene::free, Scene::gone, Scene::goneBehindAGoneBreak, Scene::live}) {
            const FileSystemKind &kind = kinds[turn++ % std::size(kinds)];
            cases.push_back({fault, scene, kind, false});
            if (fault.always || fault.k == 0)
                cases.push_back({fault, scene, kind, true});
        }
    }
    return cases;
}

constexpr std::chrono::milliseconds faultPatience{12};
// The steps within which a fault met once is waited through: a few passes of
// the lock, far from a spin.
constexpr int stepsForAFaultMetOnce = 1000;

// Runs one case in this thread: what is wrong with what the lock did, or
// nothing.
QString runFaultCase(const FaultCase &c, const QString &root)
{
    QTemporaryDir where(root + QStringLiteral("/case-XXXXXX"));
    TreeBuilder tree(where.path());
    tree.folder(QStringLiteral("data"));
    const QString guarded = tree.path(QStringLiteral("data/history.json"));
    const QString lockPath = guarded + QStringLiteral(".lock");
    std::optional<Result<CreationLock, LockFailure>> holder;
    if (c.scene == Scene::live)
        holder.emplace(CreationLock::acquire(guarded, brief));
    if (c.scene == Scene::gone || c.scene == Scene::goneBehindAGoneBreak) {
        tree.file(QStringLiteral("data/history.json.lock"), goneHolder());
        (void)ageBy(lockPath, 60);
    }
    if (c.scene == Scene::goneBehindAGoneBreak) {
        tree.file(QStringLiteral("data/history.json.lock.break"), goneHolder());
        (void)ageBy(lockPath + QStringLiteral(".break"), 60);
    }
    const QByteArray before = bytesOf(lockPath);
    CancellationToken stop;
    if (c.stopped)
        stop.cancel();
    // Whether a fault met once was retried is told by the lock's steps: its
    // patience is long, and its stop comes only after many of its calls.
    const bool metOnce = !c.fault.always && !c.stopped && c.scene != Scene::live;
    const std::chrono::milliseconds patience = c.stopped || metOnce ? std::chrono::milliseconds(60'000) : faultPatience;

    t_fault = c.fault;
    t_kind = c.kind;
    t_faultCalls = 0;
    t_calls = 0;
    t_stopAfterCalls = metOnce ? &stop : nullptr;
    t_stopAtCall = stepsForAFaultMetOnce;
    t_folder = QFile::encodeName(tree.path(QStringLiteral("data"))) + '/';
    const auto started = std::chrono::steady_clock::now();
    std::optional<Result<CreationLock, LockFailure>> lock;
    lock.emplace(CreationLock::acquire(guarded, patience, stop));
    const auto took = std::chrono::steady_clock::now() - started;
    const int calls = t_calls;
    const bool took_ = bool(*lock);
    const LockFailure failure = took_ ? LockFailure{} : lock->error();
    lock.reset(); // let go while the call still fails
    t_folder.clear();
    t_stopAfterCalls = nullptr;

    QStringList wrong;
    // Patience, and a pause past it; the stop before the first pause. A fault
    // met once is bounded by the lock's steps instead, below.
    if (!metOnce && took > (c.stopped ? std::chrono::milliseconds(0) : patience) + std::chrono::milliseconds(800))
        wrong << QStringLiteral("took %1 ms").arg(std::chrono::duration_cast<std::chrono::milliseconds>(took).count());
    if (calls > 1500)
        wrong << QStringLiteral("spun: %1 calls").arg(calls);
    if (c.scene == Scene::live) {
        if (took_)
            wrong << QStringLiteral("took a live holder's lock");
        if (bytesOf(lockPath) != before)
            wrong << QStringLiteral("removed a live holder's lock");
    }
    if (!took_) {
        const int error = failure.error;
        const int faulted = c.fault.error;
        // Where nothing can be removed, this process's own `.break` stays.
        const bool nothingGoes = c.fault.always && std::strcmp(c.fault.call, "unlink") == 0;
        // A name the folder says is taken while nothing is found at it.
        const bool takenButNotFound = faulted == EEXIST && failure.kind == Kind::cannotLook && error == ENOENT;
        switch (failure.kind) {
        case Kind::held:
            // A holder: the live one, or one whose flock the fault says is held.
            if (c.scene != Scene::live && faulted != EWOULDBLOCK && !nothingGoes)
                wrong << QStringLiteral("said held by %1 (error %2)").arg(failure.holder.process).arg(error);
            if (error != EWOULDBLOCK && error != faulted)
                wrong << QStringLiteral("said held, unreadable with %1").arg(error);
            break;
        case Kind::heldUpByALook:
            // Its own lock, made in place, whose flock the fault says is held.
            if (faulted != EWOULDBLOCK || error != EWOULDBLOCK)
                wrong << QStringLiteral("said held up by a look with %1").arg(error);
            break;
        case Kind::cannotName:
            if (faulted != ENOENT || error != ENOENT)
                wrong << QStringLiteral("said its name not found with %1").arg(error);
            break;
        case Kind::cancelled:
            if (metOnce)
                wrong << QStringLiteral("not taken within %1 calls").arg(stepsForAFaultMetOnce);
            else if (!c.stopped)
                wrong << QStringLiteral("said cancelled");
            break;
        case Kind::cannotMake:
        case Kind::cannotLook:
        case Kind::cannotRemove:
            if (error != faulted && !takenButNotFound)
                wrong << QStringLiteral("said %1 with %2").arg(int(failure.kind)).arg(error);
            break;
        default:
            wrong << QStringLiteral("said %1 of what is a lock").arg(int(failure.kind));
        }
        // A fault met once is waited through, or refused with its error.
        if (metOnce && failure.kind != Kind::cannotMake)
            wrong << QStringLiteral("gave up on a fault met once: %1 with %2").arg(int(failure.kind)).arg(error);
    }
    holder.reset();
    // Nothing left that blocks for good: a later taker is at most told of a
    // lock being made, which goes within seconds. (Where no name can be
    // removed, what the lock made stays, and is refused or waited for.)
    if (c.scene != Scene::live && !(c.fault.always && std::strcmp(c.fault.call, "unlink") == 0)) {
        const auto later = CreationLock::acquire(guarded, std::chrono::milliseconds(0));
        if (!later && !(later.error().kind == Kind::held && later.error().holder.process == 0))
            wrong << QStringLiteral("left a lock that blocks: %1 of %2")
                         .arg(int(later.error().kind))
                         .arg(later.error().holder.process);
    }
    return wrong.join(QStringLiteral("; "));
}

} // namespace

// Each call the lock makes answers each error it can give at its k-th call,
// once or from then on, over a free lock, a gone one, a gone one behind a
// gone `.break` and a live one, with links or a rename that refuses to
// replace or neither, flocks shared, granted at once or missing: every take
// ends within its patience or soon after its stop, removes no live holder's
// lock, and says what it met.
TEST(LockCalls, EveryCallFailingAtEveryStepEndsInTimeKeepsLiveLocksAndSaysWhatItMet)
{
    const std::vector<FaultCase> cases = everyFaultCase();
    // In memory where the machine offers it: thousands of folders and syncs.
    const QTemporaryDir inMemory(QStringLiteral("/dev/shm/tarnel-lockcalls-XXXXXX"));
    const QTemporaryDir onDisk;
    const QString root = inMemory.isValid() ? inMemory.path() : onDisk.path();
    std::atomic<size_t> next{0};
    std::mutex reporting;
    QStringList wrong;
    std::vector<std::thread> runners;
    for (int runner = 0; runner < 3; ++runner) {
        runners.emplace_back([&] {
            for (size_t i = next++; i < cases.size(); i = next++) {
                const QString found = runFaultCase(cases[i], root);
                if (!found.isEmpty()) {
                    const std::scoped_lock lock(reporting);
                    wrong << cases[i].name() + QStringLiteral(": ") + found;
                }
            }
        });
    }
    for (std::thread &runner : runners)
        runner.join();
    EXPECT_EQ(wrong.size(), 0) << qPrintable(QStringList(wrong.mid(0, 40)).join(QLatin1Char('\n')));
}

namespace {

// A process's start, in clock ticks since boot, as its lock writes it.
QByteArray startOf(qint64 process)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(process));
    const QByteArray line = stat.open(QIODevice::ReadOnly) ? stat.readAll() : QByteArray();
    return line.mid(line.lastIndexOf(')') + 2).split(' ').value(19);
}

QByteArray thisProcessesNamespace()
{
    char target[64];
    const ssize_t length = ::readlink("/proc/self/ns/pid", target, sizeof target);
    return length > 0 ? QByteArray(target, length) : QByteArray();
}

// The lock of a process of this machine, naming its start where given.
QByteArray lockOf(qint64 process, const QByteArray &started)
{
    return "tarnel-lock 2\nhost " + QSysInfo::machineHostName().toUtf8() + "\nmachine " + QSysInfo::machineUniqueId()
           + "\nboot " + QSysInfo::bootUniqueId() + "\nspace " + thisProcessesNamespace() + "\nprocess "
           + QByteArray::number(process) + (started.isEmpty() ? QByteArray() : "\nstarted " + started)
           + "\ntoken live\n";
}

// Another process that runs while a test needs a live holder.
struct LiveProcess {
    LiveProcess() { process.start(QStringLiteral("/bin/sleep"), {QStringLiteral("600")}); }
    ~LiveProcess()
    {
        process.kill();
        process.waitForFinished();
    }
    QProcess process;
};

} // namespace

// Where the taker cannot see the holder's flock (granted at once, as two
// mounts of one share grant it), a live holder's lock is judged by what it
// says: one that names its process's start is that process's whatever its
// time reads (a server's clock stepped forward, a sync tool's touch), and one
// cut short inside its last line says nothing, whatever it seems to name.
TEST(LockCalls, ALockIsJudgedByItsProcesssStartAndOnlyAWholeDescriptionNamesAHolder)
{
    g_flock = [](int) { return std::optional<int>(0); };
    LiveProcess holder;
    ASSERT_TRUE(holder.process.waitForStarted());
    const QByteArray live = lockOf(holder.process.processId(), startOf(holder.process.processId()));
    ASSERT_FALSE(startOf(holder.process.processId()).isEmpty());
    const std::optional<Kind> takenOver;
    const struct {
        const char *what;
        QByteArray contents;
        qint64 age; // older than a lock being made
        std::optional<Kind> told;
    } cases[] = {
        {"a live holder's lock older than its process", live, 24 * 60 * 60, Kind::held},
        {"another machine's lock cut inside its last line", anotherMachinesHolder().chopped(2), 60, takenOver},
        {"another machine's whole lock", anotherMachinesHolder(), 60, Kind::held},
        // A look reads a bound's worth: one that goes on is no lock being
        // written, and is judged by what it names there.
        {"another machine's lock with a mebibyte after its description",
         anotherMachinesHolder() + QByteArray(1 << 20, 'x'), 60, Kind::held},
        {"a gone holder's lock with a mebibyte after its description", goneHolder() + QByteArray(1 << 20, 'x'), 60,
         takenOver},
        {"a lock naming no one within what a look reads", "tarnel-lock 2\n" + QByteArray(1 << 20, 'x'), 60,
         Kind::unsaid},
        {"a lock naming no one within what a look reads, stale", "tarnel-lock 2\n" + QByteArray(1 << 20, 'x'),
         qint64(CreationLock::staleAfter.count()) + 60, takenOver},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TreeBuilder tree;
        tree.file(QStringLiteral("data/history.json.lock"), c.contents);
        const QString guarded = tree.path(QStringLiteral("data/history.json"));
        ASSERT_TRUE(ageBy(guarded + QStringLiteral(".lock"), c.age));
        const auto lock = CreationLock::acquire(guarded, brief);
        EXPECT_EQ(bool(lock), !c.told);
        if (c.told) {
            EXPECT_EQ(bytesOf(guarded + QStringLiteral(".lock")), c.contents) << "kept";
        }
        if (c.told && !lock) {
            EXPECT_EQ(lock.error().kind, *c.told);
        }
    }
    g_flock = {};
}

// Where the taker cannot see the holder's flock, a live holder of this
// machine is waited for although its start cannot be read (/proc refused),
// and so is one whose lock names no start, written since its process started,
// after the machine slept: the monotonic clock is then behind the one that
// counts sleep, as /proc counts a process's start.
TEST(LockCalls, ALiveHolderWhoseStartCannotBeReadOrWhoseMachineSleptIsWaitedFor)
{
    g_flock = [](int) { return std::optional<int>(0); };
    LiveProcess holder;
    ASSERT_TRUE(holder.process.waitForStarted());
    const qint64 process = holder.process.processId();
    const QByteArray statPath = "/proc/" + QByteArray::number(process) + "/stat";
    const struct {
        const char *what;
        QByteArray started;
        bool startRefused;
        qint64 slept;
    } cases[] = {
        {"its start said, and unreadable", startOf(process), true, 0},
        {"no start said, and its start unreadable", {}, true, 0},
        {"no start said, after the machine slept ten minutes", {}, false, 600},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TreeBuilder tree;
        tree.file(QStringLiteral("data/history.json.lock"), lockOf(process, c.started));
        const QString guarded = tree.path(QStringLiteral("data/history.json"));
        int refusals = 0;
        g_open = [&](const char *path) { return c.startRefused && path == statPath ? (++refusals, EACCES) : 0; };
        g_monotonicBehind = c.slept;
        const auto lock = CreationLock::acquire(guarded, brief);
        g_monotonicBehind = 0;
        g_open = {};
        ASSERT_FALSE(lock) << "a live holder's lock was taken over";
        EXPECT_EQ(lock.error().kind, Kind::held);
        EXPECT_EQ(lock.error().holder.process, process);
        EXPECT_EQ(bytesOf(guarded + QStringLiteral(".lock")), lockOf(process, c.started));
        EXPECT_EQ(refusals > 0, c.startRefused) << "its start was read";
    }
    g_flock = {};
}

// Where statx is refused (an old kernel answers ENOSYS, a sandbox's filter
// EPERM) while lstat and fstat work, the lock looks with those: it is taken
// and let go, a holder's is waited for, a gone one is taken over, and another
// user's is refused, its owner read by those calls too. The look by name
// follows no link there either: a link to the user's file at the lock's name
// is refused at once as no regular file, and both are kept.
TEST(LockCalls, WhereStatxIsRefusedTheLockLooksWithLstatAndFstat)
{
    for (const int refusal : {EPERM, ENOSYS}) {
        SCOPED_TRACE(refusal);
        g_statxRefusal = refusal;
        const auto lettingStatxBe = qScopeGuard([] { g_statxRefusal = 0; });
        takeWaitForAndTakeOver();

        TreeBuilder tree;
        tree.file(QStringLiteral("notes.txt"), QByteArray("the user's notes"))
            .symlink(QStringLiteral("data/history.json.lock"), QStringLiteral("../notes.txt"));
        const QString lockPath = tree.path(QStringLiteral("data/history.json.lock"));
        const auto lock = CreationLock::acquire(tree.path(QStringLiteral("data/history.json")),
                                                std::chrono::seconds(30));
        ASSERT_FALSE(lock) << "a link to a file was taken as a lock";
        // Followed, the link would be waited for until the patience ran out.
        EXPECT_EQ(lock.error().kind, Kind::notARegularFile);
        EXPECT_EQ(lock.error().file, lockPath);
        // Qt's own look would meet the refused statx too.
        struct stat kept {};
        EXPECT_TRUE(::lstat(QFile::encodeName(lockPath).constData(), &kept) == 0 && S_ISLNK(kept.st_mode));
        EXPECT_EQ(bytesOf(tree.path(QStringLiteral("notes.txt"))), "the user's notes");
    }
}

// Through a mount with whole-second times that answers by name from its
// caches even when asked past them, another taker's lock put at a gone
// lock's name as this taker makes its `.break`, flocked and not yet written
// (NUL bytes as long as the gone lock), shows the gone lock's device, inode,
// size and time: its contents alone tell it apart, and it is kept.
TEST(LockCalls, ALockBeingMadeShowingTheGoneLocksFileSizeAndTimeIsToldApartByItsContentsAndKept)
{
    TreeBuilder tree;
    tree.file(QStringLiteral("data/history.json.lock"), goneHolder());
    const QString guarded = tree.path(QStringLiteral("data/history.json"));
    const QByteArray lockPath = QFile::encodeName(guarded + QStringLiteral(".lock"));
    ASSERT_TRUE(ageBy(QFile::decodeName(lockPath), 60));
    const QByteArray beingMade = "tarnel-lock 2\n" + QByteArray(goneHolder().size() - 14, '\0');
    struct stat gone {};
    ASSERT_EQ(::lstat(lockPath.constData(), &gone), 0);
    int other = -1;
    const Answering otherFirst([&](const char *from, const char *to) {
        if (other < 0 && QByteArray(to) == lockPath + ".break") {
            ::unlink(lockPath.constData());
            other = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            (void)real<int (*)(int, int)>("flock")(other, LOCK_EX | LOCK_NB);
            (void)real<ssize_t (*)(int, const void *, size_t)>("write")(other, beingMade.constData(),
                                                                        size_t(beingMade.size()));
        }
        return realLink(from, to);
    });
    g_lookAnswer = [&](const char *path, struct stat *st, bool) {
        if (other >= 0 && QByteArray(path) == lockPath) {
            st->st_dev = gone.st_dev;
            st->st_ino = gone.st_ino;
            st->st_size = gone.st_size;
            st->st_mtim = gone.st_mtim;
        }
    };
    const auto lock = CreationLock::acquire(guarded, brief);
    g_lookAnswer = {};
    ASSERT_GE(other, 0);
    EXPECT_FALSE(lock) << "another taker's lock was removed";
    EXPECT_EQ(bytesOf(QFile::decodeName(lockPath)), beingMade);
    ::close(other);
}

// Where the lock is made in place, a FUSE program that still counts the name
// as open moves the new file aside (".fuse_hidden…") on another's try, and
// the maker's descriptor then answers ENOENT: its folder stands, so the
// maker tries again within patience and takes the lock.
TEST(LockCalls, AMakerInPlaceWhoseFileIsMovedAsideTriesAgainAndTakesTheLock)
{
    const Answering noLinks([](const char *, const char *) { return answer(EPERM); });
    g_rename = noRename;
    TreeBuilder tree;
    tree.folder(QStringLiteral("data"));
    const QString guarded = tree.path(QStringLiteral("data/history.json"));
    const QByteArray lockPath = QFile::encodeName(guarded + QStringLiteral(".lock"));
    const QByteArray aside = QFile::encodeName(tree.path(QStringLiteral("data/.fuse_hidden0000000100000001")));
    bool moved = false;
    g_flock = [&](int fd) -> std::optional<int> {
        if (!moved && !readOnly(fd) && pathOf(fd) == lockPath)
            moved = ::rename(lockPath.constData(), aside.constData()) == 0;
        return std::nullopt;
    };
    g_beforeFstat = [&](int fd) { return pathOf(fd) == aside ? ENOENT : 0; };
    const auto lock = CreationLock::acquire(guarded, 60s);
    g_flock = {};
    g_beforeFstat = {};
    g_rename = {};
    EXPECT_TRUE(moved);
    ASSERT_TRUE(lock) << int(lock.error().kind) << " " << lock.error().error;
    EXPECT_TRUE(bytesOf(QFile::decodeName(lockPath)).startsWith("tarnel-lock 2\n"));
}

// A removal that answers success and leaves the file (a faulty mount) leaves
// this process's own lock or `.break`, naming it: never another's, it is
// taken over at once, and one that stays after removals of it in a row is
// waited for as one that cannot be removed, by its own name. So with links,
// the rename or the lock made in place.
TEST(LockCalls, ThisProcesssOwnLeftoverIsTakenOverAndOneThatStaysIsNamed)
{
    for (const int made : {0, 1, 2}) {
        SCOPED_TRACE(made == 0 ? "links" : made == 1 ? "renamed" : "made in place");
        const Answering links(
            [made](const char *from, const char *to) { return made == 0 ? realLink(from, to) : answer(EPERM); });
        g_rename = made == 2 ? Call(noRename) : Call();
        TreeBuilder tree;
        tree.folder(QStringLiteral("data"));
        const QString guarded = tree.path(QStringLiteral("data/history.json"));
        const QByteArray lockPath = QFile::encodeName(guarded + QStringLiteral(".lock"));
        const QByteArray breakPath = lockPath + ".break";

        // The holder's own removal, once.
        Held holder = heldLock(guarded);
        ASSERT_TRUE(*holder);
        g_unlink = [&](const char *path) { return path == lockPath ? -1 : 0; };
        holder.reset();
        g_unlink = {};
        ASSERT_TRUE(QFileInfo::exists(QFile::decodeName(lockPath)));
        {
            const auto later = CreationLock::acquire(guarded, brief);
            ASSERT_TRUE(later) << int(later.error().kind) << " of " << later.error().holder.process;
        }
        EXPECT_EQ(entriesIn(tree.path(QStringLiteral("data"))), QStringList());

        // A taker's `.break`, and the gone lock, each once.
        tree.file(QStringLiteral("data/history.json.lock"), goneHolder());
        int lockRemovals = 0;
        int breakRemovals = 0;
        g_unlink = [&](const char *path) {
            return (path == lockPath && ++lockRemovals == 1) || (path == breakPath && ++breakRemovals == 1) ? -1 : 0;
        };
        {
            const auto lock = CreationLock::acquire(guarded, brief);
            ASSERT_TRUE(lock) << int(lock.error().kind) << " " << lock.error().file.toStdString();
            EXPECT_GT(breakRemovals, 1);
        }
        g_unlink = {};
        EXPECT_EQ(entriesIn(tree.path(QStringLiteral("data"))), QStringList());

        // The holder's own removal, every time.
        holder = heldLock(guarded);
        ASSERT_TRUE(*holder);
        g_unlink = [&](const char *path) { return path == lockPath ? -1 : 0; };
        holder.reset();
        const auto staying = CreationLock::acquire(guarded, brief);
        g_unlink = {};
        ASSERT_FALSE(staying);
        EXPECT_EQ(staying.error().kind, Kind::cannotRemove);
        EXPECT_EQ(staying.error().error, EEXIST);
        EXPECT_EQ(staying.error().file, QFile::decodeName(lockPath));
        ASSERT_TRUE(QFile::remove(QFile::decodeName(lockPath)));
    }
    g_rename = {};
}

// Where the lock is made in place (no links, no rename that refuses to
// replace), another's look may hold the new file's flock: the maker waits
// for it only within its patience, and soon after its stop.
TEST(LockCalls, AMakerInPlaceWaitsForALookersFlockOnlyWithinPatienceAndStop)
{
    const Answering noLinks([](const char *, const char *) { return answer(EPERM); });
    g_rename = noRename;
    for (const bool stopped : {false, true}) {
        SCOPED_TRACE(stopped ? "stopped" : "with patience");
        TreeBuilder tree;
        tree.folder(QStringLiteral("data"));
        const QString guarded = tree.path(QStringLiteral("data/history.json"));
        const QByteArray lockPath = QFile::encodeName(guarded + QStringLiteral(".lock"));
        std::atomic<int> looker{-1};
        g_flock = [&](int fd) -> std::optional<int> {
            if (looker < 0 && !readOnly(fd) && pathOf(fd) == lockPath) {
                const int look = ::open(lockPath.constData(), O_RDONLY | O_CLOEXEC);
                (void)real<int (*)(int, int)>("flock")(look, LOCK_EX | LOCK_NB);
                looker = look;
            }
            return std::nullopt;
        };
        CancellationToken stop;
        if (stopped)
            stop.cancel();
        std::promise<Result<CreationLock, LockFailure>> made;
        std::future<Result<CreationLock, LockFailure>> result = made.get_future();
        std::thread maker([&] { made.set_value(CreationLock::acquire(guarded, stopped ? 60s : brief, stop)); });
        const bool ended = result.wait_for(10s) == std::future_status::ready;
        EXPECT_TRUE(ended) << "the maker waits for the looker's flock without a limit";
        ::close(looker.exchange(-1));
        maker.join();
        g_flock = {};
        const auto lock = result.get();
        ASSERT_FALSE(lock);
        EXPECT_EQ(lock.error().kind, stopped ? Kind::cancelled : Kind::heldUpByALook);
        EXPECT_EQ(entriesIn(tree.path(QStringLiteral("data"))), QStringList()) << "its own name removed";
    }
    g_rename = {};
}

// The application quits while the history's recording waits for its lock:
// whatever the lock meets that makes it wait, the store closes within a
// second although its patience is far longer.
TEST(LockCalls, AHistoryStoreClosesWithinASecondWhateverItsLockWaitsFor)
{
    enum class Met {
        liveHolder,
        unopenable,
        unreadable,
        unremovable,
        openNotFound,
        fstatNotFound,
        heldBreak,
        lookedAt
    };
    const struct {
        const char *what;
        Met met;
        int error = 0;
    } cases[] = {
        {"a live holder's lock", Met::liveHolder},
        {"a lock that cannot be opened", Met::unopenable, EIO},
        {"a lock that cannot be read", Met::unreadable, EIO},
        {"a gone lock that cannot be removed (EIO)", Met::unremovable, EIO},
        {"a gone lock that cannot be removed (EPERM)", Met::unremovable, EPERM},
        {"a gone lock that cannot be removed (EBUSY)", Met::unremovable, EBUSY},
        {"a lock found by lstat whose open answers ENOENT", Met::openNotFound, ENOENT},
        {"a lock found by lstat whose fstat answers ENOENT", Met::fstatNotFound, ENOENT},
        {"a gone lock behind a held .break", Met::heldBreak},
        {"a lock made in place whose flock another's look holds", Met::lookedAt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TreeBuilder tree;
        tree.folder(QStringLiteral("data"));
        const QString guarded = tree.path(QStringLiteral("data/scan-history.json"));
        const QByteArray lockPath = QFile::encodeName(guarded + QStringLiteral(".lock"));
        const QByteArray breakPath = lockPath + ".break";
        Held holder;
        int breakHolder = -1;
        switch (c.met) {
        case Met::liveHolder:
            holder = heldLock(guarded);
            ASSERT_TRUE(*holder);
            break;
        case Met::unremovable:
        case Met::heldBreak:
            tree.file(QStringLiteral("data/scan-history.json.lock"), goneHolder());
            break;
        default:
            tree.file(QStringLiteral("data/scan-history.json.lock"), liveHolder());
        }
        ASSERT_TRUE(c.met == Met::liveHolder || ageBy(QFile::decodeName(lockPath), 60));
        if (c.met == Met::heldBreak) {
            breakHolder = ::open(breakPath.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            ASSERT_EQ(real<int (*)(int, int)>("flock")(breakHolder, LOCK_EX | LOCK_NB), 0);
        }
        // Each look at the lock, or each try of the new lock's flock, met.
        std::atomic<bool> faulting{true};
        std::atomic<int> looks{0};
        const auto faulted = [&](Met met, const QByteArray &path) {
            return faulting && c.met == met && path == lockPath ? c.error : 0;
        };
        g_lookAnswer = [&](const char *path, struct stat *, bool) {
            if (path == lockPath)
                ++looks;
        };
        g_open = [&](const char *path) { return faulted(Met::unopenable, path) | faulted(Met::openNotFound, path); };
        g_pread = [&](int fd) { return faulted(Met::unreadable, pathOf(fd)); };
        g_beforeFstat = [&](int fd) { return readOnly(fd) ? faulted(Met::fstatNotFound, pathOf(fd)) : 0; };
        g_unlink = [&](const char *path) { return faulted(Met::unremovable, path); };
        g_flock = [&](int fd) -> std::optional<int> {
            if (c.met != Met::lookedAt || readOnly(fd) || pathOf(fd) != lockPath)
                return std::nullopt;
            ++looks;
            return faulting ? std::optional<int>(EWOULDBLOCK) : std::nullopt;
        };
        if (c.met == Met::lookedAt) {
            ASSERT_TRUE(QFile::remove(QFile::decodeName(lockPath)));
            g_link = [](const char *, const char *) { return answer(EPERM); };
            g_rename = noRename;
        }

        auto store = std::make_unique<ScanHistoryStore>(guarded, platform::posixFileSystem(),
                                                        ScanHistoryStore::defaultFileByteLimit, 10min);
        ScanHistoryRecord recorded;
        recorded.id = QUuid::createUuid();
        recorded.configurationFingerprint = QStringLiteral("A");
        const QFuture<Result<ScanHistoryMatch>> recording = store->recordScan(recorded);
        EXPECT_TRUE(QTest::qWaitFor([&] { return looks >= 3 || recording.isFinished(); }, 10'000));
        ASSERT_FALSE(recording.isFinished()) << "waits for the lock";

        std::atomic<qint64> closingMs{-1};
        std::unique_ptr<QThread> quitting(QThread::create([&] {
            QElapsedTimer closing;
            closing.start();
            store.reset();
            closingMs = closing.elapsed();
        }));
        quitting->start();
        // Far past the bound, so that a store that would wait out its
        // patience fails the test rather than holds it.
        if (!QTest::qWaitFor([&] { return quitting->isFinished(); }, 10'000)) {
            faulting = false;
            holder.reset();
            ::close(std::exchange(breakHolder, -1));
            // One that names this live process is waited for too.
            if (c.met != Met::liveHolder && c.met != Met::lookedAt)
                ::unlink(lockPath.constData());
        }
        quitting->wait();
        EXPECT_GE(closingMs, 0);
        EXPECT_LT(closingMs, 1000) << "the store waited for its lock while it closed";
        ASSERT_TRUE(recording.isFinished());
        g_lookAnswer = {};
        g_open = {};
        g_pread = {};
        g_beforeFstat = {};
        g_unlink = {};
        g_flock = {};
        g_link = {};
        g_rename = {};
        if (breakHolder >= 0)
            ::close(breakHolder);
        EXPECT_FALSE(QFileInfo::exists(guarded)) << "nothing recorded without the lock";
    }
}
