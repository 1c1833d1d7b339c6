/*
 * Defines the enumerations that classify artefacts, and next to each the table with its stored
 * text and display texts. Generic helpers from enumtable.h find a table through the EnumTable
 * specialisation for the type, and the small inline functions here read the extra columns that
 * only some tables have. Adding a case means touching three places together: the enumeration, the
 * row at the same position in its table, and the count in the assertion after it. The order of the
 * cases matters beyond the tables, because EcosystemSet uses the ordinals as bit positions.
 */
#pragma once

#include "base/enumtable.h"

#include <QString>

namespace tarnel {

// The vocabulary of the artefact model, each enumeration with its table (see
// enumtable.h). The raw value of a case is its case name.

enum class ArtefactType : quint8 {
    // Ordinals start at 0 and follow this list, so a case inserted in the middle shifts all later
    // ones. Stored data is not affected as long as it holds the raw text and not the number.
    derivedData,
    moduleCache,
    xcodeArchive,
    dsym,
    iosDeviceSupport,
    coreSimulatorUnavailableDevice,
    coreSimulatorRuntime,
    nodeModules,
    nextCache,
    turboCache,
    viteCache,
    nuxtCache,
    // Three cases have similar titles: this one is shown as ".build", gradleProjectBuild as
    // "Gradle build" and build as "build".
    swiftBuild,
    swiftPMMetadata,
    gradleProjectBuild,
    gradleGlobalCache,
    dockerBuildCache,
    dockerImage,
    dockerContainer,
    dockerVolume,
    rustTarget,
    cargoCache,
    pythonVenv,
    goBuildCache,
    npmCache,
    yarnCache,
    pnpmStore,
    pipCache,
    mavenRepository,
    // Separate from cocoapods further down, which is titled "Pods".
    cocoapodsCache,
    dist,
    build,
    coverage,
    cocoapods,
    carthageBuild,
    pycache,
    pytestCache,
    mypyCache,
    ruffCache,
    expoCache,
    expoSharedCache,
    parcelCache,
    svelteKitCache,
    diagnosticReports,
    xcodeCache,
    homebrewCache,
    other,
};

// `docker` marks Docker objects: selection and cleaning recognise them by
// this ecosystem, never by their path.
enum class EcosystemCategory : quint8 {
    // EcosystemSet keeps one bit per case in 16 bits and asserts that the table has no more than
    // 16 rows. Its iteration follows this order as well, so moving a case changes the order in
    // which sets are walked.
    xcode,
    node,
    swiftPM,
    simulator,
    docker,
    gradle,
    rust,
    python,
    go,
    // Ordinal 9, so EcosystemSet stores it as 1 << 9, which is 512.
    other,
};

// From safest to least safe. `protected` is a C++ keyword, so that case is
// spelled `protected_` in code; its raw value is "protected".
enum class SafetyLevel : quint8 {
    safe,
    rebuildableButCostly,
    reviewFirst,
    protected_,
};

// A status says how far the measuring of a size has come or why there is none. hasSize and
// awaitsMeasurement split the cases into three groups: size known, size still to come, and ended
// without a size.
enum class MeasurementStatus : quint8 {
    pending,
    measuring,
    estimated,
    calculated,
    permissionDenied,
    skipped,
    cancelled,
    failed,
};

// In memory only: never written to a file.
enum class GroupingMode {
    project,
    ecosystem,
    artefactType,
};

// A specialisation has to be declared before anything uses the table for that type, so each one
// follows its enumeration here in the header, where every user sees it.
template <>
struct EnumTable<ArtefactType> {
    // Names the kind of value in words, for use in a sentence.
    static constexpr const char *noun = "artefact type";
    // Each row holds the case, its raw text and its title. The raw text repeats the case name,
    // while the title is often the folder name itself, such as "node_modules" for nodeModules.
    static constexpr EnumRow<ArtefactType> rows[] = {
        {ArtefactType::derivedData, "derivedData", "DerivedData"},
        {ArtefactType::moduleCache, "moduleCache", "ModuleCache"},
        {ArtefactType::xcodeArchive, "xcodeArchive", "Xcode Archives"},
        {ArtefactType::dsym, "dsym", "dSYM"},
        {ArtefactType::iosDeviceSupport, "iosDeviceSupport", "iOS DeviceSupport"},
        {ArtefactType::coreSimulatorUnavailableDevice, "coreSimulatorUnavailableDevice", "Unavailable Simulators"},
        {ArtefactType::coreSimulatorRuntime, "coreSimulatorRuntime", "Simulator Runtimes"},
        {ArtefactType::nodeModules, "nodeModules", "node_modules"},
        {ArtefactType::nextCache, "nextCache", ".next/cache"},
        {ArtefactType::turboCache, "turboCache", ".turbo"},
        {ArtefactType::viteCache, "viteCache", ".vite"},
        {ArtefactType::nuxtCache, "nuxtCache", ".nuxt"},
        {ArtefactType::swiftBuild, "swiftBuild", ".build"},
        {ArtefactType::swiftPMMetadata, "swiftPMMetadata", ".swiftpm"},
        {ArtefactType::gradleProjectBuild, "gradleProjectBuild", "Gradle build"},
        {ArtefactType::gradleGlobalCache, "gradleGlobalCache", "Gradle cache"},
        {ArtefactType::dockerBuildCache, "dockerBuildCache", "Docker build cache"},
        {ArtefactType::dockerImage, "dockerImage", "Docker images"},
        {ArtefactType::dockerContainer, "dockerContainer", "Docker containers"},
        {ArtefactType::dockerVolume, "dockerVolume", "Docker volumes"},
        {ArtefactType::rustTarget, "rustTarget", "target"},
        {ArtefactType::cargoCache, "cargoCache", "cargo cache"},
        {ArtefactType::pythonVenv, "pythonVenv", ".venv"},
        {ArtefactType::goBuildCache, "goBuildCache", "Go build cache"},
        {ArtefactType::npmCache, "npmCache", "npm cache"},
        {ArtefactType::yarnCache, "yarnCache", "Yarn cache"},
        {ArtefactType::pnpmStore, "pnpmStore", "pnpm store"},
        {ArtefactType::pipCache, "pipCache", "pip cache"},
        {ArtefactType::mavenRepository, "mavenRepository", "Maven repository"},
        {ArtefactType::cocoapodsCache, "cocoapodsCache", "CocoaPods cache"},
        {ArtefactType::dist, "dist", "dist"},
        {ArtefactType::build, "build", "build"},
        {ArtefactType::coverage, "coverage", "coverage"},
        {ArtefactType::cocoapods, "cocoapods", "Pods"},
        {ArtefactType::carthageBuild, "carthageBuild", "Carthage/Build"},
        {ArtefactType::pycache, "pycache", "__pycache__"},
        {ArtefactType::pytestCache, "pytestCache", ".pytest_cache"},
        {ArtefactType::mypyCache, "mypyCache", ".mypy_cache"},
        {ArtefactType::ruffCache, "ruffCache", ".ruff_cache"},
        {ArtefactType::expoCache, "expoCache", ".expo"},
        {ArtefactType::expoSharedCache, "expoSharedCache", ".expo-shared"},
        {ArtefactType::parcelCache, "parcelCache", ".parcel-cache"},
        {ArtefactType::svelteKitCache, "svelteKitCache", ".svelte-kit"},
        {ArtefactType::diagnosticReports, "diagnosticReports", "DiagnosticReports"},
        {ArtefactType::xcodeCache, "xcodeCache", "Xcode cache"},
        {ArtefactType::homebrewCache, "homebrewCache", "Homebrew cache"},
        {ArtefactType::other, "other", "Other"},
    };
};
// The number is the count of cases above and has to grow with them. It is written by hand because
// C++ offers no standard way here to ask an enumeration how many cases it has.
static_assert(enumTableIsComplete<ArtefactType>(47));

template <>
struct EnumTable<EcosystemCategory> {
    static constexpr const char *noun = "ecosystem";
    // The fourth text is the name of a symbol. The artefact types use the same row type and leave
    // that column out.
    static constexpr EnumRow<EcosystemCategory> rows[] = {
        {EcosystemCategory::xcode, "xcode", "Xcode", "hammer"},
        {EcosystemCategory::node, "node", "Node", "shippingbox"},
        {EcosystemCategory::swiftPM, "swiftPM", "SwiftPM", "swift"},
        {EcosystemCategory::simulator, "simulator", "Simulators", "iphone"},
        {EcosystemCategory::docker, "docker", "Docker", "cube.box"},
        {EcosystemCategory::gradle, "gradle", "Gradle", "g.circle"},
        {EcosystemCategory::rust, "rust", "Rust", "gearshape.2"},
        {EcosystemCategory::python, "python", "Python", "chevron.left.forwardslash.chevron.right"},
        {EcosystemCategory::go, "go", "Go", "g.square"},
        {EcosystemCategory::other, "other", "Other", "square.dashed"},
    };
};
static_assert(enumTableIsComplete<EcosystemCategory>(10));

// A row type of its own, since the safety levels need a short title in place of a symbol name.
struct SafetyRow {
    SafetyLevel value;
    const char *raw;
    const char *title;
    const char *shortTitle;
};

template <>
struct EnumTable<SafetyLevel> {
    static constexpr const char *noun = "safety level";
    // protected_ is the one case whose raw text differs from its spelling in code, so raw text
    // must be taken from the table and not derived from the identifier.
    static constexpr SafetyRow rows[] = {
        {SafetyLevel::safe, "safe", "Safe", "Safe"},
        {SafetyLevel::rebuildableButCostly, "rebuildableButCostly", "Rebuildable but Costly", "Costly"},
        {SafetyLevel::reviewFirst, "reviewFirst", "Review First", "Review"},
        {SafetyLevel::protected_, "protected", "Protected", "Protected"},
    };
};
static_assert(enumTableIsComplete<SafetyLevel>(4));

// Gives "Costly" for rebuildableButCostly and "Review" for reviewFirst; the other two levels
// return the same text as their title.
inline QString shortTitle(SafetyLevel value)
{
    return QString::fromUtf8(enumRow(value).shortTitle);
}

// The title of a status is the label shown in place of an unknown size.
struct MeasurementStatusRow {
    MeasurementStatus value;
    const char *raw;
    const char *title;
    // Read through hasSize below, so callers need not list the statuses themselves.
    bool hasSize;
};

template <>
struct EnumTable<MeasurementStatus> {
    static constexpr const char *noun = "measurement status";
    // The flag is true for a rough size as well as an exact one: estimated and calculated differ
    // in their title only.
    static constexpr MeasurementStatusRow rows[] = {
        {MeasurementStatus::pending, "pending", "Pending", false},
        {MeasurementStatus::measuring, "measuring", "Measuring\u2026", false},
        {MeasurementStatus::estimated, "estimated", "Estimated", true},
        {MeasurementStatus::calculated, "calculated", "Measured", true},
        {MeasurementStatus::permissionDenied, "permissionDenied", "Permission needed", false},
        {MeasurementStatus::skipped, "skipped", "Skipped", false},
        {MeasurementStatus::cancelled, "cancelled", "Cancelled", false},
        {MeasurementStatus::failed, "failed", "Failed", false},
    };
};
static_assert(enumTableIsComplete<MeasurementStatus>(8));

// True for exactly `estimated` and `calculated`. Looks at the status only:
// an item whose status is not size-known is shown by its label even when it
// carries a size.
inline bool hasSize(MeasurementStatus value)
{
    return enumRow(value).hasSize;
}

// True for `pending` and `measuring`: a size that is still to come. Every
// other status is final once the scan that set it has ended (a cancelled or
// failed scan turns what it left unmeasured into `cancelled`).
inline bool awaitsMeasurement(MeasurementStatus value)
{
    // Compares the cases directly instead of reading a column, so a new status counts as final
    // until it is added here.
    return value == MeasurementStatus::pending || value == MeasurementStatus::measuring;
}

template <>
struct EnumTable<GroupingMode> {
    static constexpr const char *noun = "grouping mode";
    // These rows need no extra columns, so the common row type is enough.
    static constexpr EnumRow<GroupingMode> rows[] = {
        {GroupingMode::project, "project", "Project"},
        {GroupingMode::ecosystem, "ecosystem", "Ecosystem"},
        {GroupingMode::artefactType, "artefactType", "Artefact Type"},
    };
};
static_assert(enumTableIsComplete<GroupingMode>(3));

} // namespace tarnel
