/*
 * Turns the results of a finished clean into a record, works out figures from it, and converts it
 * to and from JSON. makeCleanRecord() fills the items through recordItem(), encodeCleanRecord()
 * writes them with toJson(), and decodeCleanRecord() reads the same keys back through
 * itemFromJson() and stringList(). Both directions spell out the keys themselves, so a field added
 * or renamed has to change in both. Outcomes and reasons are stored as text, and the questions
 * asked of an item later are answered by comparing that text.
 */
#include "app/cleanrecord.h"

#include "app/apptexts.h"
#include "app/trashcleaner.h"

#include "base/datetext.h"
#include "base/jsonreading.h"
#include "base/jsonwriting.h"
#include "base/saturating.h"
#include "base/uuidtext.h"
#include "model/enumerations.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSet>

#include <cerrno>

namespace tarnel {

namespace {

QJsonObject toJson(const CleanOperationRecord::Item &item)
{
    QJsonObject object;
    object.insert(QStringLiteral("path"), item.path);
    object.insert(QStringLiteral("displayName"), item.displayName);
    object.insert(QStringLiteral("artefactType"), item.artefactType);
    object.insert(QStringLiteral("outcome"), item.outcome);
    // The optional fields share this conversion, apart from the size, which is stored as a number.
    const auto text = [](const QString &value) { return QJsonValue(value); };
    insertOptional(object, QStringLiteral("projectName"), item.projectName, text);
    insertOptional(object, QStringLiteral("repositoryName"), item.repositoryName, text);
    insertOptional(object, QStringLiteral("subprojectPath"), item.subprojectPath, text);
    insertOptional(object, QStringLiteral("detail"), item.detail, text);
    insertOptional(object, QStringLiteral("trashPath"), item.trashPath, text);
    insertOptional(object, QStringLiteral("sizeBytes"), item.sizeBytes, [](qint64 value) { return QJsonValue(value); });
    return object;
}

// Reads the keys toJson() writes. The outcome is taken as plain text and not checked against the
// known kinds, so an item with an unfamiliar outcome is still read; it then counts as neither
// skipped nor failed in problemBytes().
Result<CleanOperationRecord::Item> itemFromJson(const JsonRecord &object)
{
    CleanOperationRecord::Item item;
    TARNEL_READ_OR_FAIL(item.path, requiredString(object, QStringLiteral("path")));
    TARNEL_READ_OR_FAIL(item.displayName, requiredString(object, QStringLiteral("displayName")));
    TARNEL_READ_OR_FAIL(item.artefactType, requiredString(object, QStringLiteral("artefactType")));
    TARNEL_READ_OR_FAIL(item.outcome, requiredString(object, QStringLiteral("outcome")));
    TARNEL_READ_OR_FAIL(item.projectName, optionalString(object, QStringLiteral("projectName")));
    TARNEL_READ_OR_FAIL(item.repositoryName, optionalString(object, QStringLiteral("repositoryName")));
    TARNEL_READ_OR_FAIL(item.subprojectPath, optionalString(object, QStringLiteral("subprojectPath")));
    TARNEL_READ_OR_FAIL(item.detail, optionalString(object, QStringLiteral("detail")));
    TARNEL_READ_OR_FAIL(item.trashPath, optionalString(object, QStringLiteral("trashPath")));
    TARNEL_READ_OR_FAIL(item.sizeBytes, optionalInteger(object, QStringLiteral("sizeBytes")));
    return item;
}

Result<QStringList> stringList(const JsonRecord &object, const QString &key)
{
    QJsonArray array;
    TARNEL_READ_OR_FAIL(array, requiredArray(object, key));
    QStringList strings;
    strings.reserve(array.size());
    for (qsizetype index = 0; index < array.size(); ++index) {
        // The index goes in brackets after the key, so a third element that is not a string is
        // reported at [2]. One such element fails the whole list.
        if (!array.at(index).isString())
            return fail(jsontext::wrongType(
                object.where(key) + QLatin1Char('[') + QString::number(index) + QLatin1Char(']'), jsontext::aString));
        strings.append(array.at(index).toString());
    }
    return strings;
}

} // namespace

qint64 CleanOperationRecord::projectCount() const
{
    // A set, so items from projects A, A and B plus one without a project give 2.
    QSet<QString> names;
    for (const Item &item : items) {
        if (item.projectName)
            names.insert(*item.projectName);
    }
    return names.size();
}

// Compares the stored reason with the present wording of itemGone(). If that wording changes,
// records saved with the old one no longer match, and their sizes are counted in problemBytes()
// again. An item without a reason never matches.
bool CleanOperationRecord::Item::wasGoneBeforeClean() const
{
    // The reason is what the record keeps of why an item failed; this one is
    // given only when the item's path no longer led to it.
    return outcome == QLatin1String("failed") && detail == cleantext::itemGone();
}

bool CleanOperationRecord::Item::stayedForWantOfATrash() const
{
    // Builds the reason again from the error code for a move across file systems and compares the
    // text, so it depends on the same wording that was in use when the record was saved.
    return outcome == QLatin1String("failed") && detail == trashFailureReason(platform::trashError(EXDEV));
}

qint64 CleanOperationRecord::problemBytes() const
{
    qint64 sum = 0;
    for (const Item &item : items) {
        // A failed item of 300 bytes, a skipped one of 200, a failed one of 50 that was already
        // gone and a moved one of 1000 give 500. The sum saturates instead of overflowing.
        if (item.sizeBytes && !item.wasGoneBeforeClean()
            && (item.outcome == QLatin1String("skippedProtected") || item.outcome == QLatin1String("failed")))
            sum = saturatingAdd(sum, *item.sizeBytes);
    }
    return sum;
}

qint64 CleanOperationRecord::unmeasuredItemCount() const
{
    qint64 count = 0;
    for (const Item &item : items) {
        // Looks at items of every outcome, not just the problem ones. An item that is gone counts
        // even when the scan had measured it, and one that is both gone and unmeasured counts
        // once.
        if (!item.sizeBytes || item.wasGoneBeforeClean())
            ++count;
    }
    return count;
}

CleanOperationRecord::Item recordItem(const CleanItemResult &result)
{
    CleanOperationRecord::Item item;
    item.path = result.path;
    item.displayName = result.displayName;
    item.artefactType = rawValue(result.artefactType);
    item.projectName = result.projectName;
    item.repositoryName = result.repositoryName;
    item.subprojectPath = result.subprojectPath;
    item.sizeBytes = result.sizeBytes;
    item.outcome = rawValue(result.outcome.kind);
    // Each kind fills either trashPath or detail and leaves the other unset. There is no default
    // case, so that a compiler can warn when a kind is added and not handled here.
    switch (result.outcome.kind) {
    case CleanItemOutcome::Kind::movedToTrash:
        item.trashPath = result.outcome.trashPath;
        break;
    case CleanItemOutcome::Kind::removedViaCommand:
    case CleanItemOutcome::Kind::skippedProtected:
    case CleanItemOutcome::Kind::failed:
        item.detail = result.outcome.text;
        break;
    }
    return item;
}

CleanOperationRecord makeCleanRecord(const CleanItemResults &results, CleanOperationRecord::Source source,
                                     const QDateTime &timestamp, const QUuid &id)
{
    CleanOperationRecord record;
    record.id = id;
    record.timestamp = timestamp;
    record.source = source;
    record.items.reserve(results.size());
    for (const CleanItemResult &result : results)
        record.items.append(recordItem(result));
    // Totals are taken from the results, not from the items just built, and are stored beside
    // them. Decoding reads them back as they are and does not compare them with the items.
    record.movedCount = movedResults(results).size();
    record.removedCount = removedResults(results).size();
    record.skippedCount = skippedResults(results).size();
    record.failedCount = failedResults(results).size();
    record.movedBytes = movedBytes(results);
    record.removedBytes = removedBytes(results);
    record.errors = failureReasons(results);
    return record;
}

QByteArray encodeCleanRecord(const CleanOperationRecord &record)
{
    QJsonObject object;
    // Writes the current version whatever the record was read as: a record read as version 1 is
    // saved as 2.
    object.insert(QStringLiteral("schemaVersion"), CleanOperationRecord::currentSchemaVersion);
    object.insert(QStringLiteral("id"), uuidText(record.id));
    object.insert(QStringLiteral("timestamp"), isoDateText(record.timestamp));
    object.insert(QStringLiteral("source"), rawValue(record.source));
    QJsonArray items;
    for (const CleanOperationRecord::Item &item : record.items)
        items.append(toJson(item));
    object.insert(QStringLiteral("items"), items);
    object.insert(QStringLiteral("movedCount"), record.movedCount);
    object.insert(QStringLiteral("removedCount"), record.removedCount);
    object.insert(QStringLiteral("skippedCount"), record.skippedCount);
    object.insert(QStringLiteral("failedCount"), record.failedCount);
    object.insert(QStringLiteral("movedBytes"), record.movedBytes);
    object.insert(QStringLiteral("removedBytes"), record.removedBytes);
    object.insert(QStringLiteral("errors"), QJsonArray::fromStringList(record.errors));
    return prettyJson(object);
}

Result<CleanOperationRecord> decodeCleanRecord(const QByteArray &bytes)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return fail(recordtext::notValidJson(parseError.errorString()));
    // Valid JSON may still be an array at the top, which has no keys to read.
    if (!document.isObject())
        return fail(recordtext::notAnObject());
    const JsonRecord object(document.object());

    CleanOperationRecord record;
    std::optional<qint64> schema;
    TARNEL_READ_OR_FAIL(schema, optionalInteger(object, QStringLiteral("schemaVersion")));
    // A file without a version counts as 0 and is read like the older ones. With 2 as the current
    // version, 3 is refused here, before the other fields, so a newer file is reported as
    // unsupported and not as one with a wrong field.
    record.schemaVersion = schema.value_or(0);
    if (record.schemaVersion > CleanOperationRecord::currentSchemaVersion)
        return fail(recordtext::unsupportedSchema(record.schemaVersion, CleanOperationRecord::currentSchemaVersion));

    TARNEL_READ_OR_FAIL(record.id, requiredUuid(object, QStringLiteral("id")));
    TARNEL_READ_OR_FAIL(record.timestamp, requiredDate(object, QStringLiteral("timestamp")));
    std::optional<QString> source;
    TARNEL_READ_OR_FAIL(source, optionalString(object, QStringLiteral("source")));
    // The first read just tells whether the key is there. Without it the record keeps its default,
    // projectScan; with it the value has to be a known source.
    if (source) {
        TARNEL_READ_OR_FAIL(record.source,
                            requiredEnum<CleanOperationRecord::Source>(object, QStringLiteral("source")));
    }

    // The items come back in their stored order, each read by itemFromJson().
    TARNEL_READ_OR_FAIL(record.items,
                        readObjectList<CleanOperationRecord::Item>(object, QStringLiteral("items"), itemFromJson));
    TARNEL_READ_OR_FAIL(record.movedCount, requiredInteger(object, QStringLiteral("movedCount")));
    TARNEL_READ_OR_FAIL(record.removedCount, requiredInteger(object, QStringLiteral("removedCount")));
    TARNEL_READ_OR_FAIL(record.skippedCount, requiredInteger(object, QStringLiteral("skippedCount")));
    TARNEL_READ_OR_FAIL(record.failedCount, requiredInteger(object, QStringLiteral("failedCount")));
    TARNEL_READ_OR_FAIL(record.movedBytes, requiredInteger(object, QStringLiteral("movedBytes")));
    TARNEL_READ_OR_FAIL(record.removedBytes, requiredInteger(object, QStringLiteral("removedBytes")));
    TARNEL_READ_OR_FAIL(record.errors, stringList(object, QStringLiteral("errors")));
    return record;
}

QString cleanRecordFileName(const CleanOperationRecord &record)
{
    // The time stands before the id because the history pages through the files in name order. The
    // id keeps records of the same second apart.
    return QStringLiteral("clean-%1-%2.json").arg(fileNameTimestamp(record.timestamp), uuidText(record.id));
}

} // namespace tarnel
