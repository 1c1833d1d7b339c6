#pragma once

#include "model/enumerations.h"
#include "model/jsonwriting.h"
#include "model/result.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <optional>

namespace tarnel {

// Strict readers for the members of stored records. A required member that is
// missing, null or of the wrong type fails; an optional member reads as absent
// when it is missing or null, and fails only when present with a wrong type.
// Error texts name the key, so a corrupt file can be told apart in the log.

Result<QString> requiredString(const QJsonObject &object, const QString &key);
Result<std::optional<QString>> optionalString(const QJsonObject &object, const QString &key);

Result<bool> requiredBool(const QJsonObject &object, const QString &key);

Result<qint64> requiredInteger(const QJsonObject &object, const QString &key);
Result<std::optional<qint64>> optionalInteger(const QJsonObject &object, const QString &key);

Result<QJsonObject> requiredObject(const QJsonObject &object, const QString &key);
Result<QJsonArray> requiredArray(const QJsonObject &object, const QString &key);

Result<QUuid> requiredUuid(const QJsonObject &object, const QString &key);

// Dates in ISO 8601 (the form of every file that holds model records).
Result<QDateTime> requiredDate(const QJsonObject &object, const QString &key);
Result<std::optional<QDateTime>> optionalDate(const QJsonObject &object, const QString &key);

// Paths are held as plain absolute path text and stored as absolute URL text:
// a path on disk as a percent-encoded "file" URL; the pseudo location of a
// Docker object ("docker://local/...") as it stands.
QString pathToUrlText(const QString &path);
std::optional<QString> pathFromUrlText(const QString &text);
Result<QString> requiredPath(const QJsonObject &object, const QString &key);
Result<std::optional<QString>> optionalPath(const QJsonObject &object, const QString &key);

// An enumeration member, read by `enumFromJson<E>`: missing, null or not a
// raw value fails.
template <typename E>
Result<E> requiredEnum(const QJsonObject &object, const QString &key)
{
    if (isAbsent(object, key))
        return fail(QStringLiteral("The member \u201C%1\u201D is missing.").arg(key));
    Result<E> value = enumFromJson<E>(object.value(key));
    if (!value)
        return fail(QStringLiteral("The member \u201C%1\u201D: %2").arg(key, value.error()));
    return value;
}

} // namespace tarnel

// Assigns the value of a Result to `target`, or returns its error from the
// enclosing function (which returns some Result<T>).
#define TARNEL_READ_OR_FAIL(target, expression)     \
    if (auto tarnelRead = (expression); !tarnelRead) \
        return ::tarnel::fail(tarnelRead.error());   \
    else                                             \
        target = std::move(*tarnelRead)
