#include "platform/blockingqueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <vector>

using tarnel::BlockingQueue;
using tarnel::CancellationToken;

namespace {

// Guards a test against a wait that never ends; the limit is far above any
// real wait, so it measures nothing.
template <typename T>
bool finishes(std::future<T> &future)
{
    return future.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
}

// Lets a thread that was just started reach its wait. Not needed for the
// outcome (a late sleeper sees the state it would have been woken for), only
// to make the wake-up the thing under test.
void letItFallAsleep()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

} // namespace

TEST(BlockingQueue, KeepsTheOrderOfValuesBetweenThreads)
{
    for (const std::size_t capacity : {BlockingQueue<int>::unbounded, std::size_t(1), std::size_t(7)}) {
        SCOPED_TRACE(capacity);
        BlockingQueue<int> queue(CancellationToken::never(), capacity);
        constexpr int count = 20000;
        std::thread producer([&] {
            for (int i = 0; i < count; ++i)
                ASSERT_TRUE(queue.push(i));
            queue.close();
        });
        int expected = 0;
        while (const std::optional<int> value = queue.pop()) {
            ASSERT_EQ(*value, expected);
            ++expected;
        }
        producer.join();
        EXPECT_EQ(expected, count);
    }
}

TEST(BlockingQueue, ClosingDrainsWhatWasQueuedThenEnds)
{
    BlockingQueue<std::unique_ptr<int>> queue;
    ASSERT_TRUE(queue.push(std::make_unique<int>(1)));
    ASSERT_TRUE(queue.push(std::make_unique<int>(2)));
    queue.close();
    EXPECT_FALSE(queue.push(std::make_unique<int>(3)));
    std::optional<std::unique_ptr<int>> first = queue.pop();
    std::optional<std::unique_ptr<int>> second = queue.pop();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(**first, 1);
    EXPECT_EQ(**second, 2);
    EXPECT_FALSE(queue.pop());

    // A consumer asleep on an empty queue wakes when it is closed.
    BlockingQueue<int> empty;
    std::future<std::optional<int>> waiting = std::async(std::launch::async, [&] { return empty.pop(); });
    letItFallAsleep();
    empty.close();
    ASSERT_TRUE(finishes(waiting));
    EXPECT_FALSE(waiting.get());
}

TEST(BlockingQueue, CancellingWakesABlockedPopAndABlockedPushAndEndsBoth)
{
    CancellationToken token;
    BlockingQueue<int> empty(token);
    BlockingQueue<int> full(token, 1);
    ASSERT_TRUE(full.push(1));

    std::future<std::optional<int>> popping = std::async(std::launch::async, [&] { return empty.pop(); });
    std::future<bool> pushing = std::async(std::launch::async, [&] { return full.push(2); });
    letItFallAsleep();
    token.cancel();

    ASSERT_TRUE(finishes(popping));
    ASSERT_TRUE(finishes(pushing));
    EXPECT_FALSE(popping.get());
    EXPECT_FALSE(pushing.get());
    // What was queued is dropped: whoever cancelled wants nothing more.
    EXPECT_FALSE(full.pop());
    EXPECT_FALSE(empty.push(3));

    // A queue made with a token already cancelled never waits either.
    BlockingQueue<int> late(token, 1);
    EXPECT_FALSE(late.push(1));
    EXPECT_FALSE(late.pop());
}

// Many producers and consumers on one queue: every value arrives exactly
// once, and values of one producer reach each consumer in the order pushed.
TEST(BlockingQueue, LosesAndRepeatsNothingUnderManyProducersAndConsumers)
{
    constexpr int producers = 4;
    constexpr int consumers = 4;
    constexpr int perProducer = 5000;
    for (const std::size_t capacity : {BlockingQueue<int>::unbounded, std::size_t(1), std::size_t(16)}) {
        SCOPED_TRACE(capacity);
        BlockingQueue<int> queue(CancellationToken::never(), capacity);
        std::vector<std::vector<int>> received(consumers);
        std::vector<std::thread> threads;
        for (int c = 0; c < consumers; ++c) {
            threads.emplace_back([&, c] {
                while (const std::optional<int> value = queue.pop())
                    received[static_cast<size_t>(c)].push_back(*value);
            });
        }
        std::vector<std::thread> pushers;
        for (int p = 0; p < producers; ++p) {
            pushers.emplace_back([&, p] {
                for (int i = 0; i < perProducer; ++i)
                    queue.push(p * perProducer + i);
            });
        }
        for (std::thread &thread : pushers)
            thread.join();
        queue.close();
        for (std::thread &thread : threads)
            thread.join();

        std::vector<int> seen(producers * perProducer, 0);
        for (const std::vector<int> &values : received) {
            std::vector<int> lastOf(producers, -1);
            for (const int value : values) {
                ++seen[static_cast<size_t>(value)];
                int &last = lastOf[static_cast<size_t>(value / perProducer)];
                EXPECT_GT(value, last);
                last = value;
            }
        }
        EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), producers * perProducer);
    }
}
