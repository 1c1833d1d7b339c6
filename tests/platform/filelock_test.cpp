#include "platform/filelock.h"

#include "support/treebuilder.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>

using namespace tarnel;
using namespace tarnel::platform;
using namespace std::chrono_literals;
using tarnel::testing::TreeBuilder;

TEST(FileLock, ASecondHolderWaitsUntilTheFirstLetsGo)
{
    TreeBuilder tree;
    const QString path = tree.path(QStringLiteral("store.json.lock"));
    std::optional<FileResult<FileLock>> first(FileLock::acquire(path));
    ASSERT_TRUE(*first) << first->error().description.toStdString();
    EXPECT_TRUE(QFileInfo(path).isFile()) << "made when missing";

    // A lock of its own open file, as another process's would be.
    const FileResult<FileLock> refused = FileLock::acquire(path, 50ms);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, EWOULDBLOCK);

    QThread *releaser = QThread::create([&first] {
        QThread::msleep(100);
        first.reset();
    });
    releaser->start();
    QElapsedTimer waited;
    waited.start();
    const FileResult<FileLock> second = FileLock::acquire(path, 10s);
    EXPECT_TRUE(second) << "taken once the first is released";
    EXPECT_LT(waited.elapsed(), 5000);
    releaser->wait();
    delete releaser;
    EXPECT_TRUE(QFileInfo(path).isFile()) << "never removed";
}

TEST(FileLock, AKilledHolderLeavesNothingLocked)
{
    const QString flockTool = QStandardPaths::findExecutable(QStringLiteral("flock"));
    if (flockTool.isEmpty())
        GTEST_SKIP() << "no flock tool to hold the lock in another process";
    TreeBuilder tree;
    const QString path = tree.path(QStringLiteral("store.json.lock"));
    QProcess holder;
    // Without a fork the lock is held by the process that is killed.
    holder.start(flockTool, {QStringLiteral("--exclusive"), QStringLiteral("--no-fork"), path, QStringLiteral("sleep"),
                             QStringLiteral("60")});
    ASSERT_TRUE(holder.waitForStarted());
    QElapsedTimer waited;
    waited.start();
    while (FileLock::acquire(path, 0ms)) {
        ASSERT_LT(waited.elapsed(), 10'000) << "the other process never took the lock";
        QThread::msleep(10);
    }
    EXPECT_FALSE(FileLock::acquire(path, 100ms)) << "held by the other process";

    holder.kill();
    ASSERT_TRUE(holder.waitForFinished(5000));
    const FileResult<FileLock> taken = FileLock::acquire(path, 5s);
    EXPECT_TRUE(taken) << taken.error().description.toStdString();
}

TEST(FileLock, ALinkInPlaceOfTheLockFileIsRefusedAndCreatesNothing)
{
    TreeBuilder tree;
    tree.symlink(QStringLiteral("store.json.lock"), tree.path(QStringLiteral("elsewhere")));
    const FileResult<FileLock> refused = FileLock::acquire(tree.path(QStringLiteral("store.json.lock")), 0ms);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, ELOOP);
    EXPECT_FALSE(QFileInfo::exists(tree.path(QStringLiteral("elsewhere"))));
}
