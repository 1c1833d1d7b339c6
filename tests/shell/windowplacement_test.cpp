/*
 * Checks the size and position chosen for a window's first appearance, as a table of screen areas
 * run through one function. A placement without a position means that the preferred size fits and
 * the place is left open; otherwise the frame goes to the area's top left corner.
 */
#include "shell/windowplacement.h"

#include <gtest/gtest.h>

using namespace tarnel;

namespace {

// The window's default and minimum sizes, and a frame with a title bar.
const QSize preferred(1180, 760);
const QSize minimum(720, 499);
const QMargins titled(1, 24, 1, 1);

TEST(WindowPlacement, DefaultSizeWhereTheAreaHoldsItElseTheLargestItHoldsNeverBelowTheMinimum)
{
    struct Case {
        const char *name;
        QRect available;
        QMargins frame;
        WindowPlacement expected;
    };
    // The titled frame adds 1 + 1 to the width and 24 + 1 to the height, so 1180 x 760 needs
    // exactly 1182 x 785. At 1181 wide, 1179 remain. In an area 476 high, 451 would remain, so the
    // minimum of 499 wins.
    const Case cases[] = {
        {"a large screen", QRect(0, 0, 1920, 1080), titled, {preferred, std::nullopt}},
        {"exactly the window and its frame", QRect(0, 0, 1182, 785), titled, {preferred, std::nullopt}},
        {"a pixel too narrow", QRect(0, 0, 1181, 785), titled, {QSize(1179, 760), QPoint(0, 0)}},
        {"a pixel too low", QRect(0, 0, 1182, 784), titled, {QSize(1180, 759), QPoint(0, 0)}},
        {"a panel above, on the second screen",
         QRect(1600, 32, 1280, 768),
         titled,
         {QSize(1180, 743), QPoint(1600, 32)}},
        {"800 x 500 at scale 2, panel below", QRect(0, 0, 800, 476), titled, {QSize(798, 499), QPoint(0, 0)}},
        {"smaller than the minimum", QRect(0, 0, 640, 400), titled, {minimum, QPoint(0, 0)}},
        {"the frame not known yet", QRect(0, 0, 800, 500), QMargins(), {QSize(800, 500), QPoint(0, 0)}},
        {"no screen known", QRect(), titled, {preferred, std::nullopt}},
    };
    for (const Case &c : cases) {
        const WindowPlacement placed = firstWindowPlacement(c.available, c.frame, preferred, minimum);
        EXPECT_EQ(placed.size, c.expected.size) << c.name;
        EXPECT_EQ(placed.framePosition, c.expected.framePosition) << c.name;
    }
}

} // namespace
