#include "floorwalker.h"

#include <QElapsedTimer>
#include <QFile>

#include <condition_variable>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <utility>
#include <vector>

namespace tarnel::bench {
namespace {

struct LinuxDirent64 {
    ino64_t inode;
    off64_t offset;
    unsigned short length;
    unsigned char type;
    char name[];
};

// Folder trees walked together by every processor: one shared stack of
// folders, each listed with getdents64 and its files looked at with statx,
// nothing else. Each folder carries the index of the tree it belongs to.
class FloorWalk {
public:
    std::vector<long long> run(const std::vector<std::string> &roots)
    {
        m_totals.assign(roots.size(), 0);
        for (size_t i = 0; i < roots.size(); ++i)
            m_stack.emplace_back(i, roots[i]);
        const unsigned count = std::max(1u, std::thread::hardware_concurrency());
        std::vector<std::thread> threads;
        for (unsigned i = 0; i < count; ++i)
            threads.emplace_back([this] { work(); });
        for (std::thread &thread : threads)
            thread.join();
        return m_totals;
    }

private:
    using Folder = std::pair<size_t, std::string>;

    void work()
    {
        std::vector<long long> bytes(m_totals.size(), 0);
        std::vector<Folder> found;
        std::vector<char> buffer(64 * 1024);
        for (;;) {
            Folder folder;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return !m_stack.empty() || m_busy == 0; });
                if (m_stack.empty())
                    break;
                folder = std::move(m_stack.back());
                m_stack.pop_back();
                ++m_busy;
            }
            found.clear();
            bytes[folder.first] += list(folder.first, folder.second, buffer, found);
            std::lock_guard lock(m_mutex);
            for (Folder &child : found)
                m_stack.push_back(std::move(child));
            --m_busy;
            m_wake.notify_all();
        }
        std::lock_guard lock(m_mutex);
        for (size_t i = 0; i < bytes.size(); ++i)
            m_totals[i] += bytes[i];
        m_wake.notify_all();
    }

    long long list(size_t tree, const std::string &folder, std::vector<char> &buffer, std::vector<Folder> &found)
    {
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            return 0;
        long long bytes = 0;
        for (;;) {
            const long read = ::syscall(SYS_getdents64, fd, buffer.data(), buffer.size());
            if (read <= 0)
                break;
            for (long offset = 0; offset < read;) {
                const auto *entry = reinterpret_cast<const LinuxDirent64 *>(buffer.data() + offset);
                offset += entry->length;
                const std::string_view name(entry->name);
                if (name == "." || name == "..")
                    continue;
                if (entry->type == DT_DIR) {
                    found.emplace_back(tree, folder + '/' + entry->name);
                    continue;
                }
                if (entry->type != DT_REG && entry->type != DT_UNKNOWN)
                    continue;
                struct statx status {};
                if (::statx(fd, entry->name, AT_SYMLINK_NOFOLLOW | AT_STATX_DONT_SYNC,
                            STATX_TYPE | STATX_BLOCKS | STATX_NLINK | STATX_INO, &status)
                    != 0)
                    continue;
                if (S_ISDIR(status.stx_mode)) {
                    found.emplace_back(tree, folder + '/' + entry->name);
                    continue;
                }
                if (!S_ISREG(status.stx_mode))
                    continue;
                if (status.stx_nlink > 1) {
                    std::lock_guard lock(m_linkMutex);
                    if (!m_linked.emplace(tree, status.stx_dev_major, status.stx_dev_minor, status.stx_ino).second)
                        continue;
                }
                bytes += static_cast<long long>(status.stx_blocks) * 512;
            }
        }
        ::close(fd);
        return bytes;
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<Folder> m_stack;
    int m_busy = 0;
    std::vector<long long> m_totals;
    std::mutex m_linkMutex; // files with several links, counted once per tree
    std::set<std::tuple<size_t, unsigned, unsigned, unsigned long long>> m_linked;
};

} // namespace

int runFloorCommand(const QStringList &arguments)
{
    if (arguments.isEmpty()) {
        std::fputs("usage: tarnel-bench floor DIR...\n", stderr);
        return 2;
    }
    QElapsedTimer timer;
    timer.start();
    std::vector<std::string> roots;
    for (const QString &folder : arguments)
        roots.push_back(QFile::encodeName(folder).toStdString());
    FloorWalk walk;
    const std::vector<long long> totals = walk.run(roots);
    const qint64 elapsed = timer.elapsed();
    long long all = 0;
    for (size_t i = 0; i < roots.size(); ++i) {
        all += totals[i];
        std::printf("%lld\t%s\n", totals[i], roots[i].c_str());
    }
    std::printf("total=%lld\nelapsed_ms=%lld\n", all, static_cast<long long>(elapsed));
    return 0;
}

} // namespace tarnel::bench
