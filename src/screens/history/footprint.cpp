/*
 * Turns a record's byte counts into bar stretches placed as fractions of one total. The amounts
 * are gathered first, and both bars are then cut from that same value, which is what keeps their
 * scales equal. A stretch's offset is the sum of the stretches before it, so the order of the
 * parts passed in is the order along the bar.
 */
#include "screens/history/footprint.h"

#include "base/formatting.h"
#include "base/saturating.h"

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace tarnel {

namespace {

// A total of 0 or less gives 0, which avoids the division; a part of 300 in a total of 1000 gives
// 0.3.
double fraction(qint64 part, qint64 total)
{
    if (total < 1)
        return 0;
    return std::clamp(double(part) / double(total), 0.0, 1.0);
}

QList<FootprintSegment> segments(const FootprintAmounts &amounts, const QList<std::pair<FootprintKind, qint64>> &parts)
{
    QList<FootprintSegment> result;
    qint64 prefix = 0;
    for (const auto &[kind, bytes] : parts) {
        // A stretch of no bytes, or of a negative amount from a damaged
        // record, is not drawn and does not move the ones after it.
        if (bytes < 1)
            continue;
        // With 600 moved, 300 removed by command and 100 left, the offsets are 0, 0.6 and 0.9 and
        // the widths 0.6, 0.3 and 0.1.
        result.append({kind, bytes, fraction(prefix, amounts.total), fraction(bytes, amounts.total)});
        prefix = saturatingAdd(prefix, bytes);
    }
    return result;
}

} // namespace

FootprintAmounts footprintAmounts(const CleanOperationRecord &record)
{
    FootprintAmounts amounts;
    amounts.moved = record.movedBytes;
    amounts.command = record.removedBytes;
    amounts.left = record.problemBytes();
    amounts.total = saturatingAdd(saturatingAdd(amounts.moved, amounts.command), amounts.left);
    amounts.unmeasured = record.unmeasuredItemCount();
    return amounts;
}

QList<FootprintSegment> beforeSegments(const FootprintAmounts &amounts)
{
    return segments(amounts, {{FootprintKind::trash, amounts.moved},
                              {FootprintKind::command, amounts.command},
                              {FootprintKind::left, amounts.left}});
}

QList<FootprintSegment> afterSegments(const FootprintAmounts &amounts)
{
    // The total still counts everything, so 100 bytes left of 1000 start at offset 0 with width
    // 0.1 and do not fill the bar.
    return segments(amounts, {{FootprintKind::left, amounts.left}});
}

QList<FootprintKind> footprintLegend(const FootprintAmounts &amounts)
{
    QList<FootprintKind> kinds{FootprintKind::trash};
    if (amounts.command >= 1)
        kinds.append(FootprintKind::command);
    if (amounts.left >= 1)
        kinds.append(FootprintKind::left);
    return kinds;
}

} // namespace tarnel
