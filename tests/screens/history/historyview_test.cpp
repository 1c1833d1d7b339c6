/*
 * Drives the real History screen over a test store, with records written to disk and read back. A
 * record goes from save() through the store's history to the list and the detail, while the check
 * of what is still in the Trash runs on a worker. The view follows both on later turns of the
 * event loop, so the tests go through shown(), loaded() and, for the detail, trashChecked() before
 * they look at widgets. Clicks and keys are sent as a user would send them, and the results are
 * read from the widgets, the store and the harness.
 */
#include "screens/history/historydetailview.h"
#include "screens/history/historyfootprintcomparison.h"
#include "screens/history/historylist.h"
#include "screens/history/historylistcolumn.h"
#include "screens/history/historyview.h"

#include "screens/support/keyboardfocus.h"
#include "screens/support/layoutcheck.h"
#include "screens/support/screenharness.h"
#include "support/futurewait.h"

#include "app/appstore.h"
#include "base/uuidtext.h"
#include "platform/platformwords.h"
#include "widgets/apptheme.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace tarnel;
using namespace tarnel::testing;
using namespace Qt::StringLiterals;

namespace {

// The display name is what follows the last slash: "/work/web-app/node_modules" gives
// "node_modules". Without a slash lastIndexOf answers -1, the cut starts at 0 and the whole text
// is kept, which suits a device name such as "iPhone 15 (unavailable)".
CleanOperationRecord::Item recordItem(const QString &path, const char *outcome, std::optional<qint64> size,
                                      std::optional<QString> trashPath = std::nullopt,
                                      std::optional<QString> detail = std::nullopt)
{
    CleanOperationRecord::Item item;
    item.path = path;
    item.displayName = path.mid(path.lastIndexOf(u'/') + 1);
    item.projectName = u"web-app"_s;
    item.artefactType = u"nodeModules"_s;
    item.outcome = QString::fromLatin1(outcome);
    item.sizeBytes = size;
    item.trashPath = trashPath;
    item.detail = detail;
    return item;
}

// Counts and bytes are summed from the items, so a record made here agrees with itself. An item
// without a size still raises its count but adds 0 bytes, and skipped or failed items add to their
// counts only.
CleanOperationRecord recordAt(const QDateTime &timestamp, QList<CleanOperationRecord::Item> items)
{
    CleanOperationRecord record;
    record.id = QUuid::createUuid();
    record.timestamp = timestamp.toUTC();
    record.items = std::move(items);
    // The loop reads record.items because the parameter has just been moved from. An outcome that
    // matches none of the four texts exactly is kept as an item but counted nowhere.
    for (const CleanOperationRecord::Item &item : record.items) {
        const qint64 size = item.sizeBytes.value_or(0);
        if (item.outcome == "movedToTrash"_L1) {
            ++record.movedCount;
            record.movedBytes += size;
        } else if (item.outcome == "removedViaCommand"_L1) {
            ++record.removedCount;
            record.removedBytes += size;
        } else if (item.outcome == "skippedProtected"_L1) {
            ++record.skippedCount;
        } else if (item.outcome == "failed"_L1) {
            ++record.failedCount;
        }
    }
    return record;
}

// Records are dated from the real clock, because the screen sorts them into days as of the moment
// the test runs. A record from a week ago lands under "Earlier".
QDateTime now()
{
    return QDateTime::currentDateTime();
}

// Returns the first widget of that name that is not hidden within root, and nullptr if there is
// none, so a null answer reads as "not shown". Hidden widgets of the same name are passed over,
// which plain findChild would not do. The root itself need not be on the screen.
template <typename T>
T *find(QWidget *root, const QString &name)
{
    const QList<T *> all = root->findChildren<T *>(name);
    for (T *widget : all) {
        if (widget->isVisibleTo(root))
            return widget;
    }
    return nullptr;
}

// GoogleTest makes a new fixture for each test, so each starts with its own harness and shares no
// records with the others.
class HistoryScreen : public ::testing::Test {
protected:
    // The window's palette, as the application sets it.
    void SetUp() override { QApplication::setPalette(darkPalette()); }

    // Waits until the record is stored, so a view made afterwards can load it. The fatal checks
    // leave only this helper: a test that calls it goes on, with the failure recorded.
    void save(const CleanOperationRecord &record)
    {
        const auto saved = harness.store().cleanRecordStore().saveRecord(record);
        ASSERT_TRUE(waitForFuture(saved));
        ASSERT_TRUE(saved.result().hasValue()) << saved.result().error().toStdString();
    }

    // A record of a clean that moved two folders, one still in the Trash
    // folder of the tree, one missing, and removed a device.
    CleanOperationRecord movedRecord(const QDateTime &timestamp)
    {
        // A file is made under the first Trash path only, and nothing is created at the second.
        // The record thus counts two moved folders and 1'500'000 bytes, while a look at the disk
        // finds one of the two.
        harness.tree().file(u"trash/node_modules 3/a"_s, 10);
        return recordAt(timestamp, {recordItem(u"/work/web-app/node_modules"_s, "movedToTrash", 1'200'000,
                                               harness.tree().path(u"trash/node_modules 3"_s)),
                                    recordItem(u"/work/api/.build"_s, "movedToTrash", 300'000,
                                               harness.tree().path(u"trash/.build"_s))});
    }

    // The view has no parent, so the returned pointer is its only owner. With loadsOnAppear false
    // the screen is shown without asking for records, and loaded() must not be expected to succeed
    // on its account.
    std::unique_ptr<HistoryView> shown(int width = 1100, bool loadsOnAppear = true)
    {
        std::unique_ptr<HistoryView> view(makeHistoryView(harness.store().parts(), loadsOnAppear, nullptr));
        view->resize(width, 760);
        view->show();
        return view;
    }

    // Both conditions are needed: once a first page is in, only the end of isLoading tells that a
    // later page has arrived. The wait has a time limit and then answers false, so callers put it
    // inside ASSERT_TRUE.
    bool loaded()
    {
        const bool done = QTest::qWaitFor(
            [this] { return harness.store().history().hasLoaded() && !harness.store().history().isLoading(); });
        // The screen follows the history on the next turn.
        settleEvents();
        return done;
    }

    // Compares the answers with the checks asked, so it holds only when no check is still under
    // way. Loading the records may be what creates the detail, hence the test for null first.
    bool trashChecked(HistoryView &view)
    {
        // The check runs on a worker; its answer is applied on the next turns.
        const bool answered = QTest::qWaitFor(
            [&view] { return view.detailView() != nullptr && view.trashAnswers() == view.trashChecks(); });
        // Delivers what the answer has posted, so that the detail is up to date before the caller
        // looks up its widgets.
        QCoreApplication::sendPostedEvents();
        return answered;
    }

    // The page on top of the stack tells the screen's state, and the tests know it by object name:
    // loading, empty or list.
    QWidget *content(HistoryView &view) { return view.findChild<QStackedWidget *>()->currentWidget(); }

    // Holds the store the views work on. The views are local to the test bodies and so are
    // destroyed before it.
    ScreenHarness harness;
};

} // namespace

TEST_F(HistoryScreen, FirstShowingLoadsAndListsTheRecordsByDayWithTheNewestChosen)
{
    const CleanOperationRecord lastWeek = movedRecord(now().addDays(-7));
    // A failed item and nothing moved: the detail has to offer "Scan Again" and no reveal button,
    // as checked further down.
    const CleanOperationRecord today = recordAt(
        now().addSecs(-60), {recordItem(u"/work/a/build"_s, "failed", 5'000, std::nullopt, u"Permission denied"_s)});
    save(lastWeek);
    save(today);
    // Made by hand and not with shown(), because the observer below has to be connected before
    // show() starts the load.
    std::unique_ptr<HistoryView> view(makeHistoryView(harness.store().parts(), true, nullptr));
    view->resize(1100, 760);
    // What the first load shows while it runs.
    QString whileLoading;
    // Only the first start of a load is noted; the page name is read at that moment because it is
    // gone once the records arrive. With the view as context, the connection ends when the view is
    // destroyed.
    QObject::connect(&harness.store().history(), &CleanHistory::isLoadingChanged, view.get(), [&](bool loading) {
        if (loading && whileLoading.isEmpty()) {
            whileLoading = content(*view)->objectName();
            saveScreenshot(view.get(), u"history-loading"_s);
        }
    });
    view->show();
    ASSERT_TRUE(loaded());
    EXPECT_EQ(whileLoading, u"history-loading"_s);

    EXPECT_EQ(content(*view)->objectName(), u"history-list"_s);
    EXPECT_TRUE(find<QAbstractButton>(view.get(), u"history-clear-all"_s));
    HistoryListModel *model = view->listColumn()->model();
    // Day headings are rows of the model too, with an empty object name: two days with one record
    // each make four rows. The ids are random, so they are replaced by fixed words before the
    // comparison.
    QStringList rows;
    for (int row = 0; row < model->rowCount(); ++row)
        rows.append(model->index(row)
                        .data(HistoryListModel::ObjectNameRole)
                        .toString()
                        .replace(uuidText(today.id), u"today"_s)
                        .replace(uuidText(lastWeek.id), u"lastWeek"_s));
    EXPECT_EQ(rows, QStringList({u""_s, u"history-record-today"_s, u""_s, u"history-record-lastWeek"_s}));
    EXPECT_EQ(model->index(0).data(Qt::DisplayRole).toString(), u"Today"_s);
    EXPECT_EQ(model->index(2).data(Qt::DisplayRole).toString(), u"Earlier"_s);

    // Wide: the newest record is chosen and shown beside the list.
    EXPECT_EQ(view->arrangement(), HistoryArrangement::wide);
    EXPECT_EQ(harness.store().history().selectedID(), today.id);
    ASSERT_TRUE(trashChecked(*view));
    EXPECT_FALSE(find<QAbstractButton>(view.get(), u"history-back"_s));
    EXPECT_TRUE(find<QPushButton>(view.get(), u"history-scan-again"_s));
    EXPECT_FALSE(find<QPushButton>(view.get(), u"history-reveal"_s));
    EXPECT_TRUE(find<QWidget>(view.get(), u"history-metric-moved"_s));
    EXPECT_EQ(find<QWidget>(view.get(), u"history-metric-removed"_s) != nullptr,
              platform::platformWords().commandRemovedFigure.has_value())
        << "no figure of what a command removed where no command removes anything";
    saveScreenshot(view.get(), u"history-wide"_s);
    expectLayoutHolds(view.get(), u"history"_s, u"list and detail"_s);

    // Choosing the other record in the wide arrangement only selects it.
    const QModelIndex other = model->indexOfRecord(lastWeek.id);
    // An item view receives its mouse events on the viewport, and visualRect is given in the
    // viewport's coordinates.
    QTest::mouseClick(view->listColumn()->listView()->viewport(), Qt::LeftButton, {},
                      view->listColumn()->listView()->visualRect(other).center());
    EXPECT_EQ(harness.store().history().selectedID(), lastWeek.id);
    EXPECT_FALSE(view->showsCompactDetail());

    // Shown again, the screen loads nothing more; neither does one that
    // must not load on appearance.
    const auto entriesBefore = harness.store().history().entries();
    view->hide();
    view->show();
    auto quiet = shown(1100, false);
    QCoreApplication::processEvents();
    EXPECT_FALSE(harness.store().history().isLoading());
    EXPECT_EQ(harness.store().history().entries(), entriesBefore);
}

TEST_F(HistoryScreen, ANewStoreWithoutRecordsShowsTheEmptyStateAndNeverLoadsWhenToldNotTo)
{
    auto quiet = shown(1100, false);
    QCoreApplication::processEvents();
    EXPECT_FALSE(harness.store().history().hasLoaded());
    // The first view goes before the second is made, so the load that follows can only come from
    // the view that was told to load.
    quiet.reset();

    auto view = shown();
    ASSERT_TRUE(loaded());
    EXPECT_EQ(content(*view)->objectName(), u"history-empty"_s);
    EXPECT_FALSE(find<QAbstractButton>(view.get(), u"history-clear-all"_s));
    // The clock that says no clean has been recorded yet stands above the title.
    const QLabel *symbol = find<QLabel>(view.get(), u"history-empty-symbol"_s);
    ASSERT_TRUE(symbol);
    EXPECT_TRUE(symbol->isVisible());
    EXPECT_FALSE(symbol->pixmap().isNull());
    QWidget *placeholder = find<QWidget>(view.get(), u"history-placeholder"_s);
    ASSERT_TRUE(placeholder);
    // Its symbol and title stand together in the middle of the column.
    int top = placeholder->height();
    int bottom = 0;
    for (const QLabel *label : placeholder->findChildren<QLabel *>()) {
        top = std::min(top, label->geometry().top());
        bottom = std::max(bottom, label->geometry().bottom());
    }
    ASSERT_LT(top, bottom);
    // bottom() is the last pixel inside a rectangle, so the free space below is height - 1 -
    // bottom. In a placeholder 100 high, labels from 30 to 69 leave 30 on both sides. Two pixels
    // of difference are allowed for rounding.
    EXPECT_NEAR(top, placeholder->height() - 1 - bottom, 2);
    saveScreenshot(view.get(), u"history-empty"_s);
    expectLayoutHolds(view.get(), u"history"_s, u"empty"_s);
    QTest::mouseClick(find<QPushButton>(view.get(), u"history-review-clean-plan"_s), Qt::LeftButton);
    EXPECT_EQ(harness.store().navigation().selectedSection(), AppSection::review);
}

TEST_F(HistoryScreen, UnreadableRecordFilesAreCountedAboveTheList)
{
    save(movedRecord(now()));
    const auto folder = harness.store().cleanRecordStore().recordsDirectory();
    ASSERT_TRUE(waitForFuture(folder));
    // One and three broken files cover the singular and the plural of the notice. The readable
    // record saved above is not part of the number.
    for (const int count : {1, 3}) {
        SCOPED_TRACE(count);
        // A lone opening brace is not complete JSON, so each of these files fails to parse.
        for (int i = 0; i < count; ++i)
            TreeBuilder(*folder.result()).file(u"clean-20990101-000000-broken%1.json"_s.arg(i), QByteArray("{"));
        // The files were written behind the store's back, so the records are read again before the
        // view is made.
        ASSERT_TRUE(waitForFuture(harness.store().history().loadPage(true)));
        auto view = shown();
        ASSERT_TRUE(loaded());
        QLabel *notice = find<QLabel>(view.get(), u"history-load-issues"_s);
        ASSERT_TRUE(notice);
        EXPECT_EQ(notice->text(), count == 1
                                      ? u"1 record couldn\u2019t be loaded. Other history remains available."_s
                                      : u"3 records couldn\u2019t be loaded. Other history remains available."_s);
        if (count == 3) {
            // A record file outside the history folder is never deleted: the
            // error shows above the notice and is dismissed from there.
            CleanHistoryEntry outside = harness.store().history().entries().first();
            outside.sourcePath = harness.tree().path(u"elsewhere.json"_s);
            // The future completes although nothing was deleted; the failure is reported through
            // errorMessage, which the next line asks for.
            ASSERT_TRUE(waitForFuture(harness.store().history().deleteEntry(outside)));
            ASSERT_TRUE(harness.store().history().errorMessage().has_value());
            settleEvents();
            EXPECT_TRUE(
                harness.store().history().errorMessage()->startsWith(u"The history record could not be deleted: "_s));
            QWidget *slot = find<QWidget>(view.get(), u"history-error"_s);
            ASSERT_TRUE(slot && slot->layout() && slot->layout()->count() > 0);
            // The banner starts at the slot's top, inset by the column's
            // margin at the sides.
            const QRect banner = slot->layout()->itemAt(0)->geometry();
            EXPECT_EQ(banner.top(), 0);
            EXPECT_EQ(banner.left(), AppLayout::columnMargin);
            ASSERT_TRUE(trashChecked(*view));
            saveScreenshot(view.get(), u"history-error-issues"_s);
            expectLayoutHolds(view.get(), u"history"_s, u"error and unreadable records"_s);
            // The button is looked up inside the error's own slot, so a dismiss button elsewhere
            // could not be clicked by mistake.
            QTest::mouseClick(
                view->findChild<QWidget *>(u"history-error"_s)->findChild<QAbstractButton *>(u"dismissButton"_s),
                Qt::LeftButton);
            EXPECT_FALSE(harness.store().history().errorMessage().has_value());
            EXPECT_FALSE(find<QWidget>(view.get(), u"history-error"_s));
        }
        // Takes the broken files away again, so the count of each round comes from its own files
        // alone.
        for (int i = 0; i < count; ++i)
            QFile::remove(*folder.result() + u"/clean-20990101-000000-broken%1.json"_s.arg(i));
    }
}

TEST_F(HistoryScreen, NarrowWidthShowsOneColumnAndEscapeOrBackReturnsKeepingTheChoice)
{
    const CleanOperationRecord record = movedRecord(now());
    save(record);
    // One pixel below the limit of 900, the widest window that still has a single column.
    auto view = shown(899);
    ASSERT_TRUE(loaded());
    EXPECT_EQ(view->arrangement(), HistoryArrangement::narrowList);
    EXPECT_FALSE(view->findChild<QWidget *>(u"history-detail-column"_s)->isVisible());
    saveScreenshot(view.get(), u"history-narrow-list"_s);

    QListView *list = view->listColumn()->listView();
    // In the second round the record is already the selected one when it is clicked, since the
    // first return kept the choice. A click must open the detail even though the selection does
    // not change.
    for (const bool byEscape : {true, false}) {
        SCOPED_TRACE(byEscape ? "Escape" : "back");
        // Lets the list finish its layout after the return, so that visualRect gives the place
        // where the row is now.
        QApplication::processEvents();
        const QRect row = list->visualRect(view->listColumn()->model()->indexOfRecord(record.id));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
        EXPECT_EQ(view->arrangement(), HistoryArrangement::narrowDetail);
        ASSERT_TRUE(trashChecked(*view));
        QAbstractButton *back = find<QAbstractButton>(view.get(), u"history-back"_s);
        ASSERT_TRUE(back);
        if (byEscape) {
            saveScreenshot(view.get(), u"history-narrow-detail"_s);
            expectLayoutHoldsAsShown(view.get(), u"history"_s, u"narrow detail"_s);
            // Escape goes to the screen itself and not to the back button, so the screen has to
            // handle the key.
            QTest::keyClick(view.get(), Qt::Key_Escape);
        } else {
            QTest::mouseClick(back, Qt::LeftButton);
        }
        EXPECT_EQ(view->arrangement(), HistoryArrangement::narrowList);
        EXPECT_EQ(harness.store().history().selectedID(), record.id);
    }

    // 900 is wide again; the detail has no back control there.
    view->resize(900, 760);
    EXPECT_EQ(view->arrangement(), HistoryArrangement::wide);
    ASSERT_TRUE(trashChecked(*view));
    EXPECT_FALSE(find<QAbstractButton>(view.get(), u"history-back"_s));
}

// The detail was a Tab stop of its own between the list and the record's
// actions, one that showed no focus: Tab now goes from the list straight to
// the first action, as it does into every scroll page.
// The list shows plainly that it holds the focus, as every control Tab
// reaches does: its chosen row was lit the same with focus or without.
TEST_F(HistoryScreen, TabGoesFromTheListStraightToTheRecordsFirstAction)
{
    save(movedRecord(now()));
    auto view = shown();
    ASSERT_TRUE(loaded());
    ASSERT_TRUE(trashChecked(*view));
    // Qt reports a focus widget only in the active window, so without these two lines the focus
    // checks below would see none.
    QApplication::setActiveWindow(view.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    QListView *list = view->listColumn()->listView();
    list->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), list);
    expectPlainFocusRings({list});
    // Sets the focus again, so that the Tab below starts from the list wherever the ring check has
    // left it.
    list->setFocus(Qt::TabFocusReason);

    QTest::keyClick(list, Qt::Key_Tab);
    ASSERT_TRUE(QApplication::focusWidget());
    EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), "history-export");
}

// The screen itself was once a Tab stop that showed nothing and answered no
// key, between the sidebar and "Clear All": only its controls are.
TEST_F(HistoryScreen, TabStopsOnlyOnControlsNeverOnTheScreenItself)
{
    // The empty round has to come first: the store is shared by both rounds, and a saved record
    // would still be there in the second.
    for (const bool withRecords : {false, true}) {
        SCOPED_TRACE(withRecords ? "records" : "empty");
        if (withRecords)
            save(movedRecord(now()));
        // The future is not awaited here; loaded() below waits for the history to come to rest.
        harness.store().history().loadPage(true);
        auto view = shown();
        ASSERT_TRUE(loaded());
        const QStringList reached = objectNames(tabOrder(view.get()));
        // Guards the next check, which would hold for an empty list of Tab stops without saying
        // anything.
        EXPECT_FALSE(reached.isEmpty());
        EXPECT_FALSE(reached.contains(u"history-screen"_s)) << qPrintable(reached.join(u", "_s));
    }
}

TEST_F(HistoryScreen, DeletingAsksFirstAndEveryWayOfClosingTheAlertForgetsTheTarget)
{
    // Ten seconds old against twenty: this is the newer record, so it is the one chosen at first
    // and the one the delete button means.
    const CleanOperationRecord first = movedRecord(now().addSecs(-10));
    const CleanOperationRecord second = movedRecord(now().addSecs(-20));
    save(first);
    save(second);
    auto view = shown();
    ASSERT_TRUE(loaded());
    ASSERT_TRUE(trashChecked(*view));

    // Presses delete and closes the alert, with the button of the given object name or with Escape
    // for an empty name. The delete button is looked up on each call, because the detail may have
    // been rebuilt since the last one.
    const auto answer = [&](const QString &button) {
        QPushButton *remove = find<QPushButton>(view.get(), u"history-delete"_s);
        EXPECT_TRUE(remove);
        QTest::mouseClick(remove, Qt::LeftButton);
        QMessageBox *alert = view->shownConfirmation();
        EXPECT_TRUE(alert && alert->isVisible());
        // The check above records a failure but does not stop, so a missing alert has to be caught
        // before it is used.
        if (!alert)
            return;
        EXPECT_EQ(alert->text(), u"Delete History Record?"_s);
        if (button.isEmpty())
            QTest::keyClick(alert, Qt::Key_Escape);
        else
            QTest::mouseClick(alert->findChild<QPushButton *>(button), Qt::LeftButton);
    };
    // Two ways of saying no, the button and Escape. Both records must remain, and the alert must
    // open anew the next time.
    answer(u"history-delete-cancel"_s);
    answer(QString());
    QCoreApplication::processEvents();
    EXPECT_EQ(harness.store().history().entries().size(), 2);

    // Asked again after the dismissals, and this time confirmed.
    answer(u"history-delete-confirm"_s);
    // Deleting finishes later than the click, so the entries are polled. The selection then passes
    // to the record that is left.
    ASSERT_TRUE(QTest::qWaitFor([&] { return harness.store().history().entries().size() == 1; }));
    EXPECT_EQ(harness.store().history().selectedID(), second.id);

    // "Clear All" asks too; confirmed, the list is empty and offers no "Clear All".
    QTest::mouseClick(find<QAbstractButton>(view.get(), u"history-clear-all"_s), Qt::LeftButton);
    ASSERT_TRUE(view->shownConfirmation());
    EXPECT_EQ(view->shownConfirmation()->text(), u"Clear All History?"_s);
    auto *clear = view->shownConfirmation()->findChild<QPushButton *>(u"history-clear-confirm"_s);
    // Fatal, because the role and the colour are read through this pointer in the following lines.
    ASSERT_NE(clear, nullptr);
    EXPECT_EQ(view->shownConfirmation()->buttonRole(clear), QMessageBox::DestructiveRole);
    EXPECT_EQ(clear->palette().color(QPalette::ButtonText), AppTheme::protectedColor()) << "drawn as destructive";
    QTest::mouseClick(clear, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return harness.store().history().entries().isEmpty(); }));
    // The screen follows the emptied history on a later turn.
    settleEvents();
    EXPECT_EQ(content(*view)->objectName(), u"history-empty"_s);
    EXPECT_FALSE(find<QAbstractButton>(view.get(), u"history-clear-all"_s));
}

TEST_F(HistoryScreen, LoadMoreAppendsTheNextPageToTheRowsAlreadyShown)
{
    // Thirty days back puts all the records under "Earlier", so the second page brings no new day
    // heading and the row arithmetic below stays simple.
    const QDateTime base = now().addDays(-30);
    // One record more than a page, each a minute older than the one before: the first load leaves
    // exactly one for the second.
    for (int i = 0; i < CleanHistory::pageSize + 1; ++i)
        save(recordAt(base.addSecs(-i * 60), {recordItem(u"/work/a/build"_s, "movedToTrash", 10)}));
    auto view = shown();
    ASSERT_TRUE(loaded());
    ASSERT_TRUE(harness.store().history().hasMore());
    HistoryListModel *model = view->listColumn()->model();
    // Kept to show that the new page is inserted. A reset would raise the count, and a list view
    // loses its scroll position and current row on a reset.
    const int resets = model->resetCount();
    const int rows = model->rowCount();

    QAbstractButton *loadMore = view->findChild<QAbstractButton *>(u"history-load-more"_s);
    ASSERT_TRUE(loadMore);
    EXPECT_EQ(loadMore->text(), u"Load More"_s);
    // While the page loads, the control stays and is disabled.
    std::optional<bool> enabledWhileLoading;
    QObject::connect(&harness.store().history(), &CleanHistory::isLoadingChanged, view.get(), [&](bool loading) {
        if (QAbstractButton *button = view->findChild<QAbstractButton *>(u"history-load-more"_s); loading && button)
            enabledWhileLoading = button->isEnabled();
    });
    QTest::mouseClick(loadMore, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return enabledWhileLoading.has_value(); }));
    EXPECT_FALSE(*enabledWhileLoading);
    ASSERT_TRUE(loaded());

    // One more record row, the paging row gone, nothing rebuilt.
    EXPECT_FALSE(harness.store().history().hasMore());
    // The number is unchanged because one record row came and the paging row went.
    EXPECT_EQ(model->rowCount(), rows);
    EXPECT_EQ(model->resetCount(), resets);
    EXPECT_EQ(harness.store().history().entries().size(), CleanHistory::pageSize + 1);
}

TEST_F(HistoryScreen, RevealFollowsWhatIsStillInTheTrashAndCopyPathCopiesTheWholePath)
{
    const CleanOperationRecord record = movedRecord(now());
    save(record);
    auto view = shown();
    ASSERT_TRUE(loaded());
    // The worker's answer rebuilds the detail with the notice.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return find<QPushButton>(view.get(), u"history-reveal"_s)
               && find<QLabel>(view.get(), u"history-trash-unavailable-text"_s);
    }));

    // One of the two moved folders is in the Trash: reveal it alone.
    QPushButton *reveal = find<QPushButton>(view.get(), u"history-reveal"_s);
    ASSERT_TRUE(reveal);
    EXPECT_TRUE(reveal->isEnabled());
    // The number handed in is what is still there, one of the two moved folders.
    EXPECT_EQ(reveal->toolTip(), revealToolTip(1));
    QLabel *notice = find<QLabel>(view.get(), u"history-trash-unavailable-text"_s);
    ASSERT_TRUE(notice);
    // The sentence is put together from the platform's own words, so the expectation holds on each
    // system.
    EXPECT_EQ(notice->text(), u"1 item is no longer available in Trash. "_s
                                  + platform::platformWords().fileManagerSubject
                                  + u" will reveal the remaining items."_s);
    saveScreenshot(view.get(), u"history-trash-notice"_s);
    QTest::mouseClick(reveal, Qt::LeftButton);
    // One call with one path: the folder missing from the Trash is not handed to the file manager.
    EXPECT_EQ(harness.workspace().selected, QList<QStringList>({{harness.tree().path(u"trash/node_modules 3"_s)}}));

    // "Copy Path" of the shown Trash path copies the whole path.
    HistoryItemList *items = view->detailView()->itemLists().value(0);
    ASSERT_TRUE(items);
    // The place of the Trash path comes from the row geometry function, with the list's present
    // width, so the menu is opened on that text and not at a guessed point.
    const auto geometry = historyItemRowGeometry(items->itemModel()->item(0), items->viewport()->width(), false);
    QMenu *menu = items->openPathMenu(geometry.trash.center());
    ASSERT_TRUE(menu);
    menu->findChild<QAction *>(u"history-copy-path"_s)->trigger();
    // The full path is expected on the clipboard, not a shortened form for display.
    EXPECT_EQ(QApplication::clipboard()->text(), harness.tree().path(u"trash/node_modules 3"_s));
    menu->close();

    // The Trash emptied meanwhile: shown again, the screen checks again.
    QDir(harness.tree().path(u"trash"_s)).removeRecursively();
    // The count before hiding separates a new check from the old answer: the test waits first for
    // a check beyond this number, then for the button to go disabled.
    const int checks = view->trashChecks();
    view->hide();
    view->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->trashChecks() > checks; }));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        QPushButton *button = find<QPushButton>(view.get(), u"history-reveal"_s);
        return button && !button->isEnabled();
    }));
    // Looked up once more, because the pointer from before belongs to a detail that the new answer
    // may have replaced.
    reveal = find<QPushButton>(view.get(), u"history-reveal"_s);
    EXPECT_EQ(reveal->toolTip(), u"These items are no longer available in Trash"_s);
    EXPECT_EQ(find<QLabel>(view.get(), u"history-trash-unavailable-text"_s)->text(),
              u"These items are no longer available in Trash. "_s + platform::platformWords().fileManagerReveal
                  + u" is unavailable."_s);
}

TEST_F(HistoryScreen, FootprintShowsAllThreeKindsOnOneScale)
{
    // One item of each outcome. The sizes 600'000, 250'000 and 150'000 add up to the total of
    // 1'000'000; the skipped item has no size, so it is missing from the bars and mentioned in the
    // footnote.
    CleanOperationRecord record = recordAt(
        now(),
        {recordItem(u"/work/web-app/node_modules"_s, "movedToTrash", 600'000),
         recordItem(u"iPhone 15 (unavailable)"_s, "removedViaCommand", 250'000),
         recordItem(u"/work/api/.build"_s, "failed", 150'000, std::nullopt, u"The folder changed after the scan."_s),
         recordItem(u"/work/lib/dist"_s, "skippedProtected", std::nullopt)});
    CleanHistoryEntry entry{record, {}};
    // The panel is built directly from an entry, without a store or a screen. The entry's empty
    // source path plays no part, as nothing is deleted here.
    HistoryFootprintComparison panel(entry);
    // heightForWidth answers -1 when a widget's height does not depend on its width, and the size
    // hint is used in that case.
    panel.resize(600, panel.heightForWidth(600) > 0 ? panel.heightForWidth(600) : panel.sizeHint().height());
    panel.show();
    EXPECT_EQ(panel.amounts().total, 1'000'000);
    auto *before = panel.findChild<FootprintBar *>(u"history-before-bar"_s);
    auto *after = panel.findChild<FootprintBar *>(u"history-after-bar"_s);
    ASSERT_TRUE(before && after);
    EXPECT_EQ(before->segments().size(), 3);
    // The left stretch has the same length in both bars.
    const QRectF bar(0, 0, 500, 12);
    EXPECT_DOUBLE_EQ(FootprintBar::segmentRect(before->segments().at(2), bar).width(),
                     FootprintBar::segmentRect(after->segments().at(0), bar).width());
    EXPECT_EQ(panel.findChildren<QWidget *>(QRegularExpression(u"^history-legend-"_s)).size(), 3);
    EXPECT_TRUE(panel.findChild<QLabel *>(u"history-footnote"_s)
                    ->text()
                    .endsWith(u"1 item had no recorded size and is omitted from the bars."_s));
    saveScreenshot(&panel, u"footprint-three-kinds"_s);
}

// A record's "Scan Again" would cancel a running scan and start over: it is
// disabled while one runs, and comes back when it ends.
TEST_F(HistoryScreen, ScanAgainIsDisabledWhileAScanRuns)
{
    const CleanOperationRecord failed = recordAt(
        now().addSecs(-60), {recordItem(u"/work/a/build"_s, "failed", 5'000, std::nullopt, u"Permission denied"_s)});
    save(failed);
    auto view = shown();
    ASSERT_TRUE(loaded());
    ASSERT_TRUE(trashChecked(*view));
    auto *retry = find<QPushButton>(view.get(), u"history-scan-again"_s);
    ASSERT_TRUE(retry);
    EXPECT_TRUE(retry->isEnabled());

    // The scripted engine must be in place before the scan starts. It ends a scan only when the
    // test says so, which holds the running state still for the checks.
    ScriptedScanEngine &engine = harness.useScriptedEngine();
    QFuture<void> scan = harness.store().scanActions().startScan();
    ASSERT_TRUE(harness.store().scanSession().isScanning());
    // The screen learns of the scan on a later turn, and the button is then looked up again in
    // case the detail was rebuilt.
    settleEvents();
    retry = find<QPushButton>(view.get(), u"history-scan-again"_s);
    ASSERT_TRUE(retry);
    EXPECT_FALSE(retry->isEnabled());
    EXPECT_EQ(retry->toolTip(), u"A scan is in progress"_s);
    // A click on a disabled button must do nothing: the engine still counts one start, and the
    // running scan is not cancelled.
    QTest::mouseClick(retry, Qt::LeftButton);
    EXPECT_EQ(engine.startCount(), 1);
    EXPECT_FALSE(engine.latest().isCancelled());

    // Ends the scan with an empty result. The future is awaited and the events are settled before
    // the button is expected to be enabled again.
    engine.latest().finish(ScanResult::empty());
    ASSERT_TRUE(waitForFuture(scan));
    settleEvents();
    retry = find<QPushButton>(view.get(), u"history-scan-again"_s);
    ASSERT_TRUE(retry);
    EXPECT_TRUE(retry->isEnabled());
}

// The detail is no Tab stop, yet a keyboard user reads all of it: Page Down
// from the record's last action scrolls on to the last of the items below.
TEST_F(HistoryScreen, PageDownFromTheRecordsActionsScrollsTheDetailToItsEnd)
{
    // Thirty items in a window cut down to 480 pixels make the detail longer than its viewport, so
    // there is something to scroll.
    QList<CleanOperationRecord::Item> items;
    for (int i = 0; i < 30; ++i)
        items.append(recordItem(u"/work/app-%1/node_modules"_s.arg(i), "failed", 1000, std::nullopt));
    save(recordAt(now(), items));
    auto view = shown(1100);
    view->resize(1100, 480);
    ASSERT_TRUE(loaded());
    QApplication::setActiveWindow(view.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    HistoryDetailView *detail = view->detailView();
    ASSERT_TRUE(detail);
    QScrollBar *bar = detail->verticalScrollBar();
    // Without a scroll range the last check would compare 0 with 0 and prove nothing.
    ASSERT_GT(bar->maximum(), 0);
    auto *remove = find<QPushButton>(view.get(), u"history-delete"_s);
    ASSERT_TRUE(remove);
    remove->setFocus(Qt::TabFocusReason);
    // The key goes to the button that has the focus, and the page around it has to scroll.
    QTest::keyClick(remove, Qt::Key_PageDown);
    EXPECT_GT(bar->value(), 0);
    // The limit of 20 presses keeps a detail that stops short from looping for ever; the final
    // comparison then fails.
    for (int presses = 0; presses < 20 && bar->value() < bar->maximum(); ++presses)
        QTest::keyClick(remove, Qt::Key_PageDown);
    EXPECT_EQ(bar->value(), bar->maximum());
}
