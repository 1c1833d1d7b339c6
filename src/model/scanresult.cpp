/*
 * Keeps a scan's byte totals in step with its artefacts and derives new results from old ones.
 * ScanTotals picks one counter per item by safety level, and both the running updates and the full
 * pass go through that same choice. ScanResult::build turns a list into a result with fresh
 * totals, and removing filters the list and goes back through build, while cancellingUnmeasured
 * edits a copy and leaves the totals alone.
 */
#include "model/scanresult.h"

#include "base/saturating.h"

namespace tarnel {

namespace {

qint64 *totalFor(ScanTotals &totals, SafetyLevel level)
{
    switch (level) {
    case SafetyLevel::safe:
    case SafetyLevel::rebuildableButCostly:
        return &totals.safeBytes;
    case SafetyLevel::reviewFirst:
        return &totals.reviewBytes;
    case SafetyLevel::protected_:
        return &totals.protectedBytes;
    }
    // Reached only by a level outside the enumeration; its bytes count as protected, so they never
    // raise the reclaimable total.
    return &totals.protectedBytes;
}

} // namespace

void ScanTotals::add(const ArtefactItem &item)
{
    if (!item.sizeBytes)
        return;
    qint64 *total = totalFor(*this, item.safetyLevel);
    *total = saturatingAdd(*total, *item.sizeBytes);
}

// The item must be passed as it was when added: a changed size or level would take the wrong
// amount or touch another counter.
void ScanTotals::remove(const ArtefactItem &item)
{
    if (!item.sizeBytes)
        return;
    qint64 *total = totalFor(*this, item.safetyLevel);
    *total = saturatingSubtract(*total, *item.sizeBytes);
}

ScanTotals ScanTotals::of(const QList<ArtefactItem> &artefacts)
{
    ScanTotals totals;
    for (const ArtefactItem &item : artefacts)
        totals.add(item);
    return totals;
}

const ScanResult &ScanResult::empty()
{
    static const ScanResult result;
    return result;
}

ScanResult ScanResult::build(QList<ArtefactItem> artefacts, QList<SharedProject> projects, qint64 totalProjectCount,
                             qint64 measuredBytes)
{
    ScanResult result;
    // The totals are taken first, because the next line moves the list away.
    result.setTotals(ScanTotals::of(artefacts));
    result.artefacts = std::move(artefacts);
    result.projects = std::move(projects);
    result.totalProjectCount = totalProjectCount;
    result.measuredBytes = measuredBytes;
    return result;
}

void ScanResult::setTotals(const ScanTotals &totals)
{
    safeBytes = totals.safeBytes;
    reviewBytes = totals.reviewBytes;
    protectedBytes = totals.protectedBytes;
    totalReclaimableBytes = totals.reclaimableBytes();
}

ScanResult ScanResult::removing(const QSet<QUuid> &ids) const
{
    QList<ArtefactItem> kept;
    kept.reserve(artefacts.size());
    for (const ArtefactItem &item : artefacts) {
        if (!ids.contains(item.id))
            kept.append(item);
    }
    return build(std::move(kept), projects, totalProjectCount, measuredBytes);
}

ScanResult ScanResult::cancellingUnmeasured() const
{
    ScanResult result = *this;
    for (ArtefactItem &item : result.artefacts) {
        if (item.measurementStatus == MeasurementStatus::pending
            || item.measurementStatus == MeasurementStatus::measuring) {
            item.measurementStatus = MeasurementStatus::cancelled;
            // Without the reset, sumOfSizes would still count a size left on a cancelled item.
            item.sizeBytes.reset();
        }
    }
    return result;
}

qint64 countProjectRoots(const QList<SharedProject> &projects, const QList<ArtefactItem> &artefacts)
{
    // A set counts a root once, however many items and listed projects share it.
    QSet<QString> roots;
    for (const SharedProject &project : projects)
        roots.insert(project->projectRoot());
    for (const ArtefactItem &item : artefacts) {
        if (item.project)
            roots.insert(item.project->projectRoot());
    }
    return roots.size();
}

} // namespace tarnel
