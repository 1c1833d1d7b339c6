/*
 * Checks the rectangles that layOutHistoryRow gives the parts of one history row. Line heights and
 * text widths are fixed numbers handed in, so the expected pixels depend on no font. One test pins
 * the vertical places, one traces the widths through four cases, and the last sweeps many widths
 * for texts that leave the row or meet.
 */
#include "screens/history/historyrowgeometry.h"

#include <gtest/gtest.h>

using namespace tarnel;

namespace {

// The summary line is 17 high with its baseline 13 below its top, so a line starting at 216 has
// its baseline at 229. The 14 is the height of the meta line, and the 11 the rise of the status
// label above that same baseline.
constexpr HistoryRowLines kLines{17, 13, 14, 11};
constexpr HistoryRowWidths kWidths{110, 300, 400};

} // namespace

TEST(HistoryRowGeometry, TheRowIsTwoLinesInsideItsPaddingAndADivider)
{
    EXPECT_EQ(historyRowHeight(kLines), 16 + 17 + 4 + 14 + 16 + 1);
    const HistoryRowGeometry g = layOutHistoryRow(QRect(10, 200, 1000, 68), kLines, kWidths);
    EXPECT_EQ(g.symbol, QRect(26, 216, 18, 16));
    // The dot sits on the middle of the label's capitals, on the summary's baseline 229.
    EXPECT_EQ(g.dot, QRectF(874, 229 - 5.5 - 3 - 1, 6, 6));
    EXPECT_EQ(g.status.top(), 229 - 11);
    EXPECT_EQ(g.meta.top(), 216 + 17 + 4);
}

TEST(HistoryRowGeometry, TheStatusKeepsItsWidthUntilTheSummaryWouldHaveLessThanHalf)
{
    struct Case {
        const char *name;
        int width;
        int statusLeft;
        int statusWidth;
        int summaryWidth;
        int metaWidth;
    };
    // Texts from 10 + 16 + 18 + 12 = 56 to 10 + width - 16; the dot and its
    // spacing take 10 before the label.
    const Case cases[] = {
        {"wide: every text whole, the label flush right", 1000, 994 - 110, 110, 300, 400},
        {"the summary shortens to stay 8 clear of the dot", 400, 394 - 110, 110, 394 - 120 - 8 - 56, 338},
        // 238 wide: the label and its dot get half, 119.
        {"the label gives way to half the column", 300, 294 - 109, 109, 294 - 119 - 8 - 56, 238},
        {"no room for texts", 62, 56, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const HistoryRowGeometry g = layOutHistoryRow(QRect(10, 200, c.width, 68), kLines, kWidths);
        EXPECT_EQ(g.status.left(), c.statusLeft);
        EXPECT_EQ(g.status.width(), c.statusWidth);
        EXPECT_EQ(g.dot.left() + 10, g.status.left());
        EXPECT_EQ(g.summary.left(), 56);
        EXPECT_EQ(g.summary.width(), c.summaryWidth);
        EXPECT_EQ(g.meta.left(), 56);
        EXPECT_EQ(g.meta.width(), c.metaWidth);
    }
}

TEST(HistoryRowGeometry, AtEveryWidthTheTextsStayInTheRowAndApart)
{
    // Steps of 3 visit odd and even widths alike, so the rounding of a halved column is met both
    // ways.
    for (int width = 120; width <= 1400; width += 3) {
        SCOPED_TRACE(::testing::Message() << "width " << width);
        const QRect row(10, 200, width, historyRowHeight(kLines));
        const HistoryRowGeometry g = layOutHistoryRow(row, kLines, kWidths);
        for (const QRect &text : {g.symbol, g.summary, g.status, g.meta}) {
            if (!text.isEmpty()) {
                EXPECT_TRUE(row.contains(text)) << text.x() << "," << text.y() << " " << text.width();
            }
        }
        // The dot has fractional edges, 219.5 to 225.5 in the first test, so it is widened to the
        // whole pixels 219 to 226 before the check.
        EXPECT_TRUE(row.contains(g.dot.toAlignedRect()));
        EXPECT_LT(g.symbol.right(), g.summary.left());
        EXPECT_LE(g.summary.right() + 8, g.dot.left());
        EXPECT_LE(g.status.width(), kWidths.status);
    }
}
