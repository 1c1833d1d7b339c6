#pragma once

// Promise helpers shared by the stores and controllers that hand out
// QFutures; SerialWorker (serialworker.h) runs their work off the GUI thread.
//
// A future that has already finished comes from Qt:
// QtFuture::makeReadyFuture() for void, makeReadyFuture(value) for a value.
// Its list overload is a trap: a const QList<T> gives a QFuture<T> with one
// result per element, not a QFuture<QList<T>>, so a list result is wrapped in
// its own type first (a Result, a struct) or passed as a temporary.

#include <QFuture>
#include <QPromise>

#include <functional>
#include <memory>

namespace tarnel::platform {

// A started promise for the continuations that finish it to share. Should
// the last copy go without finish(), its future is cancelled, so nobody waits
// for a step that was dropped.
template <typename T = void>
std::shared_ptr<QPromise<T>> startedPromise()
{
    auto promise = std::make_shared<QPromise<T>>();
    promise->start();
    return promise;
}

// A future that finishes when `done` is called, and is cancelled once the
// last copy of `done` goes without being called.
struct Completion {
    QFuture<void> future;
    std::function<void()> done;
};

inline Completion makeCompletion()
{
    std::shared_ptr<QPromise<void>> promise = startedPromise();
    return {promise->future(), [promise] { promise->finish(); }};
}

} // namespace tarnel::platform
