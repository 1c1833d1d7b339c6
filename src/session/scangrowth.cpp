/*
 * Condenses a scan's artefacts into a history record with one entry per repository, and works out
 * growth between two such records. Matching finds the baseline in the history and hands both
 * records to the comparison. Comparability flags set while recording decide later which figures
 * may be subtracted: one unmeasured artefact rules out its repository and the total, but not the
 * other repositories.
 */
#include "session/scangrowth.h"

#include "base/paths.h"
#include "base/saturating.h"
#include "model/artefactitem.h"

#include <QSet>

#include <algorithm>
#include <map>

namespace tarnel {

namespace {

// Both tests are needed: a status that allows a size doesn't prove that one is stored.
bool isMeasured(const ArtefactItem &item)
{
    return hasSize(item.measurementStatus) && item.sizeBytes.has_value();
}

} // namespace

QString makeRepositoryID(const QString &folderPath)
{
    return repositoryId(folderPath);
}

ScanHistoryRecord makeHistoryRecord(const QUuid &id, const QDateTime &capturedAt, const QString &fingerprint,
                                    const ScanResult &result)
{
    ScanHistoryRecord record;
    record.id = id;
    record.capturedAt = capturedAt;
    record.configurationFingerprint = fingerprint;

    // Keyed by repository id, which is also the order the entries are kept in.
    std::map<QString, ScanHistoryProject> projects;
    QHash<QString, QString> idOfKey; // hashing each key once per project, not per artefact
    for (const ArtefactItem &item : result.artefacts) {
        // A size is added even when its status makes the item unmeasured; the flags, not the sum,
        // tell that the figure is incomplete.
        const qint64 size = item.sizeBytes.value_or(0);
        const bool measured = isMeasured(item);
        record.totalDetectedBytes = saturatingAdd(record.totalDetectedBytes, size);
        // Once false, this stays false. A scan without artefacts keeps the default, a comparable
        // total of 0.
        record.isTotalComparable = record.isTotalComparable && measured;
        // Artefacts outside any project count towards the total only. With 300 bytes in a project
        // and 200 outside, the total is 500 and the entry 300.
        if (!item.project)
            continue;
        const QString key = item.project->projectRoot();
        auto known = idOfKey.constFind(key);
        if (known == idOfKey.constEnd())
            known = idOfKey.insert(key, makeRepositoryID(key));
        // Keys that yield the same id share one entry, which keeps the display name of the first
        // key met.
        auto [entry, inserted] = projects.try_emplace(*known);
        if (inserted) {
            entry->second.repositoryID = *known;
            entry->second.displayName = lastPathComponent(key);
            entry->second.isComparable = true;
        }
        entry->second.detectedBytes = saturatingAdd(entry->second.detectedBytes, size);
        entry->second.isComparable = entry->second.isComparable && measured;
    }
    record.projects.reserve(static_cast<qsizetype>(projects.size()));
    // Moving out of the map is fine because it isn't read again; each entry carries its own copy
    // of the id.
    for (auto &[repositoryID, project] : projects)
        record.projects.append(std::move(project));
    return record;
}

ScanHistoryMatch matchHistoryRecord(const ScanHistoryRecord &record, const QList<ScanHistoryRecord> &records)
{
    const auto position = std::find_if(records.cbegin(), records.cend(),
                                       [&](const ScanHistoryRecord &r) { return r.id == record.id; });
    if (position == records.cend())
        return {};
    // Walks back from the record, stepping before reading so that it is never compared with
    // itself. With fingerprints A, B, A, the third record skips the second and is compared with
    // the first. A record at the front has nothing before it, so the loop doesn't run.
    for (auto it = position; it != records.cbegin();) {
        --it;
        if (it->configurationFingerprint == record.configurationFingerprint) {
            ScanHistoryMatch match;
            match.comparison = growthComparison(record, *it);
            return match;
        }
    }
    return {};
}

ScanGrowthComparison growthComparison(const ScanHistoryRecord &current, const ScanHistoryRecord &baseline)
{
    // Holds pointers into the baseline's list, which must stay unchanged while the index is in
    // use.
    QHash<QString, const ScanHistoryProject *> baselineIndex;
    baselineIndex.reserve(baseline.projects.size());
    for (const ScanHistoryProject &project : baseline.projects)
        if (!baselineIndex.contains(project.repositoryID))
            baselineIndex.insert(project.repositoryID, &project);

    ScanGrowthComparison comparison;
    comparison.currentRecordID = current.id;
    comparison.currentDate = current.capturedAt;
    comparison.baselineDate = baseline.capturedAt;
    comparison.projectChanges.reserve(current.projects.size());
    for (const ScanHistoryProject &project : current.projects) {
        if (comparison.projectChanges.contains(project.repositoryID))
            continue;
        // Starts as not comparable and stays so if either side is incomplete, or if a repository
        // missing from the baseline has no complete size yet.
        ScanGrowthChange change;
        if (const auto found = baselineIndex.constFind(project.repositoryID); found != baselineIndex.constEnd()) {
            if (project.isComparable && (*found)->isComparable)
                change = ScanGrowthChange::comparable(project.detectedBytes, (*found)->detectedBytes);
        } else if (project.isComparable) {
            change = ScanGrowthChange::newProject(project.detectedBytes);
        }
        comparison.projectChanges.insert(project.repositoryID, change);
    }

    // Remembers the removed ids already reported, so a repeated baseline entry is listed once.
    QSet<QString> listed;
    for (const ScanHistoryProject &project : baseline.projects) {
        if (comparison.projectChanges.contains(project.repositoryID) || listed.contains(project.repositoryID))
            continue;
        listed.insert(project.repositoryID);
        RemovedScanProject removed{project.repositoryID, project.displayName, std::nullopt};
        if (project.isComparable)
            removed.previousBytes = project.detectedBytes;
        comparison.removedProjects.append(removed);
    }
    std::stable_sort(comparison.removedProjects.begin(), comparison.removedProjects.end(),
                     [](const RemovedScanProject &a, const RemovedScanProject &b) {
                         // An unknown size ranks as -1, below a real size of 0: 500, 0, unknown.
                         // Equal sizes keep the baseline's order.
                         return a.previousBytes.value_or(-1) > b.previousBytes.value_or(-1);
                     });

    // The totals are compared as recorded, not summed from the projects, so they include artefacts
    // outside any project.
    comparison.totalChange = current.isTotalComparable && baseline.isTotalComparable
                                 ? ScanGrowthChange::comparable(current.totalDetectedBytes, baseline.totalDetectedBytes)
                                 : ScanGrowthChange::notComparable();
    return comparison;
}

} // namespace tarnel
