#pragma once

// Where the parts of a capsule (a badge, a pill, a chip) go: an optional
// icon, then an optional text, centred vertically between the margins. Pure,
// so painting, size hints and tests read the same numbers.

#include <QRectF>
#include <QSizeF>

namespace orv {

struct ORVCapsuleMetrics {
    qreal horizontalMargin = 8;
    qreal verticalMargin = 4;
    qreal spacing = 5;
};

struct ORVCapsuleLayout {
    QSizeF size;     // the capsule, margins included
    QRectF iconRect; // null without an icon
    QRectF textRect; // null without a text
};

// An empty size means the part is absent.
ORVCapsuleLayout layOutCapsule(QSizeF iconSize, QSizeF textSize, const ORVCapsuleMetrics &metrics);

} // namespace orv
