/*
 * Builds a made-up scan result from two constant tables, one of projects and one of artefacts.
 * buildDemoScanResult turns the project rows into contexts first, because each artefact row names
 * its project by position in that list. Ages in days become dates counted back from a given
 * moment, and paths are put together under a given home folder without touching the disk. The
 * headline totals are set by hand and not summed from the rows. demoScanResult builds the result
 * once and hands out the same one from then on.
 */
#include "model/sampledata.h"

#include "base/datetext.h"
#include "base/uuidtext.h"
#include "platform/platformtables.h"

#include <array>

namespace tarnel {

namespace {

struct SampleProject {
    // Serves as both the project's name and its folder name under the sample root.
    const char *name;
    const char *subproject; // relative to the project folder, or nullptr
    // An initializer_list only refers to its elements. Written in braces in the table, they live
    // as long as the table; copying a row does not copy them.
    std::initializer_list<EcosystemCategory> ecosystems;
    const char *packageManager; // nullptr: none
    const char *lockfile;       // nullptr: none
    int daysAgo;
    // Stated per row, not worked out from daysAgo, so the two have to be kept plausible together:
    // the rows of 1 and 2 days are active, the one of 5 days is not.
    bool recentlyActive;
};

struct SampleArtefact {
    // Counts from 0 in the order of projectTable. Moving or inserting a project row shifts the
    // owner of the artefact rows that point past it.
    int project; // index into the project table
    const char *relativePath;
    const char *displayName;
    EcosystemCategory ecosystem;
    ArtefactType type;
    // Empty in the rows that are measuring, pending, skipped or denied permission, and set in
    // those calculated or estimated. A new row should keep size and status in agreement.
    std::optional<qint64> size;
    MeasurementStatus status;
    SafetyLevel safety;
    int daysAgo;
    // The rows that set this are all of the safe level and belong to projects that are not
    // recently active.
    bool selectedByDefault;
    // Set in exactly the rows whose level is protected, and none of those is selected by default.
    // Nothing derives one from the other, so change them together.
    bool protectedByRule;
    const char *reason;
    const char *rebuildHint; // nullptr: none
    const char *riskNote;    // nullptr: none
};

using E = EcosystemCategory;
using T = ArtefactType;
using M = MeasurementStatus;
using S = SafetyLevel;

// A row's position is its identity for artefactTable: ORVLabs is 0, ClientProject 3,
// ArchiveProject 6.
const SampleProject projectTable[] = {
    {"ORVLabs", "apps/api", {E::node, E::swiftPM, E::docker}, "npm", "package-lock.json", 2, true},
    {"Moxel", nullptr, {E::node, E::rust}, "pnpm", "pnpm-lock.yaml", 40, false},
    {"Vosko", nullptr, {E::python, E::node}, "poetry", "poetry.lock", 12, false},
    {"ClientProject", nullptr, {E::xcode, E::swiftPM, E::simulator}, "SwiftPM", "Package.resolved", 5, false},
    {"Website", nullptr, {E::node}, "yarn", "yarn.lock", 1, true},
    {"MobileApp", nullptr, {E::gradle, E::node, E::xcode}, "yarn", "yarn.lock", 20, false},
    {"ArchiveProject", nullptr, {E::xcode, E::docker, E::go}, nullptr, nullptr, 200, false},
};

// Shared between rows: this text fills rebuildHint, and archivesLocked below fills riskNote.
const char *const xcodeRegenerates = "Xcode regenerates this on the next build.";
const char *const archivesLocked = "Archives cannot be selected or cleaned.";

// Values are positional, and the two flags after the age are easily swapped: selected by default,
// then protected by rule. The eleven rows of project 0 hold 6.9 billion safe, 1.1 billion costly
// and 0.4 billion review bytes, 8.4 billion together. Projects 4 and 6 have rows without a size,
// the first with measurements still to come, the second with sizes that were skipped or refused.
const SampleArtefact artefactTable[] = {
    {0, "node_modules", "node_modules", E::node, T::nodeModules, 1460000000, M::calculated, S::safe, 2, false, false,
     "Installed npm dependencies declared in package.json.", "npm install", nullptr},
    {0, ".next/cache", ".next/cache", E::node, T::nextCache, 420000000, M::calculated, S::safe, 2, false, false,
     "Next.js build cache regenerated on the next build.", "next build", nullptr},
    {0, ".turbo", ".turbo", E::node, T::turboCache, 300000000, M::calculated, S::safe, 3, false, false,
     "Turborepo task cache.", "turbo run build", nullptr},
    {0, ".docker/buildcache", "Docker build cache", E::docker, T::dockerBuildCache, 2100000000, M::calculated, S::safe,
     4, false, false, "Docker BuildKit layer cache for this project's images.", "docker build", nullptr},
    {0, "DerivedData", "DerivedData", E::xcode, T::derivedData, 1200000000, M::calculated, S::safe, 3, false, false,
     "Xcode build intermediates mapped to this project.", xcodeRegenerates, nullptr},
    {0, "ModuleCache", "ModuleCache", E::xcode, T::moduleCache, 620000000, M::calculated, S::safe, 3, false, false,
     "Precompiled module cache.", xcodeRegenerates, nullptr},
    {0, "coverage", "coverage", E::node, T::coverage, 300000000, M::calculated, S::safe, 6, false, false,
     "Test coverage output.", "npm test", nullptr},
    {0, "dist", "dist", E::node, T::dist, 500000000, M::calculated, S::safe, 5, false, false,
     "Bundled distribution output.", "npm run build", nullptr},
    {0, "apps/api/.build", ".build", E::swiftPM, T::swiftBuild, 860000000, M::calculated, S::rebuildableButCostly, 2,
     false, false, "SwiftPM build products for apps/api.", "swift build", nullptr},
    {0, ".swiftpm", ".swiftpm", E::swiftPM, T::swiftPMMetadata, 240000000, M::calculated, S::rebuildableButCostly, 4,
     false, false, "SwiftPM workspace metadata and resolved dependencies.", "swift package resolve", nullptr},
    {0, "apps/web/.vite", ".vite", E::node, T::viteCache, 400000000, M::calculated, S::reviewFirst, 2, false, false,
     "Vite dev-server cache for apps/web.", "vite build", "Project changed recently; left out of default plan."},
    {1, "node_modules", "node_modules", E::node, T::nodeModules, 2300000000, M::calculated, S::safe, 40, true, false,
     "Installed pnpm dependencies.", "pnpm install", nullptr},
    {1, "target", "target", E::rust, T::rustTarget, 1800000000, M::calculated, S::safe, 45, true, false,
     "Cargo build output directory.", "cargo build", nullptr},
    {1, ".vite", ".vite", E::node, T::viteCache, 600000000, M::calculated, S::reviewFirst, 40, false, false,
     "Vite cache.", "vite build", "Inspect before cleaning."},
    {2, ".venv", ".venv", E::python, T::pythonVenv, 1400000000, M::calculated, S::safe, 12, true, false,
     "Python virtual environment.", "python -m venv .venv && pip install -r requirements.txt", nullptr},
    {2, "node_modules", "node_modules", E::node, T::nodeModules, 700000000, M::calculated, S::safe, 14, true, false,
     "Installed npm dependencies.", "npm install", nullptr},
    {3, "DerivedData", "DerivedData", E::xcode, T::derivedData, 5200000000, M::calculated, S::safe, 5, true, false,
     "Xcode build intermediates and indexes.", xcodeRegenerates, nullptr},
    {3, "CoreSimulator/Runtimes", "Simulator Runtimes", E::simulator, T::coreSimulatorRuntime, 3100000000,
     M::calculated, S::rebuildableButCostly, 8, false, false, "Downloaded simulator runtimes used by this project.",
     "Xcode re-downloads runtimes when needed.", nullptr},
    {3, "Archives", "Xcode Archives", E::xcode, T::xcodeArchive, 2400000000, M::calculated, S::protected_, 30, false,
     true, "Release archives used for distribution and symbolication.", nullptr, archivesLocked},
    {3, ".build", ".build", E::swiftPM, T::swiftBuild, 1300000000, M::calculated, S::safe, 5, true, false,
     "SwiftPM build products.", "swift build", nullptr},
    {3, "dSYMs", "dSYM", E::xcode, T::dsym, 800000000, M::calculated, S::protected_, 30, false, true,
     "Debug symbols used to symbolicate crash reports.", nullptr, "dSYM files cannot be selected or cleaned."},
    {4, "node_modules", "node_modules", E::node, T::nodeModules, std::nullopt, M::measuring, S::safe, 1, false, false,
     "Installed yarn dependencies.", "yarn install", nullptr},
    {4, ".next/cache", ".next/cache", E::node, T::nextCache, std::nullopt, M::pending, S::safe, 1, false, false,
     "Next.js build cache.", "next build", nullptr},
    {4, ".vite", ".vite", E::node, T::viteCache, 300000000, M::estimated, S::safe, 1, false, false,
     "Vite cache (size estimated).", "vite build", nullptr},
    {5, "android/build", "Gradle build", E::gradle, T::gradleProjectBuild, 2600000000, M::calculated, S::safe, 20, true,
     false, "Gradle project build output.", "./gradlew build", nullptr},
    {5, ".gradle", "Gradle cache", E::gradle, T::gradleGlobalCache, 1900000000, M::calculated, S::rebuildableButCostly,
     22, false, false, "Gradle global cache shared across builds.", "Gradle re-downloads on the next build.", nullptr},
    {5, "node_modules", "node_modules", E::node, T::nodeModules, 1600000000, M::calculated, S::safe, 20, true, false,
     "Installed yarn dependencies.", "yarn install", nullptr},
    {5, "iOS DeviceSupport", "iOS DeviceSupport", E::xcode, T::iosDeviceSupport, 1100000000, M::calculated,
     S::reviewFirst, 35, false, false, "Symbol files for connected iOS devices.", nullptr,
     "Re-created when a device reconnects."},
    {6, "volumes/db-data", "Docker volumes", E::docker, T::dockerVolume, 4500000000, M::calculated, S::protected_, 200,
     false, true, "Named Docker volume that may hold persistent data.", nullptr,
     "Docker volumes are inspection-only and cannot be cleaned."},
    {6, "Archives", "Xcode Archives", E::xcode, T::xcodeArchive, 3800000000, M::calculated, S::protected_, 210, false,
     true, "Release archives retained for symbolication.", nullptr, archivesLocked},
    {6, "DerivedData", "DerivedData", E::xcode, T::derivedData, std::nullopt, M::skipped, S::safe, 200, false, false,
     "Xcode build intermediates.", xcodeRegenerates, "Skipped during measurement."},
    {6, ".cache/go-build", "Go build cache", E::go, T::goBuildCache, std::nullopt, M::permissionDenied, S::safe, 200,
     false, false, "Go build cache.", "go build", "Folder access needed to measure."},
};

// Seven rows make 0 to 6 the valid project indexes. The assertions pin the row counts alone; the
// indexes inside artefactTable are not checked at compile time.
static_assert(std::size(projectTable) == 7);
static_assert(std::size(artefactTable) == 32);

std::optional<QString> optionalText(const char *text)
{
    // nullptr becomes an absent value, whereas an empty literal would become a text that is
    // present but empty.
    return text ? std::optional<QString>(QString::fromUtf8(text)) : std::nullopt;
}

QDateTime daysBefore(const QDateTime &now, int days)
{
    // Widening first keeps the product in 64 bits; 200 days are 17,280,000 seconds. Seconds are
    // elapsed time, so in a zone with daylight saving the local hour can differ from that of
    // `now`.
    return now.addSecs(-qint64(days) * 86400);
}

} // namespace

// Time and home folder are parameters, so the same arguments give the same dates and paths. The
// ids are new on each call, so two results still differ.
ScanResult buildDemoScanResult(const QDateTime &now, const QString &home)
{
    const QString sampleRoot = home + QStringLiteral("/Developer");
    ScanResult result;
    for (const SampleProject &row : projectTable) {
        ProjectContext project;
        project.projectName = QString::fromUtf8(row.name);
        project.projectPath = sampleRoot + QLatin1Char('/') + project.projectName;
        project.repositoryPath = project.projectPath;
        // With a home of "/Users/dev", the first row gives
        // "/Users/dev/Developer/ORVLabs/apps/api". Projects without a subproject leave the member
        // unset.
        if (row.subproject)
            project.subprojectPath = project.projectPath + QLatin1Char('/') + QString::fromUtf8(row.subproject);
        project.detectedEcosystems = EcosystemSet(row.ecosystems);
        project.packageManager = optionalText(row.packageManager);
        if (row.lockfile)
            project.lockfilePath = project.projectPath + QLatin1Char('/') + QString::fromUtf8(row.lockfile);
        project.lastModified = daysBefore(now, row.daysAgo);
        project.isRecentlyActive = row.recentlyActive;
        result.projects.append(project);
    }

    for (const SampleArtefact &row : artefactTable) {
        // Needs the finished project list; row.project must lie within it.
        const ProjectContext &project = *result.projects.at(row.project);
        ArtefactItem item;
        item.id = newUuid();
        item.path = project.projectPath + QLatin1Char('/') + QString::fromUtf8(row.relativePath);
        item.displayName = QString::fromUtf8(row.displayName);
        item.ecosystem = row.ecosystem;
        item.artefactType = row.type;
        // Takes the list's own entry instead of making a second project, so items of one project
        // refer to the same entry.
        item.project = result.projects.at(row.project);
        item.sizeBytes = row.size;
        item.measurementStatus = row.status;
        item.safetyLevel = row.safety;
        item.lastModified = daysBefore(now, row.daysAgo);
        item.reason = QString::fromUtf8(row.reason);
        item.rebuildHint = optionalText(row.rebuildHint);
        item.riskNote = optionalText(row.riskNote);
        // Comes from the project, not the row, so an item cannot disagree with its project.
        item.isRecentlyActive = project.isRecentlyActive;
        item.isSelectedByDefault = row.selectedByDefault;
        item.isProtectedByRule = row.protectedByRule;
        result.artefacts.append(item);
    }

    // Headline figures of a larger workspace than the artefacts listed.
    result.totalProjectCount = 37;
    // Equals safe plus review: 128,199,999,999 + 38,700,000,000. Protected bytes stay outside this
    // total. Change one of the three and the others must follow. The sizes in the table come to
    // 43.8 billion, so these figures cannot be checked against the rows.
    result.totalReclaimableBytes = 166899999999;
    result.safeBytes = 128199999999;
    result.reviewBytes = 38700000000;
    result.protectedBytes = 17700000000;
    result.measuredBytes = 74200000000;
    return result;
}

const ScanResult &demoScanResult()
{
    // Built on the first call, and just once even if several threads arrive together. Ids
    // therefore stay the same for the whole run, and the dates count back from that first call,
    // not from the current time. The returned reference stays valid until the program ends.
    static const ScanResult sample = buildDemoScanResult(systemClock()(), platform::platformTables().sampleHome);
    return sample;
}

} // namespace tarnel
