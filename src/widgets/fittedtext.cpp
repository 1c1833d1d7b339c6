#include "widgets/fittedtext.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace tarnel {

QString fittedText(const QFontMetrics &metrics, const QString &text, Qt::TextElideMode mode, int room)
{
    if (metrics.horizontalAdvance(text) <= room)
        return text;
    return metrics.elidedText(text, mode, std::max(0, room));
}

qreal textAdvance(const QFont &font, const QString &text)
{
    return std::ceil(QFontMetricsF(font).horizontalAdvance(text));
}

qreal textLineHeight(const QFont &font)
{
    return std::ceil(QFontMetricsF(font).height());
}

} // namespace tarnel
