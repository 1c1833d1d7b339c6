#include "kits/ui/card.h"

#include "kits/ui/painting.h"
#include "kits/ui/tokens.h"
#include "kits/ui/transition.h"

#include <QPainter>
#include <QRegion>
#include <QVBoxLayout>

namespace orv {

namespace {
constexpr qreal kHoverBorderOpacity = 0.4;
}

ORVCard::ORVCard(int padding, bool hover, QWidget *content, QWidget *parent)
    : QWidget(parent)
    , m_padding(padding)
    , m_hover(hover)
    , m_layout(new QVBoxLayout(this))
    , m_hoverTransition(new ORVTransition(this))
{
    m_layout->setContentsMargins(padding, padding, padding, padding);
    m_layout->setSpacing(0);
    if (content)
        setContent(content);
}

void ORVCard::setContent(QWidget *content)
{
    if (m_content == content)
        return;
    delete m_content;
    m_content = content;
    if (m_content) {
        m_layout->addWidget(m_content);
        clipContentCorners();
    }
}

QColor ORVCard::borderColor() const
{
    return mixColors(ORVColors::line, withOpacity(ORVColors::accent(), kHoverBorderOpacity),
                     m_hoverTransition->value());
}

void ORVCard::setHovered(bool hovering)
{
    if (!m_hover || m_hovered == hovering)
        return;
    m_hovered = hovering;
    m_hoverTransition->setTarget(hovering ? 1.0 : 0.0);
}

void ORVCard::enterEvent(QEnterEvent *event)
{
    setHovered(true);
    QWidget::enterEvent(event);
}

void ORVCard::leaveEvent(QEvent *event)
{
    setHovered(false);
    QWidget::leaveEvent(event);
}

void ORVCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    clipContentCorners();
}

void ORVCard::clipContentCorners()
{
    // Content closer to the edge than the corner radius would poke out of
    // the rounded corners; a mask rounds it off the way the card is.
    if (!m_content || m_padding >= ORVRadius::md)
        return;
    const QRectF cardInContent = QRectF(rect()).translated(-m_content->pos());
    const QPolygon outline = roundedPath(cardInContent, ORVRadius::md).toFillPolygon().toPolygon();
    m_content->setMask(QRegion(outline) & QRegion(m_content->rect()));
}

//   ╭───────────────────── radius md ─────────────────────╮
//   │ padding                                              │
//   │        content                                       │  fill: panel2
//   │                                              padding │  border: hairline,
//   ╰──────────────────────────────────────────────────────╯  inner half only
void ORVCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    painter.fillPath(roundedPath(box, ORVRadius::md), ORVColors::panel2);
    // The border is clipped with the card, so only its inner half shows.
    strokeInside(painter, box, ORVRadius::md, borderColor(), ORVLineWidth::hairline);
}

} // namespace orv
