/*
 * Checks the wording and layout decisions behind the overview screen by calling plain functions
 * with hand-made inputs and comparing the strings, enums and small structs they return. Raw bytes,
 * counts and flags go in, and the finished text or a choice of panel, chart or button comes out,
 * so no widget is created. Where many combinations matter, a test walks a local table and names
 * the current row with SCOPED_TRACE, so a failure points at its case. Cards come mostly from
 * projectCard, with single fields changed afterwards to reach the state under test. The tests
 * share no mutable state and may run in any order.
 */
#include "screens/overview/charttexts.h"
#include "screens/overview/overviewtexts.h"

#include "base/formatting.h"
#include "model/sampledata.h"
#include "overviewfixtures.h"
#include "screens/overview/treemaplayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

using namespace tarnel;
using namespace tarnel::testing;

// A stored value that is missing or not recognised falls back to the treemap, so an old or damaged
// setting still yields a usable view.
TEST(OverviewTexts, VisualizationModeReadsUnknownTextAsTreemap)
{
    EXPECT_EQ(visualizationModeFromStored(std::nullopt), OverviewVisualizationMode::treemap);
    EXPECT_EQ(visualizationModeFromStored(QStringLiteral("doughnut")), OverviewVisualizationMode::doughnut);
    EXPECT_EQ(visualizationModeFromStored(QStringLiteral("list")), OverviewVisualizationMode::list);
    // Matching is case-sensitive: "List" counts as unknown text although "list" is a valid value.
    EXPECT_EQ(visualizationModeFromStored(QStringLiteral("List")), OverviewVisualizationMode::treemap);
    EXPECT_EQ(visualizationModeFromStored(QStringLiteral("pie")), OverviewVisualizationMode::treemap);
}

// Demo mode or existing artefacts are each enough to show the overview, even during a scan. The
// scanning flag decides only when both are false: the scanning panel while a scan runs, otherwise
// the initial panel.
TEST(OverviewTexts, ContentChoice)
{
    const struct {
        bool scanning, demo, artefacts;
        OverviewContent content;
    } cases[] = {
        {true, false, false, OverviewContent::scanningPanel}, {true, false, true, OverviewContent::overview},
        {true, true, false, OverviewContent::overview},       {false, true, false, OverviewContent::overview},
        {false, false, true, OverviewContent::overview},      {false, false, false, OverviewContent::initialPanel},
    };
    for (const auto &c : cases) {
        // The three flags print as digits, so a failure in the first row is labelled 100.
        SCOPED_TRACE(::testing::Message() << c.scanning << c.demo << c.artefacts);
        EXPECT_EQ(overviewContent(c.scanning, c.demo, c.artefacts), c.content);
    }
}

// One lead element is chosen by priority: demo mode shows none, then a freshness message gives the
// banner, then a last-scan text gives the label. The banner wins even when a scan date is also
// present.
TEST(OverviewTexts, StatusAreaCombinations)
{
    using Lead = OverviewStatusArea::Lead;
    const std::optional<QString> fresh = QStringLiteral("This scan did not finish. Scan again before cleaning.");
    const std::optional<QString> last = QStringLiteral("Last scanned 2 minutes ago");
    const std::optional<QString> none;
    const struct {
        const char *name;
        bool demo;
        std::optional<QString> freshness, lastScan;
        Lead lead;
    } cases[] = {
        {"banner with date", false, fresh, last, Lead::scanNeededBanner},
        {"banner without date", false, fresh, none, Lead::scanNeededBanner},
        {"label", false, none, last, Lead::lastScanLabel},
        {"nothing", false, none, none, Lead::none},
        {"demo hides both", true, fresh, last, Lead::none},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The two error texts are the same in each row because they must pass through unchanged
        // whatever the lead is, demo mode included.
        const OverviewStatusArea area = overviewStatusArea(c.demo, c.freshness, c.lastScan, QStringLiteral("snap"),
                                                           QStringLiteral("growth"));
        EXPECT_EQ(area.lead, c.lead);
        EXPECT_EQ(area.snapshotError, QStringLiteral("snap"));
        EXPECT_EQ(area.growthHistoryError, QStringLiteral("growth"));
    }
    // With a banner but no scan date, the date text stays unset rather than becoming an empty
    // string.
    EXPECT_EQ(overviewStatusArea(false, fresh, none, none, none).lastScanText, none);
}

TEST(OverviewTexts, HeaderLinesAndDownloadsTitle)
{
    // Sizes use decimal units, so 1'200'000'000 bytes reads as 1.2 GB, and a project count of one
    // takes the singular.
    EXPECT_EQ(overviewHeadline(1'200'000'000, 1), QStringLiteral("1.2 GB reclaimable across 1 project"));
    EXPECT_EQ(overviewBreakdown(1000, 0), QStringLiteral("1 kB is rebuildable \u00B7 0 bytes needs review"));
    EXPECT_FALSE(overviewProgressLine(std::nullopt));
    // ScanProgress is filled by position: phase, path, artefact count, then bytes. Here 12 becomes
    // "12 artefacts" and 3000 becomes "3 kB".
    EXPECT_EQ(overviewProgressLine(ScanProgress{QStringLiteral("Measuring artefacts\u2026"), {}, 12, 3000}),
              QStringLiteral("Measuring artefacts\u2026 \u00B7 12 artefacts \u00B7 3 kB measured"));
    // A phase holding a placeholder is not substituted again.
    EXPECT_EQ(overviewProgressLine(ScanProgress{QStringLiteral("%2"), {}, 1, 0}),
              QStringLiteral("%2 \u00B7 1 artefacts \u00B7 0 bytes measured"));
    // An absent count and a count of zero differ. Without a count the title drops both figures,
    // while a known zero is still shown with its size.
    EXPECT_EQ(downloadsButtonTitle(std::nullopt, 0), QStringLiteral("Downloads"));
    EXPECT_EQ(downloadsButtonTitle(0, 0), QStringLiteral("Downloads \u00B7 0 \u00B7 0 bytes"));
    EXPECT_EQ(downloadsButtonTitle(3, 1500), QStringLiteral("Downloads \u00B7 3 \u00B7 1.5 kB"));

    // Clearing the root path is what turns this into a system card; the title "System" alone does
    // not decide it.
    GroupCard system = projectCard(QStringLiteral("System"), 5);
    system.projectRootPath.reset();
    // The headline counts the project cards with a root.
    EXPECT_EQ(storageCards({system}, GroupingMode::project).groupCards.size(), 0);
    EXPECT_EQ(storageCards({system, projectCard(QStringLiteral("a")), projectCard(QStringLiteral("b"))},
                           GroupingMode::project)
                  .groupCards.size(),
              2);
}

// The row number records which state was picked. A finished scan gives 1 with issues and 2
// without; before any finished scan, usable roots give 3 and no roots give 4.
TEST(OverviewTexts, InitialStateTable)
{
    // Two issues with different messages are needed: a single issue shows its own message, while
    // two are replaced by a summary with their count.
    const ScanIssue one{{},
                        QStringLiteral("/work/a"),
                        ScanIssue::Kind::unreadableRoot,
                        QStringLiteral("This folder is not currently readable.")};
    const ScanIssue two{{}, QStringLiteral("/work/b"), ScanIssue::Kind::unreadableRoot, QStringLiteral("Other.")};
    using Action = InitialStateButton::Action;
    const struct {
        const char *name;
        // These inputs are filled by position. The first flag says whether a scan has completed,
        // the second entry holds the issues, the fourth says whether there is a usable root, and
        // the last two are the last-scan text and the freshness message. Several neighbours share
        // a type, so swapping them would still compile.
        InitialStateInputs inputs;
        int row;
        QString message;
        // The buttons follow the usable root, not the row: with one, Scan comes first and then Add
        // Folders; without one, Add Folders leads and Settings follows. Order matters in the
        // comparison.
        QList<Action> actions;
        QString scanTitle;
    } cases[] = {
        {"one issue, usable root",
         {true, {one}, false, true, {}, {}},
         1,
         one.message,
         {Action::scan, Action::addFolders},
         QStringLiteral("Scan")},
        {"two issues",
         {true, {one, two}, false, false, {}, {}},
         1,
         QStringLiteral("Tarnel could not read 2 locations. Review the folders in Settings and scan again."),
         {Action::addFolders, Action::openSettings},
         {}},
        {"issues but not scanned",
         {false, {one}, false, true, {}, {}},
         3,
         {},
         {Action::scan, Action::addFolders},
         QStringLiteral("Scan")},
        {"clean workspace",
         {true, {}, false, true, {}, {}},
         2,
         {},
         {Action::scan, Action::addFolders},
         QStringLiteral("Scan Again")},
        {"clean workspace without roots",
         {true, {}, false, false, {}, {}},
         2,
         {},
         {Action::addFolders, Action::openSettings},
         {}},
        {"ready", {false, {}, false, true, {}, {}}, 3, {}, {Action::scan, Action::addFolders}, QStringLiteral("Scan")},
        // Cancelling the first scan once came back to the unchanged panel.
        {"first scan cancelled",
         {false, {}, false, true, {}, QStringLiteral("This scan did not finish. Scan again before cleaning.")},
         3,
         QStringLiteral("This scan did not finish. Scan again before cleaning."),
         {Action::scan, Action::addFolders},
         QStringLiteral("Scan")},
        {"nothing configured", {false, {}, false, false, {}, {}}, 4, {}, {Action::addFolders, Action::openSettings}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const InitialStateContent content = initialStateContent(c.inputs);
        EXPECT_EQ(content.row, c.row);
        // An empty expected message means the row does not check the message, not that the message
        // must be empty. The scan title below works the same way.
        if (!c.message.isEmpty()) {
            EXPECT_EQ(content.message, c.message);
        }
        QList<Action> actions;
        for (const InitialStateButton &button : content.buttons)
            actions.append(button.action);
        EXPECT_EQ(actions, c.actions);
        // Emphasis goes by position: the first button is prominent with the wider padding of 16,
        // and the last has 12, whichever actions they carry.
        EXPECT_TRUE(content.buttons.first().prominent);
        EXPECT_EQ(content.buttons.first().horizontalPadding, 16);
        EXPECT_EQ(content.buttons.last().horizontalPadding, 12);
        if (!c.scanTitle.isEmpty()) {
            EXPECT_EQ(content.buttons.first().title, c.scanTitle);
        }
    }
    // The last-scan line needs a scan of this session.
    EXPECT_FALSE(initialStateContent({false, {}, false, true, QStringLiteral("Last scanned now"), {}}).lastScanLine);
    EXPECT_EQ(initialStateContent({true, {}, false, true, QStringLiteral("Last scanned now"), {}}).lastScanLine,
              QStringLiteral("Last scanned now"));
}

TEST(OverviewTexts, ScanningStateAndIssueLines)
{
    // Before any progress arrives the panel still needs complete text, so the phase gets a general
    // wording and the counts read as zero.
    const ScanningStateTexts idle = scanningStateTexts(std::nullopt);
    EXPECT_EQ(idle.phase, QStringLiteral("Scanning\u2026"));
    EXPECT_FALSE(idle.path);
    EXPECT_EQ(idle.counts, QStringLiteral("0 artefacts found \u00B7 0 bytes measured so far."));
    // A null path string is treated as no path, so the panel has no blank line to lay out.
    EXPECT_FALSE(scanningStateTexts(ScanProgress{QStringLiteral("p"), QString(), 0, 0}).path);
    EXPECT_EQ(scanningStateTexts(ScanProgress{QStringLiteral("p"), QStringLiteral("/w"), 0, 0}).path,
              QStringLiteral("/w"));

    QList<ScanIssue> issues;
    // Three issues sit exactly at the limit: all are listed and there is no "more" text.
    for (int i = 0; i < 3; ++i)
        issues.append({{},
                       QStringLiteral("/work/%1").arg(i),
                       ScanIssue::Kind::unreadableDirectory,
                       QStringLiteral("Denied %1").arg(i)});
    EXPECT_EQ(scanIssueLines(issues).size(), 3);
    EXPECT_EQ(scanIssueLines(issues).first(), QStringLiteral("/work/0: Denied 0"));
    EXPECT_FALSE(scanIssuesMoreText(issues));
    // The fourth entry repeats the first and still counts, so duplicates are not merged. Three
    // lines are shown and 4 - 3 = 1 is left for "And 1 more."
    issues.append(issues.first());
    EXPECT_EQ(scanIssueLines(issues).size(), 3);
    EXPECT_EQ(scanIssuesMoreText(issues), QStringLiteral("And 1 more."));
}

// Protected space is never offered, so its legend entry says so; a row read
// aloud names what it shows and its amount.
TEST(OverviewTexts, ChartLegendAndRowsReadAloud)
{
    EXPECT_EQ(scanButtonTitle(true), QStringLiteral("Cancel Scan"));
    EXPECT_EQ(scanButtonTitle(false), QStringLiteral("Scan Again"));
    EXPECT_EQ(treemapLegendText(SafetyLevel::protected_), QStringLiteral("Protected \u00B7 unavailable"));
    // The expected text comes from chartLabel, so this checks that the legend adds nothing for
    // safe space and does not pin the label's own wording.
    EXPECT_EQ(treemapLegendText(SafetyLevel::safe), chartLabel(SafetyLevel::safe));
    EXPECT_EQ(doughnutLegendAccessibleName(SafetyLevel::safe, 1500, QStringLiteral("40%")),
              chartLabel(SafetyLevel::safe) + QStringLiteral(", 1.5 kB, 40%"));
    GroupCard card;
    card.title = QStringLiteral("web");
    card.safeBytes = 300;
    card.reviewBytes = 200;
    // The amount is computed with the same helpers the screen uses, so what is checked is the
    // title, the separator and the choice of detected bytes as the figure.
    EXPECT_EQ(doughnutRepositoryAccessibleName(card), QStringLiteral("web, ") + formatBytes(detectedBytes(card)));
}

TEST(OverviewTexts, StoragePartsByGroupingAndVisualization)
{
    using PS = StorageSectionParts::ProjectStorage;
    GroupCard system = projectCard(QStringLiteral("System"), 5);
    system.projectRootPath.reset();
    // Project grouping splits the cards by root path: "a" goes to the group cards and the rootless
    // card to the system cards.
    const StorageCards mixed = storageCards({projectCard(QStringLiteral("a")), system}, GroupingMode::project);
    EXPECT_EQ(mixed.groupCards.size(), 1);
    EXPECT_EQ(mixed.systemCards.size(), 1);
    const StorageCards onlySystem = storageCards({system}, GroupingMode::project);
    // Ecosystem grouping does not split, so the rootless card stays among the groups and the
    // system list is empty.
    const StorageCards ecosystem = storageCards({system, projectCard(QStringLiteral("a"))}, GroupingMode::ecosystem);
    EXPECT_EQ(ecosystem.groupCards.size(), 2);
    EXPECT_TRUE(ecosystem.systemCards.isEmpty());

    const struct {
        const char *name;
        GroupingMode mode;
        OverviewVisualizationMode visualization;
        StorageCards cards;
        // The second field is the project storage view. The third is true in the rows that have
        // system cards, and the fourth only for ecosystem grouping. With no project cards the
        // treemap gives way to none, yet the list is kept.
        StorageSectionParts parts;
    } cases[] = {
        {"treemap", GroupingMode::project, OverviewVisualizationMode::treemap, mixed, {true, PS::treemap, true, false}},
        {"doughnut",
         GroupingMode::project,
         OverviewVisualizationMode::doughnut,
         mixed,
         {true, PS::doughnut, true, false}},
        {"list", GroupingMode::project, OverviewVisualizationMode::list, mixed, {true, PS::list, true, false}},
        {"treemap without projects",
         GroupingMode::project,
         OverviewVisualizationMode::treemap,
         onlySystem,
         {true, PS::none, true, false}},
        {"list without projects",
         GroupingMode::project,
         OverviewVisualizationMode::list,
         StorageCards{},
         {true, PS::list, false, false}},
        {"ecosystem",
         GroupingMode::ecosystem,
         OverviewVisualizationMode::treemap,
         ecosystem,
         {true, PS::none, false, true}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(storageSectionParts(c.mode, c.visualization, true, c.cards), c.parts);
    }
    // The growth summary depends on the third argument, which the table above always passes as
    // true.
    EXPECT_FALSE(
        storageSectionParts(GroupingMode::project, OverviewVisualizationMode::list, false, mixed).growthSummary);
    // A count of one reads in the singular.
    EXPECT_EQ(projectsListSubtitle(0), QStringLiteral("0 repositories"));
    EXPECT_EQ(projectsListSubtitle(1), QStringLiteral("1 repository"));
    EXPECT_EQ(groupListSubtitle(4), QStringLiteral("4 groups"));
    EXPECT_EQ(groupListSubtitle(1), QStringLiteral("1 group"));
}

TEST(GroupCardViewTexts, TitlesSubtitlesSizesAndChips)
{
    // The displayed title of a system card depends on the platform's words, so these are passed in
    // and both variants can be checked on one machine. The accessible name keeps the card's raw
    // title "System".
    GroupCard system = projectCard(QStringLiteral("System"), 1000);
    system.projectRootPath.reset();
    system.itemIDs = {QUuid::createUuid()};
    const GroupCardTexts systemTexts = groupCardTexts(system, false, platform::macWords());
    EXPECT_EQ(systemTexts.displayTitle, QStringLiteral("Developer caches & simulators"));
    EXPECT_EQ(groupCardTexts(system, false, platform::linuxWords()).displayTitle, QStringLiteral("Developer caches"))
        << "no simulators off a Mac";
    EXPECT_EQ(systemTexts.symbol, QStringLiteral("externaldrive"));
    EXPECT_EQ(systemTexts.subtitle, QStringLiteral("1 artefact"));
    EXPECT_TRUE(systemTexts.accessibleName.startsWith(QStringLiteral("System, ")));

    // The four amounts are safe, costly, review-first and protected bytes, in that order.
    GroupCard project = projectCard(QStringLiteral("shop"), 3'400'000'000, 100, 200, 0);
    // Xcode is given first but the subtitle starts with Node, so the shown order does not come
    // from the order written here.
    project.ecosystemMix = {EcosystemCategory::xcode, EcosystemCategory::node};
    project.subprojectCount = 3;
    project.containsRecentlyActive = true;
    project.itemIDs = {QUuid::createUuid(), QUuid::createUuid()};
    const GroupCardTexts projectTexts = groupCardTexts(project, true);
    EXPECT_EQ(projectTexts.subtitle, QStringLiteral("Node \u00B7 Xcode \u00B7 3 packages"));
    EXPECT_TRUE(projectTexts.showsRecentlyActive);
    EXPECT_EQ(projectTexts.symbol, QStringLiteral("shippingbox"));
    // This must stop the test on failure, since the lines below index both chips. The zero
    // protected amount produces no chip, which leaves two.
    ASSERT_EQ(projectTexts.chips.size(), 2);
    EXPECT_EQ(projectTexts.chips.at(0).toolTip, QStringLiteral("Safe 3.4 GB"));
    // Costly and review-first bytes share the "Review" chip in the review colour.
    EXPECT_EQ(projectTexts.chips.at(1).bytes, 300);
    EXPECT_EQ(projectTexts.chips.at(1).colourLevel, SafetyLevel::reviewFirst);
    EXPECT_EQ(projectTexts.accessibleName, QStringLiteral("shop, 3.4 GB reclaimable, 2 artefacts, Mostly rebuildable"));

    // A single package is not worth mentioning, so the package part disappears and only the
    // ecosystems remain.
    project.subprojectCount = 1;
    EXPECT_EQ(groupCardTexts(project, true).subtitle, QStringLiteral("Node \u00B7 Xcode"));
    // Not a project row: no ecosystems, no pill.
    EXPECT_EQ(groupCardTexts(project, false).subtitle, QStringLiteral("2 artefacts"));
    EXPECT_FALSE(groupCardTexts(project, false).showsRecentlyActive);
    // A project row without ecosystems falls back to the artefact count, the same subtitle other
    // rows use.
    project.ecosystemMix.clear();
    EXPECT_EQ(groupCardTexts(project, true).subtitle, QStringLiteral("2 artefacts"));

    GroupCard empty = projectCard(QStringLiteral("empty"));
    EXPECT_TRUE(groupCardTexts(empty, true).chips.isEmpty());

    // The phrase follows dominantSafety, which is set by hand here to reach the costly wording.
    GroupCard costly = projectCard(QStringLiteral("c"), 0, 10);
    costly.dominantSafety = SafetyLevel::rebuildableButCostly;
    EXPECT_EQ(groupCardTexts(costly, true).safetyPhrase, QStringLiteral("Rebuildable but costly"));
}

// An unknown size reads "Measuring…" only while some member's size is still
// to come; once every missing size is missing for good the card says it has
// no total ("—") instead of claiming a measurement that never ends.
TEST(GroupCardViewTexts, UnknownSizeReadsMeasuringOnlyWhileASizeIsStillToCome)
{
    // The card holds 10 safe and 5 protected bytes. Clearing reclaimableBytes makes only the total
    // unknown, so both amounts still have their chips.
    GroupCard card = projectCard(QStringLiteral("shop"), 10, 0, 0, 5);
    card.reclaimableBytes.reset();
    for (const bool stillToCome : {true, false}) {
        card.awaitsMeasurement = stillToCome;
        const GroupCardTexts texts = groupCardTexts(card, true);
        EXPECT_EQ(texts.sizeText, stillToCome ? QStringLiteral("Measuring\u2026") : QStringLiteral("\u2014"));
        EXPECT_FALSE(texts.sizeIsMeasured);
        // The accessible name uses the dash in both passes, even while the visible size reads
        // "Measuring…".
        EXPECT_TRUE(texts.accessibleName.contains(QStringLiteral("\u2014 reclaimable")));
        // The breakdown still shows the known totals.
        EXPECT_EQ(texts.chips.size(), 2);
    }
}

// The sample workspace's archive project: two protected members measured
// (8.3 GB), two safe ones skipped or unreadable. Its card has no total, says
// so without claiming to measure, and reads as holding protected items, not
// as mostly rebuildable.
TEST(GroupCardViewTexts, AProjectWhoseOnlyKnownBytesAreProtectedReadsAsProtected)
{
    // The cards are built from the sample artefacts instead of by projectCard, so the missing
    // total and the safety phrase come out of the real grouping code.
    const QList<GroupCard> cards = GroupCard::build(demoScanResult().artefacts, GroupingMode::project);
    const auto archive = std::find_if(cards.cbegin(), cards.cend(), [](const GroupCard &card) {
        return card.title == QStringLiteral("ArchiveProject");
    });
    // The iterator is dereferenced next, so a missing project has to end the test here.
    ASSERT_NE(archive, cards.cend());
    const GroupCardTexts texts = groupCardTexts(*archive, true);
    EXPECT_EQ(texts.sizeText, QStringLiteral("\u2014"));
    EXPECT_FALSE(texts.sizeIsMeasured);
    EXPECT_EQ(texts.safetyPhrase, QStringLiteral("Contains protected items"));
    EXPECT_TRUE(texts.accessibleName.endsWith(QStringLiteral("Contains protected items")))
        << qPrintable(texts.accessibleName);
}

// Costly and review-first bytes are added for one chip. With both at the largest qint64 a plain
// sum would overflow, which is undefined for signed integers, so the result has to stay at the
// maximum.
TEST(GroupCardViewTexts, SumsOfExtremeTotalsSaturate)
{
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    const GroupCardTexts texts = groupCardTexts(projectCard(QStringLiteral("x"), 0, max, max), true);
    ASSERT_EQ(texts.chips.size(), 1);
    EXPECT_EQ(texts.chips.first().bytes, max);
}

// Pins the fixed titles word for word, so a changed label shows up here. The expected text doubles
// as the failure message, which tells the rows apart.
TEST(OverviewTexts, everyTitleAsShown)
{
    const struct {
        QString actual;
        const char *expected;
    } cases[] = {
        {overviewTitle(), "Overview"},     {visualizationPickerTitle(), "View"},
        {projectsListTitle(), "Projects"}, {noBreakdownText(), "None"},
        {recentTileLabel(), "Recent"},     {downloadsButtonTitle(std::nullopt, 0), "Downloads"},
    };
    for (const auto &row : cases)
        EXPECT_EQ(row.actual, QString::fromUtf8(row.expected)) << row.expected;
}
