// The atomic write when the system calls themselves answer an error: this
// test program defines open, write, flock, fsync, linkat and rename, so the
// platform layer's calls come here first, and a test makes one of them
// answer as a full disk, a failing device or a network home without unnamed
// files or locks would. Every other call goes straight to the C library.
// Nothing is refused before the call, as a seam would: the code under test
// reads what the call itself answered.

#include "platform/files/filesystem.h"
#include "support/treebuilder.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstring>
#include <string>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tarnel;
using platform::PosixFileSystem;
using tarnel::testing::bytesOf;
using tarnel::testing::TreeBuilder;
using Temporaries = PosixFileSystem::Temporaries;

namespace {

enum class Call { none, openUnnamed, write, flock, fsyncFile, fsyncFolder, linkat, rename };

// The one call that answers an error, and only for files below `g_folder`.
std::atomic<Call> g_failing{Call::none};
std::atomic<int> g_error{0};
// A write first writes this many bytes of what it was given and answers
// that, as a write cut short by a full disk does before the next answers
// the error.
std::atomic<long> g_shortWriteBytes{-1};
std::atomic<int> g_failures{0};
// The test's folder as the code names it, and as /proc names its files.
std::string g_folder;
std::string g_canonicalFolder;

template <typename Function>
Function real(const char *name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

std::string pathOf(int fd)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    const ssize_t length = ::readlink(link, target, sizeof target);
    return std::string(target, length > 0 ? size_t(length) : 0);
}

bool below(const std::string &path)
{
    const auto startsWith = [&path](const std::string &folder) {
        return !folder.empty() && path.compare(0, folder.size(), folder) == 0;
    };
    return startsWith(g_folder) || startsWith(g_canonicalFolder);
}

bool failsNow(Call call, const std::string &path)
{
    if (g_failing.load() != call || !below(path))
        return false;
    ++g_failures;
    errno = g_error.load();
    return true;
}

bool isFolder(int fd)
{
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

extern "C" {

int open(const char *path, int flags, ...)
{
    mode_t mode = 0;
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list arguments;
        va_start(arguments, flags);
        mode = mode_t(va_arg(arguments, int));
        va_end(arguments);
    }
    if ((flags & O_TMPFILE) == O_TMPFILE && failsNow(Call::openUnnamed, path))
        return -1;
    return real<int (*)(const char *, int, ...)>("open")(path, flags, mode);
}

ssize_t write(int fd, const void *data, size_t size)
{
    const auto realWrite = real<ssize_t (*)(int, const void *, size_t)>("write");
    if (g_failing.load() == Call::write && below(pathOf(fd))) {
        const long shortBytes = g_shortWriteBytes.exchange(-1);
        if (shortBytes >= 0 && size_t(shortBytes) < size)
            return realWrite(fd, data, size_t(shortBytes));
        if (failsNow(Call::write, pathOf(fd)))
            return -1;
    }
    return realWrite(fd, data, size);
}

int flock(int fd, int operation) noexcept
{
    if (failsNow(Call::flock, pathOf(fd)))
        return -1;
    return real<int (*)(int, int)>("flock")(fd, operation);
}

int fsync(int fd)
{
    if (failsNow(isFolder(fd) ? Call::fsyncFolder : Call::fsyncFile, pathOf(fd)))
        return -1;
    return real<int (*)(int)>("fsync")(fd);
}

int linkat(int fromFd, const char *from, int toFd, const char *to, int flags) noexcept
{
    if (failsNow(Call::linkat, to))
        return -1;
    return real<int (*)(int, const char *, int, const char *, int)>("linkat")(fromFd, from, toFd, to, flags);
}

int rename(const char *from, const char *to) noexcept
{
    if (failsNow(Call::rename, to))
        return -1;
    return real<int (*)(const char *, const char *)>("rename")(from, to);
}

} // extern "C"

namespace {

// Makes `call` answer `error` below the tree's folder while it lives.
class FailingCall {
public:
    FailingCall(const TreeBuilder &tree, Call call, int error, long shortWriteBytes = -1)
    {
        g_folder = QFile::encodeName(tree.path(QStringLiteral("data"))).toStdString();
        g_canonicalFolder = QFile::encodeName(QDir(tree.path(QStringLiteral("data"))).canonicalPath()).toStdString();
        g_error = error;
        g_shortWriteBytes = shortWriteBytes;
        g_failures = 0;
        g_failing = call;
    }
    ~FailingCall()
    {
        g_failing = Call::none;
        g_folder.clear();
        g_canonicalFolder.clear();
    }
    FailingCall(const FailingCall &) = delete;
    FailingCall &operator=(const FailingCall &) = delete;
    int failures() const { return g_failures.load(); }
};

QString entriesIn(const QString &folder)
{
    return tarnel::testing::entriesIn(folder).join(QLatin1Char(' '));
}

const char *modeName(Temporaries temporaries)
{
    return temporaries == Temporaries::named ? "named from the start" : "unnamed until the rename";
}

// Large enough that it is written in several pieces and a short write can
// cut it anywhere.
const QByteArray newContents = QByteArray(256 * 1024, 'n') + "end";

} // namespace

// A call that fails before the rename fails the save with its own error, the
// old file stays whole and nothing is left beside it: a failure is never
// reported as success, and a failed save costs nothing.
TEST(AtomicWriteCalls, ACallThatFailsBeforeTheRenameFailsTheSaveAndKeepsTheOldFileWhole)
{
    struct Case {
        const char *name;
        Call call;
        int error;
        long shortWriteBytes;
    };
    const Case cases[] = {
        {"a write cut short by a full disk", Call::write, ENOSPC, 4096},
        {"a write cut short by a quota", Call::write, EDQUOT, 1},
        {"a write refused at once", Call::write, EIO, -1},
        {"the contents' sync", Call::fsyncFile, EIO, -1},
        {"the rename", Call::rename, EXDEV, -1},
        {"the unnamed temporary's link", Call::linkat, ENOSPC, -1},
        {"the unnamed temporary itself", Call::openUnnamed, EACCES, -1},
    };
    for (const Temporaries temporaries : {Temporaries::anonymousWhereAvailable, Temporaries::named}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(modeName(temporaries)) + ", " + c.name);
            TreeBuilder tree;
            tree.file(QStringLiteral("data/settings.json"), QByteArray("old"));
            const QString target = tree.path(QStringLiteral("data/settings.json"));
            const PosixFileSystem fs(temporaries);
            const FailingCall failing(tree, c.call, c.error, c.shortWriteBytes);

            const int written = fs.writeAtomically(QFile::encodeName(target), newContents,
                                                   platform::AtomicWriteTerms::inOwnFolder());

            if (failing.failures() == 0) {
                // Only the unnamed road has a link and an unnamed file.
                EXPECT_TRUE(temporaries == Temporaries::named
                            && (c.call == Call::linkat || c.call == Call::openUnnamed));
                EXPECT_EQ(written, 0);
                continue;
            }
            EXPECT_EQ(written, c.error);
            EXPECT_EQ(bytesOf(target), "old");
            EXPECT_EQ(entriesIn(tree.path(QStringLiteral("data"))), QStringLiteral("settings.json"));
        }
    }
}

// A file system that has no unnamed files or no locks (a network home, a
// FUSE mount) says so in several ways; each is a road to the same saved
// file, never a failure of every save.
TEST(AtomicWriteCalls, AFileSystemWithoutUnnamedFilesOrLocksStillSaves)
{
    struct Case {
        const char *name;
        Call call;
        int error;
    };
    const Case cases[] = {
        {"no unnamed files: not supported", Call::openUnnamed, EOPNOTSUPP},
        {"no unnamed files: an old kernel's answer", Call::openUnnamed, EISDIR},
        {"no unnamed files: invalid here", Call::openUnnamed, EINVAL},
        {"no locks available", Call::flock, ENOLCK},
        {"locks not supported", Call::flock, EOPNOTSUPP},
    };
    for (const Temporaries temporaries : {Temporaries::anonymousWhereAvailable, Temporaries::named}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(modeName(temporaries)) + ", " + c.name);
            TreeBuilder tree;
            tree.file(QStringLiteral("data/settings.json"), QByteArray("old"));
            const QString target = tree.path(QStringLiteral("data/settings.json"));
            const PosixFileSystem fs(temporaries);
            const FailingCall failing(tree, c.call, c.error);

            EXPECT_EQ(
                fs.writeAtomically(QFile::encodeName(target), newContents, platform::AtomicWriteTerms::inOwnFolder()),
                0);
            EXPECT_EQ(bytesOf(target), newContents);
            EXPECT_EQ(entriesIn(tree.path(QStringLiteral("data"))), QStringLiteral("settings.json"));
            if (temporaries == Temporaries::named)
                EXPECT_NE(c.call == Call::openUnnamed, failing.failures() > 0)
                    << "the named road opens no unnamed file";
            else
                EXPECT_GT(failing.failures(), 0);
        }
    }
}

// After the rename the new file is in place; only the folder's sync is left.
// A file system that cannot sync a folder says so, and its renames are as
// durable as it makes them: the save succeeded. A folder sync that fails
// for real is the save's failure, though the new file is whole in place.
TEST(AtomicWriteCalls, TheFolderSyncAfterTheRenameFailsTheSaveOnlyWhenItReallyFailed)
{
    struct Case {
        const char *name;
        int error;
        int expected;
    };
    const Case cases[] = {
        {"a folder sync not supported", EOPNOTSUPP, 0},
        {"a folder sync invalid here", EINVAL, 0},
        {"a device error", EIO, EIO},
        {"no space for the folder's change", ENOSPC, ENOSPC},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TreeBuilder tree;
        tree.file(QStringLiteral("data/settings.json"), QByteArray("old"));
        const QString target = tree.path(QStringLiteral("data/settings.json"));
        const PosixFileSystem fs;
        const FailingCall failing(tree, Call::fsyncFolder, c.error);

        EXPECT_EQ(fs.writeAtomically(QFile::encodeName(target), newContents), c.expected);
        EXPECT_EQ(failing.failures(), 1);
        EXPECT_EQ(bytesOf(target), newContents);
        EXPECT_EQ(entriesIn(tree.path(QStringLiteral("data"))), QStringLiteral("settings.json"));
    }
}

// A real short write: the file size limit cuts the write where a full disk
// or a quota would, and the next write answers EFBIG. No stand-in here.
TEST(AtomicWriteCalls, AWriteCutShortByTheFileSizeLimitFailsTheSaveAndKeepsTheOldFile)
{
    for (const Temporaries temporaries : {Temporaries::anonymousWhereAvailable, Temporaries::named}) {
        SCOPED_TRACE(modeName(temporaries));
        TreeBuilder tree;
        tree.file(QStringLiteral("data/settings.json"), QByteArray("old"));
        const QString target = tree.path(QStringLiteral("data/settings.json"));
        struct rlimit before {};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limited = before;
        limited.rlim_cur = 100 * 1024;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);

        const int written = PosixFileSystem(temporaries).writeAtomically(QFile::encodeName(target), newContents);

        ::setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, previousHandler);
        EXPECT_EQ(written, EFBIG);
        EXPECT_EQ(bytesOf(target), "old");
        EXPECT_EQ(entriesIn(tree.path(QStringLiteral("data"))), QStringLiteral("settings.json"));
    }
}
