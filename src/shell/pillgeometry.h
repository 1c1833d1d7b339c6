#pragma once

// Where the parts of a capsule badge or pill go: an optional icon, then an
// optional text, centred vertically between the margins. Pure, so painting,
// size hints and tests read the same numbers.

#include <QRectF>
#include <QSizeF>

namespace tarnel {

struct PillMetrics {
    qreal horizontalMargin = 8;
    qreal verticalMargin = 4;
    qreal spacing = 5;
};

struct PillLayout {
    QSizeF size;     // the capsule, margins included
    QRectF iconRect; // null without an icon
    QRectF textRect; // null without a text
};

// An empty size means the part is absent.
PillLayout layOutPill(QSizeF iconSize, QSizeF textSize, const PillMetrics &metrics);

} // namespace tarnel
