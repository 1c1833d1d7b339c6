#pragma once

#include "scan/scanstarter.h"

#include <QObject>
#include <QPointer>
#include <QPromise>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tarnel::testing {

// A starter whose scans end at once, not cancelled, each with what `result`
// returns when it starts and the issues it was started with: for tests that
// need a completed scan and not its course.
ScanStarter immediateScanStarter(std::function<ScanResult()> result);

// One scan the scripted engine was asked to start. Nothing happens until the
// test says so: each send queues one update for the receiver, on the
// receiver's thread and in order, as the real engine does; the outcome is
// held until finish() releases it, and comes after every update sent before.
//
// The scan honours its cancellation token as the real one does: once it is
// cancelled nothing more is delivered (not even what was queued) and, unless
// the engine is told to hold cancelled scans, it soon ends with
// wasCancelled and the latest interim result it sent.
class ScriptedScan final : public QObject {
public:
    ScriptedScan(const ScanCoordinator &coordinator, QStringList roots, QList<ScanIssue> issues, QObject *context,
                 ScanCoordinator::UpdateCallback onUpdate, CancellationToken cancellation, bool holdWhenCancelled);

    // What the scan was started with.
    const ScanCoordinator &coordinator() const { return m_coordinator; }
    const QStringList &roots() const { return m_roots; }
    const QList<ScanIssue> &issues() const { return m_issues; }
    const CancellationToken &cancellation() const { return m_cancellation; }

    bool isCancelled() const { return m_cancellation.isCancelled(); }
    // True once finish() was called (the outcome may still be on its way).
    bool isFinished() const { return m_finished; }
    // How many updates reached the callback.
    int deliveredCount() const { return m_delivered; }

    ScriptedScan &sendProgress(const ScanProgress &progress);
    ScriptedScan &sendInterimResult(const ScanResult &result);
    // Releases the outcome; nothing is sent after it.
    void finish(const ScanOutcome &outcome);
    // Ends with the given result, the issues the scan was started with and
    // wasCancelled set when the token was cancelled.
    void finish(const ScanResult &result);

    QFuture<ScanOutcome> future() { return m_promise.future(); }

private:
    void send(const ScanUpdate &update);
    void deliver(const ScanUpdate &update);
    void watchCancellation();

    const ScanCoordinator m_coordinator;
    const QStringList m_roots;
    const QList<ScanIssue> m_issues;
    QPointer<QObject> m_context;
    const ScanCoordinator::UpdateCallback m_onUpdate;
    const CancellationToken m_cancellation;
    QPromise<ScanOutcome> m_promise;
    QTimer m_cancellationPoll;
    std::optional<ScanResult> m_latestInterim;
    bool m_finished = false;
    int m_delivered = 0;
};

// A stand-in for the scan engine: hand starter() to the code under test,
// then drive each scan it starts through scans() or latest().
class ScriptedScanEngine final {
public:
    ScanStarter starter();

    // Cancelled scans wait for finish() instead of ending by themselves, so
    // that a test can look at the "cancelling" state.
    void setHoldsCancelledScans(bool hold) { m_holdWhenCancelled = hold; }

    int startCount() const { return static_cast<int>(m_scans.size()); }
    ScriptedScan &scan(int index) { return *m_scans.at(static_cast<size_t>(index)); }
    ScriptedScan &latest() { return *m_scans.back(); }

private:
    // Unfinished scans end cancelled when the engine goes.
    std::vector<std::unique_ptr<ScriptedScan>> m_scans;
    bool m_holdWhenCancelled = false;
};

} // namespace tarnel::testing
