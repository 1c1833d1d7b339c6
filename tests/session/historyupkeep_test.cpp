// What a recording into the scan history does beyond adding its record, and
// the sentences that tell the user: records left out for the file's size
// limit, and a history too large to read set aside.

#include "session/scanhistorystore.h"
#include "session/scansessioncontroller.h"
#include "session/scansnapshotstore.h"
#include "session/sessiontexts.h"
#include "support/futurewait.h"
#include "support/scriptedscanengine.h"
#include "support/treebuilder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace tarnel;
using tarnel::testing::TreeBuilder;

namespace {

// Everything but the id is fixed, so records with the same number of projects take the same space
// in the file, which the size limits below count on. Project ids repeat after ten: with 20
// projects, numbers 0 and 10 share one.
ScanHistoryRecord recordWithProjects(int projects)
{
    ScanHistoryRecord record;
    record.id = QUuid::createUuid();
    record.capturedAt = QDateTime(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC);
    record.configurationFingerprint = QString(64, QLatin1Char('a'));
    for (int i = 0; i < projects; ++i)
        record.projects.append(
            ScanHistoryProject{QString(64, QLatin1Char('0' + i % 10)), QStringLiteral("p"), 1, true});
    return record;
}

// A file that cannot be opened gives -1, which keeps it apart from 0 for one without records or
// without valid JSON.
qsizetype recordsIn(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("records")).toArray().size();
}

// The size of a history holding one record of 20 projects, as the store
// writes it.
qint64 sizeOfOneRecord(const TreeBuilder &tree)
{
    // Measured in a file of its own, so the history under test stays untouched. A failed recording
    // gives 0, which the callers' ASSERT_GT catches.
    const QString path = tree.path(QStringLiteral("measure.json"));
    const ScanHistoryStore measuring(path);
    return measuring.recordScanNow(recordWithProjects(20)) ? QFileInfo(path).size() : 0;
}

} // namespace

TEST(HistoryUpkeep, TheNoticeSaysWhatTheLimitCostAndNothingWhenItCostNothing)
{
    const qint64 mebibytes128 = qint64(128) * 1024 * 1024;
    struct Case {
        qsizetype dropped;
        std::optional<QString> setAside;
        qint64 limit;
        std::optional<QString> told;
    };
    // The cases cover no loss, one scan in the singular, several in the plural, and a file set
    // aside. The last one's limit is no whole number of MiB and is expected in bytes. Its path
    // contains "%1", which must come out as it stands and not be taken for a placeholder when the
    // sentence is put together.
    const Case cases[] = {
        {0, std::nullopt, mebibytes128, std::nullopt},
        {1, std::nullopt, mebibytes128,
         QStringLiteral("The scan history reached its limit of 128 MiB, so its oldest scan was removed.")},
        {3, std::nullopt, mebibytes128,
         QStringLiteral("The scan history reached its limit of 128 MiB, so its 3 oldest scans were removed.")},
        {0, QStringLiteral("/data/scan-history.invalid-%1.json"), 5000,
         QString::fromUtf8("The scan history was larger than its limit of 5000 bytes, so it was moved to "
                           "“/data/scan-history.invalid-%1.json” and a new one was started.")},
    };
    for (const Case &c : cases) {
        ScanHistoryMatch recorded;
        recorded.oldestDroppedForSize = c.dropped;
        recorded.setAsideAsTooLarge = c.setAside;
        EXPECT_EQ(historyUpkeepNotice(recorded, c.limit), c.told) << c.dropped;
    }
}

TEST(HistoryUpkeep, ARecordingCountsTheOldestRecordsItLeftOutForTheSizeLimit)
{
    TreeBuilder tree;
    const QString path = tree.path(QStringLiteral("scan-history.json"));
    const qint64 oneRecord = sizeOfOneRecord(tree);
    ASSERT_GT(oneRecord, 0);
    // Room for three and a half one-record files: if one takes 2000 bytes, the limit is 7000. Five
    // recordings must therefore run into it.
    const ScanHistoryStore store(path, platform::posixFileSystem(), oneRecord * 3 + oneRecord / 2);
    qsizetype held = 0;
    for (int i = 0; i < 5; ++i) {
        const Result<ScanHistoryMatch> recorded = store.recordScanNow(recordWithProjects(20));
        ASSERT_TRUE(recorded) << recorded.error().toStdString();
        const qsizetype now = recordsIn(path);
        // Whatever is missing from the file must have been counted: with 3 records held, a fourth
        // added and 3 found afterwards, the count has to be 3 + 1 - 3 = 1. The test does not fix
        // how many records fit.
        EXPECT_EQ(recorded->oldestDroppedForSize, held + 1 - now) << "recording " << i;
        EXPECT_EQ(recorded->setAsideAsTooLarge, std::nullopt);
        held = now;
    }
    // Without this check the loop would also pass if nothing was ever dropped, as each comparison
    // would be 0 with 0.
    EXPECT_LT(held, 5) << "the limit never cost a record";

    // The count limit's dropping is the history's ordinary keeping.
    const ScanHistoryStore roomy(tree.path(QStringLiteral("roomy.json")));
    // Runs to recordLimit inclusive, one recording more than the count limit, so the last one goes
    // over it and must still report 0.
    for (qsizetype i = 0; i <= ScanHistoryStore::recordLimit; ++i) {
        const Result<ScanHistoryMatch> recorded = roomy.recordScanNow(recordWithProjects(1));
        ASSERT_TRUE(recorded);
        EXPECT_EQ(recorded->oldestDroppedForSize, 0);
    }
}

// A history the store can read can always take a new recording, also one
// written more compactly than the store writes (by hand, or by another
// program): the oldest records are dropped to fit the limit as the file will
// be written, not as it was read.
TEST(HistoryUpkeep, AHistoryWrittenCompactNearItsLimitIsRecordedIntoByDroppingItsOldest)
{
    TreeBuilder tree;
    const QString path = tree.path(QStringLiteral("scan-history.json"));
    const qint64 oneRecord = sizeOfOneRecord(tree);
    ASSERT_GT(oneRecord, 0);
    {
        const ScanHistoryStore writing(path);
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(writing.recordScanNow(recordWithProjects(20)));
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // The same three records without the indentation, so the file is smaller than what the store
    // would write for them.
    const QByteArray compact = QJsonDocument::fromJson(file.readAll()).toJson(QJsonDocument::Compact);
    // Emptied first, as the shorter text would otherwise leave the end of the old one behind it.
    ASSERT_TRUE(file.resize(0));
    ASSERT_EQ(file.write(compact), compact.size());
    // Closing writes out what is still buffered, so the store below reads the whole file.
    file.close();
    // The compact file and one record fit; the four records as the store
    // writes them do not.
    const qint64 limit = compact.size() + oneRecord;
    // Guards the setup: with a one-record file of 5000 bytes and a compact file of 9000, the limit
    // is 14000, and four records of 4960 bytes need 19840. If they fitted, nothing would have to
    // be dropped and the test would show nothing.
    ASSERT_GT(4 * (oneRecord - 40), limit);

    const ScanHistoryStore store(path, platform::posixFileSystem(), limit);
    const ScanHistoryRecord latest = recordWithProjects(20);
    const Result<ScanHistoryMatch> recorded = store.recordScanNow(latest);
    ASSERT_TRUE(recorded) << recorded.error().toStdString();
    EXPECT_GE(recorded->oldestDroppedForSize, 1);
    // Three records were there and one was added, so the file must hold four less those reported
    // as dropped.
    EXPECT_EQ(recordsIn(path), 4 - recorded->oldestDroppedForSize);
    EXPECT_LE(QFileInfo(path).size(), limit);
    // Looking the new record up by its id shows that it was not among those dropped to make room.
    EXPECT_TRUE(store.loadGrowthMatchNow(latest.id).value().has_value());
}

TEST(HistoryUpkeep, OnlyAHistoryTooLargeToReadIsToldAsSetAside)
{
    struct Case {
        const char *name;
        bool tooLarge; // else unreadable JSON
    };
    for (const Case &c : {Case{"too large", true}, Case{"not JSON", false}}) {
        SCOPED_TRACE(c.name);
        // A fresh folder for each case, so the search for set-aside files below finds only this
        // case's own.
        TreeBuilder tree;
        // A small limit of the test's own, so a file of 4097 bytes is already too large.
        const qint64 limit = 4096;
        if (c.tooLarge)
            tree.sparseFile(QStringLiteral("scan-history.json"), limit + 1);
        else
            tree.file(QStringLiteral("scan-history.json"), QByteArray("{not json"));
        const ScanHistoryStore store(tree.path(QStringLiteral("scan-history.json")), platform::posixFileSystem(),
                                     limit);

        const Result<ScanHistoryMatch> recorded = store.recordScanNow(recordWithProjects(1));

        // In both cases the recording itself must succeed: the old file is moved away and a new
        // history started.
        ASSERT_TRUE(recorded) << recorded.error().toStdString();
        const QStringList aside = QDir(tree.root()).entryList({QStringLiteral("scan-history.invalid-*.json")});
        ASSERT_EQ(aside.size(), 1);
        // Both files are set aside, but only the one over the limit is reported; for the
        // unreadable JSON the field stays empty.
        EXPECT_EQ(recorded->setAsideAsTooLarge,
                  c.tooLarge ? std::optional<QString>(tree.path(aside.first())) : std::nullopt);
        EXPECT_EQ(recordsIn(tree.path(QStringLiteral("scan-history.json"))), 1);
    }
}

TEST(HistoryUpkeep, AHistoryTooLargeToReadIsSetAsideAndTheUserIsToldWhereUntilTheNextRecording)
{
    TreeBuilder tree;
    const QString historyPath = tree.path(QStringLiteral("scan-history.json"));
    // The store below is made with its default limit, so the file has to be one byte over that
    // one.
    tree.sparseFile(QStringLiteral("scan-history.json"), ScanHistoryStore::defaultFileByteLimit + 1);
    auto snapshots = std::make_shared<ScanSnapshotStore>(tree.path(QStringLiteral("scan-snapshot.json")));
    ScanSessionController session(ScanResult::empty(), snapshots, std::make_shared<ScanHistoryStore>(historyPath),
                                  true);
    tarnel::testing::ScriptedScanEngine engine;
    session.setScanStarter(engine.starter());
    ScanConfigurationSnapshot configuration;
    configuration.rootPaths = {QStringLiteral("/w")};
    // One whole scan: start it, finish the engine's latest scan, then wait for the future.
    // Finishing has to follow startScan(), since latest() must be the scan just started. A failed
    // ASSERT returns from the lambda only, not from the test.
    const auto scan = [&] {
        QFuture<void> started = session.startScan(configuration.normalized(), {});
        engine.latest().finish(ScanResult::build({}, {}, 1, 0));
        ASSERT_TRUE(tarnel::testing::waitForFuture(started));
    };

    scan();
    const QStringList aside = QDir(tree.root()).entryList({QStringLiteral("scan-history.invalid-*")});
    ASSERT_EQ(aside.size(), 1);
    // Without a message this is an empty string, so the checks below fail with a readable result.
    const QString told = session.growthHistoryErrorMessage().value_or(QString());
    EXPECT_TRUE(told.contains(QStringLiteral("larger than its limit of 128 MiB"))) << told.toStdString();
    EXPECT_TRUE(told.contains(tree.path(aside.first()))) << told.toStdString();
    // The new history holds only this scan, so there is no earlier one to measure growth against.
    EXPECT_EQ(session.growthState(), ScanGrowthState::awaitingBaseline()) << "the new history is in use";

    // This recording finds a history of ordinary size, so it has nothing to report and the earlier
    // message must be gone.
    scan();
    EXPECT_EQ(session.growthHistoryErrorMessage(), std::nullopt) << "told once, not after every scan";
}
