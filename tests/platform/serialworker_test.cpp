/*
 * Checks a worker that runs queued functions one by one on a thread of its own and hands back a
 * QFuture for each. The tests cover order, destruction with work still queued, cancelling,
 * exceptions and continuations. Where timing matters, a Gate holds the first job on the worker
 * while the test thread arranges what comes behind it; both sides meet through its two atomic
 * flags.
 */
#include "platform/serialworker.h"
#include "support/futurewait.h"
#include "support/waituntil.h"

#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <numeric>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace tarnel::platform;
using tarnel::testing::waitForFuture;

namespace {

// Blocks the worker until released, so that work queues up behind it.
struct Gate {
    std::atomic_bool entered = false;
    std::atomic_bool open = false;
    // Runs on the worker. It reports its arrival before it waits, since the test thread opens the
    // gate only after seeing that.
    void pass()
    {
        entered = true;
        EXPECT_TRUE(tarnel::testing::waitUntil([this] { return open.load(); }));
    }
    void waitUntilEntered() const
    {
        EXPECT_TRUE(tarnel::testing::waitUntil([this] { return entered.load(); }));
    }
};

} // namespace

TEST(SerialWorker, RunsOneAtATimeInOrderOnItsOwnNamedThread)
{
    SerialWorker worker(QStringLiteral("tarnel-test-worker"));
    std::vector<int> order; // touched by the worker only, read after the last future
    std::atomic_int running = 0;
    std::atomic_int mostAtOnce = 0;
    QList<QFuture<QString>> futures;
    for (int i = 0; i < 20; ++i) {
        futures.append(worker.run([&, i] {
            // Each job counts itself in first, so a second one running at the same time would get
            // 2 from ++running. The sleep below makes such an overlap likelier to show.
            mostAtOnce = std::max(mostAtOnce.load(), ++running);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            order.push_back(i);
            --running;
            return QThread::currentThread()->objectName();
        }));
    }
    for (const QFuture<QString> &future : futures)
        ASSERT_TRUE(waitForFuture(future));
    EXPECT_EQ(mostAtOnce.load(), 1);
    std::vector<int> expected(20);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(order, expected);
    EXPECT_EQ(futures.first().result(), QStringLiteral("tarnel-test-worker"));
    EXPECT_NE(QThread::currentThread()->objectName(), QStringLiteral("tarnel-test-worker"));
}

TEST(SerialWorker, DestructionCancelsQueuedWorkAndWaitsForTheRunningOne)
{
    Gate gate;
    std::atomic_bool runningFinished = false;
    std::atomic_bool queuedRan = false;
    QFuture<int> running;
    QFuture<void> queued;
    {
        SerialWorker worker(QStringLiteral("tarnel-test-worker"));
        running = worker.run([&] {
            gate.pass();
            // Keeps the job busy after the gate opens, so that the destructor has something to
            // wait for.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            runningFinished = true;
            return 7;
        });
        queued = worker.run([&] { queuedRan = true; });
        // Without this wait the worker could be destroyed before the first job has started, and
        // that job would then be cancelled along with the queued one.
        gate.waitUntilEntered();
        gate.open = true;
    }
    // Nothing waits between the end of the block and this check, so only the destructor can have
    // let the job finish.
    EXPECT_TRUE(runningFinished.load());
    ASSERT_TRUE(running.isFinished());
    EXPECT_EQ(running.result(), 7);
    EXPECT_TRUE(queued.isFinished());
    EXPECT_TRUE(queued.isCanceled());
    EXPECT_FALSE(queuedRan.load());
}

TEST(SerialWorker, AFutureCancelledBeforeItsTurnSkipsItsWork)
{
    SerialWorker worker(QStringLiteral("tarnel-test-worker"));
    Gate gate;
    QFuture<void> blocker = worker.run([&] { gate.pass(); });
    std::atomic_bool skippedRan = false;
    QFuture<void> skipped = worker.run([&] { skippedRan = true; });
    QFuture<int> after = worker.run([] { return 3; });
    gate.waitUntilEntered();
    // The cancel has to come while the gate still holds the worker, or the job might already have
    // run. Jobs keep their order, so once "after" is done the skipped one has had its turn.
    skipped.cancel();
    gate.open = true;
    ASSERT_TRUE(waitForFuture(after));
    EXPECT_EQ(after.result(), 3);
    EXPECT_TRUE(skipped.isCanceled());
    EXPECT_FALSE(skippedRan.load());
}

TEST(SerialWorker, AnExceptionEndsUpInTheFutureAndTheWorkerGoesOn)
{
    SerialWorker worker(QStringLiteral("tarnel-test-worker"));
    // The return type is spelled out because a body that only throws would be deduced as void, not
    // int.
    QFuture<int> failing = worker.run([]() -> int { throw std::runtime_error("disk gone"); });
    QFuture<int> next = worker.run([] { return 5; });
    ASSERT_TRUE(waitForFuture(next));
    EXPECT_THROW(failing.waitForFinished(), std::runtime_error);
    EXPECT_EQ(next.result(), 5);
}

TEST(SerialWorker, ContinuationsOnTheGuiThreadSeeTheResult)
{
    SerialWorker worker(QStringLiteral("tarnel-test-worker"));
    QObject context;
    QThread *seenOn = nullptr;
    // The context object lives on the test's thread, so the continuation runs there and not on the
    // worker: 20 comes from the worker, and 21 is made here.
    QFuture<int> continued = worker.run([] { return 20; }).then(&context, [&seenOn](int value) {
        seenOn = QThread::currentThread();
        return value + 1;
    });
    ASSERT_TRUE(waitForFuture(continued));
    EXPECT_EQ(continued.result(), 21);
    EXPECT_EQ(seenOn, QThread::currentThread());
}
