/*
 * Compares the preferred size with the screen area less the window's frame, and falls back to a
 * reduced size at the area's corner.
 */
#include "shell/windowplacement.h"

namespace tarnel {

WindowPlacement firstWindowPlacement(const QRect &available, const QMargins &frame, const QSize &preferred,
                                     const QSize &minimum)
{
    if (available.isEmpty())
        return {preferred, std::nullopt};
    const QSize room = available.marginsRemoved(frame).size();
    if (room.width() >= preferred.width() && room.height() >= preferred.height())
        return {preferred, std::nullopt};
    // The minimum is applied last and wins: room 700 by 900, preferred 1000 by 700 and minimum 800
    // by 600 give 800 by 700.
    return {preferred.boundedTo(room).expandedTo(minimum), available.topLeft()};
}

} // namespace tarnel
