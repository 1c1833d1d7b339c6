#include "platform/filesystem.h"
#include "support/faultyfilesystem.h"
#include "support/treebuilder.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>
#include <map>

using namespace tarnel;
using tarnel::testing::FaultyFileSystem;
using tarnel::testing::TreeBuilder;

namespace {
std::map<QByteArray, platform::EntryType> list(const platform::FileSystem &fs, const QString &path, int *error = nullptr)
{
    std::map<QByteArray, platform::EntryType> entries;
    platform::DirectoryHandle handle;
    int rc = fs.openDirectory(QFile::encodeName(path), handle);
    if (rc == 0) {
        platform::ScopedDirectory dir(fs, handle);
        rc = fs.readEntries(dir.handle(), [&](const char *name, platform::EntryType type) {
            entries[name] = type;
            return true;
        });
    }
    if (error)
        *error = rc;
    return entries;
}
} // namespace

TEST(PosixFileSystem, ListsEntriesWithTheirTypesAndSizes)
{
    TreeBuilder tree;
    tree.file(QStringLiteral("a.txt"), 5000).folder(QStringLiteral("sub")).symlink(QStringLiteral("link"), QStringLiteral("sub"))
        .sparseFile(QStringLiteral("sparse.bin"), 10 * 1024 * 1024);
    const auto &fs = platform::posixFileSystem();
    const auto entries = list(fs, tree.root());
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries.at("sub"), platform::EntryType::directory);
    EXPECT_EQ(entries.at("link"), platform::EntryType::symlink);

    platform::FileStatus status;
    ASSERT_EQ(fs.status(QFile::encodeName(tree.path(QStringLiteral("a.txt"))), false, status), 0);
    EXPECT_EQ(status.size, 5000);
    EXPECT_GE(status.allocatedBytes, 4096);
    ASSERT_EQ(fs.status(QFile::encodeName(tree.path(QStringLiteral("sparse.bin"))), false, status), 0);
    EXPECT_EQ(status.size, 10 * 1024 * 1024);
    EXPECT_LT(status.allocatedBytes, 1024 * 1024);

    platform::DirectoryHandle root;
    ASSERT_EQ(fs.openDirectory(QFile::encodeName(tree.root()), root), 0);
    platform::ScopedDirectory scoped(fs, root);
    platform::DirectoryHandle child;
    // Links below the opened folder are never followed into.
    EXPECT_NE(fs.openDirectoryAt(scoped.handle(), "link", child), 0);
    ASSERT_EQ(fs.openDirectoryAt(scoped.handle(), "sub", child), 0);
    EXPECT_EQ(child.path, QFile::encodeName(tree.path(QStringLiteral("sub"))));
    fs.closeDirectory(child);
}

TEST(FaultyFileSystem, InjectsErrorsByPathAndOperation)
{
    TreeBuilder tree;
    tree.file(QStringLiteral("locked/inner.txt"), 10).file(QStringLiteral("open/inner.txt"), 10);
    FaultyFileSystem fs;
    fs.fail(FaultyFileSystem::Operation::read, tree.path(QStringLiteral("locked")), EACCES);
    fs.fail(FaultyFileSystem::Operation::status, tree.path(QStringLiteral("open/inner.txt")), EIO);

    int error = 0;
    EXPECT_TRUE(list(fs, tree.path(QStringLiteral("locked")), &error).empty());
    EXPECT_EQ(error, EACCES);
    EXPECT_EQ(list(fs, tree.path(QStringLiteral("open")), &error).size(), 1u);
    EXPECT_EQ(error, 0);
    platform::FileStatus status;
    EXPECT_EQ(fs.status(QFile::encodeName(tree.path(QStringLiteral("open/inner.txt"))), false, status), EIO);
}
