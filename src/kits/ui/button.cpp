/*
 * Sizes, colours and paints the push button. Free functions turn a size or variant into metrics,
 * radius and colours, and the widget adds the state that changes while it is used. Hover and press
 * each drive a transition between 0 and 1, and painting reads these through the current fill and
 * scale. Size is built outwards from the label through padding and minimum height to the ring
 * margin, and bodyRect() takes that margin off again. Changes to the symbol, label font or eliding
 * call updateGeometry() so that layouts ask for the size again.
 */
#include "kits/ui/button.h"

#include "kits/ui/fonts.h"
#include "kits/ui/painting.h"
#include "kits/ui/tokens.h"
#include "kits/ui/transition.h"
#include "platform/symbols/symbols.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace orv {

namespace {
// Size table: padding and minimum height of the body.
constexpr ORVButtonMetrics kSmallMetrics{ORVSpacing::md, 24};
constexpr ORVButtonMetrics kMediumMetrics{ORVSpacing::lg, 32};
constexpr ORVButtonMetrics kLargeMetrics{20, 40};
constexpr qreal kHoverOpacity = 0.85;
constexpr qreal kSecondaryHoverOpacity = 0.95;
constexpr int kSymbolSpacing = ORVSpacing::xs;
} // namespace

// With no default label, a compiler can warn when a new size is not handled. The return after the
// switch serves only values outside the enum.
ORVButtonMetrics buttonMetrics(ORVButtonSize size)
{
    switch (size) {
    case ORVButtonSize::sm:
        return kSmallMetrics;
    case ORVButtonSize::md:
        return kMediumMetrics;
    case ORVButtonSize::lg:
        return kLargeMetrics;
    }
    return {};
}

qreal buttonCornerRadius(ORVButtonVariant variant)
{
    switch (variant) {
    case ORVButtonVariant::primary:
    case ORVButtonVariant::danger:
        return ORVRadius::lg;
    case ORVButtonVariant::secondary:
    case ORVButtonVariant::ghost:
        return ORVRadius::md;
    }
    return ORVRadius::md;
}

// Ghost is the variant that goes from nothing to a fill under the pointer; the others keep their
// colour and change its opacity.
QColor buttonFillColor(ORVButtonVariant variant, bool hovered)
{
    switch (variant) {
    case ORVButtonVariant::primary:
        return hovered ? withOpacity(ORVColors::accent(), kHoverOpacity) : ORVColors::accent();
    case ORVButtonVariant::secondary:
        return hovered ? withOpacity(ORVColors::panel2, kSecondaryHoverOpacity) : ORVColors::panel2;
    case ORVButtonVariant::ghost:
        return hovered ? ORVColors::overlay : QColor(Qt::transparent);
    case ORVButtonVariant::danger:
        return hovered ? withOpacity(ORVColors::danger, kHoverOpacity) : ORVColors::danger;
    }
    return {};
}

QColor buttonTextColor(ORVButtonVariant variant)
{
    return variant == ORVButtonVariant::ghost ? ORVColors::accent() : ORVColors::textPrimary;
}

// For the large size, a 60 × 19 label gives a body of 60 + 2 × 20 = 100 by max(19, 40) = 40. The
// ring margin of 3 on each side makes the widget 106 × 46.
QSize buttonSizeForLabel(QSize labelSize, ORVButtonSize size)
{
    const ORVButtonMetrics metrics = buttonMetrics(size);
    const QSize body(labelSize.width() + 2 * metrics.horizontalPadding,
                     std::max(labelSize.height(), metrics.minimumHeight));
    return body + QSize(2 * kButtonRingMargin, 2 * kButtonRingMargin);
}

QFont ORVButton::labelFont(ORVButtonSize size)
{
    switch (size) {
    case ORVButtonSize::sm:
        return ORVFonts::body(12, QFont::Medium);
    case ORVButtonSize::md:
        return ORVFonts::body(14, QFont::Medium);
    case ORVButtonSize::lg:
        return ORVFonts::body(16, QFont::DemiBold);
    }
    return ORVFonts::body(14, QFont::Medium);
}

ORVButton::ORVButton(ORVButtonVariant variant, ORVButtonSize size, const QString &text, QWidget *parent)
    : QAbstractButton(parent)
    , m_variant(variant)
    , m_size(size)
    , m_hoverTransition(new ORVTransition(this))
    , m_pressTransition(new ORVTransition(this))
{
    setText(text);
    setAccessibleName(text);
    // Set as the widget's own font, which effectiveLabelFont() falls back on when the caller gave
    // none.
    setFont(labelFont(size));
    // Focus comes from the keyboard only; a click does not leave a ring.
    setFocusPolicy(Qt::TabFocus);
    // Fixed makes layouts use sizeHint(). The smaller minimumSizeHint() of an eliding button
    // counts in a layout only under a policy that may shrink.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // These signals also come from the space key, and released is emitted when the pointer is
    // dragged off a held button, so the scale follows each of these cases.
    connect(this, &QAbstractButton::pressed, this, [this] { m_pressTransition->setTarget(1); });
    connect(this, &QAbstractButton::released, this, [this] { m_pressTransition->setTarget(0); });
}

void ORVButton::setSymbol(const QString &symbolName)
{
    if (m_symbol == symbolName)
        return;
    m_symbol = symbolName;
    updateGeometry();
    update();
}

// Passing nullopt returns to the widget's own font.
void ORVButton::setLabelFont(const std::optional<QFont> &font)
{
    m_labelFont = font;
    updateGeometry();
    update();
}

QFont ORVButton::effectiveLabelFont() const
{
    return m_labelFont ? *m_labelFont : font();
}

QSize ORVButton::labelSize() const
{
    return labelSize(text());
}

// The symbol is a square as high as the font, and the gap is added only when a title follows. In a
// font 16 high, a symbol alone is 16 wide.
QSize ORVButton::labelSize(const QString &title) const
{
    const QFontMetrics metrics(effectiveLabelFont());
    int width = metrics.horizontalAdvance(title);
    const int height = metrics.height();
    if (!m_symbol.isEmpty())
        width += metrics.height() + (title.isEmpty() ? 0 : kSymbolSpacing);
    return {width, height};
}

QSize ORVButton::sizeHint() const
{
    return buttonSizeForLabel(labelSize(), m_size);
}

// The shortest useful label is the symbol with "…". The smaller of the two widths is taken because
// a very narrow title can be shorter than the ellipsis, and the minimum must not exceed the hint.
QSize ORVButton::minimumSizeHint() const
{
    if (!m_titleElides || text().isEmpty())
        return sizeHint();
    const QSize shortest = buttonSizeForLabel(labelSize(QStringLiteral("\u2026")), m_size);
    return {std::min(shortest.width(), sizeHint().width()), sizeHint().height()};
}

void ORVButton::setTitleElides(bool elides)
{
    if (m_titleElides == elides)
        return;
    m_titleElides = elides;
    updateGeometry();
    update();
}

QString ORVButton::shownTitle() const
{
    if (!m_titleElides)
        return text();
    const QSize whole = labelSize();
    // Undoes buttonSizeForLabel(): a large button 106 wide has a body of 100 and room for 60, so a
    // label exactly 60 wide is not shortened.
    const int room = int(bodyRect().width()) - 2 * buttonMetrics(m_size).horizontalPadding;
    if (whole.width() <= room)
        return text();
    // Measuring a null title gives the symbol's width alone, or 0 without a symbol. In a very
    // narrow button the rest can fall below zero, hence the clamp.
    const int symbolWidth = labelSize(QString()).width() + (m_symbol.isEmpty() ? 0 : kSymbolSpacing);
    return QFontMetrics(effectiveLabelFont()).elidedText(text(), Qt::ElideRight, std::max(0, room - symbolWidth));
}

bool ORVButton::event(QEvent *event)
{
    // A shortened title shows whole in a tool tip, unless the button has a
    // tool tip of its own.
    if (event->type() == QEvent::ToolTip && m_titleElides && toolTip().isEmpty()) {
        // Measured at the moment of the request, so the tip matches the current width; once the
        // title fits, a tip still on screen is taken away.
        if (shownTitle() != text())
            QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), text(), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QAbstractButton::event(event);
}

QRectF ORVButton::bodyRect() const
{
    return QRectF(rect()).adjusted(kButtonRingMargin, kButtonRingMargin, -kButtonRingMargin, -kButtonRingMargin);
}

// Both end colours are worked out on every call instead of being stored, so a changed accent is
// picked up at the next paint.
QColor ORVButton::currentFillColor() const
{
    return mixColors(buttonFillColor(m_variant, false), buttonFillColor(m_variant, true), m_hoverTransition->value());
}

// Halfway through a press the value is 0.5 and the scale 1 − 0.05 × 0.5 = 0.975.
qreal ORVButton::currentScale() const
{
    return 1.0 + (kButtonPressedScale - 1.0) * m_pressTransition->value();
}

// The flag flips at once while the fill follows the transition, so isHovered() can be true before
// the hover colour is reached.
void ORVButton::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    m_hoverTransition->setTarget(1);
    QAbstractButton::enterEvent(event);
}

void ORVButton::leaveEvent(QEvent *event)
{
    m_hovered = false;
    m_hoverTransition->setTarget(0);
    QAbstractButton::leaveEvent(event);
}

// The ring is painted only while hasFocus() holds, so both gaining and losing focus need a
// repaint.
void ORVButton::focusInEvent(QFocusEvent *event)
{
    QAbstractButton::focusInEvent(event);
    update();
}

void ORVButton::focusOutEvent(QFocusEvent *event)
{
    QAbstractButton::focusOutEvent(event);
    update();
}

// A new font changes the label's size, so layouts must ask for the hint again.
void ORVButton::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange)
        updateGeometry();
    QAbstractButton::changeEvent(event);
}

//   ┌ ring margin 3 ───────────────────────────────────────────┐
//   │  ╭ focus ring: 2 wide, centre line 2 outside the body ╮  │
//   │  │ ╭─ body: radius lg (primary, danger) / md ───────╮ │  │
//   │  │ │ padding │ [symbol] text │ padding             │ │  │  height ≥ size's minimum
//   │  │ ╰───────────────────────────────────────────────╯ │  │
//   │  ╰───────────────────────────────────────────────────╯  │
//   └──────────────────────────────────────────────────────────┘
//   Scaled to 0.95 about the centre while pressed; 40 % opacity when disabled.
void ORVButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Set before the first drawing call, so fill, border, ring and label dim alike.
    if (!isEnabled())
        painter.setOpacity(kDisabledOpacity);

    const QRectF body = bodyRect();
    const qreal scale = currentScale();
    // Moves the centre to the origin, scales, and moves it back; scaling alone would pull the
    // button towards the widget's top-left corner.
    painter.translate(body.center());
    painter.scale(scale, scale);
    painter.translate(-body.center());

    const qreal radius = buttonCornerRadius(m_variant);
    const QPainterPath shape = roundedPath(body, radius);
    painter.fillPath(shape, currentFillColor());

    // The border runs along the fill's own outline, so its outer half lies in the ring margin and
    // is not clipped.
    if (m_variant == ORVButtonVariant::secondary) {
        QPen border(ORVColors::line, ORVLineWidth::hairline);
        border.setJoinStyle(Qt::MiterJoin);
        border.setCapStyle(Qt::FlatCap);
        painter.strokePath(shape, border);
    }

    if (hasFocus()) {
        const qreal o = kFocusRingOffset;
        QPen ring(ORVColors::accent(), ORVLineWidth::focusRing);
        ring.setJoinStyle(Qt::MiterJoin);
        ring.setCapStyle(Qt::FlatCap);
        painter.strokePath(roundedPath(body.adjusted(-o, -o, o, o), radius), ring);
    }

    const QFont labelFontNow = effectiveLabelFont();
    const QFontMetrics metrics(labelFontNow);
    const QString title = shownTitle();
    // Measured from the shortened title, so what is drawn is centred rather than the full text.
    const QSize label = labelSize(title);
    QRectF labelBox(QPointF(body.center().x() - label.width() / 2.0, body.center().y() - label.height() / 2.0),
                    QSizeF(label));
    const QColor textColor = buttonTextColor(m_variant);
    if (!m_symbol.isEmpty()) {
        const qreal side = metrics.height();
        tarnel::platform::paintSymbol(painter, QRectF(labelBox.topLeft(), QSizeF(side, side)), m_symbol, textColor);
        // Moves past the symbol by the same side and gap that labelSize() added, which leaves the
        // title its own width.
        labelBox.setLeft(labelBox.left() + side + kSymbolSpacing);
    }
    painter.setFont(labelFontNow);
    painter.setPen(textColor);
    painter.drawText(labelBox, Qt::AlignVCenter | Qt::AlignLeft, title);
}

} // namespace orv
