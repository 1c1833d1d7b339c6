/*
 * Checks the pure layout arithmetic behind a plan row, a header and a note: given a left edge, a
 * width and measured text sizes, the layout functions return rectangles and the height functions
 * return the space they take. Expected numbers are worked out by hand from the fixed sizes set up
 * here, so a change to a padding, a gap or a size means redoing the sums. Row tests pair exact
 * tables at chosen widths with a sweep that checks only relations between rectangles.
 */
#include "screens/review/planrowgeometry.h"

#include <gtest/gtest.h>

using namespace tarnel::review;

namespace {

// The 17 opens the size column and the 14 is the hint line in the height sums below.
constexpr PlanLineHeights kLines{17, 15, 15, 14};

// Parts switched off keep their default size, and the layout has to read that as absent: without a
// folder, the location is expected at 76 with no gap before it.
PlanRowSizes rowSizes(bool pill, bool folder, bool hint)
{
    PlanRowSizes sizes;
    sizes.lines = kLines;
    sizes.sizeWidth = 56;
    sizes.badge = QSize(72, 20);
    sizes.nameWidth = 140;
    if (pill)
        sizes.pill = QSize(96, 18);
    if (folder)
        sizes.folderWidth = 90;
    sizes.locationWidth = 260;
    if (hint)
        sizes.hintWidth = 180;
    return sizes;
}

// A part that lost its room is an empty rectangle, which counts as apart wherever it was placed.
bool apart(const QRect &a, const QRect &b)
{
    return a.isEmpty() || b.isEmpty() || !a.intersects(b);
}

} // namespace

TEST(PlanRowGeometry, RowHeightIsTheTallerColumnAndTheHintAddsALine)
{
    // Info 18 + 3 + 15 = 36 is shorter than the size column 17 + 4 + 20 = 41.
    EXPECT_EQ(planRowHeight(kLines, false), 24 + 41);
    // With the hint the info column, 36 + 3 + 14 = 53, is the taller.
    EXPECT_EQ(planRowHeight(kLines, true), 24 + 53);
    // Two functions arrive at the row height separately, so this ties them together: both must
    // give 77 with the hint.
    EXPECT_EQ(layOutPlanRow(32, 600, rowSizes(true, true, true)).panel.height(), planRowHeight(kLines, true));
}

TEST(PlanRowGeometry, PartsFollowTheirNaturalWidthsUntilTheRoomRunsOut)
{
    // The folder gets at most half the info column, rounded down, and the location takes the rest
    // after a gap of 8. At 300 wide that is 155 / 2 = 77, then 155 - 77 - 8 = 70. A folder
    // squeezed to nothing still keeps its gap, hence 76 + 8 at no width.
    struct Case {
        const char *name;
        int width;
        bool pill;
        bool folder;
        bool hint;
        bool showsPill;
        int nameWidth;
        int folderWidth;
        int locationLeft;
        int locationWidth;
    };
    // Info column from 32 + 16 + 16 + 12 = 76; at 600 it ends at
    // 32 + 600 - 16 - 1 - 72 - 12 = 531, 455 wide.
    const Case cases[] = {
        {"wide, everything whole", 600, true, true, true, true, 140, 90, 76 + 90 + 8, 260},
        {"no project: the location starts the line", 600, false, false, false, false, 140, 0, 76, 260},
        // 300 wide: info 155; the pill needs 2 * (96 + 8) = 208, so it goes.
        {"narrow, the pill gives way", 300, true, true, false, false, 140, 77, 76 + 77 + 8, 155 - 77 - 8},
        // 180 wide: info 35; every text shortens, none is wider than its room.
        {"very narrow", 180, true, true, true, false, 35, 17, 76 + 17 + 8, 35 - 17 - 8},
        {"no width at all", 0, true, true, true, false, 0, 0, 76 + 8, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const PlanRowGeometry g = layOutPlanRow(32, c.width, rowSizes(c.pill, c.folder, c.hint));
        EXPECT_EQ(g.name.left(), 76);
        EXPECT_EQ(g.name.width(), c.nameWidth);
        // The pill is shown or dropped as a whole, while the texts shorten.
        EXPECT_EQ(!g.pill.isEmpty(), c.showsPill);
        if (c.showsPill) {
            EXPECT_EQ(g.pill.left(), g.name.left() + g.name.width() + 8);
        }
        EXPECT_EQ(g.folder.width(), c.folderWidth);
        EXPECT_EQ(g.location.left(), c.locationLeft);
        EXPECT_EQ(g.location.width(), c.locationWidth);
        EXPECT_EQ(!g.hint.isEmpty(), c.hint && c.width > 0);
        // The size column hugs the trailing padding whatever the width.
        EXPECT_EQ(g.size.left() + g.size.width(), 32 + c.width - 16);
        EXPECT_EQ(g.badge.left() + g.badge.width(), 32 + c.width - 16);
    }
}

TEST(PlanRowGeometry, AtEveryWidthTheInfoColumnStaysClearOfTheSizeColumn)
{
    // The odd step visits both odd and even widths, so halving is tried with and without a
    // remainder.
    for (int width = 0; width <= 900; width += 7) {
        for (const bool pill : {false, true}) {
            for (const bool hint : {false, true}) {
                SCOPED_TRACE(::testing::Message() << "width " << width << " pill " << pill << " hint " << hint);
                const PlanRowSizes sizes = rowSizes(pill, true, hint);
                const PlanRowGeometry g = layOutPlanRow(32, width, sizes);
                // Both parts end at the same right edge, so the wider one sets where the column
                // begins.
                const int sizeColumnLeft = std::min(g.size.left(), g.badge.left());
                for (const QRect &part : {g.name, g.pill, g.folder, g.location, g.hint}) {
                    if (part.isEmpty())
                        continue;
                    EXPECT_GE(part.left(), g.mark.left() + g.mark.width());
                    // right() is the last column inside the part, so a strict comparison still
                    // lets the two touch without overlapping.
                    EXPECT_LT(part.right(), sizeColumnLeft);
                    EXPECT_TRUE(part.top() >= g.panel.top() && part.bottom() <= g.panel.bottom());
                }
                EXPECT_TRUE(apart(g.name, g.pill));
                EXPECT_TRUE(apart(g.folder, g.location));
                EXPECT_LE(g.name.width(), sizes.nameWidth);
                EXPECT_LE(g.location.width(), sizes.locationWidth);
            }
        }
    }
}

TEST(PlanRowGeometry, HeaderTitleAndCountShareTheLineAndTheDescriptionWrapsBelow)
{
    // The title takes its room first. At 258 wide, 258 - 80 - 150 - 8 leaves 20 for the count; at
    // 180 the title itself is cut to 100.
    struct Case {
        const char *name;
        int width;
        int titleWidth;
        int foundWidth;
    };
    // Symbol 72 wide from 32: the title starts at 112.
    const Case cases[] = {
        {"both whole", 600, 150, 60},
        {"the count shortens first", 112 - 32 + 150 + 8 + 20, 150, 20},
        {"the title shortens, no room is left for the count", 112 - 32 + 100, 100, 0},
        {"no width", 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const PlanHeaderGeometry g = layOutPlanHeader(32, c.width, {QSize(72, 22), 150, 60, 40});
        // The symbol keeps its full size at every width, even zero: (26 - 22) / 2 = 2 below 24
        // gives a top of 26.
        EXPECT_EQ(g.symbol, QRect(32, 36 - 11 + 1, 72, 22)) << "centred on the 26-point line from 24";
        EXPECT_EQ(g.title.left(), 112);
        EXPECT_EQ(g.title.width(), c.titleWidth);
        EXPECT_EQ(g.found.width(), c.foundWidth);
        // The count's left edge follows the shortened title and keeps the gap even when the count
        // is empty.
        EXPECT_EQ(g.found.left(), 112 + c.titleWidth + 8);
        EXPECT_EQ(g.description, QRect(32, 24 + 26 + 12, c.width, 40));
    }
    EXPECT_EQ(planHeaderHeight(40), 24 + 26 + 12 + 40 + 12);
}

TEST(PlanRowGeometry, TheNoteWrapsBesideItsShield)
{
    const PlanNoteGeometry g = layOutPlanNote(24, 500, 30);
    EXPECT_EQ(g.symbol, QRect(24, 25, 14, 14));
    EXPECT_EQ(g.note, QRect(24 + 22, 24, 500 - 22, 30));
    EXPECT_EQ(planNoteHeight(30), 54);
    // 10 - 22 would be negative, so the width has to stop at zero.
    EXPECT_EQ(layOutPlanNote(24, 10, 30).note.width(), 0) << "narrower than the indent";
}
