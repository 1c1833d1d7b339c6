/*
 * Pins how parseQuarantineDownloadDate reads a quarantine attribute: fields are split at
 * semicolons and the second is taken as hexadecimal seconds since the Unix epoch. A missing, empty
 * or malformed field must give no value instead of a wrong date. One table covers accepted and
 * refused spellings, and the two tests after it fix the calendar date and the handling of long
 * numbers.
 */
#include "downloads/quarantine.h"

#include <gtest/gtest.h>

using namespace tarnel;

TEST(QuarantineDownloadDate, ReadsTheSecondFieldAsHexadecimalSeconds)
{
    struct Case {
        QByteArray bytes;
        std::optional<qint64> secondsSinceEpoch;
    };
    const Case cases[] = {
        {"0083;65a1b2c3;Agent;", 0x65a1b2c3},
        {"0083;65A1B2C3;Agent;", 0x65a1b2c3},
        {"0083;+65a1b2c3;Agent", 0x65a1b2c3},
        {"0083;0;Agent;", 0},
        {"0083;0000000000000000000065a1b2c3;Agent", 0x65a1b2c3}, // leading zeros are not significant
        {"0083;65a1b2c3", 0x65a1b2c3},
        {"0083", std::nullopt},
        {"", std::nullopt},
        {"0083;;Agent", std::nullopt},
        {";;", std::nullopt},
        {"0083;xyz;Agent", std::nullopt},
        {"0083;+;Agent", std::nullopt},
        {"0083;-1;Agent", std::nullopt},
        {"0083; 65a1b2c3;Agent", std::nullopt},
        {"0083;0x65a1b2c3;Agent", std::nullopt},
        // Sixteen significant digits fit in 64 bits but not in a date; seventeen never fit.
        {"0083;ffffffffffffffff;Agent", std::nullopt},
        {"0083;10000000000000000;Agent", std::nullopt},
        {"0083;\xff\xfe;Agent", std::nullopt},
        {"\xc3\x28;65a1b2c3;Agent", std::nullopt}, // invalid UTF-8 anywhere spoils the attribute
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bytes.toStdString());
        const auto date = parseQuarantineDownloadDate(c.bytes);
        // Stops the test when only one side has a value, so the dereference below is reached only
        // with a date present.
        ASSERT_EQ(date.has_value(), c.secondsSinceEpoch.has_value());
        if (c.secondsSinceEpoch) {
            EXPECT_EQ(date->toSecsSinceEpoch(), *c.secondsSinceEpoch);
        }
    }
}

TEST(QuarantineDownloadDate, KnownAttributeGivesItsCalendarDate)
{
    const auto date = parseQuarantineDownloadDate("0083;65a1b2c3;Agent;");
    ASSERT_TRUE(date.has_value());
    // 0x65a1b2c3 is 1705095875 seconds, which is 21:44:35 UTC on 12 January 2024.
    EXPECT_EQ(*date, QDateTime(QDate(2024, 1, 12), QTime(21, 44, 35), Qt::UTC));
    EXPECT_EQ(*parseQuarantineDownloadDate("0083;0;Agent;"), QDateTime::fromSecsSinceEpoch(0, Qt::UTC));
}

TEST(QuarantineDownloadDate, SixteenSignificantDigitsWithinDateRangeAreAccepted)
{
    // 0x00000000_65a1b2c3 written with sixteen digits, and a value using all sixteen.
    EXPECT_TRUE(parseQuarantineDownloadDate("0;0000000065a1b2c3;").has_value());
    // 0xe8d4a51000 is 1000000000000, which needs more than 32 bits, so this fails if the seconds
    // are narrowed on the way.
    EXPECT_EQ(parseQuarantineDownloadDate("0;000000e8d4a51000;")->toSecsSinceEpoch(), 1000000000000LL);
}
