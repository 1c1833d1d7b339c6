// The clean requests, the clean run and the ignore-rule actions of AppStore.

#include "app/appstore.h"

#include "app/futures.h"
#include "base/paths.h"
#include "base/uuidtext.h"
#include "config/ignorerule.h"
#include "config/ignorerulestore.h"
#include "config/settingsstore.h"
#include "model/cleanplan.h"

namespace tarnel {

namespace {

// One unavailable simulator device is enough to make the whole request ask the simulator question;
// an empty list gives false.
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

// The resulting set fixes what a request covers. It travels from the request through the
// confirmations to the run, which skips an item whose id is not in it.
QSet<QUuid> idsOf(const QList<ArtefactItem> &items)
{
    QSet<QUuid> ids;
    for (const ArtefactItem &item : items)
        ids.insert(item.id);
    return ids;
}

AppStore::CleanNotice scanNeededNotice()
{
    return {AppStore::CleanNotice::Kind::failure, QStringLiteral("Scan Needed"), cleantext::freshScanRequired()};
}

// What the two batches of one clean gave back.
struct BatchResults {
    // Both start as empty successes, so a batch that did not run adds no items and does not read
    // as a refusal.
    Result<CleanItemResults, TarnelCleanRefusalReason> trash = CleanItemResults();
    Result<CleanItemResults, TarnelCleanRefusalReason> simulator = CleanItemResults();
};

} // namespace

// Requests ----------------------------------------------------------------

void AppStore::requestClean(const CleanScope &scope)
{
    // The scope is resolved here and again in performClean, because the selection can change
    // between the two. The ids taken now are the upper bound for that second look.
    const QList<ArtefactItem> items = itemsForScope(scope);
    if (items.isEmpty())
        return;
    const QSet<QUuid> ids = idsOf(items);
    // Devices are checked first and ask regardless of the review setting. With one device and one
    // review item selected, the simulator question comes first and confirmPendingClean raises the
    // review question afterwards.
    if (anySimulatorDevice(items)) {
        setPendingClean(PendingClean{CleanConfirmationKind::simulator, scope, ids});
        return;
    }
    if (m_settings->requireConfirmationForReviewItems() && anyReviewItem(items)) {
        setPendingClean(PendingClean{CleanConfirmationKind::review, scope, ids});
        return;
    }
    startCleanLater(scope, ids);
}

// Answers the open question and either starts the clean or asks the second one. The longest path
// is simulator, then review, then start; a confirmed review question goes straight to the start,
// so it is not asked twice.
void AppStore::confirmPendingClean()
{
    if (!m_pendingClean)
        return;
    // Copied out before the pending request is cleared, since the kind, scope and ids are still
    // needed below.
    const PendingClean pending = *m_pendingClean;
    setPendingClean(std::nullopt);
    if (pending.kind == CleanConfirmationKind::simulator && m_settings->requireConfirmationForReviewItems()) {
        // Only what the user was asked about may go; the selection can since
        // have lost items, never gained any.
        QList<ArtefactItem> items;
        for (const ArtefactItem &item : itemsForScope(pending.scope)) {
            if (pending.confirmedIDs.contains(item.id))
                items.append(item);
        }
        if (anyReviewItem(items)) {
            // The second question carries the narrowed ids. If A, B and C were confirmed and C has
            // since been deselected, only A and B go on.
            setPendingClean(PendingClean{CleanConfirmationKind::review, pending.scope, idsOf(items)});
            return;
        }
    }
    startCleanLater(pending.scope, pending.confirmedIDs);
}

// Returns before the clean has begun. m_lastStartedClean is set before the call is queued, so a
// caller can wait on it at once, and it finishes when the future of performClean does, including
// when that run ends early.
void AppStore::startCleanLater(const CleanScope &scope, const QSet<QUuid> &ids)
{
    // QPromise can only be moved, so a shared pointer lets the queued call and its continuation
    // both hold it.
    auto started = std::make_shared<QPromise<void>>();
    started->start();
    m_lastStartedClean = started->future();
    // Queued, so the run starts from the event loop after the requesting code has returned. With
    // this as the context object, the call is dropped if the store is destroyed first.
    QMetaObject::invokeMethod(
        this, [this, scope, ids, started] { performClean(scope, ids).then(this, [started] { started->finish(); }); },
        Qt::QueuedConnection);
}

// The run ------------------------------------------------------------------

QFuture<void> AppStore::performClean(const CleanScope &scope, const QSet<QUuid> &confirmedIDs)
{
    // Checked when the run starts, not when it is requested: of two queued requests, the second
    // ends here while the first is still working. It must stay ahead of the resets below, which
    // would otherwise wipe what the running clean shows.
    if (m_isCleaning)
        return readyFuture();
    assign(m_cleanErrors, QStringList(), &AppStore::cleanErrorsChanged);
    setCleanNotice(std::nullopt);
    setCleanResult(std::nullopt);

    if (!m_scanSession->authorization()) {
        emptySelection();
        setCleanNotice(scanNeededNotice());
        return readyFuture();
    }
    // Devices are removed by a command and the rest is moved to Trash, so each kind goes to its
    // own cleaner.
    QList<ArtefactItem> trashItems;
    QList<ArtefactItem> devices;
    for (const ArtefactItem &item : itemsForScope(scope)) {
        // Only what the request resolved to; a later selection never adds.
        if (!confirmedIDs.contains(item.id))
            continue;
        if (item.artefactType == ArtefactType::coreSimulatorUnavailableDevice)
            devices.append(item);
        else
            trashItems.append(item);
    }
    // Leaves before the cleaning flag is set, so there is nothing to undo.
    if (trashItems.isEmpty() && devices.isEmpty())
        return readyFuture();
    assign(m_isCleaning, true, &AppStore::isCleaningChanged);

    auto done = std::make_shared<QPromise<void>>();
    done->start();
    // Compared again after the record is saved, to tell whether the result on screen is still the
    // one this clean started from.
    const quint64 resultGeneration = m_resultGeneration;
    const std::shared_ptr<std::atomic<quint64>> epoch = m_authorizationEpoch;
    const quint64 authorizedEpoch = epoch->load();
    // Holds the shared counter and not the store, so the worker can call it from its own thread.
    // If the epoch was 4 at the start and becomes 5 meanwhile, the check turns false.
    const AuthorizationCheck stillAuthorized = [epoch, authorizedEpoch] { return epoch->load() == authorizedEpoch; };
    // A plain pointer into the store: m_fs has to stay alive until the worker is done with the
    // batch.
    const platform::FileSystem *fs = &m_fs;
    // The captures are evaluated here, before the work is handed over, so the worker uses its own
    // copies of the roots and item lists and reads no member of the store.
    QFuture<BatchResults> batches = m_cleanWorker->run([fs, trash = m_trashBatchOperation, remove = m_deleteDevice,
                                                        cancel = m_teardown, roots = m_scanSession->roots(), trashItems,
                                                        devices, stillAuthorized] {
        BatchResults results;
        results.trash = TrashCleaner(*fs, trash, roots).cleanItems(trashItems, true, stillAuthorized);
        // Devices are touched only once the Trash batch was accepted; after a refusal the
        // simulator result keeps its empty default.
        if (results.trash)
            results.simulator = SimulatorCleaner(remove).cleanItems(devices, true, stillAuthorized, cancel);
        return results;
    });
    // Passing this as context brings the continuation back to the store's thread, where members
    // and signals may be used.
    batches.then(this, [this, done, resultGeneration](const BatchResults &batch) {
        // A refused Trash batch ends the run without a record, because no item results exist to
        // put in one.
        if (!batch.trash) {
            emptySelection();
            setCleanNotice(scanNeededNotice());
            endClean(done);
            return;
        }
        CleanItemResults results = *batch.trash;
        // If only the simulator batch was refused, the Trash results still count. The refusal is
        // passed on as a flag and reported at the very end.
        if (batch.simulator)
            results.append(*batch.simulator);
        finishClean(results, !batch.simulator, resultGeneration, done);
    });
    return done->future();
}

// Publishes the outcome, then saves the record, lists it in the history, takes the removed items
// out of the result and the selection, and reports last. Each asynchronous step starts the next,
// and endClean closes the chain.
void AppStore::finishClean(const CleanItemResults &results, bool simulatorRefused, quint64 resultGeneration,
                           const std::shared_ptr<QPromise<void>> &done)
{
    assign(m_lastTrashURLs, movedTrashPaths(results), &AppStore::lastTrashURLsChanged);
    assign(m_cleanErrors, failureReasons(results), &AppStore::cleanErrorsChanged);
    // Holds the items that are really gone, by either route. Failed and skipped ones are left out,
    // so they stay in the result.
    QSet<QUuid> cleanedIDs;
    for (const CleanItemResult &result : results) {
        if (result.outcome.kind == CleanItemOutcome::Kind::movedToTrash
            || result.outcome.kind == CleanItemOutcome::Kind::removedViaCommand)
            cleanedIDs.insert(result.id);
    }
    const CleanOperationRecord record = makeCleanRecord(results, CleanOperationRecord::Source::projectScan, now(),
                                                        newUuid());
    // Set before saving, so the record is available even if it cannot be written.
    m_lastCleanRecord = record;
    Q_EMIT lastCleanRecordChanged(m_lastCleanRecord);

    // The steps after the record is saved: update the result, then tell the user.
    const auto conclude = [this, results, simulatorRefused, resultGeneration, cleanedIDs, done] {
        const auto report = [this, results, simulatorRefused, cleanedIDs, done] {
            const CleanResult summary = makeCleanResult(results);
            // Problems show the full result even when the report setting is off. Three items moved
            // but an unsaved record is such a case, since the save error has been added to
            // m_cleanErrors by then.
            const bool hasProblems = summary.failedCount > 0 || summary.skippedCount > 0 || !m_cleanErrors.isEmpty();
            if (m_settings->showReportAfterCleaning() || hasProblems) {
                setCleanResult(summary);
            } else if (!cleanedIDs.isEmpty()) {
                // One command removal decides the message: with two items in Trash and one removed
                // by command, the text warns about the latter.
                const QString message = summary.removedViaCommandCount > 0
                                            ? QStringLiteral("Command removals are not recoverable from Trash.")
                                            : cleantext::spaceReclaimedAfterEmptying();
                setCleanNotice(CleanNotice{CleanNotice::Kind::success, summary.summary(), message});
            }
            // Comes after the success notice so that it replaces it.
            if (simulatorRefused)
                setCleanNotice(scanNeededNotice());
            endClean(done);
        };
        if (cleanedIDs.isEmpty()) {
            report();
            return;
        }
        // A scan or reset that started meanwhile shows another result: the
        // removals belong to the old one and are not applied to it.
        QFuture<void> applied = resultGeneration == m_resultGeneration ? m_scanSession->applyCleanedResult(cleanedIDs)
                                                                       : readyFuture();
        // The selection is pruned after the result has been updated, because it is matched against
        // the current artefacts.
        applied.then(this, [this, cleanedIDs, report] {
            selectionDidChange(m_selection.remove(m_scanSession->result().artefacts, cleanedIDs.values()));
            report();
        });
    };

    m_cleanRecordStore->saveRecord(record).then(this, [this, record, conclude](const Result<QString> &saved) {
        if (!saved) {
            // Cleared so that it does not keep pointing at the record of an earlier clean. The run
            // still concludes, as the items are already gone.
            assign(m_lastRecordURL, std::optional<QString>(), &AppStore::lastRecordURLChanged);
            QStringList errors = m_cleanErrors;
            errors.append(QStringLiteral("Could not save the clean report \u2014 ") + saved.error());
            assign(m_cleanErrors, errors, &AppStore::cleanErrorsChanged);
            conclude();
            return;
        }
        assign(m_lastRecordURL, std::optional<QString>(*saved), &AppStore::lastRecordURLChanged);
        m_history->listSavedRecord(record.id).then(this, conclude);
    });
}

void AppStore::endClean(const std::shared_ptr<QPromise<void>> &done)
{
    // The flag drops before the future finishes, so code waiting on the future can start another
    // clean without meeting the guard in performClean.
    assign(m_isCleaning, false, &AppStore::isCleaningChanged);
    done->finish();
}

// Ignore rules ---------------------------------------------------------------

void AppStore::ignoreFolder(const ArtefactItem &item)
{
    m_ignoreRules->add(
        IgnoreRule(IgnoreRule::Kind::folder, standardizedPath(item.path), lastPathComponent(item.path), now().toUTC()));
    applyIgnoreRules();
}

void AppStore::ignoreProject(const ArtefactItem &item)
{
    // Must come before item.project is dereferenced below.
    if (!canIgnoreProject(item))
        return;
    const QString root = standardizedPath(item.project->repositoryPath.value_or(item.project->projectPath));
    m_ignoreRules->add(IgnoreRule(IgnoreRule::Kind::project, root, lastPathComponent(root), now().toUTC()));
    applyIgnoreRules();
}

void AppStore::applyIgnoreRules()
{
    // Applies the enabled rules as a whole, not just the one added last.
    const QList<IgnoreRule> rules = m_ignoreRules->enabledRules();
    if (rules.isEmpty())
        return;
    QSet<QUuid> ignored;
    IgnoreRuleMatcher matcher(rules, m_fs);
    for (const ArtefactItem &item : m_scanSession->result().artefacts) {
        if (matcher.anyMatches(item))
            ignored.insert(item.id);
    }
    if (ignored.isEmpty())
        return;
    m_scanSession->setResult(m_scanSession->result().removing(ignored));
    m_scanSession->setGrowthState(ScanGrowthState::unavailable());
    m_scanSession->setCurrentHistoryRecordID(std::nullopt);
    selectionDidChange(m_selection.remove(m_scanSession->result().artefacts, ignored.values()));
    if (m_detailItemID && ignored.contains(*m_detailItemID))
        setDetailItemID(std::nullopt);
    // Looked at after the items were removed, so a group that lost its last item closes.
    if (m_openedGroup && groupItems(*m_openedGroup).isEmpty())
        setOpenedGroup(std::nullopt);
}

} // namespace tarnel
