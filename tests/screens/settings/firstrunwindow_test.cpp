#include "app/appstore.h"
#include "config/settingsstore.h"
#include "kits/ui/tokens.h"
#include "screens/settings/onboardingview.h"
#include "screens/settings/settingstexts.h"
#include "screens/settings/settingsview.h"
#include "shell/contentview.h"
#include "shell/detailhost.h"
#include "shell/onboardingcover.h"
#include "widgets/elidedlabel.h"
#include "window/windowscreens.h"

#include "screens/support/screenharness.h"
#include "support/fakeexporter.h"
#include "support/fakehome.h"
#include "support/scriptedscanengine.h"
#include "support/treebuilder.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using namespace tarnel;
using namespace tarnel::testing;

// The whole window, as `tarnel` starts with an empty data folder.
TEST(OnboardingWindow, AFirstRunFolderAndStartScanLeadToSettingsWithAccessGranted)
{
    orv::ORVMotion::setAnimationsEnabled(false);
    FakeHome home;
    TreeBuilder tree(home.path() + QStringLiteral("/work"));
    tree.folder(QStringLiteral("shop"));
    FakeExporter exporter;
    ContentViewOptions options;
    options.exportHandler = exporter.handler();
    options.services.folderAsker = [&tree](QWidget *, const FolderQuestion &) -> std::optional<QString> {
        return tree.path(QStringLiteral("shop"));
    };
    ContentView window(makeWindowScreens(), std::move(options));
    ScriptedScanEngine engine;
    window.store().scanSession().setScanStarter(engine.starter());
    window.show();

    ASSERT_TRUE(window.onboardingCover()->isCovering());
    auto *flow = qobject_cast<OnboardingView *>(window.onboardingCover()->content());
    ASSERT_NE(flow, nullptr);
    EXPECT_EQ(flow->step(), OnboardingView::Step::welcome);
    saveScreenshot(&window, QStringLiteral("onboarding-window-welcome"));

    QTest::mouseClick(flow->findChild<QAbstractButton *>(QStringLiteral("onboarding-choose-folders")), Qt::LeftButton);
    QTest::mouseClick(flow->findChild<QAbstractButton *>(QStringLiteral("folder-step-add-folder")), Qt::LeftButton);
    QTest::mouseClick(flow->findChild<QAbstractButton *>(QStringLiteral("folder-step-start-scan")), Qt::LeftButton);
    QCoreApplication::processEvents(); // the window follows on the next turn
    EXPECT_FALSE(window.onboardingCover()->isCovering());
    ASSERT_EQ(engine.startCount(), 1);
    EXPECT_EQ(engine.latest().roots(), QStringList{tree.path(QStringLiteral("shop"))});
    engine.latest().finish(ScanResult::empty());
    ASSERT_TRUE(QTest::qWaitFor([&window] { return !window.store().scanSession().isScanning(); }, 10000));

    window.store().navigation().setSelectedSection(AppSection::settings);
    QCoreApplication::processEvents();
    auto *settings = qobject_cast<SettingsView *>(window.detailHost()->screenWidget());
    ASSERT_NE(settings, nullptr);
    const ScanRoot root = window.store().settings().scanRoots().at(0);
    QWidget *row = settings->findChild<QWidget *>(QStringLiteral("scan-root-")
                                                  + root.id.toString(QUuid::WithoutBraces));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->findChild<ElidedLabel *>(QStringLiteral("scan-root-name"))->text(), QStringLiteral("shop"));
    ASSERT_NE(row->findChild<QLabel *>(QStringLiteral("scan-root-access")), nullptr);
    EXPECT_EQ(row->findChild<QLabel *>(QStringLiteral("scan-root-access"))->text(), accessGrantedText());
    saveScreenshot(&window, QStringLiteral("settings-window-after-first-scan"));
    orv::ORVMotion::setAnimationsEnabled(true);
}
