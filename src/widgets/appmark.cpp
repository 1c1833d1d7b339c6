#include "widgets/appmark.h"

#include "widgets/apptheme.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>
#include <iterator>

namespace tarnel {

namespace {

// Corner radius as a share of the side, close to the platform's app icons.
constexpr qreal iconCornerShare = 0.225;

// The mark's colours beside the two accents: the peaks' snow and the tarn's
// deep water.
const QColor kSnow(0xF3, 0xF0, 0xE8);
const QColor kWater(0x3C, 0x52, 0x6E);

QPixmap markPixmap(int side)
{
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paintAppMark(painter, QRectF(0, 0, side, side), side * iconCornerShare);
    return pixmap;
}

} // namespace

void paintAppMark(QPainter &painter, const QRectF &rect, qreal radius)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath square;
    square.addRoundedRect(rect, radius, radius);
    painter.fillPath(square, AppTheme::accent());
    painter.setClipPath(square);
    painter.setPen(Qt::NoPen);

    // A tarn: a ridge of snow-capped peaks with the still lake it holds at
    // its foot, the light on the water in the secondary accent. Drawn in
    // shares of the side, so it reads the same from 16 to 256 pixels.
    const auto at = [&rect](qreal x, qreal y) {
        return QPointF(rect.left() + x * rect.width(), rect.top() + y * rect.height());
    };
    const qreal side = std::min(rect.width(), rect.height());
    const QPointF ridge[] = {at(0.10, 0.64), at(0.32, 0.34), at(0.43, 0.47), at(0.58, 0.22), at(0.90, 0.64)};
    painter.setBrush(kSnow);
    painter.drawPolygon(ridge, int(std::size(ridge)));

    painter.setBrush(kWater);
    painter.drawEllipse(at(0.5, 0.68), side * 0.36, side * 0.11);
    painter.setBrush(QColor(appMarkLightHex));
    painter.drawEllipse(at(0.5, 0.68), side * 0.14, side * 0.025);
    painter.restore();
}

QIcon appMarkIcon()
{
    QIcon icon;
    for (int side : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(markPixmap(side));
    return icon;
}

QIcon applicationIcon()
{
    const QIcon icon = QGuiApplication::windowIcon();
    return icon.isNull() ? appMarkIcon() : icon;
}

} // namespace tarnel
