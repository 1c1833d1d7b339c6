/*
 * Places a history row's symbol, dot and texts from measured text sizes, and gives the row's
 * height. Both functions stack the same terms from the top (padding, summary, line spacing,
 * label), so a change to one must be made in the other.
 */
#include "screens/history/historyrowgeometry.h"

#include <algorithm>

namespace tarnel {

int historyRowHeight(const HistoryRowLines &lines, const HistoryRowMetrics &metrics)
{
    // With a summary 20 high and a label 15 high, the default metrics give 16 + 20 + 4 + 15 + 16 +
    // 1 = 72.
    return metrics.padding + lines.summaryHeight + metrics.lineSpacing + lines.labelHeight + metrics.padding
           + metrics.dividerHeight;
}

HistoryRowGeometry layOutHistoryRow(const QRect &rect, const HistoryRowLines &lines, const HistoryRowWidths &widths,
                                    const HistoryRowMetrics &metrics)
{
    HistoryRowGeometry geometry;
    const int top = rect.top() + metrics.padding;
    const int left = rect.left() + metrics.padding;
    const int end = rect.left() + rect.width() - metrics.padding; // one past the content
    geometry.symbol = QRect(left, top + (lines.summaryHeight - metrics.symbolHeight) / 2, metrics.symbolWidth,
                            metrics.symbolHeight);

    const int textLeft = left + metrics.symbolWidth + metrics.spacing;
    // Kept at 0 or more in a narrow row, since it is an upper bound for std::clamp below.
    const int textWidth = std::max(0, end - textLeft);
    const int baseline = top + lines.summaryAscent;

    const int dotRoom = metrics.dotSide + metrics.dotSpacing;
    // Dot and label together get at most half the text column. With 300 of text width, a dot room
    // of 10 and a status of 200: min(210, 150) - 10 = 140. The measured width must not be
    // negative, or the clamp's bounds would cross.
    const int statusWidth = std::clamp(std::min(dotRoom + widths.status, textWidth / 2) - dotRoom, 0, widths.status);
    const int statusLeft = end - (dotRoom + statusWidth);
    // Centred half a label ascent above the shared baseline, then one pixel higher.
    geometry.dot = QRectF(statusLeft, baseline - lines.labelAscent / 2.0 - metrics.dotSide / 2.0 - 1, metrics.dotSide,
                          metrics.dotSide);
    geometry.status = QRect(statusLeft + dotRoom, baseline - lines.labelAscent, statusWidth, lines.labelHeight);

    const int summaryRoom = std::max(0, statusLeft - metrics.summarySpacing - textLeft);
    geometry.summary = QRect(textLeft, top, std::clamp(widths.summary, 0, summaryRoom), lines.summaryHeight);
    geometry.meta = QRect(textLeft, top + lines.summaryHeight + metrics.lineSpacing,
                          std::clamp(widths.meta, 0, textWidth), lines.labelHeight);
    return geometry;
}

} // namespace tarnel
