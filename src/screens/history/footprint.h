#pragma once

// The before and after footprint of a clean record: two bars on one scale,
// the total of the known-size items. Pure arithmetic, shared by painting and
// by the tests; sums saturate and fractions stay within 0…1, so a damaged or
// edited record can neither wrap around nor draw outside its bar.

#include "app/cleanrecord.h"
#include "base/enumtable.h"

#include <QList>
#include <QString>

namespace tarnel {

enum class FootprintKind { trash, command, left };

// The raw value names a segment's and a legend entry's objects; the title is
// the legend's.
template <>
struct EnumTable<FootprintKind> {
    static constexpr const char *noun = "footprint kind";
    static constexpr EnumRow<FootprintKind> rows[] = {
        {FootprintKind::trash, "trash", "Moved to Trash"},
        {FootprintKind::command, "command", "Command removed"},
        {FootprintKind::left, "left", "Left in place"},
    };
};
static_assert(enumTableIsComplete<FootprintKind>(3));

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

// "Moved to Trash" always, the others only when present.
QList<FootprintKind> footprintLegend(const FootprintAmounts &amounts);
// Their titles, the footnote and the other sentences of the comparison are
// in historytexts.h.

} // namespace tarnel
