#include "screens/history/downloaditemrow.h"
#include "screens/history/downloadsreportview.h"

#include "kits/ui/screenplacement.h"
#include "screens/support/keyboardfocus.h"
#include "screens/support/layoutcheck.h"
#include "screens/support/screenharness.h"
#include "support/futurewait.h"
#include "widgets/segmentedcontrol.h"

#include "app/appstore.h"
#include "config/settingsstore.h"
#include "downloads/downloadsreportcontroller.h"
#include "platform/platformtables.h"
#include "platform/platformwords.h"
#include "widgets/apptheme.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSplitterHandle>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <array>

using namespace tarnel;
using namespace tarnel::testing;
using namespace Qt::StringLiterals;

namespace {

class DownloadsScreen : public ::testing::Test {
protected:
    void SetUp() override { QApplication::setPalette(darkPalette()); }

    DownloadsReportController &controller() { return *harness.store().downloads(); }

    // A Downloads folder in the fake home with a few supported files; the
    // installer is 40 days old.
    TreeBuilder downloads()
    {
        TreeBuilder folder(harness.home().path() + u"/Downloads"_s);
        folder.file(u"Installer.dmg"_s, 2000)
            .modified(u"Installer.dmg"_s, QDateTime::currentDateTime().addDays(-40))
            .file(u"project.zip"_s, 500)
            .file(u"project (2).zip"_s, 500)
            .file(u"notes.txt"_s, 10);
        return folder;
    }

    std::unique_ptr<DownloadsReportView> opened(int width = 820)
    {
        auto view = std::unique_ptr<DownloadsReportView>(makeDownloadsReportView(harness.store().parts(), nullptr));
        view->resize(width, 620);
        view->show();
        return view;
    }

    bool settled()
    {
        const bool done = QTest::qWaitFor(
            [this] { return !controller().isLoading() && !controller().isMovingToTrash(); });
        // The sheet follows the controller on the next turn.
        settleEvents();
        return done;
    }

    template <typename T>
    T *find(QWidget *root, const QString &name)
    {
        return root->findChild<T *>(name);
    }

    void clickCheckbox(DownloadsReportView &view, int row)
    {
        DownloadItemList *list = view.itemList();
        const QRect checkbox = DownloadItemRow::geometry(list->visualRect(list->model()->index(row, 0))).checkbox;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, checkbox.center());
    }

    int rowNamed(DownloadsReportView &view, const QString &name)
    {
        const DownloadSectionModel *model = view.itemList()->sectionModel();
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->item(row).displayName == name)
                return row;
        }
        return -1;
    }

    ScreenHarness harness;
};

} // namespace

TEST_F(DownloadsScreen, TheFirstOpeningReadsOnceAndAFailureIsShownAgainWithoutRetrying)
{
    QSignalSpy loads(&controller(), &DownloadsReportController::loadingChanged);
    auto view = std::unique_ptr<DownloadsReportView>(makeDownloadsReportView(harness.store().parts(), nullptr));
    view->resize(820, 620);
    QString whileLoading;
    QObject::connect(&controller(), &DownloadsReportController::loadingChanged, view.get(), [&](bool loading) {
        if (loading && whileLoading.isEmpty()) {
            whileLoading = view->findChild<QWidget *>(u"downloads-loading"_s)->isVisible() ? u"loading"_s : u"other"_s;
            saveScreenshot(view.get(), u"downloads-loading"_s);
        }
    });
    view->show();
    ASSERT_TRUE(settled());
    EXPECT_EQ(whileLoading, u"loading"_s);
    // No Downloads folder in the fake home: the error, with the controller's words.
    EXPECT_EQ(view->state(), DownloadsScreenState::error);
    EXPECT_EQ(find<QLabel>(view.get(), u"downloads-error-message"_s)->text(),
              controller().errorMessage().value_or(u"none"_s));
    EXPECT_FALSE(find<QWidget>(view.get(), u"downloads-selection-bar"_s)->isVisible());
    saveScreenshot(view.get(), u"downloads-error"_s);
    expectLayoutHoldsAsShown(view.get(), u"downloads"_s, u"error"_s);
    EXPECT_EQ(loads.count(), 2);
    view.reset();

    auto again = opened();
    QCoreApplication::processEvents();
    EXPECT_EQ(loads.count(), 2);
    EXPECT_EQ(again->state(), DownloadsScreenState::error);

    // "Try Again" reads the folder that now exists; reopening keeps the report.
    downloads();
    QTest::mouseClick(find<QPushButton>(again.get(), u"downloads-try-again"_s), Qt::LeftButton);
    ASSERT_TRUE(settled());
    EXPECT_EQ(again->state(), DownloadsScreenState::report);
    again.reset();
    auto third = opened();
    QCoreApplication::processEvents();
    EXPECT_EQ(loads.count(), 4);
    EXPECT_EQ(third->state(), DownloadsScreenState::report);
    // Closing the sheet hides it in the store.
    harness.store().downloadsActions().setShowsReport(true);
    QTest::mouseClick(find<QPushButton>(third.get(), u"downloads-close"_s), Qt::LeftButton);
    EXPECT_FALSE(harness.store().downloadsActions().showsReport());
}

TEST_F(DownloadsScreen, AFolderWithoutSupportedFilesShowsTheEmptyViewAndAnIdleBar)
{
    TreeBuilder(harness.home().path() + u"/Downloads"_s).file(u"notes.txt"_s, 10);
    auto view = opened();
    ASSERT_TRUE(settled());
    EXPECT_EQ(view->state(), DownloadsScreenState::empty);
    EXPECT_TRUE(find<QWidget>(view.get(), u"downloads-selection-bar"_s)->isVisible());
    EXPECT_EQ(find<QLabel>(view.get(), u"downloads-selection-count"_s)->text(), u"Nothing selected"_s);
    EXPECT_FALSE(find<QPushButton>(view.get(), u"downloads-clear"_s)->isEnabled());
    EXPECT_FALSE(find<QPushButton>(view.get(), u"downloads-move"_s)->isEnabled());
    saveScreenshot(view.get(), u"downloads-empty"_s);
    expectLayoutHoldsAsShown(view.get(), u"downloads"_s, u"empty"_s);
}

// The sheet's empty and error pages fill it as a screen's page: their
// titles and messages read in the headline and body fonts, not in the
// smaller ones of a panel's empty state.
TEST_F(DownloadsScreen, TheEmptyAndErrorPagesSpeakInThePageFonts)
{
    auto view = opened();
    const auto expectPageFonts = [this, &view](const QString &page) {
        SCOPED_TRACE(page.toStdString());
        auto *title = find<QLabel>(view.get(), page + u"-title"_s);
        auto *message = find<QLabel>(view.get(), page + u"-message"_s);
        ASSERT_TRUE(title && message);
        EXPECT_TRUE(title->isVisible());
        EXPECT_EQ(title->font().pixelSize(), AppTheme::headlineFont().pixelSize());
        EXPECT_EQ(message->font().pixelSize(), AppTheme::bodyFont().pixelSize());
    };
    ASSERT_TRUE(settled());
    ASSERT_EQ(view->state(), DownloadsScreenState::error);
    expectPageFonts(u"downloads-error"_s);

    TreeBuilder(harness.home().path() + u"/Downloads"_s).file(u"notes.txt"_s, 10);
    QTest::mouseClick(find<QPushButton>(view.get(), u"downloads-try-again"_s), Qt::LeftButton);
    ASSERT_TRUE(settled());
    ASSERT_EQ(view->state(), DownloadsScreenState::empty);
    expectPageFonts(u"downloads-empty"_s);
}

// The sheet's smallest size, the size it opens at and a large one.
constexpr std::array<QSize, 3> downloadsSheetSizes = {DownloadsReportView::minimumSheetSize,
                                                      DownloadsReportView::idealSheetSize, QSize(1300, 900)};

TEST_F(DownloadsScreen, OnLinuxTheReportListsPackagesAndGroupsGnomeCopiesAndItsTextsNameThem)
{
    if (&platform::platformTables() != &platform::linuxTables())
        GTEST_SKIP() << "the Linux table is not this system's";
    TreeBuilder folder(harness.home().path() + u"/Downloads"_s);
    folder.file(u"code_1.96_amd64.deb"_s, 3000)
        .file(u"code_1.96_amd64 (copy).deb"_s, 3000)
        .file(u"code_1.96_amd64 (another copy).deb"_s, 3000)
        .file(u"Obsidian-1.7.AppImage"_s, 4000)
        .file(u"hello.flatpakref"_s, 40)
        .file(u"notes.txt"_s, 10);
    auto view = std::unique_ptr<DownloadsReportView>(makeDownloadsReportView(harness.store().parts(), nullptr));
    view->resize(DownloadsReportView::minimumSheetSize);
    // While the first reading runs the tagline shows, at the narrowest sheet.
    QString tagline;
    QStringList loadingFaults;
    QObject::connect(&controller(), &DownloadsReportController::loadingChanged, view.get(), [&](bool loading) {
        if (!loading || !tagline.isEmpty())
            return;
        tagline = find<QLabel>(view.get(), u"downloads-summary"_s)->text();
        loadingFaults = layoutFaults(view.get(), u"downloads"_s, u"loading"_s);
        saveScreenshot(view.get(), u"downloads-loading-linux"_s);
    });
    view->show();
    ASSERT_TRUE(settled());
    EXPECT_EQ(tagline, u"Installers (DEB, RPM, AppImage, Flatpak, Snap), downloaded archives, and likely copies."_s);
    EXPECT_TRUE(loadingFaults.isEmpty()) << qPrintable(loadingFaults.join(u'\n'));
    ASSERT_EQ(view->state(), DownloadsScreenState::report);
    const DownloadReport &report = *controller().report();
    EXPECT_EQ(report.installers().size(), 5);
    ASSERT_EQ(report.likelyCopyGroups().size(), 1);
    EXPECT_EQ(report.likelyCopyGroups().first().size(), 3);
    for (const QSize &size : downloadsSheetSizes) {
        view->resize(size);
        QCoreApplication::processEvents();
        const QString state = u"Linux report at %1x%2"_s.arg(size.width()).arg(size.height());
        saveScreenshot(view.get(), u"downloads-linux-%1"_s.arg(size.width()));
        expectLayoutHoldsAsShown(view.get(), u"downloads"_s, state);
    }
}

TEST_F(DownloadsScreen, OnLinuxTheEmptyViewNamesTheSystemsInstallerTypes)
{
    if (&platform::platformTables() != &platform::linuxTables())
        GTEST_SKIP() << "the Linux table is not this system's";
    TreeBuilder(harness.home().path() + u"/Downloads"_s).file(u"notes.txt"_s, 10).file(u"Tool.exe"_s, 10);
    auto view = opened();
    ASSERT_TRUE(settled());
    ASSERT_EQ(view->state(), DownloadsScreenState::empty);
    QStringList texts;
    for (const QLabel *label : view->findChildren<QLabel *>()) {
        if (label->isVisibleTo(view.get()))
            texts.append(label->text());
    }
    EXPECT_TRUE(texts.contains(u"Tarnel found no DEB, RPM, AppImage, Flatpak, Snap, or supported archive files "
                               u"directly inside Downloads."_s))
        << qPrintable(texts.join(u" | "_s));
    for (const QSize &size : downloadsSheetSizes) {
        view->resize(size);
        QCoreApplication::processEvents();
        saveScreenshot(view.get(), u"downloads-empty-linux-%1"_s.arg(size.width()));
        expectLayoutHoldsAsShown(view.get(), u"downloads"_s, u"Linux empty at %1"_s.arg(size.width()));
    }
}

// "scanned … ago" and the rows' relative dates follow the clock while the
// sheet stays open, and the rows stay where they are.
TEST_F(DownloadsScreen, RelativeTextsRefreshAsTimePasses)
{
    downloads();
    auto view = opened();
    ASSERT_TRUE(settled());
    ASSERT_EQ(view->state(), DownloadsScreenState::report);
    auto *summary = find<QLabel>(view.get(), u"downloads-summary"_s);
    ASSERT_TRUE(summary);
    EXPECT_TRUE(summary->text().endsWith(u"scanned now"_s)) << qPrintable(summary->text());
    DownloadItemList *list = view->itemList();
    list->setCurrentIndex(list->model()->index(rowNamed(*view, u"project.zip"_s), 0));
    QSignalSpy resets(list->model(), &QAbstractItemModel::modelReset);

    // The file was written a moment after the store's clock stopped.
    harness.advanceClock(5 * 60 + 30);
    auto *timer = harness.store().clock().findChild<QTimer *>(u"minuteTimer"_s, Qt::FindDirectChildrenOnly);
    ASSERT_TRUE(timer);
    EXPECT_TRUE(timer->isActive());
    EXPECT_LE(timer->interval(), 60'000);
    timer->setInterval(1);
    EXPECT_TRUE(QTest::qWaitFor([summary] { return !summary->text().endsWith(u"scanned now"_s); }, 2000));
    EXPECT_TRUE(summary->text().endsWith(u"scanned 5 minutes ago"_s)) << qPrintable(summary->text());
    const QString row = list->currentIndex().data(Qt::AccessibleTextRole).toString();
    EXPECT_TRUE(row.contains(u"5 minutes ago"_s)) << qPrintable(row);
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(list->currentIndex().data(Qt::DisplayRole).toString(), u"project.zip"_s);
}

TEST_F(DownloadsScreen, SectionsShareOneSelectionAndTheLayoutFollowsTheWidth)
{
    downloads();
    auto view = opened();
    // At its ideal size, which a small screen (the offscreen one at scale 2)
    // does not open it at.
    view->resize(DownloadsReportView::idealSheetSize);
    ASSERT_TRUE(settled());
    ASSERT_EQ(view->state(), DownloadsScreenState::report);
    EXPECT_TRUE(view->usesSidebar());
    auto *sidebar = find<QListWidget>(view.get(), u"downloads-sections"_s);
    EXPECT_EQ(sidebar->item(int(DownloadsReportSection::allFiles))->data(Qt::UserRole + 1).toInt(), 3);
    EXPECT_EQ(sidebar->item(int(DownloadsReportSection::archives))->data(Qt::UserRole + 1).toInt(), 2);
    EXPECT_EQ(sidebar->item(int(DownloadsReportSection::likelyCopies))->data(Qt::UserRole + 1).toInt(), 2);

    // Selected under "All Files" by its checkbox, the archive shows selected
    // under "Archives" and counts once.
    clickCheckbox(*view, rowNamed(*view, u"project.zip"_s));
    EXPECT_EQ(controller().selectedItemIDs().size(), 1);
    sidebar->setCurrentRow(int(DownloadsReportSection::archives));
    EXPECT_EQ(view->section(), DownloadsReportSection::archives);
    const int archiveRow = rowNamed(*view, u"project.zip"_s);
    ASSERT_GE(archiveRow, 0);
    const QModelIndex archive = view->itemList()->model()->index(archiveRow, 0);
    EXPECT_TRUE(archive.data(DownloadSectionModel::SelectedRole).toBool());
    EXPECT_EQ(archive.data(DownloadSectionModel::CheckboxAccessibleRole).toString(), u"Deselect project.zip"_s);
    EXPECT_EQ(find<QLabel>(view.get(), u"downloads-selection-count"_s)->text(), u"1 file selected"_s);

    // Space toggles the current row's checkbox.
    sidebar->setCurrentRow(int(DownloadsReportSection::likelyCopies));
    view->itemList()->setCurrentIndex(view->itemList()->model()->index(rowNamed(*view, u"project (2).zip"_s), 0));
    QTest::keyClick(view->itemList(), Qt::Key_Space);
    EXPECT_EQ(find<QLabel>(view.get(), u"downloads-selection-count"_s)->text(), u"2 files selected"_s);
    saveScreenshot(view.get(), u"downloads-wide"_s);
    // The sidebar meets the files at a hairline, with no splitter grip at
    // the list's edge.
    EXPECT_TRUE(view->findChildren<QSplitterHandle *>().isEmpty());
    expectLayoutHoldsAsShown(view.get(), u"downloads"_s, u"report with a sidebar"_s);

    // 759 takes the picker, keeping the section; 760 brings the sidebar back.
    view->resize(759, 620);
    EXPECT_FALSE(view->usesSidebar());
    EXPECT_EQ(find<SegmentedControl>(view.get(), u"downloads-section-picker"_s)->currentIndex(),
              int(DownloadsReportSection::likelyCopies));
    saveScreenshot(view.get(), u"downloads-narrow"_s);
    expectLayoutHoldsAsShown(view.get(), u"downloads"_s, u"report with a picker"_s);
    view->resize(760, 620);
    EXPECT_TRUE(view->usesSidebar());
    EXPECT_EQ(view->section(), DownloadsReportSection::likelyCopies);

    // A section without files says so, its words centred under the symbol.
    int emptySection = -1;
    for (int row = 0; row < sidebar->count(); ++row) {
        if (sidebar->item(row)->data(Qt::UserRole + 1).toInt() == 0)
            emptySection = row;
    }
    ASSERT_GE(emptySection, 0) << "the folder leaves a section empty";
    sidebar->setCurrentRow(emptySection);
    settleEvents();
    QWidget *empty = find<QWidget>(view.get(), u"downloads-section-empty"_s);
    auto *text = find<QLabel>(view.get(), u"downloads-section-empty-title"_s);
    ASSERT_TRUE(empty->isVisible());
    ASSERT_TRUE(text->isVisible());
    EXPECT_EQ(text->text(), u"Nothing in "_s + sidebar->item(emptySection)->text());
    EXPECT_LE(text->width(), text->sizeHint().width()) << "the words stand at the label's start";
    EXPECT_NEAR(text->geometry().center().x(), empty->width() / 2.0, 1.5);
}

// The Overview sizes the sheet for its screen before it shows it, and the
// page gives the states their width only once shown: the layout is decided
// at the width the sheet is shown at, on both sides of the switch.
TEST_F(DownloadsScreen, TheLayoutIsDecidedAtTheWidthTheSheetIsShownAt)
{
    downloads();
    auto view = std::unique_ptr<DownloadsReportView>(makeDownloadsReportView(harness.store().parts(), nullptr));
    view->show();
    ASSERT_TRUE(settled());
    ASSERT_EQ(view->state(), DownloadsScreenState::report);
    // Placed again once framed: only then is its width the one it keeps.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->frameGeometry() != view->geometry(); }));
    QCoreApplication::processEvents();
    const QWidget *page = find<QWidget>(view.get(), u"downloads-sheet-page"_s);
    const QWidget *sidebar = find<QWidget>(view.get(), u"downloads-sections"_s);
    const QWidget *picker = find<QWidget>(view.get(), u"downloads-picker-row"_s);
    const auto expectLayoutOfItsWidth = [&] {
        EXPECT_EQ(view->usesSidebar(), downloadsUsesSidebar(page->width())) << page->width();
        EXPECT_EQ(sidebar->isVisible(), view->usesSidebar());
        EXPECT_EQ(picker->isVisible(), !view->usesSidebar());
    };
    {
        SCOPED_TRACE("opened");
        expectLayoutOfItsWidth();
    }
    for (const int width : {759, 760, 700, 820}) {
        SCOPED_TRACE(width);
        view->hide();
        view->resize(width, 620);
        view->show();
        QCoreApplication::processEvents();
        ASSERT_EQ(page->width(), width);
        expectLayoutOfItsWidth();
    }
}

// The width the report is given changes without the sheet's when the page
// starts scrolling and its scroll bar takes a share: the layout follows it.
TEST_F(DownloadsScreen, TheLayoutFollowsTheWidthThePageLeavesBesideItsScrollBar)
{
    downloads();
    auto view = opened();
    ASSERT_TRUE(settled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->frameGeometry() != view->geometry(); }));
    view->setMinimumSize(0, 0);
    view->resize(765, 900);
    QCoreApplication::processEvents();
    ASSERT_EQ(view->state(), DownloadsScreenState::report);
    auto *page = find<QScrollArea>(view.get(), u"downloads-sheet-scroll"_s);
    ASSERT_EQ(page->verticalScrollBar()->maximum(), 0);
    EXPECT_TRUE(view->usesSidebar());

    view->resize(765, 200);
    QCoreApplication::processEvents();
    ASSERT_GT(page->verticalScrollBar()->maximum(), 0);
    ASSERT_LT(page->viewport()->width(), downloadsWideMinimumWidth);
    EXPECT_FALSE(view->usesSidebar());
    EXPECT_TRUE(find<QWidget>(view.get(), u"downloads-picker-row"_s)->isVisible());
}

// On a screen whose area is lower than the sheet (1366 x 768 at scale 2,
// without a panel and with one below, and 1600 x 1000 at scale 2 with one
// above) the selection bar stays in view below the page, its buttons a
// click away, and the list of files gives way: its scroll bar is the only
// one.
TEST_F(DownloadsScreen, TheSelectionBarStaysInViewBelowThePageOnALowScreen)
{
    downloads();
    auto view = std::unique_ptr<DownloadsReportView>(makeDownloadsReportView(harness.store().parts(), nullptr));
    view->show();
    ASSERT_TRUE(settled());
    ASSERT_EQ(view->state(), DownloadsScreenState::report);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->frameGeometry() != view->geometry(); }));
    auto *page = find<QScrollArea>(view.get(), u"downloads-sheet-scroll"_s);
    auto *bar = find<QWidget>(view.get(), u"downloads-selection-bar"_s);
    for (const QRect &area : {QRect(0, 0, 683, 384), QRect(0, 0, 683, 370), QRect(0, 14, 800, 486)}) {
        SCOPED_TRACE(area.height());
        orv::placeWithinArea(*view, area, DownloadsReportView::idealSheetSize, DownloadsReportView::minimumSheetSize);
        QCoreApplication::processEvents();
        ASSERT_TRUE(area.contains(view->frameGeometry()));
        ASSERT_TRUE(bar->isVisible());
        EXPECT_FALSE(page->isAncestorOf(bar));
        const QRect barRect(bar->mapTo(view.get(), QPoint(0, 0)), bar->size());
        EXPECT_TRUE(view->rect().contains(barRect)) << barRect.bottom() << " in " << view->height();
        // The list scrolls; the page around it need not.
        EXPECT_EQ(page->verticalScrollBar()->maximum(), 0);
        saveScreenshot(view.get(), u"downloads-low-screen-%1x%2"_s.arg(area.width()).arg(area.height()));
    }

    clickCheckbox(*view, rowNamed(*view, u"project.zip"_s));
    QTest::mouseClick(find<QPushButton>(view.get(), u"downloads-move"_s), Qt::LeftButton);
    EXPECT_TRUE(view->moveConfirmation());
}

// The sheet's states are pages of one stack, which asks only for the room of
// the page that shows: on a screen as low as 1366 x 768 at scale 2 the empty
// page fits without the sheet's page scrolling, as the report does, though
// the report's page, hidden behind it, would need more.
TEST_F(DownloadsScreen, OnALowScreenTheEmptyPageFitsWithoutScrolling)
{
    TreeBuilder(harness.home().path() + u"/Downloads"_s).file(u"notes.txt"_s, 10);
    auto view = std::unique_ptr<DownloadsReportView>(makeDownloadsReportView(harness.store().parts(), nullptr));
    view->show();
    ASSERT_TRUE(settled());
    ASSERT_EQ(view->state(), DownloadsScreenState::empty);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->frameGeometry() != view->geometry(); }));
    auto *page = find<QScrollArea>(view.get(), u"downloads-sheet-scroll"_s);
    auto *bar = find<QWidget>(view.get(), u"downloads-selection-bar"_s);
    for (const QRect &area : {QRect(0, 0, 683, 384), QRect(0, 0, 683, 370), QRect(0, 14, 800, 486)}) {
        SCOPED_TRACE(area.height());
        orv::placeWithinArea(*view, area, DownloadsReportView::idealSheetSize, DownloadsReportView::minimumSheetSize);
        QCoreApplication::processEvents();
        ASSERT_TRUE(area.contains(view->frameGeometry()));
        EXPECT_EQ(page->verticalScrollBar()->maximum(), 0);
        const QRect barRect(bar->mapTo(view.get(), QPoint(0, 0)), bar->size());
        EXPECT_TRUE(view->rect().contains(barRect)) << barRect.bottom() << " in " << view->height();
        saveScreenshot(view.get(), u"downloads-empty-low-screen-%1x%2"_s.arg(area.width()).arg(area.height()));
    }
}

// The page takes the sheet's spare height and the selection bar only the
// height its row asks for, on a low screen and on a tall one, with the
// report and with the empty page: a bar that took the spare room would
// stand as a band of empty space below a squeezed page.
TEST_F(DownloadsScreen, TheSelectionBarKeepsItsOwnHeightAndThePageTakesTheSpareRoom)
{
    TreeBuilder folder = downloads();
    auto view = opened();
    ASSERT_TRUE(settled());
    ASSERT_EQ(view->state(), DownloadsScreenState::report);
    view->setMinimumSize(0, 0);
    auto *page = find<QScrollArea>(view.get(), u"downloads-sheet-scroll"_s);
    auto *bar = find<QWidget>(view.get(), u"downloads-selection-bar"_s);
    const auto expectTheBarAtItsOwnHeight = [&] {
        for (const int height : {370, 620, 1000}) {
            SCOPED_TRACE(height);
            view->resize(820, height);
            QCoreApplication::processEvents();
            ASSERT_TRUE(bar->isVisible());
            EXPECT_EQ(bar->height(), bar->sizeHint().height());
            EXPECT_EQ(bar->geometry().bottom(), view->rect().bottom());
            // Only the hairline between them.
            const int pageBottom = page->geometry().bottom();
            EXPECT_GT(bar->y(), pageBottom);
            EXPECT_LE(bar->y() - pageBottom, 2);
        }
    };
    {
        SCOPED_TRACE("report");
        expectTheBarAtItsOwnHeight();
    }
    for (const QString &name : QDir(folder.root()).entryList(QDir::Files))
        ASSERT_TRUE(QFile::remove(folder.path(name)));
    QTest::mouseClick(find<QPushButton>(view.get(), u"downloads-refresh"_s), Qt::LeftButton);
    ASSERT_TRUE(settled());
    ASSERT_EQ(view->state(), DownloadsScreenState::empty);
    {
        SCOPED_TRACE("empty");
        expectTheBarAtItsOwnHeight();
    }
}

TEST_F(DownloadsScreen, AfterAMoveTheReportIsStaleSelectionIsOffAndFinderStillWorks)
{
    downloads();
    auto view = opened();
    ASSERT_TRUE(settled());
    clickCheckbox(*view, rowNamed(*view, u"project (2).zip"_s));
    ASSERT_EQ(controller().selectedItemIDs().size(), 1);

    // The move asks first; Escape is Cancel.
    QTest::mouseClick(find<QPushButton>(view.get(), u"downloads-move"_s), Qt::LeftButton);
    ASSERT_TRUE(view->moveConfirmation());
    EXPECT_EQ(view->moveConfirmation()->informativeText(), u"This moves 1 selected file to "_s
                                                               + platform::platformWords().theTrash
                                                               + u". Tarnel never empties Trash."_s);
    QTest::keyClick(view->moveConfirmation(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(controller().selectedItemIDs().size(), 1);

    // The controller's own move leaves the report stale until a refresh.
    ASSERT_TRUE(waitForFuture(controller().moveSelectedToTrash()));
    ASSERT_TRUE(controller().isStale());
    EXPECT_TRUE(find<QWidget>(view.get(), u"downloads-stale"_s)->isVisible());
    EXPECT_TRUE(view->itemList()->sectionModel()->selectionDisabled());
    EXPECT_FALSE(find<QPushButton>(view.get(), u"downloads-move"_s)->isEnabled());
    clickCheckbox(*view, rowNamed(*view, u"Installer.dmg"_s));
    EXPECT_TRUE(controller().selectedItemIDs().isEmpty());
    saveScreenshot(view.get(), u"downloads-stale"_s);

    const int row = rowNamed(*view, u"Installer.dmg"_s);
    const QRect finder =
        DownloadItemRow::geometry(view->itemList()->visualRect(view->itemList()->model()->index(row, 0))).finder;
    QTest::mouseClick(view->itemList()->viewport(), Qt::LeftButton, {}, finder.center());
    harness.store().settings().setDownloadsReportEnabled(true);
    QTest::mouseClick(view->itemList()->viewport(), Qt::LeftButton, {}, finder.center());
    EXPECT_FALSE(harness.workspace().selected.isEmpty());
}

TEST_F(DownloadsScreen, ConfirmedMovesTheSelectedFileToTheTrashThroughTheStore)
{
    harness.store().settings().setDownloadsReportEnabled(true);
    downloads();
    auto view = opened();
    ASSERT_TRUE(settled());
    clickCheckbox(*view, rowNamed(*view, u"project (2).zip"_s));
    QTest::mouseClick(find<QPushButton>(view.get(), u"downloads-move"_s), Qt::LeftButton);
    ASSERT_TRUE(view->moveConfirmation());
    QTest::mouseClick(view->moveConfirmation()->findChild<QPushButton *>(u"downloads-move-confirm"_s), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return harness.trashFiles().contains(u"project (2).zip"_s); }));
    ASSERT_TRUE(settled());
}

// Every control Tab reaches in the sheet, the file list and the sections
// among them, shows plainly that it holds the focus.
TEST_F(DownloadsScreen, EveryControlTabReachesShowsItsFocusPlainly)
{
    downloads();
    auto view = opened();
    ASSERT_TRUE(settled());
    ASSERT_EQ(view->state(), DownloadsScreenState::report);
    const QList<QWidget *> reached = tabOrder(view.get());
    SCOPED_TRACE(objectNames(reached).join(u' ').toStdString());
    EXPECT_TRUE(reached.contains(view->itemList()));
    expectPlainFocusRings(reached);
    expectReadingOrder(reached, view.get());
}
