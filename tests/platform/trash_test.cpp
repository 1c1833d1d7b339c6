/*
 * Moves real files and folders into a freedesktop.org Trash, in a temporary home or on a scratch
 * disk, and checks both what the move reports and what it leaves on disk. A move writes a locked
 * record in info/ and then renames the item into files/ under the same name; many tests disturb it
 * between those steps. Faults, swaps and step logs come from file systems passed to the Trash,
 * while a gate callback runs before each move of a batch. After a refusal the item must still be
 * in place. Cases that need a second disk are passed over where mounting is not allowed.
 */
#include "platform/trash/trash.h"

#include "support/fakehome.h"
#include "support/faultyfilesystem.h"
#include "support/scratchmount.h"
#include "support/treebuilder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

#include <fcntl.h>

#include <csignal>

#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tarnel;
using namespace tarnel::platform;
using tarnel::testing::FakeHome;
using tarnel::testing::TreeBuilder;

namespace {

// The clock given to the Trash, so that records can be compared byte for byte. It is local time,
// as a record's DeletionDate carries no time zone: this one reads 2025-03-01T14:05:09.
const QDateTime deletedAt(QDate(2025, 3, 1), QTime(14, 5, 9), Qt::LocalTime);

// Hidden and system entries are listed too, so a stray dot file or a broken link also counts. A
// missing folder gives an empty list, so isEmpty() on the result holds both for an empty folder
// and for one that was not made.
QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

// A file that is missing or cannot be opened gives the same empty bytes as an empty file.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Reads a record as any other Trash client does, without our encoder: the
// "Path=" value percent-decoded byte by byte.
QByteArray recordedPath(const QByteArray &record)
{
    for (const QByteArray &line : record.split('\n')) {
        if (!line.startsWith("Path="))
            continue;
        QByteArray decoded;
        const QByteArray value = line.mid(5);
        for (qsizetype i = 0; i < value.size(); ++i) {
            // An escape needs two digits after the percent sign. In "%20", three bytes long, i is
            // 0 and 0 + 2 < 3, so it is decoded; a percent sign among the last two bytes is kept
            // as it is.
            if (value[i] == '%' && i + 2 < value.size()) {
                bool ok = false;
                // One byte at a time, without going through text: the escapes %C3%A9 give the two
                // bytes that together are one UTF-8 letter.
                decoded.append(char(value.mid(i + 1, 2).toInt(&ok, 16)));
                EXPECT_TRUE(ok) << value.constData();
                i += 2;
            } else {
                decoded.append(value[i]);
            }
        }
        return decoded;
    }
    return {};
}

// Gives each test a home of its own and a work tree inside it, so items and the home Trash
// normally share one file system and a move is a plain rename. home is declared before tree
// because tree's path is built from it; members are set up in the order they are declared, and
// torn down in reverse.
class TrashTest : public ::testing::Test {
protected:
    // Makes a new Trash object on each call, so nothing it learnt in memory passes from one move
    // to the next; tests about reuse keep one object instead. The environment is read at the call,
    // after the fake home is in place.
    FreedesktopTrash trash(const FileSystem &fs = posixFileSystem())
    {
        return FreedesktopTrash(fs, TrashEnvironment::current(), [] { return deletedAt; });
    }
    QString homeTrash() const { return home.path() + QStringLiteral("/.local/share/Trash"); }

    FakeHome home;
    TreeBuilder tree{home.path() + QStringLiteral("/work")};
};

} // namespace

TEST_F(TrashTest, AFreshAccountGetsAPrivateHomeTrashAndTheItemARestorableRecord)
{
    // A fresh account: no ~/.local/share yet.
    ASSERT_TRUE(QDir(home.path() + QStringLiteral("/.local")).removeRecursively());
    // The folder name holds a percent sign and a space, both of which the record must escape.
    tree.file(QStringLiteral("shop 100%/node_modules/a.js"), 5);
    const QString item = tree.path(QStringLiteral("shop 100%/node_modules"));

    const TrashResult moved = trash().moveToTrash(TrashRequest{item, std::nullopt});

    ASSERT_TRUE(moved) << moved.error().description.toStdString();
    EXPECT_EQ(*moved, homeTrash() + QStringLiteral("/files/node_modules"));
    EXPECT_FALSE(QFileInfo::exists(item));
    EXPECT_TRUE(QFileInfo::exists(homeTrash() + QStringLiteral("/files/node_modules/a.js")));
    EXPECT_EQ(QFileInfo(homeTrash()).permissions() & QFile::ReadGroup, 0);
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(homeTrash()).constData(), &status), 0);
    // The group-read bit alone does not settle it: the whole mode must be 0700, so that other
    // accounts can neither list nor enter the Trash.
    EXPECT_EQ(status.st_mode & 0777, 0700u);

    // Percent signs are replaced first. The other way round, the "%20" made from a space would
    // itself become "%2520".
    const QByteArray expectedPath = QFile::encodeName(item).replace("%", "%25").replace(" ", "%20");
    // The whole record is compared, so the order of its lines and the last line break count too.
    // The extra key names the process that wrote it, here the test itself.
    EXPECT_EQ(fileBytes(homeTrash() + QStringLiteral("/info/node_modules.trashinfo")),
              "[Trash Info]\nPath=" + expectedPath + "\nDeletionDate=2025-03-01T14:05:09\nX-Tarnel-Process="
                  + QByteArray::number(qint64(::getpid())) + "\n");
}

TEST_F(TrashTest, NonAsciiPathsAreRecordedSoAnotherClientRestoresThemUnderTheirOwnNames)
{
    // The names cover two-, three- and four-byte UTF-8 characters. The last also holds a literal
    // "%20", which must be written as "%2520", or another client would turn it into a space.
    const QString names[] = {
        QStringLiteral("caf\u00e9/node_modules"),
        QStringLiteral("\u65e5\u672c\u8a9e/build"),
        QStringLiteral("\u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac/\u0441\u0431\u043e\u0440\u043a\u0430"),
        QStringLiteral("\U0001F680 app/dist%20x"),
    };
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        tree.file(name + QStringLiteral("/a.js"), 3);
        const QString item = tree.path(name);

        const TrashResult moved = trash().moveToTrash(TrashRequest{item, std::nullopt});
        ASSERT_TRUE(moved) << moved.error().description.toStdString();

        // The record is found by the name the item got in files/, not by its old name, as the two
        // halves of a trashed item are paired by that name.
        const QString trashedName = QFileInfo(**moved).fileName();
        const QByteArray record = fileBytes(homeTrash() + QStringLiteral("/info/") + trashedName
                                            + QStringLiteral(".trashinfo"));
        const QByteArray restoreTo = recordedPath(record);
        EXPECT_EQ(restoreTo, QFile::encodeName(item));
        // Restore as another client would, by the recorded bytes.
        ASSERT_EQ(::rename(QFile::encodeName(**moved).constData(), restoreTo.constData()), 0);
        EXPECT_TRUE(QFileInfo::exists(item + QStringLiteral("/a.js")));
    }
}

TEST_F(TrashTest, ASecondItemOfTheSameNameGetsANameOfItsOwn)
{
    tree.folder(QStringLiteral("a/build")).folder(QStringLiteral("b/build"));
    const TrashResult first = trash().moveToTrash(TrashRequest{tree.path(QStringLiteral("a/build")), std::nullopt});
    const TrashResult second = trash().moveToTrash(TrashRequest{tree.path(QStringLiteral("b/build")), std::nullopt});

    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_EQ(*first, homeTrash() + QStringLiteral("/files/build"));
    EXPECT_EQ(*second, homeTrash() + QStringLiteral("/files/build.2"));
    // The number belongs to the name in the Trash; the record still gives the old path, which ends
    // in plain "build".
    EXPECT_TRUE(fileBytes(homeTrash() + QStringLiteral("/info/build.2.trashinfo")).contains("/b/build"));
}

// Counts the records created, to show what picking a name costs.
class CountingFileSystem final : public PosixFileSystem {
public:
    int createExclusiveLockedAt(const DirectoryHandle &parent, const char *name, const QByteArray &contents,
                                unsigned mode, Durability durability, LockedFile &out) const override
    {
        // Counted before the call, so a create that fails because the name is taken counts too. A
        // total equal to the number of items then proves that no name was tried in vain.
        ++creates;
        return PosixFileSystem::createExclusiveLockedAt(parent, name, contents, mode, durability, out);
    }
    int makeDirectory(const QByteArray &path, unsigned mode) const override
    {
        ++folders;
        return PosixFileSystem::makeDirectory(path, mode);
    }
    mutable int creates = 0;
    mutable int folders = 0;
};

TEST_F(TrashTest, NamesNeverRunOutAndEachCostsOneRecordAfterOneListing)
{
    // Names taken before this program's first move: by another client's
    // record and by an orphan in files/.
    tree.folder(QStringLiteral("before"));
    // Takes number 2 by a record without an item and number 3 by an item without a record: a free
    // name must be free in both folders.
    TreeBuilder(homeTrash())
        .file(QStringLiteral("info/node_modules.2.trashinfo"), 1)
        .folder(QStringLiteral("files/node_modules.3"));
    constexpr int count = 1'003;
    for (int i = 0; i < count; ++i)
        tree.folder(QStringLiteral("p%1/node_modules").arg(i));

    CountingFileSystem fs;
    // One Trash object for all the moves, so that it can list the folders once and hand out names
    // from memory afterwards.
    const FreedesktopTrash shared = trash(fs);
    QSet<QString> places;
    for (int i = 0; i < count; ++i) {
        const TrashResult moved = shared.moveToTrash(
            TrashRequest{tree.path(QStringLiteral("p%1/node_modules").arg(i)), std::nullopt});
        ASSERT_TRUE(moved) << i << ": " << moved.error().description.toStdString();
        places.insert(**moved);
    }
    EXPECT_EQ(places.size(), count);
    // The first item is plain node_modules and the names .2 and .3 are taken, so the other 1002
    // items get .4 to .1005, and 1005 is count + 2.
    EXPECT_TRUE(places.contains(homeTrash() + QStringLiteral("/files/node_modules.%1").arg(count + 2)));
    EXPECT_FALSE(places.contains(homeTrash() + QStringLiteral("/files/node_modules.2")));
    EXPECT_FALSE(places.contains(homeTrash() + QStringLiteral("/files/node_modules.3")));
    EXPECT_EQ(fs.creates, count);
    // The folders of the Trash are made once, not once per item.
    EXPECT_LE(fs.folders, 10);
}

TEST_F(TrashTest, ATrashEmptiedByAnotherProgramIsMadeAgainAndItsNamesFreed)
{
    // The same object lives through both rounds, and so still remembers a Trash that was deleted
    // under it.
    const FreedesktopTrash shared = trash();
    for (const char *project : {"a", "b"}) {
        tree.folder(QStringLiteral("%1/dist").arg(QLatin1String(project)));
        const TrashResult moved = shared.moveToTrash(
            TrashRequest{tree.path(QStringLiteral("%1/dist").arg(QLatin1String(project))), std::nullopt});
        ASSERT_TRUE(moved) << moved.error().description.toStdString();
        // In the second round "dist" is free again on disk. An object that went by its memory
        // would give "dist.2", or fail on folders that are gone.
        EXPECT_EQ(*moved, homeTrash() + QStringLiteral("/files/dist"));
        ASSERT_TRUE(QDir(homeTrash()).removeRecursively());
    }
}

// The Trash is given where an item really lies: a link anywhere on the way,
// the last folder's own name included, redirects nothing, whether the folder
// is opened in one call or one folder at a time.
TEST_F(TrashTest, ALinkAnywhereOnTheWayToTheItemRedirectsNothing)
{
    tree.file(QStringLiteral("real/g3/p3/node_modules/a.js"), 1)
        .file(QStringLiteral("outside/g3/p3/node_modules/a.js"), 1)
        .file(QStringLiteral("real/shop/node_modules/a.js"), 1);
    tree.symlink(QStringLiteral("chosen"), tree.path(QStringLiteral("real")));
    ASSERT_TRUE(QDir(tree.path(QStringLiteral("real/g3"))).removeRecursively());
    tree.symlink(QStringLiteral("real/g3"), tree.path(QStringLiteral("outside/g3")));
    // No fault is set; this file system is used because it opens the way to an item one folder at
    // a time, the second of the two ways to cover.
    const tarnel::testing::FaultyFileSystem walking;
    for (const FileSystem *fs : {&posixFileSystem(), static_cast<const FileSystem *>(&walking)}) {
        SCOPED_TRACE(fs == &walking ? "one folder at a time" : "in one call");
        // A link in the middle of the path, a link at its start, and a link that is the item's own
        // parent folder.
        for (const char *through : {"real/g3/p3/node_modules", "chosen/shop/node_modules", "real/g3/p3"}) {
            SCOPED_TRACE(through);
            const TrashResult refused = trash(*fs).moveToTrash(
                TrashRequest{tree.path(QString::fromLatin1(through)), std::nullopt});
            ASSERT_FALSE(refused);
            EXPECT_EQ(refused.error().code, ELOOP);
        }
        // This path leads to a real item with no link on the way; the ".." alone has it refused,
        // with EINVAL.
        const TrashResult unsafe = trash(*fs).moveToTrash(
            TrashRequest{tree.path(QStringLiteral("real/shop/../shop/node_modules")), std::nullopt});
        ASSERT_FALSE(unsafe);
        EXPECT_EQ(unsafe.error().code, EINVAL);
    }
    EXPECT_TRUE(QFileInfo::exists(tree.path(QStringLiteral("outside/g3/p3/node_modules/a.js"))));
    EXPECT_TRUE(QFileInfo::exists(tree.path(QStringLiteral("real/shop/node_modules/a.js"))));
    EXPECT_FALSE(QFileInfo::exists(homeTrash() + QStringLiteral("/files/node_modules")));

    // The same item as in the second case above, now by its real path, which shows that the link
    // was the reason for the refusal.
    const TrashResult moved = trash().moveToTrash(
        TrashRequest{tree.path(QStringLiteral("real/shop/node_modules")), std::nullopt});
    ASSERT_TRUE(moved) << moved.error().description.toStdString();
    EXPECT_FALSE(QFileInfo::exists(tree.path(QStringLiteral("real/shop/node_modules"))));
}

TEST_F(TrashTest, OurRecordsWhoseItemNeverArrivedAreRemovedOnTheNextListingUnlessHeldAndNoOneElses)
{
    // The process that wrote the phantom has ended.
    QProcess ended;
    ended.start(QStringLiteral("true"), {});
    ASSERT_TRUE(ended.waitForStarted());
    // Read while the QProcess still counts as running, since processId() gives 0 once it has
    // finished.
    const QByteArray endedPid = QByteArray::number(ended.processId());
    ASSERT_TRUE(ended.waitForFinished());
    const QByteArray ownPid = QByteArray::number(qint64(::getpid()));
    const QByteArray record = "[Trash Info]\nPath=/x/node_modules\nDeletionDate=2025-03-01T14:05:09\n";
    TreeBuilder trashTree(homeTrash());
    // Five records, of which kept alone has an item. ghost and unheld carry the X-Tarnel-Process
    // line and nobody holds a lock on them, so both must go. held is locked below, and theirs
    // lacks that line, so both must stay, item or not.
    trashTree
        .file(QStringLiteral("info/ghost.trashinfo"), record + "X-Tarnel-Process=" + endedPid + "\n")
        // A running process's id proves nothing: it may be another process
        // by now, or the writer's id in another PID namespace.
        .file(QStringLiteral("info/unheld.trashinfo"), record + "X-Tarnel-Process=" + ownPid + "\n")
        .file(QStringLiteral("info/held.trashinfo"), record + "X-Tarnel-Process=" + endedPid + "\n")
        .file(QStringLiteral("info/theirs.trashinfo"), record)
        .file(QStringLiteral("info/kept.trashinfo"), record + "X-Tarnel-Process=" + endedPid + "\n")
        .folder(QStringLiteral("files/kept"));
    tree.folder(QStringLiteral("shop/dist"));
    // Its writer works on it still, whatever its process id says.
    const int held = ::open(QFile::encodeName(homeTrash() + QStringLiteral("/info/held.trashinfo")).constData(),
                            O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    // flock locks belong to the open file, not to the process, so this lock counts against another
    // opening of the record even within this same process.
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    // An unrelated item is moved, because the sweep takes place when the Trash lists its folders
    // for a move.
    const TrashResult moved = trash().moveToTrash(TrashRequest{tree.path(QStringLiteral("shop/dist")), std::nullopt});
    ::close(held);

    ASSERT_TRUE(moved) << moved.error().description.toStdString();
    const QStringList left = QDir(homeTrash() + QStringLiteral("/info")).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(left, (QStringList{QStringLiteral("dist.trashinfo"), QStringLiteral("held.trashinfo"),
                                 QStringLiteral("kept.trashinfo"), QStringLiteral("theirs.trashinfo")}));
}

namespace {

// A process that ended: its id stands for a writer whose id means nothing
// here (one in another PID namespace, or on another machine).
QByteArray endedProcessId()
{
    QProcess ended;
    ended.start(QStringLiteral("true"), {});
    EXPECT_TRUE(ended.waitForStarted());
    const QByteArray id = QByteArray::number(ended.processId());
    EXPECT_TRUE(ended.waitForFinished());
    return id;
}

// Starts the second process cleaning `items` into `homeTrash` and waits
// until all its records are written and none of its items has moved.
bool startHoldingWriter(QProcess &writer, const QString &homeTrash, const QStringList &items)
{
    // The child gets the mode, the Trash folder, the process id for its records, and the items.
    // That id belongs to a process that has ended, so the locks on the records are what shows that
    // a writer is at work.
    writer.start(QString::fromUtf8(TARNEL_PLATFORM_CHILD),
                 QStringList{QStringLiteral("hold-trash"), homeTrash, QString::fromLatin1(endedProcessId())} + items);
    if (!writer.waitForStarted())
        return false;
    // Waits for a whole line, since a read may bring just part of one. Each wait gives up after 10
    // seconds, or when the child ends.
    while (!writer.canReadLine()) {
        if (!writer.waitForReadyRead(10'000))
            return false;
    }
    return writer.readLine() == "recorded\n";
}

// Every item in the Trash has its record, naming where it came from.
void expectEveryItemRestorable(const QString &homeTrash, const QStringList &from)
{
    // Starts from what lies in files/, so an item without a record fails, and then checks the
    // other way that each wanted path was recorded. Further items in the Trash are allowed if they
    // have a record.
    const QStringList files = entriesOf(homeTrash + QStringLiteral("/files"));
    QSet<QByteArray> recorded;
    for (const QString &name : files) {
        const QByteArray record = fileBytes(homeTrash + QStringLiteral("/info/") + name + QStringLiteral(".trashinfo"));
        EXPECT_FALSE(record.isEmpty()) << "no record for " << name.toStdString();
        recorded.insert(recordedPath(record));
    }
    for (const QString &path : from)
        EXPECT_TRUE(recorded.contains(QFile::encodeName(path))) << path.toStdString();
}

} // namespace

TEST_F(TrashTest, ASecondProcessSweepingTheTrashKeepsTheRecordsOfAWriterStillAtWorkWhateverItsProcessId)
{
    QStringList theirs;
    for (int i = 0; i < 12; ++i) {
        tree.file(QStringLiteral("p%1/dist/app.js").arg(i), 2);
        theirs.append(tree.path(QStringLiteral("p%1/dist").arg(i)));
    }
    QProcess writer;
    ASSERT_TRUE(startHoldingWriter(writer, homeTrash(), theirs)) << writer.readAllStandardError().constData();
    // Twelve records and no item yet: to another process this looks just like what a crashed
    // writer leaves.
    ASSERT_EQ(entriesOf(homeTrash() + QStringLiteral("/info")).size(), theirs.size());

    // Our clean lists the Trash, finds their records without items, by a
    // process id that runs nowhere here.
    tree.folder(QStringLiteral("ours/dist"));
    const TrashResult ours = trash().moveToTrash(TrashRequest{tree.path(QStringLiteral("ours/dist")), std::nullopt});
    ASSERT_TRUE(ours) << ours.error().description.toStdString();
    EXPECT_EQ(entriesOf(homeTrash() + QStringLiteral("/info")).size(), theirs.size() + 1);

    writer.write("go\n");
    writer.closeWriteChannel();
    ASSERT_TRUE(writer.waitForFinished(30'000));
    EXPECT_EQ(writer.exitCode(), 0);
    EXPECT_EQ(writer.readAllStandardOutput().count("moved"), theirs.size());
    EXPECT_EQ(entriesOf(homeTrash() + QStringLiteral("/files")).size(), theirs.size() + 1);
    expectEveryItemRestorable(homeTrash(), theirs + QStringList{tree.path(QStringLiteral("ours/dist"))});
}

TEST_F(TrashTest, TheRecordsOfAWriterKilledBeforeItsMovesAreSweptAndItsItemsStay)
{
    QStringList theirs;
    for (const char *project : {"a", "b", "c"}) {
        tree.file(QStringLiteral("%1/build/out.o").arg(QLatin1String(project)), 2);
        theirs.append(tree.path(QStringLiteral("%1/build").arg(QLatin1String(project))));
    }
    QProcess writer;
    ASSERT_TRUE(startHoldingWriter(writer, homeTrash(), theirs)) << writer.readAllStandardError().constData();
    // SIGKILL gives the writer no chance to tidy up, but the kernel closes its files and so drops
    // its locks. The wait that follows makes sure this has happened before the sweep.
    ASSERT_EQ(::kill(pid_t(writer.processId()), SIGKILL), 0);
    ASSERT_TRUE(writer.waitForFinished());

    tree.folder(QStringLiteral("ours/dist"));
    const TrashResult ours = trash().moveToTrash(TrashRequest{tree.path(QStringLiteral("ours/dist")), std::nullopt});

    ASSERT_TRUE(ours) << ours.error().description.toStdString();
    EXPECT_EQ(entriesOf(homeTrash() + QStringLiteral("/info")), QStringList{QStringLiteral("dist.trashinfo")});
    // Sweeping a record must not touch the item it names, which had not been moved.
    for (const QString &item : theirs)
        EXPECT_TRUE(QFileInfo::exists(item + QStringLiteral("/out.o"))) << item.toStdString();
}

TEST_F(TrashTest, AnItemWhoseRecordWasTakenAwayBeforeItsMoveStaysWithAReason)
{
    struct Case {
        const char *name;
        bool writtenAgain; // someone else's record now holds the name
    };
    // Both rounds break the tie between the first item and its record. In the second a file does
    // exist under the record's name, so checking that the name exists is not enough.
    for (const Case c : {Case{"the record removed", false}, Case{"the record replaced", true}}) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QDir(homeTrash()).removeRecursively());
        tree.folder(QStringLiteral("a/dist")).folder(QStringLiteral("b/dist"));
        // Both items are called "dist". The first request gets that plain name, so this is its
        // record, and the second gets a numbered one.
        const QString record = homeTrash() + QStringLiteral("/info/dist.trashinfo");
        bool first = true;
        // Between the records and the first move, as an older program's
        // sweep or a Trash client emptying the Trash would.
        const TrashMoveGate gate = [&] {
            // The gate is asked before each move, when the records of the whole batch are already
            // written. Tampering on the first call alone leaves the second item's record as it
            // was.
            if (first) {
                first = false;
                EXPECT_TRUE(QFile::remove(record));
                if (c.writtenAgain)
                    TreeBuilder(homeTrash()).file(QStringLiteral("info/dist.trashinfo"), QByteArray("theirs"));
            }
            return true;
        };

        const TrashBatchResults results = trash().moveAllToTrash(
            {TrashRequest{tree.path(QStringLiteral("a/dist")), std::nullopt},
             TrashRequest{tree.path(QStringLiteral("b/dist")), std::nullopt}},
            gate);

        ASSERT_EQ(results.size(), 2);
        // The outer value says that the item was tried, the inner one how it went.
        ASSERT_TRUE(results[0]);
        ASSERT_FALSE(*results[0]);
        EXPECT_TRUE(results[0]->error().atTrash);
        EXPECT_TRUE(results[0]->error().description.contains(QStringLiteral("record")))
            << results[0]->error().description.toStdString();
        EXPECT_TRUE(QFileInfo::exists(tree.path(QStringLiteral("a/dist"))));
        EXPECT_FALSE(QFileInfo::exists(homeTrash() + QStringLiteral("/files/dist")));
        // A record written by someone else must be left as it is, and a removed one must not come
        // back.
        EXPECT_EQ(fileBytes(record), c.writtenAgain ? QByteArray("theirs") : QByteArray());
        ASSERT_TRUE(results[1] && *results[1]);
        expectEveryItemRestorable(homeTrash(), {tree.path(QStringLiteral("b/dist"))});
        ASSERT_TRUE(QDir(tree.path(QStringLiteral("a"))).removeRecursively());
        ASSERT_TRUE(QDir(tree.path(QStringLiteral("b"))).removeRecursively());
    }
}

TEST_F(TrashTest, AnItemReplacedSinceTheCheckStaysAndLeavesNoRecord)
{
    tree.folder(QStringLiteral("shop/dist"));
    const QString item = tree.path(QStringLiteral("shop/dist"));
    FileStatus checked;
    ASSERT_EQ(posixFileSystem().status(QFile::encodeName(item), false, checked), 0);
    ASSERT_TRUE(QDir(item).removeRecursively());
    // The folder made first may take the inode that the removal set free, which makes it likely
    // that the new shop/dist gets another one.
    tree.folder(QStringLiteral("other")).folder(QStringLiteral("shop/dist"));
    FileStatus now;
    ASSERT_EQ(posixFileSystem().status(QFile::encodeName(item), false, now), 0);
    // With the same device and inode the new folder has the identity of the old one, and the test
    // would have nothing to show.
    if (now.inode == checked.inode)
        GTEST_SKIP() << "the file system gave the new folder the old inode";

    const TrashResult moved = trash().moveToTrash(TrashRequest{item, FileIdentity{checked.device, checked.inode}});

    ASSERT_FALSE(moved);
    // The request carried the device and inode seen at the check, and they no longer match what
    // lies at the path.
    EXPECT_EQ(moved.error().code, ESTALE);
    EXPECT_TRUE(QFileInfo::exists(item));
    EXPECT_TRUE(QDir(homeTrash() + QStringLiteral("/info")).entryList(QDir::Files).isEmpty());
}

namespace {

// Swaps the item for a new folder of the same name while the Trash writes the
// item's record: the moment after the first identity check and before the
// rename. The old item is kept aside, so the new one cannot get its inode.
class SwapWhileRecordingFileSystem final : public PosixFileSystem {
public:
    SwapWhileRecordingFileSystem(QByteArray item, QByteArray keptAside)
        : m_item(std::move(item))
        , m_keptAside(std::move(keptAside))
    {
    }
    int createExclusiveLockedAt(const DirectoryHandle &parent, const char *name, const QByteArray &contents,
                                unsigned mode, Durability durability, LockedFile &out) const override
    {
        const int error = PosixFileSystem::createExclusiveLockedAt(parent, name, contents, mode, durability, out);
        // The real record is written first and the swap follows once, so the Trash goes on with a
        // valid record and a different folder under the item's name.
        if (error == 0 && QByteArray(name).endsWith(".trashinfo") && !m_swapped) {
            m_swapped = ::rename(m_item.constData(), m_keptAside.constData()) == 0
                        && ::mkdir(m_item.constData(), 0755) == 0;
        }
        return error;
    }
    bool swapped() const { return m_swapped; }

private:
    QByteArray m_item;
    QByteArray m_keptAside;
    mutable bool m_swapped = false;
};

} // namespace

TEST_F(TrashTest, AnItemSwappedWhileItsRecordIsWrittenStaysAndLeavesNoRecord)
{
    tree.file(QStringLiteral("shop/dist/app.js"), 4).folder(QStringLiteral("aside"));
    const QString item = tree.path(QStringLiteral("shop/dist"));
    const QString keptAside = tree.path(QStringLiteral("aside/dist"));
    FileStatus checked;
    ASSERT_EQ(posixFileSystem().status(QFile::encodeName(item), false, checked), 0);
    SwapWhileRecordingFileSystem fs(QFile::encodeName(item), QFile::encodeName(keptAside));

    const TrashResult moved = trash(fs).moveToTrash(TrashRequest{item, FileIdentity{checked.device, checked.inode}});

    ASSERT_TRUE(fs.swapped());
    ASSERT_FALSE(moved);
    EXPECT_EQ(moved.error().code, ESTALE);
    // The new folder is still where it was put, untouched.
    FileStatus now;
    ASSERT_EQ(posixFileSystem().status(QFile::encodeName(item), false, now), 0);
    EXPECT_NE(now.inode, checked.inode);
    EXPECT_TRUE(QFileInfo::exists(keptAside + QStringLiteral("/app.js")));
    EXPECT_TRUE(
        QDir(homeTrash() + QStringLiteral("/files")).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    EXPECT_TRUE(
        QDir(homeTrash() + QStringLiteral("/info")).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

TEST_F(TrashTest, AParentSwappedForALinkIsRefused)
{
    tree.folder(QStringLiteral("real/node_modules"));
    tree.symlink(QStringLiteral("shop"), tree.path(QStringLiteral("real")));

    const TrashResult moved = trash().moveToTrash(
        TrashRequest{tree.path(QStringLiteral("shop/node_modules")), std::nullopt});

    ASSERT_FALSE(moved);
    // A link that is not to be followed can be refused with either code, depending on whether it
    // is met as a link or as something that is not a folder.
    EXPECT_TRUE(moved.error().code == ELOOP || moved.error().code == ENOTDIR) << moved.error().code;
    EXPECT_TRUE(QFileInfo::exists(tree.path(QStringLiteral("real/node_modules"))));
}

TEST_F(TrashTest, RefusedMovesLeaveTheItemInPlaceWithoutARecord)
{
    struct Case {
        const char *name;
        tarnel::testing::FaultyFileSystem::Operation operation;
        int error;
        QString failingPath; // relative to the home Trash, or empty for the item
        bool atTrash;        // the Trash folder refused, not the item
    };
    using Operation = tarnel::testing::FaultyFileSystem::Operation;
    // Three faults strike the rename, after the record was written, so the record has to be taken
    // away again. The other two strike while the record or the folders of the Trash are made,
    // before the rename.
    const Case cases[] = {
        {"another file system", Operation::rename, EXDEV, {}, false},
        {"no space for the record", Operation::create, ENOSPC, QStringLiteral("/info/target.trashinfo"), true},
        {"no permission to move", Operation::rename, EACCES, {}, false},
        {"a read-only disk", Operation::rename, EROFS, {}, false},
        {"a Trash that cannot be written", Operation::makeDirectory, EACCES, QStringLiteral("/files"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        tree.folder(QStringLiteral("shop/target"));
        tarnel::testing::FaultyFileSystem fs;
        const QString path = c.failingPath.isEmpty() ? tree.path(QStringLiteral("shop/target"))
                                                     : homeTrash() + c.failingPath;
        fs.fail(c.operation, path, c.error);

        const TrashResult moved = trash(fs).moveToTrash(
            TrashRequest{tree.path(QStringLiteral("shop/target")), std::nullopt});

        ASSERT_FALSE(moved);
        EXPECT_EQ(moved.error().code, c.error);
        EXPECT_FALSE(moved.error().description.isEmpty());
        EXPECT_EQ(moved.error().atTrash, c.atTrash);
        EXPECT_TRUE(QFileInfo::exists(tree.path(QStringLiteral("shop/target"))));
        EXPECT_FALSE(QFileInfo::exists(homeTrash() + QStringLiteral("/info/target.trashinfo")));
    }
}

TEST_F(TrashTest, AMissingItemIsReportedAsMissing)
{
    const TrashResult moved = trash().moveToTrash(TrashRequest{tree.path(QStringLiteral("nothing")), std::nullopt});
    ASSERT_FALSE(moved);
    EXPECT_EQ(moved.error().code, ENOENT);
}

TEST_F(TrashTest, AMountPointIsRefusedAsOneAndNoTrashFolderIsMadeForIt)
{
    tree.folder(QStringLiteral("shop/node_modules"));
    const QString mountPoint = tree.path(QStringLiteral("shop/node_modules"));
    const auto mount = tarnel::testing::ScratchMount::over(mountPoint, "size=4m");
    if (!mount)
        GTEST_SKIP() << "mounting a tmpfs is not allowed here";
    // Written after mounting, so the file lies on the mounted file system and not in the folder
    // hidden beneath it.
    TreeBuilder(mountPoint).file(QStringLiteral("a.js"), 1);

    const TrashResult moved = trash().moveToTrash(TrashRequest{mountPoint, std::nullopt});

    ASSERT_FALSE(moved);
    EXPECT_EQ(moved.error().code, EBUSY);
    EXPECT_TRUE(moved.error().description.contains(QStringLiteral("mount point")))
        << moved.error().description.toStdString();
    EXPECT_TRUE(QFileInfo::exists(mountPoint + QStringLiteral("/a.js")));
    const QString uid = QString::number(::getuid());
    // A Trash could have been made in the folder above, inside the mount, or in the home; the
    // refusal has to come before any of these.
    EXPECT_FALSE(QFileInfo::exists(tree.path(QStringLiteral("shop/.Trash-")) + uid));
    EXPECT_FALSE(QFileInfo::exists(mountPoint + QStringLiteral("/.Trash-") + uid));
    EXPECT_FALSE(QFileInfo::exists(homeTrash()));
}

TEST_F(TrashTest, AnItemOnAnotherFileSystemGoesToThatFileSystemsOwnTrash)
{
    TreeBuilder mounted;
    const auto disk = tarnel::testing::ScratchMount::over(mounted.root(), "size=4m");
    if (!disk)
        GTEST_SKIP() << "mounting a tmpfs is not allowed here";
    const QByteArray top = QFile::encodeName(mounted.root());
    mounted.file(QStringLiteral("project/build/out.o"), 3);
    const TrashResult moved = trash().moveToTrash(
        TrashRequest{mounted.path(QStringLiteral("project/build")), std::nullopt});

    ASSERT_TRUE(moved) << moved.error().description.toStdString();
    // A disk's own Trash is named after the user's number, as several users may share the disk.
    const QString own = QFile::decodeName(top) + QStringLiteral("/.Trash-") + QString::number(::getuid());
    EXPECT_EQ(*moved, own + QStringLiteral("/files/build"));
    // Records in a top-folder Trash hold paths relative to that folder.
    EXPECT_TRUE(fileBytes(own + QStringLiteral("/info/build.trashinfo")).contains("\nPath=project/build\n"));

    // A shared ".Trash" that is a real sticky folder is preferred.
    ASSERT_EQ(::mkdir(QByteArray(top + "/.Trash").constData(), 01777), 0);
    // mkdir's mode is cut down by the umask, so chmod sets the bits again; 01777 is the sticky bit
    // and full access for all.
    ASSERT_EQ(::chmod(QByteArray(top + "/.Trash").constData(), 01777), 0);
    mounted.folder(QStringLiteral("project/dist"));
    const TrashResult shared = trash().moveToTrash(
        TrashRequest{mounted.path(QStringLiteral("project/dist")), std::nullopt});
    ASSERT_TRUE(shared) << shared.error().description.toStdString();
    // In the shared folder each user has a folder named by number alone, without the ".Trash-" in
    // front.
    EXPECT_EQ(*shared, QFile::decodeName(top) + QStringLiteral("/.Trash/") + QString::number(::getuid())
                           + QStringLiteral("/files/dist"));
}

// Trash clients join a record's path to the top folder of the disk whose
// Trash holds it. The clean gives each item at its real place, where a link
// above it led (a chosen folder that is a link to that disk), and the record
// holds that place below the disk's top, which a client puts it back to.
TEST_F(TrashTest, AnItemOnAnotherDiskIsRecordedBelowThatDisksTop)
{
    TreeBuilder mounted;
    const auto disk = tarnel::testing::ScratchMount::over(mounted.root(), "size=4m");
    if (!disk)
        GTEST_SKIP() << "mounting a tmpfs is not allowed here";
    mounted.file(QStringLiteral("real/shop/build/out.o"), 3).file(QStringLiteral("real/shop/dist/out.js"), 3);
    const QString own = mounted.root() + QStringLiteral("/.Trash-") + QString::number(::getuid());
    const tarnel::testing::FaultyFileSystem walking;
    for (const FileSystem *fs : {&posixFileSystem(), static_cast<const FileSystem *>(&walking)}) {
        SCOPED_TRACE(fs == &walking ? "its folder opened one folder at a time" : "its folder opened in one call");
        const QString name = fs == &walking ? QStringLiteral("build") : QStringLiteral("dist");
        const QString item = mounted.path(QStringLiteral("real/shop/") + name);
        const TrashResult moved = trash(*fs).moveToTrash(TrashRequest{item, std::nullopt});
        ASSERT_TRUE(moved) << moved.error().description.toStdString();
        EXPECT_EQ(*moved, own + QStringLiteral("/files/") + name);
        // The path starts below the disk's top: with the top at /mnt, the item
        // /mnt/real/shop/build is recorded as real/shop/build, with no leading slash.
        EXPECT_EQ(recordedPath(fileBytes(own + QStringLiteral("/info/") + name + QStringLiteral(".trashinfo"))),
                  "real/shop/" + name.toUtf8());
    }
    EXPECT_FALSE(QFileInfo::exists(homeTrash() + QStringLiteral("/files")));
}

TEST_F(TrashTest, ASharedTrashFolderIsUsedOnlyWhenItIsARealStickyFolder)
{
    const QString uid = QString::number(::getuid());
    struct Case {
        const char *name;
        // Builds what stands at the shared folder's path. The second path is used just by the case
        // that needs a place for a link to lead to.
        std::function<void(const QString &shared, const QString &elsewhere)> make;
        bool usesShared;
    };
    const Case cases[] = {
        {"a real sticky folder",
         [](const QString &shared, const QString &) {
             ASSERT_EQ(::mkdir(QFile::encodeName(shared).constData(), 0), 0);
             ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
         },
         true},
        {"a world-writable folder without the sticky bit",
         [](const QString &shared, const QString &) {
             ASSERT_EQ(::mkdir(QFile::encodeName(shared).constData(), 0), 0);
             ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0777), 0);
         },
         false},
        {"a link to a sticky folder",
         [](const QString &shared, const QString &elsewhere) {
             ASSERT_EQ(::mkdir(QFile::encodeName(elsewhere).constData(), 0), 0);
             ASSERT_EQ(::chmod(QFile::encodeName(elsewhere).constData(), 01777), 0);
             // The link leads to a folder with the very mode that the first case accepts, so being
             // a link is the sole reason to pass it over.
             ASSERT_EQ(::symlink(QFile::encodeName(elsewhere).constData(), QFile::encodeName(shared).constData()), 0);
         },
         false},
        {"a file",
         [](const QString &shared, const QString &) {
             QFile file(shared);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write("not a folder");
         },
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TreeBuilder mounted;
        const auto disk = tarnel::testing::ScratchMount::over(mounted.root(), "size=8m");
        if (!disk)
            GTEST_SKIP() << "mounting a tmpfs is not allowed here";
        const QString shared = mounted.root() + QStringLiteral("/.Trash");
        const QString elsewhere = mounted.root() + QStringLiteral("/elsewhere");
        c.make(shared, elsewhere);
        mounted.file(QStringLiteral("project/build/out.o"), 3);

        const TrashResult moved = trash().moveToTrash(
            TrashRequest{mounted.path(QStringLiteral("project/build")), std::nullopt});

        ASSERT_TRUE(moved) << moved.error().description.toStdString();
        // A shared folder holds one folder per user, named by number; when it is passed over, the
        // disk's own ".Trash-" folder takes its place and the move still works.
        const QString expectedTrash = c.usesShared ? QString(shared + QLatin1Char('/') + uid)
                                                   : QString(mounted.root() + QStringLiteral("/.Trash-") + uid);
        EXPECT_EQ(*moved, expectedTrash + QStringLiteral("/files/build"));
        EXPECT_TRUE(QFileInfo::exists(expectedTrash + QStringLiteral("/info/build.trashinfo")));
        if (!c.usesShared) {
            // Nothing was made in a shared folder that another user could
            // have replaced, nor through a link.
            EXPECT_FALSE(QFileInfo::exists(shared + QLatin1Char('/') + uid));
            // Empty too in the cases where elsewhere was not made, as entriesOf gives an empty
            // list for a missing folder.
            EXPECT_TRUE(entriesOf(elsewhere).isEmpty()) << entriesOf(elsewhere).join(u' ').toStdString();
            if (QFileInfo(shared).isDir() && !QFileInfo(shared).isSymLink()) {
                EXPECT_TRUE(entriesOf(shared).isEmpty()) << entriesOf(shared).join(u' ').toStdString();
            }
        }
    }
}

TEST_F(TrashTest, ADiskThatTakesNoWriteGivesItsOwnReasonAndOnlyAnUntrustedTrashSaysThereIsNone)
{
    const QString uid = QString::number(::getuid());
    // The general sentence for having no usable Trash, to be given for a link or a foreign folder
    // and kept out of the cases where the disk itself gave a reason.
    const QString noTrash = trashError(EXDEV).description;
    using Operation = tarnel::testing::FaultyFileSystem::Operation;
    struct Case {
        const char *name;
        int injected;             // made to fail when the disk's own Trash is made; 0: nothing injected
        bool readOnlyMount;       // the disk really is read-only
        const char *trashInPlace; // what stands where the disk's own Trash goes: "", "link" or "foreign"
        int expectedCode;
    };
    const Case cases[] = {
        {"a disk mounted read-only", 0, true, "", EROFS},
        {"a full disk", ENOSPC, false, "", ENOSPC},
        {"a disk over its quota", EDQUOT, false, "", EDQUOT},
        {"a disk failing to write", EIO, false, "", EIO},
        {"a link where the Trash would be", 0, false, "link", EXDEV},
        {"another user's folder where the Trash would be", 0, false, "foreign", EXDEV},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TreeBuilder mounted;
        const auto disk = tarnel::testing::ScratchMount::over(mounted.root(), "size=8m");
        if (!disk)
            GTEST_SKIP() << "mounting a tmpfs is not allowed here";
        const QString ownTrash = mounted.root() + QStringLiteral("/.Trash-") + uid;
        mounted.file(QStringLiteral("project/build/out.o"), 3).folder(QStringLiteral("elsewhere"));
        if (QByteArray(c.trashInPlace) == "link")
            mounted.symlink(QStringLiteral(".Trash-") + uid, mounted.path(QStringLiteral("elsewhere")));
        if (QByteArray(c.trashInPlace) == "foreign") {
            mounted.folder(QStringLiteral(".Trash-") + uid);
            // Giving a folder to another user needs a privilege. The next number up will do, as
            // the kernel does not ask whether such a user exists.
            ASSERT_EQ(::chown(QFile::encodeName(ownTrash).constData(), ::getuid() + 1, ::getgid()), 0);
        }
        // Made read-only last, once the item and whatever stands in the Trash's place have been
        // written.
        if (c.readOnlyMount) {
            ASSERT_TRUE(disk->makeReadOnly());
        }
        tarnel::testing::FaultyFileSystem fs;
        if (c.injected != 0)
            fs.fail(Operation::makeDirectory, ownTrash, c.injected);

        const TrashResult moved = trash(fs).moveToTrash(
            TrashRequest{mounted.path(QStringLiteral("project/build")), std::nullopt});

        ASSERT_FALSE(moved);
        EXPECT_EQ(moved.error().code, c.expectedCode) << moved.error().description.toStdString();
        if (c.expectedCode == EXDEV) {
            EXPECT_EQ(moved.error().description, noTrash);
        } else {
            // A full or read-only disk is not the same as a disk without a Trash: the description
            // must be the one for its own code.
            EXPECT_NE(moved.error().description, noTrash);
            EXPECT_EQ(moved.error().description, fileErrorText(c.expectedCode));
            EXPECT_TRUE(moved.error().atTrash);
        }
        EXPECT_TRUE(QFileInfo::exists(mounted.path(QStringLiteral("project/build/out.o"))));
        EXPECT_TRUE(entriesOf(mounted.path(QStringLiteral("elsewhere"))).isEmpty());
    }
}

// A Trash folder the disk fails to look at (an I/O error) is no Trash to
// move into: the move is refused with the disk's own words, whether the
// Trash is the home's or a disk's own (whose owner that look would check),
// and the item stays with no record written.
TEST_F(TrashTest, ATrashFolderTheDiskFailsToLookAtRefusesTheMoveWithTheDisksReason)
{
    using Operation = tarnel::testing::FaultyFileSystem::Operation;
    for (const bool onItsOwnDisk : {false, true}) {
        SCOPED_TRACE(onItsOwnDisk ? "a disk's own Trash" : "the home Trash");
        TreeBuilder mounted;
        std::unique_ptr<tarnel::testing::ScratchMount> disk;
        if (onItsOwnDisk) {
            disk = tarnel::testing::ScratchMount::over(mounted.root(), "size=8m");
            // Goes on without this round instead of skipping the test, so that the result for the
            // home Trash still counts.
            if (!disk)
                continue; // mounting a tmpfs is not allowed here
        }
        const QString trashFolder = onItsOwnDisk
                                        ? mounted.root() + QStringLiteral("/.Trash-") + QString::number(::getuid())
                                        : homeTrash();
        // The items lie on the disk whose Trash is meant, as an item on another disk would go to
        // another Trash.
        TreeBuilder items(onItsOwnDisk ? mounted.root() : tree.root());
        items.file(QStringLiteral("project/build/out.o"), 3);
        // Once to make the Trash, with nothing injected.
        items.file(QStringLiteral("project/first.o"), 1);
        // Moved by a Trash without faults, so that the folders exist and the injected fault meets
        // the look at them, not their making.
        ASSERT_TRUE(trash().moveToTrash(TrashRequest{items.path(QStringLiteral("project/first.o")), std::nullopt}));

        tarnel::testing::FaultyFileSystem fs;
        fs.fail(Operation::status, trashFolder + QStringLiteral("/."), EIO);
        const TrashResult moved = trash(fs).moveToTrash(
            TrashRequest{items.path(QStringLiteral("project/build")), std::nullopt});

        ASSERT_FALSE(moved);
        EXPECT_EQ(moved.error().code, EIO);
        EXPECT_EQ(moved.error().description, fileErrorText(EIO));
        EXPECT_TRUE(moved.error().atTrash);
        EXPECT_TRUE(QFileInfo::exists(items.path(QStringLiteral("project/build/out.o"))));
        EXPECT_EQ(entriesOf(trashFolder + QStringLiteral("/info")), QStringList{QStringLiteral("first.o.trashinfo")});
        EXPECT_EQ(entriesOf(trashFolder + QStringLiteral("/files")), QStringList{QStringLiteral("first.o")});
    }
}

// A refusal met at the home Trash or one of its folders, by whichever step
// met it (making them, looking at them, opening them, writing the record),
// names the folder it came from, in the Trash's own words where it has
// them, and is the Trash's, never the item's; the item stays with no record.
TEST_F(TrashTest, ARefusalOfATrashFolderNamesTheFolderItCameFrom)
{
    using Operation = tarnel::testing::FaultyFileSystem::Operation;
    struct Case {
        const char *name;
        Operation operation;
        QString failingPath; // relative to the data folder that holds the home Trash
        int error;
        QString namedFolder; // relative to the same
    };
    const QString trashFolder = QStringLiteral("/Trash");
    const QString files = QStringLiteral("/Trash/files");
    const QString info = QStringLiteral("/Trash/info");
    // The cases run from making the folders to looking at them, opening them and writing the
    // record. failingPath and namedFolder differ where the fault lies beside the folder to blame:
    // an empty failingPath is the data folder, yet the Trash folder is named, and a fault on the
    // record itself names the info folder.
    const Case cases[] = {
        {"a file on the way to the Trash", Operation::makeDirectory, QString(), ENOTDIR, trashFolder},
        {"a loop of links on the way to the Trash", Operation::makeDirectory, trashFolder, ELOOP, trashFolder},
        {"the Trash removed before it was looked at", Operation::status, trashFolder, ENOENT, trashFolder},
        {"the items folder removed as it was made", Operation::makeDirectory, files, ENOENT, files},
        {"the Trash a link when opened", Operation::open, trashFolder, ENOTDIR, trashFolder},
        {"the records folder a file when opened", Operation::open, info, ENOTDIR, info},
        {"the records folder on a lost network handle", Operation::status, info + QStringLiteral("/."), ESTALE, info},
        {"the records folder removed before the record", Operation::create, info + QStringLiteral("/target.trashinfo"),
         ENOENT, info},
    };
    const QString dataFolder = QFileInfo(homeTrash()).path();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Removed each time, since the cases about making folders would not come up if the Trash
        // stood already.
        ASSERT_TRUE(QDir(homeTrash()).removeRecursively());
        tree.folder(QStringLiteral("shop/target"));
        tarnel::testing::FaultyFileSystem fs;
        fs.fail(c.operation, dataFolder + c.failingPath, c.error);

        const TrashResult moved = trash(fs).moveToTrash(
            TrashRequest{tree.path(QStringLiteral("shop/target")), std::nullopt});

        ASSERT_FALSE(moved);
        EXPECT_EQ(moved.error().code, c.error);
        EXPECT_TRUE(moved.error().atTrash);
        // The expected words are asked for with the same code and the folder to blame, so naming
        // another folder fails even if the code is right.
        EXPECT_EQ(moved.error().description, trashFolderError(c.error, dataFolder + c.namedFolder).description);
        EXPECT_TRUE(QFileInfo::exists(tree.path(QStringLiteral("shop/target"))));
        EXPECT_TRUE(entriesOf(homeTrash() + QStringLiteral("/info")).isEmpty());
    }
}

TEST_F(TrashTest, AnItemWhosePathNoTrashClientCouldPutBackIsRefusedBeforeItsRecord)
{
    // Folders of long names, one below the other, up to a chosen length of
    // the item's whole path: made relative to each other, as no single path
    // that long could be given to the system.
    const auto makeItemWithPathLength = [&](const QString &top, qsizetype length) {
        const QByteArray topBytes = QFile::encodeName(tree.path(top));
        EXPECT_EQ(::mkdir(topBytes.constData(), 0755), 0);
        int fd = ::open(topBytes.constData(), O_RDONLY | O_DIRECTORY);
        QByteArray path = topBytes;
        while (fd >= 0 && path.size() < length) {
            // What is left for names after the slash that comes first. At a length of 4095 and a
            // path of 95 bytes this is 3999.
            const qsizetype left = length - path.size() - 1;
            // Names short enough to take ".trashinfo", and never less than
            // a few bytes left for the last one.
            const qsizetype nameLength = left > 200 ? std::min<qsizetype>(150, left - 51) : left;
            // With 201 bytes left the name takes 150 and, with the next slash, leaves 50; with 200
            // or fewer the name takes them all and the path is complete. The last name is thus 50
            // to 200 bytes long, provided more than 200 bytes were left at the start.
            const QByteArray name(nameLength, 'n');
            EXPECT_EQ(::mkdirat(fd, name.constData(), 0755), 0);
            // Each folder is opened from the one above, so that no call is given more than one
            // name.
            const int next = ::openat(fd, name.constData(), O_RDONLY | O_DIRECTORY);
            ::close(fd);
            fd = next;
            path += '/' + name;
        }
        if (fd >= 0)
            ::close(fd);
        EXPECT_EQ(path.size(), length);
        return QFile::decodeName(path);
    };
    const auto removeDeep = [](const QString &path) {
        // rm works its way down the tree, so it gets by with the short path of the top folder.
        QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), path});
    };
    struct Case {
        qsizetype length;
        bool moves;
    };
    // Linux allows a path 4096 bytes with its closing zero byte, so 4095 is the longest that can
    // be given to a call. A record with a longer one could not be used to put the item back.
    for (const Case c : {Case{4094, true}, Case{4095, true}, Case{4096, false}, Case{6000, false}}) {
        SCOPED_TRACE(c.length);
        const QString top = QStringLiteral("deep%1").arg(c.length);
        const QString item = makeItemWithPathLength(top, c.length);
        // Its folder opened in one call, and one folder at a time.
        const tarnel::testing::FaultyFileSystem walking;
        for (const FileSystem *fs : {&posixFileSystem(), static_cast<const FileSystem *>(&walking)}) {
            SCOPED_TRACE(fs == &walking ? "one folder at a time" : "in one call");
            ASSERT_TRUE(QDir(homeTrash()).removeRecursively());
            const TrashResult moved = trash(*fs).moveToTrash(TrashRequest{item, std::nullopt});
            if (c.moves) {
                ASSERT_TRUE(moved) << moved.error().description.toStdString();
                EXPECT_EQ(recordedPath(fileBytes(homeTrash() + QStringLiteral("/info/") + QFileInfo(**moved).fileName()
                                                 + QStringLiteral(".trashinfo"))),
                          QFile::encodeName(item));
                // Put back for the next round.
                ASSERT_EQ(::rename(QFile::encodeName(**moved).constData(), QFile::encodeName(item).constData()), 0)
                    << std::strerror(errno);
                continue;
            }
            ASSERT_FALSE(moved);
            // The item exists and could be renamed relative to its open folder, so the refusal has
            // to come from a check of the length, before anything is written.
            EXPECT_EQ(moved.error().code, ENAMETOOLONG);
            EXPECT_EQ(moved.error().description,
                      QStringLiteral("The path is too long for the Trash to put it back, so it was left in place."));
            EXPECT_TRUE(entriesOf(homeTrash() + QStringLiteral("/info")).isEmpty());
            EXPECT_TRUE(entriesOf(homeTrash() + QStringLiteral("/files")).isEmpty());
            // Still there, reached one name at a time.
            int folder = ::open("/", O_RDONLY | O_DIRECTORY);
            // The leading slash is cut off, as split would otherwise give an empty first name.
            for (const QByteArray &name : QFile::encodeName(item).mid(1).split('/')) {
                // Once an open fails, folder stays at -1 for the rest of the way, which the check
                // after the loop reports.
                const int next = folder < 0 ? -1 : ::openat(folder, name.constData(), O_RDONLY | O_DIRECTORY);
                ::close(folder);
                folder = next;
            }
            EXPECT_GE(folder, 0) << "the item is gone";
            ::close(folder);
        }
        removeDeep(tree.path(top));
    }
}

namespace {

// Logs the steps a batch takes on the disk, in order.
class StepLoggingFileSystem final : public PosixFileSystem {
public:
    int createExclusiveLockedAt(const DirectoryHandle &parent, const char *name, const QByteArray &contents,
                                unsigned mode, Durability durability, LockedFile &out) const override
    {
        // Steps are logged before the call, so the list holds the order in which they start,
        // failed ones included. The durability is part of the text, which tells a record synced on
        // its own from one that waits for a sync of the disk.
        steps.append((durability == Durability::synced ? "synced record " : "record ") + QByteArray(name));
        return PosixFileSystem::createExclusiveLockedAt(parent, name, contents, mode, durability, out);
    }
    int syncFileSystem(const DirectoryHandle &onFileSystem) const override
    {
        steps.append("sync");
        return PosixFileSystem::syncFileSystem(onFileSystem);
    }
    int renameAt(const DirectoryHandle &fromParent, const char *fromName, const DirectoryHandle &toParent,
                 const char *toName, RenameMode mode) const override
    {
        // The new name is logged, not the old one, as it is the name that the move shares with its
        // record.
        steps.append("move " + QByteArray(toName));
        return PosixFileSystem::renameAt(fromParent, fromName, toParent, toName, mode);
    }
    mutable QList<QByteArray> steps;
};

} // namespace

TEST_F(TrashTest, ABatchSyncsItsDiskOnceAndMovesNoItemBeforeItsRecordIsOnDisk)
{
    constexpr int count = 300;
    QList<TrashRequest> requests;
    for (int i = 0; i < count; ++i) {
        // Two names only, so that most items need a numbered name.
        const QString item = QStringLiteral("p%1/%2").arg(i).arg(i % 2 ? QStringLiteral("dist")
                                                                       : QStringLiteral("build"));
        tree.folder(item);
        requests.append(TrashRequest{tree.path(item), std::nullopt});
    }
    StepLoggingFileSystem fs;

    const TrashBatchResults results = trash(fs).moveAllToTrash(requests);

    ASSERT_EQ(results.size(), count);
    for (int i = 0; i < count; ++i) {
        ASSERT_TRUE(results[i] && *results[i]) << i;
        EXPECT_FALSE(QFileInfo::exists(requests[i].path)) << i;
    }
    // Every record written without waiting, then one sync, then the moves:
    // whatever part of the moves a crash keeps, each moved item's record is
    // on disk.
    ASSERT_EQ(fs.steps.size(), 2 * count + 1);
    EXPECT_EQ(fs.steps.count("sync"), 1);
    // 300 records take the places 0 to 299, the sync place 300, and 300 moves the places 301 to
    // 600.
    EXPECT_EQ(fs.steps[count], "sync");
    QSet<QByteArray> recorded;
    for (int i = 0; i < count; ++i) {
        ASSERT_TRUE(fs.steps[i].startsWith("record ")) << fs.steps[i].constData();
        // Cuts "record " from the front, 7 characters, and ".trashinfo" from the end, 10, so
        // "record dist.2.trashinfo" leaves "dist.2".
        recorded.insert(fs.steps[i].mid(7).chopped(10)); // without ".trashinfo"
    }
    for (int i = count + 1; i < fs.steps.size(); ++i) {
        ASSERT_TRUE(fs.steps[i].startsWith("move ")) << fs.steps[i].constData();
        // Cutting "move ", 5 characters, leaves the name in files/, which has to be the name of a
        // record written before the sync.
        EXPECT_TRUE(recorded.contains(fs.steps[i].mid(5))) << fs.steps[i].constData();
    }
    EXPECT_EQ(QDir(homeTrash() + QStringLiteral("/info")).entryList(QDir::Files).size(), count);

    // A single item is synced on its own, which costs less than a sync of
    // the whole disk.
    fs.steps.clear();
    tree.folder(QStringLiteral("alone/build"));
    const TrashBatchResults alone = trash(fs).moveAllToTrash(
        {TrashRequest{tree.path(QStringLiteral("alone/build")), std::nullopt}});
    ASSERT_TRUE(alone.constFirst() && *alone.constFirst());
    // The batch used up build and build.2 to build.150, so this one is number 151. Its record is
    // synced as it is written, and no sync of the disk follows.
    EXPECT_EQ(fs.steps, (QList<QByteArray>{"synced record build.151.trashinfo", "move build.151"}));
}

TEST_F(TrashTest, ABatchOfMoreRecordsThanItMayHoldLockedGoesInPartsEachOnDiskBeforeItsMoves)
{
    // Each record is held open until its item moves: with few descriptors
    // to spare (a quarter of 256), a batch goes in parts of 64.
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    struct Restore {
        struct rlimit limit;
        // Puts the limit back however the test ends. A failed ASSERT returns at once, and later
        // tests in the same process would otherwise run with the low limit.
        ~Restore() { ::setrlimit(RLIMIT_NOFILE, &limit); }
    } restore{saved};
    struct rlimit lowered = saved;
    // The soft limit alone is lowered; with the hard limit left as it was, the old value can be
    // set again without privileges.
    lowered.rlim_cur = 256;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
    constexpr int count = 150;
    QList<TrashRequest> requests;
    for (int i = 0; i < count; ++i) {
        tree.folder(QStringLiteral("p%1/dist").arg(i));
        requests.append(TrashRequest{tree.path(QStringLiteral("p%1/dist").arg(i)), std::nullopt});
    }
    StepLoggingFileSystem fs;

    const TrashBatchResults results = trash(fs).moveAllToTrash(requests);

    for (int i = 0; i < count; ++i)
        ASSERT_TRUE(results[i] && *results[i]) << i << ": " << results[i]->error().description.toStdString();
    // 150 items in parts of 64 are 64, 64 and 22, each with a sync of its own.
    EXPECT_EQ(fs.steps.count("sync"), 3);
    QSet<QByteArray> written;
    // A record counts as on disk once a sync has come after it. written holds those since the last
    // sync, onDisk those before.
    QSet<QByteArray> onDisk;
    for (const QByteArray &step : std::as_const(fs.steps)) {
        if (step.startsWith("record ")) {
            written.insert(step.mid(7).chopped(10)); // without ".trashinfo"
        } else if (step == "sync") {
            onDisk += written;
            written.clear();
        } else {
            // The log is read in order, so a move logged ahead of the sync that covers its record
            // fails here.
            EXPECT_TRUE(onDisk.contains(step.mid(5))) << step.constData() << " moved before its record was on disk";
        }
    }
    EXPECT_EQ(entriesOf(homeTrash() + QStringLiteral("/info")).size(), count);
}

TEST_F(TrashTest, ABatchFaultLeavesTheItemsItHitsInPlaceWithoutRecordsAndMovesTheOthers)
{
    using Operation = tarnel::testing::FaultyFileSystem::Operation;
    struct Case {
        const char *name;
        Operation operation;
        QString failingPath; // relative to the home Trash
        int error;
        QList<bool> moved; // of "a/out", "b/out", "c/out"
    };
    // All three items are called "out", so the second gets the name out.2. A fault on that record
    // thus strikes "b/out" alone, while a failed sync leaves none of the batch's records known to
    // be on disk.
    const Case cases[] = {
        {"the sync fails: nothing of the batch moves",
         Operation::sync,
         QStringLiteral("/info"),
         EIO,
         {false, false, false}},
        {"the sync finds the disk full", Operation::sync, QStringLiteral("/info"), ENOSPC, {false, false, false}},
        {"one record cannot be written",
         Operation::create,
         QStringLiteral("/info/out.2.trashinfo"),
         ENOSPC,
         {true, false, true}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // An empty Trash starts the names at plain "out" again, which the path out.2 in the last
        // case depends on.
        ASSERT_TRUE(QDir(homeTrash()).removeRecursively());
        QList<TrashRequest> requests;
        for (const char *project : {"a", "b", "c"}) {
            const QString item = QStringLiteral("%1/out").arg(QLatin1String(project));
            tree.folder(item);
            requests.append(TrashRequest{tree.path(item), std::nullopt});
        }
        tarnel::testing::FaultyFileSystem fs;
        fs.fail(c.operation, homeTrash() + c.failingPath, c.error);

        const TrashBatchResults results = trash(fs).moveAllToTrash(requests);

        ASSERT_EQ(results.size(), 3);
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            ASSERT_TRUE(results[i]);
            EXPECT_EQ(bool(*results[i]), c.moved[i]);
            EXPECT_EQ(QFileInfo::exists(requests[i].path), !c.moved[i]);
            if (c.moved[i])
                continue;
            EXPECT_EQ(results[i]->error().code, c.error);
            EXPECT_TRUE(results[i]->error().atTrash);
            EXPECT_FALSE(results[i]->error().description.isEmpty());
        }
        if (c.operation == Operation::sync) {
            EXPECT_TRUE(results[0]->error().description.contains(QStringLiteral("record")))
                << results[0]->error().description.toStdString();
        }
        // Only the records of moved items remain.
        EXPECT_EQ(QDir(homeTrash() + QStringLiteral("/info")).entryList(QDir::Files).size(), c.moved.count(true));
    }
}

TEST_F(TrashTest, AnItemThatFailsItsLastCheckOrIsStoppedByTheGateLosesItsUnusedRecord)
{
    tree.file(QStringLiteral("a/dist/x.js"), 1)
        .file(QStringLiteral("b/dist/y.js"), 1)
        .folder(QStringLiteral("c/dist"))
        .folder(QStringLiteral("d/dist"))
        .folder(QStringLiteral("aside"));
    QList<TrashRequest> requests;
    for (const char *project : {"a", "b", "c", "d"}) {
        const QString item = tree.path(QStringLiteral("%1/dist").arg(QLatin1String(project)));
        FileStatus checked;
        ASSERT_EQ(posixFileSystem().status(QFile::encodeName(item), false, checked), 0);
        requests.append(TrashRequest{item, FileIdentity{checked.device, checked.inode}});
    }
    int asked = 0;
    // Before the second move, after every record was written, "b/dist" is
    // swapped for a new folder; the gate closes before the fourth.
    const TrashMoveGate gate = [&] {
        // Counts each question, and so knows which item is next: the gate gets no argument telling
        // it.
        ++asked;
        if (asked == 2) {
            // Moved aside and not deleted, so its inode stays in use and the new folder must get
            // another.
            EXPECT_TRUE(QDir().rename(tree.path(QStringLiteral("b/dist")), tree.path(QStringLiteral("aside/dist"))));
            tree.folder(QStringLiteral("b/dist"));
        }
        return asked < 4;
    };

    const TrashBatchResults results = trash().moveAllToTrash(requests, gate);

    ASSERT_EQ(results.size(), 4);
    // One question for each item: the failed check on the second does not end the batch, and the
    // refusal is given at the fourth.
    EXPECT_EQ(asked, 4);
    ASSERT_TRUE(results[0] && *results[0]);
    ASSERT_TRUE(results[1]);
    ASSERT_FALSE(*results[1]);
    EXPECT_EQ(results[1]->error().code, ESTALE);
    ASSERT_TRUE(results[2] && *results[2]);
    EXPECT_FALSE(results[3]); // never tried
    EXPECT_TRUE(QFileInfo::exists(tree.path(QStringLiteral("b/dist"))));
    EXPECT_TRUE(QFileInfo::exists(tree.path(QStringLiteral("aside/dist/y.js"))));
    EXPECT_TRUE(QFileInfo::exists(tree.path(QStringLiteral("d/dist"))));
    // The records of the two moved items, and no other.
    QStringList records = QDir(homeTrash() + QStringLiteral("/info")).entryList(QDir::Files);
    // Four records were written and two items moved. The record of the item that failed its check
    // and that of the one held back by the gate have been taken away.
    EXPECT_EQ(records.size(), 2) << records.join(u' ').toStdString();
    QStringList moved = QDir(homeTrash() + QStringLiteral("/files")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // A record is named after its item in files/ with ".trashinfo" added, so both lists must be
    // the same once sorted.
    for (QString &name : moved)
        name += QStringLiteral(".trashinfo");
    records.sort();
    moved.sort();
    EXPECT_EQ(records, moved);
}
