#include "scan/systempathsscanner.h"

#include "base/paths.h"
#include "base/uuidtext.h"
#include "platform/files/files.h"
#include "platform/files/userfolders.h"
#include "platform/platformwords.h"
#include "scan/artefactrules.h"
#include "scan/scantexts.h"

#include <QDir>

#include <algorithm>

namespace tarnel {

namespace {

using platform::ToolPlace;
using platform::UserFolderPlaces;

// What an item of one kind of location says.
struct ItemKind {
    ArtefactType type;
    EcosystemCategory ecosystem;
    SafetyLevel safety; // when the path is not protected
    bool selectedUnlessProtected;
    const char *displayName;
    const char *reason;      // "{system}" stands for the system's name in the platform's words
    const char *rebuildHint; // null: none
};

// A place every system keeps in the same folder of the user's. A cache
// that macOS keeps in "Library/Caches" lies in the system's own cache folder
// (pip's in ~/.cache/pip on Linux).
struct Location {
    ToolPlace place;
    ItemKind kind;
};

const Location derivedDataLocation = {{nullptr, "Library/Developer/Xcode/DerivedData"},
                                      {ArtefactType::derivedData, EcosystemCategory::xcode, SafetyLevel::safe, true,
                                       nullptr, "Xcode regenerates this automatically.",
                                       "Xcode rebuilds on next build"}};

const ItemKind moduleCacheKind = {
    ArtefactType::moduleCache,
    EcosystemCategory::xcode,
    SafetyLevel::rebuildableButCostly,
    false,
    "ModuleCache",
    "Shared precompiled module cache. Xcode rebuilds it, but the first build afterwards is slower.",
    "Rebuilt on next compile"};

const Location archivesLocation = {
    {nullptr, "Library/Developer/Xcode/Archives"},
    {ArtefactType::xcodeArchive, EcosystemCategory::xcode, SafetyLevel::protected_, false, "Xcode Archives",
     "Signed app archives you exported. Protected \u2014 never cleaned automatically.", nullptr}};

const Location deviceSupportLocation = {
    {nullptr, "Library/Developer/Xcode/iOS DeviceSupport"},
    {ArtefactType::iosDeviceSupport, EcosystemCategory::xcode, SafetyLevel::reviewFirst, false, "iOS DeviceSupport",
     "Debug symbols cached per device OS version. Re-downloaded when you next attach that device \u2014 review "
     "before cleaning.",
     nullptr}};

const Location swiftPMLocations[] = {
    {{nullptr, "Library/org.swift.swiftpm"},
     {ArtefactType::swiftPMMetadata, EcosystemCategory::swiftPM, SafetyLevel::rebuildableButCostly, false,
      "SwiftPM metadata", "Global SwiftPM state and cached dependencies. Refetched on the next resolve (can be slow).",
      "swift package resolve"}},
    {{&UserFolderPlaces::cache, "org.swift.swiftpm"},
     {ArtefactType::swiftPMMetadata, EcosystemCategory::swiftPM, SafetyLevel::rebuildableButCostly, false,
      "SwiftPM cache", "Global SwiftPM download cache. Refetched on the next resolve (can be slow).",
      "swift package resolve"}},
};

const Location npmLocation = {{nullptr, ".npm"},
                              {ArtefactType::npmCache, EcosystemCategory::node, SafetyLevel::rebuildableButCostly,
                               false, "npm cache", "Global npm download cache, shared across every Node project.",
                               "npm install re-fetches"}};

// Yarn's and pnpm's places are the system's (DeveloperPlaces).
const ItemKind yarnCacheKind = {ArtefactType::yarnCache,
                                EcosystemCategory::node,
                                SafetyLevel::rebuildableButCostly,
                                false,
                                "Yarn cache",
                                "Global Yarn download cache, shared across every Node project.",
                                "yarn install re-fetches"};

const ItemKind pnpmStoreKind = {ArtefactType::pnpmStore,
                                EcosystemCategory::node,
                                SafetyLevel::rebuildableButCostly,
                                false,
                                "pnpm store",
                                "Global pnpm content-addressable store, shared across every Node project.",
                                "pnpm install re-fetches"};

// Gradle keeps its dependency cache in its user home, beside what no build
// makes again: the user's gradle.properties, init scripts, the wrapper's
// downloads and JDKs.
const ToolPlace gradleCachePlace = {nullptr, ".gradle/caches"};

const Location packageCacheLocations[] = {
    {{&UserFolderPlaces::cache, "pip"},
     {ArtefactType::pipCache, EcosystemCategory::python, SafetyLevel::rebuildableButCostly, false, "pip cache",
      "Global pip download cache, shared across every Python project.", "pip install re-fetches"}},
    {gradleCachePlace,
     {ArtefactType::gradleGlobalCache, EcosystemCategory::gradle, SafetyLevel::rebuildableButCostly, false,
      "Gradle cache", "Global Gradle dependency cache, shared across every Gradle project.",
      "next Gradle build re-fetches"}},
    {{nullptr, ".m2/repository"},
     {ArtefactType::mavenRepository, EcosystemCategory::gradle, SafetyLevel::rebuildableButCostly, false,
      "Maven repository", "Global Maven local repository, shared across every Maven project.",
      "next Maven build re-fetches"}},
    {{nullptr, ".cargo/registry/cache"},
     {ArtefactType::cargoCache, EcosystemCategory::rust, SafetyLevel::rebuildableButCostly, false, "cargo cache",
      "Global cargo registry download cache, shared across every Rust project.", "next cargo build re-fetches"}},
    {{&UserFolderPlaces::cache, "CocoaPods"},
     {ArtefactType::cocoapodsCache, EcosystemCategory::xcode, SafetyLevel::rebuildableButCostly, false,
      "CocoaPods cache", "Global CocoaPods download cache, shared across every Xcode project using Pods.",
      "pod install re-fetches"}},
};

const Location osCacheLocations[] = {
    {{nullptr, "Library/Logs/DiagnosticReports"},
     {ArtefactType::diagnosticReports, EcosystemCategory::other, SafetyLevel::safe, true, "DiagnosticReports",
      "Crash and hang logs written automatically by {system} and apps. Purely disposable.", nullptr}},
    {{&UserFolderPlaces::cache, "com.apple.dt.Xcode"},
     {ArtefactType::xcodeCache, EcosystemCategory::xcode, SafetyLevel::rebuildableButCostly, false, "Xcode cache",
      "Xcode's own cache. Rebuilt automatically, but the next launch or indexing pass can be slower.",
      "Rebuilt on next Xcode launch"}},
    {{&UserFolderPlaces::cache, "Homebrew"},
     {ArtefactType::homebrewCache, EcosystemCategory::other, SafetyLevel::rebuildableButCostly, false, "Homebrew cache",
      "Downloaded bottles and formula archives. `brew cleanup` is the official way to clear this; re-downloaded on "
      "the next `brew install`.",
      "brew cleanup / next brew install re-fetches"}},
};

// The types that only some systems hold, each with what a system's
// categories must say for it to hold them; every other type is found
// anywhere.
struct TypeFoundWhere {
    ArtefactType type;
    bool (*found)(const platform::DeveloperCategories &);
};

bool whereXcodeIs(const platform::DeveloperCategories &categories)
{
    return categories.xcode.offered;
}

bool whereSimulatorsAre(const platform::DeveloperCategories &categories)
{
    return categories.simulators.offered;
}

bool whereCrashReportsAreTheUsers(const platform::DeveloperCategories &categories)
{
    return categories.crashReportsInHome;
}

const TypeFoundWhere typesFoundWhere[] = {
    {derivedDataLocation.kind.type, whereXcodeIs},
    {moduleCacheKind.type, whereXcodeIs},
    {archivesLocation.kind.type, whereXcodeIs},
    {deviceSupportLocation.kind.type, whereXcodeIs},
    // Kept in Xcode's archives and builds.
    {ArtefactType::dsym, whereXcodeIs},
    // Xcode's own cache, though the system caches look for it.
    {ArtefactType::xcodeCache, whereXcodeIs},
    {ArtefactType::diagnosticReports, whereCrashReportsAreTheUsers},
    {ArtefactType::coreSimulatorUnavailableDevice, whereSimulatorsAre},
    {ArtefactType::coreSimulatorRuntime, whereSimulatorsAre},
};

ArtefactItem makeItem(const ItemKind &kind, const FoundFolder &directory, const QString &displayName)
{
    ArtefactItem item;
    item.id = newUuid();
    item.path = directory.path;
    item.realPlace = directory.place;
    item.displayName = displayName;
    item.ecosystem = kind.ecosystem;
    item.artefactType = kind.type;
    item.measurementStatus = MeasurementStatus::pending;
    item.lastModified = directory.lastModified;
    item.reason =
        QString::fromUtf8(kind.reason).replace(QLatin1String("{system}"), platform::platformWords().systemName);
    if (kind.rebuildHint)
        item.rebuildHint = QString::fromUtf8(kind.rebuildHint);
    // Archives are signed exports the user made; they are protected whatever
    // their path looks like.
    item.isProtectedByRule = kind.type == ArtefactType::xcodeArchive || isProtectedPlace(item);
    item.safetyLevel = item.isProtectedByRule ? SafetyLevel::protected_ : kind.safety;
    item.isSelectedByDefault = kind.selectedUnlessProtected && !item.isProtectedByRule;
    item.isRecentlyActive = false;
    item.riskNote = scantext::realPlaceProtectionNote(item);
    return item;
}

bool isLowercaseOrNumeric(char32_t codePoint)
{
    return QChar::isLower(codePoint) || QChar::isNumber(codePoint);
}

} // namespace

SystemPathsScanner::SystemPathsScanner(Options options, std::optional<QString> homeOverride,
                                       const platform::FileSystem &fs, const platform::DeveloperCategories &categories)
    : m_options(options)
    , m_homeOverride(std::move(homeOverride))
    , m_fs(&fs)
    , m_categories(categories)
{
}

QString SystemPathsScanner::homeFolder() const
{
    return standardizedPath(m_homeOverride ? *m_homeOverride : QDir::homePath());
}

QList<ArtefactItem> SystemPathsScanner::scan(const CancellationToken &cancel) const
{
    QList<ArtefactItem> items;
    if (m_options.includeXcode) {
        items += derivedDataItems(cancel);
        if (!cancel.isCancelled())
            items += xcodeItems();
    }
    if (m_options.includeSwiftPM && !cancel.isCancelled())
        items += swiftPMItems();
    if (m_options.includePackageManagerCaches && !cancel.isCancelled())
        items += packageManagerCacheItems();
    if (m_options.includeOSCaches && !cancel.isCancelled())
        items += osCacheItems();
    return items;
}

std::optional<FoundFolder> SystemPathsScanner::existingDirectory(const QString &path) const
{
    return foundFolderAt(platform::Files(*m_fs), path);
}

QString SystemPathsScanner::derivedDataDisplayName(const QString &folderName)
{
    const qsizetype dash = folderName.lastIndexOf(QLatin1Char('-'));
    if (dash < 0)
        return folderName;
    const QList<uint> suffix = QStringView(folderName).sliced(dash + 1).toUcs4();
    if (suffix.size() < 20)
        return folderName;
    const bool hashLike = std::all_of(suffix.cbegin(), suffix.cend(),
                                      [](uint codePoint) { return isLowercaseOrNumeric(char32_t(codePoint)); });
    return hashLike ? folderName.left(dash) : folderName;
}

QList<ArtefactItem> SystemPathsScanner::derivedDataItems(const CancellationToken &cancel) const
{
    const QString folder = placePath(derivedDataLocation.place);
    const platform::Files files(*m_fs);
    const std::optional<QByteArray> folderBytes = platform::pathBytes(folder);
    platform::DirectoryHandle handle;
    if (!folderBytes || m_fs->openDirectory(*folderBytes, handle) != 0)
        return {};
    platform::ScopedDirectory directory(*m_fs, handle);
    const auto realFolder = files.resolvedPath(folder);
    if (!realFolder)
        return {};
    // The folder can hold thousands of builds: the listing stops as soon as
    // the scan is cancelled. Names that read as no text are left out of the
    // listing: an item named by the text would be another file.
    QList<QByteArray> names;
    const int listError = m_fs->readEntries(directory.handle(), [&](const char *name, platform::EntryType) {
        if (cancel.isCancelled())
            return false;
        if (name[0] != '.') {
            if (const std::optional<QString> text = platform::pathText(QByteArray(name)))
                names.append(text->toUtf8());
        }
        return true;
    });
    if (listError != 0 || cancel.isCancelled())
        return {};
    // The listing order is the file system's whim; a stable order keeps two
    // scans of the same folder comparable.
    std::sort(names.begin(), names.end());

    QList<ArtefactItem> items;
    for (const QByteArray &name : std::as_const(names)) {
        if (cancel.isCancelled())
            break;
        const QString childName = QString::fromUtf8(name);
        const std::optional<FoundFolder> child = folderInRealFolder(files, joinedPath(folder, childName), *realFolder);
        if (!child)
            continue;
        if (childName == QLatin1String("ModuleCache.noindex"))
            items.append(makeItem(moduleCacheKind, *child, QString::fromUtf8(moduleCacheKind.displayName)));
        else
            items.append(makeItem(derivedDataLocation.kind, *child, derivedDataDisplayName(childName)));
    }
    return items;
}

namespace {

// Whether an item was added. A folder whose identity is among `listed` is
// one already listed under another name, and is not listed again.
template <typename Scanner>
bool appendIfPresent(const Scanner &scanner, const ToolPlace &place, const ItemKind &kind, QList<ArtefactItem> &items,
                     QList<platform::FileIdentity> *listed = nullptr)
{
    const auto directory = scanner.existingDirectory(scanner.placePath(place));
    if (!directory || (listed && listed->contains(directory->place.identity)))
        return false;
    if (listed)
        listed->append(directory->place.identity);
    items.append(makeItem(kind, *directory, QString::fromUtf8(kind.displayName)));
    return true;
}

template <typename Scanner>
bool appendIfPresent(const Scanner &scanner, const Location &location, QList<ArtefactItem> &items)
{
    return appendIfPresent(scanner, location.place, location.kind, items);
}

} // namespace

QList<ArtefactItem> SystemPathsScanner::xcodeItems() const
{
    QList<ArtefactItem> items;
    appendIfPresent(*this, archivesLocation, items);
    appendIfPresent(*this, deviceSupportLocation, items);
    return items;
}

QList<ArtefactItem> SystemPathsScanner::swiftPMItems() const
{
    QList<ArtefactItem> items;
    for (const Location &location : swiftPMLocations)
        appendIfPresent(*this, location, items);
    return items;
}

QList<ArtefactItem> SystemPathsScanner::packageManagerCacheItems() const
{
    const platform::DeveloperPlaces &places = m_categories.places;
    QList<ArtefactItem> items;
    appendIfPresent(*this, npmLocation, items);
    // Each of Yarn's caches is in the first of its places that is there.
    for (const QList<ToolPlace> &cache : places.yarnCaches) {
        for (const ToolPlace &place : cache) {
            if (appendIfPresent(*this, place, yarnCacheKind, items))
                break;
        }
    }
    // A store made by an older pnpm stays beside the one a newer one makes;
    // one store under both names (a bind mount) is listed once, or the
    // reclaimable total would count it twice.
    QList<platform::FileIdentity> pnpmStoresListed;
    for (const ToolPlace &place : places.pnpmStores)
        appendIfPresent(*this, place, pnpmStoreKind, items, &pnpmStoresListed);
    for (const Location &location : packageCacheLocations)
        appendIfPresent(*this, location, items);
    return items;
}

QList<ArtefactItem> SystemPathsScanner::osCacheItems() const
{
    // The category is offered everywhere but holds on each system only the
    // places that system keeps: Homebrew's cache on Linux, not a Mac's crash
    // reports or Xcode's cache.
    QList<ArtefactItem> items;
    for (const Location &location : osCacheLocations) {
        if (canBeFound(location.kind.type, m_categories))
            appendIfPresent(*this, location, items);
    }
    return items;
}

QString SystemPathsScanner::placePath(const platform::ToolPlace &place) const
{
    QString folder = homeFolder();
    if (place.folder) {
        const platform::UserFolderPlace &where = m_categories.places.userFolders.*place.folder;
        // A home folder given in place of the user's stands for all of the
        // user's folders: the variables name the user's own.
        folder = platform::userFolderPath(m_homeOverride ? platform::UserFolderPlace{where.belowHome} : where, folder);
    }
    return joinedPath(folder, QString::fromUtf8(place.path));
}

QString SystemPathsScanner::gradleUserHome() const
{
    return parentPath(placePath(gradleCachePlace));
}

bool canBeFound(ArtefactType type, const platform::DeveloperCategories &categories)
{
    return std::none_of(std::begin(typesFoundWhere), std::end(typesFoundWhere),
                        [&](const TypeFoundWhere &row) { return row.type == type && !row.found(categories); });
}

} // namespace tarnel
