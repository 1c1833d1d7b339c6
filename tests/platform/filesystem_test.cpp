/*
 * Exercises the platform's file operations on real temporary trees, and checks that a
 * fault-injecting file system answers the errors it is told to. The tests that touch files build a
 * tree, call an operation that returns 0 or an error number, and then look at the disk again, so
 * that a right answer with a wrong effect fails too. The helpers for content, existence and mode
 * ask the plain POSIX file system or lstat, whatever file system is under test. Opened folders are
 * closed by hand or handed to a ScopedDirectory. Two tests compare the process's open descriptors
 * before and after, so a folder left open there would show.
 */
#include "platform/descriptortable.h"
#include "platform/files/entrytimes.h"
#include "platform/files/filesystem.h"
#include "support/faultyfilesystem.h"
#include "support/treebuilder.h"
#include "support/waituntil.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace tarnel;
using tarnel::testing::FaultyFileSystem;
using tarnel::testing::TreeBuilder;

namespace {
// Maps each name in the folder to its type. The map alone can't tell an empty folder from one that
// failed to open, and a listing that fails midway keeps the entries seen so far, so a caller that
// cares must pass `error`, which is set to 0 on success.
std::map<QByteArray, platform::EntryType> list(const platform::FileSystem &fs, const QString &path,
                                               int *error = nullptr)
{
    std::map<QByteArray, platform::EntryType> entries;
    platform::DirectoryHandle handle;
    int rc = fs.openDirectory(QFile::encodeName(path), handle);
    if (rc == 0) {
        platform::ScopedDirectory dir(fs, handle);
        rc = fs.readEntries(dir.handle(), [&](const char *name, platform::EntryType type) {
            entries[name] = type;
            // True after each entry lets the listing run on; the tests that count entries need the
            // whole folder.
            return true;
        });
    }
    if (error)
        *error = rc;
    return entries;
}
} // namespace

TEST(PosixFileSystem, ListsEntriesWithTheirTypesAndSizes)
{
    TreeBuilder tree;
    tree.file(QStringLiteral("a.txt"), 5000)
        .folder(QStringLiteral("sub"))
        .symlink(QStringLiteral("link"), QStringLiteral("sub"))
        .sparseFile(QStringLiteral("sparse.bin"), 10 * 1024 * 1024);
    const auto &fs = platform::posixFileSystem();
    const auto entries = list(fs, tree.root());
    // a.txt, sub, link and sparse.bin: the folder's own "." and ".." must not be reported, or the
    // count would be 6.
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries.at("sub"), platform::EntryType::directory);
    EXPECT_EQ(entries.at("link"), platform::EntryType::symlink);

    platform::FileStatus status;
    ASSERT_EQ(fs.status(QFile::encodeName(tree.path(QStringLiteral("a.txt"))), false, status), 0);
    EXPECT_EQ(status.size, 5000);
    // 5000 bytes do not fit in one block of 4096, so at least that much must be allocated. The
    // bound is loose because block sizes differ between file systems.
    EXPECT_GE(status.allocatedBytes, 4096);
    ASSERT_EQ(fs.status(QFile::encodeName(tree.path(QStringLiteral("sparse.bin"))), false, status), 0);
    EXPECT_EQ(status.size, 10 * 1024 * 1024);
    // The sparse file is 10,485,760 bytes long but may take less than 1,048,576 on disk. An
    // allocated size worked out from the length instead of the blocks in use would fail here.
    EXPECT_LT(status.allocatedBytes, 1024 * 1024);

    platform::DirectoryHandle root;
    ASSERT_EQ(fs.openDirectory(QFile::encodeName(tree.root()), root), 0);
    platform::ScopedDirectory scoped(fs, root);
    platform::DirectoryHandle child;
    // Links below the opened folder are never followed into.
    EXPECT_NE(fs.openDirectoryAt(scoped.handle(), "link", child), 0);
    ASSERT_EQ(fs.openDirectoryAt(scoped.handle(), "sub", child), 0);
    // The child handle carries the parent's path joined with the name, although it was opened
    // relative to the parent's descriptor.
    EXPECT_EQ(child.path, QFile::encodeName(tree.path(QStringLiteral("sub"))));
    fs.closeDirectory(child);
}

TEST(PosixFileSystem, ModificationDatesReadAsTheFileSystemHoldsThemBeyondTheNanosecondRange)
{
    // A nanosecond count since 1970 holds only 1677 to 2262: a file dated
    // 2300 once read as 2262-04-11, and before that wrapped round to 1715.
    // Dates before 1970 carry their part second forwards from a negative
    // whole second. (The earliest here is within what ext4 keeps.)
    const struct {
        // Two rows straddle the limit of a signed 64-bit nanosecond count, 9,223,372,036.854775807
        // seconds after 1970: 23:47:16.854 on that day still fits, and 23:47:17, only 146 ms
        // later, does not.
        const char *name;
        QDateTime date;
    } cases[] = {
        {"future", QDateTime(QDate(2300, 1, 1), QTime(0, 0), Qt::UTC)},
        {"last-nanosecond", QDateTime(QDate(2262, 4, 11), QTime(23, 47, 16, 854), Qt::UTC)},
        {"past-nanosecond", QDateTime(QDate(2262, 4, 11), QTime(23, 47, 17), Qt::UTC)},
        {"early", QDateTime(QDate(1910, 1, 1), QTime(0, 0), Qt::UTC)},
        {"before-epoch", QDateTime(QDate(1969, 12, 31), QTime(23, 59, 59, 500), Qt::UTC)},
        {"today", QDateTime(QDate(2026, 12, 14), QTime(9, 30, 15, 250), Qt::UTC)},
    };
    TreeBuilder tree;
    // The date is set after the folder is made, and nothing is put inside it afterwards: a new
    // entry would give the folder a new modification time.
    for (const auto &c : cases)
        tree.folder(QString::fromLatin1(c.name)).modified(QString::fromLatin1(c.name), c.date);
    for (const auto &c : cases) {
        const QByteArray path = QFile::encodeName(tree.path(QString::fromLatin1(c.name)));
        platform::FileStatus status;
        ASSERT_EQ(platform::posixFileSystem().status(path, false, status), 0) << c.name;
        EXPECT_EQ(platform::modificationDate(status), c.date) << c.name;
        // Compares whole seconds and nanoseconds, not a date made from them. For "before-epoch"
        // that is -1 second and 500,000,000 nanoseconds, half a second forwards from 23:59:58.999…
        // rounded down to 23:59:59.
        EXPECT_EQ(status.modified, platform::fileTimeOf(c.date)) << c.name;
        platform::EntryTimes times;
        ASSERT_EQ(platform::readEntryTimes(path, times), 0) << c.name;
        EXPECT_EQ(times.modifiedAt, c.date) << c.name;
    }
}

// A path that names nothing answers ENOENT, the empty one too: it is a path
// like any other, never read as "the file open as some descriptor" (EBADF).
TEST(PosixFileSystem, APathThatNamesNothingIsNotFoundEvenWhenEmpty)
{
    TreeBuilder tree;
    const struct {
        const char *name;
        QByteArray path;
    } cases[] = {
        {"missing", QFile::encodeName(tree.path(QStringLiteral("missing")))},
        {"empty", QByteArray()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        platform::FileStatus status;
        EXPECT_EQ(platform::posixFileSystem().status(c.path, false, status), ENOENT);
        platform::EntryTimes times;
        EXPECT_EQ(platform::readEntryTimes(c.path, times), ENOENT);
    }
}

// A time is a whole second, rounded toward the past, plus nanoseconds counted forwards from it.
// The first table converts times to dates and back, and the second subtracts them. Only the
// subtraction has to squeeze its result into one 64-bit nanosecond count, so only there may a
// result be cut to the largest or smallest value.
TEST(FileTime, KeepsEveryDateAndSaturatesOnlyADifference)
{
    using platform::FileTime;
    constexpr qint64 most = std::numeric_limits<qint64>::max();
    constexpr qint64 least = std::numeric_limits<qint64>::min();
    const struct {
        const char *name;
        FileTime time;
        QDateTime date; // to the millisecond, a part millisecond toward the past
    } dates[] = {
        {"epoch", {0, 0}, QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC)},
        {"part second before 1970", {-1, 500'000'000}, QDateTime(QDate(1969, 12, 31), QTime(23, 59, 59, 500), Qt::UTC)},
        {"part millisecond before 1970",
         {-1, 999'999'999},
         QDateTime(QDate(1969, 12, 31), QTime(23, 59, 59, 999), Qt::UTC)},
        {"1900", {-2'208'988'800, 0}, QDateTime(QDate(1900, 1, 1), QTime(0, 0), Qt::UTC)},
        {"2300", {10'413'792'000, 250'000'000}, QDateTime(QDate(2300, 1, 1), QTime(0, 0, 0, 250), Qt::UTC)},
        {"year 10000", {253'402'300'800, 0}, QDateTime(QDate(10000, 1, 1), QTime(0, 0), Qt::UTC)},
    };
    for (const auto &c : dates) {
        EXPECT_EQ(platform::dateOf(c.time), c.date) << c.name;
        const FileTime back = platform::fileTimeOf(c.date);
        EXPECT_EQ(back.seconds, c.time.seconds) << c.name;
        // A date holds milliseconds only, so the way back loses what is finer. 999,999,999 ns
        // becomes .999 and returns as 999,000,000 ns; both divide down to 999, which is as much as
        // can be compared.
        EXPECT_EQ(back.nanoseconds / 1'000'000, c.time.nanoseconds / 1'000'000) << c.name;
    }
    EXPECT_EQ(platform::fileTimeOf(QDateTime()), FileTime{});
    // Seconds decide before nanoseconds: the left time is one nanosecond before 1970 and so the
    // earlier one, although its nanosecond part is the larger.
    EXPECT_LT((FileTime{-1, 999'999'999}), (FileTime{0, 0}));

    const struct {
        const char *name;
        FileTime later;
        FileTime earlier;
        // The expected result. "across a second" borrows from the seconds: 1,000,000,100 -
        // 999,999,900 = 200. From 1900 to 2300 there are 12,622,780,800 seconds, more than the
        // 9,223,372,036 that fit as nanoseconds, so the result stays at the limit. In the last row
        // even subtracting the seconds would overflow, so the range has to be minded before that
        // step and not only before the multiplication.
        qint64 nanoseconds;
    } differences[] = {
        {"same", {10'413'792'000, 5}, {10'413'792'000, 5}, 0},
        {"across a second", {1, 100}, {0, 999'999'900}, 200},
        {"across 1970", {0, 0}, {-1, 500'000'000}, 500'000'000},
        {"backwards", {0, 0}, {1, 0}, -1'000'000'000},
        {"2300 from 1900", {10'413'792'000, 0}, {-2'208'988'800, 0}, most},
        {"1900 from 2300", {-2'208'988'800, 0}, {10'413'792'000, 0}, least},
        {"seconds themselves overflow", {std::numeric_limits<qint64>::max(), 0}, {-1, 0}, most},
    };
    for (const auto &c : differences)
        EXPECT_EQ(platform::nanosecondsBetween(c.later, c.earlier), c.nanoseconds) << c.name;
}

// A fault belongs to one operation on one path. Refusing to read "locked" leaves "open" readable,
// and the status fault on a file does not disturb the listing of its folder.
TEST(FaultyFileSystem, InjectsErrorsByPathAndOperation)
{
    TreeBuilder tree;
    tree.file(QStringLiteral("locked/inner.txt"), 10).file(QStringLiteral("open/inner.txt"), 10);
    FaultyFileSystem fs;
    fs.fail(FaultyFileSystem::Operation::read, tree.path(QStringLiteral("locked")), EACCES);
    fs.fail(FaultyFileSystem::Operation::status, tree.path(QStringLiteral("open/inner.txt")), EIO);

    int error = 0;
    EXPECT_TRUE(list(fs, tree.path(QStringLiteral("locked")), &error).empty());
    EXPECT_EQ(error, EACCES);
    // `error` still holds EACCES from the listing before; list() writes it on success too, so the
    // 0 checked next is this call's own answer.
    EXPECT_EQ(list(fs, tree.path(QStringLiteral("open")), &error).size(), 1u);
    EXPECT_EQ(error, 0);
    platform::FileStatus status;
    EXPECT_EQ(fs.status(QFile::encodeName(tree.path(QStringLiteral("open/inner.txt"))), false, status), EIO);
}

namespace {

QByteArray native(const TreeBuilder &tree, const char *relative)
{
    return QFile::encodeName(tree.path(QString::fromUtf8(relative)));
}

// Reads through the real file system, so a fault set on the one under test can't colour the check.
// A failed read is reported here and gives empty bytes, which means a test expecting empty content
// still fails if the file is missing.
QByteArray contentOf(const TreeBuilder &tree, const char *relative)
{
    QByteArray bytes;
    EXPECT_EQ(platform::posixFileSystem().readFile(native(tree, relative), bytes), 0) << relative;
    return bytes;
}

// Any failure of the status call counts as absent, not ENOENT alone.
bool exists(const TreeBuilder &tree, const char *relative)
{
    platform::FileStatus status;
    return platform::posixFileSystem().status(native(tree, relative), false, status) == 0;
}

// Keeps the permission, set-id and sticky bits and drops the file type. If lstat fails, the zeroed
// struct gives 0, the same answer as for a file with no permissions.
unsigned modeOf(const TreeBuilder &tree, const char *relative)
{
    struct stat st {};
    ::lstat(native(tree, relative).constData(), &st);
    return st.st_mode & 07777;
}

} // namespace

namespace {

// Looking at the folder takes a descriptor of its own for a moment, so the number itself means
// little; only the difference between two calls does.
int openDescriptorCount()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size());
}

} // namespace

// The system's one-call open and the walk one folder at a time give the same
// answers, and leave no folder open behind them.
TEST(PosixFileSystem, ARealFolderOpensWithoutLinksAlikeInOneCallAndFolderByFolder)
{
    TreeBuilder tree;
    tree.folder(QStringLiteral("real/a/b/c"))
        .file(QStringLiteral("real/a/file"), 1)
        .symlink(QStringLiteral("real/a/link"), tree.path(QStringLiteral("real/a/b")))
        .symlink(QStringLiteral("real/a/b/last"), QStringLiteral("c"))
        .symlink(QStringLiteral("chosen"), tree.path(QStringLiteral("real")));
    const QByteArray top = QFile::encodeName(tree.root());
    // A pipe where a folder belongs is refused, never waited on.
    ASSERT_EQ(::mkfifo(QByteArray(top + "/real/a/pipe").constData(), 0600), 0);
    struct Case {
        const char *path; // below the tree, or absolute when it starts with "/"
        int error;
    };
    // The rows fall into groups. A link is refused with ELOOP at the start, in the middle or at
    // the end of the path; something that is no folder gives ENOTDIR both as the last name and on
    // the way. Paths with "..", ".", a doubled or trailing slash, or no leading slash get EINVAL
    // for their form alone: "real/a/../a/b" would otherwise lead to a real folder.
    const Case cases[] = {
        {"real/a/b/c", 0},
        {"real", 0},
        {"/", 0},
        {"chosen", ELOOP},
        {"chosen/a", ELOOP},
        {"real/a/link/c", ELOOP},
        {"real/a/b/last", ELOOP},
        {"real/a/file/x", ENOTDIR},
        {"real/a/file", ENOTDIR},
        {"real/a/pipe", ENOTDIR},
        {"real/a/pipe/x", ENOTDIR},
        {"real/a/missing/c", ENOENT},
        {"real/a/../a/b", EINVAL},
        {"real/a//b", EINVAL},
        {"real/a/./b", EINVAL},
        {"real/a/", EINVAL},
        {"relative/a", EINVAL},
    };
    // Taken before the first open and compared after the last, so one descriptor leaked on any of
    // the success or error paths shows at the end.
    const int descriptorsBefore = openDescriptorCount();
    FaultyFileSystem walking;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        // The absolute and the "relative" rows are used as they stand; the others are put below
        // the tree's root, so "real/a/" keeps its trailing slash.
        const QByteArray path = c.path[0] == '/' || QByteArray(c.path).startsWith("relative") ? QByteArray(c.path)
                                                                                              : top + '/' + c.path;
        platform::FileStatus expected;
        // Only a row meant to succeed has a folder to compare with; for the others `expected`
        // stays unfilled and is not read unless the open wrongly succeeds.
        if (c.error == 0) {
            ASSERT_EQ(platform::posixFileSystem().status(path, true, expected), 0);
        }
        for (const platform::FileSystem *fs :
             {&platform::posixFileSystem(), static_cast<const platform::FileSystem *>(&walking)}) {
            SCOPED_TRACE(fs == &walking ? "folder by folder" : "in one call");
            platform::DirectoryHandle handle;
            const int error = fs->openRealFolder(path, handle);
            EXPECT_EQ(error, c.error);
            struct stat opened {};
            // Device and inode together identify a folder, so this shows that the descriptor is
            // really on the folder the path names, and not merely that some open succeeded.
            if (error == 0 && ::fstat(handle.fd, &opened) == 0) {
                EXPECT_EQ(quint64(opened.st_dev), expected.device);
                EXPECT_EQ(quint64(opened.st_ino), expected.inode);
                EXPECT_EQ(handle.path, path);
            }
            // Called after a failed open too, so closing must accept a handle that never held a
            // folder.
            fs->closeDirectory(handle);
        }
    }
    EXPECT_EQ(openDescriptorCount(), descriptorsBefore);
}

TEST(PosixFileSystem, MakePathMakesWhatIsMissingAndRefusesAFileInTheWay)
{
    TreeBuilder tree;
    tree.folder(QStringLiteral("real"))
        .symlink(QStringLiteral("via"), QStringLiteral("real"))
        .file(QStringLiteral("plain"), 3);
    const platform::FileSystem &fs = platform::posixFileSystem();
    EXPECT_EQ(fs.makePath(native(tree, "a/b/c"), 0700), 0);
    // Checks the middle folder, not the last: the mode given applies to the folders made on the
    // way as well. 0700 has no group or other bits for a usual umask to take away.
    EXPECT_EQ(modeOf(tree, "a/b"), 0700u);
    EXPECT_EQ(fs.makePath(native(tree, "a/b/c")), 0) << "all there already";
    EXPECT_EQ(fs.makePath(native(tree, "via/inner")), 0) << "a link to a folder is a folder on the way";
    EXPECT_TRUE(exists(tree, "real/inner"));
    EXPECT_EQ(fs.makePath(native(tree, "plain/inner")), ENOTDIR);
    // Making a single folder is strict where makePath is not: the same existing folder that
    // makePath passes over with 0 is EEXIST here.
    EXPECT_EQ(fs.makeDirectory(native(tree, "a"), 0755), EEXIST);
}

TEST(PosixFileSystem, RenameWithoutReplacingLeavesBothWhenTheDestinationExists)
{
    TreeBuilder tree;
    tree.file(QStringLiteral("from.txt"), QByteArray("new"))
        .file(QStringLiteral("to.txt"), QByteArray("old"))
        .folder(QStringLiteral("sub"));
    const platform::FileSystem &fs = platform::posixFileSystem();
    using Mode = platform::FileSystem::RenameMode;
    // Both files must survive with their own content. The steps below depend on it, as they move
    // this same from.txt and later replace this same to.txt.
    EXPECT_EQ(fs.rename(native(tree, "from.txt"), native(tree, "to.txt"), Mode::noReplace), EEXIST);
    EXPECT_EQ(contentOf(tree, "from.txt"), "new");
    EXPECT_EQ(contentOf(tree, "to.txt"), "old");

    platform::DirectoryHandle root;
    ASSERT_EQ(fs.openDirectory(QFile::encodeName(tree.root()), root), 0);
    platform::ScopedDirectory rootScope(fs, root);
    platform::DirectoryHandle sub;
    ASSERT_EQ(fs.openDirectoryAt(rootScope.handle(), "sub", sub), 0);
    platform::ScopedDirectory subScope(fs, sub);
    // Source and destination are each named relative to their own open folder, so a file can move
    // between two folders without either path being looked up again.
    EXPECT_EQ(fs.renameAt(rootScope.handle(), "from.txt", subScope.handle(), "moved.txt", Mode::noReplace), 0);
    EXPECT_EQ(contentOf(tree, "sub/moved.txt"), "new");
    EXPECT_FALSE(exists(tree, "from.txt"));

    EXPECT_EQ(fs.rename(native(tree, "sub/moved.txt"), native(tree, "to.txt"), Mode::replace), 0);
    EXPECT_EQ(contentOf(tree, "to.txt"), "new");
}

TEST(PosixFileSystem, ExclusiveCreationRefusesAnythingThere)
{
    TreeBuilder tree;
    tree.file(QStringLiteral("taken"), 1)
        .symlink(QStringLiteral("dangling"), QStringLiteral("nowhere"))
        .folder(QStringLiteral("info"));
    const platform::FileSystem &fs = platform::posixFileSystem();
    EXPECT_EQ(fs.createExclusive(native(tree, "taken"), "x"), EEXIST);
    // The link's target does not exist, so a check that follows links would find the name free.
    // Exclusive creation must count the link itself as something there.
    EXPECT_EQ(fs.createExclusive(native(tree, "dangling"), "x"), EEXIST);
    EXPECT_FALSE(exists(tree, "nowhere")) << "never created through a link";
    EXPECT_EQ(fs.createExclusive(native(tree, "fresh"), "[Trash Info]\n", 0600), 0);
    EXPECT_EQ(contentOf(tree, "fresh"), "[Trash Info]\n");
    EXPECT_EQ(modeOf(tree, "fresh"), 0600u);

    platform::DirectoryHandle info;
    ASSERT_EQ(fs.openDirectoryNoFollow(native(tree, "info"), info), 0);
    platform::ScopedDirectory scope(fs, info);
    // The same rule through an open folder: the first call makes the file, the second finds it and
    // must leave its content alone, and unlinkAt then removes it by the same folder and name.
    EXPECT_EQ(fs.createExclusiveAt(scope.handle(), "a.trashinfo", "data"), 0);
    EXPECT_EQ(fs.createExclusiveAt(scope.handle(), "a.trashinfo", "data"), EEXIST);
    EXPECT_EQ(contentOf(tree, "info/a.trashinfo"), "data");
    EXPECT_EQ(fs.unlinkAt(scope.handle(), "a.trashinfo"), 0);
    EXPECT_FALSE(exists(tree, "info/a.trashinfo"));
}

TEST(PosixFileSystem, AtomicWriteReplacesTheContentKeepsTheModeAndLeavesNothingBeside)
{
    using Temporaries = platform::PosixFileSystem::Temporaries;
    // Both ways of keeping the new content until it takes its name must behave alike, so the whole
    // scene is built anew and run once for each.
    for (const Temporaries temporaries : {Temporaries::anonymousWhereAvailable, Temporaries::named}) {
        SCOPED_TRACE(temporaries == Temporaries::named ? "named temporary" : "unnamed temporary");
        TreeBuilder tree;
        tree.file(QStringLiteral("data/settings.json"), QByteArray("old"))
            .file(QStringLiteral("elsewhere"), QByteArray("keep"))
            .symlink(QStringLiteral("data/link.json"), QStringLiteral("../elsewhere"));
        ::chmod(native(tree, "data/settings.json").constData(), 0600);
        const platform::PosixFileSystem fs(temporaries);
        EXPECT_EQ(fs.writeAtomically(native(tree, "data/settings.json"), "new content"), 0);
        EXPECT_EQ(contentOf(tree, "data/settings.json"), "new content");
        EXPECT_EQ(modeOf(tree, "data/settings.json"), 0600u);
        // Writing nothing is a valid write: the file must exist afterwards and be empty, and
        // contentOf reports a failure if it does not exist.
        EXPECT_EQ(fs.writeAtomically(native(tree, "data/fresh.json"), QByteArray()), 0);
        EXPECT_EQ(contentOf(tree, "data/fresh.json"), QByteArray());
        EXPECT_EQ(fs.writeAtomically(native(tree, "data/link.json"), "replaced"), 0);
        EXPECT_EQ(contentOf(tree, "elsewhere"), "keep") << "a link is replaced, never written through";
        EXPECT_EQ(fs.writeAtomically(native(tree, "missing/file.json"), "x"), ENOENT);

        std::map<QByteArray, platform::EntryType> entries = list(fs, tree.path(QStringLiteral("data")));
        // settings.json, link.json and fresh.json. The write to the link adds no entry, as
        // link.json is now a plain file in the link's place.
        EXPECT_EQ(entries.size(), 3u) << "no temporary file is left beside";
    }
}

TEST(PosixFileSystem, AnAtomicWriteOverAnUnreadableFileLeavesItReadableAndWritableByItsOwner)
{
    TreeBuilder tree;
    const platform::FileSystem &fs = platform::posixFileSystem();
    for (const unsigned mode : {0000u, 0200u, 0444u, 0640u}) {
        // The trace prints the mode in decimal: 0444 shows as 292 and 0640 as 416.
        SCOPED_TRACE(mode);
        tree.file(QStringLiteral("scan-snapshot.json"), QByteArray("old"));
        ASSERT_EQ(::chmod(native(tree, "scan-snapshot.json").constData(), mode), 0);
        EXPECT_EQ(fs.writeAtomically(native(tree, "scan-snapshot.json"), "new"), 0);
        // The old mode is kept and the owner's read and write bits are added: 0000 and 0200 become
        // 0600, 0444 becomes 0644, and 0640 stays as it is.
        EXPECT_EQ(modeOf(tree, "scan-snapshot.json"), mode | 0600u);
    }
}

TEST(PosixFileSystem, AStreamedAtomicWriteJoinsThePiecesAndAProducerThatFailsLeavesTheOldFile)
{
    // The real streaming write, and the gathering default a file system
    // without its own form falls back on.
    struct GatheringFileSystem final : platform::PosixFileSystem {
        // Names the base class's version explicitly, which skips the streaming one of
        // PosixFileSystem and so reaches the default while all other operations stay real.
        int writeAtomicallyStreamed(const QByteArray &path, const ContentProducer &produce,
                                    const platform::AtomicWriteTerms &terms) const override
        {
            return FileSystem::writeAtomicallyStreamed(path, produce, terms);
        }
    };
    const GatheringFileSystem gathering;
    const platform::FileSystem *systems[] = {&platform::posixFileSystem(), &gathering};
    for (const platform::FileSystem *fs : systems) {
        TreeBuilder tree;
        tree.file(QStringLiteral("data/history.json"), QByteArray("old"));
        // Makes a producer that fails just before handing over piece number `failAfter`, counted
        // from 0. pieces(1) hands over {"a" and then returns ENOSPC; pieces(2, -1) hands over two
        // pieces and returns -1; pieces(-1) never matches the count and hands over all three,
        // which join to {"a":1}.
        const auto pieces = [](int failAfter, int failure = ENOSPC) {
            return [failAfter, failure](const platform::FileSystem::ContentSink &sink) {
                int handed = 0;
                for (const char *piece : {"{\"a\"", ":", "1}"}) {
                    if (handed++ == failAfter)
                        return failure;
                    // An error from the sink is passed on at once. A producer that went on and
                    // returned 0 would report a write with a piece missing as complete.
                    if (const int error = sink(piece, qsizetype(std::strlen(piece))))
                        return error;
                }
                return 0;
            };
        };
        EXPECT_EQ(fs->writeAtomicallyStreamed(native(tree, "data/history.json"), pieces(1)), ENOSPC);
        EXPECT_EQ(contentOf(tree, "data/history.json"), "old");
        EXPECT_EQ(list(*fs, tree.path(QStringLiteral("data"))).size(), 1u) << "no temporary file is left beside";
        // Any value but 0 ends the write, one that is no error number too:
        // the part written never takes the file's name.
        EXPECT_EQ(fs->writeAtomicallyStreamed(native(tree, "data/history.json"), pieces(2, -1)), -1);
        EXPECT_EQ(contentOf(tree, "data/history.json"), "old");
        EXPECT_EQ(list(*fs, tree.path(QStringLiteral("data"))).size(), 1u) << "no temporary file is left beside";

        EXPECT_EQ(fs->writeAtomicallyStreamed(native(tree, "data/history.json"), pieces(-1)), 0);
        EXPECT_EQ(contentOf(tree, "data/history.json"), "{\"a\":1}");
        EXPECT_EQ(list(*fs, tree.path(QStringLiteral("data"))).size(), 1u);
    }
}

TEST(PosixFileSystem, ReadsRefuseFoldersAndOversizedFilesAndUnlinkRefusesFolders)
{
    TreeBuilder tree;
    tree.file(QStringLiteral("big"), 5000)
        .folder(QStringLiteral("folder"))
        .folder(QStringLiteral("real"))
        .symlink(QStringLiteral("link"), QStringLiteral("real"));
    const platform::FileSystem &fs = platform::posixFileSystem();
    QByteArray bytes("unchanged");
    // The limit is inclusive: 5000 bytes are refused at 4999 and read at 5000. A refused read
    // leaves the caller's buffer as it was, so old content is never mixed with part of the new.
    EXPECT_EQ(fs.readFile(native(tree, "big"), bytes, 4999), EFBIG);
    EXPECT_EQ(bytes, "unchanged");
    EXPECT_EQ(fs.readFile(native(tree, "big"), bytes, 5000), 0);
    EXPECT_EQ(bytes.size(), 5000);
    EXPECT_EQ(fs.readFile(native(tree, "folder"), bytes), EISDIR);
    EXPECT_EQ(fs.readFile(native(tree, "missing"), bytes), ENOENT);
    // Only "not 0" is asked, because systems differ in the error they give for unlinking a folder:
    // Linux answers EISDIR, POSIX names EPERM.
    EXPECT_NE(fs.unlink(native(tree, "folder")), 0);
    EXPECT_TRUE(exists(tree, "folder"));
    EXPECT_EQ(fs.unlink(native(tree, "link")), 0);
    EXPECT_TRUE(exists(tree, "real")) << "the link goes, not its target";

    // A file can say it is empty and still hold bytes (as the kernel's own
    // files do): what is read counts, not what the size said, and so does the cap.
    const QByteArray statusFile("/proc/self/status");
    if (QFileInfo::exists(QString::fromLatin1(statusFile))) {
        EXPECT_EQ(fs.readFile(statusFile, bytes), 0);
        EXPECT_TRUE(bytes.startsWith("Name:")) << bytes.left(40).constData();
        QByteArray capped("unchanged");
        // The size reported for this file is 0, which would pass any limit, so the cap of 16 bytes
        // has to be applied to what is actually read.
        EXPECT_EQ(fs.readFile(statusFile, capped, 16), EFBIG);
        EXPECT_EQ(capped, "unchanged");
    }

    platform::DirectoryHandle handle;
    EXPECT_NE(fs.openDirectoryNoFollow(native(tree, "link"), handle), 0);
    // The link was removed above, so the open before this fails for want of any entry. With the
    // link back in place, the next one fails because it is a link, and the following form then
    // shows that its target can be opened.
    tree.symlink(QStringLiteral("link"), QStringLiteral("real"));
    EXPECT_NE(fs.openDirectoryNoFollow(native(tree, "link"), handle), 0);
    EXPECT_EQ(fs.openDirectory(native(tree, "link"), handle), 0) << "the following form still follows";
    fs.closeDirectory(handle);
}

TEST(PosixFileSystem, ReadsAnExtendedAttributeOfTheEntryItself)
{
    TreeBuilder tree;
    tree.file(QStringLiteral("download.zip"), 10).file(QStringLiteral("plain"), 1);
    const QByteArray path = native(tree, "download.zip");
    const QByteArray value("0081;5f000000;Browser;");
    // The attribute is set by the system call itself, so that the read is tested on its own. Some
    // file systems refuse user attributes; the test is then skipped, not failed.
    if (::setxattr(path.constData(), "user.test.origin", value.constData(), static_cast<size_t>(value.size()), 0) != 0)
        GTEST_SKIP() << "this file system keeps no user attributes: " << errno;
    const platform::FileSystem &fs = platform::posixFileSystem();
    QByteArray read;
    EXPECT_EQ(fs.readExtendedAttribute(path, "user.test.origin", read), 0);
    EXPECT_EQ(read, value);
    // A file without the attribute and a file that does not exist must stay distinct: ENODATA
    // against ENOENT.
    EXPECT_EQ(fs.readExtendedAttribute(native(tree, "plain"), "user.test.origin", read), ENODATA);
    EXPECT_EQ(fs.readExtendedAttribute(native(tree, "missing"), "user.test.origin", read), ENOENT);
}

// Each row's action runs twice on the same tree, first with the fault and then on the real file
// system. The second run must succeed, which shows that the first error came from the fault alone
// and that the refused call left the tree as the action needs it.
TEST(FaultyFileSystem, FailsEachWriteWithTheChosenErrnoAndChangesNothing)
{
    using Operation = FaultyFileSystem::Operation;
    using Mode = platform::FileSystem::RenameMode;
    struct Case {
        const char *name;
        Operation operation;
        const char *failingPath;
        int error;
        std::function<int(const platform::FileSystem &, const TreeBuilder &)> act;
        // This file must also still hold "old", so a row can only name one that starts with that
        // content.
        const char *mustStillExist; // nullptr: nothing to check
        const char *mustNotExist;
    };
    // A rename can fail by either path: the first row sets the fault on the destination, the
    // second on the source. The folder row sets it on "trash/info" while asking for
    // "trash/info/x", so makePath must meet the fault on a folder along the way and stop there.
    const Case cases[] = {
        {"rename across file systems", Operation::rename, "trash/files/a.txt", EXDEV,
         [](const platform::FileSystem &fs, const TreeBuilder &t) {
             return fs.rename(native(t, "a.txt"), native(t, "trash/files/a.txt"), Mode::noReplace);
         },
         "a.txt", "trash/files/a.txt"},
        {"rename refused", Operation::rename, "a.txt", EPERM,
         [](const platform::FileSystem &fs, const TreeBuilder &t) {
             return fs.rename(native(t, "a.txt"), native(t, "b.txt"), Mode::replace);
         },
         "a.txt", "b.txt"},
        {"folder not allowed", Operation::makeDirectory, "trash/info", EACCES,
         [](const platform::FileSystem &fs, const TreeBuilder &t) { return fs.makePath(native(t, "trash/info/x")); },
         nullptr, "trash/info"},
        {"disk full on an atomic write", Operation::write, "a.txt", ENOSPC,
         [](const platform::FileSystem &fs, const TreeBuilder &t) {
             return fs.writeAtomically(native(t, "a.txt"), "new");
         },
         "a.txt", nullptr},
        {"disk full on a streamed atomic write", Operation::write, "a.txt", ENOSPC,
         [](const platform::FileSystem &fs, const TreeBuilder &t) {
             // The streamed form answers to the same write fault as the whole-content form, so one
             // fault covers both.
             return fs.writeAtomicallyStreamed(
                 native(t, "a.txt"), [](const platform::FileSystem::ContentSink &sink) { return sink("new", 3); });
         },
         "a.txt", nullptr},
        {"exclusive file already there", Operation::create, "info/a.trashinfo", EEXIST,
         [](const platform::FileSystem &fs, const TreeBuilder &t) {
             return fs.createExclusive(native(t, "info/a.trashinfo"), "x");
         },
         nullptr, "info/a.trashinfo"},
        {"unlink of a vanished file", Operation::unlink, "a.txt", ENOENT,
         [](const platform::FileSystem &fs, const TreeBuilder &t) { return fs.unlink(native(t, "a.txt")); }, "a.txt",
         nullptr},
        {"unreadable file", Operation::readFile, "a.txt", EACCES,
         [](const platform::FileSystem &fs, const TreeBuilder &t) {
             QByteArray bytes;
             return fs.readFile(native(t, "a.txt"), bytes);
         },
         "a.txt", nullptr},
    };
    for (const Case &c : cases) {
        // A fresh tree for each row, because the real call at the end of a row moves, replaces or
        // removes its files.
        TreeBuilder tree;
        tree.file(QStringLiteral("a.txt"), QByteArray("old"))
            .folder(QStringLiteral("trash/files"))
            .folder(QStringLiteral("info"));
        FaultyFileSystem fs;
        fs.fail(c.operation, tree.path(QString::fromUtf8(c.failingPath)), c.error);
        EXPECT_EQ(c.act(fs, tree), c.error) << c.name;
        if (c.mustStillExist) {
            EXPECT_EQ(contentOf(tree, c.mustStillExist), "old") << c.name;
        }
        if (c.mustNotExist) {
            EXPECT_FALSE(exists(tree, c.mustNotExist)) << c.name;
        }
        EXPECT_EQ(c.act(platform::posixFileSystem(), tree), 0) << c.name << ": the real call succeeds";
    }
}

// Reserving room in the descriptor table must leave no descriptor behind,
// however often it runs, and must survive a request beyond the limit.
TEST(DescriptorTable, ReservingLeavesNoDescriptorOpen)
{
    if (!QFileInfo::exists(QStringLiteral("/proc/self/fd")))
        GTEST_SKIP() << "no /proc on this system";
    const QStringList before = tarnel::testing::openDescriptors();
    tarnel::platform::reserveDescriptorTable(4096);
    tarnel::platform::reserveDescriptorTable(4096);
    // The largest int and, after it, zero are the extremes of what can be asked for here. No
    // result is looked at; what counts is that the call returns and the list of open descriptors
    // is unchanged.
    tarnel::platform::reserveDescriptorTable(std::numeric_limits<int>::max());
    tarnel::platform::reserveDescriptorTable(0);
    EXPECT_EQ(tarnel::testing::openDescriptors(), before);
}

// Two things that are no regular files stand where a settings or cache file is expected: a FIFO,
// whose open for reading waits for a writer, and a link to /dev/zero, whose data never ends. Both
// must be refused with notARegularFile, the first without waiting.
TEST(PosixFileSystem, SpecialFilesInPlaceOfOurOwnFilesNoLongerBlockOrReadWithoutEnd)
{
    TreeBuilder tree;
    const QByteArray fifo = QFile::encodeName(tree.path(QStringLiteral("settings.json")));
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    const QByteArray device = QFile::encodeName(tree.path(QStringLiteral("size-cache.json")));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), QFile::decodeName(device)));
    tree.file(QStringLiteral("big.json"), 4097);
    const QByteArray big = QFile::encodeName(tree.path(QStringLiteral("big.json")));

    const platform::PosixFileSystem fs;
    // A reader that blocks in open is let go by opening the FIFO for writing,
    // so that a regression fails here instead of hanging the suite.
    std::atomic<bool> done = false;
    // Written by the reader thread and read here only after join, as `out` is, so neither needs to
    // be atomic. `done` is polled while the thread runs and does.
    int fifoError = 0;
    QByteArray out = "untouched";
    std::thread reader([&] {
        fifoError = fs.readFile(fifo, out);
        done = true;
    });
    const bool returnedByItself = tarnel::testing::waitUntil([&done] { return done.load(); }, std::chrono::seconds(5));
    if (!returnedByItself) {
        // With a reader waiting, this open succeeds and lets the reader's open return; closing it
        // then gives the reader the end of the file. O_NONBLOCK keeps this side from waiting in
        // turn: if no reader is there, the open fails at once.
        const int writer = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
    }
    // Must be reached on both paths: destroying a thread that was not joined ends the program. It
    // also has to come before fifoError and out are checked.
    reader.join();
    EXPECT_TRUE(returnedByItself) << "reading a FIFO waited for a writer";
    EXPECT_EQ(fifoError, platform::notARegularFile);
    EXPECT_EQ(out, QByteArray("untouched"));

    EXPECT_EQ(fs.readFile(device, out), platform::notARegularFile);
    // The file is 4097 bytes, one past this limit; the next call with exactly 4097 reads it whole,
    // so the checks for special files do not get in the way of ordinary ones.
    EXPECT_EQ(fs.readFile(big, out, 4096), EFBIG);
    EXPECT_EQ(fs.readFile(big, out, 4097), 0);
    EXPECT_EQ(out.size(), 4097);
    EXPECT_EQ(platform::fileErrorText(platform::notARegularFile), QStringLiteral("Not a regular file"));
}
