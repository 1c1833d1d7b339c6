#include "kits/ui/focuswatch.h"

#include "kits/ui/scrollpage.h"

#include <QAbstractScrollArea>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

#include <utility>

namespace orv {

namespace {

struct HeldAction {
    QPointer<QObject> context;
    std::function<void()> action;
};

// The one action waiting for the button to come up (afterButtonUp).
HeldAction &heldAction()
{
    static HeldAction held;
    return held;
}

bool buttonDown()
{
    return QGuiApplication::mouseButtons() != Qt::NoButton;
}

// Once a release has reached its control and clicked it.
void runHeldAction()
{
    HeldAction held = std::exchange(heldAction(), {});
    if (held.context && held.action)
        held.action();
}

bool isModifierAlone(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta
           || key == Qt::Key_AltGr || key == Qt::Key_Super_L || key == Qt::Key_Super_R;
}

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

} // namespace

void afterButtonUp(QObject *context, std::function<void()> action)
{
    if (buttonDown()) {
        heldAction() = {context, std::move(action)};
        return;
    }
    heldAction() = {};
    action();
}

bool FocusWatch::eventFilter(QObject *watched, QEvent *event)
{
    if (!watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
        // A shortcut's key reaches the focus only as its override. The
        // arrows in a list, Home, End, Space: the keyboard has taken over;
        // Shift or Control alone, held for a click, has not.
        if (!isModifierAlone(static_cast<QKeyEvent *>(event)->key())) {
            m_keyboardInUse = true;
            mark(widget->window());
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        m_keyboardInUse = false;
        mark(widget->window());
        break;
    case QEvent::FocusIn: {
        // After the mark of Qt's own, which a Tab's reason sets even where
        // the program moved the focus on from a control a click hid.
        mark(widget->window());
        follow(widget, static_cast<QFocusEvent *>(event)->reason());
        break;
    }
    case QEvent::MouseButtonRelease:
        // Seen before the control under the pointer gets the release.
        if (heldAction().action && !buttonDown())
            QMetaObject::invokeMethod(this, &runHeldAction, Qt::QueuedConnection);
        break;
    default:
        break;
    }
    return false;
}

void FocusWatch::mark(QWidget *window)
{
    if (window->testAttribute(Qt::WA_KeyboardFocusChange) == m_keyboardInUse)
        return;
    window->setAttribute(Qt::WA_KeyboardFocusChange, m_keyboardInUse);
    // The ring comes or goes on the control that keeps the focus.
    if (QWidget *focused = window->focusWidget())
        focused->update();
    if (auto *view = qobject_cast<QAbstractScrollArea *>(window->focusWidget()))
        view->viewport()->update();
}

void FocusWatch::follow(QWidget *control, Qt::FocusReason reason)
{
    if (!scrollsIntoView(reason))
        return;
    // A click may have opened a dialog before the button came up: the
    // control is still its window's focus, though not the application's.
    // One the focus has left stays where it is.
    afterButtonUp(control, [control, byClick = reason == Qt::MouseFocusReason] {
        if (control->window()->focusWidget() == control)
            bringIntoView(control, {}, byClick);
    });
}

} // namespace orv
