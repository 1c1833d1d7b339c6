#include "scan/projectscanner.h"

#include "base/paths.h"
#include "base/uuidtext.h"
#include "platform/files/files.h"
#include "scan/foundfolder.h"
#include "scan/readahead.h"
#include "scan/scantexts.h"

#include <QFile>
#include <QSet>

#include <QThreadPool>

#include <algorithm>
#include <memory>
#include <vector>

namespace tarnel {

namespace {

using platform::FileStatus;

constexpr int progressInterval = 64;

} // namespace

struct ProjectScanner::WalkState {
    const ProgressCallback *onProgress = nullptr;
    const ArtefactCallback *onArtefact = nullptr;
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
    QSet<platform::FileIdentity> listedFolders;
    QSet<platform::FileIdentity> rootIdentities;

    // Overlapping roots or two links to one folder must not list it twice:
    // it would be measured twice and one copy would never get a size.
    QSet<QString> artefactPaths;
    QSet<platform::FileIdentity> artefactIdentities;

    // With several roots one may lie inside an artefact folder another root
    // lists; the folder is measured whole, so nothing inside it is listed
    // as well (its bytes would count twice).
    QStringList walkedRoots;
    bool rootsMayNest = false;

    bool isInsideListedArtefact(const QString &path) const
    {
        for (qsizetype slash = path.lastIndexOf(QLatin1Char('/')); slash > 0;
             slash = path.lastIndexOf(QLatin1Char('/'), slash - 1)) {
            if (artefactPaths.contains(path.left(slash)))
                return true;
        }
        return false;
    }

    void addArtefact(ArtefactItem item)
    {
        if (rootsMayNest) {
            const QString folder = item.path;
            const bool holdsEarlierRoot = std::any_of(
                walkedRoots.cbegin(), walkedRoots.cend(),
                [&](const QString &root) { return root != folder && isSameOrInside(root, folder); });
            if (holdsEarlierRoot)
                discovery.artefacts.removeIf(
                    [&](const ArtefactItem &earlier) { return isSameOrInside(earlier.path, folder); });
        }
        if (*onArtefact)
            (*onArtefact)(item);
        discovery.artefacts.append(std::move(item));
    }

    bool cancelled() const { return cancel->isCancelled(); }
    bool tracksIdentities() const { return trackEveryFolder || !rootIdentities.isEmpty(); }

    void report(const QByteArray &path)
    {
        if (*onProgress)
            (*onProgress)(
                Progress{QFile::decodeName(path), directoriesVisited, static_cast<int>(discovery.artefacts.size())});
    }
};

ProjectScanner::ProjectScanner(Options options, ProjectContextResolver resolver, Clock clock)
    : m_options(options)
    , m_resolver(std::move(resolver))
    , m_clock(std::move(clock))
{
    if (!m_clock)
        m_clock = systemClock();
}

ProjectScanner::Discovery ProjectScanner::discover(const QStringList &roots, const ProgressCallback &onProgress,
                                                   const CancellationToken &cancel, QThreadPool *threads,
                                                   const ArtefactCallback &onArtefact) const
{
    const platform::FileSystem &fs = m_resolver.fileSystem();
    WalkState state;
    state.onProgress = &onProgress;
    state.onArtefact = &onArtefact;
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
                state.rootIdentities.insert(platform::identityOf(status));
        }
    }

    state.rootsMayNest = uniqueRoots.size() > 1;

    ReadAhead reader(fs, m_options, state.tracksIdentities(), cancel,
                     threads ? threads : QThreadPool::globalInstance());
    for (const QString &root : std::as_const(uniqueRoots)) {
        if (state.cancelled())
            break;
        if (state.rootsMayNest && (state.artefactPaths.contains(root) || state.isInsideListedArtefact(root)))
            continue;
        state.walkedRoots.append(root);
        const QString parentFolder = parentPath(root);
        const std::shared_ptr<ListingTask> task = ListingTask::make(nullptr, QFile::encodeName(root), QByteArray(), 0);
        walk(reader, *task, 0, SharedProject(), m_resolver.repositoryRoot(parentFolder), false, state);
        reader.release(*task);
    }
    return std::move(state.discovery);
}

void ProjectScanner::walk(ReadAhead &reader, ListingTask &task, int depth, const SharedProject &inherited,
                          const std::optional<QString> &repository, bool belowFollowedLink, WalkState &state) const
{
    if (state.cancelled() || depth > m_options.maxDepth)
        return;
    reader.take(task);
    const FolderListing &listing = task.listing;
    if (listing.skipped)
        return;
    const QByteArray &path = task.path;

    if (listing.error == 0 && state.tracksIdentities() && listing.self) {
        const platform::FileIdentity identity = platform::identityOf(*listing.self);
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

    // A folder that cannot be listed is no project.
    if (listing.error != 0) {
        ScanIssue issue;
        issue.id = newUuid();
        issue.path = QFile::decodeName(path);
        issue.kind = depth == 0 ? ScanIssue::Kind::unreadableRoot : ScanIssue::Kind::unreadableDirectory;
        issue.message = qt_error_string(listing.error);
        state.discovery.issues.append(issue);
        return;
    }

    if (!listing.undecodableFolders.isEmpty()) {
        // In byte order, so that a rescan says the same.
        QList<QByteArray> names = listing.undecodableFolders;
        std::sort(names.begin(), names.end());
        QStringList shown;
        for (const QByteArray &name : std::as_const(names))
            shown.append(platform::escapedNameText(name));
        ScanIssue issue;
        issue.id = newUuid();
        issue.path = QFile::decodeName(path);
        issue.kind = ScanIssue::Kind::unreadableDirectory;
        issue.message = scantext::undecodableFoldersMessage(shown);
        state.discovery.issues.append(issue);
    }

    // The file-system root is never a repository root.
    std::optional<QString> ownRepository;
    if (listing.holdsGit && path != "/")
        ownRepository = QFile::decodeName(path);
    const std::optional<QString> &repositoryInForce = ownRepository ? ownRepository : repository;

    // Every item of a project shares the one context made here.
    SharedProject own;
    if (!listing.markers.isEmpty()) {
        const QString folderPath = QFile::decodeName(path);
        ProjectContextResolver::KnownFolder known;
        known.lockfileNamesListed = listing.lockfiles;
        known.lockfileNamesVerified = true;
        known.repositoryPath = repositoryInForce;
        if (listing.self)
            known.modificationDate = platform::modificationDate(*listing.self);
        own = m_resolver.resolve(folderPath, listing.markers, m_clock(), known);
        const QString key = standardizedPath(folderPath);
        if (!state.visitedProjects.contains(key)) {
            state.visitedProjects.insert(key);
            state.discovery.projects.append(own);
        }
    }
    const SharedProject &inForce = own ? own : inherited;

    // Links, and folders the lister did not expect to enter (a nested root
    // walked with a fresh depth), get their tasks here.
    const std::vector<ListedChild> &children = listing.children;
    std::vector<std::shared_ptr<ListingTask>> &tasks = task.childTasks;
    tasks.resize(children.size());
    {
        std::vector<std::shared_ptr<ListingTask>> late;
        for (size_t i = 0; i < children.size(); ++i) {
            if (state.cancelled())
                return;
            const ListedChild &child = children[i];
            if (tasks[i] || !reader.entersChild(child, depth))
                continue;
            // A link is opened by its path so that it is followed; ordinary
            // folders are opened relative to this one and never through a link.
            tasks[i] = ListingTask::make(child.throughLink ? nullptr : &listing.handle,
                                         platform::childPath(path, child.name.constData()), child.name, depth + 1);
            late.push_back(tasks[i]);
        }
        reader.offer(late);
    }

    // Below a followed link the clean follows no link on the path the walk
    // took, so each artefact there is looked at again where it really lies,
    // through this folder's real path, resolved once. Elsewhere what the
    // listing read stands, and nothing is resolved.
    const platform::Files files(m_resolver.fileSystem());
    std::optional<QString> realFolder;
    if (belowFollowedLink && std::any_of(children.cbegin(), children.cend(), [](const ListedChild &child) {
            return child.kind.has_value();
        })) {
        if (const auto resolved = files.resolvedPath(QFile::decodeName(path)))
            realFolder = *resolved;
    }
    for (size_t i = 0; i < children.size(); ++i) {
        if (state.cancelled())
            return;
        const ListedChild &child = children[i];
        if (child.kind) {
            if (!child.statusRead)
                continue;
            const QString itemPath = QFile::decodeName(platform::childPath(path, child.name.constData()));
            FoundFolder found{
                itemPath, platform::modificationDate(child.status), platform::identityOf(child.status), {}};
            if (belowFollowedLink) {
                // Where it cannot be told where the artefact lies, nothing could clean it.
                std::optional<FoundFolder> real = realFolder ? folderInRealFolder(files, itemPath, *realFolder)
                                                             : std::nullopt;
                if (!real)
                    continue;
                found = std::move(*real);
            }
            const platform::FileIdentity identity = found.identity;
            if (state.artefactPaths.contains(itemPath) || state.artefactIdentities.contains(identity))
                continue;
            if (state.rootsMayNest && state.isInsideListedArtefact(itemPath))
                continue;
            state.artefactPaths.insert(itemPath);
            state.artefactIdentities.insert(identity);
            const bool lockfileExists = child.kind->type == ArtefactType::cocoapods
                                            ? listing.podfileLockExists
                                            : inForce && inForce->lockfilePath.has_value();
            ArtefactItem item = buildItem(itemPath, *child.kind, inForce, found.lastModified, lockfileExists);
            item.realPath = std::move(found.realPath);
            state.addArtefact(std::move(item));
            continue;
        }
        if (!tasks[i] || !reader.entersChild(child, depth))
            continue;
        walk(reader, *tasks[i], depth + 1, inForce, repositoryInForce, belowFollowedLink || child.throughLink, state);
        // Done with that subtree: its descriptors and its listings go now
        // rather than when this folder is left. Kept, every listing of the
        // tree would stay until the walk ends.
        reader.release(*tasks[i]);
        tasks[i].reset();
    }

    if (depth == 0)
        state.report(path);
}

ArtefactItem ProjectScanner::makeArtefactItem(const QString &path, const ArtefactKind &kind,
                                              const SharedProject &project,
                                              const std::optional<QDateTime> &lastModified) const
{
    bool lockfileExists = false;
    if (kind.type == ArtefactType::cocoapods) {
        const QString parentFolder = parentPath(path);
        const QString lockfile = parentFolder == QLatin1String("/") ? QStringLiteral("/Podfile.lock")
                                                                    : parentFolder + QLatin1String("/Podfile.lock");
        FileStatus status;
        lockfileExists = m_resolver.fileSystem().status(QFile::encodeName(lockfile), true, status) == 0;
    } else {
        lockfileExists = project && project->lockfilePath.has_value();
    }
    return buildItem(path, kind, project, lastModified, lockfileExists);
}

ArtefactItem ProjectScanner::buildItem(const QString &path, const ArtefactKind &kind, const SharedProject &project,
                                       const std::optional<QDateTime> &lastModified, bool lockfileExists) const
{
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
        item.rebuildHint = installHint(*project->packageManager);
    else
        item.rebuildHint = kind.rebuildHint;
    item.isSelectedByDefault = item.safetyLevel == SafetyLevel::safe && !item.isProtectedByRule
                               && !item.isRecentlyActive;
    if (item.isRecentlyActive)
        item.riskNote = scantext::recentlyChangedProjectNote();
    return item;
}

} // namespace tarnel
