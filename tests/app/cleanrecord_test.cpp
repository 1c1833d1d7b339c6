/*
 * Covers the way from the results of a clean to a stored record: the counts and byte sums taken
 * from the items, the JSON text written for them, the rules for reading such text back, and the
 * file name. One helper builds item results to feed makeCleanRecord; the other builds record JSON
 * by hand, so decoding is tested on text the encoder did not write. A fixed record id allows the
 * expected JSON and file name to be spelled out in full. Nothing here touches the disk.
 */
#include "app/cleanrecord.h"

#include "base/uuidtext.h"
#include "support/storedforms.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <limits>

using namespace tarnel;

namespace {

// The parse result is dereferenced while the program starts, before a test could check it, so this
// text has to stay a valid UUID. Its upper-case digits are the spelling the tests expect in the
// JSON and in the file name.
const QUuid recordID = *parseUuidText(QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF"));

// Every result gets a fresh id but the same project and artefact type, which is why five of them
// still count as one project. A size of nullopt stands for an item that was never measured.
CleanItemResult result(const QString &name, std::optional<qint64> size, CleanItemOutcome outcome)
{
    CleanItemResult item;
    item.id = QUuid::createUuid();
    item.path = QStringLiteral("/work/shop/") + name;
    item.displayName = name;
    item.artefactType = ArtefactType::nodeModules;
    item.projectName = QStringLiteral("shop");
    item.sizeBytes = size;
    item.outcome = std::move(outcome);
    return item;
}

// Starts from a complete record of schema 2, applies the changes, then the removals, so a key
// named in both ends up absent. The item has no size although movedBytes is 10: decoding takes the
// totals as stored and does not work them out again from the items.
QByteArray recordJson(const QJsonObject &changes, const QStringList &removedKeys = {})
{
    QJsonObject object{
        {QStringLiteral("schemaVersion"), 2},
        {QStringLiteral("id"), uuidText(recordID)},
        {QStringLiteral("timestamp"), QStringLiteral("2025-03-01T14:05:09Z")},
        {QStringLiteral("source"), QStringLiteral("downloads")},
        {QStringLiteral("items"), QJsonArray{QJsonObject{{QStringLiteral("path"), QStringLiteral("/d/a.dmg")},
                                                         {QStringLiteral("displayName"), QStringLiteral("a.dmg")},
                                                         {QStringLiteral("artefactType"), QStringLiteral("other")},
                                                         {QStringLiteral("outcome"), QStringLiteral("movedToTrash")}}}},
        {QStringLiteral("movedCount"), 1},
        {QStringLiteral("removedCount"), 0},
        {QStringLiteral("skippedCount"), 0},
        {QStringLiteral("failedCount"), 0},
        {QStringLiteral("movedBytes"), 10},
        {QStringLiteral("removedBytes"), 0},
        {QStringLiteral("errors"), QJsonArray()},
    };
    // Inserting replaces the value of a key that is there and adds one that is not, so the same
    // map can spoil a member or bring in an unknown one.
    for (auto it = changes.begin(); it != changes.end(); ++it)
        object.insert(it.key(), it.value());
    for (const QString &key : removedKeys)
        object.remove(key);
    return QJsonDocument(object).toJson();
}

} // namespace

// Five results cover the four outcomes, with two moves so that one of them can lack a size. An
// unmeasured item counts as moved but adds nothing to the sum: sizes 100 and none give movedCount
// 2 and movedBytes 100.
TEST(CleanRecord, RecordOfResultsCountsEachOutcomeAndKeepsTheReasons)
{
    const CleanItemResults results{
        result(QStringLiteral("a"), 100,
               CleanItemOutcome::movedToTrash(QStringLiteral("/home/u/.local/share/Trash/files/a"))),
        result(QStringLiteral("b"), std::nullopt, CleanItemOutcome::movedToTrash()),
        result(QStringLiteral("c"), 7, CleanItemOutcome::removedViaCommand(QStringLiteral("simctl"))),
        result(QStringLiteral("d"), 5,
               CleanItemOutcome::skippedProtected(QStringLiteral("Protected item \u2014 never moved to Trash."))),
        result(QStringLiteral("e"), 3, CleanItemOutcome::failed(QStringLiteral("gone"))),
    };
    const QDateTime when = QDateTime(QDate(2025, 3, 1), QTime(14, 5, 9), Qt::UTC);
    const CleanOperationRecord record = makeCleanRecord(results, CleanOperationRecord::Source::projectScan, when,
                                                        recordID);

    EXPECT_EQ(record.movedCount, 2);
    EXPECT_EQ(record.removedCount, 1);
    EXPECT_EQ(record.skippedCount, 1);
    EXPECT_EQ(record.failedCount, 1);
    EXPECT_EQ(record.movedBytes, 100);
    EXPECT_EQ(record.removedBytes, 7);
    // The failure alone makes an error line, put together from the display name and the reason.
    // The skipped item carries a reason as well but is no error.
    EXPECT_EQ(record.errors, QStringList{QStringLiteral("e \u2014 gone")});
    ASSERT_EQ(record.items.size(), 5);
    // The place in the trash is kept when the move reported one. The second move reported none,
    // and the record says so with nullopt rather than an empty path.
    EXPECT_EQ(record.items[0].trashPath, QStringLiteral("/home/u/.local/share/Trash/files/a"));
    EXPECT_EQ(record.items[0].detail, std::nullopt);
    EXPECT_EQ(record.items[1].trashPath, std::nullopt);
    // What the detail holds depends on the outcome: the command for a removal, the reason for a
    // failure, nothing for a plain move.
    EXPECT_EQ(record.items[2].detail, QStringLiteral("simctl"));
    EXPECT_EQ(record.items[3].outcome, QStringLiteral("skippedProtected"));
    EXPECT_EQ(record.items[4].detail, QStringLiteral("gone"));
    EXPECT_EQ(record.items[4].artefactType, QStringLiteral("nodeModules"));
    EXPECT_EQ(record.projectCount(), 1);
    // Skipped and failed items together: 5 + 3 = 8. Moved and removed sizes stay out of this sum.
    EXPECT_EQ(record.problemBytes(), 8);
    EXPECT_EQ(record.unmeasuredItemCount(), 1);
}

// These texts end up in files that later runs read back, so renaming an enumerator must not change
// them. For a source the price is high: a text the decoder does not know makes it refuse the whole
// record.
TEST(CleanRecord, StoredSourcesOutcomesAndTypesArePinned)
{
    tarnel::testing::expectStoredForms<CleanOperationRecord::Source>({
        {CleanOperationRecord::Source::projectScan, "projectScan"},
        {CleanOperationRecord::Source::downloads, "downloads"},
    });
    // The two halves of a row are checked separately, so a row pins one outcome and one artefact
    // type at once.
    const struct {
        CleanItemOutcome outcome;
        ArtefactType type;
        const char *storedOutcome;
        const char *storedType;
    } cases[] = {
        {CleanItemOutcome::movedToTrash(), ArtefactType::yarnCache, "movedToTrash", "yarnCache"},
        {CleanItemOutcome::removedViaCommand(QStringLiteral("simctl")), ArtefactType::coreSimulatorUnavailableDevice,
         "removedViaCommand", "coreSimulatorUnavailableDevice"},
        {CleanItemOutcome::skippedProtected(QStringLiteral("p")), ArtefactType::pnpmStore, "skippedProtected",
         "pnpmStore"},
        {CleanItemOutcome::failed(QStringLiteral("f")), ArtefactType::other, "failed", "other"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.storedOutcome);
        // The helper sets nodeModules on whatever it builds, so the type of the row has to be put
        // in afterwards.
        CleanItemResult item = result(QStringLiteral("x"), 1, c.outcome);
        item.artefactType = c.type;
        const CleanOperationRecord::Item stored = recordItem(item);
        EXPECT_EQ(stored.outcome.toStdString(), c.storedOutcome);
        EXPECT_EQ(stored.artefactType.toStdString(), c.storedType);
    }
}

// Two such sizes added in plain 64-bit arithmetic would wrap round to -4. The moved sum and the
// sum of skipped and failed items are both checked, since each has to stop at the maximum.
TEST(CleanRecord, ByteSumsOfHugeSizesSaturateInsteadOfWrapping)
{
    // One below the maximum, so a single size is not yet the expected value: reaching the maximum
    // shows that both sizes were added and the sum was held there.
    const qint64 huge = std::numeric_limits<qint64>::max() - 1;
    const CleanItemResults results{
        result(QStringLiteral("a"), huge, CleanItemOutcome::movedToTrash()),
        result(QStringLiteral("b"), huge, CleanItemOutcome::movedToTrash()),
        result(QStringLiteral("c"), huge, CleanItemOutcome::failed(QStringLiteral("x"))),
        result(QStringLiteral("d"), huge, CleanItemOutcome::skippedProtected(QStringLiteral("y"))),
    };
    const CleanOperationRecord record = makeCleanRecord(results, CleanOperationRecord::Source::projectScan,
                                                        QDateTime::currentDateTimeUtc(), recordID);
    EXPECT_EQ(record.movedBytes, std::numeric_limits<qint64>::max());
    EXPECT_EQ(record.problemBytes(), std::numeric_limits<qint64>::max());
}

// The text is compared byte for byte, so key order, indentation, the empty array spread over two
// lines and the final line break are all part of what is pinned.
TEST(CleanRecord, EncodesSortedPrettyJsonWithoutAbsentMembersAndAlwaysTheCurrentSchema)
{
    CleanOperationRecord record;
    record.schemaVersion = 0; // as read from an old file
    record.id = recordID;
    // The 700 milliseconds are there to be lost: the text holds whole seconds, so the time read
    // back below is 14:05:09 exactly and not the one set here.
    record.timestamp = QDateTime(QDate(2025, 3, 1), QTime(14, 5, 9, 700), Qt::UTC);
    // The five nullopt members are missing from the expected text altogether, not written as null.
    // Read back, they must be nullopt again for the items to compare equal.
    record.items.append(CleanOperationRecord::Item{
        QStringLiteral("/w/node_modules"), QStringLiteral("node_modules"), QStringLiteral("nodeModules"), std::nullopt,
        std::nullopt, std::nullopt, 42, QStringLiteral("movedToTrash"), std::nullopt, std::nullopt});
    record.movedCount = 1;
    record.movedBytes = 42;

    const QByteArray expected = "{\n"
                                "    \"errors\": [\n"
                                "    ],\n"
                                "    \"failedCount\": 0,\n"
                                "    \"id\": \"6F9619FF-8B86-D011-B42D-00C04FC964FF\",\n"
                                "    \"items\": [\n"
                                "        {\n"
                                "            \"artefactType\": \"nodeModules\",\n"
                                "            \"displayName\": \"node_modules\",\n"
                                "            \"outcome\": \"movedToTrash\",\n"
                                "            \"path\": \"/w/node_modules\",\n"
                                "            \"sizeBytes\": 42\n"
                                "        }\n"
                                "    ],\n"
                                "    \"movedBytes\": 42,\n"
                                "    \"movedCount\": 1,\n"
                                "    \"removedBytes\": 0,\n"
                                "    \"removedCount\": 0,\n"
                                "    \"schemaVersion\": 2,\n"
                                "    \"skippedCount\": 0,\n"
                                "    \"source\": \"projectScan\",\n"
                                "    \"timestamp\": \"2025-03-01T14:05:09Z\"\n"
                                "}\n";
    EXPECT_EQ(encodeCleanRecord(record), expected);

    const Result<CleanOperationRecord> back = decodeCleanRecord(expected);
    ASSERT_TRUE(back) << back.error().toStdString();
    // The record went in with schema 0 and comes back with 2, because the encoder writes the
    // current number and ignores the one in the record.
    EXPECT_EQ(back->schemaVersion, 2);
    EXPECT_EQ(back->items, record.items);
    EXPECT_EQ(back->timestamp, QDateTime(QDate(2025, 3, 1), QTime(14, 5, 9), Qt::UTC));
}

// Each row departs from the complete record in at most one respect, apart from the old file, which
// lacks two members. Schema and source may be missing and unknown members are passed over, but a
// missing errors list, a wrong type or an unknown source fails the whole record.
TEST(CleanRecord, DecodingFollowsTheRulesOfEachMember)
{
    struct Case {
        const char *name;
        QJsonObject changes;
        QStringList removed;
        std::optional<QString> error; // a fragment of the error, or success
    };
    // Errors name the member by its path, with the index inside a list: an item without an outcome
    // is reported as items[0].outcome. Schema 3 is refused although the rest of that record would
    // decode.
    const Case cases[] = {
        {"complete", {}, {}, std::nullopt},
        {"old file without schema or source",
         {},
         {QStringLiteral("schemaVersion"), QStringLiteral("source")},
         std::nullopt},
        {"unknown members ignored", {{QStringLiteral("colour"), QStringLiteral("blue")}}, {}, std::nullopt},
        {"newer schema",
         {{QStringLiteral("schemaVersion"), 3}},
         {},
         QStringLiteral("This clean record uses schema 3, but this Tarnel version supports up to 2.")},
        {"unknown source", {{QStringLiteral("source"), QStringLiteral("cloud")}}, {}, QStringLiteral("source")},
        {"no errors", {}, {QStringLiteral("errors")}, QStringLiteral("errors")},
        {"count of the wrong type",
         {{QStringLiteral("movedCount"), QStringLiteral("1")}},
         {},
         QStringLiteral("movedCount")},
        {"item without outcome",
         {{QStringLiteral("items"), QJsonArray{QJsonObject{{QStringLiteral("path"), QStringLiteral("/a")},
                                                           {QStringLiteral("displayName"), QStringLiteral("a")},
                                                           {QStringLiteral("artefactType"), QStringLiteral("other")}}}}},
         {},
         QStringLiteral("The required value \u201Citems[0].outcome\u201D is missing.")},
        {"error that is not text",
         {{QStringLiteral("errors"), QJsonArray{1}}},
         {},
         QStringLiteral("The value \u201Cerrors[0]\u201D is not a string.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Result<CleanOperationRecord> record = decodeCleanRecord(recordJson(c.changes, c.removed));
        if (!c.error) {
            ASSERT_TRUE(record) << record.error().toStdString();
            // A row that expects success has no error text, so the checks below must not be
            // reached with it.
            continue;
        }
        ASSERT_FALSE(record);
        EXPECT_TRUE(record.error().contains(*c.error)) << record.error().toStdString();
    }

    // The table shows that such a file decodes; this shows what the gaps turn into. A missing
    // schema reads as 0 and a missing source as projectScan, and encoding the record again brings
    // it up to schema 2.
    const Result<CleanOperationRecord> old = decodeCleanRecord(
        recordJson({}, {QStringLiteral("schemaVersion"), QStringLiteral("source")}));
    ASSERT_TRUE(old);
    EXPECT_EQ(old->schemaVersion, 0);
    EXPECT_EQ(old->source, CleanOperationRecord::Source::projectScan);
    EXPECT_TRUE(encodeCleanRecord(*old).contains("\"schemaVersion\": 2"));
}

// The time is given as local time, so 14:05:09 becomes 140509 in whatever zone the test runs. With
// the year first and fixed widths, names sorted as text are also sorted by time, which the paging
// of the history builds on.
TEST(CleanRecord, FileNameCarriesTheLocalTimeAndTheUpperCaseID)
{
    CleanOperationRecord record;
    record.id = recordID;
    record.timestamp = QDateTime(QDate(2025, 3, 1), QTime(14, 5, 9), Qt::LocalTime);
    EXPECT_EQ(cleanRecordFileName(record),
              QStringLiteral("clean-20250301-140509-6F9619FF-8B86-D011-B42D-00C04FC964FF.json"));
}
