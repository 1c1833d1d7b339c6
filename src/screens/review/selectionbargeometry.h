#pragma once

// Where the parts of the group screen's selection bar go for a given width.
// Pure: the bar measures its texts and buttons, this places them, and the
// bar's size hints, height for width and child geometry all read it.
//
// Beside, while the headline keeps its one line next to the buttons:
// ╭──────────────────────────────────────────────────────────────╮  16 padding
// │ 3 items selected in this project  │12│≥12│12│ [Clear] │12│ [Move …] │
// │ Moves to Trash — you can restore…                             │
// ╰──────────────────────────────────────────────────────────────╯
// Stacked, in a narrower column: the texts take the whole width and wrap,
// the buttons follow below at the leading edge, side by side while they fit,
// else one under the other; a button wider than the bar is given its width.
// ╭──────────────────────────────╮
// │ 3 items selected in this     │
// │ project                      │
// │ Moves to Trash — you can …   │
// │                  12          │
// │ [Clear]                      │
// │                  12          │
// │ [Move selected in this pr…]  │
// ╰──────────────────────────────╯

#include <QList>
#include <QRect>
#include <QSize>

#include <functional>

namespace tarnel {

struct SelectionBarMetrics {
    int padding = 16;
    int spacing = 12;       // between the parts
    int minimumSpacer = 12; // the flexible space between texts and buttons
};

struct SelectionBarButton {
    QSize preferred;
    int minimumWidth = 0; // the narrowest it can draw its title (shortened)
};

struct SelectionBarGeometry {
    bool stacked = false;
    QRect texts;
    QList<QRect> buttons; // in the order given
    int height = 0;
};

// `headlineWidth`: the first text on one line; `textsHeight(w)`: the height
// of both texts wrapped at width w.
SelectionBarGeometry layOutSelectionBar(int width, int headlineWidth, const std::function<int(int)> &textsHeight,
                                        const QList<SelectionBarButton> &buttons,
                                        const SelectionBarMetrics &metrics = {});

// The width the bar asks for: the texts on one line (`textsWidth`, the
// wider of the two) beside the buttons.
int selectionBarIdealWidth(int textsWidth, const QList<SelectionBarButton> &buttons,
                           const SelectionBarMetrics &metrics = {});

// The narrowest the bar can be: its widest button at its minimum, padded.
int selectionBarMinimumWidth(const QList<SelectionBarButton> &buttons, const SelectionBarMetrics &metrics = {});

} // namespace tarnel
