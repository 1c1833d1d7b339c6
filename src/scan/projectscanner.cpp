#include "scan/projectscanner.h"

#include "model/paths.h"
#include "model/uuidtext.h"

#include <QFile>
#include <QSet>

#include <vector>

namespace tarnel {

namespace {

using platform::DirectoryHandle;
using platform::EntryType;
using platform::FileStatus;

constexpr int progressInterval = 64;

const QString recentlyActiveNote =
    QStringLiteral("This project changed recently, so Tarnel leaves it out of the safe recommendation set.");

struct FolderIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    bool operator==(const FolderIdentity &) const = default;
};

size_t qHash(const FolderIdentity &identity, size_t seed = 0) noexcept
{
    return qHashMulti(seed, identity.device, identity.inode);
}

FolderIdentity identityOf(const FileStatus &status)
{
    return {status.device, status.inode};
}

QDateTime dateFromNanoseconds(qint64 ns)
{
    return QDateTime::fromMSecsSinceEpoch(ns / 1000000, Qt::UTC);
}

struct Entry {
    QByteArray name;
    EntryType type;
};

bool isLockfileName(QByteArrayView name)
{
    static const QList<QByteArray> names = [] {
        QList<QByteArray> list;
        for (const LockfileRule &rule : lockfilePackageManagers())
            list.append(rule.name.toUtf8());
        return list;
    }();
    for (const QByteArray &lockfile : names) {
        if (name == QByteArrayView(lockfile))
            return true;
    }
    return false;
}

QByteArrayView lastComponent(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return QByteArrayView(path).sliced(slash + 1);
}

} // namespace

struct ProjectScanner::WalkState {
    const ProgressCallback *onProgress = nullptr;
    const CancellationToken *cancel = nullptr;
    Discovery discovery;
    QSet<QString> visitedProjects;
    int directoriesVisited = 0;

    // Each folder is listed at most once per discovery. Following links can
    // lead back into a folder already walked (a loop, or a second way into
    // the same tree), so every listed folder is remembered then. Without
    // links the only way to meet a folder twice is overlapping roots, so
    // only the roots' own identities are tracked.
    bool trackEveryFolder = false;
    QSet<FolderIdentity> listedFolders;
    QSet<FolderIdentity> rootIdentities;

    // Overlapping roots or two links to one folder must not list it twice:
    // it would be measured twice and one copy would never get a size.
    QSet<QString> artefactPaths;
    QSet<FolderIdentity> artefactIdentities;

    bool cancelled() const { return cancel->isCancelled(); }

    void report(const QByteArray &path)
    {
        if (*onProgress)
            (*onProgress)(Progress{QFile::decodeName(path), directoriesVisited,
                                   static_cast<int>(discovery.artefacts.size())});
    }
};

ProjectScanner::ProjectScanner(Options options, ProjectContextResolver resolver, Clock clock)
    : m_options(options), m_resolver(std::move(resolver)), m_clock(std::move(clock))
{
    if (!m_clock)
        m_clock = systemClock();
}

ProjectScanner::Discovery ProjectScanner::discover(const QStringList &roots, const ProgressCallback &onProgress,
                                                   const CancellationToken &cancel) const
{
    const platform::FileSystem &fs = m_resolver.fileSystem();
    WalkState state;
    state.onProgress = &onProgress;
    state.cancel = &cancel;
    state.trackEveryFolder = m_options.followSymlinks;

    QStringList uniqueRoots;
    for (const QString &root : roots) {
        const QString standardized = standardizedPath(root);
        if (!uniqueRoots.contains(standardized))
            uniqueRoots.append(standardized);
    }
    if (uniqueRoots.size() > 1) {
        for (const QString &root : std::as_const(uniqueRoots)) {
            FileStatus status;
            if (fs.status(QFile::encodeName(root), true, status) == 0)
                state.rootIdentities.insert(identityOf(status));
        }
    }

    for (const QString &root : std::as_const(uniqueRoots)) {
        if (state.cancelled())
            break;
        const qsizetype slash = root.lastIndexOf(QLatin1Char('/'));
        const QString parentFolder = slash <= 0 ? QStringLiteral("/") : root.left(slash);
        walk(nullptr, QFile::encodeName(root), nullptr, 0, nullptr, m_resolver.repositoryRoot(parentFolder), state);
    }
    return std::move(state.discovery);
}

void ProjectScanner::walk(const DirectoryHandle *parent, const QByteArray &path, const char *name, int depth,
                          const ProjectContext *inherited, const std::optional<QString> &repository,
                          WalkState &state) const
{
    const platform::FileSystem &fs = m_resolver.fileSystem();
    if (state.cancelled() || depth > m_options.maxDepth)
        return;

    DirectoryHandle opened;
    const int openError = parent ? fs.openDirectoryAt(*parent, name, opened) : fs.openDirectory(path, opened);
    platform::ScopedDirectory directory(fs, opened);

    // The folder's own status serves both its identity and, for a project,
    // its modification date.
    std::optional<FileStatus> self;
    const auto selfStatus = [&]() -> const std::optional<FileStatus> & {
        if (!self && openError == 0) {
            FileStatus status;
            if (fs.statusAt(directory.handle(), ".", false, status) == 0)
                self = status;
        }
        return self;
    };

    if (openError == 0 && (state.trackEveryFolder || !state.rootIdentities.isEmpty()) && selfStatus()) {
        const FolderIdentity identity = identityOf(*self);
        const bool isRoot = state.rootIdentities.contains(identity);
        if (state.listedFolders.contains(identity))
            return;
        if (state.trackEveryFolder || isRoot)
            state.listedFolders.insert(identity);
        // Another root met inside this one is walked here, once, with the
        // project in force, and gets the full depth of a root so that
        // nothing its own walk would have found is lost.
        if (isRoot)
            depth = 0;
    }

    ++state.directoriesVisited;
    if (state.directoriesVisited == 1 || state.directoriesVisited % progressInterval == 0)
        state.report(path);

    // One listing serves both the project markers and the walk. Files are
    // only looked at for their names; folders (and entries whose type the
    // listing does not tell) are kept for the walk.
    std::vector<Entry> entries;
    QStringList markers;
    QStringList lockfiles;
    bool holdsGit = false;
    int listError = openError;
    if (listError == 0) {
        listError = fs.readEntries(directory.handle(), [&](const char *entryName, EntryType type) {
            const QByteArrayView nameView(entryName);
            if (isProjectMarkerName(nameView)) {
                markers.append(QFile::decodeName(entryName));
                holdsGit = holdsGit || nameView == QByteArrayView(".git");
            }
            if (isLockfileName(nameView))
                lockfiles.append(QFile::decodeName(entryName));
            if (type != EntryType::regular && type != EntryType::other)
                entries.push_back(Entry{QByteArray(entryName), type});
            return true;
        });
    }
    // A folder that cannot be listed is no project.
    if (listError != 0) {
        ScanIssue issue;
        issue.id = newUuid();
        issue.path = QFile::decodeName(path);
        issue.kind = depth == 0 ? ScanIssue::Kind::unreadableRoot : ScanIssue::Kind::unreadableDirectory;
        issue.message = qt_error_string(listError);
        state.discovery.issues.append(issue);
        return;
    }

    // The file-system root is never a repository root.
    std::optional<QString> ownRepository;
    if (holdsGit && path != "/")
        ownRepository = QFile::decodeName(path);
    const std::optional<QString> &repositoryInForce = ownRepository ? ownRepository : repository;

    const ProjectContext *inForce = inherited;
    std::optional<ProjectContext> own;
    if (!markers.isEmpty()) {
        const QString folderPath = QFile::decodeName(path);
        ProjectContextResolver::KnownFolder known;
        known.lockfileNamesListed = lockfiles;
        known.repositoryPath = repositoryInForce;
        if (selfStatus())
            known.modificationDate = dateFromNanoseconds(self->modifiedNs);
        own = m_resolver.resolve(folderPath, markers, m_clock(), known);
        const QString key = standardizedPath(folderPath);
        if (!state.visitedProjects.contains(key)) {
            state.visitedProjects.insert(key);
            state.discovery.projects.append(*own);
        }
        inForce = &*own;
    }

    const QByteArrayView folderName = lastComponent(path);
    for (const Entry &entry : entries) {
        if (state.cancelled())
            return;

        EntryType type = entry.type;
        bool throughLink = false;
        if (type == EntryType::unknown) {
            FileStatus status;
            if (fs.statusAt(directory.handle(), entry.name.constData(), false, status) != 0)
                continue;
            type = status.type;
        }
        if (type == EntryType::symlink) {
            if (!m_options.followSymlinks)
                continue;
            FileStatus target;
            if (fs.statusAt(directory.handle(), entry.name.constData(), true, target) != 0)
                continue;
            type = target.type;
            throughLink = true;
        }
        if (type != EntryType::directory)
            continue;

        const QByteArray childPath = platform::childPath(path, entry.name.constData());
        if (std::optional<ArtefactKind> kind = matchArtefactRule(QByteArrayView(entry.name), folderName)) {
            FileStatus status;
            if (fs.statusAt(directory.handle(), entry.name.constData(), throughLink, status) != 0)
                continue;
            const QString itemPath = QFile::decodeName(childPath);
            const FolderIdentity identity = identityOf(status);
            if (state.artefactPaths.contains(itemPath) || state.artefactIdentities.contains(identity))
                continue;
            state.artefactPaths.insert(itemPath);
            state.artefactIdentities.insert(identity);
            state.discovery.artefacts.append(makeArtefactItem(
                itemPath, *kind, inForce ? std::optional<ProjectContext>(*inForce) : std::nullopt,
                dateFromNanoseconds(status.modifiedNs)));
            continue;
        }
        if (isNeverDescendName(QByteArrayView(entry.name)))
            continue;
        if (!m_options.includeHiddenFolders && entry.name.startsWith('.'))
            continue;
        if (depth + 1 > m_options.maxDepth)
            continue;
        // A link is opened by its path so that it is followed; ordinary
        // folders are opened relative to this one and never through a link.
        walk(throughLink ? nullptr : &directory.handle(), childPath, entry.name.constData(), depth + 1, inForce,
             repositoryInForce, state);
    }

    if (depth == 0)
        state.report(path);
}

ArtefactItem ProjectScanner::makeArtefactItem(const QString &path, const ArtefactKind &kind,
                                              const std::optional<ProjectContext> &project,
                                              const std::optional<QDateTime> &lastModified) const
{
    bool lockfileExists = false;
    if (kind.type == ArtefactType::cocoapods) {
        const QString standardized = standardizedPath(path);
        const qsizetype slash = standardized.lastIndexOf(QLatin1Char('/'));
        const QString parentFolder = slash <= 0 ? QStringLiteral("/") : standardized.left(slash);
        const QString lockfile = parentFolder == QLatin1String("/") ? QStringLiteral("/Podfile.lock")
                                                                     : parentFolder + QLatin1String("/Podfile.lock");
        FileStatus status;
        lockfileExists = m_resolver.fileSystem().status(QFile::encodeName(lockfile), true, status) == 0;
    } else {
        lockfileExists = project && project->lockfilePath.has_value();
    }

    ArtefactItem item;
    item.id = newUuid();
    item.path = path;
    item.displayName = title(kind.type);
    item.ecosystem = kind.ecosystem;
    item.artefactType = kind.type;
    item.project = project;
    item.measurementStatus = MeasurementStatus::pending;
    item.safetyLevel = effectiveSafety(kind, path, lockfileExists);
    item.lastModified = lastModified;
    item.reason = kind.reason;
    item.isProtectedByRule = isProtectedPath(path);
    item.isRecentlyActive = project && project->isRecentlyActive;
    if (kind.type == ArtefactType::nodeModules && project && project->packageManager)
        item.rebuildHint = *project->packageManager + QLatin1String(" install");
    else
        item.rebuildHint = kind.rebuildHint;
    item.isSelectedByDefault =
        item.safetyLevel == SafetyLevel::safe && !item.isProtectedByRule && !item.isRecentlyActive;
    if (item.isRecentlyActive)
        item.riskNote = recentlyActiveNote;
    return item;
}

} // namespace tarnel
