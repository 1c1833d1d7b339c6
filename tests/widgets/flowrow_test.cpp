/*
 * Checks how flowRow turns item sizes, a spacing and an optional width into frames and a total
 * size. A table fixes exact results for chosen cases, then a sweep over many widths checks rules
 * that hold wherever the rows break.
 */
#include "widgets/flowrow.h"

#include <gtest/gtest.h>

using namespace tarnel;

namespace {

struct FlowCase {
    const char *name;
    QList<QSize> sizes;
    int spacing;
    // Unset means no limit, so everything stays in one row; 0 is a real limit, which puts each
    // item on its own row.
    std::optional<int> width;
    QSize expectedSize;
    QList<QPoint> expectedOrigins;
};

} // namespace

TEST(FlowRow, WrapsAndSizesAsTheTableSays)
{
    // With width 90 and spacing 8, two items of 40 end at 88. The third would end at 136, so it
    // starts a row at y = 30 + 8 = 38, and the height is 38 + 10 = 48.
    const FlowCase cases[] = {
        {"no items, no width", {}, 8, std::nullopt, QSize(0, 0), {}},
        {"no items, a width is reported whole", {}, 8, 120, QSize(120, 0), {}},
        {"no width keeps one row; one spacing per item in the width",
         {{10, 5}, {20, 7}, {30, 3}},
         4,
         std::nullopt,
         QSize(72, 7),
         {{0, 0}, {14, 0}, {38, 0}}},
        {"width 0 puts each item on its own row",
         {{10, 5}, {20, 7}, {5, 2}},
         4,
         0,
         QSize(0, 5 + 4 + 7 + 4 + 2),
         {{0, 0}, {0, 9}, {0, 20}}},
        {"rows are as tall as their tallest item, top-aligned",
         {{40, 20}, {40, 30}, {40, 10}},
         8,
         90,
         QSize(90, 48),
         {{0, 0}, {48, 0}, {0, 38}}},
        {"an item ending exactly at the edge stays on the row",
         {{50, 10}, {45, 10}},
         5,
         100,
         QSize(100, 10),
         {{0, 0}, {55, 0}}},
        {"a too-wide item not first moves to a row of its own, and the next starts another",
         {{30, 10}, {200, 12}, {30, 10}},
         5,
         100,
         QSize(100, 10 + 5 + 12 + 5 + 10),
         {{0, 0}, {0, 15}, {0, 32}}},
        {"a too-wide first item leaves no empty row above it",
         {{200, 12}, {30, 10}},
         5,
         100,
         QSize(100, 12 + 5 + 10),
         {{0, 0}, {0, 17}}},
        {"the whole width is reported even when the items need less", {{10, 10}}, 8, 300, QSize(300, 10), {{0, 0}}},
    };
    for (const FlowCase &c : cases) {
        SCOPED_TRACE(c.name);
        const FlowRowPlacement placement = flowRow(c.sizes, c.spacing, c.width);
        EXPECT_EQ(placement.size, c.expectedSize);
        // A differing count ends the test here, before at(i) could read past the end of the
        // frames.
        ASSERT_EQ(placement.frames.size(), c.sizes.size());
        for (qsizetype i = 0; i < c.sizes.size(); ++i) {
            EXPECT_EQ(placement.frames.at(i).topLeft(), c.expectedOrigins.at(i)) << "item " << i;
            // Items are placed at exactly their own size, never stretched.
            EXPECT_EQ(placement.frames.at(i).size(), c.sizes.at(i)) << "item " << i;
        }
    }
}

TEST(FlowRow, PlacementStaysInsideTheWidthUnlessAnItemIsTooWide)
{
    const QList<QSize> sizes = {{33, 10}, {17, 14}, {41, 9}, {8, 8}, {60, 12}, {25, 11}, {12, 20}};
    for (int width = 0; width <= 200; width += 7) {
        SCOPED_TRACE(width);
        const FlowRowPlacement placement = flowRow(sizes, 6, width);
        int bottom = 0;
        for (const QRect &frame : placement.frames) {
            // An item with x above 0 shares its row with an earlier one, so it must have fitted.
            // One at x 0 may stick out, as the 60 wide item does at width 56.
            if (frame.x() > 0) {
                EXPECT_LE(frame.x() + frame.width(), width);
            }
            bottom = std::max(bottom, frame.y() + frame.height());
        }
        EXPECT_EQ(placement.size.height(), bottom);
    }
}
