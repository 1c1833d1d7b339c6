/*
 * Drives a whole ContentView over a fake home and compares its sidebar, detail column, cover,
 * menus and placement with the AppStore it owns. A test changes the store or sends clicks and
 * keys, lets the event loop turn, and then looks at the widgets, because these follow the store on
 * a later turn. Screens are mostly placeholders recognised by object name. Tests that need control
 * over a scan hand the session a scripted engine before triggering Scan; the end-to-end test lets
 * the window's own scan walk a small tree.
 */
#include "app/appstore.h"
#include "config/settingsstore.h"
#include "kits/ui/button.h"
#include "kits/ui/orvemptystate.h"
#include "kits/ui/tokens.h"
#include "session/scansessioncontroller.h"
#include "shell/contentview.h"
#include "shell/detailhost.h"
#include "shell/onboardingcover.h"
#include "shell/placeholderscreens.h"
#include "shell/sidebar.h"
#include "shell/tarnelcommands.h"
#include "shell/timingprobe.h"
#include "shell/windowpresenter.h"

#include "support/colordistance.h"
#include "support/fakeexporter.h"
#include "support/fakehome.h"
#include "support/recordingworkspace.h"
#include "support/scriptedscanengine.h"
#include "support/treebuilder.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMoveEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace tarnel;
using namespace Qt::StringLiterals;

namespace {

// An upper limit, not a delay: qWaitFor returns as soon as its condition holds, so the full 20
// seconds pass only when a test is failing.
constexpr int kWaitMs = 20000;

// The windows are locals of the tests, so they are gone before the home, exporter and workspace
// held here. Two windows made in one test share the same home and thus its saved settings.
class ContentViewTest : public ::testing::Test {
protected:
    // Most checks run after a single turn of the event loop, so a change has to reach its end
    // state without an animation in between.
    void SetUp() override { orv::ORVMotion::setAnimationsEnabled(false); }

    // A window over the fake home; exports never open a panel and reveals
    // never reach a file manager.
    std::unique_ptr<ContentView> makeWindow(ScreenFactory screens = {})
    {
        // A new options object is filled for each window because it is moved into the constructor;
        // the exporter and workspace behind it belong to the fixture and are shared.
        ContentViewOptions options;
        options.exportHandler = exporter.handler();
        options.services.workspace = workspace;
        return std::make_unique<ContentView>(tarnel::testing::withPlaceholders(std::move(screens)), std::move(options));
    }

    // Waits in two steps: first until the start-up task has been started, then until it has
    // finished. startUp() is asked only after the count has risen, so the answer is about this
    // run. The count must be exactly 1, so the helper suits a window that has not been shown
    // before.
    static void showAndStart(ContentView &window)
    {
        window.show();
        ASSERT_TRUE(QTest::qWaitFor([&window] { return window.startCount() == 1; }, kWaitMs));
        ASSERT_TRUE(QTest::qWaitFor([&window] { return window.startUp().isFinished(); }, kWaitMs));
    }

    // The window follows its parts on the next turn of the event loop, as
    // every screen does: the helpers that change them let that turn run.
    static void completeOnboarding(ContentView &window)
    {
        ASSERT_TRUE(window.store().scanActions().completeOnboarding());
        QCoreApplication::processEvents();
    }

    // Looks the screen up anew on each call, since a change of section can replace the widget; a
    // pointer kept from before might be stale.
    static QString shownScreenName(ContentView &window) { return window.detailHost()->screenWidget()->objectName(); }

    // Rows are numbered from 0 in the order Overview, Review, History, Settings. The click goes to
    // the viewport because item views take their mouse input there, and visualItemRect gives its
    // rectangle in the viewport's coordinates.
    static void clickSidebarRow(ContentView &window, int row)
    {
        QListWidget *list = window.sidebar()->list();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
        QCoreApplication::processEvents();
    }

    // Writes the window as a PNG into the gallery folder, so the name "review" becomes
    // shell-review.png. A picture that cannot be saved fails the test without stopping it.
    static void saveScreenshot(QWidget &window, const QString &name)
    {
        const QString folder = QStringLiteral(TARNEL_GALLERY_DIR);
        QDir().mkpath(folder);
        // Delivers layout requests still waiting in the queue, so that the picture shows the
        // settled layout.
        QCoreApplication::sendPostedEvents();
        EXPECT_TRUE(window.grab().save(folder + u"/shell-"_s + name + u".png"_s));
    }

    // The titles keep their "&" mnemonic marks, so expected values must contain them too.
    static QStringList menuTitles(QMainWindow &window)
    {
        QStringList titles;
        for (QAction *action : window.menuBar()->actions())
            titles << action->text();
        return titles;
    }

    tarnel::testing::FakeHome home;
    tarnel::testing::FakeExporter exporter;
    std::shared_ptr<tarnel::testing::RecordingWorkspace> workspace =
        std::make_shared<tarnel::testing::RecordingWorkspace>();
};

// Setting a clean result is what brings up the results screen; the tests here do not look at its
// figures.
CleanResult someCleanResult()
{
    CleanResult result;
    result.movedBytes = 1024;
    result.artefactCount = 1;
    return result;
}

// A scan result of `count` small artefacts under `root`.
ScanResult resultWith(const QString &root, int count)
{
    // The artefacts exist only in memory: with count 2 the paths are root/p0/node_modules and
    // root/p1/node_modules, and nothing is created on disk. Each call gives new ids, so equal
    // paths from two calls are still different items to the selection. All are safe, so Select
    // Safe takes every one of them.
    QList<ArtefactItem> items;
    for (int index = 0; index < count; ++index) {
        ArtefactItem item;
        item.id = QUuid::createUuid();
        item.path = root + u"/p%1/node_modules"_s.arg(index);
        item.displayName = u"node_modules"_s;
        item.sizeBytes = 1000;
        item.safetyLevel = SafetyLevel::safe;
        item.isSelectedByDefault = true;
        items << item;
    }
    return ScanResult::build(items, {}, 0, 0);
}

TEST_F(ContentViewTest, WindowSizesAndColumns)
{
    const auto window = makeWindow();
    // The preferred size is set by the constructor already, before the window is shown and without
    // a screen area being given.
    EXPECT_EQ(window->size(), QSize(1180, 760));
    EXPECT_GE(window->detailHost()->minimumWidth(), 720);
    EXPECT_GE(window->detailHost()->minimumHeight(), 480);
    EXPECT_EQ(window->sidebar()->minimumWidth(), 200);
    EXPECT_EQ(window->sidebar()->maximumWidth(), 260);
    window->show();
    EXPECT_EQ(window->sidebar()->width(), 220);
    // The sidebar gives way below both columns' minimums.
    EXPECT_EQ(window->minimumSizeHint().width(), 720);
    // The section list runs to the sidebar's edges: right up to the divider
    // and down to the window's foot.
    const QRect list = window->sidebar()->list()->geometry();
    EXPECT_EQ(list.left(), 0);
    // QRect::right() is the last column inside the rectangle, so a list filling a 220 wide sidebar
    // from 0 ends at 219. The same holds for bottom() below.
    EXPECT_EQ(list.right(), window->sidebar()->width() - 1);
    EXPECT_EQ(list.bottom(), window->sidebar()->height() - 1);
    // A one-point hairline parts the sidebar from the detail column.
    const int sidebarEnd = window->sidebar()->mapTo(window.get(), QPoint(window->sidebar()->width(), 0)).x();
    // With the sidebar ending at x = 220 the detail column begins at 221, and the one column
    // between is the divider.
    EXPECT_EQ(window->detailHost()->mapTo(window.get(), QPoint()).x() - sidebarEnd, 1);
}

// The window could not be narrowed below both columns' minimums (921 wide),
// off the right of a small screen with the welcome card's buttons; now the
// sidebar gives way there and comes back when there is room.
TEST_F(ContentViewTest, TheWindowNarrowsToTheDetailColumnsMinimumAsTheSidebarGivesWay)
{
    const auto window = makeWindow();
    window->show();
    // 200 for the sidebar, 1 for the divider and 720 for the detail column make 921. The cases at
    // 920 and 921 therefore sit on either side of the point where the sidebar gives way.
    const int bothColumns = Sidebar::minimumColumnWidth + 1 + DetailHost::minimumScreenWidth;
    struct Case {
        int width;
        bool sidebar;
    };
    // One window goes through all the widths in this order, so the sidebar is tested both coming
    // back after having been hidden (920 to 921) and going again from a wide window (1180 to 600).
    for (const Case c : {Case{720, false}, Case{bothColumns - 1, false}, Case{bothColumns, true}, Case{1180, true},
                         Case{600, false}}) {
        // The height asked for is smaller than the menu bar plus the detail column's minimum, so
        // the window stops at that sum, which the height check expects.
        window->resize(c.width, 480);
        QCoreApplication::sendPostedEvents();
        // A width below the detail column's minimum is not granted: asking for 600 leaves the
        // window at 720.
        const int width = std::max(c.width, 720);
        EXPECT_EQ(window->width(), width);
        EXPECT_EQ(window->height(), window->menuBar()->height() + DetailHost::minimumScreenHeight) << width;
        EXPECT_EQ(window->sidebar()->isVisible(), c.sidebar) << width;
        // With the sidebar shown the detail column gets what is left after it and the divider;
        // with the sidebar hidden the divider goes too and the column takes the full width.
        EXPECT_EQ(window->detailHost()->width(), c.sidebar ? width - 1 - window->sidebar()->width() : width) << width;
        EXPECT_EQ(window->detailHost()->height(), DetailHost::minimumScreenHeight) << width;
    }
}

// It opened at 1180 x 760 on an 800 x 500 screen (scale 2 on 1600 x 1000),
// more than half of it off the screen; then at its minimum, taller than
// that screen, and wider and taller than 1366 x 768 at scale 2: there the
// minimum gives way to the area and the screen's pages scroll.
TEST_F(ContentViewTest, TheWindowOpensWithinTheScreensAreaItsMinimumGivingWay)
{
    struct Case {
        const char *name;
        QRect available;
    };
    // Both areas are narrower than the 921 that two columns need, so the sidebar must be hidden.
    // The first is wide enough for the detail column's 720 but, at 472, lower than its 480; the
    // second, 683 x 356, is too small both ways.
    for (const Case &c : {Case{"800 x 500 less a panel", QRect(0, 28, 800, 472)},
                          Case{"683 x 384 less a panel", QRect(0, 28, 683, 356)}}) {
        SCOPED_TRACE(c.name);
        const auto window = makeWindow();
        window->placeIn(c.available);
        // Until a frame is known the window itself takes up the whole area; the frame's share is
        // taken off only after showing.
        EXPECT_EQ(window->size(), c.available.size());
        EXPECT_EQ(window->pos(), c.available.topLeft());
        // The window system may tell of a move before the window manager
        // has framed the window: the window is placed again only once the
        // frame is known (the offscreen platform's is 2 wide).
        QMoveEvent unframed(window->pos(), window->pos());
        // Sent by hand while the window is still hidden. If it were taken as the sign that the
        // frame is known, the second placement would be used up here and the frame would later
        // stick out of the area.
        QCoreApplication::sendEvent(window.get(), &unframed);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // Makes sure the platform really adds a frame. Without one, the check that follows would
        // already hold from the first placement and prove nothing about the second.
        ASSERT_NE(window->frameGeometry(), window->geometry());
        // Now the frame, not the window's inside, has to match the area, so the window must have
        // become smaller by the frame's width and height.
        EXPECT_TRUE(QTest::qWaitFor([&window, &c] { return window->frameGeometry() == c.available; }, kWaitMs))
            << window->frameGeometry().width() << " x " << window->frameGeometry().height();
        EXPECT_FALSE(window->sidebar()->isVisible());
        const QRect detail(window->detailHost()->mapTo(window.get(), QPoint(0, 0)), window->detailHost()->size());
        EXPECT_TRUE(window->rect().contains(detail)) << "the detail column lies within the window";
        // Only then: the window stays where it is moved next.
        const QSize placed = window->size();
        // A move after the final placement has to be left alone. If the window still placed itself
        // on each move, it would jump back to the area's corner and this wait would run out.
        window->move(40, 60);
        EXPECT_TRUE(
            QTest::qWaitFor([&window] { return window->frameGeometry().topLeft() == QPoint(40, 60); }, kWaitMs));
        EXPECT_EQ(window->size(), placed);
    }

    const auto large = makeWindow();
    const QPoint placed = large->pos();
    // 1180 x 760 fits into 1920 x 1052 with room to spare, so placeIn changes neither the size nor
    // the position.
    large->placeIn(QRect(0, 28, 1920, 1052));
    EXPECT_EQ(large->size(), QSize(1180, 760));
    EXPECT_EQ(large->pos(), placed) << "the window manager places it";

    // An area that holds the window but not its frame: the window manager
    // places it, and once the frame is known it is placed again within the
    // area, not left as large as the area with its frame running off it.
    const QRect exact(0, 28, 1180, 760);
    const auto framedLater = makeWindow();
    // The area is exactly the preferred size, so at first nothing has to shrink; only the frame
    // makes the window too large for it.
    framedLater->placeIn(exact);
    EXPECT_EQ(framedLater->size(), exact.size());
    framedLater->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(framedLater.get()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return framedLater->frameGeometry() == exact; }, kWaitMs))
        << framedLater->frameGeometry().width() << " x " << framedLater->frameGeometry().height() << " at "
        << framedLater->frameGeometry().left() << ", " << framedLater->frameGeometry().top();
}

// The frame's presenter is the window's: it goes when the window goes.
TEST_F(ContentViewTest, TheFramesPresenterGoesWithTheWindow)
{
    auto window = makeWindow();
    // QPointer turns null when its object is destroyed, so it can be asked safely after the window
    // is gone, which a plain pointer could not.
    const QPointer<WindowPresenter> presenter = window->findChild<WindowPresenter *>();
    ASSERT_TRUE(presenter);
    window.reset();
    EXPECT_TRUE(presenter.isNull());
}

TEST_F(ContentViewTest, SidebarFollowsAndSetsTheSection)
{
    const auto window = makeWindow();
    completeOnboarding(*window);
    window->show();
    EXPECT_EQ(shownScreenName(*window), u"placeholder-OverviewView"_s);
    clickSidebarRow(*window, 1);
    // The click sets the section in the store, and the screen then follows from the store. Further
    // down the section is set in the store directly and the sidebar has to follow, which covers
    // both directions.
    EXPECT_EQ(window->store().navigation().selectedSection(), AppSection::review);
    EXPECT_EQ(shownScreenName(*window), u"placeholder-ReviewView"_s);
    EXPECT_EQ(window->sidebar()->list()->item(1)->data(Qt::AccessibleDescriptionRole), u"Selected"_s);

    window->store().navigation().setSelectedSection(AppSection::settings);
    QCoreApplication::processEvents();
    EXPECT_EQ(window->sidebar()->list()->currentRow(), 3);
    // The description given to assistive tools has to leave the old row when the selection moves,
    // or two rows would be announced as selected.
    EXPECT_EQ(window->sidebar()->list()->item(1)->data(Qt::AccessibleDescriptionRole), QString());
    EXPECT_EQ(shownScreenName(*window), u"placeholder-SettingsView"_s);
}

TEST_F(ContentViewTest, SectionChosenWhileACleanResultIsPendingKeepsTheResults)
{
    const auto window = makeWindow();
    completeOnboarding(*window);
    window->show();
    // A pending clean result takes the detail column whatever the section is. The sidebar and the
    // store still accept a new section, and the column shows it once the result is cleared.
    window->store().cleanRun().setCleanResult(someCleanResult());
    QCoreApplication::processEvents();
    EXPECT_EQ(shownScreenName(*window), u"placeholder-CleaningResultView"_s);
    clickSidebarRow(*window, 2);
    EXPECT_EQ(window->store().navigation().selectedSection(), AppSection::history);
    EXPECT_EQ(window->sidebar()->list()->item(2)->data(Qt::AccessibleDescriptionRole), u"Selected"_s);
    EXPECT_EQ(shownScreenName(*window), u"placeholder-CleaningResultView"_s);
    window->store().cleanRun().setCleanResult(std::nullopt);
    QCoreApplication::processEvents();
    EXPECT_EQ(shownScreenName(*window), u"placeholder-HistoryView"_s);
}

TEST_F(ContentViewTest, HistoryIsBuiltAnewOnEveryChoice)
{
    int historyBuilds = 0;
    ScreenFactory screens;
    // Only counts: returning nullptr leaves the building of the screen to the placeholder, so the
    // window works as usual.
    screens.detailScreen = [&historyBuilds](DetailScreen screen, AppStore &, QWidget *) -> QWidget * {
        if (screen == DetailScreen::history)
            ++historyBuilds;
        return nullptr;
    };
    const auto window = makeWindow(std::move(screens));
    completeOnboarding(*window);
    // One choice a turn, as the user makes them.
    for (AppSection section :
         {AppSection::history, AppSection::overview, AppSection::history, AppSection::settings, AppSection::history}) {
        // History is chosen first, third and fifth, which makes three builds. Without a turn after
        // each choice the window could follow several of them at once and build fewer screens.
        window->store().navigation().setSelectedSection(section);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(historyBuilds, 3);
    EXPECT_EQ(shownScreenName(*window), u"placeholder-HistoryView"_s) << "nullptr gives the placeholder";
}

TEST_F(ContentViewTest, ScreenFactoryGivesScreensOnboardingAndCompanions)
{
    // What the factory's lambdas record. They capture these by reference, so the variables are
    // declared before the window that keeps the lambdas and outlive it.
    QList<QWidget *> companionWindows;
    AppStore *companionStore = nullptr;
    QWidget *reviewParent = nullptr;
    QWidget *onboardingParent = nullptr;
    ScreenFactory screens;
    screens.detailScreen = [&](DetailScreen screen, AppStore &, QWidget *parent) -> QWidget * {
        // Only Review gets a widget of its own; for the other sections nullptr leads to a
        // placeholder, which shows that the two can be mixed in one factory.
        if (screen != DetailScreen::review)
            return nullptr;
        reviewParent = parent;
        auto *review = new QLabel(u"review"_s, parent);
        review->setObjectName(u"ReviewView"_s);
        return review;
    };
    screens.onboarding = [&](AppStore &, QWidget *parent) -> QWidget * {
        onboardingParent = parent;
        auto *onboarding = new QLabel(u"welcome"_s, parent);
        onboarding->setObjectName(u"OnboardingView"_s);
        return onboarding;
    };
    // This hook returns nothing: whatever it creates has to be given the window as parent, which
    // then finds and deletes it as its child.
    screens.windowCompanions = [&](AppStore &store, QWidget *window) {
        companionWindows << window;
        companionStore = &store;
        auto *companion = new QObject(window);
        companion->setObjectName(u"companion"_s);
    };
    const auto window = makeWindow(std::move(screens));

    ASSERT_EQ(companionWindows.size(), 1) << "companions are created once, with the window";
    EXPECT_EQ(companionWindows.first(), window.get());
    EXPECT_EQ(companionStore, &window->store());
    EXPECT_NE(window->findChild<QObject *>(u"companion"_s), nullptr);

    ASSERT_NE(window->onboardingCover()->content(), nullptr);
    EXPECT_EQ(window->onboardingCover()->content()->objectName(), u"OnboardingView"_s);
    // Each hook is handed the widget that will hold its screen: the cover for onboarding, and
    // further down the detail host for Review.
    EXPECT_EQ(onboardingParent, window->onboardingCover());

    completeOnboarding(*window);
    window->show();
    EXPECT_EQ(shownScreenName(*window), u"placeholder-OverviewView"_s);
    window->store().navigation().setSelectedSection(AppSection::review);
    QCoreApplication::processEvents();
    EXPECT_EQ(shownScreenName(*window), u"ReviewView"_s);
    EXPECT_EQ(reviewParent, window->detailHost());
    EXPECT_TRUE(window->detailHost()->screenWidget()->isVisible());
    window->store().navigation().setSelectedSection(AppSection::history);
    QCoreApplication::processEvents();
    EXPECT_EQ(shownScreenName(*window), u"placeholder-HistoryView"_s);
    // Going back to Review runs the screen factory's path again, so the count of companions is
    // checked after several changes of screen and not just one.
    window->store().navigation().setSelectedSection(AppSection::review);
    QCoreApplication::processEvents();
    EXPECT_EQ(companionWindows.size(), 1) << "not again on a change of screen";
}

TEST_F(ContentViewTest, NoticeBannerShownAndCollapsedOnDismiss)
{
    const auto window = makeWindow();
    completeOnboarding(*window);
    window->show();
    // The slot stays in the layout for good and is shown or hidden; the banner inside is asked for
    // only once the slot is visible.
    NoticeSlot *slot = window->detailHost()->noticeSlot();
    EXPECT_FALSE(slot->isVisible());

    // The notice and the result are set in the same turn, as the two have to share the column: the
    // banner on top, the results below.
    window->store().cleanRun().setCleanNotice(
        CleanNotice{CleanNotice::Kind::success, u"Moved to Trash"_s, u"12 items, 3.1 GB."_s});
    window->store().cleanRun().setCleanResult(someCleanResult());
    QCoreApplication::processEvents();
    ASSERT_TRUE(slot->isVisible());
    ASSERT_NE(slot->banner(), nullptr);
    EXPECT_EQ(slot->banner()->kind(), NoticeBannerKind::success);
    EXPECT_EQ(shownScreenName(*window), u"placeholder-CleaningResultView"_s) << "banner above results";
    saveScreenshot(*window, u"notice"_s);

    QTest::mouseClick(slot->banner()->findChild<QAbstractButton *>(u"dismissButton"_s), Qt::LeftButton);
    // Dismissing clears the notice in the store at once; the slot collapses only when the window
    // follows on the next turn.
    EXPECT_FALSE(window->store().cleanRun().cleanNotice().has_value());
    QCoreApplication::processEvents();
    // Recomputes the geometry now. A hidden slot otherwise keeps its old place until the layout's
    // own request is handled, and the screen's top could still be below the banner.
    window->detailHost()->layout()->activate();
    EXPECT_FALSE(slot->isVisible());
    EXPECT_EQ(window->detailHost()->screenWidget()->geometry().top(), 0);
}

TEST_F(ContentViewTest, CoverIsUpExactlyWhileOnboardingIsNotCompleted)
{
    const auto window = makeWindow();
    showAndStart(*window);
    OnboardingCover *cover = window->onboardingCover();
    EXPECT_TRUE(cover->isVisible()) << "a fresh home has not completed onboarding";
    EXPECT_FALSE(window->sidebar()->isEnabled()) << "nothing beneath takes input";
    // The cover fills the central widget and not the whole window, so the menu bar stays outside
    // it; that is why the menu commands need their own onboarding check.
    EXPECT_EQ(cover->geometry(), window->centralWidget()->rect());
    EXPECT_EQ(window->startCount(), 1) << "the start-up task runs under the cover too";
    saveScreenshot(*window, u"onboarding"_s);

    auto *placeholder = cover->findChild<orv::ORVEmptyState *>(u"placeholder-OnboardingView"_s);
    ASSERT_NE(placeholder, nullptr);
    // The placeholder's button completes onboarding through the store, so this tests the real way
    // out of the cover and not a direct call on the settings.
    QTest::mouseClick(placeholder->actionButton(), Qt::LeftButton);
    EXPECT_TRUE(window->store().settings().hasCompletedOnboarding());
    QCoreApplication::processEvents();
    EXPECT_FALSE(cover->isVisible());
    EXPECT_TRUE(window->sidebar()->isEnabled());

    // The cover follows the saved setting in both directions, not just the first completion.
    window->store().settings().setHasCompletedOnboarding(false);
    QCoreApplication::processEvents();
    EXPECT_TRUE(cover->isVisible()) << "a reset brings it back";
}

TEST_F(ContentViewTest, CompletedOnboardingAtLaunchShowsNoCover)
{
    {
        // The first window is destroyed at the end of this block, before the second is made, so
        // the second can learn of the completed onboarding only from what was saved in the shared
        // home.
        const auto first = makeWindow();
        completeOnboarding(*first);
    }
    const auto window = makeWindow();
    window->show();
    // Checked without letting the event loop turn after show(): the cover must not appear first
    // and vanish a moment later.
    EXPECT_FALSE(window->onboardingCover()->isVisible());
    EXPECT_TRUE(window->sidebar()->isEnabled());
}

TEST_F(ContentViewTest, StartUpTaskRunsOnceWhenFirstShown)
{
    const auto window = makeWindow();
    QCoreApplication::processEvents();
    EXPECT_EQ(window->startCount(), 0) << "not before the window is shown";
    showAndStart(*window);
    // Hiding and showing sends a second show event, which must not start the task again.
    window->hide();
    window->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(window->startCount(), 1);
}

TEST_F(ContentViewTest, MenusFollowTheStore)
{
    // The menus follow the stores at most once per turn of the event loop:
    // each check below runs after one.
    const auto window = makeWindow();
    TarnelCommands *commands = window->commands();
    // Only the first four titles and their order are fixed here; menus after them are left open.
    EXPECT_EQ(menuTitles(*window).mid(0, 4), (QStringList{u"&File"_s, u"&Navigate"_s, u"&Scan"_s, u"&Clean Plan"_s}));
    EXPECT_FALSE(commands->action(MenuCommand::overview)->isEnabled()) << "onboarding not completed";
    EXPECT_FALSE(commands->action(MenuCommand::scan)->isEnabled());
    completeOnboarding(*window);
    QCoreApplication::processEvents();
    EXPECT_TRUE(commands->action(MenuCommand::overview)->isEnabled());
    EXPECT_FALSE(commands->action(MenuCommand::scan)->isEnabled()) << "no roots yet";

    tarnel::testing::TreeBuilder tree;
    tree.folder(u"app"_s);
    // Scan needs both completed onboarding and a root; the steps above added only the first, so
    // the command turns on just now.
    window->store().settings().addScanRoot(tree.root());
    QCoreApplication::processEvents();
    EXPECT_TRUE(commands->action(MenuCommand::scan)->isEnabled());
    EXPECT_EQ(commands->action(MenuCommand::scan)->text(), u"&Scan"_s);
    EXPECT_FALSE(commands->action(MenuCommand::cancelScan)->isEnabled());

    tarnel::testing::ScriptedScanEngine engine;
    window->store().scanSession().setScanStarter(engine.starter());
    commands->action(MenuCommand::scan)->trigger();
    // The trigger starts the scan within the call, so the count is right at once; the enabled
    // states need the next turn.
    ASSERT_EQ(engine.startCount(), 1);
    QCoreApplication::processEvents();
    EXPECT_TRUE(commands->action(MenuCommand::cancelScan)->isEnabled()) << "while scanning";
    EXPECT_FALSE(commands->action(MenuCommand::scan)->isEnabled()) << "while scanning";

    commands->action(MenuCommand::cancelScan)->trigger();
    // Cancelling only asks the scan to stop. The session reports the end later, so the menus are
    // not checked before that.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->store().scanSession().isScanning(); }, kWaitMs));
    QCoreApplication::processEvents();
    EXPECT_FALSE(commands->action(MenuCommand::cancelScan)->isEnabled());
    EXPECT_TRUE(commands->action(MenuCommand::scan)->isEnabled());

    // Select Safe and Clear Selection follow the selection on Review.
    commands->action(MenuCommand::scan)->trigger();
    // Makes sure latest() below means the second scan and not the cancelled one.
    ASSERT_EQ(engine.startCount(), 2);
    engine.latest().finish(resultWith(tree.root(), 2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->store().scanSession().isScanning(); }, kWaitMs));
    // Select Safe also depends on this, so checking it here keeps a missing authorisation from
    // looking like a menu fault further down.
    ASSERT_TRUE(window->store().scanSession().hasWriteAuthorization());
    QCoreApplication::processEvents();
    EXPECT_FALSE(commands->action(MenuCommand::selectSafe)->isEnabled()) << "only on Review";
    window->store().navigation().setSelectedSection(AppSection::review);
    QCoreApplication::processEvents();
    EXPECT_TRUE(commands->action(MenuCommand::selectSafe)->isEnabled());
    EXPECT_FALSE(commands->action(MenuCommand::clearSelection)->isEnabled());
    commands->action(MenuCommand::selectSafe)->trigger();
    EXPECT_EQ(window->store().selection().selectedItemIDs().size(), 2);
    QCoreApplication::processEvents();
    EXPECT_FALSE(commands->action(MenuCommand::selectSafe)->isEnabled()) << "all selected";
    EXPECT_TRUE(commands->action(MenuCommand::clearSelection)->isEnabled());
    // Toggling takes one of the two selected items out, so there is something to add again and
    // something to clear: both commands are on.
    window->store().selection().toggleSelection(window->store().scanSession().result().artefacts.first());
    QCoreApplication::processEvents();
    EXPECT_TRUE(commands->action(MenuCommand::selectSafe)->isEnabled()) << "one deselected";
    commands->action(MenuCommand::clearSelection)->trigger();
    EXPECT_TRUE(window->store().selection().selectedItemIDs().isEmpty());
    QCoreApplication::processEvents();
    EXPECT_FALSE(commands->action(MenuCommand::clearSelection)->isEnabled());

    // A burst of changes is one refresh, on the next turn, and a shortcut
    // in between acts on the state as it is by then.
    QCoreApplication::processEvents();
    // The selection is empty here. The toggles select both items in one turn, so the count must
    // stay put, and Select Safe still looks enabled although nothing is left to add. Triggering it
    // refreshes first, finds that out and turns it off: one refresh in all, which the next turn
    // must not repeat.
    const int refreshes = commands->refreshCount();
    const QList<ArtefactItem> artefacts = window->store().scanSession().result().artefacts;
    for (const ArtefactItem &item : artefacts)
        window->store().selection().toggleSelection(item);
    EXPECT_EQ(commands->refreshCount(), refreshes);
    EXPECT_TRUE(commands->action(MenuCommand::selectSafe)->isEnabled()) << "not refreshed since the toggles";
    commands->action(MenuCommand::selectSafe)->trigger();
    EXPECT_FALSE(commands->action(MenuCommand::selectSafe)->isEnabled()) << "refreshed before acting";
    EXPECT_EQ(commands->refreshCount(), refreshes + 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(commands->refreshCount(), refreshes + 1) << "nothing changed since";
    EXPECT_TRUE(commands->action(MenuCommand::clearSelection)->isEnabled());
}

TEST_F(ContentViewTest, ABurstOfScanResultsRefreshesTheMenusOncePerFrame)
{
    const auto window = makeWindow();
    completeOnboarding(*window);
    tarnel::testing::TreeBuilder tree;
    tree.folder(u"app"_s);
    window->store().settings().addScanRoot(tree.root());
    window->show();
    tarnel::testing::ScriptedScanEngine engine;
    window->store().scanSession().setScanStarter(engine.starter());
    QCoreApplication::processEvents(); // the menus follow on the next turn
    window->commands()->action(MenuCommand::scan)->trigger();
    ASSERT_EQ(engine.startCount(), 1);
    QCoreApplication::processEvents();

    const int refreshesBefore = window->commands()->refreshCount();
    // Counts what the session reports, to tell the number of changes apart from the number of menu
    // refreshes they cause.
    QSignalSpy results(&window->store().scanSession(), &ScanSessionController::resultChanged);
    constexpr int kBurst = 300;
    for (int count = 1; count <= kBurst; ++count)
        engine.latest().sendInterimResult(resultWith(tree.root(), count));
    // All of them arrive within one turn of the event loop.
    QCoreApplication::processEvents();
    // None of the 300 results is dropped or merged by the session; the saving is made only on the
    // side of the menus.
    EXPECT_EQ(results.count(), kBurst);
    // The menus refresh once the burst's coalescing timer fires.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->commands()->refreshCount() > refreshesBefore; }, 10'000));
    QCoreApplication::processEvents();
    // 300 changes may cost two refreshes at most, which leaves room for one more beside the
    // coalesced one. A refresh per result would give about 300.
    EXPECT_LE(window->commands()->refreshCount() - refreshesBefore, 2);
}

TEST_F(ContentViewTest, ShortcutsWorkInTheActiveWindowAndCtrl2OnReviewChangesNothing)
{
    const auto window = makeWindow();
    completeOnboarding(*window);
    window->show();
    window->activateWindow();
    // Window shortcuts act only in the active window, so keys sent earlier could be lost.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

    QTest::keyClick(window.get(), Qt::Key_3, Qt::ControlModifier);
    EXPECT_EQ(window->store().navigation().selectedSection(), AppSection::history);
    QTest::keyClick(window.get(), Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(window->store().navigation().selectedSection(), AppSection::review);

    // The spy and the build count are taken once Review is already shown, so they see only the
    // repeated Ctrl+2. Any signal or rebuild there would mean that choosing the current section is
    // treated as a change.
    QSignalSpy changes(&window->store().navigation(), &Navigation::selectedSectionChanged);
    const int builds = window->detailHost()->buildCount();
    QTest::keyClick(window.get(), Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(window->detailHost()->buildCount(), builds);
}

TEST_F(ContentViewTest, CtrlQInTheFileMenuQuitsAsClosingTheWindowDoesAndEndsARunningScan)
{
    tarnel::testing::TreeBuilder tree;
    tree.folder(u"app"_s);
    auto window = makeWindow();
    completeOnboarding(*window);
    window->store().settings().addScanRoot(tree.root());
    tarnel::testing::ScriptedScanEngine engine;
    window->store().scanSession().setScanStarter(engine.starter());
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

    QMenu *file = window->menuBar()->actions().first()->menu();
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->objectName(), u"FileMenu"_s) << "the first menu, where Linux users look for Quit";
    QAction *quit = window->findChild<QAction *>(u"quitAction"_s);
    ASSERT_NE(quit, nullptr);
    EXPECT_EQ(file->actions().last(), quit);
    EXPECT_EQ(quit->text(), u"&Quit"_s);
    // A platform may have several Quit keys or none. With none the loop checks nothing, so Ctrl+Q
    // is asked for separately below.
    for (const QKeySequence &key : QKeySequence::keyBindings(QKeySequence::Quit))
        EXPECT_TRUE(quit->shortcuts().contains(key)) << "the platform's Quit key";
    EXPECT_TRUE(quit->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_Q)));
    EXPECT_EQ(quit->menuRole(), QAction::QuitRole);

    QCoreApplication::processEvents(); // the menus follow on the next turn
    window->commands()->action(MenuCommand::scan)->trigger();
    ASSERT_EQ(engine.startCount(), 1);
    // The scan must be running when the window closes, or the cancellation checked at the end
    // would not come from closing.
    ASSERT_TRUE(window->store().scanSession().isScanning());

    // The shortcut, typed while the event loop runs, ends the loop.
    QTimer::singleShot(0, window.get(), [&window] { QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier); });
    // A guard for the case that the shortcut does nothing: it ends the loop with code 1, so the
    // test fails on the expected 0 and does not hang.
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
    timeout.start(kWaitMs);
    EXPECT_EQ(QApplication::exec(), 0) << "the loop did not end";
    // The window closing in the loop also posted the automatic quit of a
    // last window closed; delivered in a later test's turn, it would end
    // every event loop that test starts.
    QCoreApplication::removePostedEvents(qApp, QEvent::Quit);
    EXPECT_FALSE(window->isVisible()) << "closed as by its close button";
    // The process then lets the window go, which ends the scan.
    window.reset();
    // The engine is still alive after the window has gone and can tell that its scan was told to
    // stop.
    EXPECT_TRUE(engine.latest().isCancelled());
}

// Escape out of a menu opened with Alt+C left the menu bar holding the
// keyboard with no title marked (Fusion marks a title only while its menu is
// open): Tab and Shift+Tab moved an unseen mark. The bar's current title is
// now drawn as the open one, and a second Escape gives the keyboard back to
// the control that had it.
TEST_F(ContentViewTest, AfterEscapeOutOfAMenuTheBarShowsItsTitleAndASecondEscapeGivesTheKeyboardBack)
{
    // Follows the keyboard from the sidebar list into a menu, out to the bare menu bar and back to
    // the list. At each stop the bar's active action is compared with what is really drawn, since
    // the two can differ.
    auto window = makeWindow();
    completeOnboarding(*window);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QCoreApplication::processEvents(); // the menus follow on the next turn
    QMenuBar *bar = window->menuBar();
    // The control that must get the keyboard back at the end; a real focus owner is needed for
    // that check to mean anything.
    QWidget *had = window->sidebar()->list();
    had->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(had->hasFocus());
    // Finds a title by its menu's object name, so the "&" marks and the wording of the title do
    // not matter.
    const auto titleAction = [bar](const QString &menuName) -> QAction * {
        for (QAction *action : bar->actions())
            if (action->menu() && action->menu()->objectName() == menuName)
                return action;
        return nullptr;
    };
    QAction *cleanPlan = titleAction(u"CleanPlanMenu"_s);
    QAction *scan = titleAction(u"ScanMenu"_s);
    ASSERT_NE(cleanPlan, nullptr);
    ASSERT_NE(scan, nullptr);
    // The share of a title's pixels in the highlight's colour.
    const auto highlighted = [bar](QAction *title) {
        // Grabs the bar anew on each call, so the share is always that of the present state.
        // Colours within a distance of 8 count as the highlight, and the result lies between 0 and
        // 1: 600 marked points in a title of 60 x 20 give 0.5.
        const QImage image = bar->grab().toImage();
        const QColor highlight = bar->palette().color(QPalette::Highlight);
        const QRect rect = bar->actionGeometry(title);
        int marked = 0;
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                marked += tarnel::testing::colorDistance(tarnel::testing::pixelAt(image, x, y), highlight) <= 8;
        return qreal(marked) / (rect.width() * rect.height());
    };
    // Shows that the measure is low for an unmarked title; otherwise the values above 0.5 later on
    // would say little.
    EXPECT_LT(highlighted(cleanPlan), 0.1) << "no title marked before the keyboard comes to the bar";

    // Alt+C is the mnemonic of "&Clean Plan". The popup opens from the event loop, so the test
    // waits for it before sending Escape to it.
    QTest::keyClick(had, Qt::Key_C, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, kWaitMs));
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }, kWaitMs));
    ASSERT_EQ(bar->activeAction(), cleanPlan) << "the bar keeps the keyboard";
    EXPECT_GT(highlighted(cleanPlan), 0.5) << "its current title is marked";
    // Backtab goes one title to the left, and Scan stands just before Clean Plan in the bar. The
    // old title must lose its mark as the new one gains it.
    QTest::keyClick(bar, Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(bar->activeAction(), scan);
    EXPECT_GT(highlighted(scan), 0.5) << "Shift+Tab moves the mark where it is seen";
    EXPECT_LT(highlighted(cleanPlan), 0.1);

    QTest::keyClick(bar, Qt::Key_Escape);
    EXPECT_EQ(QApplication::focusWidget(), had) << "the second Escape gives the keyboard back";
    // Having the focus back is not enough: the bar must also drop its active title, or the mark
    // would stay drawn.
    EXPECT_EQ(bar->activeAction(), nullptr);
    EXPECT_LT(highlighted(scan), 0.1);
}

TEST_F(ContentViewTest, NoNewWindowCommandSoNoSecondWindowOwnsTheSameStores)
{
    const auto window = makeWindow();
    window->show();
    int mainWindows = 0;
    // The application's list also holds hidden windows and top-level widgets such as menus, so
    // only visible main windows are counted.
    for (QWidget *widget : QApplication::topLevelWidgets())
        mainWindows += qobject_cast<QMainWindow *>(widget) != nullptr && widget->isVisible() ? 1 : 0;
    EXPECT_EQ(mainWindows, 1);
    for (QAction *menuAction : window->menuBar()->actions()) {
        // Each title must open a menu, since the loop below walks through its actions.
        ASSERT_NE(menuAction->menu(), nullptr);
        for (QAction *action : menuAction->menu()->actions()) {
            EXPECT_FALSE(action->text().contains(u"Window"_s, Qt::CaseInsensitive)) << action->text().toStdString();
            EXPECT_NE(action->shortcut(), QKeySequence(QKeySequence::New)) << action->text().toStdString();
        }
    }
}

// TARNEL_TIMING=scan:DIR never scanned on a fresh profile: it triggered the
// Scan command in the turn that completed onboarding, while the command was
// still disabled.
TEST_F(ContentViewTest, TheScanCommandTriggeredAsOnboardingCompletesRunsOnceItIsEnabled)
{
    tarnel::testing::TreeBuilder tree;
    tree.folder(u"app"_s);
    const auto window = makeWindow();
    showAndStart(*window);
    tarnel::testing::ScriptedScanEngine engine;
    window->store().scanSession().setScanStarter(engine.starter());
    QAction *scan = window->commands()->action(MenuCommand::scan);

    // The helper lets a turn run, but the root is added only after it, so the menus have not yet
    // seen the root and Scan is still disabled at the next check.
    completeOnboarding(*window);
    window->store().settings().addScanRoot(tree.root());
    ASSERT_FALSE(scan->isEnabled()) << "the command follows on the next turn";
    // With the command disabled the trigger has to be kept until it is enabled. A plain trigger()
    // on a disabled action does nothing and the scan would never start.
    triggerOnceEnabled(scan);
    EXPECT_EQ(engine.startCount(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&engine] { return engine.startCount() == 1; }, kWaitMs));
    // Ending the scan enables the command again, which would start a second scan if the kept
    // trigger were not used up by the first.
    engine.latest().finish(resultWith(tree.root(), 1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->store().scanSession().isScanning(); }, kWaitMs));
    QCoreApplication::processEvents();
    EXPECT_EQ(engine.startCount(), 1) << "once, not again each time the command is enabled";

    // An enabled command runs at once.
    triggerOnceEnabled(scan);
    // Counted without a turn of the event loop in between: for an enabled command nothing is put
    // off.
    EXPECT_EQ(engine.startCount(), 2);
    engine.latest().finish(resultWith(tree.root(), 1));
}

TEST_F(ContentViewTest, EndToEndScanFromTheMenu)
{
    // Two small projects, each with its manifest next to the folder that should be found:
    // package.json beside node_modules and Cargo.toml beside target. The files within those
    // folders must not show up as finds of their own.
    tarnel::testing::TreeBuilder tree;
    tree.file(u"web/package.json"_s, QByteArray("{}"))
        .file(u"web/node_modules/left-pad/index.js"_s, 4096)
        .file(u"web/node_modules/left-pad/package.json"_s, 512)
        .file(u"tool/Cargo.toml"_s, QByteArray("[package]\nname = \"tool\"\n"))
        .file(u"tool/target/debug/tool"_s, 8192);

    const auto window = makeWindow();
    showAndStart(*window);
    ASSERT_TRUE(window->onboardingCover()->isVisible());
    completeOnboarding(*window);
    EXPECT_FALSE(window->onboardingCover()->isVisible());

    // Walk the sidebar.
    const QStringList expected{u"placeholder-ReviewView"_s, u"placeholder-HistoryView"_s, u"placeholder-SettingsView"_s,
                               u"placeholder-OverviewView"_s};
    // Overview is already shown, so the walk begins with row 1 and ends with row 0. Each click is
    // then a real change of section, and the window is back on Overview for the scan.
    const QList<int> rows{1, 2, 3, 0};
    for (qsizetype index = 0; index < rows.size(); ++index) {
        clickSidebarRow(*window, rows[index]);
        EXPECT_EQ(shownScreenName(*window), expected[index]);
    }
    EXPECT_EQ(window->store().navigation().selectedSection(), AppSection::overview);

    window->store().settings().addScanRoot(tree.root());
    QCoreApplication::processEvents(); // the menus follow on the next turn
    QAction *scan = window->commands()->action(MenuCommand::scan);
    ASSERT_TRUE(scan->isEnabled());
    saveScreenshot(*window, u"overview-before-scan"_s);

    scan->trigger();
    const ScanSessionController &session = window->store().scanSession();
    // Both conditions are needed: before the scan gets going isScanning() alone could be false
    // too, and hasScanned() alone does not say that the session is idle again.
    ASSERT_TRUE(QTest::qWaitFor([&session] { return session.hasScanned() && !session.isScanning(); }, kWaitMs));
    QStringList found;
    for (const ArtefactItem &item : session.result().artefacts)
        found << QDir(tree.root()).relativeFilePath(item.path);
    // Sorted, so the test does not depend on the order in which the scan lists its finds.
    found.sort();
    EXPECT_EQ(found, (QStringList{u"tool/target"_s, u"web/node_modules"_s}));
    QCoreApplication::processEvents();
    // The first finished scan changes the title, while the same action stays in place and can be
    // used again.
    EXPECT_EQ(scan->text(), u"&Scan Again"_s);
    EXPECT_TRUE(scan->isEnabled());
    saveScreenshot(*window, u"overview-after-scan"_s);

    clickSidebarRow(*window, 1);
    saveScreenshot(*window, u"review"_s);
}

} // namespace
