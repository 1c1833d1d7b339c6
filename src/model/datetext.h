#pragma once

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace tarnel {

// ISO 8601 in UTC with whole seconds: "2026-03-01T09:30:00Z".
QString isoDateText(const QDateTime &date);

// Accepts ISO 8601 with a "Z" or a numeric offset, with or without fractional
// seconds; the result is UTC, truncated to whole seconds.
std::optional<QDateTime> parseIsoDate(const QString &text);

// "yyyyMMdd-HHmmss" in the POSIX locale, in the local time zone, for file names.
QString fileNameTimestamp(const QDateTime &date);

// Seconds since 2001-01-01T00:00:00Z, the reference date some stored files use.
double secondsSinceReferenceDate(const QDateTime &date);
QDateTime dateFromReferenceSeconds(double seconds);

// The current time. Components take one of these so tests can pass a fake clock.
using Clock = std::function<QDateTime()>;
Clock systemClock();

} // namespace tarnel
