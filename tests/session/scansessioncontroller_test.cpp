/*
 * Drives a scan session through starts, updates, outcomes, cancels, removals and restores, with a
 * scripted engine in place of a real scan and a clock moved by hand. A test starts a scan, feeds
 * the engine's latest scan and waits for the future of startScan, which ends once the history and
 * snapshot writes are over; only then are files read back. Several tests deliver events late or
 * out of order to check that an older scan, save or restore leaves newer state alone. Others
 * follow when the authorisation to clean is granted, kept or withdrawn.
 */
#include "model/sampledata.h"
#include "scan/scantexts.h"
#include "session/scanhistorystore.h"
#include "session/scansessioncontroller.h"
#include "session/scansnapshotstore.h"
#include "support/fakeclock.h"
#include "support/faultyfilesystem.h"
#include "support/futurewait.h"
#include "support/scanresultchecks.h"
#include "support/scriptedscanengine.h"
#include "support/sessionstatefortests.h"
#include "support/treebuilder.h"

#include <QCoreApplication>
#include <QMetaMethod>
#include <QMetaObject>
#include <QPromise>
#include <QSet>
#include <QStringList>
#include <QTimer>

#include <gtest/gtest.h>

#include <cerrno>

using namespace tarnel;
using tarnel::testing::expectSameResult;
using tarnel::testing::FakeClock;
using tarnel::testing::ScriptedScanEngine;
using tarnel::testing::TreeBuilder;
using tarnel::testing::waitForFuture;

namespace {

// The messages are spelled out here and not taken from the controller, so a change of wording has
// to be made in both places on purpose.
const QString inProgress = QStringLiteral("Scan in progress. Cleaning will be available when it finishes.");
const QString didNotFinish = QStringLiteral("This scan did not finish. Scan again before cleaning.");
const QString configurationChanged = QStringLiteral("Scan configuration changed. Scan again before cleaning.");

// The Docker switch gives a second fingerprint for the same roots, which tests use as "the
// settings changed". Normalising sorts and cleans the roots, so expectations must use the sorted
// order.
ScanConfigurationSnapshot configuration(QStringList roots, bool docker = false)
{
    ScanConfigurationSnapshot snapshot;
    snapshot.rootPaths = std::move(roots);
    snapshot.settings.scanDocker = docker;
    return snapshot.normalized();
}

// An empty size goes with the statuses pending and measuring, for an item found but not yet
// measured. Every item belongs to the same project whatever its path, so a record made from them
// has a single project entry.
ArtefactItem artefact(const QString &path, std::optional<qint64> size,
                      MeasurementStatus status = MeasurementStatus::calculated)
{
    ArtefactItem item;
    item.id = QUuid::createUuid();
    item.path = path;
    item.displayName = QStringLiteral("node_modules");
    item.sizeBytes = size;
    item.measurementStatus = status;
    ProjectContext project;
    project.projectName = QStringLiteral("shop");
    project.projectPath = QStringLiteral("/w/shop");
    item.project = project;
    return item;
}

ScanResult resultOf(QList<ArtefactItem> artefacts)
{
    return ScanResult::build(std::move(artefacts), {}, 1, 0);
}

// A session over stores in a temporary folder, driven by the scripted engine.
struct Fixture {
    // An empty path stands for a file in the fixture's own folder. Restore tests pass the paths of
    // another fixture, so that a new session reads what an earlier one saved.
    explicit Fixture(const ScanResult &initial = ScanResult::empty(), bool persists = true,
                     std::optional<ScanConfigurationSnapshot> configuration = std::nullopt,
                     QString snapshotPath = QString(), QString historyPath = QString())
        : snapshots(std::make_shared<ScanSnapshotStore>(
            snapshotPath.isEmpty() ? tree.path(QStringLiteral("scan-snapshot.json")) : snapshotPath))
        , history(std::make_shared<ScanHistoryStore>(
              historyPath.isEmpty() ? tree.path(QStringLiteral("scan-history.json")) : historyPath))
    {
        session = std::make_unique<ScanSessionController>(initial, snapshots, history, persists, configuration);
        session->setScanStarter(engine.starter());
        session->setClock(clock.clock());
        // Counts the invalidated signal, by which the session says that what was shown before can
        // no longer be relied on for cleaning. Tests compare the count before and after a step.
        QObject::connect(session.get(), &ScanSessionController::invalidated, session.get(), [this] { ++hookCalls; });
    }

    // Reads the file on the spot and does not wait for writes under way. A test has to wait for
    // the scan, the removal or a queued load first, or it may see the older file.
    ScanSnapshotLoadResult savedSnapshot() const { return snapshots->loadNow(); }

    // Runs a whole scan to completion with `result`.
    void completeScan(const ScanConfigurationSnapshot &config, const ScanResult &result)
    {
        QFuture<void> started = session->startScan(config, {});
        // The same result is sent as an interim result and as the outcome, so the session goes
        // through both paths of a normal scan.
        engine.latest().sendInterimResult(result).finish(result);
        // A failed ASSERT leaves only this helper, not the test that called it; the test goes on
        // and reports further failures.
        ASSERT_TRUE(waitForFuture(started));
    }

    // Must stay above the stores: members are initialised in the order of declaration, and the
    // constructor asks the tree for the stores' paths.
    TreeBuilder tree;
    FakeClock clock;
    ScriptedScanEngine engine;
    std::shared_ptr<ScanSnapshotStore> snapshots;
    std::shared_ptr<ScanHistoryStore> history;
    // Declared after the engine and the stores, so it is destroyed before them. Its destructor
    // cancels a running scan, and the engine's side of that scan has to exist then.
    std::unique_ptr<ScanSessionController> session;
    int hookCalls = 0;
};

// Runs the events waiting for this thread, which is how updates from the engine reach the session.
// It serves where a test looks at a scan that is still running and so has no finished future to
// wait for.
void spin()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
}

} // namespace

TEST(ScanSessionControllerTest, StartWithoutRootsChangesNothing)
{
    Fixture f;
    // The future comes back already finished, so a caller may wait for it without checking the
    // roots first.
    EXPECT_TRUE(f.session->startScan(configuration({}), {}).isFinished());
    EXPECT_FALSE(f.session->isScanning());
    // The engine was not asked at all, which is more than a scan that was started and then ended
    // at once.
    EXPECT_EQ(f.engine.startCount(), 0);
    EXPECT_EQ(f.hookCalls, 0);
}

TEST(ScanSessionControllerTest, StartShowsAMessageOnlyWhenThereIsAResultToSpeakOf)
{
    Fixture fresh;
    QFuture<void> started = fresh.session->startScan(configuration({QStringLiteral("/w")}), {});
    EXPECT_TRUE(fresh.session->isScanning());
    // There is no message since nothing was scanned before, but invalidated is still sent once, as
    // the next line checks.
    EXPECT_FALSE(fresh.session->freshnessMessage());
    EXPECT_EQ(fresh.hookCalls, 1);
    EXPECT_EQ(fresh.session->progress()->phase, QStringLiteral("Discovering projects\u2026"));
    EXPECT_EQ(fresh.session->roots(), QStringList{QStringLiteral("/w")});

    Fixture scanned;
    scanned.completeScan(configuration({QStringLiteral("/w")}), resultOf({artefact(QStringLiteral("/w/a"), 5)}));
    // This second scan is left running. Starting it withdraws the authorisation of the first at
    // once, before any new result has come in.
    scanned.session->startScan(configuration({QStringLiteral("/w")}), {});
    EXPECT_EQ(scanned.session->freshnessMessage(), inProgress);
    EXPECT_FALSE(scanned.session->hasWriteAuthorization());
    // The old result stays on screen until the new scan's first interim result.
    EXPECT_EQ(scanned.session->result().artefacts.size(), 1);
}

TEST(ScanSessionControllerTest, CompletedScansGrantFreshAuthorisationsAndAreRecordedThenSaved)
{
    Fixture f;
    // The roots are passed as b, a and are expected in the snapshot as a, b, because the
    // configuration was normalised.
    const ScanConfigurationSnapshot config = configuration({QStringLiteral("/w/b"), QStringLiteral("/w/a")});
    QFuture<void> started = f.session->startScan(config, {});
    ScanProgress progress{scantext::measuringPhase(), QStringLiteral("/w/a"), 1, 0};
    const ScanResult interim = resultOf({artefact(QStringLiteral("/w/a/x"), std::nullopt, MeasurementStatus::pending)});
    int resultSignals = 0;
    int progressSignals = 0;
    // Which results only measure the one before further: every interim
    // result after the first, and the outcome after one.
    QList<bool> measuresFurther;
    QObject::connect(f.session.get(), &ScanSessionController::resultChanged, [&] {
        ++resultSignals;
        // The flag is read inside the signal, since it describes the change just announced and the
        // next result replaces it.
        measuresFurther.append(f.session->resultMeasuresFurther());
    });
    QObject::connect(f.session.get(), &ScanSessionController::progressChanged, [&] { ++progressSignals; });
    // An equal progress causes no signal; every interim result does.
    f.engine.latest().sendProgress(progress).sendProgress(progress).sendInterimResult(interim).sendInterimResult(
        interim);
    // Without this the updates would still be queued, and the checks below would see the state
    // from before them.
    spin();
    EXPECT_EQ(f.session->progress(), progress);
    EXPECT_EQ(f.session->result().artefacts, interim.artefacts);
    EXPECT_EQ(progressSignals, 1);
    // Two equal interim results give two signals, while two equal progress values gave one.
    EXPECT_EQ(resultSignals, 2);

    // A minute passes between the start and the outcome, so the dates checked below can only be
    // the time of completion.
    f.clock.advance(60);
    const ScanResult final = resultOf({artefact(QStringLiteral("/w/a/x"), 500)});
    f.engine.latest().finish(final);
    ASSERT_TRUE(waitForFuture(started));
    // The three entries are the first interim result, which replaces what was shown before, the
    // second interim result, and the outcome.
    EXPECT_EQ(measuresFurther, (QList<bool>{false, true, true}));
    EXPECT_FALSE(f.session->isScanning());
    EXPECT_FALSE(f.session->progress());
    EXPECT_FALSE(f.session->activeScanID());
    EXPECT_TRUE(f.session->hasScanned());
    EXPECT_TRUE(f.session->hasWriteAuthorization());
    EXPECT_EQ(f.session->lastScanDate(), f.clock.now());
    // The record just written is the first of its fingerprint, so there is nothing yet to compare
    // it with.
    EXPECT_EQ(f.session->growthState(), ScanGrowthState::awaitingBaseline());
    EXPECT_TRUE(f.session->hasSuccessfulSnapshot());
    const std::optional<QUuid> firstRecord = f.session->currentHistoryRecordID();
    ASSERT_TRUE(firstRecord);

    const ScanSnapshotLoadResult saved = f.savedSnapshot();
    ASSERT_EQ(saved.kind, ScanSnapshotLoadResult::Kind::loaded);
    EXPECT_EQ(saved.snapshot->completion, ScanSnapshot::Completion::complete);
    // The snapshot holds the id of the history record, so the history has to be written first. A
    // later restore uses this link to find the growth again.
    EXPECT_EQ(saved.snapshot->historyRecordID, firstRecord);
    EXPECT_EQ(saved.snapshot->rootPaths, (QStringList{QStringLiteral("/w/a"), QStringLiteral("/w/b")}));
    EXPECT_EQ(saved.snapshot->configurationFingerprint, config.fingerprint());
    EXPECT_EQ(saved.snapshot->capturedAt, f.clock.now());

    // Kept to show that a second scan of the same configuration grants another authorisation and
    // does not extend the first one.
    const auto firstAuthorization = f.session->authorization();
    f.completeScan(config, resultOf({artefact(QStringLiteral("/w/a/x"), 800)}));
    EXPECT_NE(f.session->authorization(), firstAuthorization);
    ASSERT_EQ(f.session->growthState().kind, ScanGrowthState::Kind::compared);
    // Both scans have the same fingerprint, so the first becomes the baseline: 800 bytes now
    // against 500 before.
    EXPECT_EQ(f.session->growthState().comparison->totalChange, ScanGrowthChange::comparable(800, 500));
}

TEST(ScanSessionControllerTest, UpdatesAndOutcomeOfASupersededScanAreDropped)
{
    Fixture f;
    QFuture<void> first = f.session->startScan(configuration({QStringLiteral("/w")}), {});
    // The reference is taken before the second start, because latest() returns the newest scan
    // from then on.
    tarnel::testing::ScriptedScan &old = f.engine.latest();
    f.session->startScan(configuration({QStringLiteral("/v")}), {});
    EXPECT_TRUE(old.isCancelled());
    // These updates come after the cancel. A real worker can also send a little more before it
    // notices that it was stopped, so the session has to tell scans apart and cannot count on
    // silence.
    old.sendProgress(ScanProgress{QStringLiteral("old"), std::nullopt, 9, 9})
        .sendInterimResult(resultOf({artefact(QStringLiteral("/w/old"), 1)}));
    old.finish(resultOf({artefact(QStringLiteral("/w/old"), 1)}));
    // The future of the dropped scan still ends, so whoever waits for it is not left hanging.
    ASSERT_TRUE(waitForFuture(first));
    EXPECT_TRUE(f.session->isScanning());
    // The phase is the one the second scan began with, not "old".
    EXPECT_EQ(f.session->progress()->phase, scantext::discoveringPhase());
    EXPECT_TRUE(f.session->result().artefacts.isEmpty());
    EXPECT_FALSE(f.session->hasScanned());
    // Nothing was written either: a dropped outcome reaches neither the screen nor the disk.
    EXPECT_EQ(f.savedSnapshot().kind, ScanSnapshotLoadResult::Kind::missing);
}

TEST(ScanSessionControllerTest, CancelKeepsThePartialResultAndSavesItOnce)
{
    Fixture f;
    const ScanConfigurationSnapshot config = configuration({QStringLiteral("/w")});
    const ScanIssue issue{QUuid::createUuid(), QStringLiteral("Access needs to be re-granted"),
                          ScanIssue::Kind::bookmarkAccess, QStringLiteral("Add the folder again in Settings.")};
    f.session->startScan(config, {issue});
    // One item is measured and one is still being measured, since cancelling treats them
    // differently: the first is kept as it is, the second is marked cancelled and has no size.
    const ArtefactItem measured = artefact(QStringLiteral("/w/a"), 70);
    const ArtefactItem pending = artefact(QStringLiteral("/w/b"), std::nullopt, MeasurementStatus::measuring);
    f.engine.latest().sendInterimResult(resultOf({measured, pending}));
    spin();
    EXPECT_FALSE(f.session->resultMeasuresFurther()) << "the scan's first result";
    // The clock moves between start and cancel, so the date checked below is the moment of the
    // cancel.
    f.clock.advance(5);
    f.session->cancelScan();
    EXPECT_TRUE(f.session->resultMeasuresFurther()) << "only statuses and sizes change as it is cancelled";
    EXPECT_FALSE(f.session->isScanning());
    EXPECT_FALSE(f.session->progress());
    EXPECT_EQ(f.session->freshnessMessage(), didNotFinish);
    EXPECT_EQ(f.session->lastScanDate(), f.clock.now());
    EXPECT_EQ(f.session->issues(), QList<ScanIssue>{issue});
    // One signal came from the start and one from the cancel.
    EXPECT_EQ(f.hookCalls, 2);
    ASSERT_EQ(f.session->result().artefacts.size(), 2);
    EXPECT_EQ(f.session->result().artefacts[0], measured);
    EXPECT_EQ(f.session->result().artefacts[1].measurementStatus, MeasurementStatus::cancelled);
    EXPECT_FALSE(f.session->result().artefacts[1].sizeBytes);

    // The partial snapshot follows, with the issue (whose label reads back).
    ASSERT_TRUE(waitForFuture(f.snapshots->loadSnapshot()));
    // The load waited for above was asked for after the cancel on the same store, so it ends
    // behind the cancel's save and the file read here already holds it.
    const ScanSnapshotLoadResult saved = f.savedSnapshot();
    ASSERT_EQ(saved.kind, ScanSnapshotLoadResult::Kind::loaded);
    EXPECT_EQ(saved.snapshot->completion, ScanSnapshot::Completion::partial);
    // A partial scan is not recorded in the history: its total would be too small and would give a
    // false baseline for later growth.
    EXPECT_FALSE(saved.snapshot->historyRecordID);
    EXPECT_EQ(saved.snapshot->issues, QList<ScanIssue>{issue});
    EXPECT_EQ(saved.snapshot->result.artefacts, f.session->result().artefacts);

    // The count is reset to show that cancelling an idle session does nothing.
    f.hookCalls = 0;
    f.session->cancelScan();
    EXPECT_EQ(f.hookCalls, 0);
}

TEST(ScanSessionControllerTest, CancelBeforeTheFirstInterimResultNeverSavesThePreviousResultUnderNewRoots)
{
    Fixture f;
    // A cancelled scan leaves a partial snapshot and no complete one, so a
    // later cancel may write again.
    f.session->startScan(configuration({QStringLiteral("/old")}), {});
    // The interim result matters: the cancel has something of this scan to save because of it.
    f.engine.latest().sendInterimResult(resultOf({artefact(QStringLiteral("/old/a"), 3)}));
    spin();
    f.session->cancelScan();
    ASSERT_TRUE(waitForFuture(f.snapshots->loadSnapshot())); // queued behind the save
    ASSERT_EQ(f.savedSnapshot().snapshot->rootPaths, QStringList{QStringLiteral("/old")});

    // No interim result arrives for this scan, so the screen still shows /old/a while the
    // session's roots are already /new. A save at this moment would file the old artefacts under
    // the new folder.
    f.session->startScan(configuration({QStringLiteral("/new")}), {});
    f.session->cancelScan();
    ASSERT_TRUE(waitForFuture(f.snapshots->loadSnapshot()));
    const ScanSnapshotLoadResult saved = f.savedSnapshot();
    ASSERT_EQ(saved.kind, ScanSnapshotLoadResult::Kind::loaded);
    // The second cancel wrote nothing, so the partial snapshot of the first scan is still there
    // unchanged.
    EXPECT_EQ(saved.snapshot->rootPaths, QStringList{QStringLiteral("/old")});
    // The result on screen is still the old one.
    EXPECT_EQ(f.session->result().artefacts.size(), 1);
}

TEST(ScanSessionControllerTest, CancelAfterACompleteSnapshotWritesNoPartialOne)
{
    Fixture f;
    const ScanConfigurationSnapshot config = configuration({QStringLiteral("/w")});
    f.completeScan(config, resultOf({artefact(QStringLiteral("/w/a"), 5)}));
    f.session->startScan(config, {});
    // The second scan has a result of its own to save, so the complete snapshot on disk is the
    // only reason left for not writing.
    f.engine.latest().sendInterimResult(resultOf({artefact(QStringLiteral("/w/z"), 9)}));
    spin();
    f.session->cancelScan();
    ASSERT_TRUE(waitForFuture(f.snapshots->loadSnapshot()));
    // A complete scan on disk is worth more than a newer partial one, so the file still holds the
    // first scan.
    EXPECT_EQ(f.savedSnapshot().snapshot->completion, ScanSnapshot::Completion::complete);
}

TEST(ScanSessionControllerTest, ResetDuringAScanStopsItAndDropsItsOutcome)
{
    Fixture f;
    QFuture<void> started = f.session->startScan(configuration({QStringLiteral("/w")}), {});
    // Taken after the start, which sends a signal of its own, so that the check below measures the
    // reset alone.
    const int hookCalls = f.hookCalls;
    // The reset puts its own result on screen and leaves no authorisation or scanned state behind.
    f.session->resetSession(demoScanResult());
    EXPECT_FALSE(f.session->isScanning());
    EXPECT_FALSE(f.session->progress());
    EXPECT_FALSE(f.session->hasScanned());
    EXPECT_FALSE(f.session->hasWriteAuthorization());
    EXPECT_FALSE(f.session->freshnessMessage());
    EXPECT_EQ(f.hookCalls, hookCalls);
    EXPECT_TRUE(f.engine.latest().isCancelled());
    // The outcome arrives although the scan was cancelled. It must not replace the sample data,
    // yet the future of the scan has to end.
    f.engine.latest().finish(resultOf({artefact(QStringLiteral("/w/a"), 5)}));
    ASSERT_TRUE(waitForFuture(started));
    EXPECT_EQ(f.session->result().artefacts, demoScanResult().artefacts);
    // The last scan's fingerprint stays: a different configuration still says so.
    f.session->configurationDidChange(configuration({QStringLiteral("/elsewhere")}));
    EXPECT_EQ(f.session->freshnessMessage(), configurationChanged);
}

TEST(ScanSessionControllerTest, ConfigurationChangesWithdrawTheAuthorisationOnlyForAnotherFingerprint)
{
    // Without a scan there is no fingerprint to compare with, so a changed configuration
    // invalidates nothing and needs no message.
    Fixture fresh;
    fresh.session->configurationDidChange(configuration({QStringLiteral("/w")}));
    EXPECT_EQ(fresh.hookCalls, 0);
    EXPECT_FALSE(fresh.session->freshnessMessage());

    Fixture f;
    const ScanConfigurationSnapshot config = configuration({QStringLiteral("/w")});
    f.completeScan(config, resultOf({artefact(QStringLiteral("/w/a"), 5)}));
    const int hookCalls = f.hookCalls;
    // /w/. is cleaned to /w and gives the same fingerprint, so another spelling of a folder does
    // not cost the user the authorisation.
    f.session->configurationDidChange(configuration({QStringLiteral("/w/.")}));
    EXPECT_TRUE(f.session->hasWriteAuthorization());
    EXPECT_EQ(f.hookCalls, hookCalls);
    // The same root with Docker switched on is another fingerprint, so the scan no longer covers
    // what the settings ask for.
    f.session->configurationDidChange(configuration({QStringLiteral("/w")}, true));
    EXPECT_FALSE(f.session->hasWriteAuthorization());
    EXPECT_EQ(f.session->freshnessMessage(), configurationChanged);
    EXPECT_EQ(f.hookCalls, hookCalls + 1);
    // Going back does not bring the authorisation back.
    f.session->configurationDidChange(config);
    // The authorisation is discarded and not merely hidden while the fingerprints differ; only
    // another scan can bring a new one.
    EXPECT_FALSE(f.session->hasWriteAuthorization());
}

TEST(ScanSessionControllerTest, ConfigurationChangedDuringAScanGrantsNoAuthorisationAtCompletion)
{
    Fixture f;
    const ScanConfigurationSnapshot config = configuration({QStringLiteral("/w"), QStringLiteral("/v")});
    QFuture<void> started = f.session->startScan(config, {});
    f.session->configurationDidChange(configuration({QStringLiteral("/w")})); // a root removed
    // The outcome holds an item under /v, the root that was removed meanwhile. Granting the
    // authorisation here would allow cleaning in a folder that is no longer configured.
    f.engine.latest().finish(resultOf({artefact(QStringLiteral("/v/a"), 5)}));
    ASSERT_TRUE(waitForFuture(started));
    EXPECT_TRUE(f.session->hasScanned());
    EXPECT_FALSE(f.session->hasWriteAuthorization());
    EXPECT_EQ(f.session->freshnessMessage(), configurationChanged);
    // Applied and saved as usual.
    EXPECT_EQ(f.session->result().artefacts.size(), 1);
    // The snapshot carries the configuration the scan was started with, not the one in force when
    // it ended. With the newer one, a restore would take the scan for a match.
    EXPECT_EQ(f.savedSnapshot().snapshot->configurationFingerprint, config.fingerprint());
}

TEST(ScanSessionControllerTest, RestoreDuringAScanLeavesItsAuthorisationAlone)
{
    Fixture f;
    const ScanConfigurationSnapshot config = configuration({QStringLiteral("/w")});
    // The scan is already running when the restore is asked for, so the restore has to return
    // before it compares its configuration with that of the scan.
    QFuture<void> started = f.session->startScan(config, {});
    // A restore asked for another configuration while the scan runs reads nothing and changes nothing.
    ASSERT_TRUE(waitForFuture(f.session->restoreSavedScan(configuration({QStringLiteral("/other")}))));
    f.engine.latest().finish(resultOf({artefact(QStringLiteral("/w/a"), 5)}));
    ASSERT_TRUE(waitForFuture(started));
    EXPECT_TRUE(f.session->hasWriteAuthorization());
    // The configuration passed to the ignored restore must not count as a change, which would have
    // withheld the authorisation at completion.
    EXPECT_NE(f.session->freshnessMessage(), configurationChanged);
}

TEST(ScanSessionControllerTest, LateHistoryResultNeverTouchesANewerScan)
{
    Fixture f;
    const ScanConfigurationSnapshot config = configuration({QStringLiteral("/w")});
    QFuture<void> first = f.session->startScan(config, {});
    // As soon as the first scan is applied, and before its history write is
    // back, a second scan starts.
    QObject::connect(f.session.get(), &ScanSessionController::hasScannedChanged, f.session.get(), [&](bool scanned) {
        // The zero timer moves the start to a later turn of the event loop, so the second scan
        // does not begin inside the signal while the session is still applying the first.
        if (scanned)
            QTimer::singleShot(0, f.session.get(), [&] { f.session->startScan(config, {}); });
    });
    f.engine.latest().finish(resultOf({artefact(QStringLiteral("/w/a"), 5)}));
    // The first future ends after the second scan has begun, because it also covers the history
    // and snapshot writes.
    ASSERT_TRUE(waitForFuture(first));
    // Guards the set-up: if the second scan had not started, the checks below would not test a
    // late history result.
    ASSERT_EQ(f.engine.startCount(), 2);
    EXPECT_TRUE(f.session->isScanning());
    // The history id and the growth belong to the first scan. Shown now, they would be taken for
    // those of the scan that is running.
    EXPECT_FALSE(f.session->currentHistoryRecordID());
    EXPECT_EQ(f.session->growthState(), ScanGrowthState::unavailable());
    // The completed scan's snapshot was still saved, with its history link.
    const ScanSnapshotLoadResult saved = f.savedSnapshot();
    ASSERT_EQ(saved.kind, ScanSnapshotLoadResult::Kind::loaded);
    EXPECT_TRUE(saved.snapshot->historyRecordID);
    EXPECT_EQ(saved.snapshot->result.artefacts.size(), 1);
}

TEST(ScanSessionControllerTest, SnapshotOfACompletedScanHoldsThatScanEvenWhenANewerOneHasBegun)
{
    Fixture f;
    const ScanConfigurationSnapshot config = configuration({QStringLiteral("/w")});
    QFuture<void> first = f.session->startScan(config, {});
    QObject::connect(f.session.get(), &ScanSessionController::hasScannedChanged, f.session.get(), [&](bool scanned) {
        // The signal also tells when the flag goes back to false, and no scan is to be started
        // then.
        if (!scanned)
            return;
        QTimer::singleShot(0, f.session.get(), [&] {
            f.session->startScan(configuration({QStringLiteral("/other")}), {});
            // The newer scan also delivers a result. By the time the snapshot of the first scan is
            // written, the session may already show /other/x, so the snapshot has to be built from
            // what the first scan left and not from the session's current state.
            f.engine.latest().sendInterimResult(resultOf({artefact(QStringLiteral("/other/x"), 1)}));
        });
    });
    const ArtefactItem completed = artefact(QStringLiteral("/w/a"), 5);
    f.engine.latest().finish(resultOf({completed}));
    ASSERT_TRUE(waitForFuture(first));
    const ScanSnapshotLoadResult saved = f.savedSnapshot();
    ASSERT_EQ(saved.kind, ScanSnapshotLoadResult::Kind::loaded);
    // Result and roots are checked together, as a mixture of the two scans would be worse than
    // either one alone.
    EXPECT_EQ(saved.snapshot->result.artefacts, QList<ArtefactItem>{completed});
    EXPECT_EQ(saved.snapshot->rootPaths, QStringList{QStringLiteral("/w")});
}

TEST(ScanSessionControllerTest, SessionBuiltWithTheSampleDatasetNeverHoldsAnAuthorisation)
{
    // A configuration given at construction fills in the roots and the fingerprint, and the
    // initial result comes with a scan date. None of this grants an authorisation, as no scan has
    // completed.
    Fixture f(demoScanResult(), false, configuration({QStringLiteral("/w")}));
    EXPECT_FALSE(f.session->hasWriteAuthorization());
    EXPECT_TRUE(f.session->lastScanDate());
    EXPECT_EQ(f.session->activeFingerprint(), configuration({QStringLiteral("/w")}).fingerprint());
    EXPECT_EQ(f.session->roots(), QStringList{QStringLiteral("/w")});
}

TEST(ScanSessionControllerTest, DestroyingTheSessionCancelsItsScan)
{
    Fixture f;
    f.session->startScan(configuration({QStringLiteral("/w")}), {});
    // The scan belongs to the engine, which outlives the session, so the reference can still be
    // used after the session is gone.
    tarnel::testing::ScriptedScan &scan = f.engine.latest();
    EXPECT_FALSE(scan.isCancelled());
    // Without the cancel, a scan would go on running with no one left to take its result.
    f.session.reset();
    EXPECT_TRUE(scan.isCancelled());
}

TEST(ScanSessionControllerTest, WithoutPersistenceNothingIsWrittenAndTheCleanKeepsTheAuthorisation)
{
    Fixture f(ScanResult::empty(), false);
    const ArtefactItem a = artefact(QStringLiteral("/w/a"), 5);
    f.completeScan(configuration({QStringLiteral("/w")}), resultOf({a, artefact(QStringLiteral("/w/b"), 6)}));
    EXPECT_EQ(f.session->growthState(), ScanGrowthState::unavailable());
    EXPECT_FALSE(f.session->currentHistoryRecordID());
    // The future ends with success although there is nothing to write, so callers need no special
    // case for a session that does not persist.
    EXPECT_TRUE(waitForFuture(f.session->removeFromResult({a.id}, ResultRemoval::cleaned)));
    // The authorisation is withdrawn when a cleaned result cannot be saved. Here no save is tried,
    // so none can fail.
    EXPECT_TRUE(f.session->hasWriteAuthorization());
    EXPECT_EQ(f.session->result().artefacts.size(), 1);
    EXPECT_EQ(f.savedSnapshot().kind, ScanSnapshotLoadResult::Kind::missing);
    EXPECT_FALSE(QFileInfo::exists(f.history->fileUrl()));
}

TEST(ScanSessionControllerTest, CleanedResultIsSavedWithTheScansDateAndNoHistoryLink)
{
    Fixture f;
    const ArtefactItem a = artefact(QStringLiteral("/w/a"), 5);
    const ArtefactItem b = artefact(QStringLiteral("/w/b"), 6);
    f.completeScan(configuration({QStringLiteral("/w")}), resultOf({a, b}));
    // Taken before the clock moves on, to be compared with the date of the snapshot written after
    // the clean.
    const QDateTime scanDate = f.clock.now();
    const auto authorization = f.session->authorization();

    // An empty removal is finished at once and leaves the history link in place, which shows that
    // it does not count as a change.
    EXPECT_TRUE(f.session->removeFromResult({}, ResultRemoval::cleaned).isFinished());
    EXPECT_TRUE(f.session->currentHistoryRecordID());

    f.clock.advance(3600);
    ASSERT_TRUE(waitForFuture(f.session->removeFromResult({a.id}, ResultRemoval::cleaned)));
    EXPECT_EQ(f.session->result().artefacts, QList<ArtefactItem>{b});
    // It is the very same authorisation, so the user can go on cleaning the rest without another
    // scan.
    EXPECT_EQ(f.session->authorization(), authorization);
    EXPECT_FALSE(f.session->freshnessMessage());
    // The history record still counts 5 + 6 = 11 bytes while the result now holds 6. Growth
    // figures and the link are dropped because they no longer describe what is shown.
    EXPECT_EQ(f.session->growthState(), ScanGrowthState::unavailable());
    EXPECT_FALSE(f.session->currentHistoryRecordID());
    const ScanSnapshotLoadResult saved = f.savedSnapshot();
    EXPECT_FALSE(saved.snapshot->historyRecordID);
    // An hour has passed, but the date stays that of the scan: cleaning does not make the
    // remaining sizes any fresher.
    EXPECT_EQ(saved.snapshot->capturedAt, scanDate);
    EXPECT_EQ(saved.snapshot->result.artefacts, QList<ArtefactItem>{b});

    // Withdraws the authorisation before the next removal, as if something had changed while the
    // clean was running. The removal is still applied, but the message now asks for another scan.
    f.session->invalidate(QStringLiteral("gone"));
    ASSERT_TRUE(waitForFuture(f.session->removeFromResult({b.id}, ResultRemoval::cleaned)));
    EXPECT_EQ(f.session->freshnessMessage(),
              QStringLiteral("The scan changed after cleaning. Scan again before continuing."));
}

// What keeps artefacts by ID follows the removals: each is announced once,
// before removeFromResult returns, when the result already lacks them; an
// empty removal announces nothing.
TEST(ScanSessionControllerTest, EachRemovalIsAnnouncedOnceWithItsIDsAfterTheResultLacksThem)
{
    for (const ResultRemoval reason : {ResultRemoval::cleaned, ResultRemoval::ignored}) {
        SCOPED_TRACE(reason == ResultRemoval::cleaned ? "cleaned" : "ignored");
        Fixture f;
        const ArtefactItem a = artefact(QStringLiteral("/w/a"), 5);
        const ArtefactItem b = artefact(QStringLiteral("/w/b"), 6);
        f.completeScan(configuration({QStringLiteral("/w")}), resultOf({a, b}));
        QList<QList<QUuid>> announced;
        QObject::connect(f.session.get(), &ScanSessionController::itemsRemoved, f.session.get(),
                         [&](const QList<QUuid> &ids) {
                             // Checked inside the slot: a listener that looks at the result on
                             // this signal must already find the item gone.
                             EXPECT_EQ(f.session->result().artefacts, QList<ArtefactItem>{b});
                             announced.append(ids);
                         });

        f.session->removeFromResult({}, reason);
        EXPECT_TRUE(announced.isEmpty());
        QFuture<void> removed = f.session->removeFromResult({a.id}, reason);
        // Compared before waiting for the future, so the announcement has to come during the call
        // and not when the save is over.
        EXPECT_EQ(announced, QList<QList<QUuid>>{{a.id}});
        ASSERT_TRUE(waitForFuture(removed));
        // The save has ended by now and must not have announced the removal a second time.
        EXPECT_EQ(announced.size(), 1);
    }
}

TEST(ScanSessionControllerTest, StoreFailuresBecomeMessagesAndOnlyAFailedCleanSaveWithdraws)
{
    TreeBuilder blockers;
    blockers.file(QStringLiteral("file"), QByteArray("x"));
    // Each store's folder is a regular file, so no folder can be made there.
    Fixture f(ScanResult::empty(), true, std::nullopt, blockers.path(QStringLiteral("file/scan-snapshot.json")),
              blockers.path(QStringLiteral("file/scan-history.json")));
    const ArtefactItem a = artefact(QStringLiteral("/w/a"), 5);
    // The scan's future ends normally although neither file can be written: store failures become
    // messages and do not fail the scan.
    f.completeScan(configuration({QStringLiteral("/w")}), resultOf({a, artefact(QStringLiteral("/w/b"), 6)}));
    // What was found on disk is still true when saving it fails, so the authorisation stays.
    EXPECT_TRUE(f.session->hasWriteAuthorization());
    EXPECT_EQ(f.session->growthState(), ScanGrowthState::unavailable());
    EXPECT_FALSE(f.session->currentHistoryRecordID());
    // Only the beginning is compared, as the rest depends on the system's error. A missing message
    // turns into an empty string and fails the check, where reading an empty optional would be
    // undefined.
    EXPECT_TRUE(f.session->growthHistoryErrorMessage().value_or(QString()).startsWith(
        QStringLiteral("Scan growth history could not be saved: ")));
    EXPECT_TRUE(f.session->snapshotErrorMessage().value_or(QString()).startsWith(
        QStringLiteral("The latest scan could not be saved: ")));
    EXPECT_FALSE(f.session->hasSuccessfulSnapshot());

    ASSERT_TRUE(waitForFuture(f.session->removeFromResult({a.id}, ResultRemoval::cleaned)));
    // This failure does withdraw the authorisation, unlike the one after the scan: the cleaned
    // result exists on screen only, and the disk does not know of the removal.
    EXPECT_FALSE(f.session->hasWriteAuthorization());
    EXPECT_EQ(f.session->freshnessMessage(),
              QStringLiteral("The saved scan could not be updated. Scan again before continuing."));
    EXPECT_TRUE(f.session->snapshotErrorMessage().value_or(QString()).startsWith(
        QStringLiteral("The cleaned scan could not be saved: ")));
}

TEST(ScanSessionControllerTest, RestoreShowsTheSavedScanWithoutAuthorisation)
{
    const ScanConfigurationSnapshot config = configuration({QStringLiteral("/w")});
    const ScanConfigurationSnapshot other = configuration({QStringLiteral("/w")}, true);
    Fixture writer;
    // Two scans are saved a minute apart with 5 and 9 bytes, so the snapshot belongs to the second
    // record and the first serves as its baseline.
    writer.completeScan(config, resultOf({artefact(QStringLiteral("/w/a"), 5)}));
    writer.clock.advance(60);
    writer.completeScan(config, resultOf({artefact(QStringLiteral("/w/a"), 9)}));

    struct Case {
        const char *name;
        ScanConfigurationSnapshot current;
        const char *message;
    };
    // Both messages ask for another scan; they differ only in whether the saved configuration is
    // still the current one.
    const Case cases[] = {
        {"same configuration", config, "This is a saved scan. Scan again before cleaning."},
        {"another configuration", other, "Scan settings or folders changed. Scan again before cleaning."},
    };
    for (const Case &c : cases) {
        // Each case needs a new session, because a restore only reads into one that is empty.
        Fixture f(ScanResult::empty(), true, std::nullopt, writer.snapshots->fileUrl(), writer.history->fileUrl());
        ASSERT_TRUE(waitForFuture(f.session->restoreSavedScan(c.current)));
        EXPECT_FALSE(f.session->hasWriteAuthorization()) << c.name;
        EXPECT_TRUE(f.session->hasScanned()) << c.name;
        EXPECT_TRUE(f.session->hasSuccessfulSnapshot()) << c.name;
        EXPECT_EQ(f.session->freshnessMessage(), QString::fromUtf8(c.message)) << c.name;
        // The fingerprint is the one saved with the scan, not the one passed in, so later
        // configuration changes are judged against what was really scanned.
        EXPECT_EQ(f.session->activeFingerprint(), config.fingerprint()) << c.name;
        EXPECT_EQ(f.session->roots(), QStringList{QStringLiteral("/w")});
        EXPECT_EQ(f.session->result().artefacts.size(), 1);
        EXPECT_EQ(f.session->lastScanDate(), writer.clock.now());
        // A restore sends no invalidated signal: there was no authorisation that could be
        // withdrawn.
        EXPECT_EQ(f.hookCalls, 0);
        // The growth is loaded whether or not the configuration matches.
        ASSERT_EQ(f.session->growthState().kind, ScanGrowthState::Kind::compared) << c.name;
        // The growth is found through the record id in the snapshot: 9 bytes now against 5 in the
        // record before it.
        EXPECT_EQ(f.session->growthState().comparison->totalChange, ScanGrowthChange::comparable(9, 5));
    }
}

TEST(ScanSessionControllerTest, RestoreReadsNothingUnlessEmptyAndIdleAndReportsUnusableFiles)
{
    // This session is idle but already shows a result, so the unusable file beside it must not
    // even be read. A read would leave an error message, as the corrupt case below does.
    Fixture busy(demoScanResult());
    busy.tree.file(QStringLiteral("scan-snapshot.json"), QByteArray("garbage"));
    ASSERT_TRUE(waitForFuture(busy.session->restoreSavedScan(configuration({QStringLiteral("/w")}))));
    EXPECT_FALSE(busy.session->snapshotErrorMessage());
    EXPECT_TRUE(QFileInfo::exists(busy.snapshots->fileUrl()));

    // No file at all is the normal state before the first scan, so it gives neither a result nor a
    // message.
    Fixture missing;
    ASSERT_TRUE(waitForFuture(missing.session->restoreSavedScan(configuration({QStringLiteral("/w")}))));
    EXPECT_FALSE(missing.session->hasScanned());
    EXPECT_FALSE(missing.session->snapshotErrorMessage());

    Fixture corrupt;
    corrupt.tree.file(QStringLiteral("scan-snapshot.json"), QByteArray("garbage"));
    ASSERT_TRUE(waitForFuture(corrupt.session->restoreSavedScan(configuration({QStringLiteral("/w")}))));
    EXPECT_FALSE(corrupt.session->hasScanned());
    // There is no scan on screen to call outdated, so the failure is reported through the snapshot
    // error alone.
    EXPECT_FALSE(corrupt.session->freshnessMessage());
    EXPECT_TRUE(corrupt.session->snapshotErrorMessage().value_or(QString()).startsWith(
        QStringLiteral("The saved scan could not be restored: ")));
}

TEST(ScanSessionControllerTest, RestoredPartialOrUnlinkedSnapshotsHaveNoGrowth)
{
    const ScanConfigurationSnapshot config = configuration({QStringLiteral("/w")});
    Fixture writer;
    // Leaves a partial snapshot behind by cancelling after an interim result.
    writer.session->startScan(config, {});
    writer.engine.latest().sendInterimResult(resultOf({artefact(QStringLiteral("/w/a"), 5)}));
    spin();
    writer.session->cancelScan();
    ASSERT_TRUE(waitForFuture(writer.snapshots->loadSnapshot()));

    Fixture partial(ScanResult::empty(), true, std::nullopt, writer.snapshots->fileUrl(), writer.history->fileUrl());
    ASSERT_TRUE(waitForFuture(partial.session->restoreSavedScan(config)));
    EXPECT_EQ(partial.session->freshnessMessage(),
              QStringLiteral("This saved scan did not finish. Scan again before cleaning."));
    // A partial snapshot does not count as a successful one, just as after the cancel itself, so a
    // later cancelled scan may replace it.
    EXPECT_FALSE(partial.session->hasSuccessfulSnapshot());
    EXPECT_EQ(partial.session->growthState(), ScanGrowthState::unavailable());

    // A history record that has left the history: unavailable, message kept.
    ScanSnapshot unlinked = *writer.savedSnapshot().snapshot;
    // The saved partial scan is relabelled as complete and given a new random record id, which no
    // entry in the history can match.
    unlinked.completion = ScanSnapshot::Completion::complete;
    unlinked.historyRecordID = QUuid::createUuid();
    ASSERT_TRUE(writer.snapshots->saveNow(unlinked));
    Fixture stale(ScanResult::empty(), true, std::nullopt, writer.snapshots->fileUrl(), writer.history->fileUrl());
    ASSERT_TRUE(waitForFuture(stale.session->restoreSavedScan(config)));
    EXPECT_TRUE(stale.session->hasSuccessfulSnapshot());
    // The link is kept as it was saved even though it leads nowhere; only the growth becomes
    // unavailable.
    EXPECT_EQ(stale.session->currentHistoryRecordID(), unlinked.historyRecordID);
    EXPECT_EQ(stale.session->growthState(), ScanGrowthState::unavailable());
    // The history was read without trouble and just lacks the record, so this is not reported as
    // an error.
    EXPECT_FALSE(stale.session->growthHistoryErrorMessage());
}

TEST(ScanSessionControllerTest, ScanWhoseFutureIsCancelledWithoutAnOutcomeEndsTheScan)
{
    Fixture f;
    f.session->setScanStarter([](const ScanCoordinator &, const QStringList &, const QList<ScanIssue> &, QObject *,
                                 ScanCoordinator::UpdateCallback, CancellationToken) {
        // The promise is started, cancelled and finished without a result. The future is therefore
        // finished but holds no outcome, and the session has to notice that before it reads one.
        QPromise<ScanOutcome> promise;
        promise.start();
        promise.future().cancel();
        promise.finish();
        return promise.future();
    });
    const ScanResult shown = resultOf({artefact(QStringLiteral("/w/a"), 5)});
    // Sets the shown result directly, without a scan, to check that a scan ending like this leaves
    // it in place.
    tarnel::testing::SessionStateForTests::setResult(*f.session, shown);
    ASSERT_TRUE(waitForFuture(f.session->startScan(configuration({QStringLiteral("/w")}), {})));
    EXPECT_FALSE(f.session->isScanning());
    // The message is the same as after a cancel by the user.
    EXPECT_EQ(f.session->freshnessMessage(), didNotFinish);
    EXPECT_EQ(f.session->result().artefacts, shown.artefacts);
}

TEST(ScanSessionControllerTest, FailedHistoryWriteStillSavesTheSnapshotWithoutALink)
{
    TreeBuilder tree;
    tarnel::testing::FaultyFileSystem fs;
    const QString historyPath = tree.path(QStringLiteral("scan-history.json"));
    // The write of this one path fails as on a full disk. The snapshot store does not use this
    // file system, so exactly one of the two stores fails.
    fs.fail(tarnel::testing::FaultyFileSystem::Operation::write, historyPath, ENOSPC);
    auto snapshots = std::make_shared<ScanSnapshotStore>(tree.path(QStringLiteral("scan-snapshot.json")));
    // Built by hand because the fixture offers no way to give the history store another file
    // system.
    ScanSessionController session(ScanResult::empty(), snapshots, std::make_shared<ScanHistoryStore>(historyPath, fs),
                                  true);
    ScriptedScanEngine engine;
    session.setScanStarter(engine.starter());
    QFuture<void> started = session.startScan(configuration({QStringLiteral("/w")}), {});
    engine.latest().finish(resultOf({artefact(QStringLiteral("/w/a"), 5)}));
    ASSERT_TRUE(waitForFuture(started));
    EXPECT_TRUE(session.hasWriteAuthorization());
    EXPECT_EQ(session.growthState(), ScanGrowthState::unavailable());
    EXPECT_TRUE(session.growthHistoryErrorMessage().value_or(QString()).startsWith(
        QStringLiteral("Scan growth history could not be saved: ")));
    // The two saves are independent: a failed history costs the growth but not the saved scan.
    EXPECT_TRUE(session.hasSuccessfulSnapshot());
    const ScanSnapshotLoadResult saved = snapshots->loadNow();
    ASSERT_EQ(saved.kind, ScanSnapshotLoadResult::Kind::loaded);
    // No record was written, so the snapshot must not name one.
    EXPECT_FALSE(saved.snapshot->historyRecordID);
}

// A screen that shows the whole session redraws on `changed`: it must follow
// every change of every property, once, right after the property's own
// signal, and come for nothing else.
TEST(ScanSessionControllerTest, EveryPropertyChangeIsFollowedByOneChangedSignal)
{
    Fixture f;
    QStringList log;
    // Each signal has its own member pointer type, hence the generic parameter. The slot takes no
    // arguments, which lets it connect to a signal whatever it carries.
    const auto listen = [&](auto signal, const char *name) {
        QObject::connect(f.session.get(), signal, f.session.get(), [&log, name] { log.append(QLatin1String(name)); });
    };
    listen(&ScanSessionController::resultChanged, "result");
    listen(&ScanSessionController::hasScannedChanged, "hasScanned");
    listen(&ScanSessionController::isScanningChanged, "isScanning");
    listen(&ScanSessionController::progressChanged, "progress");
    listen(&ScanSessionController::issuesChanged, "issues");
    listen(&ScanSessionController::rootsChanged, "roots");
    listen(&ScanSessionController::lastScanDateChanged, "lastScanDate");
    listen(&ScanSessionController::freshnessMessageChanged, "freshnessMessage");
    listen(&ScanSessionController::snapshotErrorMessageChanged, "snapshotErrorMessage");
    listen(&ScanSessionController::growthHistoryErrorMessageChanged, "growthHistoryErrorMessage");
    listen(&ScanSessionController::growthStateChanged, "growthState");
    listen(&ScanSessionController::authorizationChanged, "authorization");
    listen(&ScanSessionController::activeFingerprintChanged, "activeFingerprint");
    listen(&ScanSessionController::currentHistoryRecordIDChanged, "currentHistoryRecordID");
    listen(&ScanSessionController::hasSuccessfulSnapshotChanged, "hasSuccessfulSnapshot");
    listen(&ScanSessionController::activeScanIDChanged, "activeScanID");
    listen(&ScanSessionController::changed, "changed");
    // Fifteen properties and the result, `changed`, `invalidated` and
    // `itemsRemoved`: a property added later joins the list above.
    const QMetaObject &meta = ScanSessionController::staticMetaObject;
    int ownSignals = 0;
    // Starting at methodOffset leaves out what QObject declares itself, such as destroyed, so only
    // the session's own signals are counted.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i)
        ownSignals += meta.method(i).methodType() == QMetaMethod::Signal ? 1 : 0;
    // 15 properties, the result and three others make 19. A new signal fails here first, which
    // reminds whoever adds it to listen to it above.
    EXPECT_EQ(ownSignals, 19);

    const ScanConfigurationSnapshot config = configuration({QStringLiteral("/w")});
    const ScanIssue issue{QUuid::createUuid(), QStringLiteral("Access needs to be re-granted"),
                          ScanIssue::Kind::bookmarkAccess, QStringLiteral("Add the folder again in Settings.")};
    // From here the session is taken through a full scan, a second one with growth, a changed
    // configuration, a removal, a cancel and a reset, so that nearly every property changes at
    // least once.
    QFuture<void> started = f.session->startScan(config, {issue});
    f.engine.latest()
        .sendProgress(ScanProgress{scantext::measuringPhase(), QStringLiteral("/w/a"), 1, 0})
        .sendInterimResult(resultOf({artefact(QStringLiteral("/w/a"), std::nullopt, MeasurementStatus::pending)}))
        .finish(resultOf({artefact(QStringLiteral("/w/a"), 5)}));
    ASSERT_TRUE(waitForFuture(started));
    f.completeScan(config, resultOf({artefact(QStringLiteral("/w/a"), 9)}));
    f.session->configurationDidChange(configuration({QStringLiteral("/w")}, true));
    f.session->finishWithoutScan({});
    f.session->finishWithoutScan({}); // no change: no signal
    // first() needs a result that is not empty; the artefact of the second scan is still shown at
    // this point.
    ASSERT_TRUE(
        waitForFuture(f.session->removeFromResult({f.session->result().artefacts.first().id}, ResultRemoval::ignored)));
    f.session->startScan(config, {});
    f.session->cancelScan();
    ASSERT_TRUE(waitForFuture(f.snapshots->loadSnapshot()));
    f.session->resetSession(demoScanResult());

    ASSERT_GE(log.size(), 2 * 15);
    // An even length comes first because the loop reads entries in pairs, and with an odd one the
    // last i + 1 would lie past the end.
    ASSERT_EQ(log.size() % 2, 0) << log.join(u' ').toStdString();
    QSet<QString> seen;
    for (qsizetype i = 0; i < log.size(); i += 2) {
        // A property's signal has to stand at each even place and `changed` at each odd one. A
        // `changed` sent twice, or without a cause, lands on an even place, and two property
        // signals in a row put a name on an odd one.
        EXPECT_NE(log.at(i), QStringLiteral("changed")) << "at " << i << ": " << log.join(u' ').toStdString();
        EXPECT_EQ(log.at(i + 1), QStringLiteral("changed")) << "at " << i + 1 << ": " << log.join(u' ').toStdString();
        seen.insert(log.at(i));
    }
    // 16 names are possible here. No store fails during the run, so the two error messages may
    // stay as they are, which leaves 14.
    EXPECT_GE(seen.size(), 14) << "most properties changed on the way";
}
