#include "base/localdatetext.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace tarnel {

namespace {

// Qt offers a short and a long date; the long one names the weekday, which
// these texts leave out. The weekday and the punctuation that follows it go,
// wherever the locale puts them.
QString withoutWeekday(QString pattern)
{
    static const QRegularExpression weekday(u"\\s*dddd[,.]?\\s*"_s);
    pattern.replace(weekday, u" "_s);
    return pattern.trimmed();
}

QString formatted(const QDateTime &date, const QLocale &locale, const QTimeZone &zone, const QString &pattern)
{
    if (!date.isValid())
        return {};
    return locale.toString(date.toTimeZone(zone), pattern);
}

QString withShortTime(const QDateTime &date, const QLocale &locale, const QTimeZone &zone, const QString &datePattern)
{
    if (!date.isValid())
        return {};
    const QDateTime local = date.toTimeZone(zone);
    return locale.toString(local, datePattern) + u", "_s + locale.toString(local.time(), shortTimePattern(locale));
}

} // namespace

QString longDatePattern(const QLocale &locale)
{
    return withoutWeekday(locale.dateFormat(QLocale::LongFormat));
}

QString shortTimePattern(const QLocale &locale)
{
    // The seconds go with the separator before them, whichever it is.
    static const QRegularExpression seconds(u"[^hHmaAp\\s]?ss?"_s);
    QString pattern = locale.timeFormat(QLocale::ShortFormat);
    pattern.remove(seconds);
    return pattern;
}

QString mediumDatePattern(const QLocale &locale)
{
    QString pattern = longDatePattern(locale);
    static const QRegularExpression fullMonth(u"MMMM"_s);
    pattern.replace(fullMonth, u"MMM"_s);
    return pattern;
}

QString mediumDateShortTimeText(const QDateTime &date, const QLocale &locale, const QTimeZone &zone)
{
    return withShortTime(date, locale, zone, mediumDatePattern(locale));
}

QString longDateShortTimeText(const QDateTime &date, const QLocale &locale, const QTimeZone &zone)
{
    return withShortTime(date, locale, zone, longDatePattern(locale));
}

QString shortTimeText(const QDateTime &date, const QLocale &locale, const QTimeZone &zone)
{
    return formatted(date, locale, zone, shortTimePattern(locale));
}

QString momentText(const QDateTime &date, const QDateTime &now, const QLocale &locale, const QTimeZone &zone)
{
    // An invalid date writes nothing, whichever text it falls to.
    const QDate day = date.toTimeZone(zone).date();
    const QDate today = now.isValid() ? now.toTimeZone(zone).date() : QDate();
    if (day == today)
        return shortTimeText(date, locale, zone);
    if (day.year() == today.year())
        return monthDayText(date, locale, zone);
    return monthDayYearText(date, locale, zone);
}

QString monthDayText(const QDateTime &date, const QLocale &locale, const QTimeZone &zone)
{
    return formatted(date, locale, zone, u"MMM d"_s);
}

QString monthDayYearText(const QDateTime &date, const QLocale &locale, const QTimeZone &zone)
{
    return formatted(date, locale, zone, u"MMM d, yyyy"_s);
}

} // namespace tarnel
