#pragma once

#include <QColor>
#include <QImage>
#include <QLatin1StringView>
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

// Draws the symbol into rect; an unknown name draws nothing.
void paintSymbol(QPainter &painter, const QRectF &rect, QStringView name, const QColor &color);

} // namespace tarnel::platform
