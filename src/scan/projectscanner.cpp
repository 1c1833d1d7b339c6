#include "scan/projectscanner.h"

#include "base/paths.h"
#include "base/uuidtext.h"
#include "platform/files/files.h"
#include "platform/files/userfolders.h"
#include "platform/trash/trash.h"
#include "scan/foundfolder.h"
#include "scan/readahead.h"
#include "scan/scantexts.h"

#include <QFile>
#include <QSet>

#include <QThreadPool>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <vector>

namespace tarnel {

namespace {

using platform::FileStatus;

constexpr int progressInterval = 64;

ScanIssue issueAt(const QString &path, ScanIssue::Kind kind, const QString &message)
{
    ScanIssue issue;
    issue.id = newUuid();
    issue.path = path;
    issue.kind = kind;
    issue.message = message;
    return issue;
}

} // namespace

struct ProjectScanner::WalkState {
    const ProgressCallback *onProgress = nullptr;
    const ArtefactCallback *onArtefact = nullptr;
    const CancellationToken *cancel = nullptr;
    Discovery discovery;
    QSet<QString> visitedProjects;
    int directoriesVisited = 0;
    // The home Trash's folders by what they are (homeTrashIdentities):
    // nothing in them is listed, whatever name the walk meets them by.
    QSet<platform::FileIdentity> homeTrash;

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
    // A folder entered by its name may be the home Trash under a second name
    // that is no link (a bind mount, the home bound under another folder),
    // which only its own identity tells.
    bool readsEveryIdentity() const { return tracksIdentities() || !homeTrash.isEmpty(); }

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

// One folder of the walk, and what it hands down to the folders it enters.
struct ProjectScanner::Folder {
    ListingTask *task = nullptr;
    int depth = 0;
    SharedProject project; // in force from above
    // The nearest folder above holding ".git", known from the listings on
    // the way down instead of climbing for every project.
    std::optional<QString> repository;
    // The folder with every link on its path resolved; none where that
    // cannot be told, and then nothing found in it is listed, since nothing
    // could clean it.
    std::optional<QString> realPath;
    // A link lies on the folder's path (a chosen folder that is one, or a
    // followed one): each artefact here is looked at again where it really
    // lies. Elsewhere the listing's own look stands.
    bool belowLink = false;
};

ProjectScanner::Discovery ProjectScanner::discover(const QStringList &roots, const ProgressCallback &onProgress,
                                                   const CancellationToken &cancel, QThreadPool *threads,
                                                   const ArtefactCallback &onArtefact) const
{
    const platform::FileSystem &fs = m_resolver.fileSystem();
    const platform::Files files(fs);
    WalkState state;
    state.onProgress = &onProgress;
    state.onArtefact = &onArtefact;
    state.cancel = &cancel;
    state.trackEveryFolder = m_options.followSymlinks;
    if (const auto homeTrash = platform::homeTrashIdentities(files)) {
        state.homeTrash = *homeTrash;
    } else {
        // Its second names cannot be told: the walk knows a disk's Trash
        // by its name still, and the scan says what it could not look at.
        state.discovery.issues.append(issueAt(platform::homeTrashFolder(), ScanIssue::Kind::unreadableDirectory,
                                              qt_error_string(homeTrash.error().code)));
    }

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

    ReadAhead reader(fs, m_options, state.readsEveryIdentity(), cancel,
                     threads ? threads : QThreadPool::globalInstance());
    for (const QString &root : std::as_const(uniqueRoots)) {
        if (state.cancelled())
            break;
        if (state.rootsMayNest && (state.artefactPaths.contains(root) || state.isInsideListedArtefact(root)))
            continue;
        Folder folder;
        if (!reachesRealFolder(root, true, folder, state))
            continue;
        folder.belowLink = folder.realPath && *folder.realPath != root;
        state.walkedRoots.append(root);
        const std::shared_ptr<ListingTask> task = ListingTask::make(nullptr, QFile::encodeName(root), QByteArray(), 0);
        folder.task = task.get();
        folder.repository = m_resolver.repositoryRoot(parentPath(root));
        walk(reader, std::move(folder), state);
        reader.release(*task);
    }
    return std::move(state.discovery);
}

bool ProjectScanner::reachesRealFolder(const QString &path, bool chosen, Folder &folder, WalkState &state) const
{
    const platform::Files files(m_resolver.fileSystem());
    const ScanIssue::Kind kind = chosen ? ScanIssue::Kind::unreadableRoot : ScanIssue::Kind::unreadableDirectory;
    const auto real = files.resolvedPath(path);
    if (!real) {
        const int code = real.error().code;
        // One that is not there is said by its listing.
        if (code == ENOENT || code == ENOTDIR)
            return true;
        state.discovery.issues.append(issueAt(path, kind, qt_error_string(code)));
        return false;
    }
    const auto inTrash = platform::liesInTrash(files, *real, state.homeTrash);
    if (!inTrash) {
        state.discovery.issues.append(issueAt(path, kind, qt_error_string(inTrash.error().code)));
        return false;
    }
    if (*inTrash) {
        // A Trash the walk meets on its way is passed by; one chosen is
        // the whole of what was asked, so the scan says why it found nothing.
        if (chosen)
            state.discovery.issues.append(issueAt(path, kind, scantext::folderInTrashMessage()));
        return false;
    }
    folder.realPath = *real;
    return true;
}

bool ProjectScanner::enter(ReadAhead &reader, Folder &folder, WalkState &state) const
{
    if (state.cancelled() || folder.depth > m_options.maxDepth)
        return false;
    ListingTask &task = *folder.task;
    reader.take(task);
    const FolderListing &listing = task.listing;
    if (listing.skipped)
        return false;
    const QByteArray &path = task.path;

    if (listing.error == 0 && listing.self && state.homeTrash.contains(platform::identityOf(*listing.self)))
        return false;
    if (listing.error == 0 && state.tracksIdentities() && listing.self) {
        const platform::FileIdentity identity = platform::identityOf(*listing.self);
        const bool isRoot = state.rootIdentities.contains(identity);
        if (state.listedFolders.contains(identity))
            return false;
        if (state.trackEveryFolder || isRoot)
            state.listedFolders.insert(identity);
        // Another root met inside this one is walked here, once, with the
        // project in force, and gets the full depth of a root so that
        // nothing its own walk would have found is lost.
        if (isRoot)
            folder.depth = 0;
    }

    ++state.directoriesVisited;
    if (state.directoriesVisited == 1 || state.directoriesVisited % progressInterval == 0)
        state.report(path);

    // A folder that cannot be listed is no project.
    if (listing.error != 0) {
        state.discovery.issues.append(
            issueAt(QFile::decodeName(path),
                    folder.depth == 0 ? ScanIssue::Kind::unreadableRoot : ScanIssue::Kind::unreadableDirectory,
                    qt_error_string(listing.error)));
        return false;
    }

    if (!listing.undecodableFolders.isEmpty()) {
        // In byte order, so that a rescan says the same.
        QList<QByteArray> names = listing.undecodableFolders;
        std::sort(names.begin(), names.end());
        QStringList shown;
        for (const QByteArray &name : std::as_const(names))
            shown.append(platform::escapedNameText(name));
        state.discovery.issues.append(issueAt(QFile::decodeName(path), ScanIssue::Kind::unreadableDirectory,
                                              scantext::undecodableFoldersMessage(shown)));
    }
    return true;
}

void ProjectScanner::walk(ReadAhead &reader, Folder folder, WalkState &state) const
{
    if (!enter(reader, folder, state))
        return;
    ListingTask &task = *folder.task;
    const FolderListing &listing = task.listing;
    const QByteArray &path = task.path;
    const int depth = folder.depth;

    // The file-system root is never a repository root.
    std::optional<QString> ownRepository;
    if (listing.holdsGit && path != "/")
        ownRepository = QFile::decodeName(path);
    const std::optional<QString> &repositoryInForce = ownRepository ? ownRepository : folder.repository;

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
    const SharedProject &inForce = own ? own : folder.project;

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

    for (size_t i = 0; i < children.size(); ++i) {
        if (state.cancelled())
            return;
        const ListedChild &child = children[i];
        if (child.kind) {
            if (child.statusRead)
                listArtefact(folder, child, inForce, state);
            continue;
        }
        if (!tasks[i] || !reader.entersChild(child, depth))
            continue;
        Folder below{tasks[i].get(),    depth + 1,    inForce,
                     repositoryInForce, std::nullopt, folder.belowLink || child.throughLink};
        if (child.throughLink) {
            // Resolved where the link is entered, once for all below it. A
            // folder entered by its name is a disk's Trash only by that name,
            // which the listing left out already, and the home Trash by its
            // identity, which entering it tells.
            if (!reachesRealFolder(QFile::decodeName(tasks[i]->path), false, below, state))
                continue;
        } else if (folder.realPath) {
            below.realPath = joinedPath(*folder.realPath, QFile::decodeName(child.name));
        }
        walk(reader, std::move(below), state);
        // Done with that subtree: its descriptors and its listings go now
        // rather than when this folder is left. Kept, every listing of the
        // tree would stay until the walk ends.
        reader.release(*tasks[i]);
        tasks[i].reset();
    }

    if (depth == 0)
        state.report(path);
}

void ProjectScanner::listArtefact(const Folder &folder, const ListedChild &child, const SharedProject &project,
                                  WalkState &state) const
{
    const QString itemPath = QFile::decodeName(platform::childPath(folder.task->path, child.name.constData()));
    // Where it cannot be told where the artefact lies, nothing could clean it.
    if (!folder.realPath)
        return;
    std::optional<FoundFolder> found;
    if (folder.belowLink)
        found = folderInRealFolder(platform::Files(m_resolver.fileSystem()), itemPath, *folder.realPath);
    else
        found = FoundFolder{itemPath, platform::modificationDate(child.status),
                            RealPlace{itemPath, platform::identityOf(child.status)}};
    if (!found)
        return;
    const platform::FileIdentity identity = found->place.identity;
    if (state.artefactPaths.contains(itemPath) || state.artefactIdentities.contains(identity)
        || state.homeTrash.contains(identity))
        return;
    if (state.rootsMayNest && state.isInsideListedArtefact(itemPath))
        return;
    state.artefactPaths.insert(itemPath);
    state.artefactIdentities.insert(identity);
    const bool lockfileExists = child.kind->type == ArtefactType::cocoapods
                                    ? folder.task->listing.podfileLockExists
                                    : project && project->lockfilePath.has_value();
    state.addArtefact(buildItem(*found, *child.kind, project, lockfileExists));
}

ArtefactItem ProjectScanner::buildItem(const FoundFolder &found, const ArtefactKind &kind, const SharedProject &project,
                                       bool lockfileExists) const
{
    ArtefactItem item;
    item.id = newUuid();
    item.path = found.path;
    item.realPlace = found.place;
    item.displayName = title(kind.type);
    item.ecosystem = kind.ecosystem;
    item.artefactType = kind.type;
    item.project = project;
    item.measurementStatus = MeasurementStatus::pending;
    item.lastModified = found.lastModified;
    item.reason = kind.reason;
    item.isProtectedByRule = isProtectedPlace(item);
    item.safetyLevel = item.isProtectedByRule ? SafetyLevel::protected_
                                              : effectiveSafety(kind, item.path, lockfileExists);
    item.isRecentlyActive = project && project->isRecentlyActive;
    if (kind.type == ArtefactType::nodeModules && project && project->packageManager)
        item.rebuildHint = installHint(*project->packageManager);
    else
        item.rebuildHint = kind.rebuildHint;
    item.isSelectedByDefault = item.safetyLevel == SafetyLevel::safe && !item.isProtectedByRule
                               && !item.isRecentlyActive;
    // Protection matters more: a recently changed project still shows that
    // on a line of its own, from its flag.
    item.riskNote = scantext::realPlaceProtectionNote(item);
    if (!item.riskNote && item.isRecentlyActive)
        item.riskNote = scantext::recentlyChangedProjectNote();
    return item;
}

} // namespace tarnel
