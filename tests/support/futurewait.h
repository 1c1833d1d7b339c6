#pragma once

#include <QEventLoop>
#include <QFuture>
#include <QFutureWatcher>
#include <QTimer>

#include <chrono>

namespace tarnel::testing {

// Waits until the future finishes (with a result, cancelled or failed) while
// this thread's event loop runs, so that continuations attached with
// `.then(context, ...)` and queued updates are handed on meanwhile. Returns
// false when the time-out passed first. Never block the GUI thread on a
// future in a test that checks what the GUI side does: use this instead.
template <typename T>
[[nodiscard]] bool waitForFuture(const QFuture<T> &future, std::chrono::milliseconds timeout = std::chrono::seconds(10))
{
    if (future.isFinished())
        return true;
    QEventLoop loop;
    QFutureWatcher<T> watcher;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    // A future that finished in between is reported by the watcher at once.
    watcher.setFuture(future);
    timer.start(timeout);
    loop.exec();
    return future.isFinished();
}

} // namespace tarnel::testing
