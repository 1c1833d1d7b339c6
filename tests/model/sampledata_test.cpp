/*
 * Pins down the demo scan result: its counts, headline figures, artefact states, paths and dates,
 * and its way through the stored form. Tests read demoScanResult, which hands out one object per
 * run, or call buildDemoScanResult with their own time and home directory where the expected
 * values depend on them. Many checks find artefacts and projects by position, so inserting or
 * moving an entry in the sample shifts the expected numbers.
 */
#include "model/sampledata.h"

#include "modelfixtures.h"
#include "platform/platformtables.h"
#include "support/storedrecords.h"

#include <QJsonDocument>
#include <QSet>

#include <gtest/gtest.h>

using namespace tarnel;

namespace {

// Artefact numbers as the sample lists them, from 1.
QList<int> numbersWhere(const ScanResult &result, const std::function<bool(const ArtefactItem &)> &predicate)
{
    // Numbers are positions plus 1: number 22 in an expected list is artefacts.at(21) in the
    // checks by index.
    QList<int> numbers;
    for (qsizetype i = 0; i < result.artefacts.size(); ++i) {
        if (predicate(result.artefacts.at(i)))
            numbers.append(int(i) + 1);
    }
    return numbers;
}

} // namespace

TEST(SampleData, IsBuiltOncePerRun)
{
    const ScanResult &first = demoScanResult();
    const ScanResult &second = demoScanResult();
    // Compares addresses rather than contents, so building the sample anew on each call would fail
    // here.
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(first.artefacts, second.artefacts);
    // A fresh build draws new identifiers.
    EXPECT_NE(buildDemoScanResult(QDateTime::currentDateTimeUtc(), QStringLiteral("/home/dev")).artefacts.first().id,
              first.artefacts.first().id);
}

TEST(SampleData, HeadlineFiguresAreFixedAndLargerThanTheArtefacts)
{
    const ScanResult &sample = demoScanResult();
    EXPECT_EQ(sample.artefacts.size(), 32);
    EXPECT_EQ(sample.projects.size(), 7);
    EXPECT_EQ(sample.totalProjectCount, 37);
    // The headline figures are not sums over the 32 listed artefacts, but they agree with each
    // other: 128,199,999,999 safe and 38,700,000,000 to review make the reclaimable total, without
    // the protected bytes.
    EXPECT_EQ(sample.totalReclaimableBytes, 166899999999);
    EXPECT_EQ(sample.safeBytes, 128199999999);
    EXPECT_EQ(sample.reviewBytes, 38700000000);
    EXPECT_EQ(sample.protectedBytes, 17700000000);
    EXPECT_EQ(sample.measuredBytes, 74200000000);
    EXPECT_EQ(sample.totalReclaimableBytes, sample.safeBytes + sample.reviewBytes);

    // The listed sizes themselves.
    EXPECT_EQ(ScanTotals::of(sample.artefacts), (ScanTotals{30200000000, 2100000000, 11500000000}));
    // Removing nothing still recomputes the totals, so the headline figures give way to the listed
    // sizes and safe falls from about 128.2 to 30.2 billion.
    EXPECT_EQ(sample.removing({}).totals(), (ScanTotals{30200000000, 2100000000, 11500000000}));
}

TEST(SampleData, ArtefactStatesAndFlagsMatchTheSample)
{
    const ScanResult &sample = demoScanResult();
    // Size and status must agree: the same four artefacts lack a size and have a status that
    // carries none. Number 24 is only estimated, but it has a size and so is not among them.
    EXPECT_EQ(numbersWhere(sample, [](const ArtefactItem &i) { return !i.sizeBytes; }), (QList<int>{22, 23, 31, 32}));
    EXPECT_EQ(numbersWhere(sample, [](const ArtefactItem &i) { return !hasSize(i.measurementStatus); }),
              (QList<int>{22, 23, 31, 32}));
    EXPECT_EQ(sample.artefacts.at(21).measurementStatus, MeasurementStatus::measuring);
    EXPECT_EQ(sample.artefacts.at(22).measurementStatus, MeasurementStatus::pending);
    EXPECT_EQ(sample.artefacts.at(23).measurementStatus, MeasurementStatus::estimated);
    EXPECT_EQ(sample.artefacts.at(30).measurementStatus, MeasurementStatus::skipped);
    EXPECT_EQ(sample.artefacts.at(31).measurementStatus, MeasurementStatus::permissionDenied);

    // The protected level, the rule flag and the missing rebuild hint belong together, so all
    // three are checked against this one list.
    const QList<int> protectedOnes = {19, 21, 29, 30};
    EXPECT_EQ(numbersWhere(sample, [](const ArtefactItem &i) { return i.safetyLevel == SafetyLevel::protected_; }),
              protectedOnes);
    EXPECT_EQ(numbersWhere(sample, [](const ArtefactItem &i) { return i.isProtectedByRule; }), protectedOnes);
    for (int number : protectedOnes)
        EXPECT_FALSE(sample.artefacts.at(number - 1).rebuildHint) << number;

    EXPECT_EQ(numbersWhere(sample, [](const ArtefactItem &i) { return i.isSelectedByDefault; }),
              (QList<int>{12, 13, 15, 16, 17, 20, 25, 27}));
    // Works in one direction only: a preselected artefact must be safe and not recently active,
    // but a safe, inactive one without preselection is accepted.
    for (const ArtefactItem &item : sample.artefacts) {
        if (item.isSelectedByDefault) {
            EXPECT_EQ(item.safetyLevel, SafetyLevel::safe);
            EXPECT_FALSE(item.isRecentlyActive);
        }
    }

    QSet<EcosystemCategory> ecosystems;
    for (const ArtefactItem &item : sample.artefacts)
        ecosystems.insert(item.ecosystem);
    EXPECT_EQ(ecosystems.size(), 9);
    EXPECT_FALSE(ecosystems.contains(EcosystemCategory::other));
}

TEST(SampleData, PathsLieInTheHomeOfTheSystemsTable)
{
    // Both system tables are read by name, so the macOS and the Linux paths are checked wherever
    // the test runs. Only the last check depends on the table of the running system.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    EXPECT_EQ(buildDemoScanResult(now, platform::macTables().sampleHome).artefacts.at(8).path,
              QStringLiteral("/Users/dev/Developer/ORVLabs/apps/api/.build"));
    EXPECT_EQ(buildDemoScanResult(now, platform::linuxTables().sampleHome).artefacts.at(8).path,
              QStringLiteral("/home/dev/Developer/ORVLabs/apps/api/.build"));
    // The added slash makes the home match as a whole directory; "/home/dev" alone would also be a
    // prefix of "/home/developer".
    EXPECT_TRUE(demoScanResult().artefacts.at(8).path.startsWith(platform::platformTables().sampleHome + u'/'));
}

TEST(SampleData, ProjectsAndPathsLieUnderTheSampleRoot)
{
    const ScanResult sample = buildDemoScanResult(QDateTime::currentDateTimeUtc(), QStringLiteral("/Users/dev"));
    QStringList names;
    for (const SharedProject &shared : sample.projects) {
        const ProjectContext &project = *shared;
        names.append(project.projectName);
        EXPECT_EQ(project.repositoryPath, project.projectPath);
        EXPECT_EQ(project.projectPath, QStringLiteral("/Users/dev/Developer/") + project.projectName);
        // Comparing two truth values checks both directions: ORVLabs must have a subproject path,
        // and the other projects must have none.
        EXPECT_EQ(project.subprojectPath.has_value(), project.projectName == QStringLiteral("ORVLabs"));
        // ArchiveProject must lack both the package manager and the lockfile; each other project
        // needs at least one of them.
        EXPECT_EQ(!project.packageManager && !project.lockfilePath,
                  project.projectName == QStringLiteral("ArchiveProject"));
    }
    EXPECT_EQ(names, (QStringList{QStringLiteral("ORVLabs"), QStringLiteral("Moxel"), QStringLiteral("Vosko"),
                                  QStringLiteral("ClientProject"), QStringLiteral("Website"),
                                  QStringLiteral("MobileApp"), QStringLiteral("ArchiveProject")}));
    EXPECT_EQ(sample.projects.at(0)->subprojectPath, QStringLiteral("/Users/dev/Developer/ORVLabs/apps/api"));
    EXPECT_EQ(sample.projects.at(1)->lockfilePath, QStringLiteral("/Users/dev/Developer/Moxel/pnpm-lock.yaml"));
    EXPECT_EQ(sample.artefacts.at(8).path, QStringLiteral("/Users/dev/Developer/ORVLabs/apps/api/.build"));
    EXPECT_EQ(sample.artefacts.at(28).path, QStringLiteral("/Users/dev/Developer/ArchiveProject/volumes/db-data"));

    for (const ArtefactItem &item : sample.artefacts) {
        // Ends the test if the project is absent, because the next lines dereference it.
        ASSERT_TRUE(item.project);
        EXPECT_TRUE(sample.projects.contains(*item.project));
        EXPECT_EQ(item.isRecentlyActive, item.project->isRecentlyActive);
        EXPECT_TRUE(item.path.startsWith(item.project->projectPath + QLatin1Char('/')));
    }
}

TEST(SampleData, DatesAreWholeDaysBeforeTheBuild)
{
    // The 250 milliseconds must survive in the results: a date is the build time minus whole days
    // of 86400 seconds, not a midnight. 200 days before gives 28 May 2026, 08:30:00.250.
    const QDateTime now(QDate(2026, 12, 14), QTime(8, 30, 0, 250), Qt::UTC);
    const ScanResult sample = buildDemoScanResult(now, QStringLiteral("/home/dev"));
    EXPECT_EQ(sample.projects.at(6)->lastModified, now.addSecs(-200 * 86400));
    EXPECT_EQ(sample.artefacts.at(12).lastModified, now.addSecs(-45 * 86400));
    EXPECT_EQ(sample.artefacts.at(29).lastModified, now.addSecs(-210 * 86400));
}

TEST(SampleData, SurvivesTheSavedScanForm)
{
    // With no milliseconds in the build time, the comparison below does not depend on how the
    // stored form treats fractions of a second.
    const QDateTime wholeSecond(QDate(2026, 12, 14), QTime(8, 30), Qt::UTC);
    const ScanResult sample = buildDemoScanResult(wholeSecond, QStringLiteral("/Users/dev"));
    const Result<ScanResult> read = tarnel::testing::readStoredBytes(encodeScanResult(sample), readScanResult);
    ASSERT_TRUE(read) << read.error().toStdString();
    EXPECT_EQ(read->artefacts, sample.artefacts);
    EXPECT_EQ(read->projects, sample.projects);
    // The stored headline figure has to come back as it was; summing the artefacts on reading
    // would give 30.2 billion instead.
    EXPECT_EQ(read->safeBytes, sample.safeBytes);
}
