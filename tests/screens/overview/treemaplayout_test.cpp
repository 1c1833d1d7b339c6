/*
 * Checks the overview treemap from data to pixels: cards are grouped into nodes, weights are split
 * into rectangles, rectangles are inset into tiles, and each tile's size decides which labels,
 * badge and slice bar it shows. The node tests pin what is derived from a node's cards, while the
 * later ones feed plain numbers to the geometry and fitting functions. Most tests walk a table
 * whose rows sit on both sides of a limit, so moving a limit in the layout means moving its rows
 * here. The tests share no state beyond the constants and the fixture builders, so they can run in
 * any order.
 */
#include "screens/overview/charttexts.h"
#include "screens/overview/treemaplayout.h"

#include "overviewfixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tarnel;
using namespace tarnel::testing;

namespace {

// The expected values contain thirds such as 400.0 / 3, which the layout may reach by another
// order of operations, so the edges are compared within 1e-9 instead of exactly.
void expectRect(const QRectF &actual, const QRectF &expected)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9);
    EXPECT_NEAR(actual.width(), expected.width(), 1e-9);
    EXPECT_NEAR(actual.height(), expected.height(), 1e-9);
}

void expectRects(const QList<QRectF> &actual, const QList<QRectF> &expected)
{
    // The fatal check leaves this helper before the loop can index past the shorter list. It ends
    // only the helper, so the calling test goes on to its next case.
    ASSERT_EQ(actual.size(), expected.size());
    for (qsizetype i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE(i);
        expectRect(actual.at(i), expected.at(i));
    }
}

} // namespace

// The number of cards with a node of their own steps at widths 1100 and 1180: two below, three
// between, four from there on. 5000 still gives four, and a NaN width falls back to two.
TEST(TreemapNodes, SingleCardNodesFollowTheWidthThenOneAggregate)
{
    const struct {
        double width;
        int singles;
    } cases[] = {
        {1099.5, 2}, {1100, 3}, {1179.5, 3}, {1180, 4}, {std::nan(""), 2}, {0, 2}, {5000, 4},
    };
    const QList<GroupCard> cards = projectCards(7);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        const QList<RepositoryTreemapNode> nodes = treemapNodes(c.width, cards, std::nullopt);
        // Seven cards always leave some over for the aggregate, hence one node more than the
        // singles: at 1180 that is four singles and one node holding the last three cards.
        ASSERT_EQ(nodes.size(), c.singles + 1);
        for (int i = 0; i < c.singles; ++i)
            EXPECT_EQ(nodes.at(i).cardList(), QList<GroupCard>{cards.at(i)});
        EXPECT_EQ(nodes.last().cardList(), cards.mid(c.singles));
        // The node of the others shares the cards it was given.
        EXPECT_EQ(nodes.last().cards().data(), cards.constData() + c.singles);
    }
    // The aggregate exists only when cards are left over. No cards give no node at all, and four
    // cards at a width for four singles give four nodes, not a fifth empty one.
    EXPECT_TRUE(treemapNodes(1180, {}, std::nullopt).isEmpty());
    EXPECT_EQ(treemapNodes(1180, projectCards(4), std::nullopt).size(), 4);
}

// At width 900 two cards stand alone, so the third is an aggregate of one. It carries its own
// name, not a "smaller repos" count, and gets no growth change even though the comparison holds an
// entry for exactly that card.
TEST(TreemapNodes, AggregateOfOneCardShowsItsOwnTextsButNeverABadge)
{
    const QList<GroupCard> cards = projectCards(3);
    const auto comparison = comparisonWith(cards.at(2), ScanGrowthChange::comparable(300, 100));
    const QList<RepositoryTreemapNode> nodes = treemapNodes(900, cards, comparison);
    ASSERT_EQ(nodes.size(), 3);
    EXPECT_EQ(treemapNodeTitle(nodes.at(2)), QStringLiteral("repo2"));
    EXPECT_FALSE(nodes.at(2).growthChange);

    const auto first = comparisonWith(cards.at(0), ScanGrowthChange::newProject(5));
    EXPECT_EQ(treemapNodes(900, cards, first).first().growthChange, ScanGrowthChange::newProject(5));
    // A card without a root, or without an entry, has no change.
    GroupCard system = cards.at(0);
    // The growth change is looked up by the project root, so the same card that matched a moment
    // ago finds nothing once its root is gone.
    system.projectRootPath.reset();
    EXPECT_FALSE(treemapNodes(900, {system}, first).first().growthChange);
    EXPECT_FALSE(treemapNodes(900, {cards.at(1)}, first).first().growthChange);
}

// Title, subtitle, symbol and ID are computed from the node's cards. Seven cards at 1180 leave 7 -
// 4 = 3 for the aggregate, which is the number in its title.
TEST(TreemapNodes, DerivedIdTitleSubtitleAndSymbol)
{
    const QList<GroupCard> cards = projectCards(7);
    const RepositoryTreemapNode aggregate = treemapNodes(1180, cards, std::nullopt).last();
    EXPECT_EQ(treemapNodeTitle(aggregate), QStringLiteral("3 smaller repos"));
    EXPECT_EQ(treemapNodeSubtitle(aggregate), QStringLiteral("Grouped by size"));
    EXPECT_EQ(treemapNodeSymbol(aggregate), QStringLiteral("ellipsis"));
    // The ID joins the IDs of the cards in their order, so an aggregate that gains, loses or
    // reorders a card becomes a different node.
    EXPECT_EQ(treemapNodeID(aggregate), QStringLiteral("project:/work/repo4|project:/work/repo5|project:/work/repo6"));

    GroupCard card = projectCard(QStringLiteral("shop"));
    // Two subprojects are worth counting in the subtitle. With a count of one the subtitle turns
    // to the ecosystems instead, as the next case shows.
    card.subprojectCount = 2;
    EXPECT_EQ(treemapNodeSubtitle({{card}, {}}), QStringLiteral("2 packages"));
    card.subprojectCount = 1;
    // Three ecosystems go in but the subtitle names only two, leaving Xcode out although it is
    // listed first here.
    card.ecosystemMix = {EcosystemCategory::xcode, EcosystemCategory::node, EcosystemCategory::swiftPM};
    EXPECT_EQ(treemapNodeSubtitle({{card}, {}}), QStringLiteral("Node \u00B7 SwiftPM"));
    // The first ecosystem in declaration order, every time.
    EXPECT_EQ(treemapNodeSymbol({{card}, {}}), QStringLiteral("hammer"));
    // With neither several subprojects nor an ecosystem the subtitle is empty, and the symbol
    // falls back to the one the aggregate uses.
    card.ecosystemMix.clear();
    EXPECT_EQ(treemapNodeSubtitle({{card}, {}}), QString());
    EXPECT_EQ(treemapNodeSymbol({{card}, {}}), QStringLiteral("ellipsis"));
}

TEST(TreemapNodes, BytesWeightsAndSlices)
{
    // The four numbers are the bytes per safety class: safe, costly, review first, protected.
    // Protected bytes count as detected but not as reclaimable: 10 + 7 + 5 = 22 against 22 + 3 =
    // 25.
    const GroupCard a = projectCard(QStringLiteral("a"), 10, 0, 5, 3);
    const GroupCard b = projectCard(QStringLiteral("b"), 0, 7, 0, 0);
    const RepositoryTreemapNode node{{a, b}, {}};
    EXPECT_EQ(treemapNodeReclaimableBytes(node), 22);
    EXPECT_EQ(treemapNodeDetectedBytes(node), 25);
    EXPECT_EQ(treemapNodeSlices(node), (QList<RepositoryTreemapSlice>{{SafetyLevel::safe, 10},
                                                                      {SafetyLevel::rebuildableButCostly, 7},
                                                                      {SafetyLevel::reviewFirst, 5},
                                                                      {SafetyLevel::protected_, 3}}));
    // A node without bytes still weighs 1, so it keeps a share of the area, but it has no slices
    // because classes with zero bytes are left out.
    const RepositoryTreemapNode empty{{projectCard(QStringLiteral("e"))}, {}};
    EXPECT_EQ(treemapNodeWeight(empty), 1.0);
    EXPECT_TRUE(treemapNodeSlices(empty).isEmpty());
}

// Signed overflow is undefined in C++, so each sum has to stop at the maximum. Here the safe class
// alone already adds max to max across the two cards.
TEST(TreemapNodes, SumsNearTheTopOfTheRangeSaturateInsteadOfWrapping)
{
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    const RepositoryTreemapNode node{
        {projectCard(QStringLiteral("a"), max, max, max, max), projectCard(QStringLiteral("b"), max)}, {}};
    EXPECT_EQ(treemapNodeDetectedBytes(node), max);
    EXPECT_EQ(treemapNodeReclaimableBytes(node), max);
    EXPECT_EQ(treemapNodeSlices(node).first().bytes, max);
    // The total over the four slices would overflow as well. A wrapped total would give negative
    // or oversized shares, which the bounds below would catch.
    const QList<TreemapSliceSegment> segments = treemapSliceSegments(treemapNodeSlices(node), 300);
    ASSERT_EQ(segments.size(), 4);
    for (const TreemapSliceSegment &segment : segments) {
        EXPECT_TRUE(std::isfinite(segment.x));
        EXPECT_GE(segment.x, 0);
        EXPECT_LE(segment.x + segment.span, 300 + 1e-6);
    }
}

// The split keeps the order of the weights, cuts where about half the total is reached, and
// divides the longer side. For 6 3 2 1 in 400 x 300, 6 of 12 takes the left 200. The remaining 200
// x 300 is tall, so 3 of 6 takes its upper 150. The last 200 x 150 is wide and is shared 2 to 1.
// For 1 1 10 the two ones go together: 2 of 12 makes a strip 50 wide, halved by height.
TEST(TreemapRects, ExamplesOfTheOrderedSplit)
{
    const struct {
        const char *name;
        QList<double> weights;
        QRectF area;
        QList<QRectF> expected;
    } cases[] = {
        {"6 3 2 1",
         {6, 3, 2, 1},
         {0, 0, 400, 300},
         {{0, 0, 200, 300}, {200, 0, 200, 150}, {200, 150, 400.0 / 3, 150}, {200 + 400.0 / 3, 150, 200.0 / 3, 150}}},
        {"half never reached before the last",
         {1, 1, 10},
         {0, 0, 300, 300},
         {{0, 0, 50, 150}, {0, 150, 50, 150}, {50, 0, 250, 300}}},
        {"equal pair stacks in a tall area", {1, 1}, {0, 0, 300, 330}, {{0, 0, 300, 165}, {0, 165, 300, 165}}},
        {"five equal columns",
         {1, 1, 1, 1, 1},
         {0, 0, 1200, 330},
         {{0, 0, 240, 330}, {240, 0, 240, 330}, {480, 0, 240, 330}, {720, 0, 240, 330}, {960, 0, 240, 330}}},
        {"one weight takes the area", {5}, {10, 20, 30, 40}, {{10, 20, 30, 40}}},
        {"bad weights count as 1",
         {std::nan(""), -3, 0, std::numeric_limits<double>::infinity()},
         {0, 0, 400, 100},
         {{0, 0, 100, 100}, {100, 0, 100, 100}, {200, 0, 100, 100}, {300, 0, 100, 100}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        expectRects(treemapRects(c.weights, c.area), c.expected);
    }
}

// An area with a zero, negative or non-finite side or origin yields an empty list, not a list of
// empty rectangles. Callers therefore cannot assume one rectangle per weight until they know the
// area is usable.
TEST(TreemapRects, DegenerateAreasAndNoWeightsGiveNothing)
{
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    for (const QRectF &area : {QRectF(0, 0, 0, 330), QRectF(0, 0, 400, 0), QRectF(0, 0, -1, 5), QRectF(nan, 0, 4, 4),
                               QRectF(0, 0, inf, 4), QRectF(0, nan, 4, 4)}) {
        SCOPED_TRACE(area.width());
        EXPECT_TRUE(treemapRects({1, 2}, area).isEmpty());
    }
    EXPECT_TRUE(treemapRects({}, QRectF(0, 0, 100, 100)).isEmpty());
}

// The layout returns a rectangle for every weight, however thin, and the inset decides whether a
// tile remains. A weight of 1 in 301 gets about 3.32 of the 1000 points, less than the inset takes
// from both sides.
TEST(TreemapRects, AThinRectangleGetsNoTileAfterTheInset)
{
    const QList<QRectF> rects = treemapRects({300, 1}, QRectF(0, 0, 1000, 330));
    ASSERT_EQ(rects.size(), 2);
    EXPECT_NEAR(rects.at(1).width(), 1000.0 / 301, 1e-9);
    EXPECT_FALSE(insetTreemapRect(rects.at(1), treemapTileInset));
    EXPECT_TRUE(insetTreemapRect(rects.at(0), treemapTileInset));
}

TEST(TreemapRects, ManyWeightsFallingToTheLastStillLayOutWithoutDeepRecursion)
{
    // Twenty thousand ones come before a weight that outweighs them all together, so half the
    // total is reached only at the very end. A layout that went one call deeper per weight could
    // exhaust the stack here.
    QList<double> weights(20000, 1.0);
    weights.append(1e12);
    const QList<QRectF> rects = treemapRects(weights, QRectF(0, 0, 1200, 330));
    ASSERT_EQ(rects.size(), weights.size());
    // The ones hold about two hundred-millionths of the total, so the last rectangle must cover
    // nearly the whole area.
    EXPECT_GT(rects.last().width() * rects.last().height(), 0.99 * 1200 * 330);
}

// The amount is taken from all four sides, so a side must be longer than twice the amount: with 2,
// a width of 4 leaves nothing and 4.5 leaves 0.5. Zero is a valid amount that returns the
// rectangle unchanged, while a negative or non-finite one gives no result.
TEST(TreemapInset, AmountsAndLimits)
{
    const double nan = std::nan("");
    const struct {
        const char *name;
        QRectF rect;
        double amount;
        std::optional<QRectF> expected;
    } cases[] = {
        {"ordinary", {0, 0, 200, 300}, 2, QRectF(2, 2, 196, 296)},
        {"width exactly 4", {0, 0, 4, 100}, 2, std::nullopt},
        {"height exactly 4", {0, 0, 100, 4}, 2, std::nullopt},
        {"just above 4", {0, 0, 4.5, 100}, 2, QRectF(2, 2, 0.5, 96)},
        {"negative amount", {0, 0, 100, 100}, -1, std::nullopt},
        {"amount not finite", {0, 0, 100, 100}, nan, std::nullopt},
        {"rect not finite", {nan, 0, 100, 100}, 2, std::nullopt},
        {"zero amount", {1, 1, 10, 10}, 0, QRectF(1, 1, 10, 10)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto inset = insetTreemapRect(c.rect, c.amount);
        // Both optionals must agree before either is read, since the branch below dereferences the
        // expected one on the strength of the actual one.
        ASSERT_EQ(inset.has_value(), c.expected.has_value());
        if (inset)
            expectRect(*inset, *c.expected);
    }
    // The tiles of the 6-3-2-1 example.
    const QList<QRectF> rects = treemapRects({6, 3, 2, 1}, QRectF(0, 0, 400, 300));
    expectRect(*insetTreemapRect(rects.at(2), 2), QRectF(202, 152, 400.0 / 3 - 4, 146));
    expectRect(*insetTreemapRect(rects.at(3), 2), QRectF(200 + 400.0 / 3 + 2, 152, 200.0 / 3 - 4, 146));
}

// A tile is compact when it is under 150 wide or under 105 high, whichever comes first. Above
// that, the badge appears from width 240 and the recency dot becomes a label from 250.
TEST(TreemapTileRules, CompactLimitsRecencyAndBadge)
{
    GroupCard card = projectCard(QStringLiteral("shop"), 100);
    // The card is recently active and the node has a growth change, so whatever a row lacks is
    // missing because of the size alone.
    card.containsRecentlyActive = true;
    card.ecosystemMix = {EcosystemCategory::node};
    const RepositoryTreemapNode node{{card}, ScanGrowthChange::comparable(2, 1)};
    using Recency = TreemapTileRules::Recency;
    const struct {
        QSizeF size;
        bool compact;
        Recency recency;
        bool badge;
    } cases[] = {
        {{150, 105}, false, Recency::dot, false},   {{149.9, 200}, true, Recency::none, false},
        {{200, 104.9}, true, Recency::none, false}, {{239.9, 200}, false, Recency::dot, false},
        {{240, 200}, false, Recency::dot, true},    {{249.9, 200}, false, Recency::dot, true},
        {{250, 200}, false, Recency::label, true},
    };
    for (const auto &c : cases) {
        // Folds both sides into one number for the failure message: 150 x 105 reads as 150105.
        SCOPED_TRACE(c.size.width() * 1000 + c.size.height());
        const TreemapTileRules rules = treemapTileRules(c.size, node);
        EXPECT_EQ(rules.compact, c.compact);
        EXPECT_EQ(rules.recency, c.recency);
        EXPECT_EQ(rules.showsBadge, c.badge);
        EXPECT_EQ(rules.showsSliceBar, !c.compact);
        EXPECT_EQ(rules.showsSubtitle, !c.compact);
        EXPECT_EQ(rules.padding, c.compact ? 8 : 12);
        EXPECT_EQ(rules.iconSide, c.compact ? 18 : 24);
    }
    // No bytes: the header alone.
    EXPECT_FALSE(treemapTileRules({300, 300}, {{projectCard(QStringLiteral("e"))}, {}}).showsSliceBar);
}

TEST(TreemapSliceSegments, PositionsWidthsAndTextThresholds)
{
    // 100 and 200 bytes in a bar of 300 give spans of 100 and 200. The drawn width is one point
    // less than the span, which leaves the gap before the next segment.
    const QList<TreemapSliceSegment> segments = treemapSliceSegments(
        {{SafetyLevel::safe, 100}, {SafetyLevel::reviewFirst, 200}}, 300);
    ASSERT_EQ(segments.size(), 2);
    EXPECT_DOUBLE_EQ(segments.at(0).x, 0);
    EXPECT_DOUBLE_EQ(segments.at(0).framedWidth, 99);
    EXPECT_DOUBLE_EQ(segments.at(1).x, 100);
    EXPECT_DOUBLE_EQ(segments.at(1).framedWidth, 199);
    EXPECT_TRUE(segments.at(0).largeByteFont && segments.at(0).showsClassName);
    EXPECT_EQ(segments.at(0).horizontalPadding, 12);

    // A lone slice takes the whole bar, so the bar width passed in is the span under test. The
    // limits are 100 for the large font, 92 for the class name and 72 for the wide padding.
    const struct {
        double span;
        bool large;
        bool named;
        double padding;
    } thresholds[] = {{100, true, true, 12},  {99.9, false, true, 12}, {92, false, true, 12}, {91.9, false, false, 12},
                      {72, false, false, 12}, {71.9, false, false, 4}, {0.5, false, false, 4}};
    for (const auto &t : thresholds) {
        SCOPED_TRACE(t.span);
        const TreemapSliceSegment s = treemapSliceSegments({{SafetyLevel::safe, 1}}, t.span).first();
        EXPECT_EQ(s.largeByteFont, t.large);
        EXPECT_EQ(s.showsClassName, t.named);
        EXPECT_EQ(s.horizontalPadding, t.padding);
        // A span of 0.5 less the point of gap would be negative, so the drawn width has to stop at
        // zero.
        EXPECT_GE(s.framedWidth, 0);
    }
}

// A class too small to be seen would be a keyboard stop ringed nowhere and
// a place no pointer finds: it is drawn at the minimum width and the others
// share what is left by their bytes, in the classes' order, filling the bar.
TEST(TreemapSliceSegments, AClassNarrowerThanTheMinimumIsDrawnAtItAndTheOthersShareTheRest)
{
    static_assert(treemapSegmentMinimumWidth == 8, "the cases' bytes give shares of about 9 points");
    // Drawn at the minimum, with the point of gap that follows it.
    constexpr double span = treemapSegmentMinimumWidth + 1;
    using L = SafetyLevel;
    // Raising one class shrinks the others, so the shares are worked out again until none falls
    // short. With 5, 9 and 86 bytes in 100 points, the first is raised from 5 to 9. The second
    // then gets 9 * 91 / 95, about 8.6, and is raised too, leaving 82 for the third. When the bar
    // cannot hold every class at the minimum, as with 26 points for three classes needing 27,
    // nothing is raised.
    const struct {
        const char *name;
        double barWidth;
        QList<RepositoryTreemapSlice> slices;
        QList<double> spans;
    } cases[] = {
        // 9 points by its share: drawn 8 wide.
        {"exactly the minimum", 100 * span, {{L::safe, 1}, {L::reviewFirst, 99}}, {span, 99 * span}},
        // 8.9 points by its share.
        {"a tenth of a point under the minimum", 100 * span, {{L::safe, 89}, {L::reviewFirst, 8911}}, {span, 99 * span}},
        {"a few kilobytes beside megabytes",
         600,
         {{L::safe, 28'700}, {L::rebuildableButCostly, 25'000'000}},
         {span, 600 - span}},
        {"in the middle, its neighbours keeping their order",
         200,
         {{L::safe, 500}, {L::rebuildableButCostly, 1}, {L::protected_, 499}},
         {500 * (200 - span) / 999, span, 499 * (200 - span) / 999}},
        {"a raise that leaves the next one under the minimum",
         100,
         {{L::safe, 5}, {L::rebuildableButCostly, 9}, {L::reviewFirst, 86}},
         {span, span, 100 - 2 * span}},
        // The first class holds 9.5 points by its share until the second is
        // raised, then 8.65: an earlier class is raised by a later round.
        {"a raise that pushes a class already passed under the minimum",
         100,
         {{L::safe, 95}, {L::rebuildableButCostly, 1}, {L::reviewFirst, 904}},
         {span, span, 100 - 2 * span}},
        {"exactly as wide as every class at the minimum",
         3 * span,
         {{L::safe, 1}, {L::reviewFirst, 1}, {L::protected_, 25}},
         {span, span, span}},
        {"a point narrower: the plain shares",
         3 * span - 1,
         {{L::safe, 1}, {L::reviewFirst, 1}, {L::protected_, 24}},
         {(3 * span - 1) / 26, (3 * span - 1) / 26, 24 * (3 * span - 1) / 26}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<TreemapSliceSegment> segments = treemapSliceSegments(c.slices, c.barWidth);
        ASSERT_EQ(segments.size(), c.spans.size());
        // Sums the expected spans, so each segment must start where the one before it ends and the
        // last must end at the bar's edge. This catches gaps and overlaps that separate width
        // checks would miss.
        double x = 0;
        for (qsizetype i = 0; i < segments.size(); ++i) {
            SCOPED_TRACE(i);
            // Raising a segment changes only its width: the level and the true byte count stay
            // with it, in the order of the slices.
            EXPECT_EQ(segments[i].level, c.slices[i].level);
            EXPECT_EQ(segments[i].bytes, c.slices[i].bytes);
            EXPECT_NEAR(segments[i].x, x, 1e-9);
            EXPECT_NEAR(segments[i].span, c.spans[i], 1e-9);
            EXPECT_NEAR(segments[i].framedWidth, c.spans[i] - 1, 1e-9);
            x += c.spans[i];
        }
        EXPECT_NEAR(x, c.barWidth, 1e-9);
    }
}

TEST(TreemapTexts, HelpAndAccessibility)
{
    const RepositoryTreemapNode node{{projectCard(QStringLiteral("shop"), 1500)}, {}};
    EXPECT_EQ(treemapTileAccessibleName(node), QStringLiteral("shop, 1.5 kB detected"));
    EXPECT_EQ(treemapTileHelp(node), QStringLiteral("Inspect shop in Review"));
    EXPECT_EQ(treemapSegmentHelp(node, SafetyLevel::reviewFirst), QStringLiteral("Review needs review items in shop"));
    EXPECT_EQ(treemapSegmentAccessibleName(node, {SafetyLevel::rebuildableButCostly, 1500}),
              QStringLiteral("shop, Costly, 1.5 kB"));
    // A title holding a placeholder is not substituted again.
    const RepositoryTreemapNode odd{{projectCard(QStringLiteral("%1 app"), 1)}, {}};
    EXPECT_EQ(treemapSegmentHelp(odd, SafetyLevel::safe), QStringLiteral("Review rebuildable items in %1 app"));
    // A tile too small for its labels still tells its size by its tooltip.
    EXPECT_EQ(treemapTileToolTip(node), QStringLiteral("shop, 1.5 kB detected\nInspect shop in Review"));
    // The tooltip is the accessible name followed by the help text on a second line, so a change
    // to either wording shows here too.
    EXPECT_EQ(treemapSegmentToolTip(node, {SafetyLevel::safe, 1500}),
              QStringLiteral("shop, Rebuildable, 1.5 kB\nReview rebuildable items in shop"));
}

// A tile narrower than its size text once showed it cut to "MB": labels are
// shown whole or not at all.
TEST(TreemapLabels, EachLabelIsShownWholeOrNotAtAll)
{
    // Room beside the icon; the byte text 40 wide (+8 gap); "Recent" 50;
    // a title needs at least 12.
    const struct {
        double room;
        double recency;
        TreemapHeaderFit fit;
    } headers[] = {
        {200, 50, {true, true, 102}}, {110, 50, {true, true, 12}},     {109, 50, {true, false, 61}},
        {60, 0, {true, false, 12}},   {59, 0, {true, false, 0}},       {48, 0, {true, false, 0}},
        {40, 0, {true, false, 0}},    {39.9, 0, {false, false, 39.9}}, {39.9, 12, {false, true, 27.9}},
        {11, 0, {false, false, 0}},   {0, 0, {false, false, 0}},       {-5, 0, {false, false, 0}},
    };
    for (const auto &h : headers) {
        SCOPED_TRACE(h.room);
        // The byte text goes first, then recency, and the title takes the rest. In 110 points, 110
        // - 48 - 50 leaves exactly the 12 a title needs. In 109 it would leave 11, so recency
        // gives way and the title gets 61. At 59 the title is dropped but the bytes stay, and
        // under 40 the bytes go and their room returns to the title.
        const TreemapHeaderFit fit = treemapHeaderFit(h.room, 40, h.recency, 12);
        EXPECT_EQ(fit.showsBytes, h.fit.showsBytes);
        EXPECT_EQ(fit.showsRecency, h.fit.showsRecency);
        EXPECT_DOUBLE_EQ(fit.titleWidth, h.fit.titleWidth);
    }

    // A byte text 40 wide at full size: 30 at 75 %, 28 at 70 %, the smallest.
    const auto bytesWidthAt = [](int percent) { return 40.0 * percent / 100; };
    const struct {
        double width;
        bool wantsName;
        TreemapSegmentFit fit;
    } segments[] = {
        // The class name (71 wide) shows in exactly its own width, not less.
        {100, true, {100, true}}, {71, true, {100, true}},   {70.9, true, {100, false}}, {71, false, {100, false}},
        {70, true, {100, false}}, {70, false, {100, false}}, {40, true, {100, false}},   {39.9, true, {95, false}},
        {30, true, {75, false}},  {29.9, true, {70, false}}, {28, true, {70, false}},    {27.9, true, {0, false}},
        {0, true, {0, false}},    {-5, true, {0, false}},
    };
    for (const auto &s : segments) {
        SCOPED_TRACE(s.width);
        // The class name shows only if it is wanted and fits whole. The byte text then shrinks in
        // steps of five percent: 39.9 gives 95, not 99, and 29.9 gives 70. Below 28, the width at
        // the smallest size, the result is 0 and no text is drawn.
        EXPECT_EQ(treemapSegmentFit(s.width, bytesWidthAt, 71, s.wantsName), s.fit);
    }
}
