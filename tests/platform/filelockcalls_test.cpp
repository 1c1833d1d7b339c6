// The one-instance lock when the system's own calls answer what a network
// file system, a changed mode or a signal can make them answer: this test
// program defines open (open64 for Qt's files) and flock, so the platform layer's calls come here
// first and a test answers for them. Every other call goes straight to the C
// library, and the lock reads what the call itself answered.

#include "platform/locks/filelock.h"
#include "support/treebuilder.h"
#include "support/waituntil.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdarg>
#include <functional>
#include <optional>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tarnel;
using namespace tarnel::platform;
using tarnel::testing::TreeBuilder;
using RefusalKind = FileLockRefusal::Kind;

namespace {

// Answers for open while set: an error for the path and flags, or 0 to let
// the call run.
std::function<int(const char *path, int flags)> g_open;
// Answers for flock while set: nothing lets the call run, an error refuses.
std::function<std::optional<int>(int fd)> g_flock;

template <typename Function>
Function real(const char *name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

int answer(int error)
{
    errno = error;
    return -1;
}

// Sets the calls' answers for one scope.
struct Answering {
    Answering(std::function<int(const char *, int)> open, std::function<std::optional<int>(int)> flock)
    {
        g_open = std::move(open);
        g_flock = std::move(flock);
    }
    ~Answering()
    {
        g_open = {};
        g_flock = {};
    }
    Answering(const Answering &) = delete;
    Answering &operator=(const Answering &) = delete;
};

// What a mode of 000 (or another user's 0600) makes open answer: every open
// for the file's contents is refused, and one for its place (O_PATH), which
// asks nothing of its mode, is not.
std::function<int(const char *, int)> contentsRefused(const QString &lockPath, int error)
{
    return [path = QFile::encodeName(lockPath), error](const char *opened, int flags) {
        return path == opened && (flags & O_PATH) == 0 ? error : 0;
    };
}

} // namespace

extern "C" {

int flock(int fd, int operation) noexcept
{
    if (const std::optional<int> answered = g_flock ? g_flock(fd) : std::nullopt)
        return *answered == 0 ? 0 : answer(*answered);
    return real<int (*)(int, int)>("flock")(fd, operation);
}

int open(const char *path, int flags, ...)
{
    va_list rest;
    va_start(rest, flags);
    const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) != 0 ? mode_t(va_arg(rest, int)) : 0;
    va_end(rest);
    if (const int error = g_open ? g_open(path, flags) : 0)
        return answer(error);
    return real<int (*)(const char *, int, ...)>("open")(path, flags, mode);
}

// Qt's files (the kernel's list of locks is read through one) open here.
int open64(const char *path, int flags, ...)
{
    va_list rest;
    va_start(rest, flags);
    const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) != 0 ? mode_t(va_arg(rest, int)) : 0;
    va_end(rest);
    if (const int error = g_open ? g_open(path, flags) : 0)
        return answer(error);
    return real<int (*)(const char *, int, ...)>("open64")(path, flags, mode);
}

} // extern "C"

// Only another process's lock refuses with EWOULDBLOCK: a file system that
// keeps no locks (ENOLCK, as NFS without its lock service) or locks no file
// (EINVAL) is said as it is, never taken for a holder; a signal during the
// call is no answer, and the lock is tried again.
TEST(FileLockCalls, OnlyEWouldBlockIsAHolderAndEveryOtherRefusalSaysItsError)
{
    TreeBuilder tree;
    const QString lockPath = tree.path(QStringLiteral("instance.lock"));
    const struct {
        int refusal;
        FileLockRefusal found;
    } cases[] = {
        {EWOULDBLOCK, {RefusalKind::held, 0, {}, 0, std::nullopt}},
        {ENOLCK, {RefusalKind::cannotLock, ENOLCK, {}, 0, std::nullopt}},
        {EINVAL, {RefusalKind::cannotLock, EINVAL, {}, 0, std::nullopt}},
        {EIO, {RefusalKind::cannotLock, EIO, {}, 0, std::nullopt}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.refusal);
        const Answering refused({}, [&c](int) { return std::optional(c.refusal); });
        const auto taken = FileLock::acquire(lockPath);
        ASSERT_FALSE(taken);
        EXPECT_EQ(taken.error(), c.found);
        EXPECT_TRUE(QFileInfo(lockPath).isFile()) << "the lock file stays";
    }

    int interrupted = 0;
    const Answering once({}, [&interrupted](int) { return ++interrupted == 1 ? std::optional(EINTR) : std::nullopt; });
    const auto taken = FileLock::acquire(lockPath);
    EXPECT_TRUE(taken) << int(taken.error().kind) << ' ' << taken.error().error;
    EXPECT_EQ(interrupted, 2) << "tried again after the signal";
}

// A lock file whose contents cannot be opened (its mode changed to 000 while
// a Tarnel runs) may still be held by the process that opened it before:
// the kernel's list, read through the file's place, names that process, and
// only where it names none is the file said to be free. A file that is not
// there is one its folder did not take; a link is named as one.
TEST(FileLockCalls, ALockFileThatCannotBeOpenedIsLookedUpInTheKernelsList)
{
    TreeBuilder tree;
    const QString lockPath = tree.path(QStringLiteral("instance.lock"));
    tree.file(QStringLiteral("instance.lock"));

    for (const int refusal : {EACCES, EPERM, ELOOP}) {
        SCOPED_TRACE(refusal);
        const Answering unopenable(contentsRefused(lockPath, refusal), {});
        const auto taken = FileLock::acquire(lockPath);
        ASSERT_FALSE(taken);
        EXPECT_EQ(taken.error().kind, RefusalKind::cannotOpen);
        EXPECT_EQ(taken.error().error, refusal);
#if defined(Q_OS_LINUX)
        EXPECT_EQ(taken.error().holders, QList<qint64>{}) << "looked up, and held by no one";
#endif
    }

    const QString flockTool = QStandardPaths::findExecutable(QStringLiteral("flock"));
    if (!flockTool.isEmpty()) {
        QProcess holder;
        holder.start(flockTool, {QStringLiteral("--exclusive"), QStringLiteral("--no-fork"), lockPath,
                                 QStringLiteral("sleep"), QStringLiteral("60")});
        ASSERT_TRUE(holder.waitForStarted());
        ASSERT_TRUE(tarnel::testing::waitUntil([&] { return !FileLock::acquire(lockPath); }));
        {
            const Answering unopenable(contentsRefused(lockPath, EACCES), {});
            const auto taken = FileLock::acquire(lockPath);
            ASSERT_FALSE(taken);
            EXPECT_EQ(taken.error().kind, RefusalKind::cannotOpen);
#if defined(Q_OS_LINUX)
            EXPECT_EQ(taken.error().holders, QList<qint64>{holder.processId()});
#endif
        }
        holder.kill();
        holder.waitForFinished(30'000);
    }

    // The kernel's list cannot be read, or the file's place cannot be
    // looked up in it: no one is said to hold the file, nor said not to.
    {
        const Answering noPlace(
            [lock = QFile::encodeName(lockPath)](const char *opened, int) { return lock == opened ? EACCES : 0; }, {});
        const auto taken = FileLock::acquire(lockPath);
        ASSERT_FALSE(taken);
        EXPECT_EQ(taken.error().kind, RefusalKind::cannotOpen);
        EXPECT_EQ(taken.error().holders, std::nullopt);
    }
    {
        const Answering noList(
            [lock = QFile::encodeName(lockPath)](const char *opened, int flags) {
                if (qstrcmp(opened, "/proc/locks") == 0)
                    return EACCES;
                return lock == opened && (flags & O_PATH) == 0 ? EACCES : 0;
            },
            {});
        const auto taken = FileLock::acquire(lockPath);
        ASSERT_FALSE(taken);
        EXPECT_EQ(taken.error().kind, RefusalKind::cannotOpen);
        EXPECT_EQ(taken.error().holders, std::nullopt);
    }

    // Nothing there, and its folder gone between its making and the open.
    const QString inGoneFolder = tree.path(QStringLiteral("gone/instance.lock"));
    const auto missing = FileLock::acquire(inGoneFolder);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), (FileLockRefusal{RefusalKind::cannotMake, ENOENT, {}, 0, std::nullopt}));

    // A link, which the open refuses with ELOOP, is named as one and
    // followed nowhere.
    tree.symlink(QStringLiteral("link.lock"), tree.path(QStringLiteral("elsewhere")));
    const auto link = FileLock::acquire(tree.path(QStringLiteral("link.lock")));
    ASSERT_FALSE(link);
    EXPECT_EQ(link.error().kind, RefusalKind::link);
    EXPECT_FALSE(QFileInfo::exists(tree.path(QStringLiteral("elsewhere"))));
}

// Another user's lock file is tried with a lock of this process's own: where
// the file system refuses the trial, whether someone holds it is not known,
// and nobody is said not to.
TEST(FileLockCalls, AnotherUsersLockWhoseTrialTheFileSystemRefusesIsNotSaidToBeFree)
{
    TreeBuilder tree;
    const QString lockPath = tree.path(QStringLiteral("instance.lock"));
    tree.file(QStringLiteral("instance.lock"));
    if (::chown(QFile::encodeName(lockPath).constData(), 54321, 54321) != 0)
        GTEST_SKIP() << "only root stages another user's file";
    {
        const auto taken = FileLock::acquire(lockPath);
        ASSERT_FALSE(taken);
        EXPECT_EQ(taken.error().kind, RefusalKind::anotherUsersFile);
        EXPECT_EQ(taken.error().holders, QList<qint64>{}) << "tried, and held by no one";
    }
    for (const int refusal : {ENOLCK, EINVAL}) {
        SCOPED_TRACE(refusal);
        const Answering refused({}, [refusal](int) { return std::optional(refusal); });
        const auto taken = FileLock::acquire(lockPath);
        ASSERT_FALSE(taken);
        EXPECT_EQ(taken.error().kind, RefusalKind::anotherUsersFile);
        EXPECT_EQ(taken.error().holders, std::nullopt);
    }
    const Answering held({}, [](int) { return std::optional(EWOULDBLOCK); });
    const auto taken = FileLock::acquire(lockPath);
    ASSERT_FALSE(taken);
    EXPECT_EQ(taken.error().kind, RefusalKind::held);
}
