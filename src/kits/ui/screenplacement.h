#pragma once

// Opens a top-level window or dialog within its screen's available area (the
// screen less the desktop's panels), frame included, as the main window opens.

class QSize;
class QWidget;

namespace orv {

// Sizes and places the top-level `window` before it is first shown, on the
// screen of its parent's window (its own without a parent), by
// firstWindowPlacement: at `preferred` where the area holds it with its
// frame, the window system placing it; otherwise at the largest size the
// area holds, at the area's corner. Its minimum (as set, or as its layout
// asks) gives way to the area, so what the window holds scrolls where the
// area is smaller. It is placed again, once, when the window manager has
// framed it: only then is the frame known.
void placeWithinScreen(QWidget &window, QSize preferred);

// At the size the window would open at by itself: the size it was given,
// else its size hint.
void placeWithinScreen(QWidget &window);

} // namespace orv
