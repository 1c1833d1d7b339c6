/*
 * Tests artefacts against rules that name a folder, a project, an artefact type or a path pattern,
 * and converts such rules to and from JSON. The constructor prepares the value once, and later
 * matching reads that compiled form. Folder tests compare lists of path components after symbolic
 * links are resolved, which needs the file system, so a ResolvedPaths made for one artefact caches
 * its side of the comparison while rules are tried. Reading from JSON ends in the same
 * constructor, so a loaded rule is prepared like any other.
 */
#include "config/ignorerule.h"

#include "base/datetext.h"
#include "base/jsonreading.h"
#include "base/paths.h"
#include "base/uuidtext.h"
#include "config/ignorerule_p.h"
#include "config/pathglob.h"
#include "platform/files/files.h"
#include "platform/files/userfolders.h"

#include <QDir>
#include <QHashFunctions>
#include <QUrl>

#include <vector>

namespace tarnel {

namespace ignorepaths {

QString expandTildeInValue(const QString &value)
{
    if (!value.startsWith(QLatin1Char('~')))
        return value;
    const qsizetype slash = value.indexOf(QLatin1Char('/'));
    // The user name is what stands between the tilde and the first slash: in "~user/x" the slash
    // is at 5, so four characters are taken. Without a slash, the length -1 takes the rest of the
    // text.
    const QString name = value.mid(1, slash < 0 ? -1 : slash - 1);
    if (name.isEmpty())
        return expandTilde(value, QDir::homePath());
    const std::optional<QString> home = platform::homeFolderOfUser(name);
    // An unknown user leaves the value as it was. It still starts with a tilde, so the constructor
    // does not take it for a file system path and sets no folder.
    if (!home)
        return value;
    return slash < 0 ? *home : *home + value.mid(slash);
}

bool isFileSystemPath(const QString &path)
{
    return path.startsWith(QLatin1Char('/'));
}

bool isPseudoUrl(const QString &path)
{
    return path.contains(QLatin1String("://"));
}

QString urlPath(const QString &text)
{
    const QString path = QUrl(text).path();
    return path.isEmpty() ? QStringLiteral("/") : path;
}

// Climbs from the path towards the root until a folder resolves, then puts the unresolved
// remainder back. If only "/a" resolves in "/a/b/c", and to "/r", the tail grows from "/c" to
// "/b/c" and the result is "/r/b/c". A path whose end does not exist can thus still be compared
// through its real ancestor.
QString resolvingSymlinks(const platform::Files &files, const QString &standardized)
{
    QString existing = standardized;
    QString tail;
    while (true) {
        if (const auto resolved = files.resolvedPath(existing))
            return standardizedPath(*resolved + tail);
        if (existing == QLatin1String("/"))
            return standardized;
        const QString parent = parentPath(existing);
        // Both cases keep the leading slash in the tail: "/a/b" under "/a" gives "/b", and "/a"
        // under "/" gives "/a".
        tail = existing.mid(parent == QLatin1String("/") ? 0 : parent.size()) + tail;
        existing = parent;
    }
}

} // namespace ignorepaths

namespace {

using ignorepaths::expandTildeInValue;
using ignorepaths::isFileSystemPath;
using ignorepaths::isPseudoUrl;
using ignorepaths::resolvingSymlinks;
using ignorepaths::urlPath;
using pathglob::compiledPatternMatches;
using pathglob::compilePattern;
using pathglob::Folded;
using pathglob::folded;
using pathglob::FoldedView;
using pathglob::globMatchesFolded;
using pathglob::PatternComponents;
using pathglob::PatternPiece;
using pathglob::pieceOf;
using pathglob::piecesMatch;

// The root "/" first, then each segment of the standardized path.
QList<QString> componentsOf(const QString &standardized)
{
    // The root is a component of its own, so the folder "/" yields a list of one that is a prefix
    // of every absolute path instead of an empty list.
    QList<QString> components{QStringLiteral("/")};
    components.append(standardized.split(QLatin1Char('/'), Qt::SkipEmptyParts));
    return components;
}

// Components for the folder tests: standardized, links resolved, and in one
// Unicode normalization form so that canonically equivalent names compare
// equal. A pseudo URL is neither standardized further nor resolved.
QList<QString> folderTestComponents(const platform::Files &files, const QString &path)
{
    // Stays empty for text that is neither absolute nor a pseudo URL, and an empty list matches no
    // folder.
    QList<QString> components;
    if (isFileSystemPath(path))
        components = componentsOf(resolvingSymlinks(files, standardizedPath(path)));
    else if (isPseudoUrl(path))
        components = componentsOf(standardizedPath(urlPath(path)));
    // Normalizing comes after resolving, so the file system is asked for the name as it was
    // spelled.
    for (QString &component : components)
        component = component.normalized(QString::NormalizationForm_C);
    return components;
}

bool startsWithComponents(const QList<QString> &candidate, const QList<QString> &folder)
{
    // An empty folder list would otherwise count as a prefix of everything. The size test also
    // keeps the indexing below in range.
    if (folder.isEmpty() || candidate.size() < folder.size())
        return false;
    for (qsizetype i = 0; i < folder.size(); ++i) {
        if (candidate.at(i) != folder.at(i))
            return false;
    }
    return true;
}

} // namespace

// The artefact's paths as the folder tests need them, resolved on first use
// and only for the one artefact being tested.
struct IgnoreRule::ResolvedPaths {
    explicit ResolvedPaths(const platform::FileSystem &fileSystem) : files(fileSystem) {}

    platform::Files files;
    std::optional<QList<QString>> path;
    std::optional<QList<QString>> projectPath;
    std::optional<QList<QString>> repositoryPath;
    // The path split and case-folded for the patterns, and the project name
    // normalized, worked out once for all the rules.
    std::optional<PatternComponents> patternComponents;
    std::optional<QString> projectName;

    // The first call fills the slot and later calls ignore their text. Each slot must therefore be
    // used with one field of one artefact only; reusing the object for another artefact would
    // return the first one's paths.
    const QList<QString> &of(std::optional<QList<QString>> &slot, const QString &text)
    {
        if (!slot)
            slot = folderTestComponents(files, text);
        return *slot;
    }
    const std::vector<FoldedView> &patternComponentsOf(const QString &text)
    {
        if (!patternComponents) {
            patternComponents.emplace();
            patternComponents->assign(text);
        }
        return patternComponents->components;
    }
    const QString &normalizedProjectName(const ProjectContext &project)
    {
        if (!projectName)
            projectName = project.projectName.normalized(QString::NormalizationForm_C);
        return *projectName;
    }
};

// Prepares only what the kind needs. Folders are standardized here, but their links are resolved
// at each test, through the file system the caller passes.
IgnoreRule::IgnoreRule(Kind kind, QString value, std::optional<QString> label, QDateTime createdAt, bool enabled,
                       QUuid id)
    : m_id(id)
    , m_kind(kind)
    , m_value(std::move(value))
    , m_label(std::move(label))
    , m_createdAt(std::move(createdAt))
    , m_enabled(enabled)
{
    auto compiled = std::make_shared<Compiled>();
    switch (m_kind) {
    case Kind::folder:
    case Kind::project: {
        // A relative or empty value would be resolved against the current
        // folder, which for a desktop application is often "/": one such rule
        // would hide everything. It matches no folder instead.
        const QString expanded = expandTildeInValue(m_value);
        if (isFileSystemPath(expanded))
            compiled->folder = standardizedPath(expanded);
        // A project rule can name its project or give a folder, so the value is also kept as a
        // name, with any tilde left unexpanded.
        compiled->projectName = m_value.normalized(QString::NormalizationForm_C);
        break;
    }
    case Kind::pathPattern:
        compiled->pattern = compilePattern(m_value);
        break;
    case Kind::artefactType:
        break;
    }
    m_compiled = std::move(compiled);
}

// The compiled form is left out because it is derived from the kind and value compared here.
bool IgnoreRule::operator==(const IgnoreRule &other) const
{
    return m_id == other.m_id && m_kind == other.m_kind && m_value == other.m_value && m_label == other.m_label
           && m_createdAt == other.m_createdAt && m_enabled == other.m_enabled;
}

bool IgnoreRule::matches(const ArtefactItem &artefact, const platform::FileSystem &fileSystem) const
{
    ResolvedPaths resolved(fileSystem);
    return matches(artefact, resolved);
}

bool IgnoreRule::matchesProject(const ArtefactItem &artefact, const platform::FileSystem &fileSystem) const
{
    ResolvedPaths resolved(fileSystem);
    return matchesProject(artefact, resolved);
}

// Shares one ResolvedPaths among all the rules, so the artefact's own paths are resolved at most
// once however long the list is. The enabled flag plays no part in matching.
bool IgnoreRule::anyMatches(const QList<IgnoreRule> &rules, const ArtefactItem &artefact,
                            const platform::FileSystem &fileSystem)
{
    ResolvedPaths resolved(fileSystem);
    for (const IgnoreRule &rule : rules) {
        if (rule.matches(artefact, resolved))
            return true;
    }
    return false;
}

bool IgnoreRule::matches(const ArtefactItem &artefact, ResolvedPaths &resolved) const
{
    switch (m_kind) {
    case Kind::folder:
        // A rule without a usable folder stops here, before any path is resolved. The artefact's
        // components come from the cache, while the rule's folder is resolved anew on each test.
        return m_compiled->folder
               && startsWithComponents(resolved.of(resolved.path, artefact.path),
                                       folderTestComponents(resolved.files, *m_compiled->folder));
    case Kind::project:
        return matchesProject(artefact, resolved);
    case Kind::artefactType:
        return QLatin1StringView(enumRow(artefact.artefactType).raw) == m_value;
    case Kind::pathPattern:
        // Checking matchesNothing first spares splitting and folding the artefact's path for a
        // pattern that cannot match.
        return !m_compiled->pattern.matchesNothing
               && compiledPatternMatches(m_compiled->pattern, resolved.patternComponentsOf(artefact.path));
    }
    return false;
}

bool IgnoreRule::matchesProject(const ArtefactItem &artefact, ResolvedPaths &resolved) const
{
    if (!artefact.project)
        return false;
    const ProjectContext &project = *artefact.project;
    // The name is tried first because it needs no file system access. Both sides are in composed
    // form, so differently encoded accents compare equal, and case is ignored.
    if (QString::compare(resolved.normalizedProjectName(project), m_compiled->projectName, Qt::CaseInsensitive) == 0)
        return true;
    if (!m_compiled->folder)
        return false;
    // Resolved once for both tests below: the rule matches when its folder is, or contains, the
    // project folder or the repository folder.
    const QList<QString> folder = folderTestComponents(resolved.files, *m_compiled->folder);
    if (startsWithComponents(resolved.of(resolved.projectPath, project.projectPath), folder))
        return true;
    return project.repositoryPath
           && startsWithComponents(resolved.of(resolved.repositoryPath, *project.repositoryPath), folder);
}

// Compiles the pattern on every call, whereas a rule does so once in its constructor.
bool IgnoreRule::pathPatternMatches(const QString &path, const QString &pattern)
{
    PatternComponents components;
    components.assign(path);
    return compiledPatternMatches(compilePattern(pattern), components.components);
}

// Takes lists that are already split, so each pattern piece and component is prepared singly and
// compilePattern is not involved.
bool IgnoreRule::componentsMatch(const QList<QString> &pattern, const QList<QString> &components)
{
    std::vector<PatternPiece> pieces;
    for (const QString &piece : pattern)
        pieces.push_back(pieceOf(piece));
    std::vector<Folded> foldedComponents;
    for (const QString &component : components)
        foldedComponents.push_back(folded(component));
    // Given lists may hold a "/" that the pattern must meet with its own.
    return piecesMatch(pieces, std::vector<FoldedView>(foldedComponents.cbegin(), foldedComponents.cend()),
                       globMatchesFolded);
}

bool IgnoreRule::globMatches(const QString &pattern, const QString &text)
{
    return globMatchesFolded(folded(pattern), folded(text));
}

// Covers the same members as operator== and must change with it, since equal rules need equal
// hashes. Hashing has_value separately tells an absent label from an empty one.
size_t qHash(const IgnoreRule &rule, size_t seed) noexcept
{
    return qHashMulti(seed, rule.id(), static_cast<int>(rule.kind()), rule.value(), rule.label().value_or(QString()),
                      rule.label().has_value(), rule.createdAt(), rule.enabled());
}

QDateTime distantPast()
{
    return QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
}

IgnoreRule artefactTypeIgnoreRule(ArtefactType type, const QDateTime &now)
{
    // The value is the raw type name, which matches() compares exactly; the title only serves the
    // label.
    return IgnoreRule(IgnoreRule::Kind::artefactType, rawValue(type), QStringLiteral("All %1").arg(title(type)), now);
}

QJsonObject toJson(const IgnoreRule &rule)
{
    QJsonObject object;
    object.insert(QStringLiteral("id"), uuidText(rule.id()));
    object.insert(QStringLiteral("kind"), rawValue(rule.kind()));
    object.insert(QStringLiteral("value"), rule.value());
    // An absent label is left out, so reading the object back gives an absent label again.
    if (rule.label())
        object.insert(QStringLiteral("label"), *rule.label());
    object.insert(QStringLiteral("createdAt"), isoDateText(rule.createdAt()));
    object.insert(QStringLiteral("enabled"), rule.enabled());
    return object;
}

Result<IgnoreRule> ignoreRuleFromJson(const JsonRecord &object)
{
    // Every member is read before any is interpreted, so the first member in
    // this order that is wrong is the one the error names.
    std::optional<QString> idText;
    QString kindText;
    QString value;
    std::optional<QString> label;
    std::optional<QString> createdText;
    std::optional<bool> enabled;
    TARNEL_READ_OR_FAIL(idText, optionalString(object, QStringLiteral("id")));
    TARNEL_READ_OR_FAIL(kindText, requiredString(object, QStringLiteral("kind")));
    TARNEL_READ_OR_FAIL(value, requiredString(object, QStringLiteral("value")));
    TARNEL_READ_OR_FAIL(label, optionalString(object, QStringLiteral("label")));
    TARNEL_READ_OR_FAIL(createdText, optionalString(object, QStringLiteral("createdAt")));
    TARNEL_READ_OR_FAIL(enabled, optionalBool(object, QStringLiteral("enabled")));

    // A rule without an id gets a fresh one on every read, until the file is
    // written again with it.
    QUuid id = QUuid::createUuid();
    // Only a missing id is replaced by a fresh one; an id that is present but malformed fails the
    // read.
    if (idText) {
        const std::optional<QUuid> parsed = parseUuidText(*idText);
        if (!parsed)
            return fail(jsontext::invalidValue(object.where(QStringLiteral("id")), *idText));
        id = *parsed;
    }
    const std::optional<IgnoreRule::Kind> kind = enumFromRawValue<IgnoreRule::Kind>(kindText);
    if (!kind)
        return fail(jsontext::invalidValue(object.where(QStringLiteral("kind")), kindText));
    // Stands in when the member is missing. Being fixed, it gives the same date on every read,
    // unlike the generated id.
    QDateTime createdAt = distantPast();
    if (createdText) {
        const std::optional<QDateTime> parsed = parseIsoDate(*createdText);
        if (!parsed)
            return fail(
                jsontext::wrongType(object.where(QStringLiteral("createdAt")), QStringLiteral("an ISO 8601 date")));
        createdAt = *parsed;
    }
    // A rule that does not mention enabled is on. The value is not judged here: a folder rule with
    // a relative path reads successfully and then matches nothing.
    return IgnoreRule(*kind, value, label, createdAt, enabled.value_or(true), id);
}

} // namespace tarnel
