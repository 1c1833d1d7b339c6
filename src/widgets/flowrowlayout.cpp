#include "widgets/flowrowlayout.h"

#include "widgets/flowrow.h"

#include <QWidget>

namespace tarnel {

FlowRowLayout::FlowRowLayout(int spacing, QWidget *parent) : QLayout(parent), m_flowSpacing(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowRowLayout::~FlowRowLayout()
{
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowRowLayout::setFlowSpacing(int spacing)
{
    if (m_flowSpacing == spacing)
        return;
    m_flowSpacing = spacing;
    invalidate();
}

void FlowRowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
    invalidate();
}

int FlowRowLayout::count() const
{
    return int(m_items.size());
}

QLayoutItem *FlowRowLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem *FlowRowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem *item = m_items.takeAt(index);
    invalidate();
    return item;
}

Qt::Orientations FlowRowLayout::expandingDirections() const
{
    return {};
}

QList<QLayoutItem *> FlowRowLayout::visibleItems() const
{
    QList<QLayoutItem *> items;
    items.reserve(m_items.size());
    for (QLayoutItem *item : m_items) {
        if (!item->isEmpty())
            items.append(item);
    }
    return items;
}

QList<QSize> FlowRowLayout::sizesOf(const QList<QLayoutItem *> &items) const
{
    QList<QSize> sizes;
    sizes.reserve(items.size());
    for (QLayoutItem *item : items)
        sizes.append(item->sizeHint());
    return sizes;
}

int FlowRowLayout::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    const int inner = std::max(0, width - margins.left() - margins.right());
    return flowRow(sizesOf(visibleItems()), m_flowSpacing, inner).size.height() + margins.top() + margins.bottom();
}

QSize FlowRowLayout::sizeHint() const
{
    const QMargins margins = contentsMargins();
    return flowRow(sizesOf(visibleItems()), m_flowSpacing, std::nullopt).size
           + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize FlowRowLayout::minimumSize() const
{
    // Any width will do: the rows wrap and a too-wide item overflows. The
    // height for a given width comes from heightForWidth.
    const QMargins margins = contentsMargins();
    return QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

void FlowRowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    const QRect inner = rect.marginsRemoved(contentsMargins());
    const QList<QLayoutItem *> items = visibleItems();
    const FlowRowPlacement placement = flowRow(sizesOf(items), m_flowSpacing, inner.width());
    for (qsizetype i = 0; i < items.size(); ++i)
        items.at(i)->setGeometry(placement.frames.at(i).translated(inner.topLeft()));
}

} // namespace tarnel
