#pragma once

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace tarnel {

// The range of dates a stored file can hold: four-digit years in UTC.
const QDateTime &earliestStorableDate(); // 0001-01-01T00:00:00Z
const QDateTime &latestStorableDate();   // 9999-12-31T23:59:59Z

// ISO 8601 in UTC with whole seconds: "2026-03-01T09:30:00Z". A date outside
// the storable range is written as the nearer end of it; an invalid date as "".
QString isoDateText(const QDateTime &date);

// Accepts ISO 8601 with a "Z" or a numeric offset, with or without fractional
// seconds; the result is UTC, truncated to whole seconds. A date whose UTC
// form lies outside the storable range is refused, so that every date read
// is written back as text this reads again.
std::optional<QDateTime> parseIsoDate(const QString &text);

// "yyyyMMdd-HHmmss" in the POSIX locale, in the local time zone, for file names.
QString fileNameTimestamp(const QDateTime &date);

// Seconds since 2001-01-01T00:00:00Z, the reference date some stored files use.
double secondsSinceReferenceDate(const QDateTime &date);
QDateTime dateFromReferenceSeconds(double seconds);

// The current time. Components take one of these so tests can pass a fake
// clock; systemClock() is the one place the wall clock is read, the default
// of the application's clock and of the floors below it.
using Clock = std::function<QDateTime()>;
Clock systemClock();

} // namespace tarnel
