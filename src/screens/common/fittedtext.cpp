/*
 * Shortens a text with an ellipsis only where it is wider than its room, counting negative room as
 * zero.
 */
#include "screens/common/fittedtext.h"

#include <algorithm>

namespace tarnel {

QString fittedText(const QFontMetrics &metrics, const QString &text, Qt::TextElideMode mode, int room)
{
    if (metrics.horizontalAdvance(text) <= room)
        return text;
    return metrics.elidedText(text, mode, std::max(0, room));
}

} // namespace tarnel
