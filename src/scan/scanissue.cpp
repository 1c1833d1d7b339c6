#include "scan/scanissue.h"

#include "model/uuidtext.h"

#include <QUrl>

namespace tarnel {

namespace {

struct KindRow {
    ScanIssue::Kind kind;
    const char *raw;
};

constexpr KindRow kindTable[] = {
    {ScanIssue::Kind::bookmarkAccess, "bookmarkAccess"},
    {ScanIssue::Kind::unreadableRoot, "unreadableRoot"},
    {ScanIssue::Kind::unreadableDirectory, "unreadableDirectory"},
};

} // namespace

QString scanIssueKindRawValue(ScanIssue::Kind kind)
{
    for (const KindRow &row : kindTable) {
        if (row.kind == kind)
            return QString::fromLatin1(row.raw);
    }
    return {};
}

std::optional<ScanIssue::Kind> scanIssueKindFromRawValue(const QString &text)
{
    for (const KindRow &row : kindTable) {
        if (text == QLatin1String(row.raw))
            return row.kind;
    }
    return std::nullopt;
}

QJsonObject toJson(const ScanIssue &issue)
{
    QJsonObject object;
    object.insert(QStringLiteral("id"), uuidText(issue.id));
    object.insert(QStringLiteral("path"), QString::fromUtf8(QUrl::fromLocalFile(issue.path).toEncoded()));
    object.insert(QStringLiteral("kind"), scanIssueKindRawValue(issue.kind));
    object.insert(QStringLiteral("message"), issue.message);
    return object;
}

Result<ScanIssue> scanIssueFromJson(const QJsonObject &object)
{
    const QJsonValue id = object.value(QStringLiteral("id"));
    const QJsonValue path = object.value(QStringLiteral("path"));
    const QJsonValue kind = object.value(QStringLiteral("kind"));
    const QJsonValue message = object.value(QStringLiteral("message"));
    if (!id.isString() || !path.isString() || !kind.isString() || !message.isString())
        return fail(QStringLiteral("A scan issue is missing its id, path, kind or message."));

    ScanIssue issue;
    const std::optional<QUuid> uuid = parseUuidText(id.toString());
    if (!uuid)
        return fail(QStringLiteral("A scan issue has an id that is not a UUID."));
    issue.id = *uuid;

    const QUrl url(path.toString(), QUrl::StrictMode);
    if (!url.isValid() || !url.isLocalFile())
        return fail(QStringLiteral("A scan issue has a path that is not a file URL."));
    issue.path = url.toLocalFile();

    const std::optional<ScanIssue::Kind> parsedKind = scanIssueKindFromRawValue(kind.toString());
    if (!parsedKind)
        return fail(QStringLiteral("A scan issue has an unknown kind."));
    issue.kind = *parsedKind;
    issue.message = message.toString();
    return issue;
}

} // namespace tarnel
