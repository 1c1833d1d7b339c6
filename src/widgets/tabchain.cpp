/*
 * Walks a widget's layouts to list the widgets that Tab stops at, and rewrites Qt's focus chain
 * from such lists. The two collectors call each other, one for a layout's items and one for a
 * widget's content. The list is read anew on each call, so controls added since the last one are
 * found.
 */
#include "widgets/tabchain.h"

#include <QLayout>
#include <QScrollArea>
#include <QWidget>

namespace tarnel {

namespace {

void collectTabStops(QWidget *widget, QList<QWidget *> &stops);

void collectFromLayout(QLayout *layout, QList<QWidget *> &stops)
{
    for (int index = 0; index < layout->count(); ++index) {
        QLayoutItem *item = layout->itemAt(index);
        if (QWidget *widget = item->widget())
            collectTabStops(widget, stops);
        else if (QLayout *inner = item->layout())
            collectFromLayout(inner, stops);
    }
}

void collectTabStops(QWidget *widget, QList<QWidget *> &stops)
{
    // A window has a focus chain of its own.
    if (widget->isWindow())
        return;
    // StrongFocus and WheelFocus contain the TabFocus bit and pass; ClickFocus does not.
    if ((widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus)
        stops << widget;
    // The page hangs under the viewport and in no layout; returning here keeps the viewport and
    // scroll bars off the list.
    if (auto *scroll = qobject_cast<QScrollArea *>(widget)) {
        if (QWidget *page = scroll->widget())
            collectTabStops(page, stops);
        return;
    }
    if (QLayout *layout = widget->layout()) {
        collectFromLayout(layout, stops);
        return;
    }
    const QList<QWidget *> children = widget->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *child : children)
        collectTabStops(child, stops);
}

QList<QWidget *> tabStopsAsLaidOut(QWidget *root)
{
    QList<QWidget *> stops;
    if (QLayout *layout = root->layout())
        collectFromLayout(layout, stops);
    return stops;
}

} // namespace

QWidget *firstTabStop(QWidget *root)
{
    for (QWidget *stop : tabStopsAsLaidOut(root)) {
        if (stop->isVisibleTo(root) && stop->isEnabled())
            return stop;
    }
    return nullptr;
}

void chainTabStopsAt(QWidget *place, const QList<QWidget *> &stops)
{
    const QWidget *window = place->window();
    // The chain is a ring through the window, so this walk ends there at the latest.
    QWidget *previous = place->previousInFocusChain();
    // One of `stops` itself, once they are chained: they stay in place.
    while (previous != window && (previous->focusPolicy() & Qt::TabFocus) != Qt::TabFocus)
        previous = previous->previousInFocusChain();
    if (previous == window)
        return;
    // Chained already as P, A, B, the walk finds B: A moves behind B, then B behind A, and P, A, B
    // stands again.
    for (QWidget *stop : stops) {
        QWidget::setTabOrder(previous, stop);
        previous = stop;
    }
}

void orderTabChainAsLaidOut(QWidget *root)
{
    const QList<QWidget *> stops = tabStopsAsLaidOut(root);
    for (qsizetype index = 1; index < stops.size(); ++index)
        QWidget::setTabOrder(stops.at(index - 1), stops.at(index));
}

} // namespace tarnel
