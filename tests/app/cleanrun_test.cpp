/*
 * Drives whole cleans through the application state and looks at everything they leave behind: the
 * disk, the trash, the saved record, the history, the scan result, the selection and what the user
 * is shown. A test shows a scan, selects items, requests the clean, answers its questions if there
 * are any, and waits for the future of the run. The moves happen on another thread, which lets
 * some tests hold one with semaphores and change the state meanwhile. The last test does without
 * the application state and puts the same parts together by itself.
 */
#include "appstorefixture.h"
#include "unwiredparts.h"

#include "app/cleanhistory.h"
#include "support/faultyfilesystem.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <semaphore>

using namespace tarnel;
using tarnel::testing::waitForFuture;

namespace {

// The clean run as the application state drives it: requests from the
// selection, the run on the worker, and what the user is shown after it.
class CleanRunTest : public tarnel::testing::AppStoreTest {};

} // namespace

// A request either starts the clean at once or leaves a question pending, and confirming that one
// brings up the next question or starts the clean. The simulator question comes before the review
// question.
TEST_F(CleanRunTest, RequestsAskTheConfirmationsTheyNeedInOrder)
{
    struct Case {
        const char *name;
        bool hasDevice;
        bool hasReview;
        // Decides on the review question alone; a selected device is asked about whatever this
        // says.
        bool settingOn;
        QList<CleanConfirmationKind> asked;
    };
    using Kind = CleanConfirmationKind;
    const Case cases[] = {
        {"device and review, setting on", true, true, true, {Kind::simulator, Kind::review}},
        {"device and review, setting off", true, true, false, {Kind::simulator}},
        {"review only, setting on", false, true, true, {Kind::review}},
        {"review only, setting off", false, true, false, {}},
        {"devices only, setting on", true, false, true, {Kind::simulator}},
        {"safe only", false, false, true, {}},
    };
    // Gives each round folders of its own, since those of the round before have been cleaned away.
    int index = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each round has one folder that needs no question of its own, so there is something to
        // clean even in the row without any confirmation.
        QList<ArtefactItem> items{folderItem(QStringLiteral("s%1/node_modules").arg(index))};
        if (c.hasReview)
            items.append(folderItem(QStringLiteral("r%1/vendor").arg(index), SafetyLevel::reviewFirst));
        if (c.hasDevice)
            items.append(device());
        ++index;
        showScan(items);
        store->settings().setRequireConfirmationForReviewItems(c.settingOn);
        for (const ArtefactItem &item : items)
            store->selection().toggleSelection(item);

        store->cleanRun().requestClean(CleanScope::allSelected());
        QList<Kind> asked;
        // Read afresh on every pass, because confirming replaces the pending question or clears
        // it. When nothing has to be asked the loop is skipped and the clean has already been
        // started by the request.
        while (store->cleanRun().pendingClean()) {
            asked.append(store->cleanRun().pendingClean()->kind);
            store->cleanRun().confirmPendingClean();
        }
        EXPECT_EQ(asked, c.asked);
        ASSERT_TRUE(waitForFuture(store->cleanRun().lastStartedClean()));
        EXPECT_FALSE(store->cleanRun().isCleaning());
        EXPECT_TRUE(store->cleanRun().cleanResult().has_value());
    }
}

// Two of three folders are selected and the device is not, so the test sees both what goes and
// what has to stay.
TEST_F(CleanRunTest, ACleanMovesTheTreeToTheTrashRecordsItAndUpdatesTheResult)
{
    const ArtefactItem web = folderItem(QStringLiteral("web/node_modules"));
    const ArtefactItem api = folderItem(QStringLiteral("api/node_modules"));
    const ArtefactItem kept = folderItem(QStringLiteral("docs/node_modules"));
    showScan({web, api, kept, device()});
    store->selection().toggleSelection(web);
    store->selection().toggleSelection(api);
    QSignalSpy results(&store->cleanRun(), &CleanRun::cleanResultChanged);

    runClean(CleanScope::allSelected());

    EXPECT_FALSE(QFileInfo::exists(web.path));
    EXPECT_FALSE(QFileInfo::exists(api.path));
    EXPECT_TRUE(QFileInfo::exists(kept.path));
    // Both folders are called node_modules, so the trash has to rename the second one instead of
    // putting it over the first.
    EXPECT_EQ(trashFiles(), (QStringList{QStringLiteral("node_modules"), QStringLiteral("node_modules.2")}));
    // The trash keeps a separate info file for each item it holds, needed to restore it to its old
    // place.
    EXPECT_EQ(QDir(home.path() + QStringLiteral("/.local/share/Trash/info")).entryList(QDir::Files).size(), 2);
    EXPECT_EQ(store->cleanRun().lastTrashURLs().size(), 2);

    ASSERT_TRUE(store->cleanRun().lastCleanRecord());
    EXPECT_EQ(store->cleanRun().lastCleanRecord()->movedCount, 2);
    EXPECT_EQ(store->cleanRun().lastCleanRecord()->movedBytes, 200);
    ASSERT_TRUE(store->cleanRun().lastRecordURL());
    EXPECT_TRUE(QFileInfo::exists(*store->cleanRun().lastRecordURL()));

    // The folder that was kept and the device are left: four shown, two moved.
    EXPECT_EQ(store->scanSession().result().artefacts.size(), 2);
    EXPECT_TRUE(store->selection().selectedItemIDs().isEmpty());
    ASSERT_TRUE(store->cleanRun().cleanResult());
    EXPECT_EQ(store->cleanRun().cleanResult()->artefactCount, 2);
    EXPECT_GE(results.count(), 1);
    // Taking out what was cleaned does not make the scan stale, so another clean could follow
    // without a new scan.
    EXPECT_TRUE(store->scanSession().hasWriteAuthorization());
}

// A clean ends in a report or a notice, not both. With the report switched off and nothing gone
// wrong, the notice remains and the result stays empty.
TEST_F(CleanRunTest, WithoutTheReportSettingASuccessfulCleanPostsANotice)
{
    const ArtefactItem web = folderItem(QStringLiteral("web/node_modules"));
    showScan({web});
    store->settings().setShowReportAfterCleaning(false);
    store->selection().toggleSelection(web);

    runClean(CleanScope::singleItem(web.id));

    EXPECT_FALSE(store->cleanRun().cleanResult());
    ASSERT_TRUE(store->cleanRun().cleanNotice());
    EXPECT_EQ(store->cleanRun().cleanNotice()->kind, CleanNotice::Kind::success);
    EXPECT_EQ(store->cleanRun().cleanNotice()->message,
              platform::platformWords().systemSubject
                  + QStringLiteral(" will reclaim the space after Trash is emptied."));
}

// The folder is still there and still selected, but the scan is no longer valid when the clean
// starts. It then moves nothing, drops the selection and explains itself with a notice.
TEST_F(CleanRunTest, ACleanWithoutAuthorisationEmptiesTheSelectionAndAsksForAScan)
{
    const ArtefactItem web = folderItem(QStringLiteral("web/node_modules"));
    showScan({web});
    store->selection().toggleSelection(web);
    store->scanSession().invalidate(QStringLiteral("stale"));

    // Called directly, past the request and its questions, so that the check made by the clean
    // itself is what gets tested.
    ASSERT_TRUE(waitForFuture(store->cleanRun().performClean(CleanScope::allSelected(), {web.id})));

    EXPECT_TRUE(store->selection().selectedItemIDs().isEmpty());
    ASSERT_TRUE(store->cleanRun().cleanNotice());
    EXPECT_EQ(store->cleanRun().cleanNotice()->title, QStringLiteral("Scan Needed"));
    EXPECT_TRUE(QFileInfo::exists(web.path));
}

// The items are fixed when the clean is requested. Were the selection read again on confirming,
// the folder added in between would be moved without the user having been asked about it.
TEST_F(CleanRunTest, AConfirmedCleanNeverTakesItemsSelectedAfterTheRequest)
{
    const ArtefactItem web = folderItem(QStringLiteral("web/node_modules"));
    const ArtefactItem later = folderItem(QStringLiteral("api/node_modules"));
    // Needed for its question: without a device the request would start at once and there would be
    // no pending clean to select something behind.
    const ArtefactItem phone = device();
    showScan({web, later, phone});
    store->selection().toggleSelection(web);
    store->selection().toggleSelection(phone);
    store->cleanRun().requestClean(CleanScope::allSelected());
    ASSERT_TRUE(store->cleanRun().pendingClean());

    store->selection().toggleSelection(later); // after the user was asked
    store->cleanRun().confirmPendingClean();
    ASSERT_TRUE(waitForFuture(store->cleanRun().lastStartedClean()));

    EXPECT_FALSE(QFileInfo::exists(web.path));
    EXPECT_TRUE(QFileInfo::exists(later.path));
    // The device is cleaned along with the folder, by way of the device deletion and not the
    // trash.
    EXPECT_EQ(deletedDevices.size(), 1);
    EXPECT_TRUE(store->selection().selectedItemIDs().contains(later.id));
}

// A clean stopped part-way shows its report with what it skipped whether or
// not the settings ask for a report: a success notice would hide the items
// left in place.
TEST_F(CleanRunTest, ACleanStopsMovingOnceTheResultIsInvalidatedMidBatchAndAlwaysReportsTheSkipped)
{
    for (const bool reportSetting : {true, false}) {
        SCOPED_TRACE(reportSetting ? "report after cleaning on" : "report after cleaning off");
        // The first semaphore tells the test that a move has begun, the second keeps that move
        // waiting until the test has changed the rules.
        std::binary_semaphore firstStarted(0);
        std::binary_semaphore mayGoOn(0);
        int calls = 0;
        makeStore([&](const platform::TrashRequest &request) -> platform::TrashResult {
            // Holds the first call alone. Should a second one come after all, it runs through and
            // shows up in the count instead of hanging the test.
            if (++calls == 1) {
                firstStarted.release();
                mayGoOn.acquire();
            }
            return platform::systemTrashOperation()(request);
        });
        store->settings().setShowReportAfterCleaning(reportSetting);
        const QList<ArtefactItem> items{folderItem(QStringLiteral("a/node_modules")),
                                        folderItem(QStringLiteral("b/node_modules")),
                                        folderItem(QStringLiteral("c/node_modules"))};
        showScan(items);
        store->selection().selectSafe();
        int successNotices = 0;
        QObject::connect(&store->cleanRun(), &CleanRun::cleanNoticeChanged, store.get(),
                         [&](const std::optional<CleanNotice> &notice) {
                             // Adds one for a success notice and nothing for another kind or for a
                             // notice being cleared.
                             successNotices += notice && notice->kind == CleanNotice::Kind::success;
                         });
        store->cleanRun().requestClean(CleanScope::allSelected());

        // Polls with the event loop running, because a blocking acquire would stop this thread,
        // which the start of the clean still depends on.
        while (!firstStarted.try_acquire())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // A new rule invalidates (each round its own: the rules file outlives the store).
        store->ignoreRules().add(IgnoreRule(IgnoreRule::Kind::folder,
                                            reportSetting ? QStringLiteral("/elsewhere") : QStringLiteral("/other")));
        // Released after the rule is in place, so the scan is certain to have become invalid
        // between the first item and the second.
        mayGoOn.release();
        ASSERT_TRUE(waitForFuture(store->cleanRun().lastStartedClean()));

        // The move under way is finished and no other is begun: of three items one is moved and
        // two are skipped, each adding up to the numbers below.
        EXPECT_EQ(calls, 1);
        EXPECT_FALSE(QFileInfo::exists(items[0].path));
        EXPECT_TRUE(QFileInfo::exists(items[1].path));
        EXPECT_TRUE(QFileInfo::exists(items[2].path));
        ASSERT_TRUE(store->cleanRun().lastCleanRecord());
        EXPECT_EQ(store->cleanRun().lastCleanRecord()->skippedCount, 2);
        EXPECT_EQ(store->cleanRun().lastCleanRecord()->items[1].detail,
                  QStringLiteral("Run a fresh scan before moving anything to Trash."));
        ASSERT_TRUE(store->cleanRun().cleanResult());
        EXPECT_EQ(store->cleanRun().cleanResult()->skippedCount, 2);
        EXPECT_EQ(store->cleanRun().cleanResult()->artefactCount, 1);
        EXPECT_EQ(successNotices, 0);
    }
}

// A scan completes while a clean is in the middle of its move. The clean's removals belong to the
// old result and must leave the new one as the scan delivered it.
TEST_F(CleanRunTest, ACleanOverlappingANewScanDoesNotApplyItsRemovalsToTheNewResult)
{
    std::binary_semaphore started(0);
    std::binary_semaphore mayGoOn(0);
    makeStore([&](const platform::TrashRequest &request) -> platform::TrashResult {
        started.release();
        mayGoOn.acquire();
        return platform::systemTrashOperation()(request);
    });
    const ArtefactItem web = folderItem(QStringLiteral("web/node_modules"));
    showScan({web});
    store->selection().toggleSelection(web);
    store->cleanRun().requestClean(CleanScope::allSelected());
    while (!started.try_acquire())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);

    // The same folder as a new scan would find it: same path, new id. Matching removals by path
    // would wrongly take it out of the new result.
    ArtefactItem again = web;
    again.id = QUuid::createUuid();
    nextResult = ScanResult::build({again}, {}, 0, 0);
    QFuture<void> rescanned = store->scanActions().scan({tree.root()}, {});
    // The scan is over before the move may go on, so the clean always ends on a result that is not
    // its own.
    ASSERT_TRUE(waitForFuture(rescanned));
    mayGoOn.release();
    ASSERT_TRUE(waitForFuture(store->cleanRun().lastStartedClean()));

    ASSERT_EQ(store->scanSession().result().artefacts.size(), 1);
    EXPECT_EQ(store->scanSession().result().artefacts[0].id, again.id);
    EXPECT_FALSE(store->selection().selectedItemIDs().contains(web.id));
}

// The order matters to whoever listens: the record is on disk before the history lists it, and the
// result and selection are up to date before the report appears.
TEST_F(CleanRunTest, TheEndOfACleanSavesTheRecordListsItAppliesTheResultThenShowsIt)
{
    const ArtefactItem web = folderItem(QStringLiteral("web/node_modules"));
    const ArtefactItem api = folderItem(QStringLiteral("api/node_modules"));
    showScan({web, api});
    store->settings().setShowReportAfterCleaning(true);
    // Done before the signals are connected, so whatever loading and selecting set off stays out
    // of the recorded steps.
    ASSERT_TRUE(waitForFuture(store->history().loadPage(true)));
    store->selection().toggleSelection(web);

    QStringList steps;
    // Folds repeated signals of the same kind into one step, since their number does not matter. A
    // step that came back later, after another, would still show up.
    const auto step = [&steps](const QString &name) {
        if (steps.isEmpty() || steps.last() != name)
            steps.append(name);
    };
    CleanRun &run = store->cleanRun();
    QObject::connect(&run, &CleanRun::lastRecordURLChanged, [&] { step(QStringLiteral("record saved")); });
    QObject::connect(&store->history(), &CleanHistory::selectedIDChanged, [&] { step(QStringLiteral("listed")); });
    QObject::connect(&store->scanSession(), &ScanSessionController::resultChanged,
                     [&] { step(QStringLiteral("result applied")); });
    QObject::connect(&store->selection(), &Selection::selectedItemIDsChanged,
                     [&] { step(QStringLiteral("selection")); });
    // The same signal tells that a result was cleared, which is no step; the report counts as
    // shown when there is a value.
    QObject::connect(&run, &CleanRun::cleanResultChanged, [&](const std::optional<CleanResult> &result) {
        if (result)
            step(QStringLiteral("shown"));
    });
    QSignalSpy cleaning(&run, &CleanRun::isCleaningChanged);

    runClean(CleanScope::allSelected());

    EXPECT_EQ(steps,
              (QStringList{QStringLiteral("record saved"), QStringLiteral("listed"), QStringLiteral("result applied"),
                           QStringLiteral("selection"), QStringLiteral("shown")}));
    ASSERT_TRUE(run.lastCleanRecord());
    // The history does not just list the new record but selects it.
    EXPECT_EQ(store->history().selectedID(), run.lastCleanRecord()->id);
    // The run counts as running until its last step.
    ASSERT_EQ(cleaning.count(), 2);
    EXPECT_FALSE(cleaning.last().first().toBool());
}

// Saving the record comes after the moves, so its failure must not undo or stop anything: the
// folder is gone, the result is updated and the run ends.
TEST_F(CleanRunTest, ARecordThatCannotBeSavedIsOneMoreErrorAndTheCleanStillEnds)
{
    tarnel::testing::FaultyFileSystem faulty;
    // Only creating the records folder fails, so the move to the trash goes through and saving is
    // the single thing that goes wrong.
    faulty.fail(tarnel::testing::FaultyFileSystem::Operation::makeDirectory, recordsFolder(), EACCES);
    makeStore({}, faulty);
    store->settings().setShowReportAfterCleaning(false);
    const ArtefactItem web = folderItem(QStringLiteral("web/node_modules"));
    const ArtefactItem api = folderItem(QStringLiteral("api/node_modules"));
    showScan({web, api});
    store->selection().toggleSelection(web);
    QSignalSpy loading(&store->history(), &CleanHistory::isLoadingChanged);

    runClean(CleanScope::allSelected());

    CleanRun &run = store->cleanRun();
    EXPECT_FALSE(QFileInfo::exists(web.path));
    // The record exists in memory even though no file could be written, and the missing file shows
    // as an empty URL.
    ASSERT_TRUE(run.lastCleanRecord());
    EXPECT_FALSE(run.lastRecordURL());
    ASSERT_EQ(run.cleanErrors().size(), 1);
    EXPECT_TRUE(run.cleanErrors().first().startsWith(QStringLiteral("Could not save the clean report \u2014 ")));
    EXPECT_EQ(loading.count(), 0); // nothing to list
    // The result still loses what was cleaned, and the error brings the report
    // although the settings ask for none.
    ASSERT_EQ(store->scanSession().result().artefacts.size(), 1);
    EXPECT_EQ(store->scanSession().result().artefacts.first().id, api.id);
    EXPECT_TRUE(store->selection().selectedItemIDs().isEmpty());
    ASSERT_TRUE(run.cleanResult());
    EXPECT_FALSE(run.cleanNotice());
    EXPECT_FALSE(run.isCleaning());
    store.reset(); // before the file system it writes through
}

// A clean asked for while another is past its moves, with their failures
// already listed: the start it makes a turn later does nothing at all, so
// the running clean's errors, report and record stay its own.
TEST_F(CleanRunTest, AStartWhileACleanEndsChangesNotEvenItsErrors)
{
    const ArtefactItem web = folderItem(QStringLiteral("web/node_modules"));
    const ArtefactItem gone = folderItem(QStringLiteral("blog/node_modules"));
    showScan({web, gone});
    // Removed after the scan, so the clean still knows the folder but its move fails. That failure
    // fills the error list, which is the moment the handler below waits for.
    ASSERT_TRUE(QDir(gone.path).removeRecursively());
    store->selection().selectSafe();
    CleanRun &run = store->cleanRun();
    bool askedAgain = false;
    QObject::connect(&run, &CleanRun::cleanErrorsChanged, store.get(), [&](const QStringList &errors) {
        // Lets through the first list with an error in it while the clean is running. An emptied
        // list or a signal after the end would be the wrong moment.
        if (errors.isEmpty() || !run.isCleaning() || askedAgain)
            return;
        // Set before the request, so a signal raised by the request itself cannot ask a third
        // time.
        askedAgain = true;
        run.requestClean(CleanScope::allSelected());
    });
    run.requestClean(CleanScope::allSelected());
    // Waits on the state instead of a future, because the second request is made inside a signal
    // of the run and the test has no hold on that moment.
    ASSERT_TRUE(QTest::qWaitFor([&] { return askedAgain && !run.isCleaning(); }, 20'000));
    ASSERT_TRUE(waitForFuture(run.lastStartedClean()));

    ASSERT_EQ(run.cleanErrors().size(), 1);
    EXPECT_TRUE(run.cleanErrors().first().startsWith(gone.displayName));
    ASSERT_TRUE(run.cleanResult());
    EXPECT_EQ(run.cleanResult()->failedCount, 1);
    EXPECT_EQ(run.cleanResult()->artefactCount, 1);
    ASSERT_TRUE(run.lastCleanRecord());
    // Both items of the first clean. A second run that had really started would have left a record
    // without the folder already moved.
    EXPECT_EQ(run.lastCleanRecord()->items.size(), 2);
    EXPECT_TRUE(store->selection().selectedItemIDs().contains(gone.id)) << "a failed item stays selected";
}

// Built alone, with no owner to wire it to the selection: a clean of one
// selected artefact takes that one out of the result and, through the
// session, out of the selection; the other selected artefact stays selected
// and in place, and so does one a failed move left behind.
TEST(CleanRunAlone, ACleanDeselectsExactlyWhatItMovedThroughTheSession)
{
    tarnel::testing::UnwiredParts parts;
    const ArtefactItem web = parts.folderItem(QStringLiteral("web/node_modules"));
    const ArtefactItem api = parts.folderItem(QStringLiteral("api/node_modules"));
    const ArtefactItem gone = parts.folderItem(QStringLiteral("gone/node_modules"));
    parts.showScan({web, api, gone});
    for (const ArtefactItem &item : {web, api, gone})
        parts.selection.toggleSelection(item);
    // Gone before the clean reaches it: its move fails and it stays shown.
    ASSERT_TRUE(QDir(gone.path).removeRecursively());

    // All three are selected, but the scope is the group of one project and the ids name its
    // single item, so the others have to be left alone.
    ASSERT_TRUE(waitForFuture(parts.cleanRun.performClean(
        CleanScope::groupSelection(OpenedGroup::project(QStringLiteral("web"), parts.tree.path(QStringLiteral("web")))),
        {web.id})));
    // The move of the missing folder fails, and a failed item is neither taken out of the result
    // nor deselected.
    ASSERT_TRUE(waitForFuture(parts.cleanRun.performClean(CleanScope::singleItem(gone.id), {gone.id})));

    EXPECT_FALSE(QFileInfo::exists(web.path));
    EXPECT_TRUE(QFileInfo::exists(api.path));
    EXPECT_EQ(tarnel::testing::idsOf(parts.session.result().artefacts), (QList<QUuid>{api.id, gone.id}));
    EXPECT_EQ(parts.selection.selectedItemIDs(), (QSet<QUuid>{api.id, gone.id}));
    // Holds after one clean that worked and one that failed, so neither of them makes the scan
    // stale.
    EXPECT_TRUE(parts.session.hasWriteAuthorization());
}
