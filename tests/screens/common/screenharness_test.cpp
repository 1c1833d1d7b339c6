/*
 * Drives a test harness that puts artefact folders on disk behind an AppStore. It checks that a
 * shown scan can be selected and cleaned, that a scan started through the store ends with a
 * prepared result or waits for a scripted engine, and that onboarding can be left undone. Where
 * the store works asynchronously, a test waits for the returned future before it reads the
 * outcome.
 */
#include "screens/support/screenharness.h"

#include "support/futurewait.h"

#include <QFileInfo>

#include <QLabel>

#include <gtest/gtest.h>

using namespace tarnel;
using namespace tarnel::testing;

// The harness is what every screen test trusts: a scan it shows must carry
// the write authorisation of a real one, so a clean through the store moves
// the harness's files into the fake home's Trash and nowhere else.
TEST(ScreenHarness, AShownScanIsAuthorisedAndItsArtefactsCanBeMovedToTheTrash)
{
    ScreenHarness harness;
    const ArtefactItem web = harness.folderItem(QStringLiteral("web/node_modules"));
    // The costlier safety level keeps this folder out of selectSafe() below, so the clean has one
    // item to move and one to leave alone.
    const ArtefactItem api = harness.folderItem(QStringLiteral("api/node_modules"), SafetyLevel::rebuildableButCostly);
    harness.showScan(ScreenHarness::resultOf({web, api}));

    AppStore &store = harness.store();
    EXPECT_EQ(store.scanSession().result().artefacts.size(), 2);
    store.selection().selectSafe();
    EXPECT_EQ(store.selection().selectedItemIDs(), QSet<QUuid>{web.id});
    store.cleanRun().requestClean(CleanScope::allSelected());
    ASSERT_TRUE(waitForFuture(store.cleanRun().lastStartedClean()));
    // Both folders are called node_modules, so the Trash listing cannot tell which one moved; the
    // two existence checks after it can.
    EXPECT_EQ(harness.trashFiles(), QStringList{QStringLiteral("node_modules")});
    EXPECT_FALSE(QFileInfo::exists(web.path));
    EXPECT_TRUE(QFileInfo::exists(api.path));
}

TEST(ScreenHarness, ScansStartedFromAScreenFindTheNextResultOrWaitForTheScript)
{
    ScreenHarness harness;
    const ArtefactItem web = harness.folderItem(QStringLiteral("web/node_modules"));
    harness.setNextScanResult(ScreenHarness::resultOf({web}));
    ASSERT_TRUE(waitForFuture(harness.store().scanActions().startScan()));
    EXPECT_EQ(harness.store().scanSession().result().artefacts.size(), 1);

    ScriptedScanEngine &engine = harness.useScriptedEngine();
    // The scripted engine has to be in place before this call. The scan then stays open until
    // finish() is called, which is what makes the isScanning() check below dependable rather than
    // a race.
    QFuture<void> scan = harness.store().scanActions().scanAgain();
    ASSERT_EQ(engine.startCount(), 1);
    EXPECT_TRUE(harness.store().scanSession().isScanning());
    engine.latest().finish(ScanResult::empty());
    ASSERT_TRUE(waitForFuture(scan));
    EXPECT_TRUE(harness.store().scanSession().result().artefacts.isEmpty());
}

TEST(ScreenHarness, NotOnboardedLeavesTheWelcomeToTheTest)
{
    ScreenHarness harness(false);
    EXPECT_FALSE(harness.store().settings().hasCompletedOnboarding());
    EXPECT_TRUE(harness.store().settings().scanRoots().isEmpty());

    QLabel label(QStringLiteral("screenshot"));
    label.resize(120, 30);
    const QString path = saveScreenshot(&label, QStringLiteral("harness-label"));
    ASSERT_FALSE(path.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(path));
}
