/*
 * Drives a real view over a test store and checks what a user would meet: the chosen panel, the
 * texts, clicks, Tab order, geometry and how often the screen is redrawn. Each test builds a
 * fixture, changes the store through the harness, a scripted engine or state set straight into the
 * session, lets the view catch up, and then finds widgets by object name. The checks run both
 * ways: store changes are read back from widgets, and clicks and keys from the store's navigation,
 * settings or scan session. The view takes its state on a later turn of the event loop, so an
 * expectation made before settling reads the earlier screen; the redraw counts rely on exactly
 * that. What arrives by timer or from a running scan is polled for with a time limit.
 */
#include "screens/overview/overviewview.h"

#include "base/localdatetext.h"
#include "config/settingsstore.h"
#include "kits/ui/tokens.h"
#include "overviewfixtures.h"
#include "platform/files/files.h"
#include "scan/scantexts.h"
#include "screens/overview/groupcardlist.h"
#include "screens/overview/growthtexts.h"
#include "screens/overview/growthviews.h"
#include "screens/overview/overviewstates.h"
#include "screens/overview/repositorydoughnutview.h"
#include "screens/overview/repositorytreemapview.h"
#include "screens/support/keyboardfocus.h"
#include "screens/support/layoutcheck.h"
#include "screens/support/screenharness.h"
#include "support/colordistance.h"
#include "support/futurewait.h"
#include "support/latin1names.h"
#include "support/sessionstatefortests.h"
#include "widgets/apptheme.h"
#include "widgets/builders.h"
#include "widgets/busyindicator.h"
#include "widgets/elidedlabel.h"
#include "widgets/filterchip.h"
#include "widgets/fittedtext.h"
#include "widgets/segmentedcontrol.h"
#include "window/windowscreens.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <numbers>

using namespace tarnel;
using namespace tarnel::testing;

namespace {

// Finds the first descendant of type T with this object name that is not hidden below `root`, or
// null when there is none. The search is recursive but never considers `root` itself. Tests use
// the null result both ways: to require a widget and to require its absence.
template <typename T = QWidget>
T *shown(QWidget *root, const QString &name)
{
    for (T *child : root->findChildren<T *>(name)) {
        // isVisibleTo() asks whether the child would show if `root` were shown, so a widget on a
        // hidden page is passed over even when another of the same name is on screen.
        if (child->isVisibleTo(root))
            return child;
    }
    return nullptr;
}

// Gives an empty string when no visible label has the name, so a comparison with an expected text
// fails with a readable message instead of dereferencing null. A missing label and an empty one
// look the same here.
QString labelText(QWidget *root, const QString &name)
{
    QLabel *label = shown<QLabel>(root, name);
    return label ? label->text() : QString();
}

// Rows of `widget` below the lowest it inks, in pixels of its own: an empty
// line under its text is a line's spacing or more.
int blankRowsUnderText(QWidget *widget)
{
    // Without the window's background, which grab() would paint under it.
    const qreal ratio = widget->devicePixelRatioF();
    // The image is sized in device pixels and told its ratio, so render() paints in the widget's
    // own points while the loops below walk every physical pixel.
    QImage image(widget->size() * ratio, QImage::Format_ARGB32);
    image.setDevicePixelRatio(ratio);
    // Starting from full transparency is what lets any alpha above zero count as ink further down.
    image.fill(Qt::transparent);
    // The empty flags replace the defaults, which would draw the child widgets as well as the
    // background: only what the widget paints itself is measured.
    widget->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    // Walks upwards from the last row and stops at the first inked pixel. In an image 40 rows high
    // at ratio 2 with its lowest ink in row 33, the result is (40 - 1 - 33) / 2 = 3 points.
    for (int y = image.height() - 1; y >= 0; --y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 0)
                return int((image.height() - 1 - y) / ratio);
        }
    }
    // Nothing was inked at all. The full height comes back, so a widget that drew no text fails a
    // "less than a line" check as long as it is itself a line high or more.
    return widget->height();
}

// A store, settings of its own and the screen at the window's default size.
struct OverviewFixture {
    // Tests pass false for `onboarded` to begin on the panel that asks for folders, and another
    // size to check widths. The size is applied before show(), so the first layout already happens
    // at that width. The constructor ends settled: a test can read widgets at once.
    explicit OverviewFixture(bool onboarded = true, QSize size = QSize(1180, 900)) : harness(onboarded)
    {
        // An ini file in the temporary folder keeps the saved choice of view apart from the
        // settings of whoever runs the tests, and lets each fixture begin without one.
        settings = std::make_unique<QSettings>(settingsDir.filePath(QStringLiteral("settings.ini")),
                                               QSettings::IniFormat);
        // The presenter is given a bare pointer to the settings, and the folder asker comes from
        // the store, so both must outlive the view. The order of the members below sees to that.
        view = std::make_unique<OverviewView>(makeOverviewPresenter(harness.store().parts(), settings.get()),
                                              harness.store().folderAsker());
        view->setCompanions(overviewCompanions(harness.store()));
        // The application's palette, as the window sets it.
        view->setPalette(darkPalette());
        view->resize(size);
        view->show();
        settle();
    }

    // Brings the view up to date with the store. Call it after each change and before reading
    // widgets; without it the old state is still on screen.
    void settle()
    {
        // The first pass runs events already queued, deliverPending() then hands over state the
        // view still holds back, and the second pass runs the layout and paint events which that
        // delivery has posted. Leaving out the last one would let geometry checks read sizes from
        // before the layout.
        QCoreApplication::processEvents();
        view->deliverPending();
        QCoreApplication::processEvents();
    }

    // The qualified name is needed because this member hides the free function of the same name.
    // As the tests below read it, the workspace holds web with 300 bytes safe, api with 200 to
    // review and tools with 100 protected: 600 measured, 500 of them reclaimable.
    ScanResult threeRepositories() { return tarnel::testing::threeRepositories(harness); }

    // Puts a completed scan into the store without running an engine, then lets the view follow.
    // Tests that need a scan in progress switch to the scripted engine instead.
    void show(const ScanResult &result)
    {
        harness.showScan(result);
        settle();
    }

    // Members are destroyed in reverse order: first the view, then the settings it points to, then
    // the harness with its store, and last the folder that holds the settings file. Moving the
    // view up would leave it alive with dangling pointers during teardown.
    QTemporaryDir settingsDir;
    ScreenHarness harness;
    std::unique_ptr<QSettings> settings;
    std::unique_ptr<OverviewView> view;
};

} // namespace

// Follows content() through one whole scan: starting panel, scanning panel, overview on an interim
// result, and back to the starting panel when the scan ends with nothing.
TEST(OverviewView, ChoosesTheStartingPanelTheScanningPanelOrTheResult)
{
    OverviewFixture screen;
    EXPECT_EQ(screen.view->content(), OverviewContent::initialPanel);
    ASSERT_TRUE(shown(screen.view.get(), QStringLiteral("OverviewInitialState")));
    EXPECT_EQ(labelText(screen.view.get(), QStringLiteral("initialState-title")),
              QStringLiteral("Ready when you are."));
    saveScreenshot(screen.view.get(), QStringLiteral("overview-initial-ready"));

    // From here the test plays the engine's part: the run moves only when progress, an interim
    // result or an end is sent. scanAgain() has to come first, because latest() is used for the
    // run it starts.
    ScriptedScanEngine &engine = screen.harness.useScriptedEngine();
    QFuture<void> scan = screen.harness.store().scanActions().scanAgain();
    engine.latest().sendProgress({QStringLiteral("Measuring artefacts\u2026"), QStringLiteral("/work/web"), 3, 4096});
    // The session hands progress on after its coalescing timer.
    EXPECT_TRUE(QTest::qWaitFor(
        [&screen] {
            // Settling inside the condition makes every poll deliver what has arrived meanwhile. A
            // single settle before the wait could come too early and leave the view on its old
            // panel.
            screen.settle();
            return screen.view->content() == OverviewContent::scanningPanel;
        },
        10'000));
    // Sizes are written in decimal units: 4096 bytes divided by 1000 is 4.096, shown as 4.1 kB.
    EXPECT_EQ(labelText(screen.view.get(), QStringLiteral("scanningCounts")),
              QStringLiteral("3 artefacts found \u00B7 4.1 kB measured so far."));
    // While the amount of work is unknown the indicator turns instead of
    // standing as a full bar.
    const auto *indicator = qobject_cast<BusyIndicator *>(
        shown(screen.view.get(), QStringLiteral("scanningIndicator")));
    // Stops here when the name belongs to no visible widget or to one that is not a BusyIndicator,
    // since the next line dereferences it.
    ASSERT_TRUE(indicator);
    EXPECT_TRUE(indicator->isTurning());
    saveScreenshot(screen.view.get(), QStringLiteral("overview-scanning"));

    // An interim result with artefacts shows the overview while the scan runs.
    engine.latest().sendInterimResult(screen.threeRepositories());
    EXPECT_TRUE(QTest::qWaitFor(
        [&screen] {
            screen.settle();
            return screen.view->content() == OverviewContent::overview;
        },
        10'000));
    EXPECT_EQ(shown<QPushButton>(screen.view.get(), QStringLiteral("overviewScanButton"))->accessibleName(),
              QStringLiteral("Cancel Scan"));
    // An interim result may be looked at but not acted on: the plan button stays disabled until
    // the scan is over.
    EXPECT_FALSE(shown<QPushButton>(screen.view.get(), QStringLiteral("reviewCleanPlanButton"))->isEnabled());
    EXPECT_TRUE(shown(screen.view.get(), QStringLiteral("overviewProgress")));

    // Ending with nothing brings the starting panel back: a clean workspace.
    engine.latest().finish(ScanResult::empty());
    // The scan's future must have finished before the ending is judged; finish() alone does not
    // show that the session has taken the result.
    ASSERT_TRUE(waitForFuture(scan));
    screen.settle();
    EXPECT_EQ(screen.view->content(), OverviewContent::initialPanel);
    // The same panel as at the start has another title now, because a scan has been completed and
    // found nothing. The button says "Scan Again" for the same reason.
    EXPECT_EQ(labelText(screen.view.get(), QStringLiteral("initialState-title")), QStringLiteral("Clean workspace."));
    EXPECT_EQ(shown<QPushButton>(screen.view.get(), QStringLiteral("initialScanButton"))->text(),
              QStringLiteral("Scan Again"));
    saveScreenshot(screen.view.get(), QStringLiteral("overview-initial-clean"));
}

// While a scan runs, the project cards are made off the GUI thread: a
// rebuild right after a result shows the cards finished before it, the new
// ones follow when the store has them, and the scan's last result shows every
// card, equal to the cards built at once.
TEST(OverviewView, WhileAScanRunsTheStorageShowsTheCardsTheStoreFinished)
{
    OverviewFixture screen;
    AppStore &store = screen.harness.store();
    QWidget *view = screen.view.get();
    ScriptedScanEngine &engine = screen.harness.useScriptedEngine();
    QFuture<void> scan = store.scanActions().scanAgain();
    // Counts the tiles on screen, or 0 while no treemap is visible, so a comparison fails without
    // a null being dereferenced.
    const auto tileCount = [view] {
        auto *map = shown<RepositoryTreemapMap>(view, QStringLiteral("repository-treemap"));
        return map ? map->tiles().size() : 0;
    };
    // Until the store has the cards of the result on screen, and the view
    // has shown them.
    const auto cardsArrive = [&screen, &store] {
        const bool arrived = QTest::qWaitFor(
            [&screen, &store] {
                screen.settle();
                return !store.resultViews().projectCardsAreBehind();
            },
            10'000);
        // The cards can become ready after the last poll has settled, so one more settle draws
        // them before the caller counts tiles.
        screen.settle();
        return arrived;
    };

    // A copy of the list, which the test extends and changes to form each later result. The
    // session receives a new result every time and the earlier ones stay as they were.
    QList<ArtefactItem> items = screen.threeRepositories().artefacts;
    engine.latest().sendInterimResult(ScreenHarness::resultOf(items));
    ASSERT_TRUE(cardsArrive());
    EXPECT_EQ(tileCount(), 3);

    // The rebuild made the moment a result adds a project still shows three.
    std::optional<qsizetype> tilesRightAfter;
    // Hooks into the very signal that announces the new result, with the view as context object.
    // The optional doubles as a flag: it stays empty until the slot has run, which is what the
    // wait below looks for.
    const QMetaObject::Connection rebuildAtOnce = QObject::connect(&store.scanSession(),
                                                                   &ScanSessionController::resultChanged, view, [&] {
                                                                       // Forces the delivery now instead of on the next
                                                                       // turn, so the rebuild happens before the store can
                                                                       // have the new cards. The count taken right after it
                                                                       // is therefore that of the old cards.
                                                                       screen.view->deliverNow();
                                                                       tilesRightAfter = tileCount();
                                                                   });
    // A fourth project, whose 400 bytes also enter the final headline.
    items.append(screen.harness.folderItem(QStringLiteral("docs/node_modules"), SafetyLevel::safe, 400));
    engine.latest().sendInterimResult(ScreenHarness::resultOf(items));
    ASSERT_TRUE(QTest::qWaitFor([&tilesRightAfter] { return tilesRightAfter.has_value(); }, 10'000));
    // The slot must be gone before the next result, or it would force another rebuild and
    // overwrite the recorded count.
    QObject::disconnect(rebuildAtOnce);
    // Three, although the session already holds four projects: the view shows the finished cards
    // rather than waiting on the GUI thread for the new ones.
    EXPECT_EQ(tilesRightAfter, 3);
    ASSERT_TRUE(cardsArrive());
    EXPECT_EQ(tileCount(), 4);

    // The first item grows from 300 to 900 bytes, so the last result differs from the interim one
    // in a size and not only in its state. The headline then reads 900 + 200 + 400 = 1500 bytes,
    // 1.5 kB; the 100 protected bytes are left out, though their project still counts among the
    // four.
    items[0].sizeBytes = 900;
    engine.latest().finish(ScreenHarness::resultOf(items));
    ASSERT_TRUE(waitForFuture(scan));
    ASSERT_TRUE(cardsArrive());
    const QList<ArtefactItem> &final = store.scanSession().result().artefacts;
    ASSERT_EQ(final.first().sizeBytes, 900);
    // Compares the cards made in the background with a direct build from the same artefacts, so
    // that the two ways cannot drift apart in order, grouping or totals.
    EXPECT_EQ(store.resultViews().projectStorage(),
              storageCards(GroupCard::build(final, GroupingMode::project), GroupingMode::project));
    EXPECT_EQ(labelText(view, QStringLiteral("overviewHeadline")),
              QStringLiteral("1.5 kB reclaimable across 4 projects"));
    EXPECT_EQ(tileCount(), 4);
}

// Covers the starting panel's other titles: no folders chosen, folders chosen but not scanned, and
// a scan that found only folders it could not read.
TEST(OverviewView, StartingPanelsWithoutFoldersAndWithIssues)
{
    OverviewFixture screen(false);
    EXPECT_EQ(labelText(screen.view.get(), QStringLiteral("initialState-title")),
              QStringLiteral("Choose folders to scan."));
    saveScreenshot(screen.view.get(), QStringLiteral("overview-initial-choose"));

    // "Add Folders" asks for a folder to scan and saves it; no scan starts.
    const QString folder = screen.harness.tree().path(QStringLiteral("picked"));
    screen.harness.tree().folder(QStringLiteral("picked"));
    // Answers the folder question in place of a dialog, which would block the test. A path means a
    // folder was picked; an empty optional, as used further down, means the user cancelled.
    screen.harness.answerFolderQuestions(
        [folder](QWidget *, const FolderQuestion &) { return std::optional<QString>(folder); });
    QTest::mouseClick(shown<QPushButton>(screen.view.get(), QStringLiteral("addFoldersButton")), Qt::LeftButton);
    screen.settle();
    // Asserts the saved root first, because the changed title below follows from it. That no scan
    // is running shows that adding a folder and scanning are separate steps.
    ASSERT_EQ(screen.harness.store().settings().scanRoots().size(), 1);
    EXPECT_FALSE(screen.harness.store().scanSession().isScanning());
    EXPECT_EQ(labelText(screen.view.get(), QStringLiteral("initialState-title")),
              QStringLiteral("Ready when you are."));

    // Cancelling must leave the roots as they were: still the one added above, neither removed nor
    // added a second time.
    screen.harness.answerFolderQuestions([](QWidget *, const FolderQuestion &) { return std::optional<QString>(); });
    QTest::mouseClick(shown<QPushButton>(screen.view.get(), QStringLiteral("addFoldersButton")), Qt::LeftButton);
    EXPECT_EQ(screen.harness.store().settings().scanRoots().size(), 1);

    ScanSessionController &session = screen.harness.store().scanSession();
    SessionStateForTests::setIssues(
        session,
        {{QUuid::createUuid(), QStringLiteral("/work/<b>a</b>"), ScanIssue::Kind::unreadableRoot,
          QStringLiteral("This folder is not currently readable.")},
         {QUuid::createUuid(), QStringLiteral("/work/b"), ScanIssue::Kind::unreadableRoot, QStringLiteral("Other.")}});
    // No engine has run in this test, so the session is told that it has scanned. With issues and
    // no artefacts the panel then explains itself by the folders, and its button offers "Scan"
    // rather than "Scan Again".
    SessionStateForTests::setHasScanned(session, true);
    screen.settle();
    EXPECT_EQ(labelText(screen.view.get(), QStringLiteral("initialState-title")),
              QStringLiteral("Some folders could not be scanned."));
    EXPECT_EQ(shown<QPushButton>(screen.view.get(), QStringLiteral("initialScanButton"))->text(),
              QStringLiteral("Scan"));
    saveScreenshot(screen.view.get(), QStringLiteral("overview-initial-issues"));
}

// Separates two scopes: the header speaks of the whole result, while a safety chip narrows only
// the storage below it.
TEST(OverviewView, HeaderFollowsTheWholeResultWhileTheFilterNarrowsTheStorage)
{
    OverviewFixture screen;
    screen.show(screen.threeRepositories());
    QWidget *view = screen.view.get();
    ASSERT_EQ(screen.view->content(), OverviewContent::overview);
    // Reclaimable means safe plus review: 300 + 200 = 500 bytes. The 100 protected bytes are
    // missing from the sum, yet their project is one of the three counted.
    EXPECT_EQ(labelText(view, QStringLiteral("overviewHeadline")),
              QStringLiteral("500 bytes reclaimable across 3 projects"));
    EXPECT_EQ(labelText(view, QStringLiteral("overviewBreakdown")),
              QStringLiteral("300 bytes is rebuildable \u00B7 200 bytes needs review"));
    EXPECT_TRUE(shown(view, QStringLiteral("scan-growth-baseline-hint")));
    EXPECT_TRUE(shown(view, QStringLiteral("last-scan-status")));
    ASSERT_TRUE(shown<RepositoryTreemapView>(view, QStringLiteral("repositoryTreemapView")));
    EXPECT_EQ(shown<RepositoryTreemapMap>(view, QStringLiteral("repository-treemap"))->tiles().size(), 3);
    saveScreenshot(view, QStringLiteral("overview-treemap-1180"));

    // The click goes to the store's navigation, which is checked before settling, and comes back
    // to the chips with the next delivery. The view keeps no filter of its own that could differ
    // from it.
    QTest::mouseClick(shown<QAbstractButton>(view, QStringLiteral("safetyChip-protectedItems")), Qt::LeftButton);
    EXPECT_EQ(screen.harness.store().navigation().overviewSafetyFilter(), OverviewSafetyFilter::protectedItems);
    screen.settle();
    // The chips exclude one another, so all four are checked: the clicked one on and the other
    // three off, including "all", which was on before.
    for (const char *name : {"safetyChip-all", "safetyChip-safe", "safetyChip-review", "safetyChip-protectedItems"}) {
        auto *chip = shown<FilterChip>(view, QLatin1String(name));
        ASSERT_TRUE(chip);
        EXPECT_EQ(chip->isOn(), QLatin1String(name) == QLatin1String("safetyChip-protectedItems")) << name;
    }
    EXPECT_EQ(labelText(view, QStringLiteral("overviewHeadline")),
              QStringLiteral("500 bytes reclaimable across 3 projects"));
    const QList<RepositoryTreemapTile *> tiles =
        shown<RepositoryTreemapMap>(view, QStringLiteral("repository-treemap"))->tiles();
    // Only tools holds protected data, so one tile of three is left while the headline above still
    // says 500 bytes across 3 projects.
    ASSERT_EQ(tiles.size(), 1);
    EXPECT_EQ(tiles.first()->node().cards().front().title, QStringLiteral("tools"));
}

// The choice among treemap, list and doughnut belongs to the project grouping: its row disappears
// for the other groupings and returns with the last choice intact.
TEST(OverviewView, ViewRowFollowsTheGroupingAndKeepsItsChoice)
{
    OverviewFixture screen;
    // A saved value that names no known mode must fall back to the treemap. The fixture's own view
    // was built before this value was written, so a second view over the same store and settings
    // has to read it.
    screen.settings->setValue(QLatin1String(projectVisualizationKey), QStringLiteral("pie"));
    OverviewView fresh(makeOverviewPresenter(screen.harness.store().parts(), screen.settings.get()),
                       screen.harness.store().folderAsker());
    EXPECT_EQ(fresh.projectVisualization(), OverviewVisualizationMode::treemap);

    screen.show(screen.threeRepositories());
    QWidget *view = screen.view.get();
    auto *picker = shown<SegmentedControl>(view, QStringLiteral("overviewVisualizationPicker"));
    ASSERT_TRUE(picker);
    QTest::mouseClick(picker->segment(1), Qt::LeftButton);
    screen.settle();
    // The click is written to the settings at once, as the mode's own word, which is what a later
    // start of the screen reads.
    EXPECT_EQ(screen.settings->value(QLatin1String(projectVisualizationKey)).toString(), QStringLiteral("list"));
    GroupCardList *projects = shown<GroupCardList>(view, QStringLiteral("overviewProjectsList"));
    ASSERT_TRUE(projects);
    EXPECT_EQ(projects->subtitle(), QStringLiteral("3 repositories"));
    saveScreenshot(view, QStringLiteral("overview-list"));

    auto *grouping = shown<SegmentedControl>(view, QStringLiteral("overviewGroupingPicker"));
    // The second segment stands for the ecosystem grouping; the first, clicked further down,
    // returns to projects.
    QTest::mouseClick(grouping->segment(1), Qt::LeftButton);
    screen.settle();
    EXPECT_EQ(screen.harness.store().navigation().groupingMode(), GroupingMode::ecosystem);
    // This name belongs to another widget than the SegmentedControl looked up above, since a
    // widget has a single object name. Both this and the project list must be gone, as the group
    // list takes their place.
    EXPECT_FALSE(shown(view, QStringLiteral("overview-visualization-picker")));
    EXPECT_FALSE(shown(view, QStringLiteral("overviewProjectsList")));
    GroupCardList *groups = shown<GroupCardList>(view, QStringLiteral("overviewGroupList"));
    ASSERT_TRUE(groups);
    EXPECT_EQ(groups->title(), QStringLiteral("Ecosystem"));
    // The three sample repositories share one ecosystem, so grouping them leaves a single card and
    // the singular wording.
    EXPECT_EQ(groups->subtitle(), QStringLiteral("1 group"));
    saveScreenshot(view, QStringLiteral("overview-ecosystem"));

    QTest::mouseClick(grouping->segment(0), Qt::LeftButton);
    screen.settle();
    // Back on projects, the list is shown again and not the treemap default: switching the
    // grouping did not reset the saved view.
    EXPECT_TRUE(shown(view, QStringLiteral("overview-visualization-picker")));
    EXPECT_TRUE(shown(view, QStringLiteral("overviewProjectsList")));
}

// Checks the list's pointer handling row by row: hover follows entering and leaving, and a click
// opens the group under the pointer together with the grouping in force.
TEST(OverviewView, ACardOpensItsGroupByTheGroupingAtTheTap)
{
    OverviewFixture screen;
    screen.view->setProjectVisualization(OverviewVisualizationMode::list);
    screen.show(screen.threeRepositories());
    QWidget *view = screen.view.get();
    GroupCardList *projects = shown<GroupCardList>(view, QStringLiteral("overviewProjectsList"));
    ASSERT_TRUE(projects);
    GroupCardListView *cards = projects->view();
    ASSERT_EQ(cards->model()->rowCount(), 3);

    // Hover follows the pointer's entry, per row.
    const QRect second = cards->visualRect(cards->model()->index(1, 0));
    // The event is made by hand and sent straight to the viewport, so the outcome does not depend
    // on where the real pointer is. Its position picks the row: the centre of row 1 must make row
    // 1 the hovered one.
    QEnterEvent enter(second.center(), cards->viewport()->mapToGlobal(second.center()),
                      cards->viewport()->mapToGlobal(second.center()));
    QApplication::sendEvent(cards->viewport(), &enter);
    EXPECT_EQ(cards->hoveredRow(), 1);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(cards->viewport(), &leave);
    // -1 stands for no hovered row. A row left highlighted after the pointer has gone would look
    // as if it were still pressed upon.
    EXPECT_EQ(cards->hoveredRow(), -1);

    // Rows run from largest to smallest, web 300, api 200, tools 100, so the second row opens api.
    QTest::mouseClick(cards->viewport(), Qt::LeftButton, {}, second.center());
    ASSERT_TRUE(screen.harness.store().navigation().openedGroup());
    EXPECT_EQ(screen.harness.store().navigation().openedGroup()->mode, GroupingMode::project);
    screen.settle();
    saveScreenshot(screen.view.get(), QStringLiteral("overview-group-open"));
    EXPECT_EQ(screen.harness.store().navigation().openedGroup()->name, QStringLiteral("api"));
    screen.settle();
    EXPECT_TRUE(screen.view->showsGroup());

    // Closing works through the store as well: clearing the opened group is enough to bring the
    // overview back.
    screen.harness.store().navigation().setOpenedGroup(std::nullopt);
    screen.settle();
    EXPECT_FALSE(screen.view->showsGroup());
}

// Shows how a click's place decides the narrowing: a tile's header gives the repository alone, a
// segment the repository's class of safety. In between it makes sure that a rebuild keeps the tile
// under the pointer.
TEST(OverviewView, TilesAndSegmentsNarrowReviewAndHoverSurvivesARebuild)
{
    OverviewFixture screen;
    screen.show(screen.threeRepositories());
    RepositoryTreemapMap *map = shown<RepositoryTreemapMap>(screen.view.get(), QStringLiteral("repository-treemap"));
    ASSERT_TRUE(map);
    // Tiles are ordered by size, so the first is web with its 300 bytes. The title is asserted
    // because the rest of the test rests on it.
    RepositoryTreemapTile *web = map->tiles().first();
    ASSERT_EQ(web->node().cards().front().title, QStringLiteral("web"));

    QEnterEvent enter(QPointF(5, 5), web->mapToGlobal(QPointF(5, 5)), web->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(web, &enter);
    EXPECT_TRUE(web->isHovering());
    screen.harness.store().navigation().setGroupingMode(GroupingMode::project); // no change
    // A forced delivery with nothing changed: the same data must lead to the same widgets.
    screen.view->deliverNow();
    // Tiles are reused rather than made anew. This is an assertion that stops the test, because
    // `web` would be a dangling pointer if its tile had been replaced, and every later line uses
    // it.
    ASSERT_EQ(map->tiles().first(), web);
    EXPECT_TRUE(web->isHovering());

    AppStore &store = screen.harness.store();
    QTest::mouseClick(web->header(), Qt::LeftButton);
    ASSERT_TRUE(store.navigation().reviewFocus());
    EXPECT_EQ(store.navigation().reviewFocus()->repositoryName, QStringLiteral("web"));
    // Without a safety level the focus covers the whole repository; the segment clicked below adds
    // one.
    EXPECT_FALSE(store.navigation().reviewFocus()->safetyLevel);
    EXPECT_EQ(store.navigation().selectedSection(), AppSection::review);

    // web holds only safe data and so has exactly one segment, which stands for the safe class.
    ASSERT_EQ(web->segments().size(), 1);
    QTest::mouseClick(web->segments().first(), Qt::LeftButton);
    EXPECT_EQ(store.navigation().reviewFocus()->safetyLevel, SafetyLevel::safe);
}

// Since a matching scan, the doughnut's centre adds the total's change: a
// badge a lead below "detected", centred under the total.
TEST(OverviewView, TheDoughnutsGrowthBadgeStandsCentredALeadBelowTheTotal)
{
    OverviewFixture screen;
    screen.view->setProjectVisualization(OverviewVisualizationMode::doughnut);
    screen.show(screen.threeRepositories());
    // A comparison set straight into the session stands in for a second, matching scan. Its 600 is
    // what the three sample repositories add up to: 300 + 200 + 100.
    ScanGrowthComparison comparison;
    comparison.baselineDate = QDateTime(QDate(2026, 3, 7), QTime(12, 0));
    comparison.totalChange = ScanGrowthChange::comparable(600, 400);
    SessionStateForTests::setGrowthState(screen.harness.store().scanSession(), ScanGrowthState::compared(comparison));
    screen.settle();
    auto *chart = screen.view->findChild<RepositoryDoughnutChart *>();
    ASSERT_TRUE(chart);
    auto *badge = chart->findChild<ScanGrowthBadge *>();
    auto *total = chart->findChild<QLabel *>(QStringLiteral("doughnutTotal"));
    ASSERT_TRUE(badge && total);
    QLabel *detected = nullptr;
    // The caption is searched by its text; finding none fails the assertion after the loop instead
    // of giving a wrong distance.
    for (QLabel *label : chart->findChildren<QLabel *>()) {
        if (label->text() == QLatin1String("detected"))
            detected = label;
    }
    ASSERT_TRUE(detected);
    // All three rectangles are mapped into the chart's coordinates. Their own geometries may be
    // relative to different parents and could not be subtracted from one another.
    const QRect badgeRect(badge->mapTo(chart, QPoint()), badge->size());
    const QRect totalRect(total->mapTo(chart, QPoint()), total->size());
    const QRect detectedRect(detected->mapTo(chart, QPoint()), detected->size());
    // QRect::bottom() is the last row inside the rectangle, hence the extra 1. If the caption ends
    // in row 19 and the badge starts at row 25, then 25 - 19 - 1 = 5 rows lie between them.
    EXPECT_EQ(badgeRect.top() - detectedRect.bottom() - 1, AppLayout::detailSpacing + AppLayout::leadSpace);
    // One point of slack allows for rounding: an odd and an even width cannot share an exact
    // integer centre.
    EXPECT_NEAR(badgeRect.center().x(), totalRect.center().x(), 1);
}

// Each part of the doughnut narrows in its own way: an arc or legend entry by safety level over
// all repositories, a row by its repository over all levels.
TEST(OverviewView, DoughnutSegmentsLegendAndRepositoryRowsNarrowReview)
{
    OverviewFixture screen;
    screen.view->setProjectVisualization(OverviewVisualizationMode::doughnut);
    screen.show(screen.threeRepositories());
    QWidget *view = screen.view.get();
    auto *doughnut = shown<RepositoryDoughnutView>(view, QStringLiteral("repository-doughnut"));
    ASSERT_TRUE(doughnut);
    EXPECT_TRUE(doughnut->isWide());
    saveScreenshot(view, QStringLiteral("overview-doughnut-wide"));
    AppStore &store = screen.harness.store();

    // Safe 300, review 200, protected 100: half a turn starts the review arc.
    RepositoryDoughnutChart *chart = doughnut->chart();
    // Safe takes 300 of 600, half the circle, so its arc ends at pi. The extra 0.1 radian lands
    // just inside the next arc, which spans 200 / 600 of a turn, about 2.09 radians; a click on
    // the boundary itself could fall either way after rounding to a pixel.
    QTest::mouseClick(chart, Qt::LeftButton, {}, chart->pointOnRing(std::numbers::pi + 0.1).toPoint());
    ASSERT_TRUE(store.navigation().reviewFocus());
    EXPECT_EQ(store.navigation().reviewFocus()->safetyLevel, SafetyLevel::reviewFirst);
    // No roots means no restriction to a repository: an arc sums its class over the whole result.
    EXPECT_TRUE(store.navigation().reviewFocus()->repositoryRoots.isEmpty());
    EXPECT_EQ(store.navigation().selectedSection(), AppSection::review);
    // The hole does nothing.
    store.navigation().setReviewFocus(std::nullopt);
    QTest::mouseClick(chart, Qt::LeftButton, {}, chart->rect().center());
    EXPECT_FALSE(store.navigation().reviewFocus());

    QTest::mouseClick(doughnut->findChild<QAbstractButton *>(QStringLiteral("doughnutLegend-protected")),
                      Qt::LeftButton);
    EXPECT_EQ(store.navigation().reviewFocus()->safetyLevel, SafetyLevel::protected_);

    const QList<DoughnutRepositoryRow *> rows = doughnut->findChildren<DoughnutRepositoryRow *>();
    ASSERT_EQ(rows.size(), 3);
    QTest::mouseClick(rows.at(1), Qt::LeftButton);
    // Compared with the clicked row's own card, so the check holds whatever order the rows have.
    EXPECT_EQ(store.navigation().reviewFocus()->repositoryName, rows.at(1)->card().title);
    EXPECT_FALSE(store.navigation().reviewFocus()->safetyLevel);

    // The same doughnut widget is kept when the window narrows; only its arrangement changes, so
    // the earlier pointer stays valid for the check below.
    screen.view->resize(760, 900);
    screen.settle();
    EXPECT_FALSE(doughnut->isWide());
    saveScreenshot(view, QStringLiteral("overview-doughnut-narrow"));
}

// One button both starts and cancels a scan, depending on the state. A result is shown first, so
// the overview with that button stays on screen while the scan runs.
TEST(OverviewView, CancelScanAndScanAgainFollowTheScanState)
{
    OverviewFixture screen;
    screen.show(screen.threeRepositories());
    ScriptedScanEngine &engine = screen.harness.useScriptedEngine();
    screen.harness.store().scanActions().scanAgain();
    screen.settle();
    QPushButton *scanButton = shown<QPushButton>(screen.view.get(), QStringLiteral("overviewScanButton"));
    EXPECT_EQ(scanButton->accessibleName(), QStringLiteral("Cancel Scan"));
    QTest::mouseClick(scanButton, Qt::LeftButton);
    // Read before settling: the click stops the session at once, and only the button's new wording
    // waits for the next delivery.
    EXPECT_FALSE(screen.harness.store().scanSession().isScanning());
    screen.settle();
    EXPECT_EQ(scanButton->accessibleName(), QStringLiteral("Scan Again"));

    // The cancelled scan left a freshness message: the banner, not the label.
    QWidget *banner = shown(screen.view.get(), QStringLiteral("scan-needed-banner"));
    ASSERT_TRUE(banner);
    // The banner carries the time of the last scan itself, so the separate label gives way and the
    // time is not shown twice.
    EXPECT_FALSE(shown(screen.view.get(), QStringLiteral("last-scan-status")));
    EXPECT_EQ(labelText(banner, QStringLiteral("scanNeededMessage")),
              QStringLiteral("This scan did not finish. Scan again before cleaning."));
    EXPECT_TRUE(shown(banner, QStringLiteral("scanNeededLastScan")));
    saveScreenshot(screen.view.get(), QStringLiteral("overview-scan-needed"));

    // The count is compared with its value before the click, because the cancelled scan has
    // already been counted by the same engine.
    const int started = engine.startCount();
    QTest::mouseClick(shown<QPushButton>(banner, QStringLiteral("scanNeededScanAgainButton")), Qt::LeftButton);
    EXPECT_EQ(engine.startCount(), started + 1);
    engine.latest().finish(screen.threeRepositories());
}

// Cancelling the very first scan came back to the unchanged starting panel,
// with no word that the scan was cancelled.
TEST(OverviewView, CancellingTheFirstScanSaysItDidNotFinish)
{
    OverviewFixture screen;
    // The message from before the scan is kept, since the title is the same before and after: only
    // the message can tell the user that something happened.
    const QString ready = labelText(screen.view.get(), QStringLiteral("initialState-message"));
    ScriptedScanEngine &engine = screen.harness.useScriptedEngine();
    screen.harness.store().scanActions().scanAgain();
    screen.settle();
    ASSERT_EQ(engine.startCount(), 1);
    // Cancelled through the session, as the test is about what the panel says afterwards and not
    // about a button. With no earlier result to show, the view returns to its starting panel.
    screen.harness.store().scanSession().cancelScan();
    screen.settle();
    EXPECT_EQ(screen.view->content(), OverviewContent::initialPanel);
    EXPECT_EQ(labelText(screen.view.get(), QStringLiteral("initialState-title")),
              QStringLiteral("Ready when you are."));
    EXPECT_EQ(labelText(screen.view.get(), QStringLiteral("initialState-message")),
              QStringLiteral("This scan did not finish. Scan again before cleaning."));
    EXPECT_NE(ready, labelText(screen.view.get(), QStringLiteral("initialState-message")));
    saveScreenshot(screen.view.get(), QStringLiteral("overview-first-scan-cancelled"));
}

// An inline palette once gave "Review Clean Plan" the accent in every colour
// group, so while a scan ran the disabled button still looked live.
TEST(OverviewView, ReviewCleanPlanLooksDisabledWhileAScanRuns)
{
    OverviewFixture screen;
    // With a result and no running scan the button is enabled, which gives the reference colour
    // for the comparison further down.
    screen.show(screen.threeRepositories());
    QPushButton *review = shown<QPushButton>(screen.view.get(), QStringLiteral("reviewCleanPlanButton"));
    ASSERT_TRUE(review);
    // A point of the fill left of the title, clear of the border.
    auto fill = [review] {
        // The colour is read from the painted button, because the palette alone does not show what
        // the style makes of it. The sample lies 6 points from the left edge at half height,
        // scaled to device pixels: (12, height) at ratio 2.
        const QImage image = review->grab().toImage();
        const qreal scale = image.devicePixelRatio();
        return image.pixelColor(QPointF(6 * scale, review->height() / 2.0 * scale).toPoint());
    };
    ASSERT_TRUE(review->isEnabled());
    EXPECT_LE(colorDistance(fill(), AppTheme::accent()), 48) << "Fusion shades the fill";

    ScriptedScanEngine &engine = screen.harness.useScriptedEngine();
    screen.harness.store().scanActions().scanAgain();
    screen.settle();
    ASSERT_FALSE(review->isEnabled());
    // The disabled colour group is checked on its own as well: setting one colour for all groups
    // would put the accent here and hide the state.
    EXPECT_NE(review->palette().color(QPalette::Disabled, QPalette::Button), AppTheme::accent());
    // Two bounds together: clearly away from the accent, and close to the plain card fill. The
    // first alone would also accept some third colour.
    EXPECT_GT(colorDistance(fill(), AppTheme::accent()), 60);
    EXPECT_LE(colorDistance(fill(), AppTheme::cardFill()), 24);
    saveScreenshot(screen.view.get(), QStringLiteral("overview-scanning-review-disabled"));
    engine.latest().finish(screen.threeRepositories());
}

// The sample workspace fills the overview without a scan, marked by its banner. Leaving it must
// drop the sample result too, so the screen goes back to the starting panel.
TEST(OverviewView, SampleDataShowsTheBannerAndScanMyFoldersLeavesIt)
{
    OverviewFixture screen;
    screen.harness.store().scanActions().exploreSampleData();
    screen.settle();
    ASSERT_EQ(screen.view->content(), OverviewContent::overview);
    QWidget *banner = shown(screen.view.get(), QStringLiteral("DemoBanner"));
    ASSERT_TRUE(banner);
    saveScreenshot(screen.view.get(), QStringLiteral("overview-demo"));
    QTest::mouseClick(shown<QPushButton>(banner, QStringLiteral("scanMyFoldersButton")), Qt::LeftButton);
    screen.settle();
    EXPECT_FALSE(screen.harness.store().scanActions().isDemo());
    EXPECT_EQ(screen.view->content(), OverviewContent::initialPanel);
}

// Guards the merging of changes: however many results arrive within one turn of the event loop,
// the view rebuilds once, from the last of them.
TEST(OverviewView, AThousandResultsInOneTurnRebuildOnceAndShowTheLast)
{
    OverviewFixture screen;
    screen.show(screen.threeRepositories());
    ScanSessionController &session = screen.harness.store().scanSession();
    const ArtefactItem base = screen.harness.folderItem(QStringLiteral("many/node_modules"), SafetyLevel::safe, 1);
    const int before = screen.view->stateDeliveryCount();
    for (int i = 1; i <= 1000; ++i) {
        ArtefactItem item = base;
        item.sizeBytes = i;
        // Each pass announces a changed result, but no events are processed inside the loop, so
        // nothing may be delivered yet. The unchanged count after the loop confirms it.
        SessionStateForTests::setResult(session, ScreenHarness::resultOf({item}));
    }
    EXPECT_EQ(screen.view->stateDeliveryCount(), before);
    // One plain pass of the event loop and not settle(), which asks for a delivery itself and
    // would blur what the queued change alone brings about.
    QCoreApplication::processEvents();
    EXPECT_EQ(screen.view->stateDeliveryCount(), before + 1);
    // The last item has 1000 bytes, shown as 1 kB. Any earlier one would give a smaller figure, so
    // the text also proves that the newest result won.
    EXPECT_EQ(labelText(screen.view.get(), QStringLiteral("overviewHeadline")),
              QStringLiteral("1 kB reclaimable across 1 project"));
}

TEST(OverviewView, StatusAreaShowsBothErrorsBelowTheBannerAndTheIssuesPanel)
{
    OverviewFixture screen;
    screen.show(screen.threeRepositories());
    ScanSessionController &session = screen.harness.store().scanSession();
    // Marks the result as outdated, which brings up the banner with this message. The issues are
    // set separately, because the two are shown in panels of their own and must not displace one
    // another.
    session.invalidate(QStringLiteral("The scan changed after cleaning. Scan again before continuing."));
    QList<ScanIssue> issues;
    for (int i = 0; i < 4; ++i)
        issues.append({QUuid::createUuid(), QStringLiteral("/work/<i>locked</i>-%1").arg(i),
                       ScanIssue::Kind::unreadableDirectory, QStringLiteral("Permission denied.")});
    SessionStateForTests::setIssues(session, issues);
    screen.settle();
    QWidget *view = screen.view.get();
    EXPECT_TRUE(shown(view, QStringLiteral("scan-needed-banner")));
    ASSERT_TRUE(shown(view, QStringLiteral("ScanIssuesView")));
    EXPECT_EQ(shown(view, QStringLiteral("ScanIssuesView"))
                  ->findChildren<ElidedLabel *>(QStringLiteral("scanIssueLine"))
                  .size(),
              3);
    // Four issues, three lines: the remaining 4 - 3 = 1 is counted in words instead of being
    // listed.
    EXPECT_EQ(labelText(view, QStringLiteral("scanIssuesMore")), QStringLiteral("And 1 more."));
    // Each a line of its own once laid out, no empty one under it.
    const QList<ElidedLabel *> lines =
        shown(view, QStringLiteral("ScanIssuesView"))->findChildren<ElidedLabel *>(QStringLiteral("scanIssueLine"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&lines] {
            // A label's final height depends on its width, which is known only after the layout
            // has run, so the heights are polled. all_of() also holds for an empty list; the count
            // of three is checked above.
            return std::all_of(lines.cbegin(), lines.cend(), [](const ElidedLabel *line) {
                return line->height() == line->heightForWidth(line->width());
            });
        },
        10'000));
    for (ElidedLabel *line : lines) {
        // Three views of the same rule: the text wraps to a single line, less than one line's
        // height is blank beneath it, and the size hint agrees with the height at its own width.
        EXPECT_EQ(wrappedLines(line->font(), line->displayedText(), line->textRect().width()).size(), 1);
        EXPECT_LT(blankRowsUnderText(line), line->fontMetrics().lineSpacing());
        EXPECT_EQ(line->sizeHint().height(), line->heightForWidth(line->sizeHint().width()))
            << "the size hint asks for the lines drawn at its width";
    }
    // Each panel leads with its symbol at its own size: the banner's larger,
    // beside its three lines.
    const auto symbolSide = [](const QWidget *panel) {
        // Takes the first label that holds a picture. If there is none, the invalid QSize() is
        // returned, which equals neither expected size and so fails the comparison.
        for (const QLabel *label : panel->findChildren<QLabel *>()) {
            if (!label->pixmap().isNull())
                return label->size();
        }
        return QSize();
    };
    EXPECT_EQ(symbolSide(shown(view, QStringLiteral("scan-needed-banner"))), QSize(18, 18));
    EXPECT_EQ(symbolSide(shown(view, QStringLiteral("ScanIssuesView"))), QSize(15, 15));
    saveScreenshot(view, QStringLiteral("overview-issues"));
}

// Seven folders whose names are not UTF-8: the issue's line names five and
// "and 2 more". Cut to one line it showed a name and a half; on two lines it
// reads whole, narrower it is shortened in the middle so its start and its
// count still show, and Tab brings a keyboard user to it, whole.
TEST(OverviewView, AnIssueNamingFoldersReadsWholeOnTwoLinesAndByKeyboard)
{
    OverviewFixture screen;
    screen.show(screen.threeRepositories());
    QStringList names;
    // The names are bytes in Latin-1 that do not decode as UTF-8, so they pass through the same
    // escaping the message expects before they are joined.
    for (const char *name : tarnel::testing::latin1FolderNames)
        names.append(platform::escapedNameText(QByteArrayView(name)));
    // A path long enough that the line takes more than two lines at the
    // narrowest window.
    const ScanIssue issue{QUuid::createUuid(),
                          QStringLiteral("/home/dev/Downloads/old-laptop-backup-2019/photos-and-documents/unsorted/"
                                         "archive-from-the-old-file-server"),
                          ScanIssue::Kind::unreadableDirectory, scantext::undecodableFoldersMessage(names)};
    // The full text of the line: path, colon, message. It is the yardstick for the widest display,
    // the accessible name and the focused state.
    const QString whole = issue.path + QStringLiteral(": ") + issue.message;
    // Checks the premise: seven names were given, five are spelled out and 7 - 5 = 2 are counted.
    ASSERT_TRUE(whole.contains(QStringLiteral("and 2 more")));
    SessionStateForTests::setIssues(screen.harness.store().scanSession(), {issue});
    screen.settle();
    auto *line = shown<ElidedLabel>(screen.view.get(), QStringLiteral("scanIssueLine"));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->sizeHint().height(), line->heightForWidth(line->sizeHint().width()))
        << "the size hint asks for the lines drawn at its width";
    // At both widths two lines are enough, so nothing may be shortened. Comparing as std::string
    // makes a failure print readable text.
    for (const QSize size : {QSize(1180, 900), QSize(1600, 1000)}) {
        screen.view->resize(size);
        screen.settle();
        EXPECT_EQ(line->displayedText().toStdString(), whole.toStdString()) << size.width();
        EXPECT_EQ(line->height(), line->heightForWidth(line->width()));
        EXPECT_LT(blankRowsUnderText(line), line->fontMetrics().lineSpacing()) << "an empty line under the text";
    }
    saveScreenshot(screen.view.get(), QStringLiteral("overview-issue-names"));
    // The line the keyboard is on shows a ring.
    screen.view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen.view.get()));
    EXPECT_GE(focusRingPixels(line), plainFocusRingPixels);
    // The focus has to go again: a focused line shows all of its text, so it would not be
    // shortened in the narrow window below.
    line->clearFocus();

    // The narrow window, where the whole text needs more than two lines and the middle has to give
    // way.
    screen.view->resize(720, 700);
    screen.settle();
    const QString shortened = line->displayedText();
    // The long path gives way; the five names and the count still read.
    EXPECT_TRUE(shortened.startsWith(QStringLiteral("/home/dev/Downloads/"))) << shortened.toStdString();
    EXPECT_TRUE(shortened.contains(QChar(0x2026))) << shortened.toStdString();
    // Only the first five names are in the message at all; the other two exist just as the count
    // at its end.
    for (const QString &name : names.mid(0, 5))
        EXPECT_TRUE(shortened.contains(name)) << name.toStdString();
    EXPECT_TRUE(shortened.endsWith(QStringLiteral("and 2 more); they were not scanned."))) << shortened.toStdString();
    EXPECT_EQ(wrappedLines(line->font(), shortened, line->textRect().width()).size(), 2);
    EXPECT_LT(blankRowsUnderText(line), line->fontMetrics().lineSpacing()) << "an empty line under the text";
    // A screen reader still gets the whole text while the eye sees the shortened one.
    EXPECT_EQ(line->accessibleName(), whole);
    expectLayoutHolds(screen.view.get(), QStringLiteral("overview"), QStringLiteral("issue naming folders"),
                      [&screen] { screen.settle(); });
    // The layout check goes through several window sizes, so the narrow one is set again for the
    // screenshot and the keyboard part.
    screen.view->resize(720, 700);
    screen.settle();
    saveScreenshot(screen.view.get(), QStringLiteral("overview-issue-names-narrow"));

    // By keyboard: Tab reaches the line, which then shows all of it.
    screen.view->activateWindow();
    QApplication::setActiveWindow(screen.view.get());
    bool reached = false;
    // Limited to 40 presses, so a focus chain that never reaches the line ends in a failed
    // assertion and not in an endless loop.
    for (int step = 0; step < 40 && !reached; ++step) {
        // Keys go to the widget that has the focus, as they would from a keyboard; at the very
        // start there may be none, and then the screen itself receives the Tab.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : screen.view.get(), Qt::Key_Tab);
        reached = QApplication::focusWidget() == line;
    }
    ASSERT_TRUE(reached) << "Tab never reached the issue's line";
    screen.settle();
    // With the focus on it the line grows to show everything, even at the width where it was
    // shortened a moment ago.
    EXPECT_EQ(line->displayedText().toStdString(), whole.toStdString());
    EXPECT_GE(line->height(), line->heightForWidth(line->width()));
    saveScreenshot(screen.view.get(), QStringLiteral("overview-issue-names-focused"));
}

// Shown first after a scan, the issue lines stood 29 px apart; back on the
// Overview, 23: the panel shrank under the pointer. Each line stands where
// it stands on a screen built afresh with the issues already there, as
// coming back builds it, each as tall as its text. The focused line's ring
// keeps from its text the gap a link's ring keeps from its title.
TEST(OverviewView, TheIssueLinesStandAsAfterComingBackAndTheirRingClearOfTheText)
{
    OverviewFixture screen;
    screen.show(screen.threeRepositories());
    QList<ScanIssue> issues;
    for (int i = 0; i < 2; ++i)
        issues.append({QUuid::createUuid(), QStringLiteral("/work/locked-%1").arg(i),
                       ScanIssue::Kind::unreadableDirectory, QStringLiteral("Permission denied.")});
    // The third issue is long, with runs of 30, 40 and 60 letters that offer no place to break, so
    // its height differs from that of the two short ones and the layout has to follow the text.
    issues.append({QUuid::createUuid(), QStringLiteral("/work/") + QString(30, u'd') + QStringLiteral("/deep"),
                   ScanIssue::Kind::unreadableDirectory,
                   QString(40, u'w') + QStringLiteral(" names ") + QString(60, u'n')});
    SessionStateForTests::setIssues(screen.harness.store().scanSession(), issues);
    // Where the panel and its lines stand once the layouts have followed:
    // each line as tall as its text at its width.
    const auto placed = [&screen] {
        // An empty list means "not ready yet" to the waits below. A finished one holds four
        // rectangles: the panel's and one for each of the three lines.
        QList<QRect> rects;
        QWidget *panel = shown(screen.view.get(), QStringLiteral("ScanIssuesView"));
        if (!panel)
            return rects;
        // Only the panel's size is recorded, with its position set to zero. The lines' positions
        // are relative to their parent, so the comparison covers the panel's inside and not where
        // the panel lies in the window.
        rects.append(QRect(QPoint(), panel->size()));
        for (ElidedLabel *line : panel->findChildren<ElidedLabel *>(QStringLiteral("scanIssueLine"))) {
            // A single line that is hidden or not yet as tall as its text discards the whole
            // measurement, so that no half-finished layout is ever compared.
            if (!line->isVisible() || line->height() != line->heightForWidth(line->width()))
                return QList<QRect>();
            rects.append(line->geometry());
        }
        return rects;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] {
        screen.settle();
        return placed().size() == 4;
    }));
    const QList<QRect> afterTheScan = placed();
    // Coming back to the Overview builds its screen again.
    screen.view = std::make_unique<OverviewView>(
        makeOverviewPresenter(screen.harness.store().parts(), screen.settings.get()),
        screen.harness.store().folderAsker());
    // Repeats the steps of the fixture's constructor, same palette and same window size included;
    // otherwise a difference in the rectangles could come from the set-up.
    screen.view->setCompanions(overviewCompanions(screen.harness.store()));
    screen.view->setPalette(darkPalette());
    screen.view->resize(1180, 900);
    screen.view->show();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        screen.settle();
        return placed().size() == 4;
    }));
    // The same rectangles for both ways in: issues arriving on an open screen, and a screen built
    // when they are already there.
    EXPECT_EQ(placed(), afterTheScan);

    auto *line = shown<ElidedLabel>(screen.view.get(), QStringLiteral("scanIssueLine"));
    ASSERT_NE(line, nullptr);
    screen.view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen.view.get()));
    // The focus is given with the reason Tab has, since styles and widgets may show a ring for
    // keyboard focus alone.
    line->setFocus(Qt::TabFocusReason);
    screen.settle();
    const QImage focused = line->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // Between the ring and the text, along each side clear of the corners:
    // nothing drawn, in every pixel of the grab (two a point at scale 2).
    const int ratio = int(focused.devicePixelRatio());
    // Ring and gap are given in points and turned into pixels of the grab, so the check covers the
    // same band at every scale.
    const int ring = int(orv::ORVLineWidth::focusRing) * ratio;
    const int gap = orv::ORVSpacing::xxs * ratio;
    // Rounded corners bend the ring into the band that should be blank. The corner's radius plus
    // the ring's width is therefore left out at both ends of every side.
    const int corner = (int(orv::ORVRadius::sm) + int(orv::ORVLineWidth::focusRing)) * ratio;
    // A grab shows the label over its palette's window colour.
    const QColor blank = line->palette().color(QPalette::Window);
    QStringList drawn;
    const auto check = [&](int x, int y) {
        // A small tolerance lets rounding in the colours pass. Each offending pixel is noted, so a
        // failure lists where something was drawn and not just that it was.
        if (colorDistance(focused.pixelColor(x, y), blank) > 8)
            drawn.append(QStringLiteral("%1,%2").arg(x).arg(y));
    };
    // Walks inwards through the band between ring and text. With a ring of 2 pixels and a gap of 2
    // it would look at depths 2 and 3, on all four sides at once by mirroring the coordinate.
    for (int depth = ring; depth < ring + gap; ++depth) {
        for (int x = corner; x < focused.width() - corner; ++x) {
            check(x, depth);
            check(x, focused.height() - 1 - depth);
        }
        for (int y = corner; y < focused.height() - corner; ++y) {
            check(depth, y);
            check(focused.width() - 1 - depth, y);
        }
    }
    EXPECT_TRUE(drawn.isEmpty()) << "drawn between the ring and the text at " << drawn.join(u' ').toStdString();
    saveScreenshot(screen.view.get(), QStringLiteral("overview-issue-focused-ring"));
}

// Sets up a comparison with changes for every project and five removed ones, then checks the
// summary panel and the change carried by the list's rows.
TEST(OverviewView, GrowthSummaryListsRemovedProjectsAndCardsCarryTheirChange)
{
    OverviewFixture screen;
    screen.view->setProjectVisualization(OverviewVisualizationMode::list);
    const ScanResult result = screen.threeRepositories();
    screen.show(result);
    ScanGrowthComparison comparison;
    comparison.baselineDate = QDateTime(QDate(2026, 3, 7), QTime(12, 0));
    comparison.totalChange = ScanGrowthChange::comparable(600, 400);
    // The cards are built here just to learn each project's root path: changes are stored under an
    // ID made from it. Grouping by project gives every card such a path, which the loop relies on
    // when it dereferences it.
    const QList<GroupCard> cards = GroupCard::build(result.artefacts, GroupingMode::project);
    for (const GroupCard &card : cards)
        comparison.projectChanges.insert(makeRepositoryID(*card.projectRootPath),
                                         card.title == QLatin1String("web") ? ScanGrowthChange::comparable(300, 100)
                                                                            : ScanGrowthChange::newProject(100));
    // A name with a line break once made its chip two lines high.
    for (int i = 0; i < 5; ++i)
        comparison.removedProjects.append({QStringLiteral("gone%1").arg(i), QStringLiteral("old\napp-%1").arg(i),
                                           i < 3 ? std::optional<qint64>(1000 * (5 - i)) : std::nullopt});
    SessionStateForTests::setGrowthState(screen.harness.store().scanSession(), ScanGrowthState::compared(comparison));
    screen.settle();
    QWidget *view = screen.view.get();
    QWidget *summary = shown(view, QStringLiteral("scan-growth-summary"));
    ASSERT_TRUE(summary);
    // Five projects were removed and four chips are shown, so the text below says "+1 more". The
    // first three have sizes of 5000, 4000 and 3000 bytes and the last two none, so chips without
    // a size are covered as well.
    EXPECT_EQ(summary->findChildren<QWidget *>(QStringLiteral("removedProjectChip")).size(), 4);
    const QList<QLabel *> names = summary->findChildren<QLabel *>(QStringLiteral("removedProjectName"));
    ASSERT_FALSE(names.isEmpty());
    // A line break in a name is shown as a visible return symbol, which keeps the chip to one line
    // without hiding that the name contains it.
    for (const QLabel *name : names)
        EXPECT_TRUE(name->text().startsWith(QStringLiteral("old\u21B5app-"))) << name->text().toStdString();
    EXPECT_EQ(labelText(summary, QStringLiteral("removedProjectsMore")), QStringLiteral("+1 more"));
    EXPECT_TRUE(shown(view, QStringLiteral("scan-growth-headline")));
    EXPECT_FALSE(shown(view, QStringLiteral("scan-growth-baseline-hint")));
    GroupCardListView *list = shown<GroupCardList>(view, QStringLiteral("overviewProjectsList"))->view();
    ASSERT_EQ(list->cardModel()->rowCount(), 3);
    // Row 0 is web, the largest project, so it must carry the change of 300 against 100 and not
    // the "new project" mark given to the others.
    EXPECT_EQ(list->cardModel()->row(0).growthChange, ScanGrowthChange::comparable(300, 100));
    saveScreenshot(view, QStringLiteral("overview-growth-summary"));
}

TEST(OverviewView, TreemapTilesFollowTheWidth)
{
    const struct {
        int width;
        int tiles;
        const char *name;
    } cases[] = {{1180, 5, "overview-treemap-1180-seven"},
                 {1100 + 64 + 16, 4, "overview-treemap-1100"},
                 {900, 3, "overview-treemap-900"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        // Every width has a fixture of its own, built at that size, so no case inherits tiles from
        // the previous one.
        OverviewFixture screen(true, QSize(c.width, 900));
        QList<ArtefactItem> items;
        for (int i = 0; i < 7; ++i) {
            // Seven projects from 7000 bytes down to 7000 - 900 * 6 = 1600, all of different size
            // so that their order is fixed, with the four safety levels taken in turn.
            ArtefactItem item = screen.harness.folderItem(QStringLiteral("repo%1/node_modules").arg(i),
                                                          static_cast<SafetyLevel>(i % 4), 7000 - 900 * i);
            item.isRecentlyActive = i == 1;
            items.append(item);
        }
        screen.show(ScreenHarness::resultOf(items));
        RepositoryTreemapMap *map = shown<RepositoryTreemapMap>(screen.view.get(),
                                                                QStringLiteral("repository-treemap"));
        ASSERT_TRUE(map);
        // The map is the content width: 1180 less 2 × 32 padding and the scroll bar.
        EXPECT_EQ(map->tiles().size(), treemapSingleCardNodeCount(map->width()) + 1) << map->width();
        saveScreenshot(screen.view.get(), QLatin1String(c.name));
    }
}

// On a wide window the storage stops at its widest, so the treemap's tiles
// and the cards keep proportions a reader can take in; below that it takes
// the content's width.
TEST(OverviewView, TheStorageGrowsWithTheWindowOnlyUpToItsWidest)
{
    for (const int width : {1180, 2400}) {
        SCOPED_TRACE(width);
        OverviewFixture screen(true, QSize(width, 900));
        screen.show(screen.threeRepositories());
        QWidget *storage = shown<QWidget>(screen.view.get(), QStringLiteral("overviewStorage"));
        ASSERT_TRUE(storage);
        // The limit is tested only when the window is more than 200 points wider than it, which
        // leaves room for padding and scroll bar. The content is then surely wider than the limit
        // and the storage must stop exactly there; otherwise it has to stay below.
        if (width > AppLayout::overviewStorageMaxWidth + 200)
            EXPECT_EQ(storage->width(), AppLayout::overviewStorageMaxWidth);
        else
            EXPECT_LT(storage->width(), AppLayout::overviewStorageMaxWidth);
    }
}

TEST(OverviewView, DoughnutWithoutMeasuredStorageShowsTheEmptyState)
{
    OverviewFixture screen;
    screen.view->setProjectVisualization(OverviewVisualizationMode::doughnut);
    ArtefactItem item = screen.harness.folderItem(QStringLiteral("web/node_modules"));
    // An artefact that was found but could not be measured: it has no size at all, which is
    // different from a size of zero, and a status that says why.
    item.sizeBytes.reset();
    item.measurementStatus = MeasurementStatus::permissionDenied;
    screen.show(ScreenHarness::resultOf({item}));
    auto *doughnut = shown<RepositoryDoughnutView>(screen.view.get(), QStringLiteral("repository-doughnut"));
    ASSERT_TRUE(doughnut);
    // With nothing to divide among arcs the chart is hidden and a message takes its place. The
    // repository is still counted beside it, since it does exist.
    EXPECT_FALSE(doughnut->chart()->isVisibleTo(doughnut));
    EXPECT_TRUE(shown(doughnut, QStringLiteral("doughnutEmpty")));
    EXPECT_EQ(labelText(doughnut, QStringLiteral("doughnutRepositoryCount")), QStringLiteral("1 repository"));
    saveScreenshot(screen.view.get(), QStringLiteral("overview-doughnut-empty"));
}

// Follows the Downloads sheet through its life: the button appears with the setting, the store's
// flag opens the sheet even while a group covers the overview, and closing it clears the flag.
TEST(OverviewView, DownloadsButtonOpensTheSheetAlsoOverAnOpenGroup)
{
    OverviewFixture screen;
    screen.show(screen.threeRepositories());
    QWidget *view = screen.view.get();
    EXPECT_FALSE(shown(view, QStringLiteral("downloads-report-button")));
    screen.harness.store().settings().setDownloadsReportEnabled(true);
    screen.settle();
    QPushButton *button = shown<QPushButton>(view, QStringLiteral("downloads-report-button"));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->accessibleName(), QStringLiteral("Downloads"));

    // A group is opened first, so that the sheet has to come up over the group's page instead of
    // over the overview that owns the button.
    screen.harness.store().navigation().openGroup(
        GroupCard::build(screen.harness.store().scanSession().result().artefacts, GroupingMode::project).first(),
        GroupingMode::project);
    screen.harness.store().downloadsActions().setShowsReport(true);
    screen.settle();
    EXPECT_TRUE(screen.view->showsGroup());
    ASSERT_TRUE(screen.view->downloadsSheet());
    EXPECT_TRUE(screen.view->downloadsSheet()->isVisible());
    // Closes the sheet as the user would. That has to travel back to the store: if its flag stayed
    // set, the next delivery would open the sheet again.
    screen.view->downloadsSheet()->reject();
    screen.settle();
    EXPECT_FALSE(screen.harness.store().downloadsActions().showsReport());
    EXPECT_FALSE(screen.view->downloadsSheet());
}

// The Downloads button stands above everything else of the screen, but Tab
// reached it last: Tab coming into the screen reaches it first, on the
// starting panel and over a result.
TEST(OverviewView, TheDownloadsButtonIsTheScreensFirstTabStop)
{
    OverviewFixture screen;
    screen.harness.store().settings().setDownloadsReportEnabled(true);
    screen.settle();
    QWidget *view = screen.view.get();
    // Walks Qt's focus chain, which is a ring through all child widgets, from the view until it
    // comes round again. Hidden and disabled widgets, and those that do not take Tab, are in the
    // chain too and have to be skipped by hand.
    const auto firstTabStop = [view]() -> QWidget * {
        for (QWidget *widget = view->nextInFocusChain(); widget != view; widget = widget->nextInFocusChain()) {
            if (widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus))
                return widget;
        }
        return nullptr;
    };
    ASSERT_EQ(screen.view->content(), OverviewContent::initialPanel);
    ASSERT_TRUE(shown(view, QStringLiteral("downloads-report-button")));
    // Null when nothing takes Tab. The name is then compared as an empty string, so the test fails
    // with a message and does not crash.
    QWidget *first = firstTabStop();
    EXPECT_EQ(first ? first->objectName() : QString(), QStringLiteral("downloads-report-button"));

    screen.show(screen.threeRepositories());
    ASSERT_EQ(screen.view->content(), OverviewContent::overview);
    ASSERT_TRUE(shown(view, QStringLiteral("downloads-report-button")));
    // Looked up again, because the overview has replaced the starting panel and its widgets come
    // later in the chain's history.
    first = firstTabStop();
    EXPECT_EQ(first ? first->objectName() : QString(), QStringLiteral("downloads-report-button"));
}

// The issue lines arrive after the rest of the screen was built, and Qt
// chained them first, ahead of the banner above them: Tab follows what the
// eye reads, the banner's Scan Again, then the issues, then the buttons
// below them.
TEST(OverviewView, TabReachesTheIssueLinesBetweenTheBannerAndTheButtons)
{
    OverviewFixture screen;
    screen.show(screen.threeRepositories());
    ScanSessionController &session = screen.harness.store().scanSession();
    // Raises the banner first; the issues set below then arrive on a screen that is already built,
    // which is the case the order has to survive.
    session.invalidate(QStringLiteral("The scan changed after cleaning. Scan again before continuing."));
    QList<ScanIssue> issues;
    for (int i = 0; i < 2; ++i)
        issues.append(
            {QUuid::createUuid(),
             QStringLiteral("/home/dev/Downloads/old-laptop-backup-2019/photos-and-documents/unsorted-%1").arg(i),
             ScanIssue::Kind::unreadableDirectory, QStringLiteral("Permission denied.")});
    SessionStateForTests::setIssues(session, issues);
    screen.settle();
    QWidget *view = screen.view.get();
    ASSERT_TRUE(shown(view, QStringLiteral("scan-needed-banner")));
    ASSERT_TRUE(shown(view, QStringLiteral("ScanIssuesView")));

    const QList<QWidget *> reached = tabOrder(view);
    const QStringList names = objectNames(reached);
    SCOPED_TRACE(names.join(u' ').toStdString());
    // indexOf() gives -1 for a name that Tab never reaches. The three assertions below rule that
    // out first, since -1 is less than any index and a missing banner would pass the order check
    // unnoticed.
    const auto at = [&names](const QString &name) { return names.indexOf(name); };
    const qsizetype banner = at(QStringLiteral("scanNeededScanAgainButton"));
    const qsizetype issue = at(QStringLiteral("scanIssueLine"));
    const qsizetype review = at(QStringLiteral("reviewCleanPlanButton"));
    ASSERT_GE(issue, 0) << "Tab reaches the issue lines";
    ASSERT_GE(review, 0);
    ASSERT_GE(banner, 0);
    EXPECT_LT(banner, issue);
    EXPECT_LT(issue, review);
    // Both issue lines are stops of their own; the index above is that of the first.
    EXPECT_EQ(names.count(QStringLiteral("scanIssueLine")), 2);
    // Goes beyond the three named stops and checks the whole walk against the places of the
    // widgets on the screen.
    expectReadingOrder(reached, view);
}

// Uses the keyboard alone on each kind of control: Space presses a chip or segment, the arrows
// move within a picker, and Tab goes on to the next stop.
TEST(OverviewView, KeyboardReachesChipsPickersTilesAndSegments)
{
    OverviewFixture screen;
    screen.show(screen.threeRepositories());
    QWidget *view = screen.view.get();
    view->activateWindow();
    QApplication::setActiveWindow(view);
    AppStore &store = screen.harness.store();

    auto *chip = shown<QAbstractButton>(view, QStringLiteral("safetyChip-safe"));
    ASSERT_TRUE(chip);
    chip->setFocus();
    QTest::keyClick(chip, Qt::Key_Space);
    EXPECT_EQ(store.navigation().overviewSafetyFilter(), OverviewSafetyFilter::safe);
    QTest::keyClick(chip, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("safetyChip-review"));

    auto *grouping = shown<SegmentedControl>(view, QStringLiteral("overviewGroupingPicker"));
    grouping->setFocus();
    // The arrow changes the grouping straight away, without a confirming key, and the opposite
    // arrow takes it back.
    QTest::keyClick(grouping, Qt::Key_Right);
    EXPECT_EQ(store.navigation().groupingMode(), GroupingMode::ecosystem);
    QTest::keyClick(grouping, Qt::Key_Left);
    EXPECT_EQ(store.navigation().groupingMode(), GroupingMode::project);
    // The chip pressed above still filters for safe data. Showing everything again gives the
    // treemap its full set of tiles before the first one is used.
    store.navigation().setOverviewSafetyFilter(OverviewSafetyFilter::all);
    screen.settle();

    RepositoryTreemapTile *tile =
        shown<RepositoryTreemapMap>(view, QStringLiteral("repository-treemap"))->tiles().first();
    tile->header()->setFocus();
    QTest::keyClick(tile->header(), Qt::Key_Tab);
    // Tab goes from a tile's header into its own segments before any other tile, so a repository
    // and its classes are visited together.
    EXPECT_EQ(QApplication::focusWidget(), tile->segments().first());
    QTest::keyClick(tile->segments().first(), Qt::Key_Space);
    ASSERT_TRUE(store.navigation().reviewFocus());
    EXPECT_EQ(store.navigation().reviewFocus()->safetyLevel, SafetyLevel::safe);
}

// A class of a few kilobytes in a tile of megabytes (api-server's 28.7 kB
// safe part of 25 MB, here at a tenth of the size) was a Tab stop under a
// pixel wide, ringed nowhere, and nowhere for the pointer to press. Every
// stop of the treemap's walk shows its ring, and the pointer finds each
// segment where it is drawn and opens its class.
TEST(OverviewView, EveryStopOfTheTreemapsWalkShowsItsRingAndThePointerFindsEachSegment)
{
    OverviewFixture screen;
    // The small class is 2,870 of 2,502,870 bytes, little more than a thousandth. Drawn strictly
    // to scale in a tile 800 points wide it would get 0.9 of a point, too little for a ring or a
    // pointer.
    screen.show(ScreenHarness::resultOf(
        {screen.harness.folderItem(QStringLiteral("api-server/node_modules"), SafetyLevel::safe, 2'870),
         screen.harness.folderItem(QStringLiteral("api-server/target"), SafetyLevel::rebuildableButCostly, 2'500'000),
         screen.harness.folderItem(QStringLiteral("web/node_modules"), SafetyLevel::safe, 900'000)}));
    auto *map = shown<RepositoryTreemapMap>(screen.view.get(), QStringLiteral("repository-treemap"));
    ASSERT_TRUE(map);
    QList<QWidget *> expected;
    for (RepositoryTreemapTile *tile : map->tiles()) {
        // The walk expected inside the map: each tile's header, followed by that tile's segments,
        // tile after tile.
        expected.append(tile->header());
        for (RepositoryTreemapSegment *segment : tile->segments())
            expected.append(segment);
    }
    ASSERT_EQ(expected.size(), 5) << "two headers and three classes";

    QList<QWidget *> stops;
    for (QWidget *reached : tabOrder(screen.view.get())) {
        // Tab also passes the chips, pickers and buttons around the map. Only stops inside it are
        // kept, in the order in which they were reached.
        if (map->isAncestorOf(reached))
            stops.append(reached);
    }
    // Compared by object name, so that a wrong order is printed in a form that can be read.
    EXPECT_EQ(objectNames(stops), objectNames(expected));
    expectPlainFocusRings(stops);

    AppStore &store = screen.harness.store();
    for (RepositoryTreemapTile *tile : map->tiles()) {
        for (RepositoryTreemapSegment *segment : tile->segments()) {
            SCOPED_TRACE(rawValue(segment->segment().level).toStdString());
            const QPoint centre = segment->geometry().center();
            // Asks the tile which child lies at the segment's centre, as the pointer would find
            // it. A neighbour widened over a narrow segment would be returned here instead, and
            // the assertion catches that.
            QWidget *pressed = tile->childAt(centre);
            ASSERT_EQ(pressed, segment);
            // The centre is in the tile's coordinates, so it is mapped into the segment's own
            // before the click is sent there.
            QTest::mouseClick(pressed, Qt::LeftButton, {}, pressed->mapFrom(tile, centre));
            ASSERT_TRUE(store.navigation().reviewFocus());
            EXPECT_EQ(store.navigation().reviewFocus()->safetyLevel, segment->segment().level);
        }
    }
}

// Every state of the Overview keeps its geometry at the smallest, the
// default and a large window, over a workspace of 5,000 artefacts in 200
// repositories and over the sample workspace. Before the mend, the card
// lists without a growth summary were cut off after a few rows and could
// not be scrolled.
TEST(OverviewView, LayoutHoldsInEveryStateAtEveryWindowSize)
{
    OverviewFixture screen;
    QWidget *view = screen.view.get();
    // Handed to the layout checks, so that they can bring the view up to date themselves after
    // changing the window.
    const auto settle = [&screen] { screen.settle(); };
    const QString name = QStringLiteral("overview");
    expectLayoutHolds(view, name, QStringLiteral("starting"), settle);

    ScriptedScanEngine &engine = screen.harness.useScriptedEngine();
    QFuture<void> scan = screen.harness.store().scanActions().scanAgain();
    // A very long path without spaces, the kind of text most likely to push the panel wider than
    // the window.
    engine.latest().sendProgress({QStringLiteral("Measuring artefacts\u2026"),
                                  QStringLiteral("/home/developer/Projects/clients/enterprise-accounts/customer-facing-"
                                                 "platform-001-monorepo-with-a-rather-long-descriptive-name"),
                                  3, 4096});
    // While a scan runs the screen follows its progress at most every
    // interval: the state is checked once the path is shown.
    const auto pathShown = [view] {
        // The path's end is enough to look for: it tells that this progress has arrived, whatever
        // stands before it.
        auto *path = shown<ElidedLabel>(view, QStringLiteral("scanningPath"));
        return path && path->text().endsWith(QStringLiteral("rather-long-descriptive-name"));
    };
    // The wait only runs the event loop and does not settle, so the path has to arrive by the
    // view's own paced delivery.
    ASSERT_TRUE(QTest::qWaitFor(pathShown, 10'000));
    screen.settle();
    ASSERT_EQ(screen.view->content(), OverviewContent::scanningPanel);
    expectLayoutHolds(view, name, QStringLiteral("scanning"), settle);
    engine.latest().finish(ScreenHarness::largeResult());
    ASSERT_TRUE(waitForFuture(scan));
    screen.settle();
    ASSERT_EQ(screen.view->content(), OverviewContent::overview);

    // Goes through every mode there is, so a mode added later is checked here without a change to
    // the test.
    for (const OverviewVisualizationMode mode : allCases<OverviewVisualizationMode>()) {
        screen.view->setProjectVisualization(mode);
        screen.settle();
        expectLayoutHolds(view, name, rawValue(mode), settle);
    }
    for (const GroupingMode mode : {GroupingMode::ecosystem, GroupingMode::artefactType}) {
        screen.harness.store().navigation().setGroupingMode(mode);
        screen.settle();
        expectLayoutHolds(view, name, QStringLiteral("grouped by ") + rawValue(mode), settle);
    }
    // Project grouping and the list are chosen again, because the growth states that follow are to
    // be checked over the card list.
    screen.harness.store().navigation().setGroupingMode(GroupingMode::project);
    screen.view->setProjectVisualization(OverviewVisualizationMode::list);
    // After a first scan the baseline hint wraps below the headline.
    SessionStateForTests::setGrowthState(screen.harness.store().scanSession(), ScanGrowthState::awaitingBaseline());
    screen.settle();
    ASSERT_TRUE(shown(view, QStringLiteral("scan-growth-baseline-hint")));
    expectLayoutHolds(view, name, QStringLiteral("awaiting a baseline"), settle);
    ScanGrowthComparison comparison;
    comparison.baselineDate = QDateTime::currentDateTime().addDays(-3);
    comparison.totalChange = ScanGrowthChange::comparable(600, 400);
    // Six removed projects with long names, enough to fill the row of chips and leave some to be
    // counted.
    for (int i = 0; i < 6; ++i)
        comparison.removedProjects.append(
            {QStringLiteral("gone%1").arg(i), QStringLiteral("a-removed-project-with-a-long-name-%1").arg(i), 1000});
    SessionStateForTests::setGrowthState(screen.harness.store().scanSession(), ScanGrowthState::compared(comparison));
    screen.settle();
    ASSERT_TRUE(shown(view, QStringLiteral("scan-growth-summary")));
    expectLayoutHolds(view, name, QStringLiteral("growth present"), settle);

    screen.harness.store().scanActions().exploreSampleData();
    screen.settle();
    ASSERT_TRUE(shown(view, QStringLiteral("DemoBanner")));
    for (const OverviewVisualizationMode mode : allCases<OverviewVisualizationMode>()) {
        screen.view->setProjectVisualization(mode);
        screen.settle();
        expectLayoutHolds(view, name, QStringLiteral("sample data, ") + rawValue(mode), settle);
    }
}

// The Downloads row exists only while the report is enabled: with default
// settings it stays hidden after a scan and after the screen was left and
// shown again, and it goes as soon as the report is switched off.
TEST(OverviewView, DownloadsButtonShowsOnlyWhileTheReportIsEnabled)
{
    OverviewFixture screen;
    // States the premise: the report is off unless somebody has switched it on. If that default
    // changed, the checks below would mean something else.
    ASSERT_FALSE(screen.harness.store().settings().downloadsReportEnabled());
    screen.show(screen.threeRepositories());
    QWidget *view = screen.view.get();
    EXPECT_FALSE(shown(view, QStringLiteral("downloads-report-button")));
    // Leaves the screen and comes back to it on the same view, a path on which a row hidden
    // earlier could be shown again by accident.
    view->hide();
    screen.settle();
    view->show();
    screen.settle();
    EXPECT_FALSE(shown(view, QStringLiteral("downloads-report-button")));

    screen.harness.store().settings().setDownloadsReportEnabled(true);
    screen.settle();
    EXPECT_TRUE(shown(view, QStringLiteral("downloads-report-button")));
    screen.harness.store().settings().setDownloadsReportEnabled(false);
    screen.settle();
    EXPECT_FALSE(shown(view, QStringLiteral("downloads-report-button")));
}

// "Scan Again" carries its symbol from the start, not only after a scan
// started from the screen has turned it into "Cancel Scan" and back.
TEST(OverviewView, ScanAgainHasItsSymbolOnAFreshScreen)
{
    OverviewFixture screen;
    // The result goes in through the harness and not through the fixture's show(), because the
    // view to be judged is the new one below, which first meets the store with the scan already
    // done.
    screen.harness.showScan(screen.threeRepositories());
    OverviewView fresh(makeOverviewPresenter(screen.harness.store().parts(), screen.settings.get()),
                       screen.harness.store().folderAsker());
    fresh.resize(1180, 760);
    fresh.show();
    QCoreApplication::processEvents();
    auto *button = shown<QPushButton>(&fresh, QStringLiteral("overviewScanButton"));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->accessibleName(), QStringLiteral("Scan Again"));
    // The icon is checked without starting a scan, so it can only come from the way the button was
    // first set up.
    EXPECT_FALSE(button->icon().isNull());
}

// "Last scanned … ago" is a relative text: it follows the clock while the
// screen stays open.
TEST(OverviewView, RelativeTextsRefreshAsTimePasses)
{
    OverviewFixture screen;
    screen.show(screen.threeRepositories());
    const QString before = labelText(screen.view.get(), QStringLiteral("last-scan-status-text"));
    ASSERT_TRUE(before.startsWith(QStringLiteral("Last scanned"))) << qPrintable(before);
    // Moves the test clock by 300 seconds. No real time passes, and the text follows only once the
    // clock's timer has fired.
    screen.harness.advanceClock(5 * 60);
    auto *timer = screen.harness.store().clock().findChild<QTimer *>(QStringLiteral("minuteTimer"));
    ASSERT_TRUE(timer);
    EXPECT_TRUE(timer->isActive());
    // The timer may not be slower than a minute, or a text that counts in minutes would fall
    // behind.
    EXPECT_LE(timer->interval(), 60'000);
    // Shortened to a millisecond so that the next tick comes at once; the tick then reads the
    // advanced clock, as it would after five real minutes.
    timer->setInterval(1);
    // Waits for the timer rather than a fixed while: a busy machine may not
    // run the process at all for that long.
    const QString expected = QStringLiteral("Last scanned 5 minutes ago");
    // A local name that hides the lookup function for the rest of this test.
    const auto shown = [&] { return labelText(screen.view.get(), QStringLiteral("last-scan-status-text")); };
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown() == expected; }, 5000)) << qPrintable(shown());
}

// The growth line's "since 9:30 AM" and the summary's "Compared with 9:30 AM"
// are relative texts too: once the baseline's day is over they say the day,
// while the screen stays open.
TEST(OverviewView, TheGrowthLineSaysTheDayOnceTheBaselinesDayIsOver)
{
    OverviewFixture screen;
    screen.show(screen.threeRepositories());
    // The baseline is the test clock's present moment, so at first it counts as today and a time
    // without a day is enough.
    const QDateTime baseline = screen.harness.store().clock().now();
    ScanGrowthComparison comparison;
    comparison.baselineDate = baseline;
    comparison.totalChange = ScanGrowthChange::comparable(600, 400);
    SessionStateForTests::setGrowthState(screen.harness.store().scanSession(), ScanGrowthState::compared(comparison));
    screen.settle();
    const QLocale locale;
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const auto since = [&] { return labelText(screen.view.get(), QStringLiteral("growthSince")); };
    const auto comparedWith = [&] { return labelText(screen.view.get(), QStringLiteral("growthSummarySubtitle")); };
    // Expected texts are made with the same locale and time zone helpers, as the wording differs
    // from machine to machine.
    const QString today = shortTimeText(baseline, locale, zone);
    EXPECT_EQ(since(), QStringLiteral("since ") + today);
    EXPECT_EQ(comparedWith(), growthSummarySubtitle(baseline, baseline, locale, zone));
    EXPECT_TRUE(comparedWith().contains(today)) << qPrintable(comparedWith());
    // 86,400 seconds, so the same time of day now belongs to yesterday and the bare time would
    // mislead.
    screen.harness.advanceClock(24 * 60 * 60);
    auto *timer = screen.harness.store().clock().findChild<QTimer *>(QStringLiteral("minuteTimer"));
    ASSERT_TRUE(timer);
    timer->setInterval(1);
    const QDateTime nextDay = screen.harness.store().clock().now();
    const QString day = momentText(baseline, nextDay, locale, zone);
    // Only the line is polled. The subtitle is read right after it without another wait, which
    // requires that one tick refreshes both.
    EXPECT_TRUE(QTest::qWaitFor([&] { return since() == QStringLiteral("since ") + day; }, 5000))
        << qPrintable(since());
    EXPECT_EQ(comparedWith(), growthSummarySubtitle(baseline, nextDay, locale, zone));
    EXPECT_TRUE(comparedWith().contains(day)) << qPrintable(comparedWith());

    // A whole delivery that keeps the comparison says it as of now too.
    timer->setInterval(60'000);
    // 400 days are more than a year, so the year has to appear in the text. With the timer back at
    // a minute it should not fire during the next steps, so the new wording has to come from the
    // delivery.
    screen.harness.advanceClock(400 * 24 * 60 * 60);
    // Any change that redraws the screen would do. The filter leaves the comparison itself
    // untouched, which is the point: an unchanged comparison still has to be worded for the
    // present moment.
    screen.harness.store().navigation().setOverviewSafetyFilter(OverviewSafetyFilter::safe);
    screen.settle();
    EXPECT_EQ(comparedWith(), growthSummarySubtitle(baseline, screen.harness.store().clock().now(), locale, zone));
    EXPECT_TRUE(comparedWith().contains(QString::number(baseline.toTimeZone(zone).date().year())))
        << qPrintable(comparedWith());
}

// The starting panel's "Last scanned … ago" follows the clock too, as the
// overview's does, while the screen stays open.
TEST(OverviewView, TheStartingPanelsLastScanFollowsTheClock)
{
    OverviewFixture screen;
    // An empty result counts as a completed scan but leaves nothing to show, so the starting panel
    // stays and gains its "Last scanned" line.
    screen.show(ScanResult::empty());
    ASSERT_EQ(screen.view->content(), OverviewContent::initialPanel);
    const auto lastScan = [&] {
        // More than one page may hold a label of this name, so the first that is really on screen
        // is taken. An empty text comes back when there is none, and the prefix check below then
        // fails.
        for (QLabel *label : screen.view->findChildren<QLabel *>(QStringLiteral("last-scan-status"))) {
            if (label->isVisible())
                return label->text();
        }
        return QString();
    };
    ASSERT_TRUE(lastScan().startsWith(QStringLiteral("Last scanned"))) << qPrintable(lastScan());
    screen.harness.advanceClock(5 * 60);
    auto *timer = screen.harness.store().clock().findChild<QTimer *>(QStringLiteral("minuteTimer"));
    ASSERT_TRUE(timer);
    timer->setInterval(1);
    const QString expected = QStringLiteral("Last scanned 5 minutes ago");
    EXPECT_TRUE(QTest::qWaitFor([&] { return lastScan() == expected; }, 5000)) << qPrintable(lastScan());
}

// Each count chip of the growth summary leads with a round dot seven points
// wide and high in its colour.
TEST(OverviewView, TheGrowthCountChipsDotIsRound)
{
    OverviewFixture screen;
    screen.view->setProjectVisualization(OverviewVisualizationMode::list);
    screen.show(screen.threeRepositories());
    ScanGrowthComparison comparison;
    comparison.baselineDate = QDateTime(QDate(2026, 3, 7), QTime(12, 0));
    comparison.totalChange = ScanGrowthChange::comparable(600, 400);
    // Two removed projects are enough to give the summary a count to show in a chip.
    for (int i = 0; i < 2; ++i)
        comparison.removedProjects.append({QStringLiteral("gone%1").arg(i), QStringLiteral("old-app-%1").arg(i), 1000});
    SessionStateForTests::setGrowthState(screen.harness.store().scanSession(), ScanGrowthState::compared(comparison));
    screen.settle();
    const QList<QWidget *> chips = screen.view->findChildren<QWidget *>(QStringLiteral("growthCountChip"));
    ASSERT_FALSE(chips.isEmpty());
    for (QWidget *chip : chips) {
        const QImage image = chip->grab().toImage();
        const int left = AppLayout::summaryChipPaddingX;
        const int middle = chip->height() / 2;
        // The dot's centre is its colour; the capsule's fill lies before it.
        const QColor dot = pixelAt(image, left + 3, middle);
        // Two points before the dot begins there is only the capsule's own fill, the colour that
        // counts as not covered.
        const QColor fill = pixelAt(image, left - 2, middle);
        const int full = colorDistance(dot, fill);
        // The contrast is used as a divisor below. Requiring a clear difference keeps a missing or
        // faint dot from turning into a division by zero or into noise.
        ASSERT_GT(full, 24) << qPrintable(chip->accessibleName());
        // How much of each pixel the dot covers, summed across its middle
        // row and down its middle column, in points: its width and height.
        const qreal ratio = image.devicePixelRatio();
        // A pixel in the dot's colour counts as 1, one in the fill's colour as 0 and a smoothed
        // edge as something between. Dividing by the ratio gives points: at ratio 2, a full 14
        // pixels add up to 14 / 2 = 7.
        const auto coverage = [&](int x, int y) {
            return double(colorDistance(image.pixelColor(x, y), fill)) / full / ratio;
        };
        double width = 0;
        // Runs from 2 points before the dot to 1 point past its 7, so that both edges are included
        // but not the text behind it. The column below likewise reaches 6 points up and down from
        // the middle.
        for (int x = int((left - 2) * ratio); x < int((left + 8) * ratio); ++x)
            width += coverage(x, int(middle * ratio));
        double height = 0;
        for (int y = int((middle - 6) * ratio); y <= int((middle + 6) * ratio); ++y)
            height += coverage(int((left + 3) * ratio), y);
        // Half a point of slack takes up the rounding of smoothed edges, while a dot cut off by a
        // point on one side would still fail.
        EXPECT_NEAR(width, 7, 0.5) << qPrintable(chip->accessibleName());
        EXPECT_NEAR(height, 7, 0.5) << qPrintable(chip->accessibleName());
    }
}

// The screen listens to the parts it shows: a change of any of them redraws
// it once on the next turn, a change of what it does not show not at all.
TEST(OverviewView, RedrawsOnceForEachChangeOfWhatItShowsAndNotForTheRest)
{
    OverviewFixture screen;
    screen.show(screen.threeRepositories());
    AppStore &store = screen.harness.store();
    // Copied before any change is made, since later cases replace the result that it comes from.
    const ArtefactItem web = store.scanSession().result().artefacts.first();
    // The cases share one screen and build on each other, so every change must differ from what
    // the earlier ones left behind: setting a value that is already there need not announce
    // anything. A new case belongs where its value is still new.
    const struct {
        const char *name;
        std::function<void()> change;
        bool redraws;
    } cases[] = {
        {"a new result", [&] { SessionStateForTests::setResult(store.scanSession(), screen.threeRepositories()); },
         true},
        {"the issues", [&] { SessionStateForTests::setIssues(store.scanSession(), {ScanIssue{}}); }, true},
        {"the growth",
         [&] { SessionStateForTests::setGrowthState(store.scanSession(), ScanGrowthState::unavailable()); }, true},
        {"the filter", [&] { store.navigation().setOverviewSafetyFilter(OverviewSafetyFilter::safe); }, true},
        {"the grouping", [&] { store.navigation().setGroupingMode(GroupingMode::ecosystem); }, true},
        {"a scan root", [&] { store.settings().addScanRoot(screen.harness.home().path()); }, true},
        {"the Downloads report turned on", [&] { store.settings().setDownloadsReportEnabled(true); }, true},
        {"the Downloads sheet", [&] { store.downloadsActions().setShowsReport(true); }, true},
        {"the sample data", [&] { store.scanActions().exploreSampleData(); }, true},
        {"the section", [&] { store.navigation().setSelectedSection(AppSection::history); }, false},
        {"the review's focus", [&] { store.navigation().focusReviewOnEverything(SafetyLevel::safe); }, false},
        {"the detail shown", [&] { store.navigation().setDetailItemID(web.id); }, false},
        {"the selection", [&] { store.selection().clearSelection(); }, false},
        {"a setting it does not show", [&] { store.settings().setShowReportAfterCleaning(false); }, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case left over, so that the count taken next belongs to this
        // change alone.
        screen.settle();
        const int before = screen.view->stateDeliveryCount();
        c.change();
        // A plain pass of the event loop and not settle(), because the redraw has to come from the
        // change itself and exactly once.
        QCoreApplication::processEvents();
        EXPECT_EQ(screen.view->stateDeliveryCount(), before + (c.redraws ? 1 : 0));
    }
}

// The starting panel and the header once built their buttons by hand, each
// with a padding of its own: every main action is now the one padded main
// action, its companions the padded bordered button beside it.
TEST(OverviewView, MainActionsAreTheOnePaddedMainActionButton)
{
    // Builds a twin of the button from the shared helper and compares size, font and fill, so the
    // look is defined in one place and not repeated as numbers here. The assertion on null leaves
    // only this lambda; the test goes on with its next button.
    const auto expectLook = [](QPushButton *button, bool main) {
        ASSERT_TRUE(button);
        SCOPED_TRACE(button->objectName().toStdString());
        const QString title = button->accessibleName();
        // The twin has no parent, so the unique_ptr owns it and deletes it at the end of the
        // comparison.
        std::unique_ptr<QPushButton> twin(main ? mainActionButton(title, {}, ButtonLook::padded)
                                               : borderedButton(title, {}, ButtonLook::padded));
        EXPECT_EQ(button->minimumSize(), twin->minimumSize());
        EXPECT_EQ(button->font(), twin->font());
        // The fill is read for the active colour group, so the result does not depend on whether
        // the test window has the focus.
        EXPECT_EQ(button->palette().color(QPalette::Active, QPalette::Button),
                  main ? AppTheme::accent() : AppTheme::cardFill());
    };
    OverviewFixture screen(false);
    expectLook(shown<QPushButton>(screen.view.get(), QStringLiteral("addFoldersButton")), true);
    expectLook(shown<QPushButton>(screen.view.get(), QStringLiteral("openSettingsButton")), false);
    // With a folder to scan, scanning becomes the main action, and "Add Folders" changes from main
    // to companion: the same button name is expected with both looks.
    screen.harness.store().settings().addScanRoot(screen.harness.tree().root());
    screen.settle();
    expectLook(shown<QPushButton>(screen.view.get(), QStringLiteral("initialScanButton")), true);
    expectLook(shown<QPushButton>(screen.view.get(), QStringLiteral("addFoldersButton")), false);

    screen.show(screen.threeRepositories());
    QPushButton *review = shown<QPushButton>(screen.view.get(), QStringLiteral("reviewCleanPlanButton"));
    expectLook(review, true);
    EXPECT_EQ(shown<QPushButton>(screen.view.get(), QStringLiteral("overviewScanButton"))->height(), review->height())
        << "the scan button stands as tall as the main action beside it";
}
