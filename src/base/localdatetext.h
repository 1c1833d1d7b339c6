#pragma once

// Dates as the screens and kits write them, in the locale and time zone the caller
// passes (the user's, except in tests), so that no text depends on the
// machine it is built on.

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>

namespace tarnel {

// "Mar 1, 2026, 9:30 AM" in English (US): the locale's long date without its
// weekday and with the month abbreviated, then its short time.
QString mediumDateShortTimeText(const QDateTime &date, const QLocale &locale, const QTimeZone &zone);

// "March 1, 2026, 9:30 AM" in English (US): the locale's long date without
// its weekday, then its short time.
QString longDateShortTimeText(const QDateTime &date, const QLocale &locale, const QTimeZone &zone);

// "9:30 AM" in English (US), "09:30" in the POSIX locale: the locale's short
// time, always without seconds (some locales' short time carries them).
QString shortTimeText(const QDateTime &date, const QLocale &locale, const QTimeZone &zone);

// When something happened, as short as reads clearly beside `now`: its time
// on the same day ("9:30 AM"), "Mar 1" in the same year, else "Mar 1, 2025".
QString momentText(const QDateTime &date, const QDateTime &now, const QLocale &locale, const QTimeZone &zone);

// "Mar 1": the pattern "MMM d" with the locale's month names.
QString monthDayText(const QDateTime &date, const QLocale &locale, const QTimeZone &zone);

// "Mar 1, 2026": the pattern "MMM d, yyyy" with the locale's month names.
QString monthDayYearText(const QDateTime &date, const QLocale &locale, const QTimeZone &zone);

// The date patterns behind the texts above, for a locale.
QString mediumDatePattern(const QLocale &locale);
QString longDatePattern(const QLocale &locale);
QString shortTimePattern(const QLocale &locale);

} // namespace tarnel
