#pragma once

// Opens the main window and every other window and dialog within its
// screen's available area (the screen less the desktop's panels), frame
// included.

#include "kits/ui/windowplacement.h"

#include <functional>
#include <optional>

class QWidget;

namespace orv {

// Told the placement before the window takes it: a window whose parts hold
// up its minimum lowers theirs as much as the window's gives way.
using PlacementGivingWay = std::function<void(const WindowPlacement &)>;

// The height a window's contents need at a width of the window: wrapped text
// needs more where the area makes the window narrower than it asked.
using NeededHeight = std::function<int(int width)>;

// Sizes and places the top-level `window` for the available area
// `available` by firstWindowPlacement with `preferred` and the window's own
// `minimum`, before it is first shown, and again, once, when the window
// manager has framed it: only then is the frame known. After that the window
// stays where the user moves it. What the contents need is measured at the
// width the window gets, each time.
void placeWithinArea(QWidget &window, const QRect &available, QSize preferred, QSize minimum,
                     const PlacementGivingWay &givingWay = {}, const NeededHeight &needed = {},
                     const std::optional<QRect> &over = std::nullopt);

// The same within the available area of a screen: at `preferred` where the
// area holds it with its frame; otherwise at the largest size the area
// holds. Its minimum (as set, or as its layout asks) gives way to the area,
// so what the window holds scrolls where the area is smaller. A window that
// knows what its contents `need` opens at that where the area cannot hold
// `preferred` (firstWindowPlacement).
//
// A window opened over another, the window `over` it was opened from or,
// without one, its parent's window, opens within the area of that window's
// screen, centred over it as far as the area allows, also where the area
// cuts it: About over the main window, a sheet over the main window, a
// dialog over the sheet that opened it. Only a window opened over none is
// left to the window system on its own screen, or put in the area's corner
// where the area cuts it.
void placeWithinScreen(QWidget &window, QSize preferred, const NeededHeight &needed = {},
                       const QWidget *over = nullptr);

// At the size the window would open at by itself: the size it was given,
// else its size hint.
void placeWithinScreen(QWidget &window);

} // namespace orv
