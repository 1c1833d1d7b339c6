/*
 * Maps each model enumeration to its stored text, display texts and flags through one constant
 * table per type, and parses stored text back. Going from a case to its texts is an array access
 * by ordinal, which is why compile-time checks tie the row order to the declaration order. Going
 * from text to a case is a search through the same rows, so both directions agree. The Table
 * specialisations let rowOf, enumFromRawValue, allCases and enumFromJson be written once for every
 * enumeration. The explicit instantiations at the end decide which types other source files can
 * use them with.
 */
#include "model/enumerations.h"

#include <array>
#include <span>

namespace tarnel {

namespace {

// The raw text is what gets stored and parsed, while the title is only displayed. The two often
// differ: swiftBuild is stored as "swiftBuild" and shown as ".build".
struct ArtefactTypeRow {
    ArtefactType value;
    const char *raw;
    const char *title;
};

// Titles may be reworded freely, but a changed raw text makes enumFromJson reject JSON that holds
// the old one.
constexpr ArtefactTypeRow artefactTypeRows[] = {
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

// Adds a symbol name to the raw text and title; symbolName is its only reader.
struct EcosystemRow {
    EcosystemCategory value;
    const char *raw;
    const char *title;
    const char *symbol;
};

// Raw texts need to be unique within one table only: "other" is also a raw text of ArtefactType,
// and the caller's choice of type tells them apart.
constexpr EcosystemRow ecosystemRows[] = {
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

// Carries a second, shorter title, which shortTitle returns.
struct SafetyRow {
    SafetyLevel value;
    const char *raw;
    const char *title;
    const char *shortTitle;
};

// The short title differs from the full one for the two middle levels only.
constexpr SafetyRow safetyRows[] = {
    {SafetyLevel::safe, "safe", "Safe", "Safe"},
    {SafetyLevel::rebuildableButCostly, "rebuildableButCostly", "Rebuildable but Costly", "Costly"},
    {SafetyLevel::reviewFirst, "reviewFirst", "Review First", "Review"},
    {SafetyLevel::protected_, "protected", "Protected", "Protected"},
};

// The flag sits beside the texts, so a new status cannot be added to the table without a place to
// decide whether it has a size.
struct MeasurementRow {
    MeasurementStatus value;
    const char *raw;
    const char *title;
    bool hasSize;
};

// "Measuring" ends in an ellipsis outside ASCII, so titles have to be decoded as UTF-8 and not as
// Latin-1.
constexpr MeasurementRow measurementRows[] = {
    {MeasurementStatus::pending, "pending", "Pending", false},
    {MeasurementStatus::measuring, "measuring", "Measuring\u2026", false},
    {MeasurementStatus::estimated, "estimated", "Estimated", true},
    {MeasurementStatus::calculated, "calculated", "Measured", true},
    {MeasurementStatus::permissionDenied, "permissionDenied", "Permission needed", false},
    {MeasurementStatus::skipped, "skipped", "Skipped", false},
    {MeasurementStatus::cancelled, "cancelled", "Cancelled", false},
    {MeasurementStatus::failed, "failed", "Failed", false},
};

struct GroupingRow {
    GroupingMode value;
    const char *raw;
    const char *title;
};

constexpr GroupingRow groupingRows[] = {
    {GroupingMode::project, "project", "Project"},
    {GroupingMode::ecosystem, "ecosystem", "Ecosystem"},
    {GroupingMode::artefactType, "artefactType", "Artefact Type"},
};

// Rows are looked up by the case's ordinal, so each table must list its cases
// in declaration order.
template <typename Rows>
constexpr bool rowsInDeclarationOrder(const Rows &rows)
{
    // Counts the ordinal expected next. Were the first two rows of a table swapped, the first row
    // would carry ordinal 1 where 0 is expected, and the build would stop at the assertion.
    int index = 0;
    for (const auto &row : rows) {
        if (static_cast<int>(row.value) != index)
            return false;
        ++index;
    }
    return true;
}
// The order check alone would accept a table that lacks its last rows, so the row count is checked
// too. A new case needs a row at the same position and a higher number here, all in one change;
// otherwise rowOf could read the wrong row or run past the end.
static_assert(rowsInDeclarationOrder(artefactTypeRows) && std::size(artefactTypeRows) == 47);
static_assert(rowsInDeclarationOrder(ecosystemRows) && std::size(ecosystemRows) == 10);
static_assert(rowsInDeclarationOrder(safetyRows) && std::size(safetyRows) == 4);
static_assert(rowsInDeclarationOrder(measurementRows) && std::size(measurementRows) == 8);
static_assert(rowsInDeclarationOrder(groupingRows) && std::size(groupingRows) == 3);

// Left without a definition, so using the lookups below with an enumeration that has no table
// fails to compile.
template <typename E>
struct Table;
template <>
struct Table<ArtefactType> {
    // The span only views the constant array, which lives as long as the program, so references to
    // its rows stay valid after the span is gone.
    static std::span<const ArtefactTypeRow> rows() { return artefactTypeRows; }
    // Used only in the error messages of enumFromJson, as in "Unknown artefact type".
    static constexpr const char *name = "artefact type";
};
template <>
struct Table<EcosystemCategory> {
    static std::span<const EcosystemRow> rows() { return ecosystemRows; }
    static constexpr const char *name = "ecosystem";
};
template <>
struct Table<SafetyLevel> {
    static std::span<const SafetyRow> rows() { return safetyRows; }
    static constexpr const char *name = "safety level";
};
template <>
struct Table<MeasurementStatus> {
    static std::span<const MeasurementRow> rows() { return measurementRows; }
    static constexpr const char *name = "measurement status";
};
template <>
struct Table<GroupingMode> {
    static std::span<const GroupingRow> rows() { return groupingRows; }
    static constexpr const char *name = "grouping mode";
};

// Returns a reference into the constant table, so no row is copied; the row type follows from E,
// which lets callers read fields such as symbol or hasSize that only some tables have.
template <typename E>
const auto &rowOf(E value)
{
    // There is no range check: the value must be a declared case. A number cast from elsewhere has
    // to be validated first, whereas enumFromRawValue yields declared cases only.
    return Table<E>::rows()[static_cast<std::size_t>(value)];
}

// Latin-1 is enough here because every raw text in the tables is plain ASCII.
template <typename E>
QString rawText(E value)
{
    return QString::fromLatin1(rowOf(value).raw);
}

} // namespace

QString rawValue(ArtefactType value) { return rawText(value); }
QString rawValue(EcosystemCategory value) { return rawText(value); }
QString rawValue(SafetyLevel value) { return rawText(value); }
QString rawValue(MeasurementStatus value) { return rawText(value); }
QString rawValue(GroupingMode value) { return rawText(value); }

// Compares the text with each row in turn and returns the first match. The match is exact and
// case-sensitive: "xcode" gives EcosystemCategory::xcode, while "Xcode", which is the title, gives
// nothing, and so does an empty text.
template <typename E>
std::optional<E> enumFromRawValue(const QString &text)
{
    for (const auto &row : Table<E>::rows()) {
        if (text == QLatin1String(row.raw))
            return row.value;
    }
    return std::nullopt;
}

// Lists the cases in table order, which the checks above keep equal to declaration order.
template <typename E>
const QList<E> &allCases()
{
    // Built once for each enumeration on the first call; initialising a local static is
    // thread-safe, and later calls return the same list by reference.
    static const QList<E> cases = [] {
        QList<E> list;
        for (const auto &row : Table<E>::rows())
            list.append(row.value);
        return list;
    }();
    return cases;
}

// Titles come from the table as they stand and are not passed through translation.
QString title(ArtefactType value) { return QString::fromUtf8(rowOf(value).title); }
QString title(EcosystemCategory value) { return QString::fromUtf8(rowOf(value).title); }
QString symbolName(EcosystemCategory value) { return QString::fromUtf8(rowOf(value).symbol); }
QString title(SafetyLevel value) { return QString::fromUtf8(rowOf(value).title); }
QString shortTitle(SafetyLevel value) { return QString::fromUtf8(rowOf(value).shortTitle); }
QString title(MeasurementStatus value) { return QString::fromUtf8(rowOf(value).title); }
QString title(GroupingMode value) { return QString::fromUtf8(rowOf(value).title); }

bool hasSize(MeasurementStatus value) { return rowOf(value).hasSize; }

// Writes the same raw text that enumFromJson accepts, so a value survives a round trip.
// GroupingMode has no overload because it is never stored.
QJsonValue toJson(ArtefactType value) { return rawText(value); }
QJsonValue toJson(EcosystemCategory value) { return rawText(value); }
QJsonValue toJson(SafetyLevel value) { return rawText(value); }
QJsonValue toJson(MeasurementStatus value) { return rawText(value); }

// Fails in two distinct ways: a value that is not a string, such as a number or null, is refused
// before any lookup, and a string that matches no row is quoted in the message. No default case is
// substituted, so the caller has to handle the failure.
template <typename E>
Result<E> enumFromJson(const QJsonValue &value)
{
    if (!value.isString())
        return fail(QStringLiteral("Expected a text for the %1.").arg(QLatin1String(Table<E>::name)));
    if (const std::optional<E> parsed = enumFromRawValue<E>(value.toString()))
        return *parsed;
    // Both arguments go in with one arg call, so a "%1" inside the quoted text is left as it is
    // and not replaced.
    return fail(QStringLiteral("Unknown %1 \u201C%2\u201D.").arg(QLatin1String(Table<E>::name), value.toString()));
}

// The template bodies are visible in this source file only, so other files can link against just
// the types instantiated here. A new enumeration needs its own lines in these lists.
template std::optional<ArtefactType> enumFromRawValue<ArtefactType>(const QString &);
template std::optional<EcosystemCategory> enumFromRawValue<EcosystemCategory>(const QString &);
template std::optional<SafetyLevel> enumFromRawValue<SafetyLevel>(const QString &);
template std::optional<MeasurementStatus> enumFromRawValue<MeasurementStatus>(const QString &);
template std::optional<GroupingMode> enumFromRawValue<GroupingMode>(const QString &);

template const QList<ArtefactType> &allCases<ArtefactType>();
template const QList<EcosystemCategory> &allCases<EcosystemCategory>();
template const QList<SafetyLevel> &allCases<SafetyLevel>();
template const QList<MeasurementStatus> &allCases<MeasurementStatus>();
template const QList<GroupingMode> &allCases<GroupingMode>();

// GroupingMode is left out, in line with its missing toJson.
template Result<ArtefactType> enumFromJson<ArtefactType>(const QJsonValue &);
template Result<EcosystemCategory> enumFromJson<EcosystemCategory>(const QJsonValue &);
template Result<SafetyLevel> enumFromJson<SafetyLevel>(const QJsonValue &);
template Result<MeasurementStatus> enumFromJson<MeasurementStatus>(const QJsonValue &);

} // namespace tarnel
