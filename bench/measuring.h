#pragma once

// What the commands measure with and how they print it.

#include <QEventLoop>
#include <QFuture>
#include <QFutureWatcher>
#include <QList>

namespace tarnel::bench {

// Processor time of every thread of the process so far: on a busy machine a
// steadier figure of the work's own cost than the wall clock.
qint64 processorMs();
// Processor time of the calling thread so far, in nanoseconds: what the GUI
// thread itself spent, apart from workers and from waiting for a processor.
qint64 threadProcessorNs();

// The middle value (the upper one of an even count); 0 for none.
qint64 median(QList<qint64> values);

// "name=value" on standard output, one figure a line.
void printValue(const char *name, qint64 value);

// Until a screen's coalesced refresh, its lists' delayed layouts and the
// repaint of what changed have all run, as one turn of the event loop would
// in the application.
void settleEvents();

// Runs the event loop until `future` has finished, so that what it hands to
// this thread (updates, continuations) is delivered as in the application.
template <typename T>
void waitRunningEvents(const QFuture<T> &future)
{
    QFutureWatcher<T> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(future);
    if (!future.isFinished())
        loop.exec();
}

} // namespace tarnel::bench
