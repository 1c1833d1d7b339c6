#include "screens/overview/groupcardlist.h"

#include "overviewfixtures.h"
#include "screens/overview/growthviews.h"
#include "screens/support/keyboardfocus.h"
#include "screens/support/screenharness.h"
#include "support/colordistance.h"
#include "widgets/apptheme.h"
#include "widgets/viewpieces.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace tarnel;
using namespace tarnel::testing;

namespace {

QList<GroupCardListModel::Row> rowsOf(const QList<GroupCard> &cards)
{
    QList<GroupCardListModel::Row> rows;
    for (const GroupCard &card : cards)
        rows.append({card, std::nullopt});
    return rows;
}

} // namespace

// The same list is given new rows on every refresh (a filter change, a new
// scan, the end of a scan); texts already painted must not outlive them.
TEST(GroupCardList, NewRowsOfTheSameCountReplaceTheTextsAlreadyPainted)
{
    GroupCard unmeasured = projectCard(QStringLiteral("garden"));
    unmeasured.reclaimableBytes.reset();
    const struct {
        const char *name;
        QList<GroupCard> cards;
    } refreshes[] = {
        {"first scan", {projectCard(QStringLiteral("shop"), 300), projectCard(QStringLiteral("blog"), 100)}},
        {"other cards", {projectCard(QStringLiteral("api"), 900), unmeasured}},
        {"same cards again", {projectCard(QStringLiteral("api"), 900), unmeasured}},
    };

    GroupCardList list(QStringLiteral("projects"));
    list.resize(900, 400);
    for (const auto &refresh : refreshes) {
        SCOPED_TRACE(refresh.name);
        list.setContent(QStringLiteral("Projects"), std::nullopt, rowsOf(refresh.cards), true);
        (void)list.grab(); // paints every row, filling the texts
        const GroupCardListModel &model = *list.view()->cardModel();
        ASSERT_EQ(model.rowCount(), refresh.cards.size());
        for (int row = 0; row < model.rowCount(); ++row) {
            const GroupCardTexts expected = groupCardTexts(refresh.cards.at(row), true);
            EXPECT_EQ(model.texts(row), expected) << row;
            EXPECT_EQ(model.data(model.index(row), Qt::DisplayRole).toString(), expected.displayTitle);
        }
    }
}

// A recently active repository's row at the smallest window still reads its
// name: the breakdown chips give way before the title shrinks to a few
// letters beside its pill, and every row of the list does so at the same
// width. A wide row keeps the chips.
TEST(GroupCardList, ANarrowRowGivesUpItsChipsBeforeItsTitle)
{
    GroupCard recent = projectCard(QStringLiteral("web-storefront"), 4'100'000, 0, 3'000'000);
    recent.containsRecentlyActive = true;
    const GroupCard quiet = projectCard(QStringLiteral("rust-cli"), 4'500'000);
    const QSizeF pill = RecentlyActivePill().sizeHint();
    // The card list's width at the smallest window, at the default one and
    // at a large one.
    for (const int width : {642, 900, 1300}) {
        SCOPED_TRACE(width);
        const QRect row(0, 0, width, ProjectGroupCardView::rowHeight);
        const GroupCardTexts recentTexts = groupCardTexts(recent, true);
        const auto withPill = ProjectGroupCardView::textLayout(recentTexts, pill, {}, row);
        const auto withoutPill = ProjectGroupCardView::textLayout(groupCardTexts(quiet, true), {}, {}, row);
        EXPECT_EQ(withPill.elidedTitle, QStringLiteral("web-storefront"));
        EXPECT_EQ(withPill.chips.isEmpty(), withoutPill.chips.isEmpty()) << "rows of one list alike";
        EXPECT_EQ(withPill.chips.isEmpty(), width < 900);
    }
}

// After a rescan each repository's row shows its growth beside its safety
// phrase. The size block grows to hold both, so the phrase is read whole at
// every window size instead of ending in "Mostly rebui…", and the badge,
// the phrase and the title keep apart.
TEST(GroupCardList, AGrowthBadgeLeavesTheSafetyPhraseWhole)
{
    GroupCard card = projectCard(QStringLiteral("web-storefront"), 11'000'000);
    card.containsRecentlyActive = true;
    const QSizeF pill = RecentlyActivePill().sizeHint();
    const struct {
        const char *name;
        ScanGrowthChange change;
    } changes[] = {
        {"grown", ScanGrowthChange::comparable(11'000'000, 6'000'000)},
        {"unchanged", ScanGrowthChange::comparable(11'000'000, 11'000'000)},
        {"not comparable", ScanGrowthChange::notComparable()},
    };
    for (const auto &c : changes) {
        const QSizeF badge = ScanGrowthBadge(c.change, false).sizeHint();
        for (const int width : {642, 880, 1300}) {
            SCOPED_TRACE(::testing::Message() << c.name << " at " << width);
            const QRect row(0, 0, width, ProjectGroupCardView::rowHeight);
            const GroupCardTexts texts = groupCardTexts(card, true);
            const auto layout = ProjectGroupCardView::textLayout(texts, pill, badge, row);
            EXPECT_EQ(layout.elidedPhrase, texts.safetyPhrase);
            EXPECT_EQ(layout.elidedTitle, QStringLiteral("web-storefront"));
            EXPECT_LE(layout.badge.right(), layout.phrase.left());
            EXPECT_GE(layout.badge.left(), layout.blocks.sizeBlock.left());
            EXPECT_LE(layout.pill.right(), layout.blocks.sizeBlock.left());
        }
    }
}

// The list of cards sits in the storage section beside the growth summary
// and the doughnut, and its panel has their corners.
TEST(GroupCardList, ItsPanelHasTheCornersOfTheSectionsOtherPanels)
{
    GroupCardList list(QStringLiteral("projects"));
    auto *panel = qobject_cast<GlassPanel *>(list.view()->parentWidget());
    ASSERT_NE(panel, nullptr);
    const ScanGrowthSummaryView summary(ScanGrowthComparison{}, QString());
    EXPECT_EQ(panel->radius(), summary.radius());
}

// The focused row's ring was drawn by hand, fainter and rounder than any
// other list's: it is the style's, with a list row's corners, just inside
// the row the keyboard is on.
TEST(GroupCardList, TheFocusedRowShowsTheStylesRingWithAListRowsCorners)
{
    GroupCardList list(QStringLiteral("projects"));
    list.resize(900, 400);
    list.setContent(QStringLiteral("Projects"), std::nullopt,
                    rowsOf({projectCard(QStringLiteral("shop"), 300), projectCard(QStringLiteral("blog"), 100)}), true);
    list.show();
    list.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&list));
    GroupCardListView *view = list.view();
    const QModelIndex second = view->model()->index(1, 0);
    view->setCurrentIndex(second);
    const auto grabbed = [view] {
        QCoreApplication::processEvents();
        return view->viewport()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    };
    view->clearFocus();
    const QImage without = grabbed();
    useKeyboardIn(view);
    view->setFocus(Qt::TabFocusReason);
    const QImage with = grabbed();
    EXPECT_LE(focusRingMismatch(without, with, QRectF(view->visualRect(second)), AppLayout::listRowRingRadius),
              focusRingRasterTolerance);
    EXPECT_GT(differingPixels(without, with, 64), 100) << "no ring to see";
    saveScreenshot(&list, QStringLiteral("overview-card-list-focused-row"));
}
