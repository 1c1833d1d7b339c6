#include "kits/ui/badge.h"

#include "kits/ui/fonts.h"
#include "kits/ui/painting.h"
#include "kits/ui/tokens.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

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
    return {color, withOpacity(color, kTintFill), withOpacity(color, kTintBorder)};
}

} // namespace

ORVBadgeColors badgeColors(ORVBadgeVariant variant)
{
    switch (variant) {
    case ORVBadgeVariant::neutral:
        return {ORVColors::textSecondary, ORVColors::panel2, ORVColors::line};
    case ORVBadgeVariant::accent:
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

QSize badgeSizeForText(QSize textSize)
{
    return {textSize.width() + 2 * ORVSpacing::sm + 2 * kBadgeOutlineMargin,
            textSize.height() + 2 * ORVSpacing::xxs + 2 * kBadgeOutlineMargin};
}

ORVBadge::ORVBadge(const QString &text, ORVBadgeVariant variant, QWidget *parent)
    : QWidget(parent)
    , m_text(text)
    , m_variant(variant)
    , m_colors(badgeColors(variant))
{
    setFont(badgeFont());
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ORVBadge::setText(const QString &text)
{
    if (m_text == text)
        return;
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

void ORVBadge::setVariant(ORVBadgeVariant variant)
{
    if (m_variant == variant)
        return;
    m_variant = variant;
    m_colors = badgeColors(variant);
    update();
}

QSize ORVBadge::textSize() const
{
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(m_text), metrics.height()};
}

QSize ORVBadge::sizeHint() const
{
    return badgeSizeForText(textSize());
}

QRectF ORVBadge::capsuleRect() const
{
    const QSize hint = sizeHint();
    const QRectF outer(QPointF((width() - hint.width()) / 2.0, (height() - hint.height()) / 2.0), QSizeF(hint));
    return outer.adjusted(kBadgeOutlineMargin, kBadgeOutlineMargin, -kBadgeOutlineMargin, -kBadgeOutlineMargin);
}

void ORVBadge::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange)
        updateGeometry();
    QWidget::changeEvent(event);
}

//   1 px margin (outer half of the hairline)
//   ╭──────────────────────────────╮
//   │ sm │ text, Inter 11 medium │ sm │   xxs above and below the text
//   ╰──────────────────────────────╯   border: hairline, centred on the edge
void ORVBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule = capsuleRect();
    const QPainterPath shape = capsulePath(capsule);

    painter.fillPath(shape, m_colors.fill);

    painter.setPen(m_colors.text);
    painter.drawText(capsule, Qt::AlignCenter, m_text);

    // Stroked after the fill's clip, so the whole hairline shows, half of it
    // outside the fill.
    QPen pen(m_colors.border, ORVRadius::hairline);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
}

} // namespace orv
