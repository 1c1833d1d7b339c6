#pragma once

// The one scroll page, for the main window's pages and the satellite
// windows alike: a frameless area that scrolls its page up and down, never
// sideways. The area is no Tab stop; the keyboard goes to the page's
// controls. A control the focus comes to by Tab, by a click or from the
// program scrolls into view whole, with room for its focus ring, whichever
// way the focus came into the page (Qt scrolls only for a Tab pressed inside
// the page, and then only as far as a text field's cursor); a click scrolls
// once the button is released, so that the control stays under the pointer
// until it is clicked. Focus that comes back with the window or from a menu
// leaves the page where the user left it. The application's focus watch
// (focuswatch.h) follows the focus for every page.

#include <QRect>
#include <QString>

class QScrollArea;
class QWidget;

namespace orv {

enum class VerticalBar { asNeeded, always };

// Makes `area` a scroll page holding `page` (none: set later).
void setUpScrollPage(QScrollArea *area, QWidget *page, VerticalBar bar = VerticalBar::asNeeded);
QScrollArea *newScrollPage(QWidget *page, const QString &objectName, VerticalBar bar = VerticalBar::asNeeded);

// What a page's viewport shows of it, and of one control, along the page.
struct ScrollSpan {
    int top = 0;
    int height = 0;

    int bottom() const { return top + height; }
};

// The viewport's new top in the page for the focus coming to `control`:
// unchanged where the control and the room around it show already;
// otherwise the least scroll that shows the control whole with up to
// `room` around it (never less than the ring's width where the viewport
// holds that, and never more than leaves the control in the middle). A
// control taller than the viewport shows from its top, except that a click
// on it, or focus on one that fills the viewport, leaves the page where it
// is: the user clicked what was in view.
int scrolledToShow(ScrollSpan viewport, ScrollSpan control, int room, bool byClick);

// Scrolls `part` of `control` (in its coordinates; all of it where empty)
// into view in every scroll page that holds it, the innermost first, with
// the room the kit keeps around a control: its focus ring and a little of
// what lies beyond. The whole control or row, not Qt's idea of its focus (a
// text field's cursor), whose edge and ring would stay cut.
void bringIntoView(QWidget *control, const QRect &part = {}, bool byClick = false);

} // namespace orv
