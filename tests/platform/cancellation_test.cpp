#include "platform/cancellation.h"

#include <gtest/gtest.h>

using tarnel::CancellationToken;

// A wake-up runs once when the token is cancelled, at once when it already
// was, and never after its subscription is gone.
TEST(CancellationToken, WakeUpsRunOnceWhileSubscribed)
{
    CancellationToken token;
    int kept = 0;
    int dropped = 0;
    const CancellationToken::Subscription keep = token.onCancel([&] { ++kept; });
    {
        const CancellationToken::Subscription drop = token.onCancel([&] { ++dropped; });
    }
    EXPECT_EQ(kept, 0);

    CancellationToken copy = token;
    copy.cancel();
    token.cancel();
    EXPECT_TRUE(token.isCancelled());
    EXPECT_EQ(kept, 1);
    EXPECT_EQ(dropped, 0);

    int late = 0;
    const CancellationToken::Subscription after = token.onCancel([&] { ++late; });
    EXPECT_EQ(late, 1);
}
