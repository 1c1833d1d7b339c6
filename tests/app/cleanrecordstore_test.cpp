/*
 * Checks the folder of clean records on a real disk: saving, listing in pages, deleting, and where
 * the folder lies. Most tests call the synchronous file layer; the last goes through the store,
 * which hands out futures. Files come from saveRecord or are written by hand with awkward names or
 * content, and loadHistory then has to sort them into entries, issues or nothing at all. The
 * records folder does not exist when a test starts, so recordsDirectory, saveRecord or loadHistory
 * has to run before a file can be put there by hand.
 */
#include "app/cleanrecordfiles.h"
#include "app/cleanrecordstore.h"

#include "base/uuidtext.h"
#include "support/fakehome.h"
#include "support/faultyfilesystem.h"
#include "support/futurewait.h"
#include "support/treebuilder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <unistd.h>

using namespace tarnel;
using tarnel::testing::FakeHome;
using tarnel::testing::TreeBuilder;

namespace {

// A small record that can be saved and read back, its one unmeasured item agreeing with the moved
// count. The id is drawn anew for each call that gives none, so two records of the same second
// still get different file names.
CleanOperationRecord recordAt(const QDateTime &timestamp, QUuid id = QUuid::createUuid())
{
    CleanOperationRecord record;
    record.id = id;
    record.timestamp = timestamp;
    record.items.append(CleanOperationRecord::Item{QStringLiteral("/w/a/node_modules"), QStringLiteral("node_modules"),
                                                   QStringLiteral("nodeModules"), QStringLiteral("a"), std::nullopt,
                                                   std::nullopt, std::nullopt, QStringLiteral("movedToTrash"),
                                                   std::nullopt, std::nullopt});
    record.movedCount = 1;
    return record;
}

// File names carry the time to the second, so tests that care about order add whole seconds to
// this.
const QDateTime base(QDate(2025, 3, 1), QTime(9, 0, 0), Qt::UTC);

class RecordFilesTest : public ::testing::Test {
protected:
    // A folder below the temporary one that nobody has made yet, so the missing folder is where
    // each test begins.
    QString folder() const { return temporary.path() + QStringLiteral("/records"); }
    // A new object for each call, so what one call saves the next one has to find on disk.
    CleanRecordFiles files() const { return CleanRecordFiles(platform::posixFileSystem(), folder()); }
    // Writes past the code under test, so any name and content is possible. The folder has to
    // exist by then. A failed ASSERT in here leaves this helper but not the test that called it.
    void writeFile(const QString &name, const QByteArray &bytes) const
    {
        QFile file(folder() + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QTemporaryDir temporary;
};

} // namespace

// The records are saved oldest first and must come back newest first, so the order cannot be that
// of saving.
TEST_F(RecordFilesTest, SavedRecordsAreNamedByTimeAndReadBackNewestFirst)
{
    const CleanOperationRecord older = recordAt(base);
    const CleanOperationRecord newer = recordAt(base.addSecs(60));
    const Result<QString> olderPath = files().saveRecord(older);
    ASSERT_TRUE(olderPath) << olderPath.error().toStdString();
    ASSERT_TRUE(files().saveRecord(newer));
    EXPECT_EQ(QFileInfo(*olderPath).fileName(), cleanRecordFileName(older));

    const Result<CleanHistoryPage> page = files().loadHistory(0, 50);
    ASSERT_TRUE(page) << page.error().toStdString();
    ASSERT_EQ(page->entries.size(), 2);
    EXPECT_EQ(page->entries[0].record.id, newer.id);
    // The whole record is compared. That works because its time has no fraction of a second, which
    // the file would not keep.
    EXPECT_EQ(page->entries[1].record, older);
    EXPECT_EQ(page->entries[1].sourcePath, *olderPath);
    EXPECT_EQ(page->nextOffset, 2);
    EXPECT_FALSE(page->hasMore);
}

// Of the four files two count: the one with the upper-case ending becomes an entry and the one
// with broken JSON an issue. The hidden file and the text file hold valid records, so it is their
// names that keep them out.
TEST_F(RecordFilesTest, ListingKeepsJsonInAnyCaseAndSkipsHiddenAndOtherFiles)
{
    // Called for its side effect: it creates the folder the hand-written files go into.
    ASSERT_TRUE(files().recordsDirectory());
    writeFile(QStringLiteral("clean-b.JSON"), encodeCleanRecord(recordAt(base)));
    writeFile(QStringLiteral(".clean-c.json"), encodeCleanRecord(recordAt(base)));
    writeFile(QStringLiteral("clean-d.txt"), encodeCleanRecord(recordAt(base)));
    writeFile(QStringLiteral("clean-a.json"), "{ not json");

    const Result<CleanHistoryPage> page = files().loadHistory(0, 50);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->entries.size(), 1);
    ASSERT_EQ(page->issues.size(), 1);
    EXPECT_EQ(page->issues[0].filename, QStringLiteral("clean-a.json"));
    // The broken file is counted too. The offset counts files, not entries; otherwise the next
    // page would start on a file this one has already dealt with.
    EXPECT_EQ(page->nextOffset, 2);
}

// Five files are cut into pages by offset and limit. The next offset is where the page ended, and
// there is more as long as that is below five.
TEST_F(RecordFilesTest, PagesAreCutByFileNameAndCountEveryFile)
{
    ASSERT_TRUE(files().recordsDirectory());
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(files().saveRecord(recordAt(base.addSecs(i))));
    struct Case {
        qint64 offset;
        qint64 limit;
        qsizetype count;
        qint64 nextOffset;
        bool hasMore;
    };
    // From offset 3 with limit 2 come files 3 and 4, so the next offset is 5 and nothing is left.
    // Values out of range are pulled in: offset 9 gives an empty page ending at 5, offset -3
    // starts at 0, and limit 0 still yields one file.
    const Case cases[] = {
        {0, 2, 2, 2, true},
        {3, 2, 2, 5, false},
        {2, 2, 2, 4, true},
        {4, 2, 1, 5, false},
        {9, 2, 0, 5, false},
        {0, 5, 5, 5, false},
        {0, 4, 4, 4, true},
        {0, 6, 5, 5, false},
        {0, 0, 1, 1, true},
        {-3, 1, 1, 1, true},
        {0, std::numeric_limits<qint64>::max(), 5, 5, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("offset %1 limit %2").arg(c.offset).arg(c.limit).toStdString());
        const Result<CleanHistoryPage> page = files().loadHistory(c.offset, c.limit);
        ASSERT_TRUE(page);
        EXPECT_EQ(page->entries.size(), c.count);
        EXPECT_EQ(page->nextOffset, c.nextOffset);
        EXPECT_EQ(page->hasMore, c.hasMore);
    }
    // The table looks at numbers alone, so this makes sure that offset 0 is the newest record, the
    // one saved last at four seconds past the base.
    const Result<CleanHistoryPage> first = files().loadHistory(0, 2);
    EXPECT_EQ(first->entries[0].record.timestamp, base.addSecs(4));
}

TEST_F(RecordFilesTest, ANewerSchemaBecomesAnIssueOfItsPage)
{
    ASSERT_TRUE(files().recordsDirectory());
    QByteArray bytes = encodeCleanRecord(recordAt(base));
    // Relies on the exact spacing the encoder writes. Should that change, nothing would be
    // replaced, the file would decode as usual and the count of issues below would fail.
    bytes.replace("\"schemaVersion\": 2", "\"schemaVersion\": 3");
    writeFile(QStringLiteral("clean-x.json"), bytes);
    const Result<CleanHistoryPage> page = files().loadHistory(0, 5);
    ASSERT_TRUE(page);
    // One unreadable record does not fail the page: the load succeeds and passes on the decoder's
    // own message for that file.
    ASSERT_EQ(page->issues.size(), 1);
    EXPECT_EQ(page->issues[0].message,
              QStringLiteral("This clean record uses schema 3, but this Tarnel version supports up to 2."));
}

// A record may be deleted if it is a JSON file directly reached in the records folder. Everything
// else gets the same refusal and stays on disk.
TEST_F(RecordFilesTest, DeletingARecordOutsideTheFolderOrNotJsonIsRefused)
{
    const Result<QString> saved = files().saveRecord(recordAt(base));
    ASSERT_TRUE(saved);
    const QString outside = temporary.path() + QStringLiteral("/clean-outside.json");
    QFile(outside).open(QIODevice::WriteOnly);
    writeFile(QStringLiteral("notes.txt"), "keep");

    // One JSON file outside, one file inside that is not JSON, and one path that begins with the
    // folder but climbs out of it again. The last would get past a plain comparison of the path's
    // beginning.
    for (const QString &path : QStringList{outside, folder() + QStringLiteral("/notes.txt"),
                                           folder() + QStringLiteral("/../clean-outside.json")}) {
        SCOPED_TRACE(path.toStdString());
        const Result<void> deleted = files().deleteRecord(CleanHistoryEntry{recordAt(base), path});
        ASSERT_FALSE(deleted);
        EXPECT_EQ(deleted.error(),
                  QStringLiteral("Tarnel refused to modify a record outside its clean-history folder."));
    }
    EXPECT_TRUE(QFileInfo::exists(outside));
    EXPECT_TRUE(QFileInfo::exists(folder() + QStringLiteral("/notes.txt")));

    // The record in this entry has a fresh id, not that of the saved one, so it is the path that
    // decides which file goes.
    EXPECT_TRUE(files().deleteRecord(CleanHistoryEntry{recordAt(base), *saved}));
    EXPECT_FALSE(QFileInfo::exists(*saved));
    EXPECT_TRUE(files().deleteRecord(CleanHistoryEntry{recordAt(base), *saved})); // already gone
}

// A folder whose name ends like a record must survive both ways of deleting, with its content.
// Deleting it as a single record is an error, while deleting all records passes over it and still
// succeeds.
TEST_F(RecordFilesTest, RecordDeletionNeverRecursesIntoAFolderNamedLikeARecord)
{
    // Gives the deletion of all records something to remove; without it the last check, that no
    // record file is left, would hold from the start.
    ASSERT_TRUE(files().saveRecord(recordAt(base)));
    ASSERT_TRUE(QDir(folder()).mkpath(QStringLiteral("x.json/inner")));
    writeFile(QStringLiteral("x.json/inner/keep.txt"), "keep");
    writeFile(QStringLiteral("readme.txt"), "keep");

    const Result<void> one = files().deleteRecord(
        CleanHistoryEntry{recordAt(base), folder() + QStringLiteral("/x.json")});
    ASSERT_FALSE(one);
    EXPECT_EQ(one.error(), QStringLiteral("Tarnel refused to modify a record outside its clean-history folder."));

    ASSERT_TRUE(files().deleteAllRecords());
    EXPECT_TRUE(QFileInfo::exists(folder() + QStringLiteral("/x.json/inner/keep.txt")));
    EXPECT_TRUE(QFileInfo::exists(folder() + QStringLiteral("/readme.txt")));
    EXPECT_EQ(QDir(folder()).entryList({QStringLiteral("clean-*")}, QDir::Files).size(), 0);
}

// A file whose name is bytes that read as no text was listed under the text
// they decode to, which names another file: deleting that entry found
// nothing there and reported success while the file stayed. Such a file is
// not one of ours and is left out.
TEST_F(RecordFilesTest, ARecordFileWhoseNameIsNoTextIsNotListedUnderAnotherName)
{
    const Result<QString> saved = files().saveRecord(recordAt(base));
    ASSERT_TRUE(saved);
    // The byte 0xFF does not occur in UTF-8, so this name cannot be turned into text and back.
    const QByteArray odd = QFile::encodeName(folder()) + "/clean-\xff.json";
    // Opened with the C library because QFile takes its name as a QString, which could not carry
    // that byte.
    FILE *raw = std::fopen(odd.constData(), "wb");
    ASSERT_NE(raw, nullptr);
    // A valid record, so if the file were listed it would show up as a second entry and not merely
    // as an issue.
    const QByteArray bytes = encodeCleanRecord(recordAt(base.addSecs(60)));
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), raw);
    std::fclose(raw);

    const Result<CleanHistoryPage> page = files().loadHistory(0, 50);
    ASSERT_TRUE(page) << page.error().toStdString();
    ASSERT_EQ(page->entries.size(), 1);
    EXPECT_EQ(page->entries[0].sourcePath, *saved);
    EXPECT_TRUE(page->issues.isEmpty());
    // The odd file is left out before counting, so it moves neither the offset nor the list of
    // issues.
    EXPECT_EQ(page->nextOffset, 1);
    EXPECT_EQ(::access(odd.constData(), F_OK), 0) << "left as it is";
}

// Loading is the first call here, so it is loading that creates the folder. A missing folder is an
// empty history, not an error.
TEST_F(RecordFilesTest, AMissingFolderIsCreatedAndAnEmptyOneYieldsAnEmptyPage)
{
    const Result<CleanHistoryPage> page = files().loadHistory(0, 50);
    ASSERT_TRUE(page);
    EXPECT_TRUE(QFileInfo(folder()).isDir());
    EXPECT_TRUE(page->entries.isEmpty());
    EXPECT_EQ(page->nextOffset, 0);
    EXPECT_FALSE(page->hasMore);
}

TEST(CleanRecordFiles, WithoutOverrideTheFolderIsInTheDataLocationEvenOnAFreshAccount)
{
    FakeHome home;
    // With .local gone, several levels are missing at once and all of them have to be created, not
    // just the last.
    ASSERT_TRUE(QDir(home.path() + QStringLiteral("/.local")).removeRecursively());
    const Result<QString> folder = CleanRecordFiles(platform::posixFileSystem()).recordsDirectory();
    ASSERT_TRUE(folder) << folder.error().toStdString();
    EXPECT_EQ(*folder, home.path() + QStringLiteral("/.local/share/Tarnel/clean-records"));
    EXPECT_TRUE(QFileInfo(*folder).isDir());
}

// An empty or relative XDG_DATA_HOME, which the XDG rules count as unset,
// kept the records in a folder of the working folder's, so a start from
// another folder showed none of them.
TEST(CleanRecordFiles, AnEmptyOrRelativeDataHomeKeepsTheRecordsInTheHomesDataFolder)
{
    FakeHome home;
    TreeBuilder working;
    working.folder(QStringLiteral("one")).folder(QStringLiteral("two"));
    // Runs on an early return from a failed ASSERT as well, so later tests keep their working
    // folder. Being declared after the tree, it runs before the tree is destroyed.
    const auto restoreWorkingFolder = qScopeGuard([previous = QDir::currentPath()] { QDir::setCurrent(previous); });
    const QString records = home.path() + QStringLiteral("/.local/share/Tarnel/clean-records");
    for (const QByteArray &value : {QByteArray(), QByteArray("rel-data"), QByteArray("./rel-data")}) {
        SCOPED_TRACE(value.toStdString());
        qputenv("XDG_DATA_HOME", value);
        // Saving from one folder and loading from its sibling is what tells the cases apart: a
        // relative data folder would mean two different places and the record would not be found.
        ASSERT_TRUE(QDir::setCurrent(working.path(QStringLiteral("one"))));
        const CleanOperationRecord record = recordAt(base);
        const Result<QString> saved = CleanRecordFiles(platform::posixFileSystem()).saveRecord(record);
        ASSERT_TRUE(saved) << saved.error().toStdString();
        EXPECT_EQ(QFileInfo(*saved).path(), records);

        ASSERT_TRUE(QDir::setCurrent(working.path(QStringLiteral("two"))));
        const Result<CleanHistoryPage> page = CleanRecordFiles(platform::posixFileSystem()).loadHistory(0, 50);
        ASSERT_TRUE(page) << page.error().toStdString();
        // Searched for by id because the records of earlier rounds pile up in the same folder; in
        // the third round the history holds three.
        const bool shown = std::any_of(
            page->entries.cbegin(), page->entries.cend(),
            [&record](const CleanHistoryEntry &entry) { return entry.record.id == record.id; });
        EXPECT_TRUE(shown) << "the record saved from another folder is not in the history";
    }
    // A data folder taken relative to the working folder would have been created in here, so it
    // has to be as empty as at the start, hidden files included.
    EXPECT_EQ(
        QDir(working.path(QStringLiteral("one"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList());
}

// The same operations through the store, whose calls return a future. Each one is waited for
// before the next, so that loading is sure to see the saved record.
TEST(CleanRecordStore, OperationsRunOffTheCallerAndReportFailures)
{
    QTemporaryDir temporary;
    // Declared before the store that works through it, so it is destroyed after it. The fault set
    // further down reaches the store already running.
    tarnel::testing::FaultyFileSystem fs;
    const QString folder = temporary.path() + QStringLiteral("/records");
    CleanRecordStore store(fs, folder);
    const CleanOperationRecord record = recordAt(base);

    QFuture<Result<QString>> saved = store.saveRecord(record);
    ASSERT_TRUE(tarnel::testing::waitForFuture(saved));
    ASSERT_TRUE(saved.result());
    QFuture<Result<CleanHistoryPage>> page = store.loadHistory(0, 50);
    ASSERT_TRUE(tarnel::testing::waitForFuture(page));
    ASSERT_EQ(page.result()->entries.size(), 1);

    // The fault is tied to one path, so the file name has to be known beforehand. Passing the same
    // id and time here and to the save below gives the same name twice; the default random id
    // would never match.
    fs.fail(tarnel::testing::FaultyFileSystem::Operation::write,
            folder + QLatin1Char('/') + cleanRecordFileName(recordAt(base.addSecs(1), record.id)), ENOSPC);
    QFuture<Result<QString>> failed = store.saveRecord(recordAt(base.addSecs(1), record.id));
    ASSERT_TRUE(tarnel::testing::waitForFuture(failed));
    // A full disk arrives as an error inside the finished future's result, not as a future that
    // never ends.
    EXPECT_FALSE(failed.result());
}
