/*
 * Drives the presenter of the clean report over a harness and reads back its screen value and its
 * change signal. CleanRun is the shared source: tests either put a result and errors into it by
 * hand or run real cleans on harness folders, and the presenter turns what it finds there into a
 * screen. A change in CleanRun reaches the screen through a delivery, forced by refreshNow or
 * brought by turns of the event loop, so a test has to do one or the other before it reads.
 */
#include "screens/review/reviewfixture.h"
#include "screens/support/screenharness.h"
#include "support/futurewait.h"

#include <QDir>

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace tarnel;
using namespace tarnel::testing;
using namespace Qt::StringLiterals;

namespace {

// The numbers agree with one another: 3'000'000 and 500'000 bytes make the 3'500'000 moved, and 2
// and 1 artefacts make the 3 counted. Keep them in step when changing a row, as the tests read
// both the totals and the rows.
CleanResult movedWithAFailure()
{
    CleanResult result;
    result.movedBytes = 3'500'000;
    result.artefactCount = 3;
    result.failedCount = 1;
    result.projectBreakdown = {{QUuid::createUuid(), u"shop"_s, 3'000'000, 2},
                               {QUuid::createUuid(), u"Unknown project"_s, 500'000, 1}};
    result.failures = {{u"shop"_s, u"/home/you/shop/node_modules"_s, u"node_modules"_s, u"Busy"_s}};
    return result;
}

} // namespace

TEST(CleaningResultPresenter, TheReportShowsTheResultAndTheErrorsLive)
{
    ScreenHarness harness;
    CleanRun &run = harness.store().cleanRun();
    const CleanResult result = movedWithAFailure();
    run.setCleanResult(result);
    // The first text is what the listed failure yields from its name and reason, so it appears as
    // a failure row; only the second is left for the other errors.
    run.setCleanErrors({u"node_modules \u2014 Busy"_s, u"The report could not be saved."_s});
    const std::unique_ptr<CleaningResultPresenter> made = makeCleaningResultPresenter(harness.store().parts());
    CleaningResultPresenter &presenter = *made;
    // The first fill happens before the spy below exists, so the spy counts just the delivery
    // caused by the change of errors.
    presenter.refreshNow();

    const CleaningResultScreen &screen = presenter.screen();
    EXPECT_TRUE(screen.showsWarning);
    EXPECT_EQ(screen.title, result.summary());
    EXPECT_EQ(screen.moved, u"3 artefacts across 2 projects moved to Trash."_s);
    EXPECT_FALSE(screen.simulators.has_value());
    ASSERT_EQ(screen.projects.size(), 2);
    EXPECT_EQ(screen.projects.first(), (CleaningResultScreen::ProjectRow{u"shop"_s, u"2 artefacts"_s, u"3 MB"_s}));
    ASSERT_EQ(screen.notes.size(), 1);
    EXPECT_EQ(screen.notes.first().note, review::ResultNote::movedToTrash);
    EXPECT_TRUE(screen.revealEnabled);
    EXPECT_TRUE(screen.showsErrors);
    EXPECT_EQ(screen.failures,
              (QList<CleaningResultScreen::FailureRow>{{u"shop \u2014 Busy"_s, u"/home/you/shop/node_modules"_s}}));
    EXPECT_EQ(screen.otherErrors, QStringList{u"The report could not be saved."_s});
    // The result was set by hand and no clean ran, so there is no record to save.
    EXPECT_FALSE(screen.saveEnabled) << "no record yet";

    // Errors change on their own: only they are delivered.
    QSignalSpy changes(&presenter, &CleaningResultPresenter::changed);
    run.setCleanErrors({});
    presenter.refreshNow();
    ASSERT_EQ(changes.size(), 1);
    // The signal's second argument carries the changed parts. Comparing for equality, not testing
    // a bit, makes an extra result flag fail.
    EXPECT_EQ(changes.first().at(1).value<ChangeCoalescer::Parts>(),
              ChangeCoalescer::Parts(CleaningResultPresenter::errorsChange));
    // The result still lists its failure, yet emptying the errors takes the failure rows away as
    // well.
    EXPECT_FALSE(presenter.screen().showsErrors);
    EXPECT_TRUE(presenter.screen().failures.isEmpty());
}

// Done takes the result and then its errors away; the report stays as it
// was while the screen leaves.
TEST(CleaningResultPresenter, DoneClearsTheResultThenTheErrorsAndTheReportStays)
{
    ScreenHarness harness;
    CleanRun &run = harness.store().cleanRun();
    run.setCleanResult(movedWithAFailure());
    run.setCleanErrors({u"node_modules \u2014 Busy"_s});
    const std::unique_ptr<CleaningResultPresenter> made = makeCleaningResultPresenter(harness.store().parts());
    CleaningResultPresenter &presenter = *made;
    presenter.refreshNow();
    // Copied before done() runs, so the later comparison is with the text as it was and not with
    // whatever the screen holds by then.
    const QString title = presenter.screen().title;

    QStringList order;
    // Everything runs in one thread, so both slots are called during the emission and the list
    // holds the order in which done() changes the two.
    QObject::connect(&run, &CleanRun::cleanResultChanged, &presenter, [&] { order.append(u"result"_s); });
    QObject::connect(&run, &CleanRun::cleanErrorsChanged, &presenter, [&] { order.append(u"errors"_s); });
    presenter.done();
    EXPECT_EQ(order, (QStringList{u"result"_s, u"errors"_s}));
    presenter.refreshNow();
    EXPECT_EQ(presenter.screen().title, title);
    EXPECT_FALSE(presenter.screen().showsErrors);
}

// Reveal shows the Trash folder when nothing moved; Save Report saves
// nothing without a record.
TEST(CleaningResultPresenter, RevealAndSaveAskTheExportActions)
{
    ScreenHarness harness;
    // The harness's workspace supplies the Trash path and collects what it is asked to open, so
    // the check below compares paths and needs no file manager.
    harness.workspace().trash = u"/home/you/.local/share/Trash/files"_s;
    const std::unique_ptr<CleaningResultPresenter> made = makeCleaningResultPresenter(harness.store().parts());
    CleaningResultPresenter &presenter = *made;
    presenter.revealInTrash();
    EXPECT_EQ(harness.workspace().opened, QStringList{u"/home/you/.local/share/Trash/files"_s});
    presenter.saveReport();
    // An empty call list means the request stops in front of the exporter; it isn't the exporter
    // that turns it down.
    EXPECT_TRUE(harness.exporter().calls.isEmpty());
}

// Two cleans, each with an item that has gone since the scan, delivered in
// the turns the application uses: a clean's errors come with its record,
// turns before its result. Whenever a result is there the screen is what a
// presenter made then shows; while none is, no error is read against the
// report still on screen; and the second report keeps no line of the first.
TEST(CleaningResultPresenter, ASecondCleanDeliveredTurnByTurnKeepsNoLineOfTheFirst)
{
    ScreenHarness harness;
    AppStore &store = harness.store();
    CleanRun &run = store.cleanRun();
    const ArtefactItem shop = harness.folderItem(u"shop/node_modules"_s, SafetyLevel::safe, 3000);
    const ArtefactItem blog = harness.folderItem(u"blog/node_modules"_s);
    const ArtefactItem api = harness.folderItem(u"api/node_modules"_s, SafetyLevel::safe, 500);
    const ArtefactItem docs = harness.folderItem(u"docs/node_modules"_s);
    harness.showScan(ScreenHarness::resultOf({shop, blog, api, docs}));
    // The folders go only after the scan result has been shown. The two items can therefore still
    // be selected, and it is the clean that finds them missing.
    ASSERT_TRUE(QDir(blog.path).removeRecursively());
    ASSERT_TRUE(QDir(docs.path).removeRecursively());
    // Toggling flips an item's state, so the selection is emptied first: each toggle then adds,
    // and an item left selected by the first clean can't slip into the second. A fatal assertion
    // in here leaves only the lambda, which is why the result is asserted again after each call.
    const auto clean = [&](const ArtefactItem &moves, const ArtefactItem &fails) {
        store.selection().clearSelection();
        store.selection().toggleSelection(moves);
        store.selection().toggleSelection(fails);
        run.requestClean(CleanScope::allSelected());
        ASSERT_TRUE(waitForFuture(run.lastStartedClean()));
        settleEvents();
    };

    clean(shop, blog);
    ASSERT_TRUE(run.cleanResult());
    // The window makes the screen when a result is there.
    const auto presenter = cleaningResultPresenterOver(store);
    // The expectations in the slot report single deliveries; the second counter gathers the bad
    // ones for a check at the end.
    int deliveries = 0;
    int mixed = 0;
    QObject::connect(
        presenter.get(), &CleaningResultPresenter::changed, presenter.get(), [&](const CleaningResultScreen &screen) {
            ++deliveries;
            // A presenter made inside the slot reads CleanRun as it is at that moment, so a
            // difference is something the live one has not taken up. Without a result there is
            // nothing to compare with: the old report is still on screen, and errors of the next
            // clean would be matched against the wrong failures.
            if (run.cleanResult()) {
                const auto fresh = cleaningResultPresenterOver(store);
                fresh->refreshNow();
                EXPECT_EQ(screen, fresh->screen()) << "delivery " << deliveries;
                mixed += screen == fresh->screen() ? 0 : 1;
                return;
            }
            // The rows are looked at as well as the flag, since lines could linger behind a flag
            // that is already off.
            const bool errorsShown = screen.showsErrors || !screen.failures.isEmpty() || !screen.otherErrors.isEmpty();
            EXPECT_FALSE(errorsShown) << "delivery " << deliveries << " read errors without their report";
            mixed += errorsShown ? 1 : 0;
        });
    settleEvents();
    ASSERT_EQ(presenter->screen().failures.size(), 1);
    EXPECT_EQ(presenter->screen().failures.first().path, blog.path);

    // Done's changes are delivered before the next clean is requested, so they can't merge with
    // its turns.
    presenter->done();
    settleEvents();
    clean(api, docs);
    ASSERT_TRUE(run.cleanResult());
    // Without this lower bound, zero mixed deliveries would also be the outcome of no delivery at
    // all.
    EXPECT_GE(deliveries, 3) << "the second clean's turns were delivered";
    EXPECT_EQ(mixed, 0);
    const CleaningResultScreen &second = presenter->screen();
    // The slot checks only when something is delivered; this comparison catches a change that
    // brought no delivery.
    const auto fresh = cleaningResultPresenterOver(store);
    fresh->refreshNow();
    EXPECT_EQ(second, fresh->screen()) << "a change was never delivered";
    EXPECT_EQ(second.title, run.cleanResult()->summary());
    ASSERT_EQ(second.projects.size(), 1);
    EXPECT_EQ(second.projects.first().name, u"api"_s);
    ASSERT_EQ(second.failures.size(), 1);
    EXPECT_EQ(second.failures.first().path, docs.path);
    EXPECT_TRUE(second.otherErrors.isEmpty());
    // A clean has really run this time, so there is a record to save.
    EXPECT_TRUE(second.saveEnabled);
}
