/*
 * Pins the exact wording of byte sizes and of dates told relative to a reference date. Most tests
 * run a table of inputs through one formatter and stream the input with each check, so a failing
 * row names itself. The relative-date functions take the reference as an argument, so the expected
 * texts do not change with the day of the run. Two pieces of process-wide state are touched, the
 * default QLocale and the TZ variable. Each test that changes one puts it back before it ends.
 */
#include "base/formatting.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <ctime>
#include <limits>

using namespace tarnel;

// Units step by 1000 and the value is rounded to one fraction digit, which is left out when it is
// zero. So 1234567 is 1.234567 MB and reads "1.2 MB", while 1049 is 1.049 kB, rounds to 1.0 and
// reads "1 kB".
TEST(FormatBytes, DecimalUnitsWithOneFractionDigitRoundedHalfToEven)
{
    // The unit has to be chosen after rounding. 999949 gives 999.9 and stays in kB, but 999950 is
    // a tie that rounds to 1000.0 and moves up to "1 MB". The last row is the lowest qint64, whose
    // magnitude does not fit in a qint64, so a formatter that simply negated it would overflow.
    const struct {
        qint64 bytes;
        const char *text;
    } cases[] = {
        {0, "0 bytes"},
        {1, "1 byte"},
        {512, "512 bytes"},
        {999, "999 bytes"},
        {-999, "-999 bytes"},
        {1000, "1 kB"},
        {-1000, "-1 kB"},
        {1049, "1 kB"},
        {1050, "1 kB"},   // 1.05 is a tie: down to the even 1.0
        {1150, "1.2 kB"}, // 1.15 is a tie: up to the even 1.2
        {1250, "1.2 kB"}, // the platform's own rounding would give 1.3
        {1251, "1.3 kB"},
        {1350, "1.4 kB"},
        {999949, "999.9 kB"},
        {999950, "1 MB"}, // would round to 1000.0 kB: next unit instead
        {-999950, "-1 MB"},
        {1500000, "1.5 MB"},
        {1234567, "1.2 MB"},
        {999949999, "999.9 MB"},
        {999950000, "1 GB"},
        {-2500000000, "-2.5 GB"},
        {999950000000, "1 TB"},
        {999999999999999, "1 PB"},
        {999949999999999999, "999.9 PB"},
        {999950000000000000, "1,000 PB"}, // no unit after PB
        {1234567890123456789, "1,234.6 PB"},
        {std::numeric_limits<qint64>::max(), "9,223.4 PB"},
        {std::numeric_limits<qint64>::min(), "-9,223.4 PB"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(formatBytes(c.bytes), QString::fromUtf8(c.text)) << c.bytes;
}

TEST(FormatBytes, AbsentSizeIsAnEmDashAlone)
{
    // An absent size is distinct from a size of zero, which reads "0 bytes".
    EXPECT_EQ(formatBytes(std::nullopt), QStringLiteral("\u2014"));
}

TEST(FormatBytes, FollowsTheGivenLocaleAndDefaultsToTheApplicationLanguage)
{
    const QLocale german(QLocale::German, QLocale::Germany);
    // The locale supplies the decimal and grouping marks, so German swaps the comma and the point,
    // while the unit stays "MB".
    EXPECT_EQ(formatBytes(1500000, german), QStringLiteral("1,5 MB"));
    EXPECT_EQ(formatBytes(1234567890123456789, german), QStringLiteral("1.234,6 PB"));
    EXPECT_EQ(byteFormattingLocale().language(), QLocale::English);

    // The user's region settings do not change sizes.
    const QLocale saved;
    // The default locale belongs to the whole process. The check below is an EXPECT, which carries
    // on after a failure, so the restoring line still runs; an ASSERT would return first and leave
    // German set for later tests.
    QLocale::setDefault(german);
    EXPECT_EQ(formatBytes(1500000), QStringLiteral("1.5 MB"));
    QLocale::setDefault(saved);
}

TEST(ModifiedDateText, RelativeToTheReferenceDateInFullUnits)
{
    // Months and years are counted on the calendar from this date. 40 days back is 4 November,
    // past 14 November but not 14 October, so one month. 200 days back is 28 May, so six whole
    // months. 3 * 366 days ahead is 16 December 2029, two days more than three years.
    const QDateTime now(QDate(2026, 12, 14), QTime(12, 0), Qt::UTC);
    const struct {
        qint64 secondsFromNow;
        const char *text;
    } cases[] = {
        {0, "Modified in 0 seconds"},          {-59, "Modified 59 seconds ago"},
        {-90, "Modified 1 minute ago"},        {-3 * 3600, "Modified 3 hours ago"},
        {2 * 3600, "Modified in 2 hours"},     {-86400, "Modified 1 day ago"},
        {-3 * 86400, "Modified 3 days ago"},   {-13 * 86400, "Modified 1 week ago"},
        {-40 * 86400, "Modified 1 month ago"}, {-200 * 86400, "Modified 6 months ago"},
        {-400 * 86400, "Modified 1 year ago"}, {3 * 366 * 86400, "Modified in 3 years"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(modifiedDateText(now.addSecs(c.secondsFromNow), now), QString::fromUtf8(c.text)) << c.secondsFromNow;
}

namespace {

// Relative dates are counted in local time; the zone is set for one test
// and the process's own put back after it.
class ScopedLocalZone final {
public:
    // Both members are read in the initializer list, before the body overwrites TZ, so they hold
    // the process's own setting.
    explicit ScopedLocalZone(const char *zone) : m_had(qEnvironmentVariableIsSet("TZ")), m_saved(qgetenv("TZ"))
    {
        // Changing the variable is not enough by itself: tzset makes the C library read it again.
        qputenv("TZ", zone);
        ::tzset();
    }
    ~ScopedLocalZone()
    {
        // A variable that was not set has to be removed again, because an empty TZ is still a
        // setting and means UTC to the C library.
        if (m_had)
            qputenv("TZ", m_saved);
        else
            qunsetenv("TZ");
        ::tzset();
    }
    // A copy would restore TZ a second time, possibly in the middle of another test.
    ScopedLocalZone(const ScopedLocalZone &) = delete;
    ScopedLocalZone &operator=(const ScopedLocalZone &) = delete;

private:
    // Tells an unset TZ from an empty one; qgetenv returns an empty array for both.
    bool m_had;
    QByteArray m_saved;
};

} // namespace

TEST(RelativeDateText, EachUnitBeginsExactlyAtItsBoundaryInBothDirections)
{
    // The guard needs a name: an unnamed temporary would be destroyed at the end of this line and
    // the old zone would be back before the first check.
    const ScopedLocalZone zone("UTC");
    const QDateTime now(QDate(2026, 12, 14), QTime(12, 0), Qt::UTC);
    constexpr qint64 day = 86400;
    // The plain column is for relativeDateText and the named column for namedRelativeDateText.
    // They differ only where the count is exactly one day, week, month or year. One second short
    // of a month back from 14 December is 29 days and some hours, which holds four whole weeks,
    // hence "4 weeks ago".
    const struct {
        QDateTime date;
        const char *plain;
        const char *named;
    } cases[] = {
        // minute
        {now.addSecs(-59), "59 seconds ago", "59 seconds ago"},
        {now.addSecs(-60), "1 minute ago", "1 minute ago"},
        {now.addSecs(-61), "1 minute ago", "1 minute ago"},
        {now.addSecs(59), "in 59 seconds", "in 59 seconds"},
        {now.addSecs(60), "in 1 minute", "in 1 minute"},
        {now.addSecs(61), "in 1 minute", "in 1 minute"},
        // hour
        {now.addSecs(-3599), "59 minutes ago", "59 minutes ago"},
        {now.addSecs(-3600), "1 hour ago", "1 hour ago"},
        {now.addSecs(-3601), "1 hour ago", "1 hour ago"},
        {now.addSecs(3599), "in 59 minutes", "in 59 minutes"},
        {now.addSecs(3600), "in 1 hour", "in 1 hour"},
        {now.addSecs(3601), "in 1 hour", "in 1 hour"},
        // day
        {now.addSecs(-day + 1), "23 hours ago", "23 hours ago"},
        {now.addSecs(-day), "1 day ago", "yesterday"},
        {now.addSecs(-day - 1), "1 day ago", "yesterday"},
        {now.addSecs(day - 1), "in 23 hours", "in 23 hours"},
        {now.addSecs(day), "in 1 day", "tomorrow"},
        {now.addSecs(day + 1), "in 1 day", "tomorrow"},
        // week
        {now.addSecs(-7 * day + 1), "6 days ago", "6 days ago"},
        {now.addSecs(-7 * day), "1 week ago", "last week"},
        {now.addSecs(-7 * day - 1), "1 week ago", "last week"},
        {now.addSecs(-14 * day), "2 weeks ago", "2 weeks ago"},
        {now.addSecs(7 * day - 1), "in 6 days", "in 6 days"},
        {now.addSecs(7 * day), "in 1 week", "next week"},
        {now.addSecs(7 * day + 1), "in 1 week", "next week"},
        // month: a calendar month, 30 days back from mid-December, 31 on
        {now.addMonths(-1).addSecs(1), "4 weeks ago", "4 weeks ago"},
        {now.addMonths(-1), "1 month ago", "last month"},
        {now.addMonths(-1).addSecs(-1), "1 month ago", "last month"},
        {now.addMonths(1).addSecs(-1), "in 4 weeks", "in 4 weeks"},
        {now.addMonths(1), "in 1 month", "next month"},
        {now.addMonths(1).addSecs(1), "in 1 month", "next month"},
        // year
        {now.addYears(-1).addSecs(1), "11 months ago", "11 months ago"},
        {now.addYears(-1), "1 year ago", "last year"},
        {now.addYears(-1).addSecs(-1), "1 year ago", "last year"},
        {now.addYears(1).addSecs(-1), "in 11 months", "in 11 months"},
        {now.addYears(1), "in 1 year", "next year"},
        {now.addYears(1).addSecs(1), "in 1 year", "next year"},
    };
    for (const auto &c : cases) {
        // The rows hold finished dates, so the distance in seconds is worked out here to identify
        // a failing row.
        const qint64 offset = now.secsTo(c.date);
        EXPECT_EQ(relativeDateText(c.date, now), QString::fromUtf8(c.plain)) << offset;
        EXPECT_EQ(namedRelativeDateText(c.date, now), QString::fromUtf8(c.named)) << offset;
        // The "Modified" text is built on the plain wording, so a day back reads "Modified 1 day
        // ago" and not "Modified yesterday".
        EXPECT_EQ(modifiedDateText(c.date, now), QStringLiteral("Modified ") + QString::fromUtf8(c.plain)) << offset;
    }
}

TEST(RelativeDateText, SevenCalendarDaysAreAWeekWhenTheClocksChangedBetween)
{
    // Summer time began in Berlin on 29 March 2026: from noon on the 25th to
    // noon on 1 April is seven days but 167 hours. It once read "6 days ago".
    const ScopedLocalZone zone("Europe/Berlin");
    // Qt::LocalTime takes the process's zone, so these dates may only be made once the guard above
    // has set it.
    const QDateTime before = QDateTime(QDate(2026, 3, 25), QTime(12, 0), Qt::LocalTime);
    const QDateTime after = QDateTime(QDate(2026, 4, 1), QTime(12, 0), Qt::LocalTime);
    // Shows that the zone is in force: 601200 seconds are 167 hours. With a zone that has no clock
    // change in that week, the checks below would prove nothing, so the test stops here.
    ASSERT_EQ(before.secsTo(after), 7 * 86400 - 3600);
    // Dividing the seconds by 86400 gives 6.96, which truncates to six days. Only counting
    // calendar days in local time reaches seven.
    EXPECT_EQ(relativeDateText(before, after), QStringLiteral("1 week ago"));
    EXPECT_EQ(relativeDateText(after, before), QStringLiteral("in 1 week"));
    // Starting one second later leaves the seventh day incomplete, so the count falls back to six.
    EXPECT_EQ(relativeDateText(before.addSecs(1), after), QStringLiteral("6 days ago"));
    EXPECT_EQ(namedRelativeDateText(before, after), QStringLiteral("last week"));
    // A day is a calendar day too: noon to noon across the change.
    EXPECT_EQ(relativeDateText(QDateTime(QDate(2026, 3, 28), QTime(12, 0), Qt::LocalTime),
                               QDateTime(QDate(2026, 3, 29), QTime(12, 0), Qt::LocalTime)),
              QStringLiteral("1 day ago"));
}

TEST(NamedRelativeDateText, NamesTheMomentAndSingleCalendarUnitsAndCountsTheRest)
{
    const QDateTime now(QDate(2026, 12, 14), QTime(12, 0), Qt::UTC);
    // The name depends on the count of whole units, not on which calendar week or month the date
    // falls in. 13 days back holds one whole week and is "last week"; 9 days ahead is "next week".
    // Zero reads "now" here, where modifiedDateText writes "in 0 seconds".
    const struct {
        qint64 secondsFromNow;
        const char *text;
    } cases[] = {
        {0, "now"},
        {-59, "59 seconds ago"},
        {-90, "1 minute ago"},
        {-3 * 3600, "3 hours ago"},
        {-86400, "yesterday"},
        {86400, "tomorrow"},
        {-3 * 86400, "3 days ago"},
        {-13 * 86400, "last week"},
        {9 * 86400, "next week"},
        {-40 * 86400, "last month"},
        {-200 * 86400, "6 months ago"},
        {-400 * 86400, "last year"},
        {3 * 366 * 86400, "in 3 years"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(namedRelativeDateText(now.addSecs(c.secondsFromNow), now), QString::fromUtf8(c.text))
            << c.secondsFromNow;
    // A fraction of a second is still the present moment.
    EXPECT_EQ(namedRelativeDateText(now.addMSecs(-400), now), QStringLiteral("now"));
}

TEST(ModifiedDateText, AbsentDateIsUnknownWhateverTheReference)
{
    EXPECT_EQ(modifiedDateText(std::nullopt, QDateTime::currentDateTimeUtc()), QStringLiteral("Modified date unknown"));
    // An invalid reference does no harm, as there is no date to measure from it.
    EXPECT_EQ(modifiedDateText(std::nullopt, QDateTime()), QStringLiteral("Modified date unknown"));
    const QDateTime now(QDate(2026, 12, 14), QTime(12, 0), Qt::UTC);
    // A Clock is a callable that returns the reference, and the function accepts one in place of a
    // date.
    const Clock clock = [now] { return now; };
    EXPECT_EQ(modifiedDateText(now.addDays(-2), clock), QStringLiteral("Modified 2 days ago"));
}
