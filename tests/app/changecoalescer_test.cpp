/*
 * Checks how ChangeCoalescer folds many change signals into few deliveries. The tests mark
 * changes, by a followed signal or directly, then turn the event loop by hand with processEvents
 * and compare what the callback received. Between a mark and the next turn nothing may arrive
 * unless deliverNow is called. The throttle tests also use a real clock and a flag that the
 * coalescer asks about through a function.
 */
#include "app/changecoalescer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QList>
#include <QTest>

#include <gtest/gtest.h>

using namespace tarnel;

namespace {

// A part that signals, as the state parts do.
class Part final : public QObject {
    Q_OBJECT
public:
Q_SIGNALS:
    void changed();
    // Carries a value, so that following a signal with an argument is covered as well as one
    // without.
    void valueChanged(int value);
};

} // namespace

TEST(ChangeCoalescer, ABurstOfSignalsIsDeliveredOnceOnALaterTurnWithWhatChanged)
{
    Part first;
    Part second;
    QList<ChangeCoalescer::Parts> deliveries;
    ChangeCoalescer coalescer([&](ChangeCoalescer::Parts changed) { deliveries.append(changed); });
    // Each followed signal is given a bit of its own, by which the delivery tells what changed.
    coalescer.follow(&first, &Part::changed, 0b01);
    coalescer.follow(&second, &Part::valueChanged, 0b10);

    for (int i = 0; i < 100; ++i)
        Q_EMIT first.changed();
    Q_EMIT second.valueChanged(3);
    EXPECT_TRUE(deliveries.isEmpty()) << "nothing is delivered on the turn that changed";
    // 101 signals have come down to two bits: 0b01 | 0b10 is 0b11.
    EXPECT_EQ(coalescer.pending(), 0b11u);

    QCoreApplication::processEvents();
    ASSERT_EQ(deliveries, QList<ChangeCoalescer::Parts>{0b11});
    EXPECT_FALSE(coalescer.isPending());

    // Only the second part signals now. A delivery of 0b11 here would mean that the first one had
    // not cleared its bits.
    Q_EMIT second.valueChanged(4);
    QCoreApplication::processEvents();
    EXPECT_EQ(deliveries, (QList<ChangeCoalescer::Parts>{0b11, 0b10})) << "only what changed since the last";
}

TEST(ChangeCoalescer, DeliverNowDeliversWhatIsPendingOnceAndNothingWhenNothingIs)
{
    int deliveries = 0;
    ChangeCoalescer coalescer([&](ChangeCoalescer::Parts) { ++deliveries; });
    // With nothing marked the callback is not called at all, rather than called with no bits set.
    coalescer.deliverNow();
    EXPECT_EQ(deliveries, 0);

    coalescer.mark(0b100);
    coalescer.deliverNow();
    EXPECT_EQ(deliveries, 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(deliveries, 1) << "the scheduled delivery was taken by deliverNow";

    coalescer.mark(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(deliveries, 1) << "marking nothing schedules nothing";
}

TEST(ChangeCoalescer, AChangeMarkedDuringADeliveryIsDeliveredOnTheNextTurn)
{
    QList<ChangeCoalescer::Parts> deliveries;
    // The callback reaches the coalescer through this pointer, which is set before the first mark.
    ChangeCoalescer *self = nullptr;
    ChangeCoalescer coalescer([&](ChangeCoalescer::Parts changed) {
        deliveries.append(changed);
        if (deliveries.size() == 1)
            self->mark(0b10);
    });
    self = &coalescer;
    coalescer.mark(0b01);
    QCoreApplication::processEvents();
    // The callback marks 0b10 while 0b01 is being delivered. That change has to come as a delivery
    // of its own, neither lost nor joined to the running one.
    QCoreApplication::processEvents();
    EXPECT_EQ(deliveries, (QList<ChangeCoalescer::Parts>{0b01, 0b10}));
}

TEST(ChangeCoalescer, WhileThrottledDeliveriesAreAtLeastTheIntervalApartAndAtOnceOtherwise)
{
    bool throttled = true;
    QList<qint64> deliveredAt;
    QElapsedTimer clock;
    clock.start();
    ChangeCoalescer coalescer([&](ChangeCoalescer::Parts) { deliveredAt.append(clock.elapsed()); });
    coalescer.setThrottle(150, [&] { return throttled; });

    coalescer.mark();
    QCoreApplication::processEvents();
    ASSERT_EQ(deliveredAt.size(), 1) << "the first delivery is never held back";

    coalescer.mark();
    QCoreApplication::processEvents();
    // A machine too busy to reach this turn within the interval may deliver
    // on it: what is held back is a delivery sooner than the interval.
    EXPECT_TRUE(deliveredAt.size() == 1 || deliveredAt[1] - deliveredAt[0] >= 140) << "held back while throttled";
    // Runs the event loop until the second delivery comes, and returns at once if it already has;
    // five seconds is only the limit for giving up.
    ASSERT_TRUE(QTest::qWaitFor([&] { return deliveredAt.size() == 2; }, 5000));
    // 140 rather than 150 leaves 10 ms for a timer that fires a little early and for times cut to
    // whole milliseconds.
    EXPECT_GE(deliveredAt[1] - deliveredAt[0], 140);

    throttled = false;
    coalescer.mark();
    QCoreApplication::processEvents();
    EXPECT_EQ(deliveredAt.size(), 3) << "not throttled: the next turn";
}

// A scan that ends while a throttled delivery waits: the state it ended in
// is delivered on the next turn, not a whole interval later.
TEST(ChangeCoalescer, ADeliveryHeldBackByTheThrottleGoesOnTheNextTurnOnceTheThrottleEnds)
{
    bool throttled = true;
    int deliveries = 0;
    ChangeCoalescer coalescer([&](ChangeCoalescer::Parts) { ++deliveries; });
    // A minute is far longer than the test runs, so the second delivery cannot come from the
    // interval running out.
    coalescer.setThrottle(60'000, [&] { return throttled; });
    coalescer.mark();
    QCoreApplication::processEvents();
    ASSERT_EQ(deliveries, 1);
    coalescer.mark();
    QCoreApplication::processEvents();
    ASSERT_EQ(deliveries, 1) << "held back for the interval";

    throttled = false;
    // The throttle is a plain function and signals nothing when its answer changes, so the test
    // marks again to give the coalescer a reason to ask.
    coalescer.mark();
    QCoreApplication::processEvents();
    EXPECT_EQ(deliveries, 2);
    EXPECT_FALSE(coalescer.isPending());
}

// Two presenters over one part, marked in either order within a turn: both
// are delivered on the next turn and both read the part as it ended the turn,
// so a screen never depends on which presenter went first.
TEST(ChangeCoalescer, CoalescersMarkedInOneTurnEachReadThePartAsItEndedTheTurnWhicheverGoesFirst)
{
    for (const bool secondMarkedFirst : {false, true}) {
        SCOPED_TRACE(secondMarkedFirst ? "second marked first" : "first marked first");
        Part part;
        int value = 0;
        QList<QPair<char, int>> seen;
        ChangeCoalescer first([&](ChangeCoalescer::Parts) { seen.append({'a', value}); });
        ChangeCoalescer second([&](ChangeCoalescer::Parts) { seen.append({'b', value}); });
        // Qt calls direct connections in the order they were made, so connecting `second` before
        // `first` is what gets it marked first.
        if (secondMarkedFirst)
            second.follow(&part, &Part::valueChanged);
        first.follow(&part, &Part::valueChanged);
        if (!secondMarkedFirst)
            second.follow(&part, &Part::valueChanged);

        for (const int next : {1, 2, 3}) {
            // The value is set before the signal, and the callbacks read it only when delivered,
            // so 1 and 2 are overwritten before anyone looks.
            value = next;
            Q_EMIT part.valueChanged(value);
        }
        EXPECT_TRUE(seen.isEmpty());
        QCoreApplication::processEvents();

        // Which of the two went first is left open: the names must differ, and both must have read
        // 3.
        ASSERT_EQ(seen.size(), 2);
        EXPECT_NE(seen[0].first, seen[1].first) << "each delivered once";
        EXPECT_EQ(seen[0].second, 3);
        EXPECT_EQ(seen[1].second, 3);
    }
}

#include "changecoalescer_test.moc"
