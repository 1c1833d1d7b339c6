// The lock that is a file: held by whoever made it, taken over only from a
// holder that is surely gone, and never removing a file it did not make.

#include "platform/creationlock.h"
#include "support/treebuilder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

using namespace tarnel;
using platform::CreationLock;
using tarnel::testing::ageBy;
using tarnel::testing::bytesOf;
using tarnel::testing::entriesIn;
using tarnel::testing::TreeBuilder;

namespace {

constexpr std::chrono::milliseconds brief{150};

QByteArray holder(const QByteArray &host, const QByteArray &boot, qint64 process)
{
    return "tarnel-creation-lock 1\nhost " + host + "\nboot " + boot + "\nprocess " + QByteArray::number(process)
           + "\ntoken 1a2b3c\n";
}

// A process id that surely runs no more: a child's, once it has ended.
qint64 endedProcess()
{
    QProcess child;
    child.start(QStringLiteral("/bin/true"), {});
    EXPECT_TRUE(child.waitForFinished(10'000));
    return child.processId() > 0 ? qint64(child.processId()) : qint64(::getpid()) + 100000;
}

} // namespace

TEST(CreationLock, OneHolderAtATimeAndTheFileGoesWithItsHolder)
{
    TreeBuilder tree;
    tree.folder(QStringLiteral("data"));
    const QString path = tree.path(QStringLiteral("data/history.json.writing"));
    {
        auto first = CreationLock::acquire(path, brief);
        ASSERT_TRUE(first);
        EXPECT_TRUE(bytesOf(path).startsWith("tarnel-creation-lock 1\n"));
        const auto second = CreationLock::acquire(path, brief);
        ASSERT_FALSE(second);
        EXPECT_EQ(second.error().code, EWOULDBLOCK);
        const CancellationToken stop;
        stop.cancel();
        const auto cancelled = CreationLock::acquire(path, std::chrono::seconds(30), stop);
        ASSERT_FALSE(cancelled);
        EXPECT_EQ(cancelled.error().code, ECANCELED);
    }
    EXPECT_EQ(entriesIn(tree.path(QStringLiteral("data"))), QStringList()) << "nothing is left behind";
    EXPECT_TRUE(CreationLock::acquire(path, brief));
}

// Only a holder surely gone is taken over: its process ended on this machine
// in this boot, or its file stood longer than any holder keeps one. Anything
// this lock does not describe, or cannot judge, is waited for and kept.
TEST(CreationLock, AHolderIsTakenOverOnlyWhenItIsSurelyGoneAndNothingElseIsRemoved)
{
    const QByteArray host = QSysInfo::machineHostName().toUtf8();
    const QByteArray boot = QSysInfo::bootUniqueId();
    const qint64 stale = qint64(CreationLock::staleAfter.count()) + 30;
    struct Case {
        const char *name;
        QByteArray contents;
        qint64 age;
        bool takenOver;
    };
    const Case cases[] = {
        {"this machine, its process ended", holder(host, boot, endedProcess()), 0, true},
        {"another machine, left for longer than any holder keeps it", holder("elsewhere", "b00t", 42), stale, true},
        {"this machine, its process still runs", holder(host, boot, qint64(::getpid())), 0, false},
        {"another machine, a moment ago", holder("elsewhere", "b00t", 42), 0, false},
        {"this machine in an earlier boot, a moment ago", holder(host, "earlier", endedProcess()), 0, false},
        {"a file of the user's by that name, old", QByteArray("my notes"), 10 * stale, false},
        {"a holder's description without its token", QByteArray("tarnel-creation-lock 1\nhost x\n"), 10 * stale, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TreeBuilder tree;
        tree.file(QStringLiteral("data/history.json.writing"), c.contents);
        const QString path = tree.path(QStringLiteral("data/history.json.writing"));
        if (c.age > 0) {
            ASSERT_TRUE(ageBy(path, c.age));
        }

        auto lock = CreationLock::acquire(path, brief);

        EXPECT_EQ(bool(lock), c.takenOver);
        if (!lock) {
            EXPECT_EQ(lock.error().code, EWOULDBLOCK);
            EXPECT_EQ(bytesOf(path), c.contents);
            EXPECT_EQ(entriesIn(tree.path(QStringLiteral("data"))),
                      QStringList{QStringLiteral("history.json.writing")});
        } else {
            EXPECT_NE(bytesOf(path), c.contents);
        }
    }
}

TEST(CreationLock, SomethingOtherThanAFileInItsPlaceIsRefusedAndKept)
{
    TreeBuilder tree;
    tree.folder(QStringLiteral("data/held.writing")).file(QStringLiteral("data/target"), QByteArray("kept"));
    const QString link = tree.path(QStringLiteral("data/linked.writing"));
    ASSERT_EQ(::symlink("target", QFile::encodeName(link).constData()), 0);
    for (const QString &path : {tree.path(QStringLiteral("data/held.writing")), link}) {
        SCOPED_TRACE(path.toStdString());
        const auto lock = CreationLock::acquire(path, brief);
        ASSERT_FALSE(lock);
        EXPECT_EQ(lock.error().code, platform::notARegularFile);
    }
    EXPECT_TRUE(QFileInfo(tree.path(QStringLiteral("data/held.writing"))).isDir());
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(bytesOf(tree.path(QStringLiteral("data/target"))), "kept");
}

// A holder that was taken over as gone (stopped for longer than any holder
// keeps the lock) finds another's file when it lets go, and leaves it.
TEST(CreationLock, LettingGoRemovesOnlyTheHoldersOwnFile)
{
    TreeBuilder tree;
    tree.folder(QStringLiteral("data"));
    const QString path = tree.path(QStringLiteral("data/history.json.writing"));
    const QByteArray another = holder("elsewhere", "b00t", 42);
    {
        auto lock = CreationLock::acquire(path, brief);
        ASSERT_TRUE(lock);
        ASSERT_TRUE(QFile::remove(path));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(another);
    }
    EXPECT_EQ(bytesOf(path), another);
}

TEST(CreationLock, AFolderThatCannotBeWrittenGivesItsReason)
{
    TreeBuilder tree;
    const auto lock = CreationLock::acquire(tree.path(QStringLiteral("missing/history.json.writing")), brief);
    ASSERT_FALSE(lock);
    EXPECT_EQ(lock.error().code, ENOENT);
}
