#pragma once

#include "model/result.h"

#include <QHashFunctions>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace tarnel {

// The vocabulary of the artefact model. Each enumeration is described by one
// table in enumerations.cpp (raw value, display texts); parsing, JSON and
// every screen read that table. The raw value of a case is its case name and
// is the only form that is ever stored. Case order is the order pickers list.

enum class ArtefactType {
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
enum class EcosystemCategory {
    xcode,
    node,
    swiftPM,
    simulator,
    docker,
    gradle,
    rust,
    python,
    go,
    other,
};

// From safest to least safe. `protected` is a C++ keyword, so that case is
// spelled `protected_` in code; its raw value is "protected".
enum class SafetyLevel {
    safe,
    rebuildableButCostly,
    reviewFirst,
    protected_,
};

enum class MeasurementStatus {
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

// Raw values (the stored form and the identity of a case).
QString rawValue(ArtefactType value);
QString rawValue(EcosystemCategory value);
QString rawValue(SafetyLevel value);
QString rawValue(MeasurementStatus value);
QString rawValue(GroupingMode value);

// Exactly one raw value, compared case-sensitively; anything else (a title,
// surrounding blanks, the empty text) gives no value. Instantiated for the
// five enumerations above.
template <typename E>
std::optional<E> enumFromRawValue(const QString &text);

// All cases in table order.
template <typename E>
const QList<E> &allCases();

// Display texts.
QString title(ArtefactType value);
QString title(EcosystemCategory value);
QString symbolName(EcosystemCategory value);
QString title(SafetyLevel value);
QString shortTitle(SafetyLevel value);
QString title(MeasurementStatus value); // the label shown in place of an unknown size
QString title(GroupingMode value);

// True for exactly `estimated` and `calculated`. Looks at the status only:
// an item whose status is not size-known is shown by its label even when it
// carries a size.
bool hasSize(MeasurementStatus value);

// JSON: a string holding the raw value. Reading anything else is a data
// corruption that the caller turns into a failure of the whole document.
QJsonValue toJson(ArtefactType value);
QJsonValue toJson(EcosystemCategory value);
QJsonValue toJson(SafetyLevel value);
QJsonValue toJson(MeasurementStatus value);

// Instantiated for ArtefactType, EcosystemCategory, SafetyLevel and
// MeasurementStatus.
template <typename E>
Result<E> enumFromJson(const QJsonValue &value);

// Qt 6.4 has no qHash for scoped enumerations.
inline size_t qHash(ArtefactType value, size_t seed = 0) noexcept { return ::qHash(static_cast<int>(value), seed); }
inline size_t qHash(EcosystemCategory value, size_t seed = 0) noexcept { return ::qHash(static_cast<int>(value), seed); }
inline size_t qHash(SafetyLevel value, size_t seed = 0) noexcept { return ::qHash(static_cast<int>(value), seed); }
inline size_t qHash(MeasurementStatus value, size_t seed = 0) noexcept { return ::qHash(static_cast<int>(value), seed); }
inline size_t qHash(GroupingMode value, size_t seed = 0) noexcept { return ::qHash(static_cast<int>(value), seed); }

} // namespace tarnel
