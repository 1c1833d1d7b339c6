// The result views built alone over a session and a navigation: what they
// derive follows the result and the overview's filter by signal, and they
// signal only when newer project cards are ready.

#include "app/navigation.h"
#include "app/resultviews.h"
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

// Puts hand-made artefacts into a real session and reads back what the views derive from them. The
// helpers fix each artefact's project, path and size, and Views joins session, navigation and
// views, so a test changes the first two and then asks the third. Two tests replace the result
// directly with resetSession. The third runs a scan through the scripted engine, where an interim
// result and a last one must each lead to one signal; there the cards are asked for before the
// wait that receives the signal.
ArtefactItem itemIn(const QString &project, SafetyLevel level = SafetyLevel::safe, qint64 bytes = 100)
{
    ArtefactItem item;
    item.id = QUuid::createUuid();
    item.path = QStringLiteral("/w/") + project + QStringLiteral("/node_modules");
    item.displayName = QStringLiteral("node_modules");
    item.ecosystem = EcosystemCategory::node;
    item.artefactType = ArtefactType::nodeModules;
    item.sizeBytes = bytes;
    item.measurementStatus = MeasurementStatus::calculated;
    item.safetyLevel = level;
    ProjectContext context;
    context.projectName = project;
    context.projectPath = QStringLiteral("/w/") + project;
    context.repositoryPath = context.projectPath;
    item.project = context;
    return item;
}

// Keeps the order of the result: QList equality is positional, so a view that held the right
// artefacts in another order would fail the checks that compare these lists.
QList<QUuid> ids(const ScanResult &result)
{
    QList<QUuid> list;
    for (const ArtefactItem &item : result.artefacts)
        list.append(item.id);
    return list;
}

// The order of the members matters: the session takes its store paths from the tree, and the views
// are given the session and the navigation. Members are destroyed in reverse, so both outlive the
// views.
struct Views {
    TreeBuilder tree;
    ScriptedScanEngine engine;
    ScanSessionController session{ScanResult::empty(),
                                  std::make_shared<ScanSnapshotStore>(tree.path(QStringLiteral("snapshot.json"))),
                                  std::make_shared<ScanHistoryStore>(tree.path(QStringLiteral("history.json"))), false};
    Navigation navigation;
    ResultViews views{session, navigation};

    // Has to come before startScan. With this starter the test decides when a scan delivers
    // something, so it can look at the views between an interim result and the last one.
    Views() { session.setScanStarter(engine.starter()); }

    static ScanConfigurationSnapshot configuration()
    {
        ScanConfigurationSnapshot snapshot;
        snapshot.rootPaths = {QStringLiteral("/w")};
        return snapshot.normalized();
    }
};

} // namespace

// Three artefacts of 100 bytes, one for each level used, make the totals easy to follow: 300
// unfiltered and 200 under review, which takes in both the costly and the review-first one. First
// the filter changes over a fixed result, then the result changes under a fixed filter, so a list
// kept too long for either reason shows up.
TEST(ResultViews, TheOverviewFollowsTheFilterAndEveryNewResultInsteadOfKeepingAnOldFiltering)
{
    Views v;
    const ArtefactItem safe = itemIn(QStringLiteral("web"));
    const ArtefactItem costly = itemIn(QStringLiteral("api"), SafetyLevel::rebuildableButCostly);
    const ArtefactItem review = itemIn(QStringLiteral("docs"), SafetyLevel::reviewFirst);
    // Owns none of the artefacts, so it can reach a filtered view only through the result's own
    // project list.
    ProjectContext listed;
    listed.projectName = QStringLiteral("listed");
    listed.projectPath = QStringLiteral("/elsewhere/listed");
    // The 7 and 4096 match neither the one listed project nor the 300 bytes of the artefacts, so a
    // view that counted them again from its items would give other figures.
    v.session.resetSession(ScanResult::build({safe, costly, review}, {listed}, 7, 4096));
    const ScanResult whole = v.session.result();

    EXPECT_EQ(ids(v.views.overviewItems()), ids(whole));
    EXPECT_EQ(v.views.overviewItems().totalReclaimableBytes, 300);
    v.navigation.setOverviewSafetyFilter(OverviewSafetyFilter::safe);
    EXPECT_EQ(ids(v.views.overviewItems()), QList<QUuid>{safe.id});
    v.navigation.setOverviewSafetyFilter(OverviewSafetyFilter::review);
    const ScanResult reviewed = v.views.overviewItems();
    EXPECT_EQ(ids(reviewed), (QList<QUuid>{costly.id, review.id}));
    EXPECT_EQ(reviewed.totalReclaimableBytes, 200);

    v.navigation.setOverviewSafetyFilter(OverviewSafetyFilter::protectedItems);
    const ScanResult none = v.views.overviewItems();
    EXPECT_TRUE(none.artefacts.isEmpty());
    // One sum covers four totals: no size here is negative, so zero means that each of them is
    // zero.
    EXPECT_EQ(none.totalReclaimableBytes + none.safeBytes + none.reviewBytes + none.protectedBytes, 0);
    // The filter narrows the artefacts and the totals by level. The project list, project count
    // and measured bytes describe the scan as a whole and stay, even with no artefact left.
    EXPECT_EQ(none.projects, whole.projects);
    EXPECT_EQ(none.totalProjectCount, 7);
    EXPECT_EQ(none.measuredBytes, 4096);

    // A new result, with items taken out and a replaced one, is filtered afresh.
    v.navigation.setOverviewSafetyFilter(OverviewSafetyFilter::review);
    // Asks once before the removal, so that a list for this very filter has been derived and its
    // reuse afterwards would be noticed.
    ASSERT_EQ(v.views.overviewItems().artefacts.size(), 2);
    ASSERT_TRUE(waitForFuture(v.session.removeFromResult({costly.id}, ResultRemoval::ignored)));
    EXPECT_EQ(ids(v.views.overviewItems()), QList<QUuid>{review.id});
    const ArtefactItem later = itemIn(QStringLiteral("later"), SafetyLevel::reviewFirst);
    v.session.resetSession(ScanResult::build({later}, {}, 0, 0));
    EXPECT_EQ(ids(v.views.overviewItems()), QList<QUuid>{later.id});
    EXPECT_EQ(ids(reviewed), (QList<QUuid>{costly.id, review.id})); // a copy handed out earlier stays as it was

    // The overview's cards and the opened group follow the result too.
    v.navigation.setOverviewSafetyFilter(OverviewSafetyFilter::all);
    const OpenedGroup group = OpenedGroup::project(QStringLiteral("later"), QStringLiteral("/w/later"));
    // Asked while the artefact is still in the result, for the same reason: the checks after the
    // next reset then also cover a group and cards that were derived before.
    EXPECT_EQ(v.views.groupItems(group).size(), 1);
    ASSERT_EQ(v.views.overviewStorage(GroupingMode::ecosystem).groupCards.size(), 1);
    v.session.resetSession(ScanResult::build({safe}, {}, 0, 0));
    EXPECT_TRUE(v.views.groupItems(group).isEmpty());
    EXPECT_FALSE(v.views.openedGroupCard(group));
    EXPECT_EQ(v.views.overviewStorage(GroupingMode::ecosystem).groupCards.first().itemIDs, QList<QUuid>{safe.id});
}

TEST(ResultViews, AGroupsProjectIsTheOneAtItsRepositoryRootFirstInResultOrder)
{
    // The last path component becomes the project name, so /r1/shop/web is called web although its
    // repository is shop.
    const auto project = [](const QString &path, std::optional<QString> repository) {
        ProjectContext context;
        context.projectName = path.section(QLatin1Char('/'), -1);
        context.projectPath = path;
        context.repositoryPath = std::move(repository);
        return context;
    };
    // Comes first in the list but lies below its repository's root, so looking up shop by name
    // must pass over it and take atRoot. laterAtRoot would fit as well and loses only by its
    // place.
    const ProjectContext nested = project(QStringLiteral("/r1/shop/web"), QStringLiteral("/r1/shop"));
    const ProjectContext atRoot = project(QStringLiteral("/r2/shop"), QStringLiteral("/r2/shop"));
    const ProjectContext laterAtRoot = project(QStringLiteral("/r3/shop"), QStringLiteral("/r3/shop"));
    const ProjectContext loose = project(QStringLiteral("/x/tool"), std::nullopt);
    Views v;
    v.session.resetSession(
        ScanResult::build({itemIn(QStringLiteral("web"))}, {nested, atRoot, laterAtRoot, loose}, 4, 0));

    struct Case {
        const char *name;
        OpenedGroup group;
        std::optional<ProjectContext> expected;
    };
    // A root in the group outweighs its name: the group called x finds nested, because /r1/./shop/
    // means /r1/shop. Without a root the name counts, and web finds nothing, since the only
    // project of that name belongs to the repository shop.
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
        EXPECT_EQ(v.views.groupProjects(c.group), c.expected);
    }
}

// The project cards of a running scan are made on a worker: asking shows the
// latest finished ones and says they are behind; projectCardsChanged comes
// once they are ready, and for nothing else (not for cards made on demand,
// not for a second question about the same cards).
TEST(ResultViews, ProjectCardsChangedComesOnlyWhenNewerCardsAreReady)
{
    Views v;
    QSignalSpy changed(&v.views, &ResultViews::projectCardsChanged);
    v.session.resetSession(ScanResult::build({itemIn(QStringLiteral("web"))}, {}, 0, 0));
    // No scan is running, so the card is there as soon as the call returns.
    EXPECT_EQ(v.views.projectStorage().groupCards.size(), 1);
    EXPECT_FALSE(v.views.projectCardsAreBehind());

    QFuture<void> scanned = v.session.startScan(Views::configuration(), {});
    QSignalSpy results(&v.session, &ScanSessionController::resultChanged);
    v.engine.latest().sendInterimResult(
        ScanResult::build({itemIn(QStringLiteral("web")), itemIn(QStringLiteral("api"))}, {}, 0, 0));
    // The signal may already have come, and wait answers only to a new one; without the first
    // condition an early signal would end in a timeout and a failed test.
    ASSERT_TRUE(!results.isEmpty() || results.wait(5000));
    ASSERT_EQ(v.session.result().artefacts.size(), 2);
    EXPECT_TRUE(v.views.projectCardsAreBehind());
    // Two artefacts are in the result, but no cards of this scan are finished, so the list is
    // empty. The card made before the scan is not shown in their place.
    EXPECT_TRUE(v.views.projectStorage().groupCards.isEmpty());
    ASSERT_TRUE(changed.wait(5000));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(v.views.projectStorage().groupCards.size(), 2);
    EXPECT_FALSE(v.views.projectCardsAreBehind());
    // Delivers whatever is still queued, so that a surplus signal would be in the count below.
    QCoreApplication::processEvents();
    EXPECT_EQ(v.views.projectStorage().groupCards.size(), 2);
    EXPECT_EQ(changed.count(), 1);

    v.engine.latest().finish(ScanResult::build({itemIn(QStringLiteral("docs"))}, {}, 0, 0));
    ASSERT_TRUE(waitForFuture(scanned));
    // The scan's last result came while it ran: its cards too are made on
    // the worker, and told of once.
    v.views.projectStorage();
    // Two in all: one for the interim cards and one for the last. As above, the second may have
    // arrived before the wait begins.
    ASSERT_TRUE(changed.count() == 2 || changed.wait(5000));
    EXPECT_EQ(v.views.projectStorage().groupCards.size(), 1);
    EXPECT_FALSE(v.views.projectCardsAreBehind());
    QCoreApplication::processEvents();
    EXPECT_EQ(changed.count(), 2);
}
