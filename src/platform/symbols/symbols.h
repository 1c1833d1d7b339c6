#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QLatin1StringView>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>

#include <span>

class QPainter;

namespace tarnel::platform {

// The symbol images the screens ask for by their platform names
// ("folder", "checkmark.seal", …), drawn from the bundled icon set.
struct SymbolEntry {
    const char *name;     // the platform symbol name
    const char *iconName; // the bundled icon's file name without ".svg"
};

std::span<const SymbolEntry> symbolTable();

// The resource path of the icon drawn for a symbol name, or an empty string
// when the name is not in the table.
QString symbolResourcePath(QStringView name);

bool hasSymbol(QStringView name);

// The symbol rendered in one flat colour, fitted and centred in a square of
// the smaller side of logicalSize. A null image for an unknown name.
QImage renderSymbol(QStringView name, const QColor &color, QSize logicalSize, qreal devicePixelRatio = 1.0);

// Draws the symbol into rect at the ratio of the device painted on; an
// unknown name draws nothing.
void paintSymbol(QPainter &painter, const QRectF &rect, QStringView name, const QColor &color);

// The symbol as an icon of `iconSize` points, drawn afresh for the ratio of
// whatever shows it (a window at scale 2, a grab at 1.5), so it is whole,
// sharp and centred at any ratio. The glyph fills `glyphRect` of the icon;
// the rest stays transparent. Disabled, it takes the style's disabled look,
// as an icon made of pixmaps would.
QIcon symbolIcon(QStringView name, const QColor &color, QSize iconSize, const QRect &glyphRect);
// The glyph filling the whole square icon of `side` points.
QIcon symbolIcon(QStringView name, const QColor &color, int side);

} // namespace tarnel::platform
