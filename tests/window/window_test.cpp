#include "app/appstore.h"
#include "app/cleanhistory.h"
#include "config/settingsstore.h"
#include "kits/ui/tokens.h"
#include "session/scansessioncontroller.h"
#include "shell/application.h"
#include "shell/appservices.h"
#include "shell/contentview.h"
#include "shell/detailhost.h"
#include "shell/onboardingcover.h"
#include "shell/tarnelcommands.h"
#include "widgets/elidedlabel.h"
#include "window/windowscreens.h"

#include "screens/support/keyboardfocus.h"
#include "screens/support/layoutcheck.h"
#include "screens/support/screenharness.h"
#include "support/fakeexporter.h"
#include "support/fakehome.h"
#include "support/latin1names.h"
#include "support/modalpanelwatch.h"
#include "support/qtprinting.h"
#include "support/recordingworkspace.h"
#include "support/treebuilder.h"

#include <QAbstractAnimation>
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

using namespace tarnel;
using namespace Qt::StringLiterals;

namespace {

constexpr int kWaitMs = 20000;

// The application's window with every screen that exists, over a fake home.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        orv::ORVMotion::setAnimationsEnabled(false);
        ContentViewOptions options;
        options.exportHandler = exporter.handler();
        options.services.workspace = workspace;
        window = std::make_unique<ContentView>(makeWindowScreens(), std::move(options));
        window->show();
        ASSERT_TRUE(
            QTest::qWaitFor([this] { return window->startCount() == 1 && window->startUp().isFinished(); }, kWaitMs));
    }

    void scanTreeFromTheMenu()
    {
        window->store().settings().addScanRoot(tree.root());
        // The menus follow the stores on the next turn of the event loop.
        QCoreApplication::processEvents();
        QAction *scan = window->commands()->action(MenuCommand::scan);
        ASSERT_TRUE(scan->isEnabled());
        scan->trigger();
        const ScanSessionController &session = window->store().scanSession();
        ASSERT_TRUE(QTest::qWaitFor([&session] { return session.hasScanned() && !session.isScanning(); }, kWaitMs));
        // The scan ends for the store once its snapshot is written; the store
        // clears the selection then, so the test selects only afterwards.
        ASSERT_TRUE(QTest::qWaitFor([&session] { return session.hasSuccessfulSnapshot(); }, kWaitMs));
        QCoreApplication::processEvents();
    }

    // The screens follow the store on later turns of the event loop, and
    // History's loads its page on a worker when it is first shown: once the
    // page is in and every presenter in the window has delivered, the
    // layouts they touched are settled.
    void waitForScreens()
    {
        ASSERT_TRUE(QTest::qWaitFor(
            [this] {
                return !window->store().history().isLoading() && tarnel::testing::presentersHaveDelivered(window.get());
            },
            kWaitMs));
        QCoreApplication::sendPostedEvents();
    }

    static void saveScreenshot(QWidget &widget, const QString &name)
    {
        const QString folder = QStringLiteral(TARNEL_GALLERY_DIR);
        QDir().mkpath(folder);
        QCoreApplication::sendPostedEvents();
        EXPECT_TRUE(widget.grab().save(folder + u"/shell-window-"_s + name + u".png"_s));
    }

    tarnel::testing::FakeHome home;
    tarnel::testing::TreeBuilder tree;
    tarnel::testing::FakeExporter exporter;
    std::shared_ptr<tarnel::testing::RecordingWorkspace> workspace =
        std::make_shared<tarnel::testing::RecordingWorkspace>();
    std::unique_ptr<ContentView> window;
};

// Every branch of the detail column, whether its screen exists or is still a
// placeholder, is built in the column, before and after a scan.
// The menu bar, File first, shows every menu at every window size: none
// hides behind the bar's overflow button, where a Quit would not be found.
TEST_F(WindowTest, TheMenuBarShowsEveryMenuAtEveryWindowSize)
{
    QMenuBar *bar = window->menuBar();
    ASSERT_EQ(bar->actions().first()->text(), u"&File"_s);
    for (const QSize &size : tarnel::testing::layoutCheckSizes) {
        window->resize(size);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        for (QAction *menu : bar->actions()) {
            const QRect geometry = bar->actionGeometry(menu);
            EXPECT_FALSE(geometry.isEmpty()) << menu->text().toStdString() << " at " << size.width();
            EXPECT_TRUE(bar->rect().contains(geometry)) << menu->text().toStdString() << " at " << size.width();
        }
    }
    window->resize(tarnel::testing::layoutCheckSizes.front());
    QCoreApplication::processEvents();
    saveScreenshot(*window, u"menus-at-smallest"_s);
}

// Only Help opened from the keyboard: File, Navigate, Scan and Clean Plan
// had no Alt letter.
TEST_F(WindowTest, EveryMenuOpensWithAnAltLetterOfItsOwn)
{
    installHelpMenu(window->menuBar());
    QList<QKeyCombination> taken;
    for (QAction *menuAction : window->menuBar()->actions()) {
        QMenu *menu = menuAction->menu();
        ASSERT_NE(menu, nullptr);
        const std::string title = menuAction->text().toStdString();
        const QKeySequence mnemonic = QKeySequence::mnemonic(menuAction->text());
        ASSERT_EQ(mnemonic.count(), 1) << title << " has no Alt letter";
        EXPECT_FALSE(taken.contains(mnemonic[0])) << title << " shares its letter";
        taken << mnemonic[0];

        // A closed menu leaves the offscreen platform without an active
        // window, and keys reach shortcuts only in one.
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        QTest::keyClick(window.get(), mnemonic[0].key(), Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000)) << title << " did not open";
        QTest::keyClick(menu, Qt::Key_Escape);
        EXPECT_TRUE(QTest::qWaitFor([menu] { return !menu->isVisible(); }, 2000)) << title << " stayed open";
        // Escape leaves the bar in its keyboard mode; a click in the window
        // ends it.
        QTest::mouseClick(window->centralWidget(), Qt::LeftButton, {}, QPoint(1, 1));
    }
    EXPECT_EQ(taken.size(), 5) << "File, Navigate, Scan, Clean Plan and Help";
}

// Each item of each menu has an access key of its own in its menu, as GNOME
// and KDE menus have: Alt+S then S scans, Alt+F then Q quits. The items had
// none, so an open menu could only be walked with the arrow keys.
TEST_F(WindowTest, EveryMenuItemHasAnAccessKeyOfItsOwnAndAltThenTheKeyActs)
{
    installHelpMenu(window->menuBar());
    ASSERT_TRUE(window->store().scanActions().completeOnboarding());
    tree.file(u"web/package.json"_s, QByteArray("{}")).file(u"web/node_modules/left-pad/index.js"_s, 4096);
    window->store().settings().addScanRoot(tree.root());
    QCoreApplication::processEvents(); // the menus follow on the next turn

    const auto expectOwnKeys = [](const QList<QAction *> &actions, const QString &where) {
        QList<QKeyCombination> taken;
        for (QAction *action : actions) {
            if (action->isSeparator())
                continue;
            const std::string title = QString(where + u": "_s + action->text()).toStdString();
            const QKeySequence key = QKeySequence::mnemonic(action->text());
            EXPECT_EQ(key.count(), 1) << title << " has no access key";
            if (key.count() != 1)
                continue;
            EXPECT_FALSE(taken.contains(key[0])) << title << " shares its access key";
            taken << key[0];
        }
        EXPECT_FALSE(taken.isEmpty()) << where.toStdString();
    };
    QMenuBar *bar = window->menuBar();
    expectOwnKeys(bar->actions(), u"menu bar"_s);
    for (QAction *menuAction : bar->actions()) {
        ASSERT_NE(menuAction->menu(), nullptr);
        expectOwnKeys(menuAction->menu()->actions(), menuAction->text());
    }

    const auto openWithAlt = [this](Qt::Key key, const QString &menuName) -> QMenu * {
        auto *menu = window->findChild<QMenu *>(menuName);
        if (!menu)
            return nullptr;
        // Keys reach the bar's shortcuts only in the focused window; the
        // offscreen platform leaves the focus on a menu closed by its item.
        window->activateWindow();
        if (!QTest::qWaitFor([this] { return QGuiApplication::focusWindow() == window->windowHandle(); }, kWaitMs))
            return nullptr;
        QTest::keyClick(window.get(), key, Qt::AltModifier);
        return QTest::qWaitFor([menu] { return menu->isVisible(); }, kWaitMs) ? menu : nullptr;
    };
    QMenu *scanMenu = openWithAlt(Qt::Key_S, u"ScanMenu"_s);
    ASSERT_NE(scanMenu, nullptr) << "Alt+S opens Scan";
    QTest::keyClick(scanMenu, Qt::Key_S);
    const ScanSessionController &session = window->store().scanSession();
    EXPECT_TRUE(QTest::qWaitFor([&session] { return session.hasScanned() && !session.isScanning(); }, kWaitMs))
        << "S scans";
    EXPECT_TRUE(QTest::qWaitFor([scanMenu] { return !scanMenu->isVisible(); }, kWaitMs));

    QMenu *fileMenu = openWithAlt(Qt::Key_F, u"FileMenu"_s);
    ASSERT_NE(fileMenu, nullptr) << "Alt+F opens File";
    // Quitting ends the event loop: Q is typed while it runs.
    QTimer::singleShot(0, fileMenu, [fileMenu] { QTest::keyClick(fileMenu, Qt::Key_Q); });
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
    timeout.start(kWaitMs);
    EXPECT_EQ(QApplication::exec(), 0) << "Q did not quit";
    EXPECT_FALSE(window->isVisible());
}

TEST_F(WindowTest, EveryScreenIsBuiltInTheDetailColumnBeforeAndAfterAScan)
{
    ASSERT_TRUE(window->store().scanActions().completeOnboarding());
    tree.file(u"web/package.json"_s, QByteArray("{}")).file(u"web/node_modules/left-pad/index.js"_s, 4096);
    for (const bool scanned : {false, true}) {
        if (scanned)
            scanTreeFromTheMenu();
        for (const AppSection section :
             {AppSection::overview, AppSection::review, AppSection::history, AppSection::settings}) {
            window->store().navigation().setSelectedSection(section);
            QCoreApplication::processEvents(); // the window follows on the next turn
            QWidget *screen = window->detailHost()->screenWidget();
            ASSERT_NE(screen, nullptr);
            EXPECT_EQ(screen->parentWidget(), window->detailHost());
            EXPECT_TRUE(screen->isVisible());
            QCoreApplication::processEvents();
        }
    }
    CleanResult result;
    result.artefactCount = 1;
    window->store().cleanRun().setCleanResult(result);
    QCoreApplication::processEvents();
    EXPECT_EQ(window->detailHost()->shownScreen(), DetailScreen::cleaningResult);
    EXPECT_TRUE(window->detailHost()->screenWidget()->isVisible());
}

// The whole window, sidebar and menus around the screen, holds its layout at
// every size: on the first run's cover, in each section before and after a
// scan, on a group with an artefact's panel and on a clean's result. The
// project's folder name holds a line break and a tab, and seven folders
// beside it have names that are not UTF-8: every label and painted text
// shows the name as one line shows it, and the issue's line its names.
TEST_F(WindowTest, TheWholeWindowHoldsItsLayoutInEveryPlaceAtEverySize)
{
    const QString project = u"new\nline\tweb"_s;
    const QByteArray root = QFile::encodeName(tree.root());
    QList<QByteArray> latin1;
    for (const char *name : tarnel::testing::latin1FolderNames) {
        latin1.append(root + '/' + name);
        ASSERT_EQ(::mkdir(latin1.last().constData(), 0755), 0);
    }
    // The temporary tree's removal would not find them by their names.
    const auto removeLatin1 = qScopeGuard([&latin1] {
        for (const QByteArray &path : std::as_const(latin1))
            ::rmdir(path.constData());
    });
    const auto settle = [this] { waitForScreens(); };
    // The first run's cover hides the screen beneath it: it is checked alone.
    auto *cover = window->findChild<OnboardingCover *>();
    ASSERT_NE(cover, nullptr);
    ASSERT_TRUE(cover->isCovering());
    for (const QSize &size : tarnel::testing::layoutCheckSizes) {
        window->resize(size);
        settle();
        for (const QString &fault : tarnel::testing::layoutFaults(cover, u"window"_s, u"first run"_s))
            ADD_FAILURE() << fault.toStdString();
    }
    ASSERT_TRUE(window->store().scanActions().completeOnboarding());
    tree.file(project + u"/package.json"_s, QByteArray("{}")).file(project + u"/node_modules/left-pad/index.js"_s, 4096);
    for (const bool scanned : {false, true}) {
        if (scanned) {
            scanTreeFromTheMenu();
            ASSERT_EQ(window->store().scanSession().issues().size(), 1);
        }
        for (const AppSection section :
             {AppSection::overview, AppSection::review, AppSection::history, AppSection::settings}) {
            window->store().navigation().setSelectedSection(section);
            settle();
            if (scanned)
                saveScreenshot(*window, rawValue(section) + u"-line-break-name"_s);
            tarnel::testing::expectLayoutHolds(window.get(), u"window"_s,
                                               rawValue(section) + (scanned ? u" scanned"_s : u" empty"_s), settle);
        }
    }
    window->store().navigation().setSelectedSection(AppSection::overview);
    const ArtefactItem modules = window->store().scanSession().result().artefacts.first();
    window->store().navigation().setOpenedGroup(OpenedGroup::project(project, tree.path(project)));
    window->store().navigation().setDetailItemID(modules.id);
    settle();
    tarnel::testing::expectLayoutHolds(window.get(), u"window"_s, u"group with panel"_s, settle);
    saveScreenshot(*window, u"group-with-panel"_s);

    CleanResult result;
    result.artefactCount = 1;
    window->store().cleanRun().setCleanResult(result);
    settle();
    ASSERT_EQ(window->detailHost()->shownScreen(), DetailScreen::cleaningResult);
    tarnel::testing::expectLayoutHolds(window.get(), u"window"_s, u"clean result"_s, settle);
}

// Tab runs down the sidebar, then through the section's screen as it is
// read, in every section after a scan.
TEST_F(WindowTest, TabRunsInReadingOrderInEverySection)
{
    ASSERT_TRUE(window->store().scanActions().completeOnboarding());
    tree.file(u"web/package.json"_s, QByteArray("{}")).file(u"web/node_modules/left-pad/index.js"_s, 4096);
    tree.file(u"tool/Cargo.toml"_s, QByteArray("[package]\nname = \"tool\"\n")).file(u"tool/target/debug/tool"_s, 8192);
    // A cache of the home's below the treemap, on the System card: the
    // treemap's tiles, made when the scan arrives, came after that card.
    tarnel::testing::TreeBuilder homeTree(home.path());
    homeTree.file(u".gradle/caches/modules-2/files/lib.jar"_s, 2048);
    scanTreeFromTheMenu();
    window->store().selection().toggleSelection(window->store().scanSession().result().artefacts.first());
    // The Overview's Downloads button, above everything else of the screen,
    // came after everything else in Tab order.
    window->store().settings().setDownloadsReportEnabled(true);
    for (const AppSection section :
         {AppSection::overview, AppSection::review, AppSection::history, AppSection::settings}) {
        window->store().navigation().setSelectedSection(section);
        waitForScreens();
        const QList<QWidget *> reached = tarnel::testing::tabOrder(window.get());
        const QStringList names = tarnel::testing::objectNames(reached);
        SCOPED_TRACE(QString(rawValue(section) + u": "_s + names.join(u' ')).toStdString());
        EXPECT_GE(reached.size(), 2);
        if (section == AppSection::overview) {
            EXPECT_TRUE(names.contains(u"treemapTileHeader"_s));
            EXPECT_TRUE(names.contains(u"overviewSystemList-cards"_s));
            EXPECT_TRUE(names.contains(u"downloads-report-button"_s));
        }
        tarnel::testing::expectReadingOrder(reached, window.get());
    }

    // The group screen, with its selection bar and an artefact's panel.
    window->store().navigation().setSelectedSection(AppSection::overview);
    const ArtefactItem modules = window->store().scanSession().result().artefacts.first();
    window->store().navigation().setOpenedGroup(OpenedGroup::project(u"web"_s, tree.path(u"web"_s)));
    window->store().navigation().setDetailItemID(modules.id);
    waitForScreens();
    const QList<QWidget *> reached = tarnel::testing::tabOrder(window.get());
    const QStringList names = tarnel::testing::objectNames(reached);
    SCOPED_TRACE(names.join(u' ').toStdString());
    EXPECT_TRUE(names.contains(u"groupMoveButton"_s));
    EXPECT_TRUE(names.contains(u"detailMoveButton"_s));
    tarnel::testing::expectReadingOrder(reached, window.get());
}

// Shown first after a scan, the scan's issue lines stood 29 px apart, and
// 23 once the Overview was left and opened again: the panel shrank under the
// pointer. Its lines stand alike both times, each as tall as its text.
TEST_F(WindowTest, TheScanIssuesStandAlikeAfterTheScanAndOnComingBack)
{
    ASSERT_TRUE(window->store().scanActions().completeOnboarding());
    tree.file(u"web/package.json"_s, QByteArray("{}")).file(u"web/node_modules/left-pad/index.js"_s, 4096);
    tree.file(u"docs/readme.txt"_s, 16);
    // A folder whose name is not UTF-8 in each of two folders: an issue each.
    const QByteArray root = QFile::encodeName(tree.root());
    const QList<QByteArray> unreadable{root + '/' + tarnel::testing::latin1FolderNames[0],
                                       root + "/docs/" + tarnel::testing::latin1FolderNames[1]};
    for (const QByteArray &path : unreadable)
        ASSERT_EQ(::mkdir(path.constData(), 0755), 0);
    // The temporary tree's removal would not find them by their names.
    const auto removeUnreadable = qScopeGuard([&unreadable] {
        for (const QByteArray &path : unreadable)
            ::rmdir(path.constData());
    });
    window->store().navigation().setSelectedSection(AppSection::overview);
    waitForScreens();
    scanTreeFromTheMenu();
    ASSERT_EQ(window->store().scanSession().issues().size(), 2);
    // The panel and its lines once the layouts have followed: none while a
    // line is not yet as tall as its text.
    const auto placed = [this] {
        QList<QRect> rects;
        QWidget *panel = window->detailHost()->screenWidget()->findChild<QWidget *>(u"ScanIssuesView"_s);
        if (!panel || !panel->isVisible())
            return rects;
        rects.append(QRect(QPoint(), panel->size()));
        for (ElidedLabel *line : panel->findChildren<ElidedLabel *>(u"scanIssueLine"_s)) {
            if (!line->isVisible() || line->height() != line->heightForWidth(line->width()))
                return QList<QRect>();
            rects.append(line->geometry());
        }
        return rects;
    };
    ASSERT_TRUE(QTest::qWaitFor([&placed] { return placed().size() == 3; }, kWaitMs));
    const QList<QRect> afterTheScan = placed();
    window->store().navigation().setSelectedSection(AppSection::settings);
    waitForScreens();
    window->store().navigation().setSelectedSection(AppSection::overview);
    waitForScreens();
    ASSERT_TRUE(QTest::qWaitFor([&placed] { return placed().size() == 3; }, kWaitMs));
    EXPECT_EQ(placed(), afterTheScan);
    saveScreenshot(*window, u"overview-issues-on-coming-back"_s);
}

TEST_F(WindowTest, EndToEndScanReviewAndSelectSafeFromTheMenus)
{
    tree.file(u"web/package.json"_s, QByteArray("{}"))
        .file(u"web/node_modules/left-pad/index.js"_s, 4096)
        .file(u"tool/Cargo.toml"_s, QByteArray("[package]\nname = \"tool\"\n"))
        .file(u"tool/target/debug/tool"_s, 8192);
    // Untouched for a year, so nothing counts as recently active.
    const QDateTime yearAgo = QDateTime::currentDateTimeUtc().addYears(-1);
    for (const QString &path : {u"web/package.json"_s, u"web/node_modules/left-pad/index.js"_s,
                                u"web/node_modules/left-pad"_s, u"web/node_modules"_s, u"web"_s, u"tool/Cargo.toml"_s,
                                u"tool/target/debug/tool"_s, u"tool/target/debug"_s, u"tool/target"_s, u"tool"_s})
        tree.modified(path, yearAgo);
    ASSERT_TRUE(window->store().scanActions().completeOnboarding());
    scanTreeFromTheMenu();
    ASSERT_EQ(window->store().scanSession().result().artefacts.size(), 2);

    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(window.get(), Qt::Key_2, Qt::ControlModifier);
    ASSERT_EQ(window->store().navigation().selectedSection(), AppSection::review);
    QCoreApplication::processEvents(); // the window and the menus follow on the next turn
    EXPECT_FALSE(window->detailHost()->screenWidget()->objectName().startsWith(u"placeholder-"_s))
        << "the review screen exists";

    QAction *selectSafe = window->commands()->action(MenuCommand::selectSafe);
    const qsizetype candidates = window->store().selection().safeDefaultItems().size();
    ASSERT_GT(candidates, 0);
    ASSERT_TRUE(selectSafe->isEnabled());
    selectSafe->trigger();
    EXPECT_EQ(window->store().selection().selectedItemIDs().size(), candidates);
    QCoreApplication::processEvents();
    EXPECT_FALSE(selectSafe->isEnabled()) << "everything safe is selected";
    EXPECT_TRUE(window->commands()->action(MenuCommand::clearSelection)->isEnabled());
    // Nothing may clear the selection now. What could is already queued by
    // the time Select Safe runs: the end of the scan reaching the store (a
    // future continuation, which empties a selection made before it) and the
    // menus' next-turn refresh. Both run here, so a selection they cleared
    // fails the check below.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(window->store().selection().selectedItemIDs().size(), candidates);
    saveScreenshot(*window, u"review"_s);
}

} // namespace

// The onboarding flow sits on the window's cover, which has an opacity
// effect of its own; a step change fades the old step out without nesting a
// second effect, which printed painter warnings on every frame (the suite
// fails on any).
TEST_F(WindowTest, OnboardingStepChangeFadesWithoutPainterWarnings)
{
    ASSERT_TRUE(window->onboardingCover()->isVisible());
    window->resize(1180, 760);
    orv::ORVMotion::setAnimationsEnabled(true);
    auto *choose = window->findChild<QAbstractButton *>(u"onboarding-choose-folders"_s);
    ASSERT_NE(choose, nullptr);
    QTest::mouseClick(choose, Qt::LeftButton);
    // Frames are painted until the fade has run its course: the new step is
    // shown and no animation runs any longer (the fade's deletes itself).
    const auto faded = [this] {
        window->grab();
        auto *step = window->findChild<QWidget *>(u"folder-step-no-roots"_s);
        const QList<QAbstractAnimation *> animations = window->findChildren<QAbstractAnimation *>();
        return step && step->isVisible()
               && std::none_of(animations.cbegin(), animations.cend(), [](const QAbstractAnimation *animation) {
                      return animation->state() == QAbstractAnimation::Running;
                  });
    };
    EXPECT_TRUE(QTest::qWaitFor(faded, kWaitMs));
    orv::ORVMotion::setAnimationsEnabled(false);
}

// The window as main() starts it opens within its screen's available area,
// its minimum giving way where the area is smaller: the offscreen screen is
// 800 x 600, and the same test runs at scale 2 on screens of 1366 x 768 and
// 1600 x 1000, whose areas are smaller than the window's own minimum.
TEST(StartedWindow, OpensWithinItsScreensArea)
{
    const tarnel::testing::FakeHome home;
    const std::unique_ptr<ContentView> window = startApplication(makeWindowScreens());
    const QRect available = window->screen()->availableGeometry();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const auto within = [&] {
        return window->frameGeometry() != window->geometry() && available.contains(window->frameGeometry());
    };
    EXPECT_TRUE(QTest::qWaitFor(within, kWaitMs))
        << "window " << window->frameGeometry().width() << " x " << window->frameGeometry().height() << " at "
        << window->frameGeometry().left() << ", " << window->frameGeometry().top() << "; area " << available.width()
        << " x " << available.height();
    const QRect detail(window->detailHost()->mapTo(window.get(), QPoint(0, 0)), window->detailHost()->size());
    EXPECT_TRUE(window->rect().contains(detail)) << "the screens lie within the window";
}

// The window as main() starts it, with nothing handed in: "Add Folder…" in
// the first run and "Re-grant Access" in Settings open the shell's own
// panel over the window, in the words of the folder to scan, and the second
// opens where the first was chosen.
TEST(StartedWindow, TheFolderButtonsOpenTheShellsPanelWhereTheLastFolderWasChosen)
{
    orv::ORVMotion::setAnimationsEnabled(false);
    const tarnel::testing::FakeHome home;
    const QString chosen = home.path() + u"/Code/work"_s;
    ASSERT_TRUE(QDir().mkpath(chosen));
    const std::unique_ptr<ContentView> window = startApplication(makeWindowScreens());
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));

    struct Shown {
        QString title;
        QString accept;
        QWidget *over = nullptr;
        QString opensIn;
    };
    QList<Shown> shown;
    const tarnel::testing::ModalPanelWatch<QFileDialog> panels([&shown, &chosen](QFileDialog &panel) {
        shown.append({panel.windowTitle(), panel.labelText(QFileDialog::Accept),
                      panel.parentWidget() ? panel.parentWidget()->window() : nullptr,
                      QFileInfo(panel.directory().absolutePath()).canonicalFilePath()});
        if (shown.size() > 1) {
            panel.reject();
            return;
        }
        // Gone into the folder and confirmed, as a user does.
        panel.setDirectory(chosen);
        static_cast<QDialog &>(panel).accept();
    });
    const auto press = [&window](const QString &name) {
        QCoreApplication::processEvents();
        auto *button = window->findChild<QAbstractButton *>(name);
        ASSERT_NE(button, nullptr) << name.toStdString();
        ASSERT_TRUE(button->isVisible()) << name.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    };

    press(u"onboarding-choose-folders"_s);
    press(u"folder-step-add-folder"_s);
    ASSERT_EQ(shown.size(), 1) << "\"Add Folder…\" opened no panel";
    EXPECT_EQ(shown.at(0).opensIn, home.path()) << "nothing was chosen before";
    EXPECT_EQ(window->store().settings().scanRoots().size(), 1) << "the chosen folder is added";

    SettingsStore &settings = window->store().settings();
    settings.setScanRoots({ScanRoot{QUuid::createUuid(), QByteArrayLiteral("gone"), std::nullopt, true}});
    ASSERT_TRUE(window->store().scanActions().completeOnboarding());
    window->store().navigation().setSelectedSection(AppSection::settings);
    press(u"scan-root-regrant"_s);
    ASSERT_EQ(shown.size(), 2) << "\"Re-grant Access\" opened no panel";
    EXPECT_EQ(shown.at(1).opensIn, QFileInfo(chosen).canonicalFilePath())
        << "the folder to scan is asked where the last was chosen";

    for (const Shown &panel : shown) {
        EXPECT_EQ(panel.title, u"Choose a Development Folder to Scan"_s);
        EXPECT_EQ(panel.accept, u"Scan"_s);
        EXPECT_EQ(panel.over, window.get());
    }
    orv::ORVMotion::setAnimationsEnabled(true);
}
