#include "config/ignorerule.h"

#include "base/enumtable.h"
#include "base/paths.h"
#include "config/ignorerule_p.h"
#include "config/pathglob.h"
#include "platform/files/files.h"

#include <QByteArray>
#include <QHash>
#include <QSet>

#include <cerrno>
#include <memory>
#include <optional>
#include <vector>

namespace tarnel {

namespace {

using ignorepaths::isFileSystemPath;
using ignorepaths::isPseudoUrl;
using ignorepaths::resolvingSymlinks;
using ignorepaths::urlPath;
using pathglob::compiledPatternMatches;
using pathglob::PatternComponents;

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

} // namespace tarnel
