/*
 * Adapts flowRow to Qt's layout protocol. Each query gathers the items that are not empty,
 * measures them and has flowRow place them; nothing is cached, so a changed hint counts at the
 * next query. placementFor serves both heightForWidth and setGeometry, while sizeHint asks for a
 * single unlimited row. Once a narrowest leading width is set, placementFor runs flowRow twice:
 * first to find the line breaks, then with the first item widened.
 */
#include "widgets/flowrowlayout.h"

#include <QWidget>

#include <algorithm>

namespace tarnel {

FlowRowLayout::FlowRowLayout(int spacing, QWidget *parent) : QLayout(parent), m_flowSpacing(spacing)
{
    // A QLayout otherwise takes its margins from the style or the parent layout.
    setContentsMargins(0, 0, 0, 0);
}

FlowRowLayout::~FlowRowLayout()
{
    // The layout owns its items, and QLayout does not delete them for a subclass. Deleting a
    // widget's item leaves the widget itself to its parent.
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

void FlowRowLayout::setLeadingFillsLine(int narrowest)
{
    // The presence of a value turns the mode on, not its size, so 0 counts as set too.
    m_leadingNarrowest = narrowest;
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
    // Qt walks a layout by index until it gets null, so an index out of range must answer null.
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem *FlowRowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    // Ownership of the item passes to the caller.
    QLayoutItem *item = m_items.takeAt(index);
    invalidate();
    return item;
}

Qt::Orientations FlowRowLayout::expandingDirections() const
{
    return m_leadingNarrowest ? Qt::Horizontal : Qt::Orientations();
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

FlowRowPlacement FlowRowLayout::placementFor(const QList<QLayoutItem *> &items, int width) const
{
    QList<QSize> sizes = sizesOf(items);
    if (!m_leadingNarrowest || items.isEmpty())
        return flowRow(sizes, m_flowSpacing, width);
    QLayoutItem *leading = items.first();
    const int leadingMinimum = leading->minimumSize().width();
    // The width the first item counts with while the breaks are sought: with a hint of 200, a
    // minimum of 50 and a limit of 120 it is 120; with a hint of 90 it is 90. The item's own
    // minimum wins over both.
    const int narrowest = std::max(leadingMinimum, std::min(sizes.first().width(), *m_leadingNarrowest));
    sizes.first().setWidth(narrowest);
    const FlowRowPlacement lines = flowRow(sizes, m_flowSpacing, width);
    // What the others on the first line take of it; an item that wrapped
    // starts its line at the leading edge.
    int othersOnFirstLine = 0;
    for (qsizetype i = 1; i < lines.frames.size() && lines.frames.at(i).x() > 0; ++i)
        othersOnFirstLine = lines.frames.at(i).x() + lines.frames.at(i).width() - narrowest;
    // With width 300, spacing 10, a first item counted as 120 and a control 80 wide, the control
    // ends at 210, so the others take 90 and the first item gets 210. At width 200 the control
    // wraps, the others take 0 and the first item gets all 200.
    const int filled = std::max(leadingMinimum, width - othersOnFirstLine);
    // The height is asked only now, because a wrapping text's height depends on the final width.
    sizes.first() = QSize(filled, leading->hasHeightForWidth() ? leading->heightForWidth(filled)
                                                               : leading->sizeHint().height());
    // The lines break where they did: the first line is exactly full.
    FlowRowPlacement placement = flowRow(sizes, m_flowSpacing, width);
    if (placement.frames.size() > 1) {
        QRect &last = placement.frames.last();
        // A last item that wrapped moves from x 0 to the trailing edge, for example to 120 when it
        // is 80 wide in 200. The maximum keeps one wider than the line at its place instead of at
        // a negative x.
        last.moveLeft(std::max(last.left(), width - last.width()));
    }
    return placement;
}

int FlowRowLayout::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    // Margins wider than the given width leave 0, not a negative width.
    const int inner = std::max(0, width - margins.left() - margins.right());
    return placementFor(visibleItems(), inner).size.height() + margins.top() + margins.bottom();
}

QSize FlowRowLayout::sizeHint() const
{
    const QMargins margins = contentsMargins();
    return flowRow(sizesOf(visibleItems()), m_flowSpacing, std::nullopt).size
           + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize FlowRowLayout::minimumSize() const
{
    // Any width will do for chips: the rows wrap and a too-wide item
    // overflows. Texts beside a control need the widest of them alone on a
    // line: the texts at their narrowest, the control whole. The height for
    // a given width comes from heightForWidth.
    const QMargins margins = contentsMargins();
    int widest = 0;
    if (m_leadingNarrowest) {
        const QList<QLayoutItem *> items = visibleItems();
        for (qsizetype i = 0; i < items.size(); ++i) {
            const QLayoutItem *item = items.at(i);
            // The same index rule as in placementFor: only the first visible item may shrink to
            // its minimum.
            widest = std::max(widest, i == 0 ? item->minimumSize().width() : item->sizeHint().width());
        }
    }
    return QSize(widest + margins.left() + margins.right(), margins.top() + margins.bottom());
}

void FlowRowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    const QRect inner = rect.marginsRemoved(contentsMargins());
    // One list serves both the placement and the loop, so frame i belongs to item i even when
    // hidden items are skipped.
    const QList<QLayoutItem *> items = visibleItems();
    const FlowRowPlacement placement = placementFor(items, inner.width());
    for (qsizetype i = 0; i < items.size(); ++i)
        items.at(i)->setGeometry(placement.frames.at(i).translated(inner.topLeft()));
}

} // namespace tarnel
