#pragma once

// Shared painting helpers and the pure geometry of the components, so that
// paintEvent, sizeHint and the tests read the same numbers.

#include <QColor>
#include <QMarginsF>
#include <QPainterPath>
#include <QRectF>

class QPainter;

namespace orv {

// A disabled control, ring and fill included, is drawn at this opacity.
constexpr qreal kDisabledOpacity = 0.4;

// A rounded rectangle. Qt draws circular corners; the platform's continuous
// corner curve is a close enough stand-in at these radii.
QPainterPath roundedPath(const QRectF &rect, qreal radius);

// A capsule: ends fully rounded whatever the rectangle's height.
QPainterPath capsulePath(const QRectF &rect);

// Linear mix of two colours, alpha included; t = 0 gives from, 1 gives to.
QColor mixColors(const QColor &from, const QColor &to, qreal t);

// Strokes the part of a centred stroke of `width` around path's outline that
// lies inside rect's rounded shape — what stroking and then clipping to the
// same shape shows.
void strokeInside(QPainter &painter, const QRectF &rect, qreal radius, const QColor &color, qreal width);
// The width to give strokeInside for a line `shown` wide inside the edge.
constexpr qreal centredStrokeShowing(qreal shown)
{
    return 2 * shown;
}

} // namespace orv
