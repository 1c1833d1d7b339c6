/*
 * Sums up a selection of items and turns it into a clean plan that can be written as JSON and read
 * back. makeCleanPlanExport filters and sorts the selection, takes its counts from
 * makeCleanPlanSummary and copies the items that remain; encoded then writes the plan through
 * toJson. cleanPlanExportFromJson is the way back. The keys are spelled out separately for writing
 * and reading, so a renamed or added field has to change on both sides together.
 */
#include "model/cleanplan.h"

#include "base/datetext.h"
#include "base/jsonreading.h"
#include "base/jsonwriting.h"
#include "base/paths.h"
#include "base/saturating.h"
#include "model/cleanoutcome.h"

#include <QJsonArray>

#include <algorithm>
#include <limits>

namespace tarnel {

namespace {

// Either sign is enough: an item whose level is safe is still protected when a rule marks it.
bool isProtected(const ArtefactItem &item)
{
    return item.isProtectedByRule || item.safetyLevel == SafetyLevel::protected_;
}

// The counts are held as int; a stored number beyond that range would be cut
// to some other count, so it is refused instead.
Result<int> requiredCount(const JsonRecord &object, const QString &key)
{
    // Read at full width first, so that the range can be checked before the cast narrows the
    // number.
    const Result<qint64> number = requiredInteger(object, key);
    if (!number)
        return fail(number.error());
    // Both ends of the int range are accepted: 2147483647 passes and 2147483648 is refused, with
    // the key's place and the number in the error.
    if (*number < std::numeric_limits<int>::min() || *number > std::numeric_limits<int>::max())
        return fail(jsontext::invalidValue(object.where(key), QString::number(*number)));
    return static_cast<int>(*number);
}

// The artefact type and safety level stay text and are not matched against the enumerations here,
// so a plan naming a kind this program does not know keeps that name.
Result<CleanPlanExport::Item> readPlanItem(const JsonRecord &object)
{
    CleanPlanExport::Item item;
    TARNEL_READ_OR_FAIL(item.displayName, requiredString(object, QStringLiteral("displayName")));
    TARNEL_READ_OR_FAIL(item.path, requiredString(object, QStringLiteral("path")));
    TARNEL_READ_OR_FAIL(item.artefactType, requiredString(object, QStringLiteral("artefactType")));
    TARNEL_READ_OR_FAIL(item.projectName, optionalString(object, QStringLiteral("projectName")));
    TARNEL_READ_OR_FAIL(item.repositoryName, optionalString(object, QStringLiteral("repositoryName")));
    TARNEL_READ_OR_FAIL(item.subprojectPath, optionalString(object, QStringLiteral("subprojectPath")));
    TARNEL_READ_OR_FAIL(item.sizeBytes, optionalInteger(object, QStringLiteral("sizeBytes")));
    TARNEL_READ_OR_FAIL(item.safetyLevel, requiredString(object, QStringLiteral("safetyLevel")));
    TARNEL_READ_OR_FAIL(item.rebuildHint, optionalString(object, QStringLiteral("rebuildHint")));
    TARNEL_READ_OR_FAIL(item.reason, requiredString(object, QStringLiteral("reason")));
    return item;
}

} // namespace

CleanPlanSummary makeCleanPlanSummary(const QList<ArtefactItem> &selected, const QList<ArtefactItem> &artefacts)
{
    CleanPlanSummary summary;
    // Counts the whole selection, protected items included, so the three level counts need not add
    // up to it: two safe items and one of level protected_ give 3 selected and 2 safe.
    summary.selectedCount = selected.size();
    for (const ArtefactItem &item : selected) {
        // An unmeasured item adds nothing, so the total may fall short of what the selection
        // really takes up.
        summary.totalBytes = saturatingAdd(summary.totalBytes, item.sizeBytes.value_or(0));
        switch (item.safetyLevel) {
        case SafetyLevel::safe:
            ++summary.safeCount;
            break;
        case SafetyLevel::rebuildableButCostly:
            ++summary.costlyCount;
            break;
        case SafetyLevel::reviewFirst:
            ++summary.reviewCount;
            break;
        // Listed without a counter, and with no default label, so that a compiler can warn when a
        // new level is not handled here.
        case SafetyLevel::protected_:
            break;
        }
    }
    // Counted over all artefacts rather than the selection, and by isProtected rather than by
    // level. A selected item of level safe that a rule protects is therefore counted both here and
    // under safeCount.
    summary.protectedCount = static_cast<int>(std::count_if(artefacts.begin(), artefacts.end(), isProtected));
    return summary;
}

CleanPlanExport::Item cleanPlanExportItem(const ArtefactItem &item)
{
    CleanPlanExport::Item entry;
    entry.displayName = item.displayName;
    entry.path = item.path;
    entry.artefactType = rawValue(item.artefactType);
    if (item.project) {
        entry.projectName = item.project->projectName;
        if (item.project->repositoryPath)
            entry.repositoryName = lastPathComponent(*item.project->repositoryPath);
        // Copied as the project holds it, whereas cleanItemResult passes the same field through
        // reportedSubprojectPath to shorten it.
        entry.subprojectPath = item.project->subprojectPath;
    }
    entry.sizeBytes = item.sizeBytes;
    entry.safetyLevel = rawValue(item.safetyLevel);
    entry.rebuildHint = item.rebuildHint;
    entry.reason = item.reason;
    return entry;
}

CleanPlanExport makeCleanPlanExport(const QList<ArtefactItem> &selected, const QList<ArtefactItem> &artefacts,
                                    const QDateTime &exportedAt)
{
    QList<ArtefactItem> kept;
    for (const ArtefactItem &item : selected) {
        // Docker objects and protected items leave the plan here, before anything is counted, so
        // they appear neither in the items nor in the selected count and total.
        if (!item.isDockerObject() && !isProtected(item))
            kept.append(item);
    }
    // Sorting by path makes the plan independent of the order in which the user selected things.
    // The sort is stable, so items with equal paths, whose keys are equal too, keep their order
    // from the selection.
    std::stable_sort(kept.begin(), kept.end(), [](const ArtefactItem &a, const ArtefactItem &b) {
        return codePointKey(a.path) < codePointKey(b.path);
    });

    // Summing the kept items makes the counts match the list written out, while the protected
    // count still covers every artefact. With five artefacts, two of them protected, and a
    // selection of one safe, one protected and one Docker item, the plan has selectedCount 1 and
    // protectedExcludedCount 2.
    const CleanPlanSummary summary = makeCleanPlanSummary(kept, artefacts);
    CleanPlanExport plan;
    plan.exportedAt = exportedAt;
    plan.selectedCount = summary.selectedCount;
    plan.totalBytes = summary.totalBytes;
    plan.safeCount = summary.safeCount;
    plan.costlyCount = summary.costlyCount;
    plan.reviewCount = summary.reviewCount;
    plan.protectedExcludedCount = summary.protectedCount;
    for (const ArtefactItem &item : kept)
        plan.items.append(cleanPlanExportItem(item));
    return plan;
}

QJsonObject toJson(const CleanPlanExport &plan)
{
    QJsonObject object;
    object.insert(QStringLiteral("schemaVersion"), plan.schemaVersion);
    object.insert(QStringLiteral("exportedAt"), isoDateText(plan.exportedAt));
    object.insert(QStringLiteral("selectedCount"), plan.selectedCount);
    object.insert(QStringLiteral("totalBytes"), plan.totalBytes);
    object.insert(QStringLiteral("safeCount"), plan.safeCount);
    object.insert(QStringLiteral("costlyCount"), plan.costlyCount);
    object.insert(QStringLiteral("reviewCount"), plan.reviewCount);
    object.insert(QStringLiteral("protectedExcludedCount"), plan.protectedExcludedCount);
    QJsonArray items;
    // Converts a present optional string to a JSON value; sizeBytes needs a converter of its own
    // because it holds a number.
    const auto text = [](const QString &value) { return QJsonValue(value); };
    for (const CleanPlanExport::Item &item : plan.items) {
        QJsonObject entry;
        entry.insert(QStringLiteral("displayName"), item.displayName);
        entry.insert(QStringLiteral("path"), item.path);
        entry.insert(QStringLiteral("artefactType"), item.artefactType);
        insertOptional(entry, QStringLiteral("projectName"), item.projectName, text);
        insertOptional(entry, QStringLiteral("repositoryName"), item.repositoryName, text);
        insertOptional(entry, QStringLiteral("subprojectPath"), item.subprojectPath, text);
        insertOptional(entry, QStringLiteral("sizeBytes"), item.sizeBytes, [](qint64 v) { return QJsonValue(v); });
        entry.insert(QStringLiteral("safetyLevel"), item.safetyLevel);
        insertOptional(entry, QStringLiteral("rebuildHint"), item.rebuildHint, text);
        entry.insert(QStringLiteral("reason"), item.reason);
        items.append(entry);
    }
    object.insert(QStringLiteral("items"), items);
    return object;
}

Result<QByteArray> CleanPlanExport::encoded() const
{
    // toJson itself does not check the date, so this is where a plan with an unset or invalid one
    // is stopped, before any text is produced.
    if (!exportedAt.isValid())
        return fail(QStringLiteral("The export date is not valid."));
    return prettyJson(toJson(*this), SlashEscaping::escape);
}

// Counts and total are taken as stored, not worked out again from the items, so a caller that
// needs them to agree with the list has to compare them.
Result<CleanPlanExport> cleanPlanExportFromJson(const JsonRecord &object)
{
    CleanPlanExport plan;
    TARNEL_READ_OR_FAIL(plan.schemaVersion, requiredCount(object, QStringLiteral("schemaVersion")));
    TARNEL_READ_OR_FAIL(plan.exportedAt, requiredDate(object, QStringLiteral("exportedAt")));
    // This count and the byte total are read at full width, while the other numbers of the plan go
    // through requiredCount and its int limits.
    TARNEL_READ_OR_FAIL(plan.selectedCount, requiredInteger(object, QStringLiteral("selectedCount")));
    TARNEL_READ_OR_FAIL(plan.totalBytes, requiredInteger(object, QStringLiteral("totalBytes")));
    TARNEL_READ_OR_FAIL(plan.safeCount, requiredCount(object, QStringLiteral("safeCount")));
    TARNEL_READ_OR_FAIL(plan.costlyCount, requiredCount(object, QStringLiteral("costlyCount")));
    TARNEL_READ_OR_FAIL(plan.reviewCount, requiredCount(object, QStringLiteral("reviewCount")));
    TARNEL_READ_OR_FAIL(plan.protectedExcludedCount, requiredCount(object, QStringLiteral("protectedExcludedCount")));
    // The items are read last, with readPlanItem applied to the entries of the array.
    TARNEL_READ_OR_FAIL(plan.items,
                        readObjectList<CleanPlanExport::Item>(object, QStringLiteral("items"), readPlanItem));
    return plan;
}

} // namespace tarnel
