#pragma once

// Where the main window first opens, as a pure function of the screen's
// available area (the screen less the desktop's panels).

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

namespace tarnel {

struct WindowPlacement {
    // Of the window without its frame.
    QSize size;
    // Of the frame's top-left corner; none leaves the place to the window
    // manager.
    std::optional<QPoint> framePosition;

    bool operator==(const WindowPlacement &) const = default;
};

// At `preferred` where `available` holds it with its `frame`, placed by the
// window manager. Otherwise at the largest size the area holds in each
// direction, never below `minimum`, with the frame's top-left corner on the
// area's, so what does not fit runs off at the right and the bottom, away
// from the menus and the title bar. Without an area (no screen known) at
// `preferred`.
WindowPlacement firstWindowPlacement(const QRect &available, const QMargins &frame, const QSize &preferred,
                                     const QSize &minimum);

} // namespace tarnel
