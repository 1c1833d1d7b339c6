#pragma once

// The application's one watch on the focus and on the input that moves it,
// installed with the style at start-up (ORVStyle::polish). It does two
// things with the same events:
//
// - The keyboard's mark (Qt::WA_KeyboardFocusChange, which the style's ring
//   reads): a key pressed marks its window, a click unmarks it, and wherever
//   the focus comes to a window, by the user or from the program, the window
//   takes the mark of the last input. So by mouse alone no ring shows, even
//   where a click hides, disables or replaces the control it pressed and the
//   focus moves on (Qt gives that move the reason of a Tab); and once the
//   keyboard is used the ring shows wherever the focus goes, in a window the
//   keyboard opened as well. Why the focus came plays no part in it.
// - The scroll pages: a control the focus comes to is brought into view in
//   the pages that hold it (scrollpage.h says when and how).

#include <QObject>
#include <QPointer>

class QWidget;

namespace orv {

class FocusWatch final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void mark(QWidget *window);
    void follow(QWidget *control, Qt::FocusReason reason);
    void afterRelease();

    // Whether the keyboard was the last input, a key pressed anywhere in
    // the application rather than a button: the mark every window takes.
    bool m_keyboardInUse = false;
    // A control clicked into focus, brought into view once the button is up.
    QPointer<QWidget> m_afterRelease;
};

} // namespace orv
