/*
 * Checks that a paged list of saved clean records shows each record once, newest first, even when
 * records are saved or deleted around a page load. The tests write record files straight to a
 * temporary folder, so the history learns of them only by reading that folder or by being told an
 * id. They then start loads, deletes or selections, wait for the returned futures, and look at the
 * entries, the next offset, the selection and the change signals. The fixture rebuilds the store
 * and the history together, because the history refers to the store.
 */
#include "app/cleanhistory.h"

#include "app/cleanrecordstore.h"
#include "support/futurewait.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <semaphore>

using namespace tarnel;
using tarnel::testing::waitForFuture;

namespace {

// Holds the first folder listing until the test lets it go, so that a test
// can act while a history page is being read.
class HeldListing final : public platform::PosixFileSystem {
public:
    int readEntries(platform::DirectoryHandle &handle, const platform::EntryCallback &onEntry) const override
    {
        // The real read comes before the hold, so the caller already has its entries when it
        // stops. A record saved during the hold is therefore missing from this listing.
        const int error = PosixFileSystem::readEntries(handle, onEntry);
        // The exchange lets exactly one call into the hold; later listings, such as that of a
        // queued reload, pass straight through.
        if (!m_released.exchange(true)) {
            m_listing.release();
            // Blocks the listing thread until release(), so the listing has to run on a different
            // thread from the one that calls release().
            m_mayGoOn.acquire();
        }
        return error;
    }
    void waitUntilListing() const
    {
        // Polls instead of blocking, so that events queued for the test's thread are still handled
        // while it waits for the listing to begin.
        while (!m_listing.try_acquire())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    void release() const { m_mayGoOn.release(); }

private:
    // Turns true when the first listing enters the hold, not when release() is called. The members
    // are mutable because readEntries() is const.
    mutable std::atomic<bool> m_released{false};
    mutable std::binary_semaphore m_listing{0};
    mutable std::binary_semaphore m_mayGoOn{0};
};

class CleanHistoryTest : public ::testing::Test {
protected:
    void SetUp() override { makeHistory(); }

    void makeHistory(const platform::FileSystem &recordsFileSystem = platform::posixFileSystem())
    {
        // The old history goes first, since it refers to the store that the next line replaces.
        history.reset();
        records = std::make_unique<CleanRecordStore>(recordsFileSystem, recordsFolder());
        history = std::make_unique<CleanHistory>(*records, platform::posixFileSystem());
    }

    QString recordsFolder() const { return folder.path() + QStringLiteral("/records"); }

    // Saves without going through the history, which therefore sends no signal and lists nothing
    // until it is asked to.
    CleanOperationRecord savedRecord(const QDateTime &timestamp)
    {
        CleanOperationRecord record;
        record.id = QUuid::createUuid();
        record.timestamp = timestamp;
        EXPECT_TRUE(CleanRecordFiles(platform::posixFileSystem(), recordsFolder()).saveRecord(record));
        return record;
    }

    // Members are destroyed in reverse order: the history, then the store it refers to, then the
    // folder on disk.
    QTemporaryDir folder;
    std::unique_ptr<CleanRecordStore> records;
    std::unique_ptr<CleanHistory> history;
};

} // namespace

TEST_F(CleanHistoryTest, HistoryLoadsInPagesAndSelectsTheNewest)
{
    const CleanRecordFiles files(platform::posixFileSystem(), recordsFolder());
    const QDateTime base(QDate(2025, 3, 1), QTime(9, 0, 0), Qt::UTC);
    for (int i = 0; i < 120; ++i) {
        CleanOperationRecord record;
        record.id = QUuid::createUuid();
        record.timestamp = base.addSecs(i);
        ASSERT_TRUE(files.saveRecord(record));
    }
    // Each row holds the entries listed so far, the next offset, and 1 if more remain. With 120
    // records the third page adds only 20 and ends the paging.
    const int expected[][3] = {{50, 50, 1}, {100, 100, 1}, {120, 120, 0}};
    for (int page = 0; page < 3; ++page) {
        ASSERT_TRUE(waitForFuture(history->loadPage(page == 0)));
        EXPECT_EQ(history->entries().size(), expected[page][0]);
        EXPECT_EQ(history->nextOffset(), expected[page][1]);
        EXPECT_EQ(history->hasMore(), expected[page][2] == 1);
    }
    EXPECT_EQ(history->entries().first().record.timestamp, base.addSecs(119));
    // Stops the test when nothing is selected, as the next line dereferences the result.
    ASSERT_TRUE(history->selectedEntry());
    EXPECT_EQ(history->selectedEntry()->record.timestamp, base.addSecs(119));
    EXPECT_TRUE(history->hasLoaded());
}

TEST_F(CleanHistoryTest, AHistoryReloadAskedForDuringALoadRunsAfterIt)
{
    const CleanRecordFiles files(platform::posixFileSystem(), recordsFolder());
    CleanOperationRecord first;
    first.id = QUuid::createUuid();
    first.timestamp = QDateTime(QDate(2025, 3, 1), QTime(9, 0, 0), Qt::UTC);
    ASSERT_TRUE(files.saveRecord(first));

    HeldListing held;
    // Only the store reads through the held file system; the records below are saved through the
    // plain one, so saving them can't get caught in the hold.
    makeHistory(held);
    QFuture<void> loading = history->loadPage(true);
    held.waitUntilListing();
    // A clean saves its record while the page is read, then asks for a reload.
    CleanOperationRecord second = first;
    second.id = QUuid::createUuid();
    second.timestamp = first.timestamp.addSecs(60);
    ASSERT_TRUE(files.saveRecord(second));
    // Asked for while the first load is still held. That load's listing has only the first record,
    // so sharing its result would leave one entry instead of two.
    QFuture<void> reload = history->loadPage(true);
    held.release();

    ASSERT_TRUE(waitForFuture(loading));
    ASSERT_TRUE(waitForFuture(reload));
    EXPECT_EQ(history->entries().size(), 2);
    EXPECT_EQ(history->selectedID(), second.id);
    history.reset(); // before the file system it reads through
}

// With 52 records the first page lists indexes 51 down to 2 and the next offset is 50. Once 51 is
// deleted, offset 50 in the remaining 51 records points at index 0, so reading on from there would
// skip index 1.
TEST_F(CleanHistoryTest, ADeleteOverlappingAPageLoadMakesTheLoadStartAgainInsteadOfSkippingARecord)
{
    const CleanRecordFiles files(platform::posixFileSystem(), recordsFolder());
    QList<CleanHistoryEntry> entries;
    for (int i = 0; i < 52; ++i) {
        CleanOperationRecord record;
        record.id = QUuid::createUuid();
        record.timestamp = QDateTime(QDate(2025, 3, 1), QTime(9, 0, 0), Qt::UTC).addSecs(i);
        const Result<QString> path = files.saveRecord(record);
        ASSERT_TRUE(path);
        entries.append(CleanHistoryEntry{record, *path});
    }
    ASSERT_TRUE(waitForFuture(history->loadPage(true)));
    ASSERT_EQ(history->nextOffset(), 50);

    // The delete reaches the folder first; the next page was asked for with
    // the offset from before it.
    QFuture<void> deleted = history->deleteEntry(entries[51]);
    QFuture<void> next = history->loadPage(false);
    ASSERT_TRUE(waitForFuture(deleted));
    ASSERT_TRUE(waitForFuture(next));
    while (history->hasMore())
        ASSERT_TRUE(waitForFuture(history->loadPage(false)));

    QSet<QUuid> listed;
    for (const CleanHistoryEntry &entry : history->entries())
        listed.insert(entry.record.id);
    // The size rules out the deleted record, and the loop below proves that the other 51 are
    // there. A set hides double listings, so this test doesn't check for them.
    EXPECT_EQ(listed.size(), 51);
    for (int i = 0; i < 51; ++i)
        EXPECT_TRUE(listed.contains(entries[i].record.id)) << i;
}

TEST_F(CleanHistoryTest, SignalsOnlyWhatReallyChanged)
{
    const QDateTime base(QDate(2025, 3, 1), QTime(9, 0, 0), Qt::UTC);
    const CleanOperationRecord older = savedRecord(base);
    const CleanOperationRecord newer = savedRecord(base.addSecs(60));

    QSignalSpy entries(history.get(), &CleanHistory::entriesChanged);
    QSignalSpy selected(history.get(), &CleanHistory::selectedIDChanged);
    QSignalSpy loaded(history.get(), &CleanHistory::hasLoadedChanged);
    QSignalSpy errors(history.get(), &CleanHistory::errorMessageChanged);
    QSignalSpy loading(history.get(), &CleanHistory::isLoadingChanged);

    ASSERT_TRUE(waitForFuture(history->loadPage(true)));
    EXPECT_EQ(entries.count(), 1); // an empty list emptied again is no change
    EXPECT_EQ(selected.count(), 1);
    EXPECT_EQ(loaded.count(), 1);
    // One load changes the state twice, on and off again, hence 2 here and 4 after the second
    // load.
    EXPECT_EQ(loading.count(), 2);
    EXPECT_EQ(history->selectedID(), newer.id);

    // The next page holds nothing new: only the loading state comes and goes.
    ASSERT_TRUE(waitForFuture(history->loadPage(false)));
    EXPECT_EQ(entries.count(), 1);
    EXPECT_EQ(loading.count(), 4);

    history->setSelectedID(older.id);
    // Choosing the same id again must not signal: the count reaches 2 from the load's own
    // selection and the first call.
    history->setSelectedID(older.id);
    EXPECT_EQ(selected.count(), 2);
    history->dismissError();
    // There was no error to dismiss, so nothing changed.
    EXPECT_EQ(errors.count(), 0);

    // A saved record is listed and chosen once the history has been read.
    const CleanOperationRecord latest = savedRecord(base.addSecs(120));
    ASSERT_TRUE(waitForFuture(history->listSavedRecord(latest.id)));
    EXPECT_EQ(history->selectedID(), latest.id);
    ASSERT_EQ(history->entries().size(), 3);
    EXPECT_EQ(history->entries().first().record.id, latest.id);
}

TEST_F(CleanHistoryTest, ASavedRecordIsNotReadWhileTheHistoryWasNeverShown)
{
    const CleanOperationRecord record = savedRecord(QDateTime(QDate(2025, 3, 1), QTime(9, 0, 0), Qt::UTC));
    QSignalSpy loading(history.get(), &CleanHistory::isLoadingChanged);
    const QFuture<void> listed = history->listSavedRecord(record.id);
    // The future is checked without waiting: it must be finished on return, because no read is
    // started.
    EXPECT_TRUE(listed.isFinished());
    EXPECT_EQ(loading.count(), 0);
    EXPECT_FALSE(history->hasLoaded());
    EXPECT_FALSE(history->selectedID());
}

namespace {

// Saves `count` records a second apart, oldest first.
QList<CleanHistoryEntry> saveRecords(const QString &folder, int count)
{
    const CleanRecordFiles files(platform::posixFileSystem(), folder);
    QList<CleanHistoryEntry> saved;
    for (int i = 0; i < count; ++i) {
        CleanOperationRecord record;
        record.id = QUuid::createUuid();
        record.timestamp = QDateTime(QDate(2025, 3, 1), QTime(9, 0, 0), Qt::UTC).addSecs(i);
        const Result<QString> path = files.saveRecord(record);
        // An ASSERT can't be used in a function that returns a value, so a failed save is reported
        // and an empty path stands in.
        EXPECT_TRUE(path);
        saved.append(CleanHistoryEntry{record, path.valueOr(QString())});
    }
    return saved;
}

// How many times each id is listed.
QHash<QUuid, int> listedCounts(const CleanHistory &history)
{
    QHash<QUuid, int> counts;
    for (const CleanHistoryEntry &entry : history.entries())
        ++counts[entry.record.id];
    return counts;
}

} // namespace

TEST_F(CleanHistoryTest, MoreIsOfferedOnlyWhileRecordsRemainUnlisted)
{
    constexpr int page = int(CleanHistory::pageSize);
    // Sizes on and around page boundaries, where an offer of one page too many or too few would
    // show.
    const int counts[] = {0, 1, page - 1, page, page + 1, 2 * page, 2 * page + 1};
    for (const int count : counts) {
        SCOPED_TRACE(count);
        // Each pass starts from an emptied folder and a new history, so no record, offset or
        // selection carries over.
        QDir(recordsFolder()).removeRecursively();
        makeHistory();
        const QList<CleanHistoryEntry> saved = saveRecords(recordsFolder(), count);

        ASSERT_TRUE(waitForFuture(history->loadPage(true)));
        EXPECT_EQ(history->hasMore(), count > page) << "after the first page";
        int pages = 1;
        while (history->hasMore()) {
            // Each further page must bring at least one record, so the page count can't pass the
            // record count; this stops an endless loop.
            ASSERT_LE(pages, count) << "paging never ends";
            ASSERT_TRUE(waitForFuture(history->loadPage(false)));
            ++pages;
        }
        // Rounds up to whole pages: with a page of 50, 51 records give 100 / 50 = 2 and 100 give
        // 149 / 50 = 2. No records give 0, raised to 1 for the first load.
        EXPECT_EQ(pages, std::max(1, (count + page - 1) / page)) << "no page is asked for that holds nothing";
        EXPECT_EQ(history->nextOffset(), count);
        EXPECT_EQ(history->entries().size(), count);
        const QHash<QUuid, int> listed = listedCounts(*history);
        for (const CleanHistoryEntry &entry : saved)
            EXPECT_EQ(listed.value(entry.record.id), 1);
    }
}

// With a page of 50 there are 53 records. After one shown record is deleted, 49 stay listed and
// the next unlisted one sits at offset 49, so going on from 50 would hide it. Counting a repeated
// delete twice would go back to 48 and read a listed record again.
TEST_F(CleanHistoryTest, DeletingAShownRecordHidesNoRecordOfTheNextPage)
{
    constexpr int page = int(CleanHistory::pageSize);
    struct Case {
        const char *name;
        int deleted;     // index among the shown entries, newest first
        int deleteTimes; // the same entry deleted again, as a double click does
    };
    const Case cases[] = {
        {"the newest shown", 0, 1},
        {"one in the middle", 20, 1},
        {"the last shown", page - 1, 1},
        {"the same one twice", 5, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(recordsFolder()).removeRecursively();
        makeHistory();
        const QList<CleanHistoryEntry> saved = saveRecords(recordsFolder(), page + 3);
        ASSERT_TRUE(waitForFuture(history->loadPage(true)));
        ASSERT_EQ(history->entries().size(), page);
        ASSERT_TRUE(history->hasMore());

        // A copy, because deleting changes the list it came from and the entry is still needed for
        // the second delete and the final check.
        const CleanHistoryEntry gone = history->entries().at(c.deleted);
        for (int i = 0; i < c.deleteTimes; ++i)
            ASSERT_TRUE(waitForFuture(history->deleteEntry(gone)));
        // Deleting a record that is already gone must not be reported as an error.
        EXPECT_FALSE(history->errorMessage()) << history->errorMessage().value_or(QString()).toStdString();
        while (history->hasMore())
            ASSERT_TRUE(waitForFuture(history->loadPage(false)));

        const QHash<QUuid, int> listed = listedCounts(*history);
        EXPECT_EQ(history->entries().size(), saved.size() - 1);
        for (const CleanHistoryEntry &entry : saved)
            EXPECT_EQ(listed.value(entry.record.id), entry.record.id == gone.record.id ? 0 : 1);
    }
}
