#pragma once

// Choosing among arrangements of the same content by the width on offer: the
// first arrangement whose ideal width fits is shown, the last one when none
// does (it is the narrowest the content has).

#include <QList>

namespace tarnel {

// The index of the first ideal width that is at most `available`; the last
// index when none is; -1 when there are no arrangements.
qsizetype firstFittingArrangement(const QList<int> &idealWidths, int available);

// The common case of two arrangements, one wide and one narrow.
constexpr bool wideArrangementFits(int idealWidth, int available)
{
    return idealWidth <= available;
}

} // namespace tarnel
