#include "platform/files/datafolder.h"

#include "support/faultyfilesystem.h"
#include "support/treebuilder.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>

using namespace tarnel;

// The data folder is made with the folders above it; where that fails, the
// error is the system's own and the place named is where the making stopped:
// what stands where a folder belongs, or the folder that took no new one.
TEST(MakeDataFolder, SaysWhereTheMakingStoppedAndWhy)
{
    using platform::DataFolderRefusal;
    using tarnel::testing::FaultyFileSystem;
    using tarnel::testing::TreeBuilder;
    {
        TreeBuilder tree;
        const QString folder = tree.path(QStringLiteral("home/.local/share/Tarnel"));
        EXPECT_EQ(platform::makeDataFolder(folder), std::nullopt);
        EXPECT_TRUE(QFileInfo(folder).isDir());
        EXPECT_EQ(platform::makeDataFolder(folder), std::nullopt) << "already there";
    }
    const struct {
        const char *what;
        QString inTheWay;
    } inTheWay[] = {
        {"a file where the data folder belongs", QStringLiteral("share/Tarnel")},
        {"a file where a folder above it belongs", QStringLiteral("share")},
        {"a link that leads nowhere", QStringLiteral("share")},
    };
    for (const auto &c : inTheWay) {
        SCOPED_TRACE(c.what);
        TreeBuilder tree;
        if (QByteArray(c.what).contains("link"))
            tree.symlink(c.inTheWay, tree.path(QStringLiteral("nowhere")));
        else
            tree.file(c.inTheWay);
        EXPECT_EQ(platform::makeDataFolder(tree.path(QStringLiteral("share/Tarnel"))),
                  (DataFolderRefusal{ENOTDIR, tree.path(c.inTheWay)}));
    }
    // What modes, mounts and disks answer, which a root test cannot stage.
    for (const int refusal : {EACCES, EROFS, ENOSPC, EDQUOT}) {
        SCOPED_TRACE(refusal);
        TreeBuilder tree;
        tree.folder(QStringLiteral("home"));
        FaultyFileSystem fs;
        fs.fail(FaultyFileSystem::Operation::makeDirectory, tree.path(QStringLiteral("home/.local")), refusal);
        EXPECT_EQ(platform::makeDataFolder(tree.path(QStringLiteral("home/.local/share/Tarnel")), fs),
                  (DataFolderRefusal{refusal, tree.path(QStringLiteral("home"))}));
        EXPECT_FALSE(QFileInfo::exists(tree.path(QStringLiteral("home/.local"))));
    }
}
