/*
 * Exercises the helpers that build files and links on disk, redirect the home folder and stand in
 * for command-line tools. The effects are mostly checked through the operating system or Qt
 * instead of the helper itself: stat for links, the standard paths for the home, and a real child
 * process for the fake tools. The calls a fake tool recorded are read back afterwards.
 */
#include "support/fakeexecutable.h"
#include "support/fakehome.h"
#include "support/treebuilder.h"
#include <QTimeZone>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace tarnel::testing;

TEST(TestSupport, TreeBuilderMakesHardLinksAndModificationTimes)
{
    TreeBuilder tree;
    const QDateTime old(QDate(2020, 5, 17), QTime(12, 0), Qt::UTC);
    tree.file(QStringLiteral("store/pkg.js"), 100)
        .hardLink(QStringLiteral("app/node_modules/pkg.js"), QStringLiteral("store/pkg.js"))
        .modified(QStringLiteral("store/pkg.js"), old);
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(tree.path(QStringLiteral("app/node_modules/pkg.js"))).constData(), &st), 0);
    // Two names for one inode give a link count of 2; a copy would give 1.
    EXPECT_EQ(st.st_nlink, 2u);
    EXPECT_EQ(QFileInfo(tree.path(QStringLiteral("store/pkg.js"))).lastModified().toUTC(), old);
}

TEST(TestSupport, FakeHomeRedirectsStandardPaths)
{
    // Read before the inner scope, since the fake home must be undone by its destructor at that
    // scope's end.
    const QString before = QDir::homePath();
    {
        FakeHome home;
        EXPECT_EQ(QDir::homePath(), home.path());
        EXPECT_TRUE(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation).startsWith(home.path()));
    }
    EXPECT_EQ(QDir::homePath(), before);
}

TEST(TestSupport, FakeExecutableAnswersRecordsAndHangs)
{
    TreeBuilder tree;
    const QString tool = tree.path(QStringLiteral("bin/tool"));
    writeFakeExecutable(tool, {{QStringLiteral("version --short"), FakeBehaviour{"1.2\n", "warn", 0, 0, false, 0}},
                               {QStringLiteral("fail"), FakeBehaviour{"", "", 3, 0, false, 0}}});
    QProcess process;
    process.start(tool, {QStringLiteral("version"), QStringLiteral("--short")});
    ASSERT_TRUE(process.waitForFinished(5000));
    EXPECT_EQ(process.readAllStandardOutput(), QByteArray("1.2\n"));
    EXPECT_EQ(process.readAllStandardError(), QByteArray("warn"));
    process.start(tool, {QStringLiteral("fail")});
    ASSERT_TRUE(process.waitForFinished(5000));
    EXPECT_EQ(process.exitCode(), 3);
    EXPECT_EQ(recordedCalls(tool),
              (QList<QStringList>{{QStringLiteral("version"), QStringLiteral("--short")}, {QStringLiteral("fail")}}));

    const QString hanging = tree.path(QStringLiteral("bin/hang"));
    FakeBehaviour hang;
    hang.hang = true;
    writeFakeExecutable(hanging, hang);
    process.start(hanging, {});
    // The 300 ms must run out with the tool still alive; the kill and the second wait then end it
    // before the QProcess goes out of scope.
    EXPECT_FALSE(process.waitForFinished(300));
    process.kill();
    EXPECT_TRUE(process.waitForFinished(5000));
}
