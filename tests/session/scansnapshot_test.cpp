#include "base/fastjson.h"
#include "base/jsonwriting.h"
#include "model/sampledata.h"
#include "session/scansnapshot.h"
#include "support/scanresultchecks.h"
#include "support/storedforms.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace tarnel;
using tarnel::testing::expectSameResult;

namespace {

// The sample dataset as a file would give it back (dates in whole seconds).
ScanResult storedDemo()
{
    return *scanResultFromJson(toJson(demoScanResult()));
}

ScanSnapshot sampleSnapshot()
{
    ScanSnapshot snapshot;
    snapshot.capturedAt = QDateTime(QDate(2026, 3, 1), QTime(9, 30, 15, 250), Qt::UTC);
    snapshot.rootPaths = {QStringLiteral("/Users/dev/Zed"), QStringLiteral("/Users/dev/a b")};
    snapshot.configurationFingerprint = QString(64, QLatin1Char('a'));
    snapshot.completion = ScanSnapshot::Completion::complete;
    snapshot.historyRecordID = QUuid::createUuid();
    snapshot.result = storedDemo();
    snapshot.issues = {ScanIssue{QUuid::createUuid(), QStringLiteral("/Users/dev/locked"),
                                 ScanIssue::Kind::unreadableDirectory, QStringLiteral("Permission denied")}};
    return snapshot;
}

QJsonObject asObject(const QByteArray &bytes)
{
    return QJsonDocument::fromJson(bytes).object();
}

} // namespace

TEST(ScanSnapshotCodecTest, TheStreamedTextIsTheEncodedTextAndASinkErrorStopsIt)
{
    const ScanSnapshot snapshot = sampleSnapshot();
    QByteArray streamed;
    int pieces = 0;
    const platform::FileSystem::ContentSink gather = [&](const char *data, qsizetype size) {
        streamed.append(data, size);
        ++pieces;
        return 0;
    };
    EXPECT_EQ(writeScanSnapshot(snapshot, gather), 0);
    EXPECT_EQ(streamed, encodeScanSnapshot(snapshot));

    // Small pieces, so that escaped slashes meet the piece boundaries.
    streamed.clear();
    pieces = 0;
    fastjson::EscapingOutput output(gather, 7);
    {
        fastjson::Writer writer(output);
        fastjson::writeString(writer, QStringLiteral("/Users/dev/a/b/c/d/e/f/g"));
    }
    EXPECT_EQ(output.finish(), 0);
    EXPECT_EQ(streamed, QByteArray(R"("\/Users\/dev\/a\/b\/c\/d\/e\/f\/g")"));
    EXPECT_GT(pieces, 5);

    int calls = 0;
    const platform::FileSystem::ContentSink full = [&](const char *, qsizetype) {
        ++calls;
        return ENOSPC;
    };
    EXPECT_EQ(writeScanSnapshot(snapshot, full), ENOSPC);
    fastjson::EscapingOutput failing(full, 7);
    {
        fastjson::Writer writer(failing);
        fastjson::writeString(writer, QStringLiteral("/Users/dev/a/b/c/d/e/f/g"));
    }
    EXPECT_EQ(failing.finish(), ENOSPC);
    EXPECT_EQ(calls, 2) << "nothing more is handed on after the first error";
}

TEST(ScanSnapshotCodecTest, RoundTripKeepsEveryFieldButSubSeconds)
{
    const ScanSnapshot original = sampleSnapshot();
    ASSERT_FALSE(original.result.artefacts.isEmpty());
    const auto back = decodeScanSnapshot(encodeScanSnapshot(original));
    ASSERT_TRUE(back) << back.error().description.toStdString();
    EXPECT_EQ(back->schemaVersion, 2);
    EXPECT_EQ(back->capturedAt, QDateTime(QDate(2026, 3, 1), QTime(9, 30, 15), Qt::UTC));
    EXPECT_EQ(back->rootPaths, original.rootPaths);
    EXPECT_EQ(back->configurationFingerprint, original.configurationFingerprint);
    EXPECT_EQ(back->completion, ScanSnapshot::Completion::complete);
    EXPECT_EQ(back->historyRecordID, original.historyRecordID);
    expectSameResult(back->result, original.result);
    EXPECT_EQ(back->issues, original.issues);
}

TEST(ScanSnapshotCodecTest, FileIsPrettySortedWithEscapedSlashesAndNoAbsentKeys)
{
    ScanSnapshot snapshot = sampleSnapshot();
    snapshot.historyRecordID.reset();
    snapshot.completion = ScanSnapshot::Completion::partial;
    const QByteArray bytes = encodeScanSnapshot(snapshot);
    EXPECT_TRUE(bytes.contains("\n  \"capturedAt\": \"2026-03-01T09:30:15Z\""));
    EXPECT_TRUE(bytes.contains("\"file:\\/\\/\\/Users\\/dev\\/locked\""));
    EXPECT_FALSE(bytes.contains("historyRecordID"));
    EXPECT_FALSE(bytes.contains("null"));
    EXPECT_LT(bytes.indexOf("\"capturedAt\""), bytes.indexOf("\"completion\""));
    EXPECT_LT(bytes.indexOf("\"issues\""), bytes.indexOf("\"result\""));
    EXPECT_LT(bytes.lastIndexOf("\"rootPaths\""), bytes.lastIndexOf("\"schemaVersion\""));
    const QJsonObject object = asObject(bytes);
    EXPECT_EQ(object.value(QStringLiteral("completion")).toString(), QStringLiteral("partial"));
    EXPECT_EQ(object.value(QStringLiteral("issues")).toArray().at(0).toObject().value(QStringLiteral("id")).toString(),
              snapshot.issues[0].id.toString(QUuid::WithoutBraces).toUpper());
}

TEST(ScanSnapshotCodecTest, AgreesWithTheModelsOwnJsonOfTheResult)
{
    const ScanSnapshot snapshot = sampleSnapshot();
    // What this codec writes, the model's reader reads...
    const QJsonObject written = asObject(encodeScanSnapshot(snapshot));
    const Result<ScanResult> viaModel = scanResultFromJson(written.value(QStringLiteral("result")).toObject());
    ASSERT_TRUE(viaModel) << viaModel.error().toStdString();
    expectSameResult(*viaModel, snapshot.result);
    // ... and what the model writes, this codec reads.
    QJsonObject modelWritten = written;
    modelWritten.insert(QStringLiteral("result"), toJson(snapshot.result));
    const auto back = decodeScanSnapshot(prettyJson(modelWritten));
    ASSERT_TRUE(back) << back.error().description.toStdString();
    expectSameResult(back->result, snapshot.result);
}

TEST(ScanSnapshotCodecTest, IssueLabelOfARootThatLostAccessRoundTrips)
{
    ScanSnapshot snapshot = sampleSnapshot();
    snapshot.issues = {ScanIssue{QUuid::createUuid(), QStringLiteral("Access needs to be re-granted"),
                                 ScanIssue::Kind::bookmarkAccess,
                                 QStringLiteral("The saved folder permission could not be restored. Add the folder "
                                                "again in Settings.")}};
    const auto back = decodeScanSnapshot(encodeScanSnapshot(snapshot));
    ASSERT_TRUE(back) << back.error().description.toStdString();
    EXPECT_EQ(back->issues, snapshot.issues);
    // The model's reader of an issue takes it too.
    EXPECT_TRUE(scanIssueFromJson(toJson(snapshot.issues[0])));
    // A relative path or another scheme still names no stored location.
    for (const char *text : {"../etc/passwd", "http://example.com/x", ""})
        EXPECT_FALSE(scanIssuePathFromText(QString::fromUtf8(text))) << text;
}

TEST(ScanSnapshotCodecTest, DecodingFailuresByKind)
{
    const QJsonObject valid = asObject(encodeScanSnapshot(sampleSnapshot()));
    auto edited = [&](const std::function<void(QJsonObject &)> &edit) {
        QJsonObject object = valid;
        edit(object);
        return prettyJson(object);
    };
    struct Case {
        const char *name;
        QByteArray bytes;
        ScanSnapshotDecodeError::Kind kind;
    };
    const Case cases[] = {
        {"not JSON", QByteArrayLiteral("{ not json"), ScanSnapshotDecodeError::Kind::corrupt},
        {"an array", QByteArrayLiteral("[1]"), ScanSnapshotDecodeError::Kind::corrupt},
        {"no schema", edited([](auto &o) { o.remove(QStringLiteral("schemaVersion")); }),
         ScanSnapshotDecodeError::Kind::corrupt},
        {"schema as text", edited([](auto &o) { o.insert(QStringLiteral("schemaVersion"), QStringLiteral("2")); }),
         ScanSnapshotDecodeError::Kind::corrupt},
        {"unknown completion", edited([](auto &o) { o.insert(QStringLiteral("completion"), QStringLiteral("done")); }),
         ScanSnapshotDecodeError::Kind::corrupt},
        {"no result", edited([](auto &o) { o.remove(QStringLiteral("result")); }),
         ScanSnapshotDecodeError::Kind::corrupt},
        {"bad date", edited([](auto &o) { o.insert(QStringLiteral("capturedAt"), QStringLiteral("yesterday")); }),
         ScanSnapshotDecodeError::Kind::corrupt},
        {"newer schema, broken rest", edited([](auto &o) {
             o.insert(QStringLiteral("schemaVersion"), 3);
             o.remove(QStringLiteral("result"));
         }),
         ScanSnapshotDecodeError::Kind::unsupportedSchema},
    };
    for (const Case &c : cases) {
        const auto decoded = decodeScanSnapshot(c.bytes);
        ASSERT_FALSE(decoded) << c.name;
        EXPECT_EQ(decoded.error().kind, c.kind) << c.name;
        EXPECT_FALSE(decoded.error().description.isEmpty()) << c.name;
    }
    const auto newer = decodeScanSnapshot(edited([](auto &o) { o.insert(QStringLiteral("schemaVersion"), 3); }));
    EXPECT_EQ(newer.error().description,
              QStringLiteral("The saved scan was created by a newer Tarnel version (schema 3; supported 2)."));
}

TEST(ScanSnapshotCodecTest, OlderSchemasWithEveryKeyLoad)
{
    for (int schema : {0, 1}) {
        QJsonObject object = asObject(encodeScanSnapshot(sampleSnapshot()));
        object.insert(QStringLiteral("schemaVersion"), schema);
        object.remove(QStringLiteral("historyRecordID"));
        const auto decoded = decodeScanSnapshot(prettyJson(object));
        ASSERT_TRUE(decoded) << schema;
        EXPECT_EQ(decoded->schemaVersion, schema);
        EXPECT_FALSE(decoded->historyRecordID);
    }
}

TEST(ScanSnapshotCodecTest, StoredCompletionsAndIssueKindsArePinned)
{
    tarnel::testing::expectStoredForms<ScanSnapshot::Completion>({
        {ScanSnapshot::Completion::complete, "complete"},
        {ScanSnapshot::Completion::partial, "partial"},
    });
    tarnel::testing::expectStoredForms<ScanIssue::Kind>({
        {ScanIssue::Kind::bookmarkAccess, "bookmarkAccess"},
        {ScanIssue::Kind::unreadableRoot, "unreadableRoot"},
        {ScanIssue::Kind::unreadableDirectory, "unreadableDirectory"},
    });
}

namespace {

// A saved scan as this version writes it, kept byte for byte: a later
// version must read users' existing files to the same cases.
const char savedScanFile[] = R"json({
  "capturedAt": "2026-03-01T09:30:15Z",
  "completion": "partial",
  "configurationFingerprint": "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc",
  "issues": [
    {
      "id": "8D1C6E9A-0B7E-4A57-9A44-3F0C1D2E4B04",
      "kind": "unreadableRoot",
      "message": "Permission denied",
      "path": "file:\/\/\/home\/dev\/locked"
    }
  ],
  "result": {
    "artefacts": [
      {
        "artefactType": "yarnCache",
        "displayName": "yarn",
        "ecosystem": "node",
        "id": "8D1C6E9A-0B7E-4A57-9A44-3F0C1D2E4B01",
        "isProtectedByRule": false,
        "isRecentlyActive": false,
        "isSelectedByDefault": false,
        "lastModified": "2026-02-27T18:04:05Z",
        "measurementStatus": "calculated",
        "path": "file:\/\/\/home\/dev\/.cache\/yarn",
        "reason": "Package manager cache.",
        "safetyLevel": "safe",
        "sizeBytes": 4096
      },
      {
        "artefactType": "pnpmStore",
        "displayName": "store",
        "ecosystem": "node",
        "id": "8D1C6E9A-0B7E-4A57-9A44-3F0C1D2E4B02",
        "isProtectedByRule": false,
        "isRecentlyActive": false,
        "isSelectedByDefault": false,
        "lastModified": "2026-02-27T18:04:05Z",
        "measurementStatus": "estimated",
        "path": "file:\/\/\/home\/dev\/.local\/share\/pnpm\/store",
        "reason": "Package manager cache.",
        "safetyLevel": "rebuildableButCostly",
        "sizeBytes": 4096
      },
      {
        "artefactType": "rustTarget",
        "displayName": "target",
        "ecosystem": "rust",
        "id": "8D1C6E9A-0B7E-4A57-9A44-3F0C1D2E4B03",
        "isProtectedByRule": false,
        "isRecentlyActive": false,
        "isSelectedByDefault": false,
        "lastModified": "2026-02-27T18:04:05Z",
        "measurementStatus": "permissionDenied",
        "path": "file:\/\/\/home\/dev\/app\/target",
        "reason": "Package manager cache.",
        "safetyLevel": "reviewFirst",
        "sizeBytes": 4096
      }
    ],
    "measuredBytes": 8192,
    "projects": [],
    "protectedBytes": 0,
    "reviewBytes": 4096,
    "safeBytes": 8192,
    "totalProjectCount": 0,
    "totalReclaimableBytes": 12288
  },
  "rootPaths": [
    "\/home\/dev"
  ],
  "schemaVersion": 2
})json";

ArtefactItem savedItem(const char *id, const QString &path, EcosystemCategory ecosystem, ArtefactType type,
                       MeasurementStatus status, SafetyLevel level)
{
    ArtefactItem item;
    item.id = QUuid::fromString(QLatin1String(id));
    item.path = path;
    item.displayName = path.section(QLatin1Char('/'), -1);
    item.ecosystem = ecosystem;
    item.artefactType = type;
    item.sizeBytes = 4096;
    item.measurementStatus = status;
    item.safetyLevel = level;
    item.lastModified = QDateTime(QDate(2026, 2, 27), QTime(18, 4, 5), Qt::UTC);
    item.reason = QStringLiteral("Package manager cache.");
    return item;
}

ScanSnapshot savedScan()
{
    ScanSnapshot snapshot;
    snapshot.capturedAt = QDateTime(QDate(2026, 3, 1), QTime(9, 30, 15), Qt::UTC);
    snapshot.rootPaths = {QStringLiteral("/home/dev")};
    snapshot.configurationFingerprint = QString(64, QLatin1Char('c'));
    snapshot.completion = ScanSnapshot::Completion::partial;
    snapshot.result = ScanResult::build(
        {savedItem("{8d1c6e9a-0b7e-4a57-9a44-3f0c1d2e4b01}", QStringLiteral("/home/dev/.cache/yarn"),
                   EcosystemCategory::node, ArtefactType::yarnCache, MeasurementStatus::calculated, SafetyLevel::safe),
         savedItem("{8d1c6e9a-0b7e-4a57-9a44-3f0c1d2e4b02}", QStringLiteral("/home/dev/.local/share/pnpm/store"),
                   EcosystemCategory::node, ArtefactType::pnpmStore, MeasurementStatus::estimated,
                   SafetyLevel::rebuildableButCostly),
         savedItem("{8d1c6e9a-0b7e-4a57-9a44-3f0c1d2e4b03}", QStringLiteral("/home/dev/app/target"),
                   EcosystemCategory::rust, ArtefactType::rustTarget, MeasurementStatus::permissionDenied,
                   SafetyLevel::reviewFirst)},
        {}, 0, 8192);
    snapshot.issues = {ScanIssue{QUuid::fromString(QLatin1String("{8d1c6e9a-0b7e-4a57-9a44-3f0c1d2e4b04}")),
                                 QStringLiteral("/home/dev/locked"), ScanIssue::Kind::unreadableRoot,
                                 QStringLiteral("Permission denied")}};
    return snapshot;
}

} // namespace

TEST(ScanSnapshotCodecTest, AFileWrittenByThisVersionReadsBackToTheSameCases)
{
    const QByteArray file(savedScanFile);
    EXPECT_EQ(encodeScanSnapshot(savedScan()).toStdString(), file.toStdString());

    const auto decoded = decodeScanSnapshot(file);
    ASSERT_TRUE(decoded) << decoded.error().description.toStdString();
    EXPECT_EQ(decoded->completion, ScanSnapshot::Completion::partial);
    expectSameResult(decoded->result, savedScan().result);
    EXPECT_EQ(decoded->issues, savedScan().issues);
}
