#pragma once

#include <QFontMetrics>
#include <QString>
#include <QStringList>

namespace tarnel {

// `text` as drawn in `room` pixels: unchanged when its advance fits, else
// shortened with an ellipsis. QFontMetrics::elidedText alone sometimes
// shortens a text exactly as wide as its room, because it compares
// fractional widths.
QString fittedText(const QFontMetrics &metrics, const QString &text, Qt::TextElideMode mode, int room);

// The lines `text` wraps into in `room` pixels: at word boundaries, and
// anywhere in a word longer than a line (a path has no spaces to break at).
// Whatever draws such lines draws these.
QStringList wrappedLines(const QFont &font, const QString &text, int room);
// `text` as drawn on at most `lines` wrapped lines of `room` pixels:
// unchanged when it fits, else shortened in the middle with an ellipsis,
// so that both its start and its end stay in view, and cut only between
// graphemes: an emoji, a flag or a letter with its accents stays whole.
QString fittedLines(const QFont &font, const QString &text, int room, int lines);

// Outside text (a name, a path) as one line shows it: each line break as
// U+21B5, which a line break would otherwise hide or turn into a line nobody
// sees, and a tab as a space. The rule for every screen: each label or
// painted text that shows a name or a path, on one line or wrapped, shows
// this, and whatever measures it measures this too. Copy gives the text
// itself.
QString oneLineText(QString text);
// The part of `text` that oneLineText(text) shows from `from` up to `to`:
// a selection of the shown text copied as the text it stands for.
QString textShownBetween(const QString &text, qsizetype from, qsizetype to);

// Text measures in whole pixels, rounded up, so that what is laid out by them
// never cuts the text it holds.
qreal textAdvance(const QFont &font, const QString &text);
qreal textLineHeight(const QFont &font);

} // namespace tarnel
