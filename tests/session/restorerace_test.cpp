// A saved scan read back while the user starts a scan. The read runs on the
// store's worker, so which of the two reaches the session first is a matter
// of timing; the read is held here until the scan has started, so the late
// restore is what every run sees.

#include "session/scanhistorystore.h"
#include "session/scansessioncontroller.h"
#include "session/scansnapshotstore.h"
#include "support/futurewait.h"
#include "support/racingfilesystem.h"
#include "support/scriptedscanengine.h"
#include "support/treebuilder.h"

#include <QSemaphore>
#include <QUuid>

#include <gtest/gtest.h>

using namespace tarnel;
using tarnel::testing::RacingFileSystem;
using tarnel::testing::ScriptedScanEngine;
using tarnel::testing::TreeBuilder;
using tarnel::testing::waitForFuture;

namespace {

// Returned normalised because the same configuration is used to save the scan and later to restore
// it, and a saved scan is matched by fingerprint.
ScanConfigurationSnapshot workspaceConfiguration()
{
    ScanConfigurationSnapshot snapshot;
    snapshot.rootPaths = {QStringLiteral("/w")};
    return snapshot.normalized();
}

// One measured artefact is enough: if the late restore were applied after all, the empty result
// checked at the end of the test would hold this item.
ScanResult oneArtefactResult()
{
    ArtefactItem item;
    item.id = QUuid::createUuid();
    item.path = QStringLiteral("/w/a");
    item.displayName = QStringLiteral("node_modules");
    item.sizeBytes = 5;
    item.measurementStatus = MeasurementStatus::calculated;
    return ScanResult::build({item}, {}, 1, 0);
}

} // namespace

TEST(RestoreRace, ARestoreThatFinishesAfterAScanStartedLeavesTheScanAlone)
{
    TreeBuilder tree;
    const QString snapshotPath = tree.path(QStringLiteral("scan-snapshot.json"));
    const QString historyPath = tree.path(QStringLiteral("scan-history.json"));
    const ScanConfigurationSnapshot config = workspaceConfiguration();
    {
        // A first session writes the snapshot that the second one will read. It uses the plain
        // file system and is gone at the end of the block, so the hold staged below can only catch
        // the second session's read.
        ScriptedScanEngine engine;
        ScanSessionController writer(ScanResult::empty(), std::make_shared<ScanSnapshotStore>(snapshotPath),
                                     std::make_shared<ScanHistoryStore>(historyPath), true, std::nullopt);
        writer.setScanStarter(engine.starter());
        QFuture<void> saved = writer.startScan(config, {});
        const ScanResult result = oneArtefactResult();
        engine.latest().sendInterimResult(result).finish(result);
        // The scan's future ends after its save, so once it is done the snapshot file is there to
        // be restored.
        ASSERT_TRUE(waitForFuture(saved));
    }

    RacingFileSystem racing;
    QSemaphore scanStarted;
    // The semaphore starts at zero, so the read blocks here until the test releases it. Waiting
    // for the restore before that release would hang both sides.
    racing.stage(RacingFileSystem::Moment::before, RacingFileSystem::Call::status, snapshotPath,
                 [&scanStarted] { scanStarted.acquire(); });
    ScriptedScanEngine engine;
    ScanSessionController session(ScanResult::empty(), std::make_shared<ScanSnapshotStore>(snapshotPath, racing),
                                  std::make_shared<ScanHistoryStore>(historyPath), true, std::nullopt);
    session.setScanStarter(engine.starter());

    // Asked for while the session is idle and empty, since a restore reads nothing otherwise. The
    // scan started next is never finished, so it must still be running at the end.
    QFuture<void> restored = session.restoreSavedScan(config);
    session.startScan(config, {});
    scanStarted.release();
    ASSERT_TRUE(waitForFuture(restored));

    // Shows that the staged hold was reached. Without it the checks below would also pass if the
    // file had never been read.
    ASSERT_TRUE(racing.allRan());
    EXPECT_TRUE(session.isScanning());
    EXPECT_FALSE(session.hasScanned());
    EXPECT_TRUE(session.result().artefacts.isEmpty());
    EXPECT_FALSE(session.freshnessMessage());
}
