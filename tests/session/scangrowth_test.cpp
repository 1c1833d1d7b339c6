/*
 * Checks the arithmetic behind scan growth in its three stages: a scan result is condensed into a
 * history record, the record is paired with an earlier one of the same fingerprint, and the two
 * are compared repository by repository and in total. Each stage gets hand-built input, so a
 * failure points at one stage. A flag for complete measurement runs through all of them: an
 * incomplete sum is still stored, but comparing it yields "not comparable" and no figure.
 */
#include "base/digest.h"
#include "session/scangrowth.h"

#include <gtest/gtest.h>

using namespace tarnel;

namespace {

// Shared by all records unless a test changes it, so only the place in the list can decide which
// record counts as earlier.
const QDateTime day1(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);

// Builds one artefact inside a project. With the default path all items land in the same project,
// which the overflow test relies on to sum two of them into one entry.
ArtefactItem grownArtefact(std::optional<qint64> size, MeasurementStatus status, std::optional<QString> repository,
                           const QString &projectPath = QStringLiteral("/w/p"))
{
    ArtefactItem item;
    item.id = QUuid::createUuid();
    item.path = projectPath + QStringLiteral("/node_modules");
    item.sizeBytes = size;
    item.measurementStatus = status;
    if (repository || !projectPath.isEmpty()) {
        ProjectContext project;
        // Takes the last part of the path as the name, so /w/repo/a gives "a". A record entry is
        // named after the repository when there is one, here "repo", so the two names can be told
        // apart.
        project.projectName = projectPath.section(QLatin1Char('/'), -1);
        project.projectPath = projectPath;
        project.repositoryPath = repository;
        item.project = project;
    }
    return item;
}

// The project is removed afterwards because the helper above always sets one for its default path.
ArtefactItem unowned(std::optional<qint64> size, MeasurementStatus status)
{
    ArtefactItem item = grownArtefact(size, status, std::nullopt);
    item.project.reset();
    return item;
}

// Every call makes a new id. Two calls with the same arguments give records that differ in nothing
// else, which the matching test uses for a record that is not in the list.
ScanHistoryRecord historyRecord(const QString &fingerprint, QList<ScanHistoryProject> projects = {}, qint64 total = 0,
                                bool totalComparable = true)
{
    return ScanHistoryRecord{QUuid::createUuid(), day1, fingerprint, total, totalComparable, std::move(projects)};
}

// The name is derived from the id, so the list of removed projects can be checked for carrying the
// right name as well.
ScanHistoryProject project(const QString &id, qint64 bytes, bool comparable = true)
{
    return ScanHistoryProject{id, QStringLiteral("name-") + id, bytes, comparable};
}

} // namespace

TEST(ScanGrowthTest, RepositoryIdIsTheHashOfTheStandardizedPath)
{
    // The expected value hashes the clean path, so a trailing slash or an x/.. detour must be
    // resolved before hashing. Otherwise one repository would appear under several ids and look
    // removed in one scan and new in the next.
    const QString expected = sha256Hex(QByteArrayLiteral("/Users/dev/shop"));
    EXPECT_EQ(makeRepositoryID(QStringLiteral("/Users/dev/shop")), expected);
    EXPECT_EQ(makeRepositoryID(QStringLiteral("/Users/dev/shop/")), expected);
    EXPECT_EQ(makeRepositoryID(QStringLiteral("/Users/dev/x/../shop")), expected);
}

TEST(ScanGrowthTest, RecordSumsTotalsAndGroupsByRepositoryWithMeasuredFlags)
{
    ScanResult result;
    result.artefacts = {
        // Two projects in one repository make one entry named after it.
        grownArtefact(100, MeasurementStatus::calculated, QStringLiteral("/w/repo"), QStringLiteral("/w/repo/a")),
        grownArtefact(50, MeasurementStatus::estimated, QStringLiteral("/w/repo"), QStringLiteral("/w/repo/b")),
        // A size without a size-known status still counts but is not measured.
        grownArtefact(7, MeasurementStatus::pending, std::nullopt, QStringLiteral("/w/solo")),
        // An artefact without a project counts only in the total.
        unowned(3, MeasurementStatus::calculated),
    };
    const QUuid id = QUuid::createUuid();
    const ScanHistoryRecord made = makeHistoryRecord(id, day1, QStringLiteral("f"), result);
    EXPECT_EQ(made.id, id);
    EXPECT_EQ(made.capturedAt, day1);
    // The sum is 100 + 50 + 7 + 3 = 160. The pending item adds its 7 bytes but makes the whole
    // total not comparable.
    EXPECT_EQ(made.totalDetectedBytes, 160);
    EXPECT_FALSE(made.isTotalComparable);

    // The repository entry holds 100 + 50 = 150 and stays comparable, because an estimated size
    // counts as measured. The 3 bytes without a project appear in no entry.
    QList<ScanHistoryProject> expected = {
        {makeRepositoryID(QStringLiteral("/w/repo")), QStringLiteral("repo"), 150, true},
        {makeRepositoryID(QStringLiteral("/w/solo")), QStringLiteral("solo"), 7, false},
    };
    // Entries are ordered by repository id. The ids are hashes, so their order cannot be read off
    // the paths and the expected list is sorted the same way.
    std::sort(expected.begin(), expected.end(),
              [](const auto &a, const auto &b) { return a.repositoryID < b.repositoryID; });
    EXPECT_EQ(made.projects, expected);
}

TEST(ScanGrowthTest, MeasuredNeedsBothASizeKnownStatusAndASize)
{
    // A size alone is not enough, nor is a status: 5 bytes with "failed" and a missing size with
    // "estimated" both count as not measured.
    const struct {
        std::optional<qint64> size;
        MeasurementStatus status;
        bool measured;
    } cases[] = {
        {5, MeasurementStatus::calculated, true},
        {5, MeasurementStatus::estimated, true},
        {std::nullopt, MeasurementStatus::estimated, false},
        {5, MeasurementStatus::pending, false},
        {5, MeasurementStatus::measuring, false},
        {5, MeasurementStatus::permissionDenied, false},
        {5, MeasurementStatus::skipped, false},
        {5, MeasurementStatus::cancelled, false},
        {5, MeasurementStatus::failed, false},
    };
    for (const auto &c : cases) {
        ScanResult result;
        result.artefacts = {grownArtefact(c.size, c.status, std::nullopt)};
        const ScanHistoryRecord made = makeHistoryRecord(QUuid::createUuid(), day1, QString(), result);
        EXPECT_EQ(made.isTotalComparable, c.measured) << int(c.status);
        ASSERT_EQ(made.projects.size(), 1);
        EXPECT_EQ(made.projects[0].isComparable, c.measured) << int(c.status);
        // A missing size adds 0 bytes; the flag is what tells it from a measured size of zero.
        EXPECT_EQ(made.projects[0].detectedBytes, c.size.value_or(0));
    }
    // With no artefacts there is nothing unmeasured, so an empty scan is a valid baseline of 0
    // bytes.
    const ScanHistoryRecord empty = makeHistoryRecord(QUuid::createUuid(), day1, QString(), ScanResult());
    EXPECT_TRUE(empty.isTotalComparable);
    EXPECT_EQ(empty.totalDetectedBytes, 0);
    EXPECT_TRUE(empty.projects.isEmpty());
}

TEST(ScanGrowthTest, ByteSumsSaturateInsteadOfWrapping)
{
    ScanResult result;
    // Adding 10 to the largest qint64 would overflow, which is undefined for signed integers in
    // C++. The sum stays at the largest value instead, in the total and in the project both items
    // share.
    result.artefacts = {grownArtefact(std::numeric_limits<qint64>::max(), MeasurementStatus::calculated, std::nullopt),
                        grownArtefact(10, MeasurementStatus::calculated, std::nullopt)};
    const ScanHistoryRecord made = makeHistoryRecord(QUuid::createUuid(), day1, QString(), result);
    EXPECT_EQ(made.totalDetectedBytes, std::numeric_limits<qint64>::max());
    EXPECT_EQ(made.projects[0].detectedBytes, std::numeric_limits<qint64>::max());
}

TEST(ScanGrowthTest, MatchFindsTheLatestEarlierRecordOfTheSameFingerprint)
{
    const ScanHistoryRecord a1 = historyRecord(QStringLiteral("A"));
    const ScanHistoryRecord b = historyRecord(QStringLiteral("B"));
    const ScanHistoryRecord a2 = historyRecord(QStringLiteral("A"));
    ScanHistoryRecord a3 = historyRecord(QStringLiteral("A"));
    a3.capturedAt = day1.addDays(-5); // dates play no part in the choice

    // Nothing stands before a1, and in the next line only a record of another fingerprint stands
    // before b. Both cases wait for a baseline.
    EXPECT_TRUE(matchHistoryRecord(a1, {a1, b, a2}).isAwaitingBaseline());
    EXPECT_TRUE(matchHistoryRecord(b, {a1, b, a2}).isAwaitingBaseline());
    // The search goes back past b, whose fingerprint differs, and ends at a1. The later comparison
    // names a2 as the current record.
    const ScanHistoryMatch aba = matchHistoryRecord(a2, {a1, b, a2});
    ASSERT_FALSE(aba.isAwaitingBaseline());
    EXPECT_EQ(aba.comparison->baselineDate, a1.capturedAt);
    EXPECT_EQ(aba.comparison->currentRecordID, a2.id);
    // a3 is dated five days before the others and still finds a baseline, because earlier means
    // earlier in the list.
    const ScanHistoryMatch latest = matchHistoryRecord(a3, {a1, a2, b, a3});
    ASSERT_FALSE(latest.isAwaitingBaseline());
    EXPECT_EQ(latest.comparison->currentDate, a3.capturedAt);
    EXPECT_TRUE(
        matchHistoryRecord(historyRecord(QStringLiteral("A")), {a1, a2}).isAwaitingBaseline()); // not in the list
}

TEST(ScanGrowthTest, ComparisonOfEachRepositoryAndTheTotal)
{
    // The total is the sum of the entries, 10 + 20 + 30 + 5 = 65, and for the current record 15 +
    // 25 + 30 + 40 + 9 + 5 = 124.
    const ScanHistoryRecord baseline = historyRecord(
        QStringLiteral("f"),
        {project(QStringLiteral("a"), 10), project(QStringLiteral("b"), 20, false), project(QStringLiteral("c"), 30),
         project(QStringLiteral("g"), 5)},
        65, true);
    const ScanHistoryRecord current = historyRecord(
        QStringLiteral("f"),
        {project(QStringLiteral("a"), 15), project(QStringLiteral("b"), 25), project(QStringLiteral("c"), 30, false),
         project(QStringLiteral("d"), 40), project(QStringLiteral("e"), 9, false), project(QStringLiteral("g"), 5)},
        124, true);
    // The current record comes first and the baseline second. Swapping them would turn growth into
    // shrinkage and new projects into removed ones.
    const ScanGrowthComparison comparison = growthComparison(current, baseline);
    const QHash<QString, ScanGrowthChange> expected = {
        {QStringLiteral("a"), ScanGrowthChange::comparable(15, 10)},
        {QStringLiteral("b"), ScanGrowthChange::notComparable()}, // incomplete in the baseline
        {QStringLiteral("c"), ScanGrowthChange::notComparable()}, // incomplete now
        {QStringLiteral("d"), ScanGrowthChange::newProject(40)},
        {QStringLiteral("e"), ScanGrowthChange::notComparable()}, // new but incomplete
        {QStringLiteral("g"), ScanGrowthChange::comparable(5, 5)},
    };
    EXPECT_EQ(comparison.projectChanges, expected);
    EXPECT_EQ(comparison.totalChange, ScanGrowthChange::comparable(124, 65));
    EXPECT_TRUE(comparison.removedProjects.isEmpty());

    // The incomplete record is tried on both sides, since one incomplete total is enough to make
    // the difference meaningless.
    ScanHistoryRecord incomplete = current;
    incomplete.isTotalComparable = false;
    EXPECT_EQ(growthComparison(incomplete, baseline).totalChange, ScanGrowthChange::notComparable());
    EXPECT_EQ(growthComparison(baseline, incomplete).totalChange, ScanGrowthChange::notComparable());
}

TEST(ScanGrowthTest, RemovedRepositoriesLargestFirstUnknownLastEqualSizesInBaselineOrder)
{
    // Written with a 64-bit literal because 5 * gb does not fit into 32 bits.
    const qint64 gb = 1000LL * 1000 * 1000;
    const ScanHistoryRecord baseline = historyRecord(
        QStringLiteral("f"), {project(QStringLiteral("1"), 5 * gb), project(QStringLiteral("2"), 9, false),
                              project(QStringLiteral("3"), 2 * gb), project(QStringLiteral("4"), 0),
                              project(QStringLiteral("5"), 0), project(QStringLiteral("kept"), 1)});
    const ScanHistoryRecord current = historyRecord(QStringLiteral("f"), {project(QStringLiteral("kept"), 1)});
    const QList<RemovedScanProject> removed = growthComparison(current, baseline).removedProjects;
    // Sizes fall from 5 gb to 0, the two zeros keep their baseline order, and "2" comes last. Its
    // 9 bytes were not completely measured, so its size is reported as unknown and not as 9 or 0.
    const QList<RemovedScanProject> expected = {
        {QStringLiteral("1"), QStringLiteral("name-1"), 5 * gb},
        {QStringLiteral("3"), QStringLiteral("name-3"), 2 * gb},
        {QStringLiteral("4"), QStringLiteral("name-4"), 0},
        {QStringLiteral("5"), QStringLiteral("name-5"), 0},
        {QStringLiteral("2"), QStringLiteral("name-2"), std::nullopt},
    };
    EXPECT_EQ(removed, expected);
}

TEST(ScanGrowthTest, RecordThatRepeatsARepositoryIdCountsTheFirstEntry)
{
    // Such a record is built by hand here; makeHistoryRecord groups by repository and gives one
    // entry for each.
    const ScanHistoryRecord baseline = historyRecord(
        QStringLiteral("f"), {project(QStringLiteral("a"), 10), project(QStringLiteral("a"), 99),
                              project(QStringLiteral("gone"), 1), project(QStringLiteral("gone"), 2)});
    const ScanHistoryRecord current = historyRecord(
        QStringLiteral("f"), {project(QStringLiteral("a"), 12), project(QStringLiteral("a"), 500)});
    const ScanGrowthComparison comparison = growthComparison(current, baseline);
    EXPECT_EQ(comparison.projectChanges.size(), 1);
    // The first entries count on both sides, 12 against 10. Neither the later 99 and 500 nor a sum
    // of them is used.
    EXPECT_EQ(comparison.projectChanges.value(QStringLiteral("a")), ScanGrowthChange::comparable(12, 10));
    ASSERT_EQ(comparison.removedProjects.size(), 1);
    EXPECT_EQ(comparison.removedProjects[0].previousBytes, 1);
}
