/*
 * Sizes a button's icon from its current title and layout direction, so both must be set before
 * the call.
 */
#include "widgets/buttonsymbol.h"

#include "platform/symbols/symbols.h"

#include <QAbstractButton>
#include <QIcon>

namespace tarnel {

namespace {

// What QCommonStyle puts between a push button's icon and its text.
constexpr int styleIconSpacing = 4;

} // namespace

void setButtonSymbol(QAbstractButton *button, const QString &symbol, const QColor &color, int side)
{
    const bool hasTitle = !button->text().isEmpty();
    // With a title, 8 - 4 = 4 extra: a 14-point symbol gets an 18 by 14 icon.
    const int extra = hasTitle ? buttonSymbolGap - styleIconSpacing : 0;
    const bool rightToLeft = button->layoutDirection() == Qt::RightToLeft;
    const QSize iconSize(side + extra, side);
    button->setIcon(platform::symbolIcon(symbol, color, iconSize, QRect(rightToLeft ? extra : 0, 0, side, side)));
    button->setIconSize(iconSize);
}

} // namespace tarnel
