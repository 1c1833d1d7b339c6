/*
 * Turns an ordered list of cards into treemap tiles and computes the numbers needed to place and
 * fill them. treemapNodes makes the nodes, and RepositoryTreemapNode::totals sums a node's cards
 * once and keeps the result, which the weight, slices, recency and byte readers share. The weights
 * go through treemapRects, which cleans them and hands them to layoutTreemapSlice. A placed tile's
 * size then decides its texts through treemapTileRules, its bar through treemapSliceSegments, and
 * what fits through the header and segment fits. Byte sums saturate, while shares and positions
 * are worked out in double.
 */
#include "screens/overview/treemaplayout.h"
#include "screens/overview/charttexts.h"

#include "base/formatting.h"
#include "base/saturating.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace tarnel {

namespace {

// A NaN fails every ordered comparison, so a test such as width <= 0 would let it through. Callers
// therefore need this check beside their size tests.
bool isFiniteRect(const QRectF &rect)
{
    return std::isfinite(rect.x()) && std::isfinite(rect.y()) && std::isfinite(rect.width())
           && std::isfinite(rect.height());
}

// Gives every position a usable weight, so none vanishes from the layout: {0, 3} becomes {1, 3},
// and the first tile gets a quarter of the area.
double sanitisedWeight(double weight)
{
    return std::isfinite(weight) && weight > 0 ? weight : 1.0;
}

} // namespace

qint64 levelBytes(const GroupCard &card, SafetyLevel level)
{
    switch (level) {
    case SafetyLevel::safe:
        return card.safeBytes;
    case SafetyLevel::rebuildableButCostly:
        return card.costlyBytes;
    case SafetyLevel::reviewFirst:
        return card.reviewBytes;
    case SafetyLevel::protected_:
        return card.protectedBytes;
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // can warn when a new level is not handled.
    return 0;
}

qint64 detectedBytes(const GroupCard &card)
{
    return saturatingAdd(saturatingAdd(card.safeBytes, card.costlyBytes),
                         saturatingAdd(card.reviewBytes, card.protectedBytes));
}

// Walks the cards once per level, which makes the slices come out in level order without sorting.
// treemapNodeSlices gives the same slices for a node from its kept totals.
QList<RepositoryTreemapSlice> safetySlices(std::span<const GroupCard> cards)
{
    QList<RepositoryTreemapSlice> slices;
    for (const SafetyLevel level : allCases<SafetyLevel>()) {
        qint64 sum = 0;
        for (const GroupCard &card : cards)
            sum = saturatingAdd(sum, levelBytes(card, level));
        if (sum > 0)
            slices.append({level, sum});
    }
    return slices;
}

std::optional<ScanGrowthChange> growthChangeFor(const GroupCard &card,
                                                const std::optional<ScanGrowthComparison> &comparison)
{
    if (!comparison || !card.projectRootPath)
        return std::nullopt;
    // The comparison is keyed by repository ID, so the card's root path has to go through
    // makeRepositoryID before the lookup.
    const auto found = comparison->projectChanges.constFind(makeRepositoryID(*card.projectRootPath));
    if (found == comparison->projectChanges.constEnd())
        return std::nullopt;
    return *found;
}

std::optional<QString> firstEcosystemSymbol(const GroupCard &card)
{
    // The set is ordered by declaration, so the choice is the same every run.
    if (card.ecosystemMix.empty())
        return std::nullopt;
    return symbolName(*card.ecosystemMix.begin());
}

int treemapSingleCardNodeCount(double width)
{
    // The widest limit is tested first: 1150 fails 1180 but passes 1100 and gives 3. With more
    // than three cards, treemapNodes then makes four tiles at that width.
    if (width >= 1180)
        return 4;
    if (width >= 1100)
        return 3;
    return 2;
}

// The first call writes knownTotals through a const node, so it must not run at the same time as
// another call on the same node. Nothing here resets the sums: source and first must stay
// unchanged once they have been asked for. The returned reference lives inside the node and ends
// with it.
const RepositoryTreemapNode::Totals &RepositoryTreemapNode::totals() const
{
    if (knownTotals)
        return *knownTotals;
    Totals sums;
    const QList<SafetyLevel> &levels = allCases<SafetyLevel>();
    // The array has a fixed size and is filled by position in allCases, so a new safety level
    // needs a larger array too.
    Q_ASSERT(levels.size() == qsizetype(sums.levelBytes.size()));
    for (const GroupCard &card : cards()) {
        for (qsizetype i = 0; i < levels.size(); ++i)
            sums.levelBytes[i] = saturatingAdd(sums.levelBytes[i], levelBytes(card, levels[i]));
        sums.detected = saturatingAdd(sums.detected, detectedBytes(card));
        // Protected bytes count as detected but not as reclaimable. A card with 5 safe, 3 costly,
        // 2 review and 10 protected bytes adds 20 to detected and 10 here.
        sums.reclaimable = saturatingAdd(
            sums.reclaimable, saturatingAdd(saturatingAdd(card.safeBytes, card.costlyBytes), card.reviewBytes));
        sums.recentlyActive = sums.recentlyActive || card.containsRecentlyActive;
    }
    return knownTotals.emplace(sums);
}

// Leaves knownTotals out: a node whose sums were already asked for must still equal one whose sums
// were not.
bool RepositoryTreemapNode::operator==(const RepositoryTreemapNode &other) const
{
    return growthChange == other.growthChange && std::ranges::equal(cards(), other.cards());
}

// At a width of 1180, six cards give four single-card nodes and a fifth node with first = 4, which
// covers the last two cards.
QList<RepositoryTreemapNode> treemapNodes(double width, const QList<GroupCard> &cards,
                                          const std::optional<ScanGrowthComparison> &comparison)
{
    const qsizetype singles = std::min<qsizetype>(treemapSingleCardNodeCount(width), cards.size());
    QList<RepositoryTreemapNode> nodes;
    nodes.reserve(singles + 1);
    for (qsizetype i = 0; i < singles; ++i)
        nodes.append({{cards.at(i)}, growthChangeFor(cards.at(i), comparison)});
    // The strict comparison keeps the shared node from being made without cards. It gets no growth
    // change, because a change belongs to a single repository.
    if (cards.size() > singles)
        nodes.append({cards, std::nullopt, singles});
    return nodes;
}

// For the shared node the ID depends on its members and their order, so it changes when a card
// joins, leaves or moves.
QString treemapNodeID(const RepositoryTreemapNode &node)
{
    QStringList ids;
    ids.reserve(qsizetype(node.cards().size()));
    for (const GroupCard &card : node.cards())
        ids.append(card.id());
    return ids.join(QLatin1Char('|'));
}

QString treemapNodeSymbol(const RepositoryTreemapNode &node)
{
    // Counts the cards, not the kind of node, so a shared node left with one card shows that
    // card's symbol. A single card without ecosystems falls through to the ellipsis.
    if (node.cards().size() == 1) {
        if (auto symbol = firstEcosystemSymbol(node.cards().front()))
            return *symbol;
    }
    return QStringLiteral("ellipsis");
}

qint64 treemapNodeReclaimableBytes(const RepositoryTreemapNode &node)
{
    return node.totals().reclaimable;
}

qint64 treemapNodeDetectedBytes(const RepositoryTreemapNode &node)
{
    return node.totals().detected;
}

// Uses the detected bytes, so protected data enlarges a tile as well. The floor of 1 keeps a node
// without bytes on the map.
double treemapNodeWeight(const RepositoryTreemapNode &node)
{
    return double(std::max<qint64>(treemapNodeDetectedBytes(node), 1));
}

QList<RepositoryTreemapSlice> treemapNodeSlices(const RepositoryTreemapNode &node)
{
    const QList<SafetyLevel> &levels = allCases<SafetyLevel>();
    const RepositoryTreemapNode::Totals &totals = node.totals();
    QList<RepositoryTreemapSlice> slices;
    for (qsizetype i = 0; i < levels.size(); ++i) {
        if (totals.levelBytes[i] > 0)
            slices.append({levels[i], totals.levelBytes[i]});
    }
    return slices;
}

bool treemapNodeIsRecentlyActive(const RepositoryTreemapNode &node)
{
    return node.totals().recentlyActive;
}

QList<QRectF> treemapRects(const QList<double> &weights, const QRectF &area)
{
    if (weights.isEmpty() || !isFiniteRect(area) || area.width() <= 0 || area.height() <= 0)
        return {};
    QList<double> sanitised;
    sanitised.reserve(weights.size());
    for (const double weight : weights)
        sanitised.append(sanitisedWeight(weight));
    // The layout writes by index, so every position must exist beforehand. A run it gives up on
    // keeps these empty rectangles.
    QList<QRectF> rects(weights.size(), QRectF(0, 0, 0, 0));
    layoutTreemapSlice(0, sanitised.size(), rects, sanitised, area);
    return rects;
}

// Weights {4, 3, 2, 1} in 200 × 100: half of 10 is first reached by 4 + 3, so the left part is 140
// wide and the right 60. The left run splits side by side into widths of 80 and 60. The right one
// is higher than wide, so 2 and 1 are stacked, about 66.7 and 33.3 high.
void layoutTreemapSlice(qsizetype begin, qsizetype end, QList<QRectF> &rects, const QList<double> &weights,
                        const QRectF &area)
{
    // A stack in place of recursion: weights that reach half only at the
    // last position split off one position at a time, as deep as the list
    // is long.
    struct Run {
        qsizetype begin;
        qsizetype end;
        QRectF area;
    };
    std::vector<Run> pending{{begin, end, area}};
    while (!pending.empty()) {
        // Taken by value, because pop_back destroys the element and the pushes below may move the
        // storage.
        const Run run = pending.back();
        pending.pop_back();
        const qsizetype length = run.end - run.begin;
        if (length <= 0)
            continue;
        if (length == 1) {
            rects[run.begin] = run.area;
            continue;
        }
        double total = 0;
        for (qsizetype i = run.begin; i < run.end; ++i)
            total += weights.at(i);
        // Finite weights can still add up to infinity. Such a run is dropped, and its positions
        // keep what the caller put in them.
        if (!std::isfinite(total) || total <= 0)
            continue;
        const double half = 0.5 * total;
        // Each part keeps at least one position: when no prefix reaches half
        // the split falls before the last one.
        qsizetype split = 1;
        double firstSum = weights.at(run.begin);
        // With {1, 1, 8} half is 5; the sum reaches only 2 when split stops at 2, so the last
        // position gets a part of its own and 0.8 of the area.
        while (firstSum < half && split < length - 1) {
            firstSum += weights.at(run.begin + split);
            ++split;
        }
        double fraction = firstSum / total;
        // Written as a negation so that a NaN also ends up as 0.
        if (!(fraction >= 0))
            fraction = 0;
        else if (fraction > 1)
            fraction = 1;

        const QRectF &r = run.area;
        QRectF first;
        QRectF second;
        // A square counts as wide and is split side by side. The second part takes what the first
        // leaves, so the two fill the area between them.
        if (r.height() <= r.width()) {
            const double w = fraction * r.width();
            first = QRectF(r.x(), r.y(), w, r.height());
            second = QRectF(r.x() + w, r.y(), r.width() - w, r.height());
        } else {
            const double h = fraction * r.height();
            first = QRectF(r.x(), r.y(), r.width(), h);
            second = QRectF(r.x(), r.y() + h, r.width(), r.height() - h);
        }
        // The second part is pushed first so the first is laid out first.
        pending.push_back({run.begin + split, run.end, second});
        pending.push_back({run.begin, run.begin + split, first});
    }
}

std::optional<QRectF> insetTreemapRect(const QRectF &rect, double amount)
{
    if (!std::isfinite(amount) || amount < 0 || !isFiniteRect(rect))
        return std::nullopt;
    // Equality leaves nothing and gives none: a height of 4 with an amount of 2 fails, while 10 ×
    // 5 with the same amount leaves 6 × 1.
    if (!(2 * amount < rect.width() && 2 * amount < rect.height()))
        return std::nullopt;
    const QRectF inset(rect.x() + amount, rect.y() + amount, rect.width() - 2 * amount, rect.height() - 2 * amount);
    // Adding the amount to a huge coordinate can overflow, so the result is tested as well as the
    // input.
    if (!isFiniteRect(inset) || inset.width() <= 0 || inset.height() <= 0)
        return std::nullopt;
    return inset;
}

TreemapTileRules treemapTileRules(const QSizeF &size, const RepositoryTreemapNode &node)
{
    TreemapTileRules rules;
    const double w = size.width();
    const double h = size.height();
    rules.compact = w < 150 || h < 105;
    rules.padding = rules.compact ? 8 : 12;
    rules.iconSide = rules.compact ? 18 : 24;
    rules.symbolSize = rules.compact ? 11 : 13;
    // A compact tile leaves here with the defaults: no subtitle, recency mark, badge or slice bar.
    if (rules.compact)
        return rules;
    rules.showsSubtitle = !treemapNodeSubtitle(node).isEmpty();
    if (treemapNodeIsRecentlyActive(node))
        rules.recency = w >= 250 ? TreemapTileRules::Recency::label : TreemapTileRules::Recency::dot;
    // The limits differ on purpose of width: at 245 a recently active node with a growth change
    // shows its badge but only the dot, as the label needs 250.
    rules.showsBadge = w >= 240 && node.growthChange.has_value();
    rules.showsSliceBar = !treemapNodeSlices(node).isEmpty();
    return rules;
}

// For bytes {1, 999} in a bar of 100, the first share is 0.1 and is raised to 9. The other class
// gets the remaining 91, starts at x = 9 and is drawn 90 wide, too narrow for its class name by
// one point.
QList<TreemapSliceSegment> treemapSliceSegments(const QList<RepositoryTreemapSlice> &slices, double barWidth)
{
    // Shares are taken in double: an integer total saturated at the top of
    // the range would let the segments run past the bar.
    double total = 0;
    for (const RepositoryTreemapSlice &slice : slices)
        total += double(slice.bytes);
    // The floor keeps the divisions below from dividing by zero.
    total = std::max(total, 1.0);

    // Classes too small to be seen are raised to the minimum, one by one,
    // and the rest share what is left. Each raise leaves the others a
    // smaller share, so a raised class stays raised; the rounds end when
    // one raises none, after at most one per class. A bar that holds every
    // class at the minimum always keeps one class unraised.
    const double minimumSpan = treemapSegmentMinimumWidth + 1;
    QList<bool> raised(slices.size(), false);
    double freeWidth = barWidth;
    double freeBytes = total;
    if (barWidth >= double(slices.size()) * minimumSpan) {
        for (bool raisedOne = true; raisedOne;) {
            raisedOne = false;
            for (qsizetype i = 0; i < slices.size(); ++i) {
                // The test uses the width and bytes left after the raises so far, including those
                // of this round, so a class that fitted earlier can fail in the next round.
                if (raised[i] || freeWidth * double(slices[i].bytes) / freeBytes >= minimumSpan)
                    continue;
                raised[i] = true;
                raisedOne = true;
                freeWidth -= minimumSpan;
                freeBytes = std::max(freeBytes - double(slices[i].bytes), 1.0);
            }
        }
    }

    QList<TreemapSliceSegment> segments;
    segments.reserve(slices.size());
    double x = 0;
    for (qsizetype i = 0; i < slices.size(); ++i) {
        const RepositoryTreemapSlice &slice = slices[i];
        TreemapSliceSegment segment;
        segment.level = slice.level;
        segment.bytes = slice.bytes;
        // Read after the rounds are over, so all unraised classes share the same final width and
        // bytes, and the spans add up to the bar.
        segment.span = raised[i] ? minimumSpan : freeWidth * double(slice.bytes) / freeBytes;
        segment.x = x;
        segment.framedWidth = std::max(segment.span - 1, 0.0);
        segment.largeByteFont = segment.span >= 100;
        segment.showsClassName = segment.span >= 92;
        segment.horizontalPadding = segment.span >= 72 ? 12 : 4;
        segments.append(segment);
        x += segment.span;
    }
    return segments;
}

// The order of the tests is the order of importance. With bytes 60, recency 50 and a minimum title
// of 20, a room of 200 shows everything and leaves the title 82. A room of 100 leaves 32 after the
// bytes, so the recency mark goes and the title gets 32.
TreemapHeaderFit treemapHeaderFit(double room, double bytesWidth, double recencyWidth, double minimumTitleWidth)
{
    TreemapHeaderFit fit;
    if (!(room > 0))
        return fit;
    double left = room;
    constexpr double bytesGap = 8;
    if (bytesWidth <= left) {
        fit.showsBytes = true;
        // The byte text may fit without its gap, as 60 does in 64; the clamp then leaves 0 and not
        // a negative width.
        left = std::max(0.0, left - bytesWidth - bytesGap);
    }
    // A recencyWidth of 0 means that there is no mark to place.
    if (recencyWidth > 0 && recencyWidth + minimumTitleWidth <= left) {
        fit.showsRecency = true;
        left -= recencyWidth;
    }
    fit.titleWidth = left >= minimumTitleWidth ? left : 0;
    return fit;
}

// The callback must hold a function whenever contentWidth is above 0. If the text is 80 wide at
// full size and scales evenly, a content width of 70 rejects 90 percent (72) and takes 85 (68).
// When even the last size is too wide, the percentage stays 0 and no byte text is shown.
TreemapSegmentFit treemapSegmentFit(double contentWidth, const std::function<double(int percent)> &bytesWidthAt,
                                    double classNameWidth, bool wantsClassName)
{
    TreemapSegmentFit fit;
    if (contentWidth <= 0)
        return fit;
    for (const int percent : treemapTextScalePercents) {
        if (bytesWidthAt(percent) <= contentWidth) {
            fit.bytesScalePercent = percent;
            break;
        }
    }
    // Judged apart from the byte text, so either line can be shown without the other.
    fit.showsClassName = wantsClassName && classNameWidth <= contentWidth;
    return fit;
}

} // namespace tarnel
