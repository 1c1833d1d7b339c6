/*
 * Checks where the parts of a group card row land, using fixed text and pill sizes so that the
 * results don't depend on fonts. One helper builds the measurements, the layout function places
 * them in a row 68 high, and the tests compare the resulting rectangles. Exact positions are
 * checked at chosen widths, then a sweep over many widths checks that parts stay apart and in
 * order. As a row narrows, the chips go first, then the extra width that a badge gives the size
 * block.
 */
#include "screens/overview/groupcardgeometry.h"

#include <gtest/gtest.h>

using namespace tarnel;

namespace {

// Builds one set of measurements for the tests; a pill, badge or chips that are switched off keep
// their default value, which stands for a part the card doesn't have.
GroupCardSizes cardSizes(bool pill, bool badge, bool chips = true)
{
    GroupCardSizes sizes;
    sizes.titleLineHeight = 17;
    sizes.labelLineHeight = 14;
    sizes.titleWidth = 120;
    sizes.subtitleWidth = 150;
    sizes.sizeWidth = 50;
    sizes.phraseWidth = 110;
    sizes.noneWidth = 30;
    if (chips)
        sizes.chipTextWidths = {60, 40}; // 7 + 5 + 60, 16, 7 + 5 + 40: 140 side by side
    // Set whether or not the card has a pill, because room for one is reckoned either way. That
    // keeps the chips decision the same for rows with and without a pill.
    sizes.reckonedPillWidth = 100;
    if (pill)
        sizes.pill = QSizeF(100, 18);
    if (badge)
        sizes.badge = QSizeF(50, 18);
    return sizes;
}

// An empty rectangle stands for a part that isn't shown, so it can't collide. Parts that only
// share an edge also count as apart, since intersects() needs a common area.
bool apart(const QRectF &a, const QRectF &b)
{
    return a.isEmpty() || b.isEmpty() || !a.intersects(b);
}

} // namespace

TEST(GroupCardGeometry, BlocksGiveWayChipsFirstThenTheSizeBlocksGrowth)
{
    struct Case {
        const char *name;
        int width;
        bool pill;
        bool badge;
        qreal breakdownWidth;
        // Counted back from the right: 26 for the chevron, 16 gap, 180 breakdown, 16 gap and 150
        // size block make 388. Without the breakdown and its gap, 192 remain.
        qreal sizeLeft;
        // A badge needs 50 + 8 + 110 = 168 beside the whole phrase, 18 more than the usual 150.
        // The block grows to the left, so its right edge stays put; at width 300 it doesn't grow
        // at all.
        qreal sizeWidth;
        qreal titleWidth;
        bool showsPill;
    };
    // The chevron starts at width - 26; the title block at 16 + 30 + 16 = 62.
    // Chips stay while the title block keeps 180 beside a 100 + 8 pill:
    // width - 462 - 108 >= 180, from 750.
    const Case cases[] = {
        {"wide: chips at their minimum, the size block at its own", 1000, false, false, 180, 1000 - 388, 150, 120,
         false},
        {"a badge grows the size block to hold the whole phrase", 1000, true, true, 180, 1000 - 406, 168, 120, true},
        {"below 750 the chips go", 749, true, false, 0, 749 - 192, 150, 120, true},
        {"without chips the badge still fits", 700, false, true, 0, 700 - 42 - 168, 168, 120, false},
        // The title block, 300 - 266 = 34, holds no pill and no title.
        {"narrowest", 300, true, true, 0, 300 - 192, 150, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const GroupCardGeometry g = layOutGroupCard(QRect(0, 0, c.width, 68), cardSizes(c.pill, c.badge));
        // The icon is centred in the row: (68 - 30) / 2 = 19.
        EXPECT_EQ(g.blocks.icon, QRectF(16, 19, 30, 30));
        EXPECT_EQ(g.blocks.chevron.left(), c.width - 26);
        EXPECT_EQ(g.blocks.breakdown.width(), c.breakdownWidth);
        EXPECT_EQ(g.blocks.sizeBlock.left(), c.sizeLeft);
        EXPECT_EQ(g.blocks.sizeBlock.width(), c.sizeWidth);
        EXPECT_EQ(g.title.left(), 62);
        EXPECT_EQ(g.title.width(), c.titleWidth);
        EXPECT_EQ(!g.pill.isEmpty(), c.showsPill);
        EXPECT_EQ(g.chips.size(), c.breakdownWidth > 0 ? 2 : 0);
        // Amount and phrase end at the size block's trailing edge.
        EXPECT_EQ(g.size.right(), g.blocks.sizeBlock.right());
        EXPECT_EQ(g.phrase.right(), g.blocks.sizeBlock.right());
    }
}

TEST(GroupCardGeometry, ChipsLineUpAtTheTrailingEdgeAndNoneStandsForNoChips)
{
    const GroupCardGeometry g = layOutGroupCard(QRect(0, 0, 1000, 68), cardSizes(false, false));
    // The breakdown runs from 778 to 958; the chips take 140 of it.
    ASSERT_EQ(g.chips.size(), 2);
    // The chips start at 958 - 140 = 818, and the second ends at 906 + 52 = 958, the breakdown's
    // right edge. Spare width therefore stays on the left.
    EXPECT_EQ(g.chips.at(0), QRectF(818, 34 - 7, 72, 14));
    EXPECT_EQ(g.chips.at(1), QRectF(818 + 72 + 16, 34 - 7, 52, 14));
    EXPECT_TRUE(g.none.isEmpty());

    const GroupCardGeometry none = layOutGroupCard(QRect(0, 0, 1000, 68), cardSizes(false, false, false));
    EXPECT_TRUE(none.chips.isEmpty());
    EXPECT_EQ(none.none, QRectF(958 - 30, 34 - 7, 30, 14));
}

TEST(GroupCardGeometry, AtEveryWidthPartsStayApartAndRowsOfOneListKeepChipsAlike)
{
    // Steps of 5 land on 745 and 750, just either side of the width where the chips appear.
    for (int width = 300; width <= 1600; width += 5) {
        for (const bool badge : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "width " << width << " badge " << badge);
            const QRect row(0, 0, width, 68);
            const GroupCardGeometry g = layOutGroupCard(row, cardSizes(true, badge));
            // The same row without a pill. Chips and size block must match the row that has one,
            // or the columns of a list would shift from card to card.
            const GroupCardGeometry quiet = layOutGroupCard(row, cardSizes(false, badge));
            EXPECT_EQ(g.chips.isEmpty(), quiet.chips.isEmpty());
            EXPECT_EQ(g.blocks.sizeBlock, quiet.blocks.sizeBlock);
            for (const QRectF &part : {g.title, g.pill, g.subtitle}) {
                // Parts dropped for lack of room are skipped, as their edges have no position to
                // check.
                if (!part.isEmpty()) {
                    EXPECT_GE(part.left(), g.blocks.icon.right());
                    EXPECT_LE(part.right(), g.blocks.sizeBlock.left());
                }
            }
            EXPECT_TRUE(apart(g.title, g.pill));
            EXPECT_TRUE(apart(g.badge, g.phrase));
            if (!g.badge.isEmpty()) {
                // The badge shares the size block with the phrase, so it must not stick out to the
                // left into the title block.
                EXPECT_GE(g.badge.left(), g.blocks.sizeBlock.left());
            }
            for (const QRectF &chip : g.chips) {
                EXPECT_GE(chip.left(), g.blocks.sizeBlock.right());
                EXPECT_LE(chip.right(), g.blocks.chevron.left());
            }
            // Checked outside the chip loop so that it also holds at widths where no chips are
            // shown.
            EXPECT_LE(g.blocks.sizeBlock.right(), g.blocks.chevron.left());
        }
    }
}
