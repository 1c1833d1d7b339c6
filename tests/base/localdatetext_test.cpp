/*
 * Checks the date and time texts that are written for a given locale and time zone. One moment
 * late in the evening UTC is formatted through each function, and the zone passed in decides which
 * calendar day appears. Results and expectations are normalized for the kind of space before they
 * are compared.
 */
#include "base/localdatetext.h"

#include <gtest/gtest.h>

using namespace tarnel;
using namespace Qt::StringLiterals;

TEST(DateTexts, DatesAreWrittenInTheLocaleAndZoneTheCallerPasses)
{
    // 23:30 UTC is already the next day one hour east.
    const QDateTime date(QDate(2026, 3, 1), QTime(23, 30), QTimeZone::utc());
    const QTimeZone utc = QTimeZone::utc();
    // The offset is in seconds, so this zone is one hour ahead and 23:30 UTC becomes 00:30 on 2
    // March.
    const QTimeZone east(3600);
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);

    // momentText compares the date with its second argument in the given zone. Forty minutes later
    // is 00:10 UTC on the next day, so the text is the day. In the eastern zone both times fall on
    // 2 March, so the text is only the time. With the reference 366 days later the year is added.
    const struct {
        const char *name;
        QString actual;
        QString expected;
    } cases[] = {
        {"medium date, short time", mediumDateShortTimeText(date, us, utc), u"Mar 1, 2026, 11:30\u202fPM"_s},
        {"in another zone", mediumDateShortTimeText(date, us, east), u"Mar 2, 2026, 12:30\u202fAM"_s},
        {"long date, short time", longDateShortTimeText(date, us, utc), u"March 1, 2026, 11:30\u202fPM"_s},
        {"month and day", monthDayText(date, us, east), u"Mar 2"_s},
        {"month, day and year", monthDayYearText(date, us, utc), u"Mar 1, 2026"_s},
        {"the weekday of a long date goes", longDateShortTimeText(date, german, utc), u"1. März 2026, 23:30"_s},
        {"an invalid date writes nothing", mediumDateShortTimeText(QDateTime(), us, utc), QString()},
        // The POSIX locale's short time is "HH:mm:ss": the seconds go.
        {"short time", shortTimeText(date, us, utc), u"11:30 PM"_s},
        {"short time, POSIX locale", shortTimeText(date.addSecs(17), QLocale::c(), utc), u"23:30"_s},
        {"a date with time, POSIX locale", mediumDateShortTimeText(date.addSecs(17), QLocale::c(), utc).right(7),
         u", 23:30"_s},
        {"a moment of the same day", momentText(date, date.addSecs(40 * 60), us, east), u"12:30 AM"_s},
        {"a moment of another day", momentText(date, date.addSecs(40 * 60), us, utc), u"Mar 1"_s},
        {"a moment of another year", momentText(date, date.addDays(366), us, utc), u"Mar 1, 2026"_s},
        {"a moment without a date", momentText(QDateTime(), date, us, utc), QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Some locale data writes a narrow no-break space before AM/PM, some a space.
        QString actual = c.actual;
        // Every space is replaced on both sides, so a row may be written with either kind.
        actual.replace(u' ', u'\u202f');
        QString expected = c.expected;
        expected.replace(u' ', u'\u202f');
        EXPECT_EQ(actual, expected) << c.actual.toStdString();
    }
}
