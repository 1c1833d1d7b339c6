/*
 * Turns measured text sizes into rectangles for the plan list's headers, rows and closing note, by
 * integer arithmetic on its arguments alone. Each kind of entry has a height function and a layout
 * function that must add up the same metrics: a gap changed in one and not the other makes the
 * parts overrun the height or leave a hole. Rows enforce part of this by sharing infoHeight and
 * sizeColumnHeight between the two. Along a line, each part starts where the one before it really
 * ended, so the later parts run out of room first.
 */
#include "screens/review/planrowgeometry.h"

#include <algorithm>

namespace tarnel::review {

namespace {

// A single-line text at (x, y): as wide as it is, but never wider than its room.
QRect placedLine(int x, int y, int naturalWidth, int room, int height)
{
    // The inner max keeps the upper bound at 0 or more, because std::clamp is undefined when its
    // upper bound lies below its lower one. A room of -8 thus gives an empty width.
    return QRect(x, y, std::clamp(naturalWidth, 0, std::max(0, room)), height);
}

int infoHeight(const PlanLineHeights &lines, bool hasHint, const PlanListMetrics &metrics)
{
    // The two lines and the gap between them: with a subheadline of 16, caption 14 and mono 13,
    // the default metrics give 18 + 3 + 14 = 35. A hint with a label height of 13 makes it 51.
    int height = std::max(lines.subheadline, metrics.minimumTitleHeight) + metrics.infoSpacing
                 + std::max(lines.caption, lines.mono);
    if (hasHint)
        height += metrics.infoSpacing + lines.label;
    return height;
}

int sizeColumnHeight(const PlanLineHeights &lines, const PlanListMetrics &metrics)
{
    return lines.subheadline + metrics.sizeSpacing + metrics.badgeHeight;
}

} // namespace

int planHeaderHeight(int descriptionHeight, const PlanListMetrics &metrics)
{
    // The last headerGap is the space between the description and the first row. With the default
    // metrics a description 32 high gives 24 + 26 + 12 + 32 + 12 = 106.
    return metrics.sectionGap + metrics.headerLineHeight + metrics.headerGap + descriptionHeight + metrics.headerGap;
}

PlanHeaderGeometry layOutPlanHeader(int left, int width, const PlanHeaderSizes &sizes, const PlanListMetrics &metrics)
{
    const int right = left + std::max(0, width); // one past the area
    const QRect header(left, metrics.sectionGap, std::max(0, width), metrics.headerLineHeight);
    PlanHeaderGeometry geometry;
    // QRect::center() rounds down for an even height, and the + 1 makes up for it. A header from
    // 24 to 49 has its centre at 36, so a symbol 20 high starts at 27 and leaves 3 pixels above
    // and below.
    geometry.symbol = QRect(QPoint(left, header.center().y() - sizes.symbol.height() / 2 + 1), sizes.symbol);
    int x = geometry.symbol.left() + geometry.symbol.width() + metrics.lineSpacing;
    // The title is served first and the found text gets what is left. In a width of 200 with a
    // symbol 60 wide, a title of 100 fills 68 to 168, and a found text of 50 starts at 176 with
    // only 24.
    geometry.title = placedLine(x, header.top(), sizes.titleWidth, right - x, header.height());
    x = geometry.title.left() + geometry.title.width() + metrics.lineSpacing;
    geometry.found = placedLine(x, header.top(), sizes.foundWidth, right - x, header.height());
    geometry.description = QRect(left, header.top() + header.height() + metrics.headerGap, std::max(0, width),
                                 sizes.descriptionHeight);
    return geometry;
}

int planNoteTextWidth(int width, const PlanListMetrics &metrics)
{
    // Not clamped: a width below noteIndent gives a negative result, which layOutPlanNote raises
    // to 0 for its rectangle.
    return width - metrics.noteIndent;
}

int planNoteHeight(int noteHeight, const PlanListMetrics &metrics)
{
    return metrics.sectionGap + noteHeight;
}

PlanNoteGeometry layOutPlanNote(int left, int width, int noteHeight, const PlanListMetrics &metrics)
{
    return {QRect(left, metrics.sectionGap + 1, metrics.noteSymbolSide, metrics.noteSymbolSide),
            QRect(left + metrics.noteIndent, metrics.sectionGap, std::max(0, planNoteTextWidth(width, metrics)),
                  noteHeight)};
}

int planRowHeight(const PlanLineHeights &lines, bool hasHint, const PlanListMetrics &metrics)
{
    // The taller column decides. Heights of 35 for the info and 40 for the size column give 24 +
    // 40 = 64; a hint that raises the info to 51 gives 75.
    return 2 * metrics.rowVertical + std::max(infoHeight(lines, hasHint, metrics), sizeColumnHeight(lines, metrics));
}

PlanRowGeometry layOutPlanRow(int left, int width, const PlanRowSizes &sizes, const PlanListMetrics &metrics)
{
    const PlanLineHeights &lines = sizes.lines;
    const bool hasHint = sizes.hintWidth.has_value();
    PlanRowGeometry geometry;
    geometry.panel = QRect(left, 0, std::max(0, width), planRowHeight(lines, hasHint, metrics));
    const QRect content = geometry.panel.adjusted(metrics.rowHorizontal, metrics.rowVertical, -metrics.rowHorizontal,
                                                  -metrics.rowVertical);
    const int contentEnd = content.left() + content.width(); // one past the content
    // Centred with the same + 1 as the header symbol: content from 12 to 51 has its centre at 31,
    // so a mark of 16 starts at 24.
    geometry.mark = QRect(content.left(), content.center().y() - metrics.markSide / 2 + 1, metrics.markSide,
                          metrics.markSide);

    // Size column, trailing.
    const int columnWidth = std::max(sizes.sizeWidth, sizes.badge.width());
    const int columnTop = content.center().y() - sizeColumnHeight(lines, metrics) / 2;
    geometry.size = QRect(contentEnd - sizes.sizeWidth, columnTop, sizes.sizeWidth, lines.subheadline);
    geometry.badge = QRect(
        QPoint(contentEnd - sizes.badge.width(), columnTop + lines.subheadline + metrics.sizeSpacing), sizes.badge);

    // Info column: name and pill, folder and location, rebuild hint.
    const int infoLeft = content.left() + metrics.markSide + metrics.rowSpacing;
    // In a row 400 wide the content ends at 384 and the info starts at 44; a size column of 60
    // leaves 384 - 1 - 60 - 12 - 44 = 267.
    const int infoWidth = std::max(0, contentEnd - 1 - columnWidth - metrics.rowSpacing - infoLeft);
    int y = content.center().y() - infoHeight(lines, hasHint, metrics) / 2;
    const int titleHeight = std::max(lines.subheadline, metrics.minimumTitleHeight);
    // The pill stays only while the name keeps some room beside it.
    const bool showsPill = !sizes.pill.isEmpty() && infoWidth >= 2 * (sizes.pill.width() + metrics.lineSpacing);
    geometry.name = placedLine(infoLeft, y, sizes.nameWidth,
                               infoWidth - (showsPill ? sizes.pill.width() + metrics.lineSpacing : 0), titleHeight);
    if (showsPill) {
        // Placed after the name's final width, so the pill follows a short name closely instead of
        // standing at the column's edge.
        geometry.pill = QRect(QPoint(geometry.name.left() + geometry.name.width() + metrics.lineSpacing,
                                     y + (titleHeight - sizes.pill.height()) / 2),
                              sizes.pill);
    }
    y += titleHeight + metrics.infoSpacing;

    const int locationHeight = std::max(lines.caption, lines.mono);
    int x = infoLeft;
    // The folder is held to half the info width so that a long one can't push out the location. At
    // 267 it gets at most 133, the location starts at 185 and has 126 left. Without a folder the
    // location starts at infoLeft.
    if (sizes.folderWidth) {
        geometry.folder = placedLine(x, y, *sizes.folderWidth, infoWidth / 2, locationHeight);
        x = geometry.folder.left() + geometry.folder.width() + metrics.lineSpacing;
    }
    geometry.location = placedLine(x, y, sizes.locationWidth, infoLeft + infoWidth - x, locationHeight);
    y += locationHeight;

    // These steps down must match the hint part of infoHeight, or the hint leaves the height
    // reserved for it.
    if (sizes.hintWidth) {
        y += metrics.infoSpacing;
        geometry.hintSymbol = QRect(infoLeft, y + (lines.label - metrics.hintSymbolSide) / 2, metrics.hintSymbolSide,
                                    metrics.hintSymbolSide);
        geometry.hint = placedLine(infoLeft + metrics.hintIndent, y, *sizes.hintWidth, infoWidth - metrics.hintIndent,
                                   lines.label);
    }
    return geometry;
}

} // namespace tarnel::review
