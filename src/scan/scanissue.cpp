#include "scan/scanissue.h"

#include "model/jsonreading.h"
#include "model/uuidtext.h"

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
    object.insert(QStringLiteral("path"), pathToUrlText(issue.path));
    object.insert(QStringLiteral("kind"), scanIssueKindRawValue(issue.kind));
    object.insert(QStringLiteral("message"), issue.message);
    return object;
}

Result<ScanIssue> scanIssueFromJson(const QJsonObject &object)
{
    ScanIssue issue;
    TARNEL_READ_OR_FAIL(issue.id, requiredUuid(object, QStringLiteral("id")));
    TARNEL_READ_OR_FAIL(issue.path, requiredPath(object, QStringLiteral("path")));
    QString kind;
    TARNEL_READ_OR_FAIL(kind, requiredString(object, QStringLiteral("kind")));
    const std::optional<ScanIssue::Kind> parsedKind = scanIssueKindFromRawValue(kind);
    if (!parsedKind)
        return fail(QStringLiteral("The member \u201Ckind\u201D is not a kind of scan issue."));
    issue.kind = *parsedKind;
    TARNEL_READ_OR_FAIL(issue.message, requiredString(object, QStringLiteral("message")));
    return issue;
}

} // namespace tarnel
