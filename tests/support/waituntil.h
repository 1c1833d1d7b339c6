#pragma once

#include <chrono>
#include <thread>

namespace tarnel::testing {

// Waits, on any thread and without an event loop, until `condition` holds or
// `timeout` has passed; returns whether it held. For states that send no
// signal a test could wait on: a file another process writes, a flag another
// thread sets. The time-out only guards against a wait that never ends.
template <typename Condition>
[[nodiscard]] bool waitUntil(Condition condition, std::chrono::milliseconds timeout = std::chrono::seconds(30))
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace tarnel::testing
