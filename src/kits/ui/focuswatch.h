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
//   the pages that hold it (scrollpage.h says when and how), once the
//   button is up where a click brought it (afterButtonUp).

#include <QObject>

#include <functional>

class QWidget;

namespace orv {

// Runs `action` at once or, while a mouse button is down, once the button is
// up and its release has reached the control under the pointer: what scrolls
// the page from under a pressed button has the release fall on something
// else, and the click is lost. One action waits at a time, the latest asked
// for: another, held or run, takes its place, for the page goes where it was
// last sent. An action whose `context` is gone is dropped. The application's
// focus watch lets it go; without one installed it waits for good.
void afterButtonUp(QObject *context, std::function<void()> action);

class FocusWatch final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void mark(QWidget *window);
    void follow(QWidget *control, Qt::FocusReason reason);

    // Whether the keyboard was the last input, a key pressed anywhere in
    // the application rather than a button: the mark every window takes.
    bool m_keyboardInUse = false;
};

} // namespace orv
