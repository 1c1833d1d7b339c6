/*
 * Drives a DownloadsReportController through its cycle of refreshing, selecting and moving to the
 * trash. The scanner reads a real temporary folder, while the clock is fake and the trash function
 * only records names. Gates block the directory read or the trash call on their worker thread, so
 * a test can look at the controller halfway through an operation before letting it finish. A
 * successful refresh brings a report and an authorisation tied to that report's id; a move spends
 * both the selection and the authorisation and leaves the report stale until the next refresh.
 */
#include "downloads/downloadsreportcontroller.h"

#include "base/paths.h"
#include "support/fakeclock.h"
#include "support/fakehome.h"
#include "support/futurewait.h"
#include "support/treebuilder.h"

#include <QDir>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace tarnel {
// Reaches the one state no public operation produces on its own: a report
// with a selection but an authorisation for another report.
struct DownloadsReportControllerProbe {
    // Writes the member directly, so no authorizationChanged signal follows. A test that counts
    // signals must not expect one from here.
    static void setAuthorization(DownloadsReportController &controller,
                                 std::optional<DownloadsReportAuthorization> authorization)
    {
        controller.m_authorization = authorization;
    }
};
} // namespace tarnel

using namespace tarnel;
using namespace tarnel::testing;

namespace {

// Holds whoever calls wait() until the test opens it; counts the callers.
struct Gate {
    // Guards both open and passed, which the test thread and the worker threads share.
    std::mutex mutex;
    std::condition_variable changed;
    // Open from the start, so tests that do not care about timing run straight through.
    bool open = true;
    // Raised only once a caller gets past the gate; a caller still held is not counted yet.
    int passed = 0;

    // Holds only later callers, so it has to be called before the operation that is to be stopped.
    void close()
    {
        std::lock_guard lock(mutex);
        open = false;
    }
    void release()
    {
        {
            std::lock_guard lock(mutex);
            open = true;
        }
        // Sent after the lock is given up, so a woken thread can take the mutex at once. It wakes
        // all waiters because more than one may be held.
        changed.notify_all();
    }
    void wait()
    {
        std::unique_lock lock(mutex);
        // The predicate lets a caller through at once when the gate is open and sends it back to
        // sleep after a spurious wakeup. A closed gate has no time limit: a test that closes one
        // must release it, or the worker stays blocked.
        changed.wait(lock, [&] { return open; });
        ++passed;
    }
    int count()
    {
        std::lock_guard lock(mutex);
        return passed;
    }
};

// Wires a controller to a folder of three files. The callbacks hold the gates and flags through
// shared pointers of their own, so they do not depend on the Harness object itself.
struct Harness {
    TreeBuilder tree;
    FakeClock clock;
    std::shared_ptr<Gate> scanGate = std::make_shared<Gate>();
    std::shared_ptr<Gate> trashGate = std::make_shared<Gate>();
    // Read each time the controller asks for the root, so a test can make the folder unavailable
    // between two refreshes.
    std::shared_ptr<bool> rootAvailable = std::make_shared<bool>(true);
    // The names given to the trash function, in call order. The worker appends without a lock, so
    // read it only when no move is running.
    std::shared_ptr<QStringList> trashed = std::make_shared<QStringList>();
    // Declared last and therefore destroyed first, while the folder and the clock still exist.
    std::unique_ptr<DownloadsReportController> controller;

    Harness()
    {
        tree.file(QStringLiteral("a.zip"), 1).file(QStringLiteral("b.dmg"), 2).file(QStringLiteral("c.tar.gz"), 3);
        auto scanGateCopy = scanGate;
        DownloadsScanner::Readers readers;
        // Replaces just the directory reader, and even that goes on to the real listing once the
        // gate lets it through. The gate's count is thereby the number of folder listings.
        readers.directory = [scanGateCopy](const QString &folder) {
            scanGateCopy->wait();
            return DownloadsScanner::listDownloadsDirectory(platform::posixFileSystem(), folder);
        };
        auto scanner = std::make_unique<DownloadsScanner>(clock.clock(), readers);
        auto trashGateCopy = trashGate;
        auto trashedCopy = trashed;
        auto cleaner = std::make_unique<DownloadsTrashCleaner>(
            DownloadsScanner::metadataReader(platform::posixFileSystem()),
            [trashGateCopy, trashedCopy](const platform::TrashRequest &request) {
                // Waits before recording, so a held move has not yet added its name. The empty
                // optional returned below counts as a successful move, but the file stays in the
                // folder; a refresh after a move therefore finds the same files again.
                trashGateCopy->wait();
                trashedCopy->append(lastPathComponent(request.path));
                return platform::TrashResult(std::optional<QString>());
            });
        const QString root = tree.root();
        auto available = rootAvailable;
        controller = std::make_unique<DownloadsReportController>(
            std::move(scanner), std::move(cleaner), [root, available]() -> Result<QString, DownloadsScanError> {
                // Fails before any scan starts, unlike a root that is named but no longer exists.
                if (!*available)
                    return Result<QString, DownloadsScanError>::failure(DownloadsScanError::unavailableDirectory);
                return root;
            });
    }

    void refresh()
    {
        auto future = controller->refreshReport();
        // A fatal check in a helper leaves only the helper. The calling test goes on, so a failed
        // refresh may be followed by further failures there.
        ASSERT_TRUE(waitForFuture(future));
        ASSERT_TRUE(controller->report().has_value());
    }
    void selectAll()
    {
        // Toggles instead of setting, so it selects everything only when nothing is selected
        // beforehand.
        for (const auto &item : controller->report()->items)
            controller->toggleSelection(item.id);
    }
    DownloadsMoveResult move()
    {
        auto future = controller->moveSelectedToTrash();
        // A fatal check needs a function returning void, so this one is non-fatal. If the wait
        // fails, result() still blocks until the move delivers something.
        EXPECT_TRUE(waitForFuture(future));
        return future.result();
    }
};

const QString unavailableText = description(DownloadsScanError::unavailableDirectory);

} // namespace

TEST(DownloadsReportController, StartsEmpty)
{
    Harness h;
    auto &c = *h.controller;
    EXPECT_FALSE(c.report().has_value());
    EXPECT_FALSE(c.isLoading() || c.isMovingToTrash() || c.isStale());
    EXPECT_FALSE(c.errorMessage().has_value());
    EXPECT_EQ(c.threshold(), DownloadAgeThreshold::thirty);
    EXPECT_TRUE(c.selectedItemIDs().isEmpty());
    EXPECT_FALSE(c.authorization().has_value());
}

TEST(DownloadsReportController, RefreshDuringARefreshScansOnceAndGrantsAnAuthorisationForTheNewReport)
{
    Harness h;
    auto &c = *h.controller;
    // Closed before the refresh, so the scan is surely still running when the second call is made.
    h.scanGate->close();
    auto first = c.refreshReport();
    EXPECT_TRUE(c.isLoading());
    auto second = c.refreshReport();
    // The second call gets a future that is already finished; it neither joins the running scan
    // nor queues another. Waiting for the report means waiting for the first future.
    EXPECT_TRUE(second.isFinished());
    h.scanGate->release();
    ASSERT_TRUE(waitForFuture(first));

    EXPECT_EQ(h.scanGate->count(), 1);
    EXPECT_FALSE(c.isLoading());
    ASSERT_TRUE(c.report().has_value());
    EXPECT_EQ(c.report()->items.size(), 3);
    EXPECT_EQ(c.report()->scannedAt, h.clock.now());
    ASSERT_TRUE(c.authorization().has_value());
    EXPECT_EQ(c.authorization()->reportID, c.report()->id);
}

TEST(DownloadsReportController, DuringARefreshTheOldReportStaysWithoutSelectionOrAuthorisation)
{
    Harness h;
    auto &c = *h.controller;
    h.refresh();
    const QUuid oldID = c.report()->id;
    h.selectAll();
    // The threshold is not part of the report, so unlike the selection it must survive the
    // refresh.
    c.setThreshold(DownloadAgeThreshold::ninety);
    h.scanGate->close();
    auto refreshing = c.refreshReport();

    EXPECT_TRUE(c.isLoading());
    ASSERT_TRUE(c.report().has_value());
    EXPECT_EQ(c.report()->id, oldID);
    EXPECT_TRUE(c.selectedItemIDs().isEmpty());
    EXPECT_FALSE(c.authorization().has_value());
    EXPECT_EQ(c.threshold(), DownloadAgeThreshold::ninety);

    // Selection is refused while loading; a move finds nothing selected.
    c.toggleSelection(c.report()->items[0].id);
    EXPECT_TRUE(c.selectedItemIDs().isEmpty());
    const auto moved = h.move();
    // An empty selection gives an empty success, even though no authorisation exists at this
    // point, and it must not mark the report stale.
    ASSERT_TRUE(moved.hasValue());
    EXPECT_TRUE(moved->isEmpty());
    EXPECT_FALSE(c.isStale());

    h.scanGate->release();
    ASSERT_TRUE(waitForFuture(refreshing));
    EXPECT_NE(c.report()->id, oldID);
    EXPECT_TRUE(h.trashed->isEmpty());
}

// A report that stays visible during a refresh is dropped once that refresh fails, so old rows
// never stand beside the error.
TEST(DownloadsReportController, FailedRefreshDropsTheOldReportAndTheNextRefreshClearsTheError)
{
    Harness h;
    auto &c = *h.controller;
    h.refresh();
    *h.rootAvailable = false;
    auto failed = c.refreshReport();
    ASSERT_TRUE(waitForFuture(failed));
    EXPECT_FALSE(c.report().has_value());
    EXPECT_EQ(c.errorMessage(), unavailableText);
    EXPECT_FALSE(c.isLoading());
    EXPECT_FALSE(c.authorization().has_value());

    *h.rootAvailable = true;
    // Holds the next scan, which shows that the error is cleared when a refresh begins and not
    // only when it succeeds.
    h.scanGate->close();
    auto again = c.refreshReport();
    EXPECT_FALSE(c.errorMessage().has_value());
    h.scanGate->release();
    ASSERT_TRUE(waitForFuture(again));
    EXPECT_TRUE(c.report().has_value());
}

TEST(DownloadsReportController, AScanThatFailsLeavesNoReportAndItsText)
{
    Harness h;
    auto &c = *h.controller;
    h.refresh();
    h.tree.file(QStringLiteral("x"), 0); // keeps the tree alive; the root itself goes away below
    // The root callback still names this folder, so the failure comes from the scanner itself and
    // must give the same text as a root that cannot be determined.
    ASSERT_TRUE(QDir(h.tree.root()).removeRecursively());
    auto failed = c.refreshReport();
    ASSERT_TRUE(waitForFuture(failed));
    EXPECT_FALSE(c.report().has_value());
    EXPECT_EQ(c.errorMessage(), unavailableText);
}

TEST(DownloadsReportController, MoveHandlesTheSelectionInReportOrderThenGoesStale)
{
    Harness h;
    auto &c = *h.controller;
    h.refresh();
    const auto items = c.report()->items;
    // Selected in reverse; handled in report order.
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        c.toggleSelection(it->id);

    const auto moved = h.move();
    ASSERT_TRUE(moved.hasValue());
    ASSERT_EQ(moved->size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(moved->at(i).id, items[i].id);
        EXPECT_EQ(moved->at(i).outcome.kind, CleanItemOutcome::Kind::movedToTrash);
    }
    EXPECT_EQ(*h.trashed, (QStringList{u"a.zip"_qs, u"b.dmg"_qs, u"c.tar.gz"_qs}));
    EXPECT_TRUE(c.selectedItemIDs().isEmpty());
    EXPECT_TRUE(c.isStale());
    EXPECT_FALSE(c.isMovingToTrash());
    EXPECT_FALSE(c.authorization().has_value());
    // The moved items stay listed; only the stale flag tells that the report no longer matches the
    // folder.
    EXPECT_EQ(c.report()->items.size(), 3);

    // Stale: toggling does nothing and a second move finds nothing.
    c.toggleSelection(items[0].id);
    EXPECT_TRUE(c.selectedItemIDs().isEmpty());
    const auto second = h.move();
    ASSERT_TRUE(second.hasValue());
    EXPECT_TRUE(second->isEmpty());

    // Ends the stale state. The files are found again because the trash function left them in
    // place, so there is an item to select.
    h.refresh();
    EXPECT_FALSE(c.isStale());
    c.toggleSelection(c.report()->items[0].id);
    EXPECT_EQ(c.selectedItemIDs().size(), 1);
}

TEST(DownloadsReportController, WhileMovingRefreshAndMoveReturnAtOnceAndToggleIsRefused)
{
    Harness h;
    auto &c = *h.controller;
    h.refresh();
    const auto items = c.report()->items;
    c.toggleSelection(items[0].id);
    // Stops the move inside its first trash call, so the checks below run while it is certainly
    // under way.
    h.trashGate->close();
    auto moving = c.moveSelectedToTrash();
    EXPECT_TRUE(c.isMovingToTrash());

    auto refresh = c.refreshReport();
    EXPECT_TRUE(refresh.isFinished());
    EXPECT_FALSE(c.isLoading());
    auto second = c.moveSelectedToTrash();
    ASSERT_TRUE(second.isFinished());
    // A second move during the first is an empty success, not a refusal, and does not handle the
    // selected item twice.
    EXPECT_TRUE(second.result()->isEmpty());
    c.toggleSelection(items[1].id);
    EXPECT_EQ(c.selectedItemIDs(), QSet<QUuid>{items[0].id});
    c.clearSelection(); // clearing is allowed at any time
    EXPECT_TRUE(c.selectedItemIDs().isEmpty());

    h.trashGate->release();
    ASSERT_TRUE(waitForFuture(moving));
    ASSERT_TRUE(moving.result().hasValue());
    EXPECT_EQ(moving.result()->size(), 1); // the move kept what was selected when it began
    // The one listing is from the refresh at the start; the refresh requested during the move
    // never reached the folder.
    EXPECT_EQ(h.scanGate->count(), 1);
}

TEST(DownloadsReportController, RefusedMoveLeavesSelectionAndFlagsAsTheyWere)
{
    Harness h;
    auto &c = *h.controller;
    {
        // Without any report a move is refused even though nothing is selected, while an empty
        // selection in an existing report succeeds.
        const auto refused = h.move();
        ASSERT_FALSE(refused.hasValue());
        EXPECT_EQ(refused.error(), TarnelCleanRefusalReason::freshScanRequired);
    }
    h.refresh();
    const auto items = c.report()->items;
    c.toggleSelection(items[1].id);

    // Two ways to lack permission: no authorisation at all, and one whose report id belongs to
    // another report.
    const std::optional<DownloadsReportAuthorization> wrong[] = {
        std::nullopt, DownloadsReportAuthorization{QUuid::createUuid(), QUuid::createUuid()}};
    for (const auto &authorization : wrong) {
        DownloadsReportControllerProbe::setAuthorization(c, authorization);
        QSignalSpy moving(&c, &DownloadsReportController::movingToTrashChanged);
        const auto refused = h.move();
        ASSERT_FALSE(refused.hasValue());
        EXPECT_EQ(refused.error(), TarnelCleanRefusalReason::freshScanRequired);
        EXPECT_EQ(moving.count(), 2); // raised, then lowered again
        EXPECT_FALSE(c.isMovingToTrash());
        EXPECT_FALSE(c.isStale());
        // The selection has to survive each refusal, as the next round and the final move use it
        // again.
        EXPECT_EQ(c.selectedItemIDs(), QSet<QUuid>{items[1].id});
        // A refusal does not use up or clear the authorisation; it stays exactly as it was set.
        EXPECT_EQ(c.authorization(), authorization);
    }
    EXPECT_TRUE(h.trashed->isEmpty());

    // Another session of the same report still allows the move.
    DownloadsReportControllerProbe::setAuthorization(c,
                                                     DownloadsReportAuthorization{c.report()->id, QUuid::createUuid()});
    const auto moved = h.move();
    ASSERT_TRUE(moved.hasValue());
    EXPECT_EQ(moved->size(), 1);
}

TEST(DownloadsReportController, NotifiesFlagsOnlyOnChangeAndSelectionAlways)
{
    Harness h;
    auto &c = *h.controller;
    QSignalSpy selection(&c, &DownloadsReportController::selectionChanged);
    QSignalSpy threshold(&c, &DownloadsReportController::thresholdChanged);
    QSignalSpy report(&c, &DownloadsReportController::reportChanged);
    QSignalSpy loading(&c, &DownloadsReportController::loadingChanged);
    QSignalSpy error(&c, &DownloadsReportController::errorMessageChanged);
    QSignalSpy stale(&c, &DownloadsReportController::staleChanged);
    QSignalSpy authorization(&c, &DownloadsReportController::authorizationChanged);

    c.clearSelection();
    // Sent although the selection was already empty: this signal reports the call, not a
    // difference.
    EXPECT_EQ(selection.count(), 1);
    // Thirty is the initial value, so setting it again changes nothing and stays silent.
    c.setThreshold(DownloadAgeThreshold::thirty);
    EXPECT_EQ(threshold.count(), 0);
    c.setThreshold(DownloadAgeThreshold::sixty);
    EXPECT_EQ(threshold.count(), 1);

    h.refresh();
    EXPECT_EQ(report.count(), 1);
    // Once when loading starts and once when it ends.
    EXPECT_EQ(loading.count(), 2);
    EXPECT_EQ(error.count(), 0);
    EXPECT_EQ(stale.count(), 0);
    // Only the grant counts: clearing an authorisation that was not there is no change.
    EXPECT_EQ(authorization.count(), 1);
    EXPECT_EQ(selection.count(), 2); // the refresh empties the selection, already empty

    // Toggling an id twice notifies twice and ends where it began.
    const QUuid id = c.report()->items[0].id;
    c.toggleSelection(id);
    c.toggleSelection(id);
    EXPECT_EQ(selection.count(), 4);
    EXPECT_TRUE(c.selectedItemIDs().isEmpty());

    // A second refresh grants a new authorisation: a fresh session is a change.
    h.refresh();
    EXPECT_EQ(report.count(), 2);
    // One from the first refresh, then two from the second: the old authorisation is cleared when
    // it starts and a new one is granted when it ends.
    EXPECT_EQ(authorization.count(), 3);
}

// The result is the report's items filtered by the selected ids, not the ids in the order they
// were chosen. Selecting the third item, an unknown id and then the first gives the first and the
// third.
TEST(DownloadsReportController, SelectedItemsFollowReportOrderAndIgnoreUnknownIDs)
{
    Harness h;
    auto &c = *h.controller;
    EXPECT_TRUE(c.selectedItems().isEmpty());
    h.refresh();
    const auto items = c.report()->items;
    c.toggleSelection(items[2].id);
    c.toggleSelection(QUuid::createUuid());
    c.toggleSelection(items[0].id);
    const auto selected = c.selectedItems();
    ASSERT_EQ(selected.size(), 2);
    EXPECT_EQ(selected[0].id, items[0].id);
    EXPECT_EQ(selected[1].id, items[2].id);
}

TEST(DownloadsReportController, ControllerDestroyedDuringAScanIsTornDownOnTheGuiThreadAndDropsTheResult)
{
    Harness h;
    h.scanGate->close();
    QThread *destroyedOn = nullptr;
    int reportsAfterDestruction = 0;
    auto refreshing = h.controller->refreshReport();
    // Connected without a context object, so the lambda runs directly in whichever thread destroys
    // the controller, and that is the thread it records.
    QObject::connect(h.controller.get(), &QObject::destroyed, [&] { destroyedOn = QThread::currentThread(); });
    QObject watcher;
    bool gone = false;
    QObject::connect(h.controller.get(), &QObject::destroyed, &watcher, [&] { gone = true; });
    // Counts only reports announced after destruction; one that arrives earlier is no error.
    QObject::connect(h.controller.get(), &DownloadsReportController::reportChanged, &watcher, [&] {
        if (gone)
            ++reportsAfterDestruction;
    });

    // The scan finishes late, while the controller is being destroyed. The
    // pause only makes that the usual order: on a machine too busy to start
    // the destruction first, the scan ends before it and its result is
    // dropped all the same, so no wait for a condition is needed.
    std::thread opener([gate = h.scanGate] {
        // The release comes from a second thread so that it can happen while this one is inside
        // reset().
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        gate->release();
    });
    h.controller.reset();
    // A thread object destroyed while still joinable ends the program, so it is joined before the
    // checks.
    opener.join();
    // Handles events still queued for this thread, so that a late result would show up in the
    // counter before it is read.
    QCoreApplication::processEvents();

    EXPECT_EQ(destroyedOn, QThread::currentThread());
    EXPECT_EQ(reportsAfterDestruction, 0);
    EXPECT_TRUE(waitForFuture(refreshing));
    // The future ends as cancelled, so code waiting on it is let go instead of hanging.
    EXPECT_TRUE(refreshing.isCanceled());
}

TEST(DownloadsReportController, DefaultRootIsTheDownloadsFolderOfTheHome)
{
    FakeHome home;
    const auto root = defaultDownloadsRoot();
    ASSERT_TRUE(root.hasValue());
    EXPECT_EQ(root.value(), home.path() + QStringLiteral("/Downloads"));
}

#ifndef Q_OS_MACOS
// Which folder an unreadable user-dirs.dirs names is unknown: the report says
// the folder is unavailable rather than scan ~/Downloads in its place.
TEST(DownloadsReportController, DefaultRootIsUnavailableWhenUserDirsCannotBeRead)
{
    FakeHome home;
    // Creates a directory where the settings file is expected. Reading it as a file fails even for
    // root, which removed read permission would not stop.
    ASSERT_TRUE(QDir().mkpath(home.path() + QStringLiteral("/.config/user-dirs.dirs")));
    const auto root = defaultDownloadsRoot();
    ASSERT_FALSE(root.hasValue());
    EXPECT_EQ(root.error(), DownloadsScanError::unavailableDirectory);
}
#endif
