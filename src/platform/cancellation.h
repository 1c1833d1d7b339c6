#pragma once

#include <atomic>
#include <memory>

namespace tarnel {

// A cooperative stop signal shared by everyone working on one scan. Copies
// share the flag: the owner keeps one to cancel, the workers test theirs at
// the points where stopping is safe. Cancelling never blocks, so it can be
// called from the GUI thread while a worker holds locks.
class CancellationToken final {
public:
    CancellationToken() : m_flag(std::make_shared<std::atomic_bool>(false)) {}

    // Release/acquire: whatever the canceller wrote before cancel() is seen
    // by a worker that sees the flag.
    bool isCancelled() const { return m_flag->load(std::memory_order_acquire); }
    void cancel() const { m_flag->store(true, std::memory_order_release); }

    // A token no one can cancel, for callers that never stop early.
    static CancellationToken never() { return CancellationToken(); }

private:
    std::shared_ptr<std::atomic_bool> m_flag;
};

} // namespace tarnel
