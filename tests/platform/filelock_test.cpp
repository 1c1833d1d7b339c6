#include "platform/locks/filelock.h"

#include "support/otheruser.h"
#include "support/scratchmount.h"
#include "support/treebuilder.h"
#include "support/waituntil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tarnel;
using namespace tarnel::platform;
using tarnel::testing::TreeBuilder;
using RefusalKind = FileLockRefusal::Kind;
using TakenLock = Result<FileLock, FileLockRefusal>;

TEST(FileLock, ASecondHolderIsRefusedAtOnceUntilTheFirstLetsGo)
{
    TreeBuilder tree;
    const QString path = tree.path(QStringLiteral("store.json.lock"));
    std::optional<TakenLock> first(FileLock::acquire(path));
    ASSERT_TRUE(*first) << int(first->error().kind);
    EXPECT_TRUE(QFileInfo(path).isFile()) << "made when missing";

    // A lock of its own open file, as another process's would be.
    const TakenLock refused = FileLock::acquire(path);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, RefusalKind::held);

    first.reset();
    const TakenLock second = FileLock::acquire(path);
    EXPECT_TRUE(second) << "taken once the first is released";
    EXPECT_TRUE(QFileInfo(path).isFile()) << "never removed";
}

// The kernel's list of holders names the process that holds the lock, and
// no process once it is gone: a lock file's words about its holder are
// checked against it.
TEST(FileLock, AKilledHolderLeavesNothingLockedAndTheKernelNamesOnlyALiveHolder)
{
    const QString flockTool = QStandardPaths::findExecutable(QStringLiteral("flock"));
    if (flockTool.isEmpty())
        GTEST_SKIP() << "no flock tool to hold the lock in another process";
    TreeBuilder tree;
    const QString path = tree.path(QStringLiteral("store.json.lock"));
    tree.file(QStringLiteral("other.lock"));
    EXPECT_EQ(flockHolders(path).value_or(QList<qint64>{}), QList<qint64>{}) << "nothing there";
    QProcess holder;
    // Without a fork the lock is held by the process that is killed.
    holder.start(flockTool, {QStringLiteral("--exclusive"), QStringLiteral("--no-fork"), path, QStringLiteral("sleep"),
                             QStringLiteral("60")});
    ASSERT_TRUE(holder.waitForStarted());
    ASSERT_TRUE(tarnel::testing::waitUntil([&] { return !FileLock::acquire(path); }))
        << "the other process never took the lock";
    const TakenLock refused = FileLock::acquire(path);
    ASSERT_FALSE(refused) << "held by the other process";
    EXPECT_EQ(refused.error().kind, RefusalKind::held);
    const TakenLock other = FileLock::acquire(tree.path(QStringLiteral("other.lock")));
    ASSERT_TRUE(other);
#if defined(Q_OS_LINUX)
    // A process waiting for the lock is listed too, and holds nothing.
    QProcess waiter;
    waiter.start(flockTool, {QStringLiteral("--exclusive"), QStringLiteral("--no-fork"), path, QStringLiteral("true")});
    ASSERT_TRUE(waiter.waitForStarted());
    const QByteArray waiting = "-> FLOCK  ADVISORY  WRITE " + QByteArray::number(waiter.processId()) + ' ';
    const auto kernelLocks = [] {
        QFile locks(QStringLiteral("/proc/locks"));
        return locks.open(QIODevice::ReadOnly) ? locks.readAll() : QByteArray();
    };
    ASSERT_TRUE(tarnel::testing::waitUntil([&] { return kernelLocks().contains(waiting); }))
        << "the waiter never waited";
    EXPECT_EQ(flockHolders(path), QList<qint64>{holder.processId()});
    EXPECT_EQ(flockHolders(tree.path(QStringLiteral("other.lock"))), QList<qint64>{qint64(::getpid())});
    waiter.kill();
    waiter.waitForFinished(5000);
#else
    EXPECT_EQ(flockHolders(path), std::nullopt) << "no list of holders to read";
#endif

    holder.kill();
    ASSERT_TRUE(holder.waitForFinished(5000));
    const TakenLock taken = FileLock::acquire(path);
    EXPECT_TRUE(taken) << int(taken.error().kind);
#if defined(Q_OS_LINUX)
    EXPECT_EQ(flockHolders(path), QList<qint64>{qint64(::getpid())});
#endif
}

TEST(FileLock, ALinkInPlaceOfTheLockFileIsRefusedAndCreatesNothing)
{
    TreeBuilder tree;
    tree.symlink(QStringLiteral("store.json.lock"), tree.path(QStringLiteral("elsewhere")));
    const TakenLock refused = FileLock::acquire(tree.path(QStringLiteral("store.json.lock")));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), (FileLockRefusal{RefusalKind::link, 0, {}, 0, std::nullopt}));
    EXPECT_FALSE(QFileInfo::exists(tree.path(QStringLiteral("elsewhere"))));
}

// Only a regular file of this user is locked, and nothing at the path can
// keep acquire waiting: a FIFO would hold a plain open until a writer came.
TEST(FileLock, WhatIsNotARegularFileOfThisUserIsRefusedWithoutWaiting)
{
    TreeBuilder tree;
    const QString path = tree.path(QStringLiteral("store.json.lock"));
    const QByteArray bytes = QFile::encodeName(path);
    struct Case {
        const char *what;
        std::function<bool()> stage;
        FileLockRefusal found;
    };
    const Case cases[] = {
        {"a FIFO",
         [&] { return ::mkfifo(bytes.constData(), 0600) == 0; },
         {RefusalKind::notARegularFile, 0, {}, 0, std::nullopt}},
        {"a socket",
         [&] {
             tree.socket(QStringLiteral("store.json.lock"));
             return true;
         },
         {RefusalKind::notARegularFile, 0, {}, 0, std::nullopt}},
        {"a folder",
         [&] { return ::mkdir(bytes.constData(), 0700) == 0; },
         {RefusalKind::folder, 0, {}, 0, std::nullopt}},
        {"another user's file, of a user the system names no one",
         [&] {
             tree.file(QStringLiteral("store.json.lock"));
             return ::chown(bytes.constData(), 54321, 54321) == 0; // only root can stage it
         },
         {RefusalKind::anotherUsersFile, 0, {}, 54321, QList<qint64>{}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ::unlink(bytes.constData());
        ::rmdir(bytes.constData());
        if (!c.stage())
            continue;
        std::optional<TakenLock> taken;
        QThread *taking = QThread::create([&] { taken.emplace(FileLock::acquire(path)); });
        taking->start();
        if (!taking->wait(10'000)) {
            ADD_FAILURE() << "acquire waits on what stands at the path";
            // What frees an open stuck on the FIFO.
            const int writer = ::open(bytes.constData(), O_WRONLY | O_NONBLOCK);
            taking->wait();
            ::close(writer);
        }
        delete taking;
        ASSERT_TRUE(taken);
        ASSERT_FALSE(*taken);
        EXPECT_EQ(taken->error(), c.found);
    }
}

// A lock file that is not there yet and that its folder cannot take: the
// folder's own refusal is the answer, never what a second try to open the
// missing file for reading says (No such file or directory).
TEST(FileLock, AMissingLockFileThatItsFolderCannotTakeFailsWithTheFoldersReason)
{
    // The kind and the error; the owner only where it is another user's.
    using Answer = std::pair<RefusalKind, int>;
    int staged = 0;
    const auto expectFolderRefused = [&staged](const Answer &answer, int code, const QString &lockPath) {
        ++staged;
        EXPECT_EQ(answer, Answer(RefusalKind::cannotMake, code)) << fileErrorText(answer.second).toStdString();
        EXPECT_FALSE(QFileInfo::exists(lockPath));
    };

    {
        SCOPED_TRACE("a folder this user may not write in");
        // Root writes wherever a mode says no: the lock is taken by a
        // process of a user whom the mode binds.
        std::optional<tarnel::testing::OtherUser> user;
        TreeBuilder tree;
        tree.folder(QStringLiteral("data"));
        const bool asRoot = ::geteuid() == 0;
        if (asRoot) {
            user = tarnel::testing::otherUser();
            if (user) {
                ASSERT_EQ(::chmod(QFile::encodeName(tree.root()).constData(), 0755), 0);
                ASSERT_TRUE(tarnel::testing::giveTo(tree.root(), *user));
            }
        }
        if (!asRoot || user) {
            const auto acquireInChild = [&user](const QString &lockPath) {
                QProcess child;
                if (user)
                    tarnel::testing::runAs(child, *user);
                child.start(QString::fromUtf8(TARNEL_PLATFORM_CHILD), {QStringLiteral("acquire-lock"), lockPath});
                EXPECT_TRUE(child.waitForFinished(30'000));
                const QByteArray line = child.readAllStandardOutput().trimmed();
                EXPECT_TRUE(line.startsWith("failed ")) << line.toStdString();
                const QList<QByteArray> fields = line.split(' ');
                return fields.size() == 3 ? Answer(RefusalKind(fields.at(1).toInt()), fields.at(2).toInt()) : Answer();
            };
            if (user) {
                // Not the folder's refusal: a file root left there, which the
                // user can only read, is found by the read-only second try.
                tree.file(QStringLiteral("data/root.lock"));
                ASSERT_EQ(::chown(QFile::encodeName(tree.path(QStringLiteral("data/root.lock"))).constData(), 0, 0), 0);
                const Answer rootsFile = acquireInChild(tree.path(QStringLiteral("data/root.lock")));
                EXPECT_EQ(rootsFile, Answer(RefusalKind::anotherUsersFile, 0));
            }
            ASSERT_EQ(::chmod(QFile::encodeName(tree.path(QStringLiteral("data"))).constData(), 0555), 0);
            const QString lockPath = tree.path(QStringLiteral("data/store.json.lock"));
            expectFolderRefused(acquireInChild(lockPath), EACCES, lockPath);
        }
    }

    const auto takeIn = [](const QString &lockPath) {
        const TakenLock taken = FileLock::acquire(lockPath);
        return taken ? Answer() : Answer(taken.error().kind, taken.error().error);
    };
    {
        SCOPED_TRACE("a folder on a file system mounted read-only");
        TreeBuilder tree;
        tree.folder(QStringLiteral("mount"));
        if (const auto mount = tarnel::testing::ScratchMount::over(tree.path(QStringLiteral("mount")))) {
            ASSERT_TRUE(QDir().mkdir(tree.path(QStringLiteral("mount/data"))));
            tree.file(QStringLiteral("mount/data/kept.lock"));
            ASSERT_TRUE(mount->makeReadOnly());
            // A lock file already there cannot be opened for writing either:
            // that is said of the file.
            EXPECT_EQ(takeIn(tree.path(QStringLiteral("mount/data/kept.lock"))),
                      Answer(RefusalKind::cannotOpen, EROFS));
            const QString lockPath = tree.path(QStringLiteral("mount/data/store.json.lock"));
            expectFolderRefused(takeIn(lockPath), EROFS, lockPath);
        }
    }
    {
        SCOPED_TRACE("a folder on a file system with room for no more files");
        TreeBuilder tree;
        tree.folder(QStringLiteral("mount"));
        if (const auto mount = tarnel::testing::ScratchMount::over(tree.path(QStringLiteral("mount")))) {
            ASSERT_TRUE(mount->fill());
            const QString lockPath = tree.path(QStringLiteral("mount/store.json.lock"));
            expectFolderRefused(takeIn(lockPath), ENOSPC, lockPath);
        }
    }
    if (staged == 0)
        GTEST_SKIP() << "no state could be staged: no second user to be bound by a mode, and no mount";
}

// The holder's words go into the lock file, and any reader gets them without
// blocking, whatever stands there.
TEST(FileLock, AHolderWritesItsContentsAndReadersNeverBlock)
{
    TreeBuilder tree;
    const QString path = tree.path(QStringLiteral("instance.lock"));
    TakenLock held = FileLock::acquire(path);
    ASSERT_TRUE(held);
    ASSERT_TRUE(held->writeContents("123456789\n"));
    ASSERT_TRUE(held->writeContents("42\n"));
    EXPECT_EQ(lockFileContents(path), QByteArray("42\n")) << "replaced whole";

    // A lock file that is also another of the user's files keeps its bytes.
    tree.file(QStringLiteral("notes.txt"), QByteArray("mine\n"));
    tree.hardLink(QStringLiteral("linked.lock"), QStringLiteral("notes.txt"));
    TakenLock linked = FileLock::acquire(tree.path(QStringLiteral("linked.lock")));
    ASSERT_TRUE(linked);
    const FileResult<void> refused = linked->writeContents("42\n");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, EMLINK);
    EXPECT_EQ(lockFileContents(tree.path(QStringLiteral("notes.txt"))), QByteArray("mine\n"));

    const QString fifo = tree.path(QStringLiteral("fifo.lock"));
    const QByteArray fifoBytes = QFile::encodeName(fifo);
    ASSERT_EQ(::mkfifo(fifoBytes.constData(), 0600), 0);
    std::optional<QByteArray> fromFifo;
    QThread *reading = QThread::create([&] { fromFifo = lockFileContents(fifo); });
    reading->start();
    if (!reading->wait(10'000)) {
        ADD_FAILURE() << "the reader waits on the FIFO";
        // What frees an open stuck on the FIFO.
        const int writer = ::open(fifoBytes.constData(), O_WRONLY | O_NONBLOCK);
        reading->wait();
        ::close(writer);
    }
    delete reading;
    EXPECT_EQ(fromFifo, QByteArray());
    EXPECT_EQ(lockFileContents(tree.path(QStringLiteral("missing.lock"))), QByteArray());
}

// The kernel lists a flock with the device of the file's file system, which
// stat does not always give: a file on a btrfs subvolume is stat'ed with the
// subvolume's own anonymous device, and only its mount's line in mountinfo
// ties the two. Other files, waiters, shared and POSIX locks and holders
// this process cannot see are never the file's holders.
TEST(FileLock, TheKernelsListIsMatchedToTheFileThroughItsMountAsWellAsItsDevice)
{
    // "/" and "/home" are subvolumes of one btrfs (0:30); a tmpfs (0:52) is
    // mounted below "/home", so its line names mount 45 as its parent.
    const QByteArray mountInfo = "23 1 0:30 /@ / rw,relatime shared:1 - btrfs /dev/vda2 rw,subvol=/@\n"
                                 "61 45 0:52 / /home/ana/mnt rw,relatime shared:31 - tmpfs tmpfs rw\n"
                                 "45 23 0:30 /@home /home rw,relatime shared:30 - btrfs /dev/vda2 rw,subvol=/@home\n"
                                 "70 23 259:2 / /srv rw,relatime shared:40 - ext4 /dev/nvme0n1p2 rw\n";
    const QByteArray locks = "1: FLOCK  ADVISORY  WRITE 4242 00:1e:262 0 EOF\n"
                             "1: -> FLOCK  ADVISORY  WRITE 4343 00:1e:262 0 EOF\n"
                             "2: FLOCK  ADVISORY  WRITE 4444 00:34:262 0 EOF\n"
                             "3: FLOCK  ADVISORY  WRITE 0 00:1e:262 0 EOF\n"
                             "4: POSIX  ADVISORY  WRITE 4545 00:1e:262 0 EOF\n"
                             "5: FLOCK  ADVISORY  WRITE 4646 00:1e:263 0 EOF\n"
                             "6: FLOCK  ADVISORY  READ  4747 00:1e:262 0 EOF\n"
                             "7: FLOCK  ADVISORY  WRITE 4848 103:02:262 0 EOF\n";
    const struct {
        const char *what;
        KernelFile file;
        QList<qint64> holders;
    } cases[] = {
        {"a file on a btrfs subvolume, stat'ed with the device 0:57", {0, 57, 262, "45"}, {4242}},
        {"a file whose stat gives its list's device", {259, 2, 262, "70"}, {4848}},
        {"a file of the tmpfs, the same inode on another device", {0, 52, 262, "61"}, {4444}},
        {"a file of a mount mountinfo does not show", {0, 57, 262, "99"}, {}},
        {"a file whose mount is unknown", {0, 57, 262, ""}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(flockHoldersListed(locks, mountInfo, c.file), c.holders);
    }
}
