#include "screens/review/artefactcardgeometry.h"

#include <algorithm>
#include <array>

namespace tarnel {

namespace {

QRectF placed(qreal x, qreal y, QSizeF size)
{
    return size.isEmpty() ? QRectF() : QRectF(QPointF(x, y), size);
}

} // namespace

CardGeometry layOutCard(qreal width, const CardPartSizes &sizes, const CardMetrics &metrics)
{
    CardGeometry geometry;
    const qreal left = metrics.padding;
    const qreal inner = std::max<qreal>(0, width - 2 * metrics.padding);
    const qreal right = left + inner;
    const qreal top = metrics.padding;

    // Header: checkbox, title column, flexible space, size column.
    geometry.checkbox = QRectF(QPointF(left, top), sizes.checkbox);
    const qreal sizeColumn = std::max(sizes.sizeText.width(), sizes.badge.width());
    geometry.sizeText = QRectF(QPointF(right - sizes.sizeText.width(), top), sizes.sizeText);
    const qreal badgeTop = top + sizes.sizeText.height() + metrics.sizeSpacing;
    geometry.badge = placed(right - sizes.badge.width(), badgeTop, sizes.badge);
    const qreal sizeColumnHeight = sizes.sizeText.height()
                                   + (sizes.badge.isEmpty() ? 0 : metrics.sizeSpacing + sizes.badge.height());

    const qreal titleLeft = left + sizes.checkbox.width() + metrics.spacing;
    const qreal titleWidth = std::max<qreal>(0, inner - sizes.checkbox.width() - 3 * metrics.spacing
                                                    - metrics.minimumSpacer - sizeColumn);
    // The pill stays only while the name keeps at least as much room beside
    // it as the pill takes: in a narrow column the name, not the pill, says
    // which artefact the card is.
    const qreal pillRoom = sizes.pill.isEmpty() ? 0 : sizes.pill.width() + metrics.pillSpacing;
    const bool showsPill = pillRoom > 0 && titleWidth >= 2 * pillRoom;
    const qreal nameRow = std::max(sizes.name.height(), showsPill ? sizes.pill.height() : qreal(0));
    const qreal nameWidth = std::clamp(sizes.name.width(), qreal(0),
                                       std::max<qreal>(0, titleWidth - (showsPill ? pillRoom : 0)));
    geometry.name = QRectF(titleLeft, top + (nameRow - sizes.name.height()) / 2, nameWidth, sizes.name.height());
    if (showsPill) {
        geometry.pill = QRectF(
            QPointF(geometry.name.right() + metrics.pillSpacing, top + (nameRow - sizes.pill.height()) / 2),
            sizes.pill);
    }
    const qreal reasonHeight = sizes.reasonHeight ? sizes.reasonHeight(titleWidth) : 0;
    geometry.reason = QRectF(titleLeft, top + nameRow + metrics.titleSpacing, titleWidth, reasonHeight);
    const qreal titleHeight = nameRow + metrics.titleSpacing + reasonHeight;

    qreal y = top + std::max({sizes.checkbox.height(), titleHeight, sizeColumnHeight}) + metrics.spacing;

    // The path, on one line across the whole card.
    geometry.path = QRectF(left, y, inner, sizes.pathHeight);
    y += sizes.pathHeight;

    if (!sizes.hint.isEmpty()) {
        y += metrics.spacing;
        geometry.hint = QRectF(left, y, std::min(sizes.hint.width(), inner), sizes.hint.height());
        y += sizes.hint.height();
    }

    y += metrics.spacing;
    geometry.divider = QRectF(left, y, inner, metrics.dividerHeight);
    y += metrics.dividerHeight + metrics.spacing;

    // Action bar: reveal and ignore at the leading edge, details at the
    // trailing edge of its line. A control that would pass the trailing edge
    // starts the next line, so a title is never cut.
    struct Action {
        QSizeF size;
        qreal spacingBefore;
        QRectF *rect;
    };
    const std::array<Action, 3> actions{{{sizes.reveal, 0, &geometry.reveal},
                                         {sizes.ignore, metrics.actionSpacing, &geometry.ignore},
                                         {sizes.details, metrics.minimumActionSpacer, &geometry.details}}};
    std::array<int, 3> lineOf{};
    std::array<qreal, 3> offset{};
    std::array<qreal, 3> lineHeight{};
    int line = 0;
    qreal lineEnd = 0;
    for (std::size_t index = 0; index < actions.size(); ++index) {
        const Action &action = actions[index];
        qreal start = index == 0 ? 0 : lineEnd + action.spacingBefore;
        if (index > 0 && start + action.size.width() > inner) {
            ++line;
            start = 0;
        }
        lineOf[index] = line;
        offset[index] = start;
        lineEnd = start + action.size.width();
        lineHeight[line] = std::max(lineHeight[line], action.size.height());
    }
    // Details keeps to the trailing edge of whichever line it is on.
    offset.back() = std::max(offset.back(), inner - actions.back().size.width());
    std::array<qreal, 3> lineTop{};
    for (int each = 0; each <= line; ++each) {
        lineTop[each] = y;
        y += lineHeight[each] + (each < line ? metrics.actionLineSpacing : 0);
    }
    for (std::size_t index = 0; index < actions.size(); ++index) {
        const Action &action = actions[index];
        const int on = lineOf[index];
        *action.rect = QRectF(QPointF(left + offset[index], lineTop[on] + (lineHeight[on] - action.size.height()) / 2),
                              action.size);
    }

    geometry.height = y + metrics.padding;
    return geometry;
}

qreal oneLineActionBarCardWidth(const CardPartSizes &sizes, const CardMetrics &metrics)
{
    return 2 * metrics.padding + sizes.reveal.width() + metrics.actionSpacing + sizes.ignore.width()
           + metrics.minimumActionSpacer + sizes.details.width();
}

int detailPanelWidth(int screenWidth, int cardsColumnWidth, int cardsMinimum, int panelMinimum, int panelWidth)
{
    const int narrowest = std::min(panelMinimum, panelWidth);
    if (screenWidth - cardsMinimum < narrowest)
        return screenWidth;
    return std::clamp(screenWidth - cardsColumnWidth, narrowest, panelWidth);
}

} // namespace tarnel
