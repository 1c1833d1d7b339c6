/*
 * Converts dates to and from the text and the second counts used for storage, dropping fractions
 * of a second in the ISO forms; file name stamps use local time instead of UTC.
 */
#include "model/datetext.h"

#include <QLocale>
#include <QTimeZone>

#include <cmath>

namespace tarnel {

namespace {
const QDateTime &referenceDate()
{
    static const QDateTime date(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    return date;
}
} // namespace

QString isoDateText(const QDateTime &date)
{
    const QDateTime utc = date.toUTC();
    // Subtracting the milliseconds truncates instead of rounding, so 09:30:00.900 becomes
    // 09:30:00.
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
    // An offset is resolved here: 10:30:00+01:00 comes back as 09:30:00 UTC.
    QDateTime utc = date.toUTC();
    return utc.addMSecs(-(utc.time().msec()));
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
    // Checked before llround, which has no defined result for NaN or values out of range. The
    // limit of 1.0e12 seconds is 1.0e15 milliseconds, well inside qint64. Callers get an invalid
    // date for anything refused.
    if (!std::isfinite(seconds) || std::fabs(seconds) > 1.0e12)
        return QDateTime();
    return referenceDate().addMSecs(static_cast<qint64>(std::llround(seconds * 1000.0)));
}

Clock systemClock()
{
    return [] { return QDateTime::currentDateTimeUtc(); };
}

} // namespace tarnel
