#include "config/ignorerule.h"

#include "model/datetext.h"
#include "model/jsonreading.h"
#include "model/paths.h"
#include "model/uuidtext.h"
#include "model/whitespace.h"
#include "platform/filesystem.h"

#include <QDir>
#include <QFile>
#include <QHashFunctions>
#include <QUrl>

#include <array>
#include <cerrno>
#include <pwd.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace tarnel {

namespace {

// ---- Paths ---------------------------------------------------------------

// "~", "~/…" and "~user/…" expanded; a name that is no user stays as it is.
QString expandTildeInValue(const QString &value)
{
    if (!value.startsWith(QLatin1Char('~')))
        return value;
    const qsizetype slash = value.indexOf(QLatin1Char('/'));
    const QString name = value.mid(1, slash < 0 ? -1 : slash - 1);
    if (name.isEmpty())
        return expandTilde(value, QDir::homePath());

    const QByteArray nativeName = QFile::encodeName(name);
    long bufferSize = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(static_cast<size_t>(bufferSize > 0 ? bufferSize : 16384));
    struct passwd entry {};
    struct passwd *found = nullptr;
    while (::getpwnam_r(nativeName.constData(), &entry, buffer.data(), buffer.size(), &found) == ERANGE
           && buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    if (!found || !found->pw_dir)
        return value;
    const QString home = QFile::decodeName(found->pw_dir);
    return slash < 0 ? home : home + value.mid(slash);
}

bool isFileSystemPath(const QString &path)
{
    return path.startsWith(QLatin1Char('/'));
}

// Docker objects carry "docker://local/<kind>" in place of a path.
bool isPseudoUrl(const QString &path)
{
    return path.contains(QLatin1String("://"));
}

// The path of a pseudo URL such as "docker://local/volumes" ("/volumes").
QString urlPath(const QString &text)
{
    const QString path = QUrl(text).path();
    return path.isEmpty() ? QStringLiteral("/") : path;
}

// The root "/" first, then each segment of the standardized path.
QList<QString> componentsOf(const QString &standardized)
{
    QList<QString> components{QStringLiteral("/")};
    components.append(standardized.split(QLatin1Char('/'), Qt::SkipEmptyParts));
    return components;
}

// Symbolic links replaced by their targets in the part of the path that
// exists; a missing tail is kept as it stands.
QString resolvingSymlinks(const QString &standardized)
{
    const platform::FileSystem &fileSystem = platform::posixFileSystem();
    QString existing = standardized;
    QString tail;
    while (true) {
        QByteArray resolved;
        const int error = fileSystem.resolvedPath(QFile::encodeName(existing), resolved);
        if (error == 0)
            return standardizedPath(QFile::decodeName(resolved) + tail);
        if (existing == QLatin1String("/"))
            return standardized;
        const QString parent = parentPath(existing);
        tail = existing.mid(parent == QLatin1String("/") ? 0 : parent.size()) + tail;
        existing = parent;
    }
}

// Components for the folder tests: standardized, links resolved, and in one
// Unicode normalization form so that canonically equivalent names compare
// equal. A pseudo URL is neither standardized further nor resolved.
QList<QString> folderTestComponents(const QString &path)
{
    QList<QString> components;
    if (isFileSystemPath(path))
        components = componentsOf(resolvingSymlinks(standardizedPath(path)));
    else if (isPseudoUrl(path))
        components = componentsOf(standardizedPath(urlPath(path)));
    for (QString &component : components)
        component = component.normalized(QString::NormalizationForm_C);
    return components;
}

bool startsWithComponents(const QList<QString> &candidate, const QList<QString> &folder)
{
    if (folder.isEmpty() || candidate.size() < folder.size())
        return false;
    for (qsizetype i = 0; i < folder.size(); ++i) {
        if (candidate.at(i) != folder.at(i))
            return false;
    }
    return true;
}

// ---- Globs -------------------------------------------------------------------

using Folded = std::u32string;

Folded folded(const QString &text)
{
    Folded result;
    result.reserve(static_cast<size_t>(text.size()));
    for (const char32_t codePoint : text.toUcs4())
        result.push_back(QChar::toCaseFolded(codePoint));
    return result;
}

// "*" is any run of characters, "?" exactly one, anything else itself, over
// case-folded code points. Two pointers with one back-track point: linear in
// practice, never worse than the product of the two lengths.
bool segmentMatches(const Folded &pattern, const Folded &text)
{
    size_t p = 0;
    size_t t = 0;
    size_t starP = Folded::npos;
    size_t starT = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == U'*') {
            starP = p++;
            starT = t;
        } else if (p < pattern.size() && (pattern[p] == U'?' || pattern[p] == text[t])) {
            ++p;
            ++t;
        } else if (starP != Folded::npos) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == U'*')
        ++p;
    return p == pattern.size();
}

std::vector<Folded> splitAtSlashes(const Folded &text)
{
    std::vector<Folded> segments(1);
    for (const char32_t c : text) {
        if (c == U'/')
            segments.emplace_back();
        else
            segments.back().push_back(c);
    }
    return segments;
}

// The wildcards never stand for "/", so each "/" of the text must meet a "/"
// of the pattern and the pieces between them match one by one. Path
// components hold no "/", which keeps this to one segmentMatches call.
bool globMatchesFolded(const Folded &pattern, const Folded &text)
{
    if (pattern.find(U'/') == Folded::npos && text.find(U'/') == Folded::npos)
        return segmentMatches(pattern, text);
    const std::vector<Folded> patternSegments = splitAtSlashes(pattern);
    const std::vector<Folded> textSegments = splitAtSlashes(text);
    if (patternSegments.size() != textSegments.size())
        return false;
    for (size_t i = 0; i < patternSegments.size(); ++i) {
        if (!segmentMatches(patternSegments[i], textSegments[i]))
            return false;
    }
    return true;
}

struct PatternPiece {
    bool anyComponents = false; // exactly "**": zero or more whole components
    Folded glob;
};

PatternPiece pieceOf(const QString &text)
{
    return PatternPiece{text == QLatin1String("**"), folded(text)};
}

// "**" pieces absorb any number of components, every other piece exactly one,
// so the two-pointer wildcard walk is exact here: on a mismatch only the
// latest "**" needs to take one more component. O(|pattern| × |components|).
bool piecesMatch(const std::vector<PatternPiece> &pattern, const std::vector<Folded> &components)
{
    size_t p = 0;
    size_t c = 0;
    size_t starP = std::u32string::npos;
    size_t starC = 0;
    while (c < components.size()) {
        if (p < pattern.size() && pattern[p].anyComponents) {
            starP = p++;
            starC = c;
        } else if (p < pattern.size() && globMatchesFolded(pattern[p].glob, components[c])) {
            ++p;
            ++c;
        } else if (starP != std::u32string::npos) {
            p = starP + 1;
            c = ++starC;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p].anyComponents)
        ++p;
    return p == pattern.size();
}

struct CompiledPattern {
    bool matchesNothing = true;
    bool wholePath = false;
    std::vector<PatternPiece> pieces;
};

CompiledPattern compilePattern(const QString &pattern)
{
    const QString p = trimmedHorizontalSpace(expandTildeInValue(pattern));
    CompiledPattern compiled;
    if (p.isEmpty())
        return compiled;
    compiled.matchesNothing = false;
    compiled.wholePath = p.contains(QLatin1Char('/'));
    if (compiled.wholePath) {
        for (const QString &piece : p.split(QLatin1Char('/'), Qt::SkipEmptyParts))
            compiled.pieces.push_back(pieceOf(piece));
    } else {
        compiled.pieces.push_back(PatternPiece{false, folded(p)});
    }
    return compiled;
}

// Components for path patterns: standardized, links not resolved, the root
// left out.
std::vector<Folded> patternComponentsOf(const QString &path)
{
    QString standardized;
    if (isFileSystemPath(path))
        standardized = standardizedPath(path);
    else if (isPseudoUrl(path))
        standardized = standardizedPath(urlPath(path));
    std::vector<Folded> components;
    for (const QString &component : standardized.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        components.push_back(folded(component));
    return components;
}

bool compiledPatternMatches(const CompiledPattern &pattern, const std::vector<Folded> &components)
{
    if (pattern.matchesNothing)
        return false;
    if (pattern.wholePath)
        return piecesMatch(pattern.pieces, components);
    for (const Folded &component : components) {
        if (globMatchesFolded(pattern.pieces.front().glob, component))
            return true;
    }
    return false;
}

} // namespace

// What matching needs of a rule's kind and value, worked out when the rule is
// made and never changed afterwards, so copies share it across threads.
struct IgnoreRule::Compiled {
    // Folder and project rules: the resolved folder, or none when the value
    // is empty or not an absolute path after tilde expansion.
    std::optional<QList<QString>> folder;
    // Project rules: the value in one normalization form, for the name test.
    QString projectName;
    CompiledPattern pattern;
};

// The artefact's paths as the folder tests need them, resolved on first use
// and only for the one artefact being tested; never shared between threads.
struct IgnoreRule::ResolvedPaths {
    std::optional<QList<QString>> path;
    std::optional<QList<QString>> projectPath;
    std::optional<QList<QString>> repositoryPath;
    // The path split and case-folded for the patterns, and the project name
    // normalized, worked out once for all the rules.
    std::optional<std::vector<Folded>> patternComponents;
    std::optional<QString> projectName;
    ResolutionCache *cache = nullptr; // for the folders artefacts share

    const QList<QString> &of(std::optional<QList<QString>> &slot, const QString &text)
    {
        if (!slot)
            slot = cache ? cache->components(text) : folderTestComponents(text);
        return *slot;
    }
    const std::vector<Folded> &patternComponentsOf(const QString &text)
    {
        if (!patternComponents)
            patternComponents = tarnel::patternComponentsOf(text);
        return *patternComponents;
    }
    const QString &normalizedProjectName(const ProjectContext &project)
    {
        if (!projectName)
            projectName = project.projectName.normalized(QString::NormalizationForm_C);
        return *projectName;
    }
};

IgnoreRule::ResolutionCache::~ResolutionCache()
{
    platform::posixFileSystem().closeDirectory(m_openFolder);
}

bool IgnoreRule::ResolutionCache::isLink(const QString &path, const QString &parent, const QString &name)
{
    const platform::FileSystem &fileSystem = platform::posixFileSystem();
    if (parent != m_openFolderPath) {
        fileSystem.closeDirectory(m_openFolder);
        m_openFolderPath = parent;
        if (fileSystem.openDirectory(QFile::encodeName(parent), m_openFolder) != 0)
            m_openFolder = platform::DirectoryHandle();
    }
    platform::FileStatus status;
    const int error = m_openFolder.isOpen()
        ? fileSystem.statusAt(m_openFolder, QFile::encodeName(name).constData(), false, status)
        : fileSystem.status(QFile::encodeName(path), false, status);
    return error == 0 && status.type == platform::EntryType::symlink;
}

// A path whose last component is not a link resolves to its resolved parent
// and that component: one look-up per artefact under its open folder, and each
// shared folder above it resolved once for all of them.
const QList<QString> &IgnoreRule::ResolutionCache::components(const QString &path)
{
    const QString standardized = isFileSystemPath(path) ? standardizedPath(path) : path;
    if (const auto found = m_components.constFind(standardized); found != m_components.cend())
        return *found;
    QList<QString> resolved;
    if (!isFileSystemPath(standardized) || standardized == QLatin1String("/")) {
        resolved = folderTestComponents(standardized);
    } else {
        const QString parent = parentPath(standardized);
        const QString name = lastPathComponent(standardized);
        if (isLink(standardized, parent, name)) {
            resolved = folderTestComponents(standardized);
        } else {
            resolved = components(parent);
            resolved.append(name.normalized(QString::NormalizationForm_C));
        }
    }
    return *m_components.insert(standardized, resolved);
}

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
            compiled->folder = folderTestComponents(expanded);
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

bool IgnoreRule::operator==(const IgnoreRule &other) const
{
    return m_id == other.m_id && m_kind == other.m_kind && m_value == other.m_value && m_label == other.m_label
           && m_createdAt == other.m_createdAt && m_enabled == other.m_enabled;
}

bool IgnoreRule::matches(const ArtefactItem &artefact) const
{
    ResolvedPaths resolved;
    return matches(artefact, resolved);
}

bool IgnoreRule::matchesProject(const ArtefactItem &artefact) const
{
    ResolvedPaths resolved;
    return matchesProject(artefact, resolved);
}

bool IgnoreRule::anyMatches(const QList<IgnoreRule> &rules, const ArtefactItem &artefact)
{
    ResolvedPaths resolved;
    for (const IgnoreRule &rule : rules) {
        if (rule.matches(artefact, resolved))
            return true;
    }
    return false;
}

bool IgnoreRule::anyMatches(const QList<IgnoreRule> &rules, const ArtefactItem &artefact, ResolutionCache &cache)
{
    ResolvedPaths resolved;
    resolved.cache = &cache;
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
        return m_compiled->folder
               && startsWithComponents(resolved.of(resolved.path, artefact.path), *m_compiled->folder);
    case Kind::project:
        return matchesProject(artefact, resolved);
    case Kind::artefactType:
        return QLatin1StringView(enumRow(artefact.artefactType).raw) == m_value;
    case Kind::pathPattern:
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
    if (QString::compare(resolved.normalizedProjectName(project), m_compiled->projectName, Qt::CaseInsensitive)
        == 0)
        return true;
    if (!m_compiled->folder)
        return false;
    if (startsWithComponents(resolved.of(resolved.projectPath, project.projectPath), *m_compiled->folder))
        return true;
    return project.repositoryPath
           && startsWithComponents(resolved.of(resolved.repositoryPath, *project.repositoryPath),
                                   *m_compiled->folder);
}

bool IgnoreRule::pathPatternMatches(const QString &path, const QString &pattern)
{
    return compiledPatternMatches(compilePattern(pattern), patternComponentsOf(path));
}

bool IgnoreRule::componentsMatch(const QList<QString> &pattern, const QList<QString> &components)
{
    std::vector<PatternPiece> pieces;
    for (const QString &piece : pattern)
        pieces.push_back(pieceOf(piece));
    std::vector<Folded> foldedComponents;
    for (const QString &component : components)
        foldedComponents.push_back(folded(component));
    return piecesMatch(pieces, foldedComponents);
}

bool IgnoreRule::globMatches(const QString &pattern, const QString &text)
{
    return globMatchesFolded(folded(pattern), folded(text));
}

size_t qHash(const IgnoreRule &rule, size_t seed) noexcept
{
    return qHashMulti(seed, rule.id(), static_cast<int>(rule.kind()), rule.value(), rule.label().value_or(QString()),
                      rule.label().has_value(), rule.createdAt(), rule.enabled());
}

QDateTime distantPast()
{
    return QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
}

QJsonObject toJson(const IgnoreRule &rule)
{
    QJsonObject object;
    object.insert(QStringLiteral("id"), uuidText(rule.id()));
    object.insert(QStringLiteral("kind"), rawValue(rule.kind()));
    object.insert(QStringLiteral("value"), rule.value());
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
    if (idText) {
        const std::optional<QUuid> parsed = parseUuidText(*idText);
        if (!parsed)
            return fail(jsontext::invalidValue(object.where(QStringLiteral("id")), *idText));
        id = *parsed;
    }
    const std::optional<IgnoreRule::Kind> kind = enumFromRawValue<IgnoreRule::Kind>(kindText);
    if (!kind)
        return fail(jsontext::invalidValue(object.where(QStringLiteral("kind")), kindText));
    QDateTime createdAt = distantPast();
    if (createdText) {
        const std::optional<QDateTime> parsed = parseIsoDate(*createdText);
        if (!parsed)
            return fail(jsontext::wrongType(object.where(QStringLiteral("createdAt")), QStringLiteral("an ISO 8601 date")));
        createdAt = *parsed;
    }
    return IgnoreRule(*kind, value, label, createdAt, enabled.value_or(true), id);
}

} // namespace tarnel
