/*
 * Draws a badge as a capsule whose colours depend on its variant. Text and variant are turned into
 * one complete capsule style, and each change rebuilds that style instead of patching it, so
 * nothing of the former look remains. The text lives in the style itself, while the variant is
 * kept beside it because it can't be read back from the colours.
 */
#include "kits/ui/badge.h"

#include "kits/ui/fonts.h"
#include "kits/ui/tokens.h"

namespace orv {

namespace {

constexpr qreal kTintFill = 0.12;
constexpr qreal kTintBorder = 0.4;

QFont badgeFont()
{
    return ORVFonts::body(11, QFont::Medium);
}

ORVBadgeColors tinted(const QColor &color)
{
    // One colour serves all three parts: as given for the text, at 0.12 for the fill and at 0.4
    // for the border, so the outline stands out from the fill.
    return {color, withOpacity(color, kTintFill), withOpacity(color, kTintBorder)};
}

} // namespace

ORVBadgeColors badgeColors(ORVBadgeVariant variant)
{
    switch (variant) {
    case ORVBadgeVariant::neutral:
        // Neutral takes three separate tokens instead of tints of one colour.
        return {ORVColors::textSecondary, ORVColors::panel2, ORVColors::line};
    case ORVBadgeVariant::accent:
        // The accent is asked for whenever colours are computed, but a badge computes them only
        // when its style is built.
        return tinted(ORVColors::accent());
    case ORVBadgeVariant::success:
        return tinted(ORVColors::success);
    case ORVBadgeVariant::warning:
        return tinted(ORVColors::warning);
    case ORVBadgeVariant::danger:
        return tinted(ORVColors::danger);
    }
    return {};
}

namespace {

ORVCapsule::Style badgeStyle(const QString &text, ORVBadgeVariant variant)
{
    const ORVBadgeColors colors = badgeColors(variant);
    ORVCapsule::Style style;
    style.text = text;
    style.font = badgeFont();
    style.foreground = colors.text;
    style.fill = colors.fill;
    style.border = colors.border;
    style.borderKind = ORVCapsuleBorder::hairline;
    style.metrics = ORVCapsuleMetrics{ORVSpacing::sm, ORVSpacing::xxs, 0};
    style.textWidth = ORVCapsuleTextWidth::nearest;
    return style;
}

} // namespace

//   1 px margin (outer half of the hairline)
//   ╭──────────────────────────────╮
//   │ sm │ text, Inter 11 medium │ sm │   xxs above and below the text
//   ╰──────────────────────────────╯   border: hairline, centred on the edge
ORVBadge::ORVBadge(const QString &text, ORVBadgeVariant variant, QWidget *parent)
    : ORVCapsule(badgeStyle(text, variant), parent)
    , m_variant(variant)
{
    // Set here as well because setText() returns early when given the text the badge already has.
    setAccessibleName(text);
}

void ORVBadge::setText(const QString &text)
{
    if (style().text == text)
        return;
    setStyle(badgeStyle(text, m_variant));
    setAccessibleName(text);
}

void ORVBadge::setVariant(ORVBadgeVariant variant)
{
    if (m_variant == variant)
        return;
    m_variant = variant;
    // The current text is carried over from the old style; the accessible name depends on the text
    // alone and needs no update.
    setStyle(badgeStyle(style().text, variant));
}

} // namespace orv
