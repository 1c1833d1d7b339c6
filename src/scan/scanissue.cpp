#include "scan/scanissue.h"

#include "base/jsonreading.h"
#include "base/uuidtext.h"

namespace tarnel {

std::optional<QString> scanIssuePathFromText(const QString &text)
{
    if (std::optional<QString> path = pathFromUrlText(text))
        return path;
    if (text.isEmpty() || text.contains(QLatin1Char('/')) || text.contains(QLatin1Char(':')))
        return std::nullopt;
    return text;
}

QJsonObject toJson(const ScanIssue &issue)
{
    QJsonObject object;
    object.insert(QStringLiteral("id"), uuidText(issue.id));
    object.insert(QStringLiteral("path"), pathToUrlText(issue.path));
    object.insert(QStringLiteral("kind"), rawValue(issue.kind));
    object.insert(QStringLiteral("message"), issue.message);
    return object;
}

Result<ScanIssue> scanIssueFromJson(const JsonRecord &object)
{
    ScanIssue issue;
    TARNEL_READ_OR_FAIL(issue.id, requiredUuid(object, QStringLiteral("id")));
    QString path;
    TARNEL_READ_OR_FAIL(path, requiredString(object, QStringLiteral("path")));
    const std::optional<QString> parsedPath = scanIssuePathFromText(path);
    if (!parsedPath)
        return fail(jsontext::wrongType(object.where(QStringLiteral("path")), QStringLiteral("a file URL")));
    issue.path = *parsedPath;
    TARNEL_READ_OR_FAIL(issue.kind, requiredEnum<ScanIssue::Kind>(object, QStringLiteral("kind")));
    TARNEL_READ_OR_FAIL(issue.message, requiredString(object, QStringLiteral("message")));
    return issue;
}

} // namespace tarnel
