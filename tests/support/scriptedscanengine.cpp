/*
 * Gives tests scans whose updates and outcome they release by hand. The starter creates a
 * ScriptedScan per start and returns its future. Updates pass from send() through the receiver's
 * event queue to deliver(), and finish() queues the outcome into the promise, so the event loop
 * must run before either arrives. A timer polls the token and ends a cancelled scan unless the
 * engine holds those.
 */
#include "scriptedscanengine.h"

namespace tarnel::testing {

ScriptedScan::ScriptedScan(const ScanCoordinator &coordinator, QStringList roots, QList<ScanIssue> issues,
                           QObject *context, ScanCoordinator::UpdateCallback onUpdate, CancellationToken cancellation,
                           bool holdWhenCancelled)
    : m_coordinator(coordinator)
    , m_roots(std::move(roots))
    , m_issues(std::move(issues))
    , m_context(context)
    , m_onUpdate(std::move(onUpdate))
    , m_cancellation(std::move(cancellation))
{
    m_promise.start();
    if (!holdWhenCancelled) {
        m_cancellationPoll.setInterval(5);
        connect(&m_cancellationPoll, &QTimer::timeout, this, &ScriptedScan::watchCancellation);
        m_cancellationPoll.start();
    }
}

ScriptedScan &ScriptedScan::sendProgress(const ScanProgress &progress)
{
    send(ScanUpdate{progress});
    return *this;
}

ScriptedScan &ScriptedScan::sendInterimResult(const ScanResult &result)
{
    // Stored before send(), which may drop the update, so a cancelled scan can end with an interim
    // result the receiver never got.
    m_latestInterim = result;
    send(ScanUpdate{result});
    return *this;
}

void ScriptedScan::send(const ScanUpdate &update)
{
    if (m_finished || m_cancellation.isCancelled() || !m_context)
        return;
    // The scan may be destroyed while the update is queued, hence the QPointer. With `m_context`
    // as the target, Qt drops the event if the receiver goes first.
    QMetaObject::invokeMethod(
        m_context,
        [self = QPointer<ScriptedScan>(this), update] {
            if (self)
                self->deliver(update);
        },
        Qt::QueuedConnection);
}

void ScriptedScan::deliver(const ScanUpdate &update)
{
    // Checked again because the token can be cancelled after queueing: if two updates wait and the
    // first one's callback cancels, the second is dropped and the count stays at 1.
    if (m_cancellation.isCancelled() || !m_context)
        return;
    ++m_delivered;
    if (m_onUpdate)
        m_onUpdate(update);
}

void ScriptedScan::finish(const ScanOutcome &outcome)
{
    if (m_finished)
        return;
    // Set at once, while the outcome is still queued, so later sends and finishes are ignored and
    // the first outcome stands.
    m_finished = true;
    m_cancellationPoll.stop();
    // One thread's posted events run in order, so the outcome never
    // overtakes the updates sent before it to a receiver on this thread.
    QMetaObject::invokeMethod(
        this,
        [this, outcome] {
            m_promise.addResult(outcome);
            m_promise.finish();
        },
        Qt::QueuedConnection);
}

void ScriptedScan::finish(const ScanResult &result)
{
    // The cancelled state is read now; a cancellation after this call does not alter the outcome.
    finish(ScanOutcome{result, m_issues, m_cancellation.isCancelled()});
}

void ScriptedScan::watchCancellation()
{
    if (m_cancellation.isCancelled())
        finish(ScanOutcome{m_latestInterim.value_or(ScanResult::empty()), m_issues, true});
}

ScanStarter immediateScanStarter(std::function<ScanResult()> result)
{
    // `result` is called anew at each start, and the future is already finished when the caller
    // receives it.
    return [result = std::move(result)](const ScanCoordinator &, const QStringList &, const QList<ScanIssue> &issues,
                                        QObject *, ScanCoordinator::UpdateCallback, CancellationToken) {
        QPromise<ScanOutcome> promise;
        promise.start();
        promise.addResult(ScanOutcome{result(), issues, false});
        promise.finish();
        return promise.future();
    };
}

ScanStarter ScriptedScanEngine::starter()
{
    // The starter captures the engine by pointer, so the engine must outlive it. The hold setting
    // is read at each start and does not affect scans already running.
    return [this](const ScanCoordinator &coordinator, const QStringList &roots, const QList<ScanIssue> &issues,
                  QObject *context, ScanCoordinator::UpdateCallback onUpdate, CancellationToken cancellation) {
        // Each scan has its own allocation, so references from scan() or latest() stay valid when
        // the vector grows.
        m_scans.push_back(std::make_unique<ScriptedScan>(coordinator, roots, issues, context, std::move(onUpdate),
                                                         std::move(cancellation), m_holdWhenCancelled));
        return m_scans.back()->future();
    };
}

} // namespace tarnel::testing
