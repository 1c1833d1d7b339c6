#include "kits/ui/focuswatch.h"

#include "kits/ui/scrollpage.h"

#include <QAbstractScrollArea>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWidget>

namespace orv {

namespace {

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
        afterRelease();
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
    // Scrolled under a pressed button, a control would be released
    // elsewhere and never clicked.
    if (reason == Qt::MouseFocusReason && QGuiApplication::mouseButtons() != Qt::NoButton)
        m_afterRelease = control;
    else
        bringIntoView(control, {}, reason == Qt::MouseFocusReason);
}

void FocusWatch::afterRelease()
{
    if (!m_afterRelease || QGuiApplication::mouseButtons() != Qt::NoButton)
        return;
    // After the release has reached the control and clicked it. The click
    // may have opened a dialog meanwhile: the control is still its window's
    // focus, though not the application's.
    QMetaObject::invokeMethod(
        m_afterRelease,
        [control = m_afterRelease] {
            if (control && control->window()->focusWidget() == control)
                bringIntoView(control, {}, true);
        },
        Qt::QueuedConnection);
    m_afterRelease = nullptr;
}

} // namespace orv
