#include "base/formatting.h"

#include <gtest/gtest.h>

#include <limits>

using namespace tarnel;

TEST(FormatBytes, DecimalUnitsWithOneFractionDigitRoundedHalfToEven)
{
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
    EXPECT_EQ(formatBytes(std::nullopt), QStringLiteral("\u2014"));
}

TEST(FormatBytes, FollowsTheGivenLocaleAndDefaultsToTheApplicationLanguage)
{
    const QLocale german(QLocale::German, QLocale::Germany);
    EXPECT_EQ(formatBytes(1500000, german), QStringLiteral("1,5 MB"));
    EXPECT_EQ(formatBytes(1234567890123456789, german), QStringLiteral("1.234,6 PB"));
    EXPECT_EQ(byteFormattingLocale().language(), QLocale::English);

    // The user's region settings do not change sizes.
    const QLocale saved;
    QLocale::setDefault(german);
    EXPECT_EQ(formatBytes(1500000), QStringLiteral("1.5 MB"));
    QLocale::setDefault(saved);
}

TEST(ModifiedDateText, RelativeToTheReferenceDateInFullUnits)
{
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

TEST(NamedRelativeDateText, NamesTheMomentAndSingleCalendarUnitsAndCountsTheRest)
{
    const QDateTime now(QDate(2026, 12, 14), QTime(12, 0), Qt::UTC);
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
    EXPECT_EQ(modifiedDateText(std::nullopt, QDateTime()), QStringLiteral("Modified date unknown"));
    const QDateTime now(QDate(2026, 12, 14), QTime(12, 0), Qt::UTC);
    const Clock clock = [now] { return now; };
    EXPECT_EQ(modifiedDateText(now.addDays(-2), clock), QStringLiteral("Modified 2 days ago"));
}
