#include "config/settingsstore.h"
#include "filebytes.h"
#include "support/faultyfilesystem.h"
#include "support/treebuilder.h"

#include <gtest/gtest.h>

#include <cerrno>

using namespace tarnel;
using tarnel::testing::FaultyFileSystem;
using tarnel::testing::fileBytes;
using tarnel::testing::TreeBuilder;

TEST(PersistentStore, AWriteThatFailsKeepsTheFileAndSaysWhy)
{
    TreeBuilder tree;
    const QString path = tree.path(QStringLiteral("Tarnel/settings.json"));
    {
        SettingsStore first(path);
        first.setScanSetting(&ScanSettings::includeHiddenFolders, true);
    }
    const std::optional<QByteArray> before = fileBytes(path);
    ASSERT_TRUE(before.has_value());

    const struct {
        FaultyFileSystem::Operation operation;
        QString failingPath;
        int error;
        const char *wording;
    } cases[] = {
        {FaultyFileSystem::Operation::write, path, ENOSPC, "could not be written"},
        {FaultyFileSystem::Operation::readFile, path, EACCES, "could not be read"},
    };
    for (const auto &c : cases) {
        FaultyFileSystem fs;
        fs.fail(c.operation, c.failingPath, c.error);
        SettingsStore store(path, platform::platformBookmarkService(), fs);
        if (!store.persistenceErrorMessage()) // a failed load shows at once
            store.setScanSetting(&ScanSettings::includeHiddenFolders, false);
        ASSERT_TRUE(store.persistenceErrorMessage().has_value()) << c.wording;
        EXPECT_TRUE(store.persistenceErrorMessage()->contains(QString::fromUtf8(c.wording)))
            << qPrintable(*store.persistenceErrorMessage());
        EXPECT_TRUE(store.persistenceErrorMessage()->contains(qt_error_string(c.error)))
            << qPrintable(*store.persistenceErrorMessage());
        EXPECT_EQ(fileBytes(path), before);
    }

    FaultyFileSystem noFolder;
    const QString elsewhere = tree.path(QStringLiteral("new/Tarnel/settings.json"));
    noFolder.fail(FaultyFileSystem::Operation::makeDirectory, tree.path(QStringLiteral("new/Tarnel")), EACCES);
    SettingsStore store(elsewhere, platform::platformBookmarkService(), noFolder);
    store.setScanSetting(&ScanSettings::includeHiddenFolders, true);
    ASSERT_TRUE(store.persistenceErrorMessage().has_value());
    EXPECT_TRUE(store.persistenceErrorMessage()->contains(QStringLiteral("could not be created")));
}
