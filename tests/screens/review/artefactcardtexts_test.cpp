/*
 * Checks the wording, symbols, tones and positions that a review card and its detail panel show
 * for an artefact. The tests call free functions that take an item or plain flags and return
 * values, so no widget or store is built. Items come from two small factories, and the tests then
 * change the fields their case depends on. Where inputs compete, such as a lock and a selection, a
 * row or step fixes which one wins. The geometry test feeds part sizes and a width to the layout
 * and checks the rectangles that come back.
 */
#include "screens/review/artefactcardgeometry.h"
#include "screens/review/artefactcardtexts.h"

#include "base/formatting.h"

#include <gtest/gtest.h>

using namespace tarnel;

namespace {

// Size and status belong together: with the calculated status the 2'000'000 bytes appear as a
// size, which the summary test relies on for its Size row. No project, note, hint or recent
// activity is set here, so tests that need one add it.
ArtefactItem artefact(SafetyLevel level = SafetyLevel::safe)
{
    ArtefactItem item;
    item.id = QUuid::createUuid();
    item.path = QStringLiteral("/work/shop/node_modules");
    item.displayName = QStringLiteral("node_modules");
    item.ecosystem = EcosystemCategory::node;
    item.artefactType = ArtefactType::nodeModules;
    item.safetyLevel = level;
    item.sizeBytes = 2'000'000;
    item.measurementStatus = MeasurementStatus::calculated;
    return item;
}

ArtefactItem dockerArtefact(SafetyLevel level)
{
    ArtefactItem item = artefact(level);
    item.ecosystem = EcosystemCategory::docker;
    item.artefactType = ArtefactType::dockerImage;
    item.path = QStringLiteral("docker://local/images");
    return item;
}

QStringList titles(const QList<IgnoreMenuItem> &items)
{
    QStringList result;
    for (const IgnoreMenuItem &item : items)
        result.append(item.title);
    return result;
}

} // namespace

// The first argument of cardLock outranks the second: false there gives the protected lock
// whatever the second says. The second only decides between no lock and the fresh scan lock.
TEST(ArtefactCardTexts, CheckboxByLockAndSelection)
{
    EXPECT_EQ(cardLock(true, true), CardLock::none);
    EXPECT_EQ(cardLock(true, false), CardLock::needsFreshScan);
    EXPECT_EQ(cardLock(false, true), CardLock::protectedItem);
    EXPECT_EQ(cardLock(false, false), CardLock::protectedItem);

    // The last value of each expected checkbox is true just for the unlocked rows, selected or
    // not. Both locks share one symbol and differ in tone and tool tip, so checking the symbol
    // alone would not tell them apart.
    const struct {
        CardLock lock;
        bool selected;
        CardCheckbox expected;
    } cases[] = {
        {CardLock::none,
         false,
         {QStringLiteral("square"), CardTone::textTertiary, QStringLiteral("Add to clean plan"), true}},
        {CardLock::none,
         true,
         {QStringLiteral("checkmark.square.fill"), CardTone::accent, QStringLiteral("Add to clean plan"), true}},
        // A protected lock wins over a selection the store still holds.
        {CardLock::protectedItem,
         true,
         {QStringLiteral("lock.fill"), CardTone::protectedTone,
          QStringLiteral("Protected \u2014 can never be selected"), false}},
        // Locked for want of an authorisation: not "protected", which would be false.
        {CardLock::needsFreshScan,
         false,
         {QStringLiteral("lock.fill"), CardTone::textTertiary,
          QStringLiteral("Run a fresh scan before moving anything to Trash."), false}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(cardCheckbox(c.lock, c.selected), c.expected) << c.expected.toolTip.toStdString();
}

// The flag puts the project entry between the folder and the type entry, so the type entry sits at
// index 1 without it and at index 2 with it.
TEST(ArtefactCardTexts, IgnoreMenuHoldsTwoOrThreeItemsInOrder)
{
    EXPECT_EQ(titles(ignoreMenuItems(ArtefactType::nodeModules, false)),
              (QStringList{QStringLiteral("Ignore this folder"), QStringLiteral("Ignore all node_modules")}));
    const QList<IgnoreMenuItem> three = ignoreMenuItems(ArtefactType::derivedData, true);
    EXPECT_EQ(titles(three), (QStringList{QStringLiteral("Ignore this folder"), QStringLiteral("Ignore this project"),
                                          QStringLiteral("Ignore all DerivedData")}));
    EXPECT_EQ(three[1].action, IgnoreAction::project);
    EXPECT_EQ(three[2].action, IgnoreAction::artefactType);
    // The type's title, never its raw value.
    EXPECT_EQ(ignoreMenuItems(ArtefactType::xcodeArchive, false)[1].title, QStringLiteral("Ignore all Xcode Archives"));
}

// The status is looked at before the byte count. The measuring row carries 5 bytes to prove it: a
// partial count must not appear as a result. A calculated item without a count shows a dash and
// still gets true as its second value, as a real size does, unlike the rows that show a status
// word.
TEST(ArtefactCardTexts, SizeTextPerStatus)
{
    const struct {
        MeasurementStatus status;
        std::optional<qint64> bytes;
        SizeText expected;
    } cases[] = {
        {MeasurementStatus::calculated, 2'000'000, {formatBytes(2'000'000), true}},
        {MeasurementStatus::estimated, 2'000'000, {formatBytes(2'000'000), true}},
        {MeasurementStatus::calculated, std::nullopt, {QStringLiteral("\u2014"), true}},
        {MeasurementStatus::pending, std::nullopt, {QStringLiteral("Pending"), false}},
        {MeasurementStatus::measuring, 5, {QStringLiteral("Measuring\u2026"), false}},
        {MeasurementStatus::permissionDenied, std::nullopt, {QStringLiteral("Permission needed"), false}},
        {MeasurementStatus::skipped, std::nullopt, {QStringLiteral("Skipped"), false}},
        {MeasurementStatus::cancelled, std::nullopt, {QStringLiteral("Cancelled"), false}},
        {MeasurementStatus::failed, std::nullopt, {QStringLiteral("Failed"), false}},
    };
    for (const auto &c : cases) {
        ArtefactItem item = artefact();
        item.measurementStatus = c.status;
        item.sizeBytes = c.bytes;
        EXPECT_EQ(artefactSizeText(item), c.expected) << c.expected.text.toStdString();
    }
}

// A Docker item gets its own text even at the safe level, where the plain text would promise a
// move to Trash. For other items the level decides, and at the safe level a rebuild hint is quoted
// in place of the general words about the next build.
TEST(ItemDetailPanelTexts, CleaningSentenceDockerFirstThenByLevel)
{
    ArtefactItem hinted = artefact(SafetyLevel::safe);
    hinted.rebuildHint = QStringLiteral("npm install");
    const struct {
        ArtefactItem item;
        QString expected;
    } cases[] = {
        {dockerArtefact(SafetyLevel::safe),
         QStringLiteral(
             "Nothing changes here. Docker objects aren\u2019t files, so Tarnel can\u2019t move them to Trash "
             "\u2014 this is inspection only. To reclaim the space, use Docker\u2019s own cleanup (for "
             "example \u201Cdocker system prune\u201D). Tarnel won\u2019t run that for you.")},
        {hinted, QStringLiteral("Tarnel moves this to Trash. It is regenerated the next time you run \u201Cnpm "
                                "install\u201D, so no source is lost.")},
        {artefact(SafetyLevel::safe),
         QStringLiteral("Tarnel moves this to Trash. It is regenerated on the next build, so no source is lost.")},
        {artefact(SafetyLevel::rebuildableButCostly),
         QStringLiteral("Tarnel moves this to Trash. It rebuilds cleanly, but the next build will be slower while it "
                        "is recreated.")},
        {artefact(SafetyLevel::reviewFirst),
         QStringLiteral("Tarnel can move this to Trash, but it is worth a look first \u2014 it may hold output you "
                        "still want.")},
        {artefact(SafetyLevel::protected_),
         QStringLiteral("Nothing happens. Protected items are never moved automatically and require an explicit "
                        "unlock to touch.")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(cleaningEffectText(c.item), c.expected);
    // A hint holding "%1" stays as written.
    hinted.rebuildHint = QStringLiteral("make %1 %2");
    // Chained QString::arg calls would take a %1 inside inserted text for a placeholder still to
    // be filled. The hint therefore holds two such markers, and both have to come out unchanged
    // between the curly quotes.
    EXPECT_TRUE(cleaningEffectText(hinted).contains(QStringLiteral("\u201Cmake %1 %2\u201D")));
}

// One item is carried through all steps, so each call also sees the fields left by the step
// before. With nothing to report the list is not empty but holds a single line with the shield.
TEST(ItemDetailPanelTexts, RiskLinesForNoneOneAndTwoConditions)
{
    ArtefactItem item = artefact();
    QList<RiskLine> lines = riskLines(item);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].symbol, QStringLiteral("checkmark.shield"));
    EXPECT_EQ(lines[0].tone, CardTone::safe);

    item.riskNote = QStringLiteral("<b>Holds signing keys</b>");
    lines = riskLines(item);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].text, QStringLiteral("<b>Holds signing keys</b>"));
    EXPECT_EQ(lines[0].tone, CardTone::costly);

    item.isRecentlyActive = true;
    lines = riskLines(item);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].symbol, QStringLiteral("clock.badge.exclamationmark"));
    EXPECT_EQ(lines[1].symbol, QStringLiteral("exclamationmark.triangle"));

    item.riskNote.reset();
    lines = riskLines(item);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].tone, CardTone::review);

    // The scan gives a recently active item the same sentence as its note:
    // it is shown once.
    item.riskNote = lines[0].text;
    // The note was copied from the line just produced, so this step keeps comparing equal texts
    // when the sentence is reworded. Without the comparison the same words would appear twice,
    // once under each symbol.
    lines = riskLines(item);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].symbol, QStringLiteral("clock.badge.exclamationmark"));
}

TEST(ItemDetailPanelTexts, SummaryRowsWithAndWithoutRepositoryAndSubproject)
{
    ArtefactItem item = artefact(SafetyLevel::rebuildableButCostly);
    const QList<DetailRow> base{{QStringLiteral("Type"), QStringLiteral("node_modules")},
                                {QStringLiteral("Size"), formatBytes(2'000'000)},
                                {QStringLiteral("Safety"), QStringLiteral("Rebuildable but Costly")}};
    EXPECT_EQ(detailSummaryRows(item), base);

    ProjectContext project;
    project.projectPath = QStringLiteral("/work/shop");
    item.project = project;
    EXPECT_EQ(detailSummaryRows(item),
              base + QList<DetailRow>({{QStringLiteral("Repository"), QStringLiteral("shop")}}));

    // The trailing slash is the point of this step. Taking the text after the last slash would
    // give an empty name, and comparing the raw strings would make two places of one folder and
    // add a Subproject row.
    project.repositoryPath = QStringLiteral("/work/shop/");
    item.project = project;
    EXPECT_EQ(detailSummaryRows(item),
              base + QList<DetailRow>({{QStringLiteral("Repository"), QStringLiteral("shop")}}));

    // The project now lies inside the repository. The name comes from the repository path, and
    // /work/mono/apps/web taken relative to /work/mono leaves apps/web as the subproject.
    project.repositoryPath = QStringLiteral("/work/mono");
    project.projectPath = QStringLiteral("/work/mono/apps/web");
    item.project = project;
    EXPECT_EQ(detailSummaryRows(item),
              base
                  + QList<DetailRow>({{QStringLiteral("Repository"), QStringLiteral("mono")},
                                      {QStringLiteral("Subproject"), QStringLiteral("apps/web")}}));

    item.measurementStatus = MeasurementStatus::measuring;
    EXPECT_EQ(detailSummaryRows(item)[1].value, QStringLiteral("Measuring\u2026"));
}

TEST(ItemDetailPanelTexts, PathBlockAndMoveSection)
{
    EXPECT_EQ(detailPathBlock(artefact()),
              (DetailRow{QStringLiteral("Full path"), QStringLiteral("/work/shop/node_modules")}));
    EXPECT_EQ(detailPathBlock(dockerArtefact(SafetyLevel::reviewFirst)),
              (DetailRow{QStringLiteral("Source"), QStringLiteral("Docker (not a filesystem path)")}));

    // Either of the first two flags being false removes the section altogether. The third keeps it
    // in place and only changes its label and turns its second value false.
    EXPECT_FALSE(detailMoveSection(false, true, false).has_value());
    EXPECT_FALSE(detailMoveSection(true, false, false).has_value());
    EXPECT_EQ(detailMoveSection(true, true, false), (MoveSection{QStringLiteral("Move this artefact to Trash"), true}));
    EXPECT_EQ(detailMoveSection(true, true, true), (MoveSection{QStringLiteral("Moving\u2026"), false}));
    EXPECT_EQ(sectionTitleText(QStringLiteral("Why detected")), QStringLiteral("WHY DETECTED"));
}

// In the sums below, 16 is the outer padding, 12 the gap between blocks and columns, 8 the gap
// beside the pill and above the badge, and 4 the gap between name and reason.
TEST(ArtefactCardGeometry, PartsStayInTheirColumnsAndTheReasonSetsTheHeight)
{
    CardPartSizes sizes;
    sizes.checkbox = QSizeF(18, 18);
    sizes.name = QSizeF(120, 20);
    sizes.pill = QSizeF(100, 18);
    // The reason is the one part whose height depends on the width it gets, so it is passed as a
    // function. This one has a single step: 64 below a width of 200, 16 from there on.
    sizes.reasonHeight = [](qreal width) { return width < 200 ? 64.0 : 16.0; };
    sizes.sizeText = QSizeF(80, 28);
    sizes.badge = QSizeF(60, 18);
    sizes.pathHeight = 16;
    sizes.reveal = QSizeF(110, 16);
    sizes.ignore = QSizeF(60, 16);
    sizes.details = QSizeF(60, 16);

    const CardGeometry wide = layOutCard(600, sizes);
    // The size column hugs the trailing padding and the top.
    EXPECT_EQ(wide.sizeText.right(), 584);
    EXPECT_EQ(wide.sizeText.top(), 16);
    EXPECT_EQ(wide.badge.right(), 584);
    EXPECT_EQ(wide.badge.top(), 16 + 28 + 8);
    // Title column: after the checkbox, before the spacer and size column.
    EXPECT_EQ(wide.name.left(), 16 + 18 + 12);
    EXPECT_EQ(wide.reason.width(), 568 - 18 - 36 - 12 - 80);
    EXPECT_EQ(wide.pill.left(), wide.name.right() + 8);
    // Header (the size column, 54) then path, divider and bar.
    EXPECT_EQ(wide.path.top(), 16 + 54 + 12);
    EXPECT_FALSE(wide.hint.isValid());
    EXPECT_EQ(wide.divider.top(), wide.path.bottom() + 12);
    EXPECT_EQ(wide.reveal.top(), wide.divider.bottom() + 12);
    EXPECT_EQ(wide.details.right(), 584);
    EXPECT_EQ(wide.ignore.left(), wide.reveal.right() + 12);
    EXPECT_EQ(wide.height, wide.reveal.bottom() + 16);

    // A narrow card wraps the reason onto more lines and grows; the size
    // column stays at the top.
    const CardGeometry narrow = layOutCard(360, sizes);
    EXPECT_EQ(narrow.reason.height(), 64);
    EXPECT_EQ(narrow.sizeText.top(), 16);
    // The title column is 360 - 32 - 146 = 182 wide, so the reason takes 64 and the title side
    // needs 20 + 4 + 64 = 88. That is taller than the size side's 54 and sets where the path
    // begins. At 600 it needed just 40, and the size side won.
    EXPECT_EQ(narrow.path.top(), 16 + 20 + 4 + 64 + 12);

    // Narrower, the name gives way to the pill rather than pushing it out,
    // while it keeps as much room as the pill takes (title column 222)...
    const CardGeometry middle = layOutCard(400, sizes);
    // Keeping the pill costs its 100 plus a gap of 8. Out of 222 that leaves 114 for the name,
    // still no less than the pill's 100, so both stay. Out of 182 it would leave 74, so at 360 the
    // pill is dropped.
    ASSERT_FALSE(middle.pill.isEmpty());
    EXPECT_EQ(middle.name.width(), 222 - 108);
    EXPECT_LE(middle.pill.right(), middle.reason.right() + 0.001);
    // ...then the pill goes and the name takes the column (182 here), so a
    // card beside the detail panel still says which artefact it is.
    EXPECT_TRUE(narrow.pill.isEmpty());
    EXPECT_EQ(narrow.name.width(), 120);

    sizes.hint = QSizeF(200, 14);
    const CardGeometry hinted = layOutCard(600, sizes);
    EXPECT_EQ(hinted.hint.top(), hinted.path.bottom() + 12);
    EXPECT_EQ(hinted.height, wide.height + 12 + 14);
}

TEST(ItemDetailPanelTexts, EachSectionIsTitledByItsRow)
{
    const struct {
        DetailSection section;
        const char *title;
    } cases[] = {
        {DetailSection::summary, "Summary"},
        {DetailSection::reason, "Why detected"},
        {DetailSection::effect, "What happens if cleaned"},
        {DetailSection::hint, "Rebuild hint"},
        {DetailSection::risks, "Risk notes"},
        {DetailSection::move, "Move to Trash"},
    };
    // A section added to the enum makes the counts differ and stops the test here until it has a
    // row with its title.
    ASSERT_EQ(std::size(cases), enumCaseCount<DetailSection>());
    for (const auto &c : cases)
        EXPECT_EQ(title(c.section), QString::fromUtf8(c.title)) << c.title;
}
