/*
 * Reads single members out of JSON objects into typed values, and turns file URLs into paths and
 * back. The basic readers first settle absence, then check the JSON type; those for UUIDs, dates
 * and paths build on requiredString and parse its text. Failures come back as a Result carrying a
 * message that names the key, and callers pass it on unchanged. pathToUrlText and pathFromUrlText
 * are a pair: what the first writes for an absolute path, the second has to read back as the same
 * path.
 */
#include "model/jsonreading.h"

#include "model/datetext.h"
#include "model/jsonwriting.h"
#include "model/uuidtext.h"

#include <QStringDecoder>
#include <QUrl>

namespace tarnel {

namespace {

QString missing(const QString &key)
{
    return QStringLiteral("The member \u201C%1\u201D is missing.").arg(key);
}

QString wrongType(const QString &key, const char *expected)
{
    // Both arguments go in with one call, so a key that itself contains "%2" is not filled in a
    // second time.
    return QStringLiteral("The member \u201C%1\u201D is not %2.").arg(key, QLatin1String(expected));
}

} // namespace

Result<QString> requiredString(const QJsonObject &object, const QString &key)
{
    if (isAbsent(object, key))
        return fail(missing(key));
    const QJsonValue value = object.value(key);
    if (!value.isString())
        return fail(wrongType(key, "a text"));
    return value.toString();
}

Result<std::optional<QString>> optionalString(const QJsonObject &object, const QString &key)
{
    // Three outcomes stay apart: an absent member succeeds with an empty optional, a text succeeds
    // with its value, even an empty one, and any other type fails.
    if (isAbsent(object, key))
        return std::optional<QString>();
    const QJsonValue value = object.value(key);
    if (!value.isString())
        return fail(wrongType(key, "a text"));
    return std::optional<QString>(value.toString());
}

Result<bool> requiredBool(const QJsonObject &object, const QString &key)
{
    if (isAbsent(object, key))
        return fail(missing(key));
    const QJsonValue value = object.value(key);
    if (!value.isBool())
        return fail(wrongType(key, "true or false"));
    return value.toBool();
}

Result<qint64> requiredInteger(const QJsonObject &object, const QString &key)
{
    if (isAbsent(object, key))
        return fail(missing(key));
    const std::optional<qint64> number = exactInteger(object.value(key));
    if (!number)
        return fail(wrongType(key, "a whole number"));
    return *number;
}

Result<std::optional<qint64>> optionalInteger(const QJsonObject &object, const QString &key)
{
    // Absence must be settled before exactInteger, whose empty result below means a refused value.
    // Without this test a missing member would be reported as a wrong type.
    if (isAbsent(object, key))
        return std::optional<qint64>();
    const std::optional<qint64> number = exactInteger(object.value(key));
    if (!number)
        return fail(wrongType(key, "a whole number"));
    return number;
}

Result<QJsonObject> requiredObject(const QJsonObject &object, const QString &key)
{
    if (isAbsent(object, key))
        return fail(missing(key));
    const QJsonValue value = object.value(key);
    if (!value.isObject())
        return fail(wrongType(key, "an object"));
    return value.toObject();
}

Result<QJsonArray> requiredArray(const QJsonObject &object, const QString &key)
{
    if (isAbsent(object, key))
        return fail(missing(key));
    const QJsonValue value = object.value(key);
    if (!value.isArray())
        return fail(wrongType(key, "a list"));
    return value.toArray();
}

Result<QUuid> requiredUuid(const QJsonObject &object, const QString &key)
{
    const Result<QString> text = requiredString(object, key);
    if (!text)
        return fail(text.error());
    const std::optional<QUuid> uuid = parseUuidText(*text);
    // The message tells the stage: a number under this key is "not a text", while a text that does
    // not parse is "not a UUID".
    if (!uuid)
        return fail(wrongType(key, "a UUID"));
    return *uuid;
}

Result<QDateTime> requiredDate(const QJsonObject &object, const QString &key)
{
    const Result<QString> text = requiredString(object, key);
    if (!text)
        return fail(text.error());
    const std::optional<QDateTime> date = parseIsoDate(*text);
    if (!date)
        return fail(wrongType(key, "an ISO 8601 date"));
    return *date;
}

Result<std::optional<QDateTime>> optionalDate(const QJsonObject &object, const QString &key)
{
    // requiredDate would report an absent member as an error, so absence is handled before it is
    // called.
    if (isAbsent(object, key))
        return std::optional<QDateTime>();
    const Result<QDateTime> date = requiredDate(object, key);
    if (!date)
        return fail(date.error());
    return std::optional<QDateTime>(*date);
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
    const QUrl url(text, QUrl::StrictMode);
    // Our writer percent-encodes "?" and "#", so a query or fragment means the
    // text is not a location we stored; dropping it would name another file.
    if (!url.isValid() || url.hasQuery() || url.hasFragment())
        return std::nullopt;
    if (url.scheme() == QLatin1String("file")) {
        // Any other host would make this a network share, which no scan produces.
        if (!url.host().isEmpty() && url.host() != QLatin1String("localhost"))
            return std::nullopt;
        // The path is taken still encoded and decoded to raw bytes here, so that the checks below
        // see exactly what the escapes stand for.
        const QByteArray bytes = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
        // The test at the top finds a literal NUL; one written as "%00" shows up only after
        // decoding.
        if (bytes.contains('\0'))
            return std::nullopt;
        // Escapes that are not UTF-8 name a file whose name no path of ours
        // can hold; decoding them would name another file.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        // Assigning to a QString is what runs the decoder, so hasError() has to be asked
        // afterwards.
        const QString path = decoder(bytes);
        if (decoder.hasError() || !path.startsWith(QLatin1Char('/')))
            return std::nullopt;
        return path;
    }
    // Returned as the original text with its escapes untouched, matching how pathToUrlText stores
    // it. A bare path has no scheme and ends in the refusal below.
    if (url.scheme() == QLatin1String("docker") && url.host() == QLatin1String("local"))
        return text;
    return std::nullopt;
}

Result<QString> requiredPath(const QJsonObject &object, const QString &key)
{
    const Result<QString> text = requiredString(object, key);
    if (!text)
        return fail(text.error());
    const std::optional<QString> path = pathFromUrlText(*text);
    if (!path)
        return fail(wrongType(key, "a file URL"));
    return *path;
}

Result<std::optional<QString>> optionalPath(const QJsonObject &object, const QString &key)
{
    if (isAbsent(object, key))
        return std::optional<QString>();
    const Result<QString> path = requiredPath(object, key);
    if (!path)
        return fail(path.error());
    return std::optional<QString>(*path);
}

} // namespace tarnel
