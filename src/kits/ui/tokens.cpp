/*
 * Builds colours with alpha held to 0 to 1, and looks up brand colours in the current pack on each
 * call.
 */
#include "kits/ui/tokens.h"

#include "kits/ui/brandpack.h"

namespace orv {

QColor colorFromHex(quint32 hex, qreal alpha)
{
    QColor color = colorFromHex(hex);
    color.setAlphaF(float(qBound(0.0, alpha, 1.0)));
    return color;
}

QColor withOpacity(QColor color, qreal opacity)
{
    // Multiplies the alpha already there instead of replacing it: 0.5 applied to a
    // half-transparent colour gives 0.25.
    color.setAlphaF(float(color.alphaF() * qBound(0.0, opacity, 1.0)));
    return color;
}

QColor ORVColors::accent()
{
    return ORVBrandPack::current().accent;
}

QColor ORVColors::accentSecondary()
{
    return ORVBrandPack::current().accentSecondary;
}

QColor ORVColors::accentNS()
{
    return ORVBrandPack::current().accentNS();
}

QColor ORVColors::accentSecondaryNS()
{
    return ORVBrandPack::current().accentSecondaryNS();
}

} // namespace orv
