#include "shell/branding.h"

#include "kits/ui/brandpack.h"
#include "shell/apptheme.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace tarnel {

namespace {

// Corner radius as a share of the side, close to the platform's app icons.
constexpr qreal kIconCornerShare = 0.225;

QPixmap accentSquarePixmap(int side)
{
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    paintAccentSquare(painter, QRectF(0, 0, side, side), side * kIconCornerShare);
    return pixmap;
}

} // namespace

QString TarnelProduct::originNote()
{
    return QStringLiteral(
        "A tarn is the small, still lake a glacier leaves behind once it has withdrawn. Tarnel takes its name "
        "from it: it looks at what your tools have left behind, and once you have decided what can go, it "
        "gives the space back and leaves the landscape clear, without anything leaving your machine.");
}

void paintAccentSquare(QPainter &painter, const QRectF &rect, qreal radius)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    painter.fillPath(path, AppTheme::accent());
    painter.restore();
}

QIcon accentSquareIcon()
{
    QIcon icon;
    for (int side : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(accentSquarePixmap(side));
    return icon;
}

void registerBrandPack()
{
    QGuiApplication::setWindowIcon(accentSquareIcon());
    orv::ORVBrandPack::registerPack(QString(TarnelProduct::slug), QString(TarnelProduct::displayName),
                                    TarnelProduct::accentHex, TarnelProduct::secondaryAccentHex, std::nullopt,
                                    TarnelProduct::originNote(), std::nullopt);
}

} // namespace tarnel
