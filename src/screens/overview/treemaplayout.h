#pragma once

// The repository treemap's geometry and texts, free of widgets: which cards
// become tiles at a width, where each tile lies (an ordered binary split of
// the tiles' detected bytes), what a tile shows at its size, and how its
// safety classes divide its slice bar. The tiles paint and hit-test from
// these same values.

#include "model/groupcard.h"
#include "session/scangrowth.h"

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <span>

namespace tarnel {

// One safety class of a set of cards; the doughnut's segments use it too.
struct RepositoryTreemapSlice {
    SafetyLevel level = SafetyLevel::safe;
    qint64 bytes = 0; // above 0

    bool operator==(const RepositoryTreemapSlice &) const = default;
};

// The four safety totals of a card, added without overflow.
qint64 detectedBytes(const GroupCard &card);
qint64 levelBytes(const GroupCard &card, SafetyLevel level);

// One slice per class whose sum over `cards` is above 0, in level order.
QList<RepositoryTreemapSlice> safetySlices(std::span<const GroupCard> cards);

// The change the comparison holds for a project card's repository; none
// without a comparison, for a card without a root, or when the comparison
// has no entry for it.
std::optional<ScanGrowthChange> growthChangeFor(const GroupCard &card,
                                                const std::optional<ScanGrowthComparison> &comparison);

// The card's symbol: that of its first ecosystem in declaration order.
std::optional<QString> firstEcosystemSymbol(const GroupCard &card);

// A tile's cards: those of `source` from `first` on, never none. The node of
// the smaller repositories shares the list it was made from instead of
// copying the cards, as it may stand for nearly all of them.
struct RepositoryTreemapNode {
    QList<GroupCard> source;
    std::optional<ScanGrowthChange> growthChange; // single-card nodes only
    qsizetype first = 0;

    std::span<const GroupCard> cards() const { return {source.constData() + first, size_t(source.size() - first)}; }
    QList<GroupCard> cardList() const { return source.mid(first); }
    // Equal cards and change, wherever the cards are held.
    bool operator==(const RepositoryTreemapNode &other) const;

    // The sums over the cards, added up in one pass when first asked for: a
    // tile asks for them several times per layout, and the node of the
    // smaller repositories can stand for nearly every card.
    struct Totals {
        std::array<qint64, 4> levelBytes{}; // by safety level, in level order
        qint64 detected = 0;
        qint64 reclaimable = 0;
        bool recentlyActive = false;
    };
    const Totals &totals() const;
    mutable std::optional<Totals> knownTotals = std::nullopt; // filled by totals()
};

// 4 from 1180 points, 3 from 1100, else 2 (also for NaN).
int treemapSingleCardNodeCount(double width);

// The first cards as single-card nodes, then one node of all the others,
// which shares `cards`.
QList<RepositoryTreemapNode> treemapNodes(double width, const QList<GroupCard> &cards,
                                          const std::optional<ScanGrowthComparison> &comparison);

// The ids of the node's cards, in order, joined with "|".
QString treemapNodeID(const RepositoryTreemapNode &node);
QString treemapNodeSymbol(const RepositoryTreemapNode &node);
qint64 treemapNodeReclaimableBytes(const RepositoryTreemapNode &node);
qint64 treemapNodeDetectedBytes(const RepositoryTreemapNode &node);
double treemapNodeWeight(const RepositoryTreemapNode &node);
QList<RepositoryTreemapSlice> treemapNodeSlices(const RepositoryTreemapNode &node);
bool treemapNodeIsRecentlyActive(const RepositoryTreemapNode &node);

// One rectangle per weight, in weight order; empty without weights or for an
// area that is not finite or has no extent. Weights that are not finite or
// not above 0 count as 1. Nothing is rounded.
QList<QRectF> treemapRects(const QList<double> &weights, const QRectF &area);

// Lays out positions [begin, end) of `rects` in `area`: splits where the
// running weight first reaches half of the run's total, side by side when
// the area is at least as wide as high, else stacked, and repeats in each
// part. `weights` are already sanitised.
void layoutTreemapSlice(qsizetype begin, qsizetype end, QList<QRectF> &rects, const QList<double> &weights,
                        const QRectF &area);

// `rect` shrunk by `amount` on every side; none when the amount or the rect
// is not finite, or nothing would be left.
std::optional<QRectF> insetTreemapRect(const QRectF &rect, double amount);

inline constexpr double treemapTileInset = 2;
inline constexpr double treemapMapHeight = 330;

// What a tile shows at its size W × H.
struct TreemapTileRules {
    enum class Recency { none, label, dot };

    bool compact = false; // W < 150 or H < 105
    bool showsSubtitle = false;
    Recency recency = Recency::none;
    bool showsBadge = false;
    bool showsSliceBar = false;
    int padding = 12;
    int iconSide = 24;
    int symbolSize = 13;

    bool operator==(const TreemapTileRules &) const = default;
};

TreemapTileRules treemapTileRules(const QSizeF &size, const RepositoryTreemapNode &node);

// The narrowest a class of a slice bar is drawn: the keyboard stops on each
// class, and the pointer can press it, so each is wide enough to be seen
// and to hold the focus ring's two sides with room between them. A class
// of a few kilobytes in a tile of gigabytes would otherwise be a stop of
// no width, ringed nowhere.
inline constexpr double treemapSegmentMinimumWidth = 8;

// One class of a slice bar B points wide: it starts at `x`, spans `span`
// (its share of B) and is drawn `framedWidth` = span − 1 wide so that a
// 1-point gap follows it. A class whose share would be drawn narrower than
// treemapSegmentMinimumWidth is drawn that wide, and the others share what
// is left by their bytes; a bar too narrow for every class at that width
// keeps the plain shares. The text rules compare with the span.
struct TreemapSliceSegment {
    SafetyLevel level = SafetyLevel::safe;
    qint64 bytes = 0;
    double x = 0;
    double span = 0;
    double framedWidth = 0;
    bool largeByteFont = false;   // span ≥ 100
    bool showsClassName = false;  // span ≥ 92
    double horizontalPadding = 4; // 12 from a span of 72

    bool operator==(const TreemapSliceSegment &) const = default;
};

QList<TreemapSliceSegment> treemapSliceSegments(const QList<RepositoryTreemapSlice> &slices, double barWidth);

// Which texts a tile header shows in the room its icon leaves (`room`: the
// content width less the icon and the 8 points after it). A label is shown
// whole or not at all, never cut: the byte text (`bytesWidth`, the badge
// under it included) with 8 points before it where it fits, then the
// recency mark (`recencyWidth`, its 4-point gap included) where it leaves
// the title its minimum. The title takes what is left, elided, and only
// while that holds at least `minimumTitleWidth` (a letter and the ellipsis).
struct TreemapHeaderFit {
    bool showsBytes = false;
    bool showsRecency = false;
    double titleWidth = 0; // 0: no title

    bool operator==(const TreemapHeaderFit &) const = default;
};
TreemapHeaderFit treemapHeaderFit(double room, double bytesWidth, double recencyWidth, double minimumTitleWidth);

// The sizes a segment's byte text may take, in hundredths of its full size,
// largest first. Fitting and drawing both walk this one list in whole steps,
// so the size that passed the fit is the size that is drawn.
inline constexpr std::array<int, 7> treemapTextScalePercents{100, 95, 90, 85, 80, 75, 70};

// Which of a segment's two lines fit whole across its content width: the
// byte text at the largest of those sizes its advance fits at
// (`bytesWidthAt(percent)`), and the class name when the segment is wide
// enough to want it.
struct TreemapSegmentFit {
    int bytesScalePercent = 0; // 0: no byte text
    bool showsClassName = false;

    bool showsBytes() const { return bytesScalePercent > 0; }
    bool operator==(const TreemapSegmentFit &) const = default;
};
TreemapSegmentFit treemapSegmentFit(double contentWidth, const std::function<double(int percent)> &bytesWidthAt,
                                    double classNameWidth, bool wantsClassName);

} // namespace tarnel
