#include "model/cleanplan.h"

#include "model/cleanoutcome.h"
#include "model/datetext.h"
#include "model/jsonwriting.h"
#include "model/paths.h"
#include "model/saturating.h"

#include <QJsonArray>

#include <algorithm>

namespace tarnel {

namespace {

bool isProtected(const ArtefactItem &item)
{
    return item.isProtectedByRule || item.safetyLevel == SafetyLevel::protected_;
}

// Code-point order of the composed text: UTF-16 order differs beyond the BMP.
QByteArray codePointKey(const QString &text)
{
    return text.normalized(QString::NormalizationForm_C).toUtf8();
}

std::optional<QString> optionalString(const QJsonObject &object, const QString &key, bool &ok)
{
    if (isAbsent(object, key))
        return std::nullopt;
    const QJsonValue value = object.value(key);
    if (!value.isString())
        ok = false;
    return value.toString();
}

} // namespace

CleanPlanSummary makeCleanPlanSummary(const QList<ArtefactItem> &selected, const QList<ArtefactItem> &artefacts)
{
    CleanPlanSummary summary;
    summary.selectedCount = selected.size();
    for (const ArtefactItem &item : selected) {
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
        case SafetyLevel::protected_:
            break;
        }
    }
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
        if (!item.isDockerObject() && !isProtected(item))
            kept.append(item);
    }
    std::stable_sort(kept.begin(), kept.end(), [](const ArtefactItem &a, const ArtefactItem &b) {
        return codePointKey(a.path) < codePointKey(b.path);
    });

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
    if (!exportedAt.isValid())
        return fail(QStringLiteral("The export date is not valid."));
    return prettyJson(toJson(*this), SlashEscaping::escape);
}

Result<CleanPlanExport> cleanPlanExportFromJson(const QJsonObject &object)
{
    const QString corrupt = QStringLiteral("The clean plan is not in the expected form.");
    CleanPlanExport plan;
    const auto integer = [&object](const char *key) { return exactInteger(object.value(QLatin1String(key))); };
    const auto schema = integer("schemaVersion");
    const auto selected = integer("selectedCount");
    const auto total = integer("totalBytes");
    const auto safe = integer("safeCount");
    const auto costly = integer("costlyCount");
    const auto review = integer("reviewCount");
    const auto excluded = integer("protectedExcludedCount");
    const auto date = parseIsoDate(object.value(QStringLiteral("exportedAt")).toString());
    if (!schema || !selected || !total || !safe || !costly || !review || !excluded || !date
        || !object.value(QStringLiteral("items")).isArray())
        return fail(corrupt);
    plan.schemaVersion = static_cast<int>(*schema);
    plan.exportedAt = *date;
    plan.selectedCount = *selected;
    plan.totalBytes = *total;
    plan.safeCount = static_cast<int>(*safe);
    plan.costlyCount = static_cast<int>(*costly);
    plan.reviewCount = static_cast<int>(*review);
    plan.protectedExcludedCount = static_cast<int>(*excluded);

    for (const QJsonValue &value : object.value(QStringLiteral("items")).toArray()) {
        if (!value.isObject())
            return fail(corrupt);
        const QJsonObject entry = value.toObject();
        bool ok = true;
        CleanPlanExport::Item item;
        for (const char *key : {"displayName", "path", "artefactType", "safetyLevel", "reason"}) {
            if (!entry.value(QLatin1String(key)).isString())
                ok = false;
        }
        item.displayName = entry.value(QStringLiteral("displayName")).toString();
        item.path = entry.value(QStringLiteral("path")).toString();
        item.artefactType = entry.value(QStringLiteral("artefactType")).toString();
        item.safetyLevel = entry.value(QStringLiteral("safetyLevel")).toString();
        item.reason = entry.value(QStringLiteral("reason")).toString();
        item.projectName = optionalString(entry, QStringLiteral("projectName"), ok);
        item.repositoryName = optionalString(entry, QStringLiteral("repositoryName"), ok);
        item.subprojectPath = optionalString(entry, QStringLiteral("subprojectPath"), ok);
        item.rebuildHint = optionalString(entry, QStringLiteral("rebuildHint"), ok);
        if (!isAbsent(entry, QStringLiteral("sizeBytes"))) {
            item.sizeBytes = exactInteger(entry.value(QStringLiteral("sizeBytes")));
            if (!item.sizeBytes)
                ok = false;
        }
        if (!ok)
            return fail(corrupt);
        plan.items.append(item);
    }
    return plan;
}

} // namespace tarnel
