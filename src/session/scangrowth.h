#pragma once

#include "base/enumtable.h"
#include "model/scanresult.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace tarnel {

// One repository (or one project outside any repository) of a recorded scan.
struct ScanHistoryProject {
    QString repositoryID;      // repositoryId() of the project key: 64 lowercase hex digits
    QString displayName;       // last path component of the project key
    qint64 detectedBytes = 0;  // a missing size counts as 0, whatever its status
    bool isComparable = false; // every artefact of the repository has a measured size

    bool operator==(const ScanHistoryProject &) const = default;
};

// The summary of one completed scan that the scan history keeps.
struct ScanHistoryRecord {
    QUuid id;
    QDateTime capturedAt;
    QString configurationFingerprint;
    qint64 totalDetectedBytes = 0;
    bool isTotalComparable = true;
    QList<ScanHistoryProject> projects; // by repositoryID ascending

    bool operator==(const ScanHistoryRecord &) const = default;
};

// The change of one figure between the baseline and the current scan.
struct ScanGrowthChange {
    enum class Kind {
        comparable,    // complete in both scans: growth is current minus previous
        newProject,    // complete now, absent from the baseline
        notComparable, // incomplete in at least one of the two scans
    };
    Kind kind = Kind::notComparable;
    qint64 currentBytes = 0;  // comparable and newProject
    qint64 previousBytes = 0; // comparable only

    static ScanGrowthChange comparable(qint64 current, qint64 previous)
    {
        return {Kind::comparable, current, previous};
    }
    static ScanGrowthChange newProject(qint64 current) { return {Kind::newProject, current, 0}; }
    static ScanGrowthChange notComparable() { return {}; }

    bool operator==(const ScanGrowthChange &) const = default;
};

template <>
struct EnumTable<ScanGrowthChange::Kind> {
    static constexpr const char *noun = "growth change";
    static constexpr EnumRow<ScanGrowthChange::Kind> rows[] = {
        {ScanGrowthChange::Kind::comparable, "comparable"},
        {ScanGrowthChange::Kind::newProject, "new"},
        {ScanGrowthChange::Kind::notComparable, "notComparable"},
    };
};
static_assert(enumTableIsComplete<ScanGrowthChange::Kind>(3));

// A repository of the baseline that the current scan no longer has.
struct RemovedScanProject {
    QString repositoryID;
    QString displayName;
    std::optional<qint64> previousBytes; // absent when the baseline entry was incomplete

    bool operator==(const RemovedScanProject &) const = default;
};

struct ScanGrowthComparison {
    QUuid currentRecordID;
    QDateTime currentDate;
    QDateTime baselineDate;
    ScanGrowthChange totalChange;                    // comparable or notComparable, never newProject
    QHash<QString, ScanGrowthChange> projectChanges; // one entry per project of the current record
    QList<RemovedScanProject> removedProjects;       // largest previous size first, unknown sizes last

    bool operator==(const ScanGrowthComparison &) const = default;
};

// What matching a record against the history yields: a comparison with the
// latest earlier record of the same configuration, or none to compare with.
struct ScanHistoryMatch {
    std::optional<ScanGrowthComparison> comparison; // absent: awaiting a baseline
    // What a recording did to the history beyond adding its record, for the
    // user to be told; nothing for a match read back. Records dropped for
    // the history's count limit are its ordinary keeping and not told.
    qsizetype oldestDroppedForSize = 0;        // left out to keep the file within its size limit
    std::optional<QString> setAsideAsTooLarge; // where a history over that limit was moved before a new one began

    bool isAwaitingBaseline() const { return !comparison.has_value(); }
    bool operator==(const ScanHistoryMatch &) const = default;
};

// The scan session's growth state.
struct ScanGrowthState {
    enum class Kind { unavailable, compared, awaitingBaseline };
    Kind kind = Kind::unavailable;
    std::optional<ScanGrowthComparison> comparison; // present exactly when compared

    static ScanGrowthState unavailable() { return {}; }
    static ScanGrowthState awaitingBaseline() { return {Kind::awaitingBaseline, std::nullopt}; }
    static ScanGrowthState compared(ScanGrowthComparison comparison) { return {Kind::compared, std::move(comparison)}; }
    static ScanGrowthState of(const ScanHistoryMatch &match)
    {
        return match.comparison ? compared(*match.comparison) : awaitingBaseline();
    }

    bool operator==(const ScanGrowthState &) const = default;
};

template <>
struct EnumTable<ScanGrowthState::Kind> {
    static constexpr const char *noun = "growth state";
    static constexpr EnumRow<ScanGrowthState::Kind> rows[] = {
        {ScanGrowthState::Kind::unavailable, "unavailable"},
        {ScanGrowthState::Kind::compared, "compared"},
        {ScanGrowthState::Kind::awaitingBaseline, "awaitingBaseline"},
    };
};
static_assert(enumTableIsComplete<ScanGrowthState::Kind>(3));

// The history record of a scan. Only the artefacts of `result` are read.
ScanHistoryRecord makeHistoryRecord(const QUuid &id, const QDateTime &capturedAt, const QString &fingerprint,
                                    const ScanResult &result);

// The repository id of a folder: repositoryId() of its standardized path.
QString makeRepositoryID(const QString &folderPath);

// `record` matched against `records` in the order of recording: compared with
// the latest record before it that has the same fingerprint, else awaiting a
// baseline (also when `record` is not in the list).
ScanHistoryMatch matchHistoryRecord(const ScanHistoryRecord &record, const QList<ScanHistoryRecord> &records);

// A record read back from an edited file may repeat a repository id: the
// first entry of each id counts, the others are ignored.
ScanGrowthComparison growthComparison(const ScanHistoryRecord &current, const ScanHistoryRecord &baseline);

} // namespace tarnel
