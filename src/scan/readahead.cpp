#include "scan/readahead.h"

#include "platform/descriptortable.h"

#include <QFile>
#include <QThreadPool>

#include <algorithm>
#include <thread>

namespace tarnel {

namespace {

using platform::EntryType;
using platform::FileStatus;

// How many folders may be listed ahead of the walk. Each holds an open
// descriptor until the walk leaves it, so this also bounds descriptors.
constexpr int maxListedAhead = 256;
// Room in the descriptor table for the folders a scan keeps open at once.
constexpr int descriptorsToReserve = 4096;

// A name whose bytes are not valid UTF-8 decodes with replacement characters,
// so two such folders can decode to one path, and a path that does not encode
// back to the same bytes names another folder or none.
bool nameRoundTrips(QByteArrayView name)
{
    for (const char c : name) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            const QByteArray bytes = name.toByteArray();
            return QFile::encodeName(QFile::decodeName(bytes)) == bytes;
        }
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

int helpersWanted(const ProjectScannerOptions &options)
{
    if (options.readAheadThreads >= 0)
        return std::min(options.readAheadThreads, 4 * maxReadAheadThreads);
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    return std::min(maxReadAheadThreads, cores - 1);
}

} // namespace

EntryClass classifyEntry(const ListedEntry &entry, QByteArrayView folderName, const ProjectScannerOptions &options)
{
    switch (entry.type) {
    case EntryType::unknown:
        return {EntryAction::readType, std::nullopt};
    case EntryType::symlink:
        // A link reached through a link leads nowhere that stat could reach.
        if (!options.followSymlinks || entry.throughLink)
            return {EntryAction::skipLink, std::nullopt};
        return {EntryAction::followLink, std::nullopt};
    case EntryType::regular:
    case EntryType::other:
        return {EntryAction::skipNotFolder, std::nullopt};
    case EntryType::directory:
        break;
    }
    if (!nameRoundTrips(entry.name))
        return {EntryAction::skipUndecodableName, std::nullopt};
    if (std::optional<ArtefactKind> kind = matchArtefactRule(entry.name, folderName)) {
        // A link in an artefact's place is no artefact: moving the link frees
        // nothing, and the folder it leads to lies elsewhere, maybe shared or
        // holding the project itself.
        if (entry.throughLink)
            return {EntryAction::skipLink, std::nullopt};
        return {EntryAction::artefact, std::move(kind)};
    }
    if (isNeverDescendName(entry.name))
        return {EntryAction::skipNeverDescend, std::nullopt};
    if (!options.includeHiddenFolders && entry.name.startsWith('.'))
        return {EntryAction::skipHidden, std::nullopt};
    return {EntryAction::descend, std::nullopt};
}

std::shared_ptr<ListingTask> ListingTask::make(const platform::DirectoryHandle *parent, QByteArray path,
                                               QByteArray name, int depth)
{
    auto task = std::make_shared<ListingTask>();
    task->parent = parent;
    task->path = std::move(path);
    task->name = std::move(name);
    task->depth = depth;
    return task;
}

void listFolder(const platform::FileSystem &fs, const ProjectScannerOptions &options, bool wantIdentity,
                ListingTask &task, const CancellationToken &cancel)
{
    FolderListing &listing = task.listing;
    platform::DirectoryHandle handle;
    listing.error = task.parent ? fs.openDirectoryAt(*task.parent, task.name.constData(), handle)
                                : fs.openDirectory(task.path, handle);
    if (listing.error != 0)
        return;
    listing.handle = handle;

    const auto readSelf = [&] {
        FileStatus status;
        const int error = fs.statusAt(listing.handle, ".", false, status);
        if (error == 0)
            listing.self = status;
        return error;
    };
    // The walk tells by the identity what the folder is (one it listed
    // already, the home Trash): a folder it cannot tell is not listed.
    if (wantIdentity && (listing.error = readSelf()) != 0)
        return;

    struct Raw {
        QByteArray name;
        EntryType type;
    };
    std::vector<Raw> raw;
    QList<QByteArray> lockfileNames;
    bool cancelled = false;
    listing.error = fs.readEntries(listing.handle, [&](const char *entryName, EntryType type) {
        if (cancel.isCancelled()) {
            cancelled = true;
            return false;
        }
        const QByteArrayView nameView(entryName);
        if (isProjectMarkerName(nameView)) {
            listing.markers.append(QFile::decodeName(entryName));
            listing.holdsGit = listing.holdsGit || nameView == QByteArrayView(".git");
        }
        if (isLockfileName(nameView))
            lockfileNames.append(QByteArray(entryName));
        // Files are the bulk of a listing and never matter beyond this point.
        if (type != EntryType::regular && type != EntryType::other)
            raw.push_back(Raw{QByteArray(entryName), type});
        return true;
    });
    if (listing.error != 0)
        return;
    if (cancelled) {
        listing.skipped = true;
        return;
    }

    if (!listing.markers.isEmpty() && !listing.self)
        readSelf();
    for (const QByteArray &name : std::as_const(lockfileNames)) {
        // Listed is not enough: a dangling link names no lockfile.
        FileStatus status;
        if (fs.statusAt(listing.handle, name.constData(), true, status) == 0)
            listing.lockfiles.append(QFile::decodeName(name));
    }

    const QByteArrayView folderName = lastComponent(task.path);
    bool holdsPods = false;
    for (Raw &entry : raw) {
        if (cancel.isCancelled()) {
            listing.skipped = true;
            listing.children.clear();
            return;
        }
        ListedEntry listed{QByteArrayView(entry.name), entry.type, false};
        EntryClass decided = classifyEntry(listed, folderName, options);
        if (decided.action == EntryAction::readType) {
            FileStatus status;
            if (fs.statusAt(listing.handle, entry.name.constData(), false, status) != 0)
                continue;
            listed.type = status.type;
            decided = classifyEntry(listed, folderName, options);
        }
        if (decided.action == EntryAction::followLink) {
            FileStatus target;
            if (fs.statusAt(listing.handle, entry.name.constData(), true, target) != 0)
                continue;
            listed.type = target.type;
            listed.throughLink = true;
            decided = classifyEntry(listed, folderName, options);
        }
        if (decided.action == EntryAction::skipUndecodableName)
            listing.undecodableFolders.append(entry.name);
        if (decided.action != EntryAction::artefact && decided.action != EntryAction::descend)
            continue;
        ListedChild child;
        child.name = std::move(entry.name);
        child.throughLink = listed.throughLink;
        child.kind = std::move(decided.kind);
        if (child.kind) {
            child.statusRead = fs.statusAt(listing.handle, child.name.constData(), false, child.status) == 0;
            holdsPods = holdsPods || child.kind->type == ArtefactType::cocoapods;
        }
        listing.children.push_back(std::move(child));
    }
    if (holdsPods) {
        FileStatus status;
        listing.podfileLockExists = fs.statusAt(listing.handle, "Podfile.lock", true, status) == 0;
    }
}

// --- The scheduler ------------------------------------------------------------

ReadAhead::ReadAhead(const platform::FileSystem &fs, const ProjectScannerOptions &options, bool wantIdentity,
                     const CancellationToken &cancel, QThreadPool *threads)
    : m_fs(fs)
    , m_options(options)
    , m_wantIdentity(wantIdentity)
    , m_cancel(cancel)
{
    // Helpers and the walk hold folders open by the hundred; the table
    // grows now, before there are threads to stall while it does.
    platform::reserveDescriptorTable(descriptorsToReserve);
    if (!threads)
        return;
    // A helper is only worth starting on a free thread: one that waited in
    // the pool's queue would start after the walk it should run ahead of.
    const int wanted = helpersWanted(options);
    for (int i = 0; i < wanted; ++i) {
        {
            const std::lock_guard lock(m_mutex);
            ++m_helpersRunning;
        }
        if (!threads->tryStart([this] { helperLoop(); })) {
            const std::lock_guard lock(m_mutex);
            --m_helpersRunning;
            break;
        }
        ++m_helpers;
    }
}

ReadAhead::~ReadAhead()
{
    std::unique_lock lock(m_mutex);
    m_stopping = true;
    m_workAvailable.notify_all();
    m_helperReturned.wait(lock, [this] { return m_helpersRunning == 0; });
}

void ReadAhead::offer(const std::vector<std::shared_ptr<ListingTask>> &tasks)
{
    if (tasks.size() > 1)
        push(tasks, 1);
}

ListingTask &ReadAhead::take(ListingTask &task)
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

void ReadAhead::release(ListingTask &task)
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

void ReadAhead::push(const std::vector<std::shared_ptr<ListingTask>> &tasks, size_t skipFirst)
{
    if (m_helpers == 0 || tasks.size() <= skipFirst)
        return;
    {
        const std::lock_guard lock(m_mutex);
        // The newest on top: the first child of the deepest folder listed.
        for (auto it = tasks.rbegin(); it != tasks.rend() - qsizetype(skipFirst); ++it)
            m_stack.push_back(*it);
    }
    const size_t count = tasks.size() - skipFirst;
    if (count >= size_t(m_helpers))
        m_workAvailable.notify_all();
    else
        for (size_t i = 0; i < count; ++i)
            m_workAvailable.notify_one();
}

void ReadAhead::waitWhileRunning(std::unique_lock<std::mutex> &lock, ListingTask &task)
{
    while (task.state == ListingTask::State::running) {
        m_walkWaits = true;
        m_taskDone.wait(lock);
    }
    m_walkWaits = false;
}

void ReadAhead::settle(ListingTask &task)
{
    if (!task.readAhead)
        return;
    task.readAhead = false;
    --m_listedAhead;
    m_workAvailable.notify_one();
}

void ReadAhead::helperLoop()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_workAvailable.wait(lock,
                             [this] { return m_stopping || (!m_stack.empty() && m_listedAhead < maxListedAhead); });
        if (m_stopping)
            break;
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
    // Signalled under the lock: the scheduler may be gone once it is free.
    --m_helpersRunning;
    m_helperReturned.notify_all();
}

void ReadAhead::list(ListingTask &task, bool byWalk)
{
    listFolder(m_fs, m_options, m_wantIdentity, task, m_cancel);
    const FolderListing &listing = task.listing;
    task.childTasks.resize(listing.children.size());
    // Read ahead into the folders below. A cancelled scan stops here.
    if (listing.error != 0 || listing.skipped || m_helpers == 0 || m_cancel.isCancelled())
        return;
    std::vector<std::shared_ptr<ListingTask>> ahead;
    for (size_t i = 0; i < listing.children.size(); ++i) {
        if (m_cancel.isCancelled())
            return; // the tasks made so far are the walk's to release
        const ListedChild &child = listing.children[i];
        if (child.throughLink || !entersChild(child, task.depth))
            continue;
        task.childTasks[i] = ListingTask::make(&listing.handle, platform::childPath(task.path, child.name.constData()),
                                               child.name, task.depth + 1);
        ahead.push_back(task.childTasks[i]);
    }
    push(ahead, byWalk ? 1 : 0);
}

} // namespace tarnel
