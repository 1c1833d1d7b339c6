#include "kits/ui/windowplacement.h"

namespace orv {

WindowPlacement firstWindowPlacement(const QRect &available, const QMargins &frame, const QSize &preferred,
                                     const QSize &minimum)
{
    if (available.isEmpty())
        return {preferred, minimum, std::nullopt};
    const QSize room = available.marginsRemoved(frame).size();
    const QSize smallest = minimum.boundedTo(room);
    if (room.width() >= preferred.width() && room.height() >= preferred.height())
        return {preferred.expandedTo(smallest), smallest, std::nullopt};
    return {preferred.boundedTo(room).expandedTo(smallest), smallest, available.topLeft()};
}

} // namespace orv
