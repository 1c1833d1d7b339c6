/*
 * Sums the bytes of repository cards by safety class, lays the sums out as sectors of a ring and
 * traces a click back to a class. doughnutHit() turns the point into an angle, the angle into a
 * byte value, and has safetyLevelAtValue() find the class holding that value. Byte sums saturate,
 * while sectors are computed in double, so a saturated total makes the hit test search the sectors
 * instead. Sectors follow slice order but the value lookup follows level order, so slices must
 * come in level order for clicks to match the drawing.
 */
#include "screens/overview/doughnutgeometry.h"
#include "screens/overview/charttexts.h"

#include "base/formatting.h"
#include "base/saturating.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace tarnel {

namespace {

constexpr double fullTurn = 2 * std::numbers::pi;

} // namespace

QList<RepositoryTreemapSlice> doughnutSlices(const QList<GroupCard> &cards)
{
    // Passes the list's storage as pointer and length, without copying the cards. The cast is
    // needed because braces forbid narrowing the signed size.
    return safetySlices({cards.constData(), size_t(cards.size())});
}

qint64 doughnutTotal(const QList<RepositoryTreemapSlice> &slices)
{
    qint64 total = 0;
    for (const RepositoryTreemapSlice &slice : slices)
        total = saturatingAdd(total, slice.bytes);
    return total;
}

std::optional<SafetyLevel> safetyLevelAtValue(qint64 value, const QList<RepositoryTreemapSlice> &slices)
{
    QList<RepositoryTreemapSlice> kept;
    // Walking the levels outside and the slices inside puts the runs in level order and merges
    // slices of the same class.
    for (const SafetyLevel level : allCases<SafetyLevel>()) {
        qint64 bytes = 0;
        for (const RepositoryTreemapSlice &slice : slices) {
            if (slice.level == level)
                bytes = saturatingAdd(bytes, slice.bytes);
        }
        if (bytes > 0)
            kept.append({level, bytes});
    }
    const qint64 total = doughnutTotal(kept);
    if (kept.isEmpty() || value < 0 || value >= total)
        return std::nullopt;
    qint64 running = 0;
    for (const RepositoryTreemapSlice &slice : kept) {
        running = saturatingAdd(running, slice.bytes);
        // The strict comparison gives a boundary to the class that starts there. With runs of 30
        // and 70, value 29 is in the first, 30 in the second, and 100 was turned away above.
        if (running > value)
            return slice.level;
    }
    return std::nullopt;
}

std::optional<DoughnutRing> doughnutRing(const QRectF &plot)
{
    // Finiteness is tested separately because a NaN width would pass the comparisons with 0.
    if (!std::isfinite(plot.x()) || !std::isfinite(plot.y()) || !std::isfinite(plot.width())
        || !std::isfinite(plot.height()) || plot.width() <= 0 || plot.height() <= 0)
        return std::nullopt;
    DoughnutRing ring;
    ring.centre = plot.center();
    // A plot of 200 by 100 gives an outer radius of 50 and an inner one of 31.
    ring.outerRadius = 0.5 * std::min(plot.width(), plot.height());
    ring.innerRadius = doughnutInnerRadiusRatio * ring.outerRadius;
    return ring;
}

std::optional<SafetyLevel> doughnutHit(const QPointF &point, const QRectF &plot,
                                       const QList<RepositoryTreemapSlice> &slices)
{
    const std::optional<DoughnutRing> ring = doughnutRing(plot);
    if (!ring)
        return std::nullopt;
    const double dx = point.x() - ring->centre.x();
    const double dy = point.y() - ring->centre.y();
    const double distance = std::hypot(dx, dy);
    // Written as a negated range so that a NaN distance is rejected too.
    if (!(distance >= ring->innerRadius && distance <= ring->outerRadius))
        return std::nullopt;
    // With y growing downwards, these swapped arguments give 0 at the top and grow clockwise. A
    // point right of the centre gives a quarter turn; one to the left gives minus a quarter, which
    // the next step makes three quarters.
    double angle = std::atan2(dx, -dy);
    if (angle < 0)
        angle += fullTurn;

    const qint64 total = doughnutTotal(slices);
    if (total == std::numeric_limits<qint64>::max()) {
        // The byte total no longer holds every class: read the drawn sectors.
        for (const DoughnutSector &sector : doughnutSectors(slices)) {
            if (angle >= sector.startAngle && angle < sector.startAngle + sector.spanAngle)
                return sector.level;
        }
        return std::nullopt;
    }
    // The product can reach the top of the 64-bit range, where converting a
    // double that rounded up past it is undefined: clamp in double first.
    const double scaled = std::floor(angle / fullTurn * double(total));
    // A quarter turn over a total of 400 gives value 100; with slices of 100 and 300 that is the
    // start of the second. The large literal is 2^63, the first double too big for qint64.
    qint64 value = 0;
    if (!(scaled >= 0))
        value = 0;
    else if (scaled >= 9223372036854775808.0 || scaled >= double(total))
        value = total;
    else
        value = std::min<qint64>(static_cast<qint64>(scaled), total);
    return safetyLevelAtValue(value, slices);
}

QList<DoughnutSector> doughnutSectors(const QList<RepositoryTreemapSlice> &slices)
{
    // Shares in double, so that slices whose integer sum saturates still
    // close the ring exactly.
    double total = 0;
    // A negative size counts as nothing, here and in the loop below, so the shares still add up to
    // one turn.
    for (const RepositoryTreemapSlice &slice : slices)
        total += slice.bytes > 0 ? double(slice.bytes) : 0.0;
    QList<DoughnutSector> sectors;
    if (!(total > 0))
        return sectors;
    double before = 0;
    for (const RepositoryTreemapSlice &slice : slices) {
        if (slice.bytes <= 0)
            continue;
        DoughnutSector sector;
        sector.level = slice.level;
        // Slices of 100 and 300 give a sector from 0 spanning a quarter turn, then one from there
        // spanning three quarters.
        sector.startAngle = before / total * fullTurn;
        sector.spanAngle = double(slice.bytes) / total * fullTurn;
        sectors.append(sector);
        before += double(slice.bytes);
    }
    return sectors;
}

QString doughnutShareText(qint64 bytes, const QList<RepositoryTreemapSlice> &slices)
{
    const qint64 total = doughnutTotal(slices);
    if (slices.isEmpty() || total < 1)
        return QStringLiteral("0%");
    // Each share is rounded by itself, so they need not add up to 100: three equal slices show 33%
    // each. The clamp covers `bytes` below zero or above the total.
    const double share = std::clamp(std::round(double(bytes) / double(total) * 100), 0.0, 100.0);
    return QStringLiteral("%1%").arg(int(share));
}

QList<GroupCard> listedRepositories(const QList<GroupCard> &cards)
{
    // Nothing is sorted here; the caller's order decides which five remain.
    return cards.size() >= 6 ? cards.mid(0, 5) : cards;
}

QString repositorySymbol(const GroupCard &card)
{
    return firstEcosystemSymbol(card).value_or(QStringLiteral("square.dashed"));
}

} // namespace tarnel
