/*
 * Checks the wording and arithmetic behind a group's detail screen without building a widget:
 * subtitle, header chips, filters, selection bar captions, button titles and the bar's layout.
 * Plain values go in, and the returned strings, enums or rectangles are compared exactly, often
 * through a table of cases whose rows are named by a trace. Artefacts come from a small factory
 * that gives each a random id, and relative dates are measured from one fixed moment, so no result
 * depends on the day the tests run. The tests share only that constant and the helpers, so they
 * can run in any order.
 */
#include "screens/review/groupdetailtexts.h"
#include "screens/review/selectionbargeometry.h"

#include "base/formatting.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace tarnel;

namespace {

// The random id lets a test tell apart artefacts that are otherwise alike. Fields not set here,
// such as project, size and dates, keep their defaults, so a test that depends on one has to set
// it itself.
ArtefactItem item(SafetyLevel level, bool recentlyActive = false)
{
    ArtefactItem artefact;
    artefact.id = QUuid::createUuid();
    artefact.safetyLevel = level;
    artefact.isRecentlyActive = recentlyActive;
    return artefact;
}

// Keeps the chips' order, so comparing the result with a list checks which chips there are, how
// many and in what sequence, all at once.
QStringList texts(const QList<HeaderChip> &chips)
{
    QStringList result;
    for (const HeaderChip &chip : chips)
        result.append(chip.text);
    return result;
}

// Passed in wherever a date is turned into words, in place of the system clock. UTC keeps day
// differences such as addDays(-3) free of the local time zone and its clock changes.
const QDateTime now = QDateTime(QDate(2026, 3, 10), QTime(12, 0), QTimeZone::utc());

} // namespace

TEST(GroupDetailTexts, SubtitleByReclaimableBytesAndCount)
{
    // The dash stands where the byte total would be, so an unknown total reads differently from a
    // known total of zero, which goes through formatBytes(0).
    const QString unknown = QStringLiteral("\u2014 reclaimable across ");
    // An empty `bytes` means that no total is known, which is not the same as 0. `measuring`
    // counts the artefacts whose size is still to come: with count 5 and measuring 2 the text
    // speaks of 2, and with measuring 0 it falls back to the dash and the whole count.
    const struct {
        std::optional<qint64> bytes;
        qsizetype count;
        qsizetype measuring;
        QString expected;
    } cases[] = {
        {1'500'000, 3, 0, formatBytes(1'500'000) + QStringLiteral(" reclaimable across 3 artefacts")},
        {1'500'000, 1, 0, formatBytes(1'500'000) + QStringLiteral(" reclaimable across 1 artefact")},
        {0, 0, 0, formatBytes(0) + QStringLiteral(" reclaimable across 0 artefacts")},
        // Without reclaimable bytes: the artefacts still being measured are
        // counted, not the whole group.
        {std::nullopt, 3, 3, QStringLiteral("Measuring 3 artefacts\u2026")},
        {std::nullopt, 5, 2, QStringLiteral("Measuring 2 artefacts\u2026")},
        {std::nullopt, 4, 1, QStringLiteral("Measuring 1 artefact\u2026")},
        // Sizes missing for good (skipped, unreadable, failed) once nothing
        // measures any more: no claim of measuring, the total is unknown.
        {std::nullopt, 3, 0, unknown + QStringLiteral("3 artefacts")},
        {std::nullopt, 1, 0, unknown + QStringLiteral("1 artefact")},
        {std::nullopt, 0, 0, unknown + QStringLiteral("0 artefacts")},
    };
    // The expected text doubles as the failure message, since it differs from row to row and so
    // names the case.
    for (const auto &c : cases)
        EXPECT_EQ(groupSubtitle(c.bytes, c.count, c.measuring), c.expected) << c.expected.toStdString();
}

TEST(GroupDetailTexts, SafetyChipsShowNonZeroTotalsOrNone)
{
    // A default card has zero bytes at every safety level. That gives one chip of kind `none`
    // rather than an empty list; the empty list is kept for having no card at all.
    GroupCard card;
    EXPECT_EQ(texts(headerChips(card, GroupingMode::ecosystem, std::nullopt, now)),
              QStringList{QStringLiteral("None")});
    EXPECT_EQ(headerChips(card, GroupingMode::ecosystem, std::nullopt, now).first().kind, HeaderChip::Kind::none);

    // With one total set, the "None" chip has to disappear and exactly one chip remain. The size
    // is asserted with ASSERT because first() on an empty list would be invalid.
    card.reviewBytes = 2000;
    const QList<HeaderChip> reviewOnly = headerChips(card, GroupingMode::ecosystem, std::nullopt, now);
    ASSERT_EQ(reviewOnly.size(), 1);
    EXPECT_EQ(reviewOnly.first().text, QStringLiteral("Review ") + formatBytes(2000));
    EXPECT_EQ(reviewOnly.first().level, SafetyLevel::reviewFirst);

    // A single byte is already enough for a chip. The totals are small and all different, so a
    // chip that read another level's total would show the wrong number.
    card.safeBytes = 1;
    card.costlyBytes = 5;
    card.protectedBytes = 7;
    // The chips run Safe, Costly rebuild, Review, Protected, not by size. The expected list is
    // wrapped in parentheses because the preprocessor would otherwise split the macro's arguments
    // at the commas inside the braces.
    EXPECT_EQ(
        texts(headerChips(card, GroupingMode::artefactType, std::nullopt, now)),
        (QStringList{QStringLiteral("Safe ") + formatBytes(1), QStringLiteral("Costly rebuild ") + formatBytes(5),
                     QStringLiteral("Review ") + formatBytes(2000), QStringLiteral("Protected ") + formatBytes(7)}));
    // Without a card there is nothing to sum up.
    EXPECT_TRUE(headerChips(std::nullopt, GroupingMode::ecosystem, std::nullopt, now).isEmpty());
}

TEST(GroupDetailTexts, ContextPillsOnlyForAProjectWithAContext)
{
    ProjectContext project;
    project.projectPath = QStringLiteral("/work/shop");
    project.lastModified = now.addDays(-3);
    // Deliberately out of alphabetical order, so that "Docker, Node, Xcode" further down proves
    // the pill sorts them.
    project.detectedEcosystems = {EcosystemCategory::xcode, EcosystemCategory::node, EcosystemCategory::docker};

    GroupCard card;
    card.safeBytes = 10;
    card.ecosystemMix = {EcosystemCategory::python};

    // The card's mix wins over the project's, but its date (its newest
    // artefact's) gives way to the project folder's, the date the
    // recent-activity rule reads; no lockfile, no lockfile pill.
    card.lastModified = now.addDays(-1);
    EXPECT_EQ(texts(headerChips(card, GroupingMode::project, project, now)),
              (QStringList{QStringLiteral("Safe ") + formatBytes(10), modifiedDateText(now.addDays(-3), now),
                           QStringLiteral("Toolchains Python")}));

    // Without a card, the project's date and ecosystems, in plain order.
    project.lockfilePath = QStringLiteral("/work/shop/package-lock.json");
    // With no card there are no safety chips, so the context pills start at index 0. In the calls
    // below that pass the card, its Safe chip takes index 0 and the date pill moves to index 1.
    const QList<HeaderChip> chips = headerChips(std::nullopt, GroupingMode::project, project, now);
    // Only the lockfile's file name is shown, not its folder, and its pill stands between the date
    // and the toolchains.
    EXPECT_EQ(texts(chips),
              (QStringList{modifiedDateText(now.addDays(-3), now), QStringLiteral("Lockfile package-lock.json"),
                           QStringLiteral("Toolchains Docker, Node, Xcode")}));
    EXPECT_EQ(chips[0].symbol, QStringLiteral("clock"));
    EXPECT_EQ(chips[1].symbol, QStringLiteral("lock.doc"));
    EXPECT_EQ(chips[2].symbol, QStringLiteral("wrench.and.screwdriver"));

    // The latest of the group's project folders wins over the context's (a
    // subproject changed after the repository's root); the card's date is
    // shown only when no project folder has one.
    EXPECT_EQ(headerChips(card, GroupingMode::project, project, now, now.addSecs(-7200))[1].text,
              modifiedDateText(now.addSecs(-7200), now));
    // A copy, so `project` keeps its date of three days ago for the later checks. With the
    // folder's date gone, the card's date of yesterday is the one left to show.
    ProjectContext undated = project;
    undated.lastModified.reset();
    EXPECT_EQ(headerChips(card, GroupingMode::project, undated, now)[1].text, modifiedDateText(now.addDays(-1), now));
    // A card without a date falls back to the project's.
    card.lastModified.reset();
    EXPECT_EQ(headerChips(card, GroupingMode::project, project, now)[1].text, modifiedDateText(now.addDays(-3), now));
    // Neither the card nor the project has a date here, yet the pill stays in its place with the
    // text modifiedDateText gives for no date.
    EXPECT_EQ(headerChips(card, GroupingMode::project, undated, now)[1].text, modifiedDateText(std::nullopt, now));
    // Other groups never show context pills, and a project group without a context neither.
    EXPECT_EQ(headerChips(card, GroupingMode::ecosystem, project, now).size(), 1);
    // The one remaining chip is the Safe chip for the card's 10 bytes.
    EXPECT_EQ(headerChips(card, GroupingMode::project, std::nullopt, now).size(), 1);
}

// The date pill once read the newest artefact's date ("Modified 1 month
// ago") beside artefacts marked recently active by their project folder's.
TEST(GroupDetailTexts, TheDateOfAGroupIsTheLatestOfItsProjectFolders)
{
    // Takes two dates that must not be confused: `modified` belongs to the project folder, `own`
    // to the artefact. The cases give them different values, so reading the wrong one changes the
    // result.
    const auto inProject = [](const char *path, std::optional<QDateTime> modified, std::optional<QDateTime> own) {
        ArtefactItem artefact = item(SafetyLevel::safe);
        ProjectContext project;
        project.projectPath = QString::fromUtf8(path);
        project.lastModified = modified;
        artefact.project = project;
        artefact.lastModified = own;
        return artefact;
    };
    // Has a date as late as any in the table but no project, so it must not contribute one.
    ArtefactItem global = item(SafetyLevel::safe);
    global.lastModified = now;
    const struct {
        const char *name;
        QList<ArtefactItem> items;
        std::optional<QDateTime> latest;
    } cases[] = {
        {"none", {}, std::nullopt},
        {"an artefact of no project", {global}, std::nullopt},
        {"a project without a date", {inProject("/w/a", std::nullopt, now)}, std::nullopt},
        {"the project's, not the artefact's", {inProject("/w/a", now.addDays(-30), now)}, now.addDays(-30)},
        {"the later of two projects",
         {inProject("/w/a", now.addDays(-30), now), inProject("/w/a/web", now.addSecs(-60), std::nullopt)},
         now.addSecs(-60)},
    };
    // Two projects dated 30 days and 60 seconds ago give the one of 60 seconds ago, even though it
    // comes second and its artefact has no date of its own. A list without any project date gives
    // an empty result, not a default date.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(latestProjectModification(c.items), c.latest);
    }
}

// "Select Safe" in a recently active project once did nothing without a word.
TEST(GroupDetailTexts, SelectSafeSaysWhenItLeavesRecentlyActiveProjectsOut)
{
    // The one Safe artefact here that is not recently active, so it stands for what Select Safe
    // does take.
    ArtefactItem idle = item(SafetyLevel::safe);
    idle.isSelectedByDefault = true;
    const ArtefactItem recent = item(SafetyLevel::safe, true);
    ArtefactItem recentReview = item(SafetyLevel::reviewFirst, true);
    // Safe and recent, but protected by a rule. It could not be selected in any case, so its
    // recent activity is not the reason it is left out and must not be reported as such.
    ArtefactItem recentButProtected = item(SafetyLevel::safe, true);
    recentButProtected.isProtectedByRule = true;
    // Only selectable Safe artefacts count. {idle, recent} leaves out one of two and gives
    // `someRecentlyActive`; {recent, recentReview} leaves out the only Safe one and gives
    // `everySafe`, as the review item does not weigh in.
    const struct {
        const char *name;
        QList<ArtefactItem> items;
        SelectSafeLeavesOut leftOut;
    } cases[] = {
        {"nothing recent", {idle}, SelectSafeLeavesOut::nothing},
        {"only review items are recent", {idle, recentReview}, SelectSafeLeavesOut::nothing},
        {"a recent item nobody may select", {recentButProtected}, SelectSafeLeavesOut::nothing},
        {"beside one it takes", {idle, recent}, SelectSafeLeavesOut::someRecentlyActive},
        {"every Safe one is recent", {recent, recentReview}, SelectSafeLeavesOut::everySafe},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(selectSafeLeavesOut(c.items), c.leftOut);
    }

    const QString plain = QStringLiteral("Toggle artefacts below, or select every Safe one at once.");
    const QString some = QStringLiteral("Select Safe leaves out projects that changed recently. Toggle their "
                                        "artefacts below.");
    const QString thisProject = QStringLiteral("This project changed recently, so Select Safe leaves it out. Toggle "
                                               "its artefacts below.");
    // Only a project group whose Safe artefacts are all left out may speak of "This project". An
    // ecosystem or artefact type spans several projects, so `everySafe` gets the plural wording
    // there.
    const struct {
        GroupingMode mode;
        SelectSafeLeavesOut leftOut;
        QString caption;
    } captions[] = {
        {GroupingMode::project, SelectSafeLeavesOut::nothing, plain},
        {GroupingMode::project, SelectSafeLeavesOut::someRecentlyActive, some},
        {GroupingMode::project, SelectSafeLeavesOut::everySafe, thisProject},
        {GroupingMode::ecosystem, SelectSafeLeavesOut::everySafe, some},
        {GroupingMode::artefactType, SelectSafeLeavesOut::someRecentlyActive, some},
    };
    for (const auto &c : captions) {
        SCOPED_TRACE(int(c.leftOut));
        // The first argument is the number of selectable artefacts and the second the number
        // selected. It has to be above zero here: with none the function returns an empty
        // optional, and the arrow would dereference nothing.
        EXPECT_EQ(selectionBarTexts(3, 0, c.mode, false, c.leftOut)->caption, c.caption);
        // With a selection the button is "Clear", and the caption says what the move does.
        EXPECT_EQ(selectionBarTexts(3, 1, c.mode, false, c.leftOut)->caption,
                  QStringLiteral("Moves to Trash \u2014 you can restore from Trash."));
    }
}

// After a clean left items in place for want of a Trash on their disk, the
// bar went on saying they would move to Trash.
TEST(GroupDetailTexts, TheBarSaysWhatStaysInPlaceForWantOfATrash)
{
    const QString moves = QStringLiteral("Moves to Trash \u2014 you can restore from Trash.");
    // `withoutTrash` counts those among the selected artefacts that cannot be moved, so it never
    // exceeds `selected`. With 3 and 2, one still moves and the extra sentence is added; with 2
    // and 2 nothing moves, so the promise of a move is dropped altogether. One and several have
    // their own wording.
    const struct {
        qsizetype selected;
        qsizetype withoutTrash;
        QString caption;
    } cases[] = {
        {2, 0, moves},
        {3, 1, moves + QStringLiteral(" 1 item on a disk without a Trash will stay where it is.")},
        {3, 2, moves + QStringLiteral(" 2 items on a disk without a Trash will stay where they are.")},
        {1, 1, QStringLiteral("This item is on a disk without a Trash: it will stay where it is.")},
        {2, 2, QStringLiteral("These items are on a disk without a Trash: they will stay where they are.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.selected << " selected, " << c.withoutTrash << " without");
        EXPECT_EQ(
            selectionBarTexts(3, c.selected, GroupingMode::project, false, SelectSafeLeavesOut::nothing, c.withoutTrash)
                ->caption,
            c.caption);
    }
    // Without a selection the bar speaks of Select Safe, whatever the last clean left.
    EXPECT_EQ(selectionBarTexts(3, 0, GroupingMode::project, false, SelectSafeLeavesOut::nothing, 0)->caption,
              QStringLiteral("Toggle artefacts below, or select every Safe one at once."));
}

TEST(GroupDetailTexts, ToolchainsInPlainCodeUnitOrder)
{
    EXPECT_EQ(toolchainList({EcosystemCategory::xcode, EcosystemCategory::node, EcosystemCategory::docker}),
              QStringLiteral("Docker, Node, Xcode"));
    // Upper-case titles sort before "Simulators" and "SwiftPM" by code unit.
    EXPECT_EQ(toolchainList({EcosystemCategory::swiftPM, EcosystemCategory::simulator, EcosystemCategory::go}),
              QStringLiteral("Go, Simulators, SwiftPM"));
    // No ecosystems give an empty string, without a stray separator.
    EXPECT_EQ(toolchainList({}), QString());
}

TEST(GroupDetailTexts, FilterOptionsAndWhatEachKeeps)
{
    // One option more than the five offered for the other two groupings.
    EXPECT_EQ(filterOptions(GroupingMode::project).size(), 6);
    EXPECT_EQ(filterOptions(GroupingMode::ecosystem),
              (QList<ProjectFilter>{ProjectFilter::all, ProjectFilter::safe, ProjectFilter::review,
                                    ProjectFilter::protectedItems, ProjectFilter::largestFirst}));
    EXPECT_EQ(filterOptions(GroupingMode::artefactType).size(), 5);
    EXPECT_EQ(title(ProjectFilter::recentlyActive), QStringLiteral("Recently Active"));
    EXPECT_EQ(title(ProjectFilter::protectedItems), QStringLiteral("Protected"));

    // The table below refers to these by position: 0 is Safe, 1 costly to rebuild, 2 review and
    // recently active, 3 protected. Changing the order here means changing `kept` there.
    const QList<ArtefactItem> items{item(SafetyLevel::safe), item(SafetyLevel::rebuildableButCostly),
                                    item(SafetyLevel::reviewFirst, true), item(SafetyLevel::protected_)};
    // Reduces a list to its ids in order, so that a comparison shows both which artefacts were
    // kept and that their sequence was not disturbed.
    const auto idsOf = [](const QList<ArtefactItem> &list) {
        QList<QUuid> ids;
        for (const ArtefactItem &artefact : list)
            ids.append(artefact.id);
        return ids;
    };
    // `review` keeps positions 1 and 2, so artefacts that are costly to rebuild count as ones to
    // review. `largestFirst` drops nothing; the artefacts have no sizes set, so the order expected
    // of it is simply the list's own.
    const struct {
        ProjectFilter filter;
        QList<int> kept;
    } cases[] = {
        {ProjectFilter::all, {0, 1, 2, 3}},   {ProjectFilter::largestFirst, {0, 1, 2, 3}},
        {ProjectFilter::safe, {0}},           {ProjectFilter::review, {1, 2}},
        {ProjectFilter::protectedItems, {3}}, {ProjectFilter::recentlyActive, {2}},
    };
    for (const auto &c : cases) {
        // Built from positions at run time because the ids are random and cannot be written into
        // the table.
        QList<QUuid> expected;
        for (int index : c.kept)
            expected.append(items[index].id);
        EXPECT_EQ(idsOf(filteredItems(items, c.filter)), expected) << rawValue(c.filter).toStdString();
    }
}

TEST(GroupDetailTexts, SelectionBarTextsForEachKindWord)
{
    // With nothing selectable in the group there is no bar at all, which the empty optional
    // expresses. The calls below pass 3 and may therefore dereference the result directly.
    EXPECT_FALSE(selectionBarTexts(0, 0, GroupingMode::project, false).has_value());

    const struct {
        GroupingMode mode;
        QString kind;
    } kinds[] = {
        {GroupingMode::project, QStringLiteral("project")},
        {GroupingMode::ecosystem, QStringLiteral("ecosystem")},
        {GroupingMode::artefactType, QStringLiteral("artefact type")},
    };
    for (const auto &k : kinds) {
        // Nothing selected: the left button offers to select, and the move button is disabled
        // under its short title, without naming the group's kind.
        const SelectionBarTexts none = *selectionBarTexts(3, 0, k.mode, false);
        EXPECT_EQ(none.headline, QStringLiteral("Nothing selected in this %1 yet").arg(k.kind));
        EXPECT_EQ(none.caption, QStringLiteral("Toggle artefacts below, or select every Safe one at once."));
        EXPECT_EQ(none.selectButtonTitle, QStringLiteral("Select Safe"));
        EXPECT_FALSE(none.offersClear);
        EXPECT_EQ(none.moveTitle, QStringLiteral("Move to Trash"));
        EXPECT_FALSE(none.moveEnabled);

        // From the first selected artefact on, the same left button clears instead. `offersClear`
        // has to change together with its title, or a click would do something other than what the
        // button says.
        const SelectionBarTexts one = *selectionBarTexts(3, 1, k.mode, false);
        EXPECT_EQ(one.headline, QStringLiteral("1 item selected in this %1").arg(k.kind));
        EXPECT_EQ(one.caption, QStringLiteral("Moves to Trash \u2014 you can restore from Trash."));
        EXPECT_EQ(one.selectButtonTitle, QStringLiteral("Clear"));
        EXPECT_TRUE(one.offersClear);
        EXPECT_EQ(one.moveTitle, QStringLiteral("Move selected in this %1 to Trash").arg(k.kind));
        EXPECT_TRUE(one.moveEnabled);

        EXPECT_EQ(selectionBarTexts(3, 2, k.mode, false)->headline,
                  QStringLiteral("2 items selected in this %1").arg(k.kind));
    }
    // While any clean runs the move button waits, selection or not.
    for (qsizetype selected : {0, 2}) {
        // A running clean takes precedence over the selection: with 2 selected the button would
        // otherwise be enabled and name the group's kind.
        const SelectionBarTexts cleaning = *selectionBarTexts(3, selected, GroupingMode::project, true);
        EXPECT_EQ(cleaning.moveTitle, QStringLiteral("Moving\u2026"));
        EXPECT_FALSE(cleaning.moveEnabled);
    }
}

TEST(GroupDetailTexts, TitlesEscapeAndTheArtefactTypeRule)
{
    EXPECT_EQ(backButtonTitle(GroupingMode::project), QStringLiteral("All Projects"));
    EXPECT_EQ(backButtonTitle(GroupingMode::ecosystem), QStringLiteral("All Ecosystems"));
    EXPECT_EQ(backButtonTitle(GroupingMode::artefactType), QStringLiteral("All Artefact Types"));
    EXPECT_EQ(groupTitle(OpenedGroup::ecosystem(QStringLiteral("Node"))), QStringLiteral("Node"));
    EXPECT_EQ(groupTitle(OpenedGroup::project(QStringLiteral("shop"), QStringLiteral("/w/shop"))),
              QStringLiteral("shop"));

    // The argument tells whether the detail panel is open. Escape closes one layer at a time, so
    // the group closes only once the panel is gone.
    EXPECT_EQ(escapeAction(true), EscapeAction::closePanel);
    EXPECT_EQ(escapeAction(false), EscapeAction::closeGroup);

    // The creation time is passed in rather than read from the clock, which is what allows it to
    // be compared exactly below.
    const IgnoreRule rule = artefactTypeIgnoreRule(ArtefactType::nodeModules, now);
    EXPECT_EQ(rule.kind(), IgnoreRule::Kind::artefactType);
    // The value is the type's raw name, by which the rule identifies it, while the label holds the
    // wording for the user. The two differ even for the same type.
    EXPECT_EQ(rule.value(), QStringLiteral("nodeModules"));
    EXPECT_EQ(rule.label(), QStringLiteral("All node_modules"));
    EXPECT_EQ(rule.createdAt(), now);
    EXPECT_TRUE(rule.enabled());
    // Each call makes a new id, so two rules for the same type and time still remain distinct.
    EXPECT_NE(artefactTypeIgnoreRule(ArtefactType::nodeModules, now).id(), rule.id());
}

// The selection bar keeps its texts beside the buttons while the headline
// keeps its line there, else stacks them; at every width from its minimum up
// its parts stay inside it and apart, and the buttons keep their order.
TEST(SelectionBarGeometry, BesideWhileTheHeadlineFitsElseStackedAndAlwaysInside)
{
    // Wrapped texts: 18 points a line of 200 points of text.
    const auto textsHeight = [](int width) { return 18 * std::max(1, (200 + width - 1) / std::max(width, 1)) + 20; };
    // Each button has its preferred size and the least width it may shrink to. Side by side the
    // two take 100 + 12 + 130 = 242 points.
    const QList<SelectionBarButton> buttons = {{QSize(100, 30), 100}, {QSize(130, 34), 40}};
    const int headline = 200;

    // Beside the buttons the texts get what is left after two margins of 16, the buttons' 242 and
    // a gap of 36: 490 of 800 points. That holds the 200 points of text on one line, so they are
    // 18 + 20 = 38 tall and the bar 70.
    const SelectionBarGeometry wide = layOutSelectionBar(800, headline, textsHeight, buttons);
    EXPECT_FALSE(wide.stacked);
    EXPECT_EQ(wide.texts.width(), 800 - 32 - 242 - 36);
    // QRect::right() is the last column inside the rectangle, left + width - 1, hence the extra 1.
    EXPECT_EQ(wide.buttons.at(1).right(), 800 - 16 - 1) << "the buttons at the trailing edge";
    EXPECT_EQ(wide.height, 32 + 38);

    // Standing beside the buttons with a whole headline needs 32 + 200 + 36 + 242 = 510 points, so
    // 300 stacks. The 268 points inside the margins still hold both buttons in one row.
    const SelectionBarGeometry oneLine = layOutSelectionBar(300, headline, textsHeight, buttons);
    EXPECT_TRUE(oneLine.stacked);
    EXPECT_EQ(oneLine.texts, QRect(16, 16, 268, textsHeight(268)));
    EXPECT_EQ(oneLine.buttons.at(0).left(), 16);
    EXPECT_EQ(oneLine.buttons.at(0).center().y(), oneLine.buttons.at(1).center().y()) << "side by side";

    // Inside the margins 218 points remain, fewer than the buttons' 242, so each button gets a row
    // of its own, 12 points apart.
    const SelectionBarGeometry twoLines = layOutSelectionBar(250, headline, textsHeight, buttons);
    EXPECT_TRUE(twoLines.stacked);
    EXPECT_EQ(twoLines.buttons.at(1).left(), 16);
    EXPECT_EQ(twoLines.buttons.at(1).top(), twoLines.buttons.at(0).bottom() + 1 + 12);

    // The two margins plus the larger of the buttons' least widths: 32 + 100. The second button
    // prefers 130 points and is narrowed to the 100 available.
    const int minimum = selectionBarMinimumWidth(buttons);
    EXPECT_EQ(minimum, 132);
    EXPECT_EQ(layOutSelectionBar(minimum, headline, textsHeight, buttons).buttons.at(1).width(), 100)
        << "a button wider than the bar gets its width, to shorten its title";
    // The ideal width keeps everything in one row at its preferred size, here for a headline of
    // 300 points: 610 in all.
    EXPECT_EQ(selectionBarIdealWidth(300, buttons), 32 + 300 + 36 + 242);

    // Steps of 7 from 132 upwards pass through all three arrangements, and 132 + 54 * 7 = 510
    // lands exactly on the width at which texts and buttons can first stand side by side.
    for (int width = minimum; width <= 1200; width += 7) {
        const SelectionBarGeometry bar = layOutSelectionBar(width, headline, textsHeight, buttons);
        const QRect inside(16, 16, width - 32, bar.height - 32);
        QList<QRect> parts = bar.buttons;
        // The texts go first, so part 0 in a failure message is the texts and parts 1 and 2 are
        // the buttons.
        parts.prepend(bar.texts);
        for (qsizetype i = 0; i < parts.size(); ++i) {
            EXPECT_TRUE(inside.contains(parts[i])) << width << " part " << i;
            // Starting at i + 1 compares each pair once and never a part with itself, which would
            // always intersect.
            for (qsizetype j = i + 1; j < parts.size(); ++j)
                EXPECT_FALSE(parts[i].intersects(parts[j])) << width << " parts " << i << " and " << j;
        }
        // Stacked texts must use the full width inside the margins; texts beside the buttons must
        // be at least as wide as the headline, or it would no longer fit on its line.
        EXPECT_GE(bar.texts.width(), bar.stacked ? width - 32 : headline) << width;
        // The first button comes above the second when they are stacked and to its left when they
        // share a row. Either one keeps the order, so the check needs no knowledge of the
        // arrangement.
        EXPECT_TRUE(bar.buttons.at(0).top() < bar.buttons.at(1).top()
                    || bar.buttons.at(0).left() < bar.buttons.at(1).left())
            << width;
    }
}
