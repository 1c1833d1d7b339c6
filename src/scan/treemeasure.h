#pragma once

#include "platform/files/filesystem.h"

#include <QByteArray>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class QThreadPool;

namespace tarnel {

// A folder of the first levels of a walked tree, as the walk listed it: its
// sub-folders in listing order, each with the modification time read before
// the walk listed that sub-folder, so that a change made while the walk
// passes shows as a different time on the next walk. The size cache makes its
// stamp from these levels instead of listing them a second time.
struct WalkedFolder {
    struct SubFolder {
        QByteArray name;
        platform::FileTime modified;
        std::unique_ptr<WalkedFolder> folder; // null on the last kept level
    };
    std::vector<SubFolder> subFolders;
    bool listed = false; // opened and listed to the end
};

struct WalkedLevels {
    int depth = 0;               // levels of sub-folders kept below the root
    bool rootStatusRead = false; // the root's own status, read before it was opened
    platform::FileStatus rootStatus;
    WalkedFolder root;
};

// What one walk of a folder tree found.
struct TreeTotal {
    qint64 bytes = 0;                           // allocated bytes of the regular files counted
    int openError = 0;                          // errno when the folder itself could not be opened
    bool errorSeen = false;                     // a folder below could not be opened or listed
    bool cutShort = false;                      // the walk stopped early because it was cancelled
    std::shared_ptr<const WalkedLevels> levels; // only when the walk was asked to keep them
};

// Adds up st_blocks × 512 of every regular file below a folder, with
// walkers that share their folders, so that a single large tree is walked by
// all of them at once and several walks can share them. Each walker goes
// depth first through a stack of its own and moves the older half of it to
// the one shared stack only when another walker is idle or could be started,
// so that walkers rarely meet on a lock.
//
// The walkers are jobs on a thread pool, started with tryStart as work
// appears and ending when no walk is left, so the pool's threads serve other
// parts of a scan in between. When the pool has no thread free, a thread
// that waits for a walk (measure, forEach, helpWhileStalled) walks itself:
// no walk ever waits in the pool's queue for a thread.
//
// Symbolic links are never followed; a file with more than one link is
// counted once per walk (by device and inode); folders themselves add
// nothing. Folders wait on the stacks unopened, holding their parent open, and
// the stacks are taken from the top, so the number of open descriptors stays
// proportional to depth times threads rather than to the width of the tree.
class TreeMeasurer final {
public:
    // At most `walkers` jobs on `threads` at once (0: chosen from the
    // processor count). Null `threads`: a pool of the measurer's own.
    explicit TreeMeasurer(const platform::FileSystem &fs, int walkers = 0, QThreadPool *threads = nullptr);
    ~TreeMeasurer(); // waits for the walkers to return; no walk may be running
    TreeMeasurer(const TreeMeasurer &) = delete;
    TreeMeasurer &operator=(const TreeMeasurer &) = delete;

    // Blocks until the walk is done; callable from several threads at once.
    // `isCancelled` is tested before every entry and must be cheap.
    TreeTotal measure(const QByteArray &folder, const std::function<bool()> &isCancelled);

    // The same walk without a waiting thread: it is handed to the walkers
    // and `onDone` runs on whichever thread finishes it last. Many walks
    // share the walkers, so many small folders cost what one tree of them
    // costs. `onDone` must be quick and must not start another walk's wait.
    // With `keepLevels` above 0 the walk also keeps the sub-folders of that
    // many levels with their modification times (TreeTotal::levels), at one
    // status call per kept sub-folder.
    // A caller that then waits for `onDone` calls helpWhileStalled() before
    // each wait: when the pool had no thread for a walker, it walks there.
    using DoneCallback = std::function<void(const TreeTotal &total)>;
    void start(const QByteArray &folder, std::function<bool()> isCancelled, DoneCallback onDone, int keepLevels = 0);

    // Runs waiting walk work on the calling thread for as long as no walker
    // is there to run it, and returns once one is, or once nothing waits.
    void helpWhileStalled();

    // Runs job(0) … job(count - 1) on the walkers and returns when all have
    // returned; lends them to other walks, such as the listings of a stamp.
    // The calling thread takes part.
    void forEach(size_t count, const std::function<void(size_t)> &job);

    int walkerCount() const { return m_maxWalkers; }
    static int defaultThreadCount();

    struct Job;
    struct Node;
    struct Task;

private:
    // The folders one thread found and has not listed yet, newest last.
    using LocalStack = std::vector<Task>;

    void walkerLoop();
    // Moves the newest task of the shared stack to `taken`, and with it the
    // ones beneath while they belong to walks seen cancelled; under the lock.
    void takeNewest(LocalStack &taken);
    bool reserveWalker();
    void startWalker();
    // A pushed task is taken next (depth first); a deferred one waits behind
    // every other.
    enum class QueueEnd { back, front };
    void enqueue(Task &&task, QueueEnd end);
    void push(Task &&task);
    void defer(Task &&task);
    // Takes the newest task and runs it on the calling thread as a helper;
    // the lock is held on entry and on return.
    void helpOnce(std::unique_lock<std::mutex> &lock);
    void waitHelping(const bool &done);
    // Runs the task, then the folders it found, depth first, until the
    // thread's own stack is empty.
    void runWithStack(Task &task, LocalStack &stack);
    void runTask(Task &task, LocalStack &stack);
    // True when a walker waits for work or one could be started for it.
    bool othersWanted() const;
    // Moves the older half of the stack to the shared one for the walkers
    // that want work.
    void shareOlderHalf(LocalStack &stack);
    void listDirectory(Job &job, const std::shared_ptr<Node> &node, LocalStack &stack);
    qint64 keepEntry(Job &job, const std::shared_ptr<Node> &node, const char *name, platform::EntryType listedType,
                     LocalStack &stack);
    static qint64 countedBytes(Job &job, const platform::FileStatus &status);
    void statBatch(Job &job, const std::shared_ptr<Node> &node, const char *names, size_t length, LocalStack &stack);
    static void pushOpen(Job &job, const std::shared_ptr<Node> &parent, const char *name, LocalStack &stack,
                         WalkedFolder *kept = nullptr, int keepBelow = 0);
    void finish(Job &job, int count);

    const platform::FileSystem &m_fs;
    const int m_maxWalkers;
    std::unique_ptr<QThreadPool> m_ownThreads;
    QThreadPool &m_threads;

    std::mutex m_mutex;
    std::condition_variable m_wake;        // walkers: a task was pushed, or no walk is left
    std::condition_variable m_jobDone;     // measure, forEach: a job they wait for is done
    std::condition_variable m_runnersGone; // the destructor
    std::deque<Task> m_stack;              // taken from the back; deferred work waits at the front
    int m_walkers = 0;                     // walker jobs started and not yet returned
    // Of those, asleep on m_wake. Written under the lock; read without it by
    // walkers deciding whether to share their stacks.
    std::atomic<int> m_idle{0};
    // m_walkers < m_maxWalkers and not stopping; the same.
    std::atomic<bool> m_canStart{true};
    // After the pool refused a walker, none is tried again before this time
    // (steady clock, nanoseconds; 0: no wait): a saturated pool is not asked
    // for every folder.
    std::atomic<qint64> m_retryStartsAtNs{0};
    int m_helpers = 0;  // other threads running a task right now
    int m_inFlight = 0; // walks and forEach calls not yet finished
    bool m_stopping = false;
};

} // namespace tarnel
