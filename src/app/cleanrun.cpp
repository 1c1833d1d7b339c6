/*
 * Takes a clean from request to shown result. A request resolves its scope to artefact IDs, passes
 * up to two confirmations and starts on a later turn of the event loop; the batches then run on a
 * worker, and their results come back to this object's thread to be recorded, listed, applied and
 * shown. Two counters guard a run: the worker compares the authorisation epoch with the one it
 * started under, and the result generation decides whether removals still belong to the result on
 * screen. Once a run is marked as cleaning, it has to end through endClean.
 */
#include "app/cleanrun.h"

#include "app/apptexts.h"
#include "app/cleanhistory.h"
#include "app/cleanrecordstore.h"
#include "app/storeproperty.h"
#include "base/uuidtext.h"
#include "config/settingsstore.h"
#include "platform/futures.h"
#include "platform/serialworker.h"
#include "session/scansessioncontroller.h"

#include <algorithm>

namespace tarnel {

namespace {

bool anySimulatorDevice(const QList<ArtefactItem> &items)
{
    return std::any_of(items.begin(), items.end(), [](const ArtefactItem &item) {
        return item.artefactType == ArtefactType::coreSimulatorUnavailableDevice;
    });
}

bool anyReviewItem(const QList<ArtefactItem> &items)
{
    return std::any_of(items.begin(), items.end(),
                       [](const ArtefactItem &item) { return item.safetyLevel == SafetyLevel::reviewFirst; });
}

QSet<QUuid> idsOf(const QList<ArtefactItem> &items)
{
    QSet<QUuid> ids;
    for (const ArtefactItem &item : items)
        ids.insert(item.id);
    return ids;
}

CleanNotice scanNeededNotice()
{
    return {CleanNotice::Kind::failure, cleantext::scanNeededTitle(), cleantext::freshScanRequired()};
}

// What the two batches of one clean gave back.
struct BatchResults {
    // Both start as empty successes. When the trash batch is refused the simulator batch does not
    // run and its value still reads as a success, so the trash result has to be checked first.
    Result<CleanItemResults, TarnelCleanRefusalReason> trash = CleanItemResults();
    Result<CleanItemResults, TarnelCleanRefusalReason> simulator = CleanItemResults();
};

} // namespace

// A service left empty falls back to its default, so a caller passes only what it wants to
// replace. The file system is kept by reference and copied nowhere.
CleanRun::CleanRun(ScanSessionController &session, const SettingsStore &settings, CleanRecordStore &records,
                   CleanHistory &history, const Selection &selection, Services services, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_settings(settings)
    , m_records(records)
    , m_history(history)
    , m_selection(selection)
    , m_fs(services.fileSystem ? *services.fileSystem : platform::posixFileSystem())
    , m_trashBatchOperation(services.trashBatchOperation ? std::move(services.trashBatchOperation)
                                                         : TrashCleaner::defaultTrashBatchOperation())
    , m_deleteDevice(services.deleteDevice ? std::move(services.deleteDevice) : SimulatorCleaner::defaultDelete())
    , m_clock(services.clock ? std::move(services.clock) : systemClock())
    , m_cleanWorker(std::make_unique<platform::SerialWorker>(QStringLiteral("Cleaner")))
{
    // Any change of the authorisation ends what a running clean may still move.
    connect(&m_session, &ScanSessionController::authorizationChanged, this, &CleanRun::withdrawAuthorization);
    // Works on its own, apart from the epoch: a clean that ends after the active scan has changed
    // finds another generation than the one it captured, and leaves the new result alone.
    connect(&m_session, &ScanSessionController::activeScanIDChanged, this, [this] { ++m_resultGeneration; });
}

CleanRun::~CleanRun()
{
    // A hung simulator tool must not keep quitting waiting; the worker's
    // destructor then waits only for work that stops at once.
    m_teardown.cancel();
    // The token reaches only the simulator cleaner. The trash batch learns of the teardown through
    // the epoch, and without this step would go on through its remaining items while the reset
    // below waits.
    m_authorizationEpoch->fetch_add(1);
    m_cleanWorker.reset();
}

void CleanRun::setCleanResult(const std::optional<CleanResult> &value)
{
    // Assigned without a comparison, so a second clean that ends in an equal result still signals.
    m_cleanResult = value;
    Q_EMIT cleanResultChanged(m_cleanResult);
}

void CleanRun::setCleanNotice(const std::optional<CleanNotice> &value)
{
    assignProperty(*this, m_cleanNotice, value, &CleanRun::cleanNoticeChanged);
}

void CleanRun::setPendingClean(const std::optional<PendingClean> &value)
{
    // Equality leaves out the confirmed IDs. A repeated request for the same kind and scope that
    // now covers A instead of A and B ends here: the IDs are replaced, and no signal is sent.
    if (m_pendingClean == value) {
        // Equal requests may still cover other artefacts; keep the latest.
        if (value)
            m_pendingClean = value;
        return;
    }
    m_pendingClean = value;
    Q_EMIT pendingCleanChanged(m_pendingClean);
}

void CleanRun::setCleanErrors(const QStringList &value)
{
    assignProperty(*this, m_cleanErrors, value, &CleanRun::cleanErrorsChanged);
}

void CleanRun::resultWillBeReplaced()
{
    ++m_resultGeneration;
    withdrawAuthorization();
}

void CleanRun::withdrawAuthorization()
{
    // The count only goes up, so a withdrawal is final for the run under way: one that started at
    // epoch 4 stays unauthorised from 5 on, even if the session is authorised again.
    m_authorizationEpoch->fetch_add(1);
}

// Requests ----------------------------------------------------------------

void CleanRun::requestClean(const CleanScope &scope)
{
    const QList<ArtefactItem> items = m_selection.itemsForScope(scope);
    if (items.isEmpty())
        return;
    const QSet<QUuid> ids = idsOf(items);
    // Simulator devices are asked about first, whatever the review setting says. If the scope also
    // holds review items, confirmPendingClean puts that second question, so this order must match
    // the one there.
    if (anySimulatorDevice(items)) {
        setPendingClean(PendingClean{CleanConfirmationKind::simulator, scope, ids});
        return;
    }
    if (m_settings.requireConfirmationForReviewItems() && anyReviewItem(items)) {
        setPendingClean(PendingClean{CleanConfirmationKind::review, scope, ids});
        return;
    }
    startCleanLater(scope, ids);
}

void CleanRun::confirmPendingClean()
{
    if (!m_pendingClean)
        return;
    // Copied because the next line clears the member, and the scope and IDs are still needed
    // below.
    const PendingClean pending = *m_pendingClean;
    setPendingClean(std::nullopt);
    // Only a confirmed simulator question can lead to another one. A confirmed review question
    // goes straight to the clean, so there are at most two.
    if (pending.kind == CleanConfirmationKind::simulator && m_settings.requireConfirmationForReviewItems()) {
        // Only what the user was asked about may go; the selection can since
        // have lost items, never gained any.
        QList<ArtefactItem> items;
        // The current selection is narrowed to the IDs already asked about. If the question
        // covered A, B and C, and the user has since dropped C and added D, the review question
        // covers A and B.
        for (const ArtefactItem &item : m_selection.itemsForScope(pending.scope)) {
            if (pending.confirmedIDs.contains(item.id))
                items.append(item);
        }
        if (anyReviewItem(items)) {
            setPendingClean(PendingClean{CleanConfirmationKind::review, pending.scope, idsOf(items)});
            return;
        }
    }
    startCleanLater(pending.scope, pending.confirmedIDs);
}

void CleanRun::startCleanLater(const CleanScope &scope, const QSet<QUuid> &ids)
{
    // The future is stored before the clean is queued, so a caller can wait on lastStartedClean
    // right after its request. It finishes even when performClean returns early, as that future is
    // then ready at once.
    auto started = platform::startedPromise();
    m_lastStartedClean = started->future();
    QMetaObject::invokeMethod(
        this, [this, scope, ids, started] { performClean(scope, ids).then(this, [started] { started->finish(); }); },
        Qt::QueuedConnection);
}

// The run ------------------------------------------------------------------

QFuture<void> CleanRun::performClean(const CleanScope &scope, const QSet<QUuid> &confirmedIDs)
{
    // Comes before the resets below, so a second request during a clean does not wipe the messages
    // of the one that is running.
    if (m_isCleaning)
        return QtFuture::makeReadyFuture();
    setCleanErrors({});
    setCleanNotice(std::nullopt);
    setCleanResult(std::nullopt);

    if (!m_session.authorization()) {
        Q_EMIT authorizationRefused();
        setCleanNotice(scanNeededNotice());
        return QtFuture::makeReadyFuture();
    }
    QList<ArtefactItem> trashItems;
    QList<ArtefactItem> devices;
    for (const ArtefactItem &item : m_selection.itemsForScope(scope)) {
        // Only what the request resolved to; a later selection never adds.
        if (!confirmedIDs.contains(item.id))
            continue;
        // Unavailable devices are removed by a command, everything else goes to the Trash, so each
        // kind needs its own cleaner.
        if (item.artefactType == ArtefactType::coreSimulatorUnavailableDevice)
            devices.append(item);
        else
            trashItems.append(item);
    }
    if (trashItems.isEmpty() && devices.isEmpty())
        return QtFuture::makeReadyFuture();
    // From here on each path has to reach endClean. Otherwise the flag stays set, later cleans
    // return at the guard above, and the returned future does not finish. The returns before this
    // line need no such step.
    assignProperty(*this, m_isCleaning, true, &CleanRun::isCleaningChanged);

    auto done = platform::startedPromise();
    const quint64 resultGeneration = m_resultGeneration;
    // The check holds the shared counter and not this object, so the worker can call it from its
    // own thread. With a captured epoch of 7, it turns false as soon as the GUI thread raises the
    // counter to 8.
    const std::shared_ptr<std::atomic<quint64>> epoch = m_authorizationEpoch;
    const quint64 authorizedEpoch = epoch->load();
    const AuthorizationCheck stillAuthorized = [epoch, authorizedEpoch] { return epoch->load() == authorizedEpoch; };
    const platform::FileSystem *fs = &m_fs;
    QFuture<BatchResults> batches = m_cleanWorker->run([fs, trash = m_trashBatchOperation, remove = m_deleteDevice,
                                                        cancel = m_teardown, trashItems, devices, stillAuthorized] {
        BatchResults results;
        results.trash = TrashCleaner(*fs, trash).cleanItems(trashItems, true, stillAuthorized);
        // A refused trash batch means the authorisation is gone, so no device is deleted after it.
        if (results.trash)
            results.simulator = SimulatorCleaner(remove).cleanItems(devices, true, stillAuthorized, cancel);
        return results;
    });
    // With this object as context the continuation runs on its thread, where the properties may be
    // set and signalled.
    batches.then(this, [this, done, resultGeneration](const BatchResults &batch) {
        if (!batch.trash) {
            Q_EMIT authorizationRefused();
            setCleanNotice(scanNeededNotice());
            endClean(done);
            return;
        }
        CleanItemResults results = *batch.trash;
        // A refusal here does not discard what the trash batch did: those items still get a record
        // and leave the result, and the flag makes showResult ask for a new scan at the end.
        if (batch.simulator)
            results.append(*batch.simulator);
        finishClean(results, !batch.simulator, resultGeneration, done);
    });
    return done->future();
}

// The end of a run ---------------------------------------------------------

void CleanRun::finishClean(const CleanItemResults &results, bool simulatorRefused, quint64 resultGeneration,
                           const std::shared_ptr<QPromise<void>> &done)
{
    Ending ending;
    ending.results = results;
    ending.simulatorRefused = simulatorRefused;
    ending.resultGeneration = resultGeneration;
    // Each step returns a future of its own, so then yields a future within a future; unwrap
    // flattens it and makes the next step wait for the work itself, not just for its start.
    saveRecord(std::move(ending))
        .then(this, [this](const Ending &saved) { return listInHistory(saved); })
        .unwrap()
        .then(this, [this](const Ending &listed) { return applyToResult(listed); })
        .unwrap()
        .then(this, [this, done](const Ending &applied) {
            showResult(applied);
            endClean(done);
        });
}

// The record saved: what was moved is kept for reveal and export, and the
// record is written to the clean history. A record that cannot be written is
// one more error of the clean, and the clean goes on.
QFuture<CleanRun::Ending> CleanRun::saveRecord(Ending ending)
{
    assignProperty(*this, m_lastTrashURLs, movedTrashPaths(ending.results), &CleanRun::lastTrashURLsChanged);
    setCleanErrors(failureReasons(ending.results));
    // Only these two outcomes mean the artefact is gone. Failed and skipped items are left out and
    // so stay in the result on screen.
    for (const CleanItemResult &result : ending.results) {
        if (result.outcome.kind == CleanItemOutcome::Kind::movedToTrash
            || result.outcome.kind == CleanItemOutcome::Kind::removedViaCommand)
            ending.cleanedIDs.insert(result.id);
    }
    ending.record = makeCleanRecord(ending.results, CleanOperationRecord::Source::projectScan, m_clock(), newUuid());
    // Set before the file is written, so the record can still be exported when saving fails.
    m_lastCleanRecord = ending.record;
    Q_EMIT lastCleanRecordChanged(m_lastCleanRecord);

    return m_records.saveRecord(ending.record).then(this, [this, ending](const Result<QString> &saved) {
        Ending next = ending;
        next.recordSaved = saved.hasValue();
        if (!saved) {
            // Cleared so that the path does not go on naming the file of an earlier clean.
            assignProperty(*this, m_lastRecordURL, std::optional<QString>(), &CleanRun::lastRecordURLChanged);
            setCleanErrors(m_cleanErrors + QStringList{cleantext::reportNotSaved(saved.error())});
            return next;
        }
        assignProperty(*this, m_lastRecordURL, std::optional<QString>(*saved), &CleanRun::lastRecordURLChanged);
        return next;
    });
}

// The history page: a saved record is listed and chosen where the history
// is shown.
QFuture<CleanRun::Ending> CleanRun::listInHistory(const Ending &ending)
{
    if (!ending.recordSaved)
        return QtFuture::makeReadyFuture(ending);
    return m_history.listSavedRecord(ending.record.id).then(this, [ending] { return ending; });
}

// The result applied: what was cleaned leaves the result on screen, and the
// selection with it. A scan or reset that started meanwhile shows another
// result: the removals belong to the old one and are not applied to it.
QFuture<CleanRun::Ending> CleanRun::applyToResult(const Ending &ending)
{
    if (ending.cleanedIDs.isEmpty())
        return QtFuture::makeReadyFuture(ending);
    // A clean that began at generation 3 and ends at 4 skips the removal, but its record and
    // report are kept.
    QFuture<void> applied = ending.resultGeneration == m_resultGeneration
                                ? m_session.removeFromResult(ending.cleanedIDs, ResultRemoval::cleaned)
                                : QtFuture::makeReadyFuture();
    return applied.then(this, [ending] { return ending; });
}

// The result shown: the report, or a notice when the settings ask for none
// and nothing went wrong.
void CleanRun::showResult(const Ending &ending)
{
    const CleanResult summary = makeCleanResult(ending.results);
    // The errors count as well as the items: if five artefacts moved and only the record could not
    // be written, the report appears even with the setting off.
    const bool hasProblems = summary.failedCount > 0 || summary.skippedCount > 0 || !m_cleanErrors.isEmpty();
    if (m_settings.showReportAfterCleaning() || hasProblems) {
        setCleanResult(summary);
    } else if (!ending.cleanedIDs.isEmpty()) {
        // One command removal is enough to choose this message, even if the other items went to
        // the Trash, since that part cannot be brought back.
        const QString message = summary.removedViaCommandCount > 0 ? cleantext::commandRemovalsNotRecoverable()
                                                                   : cleantext::spaceReclaimedAfterEmptying();
        setCleanNotice(CleanNotice{CleanNotice::Kind::success, summary.summary(), message});
    }
    // Comes last because there is one notice: the refusal has to replace a success notice set just
    // above.
    if (ending.simulatorRefused)
        setCleanNotice(scanNeededNotice());
}

void CleanRun::endClean(const std::shared_ptr<QPromise<void>> &done)
{
    // The flag falls before the future finishes, so whoever waits on it can start the next clean
    // without being turned away.
    assignProperty(*this, m_isCleaning, false, &CleanRun::isCleaningChanged);
    done->finish();
}

CleanNotice revealFailedNotice(const QStringList &paths, const platform::PlatformWords &words)
{
    return {CleanNotice::Kind::failure, exporttext::nothingShownTitle(), exporttext::nothingShownMessage(paths, words)};
}

} // namespace tarnel
