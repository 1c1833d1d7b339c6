/*
 * Turns the members of a JSON object into typed results, strictly: a member of the wrong type is
 * an error rather than a default. Most readers hand readMember a check function that tries one
 * conversion, and the required forms then unwrap its optional through requiredOf. Objects and
 * UUIDs take their own routes, since they build a nested record or report a second kind of error.
 * Errors get their wording from jsontext and the member's whole path from the record. The path
 * functions translate between plain path text and the stored URL text.
 */
#include "base/jsonreading.h"

#include "base/datetext.h"
#include "base/jsonwriting.h"
#include "base/uuidtext.h"

#include <QStringDecoder>
#include <QUrl>

#include <cmath>

namespace tarnel {

QString JsonRecord::where(const QString &key) const
{
    return m_place.isEmpty() ? key : m_place + QLatin1Char('.') + key;
}

namespace jsontext {

QString missing(const QString &where)
{
    return QStringLiteral("The required value \u201C%1\u201D is missing.").arg(where);
}

QString wrongType(const QString &where, const QString &expected)
{
    return QStringLiteral("The value \u201C%1\u201D is not %2.").arg(where, expected);
}

// The value comes first in the sentence, so the arguments are passed in the opposite order to the
// parameters. The two-argument arg() fills both markers in one pass, so a "%2" inside a stored
// value stays as it is; chained calls would replace it.
QString invalidValue(const QString &where, const QString &value)
{
    return QStringLiteral("The value \u201C%1\u201D of \u201C%2\u201D is not valid.").arg(value, where);
}

QString notAnObject(const QString &where)
{
    if (where.isEmpty())
        return QStringLiteral("The data is not a JSON object.");
    return wrongType(where, QStringLiteral("a JSON object"));
}

// The offset is made a string first so that both markers can be filled by one arg() call.
QString notJson(const QString &reason, qint64 offset)
{
    return QStringLiteral("The data is not valid JSON (%1 at byte %2).").arg(reason, QString::number(offset));
}

} // namespace jsontext

namespace {

// The member's value when present, nothing when absent, or the error of a
// required member that is absent.
template <typename Check>
auto readMember(const JsonRecord &record, const QString &key, bool required, QLatin1String expected, Check check)
    -> Result<std::optional<typename decltype(check(QJsonValue()))::value_type>>
{
    using T = typename decltype(check(QJsonValue()))::value_type;
    // Null counts as absent here, so an optional member may be null, while a required one that is
    // null is reported as missing and not as a wrong type.
    if (record.isAbsent(key)) {
        if (required)
            return fail(jsontext::missing(record.where(key)));
        return std::optional<T>();
    }
    // An empty result from the check means the value does not convert. It becomes an error at
    // once, so an empty optional in a successful result can only mean an absent member.
    std::optional<T> value = check(record.value(key));
    if (!value)
        return fail(jsontext::wrongType(record.where(key), expected));
    return value;
}

// Expects a read that cannot succeed with an empty optional, because the second dereference is
// unchecked. Callers ensure this by passing required = true to readMember or by testing for
// absence first.
template <typename T>
Result<T> requiredOf(Result<std::optional<T>> read)
{
    if (!read)
        return fail(read.error());
    return std::move(**read);
}

std::optional<QString> stringOf(const QJsonValue &value)
{
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

std::optional<bool> boolOf(const QJsonValue &value)
{
    return value.isBool() ? std::optional<bool>(value.toBool()) : std::nullopt;
}

std::optional<QJsonArray> arrayOf(const QJsonValue &value)
{
    return value.isArray() ? std::optional<QJsonArray>(value.toArray()) : std::nullopt;
}

// Text that does not parse as a date gives the same error as a number would: "is not an ISO 8601
// date".
std::optional<QDateTime> dateOf(const QJsonValue &value)
{
    return value.isString() ? parseIsoDate(value.toString()) : std::nullopt;
}

std::optional<QString> pathOf(const QJsonValue &value)
{
    return value.isString() ? pathFromUrlText(value.toString()) : std::nullopt;
}

std::optional<double> finiteNumberOf(const QJsonValue &value)
{
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        return std::nullopt;
    return value.toDouble();
}

} // namespace

Result<QString> requiredString(const JsonRecord &record, const QString &key)
{
    return requiredOf(readMember(record, key, true, jsontext::aString, stringOf));
}

Result<std::optional<QString>> optionalString(const JsonRecord &record, const QString &key)
{
    return readMember(record, key, false, jsontext::aString, stringOf);
}

Result<bool> requiredBool(const JsonRecord &record, const QString &key)
{
    return requiredOf(readMember(record, key, true, jsontext::aBoolean, boolOf));
}

Result<std::optional<bool>> optionalBool(const JsonRecord &record, const QString &key)
{
    return readMember(record, key, false, jsontext::aBoolean, boolOf);
}

Result<qint64> requiredInteger(const JsonRecord &record, const QString &key)
{
    return requiredOf(readMember(record, key, true, jsontext::anInteger, exactInteger));
}

Result<std::optional<qint64>> optionalInteger(const JsonRecord &record, const QString &key)
{
    return readMember(record, key, false, jsontext::anInteger, exactInteger);
}

Result<double> requiredNumber(const JsonRecord &record, const QString &key)
{
    return requiredOf(readMember(record, key, true, jsontext::aNumber, finiteNumberOf));
}

Result<std::optional<double>> optionalNumber(const JsonRecord &record, const QString &key)
{
    return readMember(record, key, false, jsontext::aNumber, finiteNumberOf);
}

// The returned record carries its own whole path, so an error in a member "b" of object "a" names
// "a.b".
Result<JsonRecord> requiredObject(const JsonRecord &record, const QString &key)
{
    if (record.isAbsent(key))
        return fail(jsontext::missing(record.where(key)));
    const QJsonValue value = record.value(key);
    if (!value.isObject())
        return fail(jsontext::notAnObject(record.where(key)));
    return JsonRecord(value.toObject(), record.where(key));
}

Result<QJsonArray> requiredArray(const JsonRecord &record, const QString &key)
{
    return requiredOf(readMember(record, key, true, jsontext::anArray, arrayOf));
}

Result<QJsonArray> optionalArray(const JsonRecord &record, const QString &key)
{
    Result<std::optional<QJsonArray>> array = readMember(record, key, false, jsontext::anArray, arrayOf);
    if (!array)
        return fail(array.error());
    return array->value_or(QJsonArray());
}

// Fails in two ways: a value that is not a string is a wrong type, while a string that is not in
// the accepted UUID form is an invalid value, quoted in the error.
Result<std::optional<QUuid>> optionalUuid(const JsonRecord &record, const QString &key)
{
    const Result<std::optional<QString>> text = optionalString(record, key);
    if (!text)
        return fail(text.error());
    if (!*text)
        return std::optional<QUuid>();
    const std::optional<QUuid> uuid = parseUuidText(**text);
    if (!uuid)
        return fail(jsontext::invalidValue(record.where(key), **text));
    return uuid;
}

Result<QUuid> requiredUuid(const JsonRecord &record, const QString &key)
{
    // optionalUuid succeeds with an empty optional for an absent member, which requiredOf would
    // dereference, so absence has to be ruled out before the call.
    if (record.isAbsent(key))
        return fail(jsontext::missing(record.where(key)));
    return requiredOf(optionalUuid(record, key));
}

Result<QDateTime> requiredDate(const JsonRecord &record, const QString &key)
{
    return requiredOf(readMember(record, key, true, jsontext::aDate, dateOf));
}

Result<std::optional<QDateTime>> optionalDate(const JsonRecord &record, const QString &key)
{
    return readMember(record, key, false, jsontext::aDate, dateOf);
}

QString pathToUrlText(const QString &path)
{
    if (!path.startsWith(QLatin1Char('/')))
        return path;
    // Encoded by hand: QUrl takes a path that starts with "//" for a host
    // and a share, which the reader refuses.
    return QLatin1String("file://") + QString::fromLatin1(path.toUtf8().toPercentEncoding("/"));
}

std::optional<QString> pathFromUrlText(const QString &text)
{
    // A NUL ends a path in every C call: "/tmp/a%00b" would act on /tmp/a.
    if (text.contains(QChar(0)))
        return std::nullopt;
    // Strict mode refuses malformed text, where the default tolerant mode would repair it and so
    // might name another file.
    const QUrl url(text, QUrl::StrictMode);
    // Our writer percent-encodes "?" and "#", so a query or fragment means the
    // text is not a location we stored; dropping it would name another file.
    if (!url.isValid() || url.hasQuery() || url.hasFragment())
        return std::nullopt;
    if (url.scheme() == QLatin1String("file")) {
        // Any other host would make this a network share, which no scan produces.
        if (!url.host().isEmpty() && url.host() != QLatin1String("localhost"))
            return std::nullopt;
        // The path is taken still encoded so that the escapes are decoded exactly once, and to
        // bytes: "%2520" gives "%20", not a space, and "%FF" reaches the UTF-8 check below intact.
        const QByteArray bytes = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
        // An escaped NUL appears only after decoding, so the test on the raw text above cannot
        // catch it.
        if (bytes.contains('\0'))
            return std::nullopt;
        // Escapes that are not UTF-8 name a file whose name no path of ours
        // can hold; decoding them would name another file.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        // The decoder works when its result is converted to a QString, so the variable needs that
        // type, and hasError() means something only after this line.
        const QString path = decoder(bytes);
        if (decoder.hasError() || !path.startsWith(QLatin1Char('/')))
            return std::nullopt;
        return path;
    }
    // Returned as it stands, escapes included, which matches how pathToUrlText stores it.
    if (url.scheme() == QLatin1String("docker") && url.host() == QLatin1String("local"))
        return text;
    // Bare path text such as "/tmp/a" has no scheme and ends here too.
    return std::nullopt;
}

Result<QString> requiredPath(const JsonRecord &record, const QString &key)
{
    return requiredOf(readMember(record, key, true, jsontext::aFileUrl, pathOf));
}

Result<std::optional<QString>> optionalPath(const JsonRecord &record, const QString &key)
{
    return readMember(record, key, false, jsontext::aFileUrl, pathOf);
}

} // namespace tarnel
