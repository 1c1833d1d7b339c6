/*
 * Tests the presenter of an opened group together with the item detail presenter it is built on. A
 * test changes the store's selection, navigation, scan session, ignore rules or clock, or asks the
 * presenter to do so, and then reads the screen value, the card model and the parts named in the
 * change signal. Two paths run side by side: a toggle reaches its card at once, while the screen
 * value waits for one gathered delivery. That delivery comes from settled() or from the event
 * loop, and open() has to come before either.
 */
#include "screens/review/groupdetailpresenter.h"
#include "screens/review/itemdetailpresenter.h"

#include "app/appstore.h"
#include "config/ignorerulestore.h"
#include "screens/support/screenharness.h"
#include "support/futurewait.h"
#include "support/sessionstatefortests.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <memory>

using namespace tarnel;
using namespace tarnel::testing;

namespace {

// The group screen's presenters over a harness's parts, without a widget.
struct GroupPresenters {
    GroupPresenters() = default;
    // Hands the harness a Trash operation of the test's own, so the test decides path by path
    // whether a move succeeds.
    explicit GroupPresenters(platform::TrashOperation trash) : harness(true, {}, std::move(trash)) {}

    // The order of these members matters, as they are destroyed in reverse: the presenter goes
    // first, then the detail presenter it was given by reference, then the harness whose store
    // both read.
    ScreenHarness harness;
    std::unique_ptr<ItemDetailPresenter> detail;
    std::unique_ptr<GroupDetailPresenter> presenter;

    AppStore &store() { return harness.store(); }

    ArtefactItem item(const QString &relative, SafetyLevel level, qint64 bytes)
    {
        return harness.folderItem(relative, level, bytes);
    }

    // Made anew on each call, so comparing a pending scope with it relies on equal values and not
    // on the same object.
    OpenedGroup shop()
    {
        return OpenedGroup::project(QStringLiteral("shop"), harness.tree().path(QStringLiteral("shop")));
    }

    // Opening again replaces both presenters, so references to an earlier presenter or its screen
    // end here. The group is also entered in the navigation, which is where Escape later closes
    // it.
    GroupDetailPresenter &open(const OpenedGroup &group)
    {
        AppStore &parts = store();
        parts.navigation().setOpenedGroup(group);
        // The old presenter refers to the old detail presenter, so it has to go before the next
        // line replaces that one.
        presenter.reset();
        detail = makeItemDetailPresenter(parts.parts());
        presenter = makeGroupDetailPresenter(parts.parts(), group, *detail);
        return *presenter;
    }

    // Forces out what is waiting without running the event loop. The returned reference stays good
    // across later deliveries, which is why tests take the screen once and read it again after
    // each step.
    const GroupDetailScreen &settled()
    {
        presenter->deliverNow();
        return presenter->screen();
    }

    // The ids keep the order of the cards, so comparing lists checks the sorting as well as the
    // contents.
    QList<QUuid> cardIDs()
    {
        QList<QUuid> ids;
        for (const ArtefactCardState &card : presenter->cardModel().cards())
            ids.append(card.item().id);
        return ids;
    }

    // A scan of the shop's node_modules, the shop last changed `days` days
    // before the store's clock.
    void showShopModifiedDaysAgo(int days)
    {
        ArtefactItem modules = item(QStringLiteral("shop/node_modules"), SafetyLevel::safe, 3000);
        // A fatal assertion returns only from this helper; callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE so that the test stops too.
        ASSERT_TRUE(modules.project);
        // The project is changed in a copy and put back, so the artefact and the scan's project
        // list below carry the same date.
        ProjectContext project = *modules.project;
        project.lastModified = store().clock().now().addDays(-days);
        modules.project = project;
        harness.showScan(ScanResult::build({modules}, {modules.project}, 1, 0));
    }
};

// The text of the screen's "Modified …" chip; empty without one.
QString modifiedChip(const GroupDetailScreen &screen)
{
    for (const HeaderChip &chip : screen.chips) {
        if (chip.kind == HeaderChip::Kind::modified)
            return chip.text;
    }
    return {};
}

} // namespace

TEST(GroupDetailPresenter, HeaderCardsAndBarOfAProjectGroupFollowFilterAndSelection)
{
    GroupPresenters group;
    const ArtefactItem modules = group.item(QStringLiteral("shop/node_modules"), SafetyLevel::safe, 3000);
    const ArtefactItem out = group.item(QStringLiteral("shop/out"), SafetyLevel::reviewFirst, 2000);
    const ArtefactItem vendor = group.item(QStringLiteral("shop/vendor"), SafetyLevel::protected_, 1000);
    // Lies outside the shop, so the group counts 3 artefacts of the 4 scanned and shows no card
    // for this one.
    const ArtefactItem other = group.item(QStringLiteral("web/node_modules"), SafetyLevel::safe, 500);
    group.harness.showScan(ScreenHarness::resultOf({modules, out, vendor, other}));
    GroupDetailPresenter &presenter = group.open(group.shop());

    const GroupDetailScreen &screen = presenter.screen();
    EXPECT_EQ(screen.badge, SafetyLevel::safe);
    // Only the end is compared; the size in front of it is left open.
    EXPECT_TRUE(screen.subtitle.endsWith(QStringLiteral("reclaimable across 3 artefacts")))
        << qPrintable(screen.subtitle);
    ASSERT_FALSE(screen.chips.isEmpty());
    EXPECT_EQ(screen.chips.first().kind, HeaderChip::Kind::safety);
    EXPECT_FALSE(screen.scanNeeded.has_value());
    EXPECT_FALSE(screen.detail.has_value());
    // Largest first; the protected card is locked, the others are not.
    EXPECT_EQ(group.cardIDs(), (QList<QUuid>{modules.id, out.id, vendor.id}));
    EXPECT_EQ(presenter.cardModel().card(2).lock, CardLock::protectedItem);
    EXPECT_EQ(presenter.cardModel().card(0).lock, CardLock::none);
    EXPECT_TRUE(presenter.cardModel().card(0).canIgnoreProject);
    ASSERT_TRUE(screen.selectionBar.has_value());
    EXPECT_EQ(screen.selectionBar->headline, QStringLiteral("Nothing selected in this project yet"));
    EXPECT_FALSE(screen.selectionBar->moveEnabled);

    // "Select Safe" selects the group's safe artefacts, then reads "Clear".
    presenter.selectOrClear();
    group.settled();
    EXPECT_EQ(group.store().selection().selectedItemIDs(), QSet<QUuid>{modules.id});
    EXPECT_EQ(screen.selectionBar->headline, QStringLiteral("1 item selected in this project"));
    EXPECT_EQ(screen.selectionBar->selectButtonTitle, QStringLiteral("Clear"));
    EXPECT_TRUE(screen.selectionBar->moveEnabled);
    // With a review artefact in the plan the move waits for a confirmation.
    presenter.toggle(out);
    presenter.moveSelected();
    ASSERT_TRUE(group.store().cleanRun().pendingClean().has_value());
    // The request names the group and not the two items, so what gets cleaned is worked out from
    // the selection within that group.
    EXPECT_EQ(group.store().cleanRun().pendingClean()->scope, CleanScope::groupSelection(group.shop()));
    // Stands for closing the confirmation; otherwise the request would stay pending through the
    // steps that follow.
    group.store().cleanRun().setPendingClean(std::nullopt);
    // With something selected the same call now clears, and it takes the review artefact along
    // with the safe one.
    presenter.selectOrClear();
    group.settled();
    EXPECT_TRUE(group.store().selection().selectedItemIDs().isEmpty());

    // A filter narrows the cards; one that keeps nothing shows none.
    presenter.selectFilter(ProjectFilter::review);
    group.settled();
    EXPECT_EQ(screen.filter, ProjectFilter::review);
    EXPECT_EQ(group.cardIDs(), QList<QUuid>{out.id});
    // No artefact here matches this filter, so the cards are switched off altogether while the bar
    // remains.
    presenter.selectFilter(ProjectFilter::recentlyActive);
    group.settled();
    EXPECT_FALSE(screen.showsCards);
    EXPECT_TRUE(screen.selectionBar.has_value()) << "the bar stays with the header";
}

// A clean that left an item in place because its disk has no Trash: the bar
// no longer promises a move to Trash for it while it stays selected.
TEST(GroupDetailPresenter, AfterADiskWithoutATrashTheBarSaysItsItemsStay)
{
    QString refusedPath;
    // The path is captured by reference because the harness needs the operation at construction,
    // while the folder's path is known only after the harness has made it. It is filled in before
    // the clean starts.
    GroupPresenters group([&refusedPath](const platform::TrashRequest &request) -> platform::TrashResult {
        // EXDEV is the system's error for a rename across file systems; trashError turns it into
        // the failure the bar later describes as a disk without a Trash.
        if (request.path == refusedPath)
            return Failure<platform::TrashError>{platform::trashError(EXDEV)};
        // Counts as a success that names no place in the Trash. The operation itself touches no
        // file.
        return std::optional<QString>();
    });
    const ArtefactItem modules = group.item(QStringLiteral("shop/node_modules"), SafetyLevel::safe, 3000);
    const ArtefactItem dist = group.item(QStringLiteral("shop/dist"), SafetyLevel::safe, 2000);
    const ArtefactItem build = group.item(QStringLiteral("shop/build"), SafetyLevel::safe, 1000);
    refusedPath = modules.path;
    group.harness.showScan(ScreenHarness::resultOf({modules, dist, build}));
    GroupDetailPresenter &presenter = group.open(group.shop());
    const GroupDetailScreen &screen = presenter.screen();
    const QString moves = QStringLiteral("Moves to Trash \u2014 you can restore from Trash.");

    group.store().selection().toggleSelection(modules);
    group.store().selection().toggleSelection(dist);
    group.settled();
    ASSERT_TRUE(screen.selectionBar.has_value());
    EXPECT_EQ(screen.selectionBar->caption, moves);
    // Both selected artefacts are safe, so the clean starts without a confirmation, unlike a
    // selection that holds a review artefact.
    presenter.moveSelected();
    // The clean runs on its own time. Waiting for a record and for the running state to end makes
    // sure the outcome is in the store before the bar is read.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return group.store().cleanRun().lastCleanRecord() && !group.store().cleanRun().isCleaning(); }, 10'000));
    group.settled();
    // dist moved; node_modules stayed, still selected.
    EXPECT_EQ(group.store().selection().selectedItemIDs(), QSet<QUuid>{modules.id});
    ASSERT_TRUE(screen.selectionBar.has_value());
    EXPECT_EQ(screen.selectionBar->caption,
              QStringLiteral("This item is on a disk without a Trash: it will stay where it is."));

    // With one refused item selected, the whole caption spoke of staying. Adding one that can move
    // brings the promise back, and the refused one is counted in a sentence after it.
    group.store().selection().toggleSelection(build);
    group.settled();
    EXPECT_EQ(screen.selectionBar->caption,
              moves + QStringLiteral(" 1 item on a disk without a Trash will stay where it is."));
}

TEST(GroupDetailPresenter, ABurstOfChangesIsOneDeliveryAndAToggleReachesOnlyItsCard)
{
    GroupPresenters group;
    QList<ArtefactItem> items;
    // The sizes fall from 4000 to 3997, so largest-first order equals the list's order and row 2
    // is the card of items[2].
    for (int i = 0; i < 4; ++i)
        items.append(group.item(QStringLiteral("shop/m%1/node_modules").arg(i), SafetyLevel::safe, 4000 - i));
    group.harness.showScan(ScreenHarness::resultOf(items));
    GroupDetailPresenter &presenter = group.open(group.shop());
    // The spies start after the group is open, so its first fill isn't counted.
    QSignalSpy changed(&presenter, &GroupDetailPresenter::changed);
    QSignalSpy rows(&presenter.cardModel(), &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&presenter.cardModel(), &QAbstractItemModel::modelReset);

    // The card changes at once, before the delivery, and alone.
    group.store().selection().toggleSelection(items[2]);
    ASSERT_EQ(rows.count(), 1);
    EXPECT_EQ(rows.first().at(0).toModelIndex().row(), 2);
    EXPECT_EQ(rows.first().at(1).toModelIndex().row(), 2);
    EXPECT_TRUE(presenter.cardModel().card(2).isSelected);
    EXPECT_EQ(changed.count(), 0);
    group.settled();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.first().at(1).value<ChangeCoalescer::Parts>(),
              ChangeCoalescer::Parts(GroupDetailPresenter::selectionPart));
    // The toggle changed its row in place; a reset would have made the cards anew.
    EXPECT_EQ(reset.count(), 0);

    // A result, a detail artefact and a toggle in one turn: one delivery,
    // and the cards made again carry the toggle.
    changed.clear();
    const int before = presenter.deliveryCount();
    // Sets the result directly, without a scan, so that all three changes fall into the same turn
    // of the event loop.
    SessionStateForTests::setResult(group.store().scanSession(), ScreenHarness::resultOf(items));
    group.store().navigation().setDetailItemID(items[0].id);
    group.store().selection().toggleSelection(items[1]);
    // Here the event loop delivers, not settled(), which shows that the presenter schedules a
    // single delivery by itself.
    QCoreApplication::processEvents();
    EXPECT_EQ(presenter.deliveryCount(), before + 1);
    ASSERT_EQ(changed.count(), 1);
    const auto parts = changed.first().at(1).value<ChangeCoalescer::Parts>();
    // Tested bit by bit, since other parts may come in the same delivery.
    EXPECT_TRUE(parts & GroupDetailPresenter::groupPart);
    EXPECT_TRUE(parts & GroupDetailPresenter::detailPart);
    EXPECT_TRUE(presenter.cardModel().card(1).isSelected);
    EXPECT_TRUE(presenter.cardModel().card(0).isOpen);
    ASSERT_TRUE(presenter.screen().detail.has_value());
    EXPECT_EQ(presenter.screen().detail->item.id, items[0].id);
}

TEST(GroupDetailPresenter, DetailFollowsAuthorisationAndAStaleResultSaysScanNeeded)
{
    GroupPresenters group;
    const ArtefactItem modules = group.item(QStringLiteral("shop/node_modules"), SafetyLevel::reviewFirst, 3000);
    const ArtefactItem vendor = group.item(QStringLiteral("shop/vendor"), SafetyLevel::protected_, 1000);
    group.harness.showScan(ScreenHarness::resultOf({modules, vendor}));
    GroupDetailPresenter &presenter = group.open(group.shop());
    const GroupDetailScreen &screen = presenter.screen();

    presenter.showDetails(modules);
    group.settled();
    ASSERT_TRUE(screen.detail.has_value());
    ASSERT_TRUE(screen.detail->move.has_value());
    EXPECT_TRUE(screen.detail->move->enabled);
    EXPECT_TRUE(screen.detail->canIgnoreProject);
    // A single review artefact also waits for a confirmation, and its scope carries just the
    // item's id.
    presenter.detailPresenter().moveToTrash(screen.detail->item);
    ASSERT_TRUE(group.store().cleanRun().pendingClean().has_value());
    EXPECT_EQ(group.store().cleanRun().pendingClean()->scope, CleanScope::singleItem(modules.id));
    group.store().cleanRun().setPendingClean(std::nullopt);

    // A protected artefact offers no move.
    presenter.showDetails(vendor);
    group.settled();
    ASSERT_TRUE(screen.detail.has_value());
    // The move is absent, not merely disabled: a disabled one is what the panel shows while a
    // clean is running.
    EXPECT_FALSE(screen.detail->move.has_value());

    // A stale result locks the cards and says why; Escape closes the panel
    // first, then the group.
    group.store().scanSession().invalidate(QStringLiteral("This is a saved scan. Scan again before cleaning."));
    group.settled();
    ASSERT_TRUE(screen.scanNeeded.has_value());
    EXPECT_EQ(screen.scanNeeded->message, QStringLiteral("This is a saved scan. Scan again before cleaning."));
    EXPECT_TRUE(screen.scanNeeded->canScanAgain);
    ASSERT_TRUE(screen.scanNeeded->lastScan.has_value());
    EXPECT_TRUE(screen.scanNeeded->lastScan->startsWith(QStringLiteral("Last scanned ")));
    // This card is the review artefact, whose move was enabled until the result went stale; the
    // lock comes from the result and not from its safety level.
    EXPECT_EQ(presenter.cardModel().card(0).lock, CardLock::needsFreshScan);
    EXPECT_FALSE(screen.selectionBar.has_value());

    // Each Escape closes one layer. The delivery in between lets the panel's closing reach the
    // screen, while the group's closing is read straight from the navigation.
    presenter.handleEscape();
    group.settled();
    EXPECT_FALSE(screen.detail.has_value());
    EXPECT_TRUE(group.store().navigation().openedGroup().has_value());
    presenter.handleEscape();
    EXPECT_FALSE(group.store().navigation().openedGroup().has_value());
}

TEST(GroupDetailPresenter, IgnoringATypeAddsItsRuleAndItsArtefactsLeaveTheCards)
{
    GroupPresenters group;
    const ArtefactItem modules = group.item(QStringLiteral("shop/node_modules"), SafetyLevel::safe, 3000);
    ArtefactItem dist = group.item(QStringLiteral("shop/dist"), SafetyLevel::safe, 1000);
    // Given a type of its own because the rule below matches by type; a dist of the same type
    // would leave the cards together with node_modules.
    dist.artefactType = ArtefactType::dist;
    group.harness.showScan(ScreenHarness::resultOf({modules, dist}));
    GroupDetailPresenter &presenter = group.open(group.shop());

    presenter.ignoreType(modules);
    group.settled();
    ASSERT_EQ(group.store().ignoreRules().rules().size(), 1);
    EXPECT_EQ(group.store().ignoreRules().rules().first().kind(), IgnoreRule::Kind::artefactType);
    EXPECT_EQ(group.cardIDs(), QList<QUuid>{dist.id});

    presenter.ignoreFolder(dist);
    EXPECT_EQ(group.store().ignoreRules().rules().size(), 2);
    // The second rule takes the last artefact out of the session's result itself, with no new scan
    // and no delivery needed to see it.
    EXPECT_TRUE(group.store().scanSession().result().artefacts.isEmpty());
}

// A clean asked for by the group screen's move button, with the panel open on
// one of its artefacts, delivered in the turns the application uses: the
// clean starts a turn after the request, and its end changes the result, the
// selection and whether it runs on turns of their own. Every value delivered,
// cards included, is what presenters made at that moment show, and the end
// keeps no card or panel of what was cleaned.
TEST(GroupDetailPresenter, AGroupCleanDeliveredTurnByTurnShowsEachTurnAsItIs)
{
    GroupPresenters group;
    const ArtefactItem modules = group.item(QStringLiteral("shop/node_modules"), SafetyLevel::safe, 3000);
    const ArtefactItem cache = group.item(QStringLiteral("shop/.cache"), SafetyLevel::safe, 2000);
    const ArtefactItem out = group.item(QStringLiteral("shop/out"), SafetyLevel::reviewFirst, 1000);
    group.harness.showScan(ScreenHarness::resultOf({modules, cache, out}));
    GroupDetailPresenter &presenter = group.open(group.shop());
    // Selects node_modules and .cache and leaves the review artefact out. The move therefore needs
    // no confirmation, and one card is left at the end to check.
    presenter.selectOrClear();
    presenter.showDetails(modules);
    settleEvents();
    ASSERT_TRUE(presenter.screen().detail.has_value());

    AppStore &parts = group.store();
    int deliveries = 0;
    int stale = 0;
    bool sawMoving = false;
    // Builds a second pair of presenters from the store as it stands during the delivery, so any
    // part the live presenter forgot to renew appears as a difference. Cards are compared too,
    // because they live in the model and not in the screen value. The detail presenter is declared
    // first so that it outlives the one referring to it.
    const auto compareWithFresh = [&](const GroupDetailScreen &screen) {
        const std::unique_ptr<ItemDetailPresenter> detail = makeItemDetailPresenter(parts.parts());
        const std::unique_ptr<GroupDetailPresenter> made = makeGroupDetailPresenter(parts.parts(), group.shop(),
                                                                                    *detail);
        GroupDetailPresenter &fresh = *made;
        const bool same = screen == fresh.screen() && presenter.cardModel().cards() == fresh.cardModel().cards();
        EXPECT_TRUE(same) << "delivery " << deliveries;
        stale += same ? 0 : 1;
    };
    QObject::connect(&presenter, &GroupDetailPresenter::changed, &presenter, [&](const GroupDetailScreen &screen) {
        ++deliveries;
        compareWithFresh(screen);
        // Stays true once a single delivery shows both halves together: the bar reads "Moving…"
        // with its button off, and the open panel has its move disabled. Seeing the halves in
        // separate deliveries would not count.
        sawMoving = sawMoving
                    || (screen.selectionBar && screen.selectionBar->moveTitle == QStringLiteral("Moving\u2026")
                        && !screen.selectionBar->moveEnabled && screen.detail && screen.detail->move
                        && !screen.detail->move->enabled);
    });
    presenter.moveSelected();
    ASSERT_TRUE(waitForFuture(parts.cleanRun().lastStartedClean()));
    settleEvents();

    EXPECT_TRUE(sawMoving) << "the running clean was never shown";
    EXPECT_EQ(stale, 0);
    // Catches a change that arrived after the last delivery and was never announced.
    compareWithFresh(presenter.screen());
    EXPECT_EQ(group.cardIDs(), QList<QUuid>{out.id});
    EXPECT_FALSE(presenter.screen().detail.has_value()) << "the panel kept a cleaned artefact";
    // The bar remains because the group still has an artefact, but with nothing selected there is
    // nothing to move.
    ASSERT_TRUE(presenter.screen().selectionBar.has_value());
    EXPECT_FALSE(presenter.screen().selectionBar->moveEnabled);
}

// The header tells how long ago the project changed by the store's clock,
// the one every other "… ago" on the screens is told by.
TEST(GroupDetailPresenter, TheModifiedChipIsToldByTheStoresClock)
{
    GroupPresenters group;
    ASSERT_NO_FATAL_FAILURE(group.showShopModifiedDaysAgo(3));
    EXPECT_EQ(modifiedChip(group.open(group.shop()).screen()), QStringLiteral("Modified 3 days ago"));
    // The clock advances by seconds: 2 * 24 * 3600 is two days, which turns 3 days into 5. The
    // group is then opened again, so this test is about which clock is read and not about
    // refreshing an open screen.
    group.harness.advanceClock(2 * 24 * 3600);
    EXPECT_EQ(modifiedChip(group.open(group.shop()).screen()), QStringLiteral("Modified 5 days ago"));
}

// "Modified 3 days ago" and "Last scanned now" once stood still while the
// group stayed open: the minute says them again, without making the cards
// anew.
TEST(GroupDetailPresenter, TheRelativeTextsFollowTheClocksMinuteWhileOpen)
{
    GroupPresenters group;
    ASSERT_NO_FATAL_FAILURE(group.showShopModifiedDaysAgo(3));
    GroupDetailPresenter &presenter = group.open(group.shop());
    // The "Last scanned" text belongs to the notice for a stale result, so the result has to be
    // invalidated for both relative texts to be on screen.
    group.store().scanSession().invalidate(QStringLiteral("This is a saved scan. Scan again before cleaning."));
    const GroupDetailScreen &screen = group.settled();
    ASSERT_EQ(modifiedChip(screen), QStringLiteral("Modified 3 days ago"));
    ASSERT_TRUE(screen.scanNeeded && screen.scanNeeded->lastScan);
    EXPECT_EQ(*screen.scanNeeded->lastScan, QStringLiteral("Last scanned now"));

    // Both spies start after the first delivery and count only what the minute brings.
    QSignalSpy deliveries(&presenter, &GroupDetailPresenter::changed);
    QSignalSpy cardResets(&presenter.cardModel(), &QAbstractItemModel::modelReset);
    group.harness.advanceClock(2 * 24 * 3600);
    // Emitted by hand so that no real minute has to pass.
    Q_EMIT group.store().clock().minutePassed();
    group.settled();
    EXPECT_EQ(modifiedChip(screen), QStringLiteral("Modified 5 days ago"));
    ASSERT_TRUE(screen.scanNeeded && screen.scanNeeded->lastScan);
    // The two texts count from different moments: the scan was made at the clock's old time and is
    // 2 days old, while the project had changed 3 days before that.
    EXPECT_EQ(*screen.scanNeeded->lastScan, QStringLiteral("Last scanned 2 days ago"));
    ASSERT_EQ(deliveries.count(), 1);
    // Only the clock part may be named; together with the missing model reset this shows that the
    // minute renews the texts and leaves the cards alone.
    EXPECT_EQ(deliveries.at(0).at(1).value<ChangeCoalescer::Parts>(),
              ChangeCoalescer::Parts(GroupDetailPresenter::clockPart));
    EXPECT_EQ(cardResets.count(), 0);
}
