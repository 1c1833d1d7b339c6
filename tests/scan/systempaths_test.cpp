#include "scan/systempathsscanner.h"

#include "platform/platformtables.h"

#include "support/fakehome.h"
#include "support/faultyfilesystem.h"
#include "support/qtprinting.h"
#include "support/racingfilesystem.h"
#include "support/treebuilder.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSet>
#include <QUuid>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <sys/stat.h>

using namespace tarnel;
using namespace tarnel::testing;

namespace {

SystemPathsScanner::Options allOn()
{
    SystemPathsScanner::Options options;
    options.includeXcode = true;
    options.includeSwiftPM = true;
    options.includePackageManagerCaches = true;
    options.includeOSCaches = true;
    return options;
}

const platform::DeveloperCategories &macCategories = platform::macTables().developerCategories;
const platform::DeveloperCategories &linuxCategories = platform::linuxTables().developerCategories;

// A folder inside a system's cache folder of the home folder (this system's
// by default).
QString cached(const char *name,
               const platform::DeveloperCategories &categories = platform::platformTables().developerCategories)
{
    return QString::fromUtf8(categories.places.userFolders.cache.belowHome) + QLatin1Char('/')
           + QString::fromUtf8(name);
}

// What an item shows and where it is, for comparing lists of items.
QStringList namesAndPaths(const QList<ArtefactItem> &items)
{
    QStringList shown;
    for (const ArtefactItem &item : items)
        shown.append(item.displayName + QStringLiteral(" at ") + item.path);
    return shown;
}

SystemPathsScanner::Options packageCachesOnly()
{
    SystemPathsScanner::Options caches;
    caches.includePackageManagerCaches = true;
    return caches;
}

// The real file system with one more name for a folder, as a bind mount
// gives one (which only root can make): the name's status is the folder's,
// the same device and inode.
// Answers for the folder at `name` with the status of `folder`: the same
// folder under a second name, or, given another device, a folder on another
// disk whose inode number happens to be the same.
class SecondNameFileSystem final : public platform::PosixFileSystem {
public:
    SecondNameFileSystem(const QString &name, const QString &folder, std::optional<quint64> device = std::nullopt)
        : m_name(QFile::encodeName(name))
        , m_folder(QFile::encodeName(folder))
        , m_device(device)
    {
    }

    int status(const QByteArray &path, bool followLinks, platform::FileStatus &out) const override
    {
        if (path != m_name)
            return PosixFileSystem::status(path, followLinks, out);
        const int error = PosixFileSystem::status(m_folder, followLinks, out);
        if (error == 0 && m_device)
            out.device = *m_device;
        return error;
    }

private:
    QByteArray m_name;
    QByteArray m_folder;
    std::optional<quint64> m_device;
};

QStringList displayNames(const QList<ArtefactItem> &items)
{
    QStringList names;
    for (const ArtefactItem &item : items)
        names.append(item.displayName);
    return names;
}

} // namespace

TEST(SystemPaths, NothingEnabledOrNothingPresentGivesNoItems)
{
    TreeBuilder home;
    home.folder(QStringLiteral(".npm")).folder(cached("Homebrew"));
    EXPECT_TRUE(SystemPathsScanner({}, home.root()).scan().isEmpty());

    TreeBuilder empty;
    SystemPathsScanner::Options os;
    os.includeOSCaches = true;
    EXPECT_TRUE(SystemPathsScanner(os, empty.root()).scan().isEmpty());
    EXPECT_TRUE(SystemPathsScanner(allOn(), empty.path(QStringLiteral("missing"))).scan().isEmpty());
}

TEST(SystemPaths, DerivedDataChildrenBecomeItems)
{
    TreeBuilder home;
    const QString dd = QStringLiteral("Library/Developer/Xcode/DerivedData/");
    home.folder(dd + QStringLiteral("MyApp-abcdefghijklmnopqrstuvwxyz"))
        .folder(dd + QStringLiteral("Tool-abc"))
        .folder(dd + QStringLiteral("App-ABCDEFGHIJKLMNOPQRSTUVWXYZ"))
        .folder(dd + QStringLiteral("ModuleCache.noindex"))
        .folder(dd + QStringLiteral(".tmp"))
        .file(dd + QStringLiteral("info.plist"));
    SystemPathsScanner::Options xcode;
    xcode.includeXcode = true;
    const QList<ArtefactItem> items = SystemPathsScanner(xcode, home.root()).derivedDataItems();
    ASSERT_EQ(items.size(), 4);
    for (const ArtefactItem &item : items) {
        SCOPED_TRACE(item.path.toStdString());
        EXPECT_TRUE(item.path.startsWith(home.path(dd)));
        EXPECT_EQ(item.measurementStatus, MeasurementStatus::pending);
        EXPECT_FALSE(item.sizeBytes.has_value());
        EXPECT_FALSE(item.project.has_value());
        EXPECT_FALSE(item.riskNote.has_value());
        EXPECT_FALSE(item.isRecentlyActive);
        EXPECT_TRUE(item.lastModified.has_value());
        EXPECT_EQ(item.ecosystem, EcosystemCategory::xcode);
        if (item.artefactType == ArtefactType::moduleCache) {
            EXPECT_EQ(item.displayName, QStringLiteral("ModuleCache"));
            EXPECT_EQ(item.safetyLevel, SafetyLevel::rebuildableButCostly);
            EXPECT_FALSE(item.isSelectedByDefault);
        } else {
            EXPECT_EQ(item.artefactType, ArtefactType::derivedData);
            EXPECT_EQ(item.safetyLevel, SafetyLevel::safe);
            EXPECT_TRUE(item.isSelectedByDefault);
            EXPECT_EQ(item.reason, QStringLiteral("Xcode regenerates this automatically."));
        }
    }
    QStringList names = displayNames(items);
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("App-ABCDEFGHIJKLMNOPQRSTUVWXYZ"), QStringLiteral("ModuleCache"),
                                  QStringLiteral("MyApp"), QStringLiteral("Tool-abc")}));
}

// A folder whose name is bytes that read as no text was made an item under
// the text they decode to, a path naming another folder; it is left out. A
// folder the file system cannot look at is left out too, and the others stay.
TEST(SystemPaths, DerivedDataLeavesOutNamesThatAreNoTextAndFoldersItCannotLookAt)
{
    TreeBuilder home;
    const QString dd = home.path(QStringLiteral("Library/Developer/Xcode/DerivedData"));
    home.folder(QStringLiteral("Library/Developer/Xcode/DerivedData/Kept-abc"))
        .folder(QStringLiteral("Library/Developer/Xcode/DerivedData/Unreadable-abc"));
    ASSERT_EQ(::mkdir(QByteArray(QFile::encodeName(dd) + "/Odd\xff-abc").constData(), 0755), 0);
    FaultyFileSystem fs;
    fs.fail(FaultyFileSystem::Operation::status, dd + QStringLiteral("/Unreadable-abc"), EIO);
    SystemPathsScanner::Options xcode;
    xcode.includeXcode = true;
    const QList<ArtefactItem> items = SystemPathsScanner(xcode, home.root(), fs).derivedDataItems();
    EXPECT_EQ(displayNames(items), QStringList{QStringLiteral("Kept-abc")});

    fs.fail(FaultyFileSystem::Operation::read, dd, EIO);
    EXPECT_TRUE(SystemPathsScanner(xcode, home.root(), fs).derivedDataItems().isEmpty());
}

TEST(SystemPaths, DerivedDataDisplayNames)
{
    const struct {
        const char *folder;
        const char *shown;
    } cases[] = {
        {"MyApp-abcdefghijklmnopqrstuvwxyz", "MyApp"},
        {"My-Tool-abcdefghijklmnopqrstuvwxyz", "My-Tool"},
        {"App-abcdefghij0123456789", "App"},                    // exactly 20
        {"App-abcdefghij012345678", "App-abcdefghij012345678"}, // 19
        {"App-abcdefghij01234567_9", "App-abcdefghij01234567_9"},
        {"-abcdefghijklmnopqrstuvwxyz", ""},
        {"NoDash", "NoDash"},
        {"App-abcdefghijklmnopqrstuvwxyz-", "App-abcdefghijklmnopqrstuvwxyz-"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SystemPathsScanner::derivedDataDisplayName(QString::fromUtf8(c.folder)), QString::fromUtf8(c.shown))
            << c.folder;
}

TEST(SystemPaths, EveryLocationInGroupOrder)
{
    TreeBuilder home;
    QStringList folders{
        QStringLiteral("Library/Developer/Xcode/DerivedData/App-abcdefghijklmnopqrstuvwxyz"),
        QStringLiteral("Library/Developer/Xcode/Archives"),
        QStringLiteral("Library/Developer/Xcode/iOS DeviceSupport"),
        QStringLiteral("Library/org.swift.swiftpm"),
        QStringLiteral("Library/Caches/org.swift.swiftpm"),
        QStringLiteral(".npm"),
        QStringLiteral("Library/Caches/Yarn"),
        QStringLiteral(".yarn/cache"),
        QStringLiteral(".pnpm-store"),
        QStringLiteral("Library/Caches/pip"),
        QStringLiteral(".gradle/caches"),
        QStringLiteral(".m2/repository"),
        QStringLiteral(".cargo/registry/cache"),
        QStringLiteral("Library/Caches/CocoaPods"),
        QStringLiteral("Library/Logs/DiagnosticReports"),
        QStringLiteral("Library/Caches/com.apple.dt.Xcode"),
        QStringLiteral("Library/Caches/Homebrew"),
    };
    for (const QString &folder : folders)
        home.folder(folder);

    // A Mac's categories and places: every location is one it keeps, each
    // found where a Mac keeps it.
    const QList<ArtefactItem> items =
        SystemPathsScanner(allOn(), home.root(), platform::posixFileSystem(), macCategories).scan();
    EXPECT_EQ(
        displayNames(items),
        (QStringList{QStringLiteral("App"), QStringLiteral("Xcode Archives"), QStringLiteral("iOS DeviceSupport"),
                     QStringLiteral("SwiftPM metadata"), QStringLiteral("SwiftPM cache"), QStringLiteral("npm cache"),
                     QStringLiteral("Yarn cache"), QStringLiteral("pnpm store"), QStringLiteral("pip cache"),
                     QStringLiteral("Gradle cache"), QStringLiteral("Maven repository"), QStringLiteral("cargo cache"),
                     QStringLiteral("CocoaPods cache"), QStringLiteral("DiagnosticReports"),
                     QStringLiteral("Xcode cache"), QStringLiteral("Homebrew cache")}));

    QStringList paths;
    for (const ArtefactItem &item : items)
        paths.append(item.path);
    // Both Yarn places exist: the one in the cache folder wins.
    folders.removeOne(QStringLiteral(".yarn/cache"));
    for (QString &folder : folders)
        folder = home.path(folder);
    EXPECT_EQ(paths, folders);
    const ArtefactItem &archives = items.at(1);
    EXPECT_EQ(archives.safetyLevel, SafetyLevel::protected_);
    EXPECT_TRUE(archives.isProtectedByRule);
    EXPECT_FALSE(archives.isSelectedByDefault);
    EXPECT_EQ(archives.reason,
              QStringLiteral("Signed app archives you exported. Protected \u2014 never cleaned automatically."));
    EXPECT_FALSE(archives.rebuildHint.has_value());
    EXPECT_EQ(items.at(2).safetyLevel, SafetyLevel::reviewFirst);
    EXPECT_EQ(items.at(9).artefactType, ArtefactType::gradleGlobalCache);
    EXPECT_EQ(items.at(10).artefactType, ArtefactType::mavenRepository);
    EXPECT_EQ(items.at(10).ecosystem, EcosystemCategory::gradle);
    EXPECT_EQ(items.at(13).safetyLevel, SafetyLevel::safe);
    EXPECT_TRUE(items.at(13).isSelectedByDefault);
    // A cache that is costly to rebuild says what brings it back, in its own
    // tool's words: a hint that is merely there could name another tool's
    // command (the pnpm store saying "yarn install").
    const struct {
        ArtefactType type;
        const char *hint;
    } costlyHints[] = {
        {ArtefactType::swiftPMMetadata, "swift package resolve"},
        {ArtefactType::npmCache, "npm install re-fetches"},
        {ArtefactType::yarnCache, "yarn install re-fetches"},
        {ArtefactType::pnpmStore, "pnpm install re-fetches"},
        {ArtefactType::pipCache, "pip install re-fetches"},
        {ArtefactType::gradleGlobalCache, "next Gradle build re-fetches"},
        {ArtefactType::mavenRepository, "next Maven build re-fetches"},
        {ArtefactType::cargoCache, "next cargo build re-fetches"},
        {ArtefactType::cocoapodsCache, "pod install re-fetches"},
        {ArtefactType::xcodeCache, "Rebuilt on next Xcode launch"},
        {ArtefactType::homebrewCache, "brew cleanup / next brew install re-fetches"},
    };
    for (const ArtefactItem &item : items) {
        SCOPED_TRACE(item.path.toStdString());
        if (item.artefactType != ArtefactType::xcodeArchive) {
            EXPECT_FALSE(item.isProtectedByRule);
        }
        EXPECT_FALSE(item.reason.isEmpty()) << "every place says why it was found";
        if (item.safetyLevel != SafetyLevel::rebuildableButCostly)
            continue;
        const auto row = std::find_if(std::begin(costlyHints), std::end(costlyHints),
                                      [&item](const auto &row) { return row.type == item.artefactType; });
        ASSERT_NE(row, std::end(costlyHints)) << "a costly cache this table does not know";
        EXPECT_EQ(item.rebuildHint, QString::fromUtf8(row->hint));
    }
}

TEST(SystemPaths, OnlyRealFoldersCount)
{
    TreeBuilder home;
    home.file(QStringLiteral(".npm"), 10)
        .folder(QStringLiteral("real-pip"))
        .symlink(cached("pip"), home.path(QStringLiteral("real-pip")))
        .folder(QStringLiteral(".m2/repository"));
    const QList<ArtefactItem> items = SystemPathsScanner(packageCachesOnly(), home.root()).scan();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items.first().displayName, QStringLiteral("Maven repository"));
    EXPECT_EQ(items.first().path, home.path(QStringLiteral(".m2/repository")));
}

TEST(SystemPaths, XcodeArchivesWithoutDerivedData)
{
    TreeBuilder home;
    home.folder(QStringLiteral("Library/Developer/Xcode/Archives"));
    SystemPathsScanner::Options xcode;
    xcode.includeXcode = true;
    const QList<ArtefactItem> items = SystemPathsScanner(xcode, home.root()).scan();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items.first().displayName, QStringLiteral("Xcode Archives"));
    EXPECT_EQ(items.first().safetyLevel, SafetyLevel::protected_);
}

TEST(SystemPaths, HomeUnderAProtectedFolderProtectsEverything)
{
    TreeBuilder volume;
    TreeBuilder home(volume.path(QStringLiteral("Backup/dev")));
    home.folder(QStringLiteral("Library/Developer/Xcode/DerivedData/App-abcdefghijklmnopqrstuvwxyz"))
        .folder(QStringLiteral(".npm"))
        .folder(cached("Homebrew"));
    const QList<ArtefactItem> items = SystemPathsScanner(allOn(), home.root()).scan();
    ASSERT_EQ(items.size(), 3);
    for (const ArtefactItem &item : items) {
        EXPECT_EQ(item.safetyLevel, SafetyLevel::protected_) << item.path.toStdString();
        EXPECT_TRUE(item.isProtectedByRule);
        EXPECT_FALSE(item.isSelectedByDefault);
    }
}

TEST(SystemPaths, DefaultHomeIsTheUsersHome)
{
    FakeHome fake;
    TreeBuilder home(fake.path());
    home.folder(QStringLiteral(".gradle/caches"));
    SystemPathsScanner::Options caches;
    caches.includePackageManagerCaches = true;
    const SystemPathsScanner scanner(caches);
    EXPECT_EQ(scanner.homeFolder(), home.root());
    const QList<ArtefactItem> items = scanner.scan();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items.first().path, home.path(QStringLiteral(".gradle/caches")));
}

// A Linux scan listed a Mac's crash reports as Safe and Xcode's cache among
// the system caches. Each system's system caches look only where it keeps
// them: a Mac in all three places, Linux only in Homebrew's cache.
TEST(SystemPaths, TheSystemCachesLookOnlyWhereTheSystemKeepsThem)
{
    FakeHome fake;
    TreeBuilder home(fake.path());
    home.folder(QStringLiteral("Library/Logs/DiagnosticReports"))
        .folder(QStringLiteral(".cache/com.apple.dt.Xcode"))
        .folder(QStringLiteral("Library/Caches/com.apple.dt.Xcode"))
        .folder(QStringLiteral(".cache/Homebrew"))
        .folder(QStringLiteral("Library/Caches/Homebrew"));
    const struct {
        const char *system;
        const platform::DeveloperCategories &categories;
        QList<ArtefactType> found;
    } cases[] = {
        {"macOS",
         macCategories,
         {ArtefactType::diagnosticReports, ArtefactType::xcodeCache, ArtefactType::homebrewCache}},
        {"Linux", linuxCategories, {ArtefactType::homebrewCache}},
    };
    SystemPathsScanner::Options os;
    os.includeOSCaches = true;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.system);
        const QList<ArtefactItem> items =
            SystemPathsScanner(os, std::nullopt, platform::posixFileSystem(), c.categories).scan();
        QList<ArtefactType> types;
        for (const ArtefactItem &item : items)
            types.append(item.artefactType);
        EXPECT_EQ(types, c.found);
        // What the scan finds is what the ignore rules' type menu offers.
        for (ArtefactType type :
             {ArtefactType::diagnosticReports, ArtefactType::xcodeCache, ArtefactType::homebrewCache})
            EXPECT_EQ(canBeFound(type, c.categories), c.found.contains(type)) << rawValue(type).toStdString();
    }
}

// Yarn's and pnpm's caches were looked for only where a Mac keeps them (and
// in ~/.cache/Yarn, the Mac's name in the Linux cache folder), so a Linux
// home's were never listed; and Yarn 2's cache on Linux was listed only
// where Yarn 1's was not, though the two are caches of two tools. Each
// system looks where its tools keep them: on a Mac Yarn's first place that is
// there is its one cache, on Linux each of Yarn 1's and Yarn 2's caches that
// is there is listed; each pnpm store that is there is listed, as a store of
// its own.
TEST(SystemPaths, YarnAndPnpmCachesAreLookedForWhereEachSystemKeepsThem)
{
    const QString yarn = QStringLiteral("Yarn cache at ");
    const QString pnpm = QStringLiteral("pnpm store at ");
    const struct {
        const char *home;
        const platform::DeveloperCategories &categories;
        QStringList folders;
        QStringList listed; // each as a name and a path below the home folder
    } cases[] = {
        {"a Mac with every place",
         macCategories,
         {"Library/Caches/Yarn", ".yarn/cache", ".pnpm-store", ".cache/yarn", ".yarn/berry/cache",
          ".local/share/pnpm/store"},
         {yarn + "Library/Caches/Yarn", pnpm + ".pnpm-store"}},
        {"a Mac with Yarn's second place and Linux's",
         macCategories,
         {".yarn/cache", ".cache/yarn", ".yarn/berry/cache", ".local/share/pnpm/store"},
         {yarn + ".yarn/cache"}},
        {"Linux with every place",
         linuxCategories,
         {"Library/Caches/Yarn", ".cache/Yarn", ".yarn/cache", ".cache/yarn", ".yarn/berry/cache",
          ".local/share/pnpm/store", ".pnpm-store"},
         {yarn + ".cache/yarn", yarn + ".yarn/berry/cache", pnpm + ".local/share/pnpm/store", pnpm + ".pnpm-store"}},
        {"Linux with Yarn 2's cache and a Mac's places",
         linuxCategories,
         {"Library/Caches/Yarn", ".cache/Yarn", ".yarn/cache", ".yarn/berry/cache"},
         {yarn + ".yarn/berry/cache"}},
        {"Linux with Yarn 1's cache alone", linuxCategories, {".cache/yarn"}, {yarn + ".cache/yarn"}},
        {"Linux with a newer pnpm's store",
         linuxCategories,
         {".local/share/pnpm/store"},
         {pnpm + ".local/share/pnpm/store"}},
        {"Linux with an older pnpm's store", linuxCategories, {".pnpm-store"}, {pnpm + ".pnpm-store"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.home);
        TreeBuilder home;
        for (const QString &folder : c.folders)
            home.folder(folder);
        QStringList expected;
        for (const QString &listed : c.listed)
            expected.append(listed.section(QStringLiteral(" at "), 0, 0) + QStringLiteral(" at ")
                            + home.path(listed.section(QStringLiteral(" at "), 1)));
        const QList<ArtefactItem> items =
            SystemPathsScanner(packageCachesOnly(), home.root(), platform::posixFileSystem(), c.categories).scan();
        EXPECT_EQ(namesAndPaths(items), expected);
        QSet<QUuid> ids;
        for (const ArtefactItem &item : items) {
            ids.insert(item.id);
            EXPECT_EQ(item.ecosystem, EcosystemCategory::node);
            EXPECT_EQ(item.safetyLevel, SafetyLevel::rebuildableButCostly);
            EXPECT_FALSE(item.isSelectedByDefault);
        }
        EXPECT_EQ(ids.size(), items.size());
    }
}

// A pnpm store reached by both of its names (~/.pnpm-store a bind mount of
// the data folder's store) was listed twice, and the reclaimable total
// counted it twice. It is listed once, under the first name. Two stores on
// two disks may have the same inode number: both are listed.
TEST(SystemPaths, OnePnpmStoreUnderTwoNamesIsListedOnceAndTwoStoresTwice)
{
    TreeBuilder home;
    home.folder(QStringLiteral(".local/share/pnpm/store")).folder(QStringLiteral(".pnpm-store"));
    const QString store = home.path(QStringLiteral(".local/share/pnpm/store"));
    const QString olderName = home.path(QStringLiteral(".pnpm-store"));
    platform::FileStatus storeStatus;
    ASSERT_EQ(platform::posixFileSystem().status(QFile::encodeName(store), false, storeStatus), 0);
    const QString pnpm = QStringLiteral("pnpm store at ");

    const SecondNameFileSystem oneStore(olderName, store);
    EXPECT_EQ(namesAndPaths(SystemPathsScanner(packageCachesOnly(), home.root(), oneStore, linuxCategories).scan()),
              QStringList{pnpm + store});
    const SecondNameFileSystem twoDisks(olderName, store, storeStatus.device + 1);
    EXPECT_EQ(namesAndPaths(SystemPathsScanner(packageCachesOnly(), home.root(), twoDisks, linuxCategories).scan()),
              (QStringList{pnpm + store, pnpm + olderName}));
}

// Linux's tools keep their caches in $XDG_CACHE_HOME and pnpm its store in
// $XDG_DATA_HOME, when these name an absolute path; unset, empty or relative
// (which the XDG rules ignore) they are ~/.cache and ~/.local/share. A home
// given in place of the user's keeps every place inside it, and a Mac's
// places name no variable.
TEST(SystemPaths, TheCacheAndDataFoldersAreTheOnesTheEnvironmentNames)
{
    FakeHome fake;
    TreeBuilder home(fake.path());
    TreeBuilder elsewhere;
    TreeBuilder working;
    for (TreeBuilder *tree : {&home, &elsewhere, &working}) {
        tree->folder(QStringLiteral(".cache/yarn"))
            .folder(QStringLiteral(".cache/pip"))
            .folder(QStringLiteral(".local/share/pnpm/store"));
    }
    home.folder(QStringLiteral("Library/Caches/Yarn"));
    // A relative variable would name these, from the working folder.
    const auto restoreWorkingFolder = qScopeGuard([previous = QDir::currentPath()] { QDir::setCurrent(previous); });
    ASSERT_TRUE(QDir::setCurrent(working.root()));

    const QString inHome = home.root();
    const QString inElsewhere = elsewhere.root();
    const struct {
        const char *variables;
        std::optional<QByteArray> cacheHome; // none: unset
        std::optional<QByteArray> dataHome;
        const platform::DeveloperCategories &categories;
        bool homeOverride;
        QString cacheFolder; // where Yarn's and pip's caches are found
        QString dataFolder;  // where pnpm's store is found
    } cases[] = {
        {"absolute, elsewhere", QFile::encodeName(inElsewhere + "/.cache/"),
         QFile::encodeName(inElsewhere + "/.local/share"), linuxCategories, false, inElsewhere + "/.cache",
         inElsewhere + "/.local/share"},
        {"only the cache folder elsewhere", QFile::encodeName(inElsewhere + "/.cache"), std::nullopt, linuxCategories,
         false, inElsewhere + "/.cache", inHome + "/.local/share"},
        {"only the data folder elsewhere", std::nullopt, QFile::encodeName(inElsewhere + "/.local/share"),
         linuxCategories, false, inHome + "/.cache", inElsewhere + "/.local/share"},
        {"unset", std::nullopt, std::nullopt, linuxCategories, false, inHome + "/.cache", inHome + "/.local/share"},
        {"empty", QByteArray(), QByteArray(), linuxCategories, false, inHome + "/.cache", inHome + "/.local/share"},
        {"relative", QByteArray(".cache"), QByteArray(".local/share"), linuxCategories, false, inHome + "/.cache",
         inHome + "/.local/share"},
        {"relative, with a dot", QByteArray("./.cache"), QByteArray("./.local/share"), linuxCategories, false,
         inHome + "/.cache", inHome + "/.local/share"},
        {"elsewhere, with a home override", QFile::encodeName(inElsewhere + "/.cache"),
         QFile::encodeName(inElsewhere + "/.local/share"), linuxCategories, true, inHome + "/.cache",
         inHome + "/.local/share"},
        {"elsewhere, on a Mac",
         QFile::encodeName(inElsewhere + "/.cache"),
         QFile::encodeName(inElsewhere + "/.local/share"),
         macCategories,
         false,
         inHome + "/Library/Caches",
         {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.variables);
        fake.setVariable("XDG_CACHE_HOME", c.cacheHome);
        fake.setVariable("XDG_DATA_HOME", c.dataHome);
        const SystemPathsScanner scanner(packageCachesOnly(),
                                         c.homeOverride ? std::optional<QString>(inHome) : std::nullopt,
                                         platform::posixFileSystem(), c.categories);
        QStringList expected{QStringLiteral("Yarn cache at ") + c.cacheFolder
                             + (&c.categories == &macCategories ? QStringLiteral("/Yarn") : QStringLiteral("/yarn"))};
        if (!c.dataFolder.isEmpty())
            expected.append(QStringLiteral("pnpm store at ") + c.dataFolder + QStringLiteral("/pnpm/store"));
        if (&c.categories == &linuxCategories)
            expected.append(QStringLiteral("pip cache at ") + c.cacheFolder + QStringLiteral("/pip"));
        EXPECT_EQ(namesAndPaths(scanner.scan()), expected);
    }
}

// A cache folder kept on another disk through a link above it was listed
// where the clean could not follow; the scan keeps where each link led, so
// the clean acts on the folder the scan measured. One protected only by
// where the link led (a backup folder) said nothing of why it was.
TEST(SystemPaths, APlaceBelowALinkedFolderIsListedAtItsPathAndKeepsWhereTheLinkLed)
{
    TreeBuilder home;
    TreeBuilder elsewhere;
    elsewhere.folder(QStringLiteral("backup/dot-cache/pip"))
        .folder(QStringLiteral("gradle/caches"))
        .folder(QStringLiteral("cargo/registry/cache"))
        .folder(QStringLiteral("Library/Developer/Xcode/DerivedData/Shop-abc"));
    home.symlink(cached("pip").section(u'/', 0, -2), elsewhere.path(QStringLiteral("backup/dot-cache")))
        .symlink(QStringLiteral(".gradle"), elsewhere.path(QStringLiteral("gradle")))
        .symlink(QStringLiteral(".cargo"), elsewhere.path(QStringLiteral("cargo")))
        .symlink(QStringLiteral("Library"), elsewhere.path(QStringLiteral("Library")))
        .folder(QStringLiteral(".m2/repository"));
    SystemPathsScanner::Options options = packageCachesOnly();
    options.includeXcode = true;

    struct Case {
        QString found; // relative to the home
        QString real;  // relative to `elsewhere`; empty: no link lies above it
    };
    const Case cases[] = {
        {cached("pip"), QStringLiteral("backup/dot-cache/pip")},
        {QStringLiteral(".gradle/caches"), QStringLiteral("gradle/caches")},
        {QStringLiteral(".cargo/registry/cache"), QStringLiteral("cargo/registry/cache")},
        {QStringLiteral("Library/Developer/Xcode/DerivedData/Shop-abc"),
         QStringLiteral("Library/Developer/Xcode/DerivedData/Shop-abc")},
        {QStringLiteral(".m2/repository"), QString()},
    };
    const QList<ArtefactItem> items = SystemPathsScanner(options, home.root()).scan();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.found.toStdString());
        const auto item = std::find_if(items.cbegin(), items.cend(),
                                       [&](const ArtefactItem &each) { return each.path == home.path(c.found); });
        ASSERT_NE(item, items.cend());
        ASSERT_TRUE(item->realPlace);
        EXPECT_EQ(item->realPlace->path, c.real.isEmpty() ? home.path(c.found) : elsewhere.path(c.real));
        const bool protectedThere = c.real.startsWith(QStringLiteral("backup/"));
        EXPECT_EQ(item->isProtectedByRule, protectedThere);
        if (protectedThere) {
            ASSERT_TRUE(item->riskNote);
            EXPECT_TRUE(item->riskNote->contains(u'“' + item->realPlace->path + u'”')) << item->riskNote->toStdString();
        } else {
            EXPECT_EQ(item->riskNote, std::nullopt);
        }
    }
    EXPECT_EQ(items.size(), qsizetype(std::size(cases)));
}

// A link above a place re-pointed while the scan looks: what the scan keeps
// of the folder (its date, by which the clean tells a change) and where it
// says the folder lies are of one folder, the one the link led to as the
// scan resolved it.
TEST(SystemPaths, ALinkRePointedWhileThePlaceIsLookedAtGivesTheDateAndPlaceOfOneFolder)
{
    const QDateTime first = QDateTime::fromSecsSinceEpoch(1'600'000'000, Qt::UTC);
    const QDateTime second = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    struct Case {
        const char *linked; // the link in the home, to `first` and then to `second`
        QString found;      // the place below it, relative to the linked folder
    };
    const Case cases[] = {
        {".gradle", QStringLiteral("caches")},
        {"Library", QStringLiteral("Developer/Xcode/DerivedData/Shop-abc")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.linked);
        TreeBuilder home;
        TreeBuilder elsewhere;
        elsewhere.folder(QStringLiteral("first/") + c.found).folder(QStringLiteral("second/") + c.found);
        elsewhere.modified(QStringLiteral("first/") + c.found, first)
            .modified(QStringLiteral("second/") + c.found, second);
        const QString linked = QString::fromUtf8(c.linked);
        home.symlink(linked, elsewhere.path(QStringLiteral("first")));
        const QString place = home.path(linked + u'/' + c.found);
        const QString folderAbove = place.section(u'/', 0, -2);
        // The link leads to the second folder while the folder above the
        // place is resolved, and back to the first at once after.
        const auto pointTo = [&](const QString &target) {
            ASSERT_TRUE(QFile::remove(home.path(linked)));
            home.symlink(linked, elsewhere.path(target));
        };
        RacingFileSystem fs;
        fs.stage(RacingFileSystem::Moment::before, RacingFileSystem::Call::resolve, folderAbove,
                 [&] { pointTo(QStringLiteral("second")); });
        fs.stage(RacingFileSystem::Moment::after, RacingFileSystem::Call::resolve, folderAbove,
                 [&] { pointTo(QStringLiteral("first")); });
        SystemPathsScanner::Options options = packageCachesOnly();
        options.includeXcode = true;
        const QList<ArtefactItem> items =
            SystemPathsScanner(options, home.root(), fs, platform::linuxTables().developerCategories).scan();
        EXPECT_TRUE(fs.allRan());
        const auto item = std::find_if(items.cbegin(), items.cend(),
                                       [&](const ArtefactItem &each) { return each.path == place; });
        ASSERT_NE(item, items.cend());
        ASSERT_TRUE(item->realPlace);
        EXPECT_EQ(item->realPlace->path, elsewhere.path(QStringLiteral("second/") + c.found));
        EXPECT_EQ(item->lastModified, second);
    }
}

TEST(SystemPaths, AHomeReachedThroughALinkGivesEveryPlaceItsRealPath)
{
    TreeBuilder real;
    real.folder(QStringLiteral(".npm")).folder(QStringLiteral("Library/Developer/Xcode/DerivedData/Shop-abc"));
    TreeBuilder linking;
    linking.symlink(QStringLiteral("home"), real.root());
    SystemPathsScanner::Options options = packageCachesOnly();
    options.includeXcode = true;
    const QList<ArtefactItem> items = SystemPathsScanner(options, linking.path(QStringLiteral("home"))).scan();
    ASSERT_EQ(items.size(), 2);
    for (const ArtefactItem &item : items) {
        SCOPED_TRACE(item.path.toStdString());
        ASSERT_TRUE(item.path.startsWith(linking.path(QStringLiteral("home/"))));
        EXPECT_EQ(item.diskPath(), real.root() + item.path.mid(linking.path(QStringLiteral("home")).size()));
    }
}

// Where the scan cannot tell where a folder really is, the clean could not
// tell either: the place is left out, and the others stay.
TEST(SystemPaths, APlaceWhoseRealFolderCannotBeToldIsLeftOut)
{
    TreeBuilder home;
    home.folder(QStringLiteral(".npm"))
        .folder(QStringLiteral(".gradle/caches"))
        .folder(QStringLiteral("Library/Developer/Xcode/DerivedData/Shop-abc"));
    FaultyFileSystem fs;
    fs.fail(FaultyFileSystem::Operation::resolve, home.path(QStringLiteral(".gradle")), EIO);
    fs.fail(FaultyFileSystem::Operation::resolve, home.path(QStringLiteral("Library/Developer/Xcode/DerivedData")),
            EACCES);
    SystemPathsScanner::Options options = packageCachesOnly();
    options.includeXcode = true;
    EXPECT_EQ(namesAndPaths(SystemPathsScanner(options, home.root(), fs).scan()),
              QStringList{QStringLiteral("npm cache at ") + home.path(QStringLiteral(".npm"))});
}
