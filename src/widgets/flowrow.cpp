/*
 * Places the items in one pass, with x and y as the next free corner and rowHeight as the tallest
 * item of the current row.
 */
#include "widgets/flowrow.h"

#include <algorithm>
#include <limits>

namespace tarnel {

FlowRowPlacement flowRow(const QList<QSize> &sizes, int spacing, std::optional<int> width)
{
    FlowRowPlacement placement;
    placement.frames.reserve(sizes.size());

    // 64-bit running sums: a long run of wide items must not wrap around int.
    qint64 x = 0;
    qint64 y = 0;
    qint64 rowHeight = 0;
    for (const QSize &size : sizes) {
        const qint64 w = size.width();
        const qint64 h = size.height();
        // With width 120 and spacing 10, three items 50 wide go to x 0, x 60 and then a new row,
        // since 120 + 50 passes 120. Without x > 0, a too-wide first item would leave an empty row
        // above it.
        if (width && x > 0 && x + w > *width) {
            y += rowHeight + spacing;
            x = 0;
            rowHeight = 0;
        }
        placement.frames.append(QRect(int(x), int(y), size.width(), size.height()));
        x += w + spacing;
        rowHeight = std::max(rowHeight, h);
    }

    const qint64 totalWidth = width ? *width : x;
    const qint64 totalHeight = y + rowHeight;
    auto clamp = [](qint64 v) { return int(std::clamp<qint64>(v, 0, std::numeric_limits<int>::max())); };
    placement.size = QSize(clamp(totalWidth), clamp(totalHeight));
    return placement;
}

} // namespace tarnel
