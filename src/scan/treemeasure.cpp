#include "scan/treemeasure.h"

#include "base/saturating.h"
#include "platform/descriptortable.h"

#include <QThreadPool>
#include <QtGlobal>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <thread>
#include <unordered_set>

namespace tarnel {

namespace {

// A folder with more files than this hands the rest of its stat calls to idle
// threads in batches, so one huge flat folder is not left to a single thread.
constexpr int batchSize = 256;

struct FileIdentityHash {
    size_t operator()(const platform::FileIdentity &id) const noexcept
    {
        return std::hash<quint64>()(id.inode * 0x9E3779B97F4A7C15ULL ^ id.device);
    }
};

} // namespace

struct TreeMeasurer::Job {
    std::function<bool()> isCancelled;
    // Runs once the last task is done; the job is then deleted with it.
    DoneCallback onDone;
    std::atomic<qint64> bytes{0};
    std::atomic<bool> errorSeen{false};
    std::atomic<bool> cutShort{false};
    std::atomic<int> openError{0};
    std::atomic<int> pending{0};
    // The first levels' sub-folders, when the caller asked to keep them.
    std::shared_ptr<WalkedLevels> levels;

    // Only files with more than one link go in here, so the sets stay small
    // unless the tree really is full of hard links, as a pnpm node_modules
    // is; then every thread of the walk meets them, so the set is split in
    // shards that each have their own lock.
    static constexpr size_t linkShards = 16;
    struct LinkShard {
        std::mutex mutex;
        std::unordered_set<platform::FileIdentity, FileIdentityHash> files;
    };
    std::array<LinkShard, linkShards> linkedFiles;

    // Only for the `call` jobs of forEach, whose caller waits; guarded by
    // the measurer's lock.
    bool done = false;

    bool cancelled()
    {
        if (cutShort.load(std::memory_order_relaxed))
            return true;
        if (isCancelled()) {
            cutShort.store(true, std::memory_order_relaxed);
            return true;
        }
        return false;
    }

    void add(qint64 amount)
    {
        if (amount == 0)
            return;
        qint64 current = bytes.load(std::memory_order_relaxed);
        while (!bytes.compare_exchange_weak(current, saturatingAdd(current, amount), std::memory_order_relaxed)) {}
    }

    bool firstSighting(const platform::FileStatus &status)
    {
        const platform::FileIdentity id = platform::identityOf(status);
        LinkShard &shard = linkedFiles[FileIdentityHash()(id) % linkShards];
        const std::lock_guard lock(shard.mutex);
        return shard.files.insert(id).second;
    }
};

// An open folder, closed when the last task that needs it lets go: a folder
// waiting on the stack keeps its parent open so it can be opened relative to
// it, without resolving the whole path again.
struct TreeMeasurer::Node {
    const platform::FileSystem *fs = nullptr;
    platform::DirectoryHandle handle;
    WalkedFolder *kept = nullptr; // where this folder's sub-folders are kept, if they are
    int keepBelow = 0;            // levels kept below those sub-folders
    ~Node() { fs->closeDirectory(handle); }
};

struct TreeMeasurer::Task {
    enum class Kind : quint8 { openRoot, list, open, stat, call };
    Kind kind = Kind::list;
    Job *job = nullptr;
    std::shared_ptr<Node> node; // list: the folder; open, stat: the parent
    QByteArray names;           // openRoot: the path; open: one name; stat: names separated by NUL
    int deferrals = 0;          // open: times it waited for a free descriptor
    const std::function<void(size_t)> *call = nullptr; // call: what to run
    size_t index = 0;                                  // call: with which index
    WalkedFolder *kept = nullptr;                      // open: the folder's record when its sub-folders are kept
    int keepBelow = 0;                                 // open: levels kept below them
};

namespace {

// A folder that cannot be opened because the process is out of descriptors
// waits for other walks to close theirs instead of going uncounted; only
// after this many tries is it counted as an unreadable folder.
constexpr int maximumDeferrals = 1000;

// After the pool refused a walker, this long goes by before the next try.
constexpr qint64 refusedStartPauseNs = 1'000'000;

qint64 steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::unique_ptr<QThreadPool> walkerPool(int walkers)
{
    auto pool = std::make_unique<QThreadPool>();
    pool->setObjectName(QStringLiteral("tarnel-walk"));
    pool->setMaxThreadCount(walkers);
    return pool;
}

} // namespace

TreeMeasurer::TreeMeasurer(const platform::FileSystem &fs, int walkers, QThreadPool *threads)
    : m_fs(fs)
    , m_maxWalkers(walkers > 0 ? walkers : defaultThreadCount())
    , m_ownThreads(threads ? nullptr : walkerPool(m_maxWalkers))
    , m_threads(threads ? *threads : *m_ownThreads)
{
    // Each walker holds the folders above the ones on its stack open; the
    // table grows now rather than while the walkers wait for it.
    platform::reserveDescriptorTable(4096);
}

TreeMeasurer::~TreeMeasurer()
{
    std::unique_lock lock(m_mutex);
    m_stopping = true;
    m_canStart.store(false, std::memory_order_relaxed);
    m_wake.notify_all();
    m_runnersGone.wait(lock, [&] { return m_walkers == 0 && m_helpers == 0; });
}

int TreeMeasurer::defaultThreadCount()
{
    // Warm walks are bound by system calls, which scale with cores; a few
    // more threads than cores also hide the latency of a cold disk.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    return static_cast<int>(std::clamp(cores + cores / 2, 4u, 32u));
}

TreeTotal TreeMeasurer::measure(const QByteArray &folder, const std::function<bool()> &isCancelled)
{
    std::optional<TreeTotal> total;
    bool done = false;
    start(folder, isCancelled, [this, &total, &done](const TreeTotal &walked) {
        const std::lock_guard lock(m_mutex);
        total = walked;
        done = true;
        m_jobDone.notify_all();
    });
    waitHelping(done);
    return *total;
}

void TreeMeasurer::start(const QByteArray &folder, std::function<bool()> isCancelled, DoneCallback onDone,
                         int keepLevels)
{
    // Even the first open happens on a walker: a slow or hung disk then
    // holds a walker, never the caller that hands out the walks.
    auto *job = new Job;
    job->isCancelled = std::move(isCancelled);
    job->onDone = std::move(onDone);
    job->pending.store(1);
    if (keepLevels > 0) {
        job->levels = std::make_shared<WalkedLevels>();
        job->levels->depth = keepLevels;
    }
    {
        const std::lock_guard lock(m_mutex);
        ++m_inFlight;
    }
    push(Task{Task::Kind::openRoot, job, nullptr, folder});
}

void TreeMeasurer::forEach(size_t count, const std::function<void(size_t)> &job)
{
    if (count == 0)
        return;
    Job calls;
    calls.isCancelled = [] { return false; };
    calls.pending.store(static_cast<int>(count));
    int starts = 0;
    bool wake = false;
    {
        const std::lock_guard lock(m_mutex);
        ++m_inFlight;
        for (size_t i = 0; i < count; ++i) {
            Task task;
            task.kind = Task::Kind::call;
            task.job = &calls;
            task.call = &job;
            task.index = i;
            m_stack.push_back(std::move(task));
        }
        wake = m_idle > 0;
        // The calling thread runs one of them itself.
        for (size_t wanted = count - 1; wanted > static_cast<size_t>(m_idle) && reserveWalker(); --wanted)
            ++starts;
    }
    if (wake)
        m_wake.notify_all();
    while (starts-- > 0)
        startWalker();
    waitHelping(calls.done);
}

bool TreeMeasurer::reserveWalker()
{
    if (m_walkers >= m_maxWalkers || m_stopping)
        return false;
    if (const qint64 retryAt = m_retryStartsAtNs.load(std::memory_order_relaxed); retryAt != 0) {
        if (steadyNs() < retryAt)
            return false;
        m_retryStartsAtNs.store(0, std::memory_order_relaxed);
    }
    ++m_walkers;
    m_canStart.store(m_walkers < m_maxWalkers, std::memory_order_relaxed);
    return true;
}

bool TreeMeasurer::othersWanted() const
{
    if (m_idle.load(std::memory_order_relaxed) > 0)
        return true;
    if (!m_canStart.load(std::memory_order_relaxed))
        return false;
    const qint64 retryAt = m_retryStartsAtNs.load(std::memory_order_relaxed);
    return retryAt == 0 || steadyNs() >= retryAt;
}

void TreeMeasurer::startWalker()
{
    // Never queued: a walk must not wait for a thread that may be waiting
    // for it. The thread that waits for the walk runs it instead.
    if (m_threads.tryStart([this] { walkerLoop(); }))
        return;
    const std::lock_guard lock(m_mutex);
    --m_walkers;
    m_canStart.store(!m_stopping, std::memory_order_relaxed);
    m_retryStartsAtNs.store(steadyNs() + refusedStartPauseNs, std::memory_order_relaxed);
    if (m_walkers == 0 && m_helpers == 0)
        m_runnersGone.notify_all();
}

void TreeMeasurer::push(Task &&task)
{
    enqueue(std::move(task), QueueEnd::back);
}

void TreeMeasurer::enqueue(Task &&task, QueueEnd end)
{
    bool wake = false;
    bool startOne = false;
    {
        const std::lock_guard lock(m_mutex);
        if (end == QueueEnd::back)
            m_stack.push_back(std::move(task));
        else
            m_stack.push_front(std::move(task));
        wake = m_idle > 0;
        startOne = !wake && reserveWalker();
    }
    if (wake)
        m_wake.notify_one();
    else if (startOne)
        startWalker();
}

void TreeMeasurer::defer(Task &&task)
{
    const int deferrals = task.deferrals;
    enqueue(std::move(task), QueueEnd::front);
    // Give the walks that hold descriptors time to finish a folder; about a
    // second in all before the folder counts as unreadable.
    if (deferrals > 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    else
        std::this_thread::yield();
}

void TreeMeasurer::takeNewest(LocalStack &taken)
{
    // A cancelled walk of a wide tree leaves its folders on the shared stack
    // by the hundred thousand, each only to be counted off; taken one at a
    // time under the lock they would hold a cancelled scan for most of a
    // second, so they are taken a batch at a time.
    constexpr size_t cancelledBatch = 4096;
    do {
        taken.push_back(std::move(m_stack.back()));
        m_stack.pop_back();
    } while (!m_stack.empty() && taken.size() < cancelledBatch
             && taken.back().job->cutShort.load(std::memory_order_relaxed)
             && m_stack.back().job->cutShort.load(std::memory_order_relaxed));
}

void TreeMeasurer::walkerLoop()
{
    LocalStack stack;
    LocalStack taken;
    std::unique_lock lock(m_mutex);
    for (;;) {
        // Between the folders of running walks a walker waits; once no walk
        // is left it gives its thread back to the pool.
        while (m_stack.empty() && m_inFlight > 0 && !m_stopping) {
            ++m_idle;
            m_wake.wait(lock);
            --m_idle;
        }
        if (m_stack.empty())
            break;
        takeNewest(taken);
        lock.unlock();
        for (Task &task : taken)
            runWithStack(task, stack);
        taken.clear();
        lock.lock();
    }
    --m_walkers;
    m_canStart.store(!m_stopping, std::memory_order_relaxed);
    if (m_walkers == 0 && m_helpers == 0)
        m_runnersGone.notify_all();
}

void TreeMeasurer::helpOnce(std::unique_lock<std::mutex> &lock)
{
    LocalStack taken;
    takeNewest(taken);
    ++m_helpers;
    lock.unlock();
    LocalStack stack;
    for (Task &task : taken)
        runWithStack(task, stack);
    lock.lock();
    --m_helpers;
    if (m_walkers == 0 && m_helpers == 0)
        m_runnersGone.notify_all();
}

void TreeMeasurer::helpWhileStalled()
{
    std::unique_lock lock(m_mutex);
    while (!m_stack.empty() && m_walkers == 0 && m_helpers == 0)
        helpOnce(lock);
}

void TreeMeasurer::waitHelping(const bool &done)
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        // Whoever leaves last with work on the stack would strand it: with
        // no walker or other helper left, the caller walks on after its own
        // job is done until the stack is empty.
        if (done && (m_stack.empty() || m_walkers + m_helpers > 0))
            return;
        if (m_stack.empty())
            m_jobDone.wait(lock);
        else
            helpOnce(lock);
    }
}

void TreeMeasurer::runWithStack(Task &task, LocalStack &stack)
{
    runTask(task, stack);
    while (!stack.empty()) {
        // A cancelled walk's folders are counted off here, not handed round.
        if (stack.size() > 1 && othersWanted() && !stack.back().job->cutShort.load(std::memory_order_relaxed))
            shareOlderHalf(stack);
        Task next = std::move(stack.back());
        stack.pop_back();
        runTask(next, stack);
    }
}

void TreeMeasurer::shareOlderHalf(LocalStack &stack)
{
    const size_t half = stack.size() / 2;
    int wake = 0;
    int starts = 0;
    {
        const std::lock_guard lock(m_mutex);
        for (size_t i = 0; i < half; ++i)
            m_stack.push_back(std::move(stack[i]));
        wake = std::min(static_cast<int>(half), m_idle.load(std::memory_order_relaxed));
        while (starts < static_cast<int>(half) - wake && reserveWalker())
            ++starts;
    }
    stack.erase(stack.begin(), stack.begin() + static_cast<std::ptrdiff_t>(half));
    if (wake > 1)
        m_wake.notify_all();
    else if (wake == 1)
        m_wake.notify_one();
    while (starts-- > 0)
        startWalker();
}

void TreeMeasurer::runTask(Task &task, LocalStack &stack)
{
    Job &job = *task.job;
    if (!job.cancelled()) {
        switch (task.kind) {
        case Task::Kind::openRoot: {
            // The root's status is read before it is listed, like every kept
            // sub-folder's, and through a link as the open goes.
            if (job.levels)
                job.levels->rootStatusRead = m_fs.status(task.names, true, job.levels->rootStatus) == 0;
            platform::DirectoryHandle handle;
            if (const int error = m_fs.openDirectory(task.names, handle)) {
                job.openError.store(error, std::memory_order_relaxed);
                break;
            }
            auto root = std::make_shared<Node>();
            root->fs = &m_fs;
            root->handle = std::move(handle);
            if (job.levels) {
                root->kept = &job.levels->root;
                root->keepBelow = job.levels->depth - 1;
            }
            listDirectory(job, root, stack);
            break;
        }
        case Task::Kind::list:
            listDirectory(job, task.node, stack);
            break;
        case Task::Kind::open: {
            platform::DirectoryHandle handle;
            if (const int error = m_fs.openDirectoryAt(task.node->handle, task.names.constData(), handle)) {
                if ((error == EMFILE || error == ENFILE) && task.deferrals < maximumDeferrals) {
                    ++task.deferrals;
                    defer(std::move(task)); // still pending: the job is not finished
                    return;
                }
                job.errorSeen.store(true, std::memory_order_relaxed);
                break;
            }
            auto child = std::make_shared<Node>();
            child->fs = &m_fs;
            child->handle = std::move(handle);
            child->kept = task.kept;
            child->keepBelow = task.keepBelow;
            task.node.reset(); // the parent may close before the child is listed
            listDirectory(job, child, stack);
            break;
        }
        case Task::Kind::stat:
            statBatch(job, task.node, task.names.constData(), static_cast<size_t>(task.names.size()), stack);
            break;
        case Task::Kind::call:
            (*task.call)(task.index);
            break;
        }
    }
    // Let go of descriptors before the job can be seen finished.
    task.node.reset();
    task.names.clear();
    finish(job, 1);
}

void TreeMeasurer::finish(Job &job, int count)
{
    if (job.pending.fetch_sub(count, std::memory_order_acq_rel) != count)
        return;
    if (job.onDone) {
        // The last task of a walk: nothing else refers to the job any more.
        TreeTotal total;
        total.bytes = job.bytes.load();
        total.errorSeen = job.errorSeen.load();
        total.cutShort = job.cutShort.load();
        total.openError = job.openError.load();
        total.levels = std::move(job.levels);
        const DoneCallback onDone = std::move(job.onDone);
        delete &job;
        onDone(total);
        // Counted down after the callback, which usually starts the next
        // walk: the walkers stay for it instead of leaving and being started
        // again.
        const std::lock_guard lock(m_mutex);
        if (--m_inFlight == 0)
            m_wake.notify_all();
        return;
    }
    // Under the lock: the waiter cannot return (and destroy the job) before
    // this thread is done touching it.
    const std::lock_guard lock(m_mutex);
    job.done = true;
    m_jobDone.notify_all();
    if (--m_inFlight == 0)
        m_wake.notify_all();
}

void TreeMeasurer::listDirectory(Job &job, const std::shared_ptr<Node> &node, LocalStack &stack)
{
    QByteArray batch;
    int batched = 0;
    auto flushBatch = [&](bool toOthers) {
        if (batched == 0)
            return;
        if (toOthers) {
            job.pending.fetch_add(1, std::memory_order_relaxed);
            push(Task{Task::Kind::stat, &job, node, std::move(batch)});
            batch = QByteArray();
        } else {
            statBatch(job, node, batch.constData(), static_cast<size_t>(batch.size()), stack);
            batch.clear();
        }
        batched = 0;
    };

    WalkedFolder *const kept = node->kept;
    qint64 keptBytes = 0;
    const int error = m_fs.readEntries(node->handle, [&](const char *name, platform::EntryType type) {
        if (job.cancelled())
            return false;
        if (kept && (type == platform::EntryType::directory || type == platform::EntryType::unknown)) {
            keptBytes = saturatingAdd(keptBytes, keepEntry(job, node, name, type, stack));
            return true;
        }
        switch (type) {
        case platform::EntryType::directory:
            pushOpen(job, node, name, stack);
            break;
        case platform::EntryType::regular:
        case platform::EntryType::unknown:
            batch.append(name, static_cast<qsizetype>(std::strlen(name)) + 1);
            if (++batched >= batchSize)
                flushBatch(othersWanted());
            break;
        case platform::EntryType::symlink:
        case platform::EntryType::other:
            break; // links are not followed; devices, pipes and sockets hold no data
        }
        return true;
    });
    if (error != 0)
        job.errorSeen.store(true, std::memory_order_relaxed);
    else if (kept)
        kept->listed = true;
    job.add(keptBytes);
    flushBatch(false);
}

qint64 TreeMeasurer::keepEntry(Job &job, const std::shared_ptr<Node> &node, const char *name,
                               platform::EntryType listedType, LocalStack &stack)
{
    // The sub-folder's time is read before the sub-folder is opened, so a
    // change made after it was listed moves its time past the one kept.
    platform::FileStatus status;
    const bool read = m_fs.statusAt(node->handle, name, false, status) == 0;
    if (read && status.type == platform::EntryType::directory) {
        WalkedFolder::SubFolder sub{QByteArray(name), status.modified, nullptr};
        if (node->keepBelow > 0)
            sub.folder = std::make_unique<WalkedFolder>();
        WalkedFolder *const below = sub.folder.get();
        node->kept->subFolders.push_back(std::move(sub));
        pushOpen(job, node, name, stack, below, node->keepBelow - 1);
        return 0;
    }
    // Listed as a folder but gone or replaced since: the walk still tries
    // it, as it does every listed folder, and counts the failure.
    if (listedType == platform::EntryType::directory) {
        pushOpen(job, node, name, stack);
        return 0;
    }
    return read ? countedBytes(job, status) : 0;
}

qint64 TreeMeasurer::countedBytes(Job &job, const platform::FileStatus &status)
{
    if (status.type != platform::EntryType::regular)
        return 0;
    if (status.linkCount > 1 && !job.firstSighting(status))
        return 0;
    return status.allocatedBytes;
}

void TreeMeasurer::pushOpen(Job &job, const std::shared_ptr<Node> &parent, const char *name, LocalStack &stack,
                            WalkedFolder *kept, int keepBelow)
{
    job.pending.fetch_add(1, std::memory_order_relaxed);
    Task task{Task::Kind::open, &job, parent, QByteArray(name)};
    task.kept = kept;
    task.keepBelow = keepBelow;
    stack.push_back(std::move(task));
}

void TreeMeasurer::statBatch(Job &job, const std::shared_ptr<Node> &node, const char *names, size_t length,
                             LocalStack &stack)
{
    qint64 sum = 0;
    platform::FileStatus status;
    const char *end = names + length;
    for (const char *name = names; name < end; name += std::strlen(name) + 1) {
        if (job.cancelled())
            break;
        // An entry that vanished or cannot be inspected is skipped without
        // counting as an error: it was listed, so its folder is readable.
        if (m_fs.statusAt(node->handle, name, false, status) != 0)
            continue;
        if (status.type == platform::EntryType::directory)
            pushOpen(job, node, name, stack); // the listing could not tell its type
        else
            sum = saturatingAdd(sum, countedBytes(job, status));
    }
    job.add(sum);
}

} // namespace tarnel
