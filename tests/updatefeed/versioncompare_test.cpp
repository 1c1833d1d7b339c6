/*
 * Checks compareVersions against a table of pairs, comparing each pair in both directions so that
 * swapping the sides must flip the sign.
 */
#include "updatefeed/versioncompare.h"

#include <QString>

#include <gtest/gtest.h>

using tarnel::updatefeed::compareVersions;

namespace {

struct VersionCase {
    const char16_t *left;
    const char16_t *right;
    int expected; // -1, 0, 1
};

int sign(std::strong_ordering order)
{
    // A std::strong_ordering compares with literal zero but is no integer, so it becomes one that
    // can be negated.
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

TEST(VersionCompare, OrdersSegmentBySegmentWithNumbersAsNumbers)
{
    // Missing or empty segments count as zero, letters after a number sort before the bare number,
    // and the thirty-digit pair would overflow a 64-bit integer.
    const VersionCase cases[] = {
        {u"1.9", u"1.10", -1},
        {u"1.0", u"1.0.0", 0},
        {u"1", u"1.0.0.0", 0},
        {u"2.0", u"1.99.99", 1},
        {u"1.01", u"1.1", 0},
        {u"10", u"9", 1},
        {u"123456789012345678901234567890", u"123456789012345678901234567889", 1},
        {u"1.0.1", u"1.0", 1},
        {u"2.0b1", u"2.0", -1},
        {u"2.0b2", u"2.0b10", -1},
        {u"2.0B1", u"2.0b1", 0},
        {u"2.0rc1", u"2.0b9", 1},
        {u"2.0.1", u"2.0b1", 1},
        {u" 1.2 ", u"1.2", 0},
        {u"", u"0", 0},
        {u"1..2", u"1.0.2", 0},
    };
    for (const VersionCase &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.left).toStdString() + " vs " + QString::fromUtf16(c.right).toStdString());
        EXPECT_EQ(sign(compareVersions(QStringView(c.left), QStringView(c.right))), c.expected);
        EXPECT_EQ(sign(compareVersions(QStringView(c.right), QStringView(c.left))), -c.expected);
    }
}

} // namespace
