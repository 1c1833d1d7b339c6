/*
 * Runs a scan session end to end against temporary folders, with real snapshot and history stores
 * writing to disk. One test carries a scan through saving, restoring in a fresh session and
 * comparing with a later scan; the other destroys a session while a measurement is still in
 * progress. Both build their sessions through one helper, so two sessions given the same data
 * folder share state only through the JSON files there.
 */
#include "session/scanhistorystore.h"
#include "session/scansessioncontroller.h"
#include "session/scansnapshotstore.h"
#include "support/fakehome.h"
#include "support/futurewait.h"
#include "support/treebuilder.h"
#include "support/waituntil.h"
#include "support/walkonlysettings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace tarnel;
using tarnel::testing::FakeHome;
using tarnel::testing::TreeBuilder;
using tarnel::testing::waitForFuture;

namespace {

// Leaving out the measure argument passes an empty one to the size engine; the first test does
// this and still expects real byte counts.
std::unique_ptr<ScanSessionController> sessionIn(const QString &folder, const QString &home,
                                                 MeasureFunction measure = {})
{
    auto session = std::make_unique<ScanSessionController>(
        ScanResult::empty(), std::make_shared<ScanSnapshotStore>(folder + QStringLiteral("/scan-snapshot.json")),
        std::make_shared<ScanHistoryStore>(folder + QStringLiteral("/scan-history.json")), true);
    ScanEnvironment environment;
    environment.homeOverride = home;
    // The tool paths point below the given home at names neither test creates, which keeps the
    // result independent of the tools installed on the machine.
    environment.simulatorTool = home + QStringLiteral("/no-xcrun");
    environment.dockerPaths = platform::DockerToolPaths{{home + QStringLiteral("/no-docker")}, QString()};
    // Captures measure by value because the session can call this after the helper has returned.
    environment.sizeEngineOptions = [measure] {
        SizeEngine::Options options;
        options.measure = measure;
        return options;
    };
    session->setScanEnvironment(environment);
    return session;
}

} // namespace

TEST(ScanSessionIntegrationTest, RealScanIsSavedRestoredWithoutAuthorisationAndComparedNextTime)
{
    FakeHome home;
    TreeBuilder tree;
    // Two projects, each with a marker file and one folder of generated content, node_modules and
    // target, which gives the two artefacts expected below.
    tree.file(QStringLiteral("shop/package.json"), QByteArray("{}"))
        .file(QStringLiteral("shop/.git/HEAD"), QByteArray("ref: refs/heads/main\n"))
        .file(QStringLiteral("shop/node_modules/a/index.js"), 40000)
        .file(QStringLiteral("tool/Cargo.toml"), QByteArray("[package]"))
        .file(QStringLiteral("tool/target/debug/tool"), 8000);
    TreeBuilder data;

    ScanConfigurationSnapshot configuration;
    configuration.rootPaths = {tree.root()};
    configuration.settings = tarnel::testing::walkOnlySettings();
    // The same normalized configuration serves both scans and the restore, so roots and settings
    // cannot differ between them.
    configuration = configuration.normalized();

    auto first = sessionIn(data.root(), home.path());
    ASSERT_TRUE(waitForFuture(first->startScan(configuration, {}), std::chrono::seconds(60)));
    ASSERT_EQ(first->result().artefacts.size(), 2);
    EXPECT_TRUE(first->hasWriteAuthorization());
    EXPECT_EQ(first->growthState(), ScanGrowthState::awaitingBaseline());
    EXPECT_TRUE(QFileInfo::exists(data.path(QStringLiteral("scan-snapshot.json"))));
    EXPECT_TRUE(QFileInfo::exists(data.path(QStringLiteral("scan-history.json"))));
    // Ending the first session before the second exists means that the restore has only the saved
    // files to work from.
    first.reset();

    auto second = sessionIn(data.root(), home.path());
    ASSERT_TRUE(waitForFuture(second->restoreSavedScan(configuration)));
    EXPECT_EQ(second->result().artefacts.size(), 2);
    // Restoring brings the artefacts back but not the write authorization; only the new scan
    // further down grants it.
    EXPECT_FALSE(second->hasWriteAuthorization());
    EXPECT_EQ(second->freshnessMessage(), QStringLiteral("This is a saved scan. Scan again before cleaning."));
    EXPECT_EQ(second->growthState(), ScanGrowthState::awaitingBaseline());

    tree.file(QStringLiteral("shop/node_modules/b/index.js"), 60000);
    ASSERT_TRUE(waitForFuture(second->startScan(configuration, {}), std::chrono::seconds(60)));
    EXPECT_TRUE(second->hasWriteAuthorization());
    // Must be an ASSERT, as the next line dereferences the comparison.
    ASSERT_EQ(second->growthState().kind, ScanGrowthState::Kind::compared);
    const ScanGrowthComparison &comparison = *second->growthState().comparison;
    const ScanGrowthChange shop = comparison.projectChanges.value(makeRepositoryID(tree.path(QStringLiteral("shop"))));
    ASSERT_EQ(shop.kind, ScanGrowthChange::Kind::comparable);
    // The new file adds 60000 bytes; a lower bound still passes if the measurement also counts
    // block rounding or the new folder.
    EXPECT_GE(shop.currentBytes - shop.previousBytes, 60000);
    const ScanGrowthChange tool = comparison.projectChanges.value(makeRepositoryID(tree.path(QStringLiteral("tool"))));
    ASSERT_EQ(tool.kind, ScanGrowthChange::Kind::comparable);
    // Nothing under tool changed between the scans, so here the sizes must match exactly.
    EXPECT_EQ(tool.currentBytes, tool.previousBytes);
}

TEST(ScanSessionIntegrationTest, ASessionDestroyedMidScanNoLongerLeavesItsScanRunning)
{
    FakeHome home;
    TreeBuilder tree;
    tree.file(QStringLiteral("shop/package.json"), QByteArray("{}")).folder(QStringLiteral("shop/node_modules"));
    TreeBuilder data;
    ScanConfigurationSnapshot configuration;
    configuration.rootPaths = {tree.root()};
    configuration.settings = tarnel::testing::walkOnlySettings();
    configuration = configuration.normalized();

    // The measurement runs until it is told to stop; after ten seconds it
    // gives up so that a missing stop fails the test instead of hanging it.
    auto measuring = std::make_shared<std::atomic<bool>>(false);
    auto returned = std::make_shared<std::atomic<bool>>(false);
    auto stopped = std::make_shared<std::atomic<bool>>(false);
    // The flags are shared pointers captured by value, so they stay valid even if the measurement
    // outlives the test body. Since stopped is stored before returned, a true returned means
    // stopped already has its final value.
    MeasureFunction measure = [measuring, returned, stopped](const QString &, const RunCancellation &cancel) {
        measuring->store(true);
        stopped->store(
            tarnel::testing::waitUntil([&cancel] { return cancel.isCancelled(); }, std::chrono::seconds(10)));
        returned->store(true);
        return Measurement::ofCancelled();
    };
    auto session = sessionIn(data.root(), home.path(), measure);
    QFuture<void> scan = session->startScan(configuration, {});
    QElapsedTimer timer;
    timer.start();
    // Keeps this thread's events flowing while waiting for the measurement to begin, because
    // destroying the session earlier would not exercise a running scan. After 20 seconds the loop
    // gives up and the ASSERT fails.
    while (!measuring->load() && timer.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_TRUE(measuring->load());

    // The flags are read straight after this with no further wait, so the destructor itself has to
    // block until the measurement is over. Not waiting would leave returned false; waiting without
    // cancelling would set returned after ten seconds but leave stopped false.
    session.reset();
    EXPECT_TRUE(returned->load()) << "the scan still ran after its session was gone";
    // Told to stop, not given up after its ten seconds, however busy the
    // machine.
    EXPECT_TRUE(stopped->load()) << "the session cancelled its scan before waiting for it";
}
