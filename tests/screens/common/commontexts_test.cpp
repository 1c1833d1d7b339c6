/*
 * Runs a table of scan dates through lastScanText against one fixed moment, comparing optional
 * results.
 */
#include "screens/common/commontexts.h"

#include <gtest/gtest.h>

using namespace tarnel;

TEST(LastScanText, SaysWhenTheResultWasScannedAgainstNowAndNothingWithoutADate)
{
    // Fixed, so no phrase depends on the real clock.
    const QDateTime now(QDate(2026, 3, 10), QTime(12, 0), Qt::UTC);
    const struct {
        std::optional<QDateTime> date;
        std::optional<QString> expected;
    } cases[] = {
        {std::nullopt, std::nullopt},
        {now, QStringLiteral("Last scanned now")},
        {now.addSecs(-5 * 60), QStringLiteral("Last scanned 5 minutes ago")},
        {now.addDays(-1), QStringLiteral("Last scanned yesterday")},
    };
    // value_or keeps the failure message from dereferencing the missing date.
    for (const auto &c : cases)
        EXPECT_EQ(lastScanText(c.date, now), c.expected) << qPrintable(c.date.value_or(QDateTime()).toString());
}
