/*
 * Shows a real ReviewView over a presenter and a harness's store, drives it with clicks, keys,
 * wheel events and store changes, and checks its widgets, list model, focus, geometry and pixels.
 * ShownReview builds and shows the pair, and widgets are then found by object name. Input goes
 * from the widget through the presenter to the store, and the store's change comes back as one
 * refresh per turn. A test therefore calls runCoalescedRefresh between a change and the check of
 * what shows. Tests that look at focus rings or real pointer input first wait for the window to be
 * active.
 */
#include "screens/review/cleanplandrawer.h"
#include "screens/review/planlist.h"
#include "screens/review/reviewfixture.h"
#include "screens/review/reviewview.h"
#include "screens/support/keyboardfocus.h"
#include "screens/support/layoutcheck.h"
#include "screens/support/screenharness.h"
#include "support/colordistance.h"
#include "support/futurewait.h"
#include "support/namedchild.h"
#include "support/recordingdesktop.h"
#include "support/sessionstatefortests.h"
#include "widgets/apptheme.h"
#include "widgets/fittedtext.h"

#include "base/formatting.h"
#include "base/uuidtext.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace tarnel;
using namespace tarnel::testing;
using namespace Qt::StringLiterals;

namespace {

// A missing label gives an empty text instead of a crash, so a comparison with an expected text
// fails and says so.
QString labelText(QWidget *root, const QString &name)
{
    QLabel *label = namedChild<QLabel>(root, name);
    return label ? label->text() : QString();
}

// Lets the screen's coalesced refresh run.
void runCoalescedRefresh()
{
    // Two passes, because work done in the first may post events that only a second one delivers.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

struct ShownReview {
    // The default size is wide enough to put the drawer beside the list; a test of the narrow
    // layout passes its own.
    explicit ShownReview(ScreenHarness &harness, QSize size = {1100, 820})
        : presenter(reviewPresenterOver(harness.store()))
        , view(*presenter)
    {
        view.resize(size);
        view.show();
        // The first refresh lands here, so a test can read the screen right after construction.
        runCoalescedRefresh();
    }
    // Declared before the view, which takes a reference to it: members are built in this order and
    // destroyed in reverse, so the presenter is there for the whole life of the view.
    std::unique_ptr<ReviewPresenter> presenter;
    ReviewView view;
};

// Clicks the middle of an item's row as a user would, then lets the refresh run. The item has to
// be in the list, since rowOf gives -1 for one the focus hides.
void clickRowOf(ReviewView &view, const QUuid &id)
{
    PlanListView *list = view.planList();
    // A row outside the visible part could not be hit by the mouse, so it is scrolled into view
    // before its rectangle is taken.
    list->scrollTo(view.planModel()->index(view.planModel()->rowOf(id)));
    const QRect row = list->rowRectOf(id);
    // A failed ASSERT leaves only this helper, not the calling test, which then goes on without
    // the click.
    ASSERT_FALSE(row.isEmpty());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
    runCoalescedRefresh();
}

} // namespace

// One view goes through all the states, so the change from page to page is tested and not just
// each page on its own.
TEST(ReviewScreen, EmptyBeforeAndAfterAScanThenScanNeededWithoutAuthorisation)
{
    ScreenHarness harness;
    ShownReview shown(harness);
    EXPECT_EQ(shown.view.screenState(), review::ScreenState::empty);
    EXPECT_EQ(labelText(&shown.view, u"review-empty-title"_s), u"No clean plan yet"_s);
    saveScreenshot(&shown.view, u"review-empty-before-scan"_s);

    // Still the empty page, but a scan has now run, and that alone changes the title.
    harness.showScan(ScreenHarness::resultOf({}));
    runCoalescedRefresh();
    EXPECT_EQ(labelText(&shown.view, u"review-empty-title"_s), u"Nothing needs review"_s);
    saveScreenshot(&shown.view, u"review-empty-after-scan"_s);

    harness.showScan(ScreenHarness::resultOf({harness.folderItem(u"shop/node_modules"_s)}));
    runCoalescedRefresh();
    EXPECT_EQ(shown.view.screenState(), review::ScreenState::plan);

    // A new rule withdraws the authorisation: the result stays for reference.
    harness.store().ignoreRules().add(IgnoreRule(IgnoreRule::Kind::folder, u"/nowhere"_s));
    runCoalescedRefresh();
    EXPECT_EQ(shown.view.screenState(), review::ScreenState::scanNeeded);
    QWidget *panel = namedChild(&shown.view, u"review-scan-needed"_s);
    // The pointer is checked in the same expression, since EXPECT goes on after a failure; the
    // ASSERT further down guards the uses that follow.
    EXPECT_TRUE(panel && panel->isVisible());
    EXPECT_TRUE(labelText(&shown.view, u"review-last-scan"_s).startsWith(u"Last scanned "_s));
    // The panel's texts and button stand in the middle of the screen, with
    // as much room above them as below.
    QWidget *message = namedChild(&shown.view, u"review-scan-needed-message"_s);
    ASSERT_TRUE(panel && message);
    // Both heights are in the panel's coordinates. A tenth of the height either way is allowed: in
    // a panel 800 high the message's middle may lie from 320 to 480.
    const int messageMiddle = message->mapTo(panel, message->rect().center()).y();
    EXPECT_NEAR(messageMiddle, panel->height() / 2, panel->height() / 10);
    saveScreenshot(&shown.view, u"review-scan-needed"_s);
}

// The empty page and the page that asks for a scan fill the screen: their
// titles and messages read in the headline and body fonts, not in the
// smaller ones of a panel's empty state.
TEST(ReviewScreen, TheEmptyAndScanNeededPagesSpeakInAScreensFonts)
{
    ScreenHarness harness;
    ShownReview shown(harness);
    // Takes the common start of the object names: "review-empty" leads to "review-empty-title" and
    // "review-empty-message".
    const auto expectScreenFonts = [&shown](const QString &page) {
        SCOPED_TRACE(page.toStdString());
        auto *title = namedChild<QLabel>(&shown.view, page + u"-title"_s);
        auto *message = namedChild<QLabel>(&shown.view, page + u"-message"_s);
        // Ends only the lambda when a label is missing, so the other page is still checked.
        ASSERT_TRUE(title && message);
        EXPECT_TRUE(title->isVisible());
        // Only the pixel sizes are compared; weight and family are left open.
        EXPECT_EQ(title->font().pixelSize(), AppTheme::headlineFont().pixelSize());
        EXPECT_EQ(message->font().pixelSize(), AppTheme::bodyFont().pixelSize());
    };
    ASSERT_EQ(shown.view.screenState(), review::ScreenState::empty);
    expectScreenFonts(u"review-empty"_s);

    harness.showScan(ScreenHarness::resultOf({harness.folderItem(u"shop/node_modules"_s)}));
    harness.store().ignoreRules().add(IgnoreRule(IgnoreRule::Kind::folder, u"/nowhere"_s));
    runCoalescedRefresh();
    ASSERT_EQ(shown.view.screenState(), review::ScreenState::scanNeeded);
    expectScreenFonts(u"review-scan-needed"_s);
}

// The section must change while no scan is running yet. The order is caught by reading isScanning
// inside the section's own change signal; afterwards both would have happened and it could no
// longer be told.
TEST(ReviewScreen, ScanAgainSwitchesToTheOverviewBeforeTheScanStarts)
{
    ScreenHarness harness;
    harness.store().navigation().setSelectedSection(AppSection::review);
    harness.showScan(ScreenHarness::resultOf({harness.folderItem(u"shop/node_modules"_s)}));
    harness.store().ignoreRules().add(IgnoreRule(IgnoreRule::Kind::folder, u"/nowhere"_s));
    ShownReview shown(harness);
    ASSERT_EQ(shown.view.screenState(), review::ScreenState::scanNeeded);
    // The button says what it does, to the eye and to a screen reader.
    auto *scanAgain = namedChild<QPushButton>(&shown.view, u"review-scan-again"_s);
    ASSERT_TRUE(scanAgain && scanAgain->isVisible());
    EXPECT_EQ(scanAgain->accessibleName(), u"Scan Again"_s);
    EXPECT_EQ(scanAgain->text(), u"Scan Again"_s);

    // Starts empty, which equals neither true nor false, so a switch that never signalled fails
    // the comparison below too.
    std::optional<bool> scanningWhenSwitched;
    QObject::connect(&harness.store().navigation(), &Navigation::selectedSectionChanged, &shown.view,
                     [&] { scanningWhenSwitched = harness.store().scanSession().isScanning(); });
    // Set before the click, as the click starts the scan that takes it.
    harness.setNextScanResult(ScreenHarness::resultOf({harness.folderItem(u"shop/node_modules"_s)}));
    QTest::mouseClick(scanAgain, Qt::LeftButton);
    EXPECT_EQ(harness.store().navigation().selectedSection(), AppSection::overview);
    EXPECT_EQ(scanningWhenSwitched, false);
    // The scan ends some turns later. Its authorisation is the sign that the result has arrived;
    // 5000 ms is only the limit of the wait.
    QTRY_VERIFY_WITH_TIMEOUT(harness.store().scanSession().hasWriteAuthorization(), 5000);
}

// While a scan runs Review says so, as the Overview's banner does, and
// offers no "Scan Again": one would cancel the running scan and start over.
// Nothing else reachable then restarts it either.
TEST(ReviewScreen, DuringAScanSaysItIsInProgressAndOffersNoRestart)
{
    ScreenHarness harness;
    harness.store().navigation().setSelectedSection(AppSection::review);
    harness.showScan(ScreenHarness::resultOf({harness.folderItem(u"shop/node_modules"_s)}));
    ShownReview shown(harness);
    ASSERT_EQ(shown.view.screenState(), review::ScreenState::plan);

    // Holds the scan open until finish() is called, which gives the checks below a scan that
    // cannot end by itself.
    ScriptedScanEngine &engine = harness.useScriptedEngine();
    QFuture<void> scan = harness.store().scanActions().startScan();
    runCoalescedRefresh();
    ASSERT_TRUE(harness.store().scanSession().isScanning());
    EXPECT_EQ(shown.view.screenState(), review::ScreenState::scanNeeded);
    EXPECT_EQ(labelText(&shown.view, u"review-scan-needed-message"_s),
              u"Scan in progress. Cleaning will be available when it finishes."_s);
    // The message is compared twice, with the literal text and with the session's own, so that the
    // screen cannot drift away from what the session says.
    EXPECT_EQ(labelText(&shown.view, u"review-scan-needed-message"_s),
              harness.store().scanSession().freshnessMessage());
    auto *scanAgain = namedChild<QPushButton>(&shown.view, u"review-scan-again"_s);
    // The button stays in the tree and is only hidden, so the same pointer serves for the rest of
    // the test.
    EXPECT_FALSE(scanAgain->isVisible());
    saveScreenshot(&shown.view, u"review-during-scan"_s);
    expectLayoutHolds(&shown.view, u"review"_s, u"during a scan"_s);

    // "Scan Again" by any way in: the running scan goes on, alone.
    scanAgain->click();
    // Asks the store directly, past the button. The refusal is a future that has already finished,
    // so a caller waiting on it would not hang.
    QFuture<void> again = harness.store().scanActions().scanAgain();
    EXPECT_TRUE(again.isFinished());
    // A restart would show as a second start or as a cancelled scan; neither may happen.
    EXPECT_EQ(engine.startCount(), 1);
    EXPECT_FALSE(engine.latest().isCancelled());
    EXPECT_EQ(harness.store().navigation().selectedSection(), AppSection::review);

    engine.latest().finish(ScreenHarness::resultOf({harness.folderItem(u"shop/node_modules"_s)}));
    // Waits for the scan's own future before the refresh, so that the result is in the store when
    // the screen is read.
    ASSERT_TRUE(waitForFuture(scan));
    runCoalescedRefresh();
    EXPECT_EQ(shown.view.screenState(), review::ScreenState::plan);

    // A result that is merely stale offers the restart again.
    harness.store().ignoreRules().add(IgnoreRule(IgnoreRule::Kind::folder, u"/nowhere"_s));
    runCoalescedRefresh();
    ASSERT_EQ(shown.view.screenState(), review::ScreenState::scanNeeded);
    EXPECT_TRUE(scanAgain->isVisible());
    EXPECT_EQ(labelText(&shown.view, u"review-scan-needed-message"_s),
              u"This result is available for reference, but a fresh scan is required before you can build or run a "
              u"clean plan."_s);
}

// The "scan needed" page's "Last scanned … ago" follows the clock while the
// page stays open.
TEST(ReviewScreen, LastScanTextRefreshesAsTimePasses)
{
    ScreenHarness harness;
    harness.showScan(ScreenHarness::resultOf({harness.folderItem(u"shop/node_modules"_s)}));
    // The last scan's time shows on the "scan needed" page only, so the result is made stale
    // before the view is built.
    harness.store().ignoreRules().add(IgnoreRule(IgnoreRule::Kind::folder, u"/nowhere"_s));
    ShownReview shown(harness);
    ASSERT_EQ(shown.view.screenState(), review::ScreenState::scanNeeded);
    const QString before = labelText(&shown.view, u"review-last-scan"_s);
    // Moves the harness's time by 300 seconds. The label keeps its old text until the clock's
    // timer fires.
    harness.advanceClock(5 * 60);
    // The real timer is looked up by name, so the whole way from the timer to the label is tested
    // and not just the signal.
    auto *timer = harness.store().clock().findChild<QTimer *>(u"minuteTimer"_s, Qt::FindDirectChildrenOnly);
    ASSERT_TRUE(timer);
    EXPECT_TRUE(timer->isActive());
    // With more than a minute between two firings, the text in minutes could lag behind the time
    // it tells.
    EXPECT_LE(timer->interval(), 60'000);
    // Has the timer fire after a millisecond instead of up to a minute.
    timer->setInterval(1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return labelText(&shown.view, u"review-last-scan"_s) != before; }, 2000));
    EXPECT_EQ(labelText(&shown.view, u"review-last-scan"_s), u"Last scanned 5 minutes ago"_s) << qPrintable(before);
}

// Tests both sides of the limit, 880 and 879, so that an off-by-one in the comparison shows.
TEST(ReviewScreen, WideFromExactly880WithTheDrawerBesideNarrowerBelow)
{
    ScreenHarness harness;
    const ArtefactItem web = harness.folderItem(u"web/node_modules"_s, SafetyLevel::safe, 3'000'000);
    const ArtefactItem api = harness.folderItem(u"api/node_modules"_s, SafetyLevel::safe, 2'000'000);
    const ArtefactItem cache = harness.folderItem(u"api/.cache"_s, SafetyLevel::reviewFirst, 500);
    harness.showScan(ScreenHarness::resultOf({web, api, cache}));
    harness.store().navigation().setReviewFocus(
        ReviewFocus::forRepository(u"web"_s, harness.tree().path(u"web"_s), std::nullopt));
    // web is inside the focus and selected, so the focus banner and a filled selection bar both
    // have to fit at the narrowest wide size.
    harness.store().selection().toggleSelection(web);
    ShownReview shown(harness, {880, 760});
    EXPECT_TRUE(shown.view.isWide());
    CleanPlanDrawer *drawer = shown.view.drawer();
    EXPECT_EQ(drawer->width(), 320);
    // The drawer's left edge has to lie beyond 880 - 320 - 40 = 520: 320 wide, it then ends less
    // than 40 from the right edge, so it stands beside the list.
    EXPECT_GT(drawer->mapTo(&shown.view, QPoint()).x(), 880 - 320 - 40);
    EXPECT_TRUE(namedChild(&shown.view, u"review-focus"_s)->isVisible());
    EXPECT_EQ(labelText(&shown.view, u"review-selection-headline"_s), u"1 item selected \u00B7 3 MB"_s);
    saveScreenshot(&shown.view, u"review-wide"_s);

    // One pixel less moves the drawer under the list: it becomes wider than its fixed 320 and
    // starts more than 400 down.
    shown.view.resize(879, 1040);
    runCoalescedRefresh();
    EXPECT_FALSE(shown.view.isWide());
    EXPECT_GT(drawer->width(), 320);
    EXPECT_GT(drawer->mapTo(&shown.view, QPoint()).y(), 400);
    saveScreenshot(&shown.view, u"review-narrow"_s);
}

// Each row has an identity and a text for screen readers that follow from its safety and kind, and
// only rows that can be selected react to a click or to Space.
TEST(PlanList, RowsAreKeyedAndOnlyInteractiveRowsToggleByClickOrSpace)
{
    ScreenHarness harness;
    const ArtefactItem modules = harness.folderItem(u"shop/node_modules"_s, SafetyLevel::safe, 3000);
    const ArtefactItem keys = harness.folderItem(u"shop/keys"_s, SafetyLevel::protected_, 2000);
    ArtefactItem volume = harness.folderItem(u"shop/volume"_s, SafetyLevel::protected_, 9000);
    // A Docker ecosystem, no project and a path that is no place on disk: this row is for
    // inspection only and gets no identifier.
    volume.ecosystem = EcosystemCategory::docker;
    volume.project.reset();
    volume.path = u"docker://local/volumes"_s;
    // No check below names this item. It brings markup characters in the project's name, a size
    // still being measured and a build hint into the screenshot.
    ArtefactItem build = harness.folderItem(u"web/<b>site<b>/.next"_s, SafetyLevel::rebuildableButCostly, 0);
    build.isRecentlyActive = true;
    build.rebuildHint = u"npm run build"_s;
    build.measurementStatus = MeasurementStatus::measuring;
    harness.showScan(ScreenHarness::resultOf({modules, keys, volume, build}));
    ShownReview shown(harness);
    saveScreenshot(&shown.view, u"review-rows"_s);
    PlanListModel *model = shown.view.planModel();

    // The index is kept across the clicks below. It stays valid only because a selection change
    // does not reset the model, which is checked further down.
    const QModelIndex modulesRow = model->index(model->rowOf(modules.id));
    EXPECT_EQ(modulesRow.data(PlanListModel::IdentifierRole).toString(), u"review-item-"_s + uuidText(modules.id));
    EXPECT_EQ(modulesRow.data(Qt::AccessibleTextRole).toString(), u"node_modules, 3 kB, Safe"_s);
    EXPECT_EQ(modulesRow.data(Qt::AccessibleDescriptionRole).toString(), u"Toggles this artefact in the clean plan"_s);
    EXPECT_EQ(modulesRow.data(PlanListModel::AccessibilityValueRole).toString(), u"Not selected"_s);
    const QModelIndex volumeRow = model->index(model->rowOf(volume.id));
    EXPECT_TRUE(volumeRow.data(PlanListModel::IdentifierRole).toString().isEmpty());
    EXPECT_EQ(volumeRow.data(Qt::AccessibleDescriptionRole).toString(), u"Inspection only"_s);
    EXPECT_EQ(model->index(model->rowOf(keys.id)).data(Qt::AccessibleDescriptionRole).toString(),
              u"Protected and unavailable for cleaning"_s);

    // Both spies start after the list is filled, so they count only what the clicks cause.
    QSignalSpy changes(model, &QAbstractItemModel::dataChanged);
    QSignalSpy resets(model, &QAbstractItemModel::modelReset);
    clickRowOf(shown.view, modules.id);
    EXPECT_EQ(harness.store().selection().selectedItemIDs(), QSet<QUuid>{modules.id});
    ASSERT_EQ(changes.size(), 1);
    // The first and last row of the change are the same one: a toggle reports its own row and
    // leaves its neighbours alone.
    EXPECT_EQ(changes.first().at(0).toModelIndex().row(), modulesRow.row());
    EXPECT_EQ(changes.first().at(1).toModelIndex().row(), modulesRow.row());
    EXPECT_EQ(resets.size(), 0);
    EXPECT_EQ(modulesRow.data(PlanListModel::AccessibilityValueRole).toString(), u"Selected"_s);

    // Neither the protected row nor the inspection-only row may add itself to the selection.
    clickRowOf(shown.view, keys.id);
    clickRowOf(shown.view, volume.id);
    EXPECT_EQ(harness.store().selection().selectedItemIDs(), QSet<QUuid>{modules.id});

    // Keyboard: arrows move the current row, Space toggles it.
    PlanListView *list = shown.view.planList();
    list->setFocus();
    // Row 0 is a section header; Down leads from there to the artefact rows.
    list->setCurrentIndex(model->index(0));
    while (list->currentIndex().row() < modulesRow.row())
        QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Space);
    runCoalescedRefresh();
    EXPECT_TRUE(harness.store().selection().selectedItemIDs().isEmpty());
    // Space on a row that cannot be selected does nothing.
    const int keysRow = model->rowOf(keys.id);
    // The protected row may lie above or below the current one, so each step picks its direction
    // anew. The row count bounds the loop, and the ASSERT after it tells whether the row was
    // reached.
    for (int step = 0; step < model->rowCount() && list->currentIndex().row() != keysRow; ++step)
        QTest::keyClick(list, list->currentIndex().row() < keysRow ? Qt::Key_Down : Qt::Key_Up);
    ASSERT_EQ(list->currentIndex().row(), keysRow);
    QTest::keyClick(list, Qt::Key_Space);
    runCoalescedRefresh();
    EXPECT_TRUE(harness.store().selection().selectedItemIDs().isEmpty());
}

// A row measured the raw name, whose line feed Qt measures as nothing, and
// drew it with a space in its place: "new line pro" with the "j" cut off.
// Name, project folder, place and hint are each drawn whole, as one line
// shows them, in the room they were measured for.
TEST(PlanList, ANameWithALineBreakAndATabIsDrawnWholeAsItIsMeasured)
{
    // A line feed alone, a tab alone and both together, since oneLineText shows a line feed as an
    // arrow and a tab as a space.
    for (const QString &project : {u"new\nline proj"_s, u"new\tproj"_s, u"new\nline\tproj"_s}) {
        SCOPED_TRACE(oneLineText(project).toStdString());
        ScreenHarness harness;
        // The place has a line feed of its own, in "node\nmodules", so the path text is tested
        // apart from the project's name.
        ArtefactItem item = harness.folderItem(project + u"/node\nmodules"_s);
        item.displayName = project;
        item.rebuildHint = u"npm\tinstall"_s;
        harness.showScan(ScreenHarness::resultOf({item}));
        ShownReview shown(harness);
        PlanListView *list = shown.view.planList();
        // The delegate tells through this interface which texts it draws and where. A delegate
        // without it gives null, and the test stops.
        const auto *rows = dynamic_cast<const RowTextGeometry *>(list->itemDelegate());
        ASSERT_NE(rows, nullptr);
        const QModelIndex index = shown.view.planModel()->index(shown.view.planModel()->rowOf(item.id));
        const QList<RowTextGeometry::Text> texts = rows->rowTexts(list->visualRect(index), index);
        // Finds a text by full equality, so a shortened text or the raw one with its line feed is
        // not found.
        const auto drawn = [&texts](const QString &text) {
            return std::find_if(texts.cbegin(), texts.cend(),
                                [&text](const RowTextGeometry::Text &each) { return each.text == text; });
        };
        const QString name = oneLineText(project);
        const auto nameText = drawn(name);
        ASSERT_NE(nameText, texts.cend()) << "the name is drawn whole";
        // The room must be at least as wide as the drawn text measured in the name's font.
        // Measuring the raw name would give a smaller width, as its line feed counts for nothing.
        EXPECT_GE(nameText->rect.width(), QFontMetrics(AppTheme::subheadlineFont()).horizontalAdvance(name));
        EXPECT_NE(drawn(u"node\u21B5modules"_s), texts.cend());
        EXPECT_NE(drawn(u"npm install"_s), texts.cend());
        // One picture is enough, and this name has both characters in it.
        if (project == u"new\nline\tproj"_s)
            saveScreenshot(&shown.view, u"review-line-break-name"_s);
    }
}

// Copy on a row once gave its title ("pip cache"), and a row had no "Copy
// Path"; the group screen's cards gave the path for both.
TEST(PlanList, CopyAndCopyPathGiveTheRowsPathAndNothingWithoutOne)
{
    ScreenHarness harness;
    // The title differs from the path and there is no project, so copying the title by mistake
    // would show at once.
    ArtefactItem pip = harness.folderItem(u".cache/pip"_s, SafetyLevel::safe, 3000);
    pip.artefactType = ArtefactType::pipCache;
    pip.displayName = u"pip cache"_s;
    pip.project.reset();
    const ArtefactItem modules = harness.folderItem(u"shop/node_modules"_s, SafetyLevel::reviewFirst, 2000);
    ArtefactItem volume = harness.folderItem(u"shop/volume"_s, SafetyLevel::protected_, 9000);
    volume.ecosystem = EcosystemCategory::docker;
    volume.project.reset();
    volume.path = u"docker://local/volumes"_s;
    harness.showScan(ScreenHarness::resultOf({pip, modules, volume}));
    ShownReview shown(harness);
    PlanListView *list = shown.view.planList();
    PlanListModel *model = shown.view.planModel();
    RecordingClipboard clipboard;
    // The list writes to the recorder in place of the desktop's clipboard, so the test can read
    // what was copied and leaves the user's clipboard alone.
    list->setClipboardWriter(&clipboard);
    list->setFocus(Qt::TabFocusReason);

    const struct {
        const char *name;
        int row;
        // An empty list means that nothing may be written, and also that no menu may appear.
        QStringList copied;
    } rows[] = {
        {"an artefact row", model->rowOf(pip.id), {pip.path}},
        {"a row of a project", model->rowOf(modules.id), {modules.path}},
        {"a section header", 0, {}},
        {"a Docker row", model->rowOf(volume.id), {}},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        // Row numbers come from rowOf, which gives -1 for an item not in the list.
        ASSERT_GE(r.row, 0);
        list->setCurrentIndex(model->index(r.row));
        // The recorder adds up what is written, so it is emptied before each action to see that
        // action's writes alone.
        clipboard.written.clear();
        QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(clipboard.written, r.copied);

        // The context menu, by mouse on the row and by the keyboard's menu key.
        list->scrollTo(model->index(r.row));
        for (const bool byKeyboard : {false, true}) {
            // By keyboard the event carries no place, so the list has to go by its current row,
            // set above; by mouse it goes by the row under the pointer.
            const QPoint at = byKeyboard ? QPoint() : list->visualRect(model->index(r.row)).center();
            QContextMenuEvent event(byKeyboard ? QContextMenuEvent::Keyboard : QContextMenuEvent::Mouse, at,
                                    list->viewport()->mapToGlobal(at), Qt::NoModifier);
            // Qt delivers mouse events to a scroll area's viewport but key events to the widget
            // with the focus, and the two events are sent accordingly.
            QCoreApplication::sendEvent(byKeyboard ? static_cast<QWidget *>(list) : list->viewport(), &event);
            auto *menu = list->findChild<QMenu *>(u"planRowPathMenu"_s);
            // The menu is there exactly when the row has a path to copy; an empty menu for a
            // header would fail here.
            EXPECT_EQ(menu != nullptr, !r.copied.isEmpty()) << byKeyboard;
            if (!menu)
                continue;
            ASSERT_EQ(menu->actions().size(), 1);
            EXPECT_EQ(menu->actions().first()->text(), u"Copy Path"_s);
            clipboard.written.clear();
            menu->actions().first()->trigger();
            EXPECT_EQ(clipboard.written, r.copied);
            // The menu has to be closed and really deleted before the next round, or findChild
            // would find this one again.
            menu->close();
            flushDeletes();
        }
    }
}

// A row clicked takes the focus without a ring; the keyboard moving on from
// it shows one, as the desktop's own styles draw it.
TEST(ReviewScreen, APlanRowClickedShowsNoRingAndTheKeyboardBringsItBack)
{
    ScreenHarness harness;
    const ArtefactItem modules = harness.folderItem(u"shop/node_modules"_s, SafetyLevel::safe, 3000);
    const ArtefactItem dist = harness.folderItem(u"web/dist"_s, SafetyLevel::reviewFirst, 1000);
    harness.showScan(ScreenHarness::resultOf({modules, dist}));
    ShownReview shown(harness);
    shown.view.activateWindow();
    // Only a widget in the active window has the focus, so hasFocus below would be false without
    // this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&shown.view));
    PlanListView *list = shown.view.planList();

    clickRowOf(shown.view, modules.id);
    ASSERT_TRUE(list->hasFocus());
    // The ring is judged by counting its pixels: fewer than plainFocusRingPixels means that no
    // ring shows.
    EXPECT_LT(focusRingPixelsAsFocused(list), plainFocusRingPixels) << "a click";
    QTest::keyClick(list, Qt::Key_Down);
    ASSERT_TRUE(list->hasFocus());
    EXPECT_GE(focusRingPixelsAsFocused(list), plainFocusRingPixels) << "an arrow after the click";
}

TEST(ReviewScreen, EveryControlTabReachesShowsItsFocusPlainlyAndSpaceActs)
{
    ScreenHarness harness;
    const ArtefactItem modules = harness.folderItem(u"shop/node_modules"_s, SafetyLevel::safe, 3000);
    const ArtefactItem dist = harness.folderItem(u"web/dist"_s, SafetyLevel::reviewFirst, 1000);
    harness.showScan(ScreenHarness::resultOf({modules, dist}));
    ShownReview shown(harness);

    // Walks the real Tab order of the shown view, so a control added later is checked without
    // being named here.
    const QList<QWidget *> reached = tabOrder(&shown.view);
    EXPECT_TRUE(reached.contains(shown.view.planList())) << objectNames(reached).join(' ').toStdString();
    expectPlainFocusRings(reached);
    // Tab as the reason is what makes the ring show; focus gained by a click leaves it out.
    shown.view.planList()->setFocus(Qt::TabFocusReason);
    saveScreenshot(&shown.view, u"review-focus-ring"_s);

    // Space on the focused list toggles its current row.
    PlanListView *list = shown.view.planList();
    // Space acts on the current row, which need not be this one after the Tab walk above.
    list->setCurrentIndex(shown.view.planModel()->index(shown.view.planModel()->rowOf(modules.id)));
    QTest::keyClick(list, Qt::Key_Space);
    runCoalescedRefresh();
    EXPECT_EQ(harness.store().selection().selectedItemIDs(), QSet<QUuid>{modules.id});
}

// End put the focus on the closing note, which shows no focus, and the
// arrows on section headers: the keys stop on artefact rows only, and Home
// and End show the list's ends.
TEST(PlanList, KeysStopOnRowsOnlyAndHomeAndEndShowTheListsEnds)
{
    ScreenHarness harness;
    QList<ArtefactItem> items;
    const SafetyLevel levels[] = {SafetyLevel::safe, SafetyLevel::reviewFirst, SafetyLevel::rebuildableButCostly,
                                  SafetyLevel::protected_};
    // Sixteen items over four levels give four of each, so the list has several sections whose
    // headers the keys must pass over.
    for (int i = 0; i < 16; ++i)
        items.append(harness.folderItem(u"p%1/node_modules"_s.arg(i), levels[i % 4], 1000 * (i + 1)));
    harness.showScan(ScreenHarness::resultOf(items));
    ShownReview shown(harness);
    PlanListView *list = shown.view.planList();
    PlanListModel *model = shown.view.planModel();
    QList<int> rows;
    for (int row = 0; row < model->rowCount(); ++row) {
        // The model also holds headers and the closing note; only entries of this kind may ever be
        // current.
        if (model->entry(row).kind == review::PlanEntry::Kind::row)
            rows.append(row);
    }
    ASSERT_EQ(rows.size(), items.size());
    // The checks on End rest on a note standing below the last artefact row.
    ASSERT_EQ(model->entry(model->rowCount() - 1).kind, review::PlanEntry::Kind::note);
    QScrollBar *bar = list->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the list scrolls";
    list->setFocus(Qt::TabFocusReason);
    // Focus arriving by Tab already goes to the first artefact row, past the header above it.
    ASSERT_EQ(list->currentIndex().row(), rows.first());

    QTest::keyClick(list, Qt::Key_End);
    EXPECT_EQ(list->currentIndex().row(), rows.last());
    // The current row is the last artefact, yet the bar stands at its very end. Scrolling just the
    // current row into view would leave the note hidden.
    EXPECT_EQ(bar->value(), bar->maximum()) << "the closing note below the last row shows";
    QTest::keyClick(list, Qt::Key_Down);
    // Down on the last row goes nowhere: the note below cannot become current.
    EXPECT_EQ(list->currentIndex().row(), rows.last());

    // Walking up visits the rows backwards, so each is put in front and the result reads from top
    // to bottom like `rows`.
    QList<int> walked{list->currentIndex().row()};
    // Starts at 1 because the first row of the walk is in the list already: fifteen key presses
    // visit sixteen rows.
    for (qsizetype step = 1; step < rows.size(); ++step) {
        QTest::keyClick(list, Qt::Key_Up);
        walked.prepend(list->currentIndex().row());
    }
    EXPECT_EQ(walked, rows) << "Up goes over the section headers";
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_EQ(list->currentIndex().row(), rows.first());

    QTest::keyClick(list, Qt::Key_PageDown);
    // How far a page reaches depends on the window, so only the kind of row it stops on is
    // checked.
    EXPECT_TRUE(rows.contains(list->currentIndex().row())) << list->currentIndex().row();
    QTest::keyClick(list, Qt::Key_Home);
    EXPECT_EQ(list->currentIndex().row(), rows.first());
    // Home has to show the header over the first row as well, which takes the bar back to 0.
    EXPECT_EQ(bar->value(), 0) << "the header above the first row shows";
    walked = {list->currentIndex().row()};
    for (qsizetype step = 1; step < rows.size(); ++step) {
        QTest::keyClick(list, Qt::Key_Down);
        walked.append(list->currentIndex().row());
    }
    EXPECT_EQ(walked, rows) << "Down goes over the section headers";
}

// The plan was a scroll area inside a scrolling page where the page did not
// hold the list at its smallest (1180 x 760, and every window at scale 2):
// two scroll bars, and the wheel moved one or the other. At every size one
// of them scrolls: the list where the page holds it, else the page, with
// all the rows on it, and the keys bring the current row into its view.
TEST(ReviewScreen, OneScrollPerPageAtEverySize)
{
    ScreenHarness harness;
    QList<ArtefactItem> items;
    const SafetyLevel levels[] = {SafetyLevel::safe, SafetyLevel::reviewFirst, SafetyLevel::rebuildableButCostly};
    // Thirty rows are more than any of the sizes below can show, so something has to scroll at
    // each of them.
    for (int i = 0; i < 30; ++i)
        items.append(harness.folderItem(u"p%1/node_modules"_s.arg(i), levels[i % 3], 1000 * (i + 1)));
    harness.showScan(ScreenHarness::resultOf(items));
    // One selected item gives the drawer a plan to show, and with it the room it really takes.
    harness.store().selection().toggleSelection(items.first());
    // The screen in the window at 1600 x 1000, 1180 x 760 and at its
    // smallest, and at scale 2 on 1600 x 1000 and 1366 x 768.
    for (const QSize size : {QSize(1379, 976), QSize(959, 736), QSize(720, 456), QSize(796, 442), QSize(679, 318)}) {
        ShownReview shown(harness, size);
        // One more turn, as the list's height and the page's scroll range follow from each other.
        QCoreApplication::processEvents();
        SCOPED_TRACE(std::to_string(size.width()) + " x " + std::to_string(size.height()));
        auto *page = namedChild<QScrollArea>(&shown.view, u"review-plan-scroll"_s);
        ASSERT_NE(page, nullptr);
        PlanListView *list = shown.view.planList();
        // A scroll bar with a maximum of 0 has nowhere to go, so this tells whether its area
        // scrolls.
        const bool pageScrolls = page->verticalScrollBar()->maximum() > 0;
        const bool listScrolls = list->verticalScrollBar()->maximum() > 0;
        // Unequal flags mean that exactly one of the two scrolls; both scrolling fails, and so
        // does neither.
        EXPECT_NE(pageScrolls, listScrolls) << "the page " << page->verticalScrollBar()->maximum() << ", the list "
                                            << list->verticalScrollBar()->maximum();
        if (pageScrolls) {
            EXPECT_EQ(list->height(), list->entriesHeight()) << "every row is on the page";
        }

        // One notch downwards, as a plain mouse wheel reports it: an angle of -120 and no pixel
        // distance.
        QWheelEvent wheel(QPointF(list->viewport()->rect().center()), list->viewport()->mapToGlobal(QPointF()),
                          QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(list->viewport(), &wheel);
        // An event the list leaves unaccepted goes on to the page. Where the page scrolls the list
        // must let it pass; otherwise it takes it.
        EXPECT_NE(wheel.isAccepted(), pageScrolls) << "the wheel over the rows is the list's only where it scrolls";

        list->setFocus(Qt::TabFocusReason);
        QTest::keyClick(list, Qt::Key_End);
        const QRect last = list->visualRect(list->currentIndex());
        // The row's rectangle is in the list's coordinates and is carried over to the page's
        // viewport, so the check covers scrolling by either of them.
        const QRect shownRow(list->viewport()->mapTo(page->viewport(), last.topLeft()), last.size());
        EXPECT_TRUE(page->viewport()->rect().contains(shownRow)) << "the last row is in view";
        saveScreenshot(&shown.view, u"review-one-scroll-%1x%2"_s.arg(size.width()).arg(size.height()));
    }
}

// A row half hidden at the bottom of what scrolls (the list where the page
// holds it, else the page) clicked where it shows: nothing scrolls while the
// button is held down, the row is toggled, and it ends whole in view, with
// the kit's room below it where the page scrolls. Qt leaves a clicked row
// where it is, and the page moved at the press, under the pointer, so the
// release fell on another row.
TEST(ReviewScreen, AClickedRowHalfHiddenAtTheBottomIsToggledAndEndsWholeInView)
{
    ScreenHarness harness;
    QList<ArtefactItem> items;
    for (int i = 0; i < 30; ++i)
        items.append(harness.folderItem(u"p%1/node_modules"_s.arg(i), SafetyLevel::safe, 1000 * (i + 1)));
    harness.showScan(ScreenHarness::resultOf(items));
    // One size for each layout. Which of the two areas scrolls is asked of the scroll bars below
    // and not taken for granted.
    for (const QSize size : {QSize(1100, 820), QSize(720, 456)}) {
        ShownReview shown(harness, size);
        SCOPED_TRACE(std::to_string(size.width()) + " x " + std::to_string(size.height()));
        shown.view.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&shown.view));
        auto *page = namedChild<QScrollArea>(&shown.view, u"review-plan-scroll"_s);
        PlanListView *list = shown.view.planList();
        const bool pageScrolls = page->verticalScrollBar()->maximum() > 0;
        // From here on, everything is measured against the area that scrolls, so the same steps
        // serve the list and the page.
        QWidget *scroller = pageScrolls ? page->viewport() : list->viewport();
        QScrollBar *bar = pageScrolls ? page->verticalScrollBar() : list->verticalScrollBar();
        // The row that lies across the scroller's bottom edge at the
        // middle of the scroll, its upper half showing.
        bar->setValue(bar->maximum() / 2);
        QCoreApplication::processEvents();
        // Looks 40 in from the left on the last visible line of pixels; the row found there is the
        // one the bottom edge cuts or touches.
        const QModelIndex across = list->indexAt(
            list->viewport()->mapFrom(scroller, QPoint(40, scroller->height() - 1)));
        ASSERT_TRUE(across.isValid());
        // Turns the row back into its item. The row has to be an artefact's: a header matches no
        // item, and the index would run past the end of the list.
        const ArtefactItem item = items.at(
            std::find_if(items.cbegin(), items.cend(),
                         [&](const ArtefactItem &it) { return shown.view.planModel()->rowOf(it.id) == across.row(); })
            - items.cbegin());
        // Computed anew on each call, in the scroller's coordinates, because the row moves with
        // every scroll.
        const auto shownRow = [&] {
            const QRect row = list->rowRectOf(item.id);
            return QRect(list->viewport()->mapTo(scroller, row.topLeft()), row.size());
        };
        // Scrolls until half the row lies below the edge. With a row 60 high whose bottom is at
        // 810 in an area 800 high, 810 - 800 - 30 = -20: scrolling back by 20 puts the bottom at
        // 830.
        bar->setValue(bar->value() + shownRow().bottom() - scroller->height() - shownRow().height() / 2);
        QCoreApplication::processEvents();
        // Makes sure that the row is really cut: more than a third of it shows, and its bottom
        // lies past the edge.
        ASSERT_LT(shownRow().top(), scroller->height() - shownRow().height() / 3);
        ASSERT_GT(shownRow().bottom(), scroller->height());

        // A point 4 below the row's top, well inside the part that shows, carried over to the
        // view's coordinates.
        const QPoint pointer = list->viewport()->mapTo(
            &shown.view, list->viewport()->mapFrom(scroller, shownRow().topLeft() + QPoint(40, 4)));
        const int where = bar->value();
        // Sent to the window and not to the list, so that Qt finds the target by position, as with
        // a real pointer. A scroll between press and release would then put another row under it.
        QTest::mousePress(shown.view.windowHandle(), Qt::LeftButton, {}, pointer);
        // Held down, the row stays under the pointer, whatever the press
        // made current, also past the moment a list scrolls by itself to
        // the row pressed (a double-click's interval after the press).
        QTimer held;
        held.setSingleShot(true);
        // A coarse timer may fire some percent early, and the hold must not be shorter than asked.
        held.setTimerType(Qt::PreciseTimer);
        QSignalSpy heldLongEnough(&held, &QTimer::timeout);
        // Twice the interval with 100 ms added: at 400 ms the button is held for 1000 ms, well
        // past the moment a list would scroll by itself.
        held.start(2 * (QApplication::doubleClickInterval() + 100));
        ASSERT_TRUE(heldLongEnough.wait(60'000));
        EXPECT_EQ(bar->value(), where) << "scrolled under the pressed button";
        // The press has already made the row current, without the scrolling that usually comes
        // with it.
        EXPECT_EQ(list->currentIndex().row(), across.row());
        QTest::mouseRelease(shown.view.windowHandle(), Qt::LeftButton, {}, pointer);
        runCoalescedRefresh();
        EXPECT_TRUE(harness.store().selection().selectedItemIDs().contains(item.id)) << "the row clicked is toggled";
        // Where the page scrolls, the row must end this far above its lower edge; where the list
        // scrolls, being whole in view is enough.
        const int room = pageScrolls ? orv::ORVSpacing::lg : 0;
        // The row may need some turns to come into view, so this is polled, with its place taken
        // anew each time.
        EXPECT_TRUE(QTest::qWaitFor([&] { return scroller->rect().adjusted(0, 0, 0, -room).contains(shownRow()); }))
            << "bottom " << shownRow().bottom() << " of " << scroller->height();
        // The harness is shared by both sizes, so the selection is put back for the next round.
        harness.store().selection().toggleSelection(item);
    }
}

// The Tab order has to match what the eye sees whether the drawer stands beside the plan or below
// it, so both widths expect the same names in the same order.
TEST(ReviewScreen, TabRunsTopToBottomAndLeftToRightInBothLayouts)
{
    ScreenHarness harness;
    const ArtefactItem modules = harness.folderItem(u"shop/node_modules"_s, SafetyLevel::safe, 3000);
    const ArtefactItem dist = harness.folderItem(u"web/dist"_s, SafetyLevel::safe, 1000);
    harness.showScan(ScreenHarness::resultOf({modules, dist}));
    // A selection makes Clear and the drawer's buttons usable; without it Tab would have fewer
    // stops.
    harness.store().selection().toggleSelection(dist);
    // 1100 is above the limit of 880 for the wide layout and 820 is below it.
    for (const QSize size : {QSize(1100, 820), QSize(820, 820)}) {
        ShownReview shown(harness, size);
        const QList<QWidget *> reached = tabOrder(&shown.view);
        ASSERT_TRUE(reached.contains(shown.view.planList()));
        const QStringList names = objectNames(reached);
        SCOPED_TRACE(names.join(u' ').toStdString() + " at width " + std::to_string(size.width()));
        EXPECT_EQ(startingAt(names, u"review-clear-selection"_s),
                  (QStringList{u"review-clear-selection"_s, u"review-select-safe"_s, u"review-card-scroll"_s,
                               u"drawer-primary"_s, u"drawer-export"_s}))
            << "the header, the plan, then the drawer beside or below it";
        expectReadingOrder(reached, &shown.view);
    }
}

// Eight changes in one turn, six toggles, a clear and a Select Safe, must cost one refresh of the
// view and no reset of the list.
TEST(PlanList, StoreSignalsInOneTurnRebuildOnce)
{
    ScreenHarness harness;
    QList<ArtefactItem> items;
    for (int i = 0; i < 6; ++i)
        items.append(harness.folderItem(u"p%1/node_modules"_s.arg(i)));
    harness.showScan(ScreenHarness::resultOf(items));
    ShownReview shown(harness);
    // The counts already include the first showing, so the checks compare with these values and
    // not with zero.
    const int refreshes = shown.view.refreshCount();
    const int resets = shown.view.listResetCount();
    for (const ArtefactItem &item : items)
        harness.store().selection().toggleSelection(item);
    harness.store().selection().clearSelection();
    harness.store().selection().selectSafe(std::optional<ReviewFocus>());
    runCoalescedRefresh();
    EXPECT_EQ(shown.view.refreshCount(), refreshes + 1);
    EXPECT_EQ(shown.view.listResetCount(), resets);
    // Six items of 100 bytes each, the size folderItem gives when none is passed, make 600 bytes.
    EXPECT_EQ(labelText(&shown.view, u"review-selection-headline"_s), u"6 items selected \u00B7 600 bytes"_s);
}

// A change of selection repaints only its rows, without laying the list out
// again: what the screen shows after one toggle, a span of rows selected at
// once and a clear is what a fresh rendering of the list shows.
TEST(PlanList, SelectionChangesReachTheScreenWithoutANewLayout)
{
    ScreenHarness harness;
    QList<ArtefactItem> items;
    for (int i = 0; i < 5; ++i)
        items.append(harness.folderItem(u"p%1/node_modules"_s.arg(i)));
    harness.showScan(ScreenHarness::resultOf(items));
    ShownReview shown(harness);
    PlanListView *list = shown.view.planList();
    QWidget *viewport = list->viewport();
    // Reads what is on the screen without asking for a new painting, so a row that was not
    // repainted shows its old look here.
    const auto shownNow = [&] {
        return shownOnScreen(&shown.view, QRect(viewport->mapTo(&shown.view, QPoint(0, 0)), viewport->size()));
    };
    // Paints the whole list anew, which is how it ought to look, into an image without
    // transparency so that pixels can be compared.
    const auto renderedAfresh = [&] {
        return shown.view.grab(QRect(viewport->mapTo(&shown.view, QPoint(0, 0)), viewport->size()))
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    // Kept as the look without a selection; later steps must differ from it wherever something is
    // selected.
    const QImage unselected = shownNow();
    ASSERT_EQ(differingPixels(unselected, renderedAfresh()), 0);

    const struct {
        const char *name;
        std::function<void()> change;
        bool showsSelection;
    } steps[] = {
        {"one row", [&] { harness.store().selection().toggleSelection(items[2]); }, true},
        {"a span of rows", [&] { harness.store().selection().selectSafe(); }, true},
        {"cleared", [&] { harness.store().selection().clearSelection(); }, false},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        runCoalescedRefresh();
        // Taken before the fresh rendering, whose painting must not get the chance to hide a
        // missed repaint.
        const QImage onScreen = shownNow();
        EXPECT_EQ(differingPixels(onScreen, renderedAfresh()), 0);
        // Reads as "if this step selects something, the picture has changed". Without it, a
        // selection that neither painting shows would pass.
        EXPECT_TRUE(!step.showsSelection || differingPixels(onScreen, unselected) > 0) << "the selection shows";
    }
}

TEST(ReviewScreen, SelectVisibleSafeStaysInsideTheFocusAndClearFilterShowsAll)
{
    ScreenHarness harness;
    const ArtefactItem web = harness.folderItem(u"web/node_modules"_s);
    const ArtefactItem webDist = harness.folderItem(u"web/dist"_s);
    const ArtefactItem api = harness.folderItem(u"api/node_modules"_s);
    harness.showScan(ScreenHarness::resultOf({web, webDist, api}));
    harness.store().navigation().setReviewFocus(
        ReviewFocus::forRepository(u"web"_s, harness.tree().path(u"web"_s), std::nullopt));
    ShownReview shown(harness);
    // The same button serves with and without a focus; only its text changes, so the pointer stays
    // good to the end.
    auto *select = namedChild<QPushButton>(&shown.view, u"review-select-safe"_s);
    EXPECT_EQ(select->text(), u"Select Visible Safe"_s);
    // An item outside the focus has no row at all, which rowOf tells with -1.
    EXPECT_EQ(shown.view.planModel()->rowOf(api.id), -1);

    QTest::mouseClick(select, Qt::LeftButton);
    runCoalescedRefresh();
    EXPECT_EQ(harness.store().selection().selectedItemIDs(), (QSet<QUuid>{web.id, webDist.id}));
    // Both Safe items of the focus are selected. api is not, but the button counts only what the
    // focus shows.
    EXPECT_FALSE(select->isEnabled());
    // Takes web out again, which gives the button something to add. webDist is then the only item
    // selected.
    clickRowOf(shown.view, web.id);
    EXPECT_TRUE(select->isEnabled());

    QTest::mouseClick(namedChild<QPushButton>(&shown.view, u"review-clear-filter"_s), Qt::LeftButton);
    runCoalescedRefresh();
    EXPECT_FALSE(harness.store().navigation().reviewFocus().has_value());
    EXPECT_FALSE(namedChild(&shown.view, u"review-focus"_s)->isVisible());
    EXPECT_NE(shown.view.planModel()->rowOf(api.id), -1);
    EXPECT_EQ(select->text(), u"Select Safe"_s);
    // Clearing the filter changes what shows and leaves the selection alone.
    EXPECT_EQ(harness.store().selection().selectedItemIDs(), QSet<QUuid>{webDist.id});

    harness.store().navigation().setReviewFocus(ReviewFocus::forRepository(u"gone"_s, u"/gone"_s, std::nullopt));
    runCoalescedRefresh();
    QWidget *empty = namedChild(&shown.view, u"review-focus-empty"_s);
    EXPECT_TRUE(empty->isVisible());
    saveScreenshot(&shown.view, u"review-focus-empty"_s);
    // The button on the page of a focus without items clears the focus just as "Clear Filter"
    // does.
    QTest::mouseClick(namedChild<QPushButton>(&shown.view, u"review-show-all"_s), Qt::LeftButton);
    runCoalescedRefresh();
    EXPECT_FALSE(harness.store().navigation().reviewFocus().has_value());
    EXPECT_FALSE(empty->isVisible());
}

// "Clear Filter" hides itself as it is pressed and Qt moves the focus on to
// "Clear" as if by Tab: after a click no ring shows there, after Space it does.
TEST(ReviewScreen, ClearFilterPressedLeavesARingOnClearOnlyWhenPressedByTheKeyboard)
{
    ScreenHarness harness;
    const ArtefactItem web = harness.folderItem(u"web/node_modules"_s);
    const ArtefactItem api = harness.folderItem(u"api/node_modules"_s);
    harness.showScan(ScreenHarness::resultOf({web, api}));
    // "Clear" can take the focus only while there is a selection to clear.
    harness.store().selection().toggleSelection(web);
    ShownReview shown(harness);
    shown.view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&shown.view));
    for (const bool byKeyboard : {false, true}) {
        SCOPED_TRACE(byKeyboard ? "Space" : "a click");
        // Set again in each round, as the press at the end of the round before has cleared it and
        // hidden the button.
        harness.store().navigation().setReviewFocus(
            ReviewFocus::forRepository(u"web"_s, harness.tree().path(u"web"_s), std::nullopt));
        runCoalescedRefresh();
        auto *clearFilter = namedChild<QPushButton>(&shown.view, u"review-clear-filter"_s);
        ASSERT_TRUE(clearFilter->isVisible());
        // Both rounds start with the button holding the focus, so they differ only in how it is
        // pressed.
        clearFilter->setFocus(Qt::OtherFocusReason);
        if (byKeyboard)
            QTest::keyClick(clearFilter, Qt::Key_Space);
        else
            QTest::mouseClick(clearFilter, Qt::LeftButton);
        runCoalescedRefresh();
        ASSERT_FALSE(harness.store().navigation().reviewFocus().has_value());
        QWidget *focused = QApplication::focusWidget();
        // The pixel counts below mean something only if the focus really went to "Clear".
        ASSERT_EQ(focused, namedChild(&shown.view, u"review-clear-selection"_s));
        if (byKeyboard)
            EXPECT_GE(focusRingPixelsAsFocused(focused), plainFocusRingPixels);
        else
            EXPECT_LT(focusRingPixelsAsFocused(focused), plainFocusRingPixels);
    }
}

// With a focus, whether "Select Visible Safe" can add anything is kept from
// the changes the store signals: after every kind of change it agrees with a
// look at every candidate the focus shows.
TEST(ReviewScreen, SelectVisibleSafeEnablingFollowsEveryChangeAsARecount)
{
    ScreenHarness harness;
    const ArtefactItem web = harness.folderItem(u"web/node_modules"_s);
    const ArtefactItem webDist = harness.folderItem(u"web/dist"_s);
    // Review-first, so it lies inside the focus but is no candidate for Select Visible Safe.
    const ArtefactItem webOut = harness.folderItem(u"web/out"_s, SafetyLevel::reviewFirst);
    const ArtefactItem api = harness.folderItem(u"api/node_modules"_s);
    const ScanResult all = ScreenHarness::resultOf({web, webDist, webOut, api});
    harness.showScan(all);
    AppStore &store = harness.store();
    const auto webFocus = ReviewFocus::forRepository(u"web"_s, harness.tree().path(u"web"_s), std::nullopt);
    store.navigation().setReviewFocus(webFocus);
    ShownReview shown(harness);
    auto *select = namedChild<QPushButton>(&shown.view, u"review-select-safe"_s);

    // The steps build on each other. After web is toggled, webDist can still be added; Select
    // Visible Safe takes it, so the button goes dark; toggling webDist off lights it again.
    const struct {
        const char *step;
        std::function<void()> change;
    } steps[] = {
        {"focused", [] {}},
        {"toggle a candidate", [&] { store.selection().toggleSelection(web); }},
        {"toggle outside the focus", [&] { store.selection().toggleSelection(api); }},
        {"toggle a non-candidate", [&] { store.selection().toggleSelection(webOut); }},
        {"Select Visible Safe", [&] { QTest::mouseClick(select, Qt::LeftButton); }},
        {"toggle a candidate off", [&] { clickRowOf(shown.view, webDist.id); }},
        {"an interim result without the unselected candidate",
         [&] {
             // Sets the result directly, without a scan. webDist was the last candidate left to
             // add, so nothing remains for the button to do.
             SessionStateForTests::setResult(store.scanSession(), ScreenHarness::resultOf({web, webOut, api}));
         }},
        {"the candidate back, toggled in the same turn",
         [&] {
             // The result and the selection both change before one refresh, so a kept count has to
             // take in the two together.
             SessionStateForTests::setResult(store.scanSession(), all);
             store.selection().toggleSelection(webDist);
         }},
        {"another focus",
         [&] {
             // Now other items are candidates, so whatever was kept for the first focus no longer
             // holds.
             store.navigation().setReviewFocus(
                 ReviewFocus::forRepository(u"api"_s, harness.tree().path(u"api"_s), std::nullopt));
         }},
        {"clear", [&] { store.selection().clearSelection(); }},
        {"Select Safe over the result", [&] { store.selection().selectSafe(); }},
        {"back to the first focus", [&] { store.navigation().setReviewFocus(webFocus); }},
        {"deselect a group",
         [&] { store.selection().deselectGroup(OpenedGroup::project(u"web"_s, harness.tree().path(u"web"_s))); }},
    };
    for (const auto &step : steps) {
        step.change();
        runCoalescedRefresh();
        const std::optional<ReviewFocus> &focus = store.navigation().reviewFocus();
        // The focus is used through its pointer below, so every step has to leave one set.
        ASSERT_TRUE(focus.has_value()) << step.step;
        bool canAdd = false;
        // The recount from scratch: one Safe item that the focus admits and the selection lacks is
        // enough to make it true.
        for (const ArtefactItem &item : store.selection().safeDefaultItems())
            canAdd = canAdd || (focus->admits(item) && !store.selection().selectedItemIDs().contains(item.id));
        EXPECT_EQ(select->isEnabled(), canAdd) << step.step;
    }
}

// The drawer's blocks (the plan's size, the safety rows, the notes, the
// buttons, parted by hairlines) stand one block's spacing apart.
TEST(ReviewScreen, TheDrawersBlocksStandABlocksSpacingApart)
{
    ScreenHarness harness;
    const ArtefactItem web = harness.folderItem(u"web/node_modules"_s);
    harness.showScan(ScreenHarness::resultOf({web}));
    // Gives the drawer a plan with something in it, so that its rows and buttons are all laid out.
    harness.store().selection().toggleSelection(web);
    ShownReview shown(harness);
    QLayout *blocks = shown.view.drawer()->layout();
    ASSERT_TRUE(blocks);
    std::optional<QRect> previous;
    int gaps = 0;
    for (int i = 0; i < blocks->count(); ++i) {
        QLayoutItem *item = blocks->itemAt(i);
        // Hidden blocks and spacers take no part: a gap is measured between two blocks that show.
        if (item->isEmpty() || item->spacerItem())
            continue;
        if (previous) {
            // QRect::bottom() is the last line inside the block, hence the - 1: a block of 20
            // lines from 0 has its bottom at 19, and one starting at 36 stands 36 - 19 - 1 = 16
            // below it.
            EXPECT_EQ(item->geometry().top() - previous->bottom() - 1, AppLayout::blockSpacing) << "before block " << i;
            ++gaps;
        }
        previous = item->geometry();
    }
    // Four gaps need at least five blocks, so the loop cannot pass by having found nothing to
    // measure.
    EXPECT_GE(gaps, 4);
}

TEST(ReviewScreen, WhileCleaningTheButtonsAreDisabledAndTheDrawerSaysWorking)
{
    ScreenHarness harness;
    const ArtefactItem web = harness.folderItem(u"web/node_modules"_s);
    const ArtefactItem api = harness.folderItem(u"api/node_modules"_s);
    harness.showScan(ScreenHarness::resultOf({web, api}));
    harness.store().selection().toggleSelection(web);
    ShownReview shown(harness);
    CleanPlanDrawer *drawer = shown.view.drawer();
    // The text before the clean, so that the change to "Working…" is seen to come from the clean.
    EXPECT_EQ(drawer->primaryButton()->text(), u"Move 1 item to Trash"_s);

    const QFuture<void> clean = harness.store().cleanRun().performClean(CleanScope::allSelected(), {web.id});
    ASSERT_TRUE(harness.store().cleanRun().isCleaning());
    // Brings the cleaning state onto the screen without a turn of the loop, in which the clean
    // could go on and finish.
    shown.view.refreshNow();
    EXPECT_EQ(drawer->primaryButton()->text(), u"Working\u2026"_s);
    EXPECT_FALSE(drawer->primaryButton()->isEnabled());
    EXPECT_FALSE(drawer->exportButton()->isEnabled());
    EXPECT_FALSE(namedChild<QPushButton>(&shown.view, u"review-clear-selection"_s)->isEnabled());
    EXPECT_FALSE(namedChild<QPushButton>(&shown.view, u"review-select-safe"_s)->isEnabled());
    saveScreenshot(&shown.view, u"review-drawer-cleaning"_s);
    // Ctrl+Return asks for nothing while the clean runs.
    QSignalSpy pending(&harness.store().cleanRun(), &CleanRun::pendingCleanChanged);
    shown.view.activateWindow();
    // Sent to the view and not to a button, as the shortcut has to be refused even though the
    // disabled buttons are not involved.
    QTest::keyClick(&shown.view, Qt::Key_Return, Qt::ControlModifier);
    // The spy is read only after the clean has ended, so a request answered late would be caught
    // too. It also keeps the harness alive until the clean is done with it.
    EXPECT_TRUE(waitForFuture(clean));
    EXPECT_EQ(pending.size(), 0);
}

// The Review screen keeps its geometry at every window size: empty, with
// the rows of a large workspace and its selection in the drawer, focused on
// one repository, focused on nothing, and asking for a new scan. At the
// smallest window the drawer's title and size were drawn over each other,
// its button squashed to a line and the list left about 100 pixels.
TEST(ReviewScreen, LayoutHoldsInEveryStateAtEveryWindowSize)
{
    ScreenHarness harness;
    // One view goes through every state, so each layout also has to recover from the one before
    // it, from the empty page to the long list and back to a page without one.
    ShownReview shown(harness);
    const QString name = u"review"_s;
    expectLayoutHolds(&shown.view, name, u"empty"_s, runCoalescedRefresh);

    const ScanResult large = ScreenHarness::largeResult();
    harness.showScan(large);
    runCoalescedRefresh();
    expectLayoutHolds(&shown.view, name, u"rows"_s, runCoalescedRefresh);
    // One item first and all the Safe ones after it, as the drawer has to hold a short plan and a
    // long one.
    harness.store().selection().toggleSelection(large.artefacts.first());
    runCoalescedRefresh();
    expectLayoutHolds(&shown.view, name, u"drawer with one item"_s, runCoalescedRefresh);
    harness.store().selection().selectSafe();
    runCoalescedRefresh();
    expectLayoutHolds(&shown.view, name, u"drawer"_s, runCoalescedRefresh);

    // Refers to this test's own copy of the result. The item must have a project with a repository
    // path, since both are used unchecked below.
    const ArtefactItem &first = large.artefacts.first();
    harness.store().navigation().setReviewFocus(
        ReviewFocus::forRepository(u"customer-facing-platform-000"_s, *first.project->repositoryPath, std::nullopt));
    runCoalescedRefresh();
    ASSERT_TRUE(namedChild(&shown.view, u"review-focus"_s)->isVisible());
    expectLayoutHolds(&shown.view, name, u"focus"_s, runCoalescedRefresh);
    // No item lies in this repository, so the list gives way to the page that offers to show
    // everything again.
    harness.store().navigation().setReviewFocus(ReviewFocus::forRepository(u"gone"_s, u"/gone"_s, std::nullopt));
    runCoalescedRefresh();
    expectLayoutHolds(&shown.view, name, u"focus empty"_s, runCoalescedRefresh);

    // The focus is taken away before the result goes stale, so the last state is the page asking
    // for a scan and nothing left over from the filter.
    harness.store().navigation().setReviewFocus(std::nullopt);
    harness.store().ignoreRules().add(IgnoreRule(IgnoreRule::Kind::folder, u"/nowhere"_s));
    runCoalescedRefresh();
    ASSERT_EQ(shown.view.screenState(), review::ScreenState::scanNeeded);
    expectLayoutHolds(&shown.view, name, u"scan needed"_s, runCoalescedRefresh);
}
