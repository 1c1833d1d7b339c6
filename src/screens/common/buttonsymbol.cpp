/*
 * Gives a button an icon drawn from a symbol, at pixel ratios 1 and 2, and must be called after
 * the button's title and layout direction are set, because it reads both.
 */
#include "screens/common/buttonsymbol.h"

#include "platform/symbols/symbols.h"

#include <QAbstractButton>
#include <QIcon>
#include <QPainter>
#include <QPixmap>

namespace tarnel {

namespace {

// What QCommonStyle puts between a push button's icon and its text.
constexpr int styleIconSpacing = 4;

} // namespace

void setButtonSymbol(QAbstractButton *button, const QString &symbol, const QColor &color, int side)
{
    const bool hasTitle = !button->text().isEmpty();
    // The style already adds its own spacing, so the icon carries just the remainder as a
    // transparent strip; without a title it stays square.
    const int extra = hasTitle ? buttonSymbolGap - styleIconSpacing : 0;
    const bool rightToLeft = button->layoutDirection() == Qt::RightToLeft;
    QIcon icon;
    for (const qreal ratio : {1.0, 2.0}) {
        const QImage glyph = platform::renderSymbol(symbol, color, QSize(side, side), ratio);
        QImage image(QSize(int((side + extra) * ratio), int(side * ratio)), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            // Right to left, the title stands left of the icon, so the strip goes there.
            painter.drawImage(QPoint(rightToLeft ? int(extra * ratio) : 0, 0), glyph);
        }
        image.setDevicePixelRatio(ratio);
        icon.addPixmap(QPixmap::fromImage(image));
    }
    button->setIcon(icon);
    button->setIconSize(QSize(side + extra, side));
}

} // namespace tarnel
