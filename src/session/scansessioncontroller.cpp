/*
 * Runs one scan session for the interface: it starts a scan, takes in its updates and outcome,
 * publishes the session's state through signals, and has the stores save or restore it. Session
 * state has no lock, so the stores' and the scan's continuations use this object as context and
 * run on its thread. Two guards sort out late answers: the scan ID for updates and outcomes of a
 * scan, and m_generation for answers of the stores. A completed scan goes to the history first and
 * then into the snapshot, which carries the ID of its history record. A restore goes the other
 * way, from the snapshot to the growth match of that record.
 */
#include "session/scansessioncontroller.h"

#include "base/paths.h"
#include "base/uuidtext.h"
#include "platform/futures.h"
#include "scan/scantexts.h"
#include "session/scanhistorystore.h"
#include "session/scansnapshotstore.h"

#include <QPointer>

#include <algorithm>

namespace tarnel {

// Lives only while the outcome of a scan is awaited: finishScan, stopRunningScan or a newer scan
// ends it. Anything needed from it later must be copied out before m_scanTask is reset.
struct ScanSessionController::RunningScan {
    QUuid scanID;
    CancellationToken cancellation;
    // Tells whether the result on screen comes from this scan or is still the previous one. The
    // cancel paths need this to decide whether a partial snapshot may be saved.
    bool deliveredInterimResult = false;
};

ScanSessionController::ScanSessionController(ScanResult initialResult, std::shared_ptr<ScanSnapshotStore> snapshotStore,
                                             std::shared_ptr<ScanHistoryStore> historyStore, bool persistsSnapshots,
                                             std::optional<ScanConfigurationSnapshot> configuration, QObject *parent)
    : QObject(parent)
    , m_result(std::move(initialResult))
    , m_snapshotStore(std::move(snapshotStore))
    , m_historyStore(std::move(historyStore))
    , m_persistsSnapshots(persistsSnapshots)
{
    // Fields are set directly, without signals, as nothing can be connected yet. With both
    // fingerprints equal, a first configurationDidChange with the same configuration changes
    // nothing.
    if (configuration) {
        m_activeFingerprint = configuration->fingerprint();
        m_latestFingerprint = m_activeFingerprint;
        m_roots = configuration->rootUrls();
    }
    if (!m_result.artefacts.isEmpty())
        m_lastScanDate = now();
}

ScanSessionController::~ScanSessionController()
{
    // Nothing could receive the outcome, and the walk would go on while the
    // application quits.
    if (m_scanTask)
        m_scanTask->cancellation.cancel();
    // Scans may run on this pool through a plain pointer handed out in startScan, so they must
    // have ended before the members go. The cancel above comes first, or this would wait for the
    // whole walk.
    m_scanThreads->waitForDone();
}

// Stores and signals only a real change: the field's own signal first, then the general changed().
// Directly connected slots run inside this call and see the fields as assigned so far, so the
// order of assign calls in a method is visible to them.
template <typename T, typename Signal>
void ScanSessionController::assign(T &field, const T &value, Signal signal)
{
    if (field == value)
        return;
    field = value;
    Q_EMIT(this->*signal)(field);
    Q_EMIT changed();
}

QDateTime ScanSessionController::now() const
{
    return m_clock();
}

void ScanSessionController::setIssues(const QList<ScanIssue> &issues)
{
    assign(m_issues, issues, &ScanSessionController::issuesChanged);
}

void ScanSessionController::setHasScanned(bool value)
{
    assign(m_hasScanned, value, &ScanSessionController::hasScannedChanged);
}

// Unlike assign, this signals every time, without comparing results. The flag is stored before the
// signals so that a slot can read it; true means the same items as the result before, with only
// their measurements moved on.
void ScanSessionController::setResult(const ScanResult &result, bool measuresFurther)
{
    m_result = result;
    m_resultMeasuresFurther = measuresFurther;
    Q_EMIT resultChanged(m_result);
    Q_EMIT changed();
}

void ScanSessionController::setGrowthState(const ScanGrowthState &state)
{
    assign(m_growthState, state, &ScanSessionController::growthStateChanged);
}

void ScanSessionController::setCurrentHistoryRecordID(const std::optional<QUuid> &id)
{
    assign(m_currentHistoryRecordID, id, &ScanSessionController::currentHistoryRecordIDChanged);
}

// The condition for restoring a saved scan. An empty result is not enough, because a completed
// scan may have found nothing and must not be replaced either.
bool ScanSessionController::isEmptyAndIdle() const
{
    return m_result.artefacts.isEmpty() && !m_isScanning && !m_hasScanned;
}

// Does not wait for the scan to end. With the active ID cleared, its late updates are dropped, and
// its late outcome only completes the future that startScan returned. The result and m_generation
// are left to the caller.
void ScanSessionController::stopRunningScan()
{
    if (m_scanTask) {
        m_scanTask->cancellation.cancel();
        m_scanTask.reset();
    }
    assign(m_activeScanID, std::optional<QUuid>(), &ScanSessionController::activeScanIDChanged);
    assign(m_isScanning, false, &ScanSessionController::isScanningChanged);
    assign(m_progress, std::optional<ScanProgress>(), &ScanSessionController::progressChanged);
}

// The returned future ends when the scan's outcome has been handled and its saving, if any, is
// over, not when the walk ends. Without root paths nothing changes, and a scan already running
// goes on. Otherwise a running scan is replaced, with m_isScanning staying true throughout.
QFuture<void> ScanSessionController::startScan(const ScanConfigurationSnapshot &configuration,
                                               const QList<ScanIssue> &issues)
{
    if (configuration.rootPaths.isEmpty())
        return QtFuture::makeReadyFuture();

    // Withdraws the write authorization before anything else changes, so the old result cannot be
    // acted on while the new scan runs.
    invalidate(freshnessText(StaleReason::scanInProgress));
    setGrowthState(ScanGrowthState::unavailable());
    setCurrentHistoryRecordID(std::nullopt);
    if (m_scanTask)
        m_scanTask->cancellation.cancel();
    // Answers of the stores still under way for the earlier state carry the old number and no
    // longer touch the growth state.
    ++m_generation;

    const QUuid scanID = QUuid::createUuid();
    m_scanTask = std::make_unique<RunningScan>(RunningScan{scanID, CancellationToken(), false});
    assign(m_activeScanID, std::optional<QUuid>(scanID), &ScanSessionController::activeScanIDChanged);
    const QString fingerprint = configuration.fingerprint();
    // Equal to the active fingerprint for now. configurationDidChange may move it while the scan
    // runs, and finishScan compares the two configurations at the end.
    m_latestFingerprint = fingerprint;
    assign(m_roots, configuration.rootUrls(), &ScanSessionController::rootsChanged);
    assign(m_activeFingerprint, std::optional<QString>(fingerprint), &ScanSessionController::activeFingerprintChanged);
    assign(m_isScanning, true, &ScanSessionController::isScanningChanged);
    setIssues(issues);
    // A previous result with items stays on screen until this scan delivers one of its own; only
    // an empty one is reset here.
    if (m_result.artefacts.isEmpty())
        setResult(ScanResult::empty());
    assign(m_progress, std::optional<ScanProgress>(ScanProgress{scantext::discoveringPhase(), std::nullopt, 0, 0}),
           &ScanSessionController::progressChanged);

    // A copy, so that filling in the session's own pool leaves m_environment as it was. A pool
    // already set there takes precedence.
    ScanEnvironment environment = m_environment;
    if (!environment.threads)
        environment.threads = m_scanThreads.get();
    const ScanCoordinator plan = configuration.makeScanPlan(std::move(environment), m_clock);
    // The scan holds the update callback and may outlast this object, hence a guarded pointer
    // instead of a bare `this`. The callback has to be called on this object's thread, since
    // handleScanUpdate changes state without a lock.
    QPointer<ScanSessionController> self(this);
    QFuture<ScanOutcome> scan = m_starter(
        plan, configuration.rootUrls(), issues, this,
        [self, scanID](const ScanUpdate &update) {
            if (self)
                self->handleScanUpdate(scanID, update);
        },
        m_scanTask->cancellation);

    // Both continuations below share one `done`; whichever runs passes it to finishScan, which
    // calls it or hands it on to the save.
    const platform::Completion completion = platform::makeCompletion();
    const Done done = completion.done;
    // A scan whose future was cancelled without an outcome ends as a
    // cancelled scan that found nothing, so the session never stays scanning.
    scan.then(this, [this, scanID, configuration,
                     done](const ScanOutcome &outcome) { finishScan(outcome, scanID, configuration, done); })
        .onCanceled(this, [this, scanID, configuration, issues, done] {
            // The empty result makes finishScan keep what is on screen, and the issues known at
            // the start are kept as the outcome's.
            finishScan(ScanOutcome{ScanResult::empty(), issues, true}, scanID, configuration, done);
        });
    return completion.future;
}

void ScanSessionController::handleScanUpdate(const QUuid &scanID, const ScanUpdate &update)
{
    // An update may arrive after its scan was stopped or replaced. If scan B has replaced scan A,
    // an update of A still carries A's ID, differs from the active one and is dropped.
    if (!m_activeScanID || *m_activeScanID != scanID || !m_scanTask)
        return;
    if (const ScanProgress *progress = update.progress()) {
        assign(m_progress, std::optional<ScanProgress>(*progress), &ScanSessionController::progressChanged);
    } else if (const ScanResult *interim = update.interimResult()) {
        // Every interim result after the first holds the same items as the
        // one before it.
        const bool measuresFurther = m_scanTask->deliveredInterimResult;
        m_scanTask->deliveredInterimResult = true;
        setResult(*interim, measuresFurther);
    }
}

void ScanSessionController::finishScan(const ScanOutcome &outcome, const QUuid &scanID,
                                       const ScanConfigurationSnapshot &configuration, Done done)
{
    // The outcome of a stopped or replaced scan changes nothing, but `done` must still be called
    // or the future of its startScan would never end.
    if (!m_activeScanID || *m_activeScanID != scanID || !m_scanTask) {
        done();
        return;
    }
    // Read before the reset on the next line destroys the task that holds it.
    const bool deliveredInterimResult = m_scanTask->deliveredInterimResult;
    m_scanTask.reset();
    assign(m_activeScanID, std::optional<QUuid>(), &ScanSessionController::activeScanIDChanged);
    assign(m_isScanning, false, &ScanSessionController::isScanningChanged);
    assign(m_progress, std::optional<ScanProgress>(), &ScanSessionController::progressChanged);
    setIssues(outcome.issues);

    // No authorization needs withdrawing on this path, as startScan already did so. m_hasScanned
    // also stays as it was, since this scan did not complete.
    if (outcome.wasCancelled) {
        const bool outcomeHasArtefacts = !outcome.result.artefacts.isEmpty();
        // An outcome without items leaves the result on screen in place. The flag is false in one
        // case only: the outcome has items and no interim result came before, so its items are new
        // to the screen. With an interim result, or with the old result kept, the items are the
        // same.
        setResult((outcomeHasArtefacts ? outcome.result : m_result).cancellingUnmeasured(),
                  !outcomeHasArtefacts || deliveredInterimResult);
        assign(m_lastScanDate, std::optional<QDateTime>(now()), &ScanSessionController::lastScanDateChanged);
        assign(m_freshnessMessage, std::optional<QString>(freshnessText(StaleReason::scanDidNotFinish)),
               &ScanSessionController::freshnessMessageChanged);
        // Without anything of this scan on screen, the result there is the
        // previous one, which must not be saved under this scan's roots.
        if (!m_hasSuccessfulSnapshot && (outcomeHasArtefacts || deliveredInterimResult)) {
            // Reached only while no complete snapshot is known to be saved, so a cancelled scan
            // does not overwrite a complete one.
            persistPartialScan({configuration.rootPaths, configuration.fingerprint()}, done);
            return;
        }
        done();
        return;
    }

    setResult(outcome.result, deliveredInterimResult);
    setHasScanned(true);
    // Set before persistCompletedScan, which uses this date for both the history record and the
    // snapshot.
    assign(m_lastScanDate, std::optional<QDateTime>(now()), &ScanSessionController::lastScanDateChanged);
    // A configuration change told to us while the scan ran means the result
    // belongs to a configuration that no longer holds: it is shown and saved,
    // but not cleanable.
    const bool configurationChanged = m_latestFingerprint && *m_latestFingerprint != configuration.fingerprint();
    // For example, a scan starts under fingerprint F1 and the configuration moves to F2: the
    // latest is F2, so no authorization is given. If it moves back to F1 before the scan ends, the
    // two agree again and the result is authorized.
    if (configurationChanged) {
        assign(m_authorization, std::optional<ScanWriteAuthorization>(), &ScanSessionController::authorizationChanged);
        assign(m_freshnessMessage, std::optional<QString>(freshnessText(StaleReason::configurationChanged)),
               &ScanSessionController::freshnessMessageChanged);
    } else {
        // The new ID tells this authorization apart from one given for an earlier result.
        assign(m_authorization, std::optional<ScanWriteAuthorization>(ScanWriteAuthorization{QUuid::createUuid()}),
               &ScanSessionController::authorizationChanged);
        assign(m_freshnessMessage, std::optional<QString>(), &ScanSessionController::freshnessMessageChanged);
    }
    persistCompletedScan(configuration, done);
}

// Takes effect at once, without waiting for the walk to stop. The outcome that arrives later no
// longer matches an active scan, so finishScan ignores it.
void ScanSessionController::cancelScan()
{
    if (!m_isScanning)
        return;
    // Must be read before stopRunningScan, which destroys the task. It decides below whether the
    // result on screen belongs to this scan and may be saved as partial.
    const bool deliveredInterimResult = m_scanTask && m_scanTask->deliveredInterimResult;
    stopRunningScan();
    setResult(m_result.cancellingUnmeasured(), true);
    assign(m_lastScanDate, std::optional<QDateTime>(now()), &ScanSessionController::lastScanDateChanged);
    assign(m_freshnessMessage, std::optional<QString>(freshnessText(StaleReason::scanDidNotFinish)),
           &ScanSessionController::freshnessMessageChanged);
    assign(m_authorization, std::optional<ScanWriteAuthorization>(), &ScanSessionController::authorizationChanged);
    Q_EMIT invalidated();
    // The snapshot is made now, from this moment's state; only its write
    // waits behind whatever the store is doing.
    if (!m_hasSuccessfulSnapshot && m_activeFingerprint && deliveredInterimResult)
        persistPartialScan(currentSnapshotConfiguration(), [] {});
}

// Stops the scan and raises the generation, so that neither its outcome nor a pending restore or
// history answer can fill the session again. m_hasSuccessfulSnapshot is kept: the saved file is
// still there, and a later cancelled scan must not overwrite a complete one.
void ScanSessionController::resetSession(const ScanResult &result)
{
    stopRunningScan();
    ++m_generation;
    setResult(result);
    setHasScanned(false);
    assign(m_authorization, std::optional<ScanWriteAuthorization>(), &ScanSessionController::authorizationChanged);
    assign(m_lastScanDate, std::optional<QDateTime>(), &ScanSessionController::lastScanDateChanged);
    assign(m_freshnessMessage, std::optional<QString>(), &ScanSessionController::freshnessMessageChanged);
    setIssues({});
    setGrowthState(ScanGrowthState::unavailable());
    setCurrentHistoryRecordID(std::nullopt);
}

// The message is set only if there is something that can be out of date: items, a completed scan
// or a scan date. The invalidated signal is sent in any case, even when there was no authorization
// to withdraw.
void ScanSessionController::invalidate(const QString &message)
{
    assign(m_authorization, std::optional<ScanWriteAuthorization>(), &ScanSessionController::authorizationChanged);
    if (!m_result.artefacts.isEmpty() || m_hasScanned || m_lastScanDate)
        assign(m_freshnessMessage, std::optional<QString>(message), &ScanSessionController::freshnessMessageChanged);
    Q_EMIT invalidated();
}

void ScanSessionController::configurationDidChange(const ScanConfigurationSnapshot &configuration)
{
    const QString fingerprint = configuration.fingerprint();
    // Recorded before the early returns, because finishScan and applyRestoredSnapshot compare with
    // it even when nothing is invalidated now.
    m_latestFingerprint = fingerprint;
    // Going back to the active configuration does not bring a withdrawn authorization back. After
    // F1, F2 and F1 again, the second change has invalidated the result and the third returns
    // here; only a new completed scan authorizes again.
    if (m_activeFingerprint && *m_activeFingerprint == fingerprint)
        return;
    // Nothing has been scanned or restored and nothing is authorized, so there is nothing to
    // invalidate.
    if (!m_activeFingerprint && !hasWriteAuthorization())
        return;
    invalidate(freshnessText(StaleReason::configurationChanged));
}

// For callers that have no configuration at hand, this rebuilds it from the session's roots and
// active fingerprint. Both callers check first that the fingerprint is set, so the empty fallback
// is not used by them.
ScanSessionController::SnapshotConfiguration ScanSessionController::currentSnapshotConfiguration() const
{
    QStringList rootPaths;
    for (const QString &root : m_roots)
        rootPaths.append(standardizedPath(root));
    // Sorted so that the saved list does not depend on the order in which the roots were given.
    std::stable_sort(rootPaths.begin(), rootPaths.end(), textOrderLess);
    return {rootPaths, m_activeFingerprint.value_or(QString())};
}

// Takes the result, issues and date as they are at the call, so callers must have updated the
// session first.
ScanSnapshot ScanSessionController::makeSnapshot(bool complete, const SnapshotConfiguration &configuration) const
{
    ScanSnapshot snapshot;
    snapshot.schemaVersion = ScanSnapshot::currentSchemaVersion;
    snapshot.capturedAt = m_lastScanDate.value_or(now());
    snapshot.rootPaths = configuration.rootPaths;
    snapshot.configurationFingerprint = configuration.fingerprint;
    snapshot.completion = complete ? ScanSnapshot::Completion::complete : ScanSnapshot::Completion::partial;
    // Only completed scans are recorded in the history, so a partial snapshot has no record to
    // name.
    if (complete)
        snapshot.historyRecordID = m_currentHistoryRecordID;
    snapshot.result = m_result;
    snapshot.issues = m_issues;
    return snapshot;
}

// Saves in two steps: the history record, then the snapshot. A failed recording does not stop the
// snapshot; it is then saved without a record ID, and a later restore shows no growth.
void ScanSessionController::persistCompletedScan(const ScanConfigurationSnapshot &configuration, Done done)
{
    if (!m_persistsSnapshots) {
        done();
        return;
    }
    const QDateTime capturedAt = m_lastScanDate.value_or(now());
    const QUuid recordID = QUuid::createUuid();
    const QString fingerprint = configuration.fingerprint();
    // Everything the snapshot holds is taken now: by the time the history is
    // written, a newer scan may be on screen.
    ScanSnapshot snapshot = makeSnapshot(true, {configuration.rootPaths, fingerprint});
    // Filled in again only once the record is known to be written, so that the snapshot never
    // names a record whose saving failed.
    snapshot.historyRecordID.reset();
    const quint64 generation = m_generation;

    // The record is made on the history's thread: grouping a large result
    // by repository would hold up this one.
    QFuture<Result<ScanHistoryMatch>> recorded = m_historyStore->recordScanOf(recordID, capturedAt, fingerprint,
                                                                              m_result);
    recorded.then(this, [this, generation, recordID, snapshot, done](const Result<ScanHistoryMatch> &match) mutable {
        if (match)
            snapshot.historyRecordID = recordID;
        // After a newer scan, a reset or a restore, the growth shown belongs to something else and
        // is left alone. The snapshot below is saved all the same, with its own record ID.
        if (generation == m_generation) {
            if (match) {
                setCurrentHistoryRecordID(recordID);
                setGrowthState(ScanGrowthState::of(*match));
                // A successful recording can still have something to tell: the match says when old
                // records were dropped for the file's size or a history too large was set aside.
                assign(m_growthHistoryErrorMessage, historyUpkeepNotice(*match, m_historyStore->fileByteLimit()),
                       &ScanSessionController::growthHistoryErrorMessageChanged);
            } else {
                setCurrentHistoryRecordID(std::nullopt);
                setGrowthState(ScanGrowthState::unavailable());
                assign(m_growthHistoryErrorMessage, std::optional<QString>(growthHistorySaveFailure(match.error())),
                       &ScanSessionController::growthHistoryErrorMessageChanged);
            }
        }
        m_snapshotStore->saveSnapshot(std::move(snapshot)).then(this, [this, done](const Result<void> &saved) {
            noteSnapshotSave(saved, true, SnapshotSave::latest);
            done();
        });
    });
}

// Returns whether the save succeeded. A failure leaves m_hasSuccessfulSnapshot as it was, since an
// earlier save may still count, and a success of either kind clears an earlier error message.
bool ScanSessionController::noteSnapshotSave(const Result<void> &saved, bool complete, SnapshotSave which)
{
    if (!saved) {
        assign(m_snapshotErrorMessage, std::optional<QString>(snapshotSaveFailure(which, saved.error())),
               &ScanSessionController::snapshotErrorMessageChanged);
        return false;
    }
    if (complete)
        assign(m_hasSuccessfulSnapshot, true, &ScanSessionController::hasSuccessfulSnapshotChanged);
    assign(m_snapshotErrorMessage, std::optional<QString>(), &ScanSessionController::snapshotErrorMessageChanged);
    return true;
}

void ScanSessionController::persistPartialScan(const SnapshotConfiguration &configuration, Done done)
{
    if (!m_persistsSnapshots) {
        done();
        return;
    }
    // The snapshot is made before the store is asked, so changes to the session during the write
    // do not reach it.
    m_snapshotStore->saveSnapshot(makeSnapshot(false, configuration))
        .then(this, [this, done](const Result<void> &saved) {
            noteSnapshotSave(saved, false, SnapshotSave::partial);
            done();
        });
}

QFuture<void> ScanSessionController::restoreSavedScan(const ScanConfigurationSnapshot &configuration)
{
    // A restore that does not run changes nothing, not even the configuration
    // a running scan will be compared with when it completes.
    if (!isEmptyAndIdle())
        return QtFuture::makeReadyFuture();
    // Set before loading, so that the restored scan can be compared with it, or with a newer one
    // told of in the meantime.
    m_latestFingerprint = configuration.fingerprint();
    const platform::Completion completion = platform::makeCompletion();
    const Done done = completion.done;
    // Of two restores started at generation 5, the first to be applied raises it to 6, and the
    // second then finds 5 outdated and gives way.
    const quint64 generation = m_generation;
    m_snapshotStore->loadSnapshot().then(this, [this, generation, done](const ScanSnapshotLoadResult &loaded) {
        // A scan, a reset or another restore may have come first: the saved
        // scan must not replace what is on screen now.
        if (generation != m_generation || !isEmptyAndIdle()) {
            done();
            return;
        }
        // Each case has to call `done` or pass it on, or the returned future would never end. When
        // nothing was loaded, the session stays empty and a new restore remains possible.
        switch (loaded.kind) {
        case ScanSnapshotLoadResult::Kind::missing:
            done();
            return;
        case ScanSnapshotLoadResult::Kind::failed:
            assign(m_snapshotErrorMessage, std::optional<QString>(loaded.message),
                   &ScanSessionController::snapshotErrorMessageChanged);
            done();
            return;
        case ScanSnapshotLoadResult::Kind::isolated:
            assign(m_snapshotErrorMessage, std::optional<QString>(loaded.issue->message),
                   &ScanSessionController::snapshotErrorMessageChanged);
            done();
            return;
        case ScanSnapshotLoadResult::Kind::loaded:
            applyRestoredSnapshot(*loaded.snapshot, done);
            return;
        }
        done();
    });
    return completion.future;
}

void ScanSessionController::applyRestoredSnapshot(const ScanSnapshot &snapshot, Done done)
{
    // Makes other pending answers outdated. restoreGrowthState below reads the number after this
    // step, so its own answer still counts.
    ++m_generation;
    const bool complete = snapshot.completion == ScanSnapshot::Completion::complete;
    setResult(snapshot.result);
    setIssues(snapshot.issues);
    assign(m_roots, snapshot.rootPaths, &ScanSessionController::rootsChanged);
    assign(m_lastScanDate, std::optional<QDateTime>(snapshot.capturedAt), &ScanSessionController::lastScanDateChanged);
    setHasScanned(true);
    // A restored partial scan counts as no successful snapshot, so a later cancelled scan may
    // replace it.
    assign(m_hasSuccessfulSnapshot, complete, &ScanSessionController::hasSuccessfulSnapshotChanged);
    assign(m_activeFingerprint, std::optional<QString>(snapshot.configurationFingerprint),
           &ScanSessionController::activeFingerprintChanged);
    setCurrentHistoryRecordID(snapshot.historyRecordID);
    // A restored result is for viewing only: authorization comes solely from a scan completed in
    // this session.
    assign(m_authorization, std::optional<ScanWriteAuthorization>(), &ScanSessionController::authorizationChanged);
    // Compared with the latest configuration we were told of, which may have
    // changed while the file was read.
    QString message = freshnessText(StaleReason::savedScan);
    // The other configuration outranks the unfinished scan: a partial scan saved under F1 while
    // the latest is F2 gets the text about the configuration.
    if (m_latestFingerprint && *m_latestFingerprint != snapshot.configurationFingerprint)
        message = freshnessText(StaleReason::savedScanOfOtherConfiguration);
    else if (!complete)
        message = freshnessText(StaleReason::savedScanDidNotFinish);
    assign(m_freshnessMessage, std::optional<QString>(message), &ScanSessionController::freshnessMessageChanged);
    assign(m_snapshotErrorMessage, std::optional<QString>(), &ScanSessionController::snapshotErrorMessageChanged);

    // A complete snapshot can lack a record ID, either because the recording failed or because
    // items were removed after the scan.
    if (!complete || !snapshot.historyRecordID) {
        setGrowthState(ScanGrowthState::unavailable());
        done();
        return;
    }
    restoreGrowthState(*snapshot.historyRecordID, done);
}

void ScanSessionController::restoreGrowthState(const QUuid &historyRecordID, Done done)
{
    const quint64 generation = m_generation;
    m_historyStore->loadGrowthMatch(historyRecordID)
        .then(this, [this, generation, done](const Result<std::optional<ScanHistoryMatch>> &match) {
            if (generation != m_generation) {
                done();
                return;
            }
            // Three answers are told apart: a failed read sets an error message, a history without
            // this record only makes growth unavailable, and a match shows growth and clears an
            // earlier message.
            if (!match) {
                setGrowthState(ScanGrowthState::unavailable());
                assign(m_growthHistoryErrorMessage, std::optional<QString>(growthHistoryRestoreFailure(match.error())),
                       &ScanSessionController::growthHistoryErrorMessageChanged);
            } else if (!*match) {
                setGrowthState(ScanGrowthState::unavailable());
            } else {
                setGrowthState(ScanGrowthState::of(**match));
                assign(m_growthHistoryErrorMessage, std::optional<QString>(),
                       &ScanSessionController::growthHistoryErrorMessageChanged);
            }
            done();
        });
}

// For a request that ends before any scan starts. With issues to show, the session counts as
// scanned, which also keeps a restore from replacing them; without issues it does not.
void ScanSessionController::finishWithoutScan(const QList<ScanIssue> &issues)
{
    setIssues(issues);
    setHasScanned(!issues.isEmpty());
}

// Removes the items from the result on screen and, unless they were merely ignored, brings the
// saved snapshot into line. The returned future ends after that save, or is already finished when
// nothing is saved.
QFuture<void> ScanSessionController::removeFromResult(const QSet<QUuid> &ids, ResultRemoval reason)
{
    if (ids.isEmpty())
        return QtFuture::makeReadyFuture();
    setResult(m_result.removing(ids));
    // The growth match was made for the result with these items, so it no longer applies. Clearing
    // the record ID also keeps it out of the snapshot saved below.
    setGrowthState(ScanGrowthState::unavailable());
    setCurrentHistoryRecordID(std::nullopt);
    Q_EMIT itemsRemoved(ids.values());
    // Ignoring items keeps the authorization and does not write the snapshot, so the saved file
    // still holds them.
    if (reason == ResultRemoval::ignored)
        return QtFuture::makeReadyFuture();
    // Without an authorization the result was already out of date, so it is marked as changed
    // instead of being saved as a complete scan.
    if (!hasWriteAuthorization() || !m_activeFingerprint) {
        invalidate(freshnessText(StaleReason::changedAfterCleaning));
        return QtFuture::makeReadyFuture();
    }
    if (!m_persistsSnapshots)
        return QtFuture::makeReadyFuture();

    const platform::Completion completion = platform::makeCompletion();
    const Done done = completion.done;
    const quint64 generation = m_generation;
    // Saved as complete under the session's roots. m_lastScanDate has not changed, so the snapshot
    // keeps the date of the scan, not that of the removal.
    m_snapshotStore->saveSnapshot(makeSnapshot(true, currentSnapshotConfiguration()))
        .then(this, [this, generation, done](const Result<void> &saved) {
            // A failed save leaves a file that no longer matches the result on
            // screen; a newer scan has its own authorisation to keep.
            if (!noteSnapshotSave(saved, true, SnapshotSave::cleaned) && generation == m_generation)
                invalidate(freshnessText(StaleReason::cleanedScanNotSaved));
            done();
        });
    return completion.future;
}

} // namespace tarnel
