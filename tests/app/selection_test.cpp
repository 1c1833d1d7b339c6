// The selection part of the application state, over a store with a
// scripted scan: what may be selected, what each change signals, and the
// counts it keeps.

#include "appstorefixture.h"
#include "unwiredparts.h"

#include "model/cleanplan.h"
#include "support/sessionstatefortests.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace tarnel;

namespace {

// Changes the selection through its own operations or through the session's result, and compares
// what it holds, signals and counts with values worked out separately. Most tests go through the
// fixture's store, where showScan supplies both the artefacts and the authorisation without which
// a toggle does nothing. Tables of cases share one selection, so a case either clears it first or
// builds on the step before, and spies are created or cleared just before the change they measure.
// The last test uses a session and a selection without a store.
class SelectionTest : public tarnel::testing::AppStoreTest {
protected:
    // Looked up through the store on each call, so that it belongs to whichever store the fixture
    // holds at that moment.
    Selection &selection() const { return store->selection(); }
};

} // namespace

TEST_F(SelectionTest, OnlySelectableItemsCanBeChosenAndSelectSafeTakesOnlyTheRecommended)
{
    // A case alters one property of an otherwise safe artefact. The two flags are separate because
    // choosing by hand allows more than Select Safe: a recently active or costly artefact can be
    // toggled on but is not taken along.
    struct Case {
        const char *name;
        std::function<void(ArtefactItem &)> change;
        bool selectable;
        bool addedBySelectSafe;
    };
    const Case cases[] = {
        {"safe by default", [](ArtefactItem &) {}, true, true},
        {"docker", [](ArtefactItem &item) { item.ecosystem = EcosystemCategory::docker; }, false, false},
        {"rule-protected", [](ArtefactItem &item) { item.isProtectedByRule = true; }, false, false},
        {"protected", [](ArtefactItem &item) { item.safetyLevel = SafetyLevel::protected_; }, false, false},
        {"recently active", [](ArtefactItem &item) { item.isRecentlyActive = true; }, true, false},
        {"costly", [](ArtefactItem &item) { item.safetyLevel = SafetyLevel::rebuildableButCostly; }, true, false},
        {"simulator device",
         [](ArtefactItem &item) { item.artefactType = ArtefactType::coreSimulatorUnavailableDevice; }, true, false},
    };
    QList<ArtefactItem> items;
    int index = 0;
    for (const Case &c : cases) {
        // A folder of its own for each case keeps the artefacts apart; their order matches the
        // table, so one index serves both in the checks below.
        ArtefactItem item = folderItem(QStringLiteral("p%1/node_modules").arg(index++));
        c.change(item);
        items.append(item);
    }

    // Without an authorisation nothing can be selected at all.
    selection().toggleSelection(items[0]);
    EXPECT_TRUE(selection().selectedItemIDs().isEmpty());

    showScan(items);
    // Prepares the check of the first round; later rounds rely on the same call at the end of the
    // loop.
    selection().selectSafe();
    for (int i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(Selection::canSelect(items[i]), cases[i].selectable);
        EXPECT_EQ(selection().selectedItemIDs().contains(items[i].id), cases[i].addedBySelectSafe);
        // A toggle reverses the present state. Without clearing, the first artefact, already taken
        // by Select Safe, would be switched off and the size would be 0 instead of 1.
        selection().clearSelection();
        selection().toggleSelection(items[i]);
        EXPECT_EQ(selection().selectedItems().size(), cases[i].selectable ? 1 : 0);
        // Restores the Select Safe state that the next round reads before it clears the selection
        // again.
        selection().selectSafe();
    }
}

// The new selection, and the artefacts whose selection flipped, each once:
// lists of rows update only those.
TEST_F(SelectionTest, EverySelectionChangeIsSignalledWithTheNewSelection)
{
    // Two safe artefacts in p0 let the group steps flip more than one ID at a time. The costly one
    // can be reached only by a toggle, and the protected one is there to be refused further down.
    const QList<ArtefactItem> items = {
        folderItem(QStringLiteral("p0/node_modules")),
        folderItem(QStringLiteral("p0/dist")),
        folderItem(QStringLiteral("p1/node_modules")),
        folderItem(QStringLiteral("p2/target"), SafetyLevel::rebuildableButCostly),
        folderItem(QStringLiteral("p3/vendor"), SafetyLevel::protected_),
    };
    showScan(items);
    const OpenedGroup p0 = OpenedGroup::project(QStringLiteral("p0"), tree.path(QStringLiteral("p0")));
    // The steps run on one selection and depend on their order: the group must be selected before
    // it can be deselected, and the toggle of items[0] switches it off only because the step
    // before selected it again.
    const struct {
        const char *name;
        std::function<void()> change;
    } changes[] = {
        {"toggle on", [&] { selection().toggleSelection(items[3]); }},
        {"select safe", [&] { selection().selectSafe(); }},
        {"deselect a group", [&] { selection().deselectGroup(p0); }},
        {"select safe in a group", [&] { selection().selectSafeInGroup(p0); }},
        {"toggle off", [&] { selection().toggleSelection(items[0]); }},
        {"clear", [&] { selection().clearSelection(); }},
    };
    for (const auto &c : changes) {
        SCOPED_TRACE(c.name);
        const QSet<QUuid> before = selection().selectedItemIDs();
        // New spies for each step, so the counts start at zero and hold nothing of earlier steps.
        QSignalSpy changed(&selection(), &Selection::selectedItemIDsChanged);
        QSignalSpy flipped(&selection(), &Selection::selectionChangedFor);
        c.change();
        ASSERT_NE(selection().selectedItemIDs(), before) << "each step changes the selection";
        ASSERT_GE(changed.count(), 1);
        // A step may signal more than once, so the last signal is the one that must carry the
        // final selection.
        EXPECT_EQ(changed.last().at(0).value<QSet<QUuid>>(), selection().selectedItemIDs());
        // The two signals come in pairs: each new selection is accompanied by a list of what
        // flipped.
        ASSERT_EQ(flipped.count(), changed.count());
        QList<QUuid> ids;
        for (const QList<QVariant> &signal : flipped)
            ids += signal.at(0).value<QList<QUuid>>();
        QSet<QUuid> expected = before;
        // What flipped is what lies in exactly one of the two selections. With {a, b} before and
        // {b, c} after, the union {a, b, c} less the shared {b} leaves {a, c}.
        expected.unite(selection().selectedItemIDs()).subtract(before & selection().selectedItemIDs());
        EXPECT_EQ(QSet<QUuid>(ids.cbegin(), ids.cend()), expected);
        // The comparison of sets above cannot see a repeated ID. A list holding a twice gives the
        // set {a}, but its length 2 differs from the expected 1.
        EXPECT_EQ(ids.size(), expected.size()) << "each flipped artefact once";
    }

    // A change that changes nothing signals nothing, on either signal.
    const auto nothing = [] {};
    // Serves both as preparation and as the change itself: the second run finds everything already
    // selected.
    const auto selectAllSafe = [&] { selection().selectSafe(); };
    const struct {
        const char *name;
        std::function<void()> before;
        std::function<void()> change;
    } noChanges[] = {
        {"clear an empty selection", nothing, [&] { selection().clearSelection(); }},
        {"deselect a group with nothing selected", nothing, [&] { selection().deselectGroup(p0); }},
        {"toggle a protected artefact", nothing, [&] { selection().toggleSelection(items[4]); }},
        {"forget artefacts that are not selected", nothing,
         [&] {
             // One ID is in the result but not selected, the other is unknown to the session;
             // neither may cause a signal.
             selection().deselect({items[1].id, QUuid::createUuid()});
         }},
        {"Select Safe in a group already selected", selectAllSafe, [&] { selection().selectSafeInGroup(p0); }},
        {"Select Safe again", selectAllSafe, selectAllSafe},
    };
    for (const auto &c : noChanges) {
        SCOPED_TRACE(c.name);
        selection().clearSelection();
        // Runs before the spies exist, so the signals of the preparation are not counted against
        // the change.
        c.before();
        const QSet<QUuid> before = selection().selectedItemIDs();
        QSignalSpy changed(&selection(), &Selection::selectedItemIDsChanged);
        QSignalSpy flipped(&selection(), &Selection::selectionChangedFor);
        c.change();
        EXPECT_EQ(selection().selectedItemIDs(), before);
        EXPECT_EQ(changed.count(), 0);
        EXPECT_EQ(flipped.count(), 0);
    }
}

// The kept counts against the same figures counted afresh from the items,
// after every kind of change: toggles, Select Safe over everything and over a
// group, a group deselected, a new result with other sizes and fewer items.
TEST_F(SelectionTest, KeptSelectionCountsMatchACountFromTheItems)
{
    QList<ArtefactItem> items;
    // Levels repeat every four artefacts and groups alternate. Artefacts 0, 4 and 8 are safe, all
    // with even numbers and so in g0, while g1 gets the costly and protected ones.
    const SafetyLevel levels[] = {SafetyLevel::safe, SafetyLevel::rebuildableButCostly, SafetyLevel::reviewFirst,
                                  SafetyLevel::protected_};
    for (int i = 0; i < 12; ++i) {
        items.append(folderItem(QStringLiteral("g%1/m%2/node_modules").arg(i % 2).arg(i), levels[i % 4]));
        // Sizes run from 100 to 1200 and no two are alike, so counting one artefact in place of
        // another changes the byte total even where the number of artefacts agrees.
        items.last().sizeBytes = 100 * (i + 1);
    }
    items[4].isRecentlyActive = true; // safe, yet no Select Safe candidate
    showScan(items);
    const OpenedGroup group = OpenedGroup::project(QStringLiteral("g0"), items[0].project->projectPath);
    QSignalSpy changes(&selection(), &Selection::selectedItemIDsChanged);

    // Sets the summary that the selection keeps up to date against one built from nothing but the
    // selected items and the result. Both are read at the time of the call, so the check also
    // holds after the result has been replaced.
    const auto expectCountsFromItems = [this](const char *step) {
        SCOPED_TRACE(step);
        const QList<ArtefactItem> &shown = store->scanSession().result().artefacts;
        const CleanPlanSummary expected = makeCleanPlanSummary(selection().selectedItems(), shown);
        const CleanPlanSummary kept = selection().selectionSummary();
        EXPECT_EQ(kept.selectedCount, expected.selectedCount);
        EXPECT_EQ(kept.totalBytes, expected.totalBytes);
        EXPECT_EQ(kept.safeCount, expected.safeCount);
        EXPECT_EQ(kept.costlyCount, expected.costlyCount);
        EXPECT_EQ(kept.reviewCount, expected.reviewCount);
        EXPECT_EQ(kept.protectedCount, expected.protectedCount);
        const QList<ArtefactItem> candidates = selection().safeDefaultItems();
        // Select Safe has something to add as soon as one candidate is not yet selected; with no
        // candidates, or with all of them selected, the answer is false.
        const bool wouldAdd = std::any_of(candidates.cbegin(), candidates.cend(), [this](const ArtefactItem &item) {
            return !selection().selectedItemIDs().contains(item.id);
        });
        EXPECT_EQ(selection().selectSafeWouldAdd(), wouldAdd);
    };

    expectCountsFromItems("nothing selected");
    // Artefacts 1 and 2 measure 200 and 300 bytes, so 500 are selected after both toggles. The
    // protected one adds nothing, and switching artefact 1 off again leaves 300.
    selection().toggleSelection(items[1]);
    selection().toggleSelection(items[2]);
    selection().toggleSelection(items[3]); // protected: refused
    expectCountsFromItems("two toggled on");
    selection().toggleSelection(items[1]);
    expectCountsFromItems("one toggled off");

    // Drops the signals of the toggles above, so that only those of the group selection are
    // counted.
    changes.clear();
    selection().selectSafeInGroup(group);
    EXPECT_EQ(changes.size(), 1) << "one signal for the whole group";
    expectCountsFromItems("safe items of a group");
    selection().selectSafe();
    expectCountsFromItems("all safe items");
    changes.clear();
    selection().selectSafe();
    EXPECT_EQ(changes.size(), 0) << "nothing to add: no change";
    expectCountsFromItems("Select Safe again");
    selection().deselectGroup(group);
    expectCountsFromItems("group deselected");

    // A new result with the same artefacts measured again and one gone.
    QList<ArtefactItem> remeasured = store->scanSession().result().artefacts;
    // The IDs stay the same while the sizes triple, so a total still made up of the old sizes
    // would differ from the fresh count. An artefact without a size counts as 0.
    for (ArtefactItem &item : remeasured)
        item.sizeBytes = item.sizeBytes.value_or(0) * 3;
    remeasured.removeAt(5);
    // Puts the result in place without a scan, so the selection has to renew its counts because of
    // the changed result alone.
    tarnel::testing::SessionStateForTests::setResult(store->scanSession(), ScanResult::build(remeasured, {}, 0, 0));
    expectCountsFromItems("result replaced");
    selection().toggleSelection(remeasured[0]);
    expectCountsFromItems("toggled on the new result");

    selection().clearSelection();
    expectCountsFromItems("cleared");
    changes.clear();
    selection().clearSelection();
    EXPECT_EQ(changes.size(), 0) << "already empty";
}

// Select Safe under a focus takes the safe artefacts that Review's focused
// list shows and nothing else: a safe global cache of no project (even one
// lying inside a repository's folder) is never taken under a repository
// focus, or a Move to Trash of the selection would take what the user was
// not shown.
TEST_F(SelectionTest, FocusedSelectSafeTakesOnlyTheFocusedRepositorysSafeItems)
{
    ArtefactItem webModules = folderItem(QStringLiteral("web/node_modules"));
    ArtefactItem webApp = folderItem(QStringLiteral("web/apps/site/dist"));
    // The subproject has its own name and path and is tied to web by its repository path alone. A
    // focus that compared project names or project paths would miss it.
    ProjectContext subproject = *webApp.project;
    subproject.projectName = QStringLiteral("site");
    subproject.projectPath = tree.path(QStringLiteral("web/apps/site"));
    subproject.repositoryPath = tree.path(QStringLiteral("web"));
    webApp.project = subproject;
    // Belongs to the focused repository but is not safe, so it is missing from every expected
    // list, even under the costly level, where nothing remains to be taken.
    ArtefactItem webCostly = folderItem(QStringLiteral("web/target"), SafetyLevel::rebuildableButCostly);
    ArtefactItem apiModules = folderItem(QStringLiteral("api/node_modules"));
    ArtefactItem globalCache = folderItem(QStringLiteral("cache/npm"));
    globalCache.artefactType = ArtefactType::npmCache;
    globalCache.project.reset();
    // Its path lies under web but it has no project. It is expected without a focus and with a
    // level alone, and a match by path prefix would wrongly add it under web.
    ArtefactItem cacheInWeb = folderItem(QStringLiteral("web/.cache/go-build"));
    cacheInWeb.artefactType = ArtefactType::goBuildCache;
    cacheInWeb.project.reset();
    showScan({webModules, webApp, webCostly, apiModules, globalCache, cacheInWeb});

    const QString web = tree.path(QStringLiteral("web"));
    const QString api = tree.path(QStringLiteral("api"));
    struct Case {
        const char *name;
        std::optional<ReviewFocus> focus;
        QList<QUuid> expected;
    };
    const Case cases[] = {
        {"one repository",
         ReviewFocus::forRepository(QStringLiteral("web"), web, std::nullopt),
         {webModules.id, webApp.id}},
        {"one repository, safe level",
         ReviewFocus::forRepository(QStringLiteral("web"), web, SafetyLevel::safe),
         {webModules.id, webApp.id}},
        {"one repository, costly level",
         ReviewFocus::forRepository(QStringLiteral("web"), web, SafetyLevel::rebuildableButCostly),
         {}},
        {"smaller repositories",
         ReviewFocus::forRepositories(QStringLiteral("2 smaller repos"), {web, api}, std::nullopt),
         {webModules.id, webApp.id, apiModules.id}},
        {"a level alone shows caches of no project",
         ReviewFocus::forRepository(std::nullopt, std::nullopt, SafetyLevel::safe),
         {webModules.id, webApp.id, apiModules.id, globalCache.id, cacheInWeb.id}},
        {"no focus", std::nullopt, {webModules.id, webApp.id, apiModules.id, globalCache.id, cacheInWeb.id}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        selection().clearSelection();
        // Starts from an empty selection, so the expected list is all that this one call took and
        // nothing left by the previous case.
        selection().selectSafe(c.focus);
        EXPECT_EQ(selection().selectedItemIDs(), QSet<QUuid>(c.expected.begin(), c.expected.end()));
        // What a Move to Trash of the selection would take.
        QList<QUuid> taken;
        // Looks at the same choice through the scope a clean works from, which has to name the
        // same artefacts as the selected IDs.
        for (const ArtefactItem &item : selection().itemsForScope(CleanScope::allSelected()))
            taken.append(item.id);
        EXPECT_EQ(QSet<QUuid>(taken.begin(), taken.end()), QSet<QUuid>(c.expected.begin(), c.expected.end()));
    }
}

// Built alone over a session: whatever takes artefacts out of the session's
// result takes them out of the selection, whichever the reason, and nothing
// else: the other selected artefacts stay, an ID that was not selected flips
// nothing.
TEST(SelectionAlone, ItemsTheSessionRemovesLeaveTheSelectionAndNoOthers)
{
    // Cleaned and ignored artefacts leave the result for different reasons, but the selection must
    // treat both alike; each reason gets parts of its own.
    for (const ResultRemoval reason : {ResultRemoval::cleaned, ResultRemoval::ignored}) {
        SCOPED_TRACE(reason == ResultRemoval::cleaned ? "cleaned" : "ignored");
        tarnel::testing::UnwiredParts parts;
        const QList<ArtefactItem> items = {
            parts.folderItem(QStringLiteral("a/node_modules")),
            parts.folderItem(QStringLiteral("b/node_modules")),
            parts.folderItem(QStringLiteral("c/node_modules")),
            parts.folderItem(QStringLiteral("d/node_modules")),
        };
        parts.showScan(items);
        // Selects a, b and c and leaves d out, so the removal below meets one selected and one
        // unselected artefact.
        for (int i = 0; i < 3; ++i)
            parts.selection.toggleSelection(items[i]);
        QSignalSpy flipped(&parts.selection, &Selection::selectionChangedFor);

        // The call goes to the session alone; nothing here tells the selection, which must learn
        // of the removal from the session.
        ASSERT_TRUE(tarnel::testing::waitForFuture(parts.session.removeFromResult({items[0].id, items[3].id}, reason)));

        EXPECT_EQ(parts.selection.selectedItemIDs(), (QSet<QUuid>{items[1].id, items[2].id}));
        ASSERT_EQ(flipped.count(), 1);
        // d was removed as well but had not been selected, so only a is reported as flipped. Of
        // the three selected, b and c remain, which the kept count must show too.
        EXPECT_EQ(flipped.at(0).at(0).value<QList<QUuid>>(), QList<QUuid>{items[0].id});
        EXPECT_EQ(parts.selection.selectionSummary().selectedCount, 2);
    }
}
