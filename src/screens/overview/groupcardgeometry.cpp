/*
 * Computes the rectangles of one card row from the row itself, the measured text sizes and a set
 * of metrics, and keeps no state between calls. layOutGroupCard runs groupCardBlocks three times:
 * to decide whether the chips stay, to see how much width the title block can spare, and to get
 * the final blocks. The texts, pill, badge and chips are then placed inside those blocks. A pill,
 * badge, chip row or "None" that is not shown keeps its default empty value, and callers can test
 * for that.
 */
#include "screens/overview/groupcardgeometry.h"

#include <algorithm>
#include <cmath>

namespace tarnel {

namespace {

// Used both for the sum in chipsWidth and for the step from chip to chip in layOutGroupCard, so
// the two must agree. With the default metrics a text 40 wide makes a chip of 7 + 5 + 40 = 52.
qreal chipWidth(qreal textWidth, const GroupCardMetrics &metrics)
{
    return metrics.chipDot + metrics.chipGap + textWidth;
}

// The width the chips of the breakdown take side by side.
qreal chipsWidth(const QList<qreal> &textWidths, const GroupCardMetrics &metrics)
{
    qreal width = 0;
    for (const qreal text : textWidths)
        width += chipWidth(text, metrics);
    // Texts of 40 and 60 give 52 + 72 + 16 = 140. Without the lower bound an empty list would
    // count one gap of -16.
    return width + metrics.chipSpacing * std::max<qsizetype>(0, textWidths.size() - 1);
}

} // namespace

// Works inwards from both ends: the icon from the left, then the chevron, breakdown and size block
// from the right. The title block takes what remains between them.
GroupCardBlocks groupCardBlocks(const QRect &row, qreal breakdownWidth, qreal sizeWidth,
                                const GroupCardMetrics &metrics)
{
    GroupCardBlocks g;
    const QRectF r(row);
    const qreal centreY = r.center().y();
    g.icon = QRectF(r.left() + metrics.padding, centreY - metrics.iconSide / 2.0, metrics.iconSide, metrics.iconSide);
    g.chevron = QRectF(r.right() + 1 - metrics.padding - metrics.chevronSide, centreY - metrics.chevronSide / 2.0,
                       metrics.chevronSide, metrics.chevronSide);
    const qreal top = r.top() + metrics.padding;
    const qreal height = r.height() - 2 * metrics.padding;
    g.breakdown = QRectF(g.chevron.left() - metrics.spacing - breakdownWidth, top, breakdownWidth, height);
    // A breakdown of width 0 still gets a rectangle but takes up no gap of its own, so the size
    // block moves up to the chevron's gap.
    const qreal sizeRight = breakdownWidth > 0 ? g.breakdown.left() - metrics.spacing
                                               : g.chevron.left() - metrics.spacing;
    g.sizeBlock = QRectF(sizeRight - sizeWidth, top, sizeWidth, height);
    const qreal titleLeft = g.icon.right() + metrics.spacing;
    // In a very narrow row the size block can begin left of the title's start; the width then
    // stops at 0 instead of turning negative.
    g.titleBlock = QRectF(titleLeft, top, std::max(0.0, g.sizeBlock.left() - metrics.titleToSize - titleLeft), height);
    return g;
}

GroupCardGeometry layOutGroupCard(const QRect &row, const GroupCardSizes &sizes, const GroupCardMetrics &metrics)
{
    const qreal titleHeight = sizes.titleLineHeight;
    const qreal labelHeight = sizes.labelLineHeight;
    const qreal centreY = QRectF(row).center().y();
    // Reserved even when this card has no pill. titleRoom further down goes by the card's own pill
    // instead.
    const qreal pillRoom = sizes.reckonedPillWidth + metrics.pillSpacing;

    GroupCardGeometry layout;
    // The breakdown as wide as its chips (at least its minimum), unless the
    // title block would then leave its title less than its minimum beside
    // a pill: then no chips.
    const qreal wanted = std::max(metrics.breakdownMinimum, sizes.chipTextWidths.isEmpty()
                                                                ? sizes.noneWidth
                                                                : chipsWidth(sizes.chipTextWidths, metrics));
    // Tried with the size block at its minimum, which gives the title the most room it can have
    // beside these chips. With default metrics, pillRoom 108 and 180 wanted, a row from 0 to 740
    // has a title block of 278; 278 - 108 = 170 is under 180, so the breakdown becomes 0. At 800
    // the block is 338, which leaves 230, and the chips stay.
    const qreal breakdownWidth = groupCardBlocks(row, wanted, metrics.sizeBlockMinimum, metrics).titleBlock.width()
                                             - pillRoom
                                         < metrics.titleBlockMinimum
                                     ? 0
                                     : wanted;
    // The size block as wide as the amount, or as the badge and the whole
    // phrase, as far as the title block keeps its minimum beside a pill.
    const qreal badgeRoom = sizes.badge.isEmpty() ? 0 : sizes.badge.width() + metrics.badgeSpacing;
    // The minimum is among the candidates, so the growth asked for below cannot be negative.
    const qreal sizeWanted = std::max({metrics.sizeBlockMinimum, sizes.sizeWidth, badgeRoom + sizes.phraseWidth});
    const qreal titleSpare = groupCardBlocks(row, breakdownWidth, metrics.sizeBlockMinimum, metrics).titleBlock.width()
                             - pillRoom - metrics.titleBlockMinimum;
    // The spare can be negative, and std::clamp needs an upper bound that is not below the lower
    // one. In the 800 wide row above the spare is 230 - 180 = 50, so a size block that wants 220
    // grows from 150 to 200 only.
    const qreal sizeGrowth = std::clamp(sizeWanted - metrics.sizeBlockMinimum, 0.0, std::max(0.0, titleSpare));
    layout.blocks = groupCardBlocks(row, breakdownWidth, metrics.sizeBlockMinimum + sizeGrowth, metrics);
    const GroupCardBlocks &g = layout.blocks;

    // Title block: title (and pill), subtitle.
    const qreal blockTop = centreY - (titleHeight + metrics.lineSpacing + labelHeight) / 2;
    // The pill keeps its full width, and the title is the part that gives way.
    const qreal titleRoom = std::max(0.0, g.titleBlock.width()
                                              - (sizes.pill.isEmpty() ? 0 : sizes.pill.width() + metrics.pillSpacing));
    layout.title = QRectF(g.titleBlock.left(), blockTop, std::min(titleRoom, sizes.titleWidth), titleHeight);
    // The pill follows the title's right edge, so it sits next to a short title instead of at the
    // end of the block.
    if (!sizes.pill.isEmpty() && g.titleBlock.width() >= sizes.pill.width()) {
        layout.pill = QRectF(
            QPointF(layout.title.right() + metrics.pillSpacing, layout.title.center().y() - sizes.pill.height() / 2),
            sizes.pill);
    }
    layout.subtitle = QRectF(g.titleBlock.left(), blockTop + titleHeight + metrics.lineSpacing,
                             std::min(g.titleBlock.width(), sizes.subtitleWidth), labelHeight);

    // Size block: the amount, then the badge and the safety phrase, trailing.
    const qreal secondHeight = std::max(labelHeight, sizes.badge.height());
    // Both lines are centred as one group. A default QSizeF has height -1, so a missing badge
    // leaves the second line at the label height.
    const qreal sizeTop = centreY - (titleHeight + metrics.lineSpacing + secondHeight) / 2;
    const qreal sizeWidth = std::min(g.sizeBlock.width(), sizes.sizeWidth);
    layout.size = QRectF(g.sizeBlock.right() - sizeWidth, sizeTop, sizeWidth, titleHeight);
    const qreal secondTop = sizeTop + titleHeight + metrics.lineSpacing;
    // The phrase gives way to the badge: in a block of 150 with a badge 50 wide and a spacing of
    // 8, it gets at most 92.
    const qreal phraseWidth = std::min(std::max(0.0, g.sizeBlock.width() - badgeRoom), sizes.phraseWidth);
    layout.phrase = QRectF(g.sizeBlock.right() - phraseWidth, secondTop, phraseWidth, secondHeight);
    if (!sizes.badge.isEmpty()) {
        layout.badge = QRectF(QPointF(layout.phrase.left() - metrics.badgeSpacing - sizes.badge.width(),
                                      secondTop + (secondHeight - sizes.badge.height()) / 2),
                              sizes.badge);
    }

    // Breakdown: the chips from its trailing edge, or "None".
    if (g.breakdown.width() > 0) {
        // A breakdown of width 0 gets neither chips nor "None". Otherwise the block is at least as
        // wide as what goes into it, since wanted is the larger of that and the minimum.
        if (sizes.chipTextWidths.isEmpty()) {
            layout.none = QRectF(g.breakdown.right() - sizes.noneWidth, centreY - labelHeight / 2, sizes.noneWidth,
                                 labelHeight);
        } else {
            // Whole pixels, as the chips' texts are measured.
            const qreal chipHeight = std::ceil(labelHeight);
            // Starts far enough left for the last chip to end at the block's right edge. With that
            // edge at 758 and chips of 52 and 72, they start at 618 and 686, and the second ends
            // at 758.
            qreal x = g.breakdown.right() - chipsWidth(sizes.chipTextWidths, metrics);
            for (const qreal text : sizes.chipTextWidths) {
                const qreal width = chipWidth(text, metrics);
                layout.chips.append(QRectF(x, g.breakdown.center().y() - chipHeight / 2, width, chipHeight));
                x += width + metrics.chipSpacing;
            }
        }
    }
    return layout;
}

int groupCardNaturalWidth(const GroupCardMetrics &metrics)
{
    // Three gaps of spacing lie beside the icon, the breakdown and the chevron, and titleToSize is
    // the fourth gap. The defaults add up to 643; a pill's room is not part of the sum.
    return int(2 * metrics.padding + metrics.iconSide + metrics.titleBlockMinimum + metrics.sizeBlockMinimum
               + metrics.breakdownMinimum + metrics.chevronSide + metrics.titleToSize + 3 * metrics.spacing);
}

} // namespace tarnel
