#include "scan/systempathsscanner.h"

#include "platform/files/datafolder.h"
#include "platform/platformtables.h"

#include "support/fakehome.h"
#include "support/faultyfilesystem.h"
#include "support/treebuilder.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>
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

// A folder inside the system's cache folder of the home folder.
QString cached(const char *name)
{
    return platform::homeCacheFolder() + QLatin1Char('/') + QString::fromUtf8(name);
}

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
    const QStringList folders{
        QStringLiteral("Library/Developer/Xcode/DerivedData/App-abcdefghijklmnopqrstuvwxyz"),
        QStringLiteral("Library/Developer/Xcode/Archives"),
        QStringLiteral("Library/Developer/Xcode/iOS DeviceSupport"),
        QStringLiteral("Library/org.swift.swiftpm"),
        cached("org.swift.swiftpm"),
        QStringLiteral(".npm"),
        cached("Yarn"),
        QStringLiteral(".yarn/cache"),
        QStringLiteral(".pnpm-store"),
        cached("pip"),
        QStringLiteral(".gradle/caches"),
        QStringLiteral(".m2/repository"),
        QStringLiteral(".cargo/registry/cache"),
        cached("CocoaPods"),
        QStringLiteral("Library/Logs/DiagnosticReports"),
        cached("com.apple.dt.Xcode"),
        cached("Homebrew"),
    };
    for (const QString &folder : folders)
        home.folder(folder);

    // A Mac's categories: every location is one it keeps.
    const QList<ArtefactItem> items = SystemPathsScanner(allOn(), home.root(), platform::posixFileSystem(),
                                                         platform::macTables().developerCategories)
                                          .scan();
    EXPECT_EQ(
        displayNames(items),
        (QStringList{QStringLiteral("App"), QStringLiteral("Xcode Archives"), QStringLiteral("iOS DeviceSupport"),
                     QStringLiteral("SwiftPM metadata"), QStringLiteral("SwiftPM cache"), QStringLiteral("npm cache"),
                     QStringLiteral("Yarn cache"), QStringLiteral("pnpm store"), QStringLiteral("pip cache"),
                     QStringLiteral("Gradle cache"), QStringLiteral("Maven repository"), QStringLiteral("cargo cache"),
                     QStringLiteral("CocoaPods cache"), QStringLiteral("DiagnosticReports"),
                     QStringLiteral("Xcode cache"), QStringLiteral("Homebrew cache")}));

    // Both Yarn places exist: the one in the cache folder wins.
    EXPECT_EQ(items.at(6).path, home.path(cached("Yarn")));
    // The caches macOS keeps in Library/Caches are looked for in the
    // system's own cache folder: pip's is ~/.cache/pip on Linux.
#ifdef Q_OS_MACOS
    EXPECT_EQ(items.at(8).path, home.path(QStringLiteral("Library/Caches/pip")));
#else
    EXPECT_EQ(items.at(8).path, home.path(QStringLiteral(".cache/pip")));
#endif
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
    EXPECT_EQ(items.at(15).rebuildHint, QStringLiteral("brew cleanup / next brew install re-fetches"));
    for (const ArtefactItem &item : items) {
        if (item.artefactType != ArtefactType::xcodeArchive) {
            EXPECT_FALSE(item.isProtectedByRule) << item.path.toStdString();
        }
    }
}

TEST(SystemPaths, OnlyRealFoldersCount)
{
    TreeBuilder home;
    home.file(QStringLiteral(".npm"), 10)
        .folder(QStringLiteral("real-pip"))
        .symlink(cached("pip"), home.path(QStringLiteral("real-pip")))
        .folder(QStringLiteral(".yarn/cache"));
    SystemPathsScanner::Options caches;
    caches.includePackageManagerCaches = true;
    const QList<ArtefactItem> items = SystemPathsScanner(caches, home.root()).scan();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items.first().displayName, QStringLiteral("Yarn cache"));
    EXPECT_EQ(items.first().path, home.path(QStringLiteral(".yarn/cache")));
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
        .folder(cached("Homebrew"));
    const struct {
        const char *system;
        const platform::DeveloperCategories &categories;
        QList<ArtefactType> found;
    } cases[] = {
        {"macOS",
         platform::macTables().developerCategories,
         {ArtefactType::diagnosticReports, ArtefactType::xcodeCache, ArtefactType::homebrewCache}},
        {"Linux", platform::linuxTables().developerCategories, {ArtefactType::homebrewCache}},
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
