// The ignore actions built alone over a session, a navigation, the result
// views and a selection: a rule made from an artefact takes what it matches
// out of the result, the selection, the detail and the opened group.

#include "app/ignoreactions.h"
#include "app/navigation.h"
#include "app/resultviews.h"
#include "app/selection.h"
#include "config/ignorerulestore.h"
#include "platform/files/filesystem.h"
#include "session/scanhistorystore.h"
#include "session/scansessioncontroller.h"
#include "session/scansnapshotstore.h"
#include "support/futurewait.h"
#include "support/scriptedscanengine.h"
#include "support/treebuilder.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

using namespace tarnel;
using tarnel::testing::ScriptedScanEngine;
using tarnel::testing::TreeBuilder;
using tarnel::testing::waitForFuture;

namespace {

// Members are built in the order they are declared and destroyed in reverse, so that order
// matters: the tree comes first because the stores take their file paths from it, and the actions
// come last because they are handed the rules, the session, the navigation and the views. The
// clock's lambda captures this and reads now at each call, so a test may change now, but a fixture
// must not be copied or moved.
struct Ignoring {
    TreeBuilder tree;
    ScriptedScanEngine engine;
    ScanSessionController session{ScanResult::empty(),
                                  std::make_shared<ScanSnapshotStore>(tree.path(QStringLiteral("snapshot.json"))),
                                  std::make_shared<ScanHistoryStore>(tree.path(QStringLiteral("history.json"))), false};
    Navigation navigation;
    ResultViews views{session, navigation};
    Selection selection{session, views};
    IgnoreRuleStore rules{tree.path(QStringLiteral("ignore-rules.json"))};
    QDateTime now = QDateTime(QDate(2026, 3, 10), QTime(12, 0), Qt::UTC);
    IgnoreActions actions{rules, session, navigation, views, platform::posixFileSystem(), [this] { return now; }};

    // Scans go to the scripted engine, so show() decides when one finishes and with what result.
    // This has to be in place before the first startScan.
    Ignoring() { session.setScanStarter(engine.starter()); }

    // Writes a real file under the temporary tree and describes its folder as a measured artefact.
    // The session knows nothing of it until show() lists it. For "web/node_modules" with the root
    // "web", the display name is "node_modules" and the project path is the tree's own "web"
    // folder.
    ArtefactItem item(const QString &relative, const std::optional<QString> &projectRoot)
    {
        tree.file(relative + QStringLiteral("/content.bin"), 100);
        ArtefactItem artefact;
        artefact.id = QUuid::createUuid();
        artefact.path = tree.path(relative);
        artefact.displayName = relative.section(QLatin1Char('/'), -1);
        artefact.ecosystem = EcosystemCategory::node;
        artefact.artefactType = ArtefactType::nodeModules;
        artefact.sizeBytes = 100;
        artefact.measurementStatus = MeasurementStatus::calculated;
        artefact.safetyLevel = SafetyLevel::safe;
        artefact.isSelectedByDefault = true;
        // Without a root the artefact keeps no project at all, which is the case
        // canIgnoreProject() has to turn down.
        if (projectRoot) {
            ProjectContext project;
            project.projectName = projectRoot->section(QLatin1Char('/'), -1);
            project.projectPath = tree.path(*projectRoot);
            project.repositoryPath = project.projectPath;
            artefact.project = project;
        }
        return artefact;
    }

    // A completed live scan, so that the items may be selected.
    void show(const QList<ArtefactItem> &items)
    {
        ScanConfigurationSnapshot configuration;
        configuration.rootPaths = {tree.root()};
        // The scan must be started before engine.latest() is asked for, since the result is handed
        // to the scan just begun.
        QFuture<void> scanned = session.startScan(configuration.normalized(), {});
        engine.latest().finish(ScanResult::build(items, {}, 0, 0));
        // The result is in the session only once the future is done. A failed ASSERT here leaves
        // show() alone; the calling test runs on, so later failures may merely follow from this
        // one.
        ASSERT_TRUE(waitForFuture(scanned));
        ASSERT_TRUE(session.hasWriteAuthorization());
    }
};

// Keeps the order of the items, so comparing two of these lists also checks that the result was
// not reordered.
QList<QUuid> ids(const QList<ArtefactItem> &items)
{
    QList<QUuid> list;
    for (const ArtefactItem &item : items)
        list.append(item.id);
    return list;
}

} // namespace

TEST(IgnoreActions, IgnoringAProjectDropsItsArtefactsFromTheResultTheSelectionTheDetailAndTheGroup)
{
    Ignoring f;
    const ArtefactItem web = f.item(QStringLiteral("web/node_modules"), QStringLiteral("web"));
    const ArtefactItem webDist = f.item(QStringLiteral("web/dist"), QStringLiteral("web"));
    // The name "webapp" begins with "web", so a rule that compared paths as bare text, without
    // minding where a folder name ends, would take this one too.
    const ArtefactItem sibling = f.item(QStringLiteral("webapp/node_modules"), QStringLiteral("webapp"));
    f.show({web, webDist, sibling});
    // One artefact that will go and one that will stay are both selected, so the check below tells
    // dropping the ignored one from clearing the whole selection.
    f.selection.toggleSelection(webDist);
    f.selection.toggleSelection(sibling);
    f.navigation.setDetailItemID(web.id);
    f.navigation.setOpenedGroup(OpenedGroup::project(QStringLiteral("web"), f.tree.path(QStringLiteral("web"))));

    // The rule is made from web alone, yet webDist has to go as well, because it belongs to the
    // same project.
    f.actions.ignoreProject(web);

    // ASSERT rather than EXPECT, because first() on an empty list is not allowed.
    ASSERT_EQ(f.rules.rules().size(), 1);
    EXPECT_EQ(f.rules.rules().first().kind(), IgnoreRule::Kind::project);
    EXPECT_EQ(ids(f.session.result().artefacts), QList<QUuid>{sibling.id});
    EXPECT_EQ(f.selection.selectedItemIDs(), QSet<QUuid>{sibling.id});
    EXPECT_FALSE(f.navigation.detailItemID());
    // Both members of the group are gone by now, so nothing is left for it to show.
    EXPECT_FALSE(f.navigation.openedGroup());
    EXPECT_EQ(f.session.growthState().kind, ScanGrowthState::Kind::unavailable);
}

// A folder rule takes only that folder; the group that still has members
// stays open, the detail of another artefact stays shown. A rule that
// matches nothing changes nothing: the result is not signalled again.
TEST(IgnoreActions, AFolderRuleTakesOnlyTheFolderAndARuleMatchingNothingChangesNothing)
{
    Ignoring f;
    const ArtefactItem web = f.item(QStringLiteral("web/node_modules"), QStringLiteral("web"));
    const ArtefactItem webDist = f.item(QStringLiteral("web/dist"), QStringLiteral("web"));
    // Serves twice: as a bystander the folder rule must leave, and later as the artefact without a
    // project.
    const ArtefactItem cache = f.item(QStringLiteral("cache"), std::nullopt);
    f.show({web, webDist, cache});
    const OpenedGroup group = OpenedGroup::project(QStringLiteral("web"), f.tree.path(QStringLiteral("web")));
    f.navigation.setOpenedGroup(group);
    f.navigation.setDetailItemID(webDist.id);
    // Attached after show(), so the scan's own result is not counted and the counts below belong
    // to the rules alone.
    QSignalSpy results(&f.session, &ScanSessionController::resultChanged);

    f.actions.ignoreFolder(web);
    EXPECT_EQ(ids(f.session.result().artefacts), (QList<QUuid>{webDist.id, cache.id}));
    EXPECT_EQ(f.navigation.openedGroup(), group);
    // The group stays open but lists one member fewer: webDist remains, web is gone.
    EXPECT_EQ(ids(f.views.groupItems(group)), QList<QUuid>{webDist.id});
    EXPECT_EQ(f.navigation.detailItemID(), webDist.id);
    EXPECT_EQ(results.count(), 1);

    // No project to ignore: no rule, nothing taken.
    EXPECT_FALSE(IgnoreActions::canIgnoreProject(cache));
    // Called in spite of the answer above: the action itself has to refuse, and the one rule
    // counted next is still the folder's.
    f.actions.ignoreProject(cache);
    EXPECT_EQ(f.rules.rules().size(), 1);
    // The folder rule runs again over a result that web has already left, so it finds nothing and
    // the signal count stays at 1.
    f.actions.applyIgnoreRules();
    EXPECT_EQ(results.count(), 1);
    EXPECT_EQ(f.rules.rules().first().createdAt(), f.now);
}

// "Ignore all <type>" takes every artefact of the type, in any project or
// none, and leaves the others; the rule is dated by the part's clock.
TEST(IgnoreActions, IgnoringATypeTakesEveryArtefactOfItAndNothingElse)
{
    Ignoring f;
    const ArtefactItem web = f.item(QStringLiteral("web/node_modules"), QStringLiteral("web"));
    const ArtefactItem api = f.item(QStringLiteral("api/node_modules"), QStringLiteral("api"));
    // Made as nodeModules like the others and changed before show(). It shares its project with
    // web, so its staying shows that the type decides and not the project.
    ArtefactItem dist = f.item(QStringLiteral("web/dist"), QStringLiteral("web"));
    dist.artefactType = ArtefactType::nextCache;
    f.show({web, api, dist});
    // The detail shows an artefact of another project than web's, and must close all the same.
    f.navigation.setDetailItemID(api.id);

    f.actions.ignoreArtefactType(ArtefactType::nodeModules);

    ASSERT_EQ(f.rules.rules().size(), 1);
    EXPECT_EQ(f.rules.rules().first().kind(), IgnoreRule::Kind::artefactType);
    EXPECT_EQ(f.rules.rules().first().label(), QStringLiteral("All node_modules"));
    EXPECT_EQ(f.rules.rules().first().createdAt(), f.now);
    EXPECT_EQ(ids(f.session.result().artefacts), QList<QUuid>{dist.id});
    EXPECT_FALSE(f.navigation.detailItemID());
}
