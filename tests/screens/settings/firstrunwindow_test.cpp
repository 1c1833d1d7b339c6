/*
 * Drives the complete window through onboarding with simulated clicks and keys. One test goes from
 * the welcome step to a started scan and on to the settings screen, with a lambda in place of the
 * folder dialog and a scripted engine in place of the scanner, so the test decides what is picked
 * and when the scan ends. The other shrinks the window and checks after Tab presses that the
 * focused control is whole inside its scroll area. Both switch animations off first and on again
 * in their last line.
 */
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
#include <QApplication>
#include <QLabel>
#include <QScrollArea>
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
    // Captures the tree by reference and answers every question with the same folder. The tree is
    // declared before the window, so it is still there whenever the window asks.
    options.services.folderAsker = [&tree](QWidget *, const FolderQuestion &) -> std::optional<QString> {
        return tree.path(QStringLiteral("shop"));
    };
    ContentView window(makeWindowScreens(), std::move(options));
    ScriptedScanEngine engine;
    // Set before any click, so the scan that "Start Scan" begins goes to the scripted engine.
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
    // Asserted rather than expected, because latest() below needs a scan that has started.
    ASSERT_EQ(engine.startCount(), 1);
    EXPECT_EQ(engine.latest().roots(), QStringList{tree.path(QStringLiteral("shop"))});
    // The session need not have taken the result when finish() returns, hence the wait, which
    // gives up after 10 seconds.
    engine.latest().finish(ScanResult::empty());
    ASSERT_TRUE(QTest::qWaitFor([&window] { return !window.store().scanSession().isScanning(); }, 10000));

    window.store().navigation().setSelectedSection(AppSection::settings);
    QCoreApplication::processEvents();
    auto *settings = qobject_cast<SettingsView *>(window.detailHost()->screenWidget());
    ASSERT_NE(settings, nullptr);
    // The root got its id when the folder was added, so the name of its row can only be built from
    // the stored root.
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

// At scale 2 a 1366×768 screen leaves the window 683×373 points inside its
// frame (its minimum gives way to the screen, as the first placement makes
// it): the first Tab gave "Choose Folders" the focus below the page's edge,
// and only the second scrolled. Every control Tab reaches in either step
// now lies whole in its page's viewport.
TEST(OnboardingWindow, EachControlTabReachesInAShortWindowIsScrolledIntoView)
{
    orv::ORVMotion::setAnimationsEnabled(false);
    FakeHome home;
    ContentViewOptions options;
    FakeExporter exporter;
    options.exportHandler = exporter.handler();
    ContentView window(makeWindowScreens(), std::move(options));
    // The minimum comes first: resize() never goes below it, so the window could otherwise stay
    // larger than the size under test.
    window.setMinimumSize(683, 373);
    window.resize(683, 373);
    window.show();
    window.activateWindow();
    // Qt reports a focus widget only while one of the application's windows is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto *flow = qobject_cast<OnboardingView *>(window.onboardingCover()->content());
    ASSERT_NE(flow, nullptr);
    // Measures against the nearest scroll area above the control. In a viewport 373 high, a
    // control 32 high at y 350 would end at 382, so it would count as cut.
    const auto shownWhole = [](QWidget *control) {
        for (QWidget *ancestor = control->parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
            if (auto *scroll = qobject_cast<QScrollArea *>(ancestor)) {
                const QRect inViewport(control->mapTo(scroll->viewport(), QPoint(0, 0)), control->size());
                return scroll->viewport()->rect().contains(inViewport);
            }
        }
        // Without a scroll area above it, a control cannot be scrolled out of sight.
        return true;
    };

    QTest::keyClick(&window, Qt::Key_Tab);
    auto *choose = flow->findChild<QAbstractButton *>(QStringLiteral("onboarding-choose-folders"));
    ASSERT_EQ(QApplication::focusWidget(), choose) << "the first Tab";
    EXPECT_TRUE(shownWhole(choose));
    saveScreenshot(&window, QStringLiteral("onboarding-window-first-tab"));
    for (const char *step : {"welcome", "folders"}) {
        if (QString::fromLatin1(step) == u"folders") {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space); // "Choose Folders" pressed
            QCoreApplication::processEvents();
            ASSERT_EQ(flow->step(), OnboardingView::Step::folders);
            ASSERT_NE(QApplication::focusWidget(), nullptr);
            EXPECT_TRUE(shownWhole(QApplication::focusWidget())) << "the step's first control";
        }
        // Tab wraps round at the end of the chain, so a step with fewer than twelve stops is
        // walked past its end and from its start again.
        for (int press = 0; press < 12; ++press) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget *focused = QApplication::focusWidget();
            ASSERT_NE(focused, nullptr);
            EXPECT_TRUE(shownWhole(focused))
                << step << ": " << qPrintable(focused->objectName()) << " after " << press + 1 << " Tab presses";
        }
        // Twelve presses may end on any control. The next pass begins with Space on whatever has
        // the focus, so the focus is put back on "Choose Folders".
        if (QString::fromLatin1(step) == u"welcome") {
            choose->setFocus(Qt::TabFocusReason);
            ASSERT_TRUE(choose->hasFocus());
        }
    }
    orv::ORVMotion::setAnimationsEnabled(true);
}
