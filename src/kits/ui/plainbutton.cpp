/*
 * Sizes and paints a button made of a symbol, a text or both in one colour. sizeHint and
 * paintEvent follow the same arrangement of inset, symbol, gap and text, so a change to one needs
 * the same change in the other.
 */
#include "kits/ui/plainbutton.h"

#include "kits/ui/painting.h"
#include "kits/ui/style.h"
#include "kits/ui/tokens.h"
#include "platform/symbols/symbols.h"

#include <QFontMetrics>
#include <QPainter>

namespace orv {

static_assert(ORVPlainButton::labelInset >= ORVLineWidth::focusRing + ORVSpacing::xxs,
              "the focus ring keeps a gap from the label");

ORVPlainButton::ORVPlainButton(const QString &text, const QColor &color, QWidget *parent)
    : QAbstractButton(parent)
    , m_color(color)
{
    setText(text);
    // A button with a symbol alone gets no accessible name here; its creator has to set one.
    if (!text.isEmpty())
        setAccessibleName(text);
    setCursor(Qt::PointingHandCursor);
    // Focus arrives by Tab and not by a click, so clicking leaves it where it was.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ORVPlainButton::setSymbol(const QString &symbolName, int side)
{
    m_symbol = symbolName;
    m_symbolSide = side;
    // The fixed size policy makes the hint the button's size in a layout, so the layout must ask
    // for it again.
    updateGeometry();
    update();
}

QSize ORVPlainButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    int width = text().isEmpty() ? 0 : metrics.horizontalAdvance(text());
    int height = text().isEmpty() ? 0 : metrics.height();
    if (!m_symbol.isEmpty()) {
        // The gap counts only between a symbol and a text: a 16-pixel symbol alone adds 16.
        width += m_symbolSide + (text().isEmpty() ? 0 : ORVSpacing::xs);
        height = std::max(height, m_symbolSide);
    }
    return {width + 2 * labelInset, height + 2 * labelInset};
}

//   ┌ labelInset ──────────────┐  the style's ring only with the keyboard's
//   │  [symbol] xs text         │  focus; no bezel, no fill
//   └───────────────────────────┘
void ORVPlainButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(kDisabledOpacity);
    if (ORVStyle::showsFocusRing(*this))
        ORVStyle::drawFocusRing(painter, QRectF(rect()), ORVRadius::sm);
    QRectF box = QRectF(rect()).adjusted(labelInset, labelInset, -labelInset, -labelInset);
    if (!m_symbol.isEmpty()) {
        // Centred vertically: in a box 20 high, a 16-pixel symbol starts 2 below the top.
        const QRectF symbolBox(box.left(), box.center().y() - m_symbolSide / 2.0, m_symbolSide, m_symbolSide);
        tarnel::platform::paintSymbol(painter, symbolBox, m_symbol, m_color);
        box.setLeft(symbolBox.right() + ORVSpacing::xs);
    }
    if (!text().isEmpty()) {
        painter.setPen(m_color);
        painter.drawText(box, Qt::AlignVCenter | Qt::AlignLeft, text());
    }
}

} // namespace orv
