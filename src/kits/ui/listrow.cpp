/*
 * Puts the caller's widgets in a horizontal layout and paints an optional hairline beneath them.
 * The constructor reserves the hairline's strip as bottom margin and extra minimum height, and
 * paintEvent draws into that strip, so both must keep using the same constant.
 */
#include "kits/ui/listrow.h"

#include "kits/ui/tokens.h"

#include <QHBoxLayout>
#include <QPainter>

namespace orv {

ORVListRow::ORVListRow(int height, bool separator, QWidget *parent)
    : QWidget(parent)
    , m_height(height)
    , m_separator(separator)
    , m_layout(new QHBoxLayout(this))
{
    const int bottom = separator ? kListRowSeparatorSpace : 0;
    m_layout->setContentsMargins(ORVSpacing::lg, 0, ORVSpacing::lg, bottom);
    m_layout->setSpacing(ORVSpacing::md);
    // The separator's pixel comes on top of the height: the default 44 gives a minimum of 45,
    // while rowHeight() still reports 44.
    setMinimumHeight(height + bottom);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
}

void ORVListRow::addContent(QWidget *widget, int stretch)
{
    m_layout->addWidget(widget, stretch, Qt::AlignVCenter);
}

void ORVListRow::addStretch()
{
    m_layout->addStretch(1);
}

//   ┌──────────────────────────────────────────────────┐
//   │ lg │ content … (12 apart, centred) │ lg          │  ≥ height
//   ├──────────────────────────────────────────────────┤  hairline in line colour,
//   └──────────────────────────────────────────────────┘  full width (1 px reserved)
void ORVListRow::paintEvent(QPaintEvent *)
{
    if (!m_separator)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Taken from the current height, so the line stays at the bottom when a layout makes the row
    // taller.
    const qreal top = height() - kListRowSeparatorSpace;
    painter.fillRect(QRectF(0, top, width(), ORVLineWidth::hairline), ORVColors::line);
}

} // namespace orv
