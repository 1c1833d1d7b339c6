#pragma once

#include "platform/cancellation.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>

namespace tarnel {

// A first-in-first-out queue between threads that ends in one of two ways:
// closed by the producer (what was queued still drains, then pop answers
// nothing) or cancelled through its token (pop and push answer at
// once, even with values left, and a thread asleep in either wakes as the
// token fires, not at its next look).
//
// Unbounded unless a capacity is given; then push waits for room.
template <typename T>
class BlockingQueue final {
public:
    static constexpr std::size_t unbounded = 0;

    explicit BlockingQueue(CancellationToken cancellation = CancellationToken::never(),
                           std::size_t capacity = unbounded)
        : m_capacity(capacity)
        , m_cancellation(std::move(cancellation))
    {
        // Taking the lock orders the wake-up after a sleeper's last look at
        // the flag: it is either still looking (and will see it) or asleep.
        m_cancelled = m_cancellation.onCancel([this] {
            {
                const std::lock_guard lock(m_mutex);
            }
            m_notEmpty.notify_all();
            m_notFull.notify_all();
        });
    }

    BlockingQueue(const BlockingQueue &) = delete;
    BlockingQueue &operator=(const BlockingQueue &) = delete;

    // False, and the value dropped, once the queue is closed or cancelled.
    bool push(T value)
    {
        {
            std::unique_lock lock(m_mutex);
            if (m_capacity != unbounded) {
                m_notFull.wait(
                    lock, [&] { return m_closed || m_cancellation.isCancelled() || m_values.size() < m_capacity; });
            }
            if (m_closed || m_cancellation.isCancelled())
                return false;
            m_values.push_back(std::move(value));
        }
        m_notEmpty.notify_one();
        return true;
    }

    // No more values: waiting consumers wake and drain what is left.
    // Signalled under the lock, so a consumer may destroy the queue as soon
    // as it has seen the end.
    void close()
    {
        const std::lock_guard lock(m_mutex);
        m_closed = true;
        m_notEmpty.notify_all();
        m_notFull.notify_all();
    }

    // The oldest value; waits while the queue is empty and open. Nothing once
    // it is closed and drained, or at once when the token is cancelled.
    std::optional<T> pop()
    {
        std::optional<T> value;
        {
            std::unique_lock lock(m_mutex);
            m_notEmpty.wait(lock, [&] { return !m_values.empty() || m_closed || m_cancellation.isCancelled(); });
            if (m_values.empty() || m_cancellation.isCancelled())
                return std::nullopt;
            value.emplace(std::move(m_values.front()));
            m_values.pop_front();
        }
        if (m_capacity != unbounded)
            m_notFull.notify_one();
        return value;
    }

private:
    const std::size_t m_capacity;
    const CancellationToken m_cancellation;
    std::mutex m_mutex;
    std::condition_variable m_notEmpty;
    std::condition_variable m_notFull;
    std::deque<T> m_values;
    bool m_closed = false;
    // Last, so that it is released first: no wake-up runs on a queue that is
    // being destroyed.
    CancellationToken::Subscription m_cancelled;
};

} // namespace tarnel
