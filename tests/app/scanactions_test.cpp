// The scan actions over the parts a store composes: scans of the saved roots
// and what they keep of the selection, the configuration the session is told
// of, and the sample data.

#include "appstorefixture.h"
#include "unwiredparts.h"

#include "config/ignorerule.h"
#include "config/ignorerulestore.h"
#include "config/settingsstore.h"
#include "session/scangrowth.h"
#include "session/scansnapshotstore.h"
#include "support/heldtrash.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <semaphore>

using namespace tarnel;
using tarnel::testing::waitForFuture;

namespace {

class ScanActionsTest : public tarnel::testing::AppStoreTest {};

} // namespace

// The sample data is one state the screens follow: isDemoChanged comes when
// it starts and when it ends, never again for the same state.
TEST_F(ScanActionsTest, TheSampleDataSignalsOnlyWhenItStartsAndEnds)
{
    ScanActions &scans = store->scanActions();
    QSignalSpy demo(&scans, &ScanActions::isDemoChanged);
    store->navigation().setSelectedSection(AppSection::settings);
    scans.exploreSampleData();
    EXPECT_TRUE(scans.isDemo());
    EXPECT_FALSE(store->scanSession().result().artefacts.isEmpty());
    EXPECT_FALSE(store->scanSession().hasWriteAuthorization());
    EXPECT_EQ(store->navigation().selectedSection(), AppSection::overview);
    EXPECT_FALSE(store->scanSession().lastScanDate());
    scans.completeOnboarding();
    EXPECT_FALSE(scans.isDemo());
    scans.leaveDemo();
    EXPECT_TRUE(store->scanSession().result().artefacts.isEmpty());
    EXPECT_EQ(demo.count(), 2);
}

// None of the saved roots can be read: the session shows why, as a scan that
// found only issues, and nothing is scanned.
TEST_F(ScanActionsTest, ScanningSavedRootsNoneOfWhichCanBeReadShowsWhyWithoutScanning)
{
    const QString gone = home.path() + QStringLiteral("/gone");
    ASSERT_TRUE(QDir().mkpath(gone));
    store->settings().addScanRoot(gone);
    ASSERT_EQ(store->settings().scanRoots().size(), 1);
    ASSERT_TRUE(QDir(gone).removeRecursively());
    EXPECT_TRUE(store->scanActions().startScan().isFinished());
    EXPECT_FALSE(store->scanSession().isScanning());
    EXPECT_TRUE(store->scanSession().hasScanned());
    ASSERT_EQ(store->scanSession().issues().size(), 1);
    EXPECT_EQ(store->scanSession().issues().first().message, QStringLiteral("This folder is not currently readable."));
    EXPECT_FALSE(store->scanSession().lastScanDate());
}

namespace {

// Holds every atomic write until the test lets it go, so that a test can act
// between a scan's result reaching the screen and its saving.
class HeldWrites final : public platform::PosixFileSystem {
public:
    int writeAtomically(const QByteArray &path, const QByteArray &contents,
                        const platform::AtomicWriteTerms &terms) const override
    {
        hold();
        return PosixFileSystem::writeAtomically(path, contents, terms);
    }
    int writeAtomicallyStreamed(const QByteArray &path, const ContentProducer &produce,
                                const platform::AtomicWriteTerms &terms) const override
    {
        hold();
        return PosixFileSystem::writeAtomicallyStreamed(path, produce, terms);
    }
    void hold() const
    {
        m_writing.release();
        m_mayGoOn.acquire();
        m_mayGoOn.release();
    }
    bool waitUntilWriting() const
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 10000) {
            if (m_writing.try_acquire_for(std::chrono::milliseconds(5)))
                return true;
            QCoreApplication::processEvents();
        }
        return false;
    }
    void release() const { m_mayGoOn.release(); }

private:
    mutable std::counting_semaphore<> m_writing{0};
    mutable std::binary_semaphore m_mayGoOn{0};
};

} // namespace

TEST_F(ScanActionsTest, ChangesOfTheScanConfigurationWithdrawTheAuthorisationAndOtherSettingsDoNot)
{
    store->settings().addScanRoot(tree.root());
    const ArtefactItem web = folderItem(QStringLiteral("web/node_modules"));
    struct Case {
        const char *name;
        std::function<void()> change;
        bool withdraws;
    };
    const Case cases[] = {
        {"report setting",
         [&] { store->settings().setShowReportAfterCleaning(!store->settings().showReportAfterCleaning()); }, false},
        {"downloads setting", [&] { store->settings().setDownloadsReportEnabled(true); }, false},
        {"scan setting",
         [&] {
             store->settings().setScanSetting(&ScanSettings::scanDocker, !store->settings().scanSettings().scanDocker);
         },
         true},
        {"root added", [&] { store->settings().addScanRoot(home.path()); }, true},
        {"rule added",
         [&] {
             store->ignoreRules().add(IgnoreRule(IgnoreRule::Kind::folder, QStringLiteral("/elsewhere"),
                                                 QStringLiteral("elsewhere"), QDateTime::currentDateTimeUtc()));
         },
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        nextResult = ScanResult::build({web}, {}, 0, 0);
        ASSERT_TRUE(waitForFuture(store->scanActions().scanAgain()));
        ASSERT_TRUE(store->scanSession().hasWriteAuthorization());
        store->selection().toggleSelection(web);
        c.change();
        EXPECT_EQ(store->scanSession().hasWriteAuthorization(), !c.withdraws);
        EXPECT_EQ(store->selection().selectedItemIDs().isEmpty(), c.withdraws);
        store->selection().clearSelection();
    }
}

// The scan's result is on screen, with its write authorisation, before the
// saved scan is written; a selection made in that moment is the user's and
// must outlive the save.
TEST_F(ScanActionsTest, ASelectionMadeWhileTheScanIsBeingSavedIsKept)
{
    HeldWrites writes;
    makeStore({}, platform::posixFileSystem(),
              std::make_shared<ScanSnapshotStore>(home.path() + QStringLiteral("/held/scan-snapshot.json"), writes));
    const ArtefactItem web = folderItem(QStringLiteral("web/node_modules"));
    nextResult = ScanResult::build({web}, {}, 0, 0);
    QFuture<void> scanned = store->scanActions().scan({tree.root()}, {});
    ASSERT_TRUE(writes.waitUntilWriting());
    ASSERT_TRUE(store->scanSession().hasWriteAuthorization());
    ASSERT_FALSE(scanned.isFinished());

    store->selection().selectSafe();
    EXPECT_EQ(store->selection().selectedItemIDs(), QSet<QUuid>{web.id});
    writes.release();
    ASSERT_TRUE(waitForFuture(scanned));
    EXPECT_EQ(store->selection().selectedItemIDs(), QSet<QUuid>{web.id});
}

// The saved scan keeps what the scan found; a rule added since only took it
// off the screen. After a restart the restored scan is the result on screen,
// so an enabled rule leaves it out again, and the growth since the scan
// before no longer speaks for what remains. A disabled rule leaves it shown.
TEST_F(ScanActionsTest, ARestoredScanAfterARestartLeavesOutWhatAnEnabledRuleMatches)
{
    for (const bool enabled : {true, false}) {
        SCOPED_TRACE(enabled ? "an enabled rule" : "a disabled rule");
        makeStore();
        for (const IgnoreRule &earlier : QList<IgnoreRule>(store->ignoreRules().rules()))
            store->ignoreRules().remove(earlier.id());
        store->settings().addScanRoot(tree.root());
        const ArtefactItem legacy = folderItem(QStringLiteral("legacy-site/node_modules"));
        const ArtefactItem shop = folderItem(QStringLiteral("shop/node_modules"));
        // A second scan of the same roots is compared with the first.
        showScan({legacy, shop});
        showScan({legacy, shop});
        const IgnoreRule rule(IgnoreRule::Kind::folder, tree.path(QStringLiteral("legacy-site")));
        store->ignoreRules().add(rule);
        store->ignoreActions().applyIgnoreRules();
        ASSERT_EQ(store->scanSession().result().artefacts.size(), 1);
        if (!enabled)
            store->ignoreRules().setEnabled(rule.id(), false);

        makeStore();
        ASSERT_TRUE(waitForFuture(store->scanActions().start()));

        QSet<QUuid> shown;
        for (const ArtefactItem &item : store->scanSession().result().artefacts)
            shown.insert(item.id);
        const QSet<QUuid> expected = enabled ? QSet<QUuid>{shop.id} : QSet<QUuid>{legacy.id, shop.id};
        EXPECT_EQ(shown, expected);
        EXPECT_EQ(store->scanSession().growthState() == ScanGrowthState::unavailable(), enabled);
    }
}

// Every way the scan actions start a scan, while a clean is moving items: the
// clean moves nothing after the scan starts, and its report lists what it
// left in place. Whether the scan is still running when the clean goes on
// (only its start can have told the clean) or has already ended with an
// authorisation of its own, the clean stays stopped, and its removal of what
// it moved is not applied to the new result.
TEST_F(ScanActionsTest, EveryScanStartedWhileACleanMovesStopsItsRemainingMoves)
{
    struct Entry {
        const char *name;
        std::function<void(ScanActions &, const QString &root)> start;
    };
    const Entry entries[] = {
        {"startScan", [](ScanActions &scans, const QString &) { scans.startScan(); }},
        {"scanAgain", [](ScanActions &scans, const QString &) { scans.scanAgain(); }},
        {"scan", [](ScanActions &scans, const QString &root) { scans.scan({root}, {}); }},
        {"scanAgainForRecord of a project scan",
         [](ScanActions &scans, const QString &) {
             CleanHistoryEntry entry;
             entry.record.source = CleanOperationRecord::Source::projectScan;
             scans.scanAgainForRecord(entry);
         }},
    };
    for (const Entry &entry : entries) {
        for (const bool scanEndsFirst : {false, true}) {
            SCOPED_TRACE(entry.name);
            SCOPED_TRACE(scanEndsFirst ? "the scan ends before the clean goes on" : "the scan runs on");
            tarnel::testing::HeldTrash trash;
            makeStore(trash.operation());
            // The saved root is the scanned one: adding it later would itself
            // withdraw the authorisation.
            store->settings().addScanRoot(tree.root());
            const QList<ArtefactItem> items{folderItem(QStringLiteral("a/node_modules")),
                                            folderItem(QStringLiteral("b/node_modules")),
                                            folderItem(QStringLiteral("c/node_modules"))};
            showScan(items);
            tarnel::testing::ScriptedScanEngine engine;
            store->scanSession().setScanStarter(engine.starter());
            store->selection().selectSafe();
            store->cleanRun().requestClean(CleanScope::allSelected());
            ASSERT_TRUE(trash.waitUntilMoving());

            entry.start(store->scanActions(), tree.root());
            ASSERT_EQ(engine.startCount(), 1) << "no scan started";
            // The scan finds the same artefacts: a removal applied to its
            // result would show.
            const auto endScan = [&] {
                engine.latest().finish(ScanResult::build(items, {}, 0, 0));
                ASSERT_TRUE(QTest::qWaitFor([this] { return !store->scanSession().isScanning(); }, 10'000));
                ASSERT_TRUE(store->scanSession().hasWriteAuthorization());
            };
            if (scanEndsFirst)
                endScan();
            trash.release();
            ASSERT_TRUE(waitForFuture(store->cleanRun().lastStartedClean()));
            ASSERT_EQ(store->scanSession().isScanning(), !scanEndsFirst);

            EXPECT_EQ(trash.moves(), 1);
            EXPECT_TRUE(QFileInfo::exists(items[1].path));
            EXPECT_TRUE(QFileInfo::exists(items[2].path));
            ASSERT_TRUE(store->cleanRun().lastCleanRecord());
            EXPECT_EQ(store->cleanRun().lastCleanRecord()->skippedCount, 2);
            ASSERT_TRUE(store->cleanRun().cleanResult());
            EXPECT_EQ(store->cleanRun().cleanResult()->skippedCount, 2);

            if (!scanEndsFirst)
                endScan();
            EXPECT_EQ(store->scanSession().result().artefacts.size(), 3);
            EXPECT_TRUE(store->scanSession().hasWriteAuthorization());
        }
    }
}

// Built alone: whatever replaces the result (a scan, the sample data, its
// end) empties the selection it was given and closes the group and the
// detail of the navigation it was given.
TEST(ScanActionsAlone, EveryReplacementOfTheResultEmptiesTheSelectionAndClosesTheGroupAndDetail)
{
    const struct {
        const char *name;
        std::function<void(tarnel::testing::UnwiredParts &)> replace;
    } cases[] = {
        {"a scan",
         [](tarnel::testing::UnwiredParts &parts) {
             ASSERT_TRUE(waitForFuture(parts.scanActions.scan({parts.tree.root()}, {})));
         }},
        {"the sample data", [](tarnel::testing::UnwiredParts &parts) { parts.scanActions.exploreSampleData(); }},
        {"the end of the sample data", [](tarnel::testing::UnwiredParts &parts) { parts.scanActions.leaveDemo(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        tarnel::testing::UnwiredParts parts;
        const ArtefactItem web = parts.folderItem(QStringLiteral("web/node_modules"));
        parts.showScan({web});
        parts.nextResult = ScanResult::build({parts.folderItem(QStringLiteral("api/node_modules"))}, {}, 0, 0);
        parts.selection.toggleSelection(web);
        parts.navigation.setOpenedGroup(
            OpenedGroup::project(QStringLiteral("web"), parts.tree.path(QStringLiteral("web"))));
        parts.navigation.setDetailItemID(web.id);

        c.replace(parts);

        EXPECT_TRUE(parts.selection.selectedItemIDs().isEmpty());
        EXPECT_FALSE(parts.navigation.openedGroup());
        EXPECT_FALSE(parts.navigation.detailItemID());
        EXPECT_FALSE(parts.session.result().artefacts.contains(web));
    }
}
