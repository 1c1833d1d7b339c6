#include "scan/projectscanner.h"

#include "model/paths.h"
#include "model/uuidtext.h"
#include "platform/descriptortable.h"

#include <QFile>
#include <QSet>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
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

// How many folders may be listed ahead of the walk. Each holds an open
// descriptor until the walk leaves it, so this also bounds descriptors.
constexpr int maxListedAhead = 256;
constexpr unsigned maxReadAheadThreads = 7;
// Room in the descriptor table for the folders a scan keeps open at once.
constexpr int descriptorsToReserve = 4096;

// A folder entry the walk may look at: folders only, files are dropped while
// listing.
struct Child {
    QByteArray name;
    bool throughLink = false;
    std::optional<ArtefactKind> kind;
    bool statusRead = false; // for a recognised artefact folder
    FileStatus status;
};

// Everything the walk needs from one folder, read in one go so that it can be
// read ahead on another thread.
struct FolderListing {
    DirectoryHandle handle; // open until the walk leaves the folder
    int error = 0;          // of opening or listing
    bool skipped = false;   // the scan was cancelled before a helper got to it
    std::optional<FileStatus> self;
    QStringList markers;
    QStringList lockfiles; // listed lockfile names that exist
    bool holdsGit = false;
    bool podfileLockExists = false;
    std::vector<Child> children; // in listing order
    int undecodableFolders = 0;  // left out: their names do not survive decoding
};

// A name whose bytes are not valid UTF-8 decodes with replacement characters,
// so two such folders can decode to one path, and a path that does not encode
// back to the same bytes names another folder or none.
bool nameRoundTrips(const QByteArray &name)
{
    for (const char c : name) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return QFile::encodeName(QFile::decodeName(name)) == name;
    }
    return true;
}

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
            const bool holdsEarlierRoot = std::any_of(walkedRoots.cbegin(), walkedRoots.cend(), [&](const QString &root) {
                return root != folder && isSameOrInside(root, folder);
            });
            if (holdsEarlierRoot)
                discovery.artefacts.removeIf(
                    [&](const ArtefactItem &earlier) { return isSameOrInside(earlier.path, folder); });
        }
        discovery.artefacts.append(std::move(item));
    }

    bool cancelled() const { return cancel->isCancelled(); }
    bool tracksIdentities() const { return trackEveryFolder || !rootIdentities.isEmpty(); }

    void report(const QByteArray &path)
    {
        if (*onProgress)
            (*onProgress)(Progress{QFile::decodeName(path), directoriesVisited,
                                   static_cast<int>(discovery.artefacts.size())});
    }
};

struct ProjectScanner::ListingTask {
    enum class State { pending, running, done, abandoned };
    State state = State::pending; // guarded by the reader's mutex
    bool readAhead = false;       // listed by a helper and not yet taken
    bool released = false;
    const DirectoryHandle *parent = nullptr; // null: opened by its path, following a link
    QByteArray path;
    QByteArray name;
    int depth = 0; // as far as the lister knows; the walk may give a nested root a fresh depth
    FolderListing listing;
    // One per child, for the children to be entered: made by whoever lists
    // this folder, or by the walk when the lister could not know.
    std::vector<std::shared_ptr<ListingTask>> childTasks;
};

// The walk itself stays on the calling thread, in order; what costs time is
// listing folders, so helper threads list ahead, deeper and deeper, the
// folders the walk will enter while it works through the ones before. The
// walk lists a folder itself when no helper has started on it yet. Links are
// never listed ahead, so a link loop cannot run away from the walk.
class ProjectScanner::ReadAhead {
public:
    ReadAhead(const platform::FileSystem &fs, const ProjectScannerOptions &options, bool wantIdentity,
              const CancellationToken &cancel)
        : m_fs(fs), m_options(options), m_wantIdentity(wantIdentity), m_cancel(cancel)
    {
        // Helpers and the walk hold folders open by the hundred; the table
        // grows now, before there are threads to stall while it does.
        platform::reserveDescriptorTable(descriptorsToReserve);
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        const unsigned helpers = options.readAheadThreads >= 0
                                     ? std::min(unsigned(options.readAheadThreads), 4 * maxReadAheadThreads)
                                     : std::min(maxReadAheadThreads, cores - 1);
        for (unsigned i = 0; i < helpers; ++i)
            m_threads.emplace_back([this] { helperLoop(); });
    }

    ~ReadAhead()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_workAvailable.notify_all();
        for (std::thread &thread : m_threads)
            thread.join();
    }

    ReadAhead(const ReadAhead &) = delete;
    ReadAhead &operator=(const ReadAhead &) = delete;

    static std::shared_ptr<ListingTask> task(const DirectoryHandle *parent, QByteArray path, QByteArray name,
                                             int depth)
    {
        auto task = std::make_shared<ListingTask>();
        task->parent = parent;
        task->path = std::move(path);
        task->name = std::move(name);
        task->depth = depth;
        return task;
    }

    // Tasks the walk made itself; it lists the first one at once.
    void offer(const std::vector<std::shared_ptr<ListingTask>> &tasks)
    {
        if (tasks.size() > 1)
            push(tasks, 1);
    }

    ListingTask &take(ListingTask &task)
    {
        std::unique_lock lock(m_mutex);
        if (task.state == ListingTask::State::pending) {
            task.state = ListingTask::State::running;
            lock.unlock();
            list(task, true);
            lock.lock();
            task.state = ListingTask::State::done;
            return task;
        }
        waitWhileRunning(lock, task);
        settle(task);
        return task;
    }

    // The walk is done with the folder (or never got to it). Everything read
    // ahead below it is released too; a helper still listing is waited for,
    // and only then are the descriptors closed.
    void release(ListingTask &task)
    {
        if (task.released)
            return;
        {
            std::unique_lock lock(m_mutex);
            if (task.state == ListingTask::State::pending)
                task.state = ListingTask::State::abandoned;
            waitWhileRunning(lock, task);
            settle(task);
        }
        task.released = true;
        for (const std::shared_ptr<ListingTask> &child : task.childTasks) {
            if (child)
                release(*child);
        }
        m_fs.closeDirectory(task.listing.handle);
    }

    // The children the walk enters, in listing order; null for the others.
    bool entersChild(const Child &child, int depth) const
    {
        if (child.kind || isNeverDescendName(QByteArrayView(child.name)))
            return false;
        if (!m_options.includeHiddenFolders && child.name.startsWith('.'))
            return false;
        return depth + 1 <= m_options.maxDepth;
    }

private:
    void push(const std::vector<std::shared_ptr<ListingTask>> &tasks, size_t skipFirst)
    {
        if (m_threads.empty() || tasks.size() <= skipFirst)
            return;
        {
            std::lock_guard lock(m_mutex);
            // Helpers take the newest task first: the first child of the
            // deepest folder listed, which is what the walk reaches next.
            for (auto it = tasks.rbegin(); it != tasks.rend() - qsizetype(skipFirst); ++it)
                m_stack.push_back(*it);
        }
        const size_t count = tasks.size() - skipFirst;
        if (count >= m_threads.size())
            m_workAvailable.notify_all();
        else
            for (size_t i = 0; i < count; ++i)
                m_workAvailable.notify_one();
    }

    void waitWhileRunning(std::unique_lock<std::mutex> &lock, ListingTask &task)
    {
        while (task.state == ListingTask::State::running) {
            m_walkWaits = true;
            m_taskDone.wait(lock);
        }
        m_walkWaits = false;
    }

    void settle(ListingTask &task)
    {
        if (!task.readAhead)
            return;
        task.readAhead = false;
        --m_listedAhead;
        m_workAvailable.notify_one();
    }

    void helperLoop()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_workAvailable.wait(lock, [this] {
                return m_stopping || (!m_stack.empty() && m_listedAhead < maxListedAhead);
            });
            if (m_stopping)
                return;
            const std::shared_ptr<ListingTask> task = std::move(m_stack.back());
            m_stack.pop_back();
            if (task->state != ListingTask::State::pending)
                continue;
            task->state = ListingTask::State::running;
            lock.unlock();
            if (m_cancel.isCancelled())
                task->listing.skipped = true;
            else
                list(*task, false);
            lock.lock();
            task->state = ListingTask::State::done;
            task->readAhead = true;
            ++m_listedAhead;
            if (m_walkWaits)
                m_taskDone.notify_all();
        }
    }

    void list(ListingTask &task, bool byWalk)
    {
        FolderListing &listing = task.listing;
        DirectoryHandle handle;
        listing.error = task.parent ? m_fs.openDirectoryAt(*task.parent, task.name.constData(), handle)
                                    : m_fs.openDirectory(task.path, handle);
        if (listing.error != 0)
            return;
        listing.handle = handle;

        const auto readSelf = [&] {
            FileStatus status;
            if (m_fs.statusAt(listing.handle, ".", false, status) == 0)
                listing.self = status;
        };
        if (m_wantIdentity)
            readSelf();

        struct Raw {
            QByteArray name;
            EntryType type;
        };
        std::vector<Raw> raw;
        QList<QByteArray> lockfileNames;
        listing.error = m_fs.readEntries(listing.handle, [&](const char *entryName, EntryType type) {
            const QByteArrayView nameView(entryName);
            if (isProjectMarkerName(nameView)) {
                listing.markers.append(QFile::decodeName(entryName));
                listing.holdsGit = listing.holdsGit || nameView == QByteArrayView(".git");
            }
            if (isLockfileName(nameView))
                lockfileNames.append(QByteArray(entryName));
            if (type != EntryType::regular && type != EntryType::other)
                raw.push_back(Raw{QByteArray(entryName), type});
            return true;
        });
        if (listing.error != 0)
            return;

        if (!listing.markers.isEmpty() && !listing.self)
            readSelf();
        for (const QByteArray &name : std::as_const(lockfileNames)) {
            // Listed is not enough: a dangling link names no lockfile.
            FileStatus status;
            if (m_fs.statusAt(listing.handle, name.constData(), true, status) == 0)
                listing.lockfiles.append(QFile::decodeName(name));
        }

        const QByteArrayView folderName = lastComponent(task.path);
        bool holdsPods = false;
        for (Raw &entry : raw) {
            EntryType type = entry.type;
            bool throughLink = false;
            if (type == EntryType::unknown) {
                FileStatus status;
                if (m_fs.statusAt(listing.handle, entry.name.constData(), false, status) != 0)
                    continue;
                type = status.type;
            }
            if (type == EntryType::symlink) {
                if (!m_options.followSymlinks)
                    continue;
                FileStatus target;
                if (m_fs.statusAt(listing.handle, entry.name.constData(), true, target) != 0)
                    continue;
                type = target.type;
                throughLink = true;
            }
            if (type != EntryType::directory)
                continue;
            if (!nameRoundTrips(entry.name)) {
                ++listing.undecodableFolders;
                continue;
            }
            Child child;
            child.name = std::move(entry.name);
            child.throughLink = throughLink;
            child.kind = matchArtefactRule(QByteArrayView(child.name), folderName);
            if (child.kind) {
                child.statusRead =
                    m_fs.statusAt(listing.handle, child.name.constData(), throughLink, child.status) == 0;
                holdsPods = holdsPods || child.kind->type == ArtefactType::cocoapods;
            }
            listing.children.push_back(std::move(child));
        }
        if (holdsPods) {
            FileStatus status;
            listing.podfileLockExists = m_fs.statusAt(listing.handle, "Podfile.lock", true, status) == 0;
        }

        // Read ahead into the folders below. A cancelled scan stops here.
        task.childTasks.resize(listing.children.size());
        if (m_threads.empty() || m_cancel.isCancelled())
            return;
        std::vector<std::shared_ptr<ListingTask>> ahead;
        for (size_t i = 0; i < listing.children.size(); ++i) {
            const Child &child = listing.children[i];
            if (child.throughLink || !entersChild(child, task.depth))
                continue;
            task.childTasks[i] = ReadAhead::task(&listing.handle, platform::childPath(task.path, child.name.constData()),
                                                 child.name, task.depth + 1);
            ahead.push_back(task.childTasks[i]);
        }
        push(ahead, byWalk ? 1 : 0);
    }

    const platform::FileSystem &m_fs;
    const ProjectScannerOptions m_options;
    const bool m_wantIdentity;
    const CancellationToken m_cancel;

    std::mutex m_mutex;
    std::condition_variable m_workAvailable;
    std::condition_variable m_taskDone;
    std::vector<std::shared_ptr<ListingTask>> m_stack;
    int m_listedAhead = 0;
    bool m_walkWaits = false;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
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

    state.rootsMayNest = uniqueRoots.size() > 1;

    ReadAhead reader(fs, m_options, state.tracksIdentities(), cancel);
    for (const QString &root : std::as_const(uniqueRoots)) {
        if (state.cancelled())
            break;
        if (state.rootsMayNest && (state.artefactPaths.contains(root) || state.isInsideListedArtefact(root)))
            continue;
        state.walkedRoots.append(root);
        const QString parentFolder = parentPath(root);
        const std::shared_ptr<ListingTask> task = ReadAhead::task(nullptr, QFile::encodeName(root), QByteArray(), 0);
        walk(reader, *task, 0, nullptr, m_resolver.repositoryRoot(parentFolder), state);
        reader.release(*task);
    }
    return std::move(state.discovery);
}

void ProjectScanner::walk(ReadAhead &reader, ListingTask &task, int depth, const ProjectContext *inherited,
                          const std::optional<QString> &repository, WalkState &state) const
{
    if (state.cancelled() || depth > m_options.maxDepth)
        return;
    reader.take(task);
    const FolderListing &listing = task.listing;
    if (listing.skipped)
        return;
    const QByteArray &path = task.path;

    if (listing.error == 0 && state.tracksIdentities() && listing.self) {
        const FolderIdentity identity = identityOf(*listing.self);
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

    if (listing.undecodableFolders > 0) {
        ScanIssue issue;
        issue.id = newUuid();
        issue.path = QFile::decodeName(path);
        issue.kind = ScanIssue::Kind::unreadableDirectory;
        issue.message = listing.undecodableFolders == 1
            ? QStringLiteral("A folder here has a name that is not valid UTF-8; it was not scanned.")
            : QStringLiteral("%1 folders here have names that are not valid UTF-8; they were not scanned.")
                  .arg(listing.undecodableFolders);
        state.discovery.issues.append(issue);
    }

    // The file-system root is never a repository root.
    std::optional<QString> ownRepository;
    if (listing.holdsGit && path != "/")
        ownRepository = QFile::decodeName(path);
    const std::optional<QString> &repositoryInForce = ownRepository ? ownRepository : repository;

    const ProjectContext *inForce = inherited;
    std::optional<ProjectContext> own;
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
            state.discovery.projects.append(*own);
        }
        inForce = &*own;
    }

    // Links, and folders the lister did not expect to enter (a nested root
    // walked with a fresh depth), get their tasks here.
    const std::vector<Child> &children = listing.children;
    std::vector<std::shared_ptr<ListingTask>> &tasks = task.childTasks;
    tasks.resize(children.size());
    std::vector<std::shared_ptr<ListingTask>> late;
    for (size_t i = 0; i < children.size(); ++i) {
        const Child &child = children[i];
        if (tasks[i] || !reader.entersChild(child, depth))
            continue;
        // A link is opened by its path so that it is followed; ordinary
        // folders are opened relative to this one and never through a link.
        tasks[i] = ReadAhead::task(child.throughLink ? nullptr : &listing.handle,
                                   platform::childPath(path, child.name.constData()), child.name, depth + 1);
        late.push_back(tasks[i]);
    }
    reader.offer(late);

    for (size_t i = 0; i < children.size(); ++i) {
        if (state.cancelled())
            return;
        const Child &child = children[i];
        if (child.kind) {
            if (!child.statusRead)
                continue;
            if (child.throughLink && linksToAFolderHoldingIt(path, child.name))
                continue;
            const QString itemPath = QFile::decodeName(platform::childPath(path, child.name.constData()));
            const FolderIdentity identity = identityOf(child.status);
            if (state.artefactPaths.contains(itemPath) || state.artefactIdentities.contains(identity))
                continue;
            if (state.rootsMayNest && state.isInsideListedArtefact(itemPath))
                continue;
            state.artefactPaths.insert(itemPath);
            state.artefactIdentities.insert(identity);
            const bool lockfileExists = child.kind->type == ArtefactType::cocoapods
                                            ? listing.podfileLockExists
                                            : inForce && inForce->lockfilePath.has_value();
            state.addArtefact(
                buildItem(itemPath, *child.kind, inForce ? std::optional<ProjectContext>(*inForce) : std::nullopt,
                          platform::modificationDate(child.status), lockfileExists));
            continue;
        }
        if (!tasks[i] || !reader.entersChild(child, depth))
            continue;
        walk(reader, *tasks[i], depth + 1, inForce, repositoryInForce, state);
        // Done with that subtree: its descriptors can go now rather than
        // when this folder is left.
        reader.release(*tasks[i]);
    }

    if (depth == 0)
        state.report(path);
}

bool ProjectScanner::linksToAFolderHoldingIt(const QByteArray &folder, const QByteArray &name) const
{
    // A link to its own project, or to any folder above, would be measured
    // as an artefact the size of the whole project.
    const platform::FileSystem &fs = m_resolver.fileSystem();
    QByteArray target;
    QByteArray resolvedFolder;
    if (fs.resolvedPath(platform::childPath(folder, name.constData()), target) != 0
        || fs.resolvedPath(folder, resolvedFolder) != 0)
        return false;
    if (target == "/" || resolvedFolder == target)
        return true;
    return resolvedFolder.startsWith(target) && resolvedFolder.at(target.size()) == '/';
}

ArtefactItem ProjectScanner::makeArtefactItem(const QString &path, const ArtefactKind &kind,
                                              const std::optional<ProjectContext> &project,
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

ArtefactItem ProjectScanner::buildItem(const QString &path, const ArtefactKind &kind,
                                       const std::optional<ProjectContext> &project,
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
