#include "screens/history/historypresenter.h"

#include "app/appclock.h"
#include "app/appstore.h"
#include "app/scanactions.h"
#include "screens/history/historytexts.h"
#include "screens/support/cleanunderway.h"
#include "screens/support/screenharness.h"
#include "support/futurewait.h"
#include "support/scriptedscanengine.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace tarnel;
using namespace tarnel::testing;
using namespace Qt::StringLiterals;

namespace {

class HistoryPresenterTest : public ::testing::Test {
protected:
    // A record of one folder moved to a Trash location in the tree, which
    // exists while `inTrash`.
    CleanOperationRecord savedRecord(bool inTrash)
    {
        const QString trashPath = harness.tree().path(u"trash/node_modules %1"_s.arg(++m_count));
        if (inTrash)
            harness.tree().file(u"trash/node_modules %1/a"_s.arg(m_count), 10);
        CleanOperationRecord::Item item;
        item.path = u"/work/web/node_modules"_s;
        item.displayName = u"node_modules"_s;
        item.outcome = u"movedToTrash"_s;
        item.sizeBytes = 100;
        item.trashPath = trashPath;
        CleanOperationRecord record;
        record.id = QUuid::createUuid();
        // Each record a minute before the last, counted from one moment: a
        // save that takes over a second must not make a later record newer.
        record.timestamp = m_firstRecordTime.addSecs(-60 * m_count);
        record.items = {item};
        record.movedCount = 1;
        record.movedBytes = 100;
        const auto saved = harness.store().cleanRecordStore().saveRecord(record);
        EXPECT_TRUE(waitForFuture(saved));
        return record;
    }

    std::unique_ptr<HistoryPresenter> presenter(bool loadsOnAppear = true)
    {
        AppStore &store = harness.store();
        return makeHistoryPresenter(store.parts(), loadsOnAppear);
    }

    bool loaded()
    {
        const bool done = QTest::qWaitFor(
            [this] { return harness.store().history().hasLoaded() && !harness.store().history().isLoading(); });
        settleEvents();
        return done;
    }

    ScreenHarness harness;
    int m_count = 0;
    const QDateTime m_firstRecordTime = QDateTime::currentDateTimeUtc();
};

} // namespace

TEST_F(HistoryPresenterTest, ShowingLoadsOnceShowsLoadingThenTheRecordsWithTheNewestChosen)
{
    const CleanOperationRecord newer = savedRecord(true);
    const CleanOperationRecord older = savedRecord(true);
    auto history = presenter();
    EXPECT_EQ(history->screen().list.content, HistoryListContent::empty);
    QList<HistoryListContent> shown;
    QObject::connect(history.get(), &HistoryPresenter::changed, history.get(),
                     [&](const HistoryScreenState &screen) { shown.append(screen.list.content); });
    history->setShown(true);
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.first(), HistoryListContent::loading) << "at once, as the load starts";
    ASSERT_TRUE(loaded());
    const HistoryScreenState &screen = history->screen();
    EXPECT_EQ(screen.list.content, HistoryListContent::records);
    ASSERT_EQ(screen.list.entries.size(), 2);
    EXPECT_TRUE(screen.list.showsClearAll);
    EXPECT_FALSE(screen.list.showsLoadMore);
    ASSERT_TRUE(screen.detail.has_value());
    EXPECT_EQ(screen.detail->entry.record.id, newer.id);
    EXPECT_EQ(screen.list.selectedID, newer.id);

    // Shown again, nothing is loaded again.
    const int loads = int(shown.count(HistoryListContent::loading));
    history->setShown(false);
    history->setShown(true);
    settleEvents();
    EXPECT_EQ(shown.count(HistoryListContent::loading), loads);

    history->chooseRecord(older.id);
    EXPECT_EQ(history->screen().detail->entry.record.id, older.id) << "chosen at once";
}

// Today's records once stayed under "Today" while the screen stayed open
// past midnight: the minute sections the list again once the day changed,
// and only then.
TEST_F(HistoryPresenterTest, TheDaySectionsFollowTheClocksMinute)
{
    savedRecord(true);
    auto history = presenter();
    history->setShown(true);
    ASSERT_TRUE(loaded());
    const auto sectionTitles = [&history] {
        QStringList titles;
        const HistoryListState &list = history->screen().list;
        for (const HistoryEntrySection &section : historySections(list.entries, list.now, QTimeZone::systemTimeZone()))
            titles.append(section.title);
        return titles;
    };
    ASSERT_EQ(sectionTitles(), QStringList{u"Today"_s});
    ASSERT_TRUE(QTest::qWaitFor([&history] { return history->trashAnswers() == history->trashChecks(); }));
    settleEvents();
    QSignalSpy deliveries(history.get(), &HistoryPresenter::changed);
    AppClock &clock = harness.store().clock();
    const QDateTime before = clock.now();
    harness.advanceClock(60);
    Q_EMIT clock.minutePassed();
    settleEvents();
    if (clock.now().toLocalTime().date() == before.toLocalTime().date()) {
        EXPECT_EQ(deliveries.count(), 0) << "a minute of the same day changes no section";
    }

    harness.advanceClock(24 * 3600);
    Q_EMIT clock.minutePassed();
    settleEvents();
    ASSERT_GE(deliveries.count(), 1);
    EXPECT_EQ(history->screen().list.now, clock.now());
    EXPECT_EQ(sectionTitles(), QStringList{u"Yesterday"_s});
}

TEST_F(HistoryPresenterTest, WithoutLoadingOnAppearTheHistoryIsNeverReadAndShowsEmpty)
{
    savedRecord(true);
    auto history = presenter(false);
    history->setShown(true);
    settleEvents();
    EXPECT_FALSE(harness.store().history().hasLoaded());
    EXPECT_EQ(history->screen().list.content, HistoryListContent::empty);
    EXPECT_FALSE(history->screen().list.showsClearAll);
    EXPECT_FALSE(history->screen().detail.has_value());

    history->reviewCleanPlan();
    EXPECT_EQ(harness.store().navigation().selectedSection(), AppSection::review);
}

TEST_F(HistoryPresenterTest, TheDetailAssumesTheRecordedTrashUntilTheCheckWhileShownAnswers)
{
    const CleanOperationRecord record = savedRecord(false);
    auto history = presenter();
    ASSERT_TRUE(waitForFuture(harness.store().history().loadPage(true)));
    settleEvents();
    ASSERT_TRUE(history->screen().detail.has_value());
    EXPECT_EQ(history->screen().detail->existingTrashPaths, QStringList{*record.items.at(0).trashPath})
        << "the recorded location until a check answers";
    EXPECT_EQ(history->trashChecks(), 0) << "no check while hidden";

    QSignalSpy checked(history.get(), &HistoryPresenter::trashChecked);
    history->setShown(true);
    EXPECT_EQ(history->trashChecks(), 1);
    // The answer comes from a worker, or at once when it is already there.
    ASSERT_TRUE(!checked.isEmpty() || checked.wait());
    EXPECT_EQ(history->trashAnswers(), 1);
    EXPECT_EQ(history->screen().detail->existingTrashPaths, QStringList()) << "the folder has left the Trash";
}

// The Trash answers a record's check turns after it was asked: one that
// arrives after the user chose another record waits for its own and never
// shows on the record now chosen, which keeps its recorded locations until
// its own answer comes.
TEST_F(HistoryPresenterTest, ATrashAnswerArrivingAfterAnotherChoiceShowsOnlyOnItsOwnRecord)
{
    const CleanOperationRecord inTrash = savedRecord(true);
    const CleanOperationRecord emptied = savedRecord(false);
    auto history = presenter();
    history->setShown(true);
    ASSERT_TRUE(loaded());
    ASSERT_TRUE(QTest::qWaitFor([&] { return history->trashAnswers() == history->trashChecks(); }));
    settleEvents();
    const QStringList inTrashPaths{*inTrash.items.at(0).trashPath};
    int wrong = 0;
    QObject::connect(history.get(), &HistoryPresenter::changed, history.get(), [&](const HistoryScreenState &screen) {
        if (screen.detail && screen.detail->entry.record.id == inTrash.id
            && screen.detail->existingTrashPaths != inTrashPaths)
            ++wrong;
    });

    const int asked = history->trashChecks();
    history->chooseRecord(emptied.id);
    history->chooseRecord(inTrash.id);
    EXPECT_EQ(history->trashChecks(), asked + 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return history->trashAnswers() == history->trashChecks(); }));
    settleEvents();
    EXPECT_EQ(wrong, 0) << "the emptied record's answer showed on the chosen one";
    ASSERT_TRUE(history->screen().detail);
    EXPECT_EQ(history->screen().detail->entry.record.id, inTrash.id);
    EXPECT_EQ(history->screen().detail->existingTrashPaths, inTrashPaths);

    // The waiting answer is the emptied record's when it is chosen again.
    history->chooseRecord(emptied.id);
    EXPECT_EQ(history->screen().detail->existingTrashPaths, QStringList());
}

TEST_F(HistoryPresenterTest, RecordActionsReachTheHistoryTheExportsAndTheScans)
{
    const CleanOperationRecord record = savedRecord(true);
    auto history = presenter();
    history->setShown(true);
    ASSERT_TRUE(loaded());
    const CleanHistoryEntry entry = history->screen().detail->entry;

    history->exportReport(entry.record);
    ASSERT_EQ(harness.exporter().calls.size(), 1);
    EXPECT_TRUE(harness.exporter().calls.at(0).first.contains("/work/web/node_modules"));
    history->revealInTrash(entry.record);
    ASSERT_EQ(harness.workspace().selected.size(), 1);
    EXPECT_EQ(harness.workspace().selected.at(0), QStringList{*record.items.at(0).trashPath});
    ScriptedScanEngine &engine = harness.useScriptedEngine();
    history->scanAgain(entry);
    EXPECT_EQ(engine.startCount(), 1);
    engine.latest().finish(ScanResult::empty());

    history->deleteRecord(entry);
    ASSERT_TRUE(QTest::qWaitFor([&] { return harness.store().history().entries().isEmpty(); }));
    settleEvents();
    EXPECT_EQ(history->screen().list.content, HistoryListContent::empty);
    EXPECT_FALSE(history->screen().detail.has_value());
}

TEST_F(HistoryPresenterTest, AScanRunningIsShownForScanAgain)
{
    auto history = presenter();
    EXPECT_FALSE(history->screen().scanRunning);
    harness.useScriptedEngine();
    QFuture<void> scan = harness.store().scanActions().startScan();
    settleEvents();
    EXPECT_TRUE(history->screen().scanRunning);
}

// A project record's "Scan Again" is a way to start a scan while a clean
// moves items: the clean moves nothing after it and its report lists what it
// left.
TEST(HistoryPresenterDuringAClean, ScanAgainOfARecordStopsTheRemainingMoves)
{
    CleanUnderWay clean;
    AppStore &store = clean.store();
    const std::unique_ptr<HistoryPresenter> made = makeHistoryPresenter(store.parts(), true);
    HistoryPresenter &history = *made;
    clean.start();
    CleanHistoryEntry entry;
    entry.record.source = CleanOperationRecord::Source::projectScan;
    history.scanAgain(entry);
    ASSERT_EQ(clean.scans().startCount(), 1);
    clean.finish();
    clean.expectTheRemainingMovesSkipped();
    clean.scans().latest().finish(clean.scanResult());
}

// A clean that ends while the History is shown, in the turns the application
// uses: its record is saved, the history reloads from its first page, the
// new record is chosen a turn after the page
// arrives, and the Trash answers for it later still. Every value delivered
// is what a presenter made at that moment shows, and the detail ends on the
// new record with its own Trash locations, none of the earlier record's.
TEST(HistoryPresenterDuringAClean, ARecordListedTurnByTurnShowsEachTurnAsItIs)
{
    ScreenHarness harness;
    AppStore &store = harness.store();
    const ArtefactItem web = harness.folderItem(u"web/node_modules"_s);
    const ArtefactItem api = harness.folderItem(u"api/node_modules"_s);
    harness.showScan(ScreenHarness::resultOf({web, api}));
    const auto cleanOf = [&store](const ArtefactItem &item) {
        store.selection().clearSelection();
        store.selection().toggleSelection(item);
        store.cleanRun().requestClean(CleanScope::allSelected());
        ASSERT_TRUE(waitForFuture(store.cleanRun().lastStartedClean()));
    };
    cleanOf(web);
    const std::unique_ptr<HistoryPresenter> made = makeHistoryPresenter(store.parts(), true);
    HistoryPresenter &history = *made;
    history.setShown(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return store.history().hasLoaded() && history.trashAnswers() == 1; }));
    settleEvents();
    ASSERT_TRUE(history.screen().detail);
    const QUuid first = history.screen().detail->entry.record.id;

    int deliveries = 0;
    int stale = 0;
    QObject::connect(&history, &HistoryPresenter::changed, &history, [&](const HistoryScreenState &screen) {
        ++deliveries;
        const std::unique_ptr<HistoryPresenter> freshlyMade = makeHistoryPresenter(store.parts(), true);
        const HistoryPresenter &fresh = *freshlyMade;
        EXPECT_EQ(screen, fresh.screen()) << "delivery " << deliveries;
        stale += screen == fresh.screen() ? 0 : 1;
    });
    const int answersBefore = history.trashAnswers();
    cleanOf(api);
    ASSERT_TRUE(QTest::qWaitFor([&] { return history.trashAnswers() > answersBefore; }));
    settleEvents();

    EXPECT_EQ(stale, 0);
    const HistoryScreenState &screen = history.screen();
    const std::unique_ptr<HistoryPresenter> freshlyMade = makeHistoryPresenter(store.parts(), true);
    const HistoryPresenter &fresh = *freshlyMade;
    EXPECT_EQ(screen, fresh.screen()) << "a change was never delivered";
    ASSERT_EQ(screen.list.entries.size(), 2);
    ASSERT_TRUE(screen.detail);
    const CleanOperationRecord &record = screen.detail->entry.record;
    EXPECT_NE(record.id, first);
    EXPECT_EQ(screen.list.selectedID, record.id);
    ASSERT_EQ(record.items.size(), 1);
    EXPECT_EQ(record.items.first().path, api.path);
    ASSERT_TRUE(record.items.first().trashPath);
    EXPECT_EQ(screen.detail->existingTrashPaths, QStringList{*record.items.first().trashPath});
}
