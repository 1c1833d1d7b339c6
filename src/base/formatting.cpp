#include "base/formatting.h"

#include <QDate>

#include <array>
#include <cstdlib>

namespace tarnel {

namespace {

constexpr std::array<const char *, 5> units = {"kB", "MB", "GB", "TB", "PB"};

constexpr quint64 powerOfTen(int exponent)
{
    quint64 value = 1;
    for (int i = 0; i < exponent; ++i)
        value *= 10;
    return value;
}

// Halves go to the even neighbour, as the platform's number formatter does.
quint64 roundedQuotientHalfToEven(quint64 dividend, quint64 divisor)
{
    const quint64 quotient = dividend / divisor;
    const quint64 remainder = dividend % divisor;
    const quint64 twice = remainder * 2; // remainder < divisor <= 10^14: no overflow
    if (twice > divisor || (twice == divisor && quotient % 2 == 1))
        return quotient + 1;
    return quotient;
}

QString byteCountText(qint64 bytes, const QLocale &locale)
{
    const QString number = locale.toString(bytes);
    return std::llabs(bytes) == 1 ? number + QStringLiteral(" byte") : number + QStringLiteral(" bytes");
}

QString unitText(qint64 count, int delta, const char *singular)
{
    // Full unit names: "1 day", "3 days".
    const qint64 magnitude = std::llabs(count);
    QString text = QString::number(magnitude) + QLatin1Char(' ') + QLatin1String(singular);
    if (magnitude != 1)
        text += QLatin1Char('s');
    return delta < 0 ? text + QStringLiteral(" ago") : QStringLiteral("in ") + text;
}

} // namespace

QLocale byteFormattingLocale()
{
    // The application ships in English only, so its preferred localization
    // is always the development language. Looked up once: a long list
    // formats a size per row.
    static const QLocale english(QStringLiteral("en"));
    return english;
}

QString formatBytes(std::optional<qint64> bytes, std::optional<QLocale> locale)
{
    if (!bytes)
        return QStringLiteral("\u2014");
    const QLocale inLocale = locale.value_or(byteFormattingLocale());
    const qint64 count = *bytes;
    if (count >= -999 && count <= 999)
        return byteCountText(count, inLocale);

    // Work on the exact magnitude: 2^63 fits an unsigned 64-bit value, and
    // doubles would misplace the unit switch and the halves.
    const quint64 magnitude = count < 0 ? quint64(0) - quint64(count) : quint64(count);

    // Unit k (0 = kB) divides by 10^(3k+3). Move on while the value is at
    // least 999.95 of the current unit: magnitude >= 99995 * 10^(3k+1).
    int unit = 0;
    while (unit < int(units.size()) - 1 && magnitude >= 99995 * powerOfTen(3 * unit + 1))
        ++unit;

    const quint64 tenths = roundedQuotientHalfToEven(magnitude, powerOfTen(3 * unit + 2));
    const quint64 whole = tenths / 10;
    const quint64 fraction = tenths % 10;

    QString text;
    if (count < 0)
        text += inLocale.negativeSign();
    text += inLocale.toString(qulonglong(whole));
    if (fraction != 0)
        text += inLocale.decimalPoint() + inLocale.toString(qulonglong(fraction));
    return text + QLatin1Char(' ') + QLatin1String(units.at(unit));
}

namespace {

// The largest calendar unit that is at least one between two dates, how many
// of it, and which way.
struct RelativeSpan {
    qint64 count = 0;
    int direction = 1; // 1: the date lies ahead of the reference, -1: behind it
    const char *unit = "second";
};

RelativeSpan relativeSpan(const QDateTime &date, const QDateTime &reference)
{
    const QDateTime target = date.toLocalTime();
    const QDateTime base = reference.toLocalTime();
    const int direction = base <= target ? 1 : -1;
    const QDateTime earlier = direction > 0 ? base : target;
    const QDateTime later = direction > 0 ? target : base;

    qint64 months = (qint64(later.date().year()) - earlier.date().year()) * 12
                    + (later.date().month() - earlier.date().month());
    if (months > 0 && earlier.addMonths(int(months)) > later)
        --months;
    if (months >= 12)
        return {months / 12, direction, "year"};
    if (months >= 1)
        return {months, direction, "month"};

    // Days are counted on the calendar, in local time, as months are: from
    // noon to noon seven days on is a week even where the clocks changed in
    // between and the span is an hour short of seven times 24 hours.
    qint64 days = earlier.date().daysTo(later.date());
    if (days > 0 && earlier.addDays(days) > later)
        --days;
    const qint64 seconds = earlier.secsTo(later);
    if (days >= 7)
        return {days / 7, direction, "week"};
    if (days >= 1)
        return {days, direction, "day"};
    if (seconds >= 3600)
        return {seconds / 3600, direction, "hour"};
    if (seconds >= 60)
        return {seconds / 60, direction, "minute"};
    // The present moment reads "in 0 seconds", as the platform formatter has it.
    return {seconds, seconds == 0 ? 1 : direction, "second"};
}

} // namespace

QString relativeDateText(const QDateTime &date, const QDateTime &reference)
{
    const RelativeSpan span = relativeSpan(date, reference);
    return unitText(span.count, span.direction, span.unit);
}

QString namedRelativeDateText(const QDateTime &date, const QDateTime &reference)
{
    const RelativeSpan span = relativeSpan(date, reference);
    const QLatin1String unit(span.unit);
    if (span.count == 0)
        return QStringLiteral("now");
    if (span.count == 1 && unit == QLatin1String("day"))
        return span.direction < 0 ? QStringLiteral("yesterday") : QStringLiteral("tomorrow");
    if (span.count == 1 && unit != QLatin1String("hour") && unit != QLatin1String("minute")
        && unit != QLatin1String("second"))
        return (span.direction < 0 ? QStringLiteral("last ") : QStringLiteral("next ")) + unit;
    return unitText(span.count, span.direction, span.unit);
}

QString modifiedDateText(const std::optional<QDateTime> &date, const QDateTime &now)
{
    if (!date || !date->isValid())
        return QStringLiteral("Modified date unknown");
    return QStringLiteral("Modified ") + relativeDateText(*date, now);
}

QString countedNoun(qint64 count, const QString &singular, const QString &plural)
{
    return QString::number(count) + u' ' + (count == 1 ? singular : plural);
}

} // namespace tarnel
