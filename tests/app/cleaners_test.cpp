#include "app/simulatorcleaner.h"
#include "app/trashcleaner.h"

#include "platform/platformwords.h"
#include "support/fakeexecutable.h"
#include "support/fakehome.h"
#include "support/faultyfilesystem.h"
#include "support/treebuilder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <thread>

using namespace tarnel;
using tarnel::testing::FakeBehaviour;
using tarnel::testing::FakeHome;
using tarnel::testing::FaultyFileSystem;
using tarnel::testing::TreeBuilder;

namespace {

ArtefactItem artefactAt(const QString &path)
{
    ArtefactItem item;
    item.id = QUuid::createUuid();
    item.path = path;
    item.displayName = QFileInfo(path).fileName();
    item.ecosystem = EcosystemCategory::node;
    item.artefactType = ArtefactType::nodeModules;
    item.sizeBytes = 10;
    item.measurementStatus = MeasurementStatus::calculated;
    item.safetyLevel = SafetyLevel::safe;
    return item;
}

// Moves into a folder of its own and records what it was asked.
struct RecordingTrash {
    QString folder;
    QList<platform::TrashRequest> requests;
    std::optional<platform::TrashError> failure;
    bool reportsLocation = true;

    platform::TrashOperation operation()
    {
        return [this](const platform::TrashRequest &request) -> platform::TrashResult {
            requests.append(request);
            if (failure)
                return Failure<platform::TrashError>{*failure};
            QString target = folder + QLatin1Char('/') + QFileInfo(request.path).fileName();
            if (QFileInfo::exists(target))
                target += QLatin1Char('.') + QString::number(requests.size());
            if (!QDir().rename(request.path, target))
                return Failure<platform::TrashError>{platform::TrashError{{EIO, QStringLiteral("rename failed")}}};
            return reportsLocation ? std::optional<QString>(target) : std::nullopt;
        };
    }
};

class TrashCleanerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        trash.folder = trashFolder.path();
        tree.folder(QStringLiteral("shop/node_modules")).file(QStringLiteral("shop/node_modules/a.js"), 10);
    }
    TrashCleaner cleaner() { return TrashCleaner(platform::posixFileSystem(), trash.operation()); }
    ArtefactItem nodeModules() { return artefactAt(tree.path(QStringLiteral("shop/node_modules"))); }

    TreeBuilder tree;
    QTemporaryDir trashFolder;
    RecordingTrash trash;
};

} // namespace

TEST_F(TrashCleanerTest, ProtectionChecksComeFirstAndTouchNothing)
{
    struct Case {
        const char *name;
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
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ArtefactItem item = nodeModules();
        c.change(item);
        const CleanItemResult result = cleaner().cleanItem(item);
        EXPECT_EQ(result.outcome, CleanItemOutcome::skippedProtected(c.reason));
    }
    EXPECT_TRUE(trash.requests.isEmpty());
}

TEST_F(TrashCleanerTest, AReleaseFolderIsProtectedWhateverTheItemSays)
{
    tree.folder(QStringLiteral("app/Release/build"));
    const CleanItemResult result = cleaner().cleanItem(artefactAt(tree.path(QStringLiteral("app/Release/build"))));
    EXPECT_EQ(result.outcome.kind, CleanItemOutcome::Kind::skippedProtected);
    EXPECT_TRUE(QFileInfo::exists(tree.path(QStringLiteral("app/Release/build"))));
}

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
        const QString name = QStringLiteral("p%1/build").arg(index++);
        tree.folder(name).modified(name, c.disk);
        ArtefactItem item = artefactAt(tree.path(name));
        item.lastModified = c.scanned;
        const CleanItemResult result = cleaner().cleanItem(item);
        if (c.moved)
            EXPECT_EQ(result.outcome.kind, CleanItemOutcome::Kind::movedToTrash);
        else
            EXPECT_EQ(result.outcome, CleanItemOutcome::failed(QStringLiteral(
                                          "The item changed since the scan. Scan again before cleaning.")));
        EXPECT_EQ(QFileInfo::exists(tree.path(name)), !c.moved);
    }
}

TEST_F(TrashCleanerTest, GoneItemsAndDanglingLinksFailAsDisappeared)
{
    tree.symlink(QStringLiteral("shop/dangling"), QStringLiteral("nowhere"));
    const QString gone = QStringLiteral("The item changed or disappeared since the scan. Scan again before cleaning.");
    EXPECT_EQ(cleaner().cleanItem(artefactAt(tree.path(QStringLiteral("shop/missing")))).outcome,
              CleanItemOutcome::failed(gone));
    EXPECT_EQ(cleaner().cleanItem(artefactAt(tree.path(QStringLiteral("shop/dangling")))).outcome,
              CleanItemOutcome::failed(gone));
    EXPECT_TRUE(trash.requests.isEmpty());
}

TEST_F(TrashCleanerTest, TheMoveIsToldWhichFileTheChecksSaw)
{
    const ArtefactItem item = nodeModules();
    const QFileInfo before(item.path);
    platform::FileStatus status;
    ASSERT_EQ(platform::posixFileSystem().status(QFile::encodeName(item.path), false, status), 0);

    const CleanItemResult result = cleaner().cleanItem(item);

    ASSERT_EQ(trash.requests.size(), 1);
    EXPECT_EQ(trash.requests[0].path, item.path);
    EXPECT_EQ(trash.requests[0].expectedIdentity, (platform::FileIdentity{status.device, status.inode}));
    EXPECT_EQ(result.outcome, CleanItemOutcome::movedToTrash(trash.folder + QStringLiteral("/node_modules")));
    EXPECT_EQ(result.sizeBytes, 10);
}

TEST_F(TrashCleanerTest, AFolderSwappedForALinkIsRefusedNotWalkedThrough)
{
    const ArtefactItem item = nodeModules();
    tree.folder(QStringLiteral("elsewhere/node_modules"));
    ASSERT_TRUE(QDir().rename(tree.path(QStringLiteral("shop")), tree.path(QStringLiteral("shop-moved"))));
    tree.symlink(QStringLiteral("shop"), tree.path(QStringLiteral("elsewhere")));

    const CleanItemResult result = cleaner().cleanItem(item);

    EXPECT_EQ(result.outcome.kind, CleanItemOutcome::Kind::failed);
    EXPECT_TRUE(trash.requests.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(tree.path(QStringLiteral("elsewhere/node_modules"))));
}

TEST_F(TrashCleanerTest, ALinkSwappedInAnywhereBelowTheScanRootIsRefusedAndNothingMoves)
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
        {"the artefact itself", QStringLiteral("work/shop/node_modules"), QStringLiteral("work/shop/node_modules"),
         QStringLiteral("outside/node_modules")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TreeBuilder cleanTree;
        cleanTree.file(c.artefact + QStringLiteral("/a.js"), 3).file(c.lookAlike + QStringLiteral("/a.js"), 3);
        ArtefactItem item = artefactAt(cleanTree.path(c.artefact));
        item.lastModified = QFileInfo(cleanTree.path(c.lookAlike)).lastModified();
        ASSERT_TRUE(QDir(cleanTree.path(c.swapped)).removeRecursively());
        const QString target = c.swapped == c.artefact
                                   ? cleanTree.path(c.lookAlike)
                                   : cleanTree.path(QStringLiteral("outside/") + c.swapped.section(u'/', 1));
        cleanTree.symlink(c.swapped, target);
        trash.requests.clear();

        const CleanItemResult result = TrashCleaner(platform::posixFileSystem(), trash.operation(),
                                                    {cleanTree.path(QStringLiteral("work"))})
                                           .cleanItem(item);

        EXPECT_EQ(result.outcome, CleanItemOutcome::failed(changed));
        EXPECT_TRUE(trash.requests.isEmpty());
        EXPECT_TRUE(QFileInfo::exists(cleanTree.path(c.lookAlike) + QStringLiteral("/a.js")));
        EXPECT_TRUE(QFileInfo(cleanTree.path(c.swapped)).isSymLink());
    }
}

TEST_F(TrashCleanerTest, AScanRootThatIsALinkIsFollowedAndTheMoveIsToldTheRoot)
{
    tree.file(QStringLiteral("real/shop/node_modules/a.js"), 3);
    tree.symlink(QStringLiteral("chosen"), tree.path(QStringLiteral("real")));
    const ArtefactItem item = artefactAt(tree.path(QStringLiteral("chosen/shop/node_modules")));

    const CleanItemResult result = TrashCleaner(platform::posixFileSystem(), trash.operation(),
                                                {tree.path(QStringLiteral("chosen/"))})
                                       .cleanItem(item);

    EXPECT_EQ(result.outcome.kind, CleanItemOutcome::Kind::movedToTrash);
    ASSERT_EQ(trash.requests.size(), 1);
    EXPECT_EQ(trash.requests[0].root, tree.path(QStringLiteral("chosen")));
}

TEST_F(TrashCleanerTest, ARootOwnsAPathOnlyAtAFolderBoundaryAndTheDeepestOwnerWins)
{
    tree.folder(QStringLiteral("t/project/node_modules"))
        .folder(QStringLiteral("t/pro/node_modules"))
        .folder(QStringLiteral("t/pro/app/dist"))
        .folder(QStringLiteral("tx/node_modules"));
    struct Case {
        const char *name;
        QStringList roots; // relative to the tree
        QString item;
        QString expectedRoot; // relative; empty: the item lies below no root
    };
    const Case cases[] = {
        {"a root that is only a prefix of the name", {"t", "t/pro"}, "t/project/node_modules", "t"},
        {"the same roots given the other way round", {"t/pro", "t"}, "t/project/node_modules", "t"},
        {"the deeper root owns its own items", {"t", "t/pro"}, "t/pro/node_modules", "t/pro"},
        {"deeper still below the deeper root", {"t/pro", "t"}, "t/pro/app/dist", "t/pro"},
        {"a root written with a trailing slash", {"t/", "t/pro/"}, "t/project/node_modules", "t"},
        {"a sibling whose name starts with the root's", {"t"}, "tx/node_modules", ""},
        {"only a prefix root and nothing else", {"t/pro"}, "t/project/node_modules", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        trash.requests.clear();
        QStringList roots;
        for (const QString &root : c.roots)
            roots.append(tree.root() + QLatin1Char('/') + root);
        // A recording Trash that moves nothing, so every case sees the same tree.
        trash.failure = platform::TrashError{{EIO, QStringLiteral("kept for the next case")}};
        TrashCleaner(platform::posixFileSystem(), trash.operation(), roots).cleanItem(artefactAt(tree.path(c.item)));
        ASSERT_EQ(trash.requests.size(), 1);
        EXPECT_EQ(trash.requests[0].root, c.expectedRoot.isEmpty() ? QString() : tree.path(c.expectedRoot));
    }
}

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
        EXPECT_EQ(cleaner().cleanItem(nodeModules()).outcome, CleanItemOutcome::failed(c.reason));
    }
}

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

TEST_F(TrashCleanerTest, AMoveWithoutALocationIsStillMoved)
{
    trash.reportsLocation = false;
    EXPECT_EQ(cleaner().cleanItem(nodeModules()).outcome, CleanItemOutcome::movedToTrash());
}

TEST_F(TrashCleanerTest, ABatchWithoutAuthorisationIsRefusedAndTouchesNothing)
{
    const auto refused = cleaner().cleanItems({nodeModules()}, false, {});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), TarnelCleanRefusalReason::freshScanRequired);
    EXPECT_TRUE(trash.requests.isEmpty());

    const auto empty = cleaner().cleanItems({}, true, {});
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->isEmpty());
}

TEST_F(TrashCleanerTest, AuthorisationWithdrawnMidBatchSkipsTheRestInsteadOfMovingThem)
{
    tree.folder(QStringLiteral("b/build")).folder(QStringLiteral("c/build"));
    const QList<ArtefactItem> items{nodeModules(), artefactAt(tree.path(QStringLiteral("b/build"))),
                                    artefactAt(tree.path(QStringLiteral("c/build")))};
    int asked = 0;
    // Still current for the first item only.
    const auto results = cleaner().cleanItems(items, true, [&asked] { return ++asked <= 1; });

    ASSERT_TRUE(results);
    ASSERT_EQ(results->size(), 3);
    EXPECT_EQ((*results)[0].outcome.kind, CleanItemOutcome::Kind::movedToTrash);
    for (int i = 1; i < 3; ++i)
        EXPECT_EQ((*results)[i].outcome, CleanItemOutcome::skippedProtected(
                                             QStringLiteral("Run a fresh scan before moving anything to Trash.")));
    EXPECT_EQ(trash.requests.size(), 1);
    EXPECT_TRUE(QFileInfo::exists(tree.path(QStringLiteral("c/build"))));
}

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
    const platform::TrashBatchOperation batch = [&](const QList<platform::TrashRequest> &requests,
                                                    const platform::TrashMoveGate &mayMove) {
        batchSizes.append(requests.size());
        platform::TrashBatchResults results(requests.size());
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
    EXPECT_EQ(asked, allowed + 1);
    EXPECT_EQ(handed.size(), allowed);
    const CleanItemOutcome skipped = CleanItemOutcome::skippedProtected(cleantext::freshScanRequired());
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        const CleanItemOutcome &outcome = (*results)[i].outcome;
        if (i == 3)
            EXPECT_EQ(outcome, CleanItemOutcome::skippedProtected(cleantext::protectedItem()));
        else if (i < count - 4)
            EXPECT_EQ(outcome.kind, CleanItemOutcome::Kind::movedToTrash);
        else
            EXPECT_EQ(outcome, skipped);
    }
}

TEST_F(TrashCleanerTest, TheChecksOpenTheFoldersThatItemsInARowShareOnce)
{
    const QStringList artefacts{QStringLiteral("work/repo/p0/a"), QStringLiteral("work/repo/p0/b"),
                                QStringLiteral("work/repo/p1/a"), QStringLiteral("work/repo/p1/b")};
    QList<ArtefactItem> items;
    for (const QString &artefact : artefacts) {
        tree.folder(artefact);
        items.append(artefactAt(tree.path(artefact)));
    }
    FaultyFileSystem counting;
    QList<platform::TrashRequest> handed;
    const platform::TrashBatchOperation batch = [&](const QList<platform::TrashRequest> &requests,
                                                    const platform::TrashMoveGate &) {
        handed += requests;
        platform::TrashBatchResults results(requests.size());
        for (qsizetype i = 0; i < requests.size(); ++i)
            results[i].emplace(std::optional<QString>(requests[i].path));
        return results;
    };

    const auto results = TrashCleaner(counting, batch, {tree.path(QStringLiteral("work"))}).cleanItems(items, true, {});

    ASSERT_TRUE(results);
    for (const CleanItemResult &result : *results)
        EXPECT_EQ(result.outcome.kind, CleanItemOutcome::Kind::movedToTrash);
    // "work", "repo", "p0" and "p1": each once, not once per item.
    EXPECT_EQ(counting.openCount(), 4);
    ASSERT_EQ(handed.size(), artefacts.size());
    for (qsizetype i = 0; i < handed.size(); ++i) {
        platform::FileStatus status;
        ASSERT_EQ(platform::posixFileSystem().status(QFile::encodeName(items[i].path), false, status), 0);
        EXPECT_EQ(handed[i].path, items[i].path);
        EXPECT_EQ(handed[i].expectedIdentity, (platform::FileIdentity{status.device, status.inode}));
    }
}

namespace {

// The real file system, which calls `beforeStatus` with the path of each
// entry whose status is asked, before answering.
class WatchedFileSystem final : public platform::PosixFileSystem {
public:
    std::function<void(const QByteArray &path)> beforeStatus;

    int statusAt(const platform::DirectoryHandle &parent, const char *name, bool followLinks,
                 platform::FileStatus &out) const override
    {
        if (beforeStatus)
            beforeStatus(platform::childPath(parent.path, name));
        return PosixFileSystem::statusAt(parent, name, followLinks, out);
    }
};

} // namespace

// The checks of the second item reuse the folders opened for the first; the
// Trash opens the whole path again right before each move. A folder the two
// share that changes between their checks moves nothing, and each item gets
// the reason a fresh look at that folder gives.
TEST_F(TrashCleanerTest, AFolderThatChangesBetweenTheChecksOfItemsSharingItMovesNothingAndGivesItsOwnReason)
{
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
        for (const QString &artefact : artefacts) {
            built.file(QStringLiteral("work/") + artefact + QStringLiteral("/a.js"), 3);
            built.file(QStringLiteral("outside/") + artefact + QStringLiteral("/a.js"), 3);
            items.append(artefactAt(built.path(QStringLiteral("work/") + artefact)));
        }
        WatchedFileSystem watched;
        bool changedYet = false;
        // Once the first item's checks have opened its folders.
        watched.beforeStatus = [&](const QByteArray &path) {
            if (!changedYet && path.endsWith("/p0/node_modules")) {
                changedYet = true;
                c.change(built);
            }
        };
        const platform::FreedesktopTrash trash(platform::posixFileSystem(), platform::TrashEnvironment::current());
        const platform::TrashBatchOperation batch = [&trash](const QList<platform::TrashRequest> &requests,
                                                             const platform::TrashMoveGate &mayMove) {
            return trash.moveAllToTrash(requests, mayMove);
        };

        const auto results =
            TrashCleaner(watched, batch, {built.path(QStringLiteral("work"))}).cleanItems(items, true, {});

        ASSERT_TRUE(changedYet);
        ASSERT_TRUE(results);
        ASSERT_EQ(results->size(), 2);
        for (const CleanItemResult &result : *results)
            EXPECT_EQ(result.outcome, CleanItemOutcome::failed(c.reason)) << qPrintable(result.path);
        for (const QString &artefact : artefacts) {
            EXPECT_TRUE(QFileInfo::exists(built.path(QStringLiteral("moved/") + artefact.section(u'/', 1))));
            EXPECT_TRUE(QFileInfo::exists(built.path(QStringLiteral("outside/") + artefact)));
        }
        const QString trashInfo = home.path() + QStringLiteral("/.local/share/Trash/info");
        EXPECT_TRUE(QDir(trashInfo).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    }
}

// Simulator cleaner ---------------------------------------------------------

namespace {

const QString deviceUDID = QStringLiteral("5A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9");

ArtefactItem device(const QString &udid = deviceUDID)
{
    ArtefactItem item = artefactAt(QStringLiteral("/home/u/Library/Developer/CoreSimulator/Devices/") + udid);
    item.ecosystem = EcosystemCategory::simulator;
    item.artefactType = ArtefactType::coreSimulatorUnavailableDevice;
    item.sizeBytes = 2048;
    ProjectContext project;
    project.projectName = QStringLiteral("ios-app");
    project.projectPath = QStringLiteral("/work/mono/ios-app");
    project.repositoryPath = QStringLiteral("/work/mono");
    project.subprojectPath = QStringLiteral("/work/mono/ios-app");
    item.project = project;
    return item;
}

} // namespace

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
    EXPECT_TRUE(tarnel::testing::recordedCalls(xcrun).isEmpty());

    const CleanItemResult removed = cleaner.cleanItem(device());
    EXPECT_EQ(removed.outcome, CleanItemOutcome::removedViaCommand(QStringLiteral("simctl")));
    EXPECT_EQ(removed.sizeBytes, 2048);
    EXPECT_EQ(removed.projectName, QStringLiteral("ios-app"));
    EXPECT_EQ(removed.repositoryName, std::nullopt);
    EXPECT_EQ(removed.subprojectPath, std::nullopt);
    EXPECT_EQ(tarnel::testing::recordedCalls(xcrun),
              (QList<QStringList>{{QStringLiteral("simctl"), QStringLiteral("delete"), deviceUDID}}));
}

TEST(SimulatorCleaner, AToolThatFailsFailsThatDeviceOnly)
{
    QTemporaryDir folder;
    const QString xcrun = folder.filePath(QStringLiteral("xcrun"));
    tarnel::testing::writeFakeExecutable(xcrun, FakeBehaviour{{}, {}, 1});
    const SimulatorCleaner cleaner(SimulatorCleaner::defaultDelete(xcrun));

    const auto results = cleaner.cleanItems({device(), device()}, true, {});
    ASSERT_TRUE(results);
    ASSERT_EQ(results->size(), 2);
    for (const CleanItemResult &result : *results)
        EXPECT_EQ(result.outcome,
                  CleanItemOutcome::failed(QStringLiteral("simctl could not remove this simulator device.")));

    const auto refused = cleaner.cleanItems({device()}, false, {});
    ASSERT_FALSE(refused);
    EXPECT_EQ(tarnel::testing::recordedCalls(xcrun).size(), 2);
}

TEST(SimulatorCleaner, AHungToolEndsWhenTheOwnerCancels)
{
    QTemporaryDir folder;
    const QString xcrun = folder.filePath(QStringLiteral("xcrun"));
    tarnel::testing::writeFakeExecutable(xcrun, FakeBehaviour{{}, {}, 0, 0, true});
    const SimulatorCleaner cleaner(SimulatorCleaner::defaultDelete(xcrun));
    const CancellationToken teardown;

    std::optional<CleanItemResult> result;
    QElapsedTimer timer;
    timer.start();
    std::thread worker([&] { result = cleaner.cleanItem(device(), teardown); });
    // The tool records its call first thing: cancel once it has started.
    EXPECT_TRUE(QTest::qWaitFor([&xcrun] { return !tarnel::testing::recordedCalls(xcrun).isEmpty(); }, 30'000));
    teardown.cancel();
    worker.join();

    EXPECT_LT(timer.elapsed(), 10'000);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->outcome.kind, CleanItemOutcome::Kind::failed);
}
