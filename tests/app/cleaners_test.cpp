/*
 * Checks that a clean moves exactly the folder a scan saw, or leaves it in place and gives the
 * right reason. An item carries the real path and file identity it had when it was made, so the
 * tests build a tree, make or scan the item, change the disk, and only then clean. The first tests
 * use a trash that records its requests; later ones join the real scanners to a real freedesktop
 * Trash and put the items back from its records. The simulator tests run a fake tool that records
 * its calls, and the last test scans and cleans in a child process as another user.
 */
#include "app/cleanrecord.h"
#include "app/simulatorcleaner.h"
#include "app/trashcleaner.h"

#include "platform/platformtables.h"
#include "platform/platformwords.h"
#include "scan/projectscanner.h"
#include "scan/systempathsscanner.h"
#include "support/fakeexecutable.h"
#include "support/fakehome.h"
#include "support/faultyfilesystem.h"
#include "support/otheruser.h"
#include "support/qtprinting.h"
#include "support/scannedplace.h"
#include "support/scratchmount.h"
#include "support/treebuilder.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <optional>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

using namespace tarnel;
using tarnel::testing::FakeBehaviour;
using tarnel::testing::FakeHome;
using tarnel::testing::FaultyFileSystem;
using tarnel::testing::TreeBuilder;

namespace {

// An item as a scan lists it: where the path leads, the folder there is
// its real place.
ArtefactItem artefactAt(const QString &path)
{
    ArtefactItem item;
    item.id = QUuid::createUuid();
    item.path = path;
    // Read from the disk at this moment. A test therefore makes the folder first, then the item,
    // and only then the change that the clean is to notice.
    item.realPlace = tarnel::testing::scannedPlace(path);
    item.displayName = QFileInfo(path).fileName();
    item.ecosystem = EcosystemCategory::node;
    item.artefactType = ArtefactType::nodeModules;
    // A fixed number, not a measured one. It lets a test see that the size in the result comes
    // from the item.
    item.sizeBytes = 10;
    item.measurementStatus = MeasurementStatus::calculated;
    item.safetyLevel = SafetyLevel::safe;
    return item;
}

// Moves into a folder of its own and records what it was asked.
struct RecordingTrash {
    QString folder;
    QList<platform::TrashRequest> requests;
    // When set, each request is still recorded but then refused with this error, before anything
    // on disk is touched.
    std::optional<platform::TrashError> failure;
    // When false the folder is moved all the same, but the result does not say where to.
    bool reportsLocation = true;

    platform::TrashOperation operation()
    {
        // The returned function holds `this`, so the RecordingTrash has to outlive the cleaner
        // that is given it.
        return [this](const platform::TrashRequest &request) -> platform::TrashResult {
            requests.append(request);
            if (failure)
                return Failure<platform::TrashError>{*failure};
            QString target = folder + QLatin1Char('/') + QFileInfo(request.path).fileName();
            // Two items can share a name, as two folders called "build" do. The request has
            // already been added to the list, so a clash on the second request gives "build.2", on
            // the third "build.3".
            if (QFileInfo::exists(target))
                target += QLatin1Char('.') + QString::number(requests.size());
            // A rename that fails is reported as EIO, so that trouble in the helper shows as a
            // failed item and not as a move.
            if (!QDir().rename(request.path, target))
                return Failure<platform::TrashError>{platform::TrashError{{EIO, QStringLiteral("rename failed")}}};
            return reportsLocation ? std::optional<QString>(target) : std::nullopt;
        };
    }
};

// Gives each test a scratch tree with one artefact, shop/node_modules, and an empty folder for the
// trash to move into. Both helpers build a new object at each call. An item that is to be compared
// with a later state of the disk has to be taken from nodeModules() before that state is made.
class TrashCleanerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        trash.folder = trashFolder.path();
        tree.folder(QStringLiteral("shop/node_modules")).file(QStringLiteral("shop/node_modules/a.js"), 10);
    }
    // Uses the kind of operation that takes one request. The tests of batches pass a
    // TrashBatchOperation to a cleaner of their own.
    TrashCleaner cleaner() { return TrashCleaner(platform::posixFileSystem(), trash.operation()); }
    ArtefactItem nodeModules() { return artefactAt(tree.path(QStringLiteral("shop/node_modules"))); }

    TreeBuilder tree;
    QTemporaryDir trashFolder;
    RecordingTrash trash;
};

} // namespace

// Where a row gives two reasons at once, it pins which one wins. A Docker object that is also
// protected gets the Docker sentence, and a protected item whose path has vanished is called
// protected, not gone, so the protection is decided before the missing path counts. The rows that
// change the real place leave the item's own path and level ordinary, so that only the real path
// can protect them.
TEST_F(TrashCleanerTest, ProtectionChecksComeFirstAndTouchNothing)
{
    struct Case {
        const char *name;
        // Applied to a new item in each row, so the rows do not build on each other.
        std::function<void(ArtefactItem &)> change;
        QString reason;
    };
    const QString docker = QStringLiteral("Docker object \u2014 inspection only, never moved to Trash.");
    const QString protectedText = QStringLiteral("Protected item \u2014 never moved to Trash.");
    const Case cases[] = {
        {"docker object, also protected",
         [](ArtefactItem &item) {
             item.ecosystem = EcosystemCategory::docker;
             item.isProtectedByRule = true;
         },
         docker},
        {"protected by a rule", [](ArtefactItem &item) { item.isProtectedByRule = true; }, protectedText},
        {"protected level", [](ArtefactItem &item) { item.safetyLevel = SafetyLevel::protected_; }, protectedText},
        {"protected and vanished",
         [](ArtefactItem &item) {
             item.safetyLevel = SafetyLevel::protected_;
             item.path += QStringLiteral("-gone");
         },
         protectedText},
        // Shown by an ordinary name through a link, found in a deployed project.
        {"really lying below a production folder",
         [](ArtefactItem &item) { item.realPlace->path = QStringLiteral("/srv/production/site/node_modules"); },
         protectedText},
        {"really lying below a backup folder",
         [](ArtefactItem &item) { item.realPlace->path = QStringLiteral("/mnt/disk/Backup/cache/yarn"); },
         protectedText},
        // Restored from a saved scan, or made up: nothing saw where it lies.
        {"no real place", [](ArtefactItem &item) { item.realPlace.reset(); },
         QStringLiteral("Run a fresh scan before moving anything to Trash.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ArtefactItem item = nodeModules();
        c.change(item);
        const CleanItemResult result = cleaner().cleanItem(item);
        EXPECT_EQ(result.outcome, CleanItemOutcome::skippedProtected(c.reason));
    }
    // The list is not cleared between the rows, so this one check speaks for all of them.
    EXPECT_TRUE(trash.requests.isEmpty());
}

TEST_F(TrashCleanerTest, AReleaseFolderIsProtectedWhateverTheItemSays)
{
    tree.folder(QStringLiteral("app/Release/build"));
    // artefactAt makes the item safe and unprotected, so the refusal can only come from "Release"
    // in its path.
    const CleanItemResult result = cleaner().cleanItem(artefactAt(tree.path(QStringLiteral("app/Release/build"))));
    EXPECT_EQ(result.outcome.kind, CleanItemOutcome::Kind::skippedProtected);
    EXPECT_TRUE(QFileInfo::exists(tree.path(QStringLiteral("app/Release/build"))));
}

// Pins the tolerance between the date on disk and the scanned one: a difference of 1000 ms passes
// in either direction and 1500 ms fails in either direction. A missing scan date is no reason to
// refuse. The dates in 1910 and 2300 check that the comparison also holds far from the present, on
// both sides of 1970.
TEST_F(TrashCleanerTest, ModificationDatesWithinOneSecondPassAndFurtherApartFail)
{
    const QDateTime onDisk = QDateTime(QDate(2025, 3, 1), QTime(12, 0, 0), Qt::UTC);
    const QDateTime far = QDateTime(QDate(2300, 1, 1), QTime(0, 0, 0), Qt::UTC);
    // Where a nanosecond count since 1970 runs out: a scan once read every
    // later date as this one, so a folder re-dated 2300 went on looking
    // unchanged.
    const QDateTime nanosecondEnd = QDateTime(QDate(2262, 4, 11), QTime(23, 47, 16, 854), Qt::UTC);
    struct Case {
        const char *name;
        QDateTime disk;
        std::optional<QDateTime> scanned; // none: the scan recorded no date
        bool moved;
    };
    const Case cases[] = {
        {"same", onDisk, onDisk, true},
        {"one second later", onDisk, onDisk.addMSecs(1000), true},
        {"one second earlier", onDisk, onDisk.addMSecs(-1000), true},
        {"one and a half seconds later", onDisk, onDisk.addMSecs(1500), false},
        {"one and a half seconds earlier", onDisk, onDisk.addMSecs(-1500), false},
        {"no scan date", onDisk, std::nullopt, true},
        {"dated 2300 as scanned", far, far, true},
        {"dated 2300, scanned at the end of nanoseconds", far, nanosecondEnd, false},
        {"dated 1910 as scanned", QDateTime(QDate(1910, 1, 1), QTime(0, 0), Qt::UTC),
         QDateTime(QDate(1910, 1, 1), QTime(0, 0), Qt::UTC), true},
        {"dated 1910, scanned 2300", QDateTime(QDate(1910, 1, 1), QTime(0, 0), Qt::UTC), far, false},
    };
    int index = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each row has a parent folder of its own, p0, p1 and so on, so a folder left in place by
        // one row is not met by the next. In the trash they share the name "build", and
        // RecordingTrash tells them apart.
        const QString name = QStringLiteral("p%1/build").arg(index++);
        tree.folder(name).modified(name, c.disk);
        ArtefactItem item = artefactAt(tree.path(name));
        // Set by hand rather than read from the folder, which lets it differ from the date on disk
        // by an exact amount or be absent.
        item.lastModified = c.scanned;
        const CleanItemResult result = cleaner().cleanItem(item);
        if (c.moved)
            EXPECT_EQ(result.outcome.kind, CleanItemOutcome::Kind::movedToTrash);
        else
            EXPECT_EQ(result.outcome, CleanItemOutcome::failed(QStringLiteral(
                                          "The item changed since the scan. Scan again before cleaning.")));
        // The disk has to agree with the outcome: the folder is gone exactly when the row says it
        // was moved.
        EXPECT_EQ(QFileInfo::exists(tree.path(name)), !c.moved);
    }
}

TEST_F(TrashCleanerTest, GoneItemsAndDanglingLinksFailAsDisappeared)
{
    // Both folders have to exist while their items are made. Otherwise the items would lack the
    // place a scan saw, and would be refused for that instead of for having disappeared.
    tree.folder(QStringLiteral("shop/missing")).folder(QStringLiteral("shop/dangling"));
    const ArtefactItem missing = artefactAt(tree.path(QStringLiteral("shop/missing")));
    const ArtefactItem dangling = artefactAt(tree.path(QStringLiteral("shop/dangling")));
    ASSERT_TRUE(QDir(missing.path).removeRecursively());
    ASSERT_TRUE(QDir(dangling.path).removeRecursively());
    // The name exists again, but as a link that leads nowhere. It counts as gone, with the same
    // words as the folder that was simply removed.
    tree.symlink(QStringLiteral("shop/dangling"), QStringLiteral("nowhere"));
    const QString gone = QStringLiteral("The item changed or disappeared since the scan. Scan again before cleaning.");
    EXPECT_EQ(cleaner().cleanItem(missing).outcome, CleanItemOutcome::failed(gone));
    EXPECT_EQ(cleaner().cleanItem(dangling).outcome, CleanItemOutcome::failed(gone));
    EXPECT_TRUE(trash.requests.isEmpty());
}

// A folder at the item's place that is not the one the scan saw (a copy
// with the same dates put there since) is the user's, not the artefact.
TEST_F(TrashCleanerTest, AnotherFolderPutInTheItemsPlaceSinceTheScanIsRefusedEvenWithTheSameDate)
{
    // Built in a lambda called on the spot, so that the item can be const once its date has been
    // filled in.
    const ArtefactItem item = [&] {
        ArtefactItem scanned = nodeModules();
        scanned.lastModified = QFileInfo(scanned.path).lastModified();
        return scanned;
    }();
    tree.file(QStringLiteral("copy/node_modules/a.js"), 10);
    // With the dates made equal, the identity of the folder is the only thing left to tell the
    // copy from the original.
    tree.modified(QStringLiteral("copy/node_modules"), *item.lastModified);
    // The scanned folder is moved aside, not deleted. It and the copy exist side by side, so they
    // surely have different inode numbers, and a reused number cannot make the copy pass for the
    // original.
    ASSERT_TRUE(QDir().rename(item.path, tree.path(QStringLiteral("aside"))));
    ASSERT_TRUE(QDir().rename(tree.path(QStringLiteral("copy/node_modules")), item.path));

    const CleanItemResult result = cleaner().cleanItem(item);

    EXPECT_EQ(result.outcome,
              CleanItemOutcome::failed(QStringLiteral("The item changed since the scan. Scan again before cleaning.")));
    EXPECT_TRUE(trash.requests.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(item.path + QStringLiteral("/a.js")));
}

TEST_F(TrashCleanerTest, TheMoveIsToldWhichFileTheChecksSaw)
{
    const ArtefactItem item = nodeModules();
    const QFileInfo before(item.path);
    platform::FileStatus status;
    // Asked of the file system by the test itself, without following links, so the identity
    // expected below does not come from the cleaner.
    ASSERT_EQ(platform::posixFileSystem().status(QFile::encodeName(item.path), false, status), 0);

    const CleanItemResult result = cleaner().cleanItem(item);

    ASSERT_EQ(trash.requests.size(), 1);
    EXPECT_EQ(trash.requests[0].path, item.path);
    // Handing the identity over lets the Trash make sure, at the moment of the move, that the path
    // still leads to the folder that was checked.
    EXPECT_EQ(trash.requests[0].expectedIdentity, (platform::FileIdentity{status.device, status.inode}));
    // The first request meets an empty trash folder, so the name gets no number added.
    EXPECT_EQ(result.outcome, CleanItemOutcome::movedToTrash(trash.folder + QStringLiteral("/node_modules")));
    EXPECT_EQ(result.sizeBytes, 10);
}

TEST_F(TrashCleanerTest, AFolderSwappedForALinkIsRefusedNotWalkedThrough)
{
    const ArtefactItem item = nodeModules();
    tree.folder(QStringLiteral("elsewhere/node_modules"));
    // The item's path still leads to a folder called node_modules, but now through a link and in
    // another place. Following it would move a folder that no scan had listed.
    ASSERT_TRUE(QDir().rename(tree.path(QStringLiteral("shop")), tree.path(QStringLiteral("shop-moved"))));
    tree.symlink(QStringLiteral("shop"), tree.path(QStringLiteral("elsewhere")));

    const CleanItemResult result = cleaner().cleanItem(item);

    EXPECT_EQ(result.outcome.kind, CleanItemOutcome::Kind::failed);
    EXPECT_TRUE(trash.requests.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(tree.path(QStringLiteral("elsewhere/node_modules"))));
}

// Puts a link at each level of the way in turn: the artefact itself, a parent further up, and the
// folder that was scanned. In each row the link leads to a look-alike at the same relative path,
// so a clean that followed it would find something to move. The expected answer is that the item
// changed, since a link now stands where the scan had seen a folder.
TEST_F(TrashCleanerTest, ALinkSwappedInAnywhereOnTheWayToTheRealPlaceIsRefusedAndNothingMoves)
{
    const QString changed = QStringLiteral("The item changed since the scan. Scan again before cleaning.");
    struct Case {
        const char *name;
        QString swapped;   // what becomes a link after the scan
        QString artefact;  // the artefact the scan found
        QString lookAlike; // what the link leads to, which must stay
    };
    const Case cases[] = {
        {"grandparent", QStringLiteral("work/g3"), QStringLiteral("work/g3/p3/node_modules"),
         QStringLiteral("outside/g3/p3/node_modules")},
        {"a folder further up", QStringLiteral("work/a"), QStringLiteral("work/a/b/c/node_modules"),
         QStringLiteral("outside/a/b/c/node_modules")},
        {"the folder the scan was asked to walk", QStringLiteral("work"), QStringLiteral("work/a/node_modules"),
         QStringLiteral("outside/a/node_modules")},
        {"the artefact itself", QStringLiteral("work/shop/node_modules"), QStringLiteral("work/shop/node_modules"),
         QStringLiteral("outside/node_modules")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each row replaces folders near the top of the tree, so it gets a tree of its own.
        TreeBuilder cleanTree;
        cleanTree.file(c.artefact + QStringLiteral("/a.js"), 3).file(c.lookAlike + QStringLiteral("/a.js"), 3);
        ArtefactItem item = artefactAt(cleanTree.path(c.artefact));
        // The date is taken from the look-alike, so the date check would pass even if the link
        // were followed. The refusal then has to come from the link itself.
        item.lastModified = QFileInfo(cleanTree.path(c.lookAlike)).lastModified();
        ASSERT_TRUE(QDir(cleanTree.path(c.swapped)).removeRecursively());
        // Finds where the link has to lead. For the artefact itself that is the look-alike;
        // otherwise it is the same path with "work" exchanged for "outside", as "work/g3" becomes
        // "outside/g3". For plain "work" nothing follows the first slash, so the link leads to
        // "outside/" itself.
        const QString target = c.swapped == c.artefact
                                   ? cleanTree.path(c.lookAlike)
                                   : cleanTree.path(QStringLiteral("outside/") + c.swapped.section(u'/', 1));
        cleanTree.symlink(c.swapped, target);
        // The trash belongs to the fixture and is shared by the rows; clearing it keeps the check
        // below about this row alone.
        trash.requests.clear();

        const CleanItemResult result = cleaner().cleanItem(item);

        EXPECT_EQ(result.outcome, CleanItemOutcome::failed(changed));
        EXPECT_TRUE(trash.requests.isEmpty());
        EXPECT_TRUE(QFileInfo::exists(cleanTree.path(c.lookAlike) + QStringLiteral("/a.js")));
        // The link is left too: refusing the item means that neither the link nor what it leads to
        // is touched.
        EXPECT_TRUE(QFileInfo(cleanTree.path(c.swapped)).isSymLink());
    }
}

TEST_F(TrashCleanerTest, AnItemIsMovedAtItsRealPlaceWithNoLinkFollowedOnTheWay)
{
    tree.file(QStringLiteral("real/shop/node_modules/a.js"), 3);
    // This link was there before the item was made, unlike those in the tests above. The item is
    // listed at the path through "chosen", while its real place lies below "real", so the link is
    // no change.
    tree.symlink(QStringLiteral("chosen"), tree.path(QStringLiteral("real")));
    const ArtefactItem item = artefactAt(tree.path(QStringLiteral("chosen/shop/node_modules")));

    const CleanItemResult result = cleaner().cleanItem(item);

    EXPECT_EQ(result.outcome.kind, CleanItemOutcome::Kind::movedToTrash);
    ASSERT_EQ(trash.requests.size(), 1);
    // The Trash is given the real path, which has no link of this tree in it, and not the path the
    // item is shown at.
    EXPECT_EQ(trash.requests[0].path, tree.path(QStringLiteral("real/shop/node_modules")));
    EXPECT_EQ(trash.requests[0].expectedIdentity, item.realPlace->identity);
}

// Each row makes the trash refuse with one errno and checks the reason the item is given. All rows
// carry the same sentence from the system, "No Trash on this disk.", which shows where it is used:
// EXDEV and EROFS pass it on, while the other codes are put into the application's own words.
TEST_F(TrashCleanerTest, TrashErrorsBecomeTheirReasons)
{
    struct Case {
        int code;
        QString reason;
    };
    const Case cases[] = {
        {ENOSPC, QStringLiteral(
                     "There is not enough free disk space to move this item to Trash. Free some space and try again.")},
        {EACCES, platform::platformWords().itemAccessDenied},
        {EPERM, platform::platformWords().itemAccessDenied},
        {ENOENT, QStringLiteral("The item changed or disappeared since the scan. Scan again before cleaning.")},
        // A folder of its path became a file.
        {ENOTDIR, QStringLiteral("The item changed or disappeared since the scan. Scan again before cleaning.")},
        {ESTALE, QStringLiteral("The item changed since the scan. Scan again before cleaning.")},
        {ELOOP, QStringLiteral("The item changed since the scan. Scan again before cleaning.")},
        {EXDEV, QStringLiteral("No Trash on this disk.")},
        // A read-only disk is not a permission problem: the system's own words say what it is.
        {EROFS, QStringLiteral("No Trash on this disk.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        trash.failure = platform::TrashError{{c.code, QStringLiteral("No Trash on this disk.")}};
        // The item can be made anew in each row because a refused request leaves the folder where
        // it is.
        EXPECT_EQ(cleaner().cleanItem(nodeModules()).outcome, CleanItemOutcome::failed(c.reason));
    }
}

// Calls trashFailureReason directly with the words of a chosen platform, so the macOS sentence is
// checked on Linux as well. The flag after the file error says whether the Trash itself refused:
// with the same EACCES, false speaks of this item and true of the Trash. An error without a
// sentence falls back to the system's text for its number.
TEST_F(TrashCleanerTest, PermissionReasonsBlameTheTrashOnlyWhenTheTrashRefusedAndNameNoMacPartsOnLinux)
{
    struct Case {
        const char *name;
        platform::TrashError error;
        const platform::PlatformWords &words;
        QString reason;
    };
    const Case cases[] = {
        {"item on Linux",
         {{EACCES, {}}, false},
         platform::linuxWords(),
         QStringLiteral("Permission was denied for this item, so it was left in place.")},
        {"Trash on Linux",
         {{EACCES, {}}, true},
         platform::linuxWords(),
         QStringLiteral("Permission was denied for the Trash, so this item was left in place.")},
        {"item on macOS",
         {{EPERM, {}}, false},
         platform::macWords(),
         QStringLiteral("macOS denied access to this item. Re-grant folder access in Settings and scan again.")},
        {"read-only disk without a sentence",
         {{EROFS, {}}, false},
         platform::linuxWords(),
         QString::fromLocal8Bit(std::strerror(EROFS))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(trashFailureReason(c.error, c.words), c.reason);
    }
#ifndef Q_OS_MACOS
    // A Linux build never names macOS in them.
    EXPECT_FALSE(trashFailureReason({{EACCES, {}}, false}).contains(u"macOS"));
#endif
}

// What the Trash says of one of its own folders (`atTrash`) is never read as
// the item gone or changed, whatever errno it carries: the item was not
// looked at, and no scan would mend the Trash. The same errno of the item's
// own check still is.
TEST_F(TrashCleanerTest, ARefusalOfATrashFolderNeverReadsAsTheItemGoneOrChanged)
{
    const QString folder = QStringLiteral("/home/u/.local/share/Trash");
    const QString gone = QStringLiteral("The item changed or disappeared since the scan. Scan again before cleaning.");
    const QString changed = QStringLiteral("The item changed since the scan. Scan again before cleaning.");
    // Read as UTF-8 because the sentence has curly quotation marks in an ordinary string literal.
    const QString inTheWay = QString::fromUtf8(
        "A link or a file stands in the way of the Trash folder “/home/u/.local/share/Trash”. Tarnel does not use a "
        "Trash it cannot trust, so this item was left in place. Move it aside and the Trash will be made again.");
    const QString removed = QString::fromUtf8("The Trash folder “/home/u/.local/share/Trash” was removed during the "
                                              "move, so this item was left in place. Try again.");
    const QString noSpace = QStringLiteral(
        "There is not enough free disk space to move this item to Trash. Free some space and try again.");
    const platform::PlatformWords &words = platform::linuxWords();
    // One errno with the two reasons it can lead to: `ofItem` when it came from the item's own
    // check, `ofTrash` when it came from a folder of the Trash.
    struct Case {
        int code;
        QString ofItem;
        QString ofTrash;
    };
    // ENOENT shows the difference best. For the item it means that the scan is out of date and has
    // to be run again; for the Trash it means that a folder was removed during the move, and
    // trying again is enough. A full disk, or a plain input or output error, reads the same from
    // either side.
    const Case cases[] = {
        // A folder of the Trash's removed between its making and its use.
        {ENOENT, gone, removed},
        // A link or a file in a Trash folder's place, or on its way.
        {ENOTDIR, gone, inTheWay},
        {ELOOP, changed, inTheWay},
        // A Trash folder on a network disk that lost its handle.
        {ESTALE, changed, platform::fileErrorText(ESTALE)},
        {EACCES, words.itemAccessDenied, words.trashAccessDenied},
        // A disk's own Trash that another user's folder replaced.
        {EPERM, words.itemAccessDenied, words.trashAccessDenied},
        {ENOSPC, noSpace, noSpace},
        {EDQUOT, noSpace, noSpace},
        {EROFS, platform::fileErrorText(EROFS), platform::fileErrorText(EROFS)},
        {EIO, platform::fileErrorText(EIO), platform::fileErrorText(EIO)},
        {EMFILE, platform::fileErrorText(EMFILE), platform::fileErrorText(EMFILE)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::strerror(c.code));
        // The same number goes through two constructors: trashError leaves the folder out,
        // trashFolderError names it and marks the error as the Trash's own.
        EXPECT_EQ(trashFailureReason(platform::trashError(c.code), words), c.ofItem);
        const platform::TrashError ofTrash = platform::trashFolderError(c.code, folder);
        EXPECT_TRUE(ofTrash.atTrash);
        EXPECT_EQ(trashFailureReason(ofTrash, words), c.ofTrash);
    }
}

TEST_F(TrashCleanerTest, AMoveWithoutALocationIsStillMoved)
{
    trash.reportsLocation = false;
    // A missing location is not a failure. The outcome says that the item was moved and leaves out
    // where to.
    EXPECT_EQ(cleaner().cleanItem(nodeModules()).outcome, CleanItemOutcome::movedToTrash());
}

TEST_F(TrashCleanerTest, ABatchWithoutAuthorisationIsRefusedAndTouchesNothing)
{
    // The second argument is the authorisation for the whole batch. Without it the call returns an
    // error in place of a list, so no item gets an outcome of its own.
    const auto refused = cleaner().cleanItems({nodeModules()}, false, {});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), TarnelCleanRefusalReason::freshScanRequired);
    EXPECT_TRUE(trash.requests.isEmpty());

    // An authorised batch with no items succeeds with an empty list, which keeps "nothing to do"
    // apart from a refusal.
    const auto empty = cleaner().cleanItems({}, true, {});
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->isEmpty());
}

TEST_F(TrashCleanerTest, AuthorisationWithdrawnMidBatchSkipsTheRestInsteadOfMovingThem)
{
    tree.folder(QStringLiteral("b/build")).folder(QStringLiteral("c/build"));
    const QList<ArtefactItem> items{nodeModules(), artefactAt(tree.path(QStringLiteral("b/build"))),
                                    artefactAt(tree.path(QStringLiteral("c/build")))};
    // Counts the questions: the first call gives 1 <= 1 and allows the move, and every later call
    // gives a larger number and refuses.
    int asked = 0;
    // Still current for the first item only.
    const auto results = cleaner().cleanItems(items, true, [&asked] { return ++asked <= 1; });

    ASSERT_TRUE(results);
    // Withdrawing the authorisation does not shorten the list. There is still one result for each
    // item, in the order of the items, and those not moved are told to scan again.
    ASSERT_EQ(results->size(), 3);
    EXPECT_EQ((*results)[0].outcome.kind, CleanItemOutcome::Kind::movedToTrash);
    for (int i = 1; i < 3; ++i)
        EXPECT_EQ((*results)[i].outcome, CleanItemOutcome::skippedProtected(
                                             QStringLiteral("Run a fresh scan before moving anything to Trash.")));
    EXPECT_EQ(trash.requests.size(), 1);
    EXPECT_TRUE(QFileInfo::exists(tree.path(QStringLiteral("c/build"))));
}

// Follows a batch that is too long for one call, with a protected item in it and an authorisation
// that ends partway. With a limit of L there are L + 6 items. The protected one is left out, so L
// + 5 requests go to the trash, as one call of L and one of 5. L + 1 moves are allowed: the whole
// first call and one move of the second.
TEST_F(TrashCleanerTest, ItemsGoToTheTrashInBatchesAndTheAuthorisationIsAskedBeforeEachMove)
{
    const int count = int(platform::trashBatchLimit) + 6;
    QList<ArtefactItem> items;
    for (int i = 0; i < count; ++i) {
        tree.folder(QStringLiteral("p%1/dist").arg(i));
        items.append(artefactAt(tree.path(QStringLiteral("p%1/dist").arg(i))));
    }
    // A protected item never reaches the Trash, nor asks.
    items[3].isProtectedByRule = true;
    QList<qsizetype> batchSizes;
    QStringList handed;
    // Stands for the Trash without touching the disk: it notes the size of each call, asks before
    // each move, and reports the item's own path as its place in the trash.
    const platform::TrashBatchOperation batch = [&](const QList<platform::TrashRequest> &requests,
                                                    const platform::TrashMoveGate &mayMove) {
        batchSizes.append(requests.size());
        // One entry for each request, empty at first. The entries still empty when the loop stops
        // are the requests that were not carried out.
        platform::TrashBatchResults results(requests.size());
        // The index is tested before the question, so a finished call does not ask once more. The
        // count of questions below depends on that.
        for (qsizetype i = 0; i < requests.size() && mayMove(); ++i) {
            handed.append(requests[i].path);
            results[i].emplace(std::optional<QString>(requests[i].path));
        }
        return results;
    };
    int asked = 0;
    // The first batch holds every item but the protected one up to the
    // limit; the result is withdrawn before the second move of the second.
    const int allowed = int(platform::trashBatchLimit) + 1;

    const auto results = TrashCleaner(platform::posixFileSystem(), batch).cleanItems(items, true, [&] {
        return ++asked <= allowed;
    });

    ASSERT_TRUE(results);
    ASSERT_EQ(results->size(), count);
    EXPECT_EQ(batchSizes, (QList<qsizetype>{platform::trashBatchLimit, 5}));
    // L + 1 questions were answered yes, and one more was answered no, after which nobody asked
    // again.
    EXPECT_EQ(asked, allowed + 1);
    EXPECT_EQ(handed.size(), allowed);
    const CleanItemOutcome skipped = CleanItemOutcome::skippedProtected(cleantext::freshScanRequired());
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        // The L + 1 moves cover the indexes 0 to L + 1 with 3 left out, and L + 1 is count - 5. So
        // the indexes below count - 4 were moved, and the last four were skipped.
        const CleanItemOutcome &outcome = (*results)[i].outcome;
        if (i == 3)
            EXPECT_EQ(outcome, CleanItemOutcome::skippedProtected(cleantext::protectedItem()));
        else if (i < count - 4)
            EXPECT_EQ(outcome.kind, CleanItemOutcome::Kind::movedToTrash);
        else
            EXPECT_EQ(outcome, skipped);
    }
}

namespace {

// The real file system, which calls `beforeStatus` with the path of each
// entry whose status is asked, before answering.
class WatchedFileSystem final : public platform::PosixFileSystem {
public:
    // May change the disk: the call that follows it then answers for the new state. Left empty, it
    // is not called.
    std::function<void(const QByteArray &path)> beforeStatus;

    int statusAt(const platform::DirectoryHandle &parent, const char *name, bool followLinks,
                 platform::FileStatus &out) const override
    {
        if (beforeStatus)
            beforeStatus(platform::childPath(parent.path, name));
        // Names the base class outright, since an unqualified call would come back to this
        // override without end.
        return PosixFileSystem::statusAt(parent, name, followLinks, out);
    }
};

} // namespace

// The Trash opens the whole way again right before each move: a folder two
// items share that changes after the first item's checks moves nothing, and
// each item gets the reason a fresh look at that folder gives.
TEST_F(TrashCleanerTest, AFolderThatChangesBetweenTheChecksOfItemsSharingItMovesNothingAndGivesItsOwnReason)
{
    // Taken from the same functions the cleaner's texts come from. This test is about which of the
    // two reasons is given, not about its wording.
    const QString changed = cleantext::itemChanged();
    const QString gone = cleantext::itemGone();
    struct Case {
        const char *name;
        std::function<void(TreeBuilder &)> change; // of "work/repo", which both items lie in
        QString reason;
    };
    const Case cases[] = {
        {"swapped for a link to a look-alike",
         [](TreeBuilder &built) {
             ASSERT_TRUE(QDir().rename(built.path(QStringLiteral("work/repo")), built.path(QStringLiteral("moved"))));
             built.symlink(QStringLiteral("work/repo"), built.path(QStringLiteral("outside/repo")));
         },
         changed},
        {"moved away",
         [](TreeBuilder &built) {
             ASSERT_TRUE(QDir().rename(built.path(QStringLiteral("work/repo")), built.path(QStringLiteral("moved"))));
         },
         gone},
        {"replaced by a file",
         [](TreeBuilder &built) {
             ASSERT_TRUE(QDir().rename(built.path(QStringLiteral("work/repo")), built.path(QStringLiteral("moved"))));
             built.file(QStringLiteral("work/repo"), 3);
         },
         gone},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeHome home;
        TreeBuilder built(home.path());
        const QStringList artefacts{QStringLiteral("repo/p0/node_modules"), QStringLiteral("repo/p1/node_modules")};
        QList<ArtefactItem> items;
        // Each artefact is made twice, below "work" where it is cleaned and below "outside" as the
        // look-alike. Both cleaned items lie in work/repo, so one change there concerns both.
        for (const QString &artefact : artefacts) {
            built.file(QStringLiteral("work/") + artefact + QStringLiteral("/a.js"), 3);
            built.file(QStringLiteral("outside/") + artefact + QStringLiteral("/a.js"), 3);
            items.append(artefactAt(built.path(QStringLiteral("work/") + artefact)));
        }
        WatchedFileSystem watched;
        // Lets the change happen once only. The first item's path can be asked about more than
        // once, and a second rename of work/repo would fail because the folder is no longer there.
        bool changedYet = false;
        // Once the first item's checks have opened its folders.
        watched.beforeStatus = [&](const QByteArray &path) {
            if (!changedYet && path.endsWith("/p0/node_modules")) {
                changedYet = true;
                c.change(built);
            }
        };
        // The Trash works on the plain file system, so only the cleaner's own checks can set off
        // the change. Its environment is read after this row's FakeHome is made, and so describes
        // that home.
        const platform::FreedesktopTrash trash(platform::posixFileSystem(), platform::TrashEnvironment::current());
        const platform::TrashBatchOperation batch = [&trash](const QList<platform::TrashRequest> &requests,
                                                             const platform::TrashMoveGate &mayMove) {
            return trash.moveAllToTrash(requests, mayMove);
        };

        const auto results = TrashCleaner(watched, batch).cleanItems(items, true, {});

        // Proves that the hook fired. Without it a row could say nothing about a change between
        // the checks and the moves.
        ASSERT_TRUE(changedYet);
        ASSERT_TRUE(results);
        ASSERT_EQ(results->size(), 2);
        for (const CleanItemResult &result : *results)
            EXPECT_EQ(result.outcome, CleanItemOutcome::failed(c.reason)) << qPrintable(result.path);
        for (const QString &artefact : artefacts) {
            // The change renamed work/repo to "moved", so the first part of the path falls away:
            // "repo/p0/node_modules" is now looked for at "moved/p0/node_modules".
            EXPECT_TRUE(QFileInfo::exists(built.path(QStringLiteral("moved/") + artefact.section(u'/', 1))));
            EXPECT_TRUE(QFileInfo::exists(built.path(QStringLiteral("outside/") + artefact)));
        }
        const QString trashInfo = home.path() + QStringLiteral("/.local/share/Trash/info");
        // A refused move must not leave a record behind, because a file manager would show it as
        // an item that is not in the Trash.
        EXPECT_TRUE(QDir(trashInfo).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    }
}

// Simulator cleaner ---------------------------------------------------------

namespace {

// What a folder holds, entry for entry: each file with its bytes, each link
// with where it leads, each folder by name.
QStringList entriesBelow(const QString &folder)
{
    QStringList entries;
    // Hidden brings in the names that begin with a dot, and System the links that lead nowhere.
    // Links are not followed, so the walk stays inside the folder.
    QDirIterator walk(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                      QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QFileInfo entry(walk.next());
        // Names are kept relative to the folder, which lets the same content be compared at two
        // paths. One character more is cut for the slash: below "/t/cache", "/t/cache/v6/latest"
        // becomes "v6/latest".
        const QString name = entry.filePath().mid(folder.size() + 1);
        // Asked before isDir, which looks through a link and would list a link to a folder as a
        // folder.
        if (entry.isSymLink()) {
            // The link's own text: Qt would resolve it against the path walked.
            char target[4096];
            // readlink adds no null character, so its length is what ends the text. It gives -1
            // when it fails, which is turned into an empty target below.
            const ssize_t length = ::readlink(QFile::encodeName(entry.filePath()).constData(), target, sizeof target);
            entries.append(name + QStringLiteral(" -> ")
                           + QFile::decodeName(QByteArray(target, std::max<ssize_t>(length, 0))));
        } else if (entry.isDir()) {
            entries.append(name + QLatin1Char('/'));
        } else {
            QFile file(entry.filePath());
            // A file that cannot be read is listed with "?" in place of its bytes, so it stands
            // out in a comparison.
            entries.append(name + QStringLiteral(": ")
                           + QString::fromUtf8(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("?")));
        }
    }
    // A directory walk has no fixed order; without sorting, two equal folders could give different
    // lists.
    entries.sort();
    return entries;
}

// Puts an item back from a freedesktop Trash as a file manager does, by its
// record alone: the home Trash holds absolute paths, a disk's own Trash
// (".Trash-$uid", or "$uid" inside ".Trash") paths joined to the folder that
// holds it. Gives where the item went back to.
QString restoreByItsRecord(const QString &trashed, const QString &homeTrash)
{
    const QString name = QFileInfo(trashed).fileName();
    // Goes up two steps, from ".../Trash/files/yarn" over "files" to ".../Trash". The records lie
    // beside "files", in "info".
    const QString trash = QFileInfo(QFileInfo(trashed).path()).path();
    const QString record = trash + QStringLiteral("/info/") + name + QStringLiteral(".trashinfo");
    QFile file(record);
    // Returns an empty path when there is no record to read, which then fails the caller's
    // comparison.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray recorded;
    for (const QByteArray &line : file.readAll().split('\n')) {
        // The path is stored percent-encoded after the five characters of "Path=", so that a space
        // or a line break in a name cannot spoil the record.
        if (line.startsWith("Path="))
            recorded = QByteArray::fromPercentEncoding(line.mid(5));
    }
    QString original = QFile::decodeName(recorded);
    if (trash != homeTrash) {
        // The holder is one step up from "/mnt/.Trash-1000" but two from "/mnt/.Trash/1000"; both
        // give "/mnt". A record of "cache/yarn" then means "/mnt/cache/yarn".
        const QString holder = QFileInfo(trash).fileName().startsWith(QStringLiteral(".Trash-"))
                                   ? QFileInfo(trash).path()
                                   : QFileInfo(QFileInfo(trash).path()).path();
        original = holder + QLatin1Char('/') + original;
    }
    // The record is removed only after the item is back in place. If the rename fails, the record
    // stays and an empty path is returned.
    if (!QDir().rename(trashed, original) || !QFile::remove(record))
        return {};
    return original;
}

// A folder that a link in the home leads to: on the home's own disk, or on
// a disk of its own.
struct LinkedDisk {
    explicit LinkedDisk(bool ownDisk)
    {
        // Mounted over the root of the tree before any file is made there, since a mount hides
        // what the folder held until then.
        if (ownDisk)
            mount = tarnel::testing::ScratchMount::over(tree.root(), "size=4m");
    }
    // Asked with the same value as the constructor. A mount that was wanted but not allowed leaves
    // the pointer null, and the caller passes over that case.
    bool usable(bool ownDisk) const { return !ownDisk || mount != nullptr; }
    // The Trash an item of this disk goes to.
    QString trash(const FakeHome &home) const
    {
        // On a disk of its own the item stays on that disk, in a Trash at its top folder that
        // carries the user's number. Otherwise the home Trash takes it.
        if (mount)
            return tree.root() + QStringLiteral("/.Trash-") + QString::number(::getuid());
        return home.path() + QStringLiteral("/.local/share/Trash");
    }

    TreeBuilder tree;
    // Declared after the tree and so destroyed before it: the mount is let go before the folder
    // beneath it.
    std::unique_ptr<tarnel::testing::ScratchMount> mount;
};

// A Yarn cache as it grows: packages, a hidden folder, a link between them.
void makeYarnCache(TreeBuilder &tree, const QString &cache)
{
    // Comes to seven entries: the folders v6, .tmp and npm-left-pad-1.3.0, the three files in
    // them, and the link. Between them they cover each kind of entry that entriesBelow tells
    // apart.
    tree.file(cache + QStringLiteral("/v6/npm-left-pad-1.3.0/package.json"), 12)
        .file(cache + QStringLiteral("/v6/npm-left-pad-1.3.0/index.js"), 40)
        .file(cache + QStringLiteral("/v6/.tmp/partial"), 3)
        .symlink(cache + QStringLiteral("/v6/latest"), QStringLiteral("npm-left-pad-1.3.0"));
}

SystemPathsScanner::Options packageCachesOnly()
{
    SystemPathsScanner::Options options;
    options.includePackageManagerCaches = true;
    return options;
}

TrashCleaner cleanerInto(const platform::FreedesktopTrash &trash)
{
    // Hands whole batches to the Trash, gate included. The function keeps a reference, so the
    // Trash has to outlive the cleaner returned here.
    return TrashCleaner(platform::posixFileSystem(), [&trash](const QList<platform::TrashRequest> &requests,
                                                              const platform::TrashMoveGate &mayMove) {
        return trash.moveAllToTrash(requests, mayMove);
    });
}

} // namespace

// A cache folder kept on another disk through a linked "~/.cache" was listed
// and then kept by every clean as changed since the scan.
TEST(LinkedFolders, ACacheBelowALinkedCacheFolderGoesToTheTrashOfItsDiskAndComesBackEntryForEntry)
{
    // The two rounds end in different Trashes: the mounted disk has its own at its top folder, and
    // the other round uses the one in the home.
    for (const bool ownDisk : {true, false}) {
        SCOPED_TRACE(ownDisk ? "on a disk of its own" : "on the home's disk");
        FakeHome home;
        LinkedDisk disk(ownDisk);
        if (!disk.usable(ownDisk)) {
            std::cout << "mounting a tmpfs is not allowed here: the other disk is left out\n";
            continue;
        }
        const SystemPathsScanner scanner(packageCachesOnly(), home.path());
        // The place is taken from the platform's table, so the test follows it wherever the table
        // puts the Yarn cache.
        const QString yarnPlace = scanner.placePath(
            platform::platformTables().developerCategories.places.yarnCaches.first().first());
        const QString linkedFolder = QFileInfo(yarnPlace).path();
        const QString yarnName = QFileInfo(yarnPlace).fileName();
        // Clears the name for the link, because QFile::link does not replace what is already
        // there.
        ASSERT_TRUE(QDir(linkedFolder).removeRecursively());
        makeYarnCache(disk.tree, QStringLiteral("cache/") + yarnName);
        ASSERT_TRUE(QFile::link(disk.tree.path(QStringLiteral("cache")), linkedFolder));
        const QString realYarn = disk.tree.path(QStringLiteral("cache/") + yarnName);
        // Listed before the clean, as the measure for what comes back.
        const QStringList before = entriesBelow(realYarn);
        ASSERT_EQ(before.size(), 7);

        QList<ArtefactItem> found = scanner.scan();
        // The scan may list other caches too; only the one behind the link is to be cleaned and
        // counted here.
        found.removeIf([&](const ArtefactItem &item) { return item.path != yarnPlace; });
        ASSERT_EQ(found.size(), 1);
        const platform::FreedesktopTrash trash(platform::posixFileSystem(), platform::TrashEnvironment::current());
        const auto cleaned = cleanerInto(trash).cleanItems(found, true, {});

        ASSERT_TRUE(cleaned);
        const QString trashed = disk.trash(home) + QStringLiteral("/files/") + yarnName;
        EXPECT_EQ(cleaned->constFirst().outcome, CleanItemOutcome::movedToTrash(trashed));
        EXPECT_FALSE(QFileInfo::exists(realYarn));
        // The clean takes what lies behind the link and not the link, so the home's cache folder
        // still leads to the other place.
        EXPECT_TRUE(QFileInfo(linkedFolder).isSymLink());
        EXPECT_EQ(restoreByItsRecord(trashed, home.path() + QStringLiteral("/.local/share/Trash")), realYarn);
        EXPECT_EQ(entriesBelow(realYarn), before);
        // Read once more through the link, which shows that the restored cache is also found again
        // where the home expects it.
        EXPECT_EQ(entriesBelow(yarnPlace), before);
    }
}

// A folder chosen to scan may be a link to another disk, or lie below one,
// or hold one the scan follows: what the scan finds there is cleaned, and
// put back where it was.
TEST(LinkedFolders, WhatAChosenFolderThatIsALinkLiesBelowOneOrHoldsOneHoldsIsCleanedAndComesBackEntryForEntry)
{
    // Describes where the link stands, which folder is chosen, and what path the scan then gives
    // the item. In all the cases the item is really the same folder, real/work/shop/node_modules;
    // only the way to it differs.
    struct Case {
        const char *name;
        bool ownDisk;
        QString link;   // in the home, to the disk's "real" or, with followSymlinks, its project "real/work/shop"
        QString chosen; // below the home
        QString itemBelowChosen;
        bool follow;
    };
    const QString belowLink = QStringLiteral("work/shop/node_modules");
    const QString belowWork = QStringLiteral("shop/node_modules");
    const QString linked = QStringLiteral("linked");
    const QString linkedProject = QStringLiteral("code/shop");
    const Case cases[] = {
        {"the chosen folder is the link, to another disk", true, linked, linked, belowLink, false},
        {"the chosen folder lies below the link, on another disk", true, linked, QStringLiteral("linked/work"),
         belowWork, false},
        {"the chosen folder is the link, on the same disk", false, linked, linked, belowLink, false},
        {"the chosen folder lies below the link, on the same disk", false, linked, QStringLiteral("linked/work"),
         belowWork, false},
        {"a followed link below the chosen folder, to another disk", true, linkedProject, QStringLiteral("code"),
         belowWork, true},
        {"a followed link below the chosen folder, on the same disk", false, linkedProject, QStringLiteral("code"),
         belowWork, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeHome home;
        LinkedDisk disk(c.ownDisk);
        if (!disk.usable(c.ownDisk)) {
            std::cout << "mounting a tmpfs is not allowed here: " << c.name << " is left out\n";
            continue;
        }
        disk.tree.file(QStringLiteral("real/work/shop/package.json"), 2)
            .file(QStringLiteral("real/work/shop/node_modules/left-pad/index.js"), 40)
            .file(QStringLiteral("real/work/shop/node_modules/.bin/.keep"), 1);
        // The link called "linked" leads to "real", so the project lies two folders below it. The
        // link "code/shop" leads straight to the project, which is why the scan has to follow
        // links to find it.
        TreeBuilder(home.path())
            .symlink(c.link,
                     disk.tree.path(c.link == linked ? QStringLiteral("real") : QStringLiteral("real/work/shop")));
        const QString chosen = home.path() + QLatin1Char('/') + c.chosen;
        const QString realItem = disk.tree.path(QStringLiteral("real/work/shop/node_modules"));
        const QStringList before = entriesBelow(realItem);

        ProjectScanner::Options options;
        options.followSymlinks = c.follow;
        const QList<ArtefactItem> found = ProjectScanner(options).discover({chosen}, {}).artefacts;
        ASSERT_EQ(found.size(), 1);
        // The item is listed by the path the user chose, not by the real one: for "linked/work" it
        // ends in "linked/work/shop/node_modules".
        EXPECT_EQ(found.first().path, chosen + QLatin1Char('/') + c.itemBelowChosen);
        const platform::FreedesktopTrash trash(platform::posixFileSystem(), platform::TrashEnvironment::current());
        const auto cleaned = cleanerInto(trash).cleanItems(found, true, {});

        ASSERT_TRUE(cleaned);
        const QString trashed = disk.trash(home) + QStringLiteral("/files/node_modules");
        EXPECT_EQ(cleaned->constFirst().outcome, CleanItemOutcome::movedToTrash(trashed));
        EXPECT_FALSE(QFileInfo::exists(realItem));
        const QString restored = restoreByItsRecord(trashed, home.path() + QStringLiteral("/.local/share/Trash"));
        // The links are resolved before comparing, so the check is about which folder the item
        // returned to, however the record spelled the way. An empty path from a failed restore
        // would not match.
        EXPECT_EQ(QFileInfo(restored).canonicalFilePath(), realItem);
        EXPECT_EQ(entriesBelow(realItem), before);
    }
}

// The scan found the folder behind the link; the clean acts on that folder
// alone. A link put in since anywhere on the way to it, or another folder in
// its place, is a change, even a copy as old as the scanned folder; a link
// above re-pointed to a copy leads the clean nowhere new.
TEST(LinkedFolders, TheCleanActsOnTheFolderTheScanFoundBehindTheLinkOrOnNothing)
{
    // A way to find an item behind a link. The scan has to list it at exactly `itemPath`, and the
    // folder above that path is the one the test turns into a link.
    struct Scan {
        const char *name;
        std::function<QString(const QString &home)> itemPath; // the path the scan lists the folder at
        std::function<QList<ArtefactItem>(const QString &home)> scan;
    };
    const Scan scans[] = {
        {"a cache below a linked cache folder",
         [](const QString &home) {
             return SystemPathsScanner(packageCachesOnly(), home)
                 .placePath(platform::platformTables().developerCategories.places.yarnCaches.first().first());
         },
         [](const QString &home) { return SystemPathsScanner(packageCachesOnly(), home).scan(); }},
        {"a project's folder below a followed link",
         [](const QString &home) -> QString { return home + QStringLiteral("/code/shop/node_modules"); },
         [](const QString &home) {
             ProjectScanner::Options options;
             options.followSymlinks = true;
             return ProjectScanner(options).discover({home + QStringLiteral("/code")}, {}).artefacts;
         }},
        {"a folder in a chosen folder that is a link",
         [](const QString &home) -> QString { return home + QStringLiteral("/chosen/node_modules"); },
         [](const QString &home) {
             return ProjectScanner().discover({home + QStringLiteral("/chosen")}, {}).artefacts;
         }},
    };
    // The link leads to "disk/cache"; "copy/cache" is a copy of it with the
    // same dates, as `cp -a` makes.
    using Change = std::function<void(TreeBuilder & elsewhere, const QString &linkedFolder, const QString &name)>;
    // Moves a folder to its name with "-moved" added and puts a link in its old place. For "disk"
    // with the target "disk-moved" the link leads back to the very same folder, and the clean
    // still refuses, because a link has come into the way since the scan.
    const auto swap = [](TreeBuilder &elsewhere, const QString &folder, const QString &linkTarget) {
        ASSERT_TRUE(QDir().rename(elsewhere.path(folder), elsewhere.path(folder + QStringLiteral("-moved"))));
        elsewhere.symlink(folder, elsewhere.path(linkTarget));
    };
    struct Case {
        // One change made between the scan and the clean, with what is expected of it. `moved`
        // says whether the clean still goes ahead, and `copyNowIn` where the copy lies afterwards,
        // since one of the changes moves it.
        const char *name;
        Change change; // after the scan
        bool moved;
        QString copyNowIn; // the folder holding the copy after the change
    };
    // Re-pointing the link in the home is the one change that does not stop the clean: the item is
    // reached by the real path noted during the scan, and that path has not changed. The other
    // changes touch the real path itself and make the clean refuse.
    const Case cases[] = {
        {"nothing changed", [](TreeBuilder &, const QString &, const QString &) {}, true, QStringLiteral("copy/cache")},
        {"the linked folder re-pointed to the copy",
         [](TreeBuilder &elsewhere, const QString &linkedFolder, const QString &) {
             ASSERT_TRUE(QFile::remove(linkedFolder));
             ASSERT_TRUE(QFile::link(elsewhere.path(QStringLiteral("copy/cache")), linkedFolder));
         },
         true, QStringLiteral("copy/cache")},
        {"the folder it led to swapped for a link to the copy",
         [&](TreeBuilder &elsewhere, const QString &, const QString &) {
             swap(elsewhere, QStringLiteral("disk/cache"), QStringLiteral("copy/cache"));
         },
         false, QStringLiteral("copy/cache")},
        {"a folder further up the way swapped for a link to the copy",
         [&](TreeBuilder &elsewhere, const QString &, const QString &) {
             swap(elsewhere, QStringLiteral("disk"), QStringLiteral("copy"));
         },
         false, QStringLiteral("copy/cache")},
        {"a folder further up moved, and a link to it put in its place",
         [&](TreeBuilder &elsewhere, const QString &, const QString &) {
             swap(elsewhere, QStringLiteral("disk"), QStringLiteral("disk-moved"));
         },
         false, QStringLiteral("copy/cache")},
        {"the folder itself replaced by the copy",
         [](TreeBuilder &elsewhere, const QString &, const QString &name) {
             const QString folder = QStringLiteral("disk/cache/") + name;
             // The scanned folder is only put aside, so it still exists with its own identity
             // while the copy, with the same date, takes its name.
             ASSERT_TRUE(QDir().rename(elsewhere.path(folder), elsewhere.path(QStringLiteral("disk/aside"))));
             ASSERT_TRUE(QDir().rename(elsewhere.path(QStringLiteral("copy/cache/") + name), elsewhere.path(folder)));
         },
         false, QStringLiteral("disk/cache")},
    };
    // Every way of scanning meets every change, three times six rounds, and each round has fresh
    // trees because the changes cannot be undone.
    for (const Scan &s : scans) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(s.name) + ", " + c.name);
            TreeBuilder home;
            TreeBuilder elsewhere;
            const QString place = s.itemPath(home.root());
            const QString linkedFolder = QFileInfo(place).path();
            const QString name = QFileInfo(place).fileName();
            elsewhere.file(QStringLiteral("disk/cache/") + name + QStringLiteral("/v6/index"), 5)
                .file(QStringLiteral("copy/cache/") + name + QStringLiteral("/v6/index"), 5);
            // The folder above the link has to exist before the link can be made in it, as "code"
            // has to for "code/shop".
            ASSERT_TRUE(QDir().mkpath(QFileInfo(linkedFolder).path()));
            ASSERT_TRUE(QFile::link(elsewhere.path(QStringLiteral("disk/cache")), linkedFolder));
            const QList<ArtefactItem> found = s.scan(home.root());
            ASSERT_EQ(found.size(), 1);
            // Asserted because the date is read through the optional two lines on.
            ASSERT_TRUE(found.first().lastModified);
            EXPECT_EQ(found.first().path, place);
            // Gives the copy the date the scan recorded, so that the date cannot be what tells the
            // two apart.
            elsewhere.modified(QStringLiteral("copy/cache/") + name, *found.first().lastModified);
            c.change(elsewhere, linkedFolder, name);
            RecordingTrash recording;
            QTemporaryDir trashFolder;
            recording.folder = trashFolder.path();

            const CleanItemResult result =
                TrashCleaner(platform::posixFileSystem(), recording.operation()).cleanItem(found.first());

            if (c.moved) {
                EXPECT_EQ(result.outcome.kind, CleanItemOutcome::Kind::movedToTrash);
                ASSERT_EQ(recording.requests.size(), 1);
                // The request names the folder below disk/cache even in the case where the link
                // now leads to the copy.
                EXPECT_EQ(recording.requests.first().path, elsewhere.path(QStringLiteral("disk/cache/") + name));
            } else {
                EXPECT_EQ(result.outcome, CleanItemOutcome::failed(cleantext::itemChanged()));
                EXPECT_TRUE(recording.requests.isEmpty());
            }
            // In no case may the copy be lost. This also covers the case where it now stands in
            // the scanned folder's place.
            EXPECT_TRUE(
                QFileInfo::exists(elsewhere.path(c.copyNowIn + QLatin1Char('/') + name + QStringLiteral("/v6/index"))));
        }
    }
}

// A link can show a deployed project, or a backup of a cache, under an
// ordinary name: such a folder was listed Safe, selected, and moved.
TEST(LinkedFolders, AFolderReallyLyingBelowAProductionOrBackupFolderIsProtectedInTheScanAndNeverMoved)
{
    // `realFolder` gives the name that decides. "production/site" and "backup/cache" protect what
    // lies in them, while "deploy/site" and "disks/cache" are ordinary and show that a link alone
    // does not protect.
    struct Case {
        const char *name;
        QString realFolder; // where the link leads, in `elsewhere`
        bool cache;         // the home's cache folder is the link; else a project below a followed link
        bool protectedItem;
    };
    const Case cases[] = {
        {"a project in a production folder", QStringLiteral("production/site"), false, true},
        {"a cache folder in a backup folder", QStringLiteral("backup/cache"), true, true},
        {"a project in an ordinary folder", QStringLiteral("deploy/site"), false, false},
        {"a cache folder in an ordinary folder", QStringLiteral("disks/cache"), true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TreeBuilder home;
        TreeBuilder elsewhere;
        QString linkedFolder;
        QList<ArtefactItem> found;
        // Both branches end alike, with a link in the home that leads to `realFolder` and the list
        // of what a scan found through it. They differ in which scanner has to notice the real
        // place.
        if (c.cache) {
            const SystemPathsScanner scanner(packageCachesOnly(), home.root());
            const QString yarn = scanner.placePath(
                platform::platformTables().developerCategories.places.yarnCaches.first().first());
            linkedFolder = QFileInfo(yarn).path();
            makeYarnCache(elsewhere, c.realFolder + QLatin1Char('/') + QFileInfo(yarn).fileName());
            ASSERT_TRUE(QDir().mkpath(QFileInfo(linkedFolder).path()));
            ASSERT_TRUE(QFile::link(elsewhere.path(c.realFolder), linkedFolder));
            found = scanner.scan();
        } else {
            elsewhere.file(c.realFolder + QStringLiteral("/package.json"), 2)
                .file(c.realFolder + QStringLiteral("/package-lock.json"), 2)
                .file(c.realFolder + QStringLiteral("/node_modules/left-pad/index.js"), 40);
            linkedFolder = home.path(QStringLiteral("code/site"));
            ASSERT_TRUE(QDir().mkpath(QFileInfo(linkedFolder).path()));
            ASSERT_TRUE(QFile::link(elsewhere.path(c.realFolder), linkedFolder));
            ProjectScanner::Options options;
            options.followSymlinks = true;
            found = ProjectScanner(options).discover({home.path(QStringLiteral("code"))}, {}).artefacts;
        }
        ASSERT_EQ(found.size(), 1);
        const ArtefactItem &item = found.first();
        // The item is shown below the link, at a path that gives no hint of where the folder
        // really lies.
        EXPECT_TRUE(item.path.startsWith(linkedFolder + QLatin1Char('/')));
        // The flag and the level are set together: an item carrying one without the other would be
        // treated differently by code that looks at only one of them.
        EXPECT_EQ(item.isProtectedByRule, c.protectedItem);
        EXPECT_EQ(item.safetyLevel == SafetyLevel::protected_, c.protectedItem);
        if (c.protectedItem) {
            EXPECT_FALSE(item.isSelectedByDefault);
        }

        // The clean asks again where the item really lies, whatever the
        // item says of itself.
        ArtefactItem claimed = item;
        // The protection the scan gave is taken off again, so if the clean still refuses, it has
        // looked at the real path for itself.
        claimed.isProtectedByRule = false;
        claimed.safetyLevel = SafetyLevel::safe;
        RecordingTrash recording;
        QTemporaryDir trashFolder;
        recording.folder = trashFolder.path();
        const CleanItemResult result =
            TrashCleaner(platform::posixFileSystem(), recording.operation()).cleanItem(claimed);
        EXPECT_EQ(result.outcome.kind,
                  c.protectedItem ? CleanItemOutcome::Kind::skippedProtected : CleanItemOutcome::Kind::movedToTrash);
        // A protected folder is still at its real place afterwards, and an ordinary one has gone
        // from there.
        EXPECT_EQ(QFileInfo::exists(item.realPlace->path), c.protectedItem);
    }
}

// A home Trash that is a link (to a folder elsewhere, as one on another disk
// would be) or a file made every clean on the home's disk say the item
// changed or disappeared since the scan, which no scan could mend. The item
// stays, its folder untouched, nothing is written anywhere, and the words
// name the Trash in the way.
TEST(LinkedFolders, AHomeTrashThatIsALinkOrAFileLeavesTheItemAndSaysTheTrashStandsInTheWay)
{
    // Tries both things that can stand where the Trash folder belongs. The answer has to be the
    // same, and has to speak of the Trash and not of the item.
    for (const bool link : {true, false}) {
        SCOPED_TRACE(link ? "the home Trash is a link to a folder elsewhere" : "the home Trash is a file");
        FakeHome home;
        TreeBuilder elsewhere;
        // The folder behind the link is a complete Trash with both its parts. Following the link
        // would work, so the refusal is about the link and not about something lacking behind it.
        elsewhere.folder(QStringLiteral("Trash/files")).folder(QStringLiteral("Trash/info"));
        TreeBuilder built(home.path());
        built.file(QStringLiteral("work/shop/package.json"), 2)
            .file(QStringLiteral("work/shop/node_modules/left-pad/index.js"), 40);
        const QString homeTrash = home.path() + QStringLiteral("/.local/share/Trash");
        if (link)
            built.symlink(QStringLiteral(".local/share/Trash"), elsewhere.path(QStringLiteral("Trash")));
        else
            built.file(QStringLiteral(".local/share/Trash"), QByteArray("notes"));
        const QString project = built.path(QStringLiteral("work/shop"));
        const QList<ArtefactItem> found =
            ProjectScanner(ProjectScanner::Options()).discover({built.path(QStringLiteral("work"))}, {}).artefacts;
        ASSERT_EQ(found.size(), 1);
        ASSERT_EQ(found.first().path, project + QStringLiteral("/node_modules"));
        // Taken after the scan and before the clean, so that a difference found later comes from
        // the clean alone. The listing holds the bytes of files and the targets of links, and so
        // covers the thing in the Trash's place too.
        const QStringList homeBefore = entriesBelow(home.path());
        const QStringList elsewhereBefore = entriesBelow(elsewhere.root());
        // Its change time, to the nanosecond: moves in and out of it leave no
        // entry but still show there.
        const auto changedAt = [&project] {
            struct stat status {};
            EXPECT_EQ(::lstat(QFile::encodeName(project).constData(), &status), 0);
            // Seconds first, then nanoseconds, compared as one pair, so that two changes within
            // the same second still differ.
            return std::pair(status.st_ctim.tv_sec, status.st_ctim.tv_nsec);
        };
        const auto projectChanged = changedAt();

        const platform::FreedesktopTrash trash(platform::posixFileSystem(), platform::TrashEnvironment::current());
        const auto cleaned = cleanerInto(trash).cleanItems(found, true, {});

        ASSERT_TRUE(cleaned);
        ASSERT_EQ(cleaned->size(), 1);
        EXPECT_EQ(cleaned->first().outcome,
                  CleanItemOutcome::failed(
                      QString::fromUtf8("A link or a file stands in the way of the Trash folder “%1”. Tarnel does not "
                                        "use a Trash it cannot trust, so this item was left in place. Move it aside "
                                        "and the Trash will be made again.")
                          .arg(homeTrash)));
        // Kept by the record as left in place, not as gone before the clean.
        EXPECT_FALSE(recordItem(cleaned->first()).wasGoneBeforeClean());
        EXPECT_EQ(entriesBelow(home.path()), homeBefore);
        EXPECT_EQ(entriesBelow(elsewhere.root()), elsewhereBefore);
        // Moving the item out and back again would leave the listing equal but set a new change
        // time on the project folder. An equal time shows that the item never left.
        EXPECT_EQ(changedAt(), projectChanged);
    }
}

namespace {

const QString deviceUDID = QStringLiteral("5A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9");

ArtefactItem device(const QString &udid = deviceUDID)
{
    // No such folder is made. The device is known by the last part of its path, which is what the
    // tool is given below.
    ArtefactItem item = artefactAt(QStringLiteral("/home/u/Library/Developer/CoreSimulator/Devices/") + udid);
    item.ecosystem = EcosystemCategory::simulator;
    item.artefactType = ArtefactType::coreSimulatorUnavailableDevice;
    item.sizeBytes = 2048;
    // A project inside a larger repository, so that the test can see which of these names a
    // removed device takes along into its result.
    ProjectContext project;
    project.projectName = QStringLiteral("ios-app");
    project.projectPath = QStringLiteral("/work/mono/ios-app");
    project.repositoryPath = QStringLiteral("/work/mono");
    project.subprojectPath = QStringLiteral("/work/mono/ios-app");
    item.project = project;
    return item;
}

} // namespace

// Three items that must not reach the tool come first, each for a reason of its own: protected by
// a rule, another type of artefact, and a last path part that is no UUID. A genuine device
// follows, to show that the same cleaner does run the tool when it may.
TEST(SimulatorCleaner, RunsTheToolOnlyForRealUnprotectedDevices)
{
    QTemporaryDir folder;
    const QString xcrun = folder.filePath(QStringLiteral("xcrun"));
    tarnel::testing::writeFakeExecutable(xcrun, FakeBehaviour{});
    const SimulatorCleaner cleaner(SimulatorCleaner::defaultDelete(xcrun));

    ArtefactItem protectedDevice = device();
    protectedDevice.isProtectedByRule = true;
    ArtefactItem derivedData = device();
    derivedData.artefactType = ArtefactType::derivedData;
    const ArtefactItem notAUUID = device(QStringLiteral("iPhone 15"));
    const QString notADevice = QStringLiteral("Not an unavailable simulator device \u2014 skipped.");

    EXPECT_EQ(cleaner.cleanItem(protectedDevice).outcome,
              CleanItemOutcome::skippedProtected(QStringLiteral("Protected item \u2014 never removed.")));
    EXPECT_EQ(cleaner.cleanItem(derivedData).outcome, CleanItemOutcome::skippedProtected(notADevice));
    EXPECT_EQ(cleaner.cleanItem(notAUUID).outcome, CleanItemOutcome::skippedProtected(notADevice));
    // Checked before the genuine device is cleaned, because after that the list is no longer empty
    // for a good reason.
    EXPECT_TRUE(tarnel::testing::recordedCalls(xcrun).isEmpty());

    const CleanItemResult removed = cleaner.cleanItem(device());
    EXPECT_EQ(removed.outcome, CleanItemOutcome::removedViaCommand(QStringLiteral("simctl")));
    EXPECT_EQ(removed.sizeBytes, 2048);
    // Only the project's name is carried over; the repository and the subproject are left out,
    // although the item had paths for both.
    EXPECT_EQ(removed.projectName, QStringLiteral("ios-app"));
    EXPECT_EQ(removed.repositoryName, std::nullopt);
    EXPECT_EQ(removed.subprojectPath, std::nullopt);
    // One call in all, with the device's number as an argument of its own. The three refused items
    // added nothing to the list.
    EXPECT_EQ(tarnel::testing::recordedCalls(xcrun),
              (QList<QStringList>{{QStringLiteral("simctl"), QStringLiteral("delete"), deviceUDID}}));
}

TEST(SimulatorCleaner, AToolThatFailsFailsThatDeviceOnly)
{
    QTemporaryDir folder;
    const QString xcrun = folder.filePath(QStringLiteral("xcrun"));
    // The 1 is the exit code, which is how the tool tells that it failed.
    tarnel::testing::writeFakeExecutable(xcrun, FakeBehaviour{{}, {}, 1});
    const SimulatorCleaner cleaner(SimulatorCleaner::defaultDelete(xcrun));

    // The same device is given twice. Both are tried, so one failure neither ends the batch nor is
    // taken as the answer for the next item.
    const auto results = cleaner.cleanItems({device(), device()}, true, {});
    ASSERT_TRUE(results);
    ASSERT_EQ(results->size(), 2);
    for (const CleanItemResult &result : *results)
        EXPECT_EQ(result.outcome,
                  CleanItemOutcome::failed(QStringLiteral("simctl could not remove this simulator device.")));

    const auto refused = cleaner.cleanItems({device()}, false, {});
    ASSERT_FALSE(refused);
    // Two calls from the authorised batch and none from the refused one, which is turned away
    // before the tool is started.
    EXPECT_EQ(tarnel::testing::recordedCalls(xcrun).size(), 2);
}

TEST(SimulatorCleaner, AHungToolEndsWhenTheOwnerCancels)
{
    QTemporaryDir folder;
    const QString xcrun = folder.filePath(QStringLiteral("xcrun"));
    // The last flag makes the tool hang, so cleanItem can only return once the cancellation
    // reaches it.
    tarnel::testing::writeFakeExecutable(xcrun, FakeBehaviour{{}, {}, 0, 0, true});
    const SimulatorCleaner cleaner(SimulatorCleaner::defaultDelete(xcrun));
    const CancellationToken teardown;

    std::optional<CleanItemResult> result;
    QElapsedTimer timer;
    timer.start();
    // cleanItem blocks until the tool ends, so it runs on a thread of its own while this one waits
    // and then cancels.
    std::thread worker([&] { result = cleaner.cleanItem(device(), teardown); });
    // The tool records its call first thing: cancel once it has started.
    EXPECT_TRUE(QTest::qWaitFor([&xcrun] { return !tarnel::testing::recordedCalls(xcrun).isEmpty(); }, 30'000));
    // Reached even when the wait above fails, because that is an EXPECT: leaving with the thread
    // still joinable would end the whole test program.
    teardown.cancel();
    worker.join();

    EXPECT_LT(timer.elapsed(), 10'000);
    // Written by the worker and read only after the join, so the two threads do not touch it at
    // the same time.
    ASSERT_TRUE(result);
    EXPECT_EQ(result->outcome.kind, CleanItemOutcome::Kind::failed);
}

// Passing through a folder needs only its search permission. A root-owned
// folder of mode 0711 above the projects ("/srv/work"), or above the homes
// (to hide the list of users), let the scan list a user's items and then
// every clean keep them as "Permission was denied": the clean opened every
// folder on the way to read it.
TEST(OrdinaryUser, AFolderTheUserMayPassThroughButNotListStopsNeitherTheCleanNorTheTrash)
{
    // Root passes folders whatever their mode, so the test needs a second user whom the modes do
    // bind.
    const std::optional<tarnel::testing::OtherUser> user = tarnel::testing::otherUser();
    if (!user)
        GTEST_SKIP() << "no second user can be made here (root is needed), and root passes every permission check";
    // One item lies below a shared work folder and the other below a folder of homes, the two
    // places where such modes are met. The order matters: the folders are handed to the child in
    // the same order, and its lines are matched by index.
    const QStringList items{QStringLiteral("srv/work/me/shop/node_modules"),
                            QStringLiteral("homes/me/code/web/node_modules")};
    // The child is run once opening a whole path in one call and once folder by folder, since each
    // way opens the folders on the road by itself.
    for (const char *mode : {"one-call", "folder-by-folder"}) {
        SCOPED_TRACE(mode);
        QTemporaryDir top;
        // Links in the path of the temporary folder are resolved first, so the paths built here
        // can be compared with what the child prints.
        const QString root = QFileInfo(top.path()).canonicalFilePath();
        TreeBuilder built(root);
        built.file(items[0] + QStringLiteral("/a.js"), 3)
            .file(items[1] + QStringLiteral("/b/c.js"), 4)
            .folder(QStringLiteral("homes/me/.local/share"));
        // Mode 0711 gives everyone but the owner the right to pass and nothing more. The empty
        // name stands for the top folder, which QTemporaryDir makes private to its owner; left so,
        // the other user could not reach anything below it.
        for (const char *passable : {"", "srv", "srv/work", "homes"})
            ASSERT_EQ(::chmod(QFile::encodeName(built.path(QString::fromLatin1(passable))).constData(), 0711), 0);
        // Only the folders called "me" go to the other user. The folders above them keep their
        // owner, so the mode is what decides whether the child gets through.
        ASSERT_TRUE(tarnel::testing::giveTo(built.path(QStringLiteral("srv/work/me")), *user));
        ASSERT_TRUE(tarnel::testing::giveTo(built.path(QStringLiteral("homes/me")), *user));
        const QString homeTrash = built.path(QStringLiteral("homes/me/.local/share/Trash"));
        // Read here by the test's own user, before the child starts, to be compared once the items
        // are back.
        QList<QStringList> before;
        for (const QString &item : items)
            before.append(entriesBelow(built.path(item)));

        QProcess child;
        // Set up before start, because the user of a process has to be settled before its program
        // runs.
        tarnel::testing::runAs(child, *user);
        child.start(QStringLiteral(TARNEL_CLEAN_CHILD),
                    {QStringLiteral("scan-and-clean"), homeTrash, QString::fromLatin1(mode),
                     built.path(QStringLiteral("srv/work/me")), built.path(QStringLiteral("homes/me/code"))});
        ASSERT_TRUE(child.waitForFinished(60000));
        // A failed run prints the child's error output, which would otherwise be lost with the
        // process.
        ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
        const QStringList lines = QString::fromUtf8(child.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);

        ASSERT_EQ(lines.size(), items.size()) << qPrintable(lines.join(u'\n'));
        for (qsizetype i = 0; i < items.size(); ++i) {
            SCOPED_TRACE(qPrintable(items[i]));
            const QString prefix = QStringLiteral("moved ") + built.path(items[i]) + QStringLiteral(" -> ");
            ASSERT_TRUE(lines[i].startsWith(prefix)) << qPrintable(lines[i]);
            const QString trashed = lines[i].mid(prefix.size());
            // Only the folder is checked and not the name. Both items are called node_modules and
            // share one Trash, so they cannot both keep that name there.
            EXPECT_TRUE(trashed.startsWith(homeTrash + QStringLiteral("/files/"))) << qPrintable(trashed);
            EXPECT_FALSE(QFileInfo::exists(built.path(items[i])));
            // The item goes back by what the record says, which shows that the record the other
            // user's process wrote holds the right path.
            EXPECT_EQ(restoreByItsRecord(trashed, homeTrash), built.path(items[i]));
            EXPECT_EQ(entriesBelow(built.path(items[i])), before[i]);
        }
    }
}
