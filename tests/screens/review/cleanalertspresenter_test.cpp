/*
 * Checks the alert logic without any message box: a presenter over the store tells which alert is
 * due, describes its box and takes the answer as a button index. The store changes at once, while
 * the changed signal follows a turn later with a state from which alertToShow picks one alert or
 * none. The tests therefore read the store right after an answer but let events settle before they
 * count deliveries. The last two tests follow whole runs, one through both confirmations and two
 * exports, one beside a clean that is already running.
 */
#include "screens/review/reviewfixture.h"
#include "screens/support/cleanunderway.h"
#include "screens/support/screenharness.h"
#include "support/futurewait.h"

#include <QFileInfo>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

using namespace tarnel;
using namespace tarnel::testing;
using namespace Qt::StringLiterals;
using review::CleanAlert;

namespace {

// A harness with a simulator device and a review-first cache selected.
struct Selected {
    // One item calls for the simulator confirmation and the other for the review one, so a request
    // for everything selected needs both.
    Selected()
    {
        const ArtefactItem device = simulatorDevice(harness);
        const ArtefactItem cache = harness.folderItem(u"shop/.cache"_s, SafetyLevel::reviewFirst);
        harness.showScan(ScreenHarness::resultOf({device, cache}));
        harness.store().selection().toggleSelection(device);
        harness.store().selection().toggleSelection(cache);
    }
    ScreenHarness harness;
};

} // namespace

// What is asked, in order, and what each box says and offers.
TEST(CleanAlertsPresenter, TheStateAndTheBoxesFollowWhatIsAsked)
{
    Selected selected;
    AppStore &store = selected.harness.store();
    const auto presenter = cleanAlertsPresenterOver(store);
    QSignalSpy deliveries(presenter.get(), &CleanAlertsPresenter::changed);
    settleEvents();
    deliveries.clear();

    store.cleanRun().requestClean(CleanScope::allSelected());
    store.exportActions().setExportErrorMessage(u"<b>disk</b> full"_s);
    store.exportActions().setExportSuccess(ExportSuccess{u"Plan Exported"_s, u"/exports/plan.json"_s});
    EXPECT_EQ(deliveries.size(), 0) << "delivered a turn later";
    settleEvents();
    // Three changes in one turn make one delivery, so a listener sees the final state and none of
    // the steps between.
    EXPECT_EQ(deliveries.size(), 1);
    const review::AlertState state = presenter->state();
    EXPECT_EQ(state.pendingKind, CleanConfirmationKind::simulator);
    EXPECT_TRUE(state.hasExportError);
    EXPECT_TRUE(state.hasExportSuccess);
    // A pending confirmation outranks both export alerts. Their boxes can still be asked for
    // below, although they are not due yet.
    EXPECT_EQ(review::alertToShow(state), CleanAlert::simulator);

    const review::AlertBox simulator = presenter->box(CleanAlert::simulator);
    EXPECT_EQ(simulator.objectName, u"alert-simulator"_s);
    EXPECT_EQ(simulator.title, u"Some simulators are removed with simctl"_s);
    ASSERT_EQ(simulator.buttons.size(), 2);
    EXPECT_EQ(simulator.buttons.at(0),
              (review::AlertButton{u"Remove and Continue"_s, review::AlertButtonRole::destructive,
                                   u"alert-simulator-confirm"_s}));
    // This is an index into buttons, where 0 is the destructive one, so a stray Return picks
    // Cancel.
    EXPECT_EQ(simulator.defaultButton, 1) << "Cancel is the safe choice";
    EXPECT_EQ(presenter->box(CleanAlert::exportError).message, u"<b>disk</b> full"_s);
    const review::AlertBox success = presenter->box(CleanAlert::exportSuccess);
    EXPECT_EQ(success.title, u"Plan Exported"_s);
    EXPECT_EQ(success.message, u"Saved as plan.json."_s);
    EXPECT_EQ(success.buttons.at(0).objectName, u"alert-export-success-reveal"_s);
    EXPECT_EQ(success.buttons.at(0).role, review::AlertButtonRole::action);
}

// Each answer runs its button's action and then writes back only what its
// box was shown for; a delivery follows every answer.
TEST(CleanAlertsPresenter, EachAnswerWritesBackOnlyItsOwnState)
{
    // The button is an index into the box's buttons, and the fields after it describe the store
    // and the workspace once the answer is in. A clean, an error and a success are all set before
    // each answer, so a row that cleared a neighbour's state would show up.
    struct Case {
        const char *name;
        CleanAlert alert;
        int button;
        std::optional<CleanConfirmationKind> pendingAfter;
        bool errorAfter;
        bool successAfter;
        int revealed;
    };
    // The first row ends in the review kind and not in none, because the clean stays pending for
    // the cache once the simulator is confirmed. The export rows answer while a confirmation is
    // due and leave it as it was.
    const Case cases[] = {
        {"simulator confirmed: the review confirmation follows", CleanAlert::simulator, 0,
         CleanConfirmationKind::review, true, true, 0},
        {"simulator cancelled", CleanAlert::simulator, 1, std::nullopt, true, true, 0},
        {"export error closed", CleanAlert::exportError, 0, CleanConfirmationKind::simulator, false, true, 0},
        {"export success revealed", CleanAlert::exportSuccess, 0, CleanConfirmationKind::simulator, true, false, 1},
        {"export success closed", CleanAlert::exportSuccess, 1, CleanConfirmationKind::simulator, true, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Selected selected;
        ScreenHarness &harness = selected.harness;
        AppStore &store = harness.store();
        const auto presenter = cleanAlertsPresenterOver(store);
        store.cleanRun().requestClean(CleanScope::allSelected());
        store.exportActions().setExportErrorMessage(u"disk full"_s);
        store.exportActions().setExportSuccess(ExportSuccess{u"Plan Exported"_s, u"/exports/plan.json"_s});
        settleEvents();
        // Attached after the set-up has settled, so the one delivery counted at the end is the
        // answer's.
        QSignalSpy deliveries(presenter.get(), &CleanAlertsPresenter::changed);

        presenter->answer(c.alert, c.button);
        // Read without settling: the answer writes to the store before it returns, and only its
        // delivery waits.
        const auto &pending = store.cleanRun().pendingClean();
        EXPECT_EQ(pending ? std::optional(pending->kind) : std::nullopt, c.pendingAfter);
        EXPECT_EQ(store.exportActions().exportErrorMessage().has_value(), c.errorAfter);
        EXPECT_EQ(store.exportActions().exportSuccess().has_value(), c.successAfter);
        EXPECT_EQ(harness.workspace().selected.size(), c.revealed);
        EXPECT_TRUE(harness.trashFiles().isEmpty());
        settleEvents();
        EXPECT_EQ(deliveries.size(), 1);
    }
}

// A clean that needs both confirmations, then its report saved twice, in the
// turns the application uses: the confirmation leads to the next box a turn
// later, the clean starts a turn after the last, and each export answers in
// its own. Each delivery asks for the box of its moment, and a box reads
// what is current then, never an earlier export's.
TEST(CleanAlertsPresenter, EachTurnAsksForTheBoxOfItsMoment)
{
    Selected selected;
    ScreenHarness &harness = selected.harness;
    AppStore &store = harness.store();
    const auto presenter = cleanAlertsPresenterOver(store);
    // Holds one entry per delivery, empty where no alert is due. A repeated or missing delivery
    // shows up here, which a look at the last state would miss.
    QList<std::optional<CleanAlert>> asked;
    QObject::connect(presenter.get(), &CleanAlertsPresenter::changed, presenter.get(),
                     [&asked](const review::AlertState &state) { asked.append(review::alertToShow(state)); });
    settleEvents();
    asked.clear();

    store.cleanRun().requestClean(CleanScope::allSelected());
    settleEvents();
    presenter->answer(CleanAlert::simulator, 0);
    EXPECT_FALSE(store.cleanRun().isCleaning()) << "the review-first cache is asked about first";
    settleEvents();
    presenter->answer(CleanAlert::review, 0);
    settleEvents();
    ASSERT_TRUE(waitForFuture(store.cleanRun().lastStartedClean()));
    settleEvents();
    ASSERT_TRUE(store.cleanRun().lastCleanRecord());

    store.exportActions().exportCleanReport();
    settleEvents();
    EXPECT_EQ(presenter->box(CleanAlert::exportSuccess).message, u"Saved as tarnel-clean-report.json."_s);
    presenter->answer(CleanAlert::exportSuccess, 1);
    settleEvents();
    // The exporter fails from here on. Both outcomes run through the same presenter, so a leftover
    // of the earlier success would show in the error box.
    harness.exporter().answer = FakeExporter::Answer::fail;
    store.exportActions().exportCleanReport();
    settleEvents();
    ASSERT_TRUE(store.exportActions().exportErrorMessage());
    EXPECT_EQ(presenter->box(CleanAlert::exportError).message, *store.exportActions().exportErrorMessage());
    EXPECT_TRUE(presenter->box(CleanAlert::exportError).message.contains(u"The disk is full."_s));
    presenter->answer(CleanAlert::exportError, 0);
    settleEvents();

    // The entries follow the request, the simulator confirmed, the review confirmed, the report
    // saved, its box closed, the second save failed and its box closed. The end of the clean adds
    // no entry between the third and the fourth.
    const QList<std::optional<CleanAlert>> expected{
        CleanAlert::simulator, CleanAlert::review,      std::nullopt, CleanAlert::exportSuccess,
        std::nullopt,          CleanAlert::exportError, std::nullopt};
    EXPECT_EQ(asked, expected);
}

// A clean asked for on the Review while another moves items: the
// confirmation it needs is still asked, and confirming it starts nothing;
// the running clean ends as it would have, its report untouched.
TEST(CleanAlertsPresenter, AConfirmationAnsweredWhileACleanRunsStartsNothing)
{
    CleanUnderWay clean;
    AppStore &store = clean.store();
    const auto review = reviewPresenterOver(store);
    const auto alerts = cleanAlertsPresenterOver(store);
    std::optional<CleanAlert> asked;
    QObject::connect(alerts.get(), &CleanAlertsPresenter::changed, alerts.get(),
                     [&asked](const review::AlertState &state) { asked = review::alertToShow(state); });
    clean.start([&review] { review->moveSelectedToTrash(); });

    // This item is not part of the running clean, so the second request covers something the first
    // does not.
    review->toggle(clean.leftOut());
    review->moveSelectedToTrash();
    settleEvents();
    EXPECT_EQ(asked, CleanAlert::review) << "the review-first item asks first, clean or not";
    alerts->answer(CleanAlert::review, 0);
    settleEvents();
    EXPECT_EQ(asked, std::nullopt);
    // The confirmation is used up although it started nothing, so it cannot take effect once the
    // running clean ends.
    EXPECT_FALSE(store.cleanRun().pendingClean());
    clean.finish();
    settleEvents();

    clean.expectEveryItemMoved();
    EXPECT_TRUE(QFileInfo::exists(clean.leftOut().path));
    EXPECT_TRUE(store.selection().selectedItemIDs().contains(clean.leftOut().id));
    ASSERT_TRUE(store.cleanRun().cleanResult());
    // Three is the running clean's own count; a fourth would mean that the item confirmed
    // meanwhile had joined it.
    EXPECT_EQ(store.cleanRun().cleanResult()->artefactCount, 3);
    EXPECT_EQ(store.cleanRun().lastCleanRecord()->items.size(), 3);
    EXPECT_TRUE(store.cleanRun().cleanErrors().isEmpty());
    EXPECT_FALSE(store.cleanRun().cleanNotice());
}
