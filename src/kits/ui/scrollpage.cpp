#include "kits/ui/scrollpage.h"

#include "kits/ui/style.h"
#include "kits/ui/tokens.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QPointer>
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
    if (control.top >= viewport.top && control.bottom() <= viewport.bottom())
        return viewport.top;
    const int margin = std::min(room, spare / 2);
    if (control.top - margin < viewport.top)
        return control.top - margin;
    return control.bottom() + margin - viewport.height;
}

namespace {

// Marks an area as a scroll page, for the one focus follower to find.
constexpr char scrollPageProperty[] = "orvScrollPage";

// Room kept around a control scrolled into view: its focus ring (drawn
// around some controls' edge) and a little of what lies beyond.
// (std::ceil is no constant expression for every compiler.)
constexpr int ringWidthRoundedUp = int(ORVStyle::focusRingWidth)
                                   + (ORVStyle::focusRingWidth > int(ORVStyle::focusRingWidth));
constexpr int roomAroundControl = std::max<int>(ORVSpacing::lg, ringWidthRoundedUp);

bool scrollsIntoView(Qt::FocusReason reason)
{
    switch (reason) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::MouseFocusReason:
    case Qt::ShortcutFocusReason:
    case Qt::OtherFocusReason:
        return true;
    default:
        // The window's activation, a closed popup or the menu bar give the
        // focus back where it was: the page stays where the user left it.
        return false;
    }
}

// Scrolls `control` into view in every scroll page that holds it, the
// innermost first. The whole control, not Qt's idea of its focus (a text
// field's cursor), whose edge and ring would stay cut.
void bringIntoView(QWidget *control, bool byClick)
{
    for (QWidget *ancestor = control->parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        auto *area = qobject_cast<QScrollArea *>(ancestor);
        if (!area || !area->property(scrollPageProperty).toBool() || !area->widget()
            || !area->widget()->isAncestorOf(control))
            continue;
        const QWidget *page = area->widget();
        const ScrollSpan viewport{-page->y(), area->viewport()->height()};
        const ScrollSpan shown{control->mapTo(page, QPoint(0, 0)).y(), control->height()};
        QScrollBar *bar = area->verticalScrollBar();
        bar->setValue(bar->value() + scrolledToShow(viewport, shown, roomAroundControl, byClick) - viewport.top);
    }
}

// One for the application: FocusIn events tell why the focus came, which
// QApplication::focusChanged does not.
class FocusFollower final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn && watched->isWidgetType()) {
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if (scrollsIntoView(reason)) {
                auto *control = static_cast<QWidget *>(watched);
                // Scrolled under a pressed button, a control would be
                // released elsewhere and never clicked.
                if (reason == Qt::MouseFocusReason && QGuiApplication::mouseButtons() != Qt::NoButton)
                    m_afterRelease = control;
                else
                    bringIntoView(control, reason == Qt::MouseFocusReason);
            }
        } else if (event->type() == QEvent::MouseButtonRelease && m_afterRelease
                   && QGuiApplication::mouseButtons() == Qt::NoButton) {
            // After the release has reached the control and clicked it. The
            // click may have opened a dialog meanwhile: the control is still
            // its window's focus, though not the application's.
            QMetaObject::invokeMethod(
                m_afterRelease,
                [control = m_afterRelease] {
                    if (control && control->window()->focusWidget() == control)
                        bringIntoView(control, true);
                },
                Qt::QueuedConnection);
            m_afterRelease = nullptr;
        }
        return false;
    }

private:
    QPointer<QWidget> m_afterRelease;
};

void followFocusIntoScrollPages()
{
    static QPointer<FocusFollower> follower;
    if (follower || !QCoreApplication::instance())
        return;
    follower = new FocusFollower(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(follower);
}

} // namespace

void setUpScrollPage(QScrollArea *area, QWidget *page, VerticalBar bar)
{
    area->setProperty(scrollPageProperty, true);
    followFocusIntoScrollPages();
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
