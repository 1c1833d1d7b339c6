#include "screens/review/artefactcardgeometry.h"

#include "widgets/flowrow.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace tarnel {

namespace {

QRectF placed(qreal x, qreal y, QSizeF size)
{
    return size.isEmpty() ? QRectF() : QRectF(QPointF(x, y), size);
}

// The action bar as a flow row: reveal, ignore, details. The row has one
// spacing, the least between ignore and details (and between its lines);
// reveal carries the extra room that keeps ignore further from it.
struct ActionBarFlow {
    QList<QSize> sizes;
    int spacing = 0;
};

ActionBarFlow actionBarFlow(const CardPartSizes &sizes, const CardMetrics &metrics)
{
    // The delegate measures labels in whole points; a fraction rounds up, so
    // a line never takes more than it has.
    const auto whole = [](QSizeF size) { return QSize(int(std::ceil(size.width())), int(std::ceil(size.height()))); };
    const int spacing = int(std::ceil(metrics.minimumActionSpacer));
    const int revealRoom = std::max(0, int(std::ceil(metrics.actionSpacing)) - spacing);
    return {{whole(sizes.reveal) + QSize(revealRoom, 0), whole(sizes.ignore), whole(sizes.details)}, spacing};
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
    // trailing edge of its line, wrapped as any flow row is so that a title
    // is never cut. The three labels are one height, so rows top-aligned
    // are rows centred.
    const ActionBarFlow bar = actionBarFlow(sizes, metrics);
    const FlowRowPlacement placement = flowRow(bar.sizes, bar.spacing, int(std::floor(inner)));
    const std::array<std::pair<QSizeF, QRectF *>, 3> actions{
        {{sizes.reveal, &geometry.reveal}, {sizes.ignore, &geometry.ignore}, {sizes.details, &geometry.details}}};
    for (std::size_t index = 0; index < actions.size(); ++index) {
        const QRect frame = placement.frames.at(qsizetype(index));
        *actions[index].second = QRectF(QPointF(left + frame.x(), y + frame.y()), actions[index].first);
    }
    // Details keeps to the trailing edge of whichever line it is on.
    geometry.details.moveRight(std::max(geometry.details.right(), right));
    y += placement.size.height();

    geometry.height = y + metrics.padding;
    return geometry;
}

qreal oneLineActionBarCardWidth(const CardPartSizes &sizes, const CardMetrics &metrics)
{
    const ActionBarFlow bar = actionBarFlow(sizes, metrics);
    // Unlimited, the row counts one spacing after its last item too.
    return 2 * metrics.padding + flowRow(bar.sizes, bar.spacing, std::nullopt).size.width() - bar.spacing;
}

int detailPanelWidth(int screenWidth, int cardsColumnWidth, int cardsMinimum, int panelMinimum, int panelWidth)
{
    const int narrowest = std::min(panelMinimum, panelWidth);
    if (screenWidth - cardsMinimum < narrowest)
        return screenWidth;
    return std::clamp(screenWidth - cardsColumnWidth, narrowest, panelWidth);
}

} // namespace tarnel
