/*
 * Drives the presenter behind the downloads report with the store of a ScreenHarness and files in
 * its fake home. A test writes its files, constructs the presenter, calls opened() and waits in
 * settled() before it reads the result from screen(). The presenter works on the store's actions
 * and clock, so a second one made on the same two objects can serve as the measure for the first.
 * The last test moves time by advancing the harness's clock and calling the minute tick by hand.
 */
#include "screens/history/downloadsreportpresenter.h"

#include "app/appstore.h"
#include "app/downloadsactions.h"
#include "config/settingsstore.h"
#include "downloads/downloadsreportcontroller.h"
#include "screens/support/screenharness.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace tarnel;
using namespace tarnel::testing;
using namespace Qt::StringLiterals;

namespace {

class DownloadsPresenterTest : public ::testing::Test {
protected:
    DownloadsReportController &controller() { return *harness.store().downloads(); }

    // Three supported files; the installer is 40 days old.
    void downloads()
    {
        // The date is set after file() has written the installer, since a later write would renew
        // it. 40 days lies between the thresholds of 30 and 90 that the first test switches
        // between.
        TreeBuilder(harness.home().path() + u"/Downloads"_s)
            .file(u"Installer.dmg"_s, 2000)
            .modified(u"Installer.dmg"_s, QDateTime::currentDateTime().addDays(-40))
            .file(u"project.zip"_s, 500)
            .file(u"project (2).zip"_s, 500);
    }

    // Returns false when the wait runs out before the load or move has ended. With nothing started
    // yet it would return true at once, so it belongs after opened(), refresh() or the move.
    bool settled()
    {
        const bool done = QTest::qWaitFor(
            [this] { return !controller().isLoading() && !controller().isMovingToTrash(); });
        // The presenter may follow the controller a turn later, so pending events run before the
        // caller reads the screen.
        settleEvents();
        return done;
    }

    ScreenHarness harness;
};

} // namespace

TEST_F(DownloadsPresenterTest, TheFirstOpeningReadsOnceAndTheSectionsAreCountedForTheThreshold)
{
    harness.store().settings().setDownloadsReportEnabled(true);
    downloads();
    DownloadsReportPresenter presenter(harness.store().downloadsActions(), harness.store().clock());
    // Before the first read the counts are an empty list, not zeros, so they can't be indexed by
    // section yet.
    EXPECT_EQ(presenter.screen().state, DownloadsScreenState::loading);
    EXPECT_TRUE(presenter.screen().sectionCounts.isEmpty());
    // A read emits loadingChanged as it starts and as it ends, so the 2 expected below means one
    // read. The second opened() finds the report in place and must add nothing.
    QSignalSpy loads(&controller(), &DownloadsReportController::loadingChanged);
    presenter.opened();
    EXPECT_EQ(presenter.screen().state, DownloadsScreenState::loading) << "shown as the read starts";
    ASSERT_TRUE(settled());
    presenter.opened();
    EXPECT_EQ(loads.count(), 2) << "one read";

    const DownloadsReportScreen &screen = presenter.screen();
    EXPECT_EQ(screen.state, DownloadsScreenState::report);
    EXPECT_TRUE(screen.showsSelectionBar);
    ASSERT_EQ(screen.sectionCounts.size(), qsizetype(std::size(allDownloadsReportSections)));
    EXPECT_EQ(screen.sectionCounts.at(int(DownloadsReportSection::allFiles)), 3);
    EXPECT_EQ(screen.items.size(), 3);
    presenter.setSection(DownloadsReportSection::archives);
    EXPECT_EQ(presenter.screen().section, DownloadsReportSection::archives) << "at once";
    EXPECT_EQ(presenter.screen().items.size(), 2);

    // Each section's count is the number of files it lists, at either
    // threshold.
    for (DownloadAgeThreshold threshold : {DownloadAgeThreshold::thirty, DownloadAgeThreshold::ninety}) {
        presenter.setThreshold(threshold);
        EXPECT_EQ(presenter.screen().threshold, threshold);
        // A file can be in several sections, as project.zip is under all files, archives and
        // likely copies. The counts therefore don't add up to the total, and each is compared with
        // its own list.
        for (DownloadsReportSection section : allDownloadsReportSections) {
            presenter.setSection(section);
            EXPECT_EQ(presenter.screen().items.size(), presenter.screen().sectionCounts.at(int(section)))
                << rawValue(section).toStdString();
        }
    }
}

TEST_F(DownloadsPresenterTest, TheSelectionEnablesClearAndMoveAndAMoveLeavesTheReportStale)
{
    harness.store().settings().setDownloadsReportEnabled(true);
    downloads();
    DownloadsReportPresenter presenter(harness.store().downloadsActions(), harness.store().clock());
    presenter.opened();
    ASSERT_TRUE(settled());
    EXPECT_FALSE(presenter.screen().clearEnabled);
    EXPECT_FALSE(presenter.screen().moveEnabled);
    EXPECT_TRUE(presenter.screen().refreshEnabled);

    // Copied by value, as its id and name are still needed after the screen has changed. Which
    // file stands at index 1 depends on the report's order, so no name is written out.
    const DownloadReportItem copy = presenter.screen().items.at(1);
    presenter.toggleSelection(copy.id);
    EXPECT_EQ(presenter.screen().selection, QSet<QUuid>{copy.id});
    EXPECT_EQ(presenter.screen().selectionCount, selectionCountText(1));
    EXPECT_TRUE(presenter.screen().clearEnabled);
    EXPECT_TRUE(presenter.screen().moveEnabled);
    presenter.clearSelection();
    EXPECT_FALSE(presenter.screen().moveEnabled);

    presenter.toggleSelection(copy.id);
    presenter.moveSelectedToTrash();
    ASSERT_TRUE(settled());
    EXPECT_TRUE(harness.trashFiles().contains(copy.displayName));
    // A move doesn't read the folder again, so the report still describes it as it was. Selecting
    // stays off until a refresh, as the next test shows.
    EXPECT_TRUE(presenter.screen().showsStale);
    EXPECT_TRUE(presenter.screen().selectionDisabled);
    EXPECT_FALSE(presenter.screen().moveEnabled);

    presenter.closed();
    EXPECT_FALSE(harness.store().downloadsActions().showsReport());
}

// A read, a move and a second read, delivered in the turns the application
// uses: a read shows its start at once and its report when it arrives; a
// move marks the report stale as it ends. Every value delivered is what a
// presenter made at that moment shows, and the second report keeps no file,
// count or selection of the first.
TEST_F(DownloadsPresenterTest, ReportsDeliveredTurnByTurnShowEachTurnAsItIs)
{
    harness.store().settings().setDownloadsReportEnabled(true);
    downloads();
    DownloadsActions &actions = harness.store().downloadsActions();
    DownloadsReportPresenter presenter(actions, harness.store().clock());
    int deliveries = 0;
    int stale = 0;
    // Sender and receiver are one object in one thread, so the lambda runs inside the emission and
    // the fresh presenter sees the shared actions as they are at that moment.
    QObject::connect(&presenter, &DownloadsReportPresenter::changed, &presenter,
                     [&](const DownloadsReportScreen &screen) {
                         ++deliveries;
                         const DownloadsReportPresenter fresh(actions, harness.store().clock());
                         DownloadsReportScreen expected = fresh.screen();
                         // The two presenters may have read the clock at different moments, so the
                         // time is taken over and the comparison covers the other fields.
                         expected.now = screen.now;
                         EXPECT_EQ(screen, expected) << "delivery " << deliveries;
                         stale += screen == expected ? 0 : 1;
                     });
    presenter.opened();
    ASSERT_TRUE(settled());
    ASSERT_EQ(presenter.screen().items.size(), 3);
    const DownloadReportItem copy = presenter.screen().items.at(1);
    presenter.toggleSelection(copy.id);
    presenter.moveSelectedToTrash();
    ASSERT_TRUE(settled());
    ASSERT_TRUE(presenter.screen().showsStale);

    // One file moved out and one added gives 3 - 1 + 1 = 3 again. The count alone couldn't tell
    // the new report from the first, so the names are compared too.
    TreeBuilder(harness.home().path() + u"/Downloads"_s).file(u"Setup.pkg"_s, 700);
    presenter.refresh();
    ASSERT_TRUE(settled());
    EXPECT_EQ(stale, 0);
    const DownloadsReportScreen &screen = presenter.screen();
    // The lambda judges only what was delivered; this comparison finds a change that set off no
    // signal. The screen is copied because the temporary presenter is gone after this statement.
    DownloadsReportScreen fresh = DownloadsReportPresenter(actions, harness.store().clock()).screen();
    fresh.now = screen.now;
    EXPECT_EQ(screen, fresh) << "a change was never delivered";
    EXPECT_FALSE(screen.showsStale);
    QStringList names;
    for (const DownloadReportItem &item : screen.items)
        names.append(item.displayName);
    names.sort();
    // Whichever file was moved is taken out of the four, and both lists are sorted, so the
    // report's order plays no part.
    QStringList expected{u"Installer.dmg"_s, u"Setup.pkg"_s, u"project (2).zip"_s, u"project.zip"_s};
    expected.removeOne(copy.displayName);
    expected.sort();
    EXPECT_EQ(names, expected);
    EXPECT_EQ(screen.sectionCounts.at(int(DownloadsReportSection::allFiles)), 3);
    EXPECT_TRUE(screen.selection.isEmpty());
    EXPECT_FALSE(screen.moveEnabled);
    EXPECT_FALSE(screen.selectionDisabled);
}

// The clock moving on can carry a file over the age threshold: the tick that
// does shows the sections as they now are, not only the relative texts; a
// tick that carries nothing over changes only those.
TEST_F(DownloadsPresenterTest, AFileCrossingTheAgeThresholdAsTheClockMovesChangesItsSection)
{
    harness.store().settings().setDownloadsReportEnabled(true);
    TreeBuilder(harness.home().path() + u"/Downloads"_s).file(u"Fresh.deb"_s, 100);
    DownloadsReportPresenter presenter(harness.store().downloadsActions(), harness.store().clock());
    presenter.opened();
    ASSERT_TRUE(settled());
    presenter.setSection(DownloadsReportSection::oldInstallers);
    const int oldInstallers = int(DownloadsReportSection::oldInstallers);
    ASSERT_TRUE(presenter.screen().items.isEmpty());
    ASSERT_EQ(presenter.screen().sectionCounts.at(oldInstallers), 0);
    // Created after setSection(), so that change isn't counted.
    QSignalSpy changes(&presenter, &DownloadsReportPresenter::changed);

    // 31 days are 2,678,400 seconds, a day past the 30-day threshold. The spare day covers a file
    // written slightly later than the clock's time.
    harness.advanceClock(31 * 24 * 3600);
    presenter.minutePassed();
    ASSERT_EQ(changes.size(), 1);
    // The signal's second argument is a set of flags. Testing one bit lets other parts change in
    // the same tick.
    EXPECT_TRUE(changes.last().at(1).value<ChangeCoalescer::Parts>() & DownloadsReportPresenter::sectionPart);
    ASSERT_EQ(presenter.screen().items.size(), 1);
    EXPECT_EQ(presenter.screen().items.first().displayName, u"Fresh.deb"_s);
    EXPECT_EQ(presenter.screen().sectionCounts.at(oldInstallers), 1);
    EXPECT_EQ(presenter.screen().sectionCounts.at(int(DownloadsReportSection::recent)), 0);

    // The single file has already crossed, so another minute moves nothing. The flags are now
    // compared whole: a bit besides clockPart would fail.
    harness.advanceClock(60);
    presenter.minutePassed();
    ASSERT_EQ(changes.size(), 2);
    EXPECT_EQ(changes.last().at(1).value<ChangeCoalescer::Parts>(),
              ChangeCoalescer::Parts(DownloadsReportPresenter::clockPart));
}
