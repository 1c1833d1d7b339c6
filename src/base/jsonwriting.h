#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

#include <optional>

namespace tarnel {

enum class SlashEscaping { keep, escape };

// Objects are always written with their keys in ascending order (QJsonObject
// keeps them sorted). Escaping turns every "/" into "\/"; a slash can only
// occur inside a string in JSON text, so a byte replacement is exact.
QByteArray prettyJson(const QJsonObject &object, SlashEscaping slashes = SlashEscaping::keep);
QByteArray compactJson(const QJsonObject &object, SlashEscaping slashes = SlashEscaping::keep);

// Optional members are left out when absent, never written as null.
template <typename T, typename Convert>
void insertOptional(QJsonObject &object, const QString &key, const std::optional<T> &value, Convert convert)
{
    if (value)
        object.insert(key, convert(*value));
}

// A JSON number that is an exact integer in the qint64 range, else nothing.
// Large integers are kept exactly by QJsonDocument; doubles are checked
// before conversion because an out-of-range cast is undefined.
std::optional<qint64> exactInteger(const QJsonValue &value);
// The same test of a number read as a double, for readers of other parsers.
std::optional<qint64> exactIntegerOfDouble(double number);

// True when the member is missing or null, which both read as "absent".
inline bool isAbsent(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    return value.isUndefined() || value.isNull();
}

} // namespace tarnel
