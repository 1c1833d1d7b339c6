/*
 * Breaks one file operation at a time under the JSON stores and checks that the failure shows in
 * the store's message and leaves the file on disk alone. A test arms an operation, a path and an
 * errno value in a FaultyFileSystem, then builds a store over it. The fault has to be armed first,
 * because loading happens while the store is built. The bytes on disk are read outside the store
 * and compared with those from before.
 */
#include "config/ignorerulestore.h"
#include "config/settingsstore.h"
#include "filebytes.h"
#include "support/faultyfilesystem.h"
#include "support/treebuilder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

using namespace tarnel;
using tarnel::testing::FaultyFileSystem;
using tarnel::testing::fileBytes;
using tarnel::testing::TreeBuilder;

TEST(PersistentStore, AWriteThatFailsKeepsTheFileAndSaysWhy)
{
    TreeBuilder tree;
    const QString path = tree.path(QStringLiteral("Tarnel/settings.json"));
    {
        // Saves a file through the default file system; the scope ends this store before its bytes
        // are taken as the reference.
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
        // With a failing write the load still succeeds, so there is no message yet and a change
        // from the stored true to false is needed to force a save. With a failing read the message
        // is there already, and a change would replace the wording looked for.
        if (!store.persistenceErrorMessage()) // a failed load shows at once
            store.setScanSetting(&ScanSettings::includeHiddenFolders, false);
        ASSERT_TRUE(store.persistenceErrorMessage().has_value()) << c.wording;
        EXPECT_TRUE(store.persistenceErrorMessage()->contains(QString::fromUtf8(c.wording)))
            << qPrintable(*store.persistenceErrorMessage());
        EXPECT_TRUE(store.persistenceErrorMessage()->contains(qt_error_string(c.error)))
            << qPrintable(*store.persistenceErrorMessage());
        // Compares optionals, so a file that vanished fails here as well as one with other bytes.
        EXPECT_EQ(fileBytes(path), before);
    }

    FaultyFileSystem noFolder;
    const QString elsewhere = tree.path(QStringLiteral("new/Tarnel/settings.json"));
    // The fault sits on the folder, not on the file: the save has to create it first, and the
    // message must name that step.
    noFolder.fail(FaultyFileSystem::Operation::makeDirectory, tree.path(QStringLiteral("new/Tarnel")), EACCES);
    SettingsStore store(elsewhere, platform::platformBookmarkService(), noFolder);
    store.setScanSetting(&ScanSettings::includeHiddenFolders, true);
    ASSERT_TRUE(store.persistenceErrorMessage().has_value());
    EXPECT_TRUE(store.persistenceErrorMessage()->contains(QStringLiteral("could not be created")));
}

// An existing file whose status cannot be taken may hold anything: reading
// it as "no data yet" would let the first change replace it with defaults.
TEST(PersistentStore, AFileWhoseStatusFailsIsAFailedLoadAndIsNeverOverwritten)
{
    struct Store {
        const char *name;
        QString fileName;
        QByteArray bytes;
        std::function<void(const FaultyFileSystem &, const QString &, bool &failed, QString &message)> openAndChange;
    };
    const Store stores[] = {
        {"settings", QStringLiteral("settings.json"), "{\"schemaVersion\": 3, \"scanDocker\": true}\n",
         [](const FaultyFileSystem &fs, const QString &path, bool &failed, QString &message) {
             SettingsStore store(path, platform::platformBookmarkService(), fs);
             // Both are read before the changes, since a refused save puts its own message in the
             // place of the load error.
             failed = store.hasLoadFailure();
             message = store.persistenceErrorMessage().value_or(QString());
             store.setScanSetting(&ScanSettings::scanDocker, false);
             store.setHasCompletedOnboarding(true);
         }},
        {"ignore rules", QStringLiteral("ignore-rules.json"),
         "{\"schemaVersion\": 1, \"rules\": [{\"kind\": \"folder\", \"value\": \"/kept\"}]}\n",
         [](const FaultyFileSystem &fs, const QString &path, bool &failed, QString &message) {
             IgnoreRuleStore store(path, fs);
             failed = store.hasLoadFailure();
             message = store.persistenceErrorMessage().value_or(QString());
             const IgnoreRule rule(IgnoreRule::Kind::folder, QStringLiteral("/new"));
             store.add(rule);
             store.remove(rule.id());
         }},
    };
    for (const Store &s : stores) {
        for (const int error : {EACCES, EIO, ELOOP}) {
            SCOPED_TRACE(std::string(s.name) + ": " + qt_error_string(error).toStdString());
            TreeBuilder tree;
            const QString path = tree.path(s.fileName);
            tree.file(s.fileName, s.bytes);
            FaultyFileSystem fs;
            // The file exists with valid content; only taking its status fails. Two stores times
            // three errors make six runs.
            fs.fail(FaultyFileSystem::Operation::status, path, error);
            bool failed = false;
            QString message;
            s.openAndChange(fs, path, failed, message);
            EXPECT_TRUE(failed);
            EXPECT_TRUE(message.contains(qt_error_string(error))) << message.toStdString();
            EXPECT_EQ(fileBytes(path), s.bytes) << "the file stays byte for byte";
        }
    }
}
