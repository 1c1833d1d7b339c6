#pragma once

#include "platform/filesystem.h"

#include <QByteArray>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <vector>

namespace tarnel {

// A joinable thread with a 1 MiB stack. The engine starts some twenty per
// scan, and mapping and unmapping the default 8 MiB stacks showed in the
// time of short scans; none of them needs deep recursion.
class WorkerThread final {
public:
    explicit WorkerThread(std::function<void()> body);
    ~WorkerThread(); // waits for the body to return
    WorkerThread(const WorkerThread &) = delete;
    WorkerThread &operator=(const WorkerThread &) = delete;

private:
    static void *run(void *self);
    std::function<void()> m_body;
    pthread_t m_thread{};
};

// A folder of the first levels of a walked tree, as the walk listed it: its
// sub-folders in listing order, each with the modification time read before
// the walk listed that sub-folder, so that a change made while the walk
// passes shows as a different time on the next walk. The size cache makes its
// stamp from these levels instead of listing them a second time.
struct WalkedFolder {
    struct SubFolder {
        QByteArray name;
        qint64 modifiedNs = 0;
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

// Adds up st_blocks × 512 of every regular file below a folder, with a pool
// of threads that share one stack of folders, so that a single large tree is
// walked by all of them at once and several walks can share the pool.
//
// Symbolic links are never followed; a file with more than one link is
// counted once per walk (by device and inode); folders themselves add
// nothing. Folders wait on the stack unopened, holding their parent open, and
// the stack is taken from the top, so the number of open descriptors stays
// proportional to depth times threads rather than to the width of the tree.
class TreeMeasurer final {
public:
    // `threads` 0 picks a count from the processor count.
    explicit TreeMeasurer(const platform::FileSystem &fs, int threads = 0);
    ~TreeMeasurer();
    TreeMeasurer(const TreeMeasurer &) = delete;
    TreeMeasurer &operator=(const TreeMeasurer &) = delete;

    // Blocks until the walk is done; callable from several threads at once.
    // `isCancelled` is tested before every entry and must be cheap.
    TreeTotal measure(const QByteArray &folder, const std::function<bool()> &isCancelled);

    // The same walk without a waiting thread: it is queued on the walking
    // threads and `onDone` runs on whichever of them finishes it last (or on
    // the calling thread when the folder cannot be opened). Many walks share
    // the threads, so many small folders cost what one tree of them costs.
    // `onDone` must be quick and must not start another walk's wait.
    // With `keepLevels` above 0 the walk also keeps the sub-folders of that
    // many levels with their modification times (TreeTotal::levels), at one
    // status call per kept sub-folder.
    using DoneCallback = std::function<void(const TreeTotal &total)>;
    void start(const QByteArray &folder, std::function<bool()> isCancelled, DoneCallback onDone, int keepLevels = 0);

    // Runs job(0) … job(count - 1) on the walking threads and returns when
    // all have returned; lends the pool to other walks, such as the listings
    // of a stamp.
    void forEach(size_t count, const std::function<void(size_t)> &job);

    int threadCount() const { return static_cast<int>(m_threads.size()); }
    static int defaultThreadCount();

    struct Job;
    struct Node;
    struct Task;

private:
    void workerLoop();
    void push(Task &&task);
    void defer(Task &&task);
    void runTask(Task &task);
    void listDirectory(Job &job, const std::shared_ptr<Node> &node);
    qint64 keepEntry(Job &job, const std::shared_ptr<Node> &node, const char *name, platform::EntryType listedType);
    static qint64 countedBytes(Job &job, const platform::FileStatus &status);
    void statBatch(Job &job, const std::shared_ptr<Node> &node, const char *names, size_t length);
    void pushOpen(Job &job, const std::shared_ptr<Node> &parent, const char *name, WalkedFolder *kept = nullptr,
                  int keepBelow = 0);
    void finish(Job &job, int count);

    const platform::FileSystem &m_fs;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Task> m_stack; // taken from the back; deferred work waits at the front
    int m_idle = 0;
    bool m_stopping = false;
    std::vector<std::unique_ptr<WorkerThread>> m_threads;
};

} // namespace tarnel
