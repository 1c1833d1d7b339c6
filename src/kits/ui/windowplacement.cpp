#include "kits/ui/windowplacement.h"

#include <algorithm>

namespace orv {

namespace {

// The frame's corner that centres it over `over`, kept within `available`
// (which holds the frame).
QPoint centredOver(const QRect &over, const QSize &frameSize, const QRect &available)
{
    const QPoint corner = over.topLeft()
                          + QPoint((over.width() - frameSize.width()) / 2, (over.height() - frameSize.height()) / 2);
    return {std::clamp(corner.x(), available.left(), available.left() + available.width() - frameSize.width()),
            std::clamp(corner.y(), available.top(), available.top() + available.height() - frameSize.height())};
}

} // namespace

WindowPlacement firstWindowPlacement(const QRect &available, const QMargins &frame, const QSize &preferred,
                                     const QSize &minimum, const std::optional<QSize> &needed,
                                     const std::optional<QRect> &over)
{
    if (available.isEmpty())
        return {preferred, minimum, std::nullopt};
    const QSize room = available.marginsRemoved(frame).size();
    const auto placedBy = [&](const QSize &size) -> std::optional<QPoint> {
        if (!over)
            return std::nullopt;
        return centredOver(*over, size.grownBy(frame), available);
    };
    if (room.width() >= preferred.width() && room.height() >= preferred.height()) {
        const QSize size = preferred.expandedTo(minimum.boundedTo(room));
        return {size, minimum.boundedTo(room), placedBy(size)};
    }
    const QSize most = needed ? room.boundedTo(*needed) : room;
    const QSize smallest = minimum.boundedTo(most);
    const QSize size = preferred.boundedTo(most).expandedTo(smallest);
    // Over a window, the direction the area cuts takes the area's edge by
    // the clamp alone, and the other one stays centred over that window.
    if (over || (size.width() < room.width() && size.height() < room.height()))
        return {size, smallest, placedBy(size)};
    return {size, smallest, available.topLeft()};
}

} // namespace orv
