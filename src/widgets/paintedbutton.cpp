/*
 * Tracks the pointer in event() and repaints on a change, leaving the button's look to
 * paintContent() and drawing the focus ring over it.
 */
#include "widgets/paintedbutton.h"

#include "kits/ui/style.h"

#include <QEvent>
#include <QPainter>

namespace tarnel {

PaintedButton::PaintedButton(qreal focusRingRadius, QWidget *parent)
    : QAbstractButton(parent)
    , m_focusRingRadius(focusRingRadius)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
}

bool PaintedButton::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Enter:
    case QEvent::HoverEnter:
        setHovered(true);
        break;
    case QEvent::Leave:
    case QEvent::HoverLeave:
        setHovered(false);
        break;
    default:
        break;
    }
    // Hover events are only observed here; the base class must still receive them all.
    return QAbstractButton::event(event);
}

void PaintedButton::setHovered(bool hovered)
{
    // Enter and HoverEnter can both arrive for one crossing, so the repeat is dropped and
    // hoveredChanged fires once per change.
    if (m_hovered == hovered)
        return;
    m_hovered = hovered;
    update();
    Q_EMIT hoveredChanged(hovered);
}

void PaintedButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintContent(painter);
    if (orv::ORVStyle::showsFocusRing(*this))
        orv::ORVStyle::drawFocusRing(painter, QRectF(rect()), m_focusRingRadius);
}

} // namespace tarnel
