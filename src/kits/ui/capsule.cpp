/*
 * Measures and paints a pill with an optional dot or symbol and an optional text, all described by
 * one style value. The content is measured from the style and the widget's font and then laid out
 * by layOutCapsule(). The size hint, the pill's position and the painting each ask for that layout
 * anew, so no stored measurement can go stale. Changing the style or the font therefore only has
 * to announce new geometry and, for a style, a repaint.
 */
#include "kits/ui/capsule.h"

#include "kits/ui/fonts.h"
#include "kits/ui/painting.h"
#include "kits/ui/tokens.h"
#include "platform/symbols/symbols.h"

#include <QEvent>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace orv {

namespace {

// The room around a hairline border for its outer half.
constexpr int kHairlineOutlineMargin = 1;

QFont capsuleFont(const ORVCapsule::Style &style)
{
    return style.font.value_or(ORVFonts::display(11, QFont::Medium));
}

} // namespace

ORVCapsule::ORVCapsule(Style style, QWidget *parent) : QWidget(parent), m_style(std::move(style))
{
    // Reads m_style because the parameter has already been moved from.
    setFont(capsuleFont(m_style));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (!m_style.text.isEmpty())
        setAccessibleName(m_style.text);
}

void ORVCapsule::setStyle(Style style)
{
    // Compared before the move, while both fonts are still there. If the style's font is
    // unchanged, a font set directly on the widget is left alone.
    const bool fontChanged = style.font != m_style.font;
    m_style = std::move(style);
    if (fontChanged)
        setFont(capsuleFont(m_style));
    if (!m_style.text.isEmpty())
        setAccessibleName(m_style.text);
    updateGeometry();
    update();
}

// A hairline is centred on the pill's edge and needs room for its outer half; an inside border
// needs none.
int ORVCapsule::outlineMargin() const
{
    return m_style.border && m_style.borderKind == ORVCapsuleBorder::hairline ? kHairlineOutlineMargin : 0;
}

ORVCapsuleLayout ORVCapsule::pillLayout() const
{
    // The dot and the symbol share one icon slot of the same side.
    const bool hasIcon = m_style.symbol.has_value() || m_style.dot;
    const QSizeF iconSize = hasIcon ? QSizeF(m_style.iconSide, m_style.iconSide) : QSizeF();
    QSizeF textSize;
    if (!m_style.text.isEmpty()) {
        // A text 30.2 wide counts as 30 with the integer metrics, which round to nearest, and as
        // 31 in the other mode, which rounds up.
        if (m_style.textWidth == ORVCapsuleTextWidth::nearest) {
            const QFontMetrics metrics(font());
            textSize = QSizeF(metrics.horizontalAdvance(m_style.text), metrics.height());
        } else {
            const QFontMetricsF metrics(font());
            textSize = QSizeF(std::ceil(metrics.horizontalAdvance(m_style.text)), std::ceil(metrics.height()));
        }
    }
    return layOutCapsule(iconSize, textSize, m_style.metrics);
}

// A pill of 40.5 × 18 with a hairline border asks for 41 + 2 = 43 by 18 + 2 = 20.
QSize ORVCapsule::sizeHint() const
{
    const QSizeF size = pillLayout().size;
    const int margin = outlineMargin();
    return QSize(int(std::ceil(size.width())) + 2 * margin, int(std::ceil(size.height())) + 2 * margin);
}

// The pill keeps its own size and is centred in whatever the widget has: 40.5 × 18 in 43 × 20
// starts at (1.25, 1).
QRectF ORVCapsule::capsuleRect() const
{
    const QSizeF size = pillLayout().size;
    return QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

void ORVCapsule::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange)
        updateGeometry();
    QWidget::changeEvent(event);
}

//   (1 px room outside for a hairline border)
// ╭────────────────────────────────╮  fill; border inside or on the edge
// │ margin │ icon │ sp │ text │ margin │  vertical margin above and below
// ╰────────────────────────────────╯
void ORVCapsule::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule = capsuleRect();
    // Its rectangles are relative to the pill's top-left corner, hence the translation by origin
    // below.
    const ORVCapsuleLayout layout = pillLayout();
    const QPointF origin = capsule.topLeft();
    const QPainterPath shape = capsulePath(capsule);

    painter.fillPath(shape, m_style.fill);

    // The dot wins when a symbol is set too, and without a valid colour of its own it takes the
    // foreground.
    if (m_style.dot) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_style.dotColor.isValid() ? m_style.dotColor : m_style.foreground);
        painter.drawEllipse(layout.iconRect.translated(origin));
    } else if (m_style.symbol) {
        tarnel::platform::paintSymbol(painter, layout.iconRect.translated(origin), *m_style.symbol, m_style.foreground);
    }
    if (!m_style.text.isEmpty()) {
        painter.setPen(m_style.foreground);
        painter.setFont(font());
        painter.drawText(layout.textRect.translated(origin), Qt::AlignCenter | Qt::TextSingleLine, m_style.text);
    }
    if (!m_style.border)
        return;
    // Half the height as radius keeps the border's ends as round as the pill's.
    if (m_style.borderKind == ORVCapsuleBorder::inside) {
        strokeInside(painter, capsule, capsule.height() / 2, *m_style.border,
                     centredStrokeShowing(ORVLineWidth::border));
        return;
    }
    QPen pen(*m_style.border, ORVLineWidth::hairline);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    // drawPath() also fills with the current brush, and the dot may have left one set; without
    // this the pill would be painted over its content.
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
}

} // namespace orv
