#include "screens/review/artefactcardgeometry.h"

#include <gtest/gtest.h>

using namespace tarnel;

namespace {

// The action labels' widths as the card measures them, to the point.
CardPartSizes actionSizes()
{
    CardPartSizes sizes;
    sizes.checkbox = QSizeF(18, 18);
    sizes.name = QSizeF(120, 19);
    sizes.sizeText = QSizeF(70, 24);
    sizes.badge = QSizeF(64, 24);
    sizes.pathHeight = 16;
    sizes.reveal = QSizeF(147, 16);
    sizes.ignore = QSizeF(58, 16);
    sizes.details = QSizeF(66, 16);
    return sizes;
}

} // namespace

// Beside the detail panel the cards narrowed until "Details" lay past the
// card's edge, cut to "De": the bar wraps at the width it stops fitting, on
// both sides of each boundary, and no control ever passes the card's edge.
TEST(ArtefactCardGeometry, TheActionBarWrapsWhereItsControlsStopFittingAndNeverPassesTheEdge)
{
    const CardPartSizes sizes = actionSizes();
    const CardMetrics metrics;
    // One line: 16 + 147 + 12 + 58 + 8 + 66 + 16 = 323.
    const qreal oneLine = oneLineActionBarCardWidth(sizes, metrics);
    ASSERT_EQ(oneLine, 323);
    // Reveal and Ignore on one line: 16 + 147 + 12 + 58 + 16 = 249.
    const qreal twoOnOneLine = 249;
    // Reveal alone, Ignore and Details below it: 16 + 147 + 16 = 179, as
    // 58 + 8 + 66 = 132 fit beside each other.
    const qreal revealAlone = 179;
    struct Case {
        qreal width;
        int detailsLine;
        int ignoreLine;
    };
    const Case cases[] = {
        {900, 0, 0},          {oneLine, 0, 0},          {oneLine - 1, 1, 0},
        {twoOnOneLine, 1, 0}, {twoOnOneLine - 1, 1, 1}, {revealAlone, 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "width " << c.width);
        const CardGeometry geometry = layOutCard(c.width, sizes, metrics);
        const qreal lineHeight = 16; // the labels', in one font
        const auto lineOf = [&](const QRectF &rect) {
            return int((rect.center().y() - geometry.reveal.center().y()) / (lineHeight + metrics.minimumActionSpacer)
                       + 0.5);
        };
        EXPECT_EQ(lineOf(geometry.ignore), c.ignoreLine);
        EXPECT_EQ(lineOf(geometry.details), c.detailsLine);
        const qreal right = c.width - metrics.padding;
        for (const QRectF &control : {geometry.reveal, geometry.ignore, geometry.details}) {
            // Whole: as wide as measured, inside the card's padding.
            EXPECT_GE(control.left(), metrics.padding);
            EXPECT_LE(control.right(), right);
        }
        EXPECT_EQ(geometry.reveal.left(), metrics.padding);
        // A control that starts a line starts it at the leading edge, but
        // Details keeps to the trailing edge of its line.
        EXPECT_EQ(geometry.ignore.left(),
                  c.ignoreLine == 0 ? geometry.reveal.right() + metrics.actionSpacing : metrics.padding);
        EXPECT_EQ(geometry.details.right(), right);
        EXPECT_FALSE(geometry.reveal.intersects(geometry.ignore));
        EXPECT_FALSE(geometry.ignore.intersects(geometry.details));
        // Each wrapped line makes the card taller by a line and its spacing.
        const CardGeometry wide = layOutCard(900, sizes, metrics);
        EXPECT_EQ(geometry.height - wide.height, c.detailsLine * (lineHeight + metrics.minimumActionSpacer));
        EXPECT_GE(geometry.details.top(), geometry.divider.bottom());
        EXPECT_LE(geometry.details.bottom(), geometry.height - metrics.padding);
    }
}

// The detail panel gives way to the cards first: full width while the cards'
// column keeps its width, then narrower down to the panel's own minimum, and
// only then do the cards narrow, down to theirs. On a screen too small for
// both minimums (1024 × 768 at scale 2) the cards' page was cut at the side:
// there the panel takes the whole screen.
TEST(ArtefactCardGeometry, TheDetailPanelGivesWayBeforeTheCardsAndTakesAScreenTooSmallForBoth)
{
    constexpr int column = 400;
    constexpr int cards = 320;
    constexpr int minimum = 280;
    constexpr int full = 360;
    const struct {
        int screen;
        int panel;
    } cases[] = {
        {1600, full},
        {column + full, full},
        {column + full - 1, full - 1},
        {column + minimum + 1, minimum + 1},
        {column + minimum, minimum},
        {column + minimum - 1, minimum},
        {cards + minimum, minimum},
        {cards + minimum - 1, cards + minimum - 1},
        {500, 500},
    };
    for (const auto &c : cases)
        EXPECT_EQ(detailPanelWidth(c.screen, column, cards, minimum, full), c.panel) << c.screen;
    // A panel whose content needs more than its full width keeps the full
    // width, and takes the screen only where that does not fit beside the
    // cards.
    EXPECT_EQ(detailPanelWidth(cards + full, column, cards, 420, full), full);
    EXPECT_EQ(detailPanelWidth(cards + full - 1, column, cards, 420, full), cards + full - 1);
}
