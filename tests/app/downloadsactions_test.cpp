/*
 * Exercises showing, revealing and trashing files from the Downloads report, first through a fully
 * wired store and then on parts built without that wiring. The move tests follow one path: switch
 * the report on in the settings, write files into the fake home, read the report, select rows by
 * id, move, then look at the disk, the Trash, the notice and the history. The order matters,
 * because a selection needs the ids of a report already read, and a file written after that
 * reading is not in it. Several store tests also read the saved records back from disk, while the
 * standalone ones inspect the history and clean run objects directly.
 */
#include "appstorefixture.h"
#include "unwiredparts.h"

#include "downloads/downloadsreportcontroller.h"
#include "support/faultyfilesystem.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace tarnel;
using tarnel::testing::TreeBuilder;
using tarnel::testing::waitForFuture;

namespace {

// The Downloads actions as the application state wires them: the report
// over the fake home's Downloads folder, the clean history and the notice.
class DownloadsActionsTest : public tarnel::testing::AppStoreTest {
protected:
    // The store builds its own controller over the platform's Downloads
    // folder, which the fake home places here.
    TreeBuilder downloads{home.path() + QStringLiteral("/Downloads")};

    // Blocks until the reading is done and then insists on a report, because reported() and
    // reportedNames() dereference it unchecked. A failed assertion leaves only this helper, so the
    // calling test still runs its next line.
    void refreshReport()
    {
        ASSERT_TRUE(waitForFuture(store->downloads()->refreshReport()));
        ASSERT_TRUE(store->downloads()->report());
    }
    // Returns a copy of the first row with this display name, so its path and id stay usable after
    // a refresh has replaced the report. An unknown name marks the test as failed and yields a
    // default item instead of stopping the test.
    DownloadReportItem reported(const QString &name) const
    {
        for (const DownloadReportItem &item : store->downloads()->report()->items) {
            if (item.displayName == name)
                return item;
        }
        ADD_FAILURE() << "not in the report: " << name.toStdString();
        return {};
    }
    // Keeps the order of the report's rows, so comparing against a list checks the sorting as well
    // as the content.
    QStringList reportedNames() const
    {
        QStringList names;
        for (const DownloadReportItem &item : store->downloads()->report()->items)
            names.append(item.displayName);
        return names;
    }
    void select(const QString &name) { store->downloads()->toggleSelection(reported(name).id); }
    // Reads the records folder through a reader of its own instead of asking the store's history,
    // so the result shows what reached the disk even when the history was never loaded. A page
    // that cannot be loaded becomes an empty list, which is why callers assert the size before
    // they index into it.
    QList<CleanHistoryEntry> savedRecords() const
    {
        const auto page = CleanRecordFiles(platform::posixFileSystem(), recordsFolder()).loadHistory(0, 100);
        return page ? page->entries : QList<CleanHistoryEntry>();
    }
    // Callers check the notice, the saved record and the refreshed report straight after this
    // returns, so the future has to cover the whole chain and not just the move of the files.
    void move() { ASSERT_TRUE(waitForFuture(store->downloadsActions().moveSelectedToTrash())); }
};

} // namespace

TEST_F(DownloadsActionsTest, WhileTheReportIsOffEveryActionLeadsToTheSettingsAndNothingMoves)
{
    downloads.file(QStringLiteral("Setup.dmg"), 10);
    // No report has been read in this test, so the item for the reveal is made by hand and carries
    // nothing but a path.
    DownloadReportItem item;
    item.path = downloads.path(QStringLiteral("Setup.dmg"));
    struct Case {
        const char *name;
        std::function<void()> act;
        bool showsReportAfter;
    };
    // The last column is the expected flag after the action. Showing the report leaves it on,
    // while a reveal or a move turns it off, although every case starts with it on.
    const Case cases[] = {
        {"show", [&] { store->downloadsActions().showReport(); }, true},
        {"reveal", [&] { store->downloadsActions().reveal(item); }, false},
        {"move", [&] { EXPECT_TRUE(waitForFuture(store->downloadsActions().moveSelectedToTrash())); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both values are put back before each case. The case before has left the section on the
        // settings, and without the reset the next one would pass even if its action did nothing.
        store->downloadsActions().setShowsReport(true);
        store->navigation().setSelectedSection(AppSection::overview);
        c.act();
        EXPECT_EQ(store->navigation().selectedSection(), AppSection::settings);
        EXPECT_EQ(store->downloadsActions().showsReport(), c.showsReportAfter);
    }
    // No path reached the file manager, so the reveal was held back; the file in place and the
    // empty Trash say the same of the move.
    EXPECT_TRUE(workspace->selected.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(item.path));
    EXPECT_TRUE(trashFiles().isEmpty());

    store->settings().setDownloadsReportEnabled(true);
    // Switched off first, so that only showReport() can account for the flag being on afterwards.
    store->downloadsActions().setShowsReport(false);
    store->downloadsActions().showReport();
    EXPECT_TRUE(store->downloadsActions().showsReport());
    EXPECT_EQ(store->navigation().selectedSection(), AppSection::settings); // the section is left alone
}

TEST_F(DownloadsActionsTest, AMoveGoesToTheTrashIsRecordedAndSelectedInTheHistoryAndTheReportRefreshes)
{
    store->settings().setDownloadsReportEnabled(true);
    downloads.file(QStringLiteral("Setup.dmg"), 1000).file(QStringLiteral("Tools.zip"), 20);
    // The history is loaded before the move so that the new record can be listed and selected in
    // it. The test with a changed file skips this step and expects no selection.
    ASSERT_TRUE(waitForFuture(store->history().loadPage(true)));
    refreshReport();
    // Copied before the move, since the row is missing from the report that is read afterwards and
    // its path is still needed below.
    const DownloadReportItem setup = reported(QStringLiteral("Setup.dmg"));
    select(QStringLiteral("Setup.dmg"));

    move();

    EXPECT_FALSE(QFileInfo::exists(setup.path));
    EXPECT_EQ(trashFiles(), QStringList{QStringLiteral("Setup.dmg")});
    // In the freedesktop.org Trash layout each trashed file has a companion in the info folder,
    // here Setup.dmg.trashinfo. Finding it shows a proper move to the Trash and not just a file
    // renamed into the files folder.
    EXPECT_TRUE(QFileInfo::exists(home.path() + QStringLiteral("/.local/share/Trash/info/Setup.dmg.trashinfo")));
    EXPECT_EQ(store->cleanRun().cleanNotice(),
              (CleanNotice{CleanNotice::Kind::success, QStringLiteral("Moved to Trash"),
                           QStringLiteral("1 Downloads item moved to Trash.")}));

    const QList<CleanHistoryEntry> saved = savedRecords();
    ASSERT_EQ(saved.size(), 1);
    const CleanOperationRecord &record = saved[0].record;
    EXPECT_EQ(record.source, CleanOperationRecord::Source::downloads);
    ASSERT_EQ(record.items.size(), 1);
    EXPECT_EQ(record.items[0].path, setup.path);
    EXPECT_EQ(record.items[0].outcome, QStringLiteral("movedToTrash"));
    // Only the selected Setup.dmg counts, with its 1000 bytes; the 20 bytes of Tools.zip are not
    // part of the record.
    EXPECT_EQ(record.movedBytes, 1000);
    ASSERT_TRUE(record.items[0].trashPath);
    EXPECT_TRUE(QFileInfo::exists(*record.items[0].trashPath));
    ASSERT_EQ(store->history().entries().size(), 1);
    // The id comes from the record read off the disk, so this ties the entry selected in memory to
    // the one that was saved.
    EXPECT_EQ(store->history().selectedID(), record.id);

    EXPECT_EQ(reportedNames(), QStringList{QStringLiteral("Tools.zip")});
    EXPECT_FALSE(store->downloads()->isStale());
    EXPECT_TRUE(store->downloads()->authorization());

    // The clean run's state still describes the last clean of scan artefacts.
    EXPECT_FALSE(store->cleanRun().lastCleanRecord());
    EXPECT_FALSE(store->cleanRun().lastRecordURL());
    EXPECT_FALSE(store->cleanRun().cleanResult());
    EXPECT_FALSE(store->cleanRun().isCleaning());

    // A file gone since its report row is still handed over: the file manager
    // shows its folder when it cannot select it.
    store->downloadsActions().reveal(setup);
    EXPECT_EQ(workspace->selected, QList<QStringList>{QStringList{setup.path}});

    // Scanning again for the record shows the report read afresh.
    downloads.file(QStringLiteral("Later.pkg"), 5);
    // The section and the flag are moved away from the expected values first, so the checks below
    // can hold only if scanning again sets them.
    store->navigation().setSelectedSection(AppSection::history);
    store->downloadsActions().setShowsReport(false);
    ASSERT_TRUE(waitForFuture(store->scanActions().scanAgainForRecord(store->history().selectedEntry())));
    EXPECT_EQ(store->navigation().selectedSection(), AppSection::overview);
    EXPECT_TRUE(store->downloadsActions().showsReport());
    EXPECT_EQ(reportedNames(), (QStringList{QStringLiteral("Later.pkg"), QStringLiteral("Tools.zip")}));
}

TEST_F(DownloadsActionsTest, AFileChangedSinceTheReportStaysInPlaceAndIsCountedAsAProblem)
{
    store->settings().setDownloadsReportEnabled(true);
    downloads.file(QStringLiteral("Setup.dmg"), 100).file(QStringLiteral("Tools.zip"), 20);
    refreshReport();
    select(QStringLiteral("Setup.dmg"));
    select(QStringLiteral("Tools.zip"));
    // The selected row still describes 20 bytes while the disk now holds 25, and that difference
    // is what must keep the file from being moved.
    downloads.file(QStringLiteral("Tools.zip"), 25); // grew after the report

    move();

    EXPECT_TRUE(QFileInfo::exists(downloads.path(QStringLiteral("Tools.zip"))));
    EXPECT_EQ(trashFiles(), QStringList{QStringLiteral("Setup.dmg")});
    // One refused file is enough to make the whole notice a failure, though the text still counts
    // the one that was moved.
    EXPECT_EQ(store->cleanRun().cleanNotice(),
              (CleanNotice{CleanNotice::Kind::failure, QStringLiteral("Downloads Need Attention"),
                           QStringLiteral("Moved 1; 1 could not be moved. Refresh the report before trying again.")}));
    const QList<CleanHistoryEntry> saved = savedRecords();
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved[0].record.movedCount, 1);
    EXPECT_EQ(saved[0].record.failedCount, 1);
    // The refused file is kept in the record next to the moved one: 1 moved and 1 failed make 2
    // items.
    EXPECT_EQ(saved[0].record.items.size(), 2);
    // The history was never shown: it is not loaded now either.
    EXPECT_FALSE(store->history().hasLoaded());
    EXPECT_FALSE(store->history().selectedID());
}

TEST_F(DownloadsActionsTest, AMoveWithoutAReportAsksForARefreshAndOneWithNothingSelectedDoesNothing)
{
    store->settings().setDownloadsReportEnabled(true);
    downloads.file(QStringLiteral("Setup.dmg"), 10);

    // The report is switched on but has never been read, so the move ends in a notice. Its future
    // must still finish, since move() waits for it.
    move();
    EXPECT_EQ(store->cleanRun().cleanNotice(),
              (CleanNotice{CleanNotice::Kind::failure, QStringLiteral("Downloads Refresh Needed"),
                           QStringLiteral("Refresh the Downloads report before moving anything to Trash.")}));

    refreshReport();
    const QUuid reportID = store->downloads()->report()->id;
    move();
    // Nothing selected means nothing to tell, and the request for a refresh left by the first move
    // is gone by now too.
    EXPECT_FALSE(store->cleanRun().cleanNotice());
    EXPECT_EQ(store->downloads()->report()->id, reportID); // not read again

    EXPECT_TRUE(savedRecords().isEmpty());
    EXPECT_TRUE(trashFiles().isEmpty());
}

TEST_F(DownloadsActionsTest, ARecordThatCannotBeSavedIsReportedInPlaceOfTheSummaryAndTheReportStillRefreshes)
{
    // This is a local that dies with the test body, while the store is a fixture member that would
    // outlive it. The store writing through it is therefore released at the end of the test.
    tarnel::testing::FaultyFileSystem faulty;
    // Creating the records folder fails with a permission error, which stops the record from being
    // saved but leaves the move to the Trash working.
    faulty.fail(tarnel::testing::FaultyFileSystem::Operation::makeDirectory, recordsFolder(), EACCES);
    makeStore({}, faulty);
    store->settings().setDownloadsReportEnabled(true);
    downloads.file(QStringLiteral("Setup.dmg"), 10).file(QStringLiteral("Tools.zip"), 20);
    refreshReport();
    select(QStringLiteral("Setup.dmg"));

    move();

    // Failing to save the record does not undo the move: the file stays in the Trash.
    EXPECT_EQ(trashFiles(), QStringList{QStringLiteral("Setup.dmg")});
    ASSERT_TRUE(store->cleanRun().cleanNotice());
    EXPECT_EQ(store->cleanRun().cleanNotice()->kind, CleanNotice::Kind::failure);
    EXPECT_EQ(store->cleanRun().cleanNotice()->title, QStringLiteral("Downloads Report Not Saved"));
    // Only the fixed beginning is compared, because the text after the colon depends on the cause
    // of the failure.
    EXPECT_TRUE(store->cleanRun().cleanNotice()->message.startsWith(
        QStringLiteral("Files were processed, but the History record could not be saved: ")));
    EXPECT_FALSE(store->history().selectedID());
    EXPECT_EQ(reportedNames(), QStringList{QStringLiteral("Tools.zip")});
    store.reset(); // before the file system it writes through
}

// Built alone, nothing wired to it: with the report off, each action says
// once that the Settings are needed (where to go is its owner's business)
// and nothing is shown or moved.
TEST(DownloadsActionsAlone, WhileTheReportIsOffEachActionAsksOnceForTheSettingsAndNothingMoves)
{
    tarnel::testing::UnwiredParts parts;
    TreeBuilder downloads{parts.home.path() + QStringLiteral("/Downloads")};
    downloads.file(QStringLiteral("Setup.dmg"), 10);
    DownloadReportItem item;
    item.path = downloads.path(QStringLiteral("Setup.dmg"));
    DownloadsActions &actions = parts.downloadsActions;
    const struct {
        const char *name;
        std::function<void()> act;
        bool showsReportAfter;
    } cases[] = {
        {"show", [&] { actions.showReport(); }, true},
        {"reveal", [&] { actions.reveal(item); }, false},
        {"move", [&] { EXPECT_TRUE(waitForFuture(actions.moveSelectedToTrash())); }, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        actions.setShowsReport(true);
        // A new spy for each case starts counting at zero, so 1 means this action asked exactly
        // once.
        QSignalSpy asked(&actions, &DownloadsActions::settingsNeeded);
        c.act();
        EXPECT_EQ(asked.count(), 1);
        EXPECT_EQ(actions.showsReport(), c.showsReportAfter);
    }
    EXPECT_TRUE(parts.workspace->selected.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(item.path));
    EXPECT_TRUE(parts.trashFiles().isEmpty());

    parts.settings.setDownloadsReportEnabled(true);
    QSignalSpy asked(&actions, &DownloadsActions::settingsNeeded);
    // The last case of the loop left the flag off, so finding it on now is the work of this call.
    actions.showReport();
    EXPECT_TRUE(actions.showsReport());
    EXPECT_EQ(asked.count(), 0);
}

// Built alone: a move leaves its record in the history it was given, listed
// and chosen there, and its notice on the clean run it was given, whose own
// clean state stays untouched; the report is read afresh.
TEST(DownloadsActionsAlone, AMoveIsRecordedInTheGivenHistoryAndToldInTheGivenNotice)
{
    tarnel::testing::UnwiredParts parts;
    TreeBuilder downloads{parts.home.path() + QStringLiteral("/Downloads")};
    downloads.file(QStringLiteral("Setup.dmg"), 1000).file(QStringLiteral("Tools.zip"), 20);
    parts.settings.setDownloadsReportEnabled(true);
    ASSERT_TRUE(waitForFuture(parts.history.loadPage(true)));
    ASSERT_TRUE(waitForFuture(parts.downloads.refreshReport()));
    ASSERT_TRUE(parts.downloads.report());
    QString setupPath;
    // Selects the row by its id and keeps its path in the same pass, as the move replaces the
    // report these items belong to.
    for (const DownloadReportItem &item : parts.downloads.report()->items) {
        if (item.displayName == QStringLiteral("Setup.dmg")) {
            parts.downloads.toggleSelection(item.id);
            setupPath = item.path;
        }
    }
    // An empty path means the row was not found and nothing is selected, so the move below would
    // have nothing to do.
    ASSERT_FALSE(setupPath.isEmpty());

    ASSERT_TRUE(waitForFuture(parts.downloadsActions.moveSelectedToTrash()));

    EXPECT_FALSE(QFileInfo::exists(setupPath));
    EXPECT_EQ(parts.trashFiles(), QStringList{QStringLiteral("Setup.dmg")});
    EXPECT_EQ(parts.cleanRun.cleanNotice(), (CleanNotice{CleanNotice::Kind::success, QStringLiteral("Moved to Trash"),
                                                         QStringLiteral("1 Downloads item moved to Trash.")}));
    ASSERT_EQ(parts.history.entries().size(), 1);
    EXPECT_EQ(parts.history.entries().first().record.source, CleanOperationRecord::Source::downloads);
    EXPECT_EQ(parts.history.selectedID(), parts.history.entries().first().record.id);
    EXPECT_FALSE(parts.cleanRun.lastCleanRecord());
    ASSERT_TRUE(parts.downloads.report());
    ASSERT_EQ(parts.downloads.report()->items.size(), 1);
    EXPECT_EQ(parts.downloads.report()->items.first().displayName, QStringLiteral("Tools.zip"));
}
