// Words that name a record's state wherever it is shown.

#include "model/modeltexts.h"

#include <gtest/gtest.h>

using namespace tarnel;

namespace {

TEST(ModelTexts, everyWordAsShown)
{
    const struct {
        QString actual;
        const char *expected;
    } cases[] = {
        {recentlyActiveTitle(), "Recently active"},
        {systemGroupTitle(), "System"},
    };
    for (const auto &row : cases)
        EXPECT_EQ(row.actual, QString::fromUtf8(row.expected)) << row.expected;
}

} // namespace
