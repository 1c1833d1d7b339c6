/*
 * Exercises the settings store against files on disk: what it loads, what it saves, what it
 * refuses and which signals it sends. A typical test prepares or saves a file, builds a store on
 * its path, changes something and then inspects both the store and the JSON, often with a second
 * store as the reader. Loading happens in the constructor, so a file or folder must be in the
 * wanted state before the store is built. One table of switches drives the checks of defaults,
 * round trips and signals.
 */
#include "config/settingsstore.h"
#include "filebytes.h"
#include "support/fakehome.h"
#include "support/storedforms.h"
#include "support/treebuilder.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>

#include <sys/stat.h>

using namespace tarnel;
using tarnel::testing::FakeHome;
using tarnel::testing::fileBytes;
using tarnel::testing::fileObject;
using tarnel::testing::TreeBuilder;
using tarnel::testing::writeFileBytes;

namespace {

// Shown for a change after a failed load and compared as a whole, so rewording it in the store
// must be matched here.
const QString settingsBlockedMessage = QStringLiteral(
    "Settings could not be saved: The existing data could not be loaded, so Tarnel left the file unchanged.");

// A switch of the store: a scan setting, or one of the store's own with its
// getter, setter and change signal. Only scan settings announce.
struct BoolSetting {
    const char *key;
    bool defaultValue;
    // Decides the kind: when set, the three pointers below stay null and the store's generic scan
    // setter is used; when null, all three must be set, as read, write and countChanges use them
    // unchecked.
    bool ScanSettings::*scan;
    bool (SettingsStore::*get)() const = nullptr;
    void (SettingsStore::*set)(bool) = nullptr;
    void (SettingsStore::*changed)(bool) = nullptr;

    // Tells whether an assignment fires scanConfigurationAssigned, which happens for a scan
    // setting even when the value stays the same.
    bool announces() const { return scan != nullptr; }
    bool read(const SettingsStore &store) const { return scan ? store.scanSettings().*scan : (store.*get)(); }
    void write(SettingsStore &store, bool value) const
    {
        if (scan)
            store.setScanSetting(scan, value);
        else
            (store.*set)(value);
    }
    // The lambda keeps a reference to count and the connection lives as long as the store, so a
    // caller whose counter ends sooner has to disconnect the returned connection.
    QMetaObject::Connection countChanges(SettingsStore &store, int &count) const
    {
        // The scan settings share this one signal, so it counts a change of any of them, not just
        // of this row's.
        if (scan)
            return QObject::connect(&store, &SettingsStore::scanSettingsChanged, &store, [&count] { ++count; });
        return QObject::connect(&store, changed, &store, [&count] { ++count; });
    }
};

// One row per switch, with the default a store without a file must show. A new row also changes
// the number of keys expected in the round trip test: the 13 rows here and three further keys make
// 16.
const BoolSetting boolSettings[] = {
    {"hasCompletedOnboarding", false, nullptr, &SettingsStore::hasCompletedOnboarding,
     &SettingsStore::setHasCompletedOnboarding, &SettingsStore::hasCompletedOnboardingChanged},
    {"includeHiddenFolders", false, &ScanSettings::includeHiddenFolders},
    {"followSymlinks", false, &ScanSettings::followSymlinks},
    {"protectRecentlyActive", true, &ScanSettings::protectRecentlyActive},
    {"scanXcode", true, &ScanSettings::scanXcode},
    {"scanSwiftPM", true, &ScanSettings::scanSwiftPM},
    {"scanPackageManagerCaches", true, &ScanSettings::scanPackageManagerCaches},
    {"scanOSCaches", true, &ScanSettings::scanOSCaches},
    {"scanSimulators", true, &ScanSettings::scanSimulators},
    {"scanDocker", false, &ScanSettings::scanDocker},
    {"downloadsReportEnabled", false, nullptr, &SettingsStore::downloadsReportEnabled,
     &SettingsStore::setDownloadsReportEnabled, &SettingsStore::downloadsReportEnabledChanged},
    {"requireConfirmationForReviewItems", true, nullptr, &SettingsStore::requireConfirmationForReviewItems,
     &SettingsStore::setRequireConfirmationForReviewItems, &SettingsStore::requireConfirmationForReviewItemsChanged},
    {"showReportAfterCleaning", true, nullptr, &SettingsStore::showReportAfterCleaning,
     &SettingsStore::setShowReportAfterCleaning, &SettingsStore::showReportAfterCleaningChanged},
};

// Moves a fresh folder into the place of `relative`, so the path is the same
// but the folder is not (both exist at once, so the inode cannot be reused).
void replaceFolder(TreeBuilder &tree, const QString &relative)
{
    // A failed ASSERT only leaves this helper, not the test that called it.
    tree.folder(QStringLiteral("replacement"));
    ASSERT_TRUE(QDir().rename(tree.path(relative), tree.path(QStringLiteral("old"))));
    ASSERT_TRUE(QDir().rename(tree.path(QStringLiteral("replacement")), tree.path(relative)));
}

TEST(SettingsStore, DefaultsWithoutFileAndTheDataFolderCreatedOnFirstChange)
{
    // Has to exist before the store, whose default path lies in the home's data folder.
    FakeHome home;
    EXPECT_EQ(SettingsStore::defaultFileUrl(), home.dataFolder() + QStringLiteral("/settings.json"));
    SettingsStore store;
    EXPECT_FALSE(store.persistenceErrorMessage());
    EXPECT_FALSE(store.hasLoadFailure());
    EXPECT_TRUE(store.scanRoots().isEmpty());
    for (const BoolSetting &setting : boolSettings)
        EXPECT_EQ(setting.read(store), setting.defaultValue) << setting.key;
    EXPECT_EQ(store.scanSettings().recentActivityWindow, RecentActivityWindow::h48);
    EXPECT_TRUE(SettingsStore::moveToTrashByDefault());
    EXPECT_TRUE(SettingsStore::neverSelectProtected());
    // Building the store and reading from it must leave no trace; only the change below creates
    // the folder.
    EXPECT_FALSE(QDir(home.dataFolder()).exists());

    store.setScanSetting(&ScanSettings::scanDocker, true);
    EXPECT_TRUE(QFile::exists(home.dataFolder() + QStringLiteral("/settings.json")));
}

TEST(SettingsStore, EverySettingAndRootRoundTripsInExactlySixteenKeys)
{
    TreeBuilder tree;
    tree.folder(QStringLiteral("code/a")).folder(QStringLiteral("code/b"));
    const QString path = tree.path(QStringLiteral("settings.json"));
    QList<ScanRoot> roots;
    {
        SettingsStore store(path);
        // Every switch moves away from its default, so a key lost on the way would read back as
        // the default and be noticed.
        for (const BoolSetting &setting : boolSettings)
            setting.write(store, !setting.defaultValue);
        store.setScanSetting(&ScanSettings::recentActivityWindow, RecentActivityWindow::d7);
        store.addScanRoot(tree.path(QStringLiteral("code/a")));
        store.addScanRoot(tree.path(QStringLiteral("code/b")));
        roots = store.scanRoots();
        EXPECT_FALSE(store.persistenceErrorMessage());
    }
    const QByteArray bytes = fileBytes(path).value();
    const QJsonObject object = fileObject(path);
    QStringList expectedKeys{"schemaVersion", "roots", "recentActivityWindow"};
    for (const BoolSetting &setting : boolSettings)
        expectedKeys.append(QString::fromLatin1(setting.key));
    // QJsonObject::keys() returns its keys sorted, so the expected list has to be sorted too.
    expectedKeys.sort();
    EXPECT_EQ(object.keys(), expectedKeys);
    EXPECT_EQ(object.size(), 16);
    EXPECT_EQ(object.value(QStringLiteral("schemaVersion")).toInt(), 3);
    EXPECT_EQ(object.value(QStringLiteral("recentActivityWindow")).toString(), QStringLiteral("d7"));
    const QJsonObject firstRoot = object.value(QStringLiteral("roots")).toArray().at(0).toObject();
    EXPECT_EQ(firstRoot.keys(), (QStringList{"bookmark", "id"}));
    // Ids are stored as upper case text without braces, while QUuid gives lower case, hence the
    // conversion.
    EXPECT_EQ(firstRoot.value(QStringLiteral("id")).toString(),
              roots.at(0).id.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(QByteArray::fromBase64(firstRoot.value(QStringLiteral("bookmark")).toString().toLatin1()),
              roots.at(0).bookmark);

    SettingsStore reread(path);
    for (const BoolSetting &setting : boolSettings)
        EXPECT_EQ(setting.read(reread), !setting.defaultValue) << setting.key;
    EXPECT_EQ(reread.scanSettings().recentActivityWindow, RecentActivityWindow::d7);
    EXPECT_EQ(reread.scanRoots(), roots);
    EXPECT_FALSE(reread.persistenceErrorMessage());
    EXPECT_EQ(fileBytes(path).value(), bytes) << "loading writes nothing";
}

TEST(SettingsStore, AcceptedSchemasAndMissingKeysReadAsDefaults)
{
    TreeBuilder tree;
    const QString path = tree.path(QStringLiteral("settings.json"));
    // Missing keys and null values count as defaults, unknown keys are passed over, and a schema
    // number below 3, even a negative one, is accepted. 3.0 is the same number as 3 in JSON.
    const QByteArray cases[] = {
        "{\"schemaVersion\": 3}",
        "{}",
        "{\"schemaVersion\": 0, \"roots\": null, \"scanDocker\": null}",
        "{\"schemaVersion\": -1, \"unknown\": [1, 2]}",
        "{\"schemaVersion\": 3.0}",
    };
    for (const QByteArray &bytes : cases) {
        writeFileBytes(path, bytes);
        SettingsStore store(path);
        EXPECT_FALSE(store.persistenceErrorMessage()) << bytes.constData();
        EXPECT_TRUE(store.scanRoots().isEmpty()) << bytes.constData();
        for (const BoolSetting &setting : boolSettings)
            EXPECT_EQ(setting.read(store), setting.defaultValue) << bytes.constData() << " " << setting.key;
        EXPECT_EQ(store.scanSettings().recentActivityWindow, RecentActivityWindow::h48);
        // A file of an older schema is not upgraded by loading it; only a save would write it
        // anew.
        EXPECT_EQ(fileBytes(path), bytes);
    }
}

TEST(SettingsStore, UnusableFilesAreRefusedAndNeverRewritten)
{
    struct Case {
        const char *name;
        QByteArray bytes;
        QString message; // the whole message when it ends in ".", else its start
    };
    // Each file breaks one rule. Window names are matched by exact case, a number does not pass
    // for a boolean, and the braces around an id are refused although QUuid would read them. A
    // wrong entry in an array is named by its index, as in roots[0].id.
    const Case cases[] = {
        {"newer schema", "{\"schemaVersion\": 4, \"scanDocker\": true}",
         QStringLiteral("Settings could not be loaded: This data was created by a newer Tarnel version (schema 4; "
                        "supported 3).")},
        {"window in other letter case", "{\"recentActivityWindow\": \"H48\"}",
         QStringLiteral("Settings could not be loaded: The value “H48” of “recentActivityWindow” is not valid.")},
        {"bool of the wrong type", "{\"scanDocker\": 1}",
         QStringLiteral("Settings could not be loaded: The value “scanDocker” is not a boolean.")},
        {"root without bookmark", "{\"roots\": [{\"id\": \"6F9619FF-8B86-D011-B42D-00C04FC964FF\"}]}",
         QStringLiteral("Settings could not be loaded: The required value “roots[0].bookmark” is missing.")},
        {"root id not a UUID",
         "{\"roots\": [{\"id\": \"{6F9619FF-8B86-D011-B42D-00C04FC964FF}\", \"bookmark\": \"\"}]}",
         QStringLiteral("Settings could not be loaded: The value “{6F9619FF-8B86-D011-B42D-00C04FC964FF}” of "
                        "“roots[0].id” is not valid.")},
        {"bookmark not Base64",
         "{\"roots\": [{\"id\": \"6F9619FF-8B86-D011-B42D-00C04FC964FF\", \"bookmark\": \"%%\"}]}",
         QStringLiteral("Settings could not be loaded: The value “roots[0].bookmark” is not Base64 text.")},
        {"corrupt", "{\"scanDocker\": tru", QStringLiteral("Settings could not be loaded: The data is not valid JSON")},
    };
    for (const Case &c : cases) {
        TreeBuilder tree;
        tree.folder(QStringLiteral("code"));
        const QString path = tree.path(QStringLiteral("settings.json"));
        writeFileBytes(path, c.bytes);
        SettingsStore store(path);
        int hooks = 0;
        QObject::connect(&store, &SettingsStore::scanConfigurationAssigned, &store, [&hooks] { ++hooks; });
        EXPECT_TRUE(store.hasLoadFailure()) << c.name;
        const QString message = store.persistenceErrorMessage().value_or(QString());
        if (c.message.endsWith(QLatin1Char('.'))) {
            EXPECT_EQ(message, c.message) << c.name;
        } else {
            EXPECT_TRUE(message.startsWith(c.message)) << c.name << ": " << message.toStdString();
        }
        // The file of the newer schema says true here, so a false shows that nothing of a refused
        // file is taken over.
        EXPECT_FALSE(store.scanSettings().scanDocker) << c.name << ": the defaults stand";

        // The change counts in memory and is announced as usual; only the save is refused.
        store.setScanSetting(&ScanSettings::scanDocker, true);
        EXPECT_TRUE(store.scanSettings().scanDocker) << c.name;
        EXPECT_EQ(hooks, 1) << c.name;
        EXPECT_EQ(store.persistenceErrorMessage(), settingsBlockedMessage) << c.name;
        // Clears the message, so that the check after the next change cannot pass on the one left
        // over.
        store.dismissPersistenceError();
        store.addScanRoot(tree.path(QStringLiteral("code")));
        EXPECT_EQ(store.scanRoots().size(), 1) << c.name;
        EXPECT_EQ(store.persistenceErrorMessage(), settingsBlockedMessage) << c.name;
        store.setHasCompletedOnboarding(true);
        store.removeScanRoot(store.scanRoots().front().id);
        EXPECT_EQ(fileBytes(path), c.bytes) << c.name << ": the file stays byte for byte";
    }
}

TEST(SettingsStore, AFifoADeviceOrAHugeFileInPlaceOfTheFileNoLongerHangsOrFillsMemory)
{
    // Three things a plain read would choke on: opening a FIFO without a writer blocks, /dev/zero
    // never ends, and a huge file would be read whole into memory.
    struct Case {
        const char *name;
        std::function<void(const QString &path)> make;
        QString reason;
    };
    const Case cases[] = {
        {"FIFO", [](const QString &path) { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); },
         QStringLiteral("Not a regular file")},
        {"link to an endless device",
         [](const QString &path) { ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path)); },
         QStringLiteral("Not a regular file")},
        {"file beyond the size cap",
         [](const QString &path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             // 17 * 1024 * 1024 is 17825792 bytes, which is above the cap. Resizing sets the
             // length without writing any content here.
             ASSERT_TRUE(file.resize(qint64(17) * 1024 * 1024));
         },
         QString::fromLocal8Bit(std::strerror(EFBIG))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TreeBuilder tree;
        const QString path = tree.path(QStringLiteral("settings.json"));
        c.make(path);
        struct stat before {};
        // lstat looks at the link itself and not at /dev/zero behind it. It also stops the test
        // when nothing was made, since a failed ASSERT inside make leaves only the lambda.
        ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &before), 0);
        SettingsStore store(path);
        EXPECT_TRUE(store.hasLoadFailure());
        EXPECT_TRUE(store.persistenceErrorMessage().value_or(QString()).contains(c.reason))
            << store.persistenceErrorMessage().value_or(QString()).toStdString();
        store.setScanSetting(&ScanSettings::scanDocker, true);
        struct stat after {};
        ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &after), 0);
        EXPECT_EQ(after.st_mode, before.st_mode) << "the write block keeps it as it was";
        EXPECT_EQ(after.st_size, before.st_size);
        // A save that put a new file in this place would show as another inode, even with equal
        // size and mode.
        EXPECT_EQ(after.st_ino, before.st_ino);
    }
}

TEST(SettingsStore, EveryAssignmentSavesScanSettingsAnnounceSignalsOnlyOnChange)
{
    TreeBuilder tree;
    const QString path = tree.path(QStringLiteral("settings.json"));
    SettingsStore store(path);
    int hooks = 0;
    QObject::connect(&store, &SettingsStore::scanConfigurationAssigned, &store, [&hooks] { ++hooks; });
    for (const BoolSetting &setting : boolSettings) {
        int signals = 0;
        const QMetaObject::Connection connection = setting.countChanges(store, signals);
        const int hooksBefore = hooks;

        // With the file gone, its return proves that assigning an equal value saved it.
        QFile::remove(path);
        setting.write(store, setting.defaultValue);
        EXPECT_TRUE(QFile::exists(path)) << setting.key << ": an equal value is saved too";
        EXPECT_EQ(signals, 0) << setting.key;
        // Counted from hooksBefore: a scan setting gives 1 here and 2 after the flip below, the
        // store's own switches 0 both times.
        EXPECT_EQ(hooks - hooksBefore, setting.announces() ? 1 : 0) << setting.key;

        setting.write(store, !setting.defaultValue);
        EXPECT_EQ(signals, 1) << setting.key;
        EXPECT_EQ(hooks - hooksBefore, setting.announces() ? 2 : 0) << setting.key;
        EXPECT_EQ(fileObject(path).value(QString::fromLatin1(setting.key)).toBool(), !setting.defaultValue);
        // Needed in each round: the store outlives the signals counter the lambda refers to, and
        // the next scan setting fires the same signal.
        QObject::disconnect(connection);
    }

    int windowSignals = 0;
    QObject::connect(&store, &SettingsStore::scanSettingsChanged, &store, [&windowSignals] { ++windowSignals; });
    const int hooksBefore = hooks;
    // h48 is the value already set, so this assignment adds a hook but no signal; the change to
    // off adds both, giving 2 hooks and 1 signal.
    store.setScanSetting(&ScanSettings::recentActivityWindow, RecentActivityWindow::h48);
    store.setScanSetting(&ScanSettings::recentActivityWindow, RecentActivityWindow::off);
    EXPECT_EQ(windowSignals, 1);
    EXPECT_EQ(hooks - hooksBefore, 2);
    EXPECT_EQ(fileObject(path).value(QStringLiteral("recentActivityWindow")).toString(), QStringLiteral("off"));
}

TEST(SettingsStore, RecentActivityWindowTable)
{
    EXPECT_EQ(allCases<RecentActivityWindow>(),
              (QList<RecentActivityWindow>{RecentActivityWindow::h24, RecentActivityWindow::h48,
                                           RecentActivityWindow::d7, RecentActivityWindow::off}));
    EXPECT_EQ(title(RecentActivityWindow::h24), QStringLiteral("24 hours"));
    EXPECT_EQ(title(RecentActivityWindow::d7), QStringLiteral("7 days"));
    EXPECT_EQ(title(RecentActivityWindow::off), QStringLiteral("Off"));
    for (RecentActivityWindow window : allCases<RecentActivityWindow>())
        EXPECT_EQ(enumFromRawValue<RecentActivityWindow>(rawValue(window)), window);
    // Raw values are matched by exact case: d7 exists, D7 does not.
    EXPECT_FALSE(enumFromRawValue<RecentActivityWindow>(QStringLiteral("D7")));
    // 48 hours are 48 * 3600 = 172800 seconds. With false as the second argument d7 gives 0 rather
    // than 604800, and off gives 0 even with true.
    EXPECT_EQ(recentActivitySeconds(RecentActivityWindow::h48, true), 172800);
    EXPECT_EQ(recentActivitySeconds(RecentActivityWindow::d7, false), 0);
    EXPECT_EQ(recentActivitySeconds(RecentActivityWindow::off, true), 0);
}

TEST(SettingsStoreRoots, AddedOnceRemovedAndAnnounced)
{
    TreeBuilder tree;
    tree.folder(QStringLiteral("code/app"));
    const QString path = tree.path(QStringLiteral("settings.json"));
    SettingsStore store(path);
    int hooks = 0;
    int signals = 0;
    QObject::connect(&store, &SettingsStore::scanConfigurationAssigned, &store, [&hooks] { ++hooks; });
    QObject::connect(&store, &SettingsStore::scanRootsChanged, &store, [&signals] { ++signals; });

    store.addScanRoot(tree.path(QStringLiteral("code/app")));
    ASSERT_EQ(store.scanRoots().size(), 1);
    const ScanRoot root = store.scanRoots().front();
    EXPECT_EQ(root.url, tree.path(QStringLiteral("code/app")));
    EXPECT_FALSE(root.isStale);
    EXPECT_EQ(hooks, 1);
    EXPECT_EQ(signals, 1);

    // Removed so that a save by either call below would bring it back.
    QFile::remove(path);
    // Both spellings come down to code/app as text. No folder x was made, so the cleaning cannot
    // depend on following the path on disk.
    store.addScanRoot(tree.path(QStringLiteral("code/./app/")));
    store.addScanRoot(tree.path(QStringLiteral("code//x/../app")));
    EXPECT_EQ(store.scanRoots().size(), 1);
    EXPECT_FALSE(QFile::exists(path)) << "a folder already present writes nothing";
    EXPECT_EQ(hooks, 1);

    store.addScanRoot(tree.path(QStringLiteral("missing")));
    store.addScanRoot(QStringLiteral("code/app"));
    EXPECT_EQ(store.scanRoots().size(), 1) << "no bookmark for a missing folder or a relative path";
    EXPECT_EQ(hooks, 1);

    // An unknown id still assigns the list: the file is saved and the hook runs, but the roots are
    // equal, so scanRootsChanged stays quiet.
    store.removeScanRoot(QUuid::createUuid());
    EXPECT_TRUE(QFile::exists(path)) << "removing an unknown id still rewrites the file";
    EXPECT_EQ(hooks, 2);
    EXPECT_EQ(signals, 1);

    store.removeScanRoot(root.id);
    EXPECT_TRUE(store.scanRoots().isEmpty());
    EXPECT_EQ(hooks, 3);
    EXPECT_EQ(signals, 2);
    EXPECT_TRUE(fileObject(path).value(QStringLiteral("roots")).toArray().isEmpty());
}

TEST(SettingsStoreRoots, FoundStaleAfterTheirFolderIsReplacedOrGone)
{
    TreeBuilder tree;
    tree.folder(QStringLiteral("kept")).folder(QStringLiteral("replaced")).folder(QStringLiteral("gone"));
    const QString path = tree.path(QStringLiteral("settings.json"));
    {
        SettingsStore store(path);
        store.addScanRoot(tree.path(QStringLiteral("kept")));
        store.addScanRoot(tree.path(QStringLiteral("replaced")));
        store.addScanRoot(tree.path(QStringLiteral("gone")));
    }
    // Done between two stores, because the roots are resolved again when the second one loads.
    replaceFolder(tree, QStringLiteral("replaced"));
    ASSERT_TRUE(QDir(tree.path(QStringLiteral("gone"))).removeRecursively());

    SettingsStore store(path);
    ASSERT_EQ(store.scanRoots().size(), 3);
    const ScanRoot kept = store.scanRoots().at(0);
    const ScanRoot replaced = store.scanRoots().at(1);
    const ScanRoot gone = store.scanRoots().at(2);
    EXPECT_EQ(kept.url, tree.path(QStringLiteral("kept")));
    EXPECT_FALSE(kept.isStale);
    // The path still leads to a folder, but not to the one bookmarked: the root keeps its url and
    // is marked stale.
    EXPECT_EQ(replaced.url, tree.path(QStringLiteral("replaced")));
    EXPECT_TRUE(replaced.isStale);
    // Nothing is left to resolve, so the url is empty; the root itself stays in the list.
    EXPECT_FALSE(gone.url);
    EXPECT_TRUE(gone.isStale);

    // A folder equal to a root that did not resolve is added as a new root.
    tree.folder(QStringLiteral("gone"));
    // Duplicates are found by url and the unresolved root has none, so the three roots become
    // four.
    store.addScanRoot(tree.path(QStringLiteral("gone")));
    EXPECT_EQ(store.scanRoots().size(), 4);
    EXPECT_EQ(fileObject(path).value(QStringLiteral("roots")).toArray().size(), 4)
        << "unresolved roots stay in the file";
}

TEST(SettingsStoreRoots, RegrantReplacesBookmarkAndUrlInPlace)
{
    TreeBuilder tree;
    tree.folder(QStringLiteral("a")).folder(QStringLiteral("b")).folder(QStringLiteral("c"));
    const QString path = tree.path(QStringLiteral("settings.json"));
    {
        SettingsStore store(path);
        store.addScanRoot(tree.path(QStringLiteral("a")));
        store.addScanRoot(tree.path(QStringLiteral("b")));
    }
    // Swapped before the next store loads, which makes the first root stale while the second stays
    // as it was.
    replaceFolder(tree, QStringLiteral("a"));
    SettingsStore store(path);
    int hooks = 0;
    QObject::connect(&store, &SettingsStore::scanConfigurationAssigned, &store, [&hooks] { ++hooks; });
    const ScanRoot stale = store.scanRoots().at(0);
    ASSERT_TRUE(stale.isStale);

    QFile::remove(path);
    // One call has an unknown id, the other a folder that is not there; each must stop before it
    // saves or announces.
    store.regrantScanRoot(QUuid::createUuid(), tree.path(QStringLiteral("c")));
    store.regrantScanRoot(stale.id, tree.path(QStringLiteral("missing")));
    EXPECT_EQ(hooks, 0);
    EXPECT_FALSE(QFile::exists(path)) << "an unknown id or a folder without bookmark changes nothing";

    store.regrantScanRoot(stale.id, tree.path(QStringLiteral("c/")));
    ASSERT_EQ(store.scanRoots().size(), 2);
    const ScanRoot regranted = store.scanRoots().at(0);
    // The root keeps its id and its place at index 0, so whatever refers to it by id still finds
    // it; only bookmark, url and stale mark change.
    EXPECT_EQ(regranted.id, stale.id);
    EXPECT_EQ(regranted.url, tree.path(QStringLiteral("c")));
    EXPECT_FALSE(regranted.isStale);
    EXPECT_NE(regranted.bookmark, stale.bookmark);
    EXPECT_EQ(hooks, 1);

    SettingsStore reread(path);
    EXPECT_EQ(reread.scanRoots(), store.scanRoots());
}

TEST(SettingsStoreRoots, RegrantToAFolderAnotherRootHasLeavesOneRootNotADuplicate)
{
    TreeBuilder tree;
    tree.folder(QStringLiteral("a")).folder(QStringLiteral("b")).folder(QStringLiteral("c"));
    const QString path = tree.path(QStringLiteral("settings.json"));
    SettingsStore store(path);
    store.addScanRoot(tree.path(QStringLiteral("a")));
    store.addScanRoot(tree.path(QStringLiteral("b")));
    store.addScanRoot(tree.path(QStringLiteral("c")));
    const QUuid a = store.scanRoots().at(0).id;
    const QUuid c = store.scanRoots().at(2).id;

    // The first root now points to folder c, so the root that had c is dropped and three become
    // two. The regranted root wins, with its own id and place, and the root of b moves up behind
    // it unchanged.
    store.regrantScanRoot(a, tree.path(QStringLiteral("./c")));
    ASSERT_EQ(store.scanRoots().size(), 2);
    EXPECT_EQ(store.scanRoots().at(0).id, a);
    EXPECT_EQ(store.scanRoots().at(0).url, tree.path(QStringLiteral("c")));
    EXPECT_NE(store.scanRoots().at(1).id, c);
    EXPECT_EQ(fileObject(path).value(QStringLiteral("roots")).toArray().size(), 2);
}

TEST(SettingsStoreRoots, SuggestionsAreExistingFoldersNotYetRoots)
{
    FakeHome home;
    SettingsStore store(home.path() + QStringLiteral("/settings.json"));
    EXPECT_TRUE(store.suggestedScanRoots().isEmpty()) << "an empty home has no suggestions";

    TreeBuilder tree(home.path());
    // Made after the store, which therefore has to look at the disk when asked and not when built.
    // The order made differs from the order expected, and Code is a file, so it is left out.
    tree.folder(QStringLiteral("Workspace")).folder(QStringLiteral("Documents")).folder(QStringLiteral("Projects"));
    tree.file(QStringLiteral("Code"));
    EXPECT_EQ(store.suggestedScanRoots(),
              (QList<QString>{home.path() + "/Documents", home.path() + "/Projects", home.path() + "/Workspace"}));
    store.addScanRoot(home.path() + QStringLiteral("/Projects/"));
    EXPECT_EQ(store.suggestedScanRoots(), (QList<QString>{home.path() + "/Documents", home.path() + "/Workspace"}));
}

TEST(SettingsStoreRoots, SuggestionsIgnoreCaseAndOfferEverySpellingThatExists)
{
    FakeHome home;
    SettingsStore store(home.path() + QStringLiteral("/settings.json"));
    TreeBuilder tree(home.path());
    tree.folder(QStringLiteral("code")).folder(QStringLiteral("Code")).folder(QStringLiteral("projects"));
    tree.folder(QStringLiteral("workspace")).folder(QStringLiteral("codes")).folder(QStringLiteral("DEVELOPER"));
    tree.file(QStringLiteral("documents"));
    // On a disk that ignores case the two spellings of "code" are one folder.
    const QStringList listed = QDir(home.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Both spellings must be listed as separate folders, or the expected list below could not
    // hold.
    if (!listed.contains(QStringLiteral("code")) || !listed.contains(QStringLiteral("Code")))
        GTEST_SKIP() << "the home's disk ignores case";
    // The order is not alphabetical: projects comes before Code, so the place follows the name,
    // and only spellings of the same name are sorted among themselves, Code before code. A name
    // has to match in full, which leaves out codes, and documents is a file.
    EXPECT_EQ(store.suggestedScanRoots(),
              (QList<QString>{home.path() + "/DEVELOPER", home.path() + "/projects", home.path() + "/Code",
                              home.path() + "/code", home.path() + "/workspace"}));
}

TEST(LocalBookmarks, ResolveNoticesAReplacedFolderAndRejectsGarbage)
{
    TreeBuilder tree;
    tree.folder(QStringLiteral("dir")).file(QStringLiteral("file"));
    // static_cast does no check, so this holds only where the platform's service really is a
    // LocalBookmarkService.
    const platform::LocalBookmarkService &bookmarks = static_cast<const platform::LocalBookmarkService &>(
        platform::platformBookmarkService());
    QByteArray bookmark;
    ASSERT_EQ(bookmarks.create(tree.path(QStringLiteral("dir")), bookmark), 0);
    platform::ResolvedBookmark resolved;
    ASSERT_EQ(bookmarks.resolve(bookmark, resolved), 0);
    EXPECT_EQ(resolved, (platform::ResolvedBookmark{tree.path(QStringLiteral("dir")), false}));
    EXPECT_TRUE(bookmarks.startAccess(resolved.path));
    bookmarks.stopAccess(resolved.path);

    replaceFolder(tree, QStringLiteral("dir"));
    // A replaced folder still resolves with 0; only the flag tells, so a caller that looks just at
    // the return value would miss it.
    ASSERT_EQ(bookmarks.resolve(bookmark, resolved), 0);
    EXPECT_TRUE(resolved.isStale);

    QByteArray unused;
    // A bookmark is made for a folder given by an absolute path, so a file and a relative path
    // both fail.
    EXPECT_NE(bookmarks.create(tree.path(QStringLiteral("file")), unused), 0);
    EXPECT_NE(bookmarks.create(QStringLiteral("relative"), unused), 0);
    EXPECT_NE(bookmarks.resolve("not json", resolved), 0);
    EXPECT_NE(bookmarks.resolve("{\"version\":1,\"path\":\"rel\",\"device\":\"1\",\"inode\":\"2\"}", resolved), 0);
}

} // namespace

TEST(SettingsStore, StoredRecentActivityWindowsArePinned)
{
    // These strings are stored in the settings file, and a load refuses a window it does not know,
    // so changing one would make existing files fail to load.
    tarnel::testing::expectStoredForms<RecentActivityWindow>({
        {RecentActivityWindow::h24, "h24"},
        {RecentActivityWindow::h48, "h48"},
        {RecentActivityWindow::d7, "d7"},
        {RecentActivityWindow::off, "off"},
    });
}

TEST(SettingsStore, CategoriesAnOlderRunSwitchedOnLoadAndStayStoredButOnlyOfferedOnesAreScanned)
{
    TreeBuilder tree;
    const QString path = tree.path(QStringLiteral("settings.json"));
    // scanPackageManagerCaches is off here although its default is on, so the filter below can be
    // seen to keep a stored off value.
    const QByteArray stored = "{\"schemaVersion\": 3, \"scanXcode\": true, \"scanSimulators\": true, "
                              "\"scanSwiftPM\": true, \"scanOSCaches\": true, \"scanPackageManagerCaches\": false}";
    writeFileBytes(path, stored);
    SettingsStore store(path);
    EXPECT_FALSE(store.persistenceErrorMessage());
    EXPECT_FALSE(store.hasLoadFailure());
    EXPECT_TRUE(store.scanSettings().scanXcode);
    EXPECT_EQ(fileBytes(path), stored);

    // Gives a separate result: what the platform's table does not offer is switched off in it,
    // while the store keeps the stored values.
    const ScanSettings onLinux = offeredScanSettings(store.scanSettings(), platform::linuxTables().developerCategories);
    EXPECT_FALSE(onLinux.scanXcode);
    EXPECT_FALSE(onLinux.scanSimulators);
    // What Linux offers keeps its stored value, on or off.
    EXPECT_TRUE(onLinux.scanSwiftPM);
    EXPECT_TRUE(onLinux.scanOSCaches);
    EXPECT_FALSE(onLinux.scanPackageManagerCaches);
    // The Mac table offers every category that is on here, so nothing is filtered out.
    EXPECT_EQ(offeredScanSettings(store.scanSettings(), platform::macTables().developerCategories),
              store.scanSettings());

    // Another change saves the hidden ones as they were, for a Mac that reads the file.
    store.setScanSetting(&ScanSettings::scanDocker, true);
    const QJsonObject saved = fileObject(path);
    // A key dropped from the file would give an undefined value here and fail.
    EXPECT_EQ(saved.value(QStringLiteral("scanXcode")), QJsonValue(true));
    EXPECT_EQ(saved.value(QStringLiteral("scanSimulators")), QJsonValue(true));
}
