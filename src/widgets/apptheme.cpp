/*
 * Supplies the colours, fonts, window gradient and dark palette that widgets draw with. Neutral
 * colours are forwarded from the kit or written here as white at low opacity, and the safety
 * colours are fixed hex values. The accent starts in a compiled-in resource: namedColor reads and
 * checks it, accent() caches it, and highlightFill() and darkPalette() build on the cached value.
 * Colours are returned by value, fonts as copies of one shared instance per role, so a caller that
 * alters its result leaves the theme as it was.
 */
#include "widgets/apptheme.h"

#include "kits/ui/fonts.h"
#include "kits/ui/tokens.h"
#include "model/enumerations.h"

#include <QFile>
#include <QRegularExpression>

namespace tarnel {

namespace {

// White at a fraction of opacity, kept at 16-bit precision so 0.05 is not
// rounded to 13/255 before anyone draws with it.
constexpr QColor translucentWhite(double opacity)
{
    // Alpha comes first in this constructor, before red, green and blue. Adding 0.5 makes the cast
    // round instead of truncate: 0.05 gives 3276.75 + 0.5, stored as 3277. The opacity must stay
    // within 0 to 1, or the result does not fit a ushort.
    return QColor(QColor::Rgb, ushort(opacity * 0xFFFF + 0.5), 0xFFFF, 0xFFFF, 0xFFFF);
}

// Each font is built once, on its first read, and shared after that. The
// copy is never destroyed: a QFont outliving the application object at exit
// would be torn down after the font database it refers to.
const QFont *interFont(int pixelSize, QFont::Weight weight)
{
    // Allocates on every call; it is the function-local static in each caller that makes it happen
    // once per font.
    return new QFont(orv::ORVFonts::display(pixelSize, weight, false));
}

} // namespace

QColor AppTheme::windowFill()
{
    return orv::ORVColors::background;
}
QColor AppTheme::panelFill()
{
    return orv::ORVColors::panel;
}
QColor AppTheme::cardFill()
{
    return orv::ORVColors::panel2;
}
QColor AppTheme::hoverFill()
{
    return orv::colorFromHex(0x23272E);
}
QColor AppTheme::subtleFill()
{
    return translucentWhite(0.05);
}
QColor AppTheme::hairline()
{
    return translucentWhite(0.07);
}
QColor AppTheme::chartOutline()
{
    return translucentWhite(0.12);
}
QColor AppTheme::controlEdge()
{
    return orv::ORVColors::line;
}
QColor AppTheme::segmentHoverFill()
{
    return orv::ORVColors::overlay;
}
QColor AppTheme::highlightFill()
{
    return orv::withOpacity(accent(), 0.16);
}
QColor AppTheme::insetFill()
{
    return QColor(255, 255, 255, 10);
}
QColor AppTheme::fieldEdge()
{
    return QColor(255, 255, 255, 18);
}
QColor AppTheme::selectedRowFill()
{
    return QColor::fromRgbF(1, 1, 1, 0.1f);
}
QColor AppTheme::badgeFill()
{
    return QColor::fromRgbF(1, 1, 1, 0.06f);
}
QColor AppTheme::listRowFill()
{
    return QColor::fromRgbF(1, 1, 1, 0.03f);
}
QColor AppTheme::controlAccent()
{
    // Taken from the kit, not from accent(), so a new brand colour has to reach both for painted
    // controls to match the palette's highlight.
    return orv::ORVColors::accent();
}
QColor AppTheme::textOnAccent()
{
    return QColor(Qt::white);
}
QColor AppTheme::busyTrack()
{
    return orv::withOpacity(orv::ORVColors::textTertiary, 0.35);
}
QColor AppTheme::textPrimary()
{
    return orv::ORVColors::textPrimary;
}
QColor AppTheme::textSecondary()
{
    return orv::ORVColors::textSecondary;
}
QColor AppTheme::textTertiary()
{
    return orv::ORVColors::textTertiary;
}
QColor AppTheme::safe()
{
    return orv::colorFromHex(0x5FBF8B);
}
QColor AppTheme::costly()
{
    return orv::colorFromHex(0xE0B25C);
}
QColor AppTheme::review()
{
    return orv::colorFromHex(0xDB9457);
}
QColor AppTheme::protectedColor()
{
    return orv::colorFromHex(0xC97A7A);
}

// The first call fixes the colour for the rest of the process, whether it came from the resource
// or from the fallback.
QColor AppTheme::accent()
{
    // The resource is compiled in; should it ever go missing, the brand's
    // accent is the same colour.
    static const QColor accent = namedColor(QStringLiteral("AccentColor")).value_or(orv::colorFromHex(0x5E7A9C));
    return accent;
}

QColor AppTheme::color(SafetyLevel level)
{
    // Without a default case, compilers can warn when a new level is added but not handled here.
    switch (level) {
    case SafetyLevel::safe:
        return safe();
    case SafetyLevel::rebuildableButCostly:
        return costly();
    case SafetyLevel::reviewFirst:
        return review();
    case SafetyLevel::protected_:
        return protectedColor();
    }
    // Reached only by a value outside the four enumerators, which a quint8-based enum can hold; it
    // then gets the protected colour rather than the safe one.
    return protectedColor();
}

QFont AppTheme::largeTitleFont()
{
    static const QFont *font = interFont(30, QFont::DemiBold);
    return *font;
}

QFont AppTheme::titleFont()
{
    static const QFont *font = interFont(22, QFont::DemiBold);
    return *font;
}

QFont AppTheme::headlineFont()
{
    static const QFont *font = interFont(20, QFont::DemiBold);
    return *font;
}

QFont AppTheme::subheadlineFont()
{
    static const QFont *font = interFont(15, QFont::DemiBold);
    return *font;
}

QFont AppTheme::bodyFont()
{
    static const QFont *font = interFont(13, QFont::Normal);
    return *font;
}

QFont AppTheme::captionFont()
{
    static const QFont *font = interFont(12, QFont::Normal);
    return *font;
}

QFont AppTheme::labelFont()
{
    static const QFont *font = interFont(11, QFont::Medium);
    return *font;
}

QFont AppTheme::monoFont()
{
    // Allocated directly because interFont builds only the display family; it is kept for the
    // whole process in the same way.
    static const QFont *font = new QFont(orv::ORVFonts::mono(12, QFont::Normal));
    return *font;
}

QLinearGradient AppTheme::backgroundGradient(const QRectF &area)
{
    // Both points share one x, so the blend is purely vertical: an 800 by 600 area at the origin
    // runs from (400, 0) to (400, 600). The points are in the painter's coordinates, so `area`
    // must be too.
    QLinearGradient gradient(QPointF(area.center().x(), area.top()), QPointF(area.center().x(), area.bottom()));
    gradient.setColorAt(0, QColor::fromRgb(gradientTop));
    gradient.setColorAt(1, QColor::fromRgb(gradientBottom));
    return gradient;
}

QPalette darkPalette()
{
    QPalette palette;
    const auto set = [&palette](QPalette::ColorRole role, const QColor &color) {
        // Writes the active, inactive and disabled groups together.
        palette.setColor(QPalette::All, role, color);
    };
    set(QPalette::Window, AppTheme::windowFill());
    set(QPalette::WindowText, AppTheme::textPrimary());
    set(QPalette::Base, AppTheme::panelFill());
    set(QPalette::AlternateBase, AppTheme::cardFill());
    set(QPalette::ToolTipBase, AppTheme::cardFill());
    set(QPalette::ToolTipText, AppTheme::textPrimary());
    set(QPalette::PlaceholderText, AppTheme::textTertiary());
    set(QPalette::Text, AppTheme::textPrimary());
    set(QPalette::Button, AppTheme::cardFill());
    set(QPalette::ButtonText, AppTheme::textPrimary());
    set(QPalette::BrightText, Qt::white);
    set(QPalette::Light, AppTheme::hoverFill());
    set(QPalette::Midlight, AppTheme::hoverFill());
    set(QPalette::Mid, AppTheme::cardFill());
    set(QPalette::Dark, AppTheme::windowFill());
    set(QPalette::Shadow, Qt::black);
    set(QPalette::Highlight, AppTheme::accent());
    set(QPalette::HighlightedText, Qt::white);
    set(QPalette::Link, AppTheme::accent());
    set(QPalette::LinkVisited, AppTheme::accent());
    // Has to follow the calls above, since each of them also writes the disabled group and would
    // overwrite this dimmer text.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, AppTheme::textTertiary());
    return palette;
}

std::optional<QColor> namedColor(const QString &name)
{
    // Reads a compiled-in resource, never a file of the user's.
    QFile file(QStringLiteral(":/tarnel/colors/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // At most 64 bytes are read, and trimming lets a file that ends in a newline still match the
    // anchored pattern.
    const QString text = QString::fromUtf8(file.read(64)).trimmed();
    static const QRegularExpression hexColor(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
    // Stricter than QColor's own parser, which also takes names such as "red" and short forms such
    // as "#FFF". Whatever passes is six hex digits, so the returned colour is valid and opaque.
    if (!hexColor.match(text).hasMatch())
        return std::nullopt;
    return QColor::fromString(text);
}

} // namespace tarnel
