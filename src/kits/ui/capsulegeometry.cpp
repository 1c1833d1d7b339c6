/*
 * Places an optional icon and an optional text side by side and derives the capsule's size from
 * them, in coordinates that start at its own top left corner.
 */
#include "kits/ui/capsulegeometry.h"

#include <algorithm>

namespace orv {

ORVCapsuleLayout layOutCapsule(QSizeF iconSize, QSizeF textSize, const ORVCapsuleMetrics &metrics)
{
    // A part counts as absent when either its width or its height is zero or less.
    const bool hasIcon = !iconSize.isEmpty();
    const bool hasText = !textSize.isEmpty();
    const qreal contentHeight = std::max(hasIcon ? iconSize.height() : 0.0, hasText ? textSize.height() : 0.0);
    const qreal height = contentHeight + 2 * metrics.verticalMargin;

    ORVCapsuleLayout layout;
    qreal x = metrics.horizontalMargin;
    if (hasIcon) {
        layout.iconRect = QRectF(QPointF(x, (height - iconSize.height()) / 2), iconSize);
        x += iconSize.width();
    }
    // The gap belongs between two parts only. With the default metrics, a 10 by 10 icon and a 40
    // by 14 text put the text at x 23 and give a capsule of 71 by 22.
    if (hasIcon && hasText)
        x += metrics.spacing;
    if (hasText) {
        layout.textRect = QRectF(QPointF(x, (height - textSize.height()) / 2), textSize);
        x += textSize.width();
    }
    layout.size = QSizeF(x + metrics.horizontalMargin, height);
    return layout;
}

} // namespace orv
