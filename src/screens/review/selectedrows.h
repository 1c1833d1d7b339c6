#pragma once

// A selection change reaches a list as the ids it flipped. Each list looks
// its rows up, sets their state and repaints the span between the first and
// the last row that changed, in one signal: that costs less than placing
// each of thousands of rows.

#include <QList>
#include <QSet>
#include <QUuid>

#include <algorithm>
#include <optional>

namespace tarnel::review {

struct RowSpan {
    int first = 0;
    int last = 0;
};

// `rowOf(id)` gives the row showing `id` (negative: none); `setSelected(row,
// isSelected)` sets a row's state and says whether it changed.
template <typename RowOf, typename SetSelected>
std::optional<RowSpan> applySelectionChange(const QList<QUuid> &ids, const QSet<QUuid> &selected, RowOf rowOf,
                                            SetSelected setSelected)
{
    std::optional<RowSpan> span;
    for (const QUuid &id : ids) {
        const int row = rowOf(id);
        if (row < 0 || !setSelected(row, selected.contains(id)))
            continue;
        span = span ? RowSpan{std::min(span->first, row), std::max(span->last, row)} : RowSpan{row, row};
    }
    return span;
}

} // namespace tarnel::review
