#include "config/ignorerule.h"

#include "base/datetext.h"
#include "base/jsonreading.h"
#include "base/paths.h"
#include "base/uuidtext.h"
#include "base/whitespace.h"
#include "platform/datafolder.h"
#include "platform/files.h"

#include <QDir>
#include <QHash>
#include <QHashFunctions>
#include <QSet>
#include <QUrl>

#include <array>
#include <cerrno>
#include <string>
#include <string_view>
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
    const std::optional<QString> home = platform::homeFolderOfUser(name);
    if (!home)
        return value;
    return slash < 0 ? *home : *home + value.mid(slash);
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
        tail = existing.mid(parent == QLatin1String("/") ? 0 : parent.size()) + tail;
        existing = parent;
    }
}

// Components for the folder tests: standardized, links resolved, and in one
// Unicode normalization form so that canonically equivalent names compare
// equal. A pseudo URL is neither standardized further nor resolved.
QList<QString> folderTestComponents(const platform::Files &files, const QString &path)
{
    QList<QString> components;
    if (isFileSystemPath(path))
        components = componentsOf(resolvingSymlinks(files, standardizedPath(path)));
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

// The same components as one text, "/" for the root and "/a/b" below it: the
// form the matcher compares, where a folder test is a prefix test that ends
// at a "/".
bool isAtOrBelow(QStringView candidate, QStringView folder)
{
    if (folder.isEmpty() || candidate.isEmpty())
        return false;
    if (folder.size() == 1)
        return true; // the root; every resolved path begins with "/"
    return candidate.startsWith(folder)
           && (candidate.size() == folder.size() || candidate.at(folder.size()) == QLatin1Char('/'));
}

bool isAscii(QStringView text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

// NFC without a copy for the common case: ASCII text is already composed.
QString composed(const QString &text)
{
    return isAscii(text) ? text : text.normalized(QString::NormalizationForm_C);
}

// `parent` (resolved) and a name below it, as the one text the matcher
// compares.
QString joinedPath(const QString &parent, const QString &name)
{
    QString path;
    path.reserve(parent.size() + 1 + name.size());
    path += parent;
    if (parent.size() > 1)
        path += QLatin1Char('/');
    path += composed(name);
    return path;
}

// ---- Globs -------------------------------------------------------------------

using Folded = std::u32string;
using FoldedView = std::u32string_view;

// Case-folded code points, as toUcs4 would give them (a lone surrogate
// becomes U+FFFD), with a short road for ASCII.
void appendFolded(QStringView text, Folded &out)
{
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = text.at(i).unicode();
        if (unit < 0x80) {
            out.push_back(unit >= u'A' && unit <= u'Z' ? char32_t(unit + (u'a' - u'A')) : char32_t(unit));
            continue;
        }
        char32_t codePoint = unit;
        if (QChar::isHighSurrogate(unit) && i + 1 < size && QChar::isLowSurrogate(text.at(i + 1).unicode()))
            codePoint = QChar::surrogateToUcs4(unit, text.at(++i).unicode());
        else if (QChar::isSurrogate(unit))
            codePoint = QChar::ReplacementCharacter;
        out.push_back(QChar::toCaseFolded(codePoint));
    }
}

Folded folded(QStringView text)
{
    Folded result;
    result.reserve(static_cast<size_t>(text.size()));
    appendFolded(text, result);
    return result;
}

// "*" is any run of characters, "?" exactly one, anything else itself, over
// case-folded code points. Two pointers with one back-track point: linear in
// practice, never worse than the product of the two lengths.
bool segmentMatches(FoldedView pattern, FoldedView text)
{
    size_t p = 0;
    size_t t = 0;
    size_t starP = FoldedView::npos;
    size_t starT = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == U'*') {
            starP = p++;
            starT = t;
        } else if (p < pattern.size() && (pattern[p] == U'?' || pattern[p] == text[t])) {
            ++p;
            ++t;
        } else if (starP != FoldedView::npos) {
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

void splitAtSlashes(FoldedView text, std::vector<FoldedView> &segments)
{
    segments.clear();
    size_t start = 0;
    for (size_t slash = text.find(U'/'); slash != FoldedView::npos; slash = text.find(U'/', start)) {
        segments.push_back(text.substr(start, slash - start));
        start = slash + 1;
    }
    segments.push_back(text.substr(start));
}

// The wildcards never stand for "/", so each "/" of the text must meet a "/"
// of the pattern and the pieces between them match one by one. Path
// components hold no "/", which keeps this to one segmentMatches call.
bool globMatchesFolded(FoldedView pattern, FoldedView text)
{
    if (pattern.find(U'/') == FoldedView::npos && text.find(U'/') == FoldedView::npos)
        return segmentMatches(pattern, text);
    std::vector<FoldedView> patternSegments;
    std::vector<FoldedView> textSegments;
    splitAtSlashes(pattern, patternSegments);
    splitAtSlashes(text, textSegments);
    if (patternSegments.size() != textSegments.size())
        return false;
    for (size_t i = 0; i < patternSegments.size(); ++i) {
        if (!segmentMatches(patternSegments[i], textSegments[i]))
            return false;
    }
    return true;
}

// A piece of a pattern between two "/", or a whole pattern without one: it
// holds no "/", and neither does a path component, so a piece is matched
// against a component by segmentMatches alone.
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
// `glob` matches one piece against one component: segmentMatches where
// neither can hold a "/".
template <typename Glob>
bool piecesMatch(const std::vector<PatternPiece> &pattern, const std::vector<FoldedView> &components, Glob glob)
{
    size_t p = 0;
    size_t c = 0;
    size_t starP = FoldedView::npos;
    size_t starC = 0;
    while (c < components.size()) {
        if (p < pattern.size() && pattern[p].anyComponents) {
            starP = p++;
            starC = c;
        } else if (p < pattern.size() && glob(pattern[p].glob, components[c])) {
            ++p;
            ++c;
        } else if (starP != FoldedView::npos) {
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

// A path split and case-folded for the patterns: standardized, links not
// resolved, the root left out. The components are views into `text`, so a
// matcher reuses both buffers from one artefact to the next.
struct PatternComponents {
    Folded text;
    std::vector<FoldedView> components;

    void assign(const QString &path)
    {
        QString standardized;
        if (isFileSystemPath(path))
            standardized = standardizedPath(path);
        else if (isPseudoUrl(path))
            standardized = standardizedPath(urlPath(path));
        text.clear();
        components.clear();
        if (standardized.size() <= 1)
            return;
        appendFolded(QStringView(standardized).mid(1), text);
        splitAtSlashes(text, components);
    }
};

bool compiledPatternMatches(const CompiledPattern &pattern, const std::vector<FoldedView> &components)
{
    if (pattern.matchesNothing)
        return false;
    if (pattern.wholePath)
        return piecesMatch(pattern.pieces, components, segmentMatches);
    for (const FoldedView component : components) {
        if (segmentMatches(pattern.pieces.front().glob, component))
            return true;
    }
    return false;
}

// ---- Resolving many paths ------------------------------------------------

// Resolves paths as folderTestComponents does, in the matcher's one-text
// form, remembering every folder it resolved: a path whose last component is
// not a link is its resolved parent and that name, so each shared folder is
// resolved once and an artefact costs one look-up of its name.
class PathResolver {
public:
    explicit PathResolver(const platform::FileSystem &fileSystem) : m_files(fileSystem) {}
    ~PathResolver() { fileSystem().closeDirectory(m_openFolder); }
    PathResolver(const PathResolver &) = delete;
    PathResolver &operator=(const PathResolver &) = delete;

    // A folder that other paths share: resolved once.
    QString folder(const QString &path) { return resolved(path, true); }
    // An artefact's own path: its parent is remembered, the path itself not.
    QString entry(const QString &path) { return resolved(path, false); }

private:
    const platform::FileSystem &fileSystem() const { return m_files.fileSystem(); }

    QString resolved(const QString &path, bool remember)
    {
        if (isFileSystemPath(path)) {
            const QString standardized = standardizedPath(path);
            return remember ? resolvedFolder(standardized) : resolvedStandardized(standardized);
        }
        if (isPseudoUrl(path))
            return composed(standardizedPath(urlPath(path)));
        return QString(); // matches no folder, as an empty component list
    }

    const QString &resolvedFolder(const QString &standardized)
    {
        if (const auto found = m_folders.constFind(standardized); found != m_folders.cend())
            return *found;
        const QString resolved = resolvedStandardized(standardized);
        return *m_folders.insert(standardized, resolved);
    }

    QString resolvedStandardized(const QString &standardized)
    {
        if (standardized.size() <= 1)
            return standardized;
        const qsizetype slash = standardized.lastIndexOf(QLatin1Char('/'));
        const QString parent = slash == 0 ? QStringLiteral("/") : standardized.left(slash);
        const QString name = standardized.mid(slash + 1);
        // The parent first: resolving it may open folders further up, and the
        // parent is the folder to keep open for the look-up below.
        const QString resolvedParent = resolvedFolder(parent);
        if (isLink(standardized, parent, name))
            return composed(resolvingSymlinks(m_files, standardized));
        return joinedPath(resolvedParent, name);
    }

    bool isLink(const QString &path, const QString &parent, const QString &name)
    {
        if (parent != m_openFolderPath)
            openFolder(parent);
        // Nothing exists under a folder that does not (a result restored
        // after its folders went away): no look-up per artefact there.
        if (m_openError == ENOENT || m_openError == ENOTDIR)
            return false;
        // A name that is no file's exact name is no link either.
        const std::optional<QByteArray> encodedName = platform::pathBytes(name);
        if (!encodedName)
            return false;
        // A second name under one folder: several artefacts share it, and one
        // listing answers for all of them.
        if (m_openFolder.isOpen() && ++m_lookUps == 2)
            listOpenFolder();
        if (m_listed) {
            if (m_listedLinks.contains(*encodedName))
                return true;
            // Absent from the listing: nothing there to be a link.
            if (!m_listedUnknown.contains(*encodedName))
                return false;
        }
        if (!m_openFolder.isOpen()) {
            const auto status = m_files.status(path, false);
            return status && status->type == platform::EntryType::symlink;
        }
        platform::FileStatus status;
        return fileSystem().statusAt(m_openFolder, encodedName->constData(), false, status) == 0
               && status.type == platform::EntryType::symlink;
    }

    void openFolder(const QString &path)
    {
        fileSystem().closeDirectory(m_openFolder);
        m_openFolderPath = path;
        const std::optional<QByteArray> bytes = platform::pathBytes(path);
        m_openError = bytes ? fileSystem().openDirectory(*bytes, m_openFolder) : EILSEQ;
        if (m_openError != 0)
            m_openFolder = platform::DirectoryHandle();
        m_lookUps = 0;
        m_listed = false;
        m_listedLinks.clear();
        m_listedUnknown.clear();
    }

    // Notes the links among the open folder's entries, and the entries whose
    // type the listing does not give. A folder too large to list cheaply is
    // left to one look-up per name.
    void listOpenFolder()
    {
        constexpr int maximumEntries = 4096;
        int entries = 0;
        const int error = fileSystem().readEntries(m_openFolder,
                                                   [this, &entries](const char *name, platform::EntryType type) {
                                                       if (++entries > maximumEntries)
                                                           return false;
                                                       if (type == platform::EntryType::symlink)
                                                           m_listedLinks.insert(QByteArray(name));
                                                       else if (type == platform::EntryType::unknown)
                                                           m_listedUnknown.insert(QByteArray(name));
                                                       return true;
                                                   });
        m_listed = error == 0 && entries <= maximumEntries;
    }

    const platform::Files m_files;
    QHash<QString, QString> m_folders; // standardized → resolved
    // The folder of the path looked at last, kept open: artefacts of one
    // project come one after another, and a name looked up under an open
    // folder costs one step instead of a walk of the whole path.
    QString m_openFolderPath;
    platform::DirectoryHandle m_openFolder;
    int m_openError = 0;
    int m_lookUps = 0;
    bool m_listed = false;
    QSet<QByteArray> m_listedLinks;
    QSet<QByteArray> m_listedUnknown;
};

} // namespace

// What matching needs of a rule's kind and value without the disk, worked out
// when the rule is made and never changed afterwards, so copies share it
// across threads.
struct IgnoreRule::Compiled {
    // Folder and project rules: the expanded and standardized folder, or none
    // when the value is empty or not an absolute path after tilde expansion.
    std::optional<QString> folder;
    // Project rules: the value in one normalization form, for the name test.
    QString projectName;
    CompiledPattern pattern;
};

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
        return m_compiled->folder
               && startsWithComponents(resolved.of(resolved.path, artefact.path),
                                       folderTestComponents(resolved.files, *m_compiled->folder));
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
    if (QString::compare(resolved.normalizedProjectName(project), m_compiled->projectName, Qt::CaseInsensitive) == 0)
        return true;
    if (!m_compiled->folder)
        return false;
    const QList<QString> folder = folderTestComponents(resolved.files, *m_compiled->folder);
    if (startsWithComponents(resolved.of(resolved.projectPath, project.projectPath), folder))
        return true;
    return project.repositoryPath
           && startsWithComponents(resolved.of(resolved.repositoryPath, *project.repositoryPath), folder);
}

bool IgnoreRule::pathPatternMatches(const QString &path, const QString &pattern)
{
    PatternComponents components;
    components.assign(path);
    return compiledPatternMatches(compilePattern(pattern), components.components);
}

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

// ---- Matching many artefacts ---------------------------------------------------

struct IgnoreRuleMatcher::State {
    explicit State(const platform::FileSystem &fileSystem) : resolver(fileSystem) {}
    PathResolver resolver;
    // The rules by what they look at, so that each artefact's paths are
    // worked out once; the order of the tests never changes the outcome.
    std::vector<QLatin1StringView> artefactTypes;
    struct ProjectRule {
        QString name;                  // normalized
        std::optional<QString> folder; // resolved
    };
    std::vector<ProjectRule> projects;
    bool projectsHaveFolders = false;
    std::vector<std::shared_ptr<const IgnoreRule::Compiled>> patterns;
    std::vector<QString> folders; // resolved
    PatternComponents patternComponents;
};

IgnoreRuleMatcher::IgnoreRuleMatcher(const QList<IgnoreRule> &rules, const platform::FileSystem &fileSystem)
    : m_state(std::make_unique<State>(fileSystem))
{
    State &state = *m_state;
    for (const IgnoreRule &rule : rules) {
        const IgnoreRule::Compiled &compiled = *rule.m_compiled;
        switch (rule.kind()) {
        case IgnoreRule::Kind::folder:
            if (compiled.folder)
                state.folders.push_back(state.resolver.folder(*compiled.folder));
            break;
        case IgnoreRule::Kind::project: {
            State::ProjectRule project{compiled.projectName, std::nullopt};
            if (compiled.folder) {
                project.folder = state.resolver.folder(*compiled.folder);
                state.projectsHaveFolders = true;
            }
            state.projects.push_back(std::move(project));
            break;
        }
        case IgnoreRule::Kind::artefactType: {
            // Only a value that is some type's raw value can match; the test
            // then compares the type's own static text.
            for (const auto &row : EnumTable<ArtefactType>::rows) {
                if (QLatin1StringView(row.raw) == rule.value())
                    state.artefactTypes.push_back(QLatin1StringView(row.raw));
            }
            break;
        }
        case IgnoreRule::Kind::pathPattern:
            if (!compiled.pattern.matchesNothing)
                state.patterns.push_back(rule.m_compiled);
            break;
        }
    }
}

IgnoreRuleMatcher::~IgnoreRuleMatcher() = default;

bool IgnoreRuleMatcher::anyMatches(const ArtefactItem &artefact)
{
    State &state = *m_state;
    if (!state.artefactTypes.empty()) {
        const QLatin1StringView type(enumRow(artefact.artefactType).raw);
        for (const QLatin1StringView raw : state.artefactTypes) {
            if (raw == type)
                return true;
        }
    }
    if (!state.projects.empty() && artefact.project) {
        const ProjectContext &project = *artefact.project;
        const QString name = project.projectName.normalized(QString::NormalizationForm_C);
        for (const State::ProjectRule &rule : state.projects) {
            if (QString::compare(name, rule.name, Qt::CaseInsensitive) == 0)
                return true;
        }
        if (state.projectsHaveFolders) {
            const QString projectPath = state.resolver.folder(project.projectPath);
            const QString repositoryPath = project.repositoryPath ? state.resolver.folder(*project.repositoryPath)
                                                                  : QString();
            for (const State::ProjectRule &rule : state.projects) {
                if (rule.folder
                    && (isAtOrBelow(projectPath, *rule.folder) || isAtOrBelow(repositoryPath, *rule.folder)))
                    return true;
            }
        }
    }
    if (!state.patterns.empty()) {
        state.patternComponents.assign(artefact.path);
        for (const auto &compiled : state.patterns) {
            if (compiledPatternMatches(compiled->pattern, state.patternComponents.components))
                return true;
        }
    }
    if (!state.folders.empty()) {
        const QString path = state.resolver.entry(artefact.path);
        for (const QString &folder : state.folders) {
            if (isAtOrBelow(path, folder))
                return true;
        }
    }
    return false;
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
            return fail(
                jsontext::wrongType(object.where(QStringLiteral("createdAt")), QStringLiteral("an ISO 8601 date")));
        createdAt = *parsed;
    }
    return IgnoreRule(*kind, value, label, createdAt, enabled.value_or(true), id);
}

} // namespace tarnel
