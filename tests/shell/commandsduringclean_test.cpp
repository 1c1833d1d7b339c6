// What the menu commands do while a clean is moving items, through the
// commands themselves in the window: a scan runs and stops the clean's
// remaining moves; the commands that change the selection are disabled and
// do nothing.

#include "app/appstore.h"
#include "config/settingsstore.h"
#include "kits/ui/tokens.h"
#include "session/scansessioncontroller.h"
#include "shell/contentview.h"
#include "shell/detailhost.h"
#include "shell/placeholderscreens.h"
#include "shell/tarnelcommands.h"

#include "support/fakeexporter.h"
#include "support/fakehome.h"
#include "support/futurewait.h"
#include "support/heldtrash.h"
#include "support/recordingworkspace.h"
#include "support/scannedplace.h"
#include "support/scriptedscanengine.h"
#include "support/treebuilder.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QTest>

#include <gtest/gtest.h>

using namespace tarnel;
namespace fixtures = tarnel::testing;
using namespace Qt::StringLiterals;

namespace {

class CommandsDuringCleanTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        orv::ORVMotion::setAnimationsEnabled(false);
        ContentViewOptions options;
        options.exportHandler = exporter.handler();
        options.services.workspace = workspace;
        options.services.trashOperation = trash.operation();
        window = std::make_unique<ContentView>(fixtures::withPlaceholders({}), std::move(options));
        ASSERT_TRUE(store().scanActions().completeOnboarding());
        store().settings().addScanRoot(tree.root());
        for (const QString &name : {u"a"_s, u"b"_s, u"c"_s})
            items.append(folderItem(name));
        const ScanResult found = ScanResult::build(items, {}, 0, 0);
        store().scanSession().setScanStarter(fixtures::immediateScanStarter([found] { return found; }));
        ASSERT_TRUE(fixtures::waitForFuture(store().scanActions().scanAgain()));
        ASSERT_TRUE(store().scanSession().hasWriteAuthorization());
        // From here on a scan runs until the test ends it.
        store().scanSession().setScanStarter(engine.starter());
        store().navigation().setSelectedSection(AppSection::review);
    }

    // Lets a clean that a failed test left held go before the window waits
    // for it.
    void TearDown() override { trash.release(); }

    AppStore &store() { return window->store(); }
    QAction *action(MenuCommand command) { return window->commands()->action(command); }

    ArtefactItem folderItem(const QString &project)
    {
        tree.file(project + u"/node_modules/content.bin"_s, 100);
        ArtefactItem item;
        item.id = QUuid::createUuid();
        item.path = tree.path(project + u"/node_modules"_s);
        item.realPlace = tarnel::testing::scannedPlace(item.path);
        item.displayName = u"node_modules"_s;
        item.ecosystem = EcosystemCategory::node;
        item.artefactType = ArtefactType::nodeModules;
        item.sizeBytes = 100;
        item.measurementStatus = MeasurementStatus::calculated;
        item.safetyLevel = SafetyLevel::safe;
        item.isSelectedByDefault = true;
        return item;
    }

    // Asks for the clean of what is selected and returns when its first
    // move has begun and the menus have followed.
    void startClean()
    {
        store().cleanRun().requestClean(CleanScope::allSelected());
        ASSERT_TRUE(trash.waitUntilMoving());
        ASSERT_TRUE(store().cleanRun().isCleaning());
        QCoreApplication::processEvents();
    }

    void finishClean()
    {
        trash.release();
        ASSERT_TRUE(fixtures::waitForFuture(store().cleanRun().lastStartedClean()));
        QCoreApplication::processEvents();
    }

    fixtures::FakeHome home;
    fixtures::TreeBuilder tree{home.path() + u"/work"_s};
    fixtures::FakeExporter exporter;
    std::shared_ptr<fixtures::RecordingWorkspace> workspace = std::make_shared<fixtures::RecordingWorkspace>();
    fixtures::HeldTrash trash;
    // Outlives the window, whose session may still hold its scan.
    fixtures::ScriptedScanEngine engine;
    std::unique_ptr<ContentView> window;
    QList<ArtefactItem> items;
};

} // namespace

// The Scan command stays open during a clean; a scan it starts is a new
// result, so the clean moves nothing more and its report shows what it
// skipped.
TEST_F(CommandsDuringCleanTest, TheScanCommandStopsTheRemainingMovesAndTheReportListsThem)
{
    store().selection().selectSafe();
    startClean();
    ASSERT_TRUE(action(MenuCommand::scan)->isEnabled());
    action(MenuCommand::scan)->trigger();
    ASSERT_EQ(engine.startCount(), 1);
    finishClean();

    EXPECT_EQ(trash.moves(), 1);
    EXPECT_FALSE(QFileInfo::exists(items[0].path));
    EXPECT_TRUE(QFileInfo::exists(items[1].path));
    EXPECT_TRUE(QFileInfo::exists(items[2].path));
    const CleanRun &run = store().cleanRun();
    ASSERT_TRUE(run.lastCleanRecord());
    EXPECT_EQ(run.lastCleanRecord()->skippedCount, 2);
    ASSERT_TRUE(run.cleanResult());
    EXPECT_EQ(run.cleanResult()->skippedCount, 2);
    EXPECT_EQ(window->detailHost()->screenWidget()->objectName(), u"placeholder-CleaningResultView"_s);
    EXPECT_TRUE(action(MenuCommand::cancelScan)->isEnabled()) << "the scan runs on";
    engine.latest().finish(ScanResult::build(items.mid(1), {}, 0, 0));
}

// Select Safe and Clear Selection are disabled while the clean runs, their
// triggers change nothing, and both come back when it ends.
TEST_F(CommandsDuringCleanTest, TheSelectionCommandsAreDisabledAndDoNothingUntilTheCleanEnds)
{
    store().selection().selectSafe();
    store().selection().toggleSelection(items[2]);
    const QSet<QUuid> selected{items[0].id, items[1].id};
    ASSERT_EQ(store().selection().selectedItemIDs(), selected);
    QCoreApplication::processEvents();
    ASSERT_TRUE(action(MenuCommand::selectSafe)->isEnabled()) << "the third is not selected";
    ASSERT_TRUE(action(MenuCommand::clearSelection)->isEnabled());

    startClean();
    EXPECT_FALSE(action(MenuCommand::selectSafe)->isEnabled());
    EXPECT_FALSE(action(MenuCommand::clearSelection)->isEnabled());
    action(MenuCommand::selectSafe)->trigger();
    action(MenuCommand::clearSelection)->trigger();
    EXPECT_EQ(store().selection().selectedItemIDs(), selected);

    finishClean();
    EXPECT_EQ(trash.moves(), 2);
    EXPECT_TRUE(QFileInfo::exists(items[2].path)) << "the selection never took it";
    EXPECT_TRUE(store().selection().selectedItemIDs().isEmpty()) << "the cleaned leave the selection";
    store().cleanRun().setCleanResult(std::nullopt);
    QCoreApplication::processEvents();
    EXPECT_TRUE(action(MenuCommand::selectSafe)->isEnabled());
    EXPECT_FALSE(action(MenuCommand::clearSelection)->isEnabled());
}
