/*
 * Supplies tone colours, text measures and ready-made labels, and the base of a button that paints
 * itself. In the button, pointer events lead to setHovered, which stores the state, asks for a
 * repaint and emits a signal. Painting runs from paintEvent into the virtual paintContent, where a
 * subclass draws and can call paintFocusRing.
 */
#include "screens/overview/overviewpieces.h"

#include "kits/ui/tokens.h"
#include "platform/symbols/symbols.h"
#include "shell/apptheme.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace tarnel {

QColor toneColor(GrowthTone tone)
{
    switch (tone) {
    case GrowthTone::review:
        return AppTheme::review();
    case GrowthTone::safe:
        return AppTheme::safe();
    case GrowthTone::textTertiary:
        return AppTheme::textTertiary();
    case GrowthTone::accent:
        return AppTheme::accent();
    case GrowthTone::costly:
        return AppTheme::costly();
    }
    return AppTheme::textSecondary();
}

qreal textAdvance(const QFont &font, const QString &text)
{
    // Rounds up, so a text 40.2 wide is given 41 and not 40, which would clip its last glyph.
    return std::ceil(QFontMetricsF(font).horizontalAdvance(text));
}

qreal textLineHeight(const QFont &font)
{
    return std::ceil(QFontMetricsF(font).height());
}

void setLabelColor(QLabel *label, const QColor &color)
{
    // Works on a copy of the label's palette, so roles other than these two keep their colours.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    label->setPalette(palette);
}

QLabel *makeLabel(const QString &text, const QFont &font, const QColor &color, const QString &objectName, bool wraps)
{
    auto *label = new QLabel;
    if (!objectName.isEmpty())
        label->setObjectName(objectName);
    // Set before the text: by default QLabel guesses the format, and a name like "<b>x</b>" would
    // be taken for markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    label->setWordWrap(wraps);
    setLabelColor(label, color);
    return label;
}

QLabel *makeSymbolLabel(const QString &symbol, const QColor &color, int side, const QString &objectName)
{
    auto *label = new QLabel;
    if (!objectName.isEmpty())
        label->setObjectName(objectName);
    label->setPixmap(QPixmap::fromImage(platform::renderSymbol(symbol, color, QSize(side, side), 2.0)));
    label->setFixedSize(side, side);
    // Fits the pixmap to the fixed square however many pixels the rendered image has.
    label->setScaledContents(true);
    return label;
}

PaintedButton::PaintedButton(QWidget *parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // Makes Qt send the hover events handled in event(), besides the plain enter and leave.
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
}

bool PaintedButton::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Enter:
    // One crossing of the pointer can bring both kinds of event; setHovered ignores the second
    // because the state is already the same.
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
    // Each event still goes on to the base class, which handles pressing, keys and focus.
    return QAbstractButton::event(event);
}

void PaintedButton::setHovered(bool hovered)
{
    if (m_hovered == hovered)
        return;
    // Stored before the signal goes out, so a slot that asks isHovered() gets the new value.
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
    // Saved and restored so that the ring's pen and brush do not carry over into what a subclass
    // draws after it.
    painter.save();
    QPen pen(orv::withOpacity(AppTheme::accent(), 0.9), 1.5);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The 1.5 wide pen reaches 0.75 to either side of its line; moving the rectangle in by 1 keeps
    // the ring inside the widget's edge.
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), radius, radius);
    painter.restore();
}

} // namespace tarnel
