/*
 * Turns a row rectangle, line heights and natural text widths into the rectangles of a file's row.
 * The checkbox, kind and Finder button take fixed places, and the texts share the column between
 * them on three lines. The height is summed separately from the placing, so a new line or gap must
 * go into both functions.
 */
#include "screens/history/downloadrowgeometry.h"

#include <algorithm>

namespace tarnel {

// Line heights 16, 14 and 13 with the default metrics give 4+16+4+14+4+13+4+8 = 67. The texts run
// from 8 to 59, as topInset shifts them down without adding to the sum.
int downloadRowHeight(const DownloadRowLines &lines, const DownloadRowMetrics &metrics)
{
    return metrics.verticalPadding + lines.nameHeight + metrics.lineSpacing + lines.pathHeight + metrics.lineSpacing
           + lines.metaHeight + metrics.verticalPadding + metrics.bottomInset;
}

DownloadRowGeometry layOutDownloadRow(const QRect &row, const DownloadRowLines &lines, const DownloadRowWidths &widths,
                                      const DownloadRowMetrics &metrics)
{
    DownloadRowGeometry geometry;
    const int top = row.top() + metrics.verticalPadding + metrics.topInset;
    int x = row.left() + metrics.horizontalPadding;
    geometry.checkbox = QRect(x, top, metrics.checkboxSide, metrics.checkboxSide);
    x += metrics.checkboxSide + metrics.spacing;
    geometry.kind = QRect(x, top, metrics.kindWidth, metrics.checkboxSide);
    x += metrics.kindWidth + metrics.spacing;
    const int finderLeft = row.left() + row.width() - metrics.horizontalPadding - metrics.finderSide;
    geometry.finder = QRect(finderLeft, top, metrics.finderSide, metrics.finderSide);
    // With the default metrics a row 400 wide leaves 366 - 12 - 72 = 282; below 118 the width
    // stays 0 instead of going negative.
    const QRect details(x, top, std::max(0, finderLeft - metrics.spacing - x), row.bottom() - top);
    geometry.details = details;

    // Name line: the name, then the copy tag.
    int y = top;
    // The tag is served before the name. In a column of 282 a tag of 70 leaves the name 204; in
    // one of 50 the tag shrinks to 42 and the name gets 0.
    const int tagWidth = std::clamp(details.width() - metrics.tagSpacing, 0, widths.tag);
    const int nameRoom = std::max(0, details.width() - (tagWidth ? tagWidth + metrics.tagSpacing : 0));
    geometry.name = QRect(details.left(), y, std::min(nameRoom, widths.name), lines.nameHeight);
    if (tagWidth) {
        geometry.tag = QRect(geometry.name.left() + geometry.name.width() + metrics.tagSpacing,
                             y + lines.nameAscent - lines.tagAscent, tagWidth, lines.tagHeight);
    }
    y += lines.nameHeight + metrics.lineSpacing;

    geometry.path = QRect(details.left(), y, std::min(details.width(), widths.path), lines.pathHeight);
    y += lines.pathHeight + metrics.lineSpacing;

    const int end = details.left() + details.width(); // one past the column
    x = details.left();
    for (const int natural : widths.metadata) {
        const int room = end - x;
        if (room <= 0)
            break;
        // A shortened text uses up the room, so the next one would start past the end and the loop
        // stops.
        const int width = std::min(room, natural);
        geometry.metadata.append(QRect(x, y, width, lines.metaHeight));
        x += width + metrics.metaSpacing;
    }
    return geometry;
}

} // namespace tarnel
