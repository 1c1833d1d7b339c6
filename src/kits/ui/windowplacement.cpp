#include "kits/ui/windowplacement.h"

namespace orv {

WindowPlacement firstWindowPlacement(const QRect &available, const QMargins &frame, const QSize &preferred,
                                     const QSize &minimum, const std::optional<QSize> &needed)
{
    if (available.isEmpty())
        return {preferred, minimum, std::nullopt};
    const QSize room = available.marginsRemoved(frame).size();
    if (room.width() >= preferred.width() && room.height() >= preferred.height())
        return {preferred.expandedTo(minimum.boundedTo(room)), minimum.boundedTo(room), std::nullopt};
    const QSize most = needed ? room.boundedTo(*needed) : room;
    const QSize smallest = minimum.boundedTo(most);
    const QSize size = preferred.boundedTo(most).expandedTo(smallest);
    if (size.width() < room.width() && size.height() < room.height())
        return {size, smallest, std::nullopt};
    return {size, smallest, available.topLeft()};
}

} // namespace orv
