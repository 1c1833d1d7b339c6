#pragma once

#include "platform/trash/trash.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>

#include <atomic>
#include <chrono>
#include <memory>
#include <semaphore>

namespace tarnel::testing {

// A Trash whose first move waits until the test lets it go, so that a clean
// is genuinely under way, its first item on its way and the rest still to
// come, while the test acts on the application. Every move then goes to the
// system Trash of the fake home, one item at a time.
class HeldTrash {
public:
    // The operation a store is given; it holds the shared state, so it may
    // outlive this object.
    platform::TrashOperation operation() const
    {
        return [state = m_state](const platform::TrashRequest &request) -> platform::TrashResult {
            if (state->moves.fetch_add(1) == 0) {
                state->firstStarted.release();
                // Bounded: a test that fails before it lets go must not hang
                // the worker, and with it the store's destruction.
                (void)state->mayGoOn.try_acquire_for(std::chrono::seconds(30));
            }
            return platform::systemTrashOperation()(request);
        };
    }

    // Runs the event loop until the first move has begun; false when it did
    // not begin in time.
    [[nodiscard]] bool waitUntilMoving(std::chrono::milliseconds timeout = std::chrono::seconds(20)) const
    {
        const QDeadlineTimer deadline(timeout);
        while (!m_state->firstStarted.try_acquire()) {
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return true;
    }

    // The first move goes on, and every one after it runs straight through.
    void release() const { m_state->mayGoOn.release(); }

    // How many moves were asked of the Trash so far.
    int moves() const { return m_state->moves.load(); }

private:
    struct State {
        std::binary_semaphore firstStarted{0};
        std::binary_semaphore mayGoOn{0};
        std::atomic<int> moves{0};
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace tarnel::testing
