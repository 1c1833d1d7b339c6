// Files written by an earlier build of Tarnel must keep loading after their
// readers and writers change: a saved scan, the scan history and a clean
// record, as written then (tests/app/fixtures), decode to what was saved and
// write back byte for byte.

#include "app/cleanrecord.h"
#include "model/sampledata.h"
#include "session/scanhistorystore.h"
#include "session/scansnapshot.h"
#include "session/scansnapshotstore.h"
#include "support/treebuilder.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace tarnel;
using tarnel::testing::TreeBuilder;

namespace {

// The macro has to expand to a string literal, because it is joined to "/" at compile time. A file
// that cannot be opened fails the expectation but does not stop the test: the caller gets empty
// bytes and goes on.
QByteArray fixtureBytes(const char *name)
{
    QFile file(QStringLiteral(TARNEL_STORED_FIXTURES "/") + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// Pads n with zeros to the twelve digits of the last UUID group, so 20 ends in 000000000020.
// Decimal digits are valid hex digits, and n must not be negative. The ids are baked into the
// fixtures, so changing this form breaks the comparisons with them.
QUuid fixedId(int n)
{
    return QUuid(QStringLiteral("{6f1c2d3e-4a5b-4c6d-8e7f-%1}").arg(n, 12, 10, QLatin1Char('0')));
}

const QDateTime at(QDate(2026, 11, 2), QTime(14, 5, 9), Qt::UTC);

// Three scans of one configuration; the third is compared with the second.
QList<ScanHistoryRecord> storedHistory()
{
    QList<ScanHistoryRecord> records;
    for (int i = 0; i < 3; ++i) {
        ScanHistoryRecord record;
        record.id = fixedId(10 + i);
        record.capturedAt = at.addDays(i);
        record.configurationFingerprint = QString(64, QLatin1Char('e'));
        // The totals are 1,000,000, then 1,004,096, then 1,008,192. Each equals the sum of the two
        // projects below, as only the first project grows with i.
        record.totalDetectedBytes = 1'000'000 + i * 4096;
        // False for the middle record only, as is the last member of its second project, so both
        // values of each flag occur in the list.
        record.isTotalComparable = i != 1;
        record.projects = {
            ScanHistoryProject{QString(64, QLatin1Char('1')), QStringLiteral("shop"), 600'000 + i * 4096, true},
            ScanHistoryProject{QString(64, QLatin1Char('2')), QStringLiteral("Zürich \"tools\""), 400'000, i != 1},
        };
        records.append(record);
    }
    return records;
}

// A clean that moved one item, removed one with a tool, skipped one and
// failed one, with every optional member present on some item.
CleanOperationRecord storedCleanRecord()
{
    CleanOperationRecord record;
    record.id = fixedId(20);
    record.timestamp = at;
    // Filled by position, so the values must follow the order in which the item type declares its
    // members.
    record.items = {
        {QStringLiteral("/Users/dev/shop/node_modules"), QStringLiteral("node_modules"), QStringLiteral("nodeModules"),
         QStringLiteral("shop"), QStringLiteral("shop"), QStringLiteral("packages/web"), 524288,
         QStringLiteral("movedToTrash"), std::nullopt,
         QStringLiteral("/Users/dev/.local/share/Trash/files/node_modules")},
        {QStringLiteral("simulator:ABCD"), QStringLiteral("iPhone 12"), QStringLiteral("unavailableSimulator"),
         std::nullopt, std::nullopt, std::nullopt, 1024, QStringLiteral("removedViaCommand"),
         QStringLiteral("xcrun simctl"), std::nullopt},
        {QStringLiteral("/Users/dev/app/.venv"), QStringLiteral(".venv"), QStringLiteral("pythonVenv"),
         QStringLiteral("app"), std::nullopt, std::nullopt, std::nullopt, QStringLiteral("skippedProtected"),
         QStringLiteral("Protected items are never cleaned."), std::nullopt},
        {QStringLiteral("/Users/dev/app/build"), QStringLiteral("build"), QStringLiteral("buildOutput"),
         QStringLiteral("app"), QStringLiteral("app"), std::nullopt, 2048, QStringLiteral("failed"),
         QStringLiteral("The item changed after the scan."), std::nullopt},
    };
    // These totals are set by hand and have to agree with the items: one item for each outcome,
    // 524288 bytes for the moved one and 1024 for the removed one. The 2048 bytes of the failed
    // item count in neither sum.
    record.movedCount = 1;
    record.removedCount = 1;
    record.skippedCount = 1;
    record.failedCount = 1;
    record.movedBytes = 524288;
    record.removedBytes = 1024;
    record.errors = {QStringLiteral("build: The item changed after the scan.")};
    return record;
}

} // namespace

TEST(StoredFiles, ASavedScanWrittenEarlierLoadsAndWritesBackTheSameBytes)
{
    const QByteArray bytes = fixtureBytes("scan-snapshot.json");
    const auto decoded = decodeScanSnapshot(bytes);
    ASSERT_TRUE(decoded) << decoded.error().description.toStdString();
    EXPECT_EQ(decoded->historyRecordID, fixedId(1));
    EXPECT_EQ(decoded->capturedAt, at);
    EXPECT_EQ(decoded->completion, ScanSnapshot::Completion::partial);
    // Only the number of artefacts is compared, and with the current sample data: adding an
    // artefact there fails this line although the stored format is unchanged.
    EXPECT_EQ(decoded->result.artefacts.size(), demoScanResult().artefacts.size());
    ASSERT_EQ(decoded->issues.size(), 1);
    EXPECT_EQ(decoded->issues.at(0).path, QStringLiteral("/Users/dev/locked"));
    // Comparing bytes also catches a changed member order, spacing or number form, which a
    // comparison of decoded values would miss.
    EXPECT_EQ(encodeScanSnapshot(*decoded), bytes);

    // The same bytes again, now as a file read through the store, so that its own loading is
    // covered and not just the decoder.
    TreeBuilder tree;
    tree.file(QStringLiteral("scan-snapshot.json"), bytes);
    const ScanSnapshotLoadResult loaded = ScanSnapshotStore(tree.path(QStringLiteral("scan-snapshot.json"))).loadNow();
    ASSERT_EQ(loaded.kind, ScanSnapshotLoadResult::Kind::loaded) << loaded.message.toStdString();
    EXPECT_EQ(encodeScanSnapshot(*loaded.snapshot), bytes);
}

TEST(StoredFiles, AScanHistoryWrittenEarlierLoadsItsRecords)
{
    TreeBuilder tree;
    tree.file(QStringLiteral("scan-history.json"), fixtureBytes("scan-history.json"));
    const ScanHistoryStore store(tree.path(QStringLiteral("scan-history.json")));
    const QList<ScanHistoryRecord> records = storedHistory();
    const auto match = store.loadGrowthMatchNow(records.at(2).id);
    ASSERT_TRUE(match) << match.error().toStdString();
    // The outer result tells whether loading worked, the optional inside it whether there is a
    // match, hence the double dereference below. The expected match is computed in memory from the
    // same three records.
    ASSERT_TRUE(match->has_value());
    EXPECT_EQ(**match, matchHistoryRecord(records.at(2), records));
    EXPECT_FALSE((*match)->isAwaitingBaseline());
}

TEST(StoredFiles, ACleanRecordWrittenEarlierLoadsAndWritesBackTheSameBytes)
{
    const QByteArray bytes = fixtureBytes("clean-record.json");
    const Result<CleanOperationRecord> decoded = decodeCleanRecord(bytes);
    ASSERT_TRUE(decoded) << decoded.error().toStdString();
    EXPECT_EQ(*decoded, storedCleanRecord());
    EXPECT_EQ(encodeCleanRecord(*decoded), bytes);
}
