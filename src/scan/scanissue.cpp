#include "scan/scanissue.h"

#include "model/jsonreading.h"
#include "model/uuidtext.h"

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

Result<ScanIssue> scanIssueFromJson(const QJsonObject &object)
{
    ScanIssue issue;
    TARNEL_READ_OR_FAIL(issue.id, requiredUuid(object, QStringLiteral("id")));
    QString path;
    TARNEL_READ_OR_FAIL(path, requiredString(object, QStringLiteral("path")));
    const std::optional<QString> parsedPath = scanIssuePathFromText(path);
    if (!parsedPath)
        return fail(QStringLiteral("The member \u201Cpath\u201D is not a file URL."));
    issue.path = *parsedPath;
    QString kind;
    TARNEL_READ_OR_FAIL(kind, requiredString(object, QStringLiteral("kind")));
    const std::optional<ScanIssue::Kind> parsedKind = enumFromRawValue<ScanIssue::Kind>(kind);
    if (!parsedKind)
        return fail(QStringLiteral("The member \u201Ckind\u201D is not a kind of scan issue."));
    issue.kind = *parsedKind;
    TARNEL_READ_OR_FAIL(issue.message, requiredString(object, QStringLiteral("message")));
    return issue;
}

} // namespace tarnel
