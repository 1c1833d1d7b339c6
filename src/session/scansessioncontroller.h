#pragma once

#include "model/scanresult.h"
#include "scan/scancoordinator.h"
#include "scan/scanissue.h"
#include "scan/scanstarter.h"
#include "session/scanconfiguration.h"
#include "session/scangrowth.h"
#include "session/sessiontexts.h"

#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace tarnel {

class ScanSnapshotStore;
class ScanHistoryStore;
struct ScanSnapshot;

namespace testing {
struct SessionStateForTests;
}

// Why artefacts leave the result on screen.
enum class ResultRemoval {
    cleaned, // moved to the Trash: the result is saved again as the snapshot
    ignored, // an ignore rule matches them: the snapshot stays as the scan left it
};

// The proof that the result on screen comes from a completed live scan and
// that nothing has invalidated it since. Holders only test for its presence.
struct ScanWriteAuthorization {
    QUuid sessionID;
    bool operator==(const ScanWriteAuthorization &) const = default;
};

// Owns the scan result every screen shows, as its only writer, and decides
// whether it may be acted upon. Runs one scan at a time, takes updates only
// from the scan it started last, saves the result as the snapshot the next
// launch restores and records completed scans in the scan history. Lives on
// the GUI thread; every property signals only on a real change, except
// `result`, which signals on every assignment (a scan result has no cheap
// equality).
//
// Every operation that awaits a store checks afterwards that no newer scan,
// reset or restore has taken over (the session generation), and works only
// with what it captured before the await.
class ScanSessionController final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ScanSessionController)

public:
    // The configuration a snapshot records.
    struct SnapshotConfiguration {
        QStringList rootPaths;
        QString fingerprint;
        bool operator==(const SnapshotConfiguration &) const = default;
    };

    // `configuration` gives the active fingerprint and the roots of a session
    // built with a result on screen. A session never holds an authorisation
    // before a live scan completes, whatever the initial result (the sample
    // dataset must never be cleanable).
    ScanSessionController(ScanResult initialResult, std::shared_ptr<ScanSnapshotStore> snapshotStore,
                          std::shared_ptr<ScanHistoryStore> historyStore, bool persistsSnapshots,
                          std::optional<ScanConfigurationSnapshot> configuration = std::nullopt,
                          QObject *parent = nullptr);
    // Cancels a running scan: nothing could receive its outcome.
    ~ScanSessionController() override;

    // Where scans of the real engine look (home, tools, size-engine options).
    void setScanEnvironment(ScanEnvironment environment) { m_environment = std::move(environment); }
    // Runs each scan's plan; tests hand in a scripted engine.
    void setScanStarter(ScanStarter starter) { m_starter = std::move(starter); }
    void setClock(Clock clock) { m_clock = std::move(clock); }

    const ScanResult &result() const { return m_result; }
    // The result holds the items of the one before it, in the same order,
    // and perhaps more after them, with only measurements (sizes and
    // statuses) changed: a later state of the same scan.
    bool resultMeasuresFurther() const { return m_resultMeasuresFurther; }
    bool hasScanned() const { return m_hasScanned; }
    bool isScanning() const { return m_isScanning; }
    const std::optional<ScanProgress> &progress() const { return m_progress; }
    const QList<ScanIssue> &issues() const { return m_issues; }
    const QStringList &roots() const { return m_roots; } // folder paths
    const std::optional<QDateTime> &lastScanDate() const { return m_lastScanDate; }
    const std::optional<QString> &freshnessMessage() const { return m_freshnessMessage; }
    const std::optional<QString> &snapshotErrorMessage() const { return m_snapshotErrorMessage; }
    const std::optional<QString> &growthHistoryErrorMessage() const { return m_growthHistoryErrorMessage; }
    const ScanGrowthState &growthState() const { return m_growthState; }
    const std::optional<ScanWriteAuthorization> &authorization() const { return m_authorization; }
    const std::shared_ptr<ScanSnapshotStore> &snapshotStore() const { return m_snapshotStore; }
    const std::shared_ptr<ScanHistoryStore> &historyStore() const { return m_historyStore; }
    bool persistsSnapshots() const { return m_persistsSnapshots; }
    const std::optional<QString> &activeFingerprint() const { return m_activeFingerprint; }
    const std::optional<QUuid> &currentHistoryRecordID() const { return m_currentHistoryRecordID; }
    bool hasSuccessfulSnapshot() const { return m_hasSuccessfulSnapshot; }
    const std::optional<QUuid> &activeScanID() const { return m_activeScanID; }

    bool hasWriteAuthorization() const { return m_authorization.has_value(); }

    // A scan was asked for but none of its roots could be read: `issues` say
    // why, shown as that scan's outcome (with no issue, there was nothing to
    // scan and nothing counts as scanned). The result stays as it is.
    void finishWithoutScan(const QList<ScanIssue> &issues);
    // Finishes after the outcome was applied and, when it was, persisted; at
    // once when the configuration has no roots. A superseded scan finishes
    // once its task has returned, with nothing applied.
    QFuture<void> startScan(const ScanConfigurationSnapshot &configuration, const QList<ScanIssue> &issues);
    // Keeps the partial result; the partial snapshot is written behind any
    // store operation already queued. Nothing when no scan runs.
    void cancelScan();
    // Replaces the session's state with `result` (the sample data, or the
    // empty result), stopping any running scan.
    void resetSession(const ScanResult &result);
    // Withdraws the authorisation with `message` (shown only when there is a
    // result to speak of) and emits invalidated.
    void invalidate(const QString &message);
    // The scan configuration changed: a result of another configuration may
    // no longer be acted upon.
    void configurationDidChange(const ScanConfigurationSnapshot &configuration);

    // Shows the saved scan of the last run, never with an authorisation, and
    // its growth. Reads nothing unless the session is empty and idle.
    QFuture<void> restoreSavedScan(const ScanConfigurationSnapshot &configuration);
    // Takes the artefacts out of the result on screen, whatever the reason:
    // what remains is no longer the scan the growth comparison and the scan
    // history record speak of, so both go. A clean also saves the result
    // again (and withdraws the authorisation when that fails, or when the
    // result had none); an ignore rule leaves the snapshot alone. Finishes at
    // once for no IDs, or once the save has ended.
    QFuture<void> removeFromResult(const QSet<QUuid> &ids, ResultRemoval reason);

Q_SIGNALS:
    // Emitted by invalidate() and cancelScan() before they return; the owner
    // empties the selection and drops a pending clean in a direct connection.
    void invalidated();
    // Emitted by removeFromResult() before it returns, after resultChanged,
    // with the IDs it was given: whatever keeps artefacts of the result by ID
    // (the selection) lets these go.
    void itemsRemoved(const QList<QUuid> &ids);
    void resultChanged(const tarnel::ScanResult &result);
    void hasScannedChanged(bool value);
    void isScanningChanged(bool value);
    void progressChanged(const std::optional<tarnel::ScanProgress> &progress);
    void issuesChanged(const QList<tarnel::ScanIssue> &issues);
    void rootsChanged(const QStringList &roots);
    void lastScanDateChanged(const std::optional<QDateTime> &date);
    void freshnessMessageChanged(const std::optional<QString> &message);
    void snapshotErrorMessageChanged(const std::optional<QString> &message);
    void growthHistoryErrorMessageChanged(const std::optional<QString> &message);
    void growthStateChanged(const tarnel::ScanGrowthState &state);
    void authorizationChanged(const std::optional<tarnel::ScanWriteAuthorization> &authorization);
    void activeFingerprintChanged(const std::optional<QString> &fingerprint);
    void currentHistoryRecordIDChanged(const std::optional<QUuid> &id);
    void hasSuccessfulSnapshotChanged(bool value);
    void activeScanIDChanged(const std::optional<QUuid> &id);
    // After each of the property signals above, once per change: for a
    // screen that shows the session as a whole and redraws on any change.
    void changed();

private:
    // Puts a session straight into a state a screen's test shows.
    friend struct testing::SessionStateForTests;
    struct RunningScan;

    void setIssues(const QList<ScanIssue> &issues);
    void setHasScanned(bool value);
    void setResult(const ScanResult &result, bool measuresFurther = false);
    void setGrowthState(const ScanGrowthState &state);
    void setCurrentHistoryRecordID(const std::optional<QUuid> &id);

    template <typename T, typename Signal>
    void assign(T &field, const T &value, Signal signal);

    // Each asynchronous step calls `done` once it has finished, also when it
    // dropped its work; a step whose object is gone never calls it, which
    // cancels the caller's future.
    using Done = std::function<void()>;

    void handleScanUpdate(const QUuid &scanID, const ScanUpdate &update);
    void finishScan(const ScanOutcome &outcome, const QUuid &scanID, const ScanConfigurationSnapshot &configuration,
                    Done done);
    void persistCompletedScan(const ScanConfigurationSnapshot &configuration, Done done);
    void persistPartialScan(const SnapshotConfiguration &configuration, Done done);
    // Shows a snapshot save's failure (`failure` and the reason) or clears the
    // last one; a complete snapshot saved is the one a restore finds. False on
    // failure.
    bool noteSnapshotSave(const Result<void> &saved, bool complete, SnapshotSave which);
    void restoreGrowthState(const QUuid &historyRecordID, Done done);
    void applyRestoredSnapshot(const ScanSnapshot &snapshot, Done done);
    ScanSnapshot makeSnapshot(bool complete, const SnapshotConfiguration &configuration) const;
    SnapshotConfiguration currentSnapshotConfiguration() const;
    void stopRunningScan();
    bool isEmptyAndIdle() const;
    QDateTime now() const;

    ScanResult m_result;
    bool m_resultMeasuresFurther = false;
    bool m_hasScanned = false;
    bool m_isScanning = false;
    std::optional<ScanProgress> m_progress;
    QList<ScanIssue> m_issues;
    QStringList m_roots;
    std::optional<QDateTime> m_lastScanDate;
    std::optional<QString> m_freshnessMessage;
    std::optional<QString> m_snapshotErrorMessage;
    std::optional<QString> m_growthHistoryErrorMessage;
    ScanGrowthState m_growthState;
    std::optional<ScanWriteAuthorization> m_authorization;
    const std::shared_ptr<ScanSnapshotStore> m_snapshotStore;
    const std::shared_ptr<ScanHistoryStore> m_historyStore;
    const bool m_persistsSnapshots;
    std::optional<QString> m_activeFingerprint;
    std::optional<QUuid> m_currentHistoryRecordID;
    bool m_hasSuccessfulSnapshot = false;
    std::optional<QUuid> m_activeScanID;

    std::unique_ptr<RunningScan> m_scanTask;
    // The fingerprint of the configuration the owner last told us about, so
    // that a scan completing after a change grants nothing.
    std::optional<QString> m_latestFingerprint;
    // Bumped by a start, a reset and an applied restore: a step that resumes
    // after an await with another generation leaves the state alone.
    quint64 m_generation = 0;
    ScanEnvironment m_environment;
    ScanStarter m_starter = defaultScanStarter();
    // Scans run here unless the environment names other threads; the
    // destructor cancels the scan, then waits for it.
    std::unique_ptr<QThreadPool> m_scanThreads = makeScanThreadPool();
    Clock m_clock = systemClock();
};

} // namespace tarnel
