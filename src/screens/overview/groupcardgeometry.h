#pragma once

// Where the parts of an overview group card go in its row. Pure: the card
// delegate measures the texts in their fonts, this places them, and
// painting, the tool tips and the layout check read the same rectangles.
//
// ┌─────────────────────────────────────────────────────────────────────────┐
// │ (icon) title [Recently active]      1.2 GB      ● 1 GB  ● 200 MB     >  │
// │        Node · Xcode · 3 packages    [+5 MB] Mostly rebuildable          │
// └─────────────────────────────────────────────────────────────────────────┘
//   16 │30│16│ title block ≥ 180 │≥12│ size block ≥ 150 │16│ chips ≥ 180 │16│chevron│16
// The size block grows past its minimum to hold its amount and its badge
// beside the whole safety phrase. In a row too narrow for every block the
// chips go first, then the size block shrinks back to its minimum, then the
// title block gives up width; no two texts ever share a pixel.

#include <QList>
#include <QRect>
#include <QRectF>
#include <QSizeF>

namespace tarnel {

struct GroupCardMetrics {
    qreal padding = 16;
    qreal spacing = 16; // between the blocks
    qreal titleToSize = 12;
    qreal iconSide = 30;
    qreal chevronSide = 11;
    qreal titleBlockMinimum = 180;
    qreal sizeBlockMinimum = 150;
    qreal breakdownMinimum = 180;
    qreal lineSpacing = 2;  // first line to second, in a block
    qreal pillSpacing = 8;  // title to "Recently active"
    qreal badgeSpacing = 8; // growth badge to the safety phrase
    qreal chipDot = 7;
    qreal chipGap = 5; // dot to text
    qreal chipSpacing = 16;
};

// The measured sizes of a card's parts; widths are natural, on one line.
struct GroupCardSizes {
    qreal titleLineHeight = 0; // the title and the amount
    qreal labelLineHeight = 0; // the subtitle, the phrase and the chips
    qreal titleWidth = 0;
    qreal subtitleWidth = 0;
    qreal sizeWidth = 0;
    qreal phraseWidth = 0;
    qreal noneWidth = 0;         // "None", shown without chips
    QList<qreal> chipTextWidths; // empty: no chips
    qreal reckonedPillWidth =
        0;        // every row of a list reckons with a pill, so that they all keep or drop their chips alike
    QSizeF pill;  // empty: the card shows none
    QSizeF badge; // empty: no growth badge
};

struct GroupCardBlocks {
    QRectF icon;
    QRectF titleBlock;
    QRectF sizeBlock;
    QRectF breakdown;
    QRectF chevron;
};

struct GroupCardGeometry {
    GroupCardBlocks blocks;
    QRectF title; // the width the title may take; it is shortened to it
    QRectF pill;
    QRectF subtitle;
    QRectF size;
    QRectF phrase; // trailing
    QRectF badge;
    QList<QRectF> chips; // dot and text of each chip, in order
    QRectF none;
};

// The blocks of a row whose breakdown is `breakdownWidth` wide (0: none) and
// whose size block is `sizeWidth` wide.
GroupCardBlocks groupCardBlocks(const QRect &row, qreal breakdownWidth, qreal sizeWidth,
                                const GroupCardMetrics &metrics = {});
GroupCardGeometry layOutGroupCard(const QRect &row, const GroupCardSizes &sizes, const GroupCardMetrics &metrics = {});
// The width a row needs for every block at its minimum.
int groupCardNaturalWidth(const GroupCardMetrics &metrics = {});

} // namespace tarnel
