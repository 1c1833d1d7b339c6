/*
 * Exercises the scan starter interface twice: through a scripted engine that sends updates and
 * ends a scan only when the test says so, and once through the default starter on a real folder
 * tree. A starter takes a coordinator, roots, a context object with its callback and a
 * cancellation token, and returns a future. Updates reach the callback through the event loop, so
 * a test has to process events or wait on the future before it looks at what arrived.
 */
#include "scan/scanstarter.h"

#include "support/futurewait.h"
#include "support/scriptedscanengine.h"
#include "support/treebuilder.h"
#include "support/walkonlysettings.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace tarnel;
using namespace tarnel::testing;

namespace {

// A coordinator with no cache file for its size engine, so a size can't come from an earlier run
// and none is stored by the test.
ScanCoordinator plainCoordinator(ScanSettings options = walkOnlySettings())
{
    ScanEnvironment environment;
    environment.sizeEngineOptions = [] {
        SizeEngine::Options engine;
        engine.cacheFile.reset();
        return engine;
    };
    return ScanCoordinator(ProjectScanner(), options, {}, environment);
}

ScanResult resultMeasuring(qint64 bytes)
{
    ScanResult result;
    result.measuredBytes = bytes;
    return result;
}

// Records updates as short strings so that order and content can be compared in one go. The
// callback keeps a pointer to this object, which therefore has to outlive the scan.
struct Receiver {
    QObject context;
    QStringList seen; // "p:<bytes>" or "r:<bytes>"
    ScanCoordinator::UpdateCallback callback()
    {
        // An update that carries no progress is taken to be an interim result, and its pointer is
        // used without a check.
        return [this](const ScanUpdate &update) {
            if (const ScanProgress *progress = update.progress())
                seen.append(QStringLiteral("p:%1").arg(progress->measuredBytes));
            else
                seen.append(QStringLiteral("r:%1").arg(update.interimResult()->measuredBytes));
        };
    }
};

} // namespace

TEST(ScriptedScanEngine, DeliversOnCommandAndHoldsTheOutcomeUntilReleased)
{
    ScriptedScanEngine engine;
    const ScanStarter start = engine.starter();
    Receiver receiver;
    // Docker scanning is switched on only so that the test can recognise its own settings in the
    // coordinator the engine received.
    ScanSettings options = walkOnlySettings();
    options.scanDocker = true;
    QFuture<ScanOutcome> future = start(plainCoordinator(options), {QStringLiteral("/work")}, {}, &receiver.context,
                                        receiver.callback(), CancellationToken());
    ASSERT_EQ(engine.startCount(), 1);
    EXPECT_EQ(engine.latest().roots(), QStringList{QStringLiteral("/work")});
    EXPECT_TRUE(engine.latest().coordinator().settings().scanDocker);

    ScanProgress progress;
    progress.measuredBytes = 10;
    engine.latest().sendProgress(progress).sendInterimResult(resultMeasuring(10));
    EXPECT_TRUE(receiver.seen.isEmpty()) << "updates arrive through the event loop, not inside the send";
    QCoreApplication::processEvents();
    EXPECT_EQ(receiver.seen, (QStringList{QStringLiteral("p:10"), QStringLiteral("r:10")}));
    // A short wait that is expected to run out: both updates are in, yet the future must stay
    // unfinished until finish is called.
    EXPECT_FALSE(waitForFuture(future, std::chrono::milliseconds(50))) << "the outcome is held";

    engine.latest().sendProgress(progress);
    engine.latest().finish(resultMeasuring(30));
    ASSERT_TRUE(waitForFuture(future));
    EXPECT_EQ(receiver.seen.size(), 3) << "the outcome comes after the update sent before it";
    EXPECT_EQ(future.result().result.measuredBytes, 30);
    EXPECT_FALSE(future.result().wasCancelled);
}

// The result of 8 is still queued when the token is cancelled, so the receiver sees only r:5. The
// outcome nevertheless carries 8, because the engine remembers what was sent, not what was
// delivered.
TEST(ScriptedScanEngine, ACancelledScanDeliversNothingMoreAndEndsCancelled)
{
    ScriptedScanEngine engine;
    Receiver receiver;
    CancellationToken token;
    QFuture<ScanOutcome> future = engine.starter()(plainCoordinator(), {}, {}, &receiver.context, receiver.callback(),
                                                   token);
    engine.latest().sendInterimResult(resultMeasuring(5));
    QCoreApplication::processEvents();
    engine.latest().sendInterimResult(resultMeasuring(8)); // queued, then cancelled
    token.cancel();
    engine.latest().sendProgress(ScanProgress());
    ASSERT_TRUE(waitForFuture(future));
    EXPECT_EQ(receiver.seen, QStringList{QStringLiteral("r:5")});
    EXPECT_TRUE(future.result().wasCancelled);
    EXPECT_EQ(future.result().result.measuredBytes, 8) << "the latest interim result the scan had";
}

// With holding switched on, cancelling marks the scan as cancelled but leaves the future open.
// Even the plain finish that follows ends it as cancelled.
TEST(ScriptedScanEngine, HeldCancelledScansWaitForFinish)
{
    ScriptedScanEngine engine;
    engine.setHoldsCancelledScans(true);
    Receiver receiver;
    CancellationToken token;
    QFuture<ScanOutcome> future = engine.starter()(plainCoordinator(), {}, {}, &receiver.context, receiver.callback(),
                                                   token);
    token.cancel();
    EXPECT_FALSE(waitForFuture(future, std::chrono::milliseconds(50)));
    EXPECT_TRUE(engine.latest().isCancelled());
    engine.latest().finish(ScanResult());
    ASSERT_TRUE(waitForFuture(future));
    EXPECT_TRUE(future.result().wasCancelled);
}

TEST(ScanStarter, TheDefaultStarterRunsTheRealScan)
{
    TreeBuilder tree;
    // One project with a 3000-byte dependency folder, which has to come out as exactly one
    // artefact.
    tree.file(QStringLiteral("app/package.json"), QByteArray("{}")).file(QStringLiteral("app/node_modules/a.js"), 3000);
    Receiver receiver;
    QFuture<ScanOutcome> future = defaultScanStarter()(plainCoordinator(), {tree.root()}, {}, &receiver.context,
                                                       receiver.callback(), CancellationToken());
    ASSERT_TRUE(waitForFuture(future, std::chrono::seconds(60)));
    ASSERT_EQ(future.result().result.artefacts.size(), 1);
    EXPECT_EQ(future.result().result.artefacts.first().path, tree.path(QStringLiteral("app/node_modules")));
    EXPECT_FALSE(receiver.seen.isEmpty());
}
