#include "kits/ui/scrollpage.h"

#include "kits/ui/tokens.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>

#include <algorithm>

namespace orv {

int scrolledToShow(ScrollSpan viewport, ScrollSpan control, int room, bool byClick)
{
    const int spare = viewport.height - control.height;
    if (spare < 0) {
        const bool inView = control.top < viewport.bottom() && control.bottom() > viewport.top;
        const bool fills = control.top <= viewport.top && control.bottom() >= viewport.bottom();
        // Centred, as Qt would, the part the user just clicked would slide
        // away from under the pointer.
        if ((byClick && inView) || fills)
            return viewport.top;
        return control.top;
    }
    const int margin = std::min(room, spare / 2);
    // The room counts as part of what must show: a control flush with the
    // edge would have the ring drawn around it cut.
    if (control.top - margin >= viewport.top && control.bottom() + margin <= viewport.bottom())
        return viewport.top;
    if (control.top - margin < viewport.top)
        return control.top - margin;
    return control.bottom() + margin - viewport.height;
}

namespace {

// Marks an area as a scroll page, for bringIntoView to find.
constexpr char scrollPageProperty[] = "orvScrollPage";

// Room kept around a control scrolled into view: its focus ring (drawn
// around some controls' edge) and a little of what lies beyond.
// (std::ceil is no constant expression for every compiler.)
constexpr int ringWidthRoundedUp = int(ORVLineWidth::focusRing)
                                   + (ORVLineWidth::focusRing > int(ORVLineWidth::focusRing));
constexpr int roomAroundControl = std::max<int>(ORVSpacing::lg, ringWidthRoundedUp);

} // namespace

void bringIntoView(QWidget *control, const QRect &part, bool byClick)
{
    const QRect shownPart = part.isEmpty() ? control->rect() : part;
    for (QWidget *ancestor = control->parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        auto *area = qobject_cast<QScrollArea *>(ancestor);
        if (!area || !area->property(scrollPageProperty).toBool() || !area->widget()
            || !area->widget()->isAncestorOf(control))
            continue;
        const QWidget *page = area->widget();
        const ScrollSpan viewport{-page->y(), area->viewport()->height()};
        const ScrollSpan shown{control->mapTo(page, shownPart.topLeft()).y(), shownPart.height()};
        QScrollBar *bar = area->verticalScrollBar();
        bar->setValue(bar->value() + scrolledToShow(viewport, shown, roomAroundControl, byClick) - viewport.top);
    }
}

void setUpScrollPage(QScrollArea *area, QWidget *page, VerticalBar bar)
{
    area->setProperty(scrollPageProperty, true);
    area->setFrameShape(QFrame::NoFrame);
    area->setFocusPolicy(Qt::NoFocus);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(bar == VerticalBar::always ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
    if (page)
        area->setWidget(page);
}

QScrollArea *newScrollPage(QWidget *page, const QString &objectName, VerticalBar bar)
{
    auto *scroll = new QScrollArea;
    scroll->setObjectName(objectName);
    setUpScrollPage(scroll, page, bar);
    return scroll;
}

} // namespace orv
