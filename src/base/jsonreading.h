#pragma once

#include "base/enumtable.h"
#include "base/jsonwriting.h"
#include "base/result.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace tarnel {

// An object of a stored document together with its place in the document
// ("rules[2]"; empty for the top level), so that every error names a member
// by its whole path ("rules[2].kind"). Made from a bare object on purpose: a
// record read on its own starts at the top.
class JsonRecord {
public:
    JsonRecord(QJsonObject object, QString place = QString()) : m_object(std::move(object)), m_place(std::move(place))
    {
    }

    const QJsonObject &object() const { return m_object; }
    const QString &place() const { return m_place; }
    // The path of a member: "key" at the top, "place.key" below it.
    QString where(const QString &key) const;
    // Missing and null both read as absent.
    bool isAbsent(const QString &key) const { return tarnel::isAbsent(m_object, key); }
    QJsonValue value(const QString &key) const { return m_object.value(key); }

private:
    QJsonObject m_object;
    QString m_place;
};

// The texts of every reading error; `where` is a member's path.
namespace jsontext {
QString missing(const QString &where);
QString wrongType(const QString &where, const QString &expected);
QString invalidValue(const QString &where, const QString &value);
QString notAnObject(const QString &where); // the empty place is the document itself
// The parser's reason and the byte offset where it stopped.
QString notJson(const QString &reason, qint64 offset);

// What a value of the wrong type should have been, for wrongType.
inline constexpr QLatin1String aString("a string");
inline constexpr QLatin1String aBoolean("a boolean");
inline constexpr QLatin1String anInteger("an integer");
inline constexpr QLatin1String aNumber("a number");
inline constexpr QLatin1String anArray("an array");
inline constexpr QLatin1String aDate("an ISO 8601 date");
inline constexpr QLatin1String aFileUrl("a file URL");
} // namespace jsontext

// Strict readers for the members of stored records. A required member that is
// missing, null or of the wrong type fails; an optional member reads as absent
// when it is missing or null, and fails only when present with a wrong type.

Result<QString> requiredString(const JsonRecord &record, const QString &key);
Result<std::optional<QString>> optionalString(const JsonRecord &record, const QString &key);

Result<bool> requiredBool(const JsonRecord &record, const QString &key);
Result<std::optional<bool>> optionalBool(const JsonRecord &record, const QString &key);

Result<qint64> requiredInteger(const JsonRecord &record, const QString &key);
Result<std::optional<qint64>> optionalInteger(const JsonRecord &record, const QString &key);

// Any finite number (JSON text cannot spell another).
Result<double> requiredNumber(const JsonRecord &record, const QString &key);
Result<std::optional<double>> optionalNumber(const JsonRecord &record, const QString &key);

Result<JsonRecord> requiredObject(const JsonRecord &record, const QString &key);
Result<QJsonArray> requiredArray(const JsonRecord &record, const QString &key);
// Absent reads as an empty list.
Result<QJsonArray> optionalArray(const JsonRecord &record, const QString &key);

// The text form of uuidtext.h; other UUID spellings are refused.
Result<QUuid> requiredUuid(const JsonRecord &record, const QString &key);
Result<std::optional<QUuid>> optionalUuid(const JsonRecord &record, const QString &key);

// Dates in ISO 8601 (the form of every file that holds model records).
Result<QDateTime> requiredDate(const JsonRecord &record, const QString &key);
Result<std::optional<QDateTime>> optionalDate(const JsonRecord &record, const QString &key);

// Paths are held as plain absolute path text and stored as absolute URL text:
// a path on disk as a percent-encoded "file" URL; the pseudo location of a
// Docker object ("docker://local/...") as it stands.
QString pathToUrlText(const QString &path);
std::optional<QString> pathFromUrlText(const QString &text);
Result<QString> requiredPath(const JsonRecord &record, const QString &key);
Result<std::optional<QString>> optionalPath(const JsonRecord &record, const QString &key);

// An enumeration member holding a raw value of E's table.
template <TabledEnum E>
Result<E> requiredEnum(const JsonRecord &record, const QString &key)
{
    const Result<QString> text = requiredString(record, key);
    if (!text)
        return fail(text.error());
    if (const std::optional<E> value = enumFromRawValue<E>(*text))
        return *value;
    return fail(jsontext::invalidValue(record.where(key), *text));
}

template <TabledEnum E>
Result<std::optional<E>> optionalEnum(const JsonRecord &record, const QString &key)
{
    if (record.isAbsent(key))
        return std::optional<E>();
    const Result<E> value = requiredEnum<E>(record, key);
    if (!value)
        return fail(value.error());
    return std::optional<E>(*value);
}

enum class ListPresence { required, optional };

// The array member `key` read element by element with `readElement`, each
// element an object placed at "key[i]"; the first failure is the result. An
// optional list that is absent reads as empty.
template <typename T, typename ReadElement>
Result<QList<T>> readObjectList(const JsonRecord &record, const QString &key, ReadElement readElement,
                                ListPresence presence = ListPresence::required)
{
    const Result<QJsonArray> array = presence == ListPresence::required ? requiredArray(record, key)
                                                                        : optionalArray(record, key);
    if (!array)
        return fail(array.error());
    QList<T> list;
    list.reserve(array->size());
    const QString listPlace = record.where(key);
    for (qsizetype i = 0; i < array->size(); ++i) {
        const QString place = listPlace + QLatin1Char('[') + QString::number(i) + QLatin1Char(']');
        const QJsonValue element = array->at(i);
        if (!element.isObject())
            return fail(jsontext::notAnObject(place));
        Result<T> value = readElement(JsonRecord(element.toObject(), place));
        if (!value)
            return fail(value.error());
        list.append(std::move(*value));
    }
    return list;
}

} // namespace tarnel

// Assigns the value of a Result to `target`, or returns its error from the
// enclosing function (which returns some Result<T>).
#define TARNEL_READ_OR_FAIL(target, expression)                                                                        \
    if (auto tarnelRead = (expression); !tarnelRead)                                                                   \
        return ::tarnel::fail(tarnelRead.error());                                                                     \
    else                                                                                                               \
        target = std::move(*tarnelRead)
