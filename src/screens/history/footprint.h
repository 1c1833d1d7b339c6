#pragma once

// The before and after footprint of a clean record: two bars on one scale,
// the total of the known-size items. Pure arithmetic, shared by painting and
// by the tests; sums saturate and fractions stay within 0…1, so a damaged or
// edited record can neither wrap around nor draw outside its bar.

#include "app/cleanrecord.h"

#include <QList>
#include <QString>

namespace tarnel {

enum class FootprintKind { trash, command, left };

struct FootprintAmounts {
    qint64 moved = 0;      // bytes moved to the Trash
    qint64 command = 0;    // bytes removed with a command
    qint64 left = 0;       // bytes of skipped and failed items, still in place
    qint64 total = 0;      // moved + command + left, saturating
    qint64 unmeasured = 0; // items without a recorded size
    bool operator==(const FootprintAmounts &) const = default;
};

FootprintAmounts footprintAmounts(const CleanOperationRecord &record);

struct FootprintSegment {
    FootprintKind kind = FootprintKind::trash;
    qint64 bytes = 0;
    double offsetFraction = 0; // of the bar's width, from its leading edge
    double widthFraction = 0;
    bool operator==(const FootprintSegment &) const = default;
};

// Trash, command and left, each only from 1 byte on.
QList<FootprintSegment> beforeSegments(const FootprintAmounts &amounts);
// The left stretch alone, on the same scale as before.
QList<FootprintSegment> afterSegments(const FootprintAmounts &amounts);

// "trash", "command", "left".
QString footprintSegmentID(FootprintKind kind);
// "Moved to Trash" always, the others only when present.
QList<FootprintKind> footprintLegend(const FootprintAmounts &amounts);
// Their titles, the footnote and the other sentences of the comparison are
// in historytexts.h.

} // namespace tarnel
