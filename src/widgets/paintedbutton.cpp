#include "widgets/paintedbutton.h"

#include "kits/ui/painting.h"
#include "kits/ui/style.h"
#include "kits/ui/tokens.h"
#include "platform/symbols/symbols.h"
#include "widgets/apptheme.h"

#include <QEvent>
#include <QFontMetrics>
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

namespace {

// Room around the title for the style's focus ring.
constexpr int linkFocusInset = orv::ORVSpacing::xxs;

} // namespace

LinkButton::LinkButton(const QString &title, const QColor &color, QWidget *parent)
    : PaintedButton(parent)
    , m_color(color)
{
    setText(title);
    if (!title.isEmpty())
        setAccessibleName(title);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void LinkButton::setSymbol(const QString &symbol, int side)
{
    m_symbol = symbol;
    m_symbolSide = side;
    updateGeometry();
    update();
}

QSize LinkButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    int width = text().isEmpty() ? 0 : metrics.horizontalAdvance(text());
    int height = text().isEmpty() ? 0 : metrics.height();
    if (!m_symbol.isEmpty()) {
        width += m_symbolSide + (text().isEmpty() ? 0 : AppLayout::linkSymbolSpacing);
        height = std::max(height, m_symbolSide);
    }
    return {width + 2 * linkFocusInset, height + 2 * linkFocusInset};
}

//   ┌ xxs ──────────────────┐  the focus ring only with the keyboard's
//   │  [symbol] xs  title    │  focus; no bezel, no fill
//   └────────────────────────┘
void LinkButton::paintContent(QPainter &painter)
{
    if (!isEnabled())
        painter.setOpacity(orv::kDisabledOpacity);
    if (hasFocus())
        orv::ORVStyle::drawFocusRing(painter, QRectF(rect()), orv::ORVRadius::sm);
    QRectF box = QRectF(rect()).adjusted(linkFocusInset, linkFocusInset, -linkFocusInset, -linkFocusInset);
    if (!m_symbol.isEmpty()) {
        const QRectF symbolBox(box.left(), box.center().y() - m_symbolSide / 2.0, m_symbolSide, m_symbolSide);
        platform::paintSymbol(painter, symbolBox, m_symbol, m_color);
        box.setLeft(symbolBox.right() + AppLayout::linkSymbolSpacing);
    }
    if (!text().isEmpty()) {
        painter.setPen(m_color);
        painter.setFont(font());
        painter.drawText(box, Qt::AlignVCenter | Qt::AlignLeft, text());
    }
}

} // namespace tarnel
