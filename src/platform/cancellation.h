#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace tarnel {

// A cooperative stop signal shared by everyone working on one scan. Copies
// share the flag: the owner keeps one to cancel, the workers test theirs at
// the points where stopping is safe. Cancelling never waits for a worker, so
// it can be called from the GUI thread while a worker holds locks.
class CancellationToken final {
    struct State;

public:
    CancellationToken() : m_state(std::make_shared<State>()) {}

    // Release/acquire: whatever the canceller wrote before cancel() is seen
    // by a worker that sees the flag.
    bool isCancelled() const { return m_state->flag.load(std::memory_order_acquire); }

    // Sets the flag, then runs every wake-up registered with onCancel, once.
    void cancel() const
    {
        const std::lock_guard lock(m_state->mutex);
        if (m_state->flag.exchange(true, std::memory_order_acq_rel))
            return;
        for (const auto &[id, wake] : m_state->wakes)
            wake();
    }

    // A token no one can cancel, for callers that never stop early.
    static CancellationToken never() { return CancellationToken(); }

    // Keeps a wake-up registered until it is destroyed; destroying it waits
    // for a wake-up that is running.
    class Subscription final {
    public:
        Subscription() = default;
        Subscription(Subscription &&other) noexcept
            : m_state(std::move(other.m_state))
            , m_id(std::exchange(other.m_id, 0))
        {
        }
        Subscription &operator=(Subscription &&other) noexcept
        {
            if (this != &other) {
                reset();
                m_state = std::move(other.m_state);
                m_id = std::exchange(other.m_id, 0);
            }
            return *this;
        }
        Subscription(const Subscription &) = delete;
        Subscription &operator=(const Subscription &) = delete;
        ~Subscription() { reset(); }

        void reset()
        {
            if (!m_state)
                return;
            const std::lock_guard lock(m_state->mutex);
            std::erase_if(m_state->wakes, [this](const auto &entry) { return entry.first == m_id; });
            m_state.reset();
        }

    private:
        friend class CancellationToken;
        Subscription(std::shared_ptr<State> state, std::uint64_t id) : m_state(std::move(state)), m_id(id) {}
        std::shared_ptr<State> m_state;
        std::uint64_t m_id = 0;
    };

    // For a thread that sleeps until something happens or the token is
    // cancelled: `wake` runs on the cancelling thread, so it must be quick
    // and must neither cancel nor subscribe. A token already cancelled runs
    // it at once. The sleeper still tests isCancelled() under its own lock
    // before it sleeps; `wake` only has to take that lock and notify.
    [[nodiscard]] Subscription onCancel(std::function<void()> wake) const
    {
        {
            const std::lock_guard lock(m_state->mutex);
            if (!m_state->flag.load(std::memory_order_acquire)) {
                const std::uint64_t id = ++m_state->lastId;
                m_state->wakes.emplace_back(id, std::move(wake));
                return Subscription(m_state, id);
            }
        }
        wake();
        return Subscription();
    }

private:
    struct State {
        std::atomic_bool flag{false};
        std::mutex mutex; // guards the wake-ups; the flag is read without it
        std::uint64_t lastId = 0;
        std::vector<std::pair<std::uint64_t, std::function<void()>>> wakes;
    };
    std::shared_ptr<State> m_state;
};

} // namespace tarnel
