#pragma once

#include <QFontMetrics>
#include <QString>

namespace tarnel {

// `text` as drawn in `room` pixels: unchanged when its advance fits, else
// shortened with an ellipsis. QFontMetrics::elidedText alone sometimes
// shortens a text exactly as wide as its room, because it compares
// fractional widths.
QString fittedText(const QFontMetrics &metrics, const QString &text, Qt::TextElideMode mode, int room);

// Outside text (a name, a path) as one line shows it: each line break as
// U+21B5, which a line break would otherwise hide or turn into a line nobody
// sees, and a tab as a space. Whatever measures the text measures this too.
QString oneLineText(QString text);

// Text measures in whole pixels, rounded up, so that what is laid out by them
// never cuts the text it holds.
qreal textAdvance(const QFont &font, const QString &text);
qreal textLineHeight(const QFont &font);

} // namespace tarnel
