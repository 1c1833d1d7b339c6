#pragma once

#include "base/jsonreading.h"
#include "base/result.h"
#include "model/artefactitem.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace tarnel {

// Counts a selection by safety level while the user builds the plan. The
// selection is counted whole; the artefacts serve only for protectedCount.
struct CleanPlanSummary {
    qint64 selectedCount = 0;
    qint64 totalBytes = 0;
    int safeCount = 0;
    int costlyCount = 0;
    int reviewCount = 0;
    int protectedCount = 0;
    bool operator==(const CleanPlanSummary &) const = default;
};

CleanPlanSummary makeCleanPlanSummary(const QList<ArtefactItem> &selected, const QList<ArtefactItem> &artefacts);

// The plan as a document the user can save (schema 1).
struct CleanPlanExport {
    struct Item {
        QString displayName;
        QString path;
        QString artefactType; // raw value, plain text
        std::optional<QString> projectName;
        std::optional<QString> repositoryName;
        std::optional<QString> subprojectPath;
        std::optional<qint64> sizeBytes;
        QString safetyLevel; // raw value, plain text
        std::optional<QString> rebuildHint;
        QString reason;
        bool operator==(const Item &) const = default;
    };

    int schemaVersion = 1;
    QDateTime exportedAt;
    qint64 selectedCount = 0;
    qint64 totalBytes = 0;
    int safeCount = 0;
    int costlyCount = 0;
    int reviewCount = 0;
    int protectedExcludedCount = 0;
    QList<Item> items; // ordered by path

    bool operator==(const CleanPlanExport &) const = default;

    // Pretty-printed JSON with sorted keys, whole-second UTC dates and every
    // "/" escaped.
    Result<QByteArray> encoded() const;
};

CleanPlanExport::Item cleanPlanExportItem(const ArtefactItem &item);

// Docker objects and protected items are left out without a trace; the rest
// are ordered by path in code-point order.
CleanPlanExport makeCleanPlanExport(const QList<ArtefactItem> &selected, const QList<ArtefactItem> &artefacts,
                                    const QDateTime &exportedAt);

QJsonObject toJson(const CleanPlanExport &plan);
Result<CleanPlanExport> cleanPlanExportFromJson(const JsonRecord &object);

} // namespace tarnel
