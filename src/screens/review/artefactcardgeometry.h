#pragma once

// Where the parts of an artefact card go for a given width. Pure: the card
// delegate measures the texts, this places them, and painting, hit testing,
// keyboard focus and the row height all read the same rectangles.
//
// ╭──────────────────────────────────────────────────────────────╮  16 padding
// │ ☐ │12│ name  [Recently active]   │12│ ≥12 │12│      1.2 GB   │
// │   │  │ reason, wrapping …        │  │     │  │    [● Safe]   │
// │ /full/path/in/mono/…/elided/in/the/middle                    │  12 apart
// │ ↻ rebuild hint                                               │  (when any)
// │ ──────────────────────────────────────────────────────────── │
// │ [Reveal in Finder] │12│ [Ignore]          ≥8        [Details]│
// ╰──────────────────────────────────────────────────────────────╯
//
// Narrower than the action bar on one line, the bar wraps as a flow row
// instead of cutting a title: a control that would pass the trailing edge
// starts a line of its own, the bar's least spacing (8) below.
// │ [Reveal in Finder] │12│ [Ignore]  │
// │                          [Details]│

#include <QRectF>
#include <QSizeF>

#include <functional>

namespace tarnel {

struct CardMetrics {
    qreal padding = 16;
    qreal spacing = 12;            // between the card's rows and the header's parts
    qreal minimumSpacer = 12;      // the header's flexible space
    qreal titleSpacing = 4;        // name row to reason
    qreal pillSpacing = 8;         // name to "Recently active"
    qreal sizeSpacing = 8;         // size text to badge
    qreal actionSpacing = 12;      // reveal to ignore
    qreal minimumActionSpacer = 8; // ignore to details, and between the bar's lines once it wraps
    qreal dividerHeight = 1;
    qreal gap = 12; // between cards
};

// The measured natural sizes of the card's parts. An empty size means the
// part is absent (no pill, no hint).
struct CardPartSizes {
    QSizeF checkbox;
    QSizeF name; // natural, on one line
    QSizeF pill;
    // The height of the wrapped reason at a given width.
    std::function<qreal(qreal width)> reasonHeight;
    QSizeF sizeText;
    QSizeF badge;
    qreal pathHeight = 0;
    QSizeF hint;
    QSizeF reveal;
    QSizeF ignore;
    QSizeF details;
};

struct CardGeometry {
    qreal height = 0; // the card itself, without the gap below it
    QRectF checkbox;
    QRectF name; // the width the name may take, before eliding
    QRectF pill; // empty when the card is too narrow for it beside the name
    QRectF reason;
    QRectF sizeText;
    QRectF badge;
    QRectF path;
    QRectF hint;
    QRectF divider;
    QRectF reveal;
    QRectF ignore;
    QRectF details;
};

// Rectangles relative to the card's top-left corner for a card `width` wide.
CardGeometry layOutCard(qreal width, const CardPartSizes &sizes, const CardMetrics &metrics = {});

// The narrowest card whose action bar stands on one line; a narrower card
// wraps it.
qreal oneLineActionBarCardWidth(const CardPartSizes &sizes, const CardMetrics &metrics = {});

// The detail panel's width beside the cards in a screen `screenWidth` wide.
// The panel gives way first: it keeps `panelWidth` while the cards' column
// keeps `cardsColumnWidth`, and narrows down to `panelMinimum` before the
// cards' column is narrowed at all, down to `cardsMinimum`. Where the two
// minimums no longer fit side by side (a small screen), the panel takes the
// whole screen while it is open: `screenWidth`.
int detailPanelWidth(int screenWidth, int cardsColumnWidth, int cardsMinimum, int panelMinimum, int panelWidth);

} // namespace tarnel
