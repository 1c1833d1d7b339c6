/*
 * Serializes JSON objects to bytes, escaping slashes in the finished text on request, and reads
 * JSON numbers as exact qint64 values. A number held as an integer is returned directly, while one
 * held as a double must first pass the finite, whole and range tests.
 */
#include "base/jsonwriting.h"

#include <QJsonDocument>

#include <cmath>

namespace tarnel {

namespace {
QByteArray withSlashes(QByteArray bytes, SlashEscaping slashes)
{
    if (slashes == SlashEscaping::escape)
        bytes.replace("/", "\\/");
    return bytes;
}
} // namespace

QByteArray prettyJson(const QJsonObject &object, SlashEscaping slashes)
{
    return withSlashes(QJsonDocument(object).toJson(QJsonDocument::Indented), slashes);
}

QByteArray compactJson(const QJsonObject &object, SlashEscaping slashes)
{
    return withSlashes(QJsonDocument(object).toJson(QJsonDocument::Compact), slashes);
}

std::optional<qint64> exactInteger(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    // The variant type shows whether the number is held as an integer. Going through double would
    // round above 2^53: 9007199254740993 would come back as 9007199254740992.
    const QVariant variant = value.toVariant();
    if (variant.typeId() == QMetaType::LongLong || variant.typeId() == QMetaType::Int)
        return variant.toLongLong();
    return exactIntegerOfDouble(value.toDouble());
}

std::optional<qint64> exactIntegerOfDouble(double number)
{
    if (!std::isfinite(number) || number != std::trunc(number))
        return std::nullopt;
    // 2^63 is exactly representable; everything below it converts safely.
    if (number >= 9223372036854775808.0 || number < -9223372036854775808.0)
        return std::nullopt;
    return static_cast<qint64>(number);
}

} // namespace tarnel
