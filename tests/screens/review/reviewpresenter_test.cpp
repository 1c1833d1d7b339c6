/*
 * Drives a ReviewPresenter over a ScreenHarness's store, without a widget, and checks the
 * ReviewScreen values it delivers through its changed signal. Each test arranges the store's
 * parts, lets the event loop settle so that the pending delivery arrives, and then reads the last
 * recorded value or the store itself. Presented records the deliveries, and with each whether it
 * touched the list. shownPage and shownAfresh cut a value down to its visible page, so that a
 * delivered one can be compared with that of a presenter built at the same moment. Store changes
 * are gathered per turn, so a test must call settleEvents or refreshNow before it reads the
 * screen.
 */
#include "screens/review/reviewfixture.h"
#include "screens/support/cleanunderway.h"
#include "screens/support/screenharness.h"
#include "support/futurewait.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace tarnel;
using namespace tarnel::testing;
using namespace Qt::StringLiterals;

namespace {

// The presenter over a harness, with every delivery it made recorded.
struct Presented {
    // The presenter reads the harness's store for as long as it lives, so the harness has to be
    // declared first and outlive this object.
    explicit Presented(ScreenHarness &harness) : presenter(reviewPresenterOver(harness.store()))
    {
        // The lambda keeps `this`, so a Presented has to stay where it was built: moved elsewhere,
        // the slot would go on writing to the old object. With the presenter as both sender and
        // context, the connection ends with it.
        QObject::connect(presenter.get(), &ReviewPresenter::changed, presenter.get(),
                         [this](const ReviewScreen &screen, ChangeCoalescer::Parts parts) {
                             deliveries.append(screen);
                             // `parts` is a set of bits; only the list's bit is kept. Both lists
                             // grow in the same slot, so entry i of one belongs to entry i of the
                             // other.
                             listChanges.append((parts & ReviewPresenter::listPart) != 0);
                         });
        // The first value arrives here, so that last() has something to return as soon as the
        // constructor is done.
        settleEvents();
    }
    // Needs at least one delivery. The reference points into the list, so the next delivery or a
    // clear() ends its life; a test that goes on changing the store takes a copy or calls this
    // again.
    const ReviewScreen &last() const { return deliveries.last(); }
    void clear()
    {
        // Both lists are emptied together to keep their indices in step. last() may be called
        // again only after a further delivery.
        deliveries.clear();
        listChanges.clear();
    }

    std::unique_ptr<ReviewPresenter> presenter;
    QList<ReviewScreen> deliveries;
    QList<bool> listChanges;
};

// Adding a rule withdraws the authorisation of the result on show, whatever the rule covers. No
// test puts an item in this folder, so the items stay as they are and only the authorisation goes.
void makeStale(ScreenHarness &harness)
{
    harness.store().ignoreRules().add(IgnoreRule(IgnoreRule::Kind::folder, u"/nowhere"_s));
}

// What the screen shows of `screen`: the page of its state and nothing of
// the others, which the screen does not read.
ReviewScreen shownPage(const ReviewScreen &screen)
{
    ReviewScreen page;
    // The state itself is always part of what shows; the rest of `page` keeps its defaults unless
    // the case below fills it in.
    page.state = screen.state;
    switch (screen.state) {
    case review::ScreenState::empty:
        page.empty = screen.empty;
        break;
    case review::ScreenState::scanNeeded:
        page.scanNeeded = screen.scanNeeded;
        page.lastScan = screen.lastScan;
        break;
    case review::ScreenState::plan:
        // The plan uses most fields, so this case works the other way round: everything is copied
        // and what belongs to the other pages is blanked. A new field of the plan is then compared
        // without a change here, while one for another page must be named in its own case and
        // blanked here.
        page = screen;
        page.empty = {};
        page.scanNeeded = {};
        page.lastScan.reset();
        break;
    }
    return page;
}

// What a presenter made now over the same parts shows.
ReviewScreen shownAfresh(AppStore &store)
{
    const auto fresh = reviewPresenterOver(store);
    // refreshNow builds the value at once instead of in a later turn, so the answer describes the
    // store as it is at this call.
    fresh->refreshNow();
    return shownPage(fresh->screen());
}

} // namespace

// Each page of the screen, with what it says, from the state of the parts.
TEST(ReviewPresenter, EachStateShowsItsPageAndTexts)
{
    // emptyTitle is read only in the empty state, and the two flags only where a scan is needed;
    // the other cases just fill them with defaults.
    struct Case {
        const char *name;
        // Runs before the presenter is made, so the very first delivery already has to show the
        // arranged state.
        std::function<void(ScreenHarness &)> arrange;
        review::ScreenState state;
        QString emptyTitle;
        bool offersScanAgain;
        bool saysLastScan;
    };
    const Case cases[] = {
        {"before any scan", [](ScreenHarness &) {}, review::ScreenState::empty, u"No clean plan yet"_s, false, false},
        {"a scan that found nothing", [](ScreenHarness &h) { h.showScan(ScreenHarness::resultOf({})); },
         review::ScreenState::empty, u"Nothing needs review"_s, false, false},
        {"a result to review",
         [](ScreenHarness &h) { h.showScan(ScreenHarness::resultOf({h.folderItem(u"shop/node_modules"_s)})); },
         review::ScreenState::plan,
         {},
         false,
         false},
        {"a result without authorisation",
         [](ScreenHarness &h) {
             // The result comes first: the rule withdraws the authorisation of a result already
             // there.
             h.showScan(ScreenHarness::resultOf({h.folderItem(u"shop/node_modules"_s)}));
             makeStale(h);
         },
         review::ScreenState::scanNeeded,
         {},
         true,
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScreenHarness harness;
        c.arrange(harness);
        Presented presented(harness);
        // last() must not be called on an empty list, so the test stops here if the first value
        // never came.
        ASSERT_FALSE(presented.deliveries.isEmpty());
        const ReviewScreen &screen = presented.last();
        EXPECT_EQ(screen.state, c.state);
        if (c.state == review::ScreenState::empty) {
            EXPECT_EQ(screen.empty.title, c.emptyTitle);
            // hasScanned() alone picks the panel: false gives "No clean plan yet", true "Nothing
            // needs review". Comparing the whole panel covers its other fields too.
            EXPECT_EQ(screen.empty, review::emptyPanel(harness.store().scanSession().hasScanned()));
        }
        if (c.state == review::ScreenState::scanNeeded) {
            EXPECT_EQ(screen.scanNeeded.offersScanAgain, c.offersScanAgain);
            EXPECT_EQ(screen.lastScan.has_value(), c.saysLastScan);
            // value_or turns a missing text into an empty one, which fails the prefix check
            // instead of throwing.
            EXPECT_TRUE(screen.lastScan.value_or(QString()).startsWith(u"Last scanned "_s));
        }
        // Whoever asks the presenter gets the same value as whoever listens to it.
        EXPECT_EQ(screen, presented.presenter->screen());
    }
}

TEST(ReviewPresenter, DuringAScanSaysSoOffersNoRestartAndAsksForNone)
{
    ScreenHarness harness;
    // Review is selected so that a wrongly accepted restart shows: it would switch to the
    // Overview, as scanAgain does when no scan is running.
    harness.store().navigation().setSelectedSection(AppSection::review);
    harness.showScan(ScreenHarness::resultOf({harness.folderItem(u"shop/node_modules"_s)}));
    Presented presented(harness);
    // The scripted engine keeps the scan open until finish() is called, so "during a scan" lasts
    // for as long as the checks need.
    ScriptedScanEngine &engine = harness.useScriptedEngine();
    QFuture<void> scan = harness.store().scanActions().startScan();
    settleEvents();
    const ReviewScreen &screen = presented.last();
    EXPECT_EQ(screen.state, review::ScreenState::scanNeeded);
    EXPECT_EQ(screen.scanNeeded.message, u"Scan in progress. Cleaning will be available when it finishes."_s);
    EXPECT_FALSE(screen.scanNeeded.offersScanAgain);

    presented.presenter->scanAgain();
    // One start is the scan begun above. A restart would have made it two and cancelled the
    // running one.
    EXPECT_EQ(engine.startCount(), 1);
    EXPECT_FALSE(engine.latest().isCancelled());
    EXPECT_EQ(harness.store().navigation().selectedSection(), AppSection::review);
    engine.latest().finish(ScreenHarness::resultOf({harness.folderItem(u"shop/node_modules"_s)}));
    settleEvents();
    EXPECT_EQ(presented.last().state, review::ScreenState::plan);
}

// What the selection bar, the focus banner and the drawer show of the plan.
TEST(ReviewPresenter, ThePlanShowsTheSelectionTheFocusAndTheDrawer)
{
    ScreenHarness harness;
    // The three sizes differ, so a total tells which items were counted: web alone gives 3 MB.
    const ArtefactItem web = harness.folderItem(u"web/node_modules"_s, SafetyLevel::safe, 3'000'000);
    const ArtefactItem webDist = harness.folderItem(u"web/dist"_s, SafetyLevel::safe, 1'000'000);
    const ArtefactItem api = harness.folderItem(u"api/node_modules"_s, SafetyLevel::safe, 2'000'000);
    harness.showScan(ScreenHarness::resultOf({web, webDist, api}));
    Presented presented(harness);
    AppStore &store = harness.store();

    // A copy, since every settleEvents below may append a delivery and so invalidate a reference
    // into the list.
    ReviewScreen screen = presented.last();
    EXPECT_EQ(screen.state, review::ScreenState::plan);
    EXPECT_FALSE(screen.focusTitle.has_value());
    EXPECT_FALSE(screen.showsClearSelection);
    EXPECT_EQ(screen.selectSafeTitle, u"Select Safe"_s);
    EXPECT_TRUE(screen.selectSafeEnabled);
    EXPECT_EQ(screen.headline, review::selectionHeadline({}, CleanPlanSummary()));
    EXPECT_EQ(screen.drawer, review::reviewDrawerState(CleanPlanSummary(), false));
    EXPECT_FALSE(screen.drawer.primaryEnabled);

    // The change is made on the store, not through the presenter, which has to follow changes made
    // anywhere.
    store.selection().toggleSelection(web);
    settleEvents();
    screen = presented.last();
    EXPECT_EQ(screen.headline.text, u"1 item selected \u00B7 3 MB"_s);
    EXPECT_TRUE(screen.headline.highlighted);
    EXPECT_TRUE(screen.showsClearSelection);
    EXPECT_TRUE(screen.clearSelectionEnabled);
    EXPECT_EQ(screen.drawer.plan.selectedCount, 1);
    EXPECT_TRUE(screen.drawer.primaryEnabled);
    EXPECT_EQ(screen.drawer.planCaption, u"selected \u00B7 reclaimable"_s);

    const auto webFocus = ReviewFocus::forRepository(u"web"_s, harness.tree().path(u"web"_s), std::nullopt);
    store.navigation().setReviewFocus(webFocus);
    settleEvents();
    screen = presented.last();
    EXPECT_EQ(screen.focusTitle, webFocus.title());
    EXPECT_EQ(screen.selectSafeTitle, u"Select Visible Safe"_s);
    EXPECT_TRUE(screen.selectSafeEnabled);
    // web is selected already, so only webDist is added. api is Safe as well but lies outside the
    // focus and stays out.
    presented.presenter->selectSafe();
    settleEvents();
    EXPECT_EQ(store.selection().selectedItemIDs(), (QSet<QUuid>{web.id, webDist.id}));
    EXPECT_FALSE(presented.last().selectSafeEnabled) << "everything the focus shows is selected";

    // No item lies in this repository, so the plan page stays but its list is empty;
    // focusHidesEverything tells this from a plan without items.
    store.navigation().setReviewFocus(ReviewFocus::forRepository(u"gone"_s, u"/gone"_s, std::nullopt));
    settleEvents();
    EXPECT_TRUE(presented.last().focusHidesEverything);
    EXPECT_TRUE(presented.last().entries.isEmpty());
    presented.presenter->clearFocus();
    settleEvents();
    EXPECT_FALSE(presented.last().focusHidesEverything);
    EXPECT_FALSE(presented.last().focusTitle.has_value());
    // Without a focus the entries are again those of the whole result, built by the same function
    // with no filter.
    EXPECT_EQ(presented.last().entries, review::planEntries(store.scanSession().result().artefacts, std::nullopt));
}

TEST(ReviewPresenter, WhileCleaningNothingCanBeChangedOrAskedFor)
{
    ScreenHarness harness;
    const ArtefactItem web = harness.folderItem(u"web/node_modules"_s);
    // api is left unselected, so Select Safe would have something to add; only the clean can be
    // what disables it.
    const ArtefactItem api = harness.folderItem(u"api/node_modules"_s);
    harness.showScan(ScreenHarness::resultOf({web, api}));
    harness.store().selection().toggleSelection(web);
    Presented presented(harness);
    const QFuture<void> clean = harness.store().cleanRun().performClean(CleanScope::allSelected(), {web.id});
    ASSERT_TRUE(harness.store().cleanRun().isCleaning());
    // isCleaning is true as soon as performClean returns. Letting the loop run instead could
    // finish the clean before the screen is read.
    presented.presenter->refreshNow();
    const ReviewScreen &screen = presented.last();
    EXPECT_TRUE(screen.drawer.isCleaning);
    EXPECT_FALSE(screen.clearSelectionEnabled);
    EXPECT_FALSE(screen.selectSafeEnabled);
    // The clean works on the harness's store, so it has to end before the harness goes out of
    // scope.
    EXPECT_TRUE(waitForFuture(clean));
}

// However many changes arrive in one turn, one value follows; only a new
// result, authorisation or focus resets the list, and the rows of a list
// on screen follow a selection change at once.
TEST(ReviewPresenter, ChangesInOneTurnDeliverOnceAndOnlyTheListsOwnChangesResetIt)
{
    ScreenHarness harness;
    QList<ArtefactItem> items;
    for (int i = 0; i < 4; ++i)
        items.append(harness.folderItem(u"p%1/node_modules"_s.arg(i)));
    harness.showScan(ScreenHarness::resultOf(items));
    Presented presented(harness);
    QSignalSpy rows(presented.presenter.get(), &ReviewPresenter::rowsSelectionChanged);
    AppStore &store = harness.store();
    // Drops the first value, so that the counts below start from zero.
    presented.clear();

    // Four toggles, a clear and a Select Safe make six changes in one turn; none may be delivered
    // before the loop runs.
    for (const ArtefactItem &item : items)
        store.selection().toggleSelection(item);
    store.selection().clearSelection();
    store.selection().selectSafe();
    EXPECT_EQ(rows.size(), 0);
    EXPECT_TRUE(presented.deliveries.isEmpty());
    settleEvents();
    EXPECT_EQ(presented.deliveries.size(), 1);
    ASSERT_EQ(rows.size(), 1) << "the rows follow with the delivery, once";
    const QList<QUuid> changedRows = rows.first().at(0).value<QList<QUuid>>();
    const QSet<QUuid> allItems{items[0].id, items[1].id, items[2].id, items[3].id};
    // The net effect counts: nothing was selected before the turn and all four are after it, so
    // all four rows changed. The set leaves their order open.
    EXPECT_EQ(QSet<QUuid>(changedRows.cbegin(), changedRows.cend()), allItems);
    EXPECT_EQ(presented.listChanges, QList<bool>{false});

    // A list about to be reset takes the whole selection then.
    rows.clear();
    presented.clear();
    store.navigation().setReviewFocus(ReviewFocus::forRepository(u"p0"_s, harness.tree().path(u"p0"_s), std::nullopt));
    // items[1] was selected, so this takes it out. The focus change in the same turn resets the
    // list, and selectedIDs below shows that the toggle was still taken in without a row signal.
    store.selection().toggleSelection(items[1]);
    settleEvents();
    EXPECT_EQ(rows.size(), 0);
    EXPECT_EQ(presented.listChanges, QList<bool>{true});
    EXPECT_FALSE(presented.presenter->selectedIDs().contains(items[1].id));

    // A list that went stale while another page showed is reset when the
    // plan shows again.
    presented.clear();
    makeStale(harness);
    settleEvents();
    ASSERT_EQ(presented.last().state, review::ScreenState::scanNeeded);
    harness.showScan(ScreenHarness::resultOf(items));
    settleEvents();
    ASSERT_EQ(presented.last().state, review::ScreenState::plan);
    // Only the last delivery is looked at, as the way back to the plan may take more than one.
    EXPECT_TRUE(presented.listChanges.last());
}

TEST(ReviewPresenter, EachIntentAsksItsPartForItsChange)
{
    struct Case {
        const char *name;
        // The intent sees the presenter alone while `happened` looks at the store and the engine,
        // so an effect found there must have come through the presenter.
        std::function<void(ReviewPresenter &)> intent;
        std::function<bool(ScreenHarness &, const ScriptedScanEngine &)> happened;
    };
    const Case cases[] = {
        {"Go to Overview", [](ReviewPresenter &p) { p.showOverview(); },
         [](ScreenHarness &h, const ScriptedScanEngine &) {
             return h.store().navigation().selectedSection() == AppSection::overview;
         }},
        {"Scan Settings", [](ReviewPresenter &p) { p.showScanSettings(); },
         [](ScreenHarness &h, const ScriptedScanEngine &) {
             return h.store().navigation().selectedSection() == AppSection::settings;
         }},
        {"Scan Again", [](ReviewPresenter &p) { p.scanAgain(); },
         [](ScreenHarness &h, const ScriptedScanEngine &engine) {
             // With no scan running, the request is granted: one start and a switch to the
             // Overview.
             return engine.startCount() == 1 && h.store().navigation().selectedSection() == AppSection::overview;
         }},
        {"Clear Filter", [](ReviewPresenter &p) { p.clearFocus(); },
         [](ScreenHarness &h, const ScriptedScanEngine &) {
             return !h.store().navigation().reviewFocus().has_value();
         }},
        {"Clear", [](ReviewPresenter &p) { p.clearSelection(); },
         [](ScreenHarness &h, const ScriptedScanEngine &) {
             return h.store().selection().selectedItemIDs().isEmpty();
         }},
        {"a row toggled", [](ReviewPresenter &p) { p.toggle(p.screen().artefacts.at(1)); },
         [](ScreenHarness &h, const ScriptedScanEngine &) {
             // cache is selected beforehand and at(1) is web, so the toggle makes two. Toggling
             // cache would have left none.
             return h.store().selection().selectedItemIDs().size() == 2;
         }},
        {"Move to Trash", [](ReviewPresenter &p) { p.moveSelectedToTrash(); },
         [](ScreenHarness &h, const ScriptedScanEngine &) {
             // The intent only leaves a clean pending, with its kind and scope, for a confirmation
             // to take up.
             const auto &pending = h.store().cleanRun().pendingClean();
             return pending && pending->kind == CleanConfirmationKind::review
                    && pending->scope == CleanScope::allSelected();
         }},
        {"Export Plan", [](ReviewPresenter &p) { p.exportPlan(); },
         [](ScreenHarness &h, const ScriptedScanEngine &engine) {
             return engine.startCount() == 0 && h.exporter().calls.size() == 1
                    && h.exporter().calls.first().second == u"tarnel-clean-plan.json"_s;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScreenHarness harness;
        // Not Safe by default, but selected by hand below, so that Clear and Move to Trash have
        // something to work on.
        const ArtefactItem cache = harness.folderItem(u"web/.cache"_s, SafetyLevel::reviewFirst);
        const ArtefactItem web = harness.folderItem(u"web/node_modules"_s);
        harness.showScan(ScreenHarness::resultOf({cache, web}));
        // Put in after the result is shown and before the intent, so that startCount counts only
        // scans the intent starts.
        const ScriptedScanEngine &engine = harness.useScriptedEngine();
        harness.store().navigation().setSelectedSection(AppSection::review);
        harness.store().navigation().setReviewFocus(
            ReviewFocus::forRepository(u"web"_s, harness.tree().path(u"web"_s), std::nullopt));
        harness.store().selection().toggleSelection(cache);
        const std::unique_ptr<ReviewPresenter> presenter = reviewPresenterOver(harness.store());
        // Brings screen() up to date at once, as the row toggle takes its item from there.
        presenter->refreshNow();
        c.intent(*presenter);
        EXPECT_TRUE(c.happened(harness, engine));
    }
}

// "Last scanned …" is said again as the clock moves, while it shows only.
TEST(ReviewPresenter, TheClockMovesTheLastScanTextOnlyWhileItShows)
{
    ScreenHarness harness;
    harness.showScan(ScreenHarness::resultOf({harness.folderItem(u"shop/node_modules"_s)}));
    Presented presented(harness);
    presented.clear();
    // The signal is sent by hand in place of a minute's wait.
    Q_EMIT harness.store().clock().minutePassed();
    settleEvents();
    EXPECT_TRUE(presented.deliveries.isEmpty()) << "the plan shows no date";

    makeStale(harness);
    settleEvents();
    const std::optional<QString> before = presented.last().lastScan;
    // Takes seconds: 5 * 60 = 300 reads as "5 minutes ago". The text follows only when
    // minutePassed is sent.
    harness.advanceClock(5 * 60);
    Q_EMIT harness.store().clock().minutePassed();
    settleEvents();
    EXPECT_EQ(presented.last().lastScan, u"Last scanned 5 minutes ago"_s) << qPrintable(before.value_or(u"-"_s));
}

// A clean asked for on the screen, delivered in the turns the application
// uses: the clean starts a turn after the request; its moves, its record,
// the history, the result and the selection each change on turns of their
// own. Every value delivered on the way is what a presenter made at that
// moment shows, so no line outlives the turn it belonged to; a second request
// while the clean runs changes nothing.
TEST(ReviewPresenter, ACleanDeliveredTurnByTurnShowsEachTurnAsItIs)
{
    // Brings a result of four items with three selected; leftOut() is the fourth, which must still
    // be there at the end.
    CleanUnderWay clean;
    AppStore &store = clean.store();
    Presented presented(clean.harness());
    int stale = 0;
    QList<bool> cleaningShown;
    // Connected after the recorder in Presented, and Qt calls slots in the order of connection, so
    // the value is already in `deliveries` when this runs.
    QObject::connect(presented.presenter.get(), &ReviewPresenter::changed, presented.presenter.get(),
                     [&](const ReviewScreen &screen) {
                         // Built inside the slot, at the moment of the delivery; a turn later the
                         // store may have moved on and the comparison would mean nothing.
                         const ReviewScreen expected = shownAfresh(store);
                         const ReviewScreen shown = shownPage(screen);
                         EXPECT_EQ(shown, expected) << "delivery " << presented.deliveries.size();
                         stale += shown == expected ? 0 : 1;
                         // The drawer shows on the plan page only, so isCleaning on another page
                         // says nothing.
                         if (screen.state == review::ScreenState::plan)
                             cleaningShown.append(screen.drawer.isCleaning);
                     });
    clean.start([&presented] { presented.presenter->moveSelectedToTrash(); });
    settleEvents();
    const ReviewScreen &during = presented.last();
    ASSERT_EQ(during.state, review::ScreenState::plan);
    EXPECT_TRUE(during.drawer.isCleaning);
    EXPECT_FALSE(during.clearSelectionEnabled);
    EXPECT_FALSE(during.selectSafeEnabled);
    EXPECT_EQ(during.artefacts.size(), 4);

    // Asked for in the middle of the clean. Were it granted, the same items would be moved twice
    // and counted as failed below.
    presented.presenter->moveSelectedToTrash();
    clean.finish();
    settleEvents();
    clean.expectEveryItemMoved();
    ASSERT_TRUE(store.cleanRun().cleanResult());
    EXPECT_EQ(store.cleanRun().cleanResult()->artefactCount, 3);
    EXPECT_EQ(store.cleanRun().cleanResult()->failedCount, 0) << "a second clean ran over the first";
    EXPECT_TRUE(store.cleanRun().cleanErrors().isEmpty());

    const ReviewScreen &after = presented.last();
    ASSERT_EQ(after.state, review::ScreenState::plan);
    EXPECT_FALSE(after.drawer.isCleaning);
    ASSERT_EQ(after.artefacts.size(), 1);
    EXPECT_EQ(after.artefacts.first().id, clean.leftOut().id);
    EXPECT_FALSE(after.showsClearSelection);
    // Two separate flags: whether Clear shows follows the selection, which is empty now, and
    // whether it is enabled follows the clean, which is over.
    EXPECT_TRUE(after.clearSelectionEnabled);
    EXPECT_EQ(stale, 0);
    // The slot compares only when something is delivered. This last look finds a change that led
    // to no delivery at all.
    EXPECT_EQ(shownPage(presented.last()), shownAfresh(store)) << "a change was never delivered";
    ASSERT_FALSE(cleaningShown.isEmpty());
    EXPECT_FALSE(cleaningShown.last());
}
