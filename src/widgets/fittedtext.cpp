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

QString oneLineText(QString text)
{
    // Qt measures a line feed or a carriage return as nothing and a tab as a
    // tab stop, but a one-line drawing shows each as a space and still breaks
    // at U+2028; what is measured and what is drawn agree only without them.
    text.replace(QStringLiteral("\r\n"), QChar(0x21B5));
    for (const char16_t lineBreak : {u'\n', u'\r', u'\u2028', u'\u2029'})
        text.replace(QChar(lineBreak), QChar(0x21B5));
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return text;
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
