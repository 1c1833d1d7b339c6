#include "kits/ui/painting.h"

#include <QPainter>
#include <QPen>

#include <algorithm>

namespace orv {

QPainterPath roundedPath(const QRectF &rect, qreal radius)
{
    QPainterPath path;
    const qreal r = std::min({radius, rect.width() / 2, rect.height() / 2});
    path.addRoundedRect(rect, r, r);
    return path;
}

QPainterPath capsulePath(const QRectF &rect)
{
    return roundedPath(rect, rect.height() / 2);
}

QColor mixColors(const QColor &from, const QColor &to, qreal t)
{
    t = std::clamp(t, 0.0, 1.0);
    const QColor a = from.toRgb();
    const QColor b = to.toRgb();
    auto lerp = [t](float x, float y) { return x + (y - x) * float(t); };
    return QColor::fromRgbF(lerp(a.redF(), b.redF()), lerp(a.greenF(), b.greenF()), lerp(a.blueF(), b.blueF()),
                            lerp(a.alphaF(), b.alphaF()));
}

void strokeInside(QPainter &painter, const QRectF &rect, qreal radius, const QColor &color, qreal width)
{
    // Half of a centred stroke lies inside the outline; draw that half as a
    // stroke of its own, centred a quarter of the width inside.
    const qreal visible = width / 2;
    const qreal inset = visible / 2;
    painter.save();
    QPen pen(color, visible);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(roundedPath(rect.adjusted(inset, inset, -inset, -inset), std::max(0.0, radius - inset)));
    painter.restore();
}

} // namespace orv
