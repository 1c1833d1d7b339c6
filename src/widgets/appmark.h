#pragma once

// The product's mark, painted (no image file): a tarn, snow-capped peaks
// above the still lake at their foot, the light on the water in the
// secondary accent, on a rounded square in the accent.

#include <QIcon>
#include <QRectF>
#include <QtGlobal>

class QPainter;

namespace tarnel {

// The light on the water: the product's secondary accent, which the brand
// pack registers too (shell/branding.h).
inline constexpr quint32 appMarkLightHex = 0xD6A642;

// The product's mark in rect, its square's corner radius in proportion.
void paintAppMark(QPainter &painter, const QRectF &rect, qreal radius);
// The mark at the sizes a window icon is asked for.
QIcon appMarkIcon();
// The running application's icon (the window icon), or the mark when none
// is set: what the sidebar header and the welcome step show.
QIcon applicationIcon();

} // namespace tarnel
