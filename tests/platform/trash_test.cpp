#include "platform/trash.h"

#include "support/fakehome.h"
#include "support/faultyfilesystem.h"
#include "support/treebuilder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tarnel;
using namespace tarnel::platform;
using tarnel::testing::FakeHome;
using tarnel::testing::TreeBuilder;

namespace {

const QDateTime deletedAt(QDate(2025, 3, 1), QTime(14, 5, 9), Qt::LocalTime);

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class TrashTest : public ::testing::Test {
protected:
    FreedesktopTrash trash(const FileSystem &fs = posixFileSystem())
    {
        return FreedesktopTrash(fs, TrashEnvironment::current(), [] { return deletedAt; });
    }
    QString homeTrash() const { return home.path() + QStringLiteral("/.local/share/Trash"); }

    FakeHome home;
    TreeBuilder tree{home.path() + QStringLiteral("/work")};
};

} // namespace

TEST_F(TrashTest, AFreshAccountGetsAPrivateHomeTrashAndTheItemARestorableRecord)
{
    // A fresh account: no ~/.local/share yet.
    ASSERT_TRUE(QDir(home.path() + QStringLiteral("/.local")).removeRecursively());
    tree.file(QStringLiteral("shop 100%/node_modules/a.js"), 5);
    const QString item = tree.path(QStringLiteral("shop 100%/node_modules"));

    const TrashResult moved = trash().moveToTrash(TrashRequest{item, std::nullopt});

    ASSERT_TRUE(moved) << moved.error().description.toStdString();
    EXPECT_EQ(*moved, homeTrash() + QStringLiteral("/files/node_modules"));
    EXPECT_FALSE(QFileInfo::exists(item));
    EXPECT_TRUE(QFileInfo::exists(homeTrash() + QStringLiteral("/files/node_modules/a.js")));
    EXPECT_EQ(QFileInfo(homeTrash()).permissions() & QFile::ReadGroup, 0);
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(homeTrash()).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);

    const QByteArray expectedPath = QFile::encodeName(item).replace("%", "%25").replace(" ", "%20");
    EXPECT_EQ(fileBytes(homeTrash() + QStringLiteral("/info/node_modules.trashinfo")),
              "[Trash Info]\nPath=" + expectedPath + "\nDeletionDate=2025-03-01T14:05:09\n");
}

TEST_F(TrashTest, ASecondItemOfTheSameNameGetsANameOfItsOwn)
{
    tree.folder(QStringLiteral("a/build")).folder(QStringLiteral("b/build"));
    const TrashResult first = trash().moveToTrash(TrashRequest{tree.path(QStringLiteral("a/build")), std::nullopt});
    const TrashResult second = trash().moveToTrash(TrashRequest{tree.path(QStringLiteral("b/build")), std::nullopt});

    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_EQ(*first, homeTrash() + QStringLiteral("/files/build"));
    EXPECT_EQ(*second, homeTrash() + QStringLiteral("/files/build.2"));
    EXPECT_TRUE(fileBytes(homeTrash() + QStringLiteral("/info/build.2.trashinfo")).contains("/b/build"));
}

TEST_F(TrashTest, AnItemReplacedSinceTheCheckStaysAndLeavesNoRecord)
{
    tree.folder(QStringLiteral("shop/dist"));
    const QString item = tree.path(QStringLiteral("shop/dist"));
    FileStatus checked;
    ASSERT_EQ(posixFileSystem().status(QFile::encodeName(item), false, checked), 0);
    ASSERT_TRUE(QDir(item).removeRecursively());
    tree.folder(QStringLiteral("other")).folder(QStringLiteral("shop/dist"));
    FileStatus now;
    ASSERT_EQ(posixFileSystem().status(QFile::encodeName(item), false, now), 0);
    if (now.inode == checked.inode)
        GTEST_SKIP() << "the file system gave the new folder the old inode";

    const TrashResult moved = trash().moveToTrash(TrashRequest{item, FileIdentity{checked.device, checked.inode}});

    ASSERT_FALSE(moved);
    EXPECT_EQ(moved.error().code, ESTALE);
    EXPECT_TRUE(QFileInfo::exists(item));
    EXPECT_TRUE(QDir(homeTrash() + QStringLiteral("/info")).entryList(QDir::Files).isEmpty());
}

TEST_F(TrashTest, AParentSwappedForALinkIsRefused)
{
    tree.folder(QStringLiteral("real/node_modules"));
    tree.symlink(QStringLiteral("shop"), tree.path(QStringLiteral("real")));

    const TrashResult moved = trash().moveToTrash(
        TrashRequest{tree.path(QStringLiteral("shop/node_modules")), std::nullopt});

    ASSERT_FALSE(moved);
    EXPECT_TRUE(moved.error().code == ELOOP || moved.error().code == ENOTDIR) << moved.error().code;
    EXPECT_TRUE(QFileInfo::exists(tree.path(QStringLiteral("real/node_modules"))));
}

TEST_F(TrashTest, RefusedMovesLeaveTheItemInPlaceWithoutARecord)
{
    struct Case {
        const char *name;
        tarnel::testing::FaultyFileSystem::Operation operation;
        int error;
    };
    const Case cases[] = {
        {"another file system", tarnel::testing::FaultyFileSystem::Operation::rename, EXDEV},
        {"no space for the record", tarnel::testing::FaultyFileSystem::Operation::create, ENOSPC},
        {"no permission to move", tarnel::testing::FaultyFileSystem::Operation::rename, EACCES},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        tree.folder(QStringLiteral("shop/target"));
        tarnel::testing::FaultyFileSystem fs;
        const QString path = c.operation == tarnel::testing::FaultyFileSystem::Operation::rename
                                 ? tree.path(QStringLiteral("shop/target"))
                                 : homeTrash() + QStringLiteral("/info/target.trashinfo");
        fs.fail(c.operation, path, c.error);

        const TrashResult moved = trash(fs).moveToTrash(
            TrashRequest{tree.path(QStringLiteral("shop/target")), std::nullopt});

        ASSERT_FALSE(moved);
        EXPECT_EQ(moved.error().code, c.error);
        EXPECT_FALSE(moved.error().description.isEmpty());
        EXPECT_TRUE(QFileInfo::exists(tree.path(QStringLiteral("shop/target"))));
        EXPECT_FALSE(QFileInfo::exists(homeTrash() + QStringLiteral("/info/target.trashinfo")));
    }
}

TEST_F(TrashTest, AMissingItemIsReportedAsMissing)
{
    const TrashResult moved = trash().moveToTrash(TrashRequest{tree.path(QStringLiteral("nothing")), std::nullopt});
    ASSERT_FALSE(moved);
    EXPECT_EQ(moved.error().code, ENOENT);
}

TEST_F(TrashTest, AnItemOnAnotherFileSystemGoesToThatFileSystemsOwnTrash)
{
    QTemporaryDir mountPoint;
    const QByteArray top = QFile::encodeName(QFileInfo(mountPoint.path()).canonicalFilePath());
    if (::mount("tarnel-test", top.constData(), "tmpfs", 0, "size=4m") != 0)
        GTEST_SKIP() << "mounting a tmpfs is not allowed here";
    struct Unmount {
        QByteArray path;
        ~Unmount() { ::umount2(path.constData(), MNT_DETACH); }
    } unmount{top};

    TreeBuilder mounted(QFile::decodeName(top));
    mounted.file(QStringLiteral("project/build/out.o"), 3);
    const TrashResult moved = trash().moveToTrash(
        TrashRequest{mounted.path(QStringLiteral("project/build")), std::nullopt});

    ASSERT_TRUE(moved) << moved.error().description.toStdString();
    const QString own = QFile::decodeName(top) + QStringLiteral("/.Trash-") + QString::number(::getuid());
    EXPECT_EQ(*moved, own + QStringLiteral("/files/build"));
    // Records in a top-folder Trash hold paths relative to that folder.
    EXPECT_TRUE(fileBytes(own + QStringLiteral("/info/build.trashinfo")).contains("\nPath=project/build\n"));

    // A shared ".Trash" that is a real sticky folder is preferred.
    ASSERT_EQ(::mkdir(QByteArray(top + "/.Trash").constData(), 01777), 0);
    ASSERT_EQ(::chmod(QByteArray(top + "/.Trash").constData(), 01777), 0);
    mounted.folder(QStringLiteral("project/dist"));
    const TrashResult shared = trash().moveToTrash(
        TrashRequest{mounted.path(QStringLiteral("project/dist")), std::nullopt});
    ASSERT_TRUE(shared) << shared.error().description.toStdString();
    EXPECT_EQ(*shared, QFile::decodeName(top) + QStringLiteral("/.Trash/") + QString::number(::getuid())
                           + QStringLiteral("/files/dist"));
}
