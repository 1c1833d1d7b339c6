#include "platform/trash/trash.h"

#include "support/fakehome.h"
#include "support/racingfilesystem.h"
#include "support/treebuilder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

using namespace tarnel;
using namespace tarnel::platform;
using tarnel::testing::FakeHome;
using tarnel::testing::RacingFileSystem;
using tarnel::testing::TreeBuilder;
using StagedCall = RacingFileSystem::Call;
using StagedMoment = RacingFileSystem::Moment;

namespace {

QStringList namesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

void renameEntry(const QString &from, const QString &to)
{
    ASSERT_EQ(::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()), 0)
        << from.toStdString() << " -> " << to.toStdString();
}

void makeFolder(const QString &path)
{
    ASSERT_EQ(::mkdir(QFile::encodeName(path).constData(), 0700), 0) << path.toStdString();
}

void makeLink(const QString &path, const QString &target)
{
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()), 0)
        << path.toStdString();
}

// A record another copy of this program wrote, for an item that never
// arrived, whose writer has ended: the next listing sweeps it.
const QByteArray abandonedRecord = "[Trash Info]\nPath=/elsewhere/ghost\nDeletionDate=2025-03-01T14:05:09\n"
                                   "X-Tarnel-Process=999999999\n";
const QByteArray anotherWritersRecord = "[Trash Info]\nPath=/elsewhere/ghost\nDeletionDate=2025-03-02T10:00:00\n"
                                        "X-Tarnel-Process=888888888\n";

// One move to the Trash of "work/shop/dist" (with its identity as checked),
// and another program's step at one moment of it.
struct MoveScene {
    MoveScene()
    {
        tree.file(QStringLiteral("shop/dist/app.js"), 4).folder(QStringLiteral("aside"));
        FileStatus checked;
        EXPECT_EQ(posixFileSystem().status(QFile::encodeName(item()), false, checked), 0);
        identity = FileIdentity{checked.device, checked.inode};
    }

    QString item() const { return tree.path(QStringLiteral("shop/dist")); }
    QString homeTrash() const { return home.path() + QStringLiteral("/.local/share/Trash"); }
    QString info(const QString &name) const { return homeTrash() + QStringLiteral("/info/") + name; }
    QString files(const QString &name) const { return homeTrash() + QStringLiteral("/files/") + name; }

    // Another program moves the item away (kept, so that no new file can
    // get its inode) and puts a new folder in its place.
    void swapItem()
    {
        renameEntry(item(), tree.path(QStringLiteral("aside/dist")));
        makeFolder(item());
    }

    TrashResult move(const FileSystem &fs)
    {
        const FreedesktopTrash trash(fs, TrashEnvironment::current(), [] { return QDateTime::currentDateTime(); });
        return trash.moveToTrash(TrashRequest{item(), identity});
    }

    FakeHome home;
    TreeBuilder tree{home.path() + QStringLiteral("/work")};
    FileIdentity identity;
};

} // namespace

// Each row stages another program's step between two calls of a move, at a
// moment where only the check made after it can tell; the rest of the move
// must then keep every item restorable and touch nothing that is not ours.
TEST(TrashRaceTest, AnotherProgramActingBetweenTwoStepsOfAMoveIsCaughtByTheCheckAfterIt)
{
    struct Case {
        const char *name;
        std::function<void(MoveScene &, RacingFileSystem &)> stage;
        QList<int> errors;  // the item's error, any of these; none: the item moves
        QStringList inInfo; // afterwards, by name
        QStringList inFiles;
        std::function<void(MoveScene &)> alsoHolds;
    };
    const Case cases[] = {
        {"an orphan takes the item's name in files after the listing: the item gets the next name and the "
         "orphan no record of ours",
         [](MoveScene &t, RacingFileSystem &fs) {
             fs.stage(StagedMoment::after, StagedCall::create, t.info(QStringLiteral("dist.trashinfo")),
                      [&t] { makeFolder(t.files(QStringLiteral("dist"))); });
         },
         {},
         {QStringLiteral("dist.2.trashinfo")},
         {QStringLiteral("dist"), QStringLiteral("dist.2")},
         [](MoveScene &t) {
             EXPECT_TRUE(QFileInfo::exists(t.files(QStringLiteral("dist.2/app.js"))));
             EXPECT_TRUE(contentsOf(t.info(QStringLiteral("dist.2.trashinfo")))
                             .contains(QByteArray("\nPath=" + QFile::encodeName(t.item()) + "\n")));
         }},
        {"the item swapped after a name collision, while its next record is written",
         [](MoveScene &t, RacingFileSystem &fs) {
             fs.stage(StagedMoment::after, StagedCall::create, t.info(QStringLiteral("dist.trashinfo")),
                      [&t] { makeFolder(t.files(QStringLiteral("dist"))); });
             fs.stage(StagedMoment::after, StagedCall::create, t.info(QStringLiteral("dist.2.trashinfo")),
                      [&t] { t.swapItem(); });
         },
         {ESTALE},
         {},
         {QStringLiteral("dist")},
         [](MoveScene &t) {
             EXPECT_TRUE(QFileInfo::exists(t.tree.path(QStringLiteral("aside/dist/app.js"))));
             EXPECT_TRUE(QFileInfo(t.item()).isDir());
             EXPECT_TRUE(namesIn(t.files(QStringLiteral("dist"))).isEmpty()) << "the orphan is as it was";
         }},
        {"the item's record moved away and another put in its place right before the rename",
         [](MoveScene &t, RacingFileSystem &fs) {
             fs.stage(StagedMoment::before, StagedCall::status, t.info(QStringLiteral("dist.trashinfo")), [&t] {
                 // Still linked elsewhere, so only its identity tells it
                 // from the record in its place.
                 renameEntry(t.info(QStringLiteral("dist.trashinfo")), t.tree.path(QStringLiteral("aside/ours")));
                 writeBytes(t.info(QStringLiteral("dist.trashinfo")), anotherWritersRecord);
             });
         },
         {EAGAIN},
         {QStringLiteral("dist.trashinfo")},
         {},
         [](MoveScene &t) {
             EXPECT_EQ(contentsOf(t.info(QStringLiteral("dist.trashinfo"))), anotherWritersRecord);
             EXPECT_TRUE(QFileInfo::exists(t.item() + QStringLiteral("/app.js")));
         }},
        {"an abandoned record's item reaches files between the listing and the sweep's lock",
         [](MoveScene &t, RacingFileSystem &fs) {
             TreeBuilder(t.homeTrash()).file(QStringLiteral("info/ghost.trashinfo"), abandonedRecord);
             fs.stage(StagedMoment::before, StagedCall::lock, t.info(QStringLiteral("ghost.trashinfo")),
                      [&t] { makeFolder(t.files(QStringLiteral("ghost"))); });
         },
         {},
         {QStringLiteral("dist.trashinfo"), QStringLiteral("ghost.trashinfo")},
         {QStringLiteral("dist"), QStringLiteral("ghost")},
         [](MoveScene &t) { EXPECT_EQ(contentsOf(t.info(QStringLiteral("ghost.trashinfo"))), abandonedRecord); }},
        {"another writer's record takes an abandoned record's name between the sweep's lock and its check",
         [](MoveScene &t, RacingFileSystem &fs) {
             TreeBuilder(t.homeTrash()).file(QStringLiteral("info/ghost.trashinfo"), abandonedRecord);
             fs.stage(StagedMoment::after, StagedCall::lock, t.info(QStringLiteral("ghost.trashinfo")), [&t] {
                 writeBytes(t.info(QStringLiteral("ghost.new")), anotherWritersRecord);
                 renameEntry(t.info(QStringLiteral("ghost.new")), t.info(QStringLiteral("ghost.trashinfo")));
             });
         },
         {},
         {QStringLiteral("dist.trashinfo"), QStringLiteral("ghost.trashinfo")},
         {QStringLiteral("dist")},
         [](MoveScene &t) { EXPECT_EQ(contentsOf(t.info(QStringLiteral("ghost.trashinfo"))), anotherWritersRecord); }},
        {"the Trash's files folder turned into a link between its making and its opening",
         [](MoveScene &t, RacingFileSystem &fs) {
             fs.stage(StagedMoment::before, StagedCall::open, t.homeTrash() + QStringLiteral("/files"), [&t] {
                 ASSERT_TRUE(QDir(t.homeTrash() + QStringLiteral("/files")).removeRecursively());
                 makeLink(t.homeTrash() + QStringLiteral("/files"), t.tree.path(QStringLiteral("aside")));
             });
         },
         // A link met by a no-follow open of a folder: either, by system.
         {ELOOP, ENOTDIR},
         {},
         {},
         [](MoveScene &t) {
             EXPECT_TRUE(QFileInfo::exists(t.item() + QStringLiteral("/app.js")));
             EXPECT_TRUE(namesIn(t.tree.path(QStringLiteral("aside"))).isEmpty());
         }},
        {"the item's folder moved away and a link to it put in its place while the record is written",
         [](MoveScene &t, RacingFileSystem &fs) {
             fs.stage(StagedMoment::after, StagedCall::create, t.info(QStringLiteral("dist.trashinfo")), [&t] {
                 renameEntry(t.tree.path(QStringLiteral("shop")), t.tree.path(QStringLiteral("aside/shop")));
                 makeLink(t.tree.path(QStringLiteral("shop")), t.tree.path(QStringLiteral("aside/shop")));
             });
         },
         {ELOOP},
         {},
         {},
         [](MoveScene &t) { EXPECT_TRUE(QFileInfo::exists(t.tree.path(QStringLiteral("aside/shop/dist/app.js")))); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MoveScene t;
        RacingFileSystem fs;
        c.stage(t, fs);

        const TrashResult moved = t.move(fs);

        ASSERT_TRUE(fs.allRan()) << "the moment never came";
        if (c.errors.isEmpty()) {
            ASSERT_TRUE(moved) << moved.error().description.toStdString();
            EXPECT_FALSE(QFileInfo::exists(t.item()));
        } else {
            ASSERT_FALSE(moved);
            EXPECT_TRUE(c.errors.contains(moved.error().code))
                << moved.error().code << ": " << moved.error().description.toStdString();
            EXPECT_FALSE(moved.error().description.isEmpty());
        }
        EXPECT_EQ(namesIn(t.homeTrash() + QStringLiteral("/info")), c.inInfo);
        EXPECT_EQ(namesIn(t.homeTrash() + QStringLiteral("/files")), c.inFiles);
        c.alsoHolds(t);
    }
}

namespace {

// Logs each record a batch writes, with whether it reached the disk before
// the call returned, and lets another program put an entry into "files" by
// the item's name right after the first record: a name the batch's listing
// found free is taken between the records and the moves.
class OrphanAfterRecordsFileSystem final : public PosixFileSystem {
public:
    explicit OrphanAfterRecordsFileSystem(QByteArray orphan) : m_orphan(std::move(orphan)) {}
    int createExclusiveLockedAt(const DirectoryHandle &parent, const char *name, const QByteArray &contents,
                                unsigned mode, Durability durability, LockedFile &out) const override
    {
        const int error = PosixFileSystem::createExclusiveLockedAt(parent, name, contents, mode, durability, out);
        records.append((durability == Durability::synced ? "synced " : "later ") + QByteArray(name));
        if (records.size() == 1) {
            EXPECT_EQ(::mkdir(m_orphan.constData(), 0700), 0);
        }
        return error;
    }
    int syncFileSystem(const DirectoryHandle &onFileSystem) const override
    {
        records.append("sync");
        return PosixFileSystem::syncFileSystem(onFileSystem);
    }
    mutable QList<QByteArray> records;

private:
    QByteArray m_orphan;
};

} // namespace

// In a batch the records reach the disk by one sync before any move; an item
// whose name was taken meanwhile gets a new record, which must be on disk
// before that item moves, or a crash right after the move would leave it in
// the Trash without one.
TEST(TrashRaceTest, AnItemOfABatchWhoseNameWasTakenAfterTheSyncMovesOnlyWithItsNewRecordOnDisk)
{
    MoveScene t;
    t.tree.folder(QStringLiteral("other/dist"));
    OrphanAfterRecordsFileSystem fs(QFile::encodeName(t.files(QStringLiteral("dist"))));
    const FreedesktopTrash trash(fs, TrashEnvironment::current());

    const TrashBatchResults results = trash.moveAllToTrash(
        {TrashRequest{t.item(), t.identity}, TrashRequest{t.tree.path(QStringLiteral("other/dist")), std::nullopt}});

    ASSERT_EQ(results.size(), 2);
    ASSERT_TRUE(results[0] && *results[0]) << results[0]->error().description.toStdString();
    ASSERT_TRUE(results[1] && *results[1]) << results[1]->error().description.toStdString();
    EXPECT_EQ(**results[0], t.files(QStringLiteral("dist.3")));
    EXPECT_EQ(fs.records,
              (QList<QByteArray>{"later dist.trashinfo", "later dist.2.trashinfo", "sync", "synced dist.3.trashinfo"}));
    EXPECT_EQ(namesIn(t.homeTrash() + QStringLiteral("/info")),
              (QStringList{QStringLiteral("dist.2.trashinfo"), QStringLiteral("dist.3.trashinfo")}));
    EXPECT_EQ(namesIn(t.homeTrash() + QStringLiteral("/files")),
              (QStringList{QStringLiteral("dist"), QStringLiteral("dist.2"), QStringLiteral("dist.3")}));
    EXPECT_TRUE(QFileInfo::exists(t.files(QStringLiteral("dist.3/app.js"))));
}
