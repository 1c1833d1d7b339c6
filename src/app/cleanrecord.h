#pragma once

#include "base/enumtable.h"
#include "base/result.h"
#include "model/cleanoutcome.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace tarnel {

// One clean of scan artefacts or one move of Downloads files, as kept in the
// clean history. Written once when the operation has finished; nothing acts
// on it afterwards.
struct CleanOperationRecord {
    enum class Source { projectScan, downloads };

    // One processed item, in the stored form.
    struct Item {
        QString path;
        QString displayName;
        QString artefactType; // raw value; "other" for Downloads files
        std::optional<QString> projectName;
        std::optional<QString> repositoryName;
        std::optional<QString> subprojectPath;
        std::optional<qint64> sizeBytes;
        QString outcome; // "movedToTrash", "removedViaCommand", "skippedProtected" or "failed"; kept as read
        std::optional<QString> detail;    // the reason, or the tool for a command removal
        std::optional<QString> trashPath; // where a moved item went, when known
        bool operator==(const Item &) const = default;

        // Failed because it was no longer in its place (it vanished after
        // the scan): the clean left nothing there, whatever size the scan
        // had measured.
        bool wasGoneBeforeClean() const;
        // Failed because no Trash on its disk could take it: a clean leaves
        // it in place again.
        bool stayedForWantOfATrash() const;
    };

    static constexpr qint64 currentSchemaVersion = 2;

    qint64 schemaVersion = currentSchemaVersion; // as read; always written as the current one
    QUuid id;
    QDateTime timestamp;
    Source source = Source::projectScan;
    QList<Item> items;
    qint64 movedCount = 0;
    qint64 removedCount = 0;
    qint64 skippedCount = 0;
    qint64 failedCount = 0;
    qint64 movedBytes = 0;
    qint64 removedBytes = 0;
    QStringList errors;

    bool operator==(const CleanOperationRecord &) const = default;

    // Distinct project names among the items that have one.
    qint64 projectCount() const;
    // Bytes of the skipped and failed items still in their places; unmeasured
    // ones and ones gone before the clean add nothing.
    qint64 problemBytes() const;
    // Items with no size measured in their places: none recorded, or gone
    // before the clean.
    qint64 unmeasuredItemCount() const;
};

template <>
struct EnumTable<CleanOperationRecord::Source> {
    static constexpr const char *noun = "record source";
    static constexpr EnumRow<CleanOperationRecord::Source> rows[] = {
        {CleanOperationRecord::Source::projectScan, "projectScan"},
        {CleanOperationRecord::Source::downloads, "downloads"},
    };
};
static_assert(enumTableIsComplete<CleanOperationRecord::Source>(2));

CleanOperationRecord::Item recordItem(const CleanItemResult &result);

// The record of a finished operation: counts, byte sums and error lines
// follow from the results, in their order.
CleanOperationRecord makeCleanRecord(const CleanItemResults &results, CleanOperationRecord::Source source,
                                     const QDateTime &timestamp, const QUuid &id);

// The stored form: pretty-printed, keys sorted, dates in UTC whole seconds.
QByteArray encodeCleanRecord(const CleanOperationRecord &record);
Result<CleanOperationRecord> decodeCleanRecord(const QByteArray &bytes);

// "clean-20250301-140509-<ID>.json", the time in the local zone.
QString cleanRecordFileName(const CleanOperationRecord &record);

} // namespace tarnel
