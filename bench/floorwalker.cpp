/*
 * Adds up the disk space of the regular files below each root, using raw directory listings and
 * statx on a pool of threads. Every piece of work is a Pending: a thread takes one, looks at the
 * files and stacks the sub-folders, passing work to a shared stack when other threads are idle.
 * Sub-folders are opened relative to their parent's descriptor, which a holder count keeps open
 * until the last user is done. Each thread sums for itself and merges its totals under the lock at
 * the end. Whatever cannot be opened or read is left out of the sum.
 */
#include "floorwalker.h"

#include "platform/descriptortable.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <unordered_set>
#include <utility>

namespace tarnel::bench {
namespace {

// Laid over the bytes getdents64 writes, so the order and types of the fields must match the
// kernel's. Records vary in size, and `length` leads to the next one.
struct LinuxDirent64 {
    ino64_t inode;
    off64_t offset;
    unsigned short length;
    unsigned char type;
    char name[];
};

// An open folder, closed by whoever lets go of it last: the folder itself
// while it is listed, each sub-folder waiting to be opened relative to it,
// each chunk of its names waiting to be looked at.
struct OpenFolder {
    int fd = -1;
    // Starts at 1 for the thread that lists the folder; each Pending that refers to the folder
    // adds one.
    std::atomic<int> holders{1};
};

// Accepts null because roots have no parent. The acquire-release order makes every other holder's
// use of the descriptor happen before the close.
void release(OpenFolder *folder)
{
    if (folder && folder->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        ::close(folder->fd);
        delete folder;
    }
}

// A folder waiting to be listed (its open parent and its name; a root has
// no parent and its whole path as name), or a chunk of names of a large
// folder waiting to be looked at (NUL after each).
struct Pending {
    // Stands for one hold on the folder, which whoever takes up the entry must release exactly
    // once.
    OpenFolder *parent = nullptr;
    uint32_t tree = 0;
    bool chunk = false;
    std::string names;
};

// A folder with more files than this hands the rest of its names to idle
// threads, this many at a time.
constexpr int filesBeforeHandingOut = 1024;
constexpr int chunkFiles = 256;

// The tree is part of the key, so a file linked from two roots counts once in each of them.
struct FileKey {
    uint64_t tree;
    uint64_t device;
    uint64_t inode;
    bool operator==(const FileKey &) const = default;
};
struct FileKeyHash {
    size_t operator()(const FileKey &key) const noexcept
    {
        // Need only spread the keys; equality compares all fields, so a collision costs time but
        // loses no file.
        return (key.inode * 0x9E3779B97F4A7C15ULL) ^ (key.device << 17) ^ key.tree;
    }
};

// Folder trees walked by 1.5 × cores threads. Each thread walks depth first
// from a stack of its own and moves the older half of it to one shared stack
// only when another thread is idle, so the threads rarely meet on a lock.
class FloorWalk {
public:
    // Eight hardware threads give twelve walkers. hardware_concurrency() may return 0, for which
    // the minimum of two applies.
    explicit FloorWalk(size_t trees)
        : m_threadCount(std::max(2u, std::thread::hardware_concurrency() * 3 / 2))
        , m_totals(trees, 0)
    {
    }

    // The roots are stacked without the lock because no thread runs yet, and the totals are read
    // only after all have joined. One object serves one run, as m_done and the totals are not
    // reset.
    std::vector<long long> run(const std::vector<std::string> &roots)
    {
        for (size_t i = 0; i < roots.size(); ++i)
            m_shared.push_back(Pending{nullptr, static_cast<uint32_t>(i), false, roots[i]});
        std::vector<std::thread> threads;
        threads.reserve(m_threadCount);
        for (unsigned i = 0; i < m_threadCount; ++i)
            threads.emplace_back([this] { work(); });
        for (std::thread &thread : threads)
            thread.join();
        return m_totals;
    }

private:
    // The state of one thread, used without a lock. The buffer is aligned to 8 bytes because
    // directory records with 64-bit fields are read in place.
    struct Walker {
        std::vector<Pending> stack;
        std::vector<long long> bytes;
        alignas(8) std::array<char, 64 * 1024> buffer;
    };

    void work()
    {
        auto walker = std::make_unique<Walker>();
        walker->bytes.assign(m_totals.size(), 0);
        for (;;) {
            Pending pending;
            // Taking the newest entry first makes the walk depth first. The shared stack is tried
            // only when the thread's own is empty, which takeShared relies on.
            if (!walker->stack.empty()) {
                pending = std::move(walker->stack.back());
                walker->stack.pop_back();
            } else if (!takeShared(pending)) {
                break;
            }
            if (pending.chunk)
                statChunk(*walker, pending);
            else
                list(*walker, pending);
            // The idle count is only a hint here, so a stale value merely delays the sharing. A
            // single entry is kept, since half of it would be nothing.
            if (m_idle.load(std::memory_order_relaxed) > 0 && walker->stack.size() > 1)
                shareOlderHalf(walker->stack);
        }
        const std::lock_guard lock(m_mutex);
        for (size_t i = 0; i < m_totals.size(); ++i)
            m_totals[i] += walker->bytes[i];
    }

    bool takeShared(Pending &out)
    {
        std::unique_lock lock(m_mutex);
        while (m_shared.empty()) {
            // The caller has no work left, so once all others are waiting nobody can add any: with
            // twelve threads, eleven idle ones and this one end the walk. m_done keeps that
            // decision while the woken threads lower the idle count again.
            if (m_done || static_cast<unsigned>(m_idle.load(std::memory_order_relaxed)) + 1 == m_threadCount) {
                m_done = true;
                m_wake.notify_all();
                return false;
            }
            m_idle.fetch_add(1, std::memory_order_relaxed);
            // Looked at again in a loop, because another thread may have emptied the stack before
            // this one gets the lock.
            m_wake.wait(lock);
            m_idle.fetch_sub(1, std::memory_order_relaxed);
        }
        out = std::move(m_shared.back());
        m_shared.pop_back();
        return true;
    }

    void shareOlderHalf(std::vector<Pending> &stack)
    {
        // The oldest entries lie at the front, nearest the root. Of seven entries three are moved
        // and four stay.
        const size_t half = stack.size() / 2;
        {
            const std::lock_guard lock(m_mutex);
            for (size_t i = 0; i < half; ++i)
                m_shared.push_back(std::move(stack[i]));
        }
        stack.erase(stack.begin(), stack.begin() + static_cast<std::ptrdiff_t>(half));
        m_wake.notify_all();
    }

    void handOut(Pending &&chunk)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_shared.push_back(std::move(chunk));
        }
        m_wake.notify_one();
    }

    // Looks at one file; a folder the listing could not tell joins the stack.
    void look(Walker &walker, OpenFolder *folder, uint32_t tree, const char *name)
    {
        struct statx status {};
        // Links are not followed and cached attributes suffice. A file that has vanished since the
        // listing is skipped.
        if (::statx(folder->fd, name, AT_SYMLINK_NOFOLLOW | AT_STATX_DONT_SYNC,
                    STATX_TYPE | STATX_NLINK | STATX_INO | STATX_BLOCKS, &status)
            != 0)
            return;
        if (S_ISDIR(status.stx_mode)) {
            // Relaxed order is enough, because the caller's own hold keeps the folder alive
            // meanwhile.
            folder->holders.fetch_add(1, std::memory_order_relaxed);
            walker.stack.push_back(Pending{folder, tree, false, name});
            return;
        }
        if (!S_ISREG(status.stx_mode))
            return;
        // Only files with several links go through the table, and the first link to be seen
        // counts. All others avoid the lock.
        if (status.stx_nlink > 1) {
            const FileKey key{tree, (uint64_t(status.stx_dev_major) << 32) | status.stx_dev_minor, status.stx_ino};
            LinkShard &shard = m_linked[FileKeyHash()(key) % m_linked.size()];
            const std::lock_guard lock(shard.mutex);
            if (!shard.files.insert(key).second)
                return;
        }
        // statx counts in units of 512 bytes whatever the block size of the file system: 8 blocks
        // are 4096 bytes.
        walker.bytes[tree] += static_cast<long long>(status.stx_blocks) * 512;
    }

    void list(Walker &walker, Pending &pending)
    {
        // A root may be a symbolic link, but a sub-folder that has been replaced by one since the
        // listing is not followed.
        const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (pending.parent ? O_NOFOLLOW : 0);
        const int fd = ::openat(pending.parent ? pending.parent->fd : AT_FDCWD, pending.names.c_str(), flags);
        // The parent was needed only for openat, so its hold is dropped here, also when opening
        // failed.
        release(pending.parent);
        if (fd < 0)
            return;
        auto *folder = new OpenFolder;
        folder->fd = fd;
        const uint32_t tree = pending.tree;
        int files = 0;
        Pending chunk{nullptr, tree, true, {}};
        int chunked = 0;
        for (;;) {
            // 0 marks the end of the folder and a negative value an error; both end the listing
            // with what was read so far.
            const long read = ::syscall(SYS_getdents64, fd, walker.buffer.data(), walker.buffer.size());
            if (read <= 0)
                break;
            for (long offset = 0; offset < read;) {
                const auto *entry = reinterpret_cast<const LinuxDirent64 *>(walker.buffer.data() + offset);
                offset += entry->length;
                const char *name = entry->name;
                // Following "." or ".." would send the walk round in circles or out of the tree.
                if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
                    continue;
                if (entry->type == DT_DIR) {
                    folder->holders.fetch_add(1, std::memory_order_relaxed);
                    walker.stack.push_back(Pending{folder, tree, false, name});
                    continue;
                }
                if (entry->type != DT_REG && entry->type != DT_UNKNOWN)
                    continue;
                // The first 1024 files are looked at here, and later ones too while no thread is
                // idle. Once a chunk has been begun it goes on filling, so it is handed out whole.
                if (++files <= filesBeforeHandingOut || (chunked == 0 && m_idle.load(std::memory_order_relaxed) == 0)) {
                    look(walker, folder, tree, name);
                    continue;
                }
                chunk.names.append(name, std::strlen(name) + 1);
                if (++chunked == chunkFiles) {
                    folder->holders.fetch_add(1, std::memory_order_relaxed);
                    chunk.parent = folder;
                    handOut(std::move(chunk));
                    chunk = Pending{nullptr, tree, true, {}};
                    chunked = 0;
                }
            }
        }
        // The rest, fewer than 256 names, is done here. statChunk releases a hold, so one is taken
        // for it first.
        if (chunked > 0) {
            folder->holders.fetch_add(1, std::memory_order_relaxed);
            chunk.parent = folder;
            statChunk(walker, chunk);
        }
        // Gives up the listing's own hold; the descriptor stays open while sub-folders or chunks
        // still wait.
        release(folder);
    }

    void statChunk(Walker &walker, Pending &chunk)
    {
        const char *end = chunk.names.data() + chunk.names.size();
        for (const char *name = chunk.names.data(); name < end; name += std::strlen(name) + 1)
            look(walker, chunk.parent, chunk.tree, name);
        release(chunk.parent);
    }

    const unsigned m_threadCount;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    // Guarded by m_mutex, as is m_done. m_idle changes only under that lock but is also read
    // without it.
    std::vector<Pending> m_shared;
    std::atomic<int> m_idle{0};
    bool m_done = false;
    std::vector<long long> m_totals;

    struct LinkShard {
        std::mutex mutex;
        std::unordered_set<FileKey, FileKeyHash> files;
    };
    std::array<LinkShard, 16> m_linked;
};

} // namespace

FloorTotals floorWalk(const std::vector<std::string> &roots)
{
    const auto start = std::chrono::steady_clock::now();
    // Lies within the timed span, as does building the walk.
    tarnel::platform::reserveDescriptorTable(4096);
    FloorWalk walk(roots.size());
    FloorTotals totals;
    totals.bytes = walk.run(roots);
    totals.walkNs =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
    return totals;
}

// Prints the roots in the order given. The total adds them up, so roots that overlap count their
// common files more than once.
int runFloor(const std::vector<std::string> &roots)
{
    if (roots.empty()) {
        std::fputs("usage: floor DIR...\n", stderr);
        return 2;
    }
    const FloorTotals totals = floorWalk(roots);
    long long all = 0;
    for (size_t i = 0; i < roots.size(); ++i) {
        all += totals.bytes[i];
        std::printf("%lld\t%s\n", totals.bytes[i], roots[i].c_str());
    }
    std::printf("total=%lld\nwalk_us=%lld\nelapsed_ms=%lld\n", all, static_cast<long long>(totals.walkNs / 1000),
                static_cast<long long>(totals.walkNs / 1000000));
    return 0;
}

} // namespace tarnel::bench
