#pragma once

// The repository doughnut's geometry and texts, free of widgets. The ring is
// drawn from doughnutSectors and a click is read back with doughnutHit: both
// go clockwise from 12 o'clock in slice order, each sector spanning its share
// of a full turn, centred in the plot rectangle with the outer radius at half
// its shorter side and the inner radius at 0.62 of that.

#include "model/groupcard.h"
#include "screens/overview/treemaplayout.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>

namespace tarnel {

inline constexpr double doughnutInnerRadiusRatio = 0.62;

// One slice per safety class whose sum over all `cards` is above 0.
QList<RepositoryTreemapSlice> doughnutSlices(const QList<GroupCard> &cards);
qint64 doughnutTotal(const QList<RepositoryTreemapSlice> &slices);

// The class whose run of bytes holds `value` when the classes above 0 are
// laid end to end in level order; a value on a boundary belongs to the class
// that starts there. None for a negative value or one past the end.
std::optional<SafetyLevel> safetyLevelAtValue(qint64 value, const QList<RepositoryTreemapSlice> &slices);

struct DoughnutRing {
    QPointF centre;
    double outerRadius = 0;
    double innerRadius = 0;
};

// None for a plot rectangle that is not finite or has no extent.
std::optional<DoughnutRing> doughnutRing(const QRectF &plot);

// The class under a click at `point`, or none in the hole, outside the ring,
// or for a degenerate plot. Both radii are inclusive.
std::optional<SafetyLevel> doughnutHit(const QPointF &point, const QRectF &plot,
                                       const QList<RepositoryTreemapSlice> &slices);

// A sector in radians, clockwise from 12 o'clock.
struct DoughnutSector {
    SafetyLevel level = SafetyLevel::safe;
    double startAngle = 0;
    double spanAngle = 0;

    bool operator==(const DoughnutSector &) const = default;
};

QList<DoughnutSector> doughnutSectors(const QList<RepositoryTreemapSlice> &slices);

// "37%": the share of `bytes` in the slices' total, halves away from zero;
// "0%" without slices or total.
QString doughnutShareText(qint64 bytes, const QList<RepositoryTreemapSlice> &slices);

// The first five cards when there are six or more, else all of them.
QList<GroupCard> listedRepositories(const QList<GroupCard> &cards);

// The repository row's symbol: its first ecosystem's, else "square.dashed".
QString repositorySymbol(const GroupCard &card);

} // namespace tarnel
