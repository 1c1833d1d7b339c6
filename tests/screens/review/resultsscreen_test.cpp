/*
 * Drives the results screen as a user would, through shown widgets, clicks and key presses, over
 * an application state built by a harness. A test first puts a result, and errors where it needs
 * them, into the clean run, then makes a presenter over the same store, and builds the view on
 * that presenter. One test lets a clean started from the Review screen produce the result instead.
 * Widgets are looked up by object name, so renaming one in the view breaks the tests that ask for
 * it. What a key or click did is read back from the store or from the harness's record of exports
 * and revealed files.
 */
#include "screens/review/cleaningresultview.h"
#include "screens/review/reviewfixture.h"
#include "screens/review/reviewview.h"
#include "screens/support/keyboardfocus.h"
#include "screens/support/layoutcheck.h"
#include "screens/support/screenharness.h"
#include "support/futurewait.h"
#include "widgets/elidedlabel.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace tarnel;
using namespace tarnel::testing;
using namespace Qt::StringLiterals;

namespace {

// A widget that was never made and one that is hidden both read as false, so the view is free to
// do either. The visibility is asked relative to the root, so it does not depend on the root
// itself being on screen.
bool shown(QWidget *root, const QString &name)
{
    QWidget *widget = root->findChild<QWidget *>(name);
    return widget && widget->isVisibleTo(root);
}

// A missing button is recorded as a failure with its name, but the test is not stopped and the
// caller gets null.
QPushButton *button(QWidget *root, const QString &name)
{
    auto *found = root->findChild<QPushButton *>(name);
    EXPECT_NE(found, nullptr) << name.toStdString();
    return found;
}

// Shortcuts and keyboard focus work only in the active window. Qt is told directly which window
// that is, and the events this causes are processed before any key is sent.
void focusWindow(QWidget *widget)
{
    widget->show();
    widget->activateWindow();
    QApplication::setActiveWindow(widget);
    settleEvents();
}

} // namespace

// One row per outcome, each run through the same checks, so a block that appears for the wrong
// outcome fails as surely as one that is missing.
TEST(ResultsScreen, EachOutcomeShowsItsStatusLinesBlocksAndReveal)
{
    // Space freed by a command does not count as moved: movedBytes stays unset here, so the
    // simulators block shows, the moved line does not, and Reveal is disabled.
    CleanResult simulatorsOnly;
    simulatorsOnly.removedViaCommandCount = 2;
    simulatorsOnly.removedViaCommandBytes = 8'000'000'000;
    CleanResult failedOnly;
    failedOnly.failedCount = 2;
    CleanResult movedWithFailures;
    movedWithFailures.movedBytes = 3'500'000;
    movedWithFailures.artefactCount = 3;
    movedWithFailures.failedCount = 1;
    // The breakdown agrees with the totals above: 3'000'000 + 500'000 bytes make 3'500'000, and 2
    // + 1 artefacts make 3. The tags in the first name are part of the name.
    movedWithFailures.projectBreakdown = {{QUuid::createUuid(), u"<b>shop</b>"_s, 3'000'000, 2},
                                          {QUuid::createUuid(), u"Unknown project"_s, 500'000, 1}};
    CleanResult skippedOnly;
    skippedOnly.skippedCount = 1;

    struct Case {
        const char *name;
        CleanResult result;
        QStringList errors;
        bool warning;
        bool moved;
        bool simulators;
        bool byProject;
        // The number of notes expected, not of labels; the check below doubles it.
        int notes;
        bool reveal;
    };
    // A warning does not depend on there being error lines: the skipped-only row has none and
    // still expects the warning status.
    const Case cases[] = {
        {"results-simulators-only", simulatorsOnly, {}, false, false, true, false, 1, false},
        {"results-nothing-moved",
         failedOnly,
         {u"node_modules \u2014 Permission denied"_s, u"dist \u2014 Busy"_s},
         true,
         false,
         false,
         false,
         0,
         false},
        {"results-failures",
         movedWithFailures,
         {u"<i>cache</i> \u2014 Permission denied"_s},
         true,
         true,
         false,
         true,
         1,
         true},
        {"results-skipped-only", skippedOnly, {}, true, false, false, false, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets a harness of its own, so no result or error is left over from the row
        // before.
        ScreenHarness harness;
        harness.store().cleanRun().setCleanResult(c.result);
        harness.store().cleanRun().setCleanErrors(c.errors);
        // The view is built on a reference to the presenter, so the presenter is declared first
        // and is destroyed after the view.
        const auto presenter = cleaningResultPresenterOver(harness.store());
        CleaningResultView view(*presenter);
        view.resize(900, 720);
        view.show();
        settleEvents();
        EXPECT_EQ(shown(&view, u"results-status-warning"_s), c.warning);
        EXPECT_EQ(shown(&view, u"results-status-done"_s), !c.warning);
        // The title is compared with the result's own summary, so this checks that the view passes
        // the text on and not how it is worded.
        EXPECT_EQ(view.findChild<QLabel *>(u"results-title"_s)->text(), c.result.summary());
        EXPECT_EQ(shown(&view, u"results-moved"_s), c.moved);
        EXPECT_EQ(shown(&view, u"results-simulators"_s), c.simulators);
        EXPECT_EQ(shown(&view, u"results-by-project"_s), c.byProject);
        EXPECT_EQ(shown(&view, u"results-errors"_s), !c.errors.isEmpty());
        QStringList lines;
        // An error can hold a path with markup in it. As plain text, "<i>cache</i>" keeps its tags
        // on screen; as rich text it would turn into an italic word.
        for (QLabel *line : view.findChildren<QLabel *>(u"results-error-line"_s)) {
            EXPECT_EQ(line->textFormat(), Qt::PlainText);
            lines.append(line->text());
        }
        // Comparing whole lists checks the order of the lines and that there are no extra ones, as
        // well as their text.
        EXPECT_EQ(lines, c.errors);
        // Each note is made of two labels, so one note gives 2 and none gives 0. The notes widget
        // is looked up without a null check, so it has to exist even when it is hidden.
        EXPECT_EQ(view.findChild<QWidget *>(u"results-notes"_s)->findChildren<QLabel *>().size(), 2 * c.notes);
        // Without a note there is no empty panel where one would be.
        EXPECT_EQ(shown(&view, u"results-notes"_s), c.notes > 0);
        // Reveal is enabled only in the row where something was moved to the Trash.
        EXPECT_EQ(button(&view, u"results-reveal"_s)->isEnabled(), c.reveal);
        saveScreenshot(&view, QString::fromUtf8(c.name));
        expectLayoutHolds(&view, u"results"_s, QString::fromUtf8(c.name));
    }
}

// The label must give way to the screen: 190 characters are far wider than the 900 pixel view, and
// a label that insisted on its full width would push the layout past the right edge.
TEST(ResultsScreen, ALongProjectNameIsShortenedWithAnEllipsisInsideTheScreen)
{
    const QString name = QString(190, u'n');
    CleanResult result;
    result.movedBytes = 3'000'000;
    result.artefactCount = 1;
    result.projectBreakdown = {{QUuid::createUuid(), name, 3'000'000, 1}};
    ScreenHarness harness;
    harness.store().cleanRun().setCleanResult(result);
    const auto presenter = cleaningResultPresenterOver(harness.store());
    CleaningResultView view(*presenter);
    view.resize(900, 720);
    view.show();
    settleEvents();

    auto *label = view.findChild<ElidedLabel *>(u"results-project-name"_s);
    ASSERT_NE(label, nullptr);
    // The label keeps the full name as its text and shortens only what it draws, so the two are
    // checked apart.
    EXPECT_EQ(label->text(), name);
    EXPECT_TRUE(label->displayedText().contains(u'\u2026')) << label->displayedText().toStdString();
    // The label sits inside nested widgets, so its corner is first mapped into the view's
    // coordinates. QRect::right() is the last pixel inside, 899 for a width of 900, and both sides
    // of the comparison use it.
    const QRect onScreen(label->mapTo(&view, QPoint(0, 0)), label->size());
    EXPECT_LE(onScreen.right(), view.rect().right());
    saveScreenshot(&view, u"results-long-project-name"_s);
}

TEST(ResultsScreen, DoneClearsTheResultThenTheErrorsAndReturnIsDone)
{
    ScreenHarness harness;
    CleanResult result;
    result.failedCount = 1;
    harness.store().cleanRun().setCleanResult(result);
    harness.store().cleanRun().setCleanErrors({u"dist \u2014 Busy"_s});
    const auto presenter = cleaningResultPresenterOver(harness.store());
    CleaningResultView view(*presenter);
    view.resize(800, 600);
    focusWindow(&view);

    // The connections are made after the result and errors were set, so the list holds only what
    // the key press changes.
    QStringList order;
    QObject::connect(&harness.store().cleanRun(), &CleanRun::cleanResultChanged, &view,
                     [&] { order.append(u"result"_s); });
    QObject::connect(&harness.store().cleanRun(), &CleanRun::cleanErrorsChanged, &view,
                     [&] { order.append(u"errors"_s); });
    QTest::keyClick(&view, Qt::Key_Return);
    // No events are processed between the key press and this check, so both changes must have been
    // made while the key was being handled.
    EXPECT_EQ(order, (QStringList{u"result"_s, u"errors"_s}));
    EXPECT_FALSE(harness.store().cleanRun().cleanResult().has_value());
    EXPECT_TRUE(harness.store().cleanRun().cleanErrors().isEmpty());
}

// The report scrolls when it is long, but the page itself is no stop: Tab
// goes through the screen's buttons as they are read.
TEST(ResultsScreen, TabRunsThroughTheActionsAndNotThroughThePage)
{
    ScreenHarness harness;
    CleanResult result;
    result.movedBytes = 3'000;
    result.artefactCount = 1;
    result.projectBreakdown = {{QUuid::createUuid(), u"shop"_s, 3'000, 1}};
    harness.store().cleanRun().setCleanResult(result);
    const auto presenter = cleaningResultPresenterOver(harness.store());
    CleaningResultView view(*presenter);
    view.resize(800, 600);
    focusWindow(&view);

    // Tab passes over disabled buttons, so the expected order is built from those enabled at this
    // moment rather than written out in full.
    QStringList enabled;
    for (const QString &name : {u"results-reveal"_s, u"results-save"_s, u"results-done"_s}) {
        if (button(&view, name)->isEnabled())
            enabled.append(name);
    }
    // Done has to be usable in any case, and this also guarantees that the list is not empty when
    // its first name is taken below.
    ASSERT_TRUE(enabled.contains(u"results-done"_s));
    const QList<QWidget *> reached = tabOrder(&view);
    const QStringList names = objectNames(reached);
    SCOPED_TRACE(names.join(u' ').toStdString());
    // The comparison begins at the first expected button because focus can start anywhere in the
    // Tab chain. Any other stop, such as the scrolling page, would be an extra name and fail it.
    EXPECT_EQ(startingAt(names, enabled.first()), enabled);
    expectReadingOrder(reached, &view);
}

// After a clean the focus stayed on the sidebar, three Tabs from Done: Done
// takes it as the screen appears, and Return is still Done (a focused
// Reveal in Trash would take Return for itself).
TEST(ResultsScreen, DoneHasTheFocusAsTheScreenAppearsAndReturnStaysDone)
{
    ScreenHarness harness;
    CleanResult result;
    result.artefactCount = 1;
    result.movedBytes = 3'000;
    result.projectBreakdown = {{QUuid::createUuid(), u"shop"_s, 3'000, 1}};
    harness.store().cleanRun().setCleanResult(result);
    // A window whose sidebar had the focus, reached by Tab, when the clean
    // ended.
    QWidget window;
    window.resize(1000, 640);
    auto *sidebar = new QPushButton(u"Review"_s, &window);
    focusWindow(&window);
    QTest::keyClick(&window, Qt::Key_Tab);
    // The later check means something only if the focus was elsewhere before the view appeared, so
    // the test stops here if the sidebar did not get it.
    ASSERT_EQ(QApplication::focusWidget(), sidebar);
    const auto presenter = cleaningResultPresenterOver(harness.store());
    // The view is added to a window that is already visible, and Qt keeps such a child hidden
    // until show() is called on it. That call is the moment the screen appears.
    auto *view = new CleaningResultView(*presenter, &window);
    view->setGeometry(200, 0, 800, 640);
    view->show();
    settleEvents();

    ASSERT_TRUE(button(view, u"results-reveal"_s)->isEnabled()) << "Done is not merely the first usable action";
    ASSERT_TRUE(QApplication::focusWidget());
    EXPECT_EQ(QApplication::focusWidget()->objectName(), u"results-done"_s);
    saveScreenshot(&window, u"results-focus-on-appearing"_s);
    expectPlainFocusRings({button(view, u"results-done"_s)});
    // The key goes to the focused widget and not to the view, as a real key press would, so a
    // focused button gets the first chance to take it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_FALSE(harness.store().cleanRun().cleanResult().has_value());
    EXPECT_TRUE(harness.workspace().selected.isEmpty()) << "Return revealed the Trash";
}

// The result is put into the store directly, with no clean behind it, so there is no record to
// save. The button and the shortcut must agree about that.
TEST(ResultsScreen, SaveReportIsDisabledAndCtrlSInertWithoutARecord)
{
    ScreenHarness harness;
    CleanResult result;
    result.artefactCount = 1;
    harness.store().cleanRun().setCleanResult(result);
    const auto presenter = cleaningResultPresenterOver(harness.store());
    CleaningResultView view(*presenter);
    view.resize(800, 600);
    focusWindow(&view);
    EXPECT_FALSE(button(&view, u"results-save"_s)->isEnabled());
    QTest::keyClick(&view, Qt::Key_S, Qt::ControlModifier);
    settleEvents();
    EXPECT_TRUE(harness.exporter().calls.isEmpty());
    // Hidden, the screen's shortcuts do nothing either.
    view.hide();
    QTest::keyClick(&view, Qt::Key_Return);
    // The key was delivered to the hidden view itself, so the result still being there shows that
    // Done did not run.
    EXPECT_TRUE(harness.store().cleanRun().cleanResult().has_value());
}

// Follows one clean from selection to dismissal, with Review and the results screen sharing
// nothing but the store.
TEST(ResultsScreen, EndToEndSelectSafeMoveAndTheReportListsWhatMoved)
{
    ScreenHarness harness;
    const ArtefactItem web = harness.folderItem(u"web/node_modules"_s, SafetyLevel::safe, 3000);
    const ArtefactItem api = harness.folderItem(u"api/dist"_s, SafetyLevel::safe, 2000);
    // The protected item is there to be left out: it must appear neither in the selection nor in
    // the Trash.
    const ArtefactItem keys = harness.folderItem(u"api/keys"_s, SafetyLevel::protected_, 100);
    harness.showScan(ScreenHarness::resultOf({web, api, keys}));
    harness.store().navigation().setSelectedSection(AppSection::review);
    const std::unique_ptr<ReviewPresenter> presenter = reviewPresenterOver(harness.store());
    ReviewView review(*presenter);
    review.resize(1100, 800);
    focusWindow(&review);

    QTest::mouseClick(button(&review, u"review-select-safe"_s), Qt::LeftButton);
    settleEvents();
    EXPECT_EQ(harness.store().selection().selectedItemIDs(), (QSet<QUuid>{web.id, api.id}));
    QTest::keyClick(&review, Qt::Key_E, Qt::ControlModifier);
    ASSERT_EQ(harness.exporter().calls.size(), 1);
    EXPECT_EQ(harness.exporter().calls.first().second, u"tarnel-clean-plan.json"_s);
    // Emptied so that the count of 1 expected after Ctrl+S is the report alone and not the plan
    // exported above.
    harness.exporter().calls.clear();
    QTest::keyClick(&review, Qt::Key_Return, Qt::ControlModifier);
    // The clean runs asynchronously. The future is waited for first, then pending events are
    // processed, and only after that are the files and the result read.
    ASSERT_TRUE(waitForFuture(harness.store().cleanRun().lastStartedClean()));
    settleEvents();
    QStringList trashed = harness.trashFiles();
    // Sorted because the order in which the files are listed is not what is being tested.
    trashed.sort();
    EXPECT_EQ(trashed, (QStringList{u"dist"_s, u"node_modules"_s}));
    ASSERT_TRUE(harness.store().cleanRun().cleanResult().has_value());

    const auto resultsPresenter = cleaningResultPresenterOver(harness.store());
    CleaningResultView results(*resultsPresenter);
    results.resize(1100, 800);
    focusWindow(&results);
    EXPECT_EQ(results.findChild<QLabel *>(u"results-moved"_s)->text(),
              u"2 artefacts across 2 projects moved to Trash."_s);
    EXPECT_EQ(results.findChildren<QWidget *>(u"results-project"_s).size(), 2);
    saveScreenshot(&results, u"results-after-move"_s);

    EXPECT_TRUE(button(&results, u"results-save"_s)->isEnabled());
    QTest::keyClick(&results, Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(harness.exporter().calls.size(), 1);
    EXPECT_EQ(harness.exporter().calls.first().second, u"tarnel-clean-report.json"_s);
    QTest::mouseClick(button(&results, u"results-reveal"_s), Qt::LeftButton);
    // One entry is selected although two items were moved.
    EXPECT_EQ(harness.workspace().selected.size(), 1);
    QTest::mouseClick(button(&results, u"results-done"_s), Qt::LeftButton);
    EXPECT_FALSE(harness.store().cleanRun().cleanResult().has_value());
    // Done dismisses the result but leaves the section as it was set at the start.
    EXPECT_EQ(harness.store().navigation().selectedSection(), AppSection::review);
}

// Two of three items failed: the status is the warning, as History marks the
// record; each failure names the project Review showed and its path,
// shortened in the middle; "By project" files the moved subproject item
// under its repository, as Review did.
TEST(ResultsScreen, ACleanWithFailuresReadsAsOneAndNamesEachFailuresProjectAndPath)
{
    // The project is named after the last part of its path, so "/home/you/shop" gives "shop". The
    // repository is set separately, which lets an item belong to a package inside a larger
    // repository.
    const auto item = [](const QString &path, const QString &projectPath, const QString &repository) {
        ArtefactItem artefact;
        artefact.id = QUuid::createUuid();
        artefact.path = path;
        artefact.displayName = u"node_modules"_s;
        artefact.sizeBytes = 2'000'000;
        ProjectContext project;
        project.projectName = projectPath.section(u'/', -1);
        project.projectPath = projectPath;
        project.repositoryPath = repository;
        artefact.project = project;
        return artefact;
    };
    // The 80 letters make the paths too long for the view, so that shortening has to happen.
    const QString longRoot = u"/home/you/Developer/clients/"_s + QString(80, u'a') + u"/mono"_s;
    const QString changed = u"The item changed since the scan \u2014 run a fresh scan."_s;
    const CleanItemResults results = {
        cleanItemResult(item(longRoot + u"/packages/ui/node_modules"_s, longRoot + u"/packages/ui"_s, longRoot),
                        CleanItemOutcome::movedToTrash(u"/trash/node_modules"_s)),
        cleanItemResult(item(longRoot + u"/packages/web/node_modules"_s, longRoot + u"/packages/web"_s, longRoot),
                        CleanItemOutcome::failed(changed)),
        cleanItemResult(item(u"/home/you/shop/node_modules"_s, u"/home/you/shop"_s, u"/home/you/shop"_s),
                        CleanItemOutcome::failed(changed)),
    };
    ScreenHarness harness;
    // The result and the error texts come from the same item results, so both describe the same
    // two failures. That is what makes it possible for an item to be listed twice, which is ruled
    // out further down.
    harness.store().cleanRun().setCleanResult(makeCleanResult(results));
    harness.store().cleanRun().setCleanErrors(failureReasons(results));
    const auto presenter = cleaningResultPresenterOver(harness.store());
    CleaningResultView view(*presenter);
    view.resize(900, 720);
    view.show();
    settleEvents();

    EXPECT_TRUE(shown(&view, u"results-status-warning"_s));
    EXPECT_FALSE(shown(&view, u"results-status-done"_s));
    const QList<ElidedLabel *> projects = view.findChildren<ElidedLabel *>(u"results-project-name"_s);
    // Only the moved item counts for the breakdown. Its project is "ui", but its repository path
    // ends in "mono", and that is the name shown.
    ASSERT_EQ(projects.size(), 1);
    EXPECT_EQ(projects.first()->text(), u"mono"_s);

    QStringList headlines;
    for (QLabel *line : view.findChildren<QLabel *>(u"results-failure-headline"_s))
        headlines.append(line->text());
    // The second item's own project is called "web", yet its headline says "mono", the folder of
    // its repository. For the shop item project and repository are the same folder.
    EXPECT_EQ(headlines, QStringList({u"mono \u2014 "_s + changed, u"shop \u2014 "_s + changed}));
    const QList<ElidedLabel *> paths = view.findChildren<ElidedLabel *>(u"results-failure-path"_s);
    ASSERT_EQ(paths.size(), 2);
    EXPECT_EQ(paths.at(0)->text(), longRoot + u"/packages/web/node_modules"_s);
    EXPECT_TRUE(paths.at(0)->displayedText().contains(u'\u2026'));
    // The end of the path is what tells the packages apart, so the cut must fall before
    // "web/node_modules".
    EXPECT_TRUE(paths.at(0)->displayedText().endsWith(u"web/node_modules"_s))
        << paths.at(0)->displayedText().toStdString();
    EXPECT_TRUE(view.findChildren<QLabel *>(u"results-error-line"_s).isEmpty()) << "no item is listed twice";
    saveScreenshot(&view, u"results-failures-named"_s);
    expectLayoutHolds(&view, u"results"_s, u"failures named"_s);
}
