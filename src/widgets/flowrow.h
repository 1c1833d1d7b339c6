#pragma once

// The wrapping row: items at their natural sizes, left to right, continuing
// on a new row when the next one would pass the available width. Pure
// geometry, shared by the layout's sizing and placement so both wrap at the
// same points.

#include <QList>
#include <QRect>
#include <QSize>

#include <optional>

namespace tarnel {

struct FlowRowPlacement {
    // The space the row needs: the whole available width when there is one
    // (even when the items need less), otherwise the sum of the item widths
    // plus one spacing per item.
    QSize size;
    // One frame per item, in order, relative to the row's top-leading corner.
    // Rows are top-aligned; an item wider than the width stands alone and
    // overflows.
    QList<QRect> frames;

    bool operator==(const FlowRowPlacement &) const = default;
};

// `width` absent means unlimited: every item stands on one row.
FlowRowPlacement flowRow(const QList<QSize> &sizes, int spacing, std::optional<int> width);

} // namespace tarnel
