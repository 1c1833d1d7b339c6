#pragma once

#include "base/datetext.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <optional>

namespace tarnel {

// A byte count as short decimal text: "1.5 MB", "999.9 kB", "512 bytes".
// Units are powers of 1000 ("kB" to "PB"), at most one fraction digit,
// rounded half to even on the exact count; a value that would round to 1000
// of one unit shows as 1 of the next. An absent count is "—". Callers pass
// no locale; sizes then follow the application's language.
QString formatBytes(std::optional<qint64> bytes, std::optional<QLocale> locale = std::nullopt);

// The locale sizes are formatted in: the application's language (English),
// not the user's region settings.
QLocale byteFormattingLocale();

// "Modified 3 days ago", "Modified in 2 hours", or "Modified date unknown".
// `now` is the reference date (callers pass the current time).
QString modifiedDateText(const std::optional<QDateTime> &date, const QDateTime &now);
inline QString modifiedDateText(const std::optional<QDateTime> &date, const Clock &clock)
{
    return modifiedDateText(date, clock());
}

// A count with its noun, singular for exactly one: "1 repository",
// "0 repositories", "3 repositories".
QString countedNoun(qint64 count, const QString &singular, const QString &plural);

// The relative text alone ("3 days ago", "in 1 week", "in 0 seconds"), in
// full unit names, choosing the largest calendar unit that is at least one.
QString relativeDateText(const QDateTime &date, const QDateTime &reference);

// The same in the named presentation: the present moment is "now", one day
// "yesterday" or "tomorrow", one week, month or year "last week" or "next
// month"; other spans read as above ("3 days ago").
QString namedRelativeDateText(const QDateTime &date, const QDateTime &reference);

} // namespace tarnel
