#include "model/scanresult.h"

#include "base/jsonreading.h"
#include "base/saturating.h"

#include <QJsonArray>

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

ScanResult ScanResult::build(QList<ArtefactItem> artefacts, QList<ProjectContext> projects, qint64 totalProjectCount,
                             qint64 measuredBytes)
{
    ScanResult result;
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
            item.sizeBytes.reset();
        }
    }
    return result;
}

qint64 countProjectRoots(const QList<ProjectContext> &projects, const QList<ArtefactItem> &artefacts)
{
    QSet<QString> roots;
    for (const ProjectContext &project : projects)
        roots.insert(project.projectRoot());
    for (const ArtefactItem &item : artefacts) {
        if (item.project)
            roots.insert(item.project->projectRoot());
    }
    return roots.size();
}

QJsonObject toJson(const ScanResult &result)
{
    QJsonArray artefacts;
    for (const ArtefactItem &item : result.artefacts)
        artefacts.append(toJson(item));
    QJsonArray projects;
    for (const ProjectContext &project : result.projects)
        projects.append(toJson(project));

    QJsonObject object;
    object.insert(QStringLiteral("artefacts"), artefacts);
    object.insert(QStringLiteral("projects"), projects);
    object.insert(QStringLiteral("totalProjectCount"), result.totalProjectCount);
    object.insert(QStringLiteral("totalReclaimableBytes"), result.totalReclaimableBytes);
    object.insert(QStringLiteral("safeBytes"), result.safeBytes);
    object.insert(QStringLiteral("reviewBytes"), result.reviewBytes);
    object.insert(QStringLiteral("protectedBytes"), result.protectedBytes);
    object.insert(QStringLiteral("measuredBytes"), result.measuredBytes);
    return object;
}

Result<ScanResult> scanResultFromJson(const JsonRecord &object)
{
    ScanResult result;
    TARNEL_READ_OR_FAIL(result.artefacts,
                        readObjectList<ArtefactItem>(object, QStringLiteral("artefacts"), artefactItemFromJson));
    TARNEL_READ_OR_FAIL(result.projects,
                        readObjectList<ProjectContext>(object, QStringLiteral("projects"), projectContextFromJson));

    TARNEL_READ_OR_FAIL(result.totalProjectCount, requiredInteger(object, QStringLiteral("totalProjectCount")));
    TARNEL_READ_OR_FAIL(result.totalReclaimableBytes, requiredInteger(object, QStringLiteral("totalReclaimableBytes")));
    TARNEL_READ_OR_FAIL(result.safeBytes, requiredInteger(object, QStringLiteral("safeBytes")));
    TARNEL_READ_OR_FAIL(result.reviewBytes, requiredInteger(object, QStringLiteral("reviewBytes")));
    TARNEL_READ_OR_FAIL(result.protectedBytes, requiredInteger(object, QStringLiteral("protectedBytes")));
    TARNEL_READ_OR_FAIL(result.measuredBytes, requiredInteger(object, QStringLiteral("measuredBytes")));
    return result;
}

} // namespace tarnel
