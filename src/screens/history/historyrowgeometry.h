#pragma once

// Where the parts of a record's row in the History list go. Pure: the
// delegate measures the texts in their fonts, this places them, and the row
// height, painting and the layout check read the same rectangles.
//
//   ┌─16───────────────────────────────────────────────────────────┐
//   │ ⚠ │12│ 1.5 MB moved to Trash ··········· ● Needs attention   │
//   │   │  │ Mar 1, 2026, 9:30 AM · 2 projects · 5 items           │
//   └─16──────────────────────────────────────── divider (white 5) ┘
//
// The status label keeps its natural width unless that would leave the
// summary less than half the text column; the summary gets the rest, and
// the details line the whole column.

#include <QRect>
#include <QRectF>

namespace tarnel {

struct HistoryRowMetrics {
    int padding = 16;
    int symbolWidth = 18;
    int symbolHeight = 16;
    int spacing = 12;    // symbol to texts
    int lineSpacing = 4; // summary to details
    int dotSide = 6;
    int dotSpacing = 4;     // dot to status label
    int summarySpacing = 8; // summary to the status dot, at least
    int dividerHeight = 1;
};

// The measures of the two fonts of a row.
struct HistoryRowLines {
    int summaryHeight = 0;
    int summaryAscent = 0;
    int labelHeight = 0;
    int labelAscent = 0;
};

// The texts' natural widths, on one line.
struct HistoryRowWidths {
    int status = 0;
    int summary = 0;
    int meta = 0; // the time and the details
};

struct HistoryRowGeometry {
    QRect symbol;
    QRectF dot;
    QRect status; // the width the label may take; it is shortened to it
    QRect summary;
    QRect meta;
};

int historyRowHeight(const HistoryRowLines &lines, const HistoryRowMetrics &metrics = {});
// Rectangles in the list's coordinates for the row `rect`.
HistoryRowGeometry layOutHistoryRow(const QRect &rect, const HistoryRowLines &lines, const HistoryRowWidths &widths,
                                    const HistoryRowMetrics &metrics = {});

} // namespace tarnel
