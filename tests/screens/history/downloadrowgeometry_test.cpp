/*
 * Checks the pure geometry of a download row: from a rectangle, the line heights and the wanted
 * text widths come the rectangles of its controls and texts. One test pins exact positions in a
 * roomy row, the other narrows the row to see which texts give way. Both use the same line
 * metrics, so only the widths vary.
 */
#include "screens/history/downloadrowgeometry.h"

#include <gtest/gtest.h>

using namespace tarnel;

namespace {

// name 17 (ascent 13), tag 14 (ascent 11), path 15, metadata 14.
constexpr DownloadRowLines kRowLines{17, 13, 14, 11, 15, 14};

} // namespace

TEST(DownloadRowGeometry, ControlsAndLinesStandInTheirColumns)
{
    EXPECT_EQ(downloadRowHeight(kRowLines), 4 + 17 + 4 + 15 + 4 + 14 + 4 + 8);

    // The widths are those of the name, the tag, the path and then the metadata texts. The row's
    // height of 70 is the sum checked above. The details area runs from y 108 up to but not
    // including 169, one pixel short of the row's end at 170.
    const DownloadRowGeometry g = layOutDownloadRow(QRect(10, 100, 600, 70), kRowLines, {100, 60, 200, {50}});
    // The checkbox, the kind and the button on the first line, 8 below the row's top.
    EXPECT_EQ(g.checkbox, QRect(22, 108, 18, 18));
    EXPECT_EQ(g.kind, QRect(52, 108, 18, 18));
    EXPECT_EQ(g.finder, QRect(10 + 600 - 12 - 22, 108, 22, 22));
    // The texts between the kind and the button, 12 clear of each.
    EXPECT_EQ(g.details, QRect(82, 108, 576 - 12 - 82, 169 - 108));
    EXPECT_EQ(g.name, QRect(82, 108, 100, 17));
    // The tag 8 after the name, on the name's baseline.
    EXPECT_EQ(g.tag, QRect(190, 108 + 13 - 11, 60, 14));
    EXPECT_EQ(g.path, QRect(82, 108 + 17 + 4, 200, 15));
    ASSERT_EQ(g.metadata.size(), 1);
    EXPECT_EQ(g.metadata.first(), QRect(82, 108 + 17 + 4 + 15 + 4, 50, 14));
}

TEST(DownloadRowGeometry, NarrowColumnsShortenTheNameBeforeTheTagAndEndTheMetadataLine)
{
    // A row of 218 leaves a column of 100. A tag of 40 and its gap of 8 leave the name 52.
    // Metadata texts stand 12 apart: 40, 12, 30 and 12 use up 94, so the third text is cut to 6.
    // With 50 and 38 the line is full at 100, and the third would begin at 112, so it is dropped.
    struct Case {
        const char *name;
        int rowWidth;
        DownloadRowWidths widths;
        int nameWidth;
        int tagWidth;
        int pathWidth;
        QList<int> metadataWidths;
    };
    // The column is rowWidth - 12 - 18 - 12 - 18 - 12 - 12 - 22 - 12 = rowWidth - 118 wide.
    const Case cases[] = {
        {"everything whole", 600, {100, 60, 200, {50, 80, 90}}, 100, 60, 200, {50, 80, 90}},
        {"no tag: the name takes the line", 218, {150, 0, 80, {}}, 100, 0, 80, {}},
        {"the tag keeps its width, the name gets the rest", 218, {150, 40, 80, {}}, 100 - 48, 40, 80, {}},
        {"a tag wider than the column is cut to it", 218, {150, 200, 80, {}}, 0, 92, 80, {}},
        {"the path is cut to the column", 218, {10, 0, 300, {}}, 10, 0, 100, {}},
        {"the last metadata text that begins inside is cut", 218, {10, 0, 10, {40, 30, 40}}, 10, 0, 10, {40, 30, 6}},
        {"a text that would begin past the column is left out", 218, {10, 0, 10, {50, 38, 40}}, 10, 0, 10, {50, 38}},
        {"no column at all", 100, {10, 5, 10, {40}}, 0, 0, 0, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const DownloadRowGeometry g = layOutDownloadRow(QRect(0, 0, c.rowWidth, 70), kRowLines, c.widths);
        EXPECT_EQ(g.name.width(), c.nameWidth);
        EXPECT_EQ(g.tag.width(), c.tagWidth);
        EXPECT_EQ(g.path.width(), c.pathWidth);
        // Comparing whole lists also checks how many texts were placed: one left out must be
        // missing, not present with zero width.
        QList<int> metadataWidths;
        for (const QRect &rect : g.metadata)
            metadataWidths.append(rect.width());
        EXPECT_EQ(metadataWidths, c.metadataWidths);
        // Nothing reaches past the column.
        const int end = g.details.left() + g.details.width();
        // For the row of 100 the column works out at -18, so end may lie left of the column's
        // start; the maximum still admits empty rectangles standing at that start.
        for (const QRect &rect : QList<QRect>{g.name, g.tag, g.path} + g.metadata)
            EXPECT_LE(rect.left() + rect.width(), std::max(end, g.details.left()));
    }
}
