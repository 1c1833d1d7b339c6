#pragma once

#include <QColor>
#include <QString>

class QAbstractButton;

namespace tarnel {

// The space between a button's symbol and its title.
inline constexpr int buttonSymbolGap = 8;

// Puts `symbol`, `side` points square in `color`, before the button's title
// with buttonSymbolGap between them. The style itself leaves only 4 pixels,
// so the icon carries the rest as transparent space on its trailing side.
void setButtonSymbol(QAbstractButton *button, const QString &symbol, const QColor &color, int side);

} // namespace tarnel
