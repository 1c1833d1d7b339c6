/*
 * Reads typed members out of a JSON object and remembers the first problem instead of stopping at
 * it. A typed read asks present for the member and then checks its type; a mismatch is recorded
 * with the member's place and a fallback is returned. Readers made by element share the error slot
 * with their parent, so a failure in a nested object also cuts off the parent's later reads and
 * shows in its error().
 */
#include "config/payloadreader.h"

#include "config/persistence.h"
#include "model/jsonwriting.h"

namespace tarnel {

PayloadReader::PayloadReader(QJsonObject object)
    : PayloadReader(std::move(object), QString(), std::make_shared<std::optional<QString>>())
{
}

PayloadReader::PayloadReader(QJsonObject object, QString context, std::shared_ptr<std::optional<QString>> error)
    : m_object(std::move(object)), m_context(std::move(context)), m_error(std::move(error))
{
}

QString PayloadReader::where(const QString &key) const
{
    return m_context.isEmpty() ? key : m_context + QLatin1Char('.') + key;
}

void PayloadReader::fail(const QString &message)
{
    if (!m_error->has_value())
        *m_error = message;
}

std::optional<QJsonValue> PayloadReader::present(const QString &key) const
{
    // A recorded failure looks like an absent member here, which is how the optional reads fall
    // back without testing for it themselves.
    if (failed() || isAbsent(m_object, key))
        return std::nullopt;
    return m_object.value(key);
}

bool PayloadReader::optionalBool(const QString &key, bool fallback)
{
    const std::optional<QJsonValue> value = present(key);
    if (!value)
        return fallback;
    if (!value->isBool()) {
        fail(persistencetext::wrongType(where(key), QStringLiteral("a boolean")));
        return fallback;
    }
    return value->toBool();
}

qint64 PayloadReader::optionalInteger(const QString &key, qint64 fallback)
{
    const std::optional<QJsonValue> value = present(key);
    if (!value)
        return fallback;
    const std::optional<qint64> number = exactInteger(*value);
    if (!number) {
        fail(persistencetext::wrongType(where(key), QStringLiteral("an integer")));
        return fallback;
    }
    return *number;
}

std::optional<QString> PayloadReader::optionalString(const QString &key)
{
    const std::optional<QJsonValue> value = present(key);
    if (!value)
        return std::nullopt;
    if (!value->isString()) {
        fail(persistencetext::wrongType(where(key), QStringLiteral("a string")));
        return std::nullopt;
    }
    return value->toString();
}

QJsonArray PayloadReader::optionalArray(const QString &key)
{
    const std::optional<QJsonValue> value = present(key);
    if (!value)
        return {};
    if (!value->isArray()) {
        fail(persistencetext::wrongType(where(key), QStringLiteral("an array")));
        return {};
    }
    return value->toArray();
}

QString PayloadReader::requiredString(const QString &key)
{
    if (failed())
        return {};
    if (isAbsent(m_object, key)) {
        fail(persistencetext::missingValue(where(key)));
        return {};
    }
    // A wrong type is recorded by optionalString, so the empty string returned here can stand for
    // a failure; failed() or error() tells.
    return optionalString(key).value_or(QString());
}

PayloadReader PayloadReader::element(const QString &key, const QJsonArray &array, qsizetype index)
{
    const QString place = where(key) + QLatin1Char('[') + QString::number(index) + QLatin1Char(']');
    const QJsonValue value = array.at(index);
    if (!failed() && !value.isObject())
        fail(persistencetext::notAnObject(place));
    // toObject gives an empty object for any other type, so a reader comes back even then, and the
    // error recorded above makes its reads return fallbacks. An index outside the array ends the
    // same way, since at() gives an undefined value.
    return PayloadReader(value.toObject(), place, m_error);
}

void PayloadReader::failInvalidValue(const QString &key, const QString &value)
{
    fail(persistencetext::invalidValue(where(key), value));
}

void PayloadReader::failWrongType(const QString &key, const QString &expected)
{
    fail(persistencetext::wrongType(where(key), expected));
}

} // namespace tarnel
