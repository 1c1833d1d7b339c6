// What the Trash does when the system call itself answers an error: each
// test lets the real call fail, through a file-system state where one gives
// that error (a full or read-only disk, a bind mount, a descriptor or file
// size limit, a folder another user may not write), or else through this
// program's own definitions of the calls (as the durable-writes program
// does for the syncs), which answer a chosen error for a chosen path and
// otherwise hand the call to the C library. Whatever fails, the item stays
// in its place and no record of it is left in the Trash, or the move takes
// its fallback and leaves nothing else behind.

#include "platform/files/filesystem.h"
#include "platform/trash/trash.h"

#include "support/fakehome.h"
#include "support/otheruser.h"
#include "support/qtprinting.h"
#include "support/scratchmount.h"
#include "support/treebuilder.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <functional>
#include <mutex>
#include <vector>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tarnel;
using namespace tarnel::platform;
using tarnel::testing::FakeHome;
using tarnel::testing::openDescriptors;
using tarnel::testing::TreeBuilder;

namespace {

// An error a call answers for a path ending in `pathEnd`, `times` times (or
// for as long as it is armed, when negative).
struct Answer {
    QByteArray call;
    QByteArray pathEnd;
    int error = 0;
    int times = -1;
};

std::atomic<bool> g_armed{false};
std::mutex g_mutex;
std::vector<Answer> g_answers;
QList<QByteArray> g_answered; // "call path" of each call answered

QByteArray pathOfDescriptor(int fd)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char path[4096];
    const ssize_t length = ::readlink(link, path, sizeof path);
    return QByteArray(path, length > 0 ? int(length) : 0);
}

QByteArray pathAt(int folderFd, const char *name)
{
    if (name[0] == '/' || folderFd == AT_FDCWD)
        return QByteArray(name);
    return pathOfDescriptor(folderFd) + '/' + name;
}

// The error armed for this call on this path, or 0 to let the call run.
int answerFor(const char *call, const std::function<QByteArray()> &path)
{
    if (!g_armed.load())
        return 0;
    const QByteArray actedOn = path();
    const std::lock_guard<std::mutex> lock(g_mutex);
    for (Answer &answer : g_answers) {
        if (answer.times == 0 || answer.call != call || !actedOn.endsWith(answer.pathEnd))
            continue;
        if (answer.times > 0)
            --answer.times;
        g_answered.append(QByteArray(call) + ' ' + actedOn);
        return answer.error;
    }
    return 0;
}

// The answers armed while it lives.
class Answers {
public:
    explicit Answers(std::vector<Answer> answers)
    {
        const std::lock_guard<std::mutex> lock(g_mutex);
        g_answers = std::move(answers);
        g_answered.clear();
        g_armed = true;
    }
    ~Answers()
    {
        g_armed = false;
        const std::lock_guard<std::mutex> lock(g_mutex);
        g_answers.clear();
    }
    Answers(const Answers &) = delete;
    Answers &operator=(const Answers &) = delete;

    // The calls answered so far, so a test sees its error was really met.
    QList<QByteArray> answered() const
    {
        const std::lock_guard<std::mutex> lock(g_mutex);
        return g_answered;
    }
};

template <typename Function>
Function real(const char *name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

int fail(int error)
{
    errno = error;
    return -1;
}

} // namespace

extern "C" {

int fsync(int fd)
{
    if (const int error = answerFor("fsync", [fd] { return pathOfDescriptor(fd); }))
        return fail(error);
    return real<int (*)(int)>("fsync")(fd);
}

int syncfs(int fd) noexcept
{
    if (const int error = answerFor("syncfs", [fd] { return pathOfDescriptor(fd); }))
        return fail(error);
    return real<int (*)(int)>("syncfs")(fd);
}

int flock(int fd, int operation) noexcept
{
    if (const int error = answerFor("flock", [fd] { return pathOfDescriptor(fd); }))
        return fail(error);
    return real<int (*)(int, int)>("flock")(fd, operation);
}

int renameat2(int fromFd, const char *from, int toFd, const char *to, unsigned flags) noexcept
{
    if (const int error = answerFor("renameat2", [toFd, to] { return pathAt(toFd, to); }))
        return fail(error);
    return real<int (*)(int, const char *, int, const char *, unsigned)>("renameat2")(fromFd, from, toFd, to, flags);
}

int unlinkat(int fd, const char *name, int flags) noexcept
{
    if (const int error = answerFor("unlinkat", [fd, name] { return pathAt(fd, name); }))
        return fail(error);
    return real<int (*)(int, const char *, int)>("unlinkat")(fd, name, flags);
}

int mkdir(const char *path, mode_t mode) noexcept
{
    if (const int error = answerFor("mkdir", [path] { return QByteArray(path); }))
        return fail(error);
    return real<int (*)(const char *, mode_t)>("mkdir")(path, mode);
}

} // extern "C"

namespace {

QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

FileIdentity identityOf(const QString &path)
{
    struct stat st {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return FileIdentity{quint64(st.st_dev), quint64(st.st_ino)};
}

// Fills the disk holding `folder` until it refuses: blocks (a file written
// until ENOSPC) or inodes (empty files made until ENOSPC).
void fillDisk(const QString &folder, bool inodes)
{
    if (!inodes) {
        const int fd = ::open(QFile::encodeName(folder + QStringLiteral("/filler")).constData(),
                              O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        const QByteArray block(4096, 'x');
        while (::write(fd, block.constData(), size_t(block.size())) > 0) {}
        EXPECT_EQ(errno, ENOSPC);
        ::close(fd);
        return;
    }
    for (int i = 0;; ++i) {
        const int fd = ::open(QFile::encodeName(folder + QStringLiteral("/filler%1").arg(i)).constData(),
                              O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) {
            EXPECT_EQ(errno, ENOSPC);
            return;
        }
        ::close(fd);
    }
}

class TrashCallsTest : public ::testing::Test {
protected:
    FreedesktopTrash trash() const { return FreedesktopTrash(posixFileSystem(), TrashEnvironment::current()); }
    QString homeTrash() const { return home.path() + QStringLiteral("/.local/share/Trash"); }
    QStringList records() const { return entriesOf(homeTrash() + QStringLiteral("/info")); }

    FakeHome home;
    TreeBuilder tree{home.path() + QStringLiteral("/work")};
};

} // namespace

TEST_F(TrashCallsTest, ARecordThatCannotReachTheDiskLeavesTheItemInPlaceAndNoRecord)
{
    struct Case {
        const char *name;
        Answer answer;
        bool batch;
    };
    const Case cases[] = {
        {"the record's sync fails", {"fsync", ".trashinfo", EIO}, false},
        {"the record's sync finds the disk full", {"fsync", ".trashinfo", ENOSPC}, false},
        {"the record's sync finds the quota spent", {"fsync", ".trashinfo", EDQUOT}, false},
        {"the batch's disk sync fails", {"syncfs", "/Trash/info", EIO}, true},
        {"the batch's disk sync finds the disk full", {"syncfs", "/Trash/info", ENOSPC}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QDir(homeTrash()).removeRecursively());
        QList<TrashRequest> requests;
        for (const char *project : c.batch ? QList<const char *>{"a", "b"} : QList<const char *>{"a"}) {
            tree.file(QStringLiteral("%1/build/out.o").arg(QLatin1String(project)), 8);
            requests.append(
                TrashRequest{tree.path(QStringLiteral("%1/build").arg(QLatin1String(project))), std::nullopt});
        }

        const Answers answers({c.answer});
        const TrashBatchResults results = trash().moveAllToTrash(requests);

        ASSERT_FALSE(answers.answered().isEmpty()) << "the call was never made";
        ASSERT_EQ(results.size(), requests.size());
        for (qsizetype i = 0; i < requests.size(); ++i) {
            ASSERT_TRUE(results[i]);
            ASSERT_FALSE(*results[i]) << "a record that never reached the disk was taken as saved";
            EXPECT_EQ(results[i]->error().code, c.answer.error);
            EXPECT_TRUE(results[i]->error().atTrash);
            EXPECT_TRUE(QFileInfo::exists(requests[i].path + QStringLiteral("/out.o")));
        }
        EXPECT_EQ(records(), QStringList());
        EXPECT_EQ(entriesOf(homeTrash() + QStringLiteral("/files")), QStringList());
    }
}

TEST_F(TrashCallsTest, WhereTheDiskHasNoLocksRecordsAreWrittenAndMovesGoOnButNoRecordIsSwept)
{
    const QByteArray record = "[Trash Info]\nPath=/x/gone\nDeletionDate=2025-03-01T14:05:09\nX-Tarnel-Process=1\n";
    struct Case {
        const char *name;
        int error;
        bool sweeps; // an unheld record of ours whose item never arrived is removed
    };
    const Case cases[] = {
        {"flock is not supported", EOPNOTSUPP, false},
        {"the disk keeps no locks", ENOLCK, false},
        {"flock is refused as invalid", EINVAL, false},
        {"flock is interrupted once", EINTR, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QDir(homeTrash()).removeRecursively());
        // Our record whose item never arrived: without a lock nothing tells
        // whether its writer still works on it.
        TreeBuilder(homeTrash()).file(QStringLiteral("info/gone.trashinfo"), record).folder(QStringLiteral("files"));
        tree.folder(QStringLiteral("alone/build")).folder(QStringLiteral("a/dist")).folder(QStringLiteral("b/dist"));

        // One memory: the Trash is listed once, by the first move.
        const FreedesktopTrash mover = trash();
        const Answers answers({{"flock", "", c.error, c.error == EINTR ? 1 : -1}});
        const TrashResult alone = mover.moveToTrash(
            TrashRequest{tree.path(QStringLiteral("alone/build")), std::nullopt});
        const TrashBatchResults batch = mover.moveAllToTrash(
            {TrashRequest{tree.path(QStringLiteral("a/dist")), std::nullopt},
             TrashRequest{tree.path(QStringLiteral("b/dist")), std::nullopt}});

        ASSERT_FALSE(answers.answered().isEmpty()) << "the call was never made";
        ASSERT_TRUE(alone) << alone.error().description.toStdString();
        for (const auto &result : batch)
            ASSERT_TRUE(result && *result) << result->error().description.toStdString();
        EXPECT_FALSE(QFileInfo::exists(tree.path(QStringLiteral("alone/build"))));
        QStringList expected = {QStringLiteral("build.trashinfo"), QStringLiteral("dist.2.trashinfo"),
                                QStringLiteral("dist.trashinfo")};
        if (!c.sweeps)
            expected.append(QStringLiteral("gone.trashinfo"));
        EXPECT_EQ(records(), expected);
        EXPECT_EQ(entriesOf(homeTrash() + QStringLiteral("/files")),
                  (QStringList{QStringLiteral("build"), QStringLiteral("dist"), QStringLiteral("dist.2")}));
    }
}

// Entries in "info" whose item never arrived that the sweep must open to
// judge, and whose open or lock answers an error: a FIFO (which an open
// without O_NONBLOCK would wait on for ever), a folder, a link to one of our
// records, a record whose lock the system refuses. None is touched, and the
// move takes another name beside them.
TEST_F(TrashCallsTest, EntriesTheSweepCannotOpenOrLockAsRecordsOfOursAreLeftAlone)
{
    const QByteArray ours = "[Trash Info]\nPath=/x/a\nDeletionDate=2025-03-01T14:05:09\nX-Tarnel-Process=1\n";
    TreeBuilder trashTree(homeTrash());
    trashTree.folder(QStringLiteral("files"))
        .folder(QStringLiteral("info/folder.trashinfo"))
        .file(QStringLiteral("elsewhere/target.trashinfo"), ours)
        .symlink(QStringLiteral("info/link.trashinfo"), trashTree.path(QStringLiteral("elsewhere/target.trashinfo")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(homeTrash() + QStringLiteral("/info/fifo.trashinfo")).constData(), 0600), 0);
    trashTree.file(QStringLiteral("info/refused.trashinfo"), ours);
    tree.folder(QStringLiteral("fifo")).folder(QStringLiteral("folder")).folder(QStringLiteral("link"));
    tree.folder(QStringLiteral("shop/refused"));

    const Answers answers({{"flock", "/info/refused.trashinfo", EBADF}});
    const TrashBatchResults moved = trash().moveAllToTrash(
        {TrashRequest{tree.path(QStringLiteral("fifo")), std::nullopt},
         TrashRequest{tree.path(QStringLiteral("folder")), std::nullopt},
         TrashRequest{tree.path(QStringLiteral("link")), std::nullopt},
         TrashRequest{tree.path(QStringLiteral("shop/refused")), std::nullopt}});

    EXPECT_FALSE(answers.answered().isEmpty()) << "the refused record was never locked";
    ASSERT_EQ(moved.size(), 4);
    for (const auto &result : moved)
        ASSERT_TRUE(result && *result) << result->error().description.toStdString();
    EXPECT_EQ(entriesOf(homeTrash() + QStringLiteral("/files")),
              (QStringList{QStringLiteral("fifo.2"), QStringLiteral("folder.2"), QStringLiteral("link.2"),
                           QStringLiteral("refused.2")}));
    EXPECT_EQ(records(), (QStringList{QStringLiteral("fifo.2.trashinfo"), QStringLiteral("fifo.trashinfo"),
                                      QStringLiteral("folder.2.trashinfo"), QStringLiteral("folder.trashinfo"),
                                      QStringLiteral("link.2.trashinfo"), QStringLiteral("link.trashinfo"),
                                      QStringLiteral("refused.2.trashinfo"), QStringLiteral("refused.trashinfo")}));
    EXPECT_TRUE(QFileInfo::exists(trashTree.path(QStringLiteral("elsewhere/target.trashinfo"))));
}

TEST_F(TrashCallsTest, ARenameTheSystemRefusesLeavesTheItemAndRemovesItsRecord)
{
    struct Case {
        const char *name;
        int error;
    };
    const Case cases[] = {
        {"the disk has no exclusive rename", EINVAL},
        {"the item may not be moved", EACCES},
        {"the item is immutable", EPERM},
        {"the item's disk is read-only", EROFS},
        {"the item is on another mount", EXDEV},
        {"the item went meanwhile", ENOENT},
        {"the disk fails", EIO},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        tree.file(QStringLiteral("shop/build/out.o"), 8);

        const Answers answers({{"renameat2", "/files/build", c.error}});
        const TrashResult moved = trash().moveToTrash(
            TrashRequest{tree.path(QStringLiteral("shop/build")), std::nullopt});

        ASSERT_FALSE(answers.answered().isEmpty()) << "the call was never made";
        ASSERT_FALSE(moved);
        EXPECT_EQ(moved.error().code, c.error);
        EXPECT_FALSE(moved.error().atTrash);
        EXPECT_FALSE(moved.error().description.isEmpty());
        EXPECT_TRUE(QFileInfo::exists(tree.path(QStringLiteral("shop/build/out.o"))));
        EXPECT_EQ(records(), QStringList());
    }

    // A name taken in "files" at the moment of the rename: the item moves
    // under the next name, with only that name's record.
    {
        const Answers answers({{"renameat2", "/files/build", EEXIST, 1}});
        const TrashResult moved = trash().moveToTrash(
            TrashRequest{tree.path(QStringLiteral("shop/build")), std::nullopt});
        ASSERT_EQ(answers.answered().size(), 1);
        ASSERT_TRUE(moved) << moved.error().description.toStdString();
        EXPECT_EQ(*moved, homeTrash() + QStringLiteral("/files/build.2"));
        EXPECT_EQ(records(), QStringList{QStringLiteral("build.2.trashinfo")});
    }
}

TEST_F(TrashCallsTest, ARecordThatCannotBeRemovedAfterAFailedMoveIsSweptByTheNextListing)
{
    tree.file(QStringLiteral("shop/build/out.o"), 8).folder(QStringLiteral("other/dist"));
    {
        const Answers answers(
            {{"renameat2", "/files/build", EACCES, 1}, {"unlinkat", "/info/build.trashinfo", EIO, 1}});
        const TrashResult moved = trash().moveToTrash(
            TrashRequest{tree.path(QStringLiteral("shop/build")), std::nullopt});
        ASSERT_EQ(answers.answered().size(), 2);
        ASSERT_FALSE(moved);
        EXPECT_EQ(moved.error().code, EACCES) << "the move's own reason, not the clean-up's";
    }
    EXPECT_TRUE(QFileInfo::exists(tree.path(QStringLiteral("shop/build/out.o"))));
    ASSERT_EQ(records(), QStringList{QStringLiteral("build.trashinfo")}) << "the stand-in did not keep the record";

    // Its writer let go of it: the next program to list the Trash removes it.
    const TrashResult next = trash().moveToTrash(TrashRequest{tree.path(QStringLiteral("other/dist")), std::nullopt});
    ASSERT_TRUE(next) << next.error().description.toStdString();
    EXPECT_EQ(records(), QStringList{QStringLiteral("dist.trashinfo")});
    EXPECT_TRUE(QFileInfo::exists(tree.path(QStringLiteral("shop/build/out.o"))));
}

TEST_F(TrashCallsTest, ATrashFolderTheDiskCannotMakeGivesTheDisksReason)
{
    for (const int error : {EIO, EDQUOT, ENOSPC, EROFS}) {
        SCOPED_TRACE(error);
        ASSERT_TRUE(QDir(homeTrash()).removeRecursively());
        tree.folder(QStringLiteral("shop/build"));

        const Answers answers({{"mkdir", "/Trash/info", error}});
        const TrashResult moved = trash().moveToTrash(
            TrashRequest{tree.path(QStringLiteral("shop/build")), std::nullopt});

        ASSERT_FALSE(answers.answered().isEmpty()) << "the call was never made";
        ASSERT_FALSE(moved);
        EXPECT_EQ(moved.error().code, error);
        EXPECT_TRUE(moved.error().atTrash);
        EXPECT_EQ(moved.error().description, fileErrorText(error));
        EXPECT_TRUE(QFileInfo::exists(tree.path(QStringLiteral("shop/build"))));
        EXPECT_FALSE(QFileInfo::exists(homeTrash() + QStringLiteral("/info")));
    }
}

// What stands in the place of the home Trash or one of its folders when the
// move opens it: a file, or a link someone planted there, found when the
// Trash is first looked for or after an earlier move remembered where it
// was. The calls answer ENOTDIR or ELOOP; nothing is written through a link,
// the item stays, and the refusal names the folder in the way.
TEST_F(TrashCallsTest, AFileOrALinkInTheHomeTrashsPlaceStopsTheMoveAndNothingIsWrittenThroughIt)
{
    struct Case {
        const char *name;
        const char *replaced; // below the home Trash; empty: the Trash itself
        bool link;            // a link to a folder elsewhere, else a file
    };
    const Case cases[] = {
        {"the Trash is a file", "", false},
        {"the Trash is a link", "", true},
        {"the Trash's items folder is a file", "/files", false},
        {"the Trash's items folder is a link", "/files", true},
        {"the Trash's records folder is a file", "/info", false},
        {"the Trash's records folder is a link", "/info", true},
    };
    for (const Case &c : cases) {
        for (const bool remembered : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (remembered ? ", after an earlier move" : ", at the first move"));
            ASSERT_TRUE(QDir(homeTrash()).removeRecursively());
            tree.folder(QStringLiteral("earlier/build")).folder(QStringLiteral("shop/build"));
            const FreedesktopTrash mover = trash();
            if (remembered) {
                ASSERT_TRUE(mover.moveToTrash(TrashRequest{tree.path(QStringLiteral("earlier/build")), std::nullopt}));
            }
            const QString replaced = homeTrash() + QString::fromLatin1(c.replaced);
            ASSERT_TRUE(QDir(replaced).removeRecursively());
            ASSERT_TRUE(QDir().mkpath(QFileInfo(replaced).path()));
            const QString elsewhere = tree.path(QStringLiteral("elsewhere"));
            ASSERT_TRUE(QDir(elsewhere).removeRecursively());
            tree.folder(QStringLiteral("elsewhere/files")).folder(QStringLiteral("elsewhere/info"));
            if (c.link) {
                ASSERT_EQ(::symlink(QFile::encodeName(elsewhere).constData(), QFile::encodeName(replaced).constData()),
                          0);
            } else {
                TreeBuilder(QFileInfo(replaced).path()).file(QFileInfo(replaced).fileName(), QByteArray("notes"));
            }

            const TrashResult moved = mover.moveToTrash(
                TrashRequest{tree.path(QStringLiteral("shop/build")), std::nullopt});

            ASSERT_FALSE(moved);
            EXPECT_TRUE(moved.error().code == ENOTDIR || moved.error().code == ELOOP) << moved.error().code;
            EXPECT_TRUE(moved.error().atTrash);
            // The words name what stands in the way.
            EXPECT_EQ(moved.error().description, trashFolderError(moved.error().code, replaced).description);
            EXPECT_TRUE(QFileInfo::exists(tree.path(QStringLiteral("shop/build"))));
            EXPECT_EQ(entriesOf(elsewhere + QStringLiteral("/files")), QStringList());
            EXPECT_EQ(entriesOf(elsewhere + QStringLiteral("/info")), QStringList());
            if (!c.link) {
                QFile file(replaced);
                ASSERT_TRUE(file.open(QIODevice::ReadOnly));
                EXPECT_EQ(file.readAll(), QByteArray("notes"));
            }
            ::unlink(QFile::encodeName(replaced).constData());
        }
    }
}

// A disk's own Trash that another user's folder replaced after an earlier
// move remembered where it was: what is moved there would be theirs to read.
TEST_F(TrashCallsTest, ADisksTrashReplacedByAnotherUsersFolderAfterAnEarlierMoveIsNotUsed)
{
    TreeBuilder mounted;
    const auto disk = tarnel::testing::ScratchMount::over(mounted.root(), "size=4m");
    if (!disk)
        GTEST_SKIP() << "mounting a tmpfs is not allowed here";
    const QString ownTrash = mounted.root() + QStringLiteral("/.Trash-") + QString::number(::getuid());
    mounted.folder(QStringLiteral("first/build")).folder(QStringLiteral("second/build"));
    const FreedesktopTrash mover = trash();
    ASSERT_TRUE(mover.moveToTrash(TrashRequest{mounted.path(QStringLiteral("first/build")), std::nullopt}));
    ASSERT_TRUE(QDir().rename(ownTrash, mounted.path(QStringLiteral("aside"))));
    mounted.folder(QStringLiteral(".Trash-%1/files").arg(::getuid()))
        .folder(QStringLiteral(".Trash-%1/info").arg(::getuid()));
    ASSERT_EQ(::chown(QFile::encodeName(ownTrash).constData(), ::getuid() + 1, ::getgid()), 0);

    const TrashResult moved = mover.moveToTrash(
        TrashRequest{mounted.path(QStringLiteral("second/build")), std::nullopt});

    ASSERT_FALSE(moved);
    EXPECT_EQ(moved.error().code, EPERM) << moved.error().description.toStdString();
    EXPECT_TRUE(moved.error().atTrash);
    EXPECT_TRUE(QFileInfo::exists(mounted.path(QStringLiteral("second/build"))));
    EXPECT_EQ(entriesOf(ownTrash + QStringLiteral("/files")), QStringList());
    EXPECT_EQ(entriesOf(ownTrash + QStringLiteral("/info")), QStringList());
}

TEST_F(TrashCallsTest, AFullDiskRefusesTheRecordOrTheTrashAndLeavesNeitherAHalfRecordNorTheItemMoved)
{
    struct Case {
        const char *name;
        const char *options;
        bool trashMadeFirst; // the disk fills after its Trash was made
        bool inodes;         // the disk runs out of inodes, not of blocks
    };
    const Case cases[] = {
        // The record is created, and its write meets the full disk.
        {"no block left for the record", "size=256k", true, false},
        {"no inode left for the record", "size=4m,nr_inodes=64", true, true},
        {"no inode left for the Trash", "size=4m,nr_inodes=64", false, true},
    };
    const QString uid = QString::number(::getuid());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TreeBuilder mounted;
        const auto disk = tarnel::testing::ScratchMount::over(mounted.root(), c.options);
        if (!disk)
            GTEST_SKIP() << "mounting a tmpfs is not allowed here";
        const QString ownTrash = mounted.root() + QStringLiteral("/.Trash-") + uid;
        mounted.file(QStringLiteral("first/build/out.o"), 8).file(QStringLiteral("second/build/out.o"), 8);
        if (c.trashMadeFirst) {
            ASSERT_TRUE(trash().moveToTrash(TrashRequest{mounted.path(QStringLiteral("first/build")), std::nullopt}));
        }
        mounted.folder(QStringLiteral("fill"));
        fillDisk(mounted.path(QStringLiteral("fill")), c.inodes);

        const TrashResult moved = trash().moveToTrash(
            TrashRequest{mounted.path(QStringLiteral("second/build")), std::nullopt});

        ASSERT_FALSE(moved);
        EXPECT_EQ(moved.error().code, ENOSPC) << moved.error().description.toStdString();
        EXPECT_TRUE(moved.error().atTrash);
        EXPECT_TRUE(QFileInfo::exists(mounted.path(QStringLiteral("second/build/out.o"))));
        if (c.trashMadeFirst) {
            EXPECT_EQ(entriesOf(ownTrash + QStringLiteral("/info")), QStringList{QStringLiteral("build.trashinfo")});
            EXPECT_EQ(entriesOf(ownTrash + QStringLiteral("/files")), QStringList{QStringLiteral("build")});
        } else {
            EXPECT_FALSE(QFileInfo::exists(ownTrash));
        }
    }
}

TEST_F(TrashCallsTest, ARecordCutShortByTheFileSizeLimitIsRemovedAndTheItemStays)
{
    tree.folder(QStringLiteral("shop/build"));
    // The Trash exists already, so the limit meets the record alone.
    TreeBuilder(homeTrash()).folder(QStringLiteral("info")).folder(QStringLiteral("files"));
    const FreedesktopTrash mover = trash();
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // The signal a write beyond the limit raises would end the test:
    // ignored, the write answers EFBIG instead.
    struct sigaction ignore {};
    struct sigaction previous {};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &previous), 0);
    struct rlimit limited = saved;
    limited.rlim_cur = 20; // the record's first 20 bytes fit: a short write, then a refused one
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);

    const TrashResult moved = mover.moveToTrash(TrashRequest{tree.path(QStringLiteral("shop/build")), std::nullopt});

    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::sigaction(SIGXFSZ, &previous, nullptr);
    ASSERT_FALSE(moved) << "a record cut short was taken as written";
    EXPECT_EQ(moved.error().code, EFBIG);
    EXPECT_TRUE(moved.error().atTrash);
    EXPECT_TRUE(QFileInfo::exists(tree.path(QStringLiteral("shop/build"))));
    EXPECT_EQ(records(), QStringList());
}

TEST_F(TrashCallsTest, ADescriptorTheProcessCannotOpenFailsTheMoveAndLeavesNoDescriptorOpen)
{
    struct Case {
        int free; // descriptors the move may still open
        bool moves;
        bool atTrash; // the Trash's folders or the record could not be opened
    };
    // The Trash folder, then "files" below it, then "info", then (with the
    // Trash folder closed again) the record and the item's folder.
    const Case cases[] = {{1, false, true}, {2, false, true}, {3, false, false}, {4, true, false}};
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.free);
        ASSERT_TRUE(QDir(homeTrash()).removeRecursively());
        tree.folder(QStringLiteral("shop/build"));
        const QString item = tree.path(QStringLiteral("shop/build"));
        const TrashRequest request{item, identityOf(item)};
        const FreedesktopTrash mover = trash();
        // Every descriptor below the highest open one taken, so the move
        // gets exactly `free` more.
        const QStringList before = openDescriptors();
        int highest = 0;
        for (const QString &fd : before)
            highest = std::max(highest, fd.toInt());
        std::vector<int> holes;
        for (;;) {
            const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            if (fd > highest) {
                ::close(fd);
                break;
            }
            holes.push_back(fd);
        }
        struct rlimit lowered = saved;
        lowered.rlim_cur = rlim_t(highest + 1 + c.free);
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);

        const TrashResult moved = mover.moveToTrash(request);

        ::setrlimit(RLIMIT_NOFILE, &saved);
        for (const int fd : holes)
            ::close(fd);
        EXPECT_EQ(openDescriptors(), before) << "a descriptor was left open";
        ASSERT_EQ(bool(moved), c.moves);
        EXPECT_EQ(QFileInfo::exists(item), !c.moves);
        if (c.moves) {
            EXPECT_EQ(records(), QStringList{QStringLiteral("build.trashinfo")});
            continue;
        }
        EXPECT_EQ(moved.error().code, EMFILE) << moved.error().description.toStdString();
        EXPECT_EQ(moved.error().atTrash, c.atTrash);
        EXPECT_EQ(records(), QStringList());
    }
}

TEST_F(TrashCallsTest, AnItemBelowABindMountOfTheHomesDiskStaysWithNoRecordLeft)
{
    // The same disk as the home Trash, so the home Trash takes its record,
    // but a rename never crosses from one mount to another.
    tree.file(QStringLiteral("shared/build/out.o"), 8).folder(QStringLiteral("bound"));
    const QByteArray bound = QFile::encodeName(tree.path(QStringLiteral("bound")));
    if (::mount(QFile::encodeName(tree.path(QStringLiteral("shared"))).constData(), bound.constData(), nullptr, MS_BIND,
                nullptr)
        != 0)
        GTEST_SKIP() << "bind mounts are not allowed here";
    struct Unmount {
        QByteArray path;
        ~Unmount() { ::umount2(path.constData(), MNT_DETACH); }
    } unmount{bound};
    for (const bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "mounted read-only" : "mounted writable");
        if (readOnly) {
            ASSERT_EQ(::mount(nullptr, bound.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr), 0);
        }

        const TrashResult moved = trash().moveToTrash(
            TrashRequest{tree.path(QStringLiteral("bound/build")), std::nullopt});

        ASSERT_FALSE(moved);
        EXPECT_EQ(moved.error().code, EXDEV);
        EXPECT_FALSE(moved.error().atTrash);
        EXPECT_TRUE(QFileInfo::exists(tree.path(QStringLiteral("shared/build/out.o"))));
        EXPECT_EQ(records(), QStringList());
    }
}

namespace {

// A home and a work folder owned by the other user, reachable by it.
struct OtherUsersTree {
    QTemporaryDir folder;
    QString root = QFileInfo(folder.path()).canonicalFilePath();
    QString homeTrash() const { return root + QStringLiteral("/home/.local/share/Trash"); }
};

// Moves the items to the Trash as the other user: one line per item,
// "moved" or "failed CODE trash|item".
QStringList moveAs(const tarnel::testing::OtherUser &user, const QString &homeTrash, const QStringList &items)
{
    QProcess child;
    tarnel::testing::runAs(child, user);
    child.start(QString::fromUtf8(TARNEL_PLATFORM_CHILD), QStringList{QStringLiteral("trash"), homeTrash} + items);
    EXPECT_TRUE(child.waitForFinished(30000));
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
    return QString::fromUtf8(child.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

TEST_F(TrashCallsTest, WhatAnotherUserMayNotWriteOrSearchStopsItsMoveWithTheReasonAndLeavesNoRecord)
{
    const std::optional<tarnel::testing::OtherUser> user = tarnel::testing::otherUser();
    if (!user)
        GTEST_SKIP() << "no second user can be made here (root is needed), and root passes every permission check";
    struct Case {
        const char *name;
        const char *path; // below the tree's root
        mode_t mode;
        const char *expected;
    };
    const Case cases[] = {
        {"the item's folder may not be written", "work/shop", 0555, "failed 13 item"},
        {"the item's folder may not be searched", "work/shop", 0600, "failed 13 item"},
        {"the Trash's records may not be written", "home/.local/share/Trash/info", 0500, "failed 13 trash"},
        {"the Trash's records may not be searched", "home/.local/share/Trash/info", 0600, "failed 13 trash"},
        {"the Trash's items may not be listed", "home/.local/share/Trash/files", 0300, "failed 13 trash"},
        {"the data home cannot be made", "home/.local", 0555, "failed 13 trash"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OtherUsersTree other;
        TreeBuilder built(other.root);
        built.file(QStringLiteral("work/shop/build/out.o"), 8).folder(QStringLiteral("home/.local"));
        // Otherwise the move makes the Trash itself.
        if (QByteArray(c.path).startsWith("home/.local/share/Trash"))
            TreeBuilder(other.homeTrash()).folder(QStringLiteral("info")).folder(QStringLiteral("files"));
        ASSERT_EQ(::chmod(QFile::encodeName(other.root).constData(), 0755), 0);
        ASSERT_TRUE(tarnel::testing::giveTo(other.root, *user));
        ASSERT_EQ(::chmod(QFile::encodeName(built.path(QString::fromLatin1(c.path))).constData(), c.mode), 0);

        const QStringList lines = moveAs(*user, other.homeTrash(), {built.path(QStringLiteral("work/shop/build"))});

        EXPECT_EQ(lines, QStringList{QString::fromLatin1(c.expected)});
        EXPECT_TRUE(QFileInfo::exists(built.path(QStringLiteral("work/shop/build/out.o"))));
        EXPECT_EQ(entriesOf(other.homeTrash() + QStringLiteral("/info")), QStringList());
        EXPECT_EQ(entriesOf(other.homeTrash() + QStringLiteral("/files")), QStringList());
    }
}

// On a disk of its own, the shared ".Trash/$uid" is taken only where it can
// be made or is the user's own folder; otherwise the move falls back to
// ".Trash-$uid" and leaves nothing in the shared folder. A disk where the
// user can make neither has no Trash for them: the item stays.
TEST_F(TrashCallsTest, ASharedTrashTheUserCannotUseFallsBackToTheirOwnAndADiskWithNeitherKeepsTheItem)
{
    const std::optional<tarnel::testing::OtherUser> user = tarnel::testing::otherUser();
    if (!user)
        GTEST_SKIP() << "no second user can be made here (root is needed), and root passes every permission check";
    const QString uid = QString::number(user->uid);
    struct Case {
        const char *name;
        std::function<void(const QString &top)> make;
        const char *expected;
        const char *trash; // where the item went, below the disk's top; empty: stayed
    };
    const auto sharedTrash = [](const QString &top, mode_t mode) {
        const QByteArray shared = QFile::encodeName(top + QStringLiteral("/.Trash"));
        ASSERT_EQ(::mkdir(shared.constData(), 0700), 0);
        ASSERT_EQ(::chmod(shared.constData(), mode), 0);
    };
    const Case cases[] = {
        {"the shared Trash takes the user's folder", [&](const QString &top) { sharedTrash(top, 01777); }, "moved",
         "/.Trash/%1"},
        {"the shared Trash may not be written", [&](const QString &top) { sharedTrash(top, 01755); }, "moved",
         "/.Trash-%1"},
        {"the user's folder in the shared Trash is root's",
         [&](const QString &top) {
             sharedTrash(top, 01777);
             ASSERT_EQ(::mkdir(QFile::encodeName(top + QStringLiteral("/.Trash/") + uid).constData(), 0700), 0);
         },
         "moved", "/.Trash-%1"},
        {"the user's folder in the shared Trash is a file",
         [&](const QString &top) {
             sharedTrash(top, 01777);
             TreeBuilder(top).file(QStringLiteral(".Trash/") + uid, QByteArray("x"));
             ASSERT_TRUE(tarnel::testing::giveTo(top + QStringLiteral("/.Trash/") + uid, *user));
         },
         "moved", "/.Trash-%1"},
        {"the disk's top may not be written",
         [](const QString &top) { ::chmod(QFile::encodeName(top).constData(), 0755); }, "failed 18 item", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TreeBuilder mounted;
        const auto disk = tarnel::testing::ScratchMount::over(mounted.root(), "size=4m,mode=1777");
        if (!disk)
            GTEST_SKIP() << "mounting a tmpfs is not allowed here";
        mounted.file(QStringLiteral("project/build/out.o"), 8);
        ASSERT_TRUE(tarnel::testing::giveTo(mounted.path(QStringLiteral("project")), *user));
        c.make(mounted.root());

        // The home Trash is on another disk; the other user's home is not needed.
        const QStringList lines = moveAs(*user, home.path() + QStringLiteral("/nowhere/Trash"),
                                         {mounted.path(QStringLiteral("project/build"))});

        EXPECT_EQ(lines, QStringList{QString::fromLatin1(c.expected)});
        const QString trashFolder = *c.trash ? QString::fromLatin1(c.trash).arg(uid) : QString();
        EXPECT_EQ(QFileInfo::exists(mounted.path(QStringLiteral("project/build/out.o"))), trashFolder.isEmpty());
        for (const QString &candidate :
             QStringList{QStringLiteral("/.Trash/") + uid, QStringLiteral("/.Trash-") + uid}) {
            const bool used = candidate == trashFolder;
            EXPECT_EQ(QFileInfo::exists(mounted.root() + candidate + QStringLiteral("/files/build/out.o")), used)
                << candidate.toStdString();
            EXPECT_EQ(QFileInfo::exists(mounted.root() + candidate + QStringLiteral("/info/build.trashinfo")), used)
                << candidate.toStdString();
        }
    }
}

// A name in the Trash gets a number when it is taken, and its record's name
// is the item's name and ".trashinfo": what the file system's longest name
// (255 bytes) allows decides, and a name holding digits already is just a
// name.
TEST_F(TrashCallsTest, NumberedNamesReachTheLongestNameTheDiskAllowsAndStopThereWithNothingLeft)
{
    constexpr int longestName = 255;
    const int recordSuffix = int(qstrlen(".trashinfo"));
    struct Case {
        const char *name;
        QString item;
        int copies;        // items of that name moved one after another
        QStringList moved; // the names they get in the Trash; the rest stay
    };
    const QString fits(longestName - recordSuffix, u'n');
    const QString tooLong(longestName - recordSuffix + 1, u'o');
    const QString numberFits(longestName - recordSuffix - 2, u'p');
    QStringList oneDigitNumbers = {numberFits};
    for (int number = 2; number <= 9; ++number)
        oneDigitNumbers.append(numberFits + u'.' + QString::number(number));
    const Case cases[] = {
        {"a record name of 255 bytes", fits, 2, {fits}},
        {"a record name of 256 bytes", tooLong, 1, {}},
        {"room for one digit of a number", numberFits, 10, oneDigitNumbers},
        // "build.2" is taken by the second "build", so a "build.2" counts on.
        {"digits in the name already",
         QStringLiteral("build.2"),
         2,
         {QStringLiteral("build.2.2"), QStringLiteral("build.2.3")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QDir(homeTrash()).removeRecursively());
        // "build" and its second copy are in the Trash already.
        TreeBuilder(homeTrash())
            .folder(QStringLiteral("files/build"))
            .folder(QStringLiteral("files/build.2"))
            .file(QStringLiteral("info/build.trashinfo"), QByteArray("[Trash Info]\nPath=/x/build\n"))
            .file(QStringLiteral("info/build.2.trashinfo"), QByteArray("[Trash Info]\nPath=/y/build\n"));
        const FreedesktopTrash mover = trash();
        for (int copy = 0; copy < c.copies; ++copy) {
            SCOPED_TRACE(copy);
            const QString item = tree.path(QStringLiteral("p%1/").arg(copy) + c.item);
            tree.folder(QStringLiteral("p%1/").arg(copy) + c.item);
            const TrashResult moved = mover.moveToTrash(TrashRequest{item, std::nullopt});
            if (copy < c.moved.size()) {
                ASSERT_TRUE(moved) << moved.error().description.toStdString();
                EXPECT_EQ(*moved, homeTrash() + QStringLiteral("/files/") + c.moved[copy]);
                EXPECT_FALSE(QFileInfo::exists(item));
                continue;
            }
            ASSERT_FALSE(moved);
            EXPECT_EQ(moved.error().code, ENAMETOOLONG);
            EXPECT_TRUE(QFileInfo::exists(item));
        }
        QStringList expectedRecords = {QStringLiteral("build.2.trashinfo"), QStringLiteral("build.trashinfo")};
        QStringList expectedFiles = {QStringLiteral("build"), QStringLiteral("build.2")};
        for (const QString &name : c.moved) {
            expectedRecords.append(name + QStringLiteral(".trashinfo"));
            expectedFiles.append(name);
        }
        expectedRecords.sort();
        expectedFiles.sort();
        EXPECT_EQ(records(), expectedRecords);
        EXPECT_EQ(entriesOf(homeTrash() + QStringLiteral("/files")), expectedFiles);
    }
}
