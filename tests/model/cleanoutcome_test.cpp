/*
 * Checks how the outcomes of a cleaning run are summed, grouped and put into words, and how a
 * selection of artefacts becomes a plan that is written as JSON and read back. The helpers build
 * an artefact, give it an owner and pass it through cleanItemResult, so the tests start from
 * results converted as the library converts them. Those results go either straight to the filter
 * and sum functions or to makeCleanResult, whose breakdown, failure lines and summary are
 * compared. The plan tests begin with artefacts and follow them through makeCleanPlanSummary or
 * makeCleanPlanExport. Each test builds its own data, so their order does not matter.
 */
#include "model/cleanoutcome.h"
#include "model/cleanplan.h"
#include "model/cleanresult.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace tarnel;

namespace {

// The display name is the last path section, so "/Users/dev/ORV" becomes "ORV". The id is new on
// each call, which means two artefacts built from the same arguments still differ in it.
ArtefactItem artefact(const QString &path, std::optional<qint64> size, SafetyLevel level = SafetyLevel::safe)
{
    ArtefactItem item;
    item.id = QUuid::createUuid();
    item.path = path;
    item.displayName = path.section(QLatin1Char('/'), -1);
    item.ecosystem = EcosystemCategory::node;
    item.artefactType = ArtefactType::nodeModules;
    item.sizeBytes = size;
    // The optional is tested for presence, not value: a size of 0 would count as calculated, while
    // an absent size leaves the item pending.
    item.measurementStatus = size ? MeasurementStatus::calculated : MeasurementStatus::pending;
    item.safetyLevel = level;
    item.reason = QStringLiteral("Installed packages.");
    return item;
}

// The subproject path is filled in when the repository is another folder than the project.
// "/r/shop/apps/web" in "/r/shop" is a subproject; "/r/shop" in "/r/shop" is the repository's own
// root and gets none.
ProjectContext project(const QString &name, const QString &path, std::optional<QString> repository = std::nullopt)
{
    ProjectContext context;
    context.projectName = name;
    context.projectPath = path;
    context.repositoryPath = repository;
    if (repository && *repository != path)
        context.subprojectPath = path;
    return context;
}

// Without a name, results share the path "/p/item", so a test that looks at paths or failure lines
// has to name its items.
CleanItemResult result(std::optional<qint64> size, CleanItemOutcome outcome, std::optional<ProjectContext> owner = {},
                       const QString &name = QStringLiteral("item"))
{
    ArtefactItem item = artefact(QStringLiteral("/p/") + name, size);
    item.displayName = name;
    item.project = owner;
    return cleanItemResult(item, std::move(outcome));
}

} // namespace

TEST(CleanItemResults, FiltersSumsAndFailureLines)
{
    EXPECT_TRUE(failureReasons({}).isEmpty());
    EXPECT_EQ(movedBytes({}), 0);

    // The known sizes are all different, so a wrong total also tells which outcome slipped into
    // the sum.
    const CleanItemResults results = {
        result(10, CleanItemOutcome::movedToTrash(QStringLiteral("/home/u/.local/share/Trash/files/a"))),
        result(20, CleanItemOutcome::movedToTrash()), // Trash location unknown: still moved
        result(std::nullopt, CleanItemOutcome::movedToTrash()),
        result(40, CleanItemOutcome::removedViaCommand(QStringLiteral("simctl"))),
        result(50, CleanItemOutcome::skippedProtected(QStringLiteral("Protected."))),
        result(60, CleanItemOutcome::failed(QStringLiteral("It changed since the scan.")), {}, QStringLiteral("web")),
    };
    // Neither a missing Trash path nor a missing size keeps an item from counting as moved.
    EXPECT_EQ(movedResults(results).size(), 3);
    // 10 + 20; the moved item of unknown size adds nothing. The 40 bytes removed by a command are
    // kept in a total of their own, since they never went to the Trash.
    EXPECT_EQ(movedBytes(results), 30);
    EXPECT_EQ(removedBytes(results), 40);
    // Two of the three moved items have no known location and are left out, rather than listed as
    // empty paths.
    EXPECT_EQ(movedTrashPaths(results), QStringList{QStringLiteral("/home/u/.local/share/Trash/files/a")});
    // The line joins the display name and the reason. The protected item has a reason too, but a
    // skip is not listed as a failure here.
    EXPECT_EQ(failureReasons(results), QStringList{QStringLiteral("web \u2014 It changed since the scan.")});
    EXPECT_EQ(skippedResults(results).size(), 1);

    // Two outcomes are equal when both kind and text agree: a different text under one kind, or
    // one text under two kinds, makes them differ.
    EXPECT_EQ(CleanItemOutcome::movedToTrash(), CleanItemOutcome::movedToTrash());
    EXPECT_NE(CleanItemOutcome::failed(QStringLiteral("a")), CleanItemOutcome::failed(QStringLiteral("b")));
    EXPECT_NE(CleanItemOutcome::failed(QStringLiteral("a")), CleanItemOutcome::skippedProtected(QStringLiteral("a")));
}

TEST(CleanItemResults, ProjectFieldsComeFromTheOwningProject)
{
    // Three places a project can have: below its repository, at the repository's root, and without
    // a repository.
    const struct {
        ProjectContext owner;
        std::optional<QString> repositoryName;
        std::optional<QString> subprojectPath;
    } cases[] = {
        {project(QStringLiteral("web"), QStringLiteral("/r/shop/apps/web"), QStringLiteral("/r/shop")),
         QStringLiteral("shop"), QStringLiteral("apps/web")},
        {project(QStringLiteral("shop"), QStringLiteral("/r/shop"), QStringLiteral("/r/shop")), QStringLiteral("shop"),
         std::nullopt},
        {project(QStringLiteral("lone"), QStringLiteral("/r/lone")), std::nullopt, std::nullopt},
    };
    for (const auto &c : cases) {
        const CleanItemResult r = result(1, CleanItemOutcome::movedToTrash(), c.owner);
        EXPECT_EQ(r.projectName, c.owner.projectName);
        // The repository is reported by its folder name, "/r/shop" as "shop", and the subproject
        // relative to it: "/r/shop/apps/web" becomes "apps/web".
        EXPECT_EQ(r.repositoryName, c.repositoryName) << c.owner.projectPath.toStdString();
        EXPECT_EQ(r.subprojectPath, c.subprojectPath) << c.owner.projectPath.toStdString();
    }
    // A subproject without a repository is reported by its folder name.
    ProjectContext orphan = project(QStringLiteral("web"), QStringLiteral("/x/web"));
    // Set by hand, because project() leaves this field empty when no repository is given.
    orphan.subprojectPath = QStringLiteral("/x/web");
    EXPECT_EQ(reportedSubprojectPath(orphan), QStringLiteral("web"));
}

TEST(CleanResult, BreakdownAndSummaryLines)
{
    const ProjectContext a = project(QStringLiteral("A"), QStringLiteral("/r/A"));
    // Three items belong to one project and one has no owner. The sizes make the ownerless group
    // the larger, though its item comes last.
    const CleanItemResults results = {
        result(1, CleanItemOutcome::movedToTrash(), a),
        result(2, CleanItemOutcome::movedToTrash(), a),
        result(std::nullopt, CleanItemOutcome::movedToTrash(), a),
        result(5, CleanItemOutcome::movedToTrash()),
    };
    const CleanResult clean = makeCleanResult(results);
    ASSERT_EQ(clean.projectBreakdown.size(), 2);
    // Groups come by falling size, so 5 bytes stand before 3 although "A" would win by name and by
    // input order. Items without an owner are gathered under a fixed label instead of being
    // dropped.
    EXPECT_EQ(clean.projectBreakdown[0].projectName, QStringLiteral("Unknown project"));
    EXPECT_EQ(clean.projectBreakdown[0].bytes, 5);
    EXPECT_EQ(clean.projectBreakdown[0].artefactCount, 1);
    EXPECT_EQ(clean.projectBreakdown[1].projectName, QStringLiteral("A"));
    // 1 + 2 bytes. The item of unknown size adds no bytes but is still one of the three artefacts
    // counted below.
    EXPECT_EQ(clean.projectBreakdown[1].bytes, 3);
    EXPECT_EQ(clean.projectBreakdown[1].artefactCount, 3);

    // The locale is passed in, so the decimal sign and the units in the expected texts do not
    // depend on the machine running the test.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // Sizes are in decimal units, 1200 bytes giving "1.2 kB". A skipped item is counted with the
    // failed ones, so one of each reads "2 items failed". When something was moved, the line
    // speaks of the Trash alone: 1000 bytes moved and 9000 removed by a command read "Moved 1 kB
    // to Trash".
    const struct {
        CleanItemResults results;
        const char *summary;
    } cases[] = {
        {{}, "No items moved"},
        {{result(1, CleanItemOutcome::skippedProtected(QStringLiteral("no")))}, "Could not move selected items"},
        {{result(1200, CleanItemOutcome::movedToTrash()), result(1, CleanItemOutcome::failed(QStringLiteral("x")))},
         "Moved 1.2 kB to Trash \u00B7 1 item failed"},
        {{result(3000, CleanItemOutcome::removedViaCommand(QStringLiteral("simctl"))),
          result(2000, CleanItemOutcome::removedViaCommand(QStringLiteral("simctl"))),
          result(1, CleanItemOutcome::failed(QStringLiteral("x"))),
          result(1, CleanItemOutcome::skippedProtected(QStringLiteral("y")))},
         "Removed 5 kB with simctl \u00B7 2 items failed"},
        {{result(1000, CleanItemOutcome::movedToTrash()),
          result(9000, CleanItemOutcome::removedViaCommand(QStringLiteral("simctl")))},
         "Moved 1 kB to Trash"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(makeCleanResult(c.results).summary(english), QString::fromUtf8(c.summary));
}

// "By project" and the failure lines name a project as Review does: by its
// root folder, so a subproject's items are filed under its repository.
TEST(CleanResult, ProjectsAreNamedByTheirRootAsReviewNamesThem)
{
    // Both subprojects have names of their own but one repository, so their 10 and 20 bytes must
    // meet in a single entry.
    const ProjectContext ui = project(QStringLiteral("ui"), QStringLiteral("/r/mono/packages/ui"),
                                      QStringLiteral("/r/mono"));
    const ProjectContext web = project(QStringLiteral("@mono/web"), QStringLiteral("/r/mono/packages/web"),
                                       QStringLiteral("/r/mono"));
    // Without a repository the project's own folder is its root, and the folder name "shop" is
    // used instead of the declared "Shop App".
    const ProjectContext named = project(QStringLiteral("Shop App"), QStringLiteral("/r/shop"));
    const CleanItemResults results = {
        result(10, CleanItemOutcome::movedToTrash(), ui, QStringLiteral("a")),
        result(20, CleanItemOutcome::movedToTrash(), web, QStringLiteral("b")),
        result(5, CleanItemOutcome::movedToTrash(), named, QStringLiteral("c")),
        result(1, CleanItemOutcome::failed(QStringLiteral("Busy")), ui, QStringLiteral("d")),
        result(1, CleanItemOutcome::failed(QStringLiteral("Gone")), std::nullopt, QStringLiteral("e")),
    };
    const CleanResult clean = makeCleanResult(results);
    // The failed items do not enter the breakdown: the ownerless one opens no third group, and the
    // one in "ui" does not raise the 30 bytes of "mono".
    ASSERT_EQ(clean.projectBreakdown.size(), 2);
    EXPECT_EQ(clean.projectBreakdown[0].projectName, QStringLiteral("mono"));
    EXPECT_EQ(clean.projectBreakdown[0].bytes, 30);
    EXPECT_EQ(clean.projectBreakdown[1].projectName, QStringLiteral("shop"));
    // Failures keep the order of the results and hold project, path, display name and reason.
    EXPECT_EQ(
        clean.failures,
        (QList<CleanResult::FailureLine>{
            {QStringLiteral("mono"), QStringLiteral("/p/d"), QStringLiteral("d"), QStringLiteral("Busy")},
            {QStringLiteral("Unknown project"), QStringLiteral("/p/e"), QStringLiteral("e"), QStringLiteral("Gone")}}));
}

TEST(CleanResult, ProjectsSharingANameStayApart)
{
    const CleanItemResults results = {
        result(10, CleanItemOutcome::movedToTrash(), project(QStringLiteral("app"), QStringLiteral("/work/one/app"))),
        result(20, CleanItemOutcome::movedToTrash(), project(QStringLiteral("app"), QStringLiteral("/work/two/app"))),
    };
    const CleanResult clean = makeCleanResult(results);
    // Grouping goes by root folder and not by the shown name; by name, the two would merge into
    // one entry of 30 bytes.
    ASSERT_EQ(clean.projectBreakdown.size(), 2);
    EXPECT_EQ(clean.projectBreakdown[0].bytes, 20);
    EXPECT_EQ(clean.projectBreakdown[1].bytes, 10);
}

TEST(CleanPlan, SummaryCountsTheSelectionWholeAndProtectedArtefacts)
{
    // An artefact can be protected by a rule, by its level or by both, and the last must still
    // count once.
    ArtefactItem ruleProtected = artefact(QStringLiteral("/p/b"), 5);
    ruleProtected.isProtectedByRule = true;
    const ArtefactItem levelProtected = artefact(QStringLiteral("/p/c"), 7, SafetyLevel::protected_);
    ArtefactItem both = levelProtected;
    both.isProtectedByRule = true;
    const QList<ArtefactItem> artefacts = {artefact(QStringLiteral("/p/a"), 1), ruleProtected, levelProtected, both};

    // The first list is the selection and the second the artefacts in which protected ones are
    // counted. Three of the four are protected, even with nothing selected.
    const CleanPlanSummary empty = makeCleanPlanSummary({}, artefacts);
    EXPECT_EQ(empty.selectedCount, 0);
    EXPECT_EQ(empty.totalBytes, 0);
    EXPECT_EQ(empty.protectedCount, 3);

    // A protected item in the selection counts towards the number and the bytes, 1 + 4 + 7 = 12,
    // but falls into none of the three level counts, so these add up to 3 of 4. The protected
    // count is 0 because the second list is empty.
    const CleanPlanSummary summary = makeCleanPlanSummary(
        {artefact(QStringLiteral("/p/a"), 1), artefact(QStringLiteral("/p/d"), std::nullopt, SafetyLevel::reviewFirst),
         artefact(QStringLiteral("/p/e"), 4, SafetyLevel::rebuildableButCostly), levelProtected},
        {});
    EXPECT_EQ(summary.selectedCount, 4);
    EXPECT_EQ(summary.totalBytes, 12);
    EXPECT_EQ(summary.safeCount, 1);
    EXPECT_EQ(summary.reviewCount, 1);
    EXPECT_EQ(summary.costlyCount, 1);
    EXPECT_EQ(summary.protectedCount, 0);
}

TEST(CleanPlan, ExportDropsUnselectableItemsOrdersByPathAndEncodesExactly)
{
    // Of the four artefacts below, the Docker entry and the guarded one must not reach the export.
    // The remaining two cover an item with its optional fields filled and one with them absent.
    ArtefactItem web = artefact(QStringLiteral("/Users/dev/ORVLabs/web/node_modules"), 1500);
    web.project = project(QStringLiteral("web"), QStringLiteral("/Users/dev/ORVLabs/web"),
                          QStringLiteral("/Users/dev/ORVLabs"));
    web.rebuildHint = QStringLiteral("pnpm install");
    ArtefactItem loose = artefact(QStringLiteral("/Users/dev/ORV"), std::nullopt, SafetyLevel::reviewFirst);
    loose.measurementStatus = MeasurementStatus::failed;
    ArtefactItem docker = artefact(QStringLiteral("docker://local/images"), 10);
    docker.ecosystem = EcosystemCategory::docker;
    ArtefactItem guarded = artefact(QStringLiteral("/Users/dev/guarded"), 10);
    guarded.isProtectedByRule = true;

    // The 400 milliseconds are there to show that the written time holds whole seconds.
    const QDateTime date(QDate(2026, 3, 1), QTime(9, 30, 15, 400), Qt::UTC);
    const CleanPlanExport plan = makeCleanPlanExport({web, docker, loose, guarded}, {web, guarded}, date);
    ASSERT_EQ(plan.items.size(), 2);
    EXPECT_EQ(plan.items[0].path, QStringLiteral("/Users/dev/ORV")); // a prefix sorts first
    // Unlike in the summary, the three level counts must add up to the selection, since protected
    // items are dropped before counting: 2 = 1 + 0 + 1.
    EXPECT_EQ(plan.selectedCount, plan.safeCount + plan.costlyCount + plan.reviewCount);

    const auto bytes = plan.encoded();
    ASSERT_TRUE(bytes.hasValue());
    // The text is compared byte for byte: keys sorted, four spaces of indent, slashes escaped and
    // a line break after the last brace. Absent values are left out rather than written as null,
    // so the first item has no "sizeBytes". The subproject path is absolute here, whereas a clean
    // result reports it relative to the repository.
    const QByteArray expected = R"({
    "costlyCount": 0,
    "exportedAt": "2026-03-01T09:30:15Z",
    "items": [
        {
            "artefactType": "nodeModules",
            "displayName": "ORV",
            "path": "\/Users\/dev\/ORV",
            "reason": "Installed packages.",
            "safetyLevel": "reviewFirst"
        },
        {
            "artefactType": "nodeModules",
            "displayName": "node_modules",
            "path": "\/Users\/dev\/ORVLabs\/web\/node_modules",
            "projectName": "web",
            "reason": "Installed packages.",
            "rebuildHint": "pnpm install",
            "repositoryName": "ORVLabs",
            "safetyLevel": "safe",
            "sizeBytes": 1500,
            "subprojectPath": "\/Users\/dev\/ORVLabs\/web"
        }
    ],
    "protectedExcludedCount": 1,
    "reviewCount": 1,
    "safeCount": 1,
    "schemaVersion": 1,
    "selectedCount": 2,
    "totalBytes": 1500
}
)";
    EXPECT_EQ(*bytes, expected);

    const auto decoded = cleanPlanExportFromJson(QJsonDocument::fromJson(*bytes).object());
    ASSERT_TRUE(decoded.hasValue()) << decoded.error().toStdString();
    // Reading back cannot restore the milliseconds, so the decoded plan is compared with a copy
    // whose time is cut to the second.
    CleanPlanExport wholeSeconds = plan;
    wholeSeconds.exportedAt = QDateTime(QDate(2026, 3, 1), QTime(9, 30, 15), Qt::UTC);
    EXPECT_EQ(*decoded, wholeSeconds);

    // Qt's JSON arrays and objects are values, so the changed entry has to be put back into the
    // array and the array into the object. Without those steps the plan would stay complete and
    // the refusal would not be tested.
    QJsonObject broken = toJson(plan);
    QJsonArray entries = broken.value(QStringLiteral("items")).toArray();
    QJsonObject entry = entries.at(0).toObject();
    entry.remove(QStringLiteral("reason"));
    entries.replace(0, entry);
    broken.insert(QStringLiteral("items"), entries);
    EXPECT_FALSE(cleanPlanExportFromJson(broken).hasValue());

    // A count beyond the range of int is refused, never cut to another count.
    QJsonObject tooMany = toJson(plan);
    // The shift binds tighter than the bar, giving 4294967297. Its low 32 bits are 1, which is the
    // plan's true safe count, so a silent cut would look perfectly valid.
    tooMany.insert(QStringLiteral("safeCount"), qint64(1) << 32 | 1);
    EXPECT_FALSE(cleanPlanExportFromJson(tooMany).hasValue());
}

TEST(CleanPlan, PathsOrderByCodePointsNotUtf16Units)
{
    // U+1F600 lies beyond the BMP (surrogates 0xD83D...), U+FF21 inside it:
    // by code point U+FF21 comes first, by UTF-16 unit the emoji would.
    const QString wide = QStringLiteral("/p/\uFF21");
    const QString emoji = QString::fromUtf8("/p/\xF0\x9F\x98\x80");
    // The emoji is passed in first, so neither keeping the input order nor sorting by UTF-16 units
    // gives the expected result.
    const CleanPlanExport plan = makeCleanPlanExport({artefact(emoji, 1), artefact(wide, 1)}, {},
                                                     QDateTime::currentDateTimeUtc());
    ASSERT_EQ(plan.items.size(), 2);
    EXPECT_EQ(plan.items[0].path, wide);
}

TEST(CleanItemOutcome, EachKindIsKeptByTheRawValueRecordsHold)
{
    using Kind = CleanItemOutcome::Kind;
    const struct {
        Kind kind;
        const char *raw;
    } cases[] = {
        {Kind::movedToTrash, "movedToTrash"},
        {Kind::removedViaCommand, "removedViaCommand"},
        {Kind::skippedProtected, "skippedProtected"},
        {Kind::failed, "failed"},
    };
    // Ties the table to the enumeration: a new kind fails here until its raw value is added above.
    ASSERT_EQ(std::size(cases), enumCaseCount<Kind>());
    for (const auto &c : cases) {
        EXPECT_EQ(rawValue(c.kind), QLatin1String(c.raw));
        EXPECT_EQ(enumFromRawValue<Kind>(QLatin1String(c.raw)), c.kind) << c.raw;
    }
}
