/*
 * Picks the first ideal width that fits: {300, 200} gives 1 for 250, and also for 150, where none
 * fits.
 */
#include "screens/common/widthfit.h"

namespace tarnel {

qsizetype firstFittingArrangement(const QList<int> &idealWidths, int available)
{
    for (qsizetype i = 0; i < idealWidths.size(); ++i) {
        if (wideArrangementFits(idealWidths.at(i), available))
            return i;
    }
    return idealWidths.size() - 1;
}

} // namespace tarnel
