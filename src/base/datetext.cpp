#include "base/datetext.h"

#include <QLocale>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace tarnel {

namespace {
const QDateTime &referenceDate()
{
    static const QDateTime date(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    return date;
}
} // namespace

const QDateTime &earliestStorableDate()
{
    static const QDateTime date(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
    return date;
}

const QDateTime &latestStorableDate()
{
    static const QDateTime date(QDate(9999, 12, 31), QTime(23, 59, 59), Qt::UTC);
    return date;
}

QString isoDateText(const QDateTime &date)
{
    if (!date.isValid())
        return QString();
    // Qt writes no text at all outside years 0-9999, which would make the
    // whole file unreadable on the next start.
    const QDateTime utc = std::clamp(date.toUTC(), earliestStorableDate(), latestStorableDate());
    const QDateTime whole = utc.addMSecs(-(utc.time().msec()));
    return whole.toString(Qt::ISODate);
}

std::optional<QDateTime> parseIsoDate(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    QDateTime date = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!date.isValid())
        date = QDateTime::fromString(text, Qt::ISODate);
    if (!date.isValid())
        return std::nullopt;
    // A text without a zone would be read as local time; stored dates always carry one.
    if (date.timeSpec() == Qt::LocalTime)
        return std::nullopt;
    QDateTime utc = date.toUTC();
    utc = utc.addMSecs(-(utc.time().msec()));
    // A zone offset can carry a date past either end of the range the
    // writer can write back ("9999-12-31T23:30:00-05:00" is in year 10000).
    if (utc < earliestStorableDate() || utc > latestStorableDate())
        return std::nullopt;
    return utc;
}

QString fileNameTimestamp(const QDateTime &date)
{
    return QLocale::c().toString(date.toLocalTime(), QStringLiteral("yyyyMMdd-HHmmss"));
}

double secondsSinceReferenceDate(const QDateTime &date)
{
    return static_cast<double>(referenceDate().msecsTo(date)) / 1000.0;
}

QDateTime dateFromReferenceSeconds(double seconds)
{
    if (!std::isfinite(seconds) || std::fabs(seconds) > 1.0e12)
        return QDateTime();
    return referenceDate().addMSecs(static_cast<qint64>(std::llround(seconds * 1000.0)));
}

Clock systemClock()
{
    return [] { return QDateTime::currentDateTimeUtc(); };
}

} // namespace tarnel
