#pragma once

// Where a window first opens, as a pure function of its screen's available
// area (the screen less the desktop's panels): the main window and every
// window and dialog the application opens.

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

namespace orv {

struct WindowPlacement {
    // Of the window without its frame.
    QSize size;
    // The smallest the window may be made: its own minimum, or as much of
    // it as the area holds, so that the window never needs more than its
    // screen and its pages scroll instead.
    QSize minimum;
    // Of the frame's top-left corner; none leaves the place to the window
    // manager.
    std::optional<QPoint> framePosition;

    bool operator==(const WindowPlacement &) const = default;
};

// At `preferred` where `available` holds it with its `frame`, placed by the
// window manager. Otherwise at the largest size the area holds in each
// direction, with the frame's top-left corner on the area's. Where the area
// is smaller than `minimum`, the minimum gives way to it. Without an area
// (no screen known) at `preferred` and `minimum`.
//
// A window that knows what its contents `need` (less than `preferred`, with
// room to spare under them) opens at that instead where the area cannot
// hold `preferred`, its minimum giving way to it too: the area's whole
// height would only show the spare room, below the last row. Where the
// area holds that size, the window manager places it.
//
// A window opened `over` another (the frame of the window the user opened
// it from) is never left to the window manager nor put in the area's
// corner: its frame stands centred over that window's, moved as little as
// keeps it within the area. Where the area cuts it in one direction, only
// that direction takes the area's edge; the other stays centred.
WindowPlacement firstWindowPlacement(const QRect &available, const QMargins &frame, const QSize &preferred,
                                     const QSize &minimum, const std::optional<QSize> &needed = std::nullopt,
                                     const std::optional<QRect> &over = std::nullopt);

} // namespace orv
