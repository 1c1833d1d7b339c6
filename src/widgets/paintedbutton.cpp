#include "widgets/paintedbutton.h"

#include "kits/ui/tokens.h"
#include "widgets/apptheme.h"

#include <QEvent>
#include <QPainter>

namespace tarnel {

PaintedButton::PaintedButton(QWidget *parent) : QAbstractButton(parent)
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
    return QAbstractButton::event(event);
}

void PaintedButton::setHovered(bool hovered)
{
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
}

void PaintedButton::paintContent(QPainter &painter)
{
    paintFocusRing(painter, 6);
}

void PaintedButton::paintFocusRing(QPainter &painter, qreal radius)
{
    if (!hasFocus())
        return;
    painter.save();
    QPen pen(orv::withOpacity(AppTheme::accent(), 0.9), 1.5);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), radius, radius);
    painter.restore();
}

} // namespace tarnel
