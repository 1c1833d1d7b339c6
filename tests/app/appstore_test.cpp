#include "appstorefixture.h"

#include "base/uuidtext.h"
#include "config/ignorerulestore.h"
#include "config/settingsstore.h"
#include "downloads/downloadsreportcontroller.h"
#include "model/cleanplan.h"
#include "platform/platformwords.h"
#include "session/scansnapshotstore.h"
#include "support/fakeexporter.h"
#include "support/fakehome.h"
#include "support/faultyfilesystem.h"
#include "support/futurewait.h"
#include "support/recordingworkspace.h"
#include "support/scriptedscanengine.h"
#include "support/treebuilder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <semaphore>

using namespace tarnel;
using namespace Qt::StringLiterals;
using tarnel::testing::AppStoreTest;
using tarnel::testing::FakeExporter;
using tarnel::testing::FakeHome;
using tarnel::testing::immediateScanStarter;
using tarnel::testing::RecordingWorkspace;
using tarnel::testing::TreeBuilder;
using tarnel::testing::waitForFuture;

TEST_F(AppStoreTest, ExportsGoThroughTheHandlerAndReportEachOutcome)
{
    store->exportActions().exportCleanReport(); // nothing to export before a clean
    EXPECT_TRUE(exporter.calls.isEmpty());

    CleanOperationRecord record;
    record.id = *parseUuidText(QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF"));
    record.timestamp = QDateTime(QDate(2025, 3, 1), QTime(14, 5, 9), Qt::LocalTime);
    store->exportActions().exportHistoryReport(record);
    ASSERT_EQ(exporter.calls.size(), 1);
    EXPECT_EQ(exporter.calls[0].first, encodeCleanRecord(record));
    EXPECT_EQ(exporter.calls[0].second, QStringLiteral("tarnel-clean-report-20250301-140509.json"));
    EXPECT_EQ(store->exportActions().exportSuccess(),
              (ExportSuccess{QStringLiteral("Report Exported"),
                             QStringLiteral("/exports/tarnel-clean-report-20250301-140509.json")}));
    store->exportActions().revealExportedFile();
    EXPECT_EQ(workspace->selected.last(),
              QStringList{QStringLiteral("/exports/tarnel-clean-report-20250301-140509.json")});

    exporter.answer = FakeExporter::Answer::cancel;
    store->exportActions().exportHistoryReport(record);
    EXPECT_FALSE(store->exportActions().exportSuccess());
    EXPECT_FALSE(store->exportActions().exportErrorMessage());

    exporter.answer = FakeExporter::Answer::fail;
    store->exportActions().exportHistoryReport(record);
    EXPECT_EQ(store->exportActions().exportErrorMessage(), QStringLiteral("The disk is full."));
}

TEST_F(AppStoreTest, RevealShowsOnlyTrashItemsThatStillExist)
{
    tree.file(QStringLiteral("trash/files/kept"), 1);
    CleanOperationRecord record;
    record.items.append({QStringLiteral("/w/a"),
                         QStringLiteral("a"),
                         QStringLiteral("other"),
                         {},
                         {},
                         {},
                         {},
                         QStringLiteral("movedToTrash"),
                         {},
                         tree.path(QStringLiteral("trash/files/kept"))});
    record.items.append({QStringLiteral("/w/b"),
                         QStringLiteral("b"),
                         QStringLiteral("other"),
                         {},
                         {},
                         {},
                         {},
                         QStringLiteral("movedToTrash"),
                         {},
                         tree.path(QStringLiteral("trash/files/emptied"))});
    record.items.append({QStringLiteral("/w/c"),
                         QStringLiteral("c"),
                         QStringLiteral("other"),
                         {},
                         {},
                         {},
                         {},
                         QStringLiteral("failed"),
                         QStringLiteral("x"),
                         tree.path(QStringLiteral("trash/files/kept"))});

    EXPECT_EQ(store->exportActions().revealableTrashURLs(record),
              QStringList{tree.path(QStringLiteral("trash/files/kept"))});
    // The history answers the same off the GUI thread.
    const QFuture<QStringList> checked = store->history().revealableTrashPaths(record);
    ASSERT_TRUE(waitForFuture(checked));
    EXPECT_EQ(checked.result(), store->exportActions().revealableTrashURLs(record));
    store->exportActions().revealTrashedItems(record);
    EXPECT_EQ(workspace->selected, QList<QStringList>{QStringList{tree.path(QStringLiteral("trash/files/kept"))}});

    workspace->trash = QStringLiteral("/home/u/.local/share/Trash/files");
    store->exportActions().revealLastClean(); // nothing moved yet: the Trash folder opens
    EXPECT_EQ(workspace->opened, QStringList{QStringLiteral("/home/u/.local/share/Trash/files")});
}

// With no file manager the reveals did nothing and said nothing.
TEST_F(AppStoreTest, ARevealThatShowsNothingSaysSoWithThePath)
{
    const ArtefactItem web = folderItem(QStringLiteral("web/node_modules"));
    workspace->shows = false;
    workspace->trash = QStringLiteral("/home/u/.local/share/Trash/files");
    const QString fileManager = platform::platformWords().fileManagerSubject;
    const struct {
        const char *name;
        std::function<void()> reveal;
        QString message;
    } reveals[] = {
        {"an artefact", [&] { store->exportActions().revealArtefact(web); },
         fileManager + u" could not show "_s + web.path + u'.'},
        {"the Trash", [&] { store->exportActions().revealLastClean(); },
         fileManager + u" could not show /home/u/.local/share/Trash/files."_s},
    };
    for (const auto &r : reveals) {
        SCOPED_TRACE(r.name);
        store->cleanRun().setCleanNotice(std::nullopt);
        r.reveal();
        ASSERT_TRUE(store->cleanRun().cleanNotice());
        EXPECT_EQ(store->cleanRun().cleanNotice()->kind, CleanNotice::Kind::failure);
        EXPECT_EQ(store->cleanRun().cleanNotice()->message, r.message);
    }
    EXPECT_EQ(revealFailedNotice({u"/a"_s, u"/b"_s, u"/c"_s}, platform::linuxWords()).message,
              u"The file manager could not show /a and 2 other items."_s);

    workspace->shows = true;
    store->cleanRun().setCleanNotice(std::nullopt);
    store->exportActions().revealArtefact(web);
    EXPECT_FALSE(store->cleanRun().cleanNotice()) << "shown: nothing to say";
}

TEST_F(AppStoreTest, IgnoringAFolderDropsItsArtefactsAtOnce)
{
    const ArtefactItem web = folderItem(QStringLiteral("web/node_modules"));
    const ArtefactItem webDist = folderItem(QStringLiteral("web/dist"));
    const ArtefactItem sibling = folderItem(QStringLiteral("webapp/node_modules"));
    showScan({web, webDist, sibling});
    store->navigation().setDetailItemID(web.id);
    store->navigation().setOpenedGroup(OpenedGroup::project(QStringLiteral("web"), tree.path(QStringLiteral("web"))));

    store->ignoreActions().ignoreProject(web);

    ASSERT_EQ(store->scanSession().result().artefacts.size(), 1);
    EXPECT_EQ(store->scanSession().result().artefacts[0].id, sibling.id);
    EXPECT_FALSE(store->navigation().detailItemID());
    EXPECT_FALSE(store->navigation().openedGroup());
    EXPECT_EQ(store->scanSession().growthState().kind, ScanGrowthState::Kind::unavailable);
}

TEST_F(AppStoreTest, ThePlanExportHoldsTheAuthorisedSelectionAndCountsProtectedItemsOfTheResult)
{
    ArtefactItem web = folderItem(QStringLiteral("web/node_modules"));
    web.reason = QStringLiteral("Installed packages.");
    ArtefactItem api = folderItem(QStringLiteral("api/node_modules"), SafetyLevel::rebuildableButCostly);
    api.reason = QStringLiteral("Installed packages.");
    const ArtefactItem guarded = folderItem(QStringLiteral("vault/node_modules"), SafetyLevel::protected_);
    showScan({web, api, guarded});
    store->exportActions().exportCleanPlan(); // nothing selected: nothing to export
    EXPECT_TRUE(exporter.calls.isEmpty());

    store->selection().toggleSelection(web);
    store->selection().toggleSelection(api);
    now = QDateTime(QDate(2026, 3, 1), QTime(9, 30, 15, 400), Qt::UTC);
    store->exportActions().exportCleanPlan();

    ASSERT_EQ(exporter.calls.size(), 1);
    EXPECT_EQ(exporter.calls[0].second, QStringLiteral("tarnel-clean-plan.json"));
    QByteArray expected = R"({
    "costlyCount": 1,
    "exportedAt": "2026-03-01T09:30:15Z",
    "items": [
        {
            "artefactType": "nodeModules",
            "displayName": "node_modules",
            "path": "ROOT\/api\/node_modules",
            "projectName": "api",
            "reason": "Installed packages.",
            "repositoryName": "api",
            "safetyLevel": "rebuildableButCostly",
            "sizeBytes": 100
        },
        {
            "artefactType": "nodeModules",
            "displayName": "node_modules",
            "path": "ROOT\/web\/node_modules",
            "projectName": "web",
            "reason": "Installed packages.",
            "repositoryName": "web",
            "safetyLevel": "safe",
            "sizeBytes": 100
        }
    ],
    "protectedExcludedCount": 1,
    "reviewCount": 0,
    "safeCount": 1,
    "schemaVersion": 1,
    "selectedCount": 2,
    "totalBytes": 200
}
)";
    expected.replace("ROOT", tree.root().toUtf8().replace("/", "\\/"));
    EXPECT_EQ(exporter.calls[0].first, expected);
    EXPECT_EQ(store->exportActions().exportSuccess(),
              (ExportSuccess{QStringLiteral("Plan Exported"), QStringLiteral("/exports/tarnel-clean-plan.json")}));

    // A change of the rules withdraws the authorisation: the selection, and
    // with it the plan, is gone.
    store->ignoreRules().add(IgnoreRule(IgnoreRule::Kind::folder, QStringLiteral("/elsewhere"),
                                        QStringLiteral("elsewhere"), QDateTime::currentDateTimeUtc()));
    store->exportActions().exportCleanPlan();
    EXPECT_EQ(exporter.calls.size(), 1);
    EXPECT_FALSE(store->exportActions().exportSuccess());
}

TEST_F(AppStoreTest, ChangesOfTheScanConfigurationWithdrawTheAuthorisationAndOtherSettingsDoNot)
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

TEST_F(AppStoreTest, AGroupsProjectIsTheOneAtItsRepositoryRootFirstInResultOrder)
{
    const auto project = [](const QString &path, std::optional<QString> repository) {
        ProjectContext context;
        context.projectName = path.section(QLatin1Char('/'), -1);
        context.projectPath = path;
        context.repositoryPath = std::move(repository);
        return context;
    };
    const ProjectContext nested = project(QStringLiteral("/r1/shop/web"), QStringLiteral("/r1/shop"));
    const ProjectContext atRoot = project(QStringLiteral("/r2/shop"), QStringLiteral("/r2/shop"));
    const ProjectContext laterAtRoot = project(QStringLiteral("/r3/shop"), QStringLiteral("/r3/shop"));
    const ProjectContext loose = project(QStringLiteral("/x/tool"), std::nullopt);
    nextResult = ScanResult::build({folderItem(QStringLiteral("web/node_modules"))},
                                   {nested, atRoot, laterAtRoot, loose}, 4, 0);
    ASSERT_TRUE(waitForFuture(store->scanActions().scan({tree.root()}, {})));

    struct Case {
        const char *name;
        OpenedGroup group;
        std::optional<ProjectContext> expected;
    };
    const Case cases[] = {
        {"not a project group", OpenedGroup::ecosystem(QStringLiteral("shop")), std::nullopt},
        {"by name: the one at its repository root", OpenedGroup::project(QStringLiteral("shop"), std::nullopt), atRoot},
        {"by root, written unstandardized", OpenedGroup::project(QStringLiteral("x"), QStringLiteral("/r1/./shop/")),
         nested},
        {"by name without a repository", OpenedGroup::project(QStringLiteral("tool"), std::nullopt), loose},
        {"a project folder is not a root", OpenedGroup::project(QStringLiteral("web"), QStringLiteral("/r1/shop/web")),
         std::nullopt},
        {"no such name", OpenedGroup::project(QStringLiteral("web"), std::nullopt), std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(store->resultViews().groupProjects(c.group), c.expected);
    }
}

TEST_F(AppStoreTest, TheOverviewFollowsTheFilterAndEveryNewResultInsteadOfKeepingAnOldFiltering)
{
    const auto ids = [](const ScanResult &result) {
        QList<QUuid> list;
        for (const ArtefactItem &item : result.artefacts)
            list.append(item.id);
        return list;
    };
    const ArtefactItem safe = folderItem(QStringLiteral("web/node_modules"));
    const ArtefactItem costly = folderItem(QStringLiteral("api/node_modules"), SafetyLevel::rebuildableButCostly);
    const ArtefactItem review = folderItem(QStringLiteral("docs/node_modules"), SafetyLevel::reviewFirst);
    ProjectContext listed;
    listed.projectName = QStringLiteral("listed");
    listed.projectPath = QStringLiteral("/elsewhere/listed");
    nextResult = ScanResult::build({safe, costly, review}, {listed}, 7, 4096);
    ASSERT_TRUE(waitForFuture(store->scanActions().scan({tree.root()}, {})));
    const ScanResult whole = store->scanSession().result();

    EXPECT_EQ(ids(store->resultViews().overviewItems()), ids(whole));
    EXPECT_EQ(store->resultViews().overviewItems().totalReclaimableBytes, 300);
    store->navigation().setOverviewSafetyFilter(OverviewSafetyFilter::safe);
    EXPECT_EQ(ids(store->resultViews().overviewItems()), QList<QUuid>{safe.id});
    store->navigation().setOverviewSafetyFilter(OverviewSafetyFilter::review);
    const ScanResult reviewed = store->resultViews().overviewItems();
    EXPECT_EQ(ids(reviewed), (QList<QUuid>{costly.id, review.id}));
    EXPECT_EQ(reviewed.totalReclaimableBytes, 200);

    store->navigation().setOverviewSafetyFilter(OverviewSafetyFilter::protectedItems);
    const ScanResult none = store->resultViews().overviewItems();
    EXPECT_TRUE(none.artefacts.isEmpty());
    EXPECT_EQ(none.totalReclaimableBytes + none.safeBytes + none.reviewBytes + none.protectedBytes, 0);
    EXPECT_EQ(none.projects, whole.projects);
    EXPECT_EQ(none.totalProjectCount, 7);
    EXPECT_EQ(none.measuredBytes, 4096);

    // A new result, through an ignore rule and through a scan, is filtered afresh.
    store->navigation().setOverviewSafetyFilter(OverviewSafetyFilter::review);
    ASSERT_EQ(store->resultViews().overviewItems().artefacts.size(), 2);
    store->ignoreActions().ignoreFolder(costly);
    EXPECT_EQ(ids(store->resultViews().overviewItems()), QList<QUuid>{review.id});
    const ArtefactItem later = folderItem(QStringLiteral("later/node_modules"), SafetyLevel::reviewFirst);
    nextResult = ScanResult::build({later}, {}, 0, 0);
    ASSERT_TRUE(waitForFuture(store->scanActions().scan({tree.root()}, {})));
    EXPECT_EQ(ids(store->resultViews().overviewItems()), QList<QUuid>{later.id});
    EXPECT_EQ(ids(reviewed), (QList<QUuid>{costly.id, review.id})); // a copy handed out earlier stays as it was
}

namespace {

// Holds every atomic write until the test lets it go, so that a test can act
// between a scan's result reaching the screen and its saving.
class HeldWrites final : public platform::PosixFileSystem {
public:
    int writeAtomically(const QByteArray &path, const QByteArray &contents) const override
    {
        hold();
        return PosixFileSystem::writeAtomically(path, contents);
    }
    int writeAtomicallyStreamed(const QByteArray &path, const ContentProducer &produce) const override
    {
        hold();
        return PosixFileSystem::writeAtomicallyStreamed(path, produce);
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

// The scan's result is on screen, with its write authorisation, before the
// saved scan is written; a selection made in that moment is the user's and
// must outlive the save.
TEST_F(AppStoreTest, ASelectionMadeWhileTheScanIsBeingSavedIsKept)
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
