// The order in which writes reach the disk, seen at the system calls
// themselves: this test program defines fsync, syncfs, rename and the rest,
// so every call the platform layer makes comes here first and is logged
// before the C library carries it out. What a crash at any moment leaves
// depends on that order, and nothing else in a test could see it.

#include "platform/files/filesystem.h"
#include "platform/trash/trash.h"

#include "support/fakehome.h"
#include "support/treebuilder.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QList>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tarnel;
using namespace tarnel::platform;
using tarnel::testing::FakeHome;
using tarnel::testing::TreeBuilder;

namespace {

// A sync fills in only the inode, and a rename or link only the two paths, so a search must test
// the kind before the fields.
struct Step {
    enum class Kind { syncFile, syncFolder, syncFileSystem, rename, link };
    Kind kind;
    quint64 inode = 0;   // of what was synced
    QByteArray from, to; // of a rename or link, folders resolved
    bool operator==(const Step &) const = default;
};

// The wrappers below serve the whole program, so a step is kept only while the flag is set and
// only from the thread that set it. The mutex guards the list alone.
std::atomic<bool> g_logging{false};
std::thread::id g_loggingThread;
std::mutex g_mutex;
QList<Step> g_steps;

bool logging()
{
    return g_logging.load() && std::this_thread::get_id() == g_loggingThread;
}

// Gives an absolute name or one relative to the working directory back as it is. Otherwise the
// descriptor's link in /proc supplies the folder: "x" under a descriptor open on /tmp/d becomes
// "/tmp/d/x".
QByteArray pathAt(int folderFd, const char *name)
{
    if (name[0] == '/' || folderFd == AT_FDCWD)
        return QByteArray(name);
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", folderFd);
    char folder[4096];
    const ssize_t length = ::readlink(link, folder, sizeof folder);
    // readlink writes no terminating null, so its returned length bounds the folder's name.
    return QByteArray(folder, length > 0 ? length : 0) + '/' + name;
}

void logSync(Step::Kind kind, int fd)
{
    if (!logging())
        return;
    struct stat st {};
    ::fstat(fd, &st);
    // Folders are synced through fsync as well; only the mode tells them from files. A syncfs
    // keeps its kind whatever the descriptor is open on.
    if (kind == Step::Kind::syncFile && S_ISDIR(st.st_mode))
        kind = Step::Kind::syncFolder;
    const std::lock_guard<std::mutex> lock(g_mutex);
    g_steps.append(Step{kind, quint64(st.st_ino), {}, {}});
}

void logMove(Step::Kind kind, int fromFd, const char *from, int toFd, const char *to)
{
    if (!logging())
        return;
    Step step{kind, 0, pathAt(fromFd, from), pathAt(toFd, to)};
    const std::lock_guard<std::mutex> lock(g_mutex);
    g_steps.append(std::move(step));
}

template <typename Function>
Function real(const char *name)
{
    // RTLD_NEXT looks past this program to the next definition, the C library's. Calling the
    // function by its plain name would enter the wrapper again without end.
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

// What `work` did, step by step.
QList<Step> stepsOf(const std::function<void()> &work)
{
    {
        // The lock is let go before the work starts, because the wrappers take the same mutex and
        // it is not recursive.
        const std::lock_guard<std::mutex> lock(g_mutex);
        g_steps.clear();
    }
    // The thread is stored before the flag is raised, so whoever sees the flag set also sees the
    // right thread.
    g_loggingThread = std::this_thread::get_id();
    g_logging = true;
    work();
    g_logging = false;
    const std::lock_guard<std::mutex> lock(g_mutex);
    return g_steps;
}

// Gives the first match or -1. The tests check for -1 before comparing positions, since -1 would
// otherwise pass as earlier than any step.
qsizetype indexOf(const QList<Step> &steps, const std::function<bool(const Step &)> &matches)
{
    for (qsizetype i = 0; i < steps.size(); ++i) {
        if (matches(steps[i]))
            return i;
    }
    return -1;
}

quint64 inodeOf(const QString &path)
{
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return quint64(st.st_ino);
}

} // namespace

extern "C" {

// C linkage gives these wrappers the library's own symbol names, so calls bind to them. Each logs
// before passing the call on, which means an attempt that fails is logged too.
int fsync(int fd)
{
    logSync(Step::Kind::syncFile, fd);
    return real<int (*)(int)>("fsync")(fd);
}

// Logged like fsync, so the tests accept either way of getting contents to disk.
int fdatasync(int fd)
{
    logSync(Step::Kind::syncFile, fd);
    return real<int (*)(int)>("fdatasync")(fd);
}

// The noexcept here and below agrees with the C library's declarations; fsync and fdatasync are
// declared without it.
int syncfs(int fd) noexcept
{
    logSync(Step::Kind::syncFileSystem, fd);
    return real<int (*)(int)>("syncfs")(fd);
}

int rename(const char *from, const char *to) noexcept
{
    logMove(Step::Kind::rename, AT_FDCWD, from, AT_FDCWD, to);
    return real<int (*)(const char *, const char *)>("rename")(from, to);
}

int renameat(int fromFd, const char *from, int toFd, const char *to) noexcept
{
    logMove(Step::Kind::rename, fromFd, from, toFd, to);
    return real<int (*)(int, const char *, int, const char *)>("renameat")(fromFd, from, toFd, to);
}

int renameat2(int fromFd, const char *from, int toFd, const char *to, unsigned flags) noexcept
{
    logMove(Step::Kind::rename, fromFd, from, toFd, to);
    return real<int (*)(int, const char *, int, const char *, unsigned)>("renameat2")(fromFd, from, toFd, to, flags);
}

int linkat(int fromFd, const char *from, int toFd, const char *to, int flags) noexcept
{
    logMove(Step::Kind::link, fromFd, from, toFd, to);
    return real<int (*)(int, const char *, int, const char *, int)>("linkat")(fromFd, from, toFd, to, flags);
}

} // extern "C"

// A rename that reached the disk before the contents could leave the target empty or cut short
// after a crash. The rename is itself a change to the folder, so it lasts only once the folder is
// synced.
TEST(DurableWrites, AnAtomicWriteSyncsItsContentsBeforeTheRenameAndTheFolderAfter)
{
    using Temporaries = PosixFileSystem::Temporaries;
    for (const Temporaries temporaries : {Temporaries::anonymousWhereAvailable, Temporaries::named}) {
        SCOPED_TRACE(temporaries == Temporaries::named ? "named temporary" : "unnamed temporary");
        TreeBuilder tree;
        tree.file(QStringLiteral("data/settings.json"), QByteArray("old"));
        const QString target = tree.path(QStringLiteral("data/settings.json"));
        const PosixFileSystem fs(temporaries);

        int written = -1;
        const QList<Step> steps = stepsOf([&] { written = fs.writeAtomically(QFile::encodeName(target), "new"); });

        ASSERT_EQ(written, 0);
        // Looked up after the write: a rename keeps the inode, so the target now has the one the
        // temporary file was synced under.
        const quint64 file = inodeOf(target);
        const quint64 folder = inodeOf(tree.path(QStringLiteral("data")));
        const qsizetype synced = indexOf(
            steps, [&](const Step &s) { return s.kind == Step::Kind::syncFile && s.inode == file; });
        const qsizetype renamed = indexOf(
            steps, [&](const Step &s) { return s.kind == Step::Kind::rename && s.to == QFile::encodeName(target); });
        const qsizetype folderSynced = indexOf(
            steps, [&](const Step &s) { return s.kind == Step::Kind::syncFolder && s.inode == folder; });
        ASSERT_GE(synced, 0) << "the new contents were never synced";
        ASSERT_GE(renamed, 0);
        ASSERT_GE(folderSynced, 0) << "the rename was never synced";
        EXPECT_LT(synced, renamed);
        // The folder's first sync is the one found, so a sync of it before the rename would fail
        // here as well.
        EXPECT_GT(folderSynced, renamed);
        // An unnamed temporary gets its name only once its contents are on disk.
        const qsizetype linked = indexOf(steps, [](const Step &s) { return s.kind == Step::Kind::link; });
        // No link is logged for a named temporary, or where unnamed ones are not available, and
        // then there is nothing to compare.
        if (linked >= 0) {
            EXPECT_GT(linked, synced);
            EXPECT_LT(linked, renamed);
            EXPECT_EQ(steps[linked].to, steps[renamed].from);
        }
    }
}

// A crash after the move but before its record is on disk would leave an item in the trash with no
// word of where it came from.
TEST(DurableWrites, ATrashRecordIsOnDiskBeforeItsItemMovesAloneOrInABatch)
{
    FakeHome home;
    TreeBuilder tree(home.path() + QStringLiteral("/work"));
    const QString homeTrash = home.path() + QStringLiteral("/.local/share/Trash");
    const FreedesktopTrash trash(posixFileSystem(), TrashEnvironment::current());
    const auto isMoveInto = [&](const Step &s, const QString &name) {
        return s.kind == Step::Kind::rename && s.to.endsWith(QFile::encodeName(QStringLiteral("/files/") + name));
    };

    tree.folder(QStringLiteral("alone/dist"));
    const QList<Step> alone = stepsOf([&] {
        // A failed ASSERT leaves only this lambda, so stepsOf still switches the logging off.
        ASSERT_TRUE(trash.moveToTrash(TrashRequest{tree.path(QStringLiteral("alone/dist")), std::nullopt}));
    });
    const quint64 record = inodeOf(homeTrash + QStringLiteral("/info/dist.trashinfo"));
    const qsizetype recordSynced = indexOf(
        alone, [&](const Step &s) { return s.kind == Step::Kind::syncFile && s.inode == record; });
    const qsizetype moved = indexOf(alone, [&](const Step &s) { return isMoveInto(s, QStringLiteral("dist")); });
    ASSERT_GE(recordSynced, 0) << "the record was never synced";
    ASSERT_GE(moved, 0);
    EXPECT_LT(recordSynced, moved);

    QList<TrashRequest> requests;
    for (const char *project : {"a", "b", "c"}) {
        tree.folder(QStringLiteral("%1/build").arg(QLatin1String(project)));
        requests.append(TrashRequest{tree.path(QStringLiteral("%1/build").arg(QLatin1String(project))), std::nullopt});
    }
    const QList<Step> batch = stepsOf([&] {
        for (const auto &result : trash.moveAllToTrash(requests))
            ASSERT_TRUE(result && *result);
    });
    // A batch is expected to sync the whole file system, which covers all its records at once,
    // instead of each record by itself.
    const qsizetype diskSynced = indexOf(batch, [](const Step &s) { return s.kind == Step::Kind::syncFileSystem; });
    // The three folders share the name "build", but only one can hold it in the trash; the move
    // that takes exactly that name is the one compared.
    const qsizetype firstMove = indexOf(batch, [&](const Step &s) { return isMoveInto(s, QStringLiteral("build")); });
    ASSERT_GE(diskSynced, 0) << "the batch's records were never synced";
    ASSERT_GE(firstMove, 0);
    EXPECT_LT(diskSynced, firstMove);
}
