/*
 * Tests how a ScanSnapshot becomes JSON bytes and comes back, and what the decoder answers when
 * those bytes are damaged, incomplete or of another schema version. Fixtures build a snapshot in
 * memory, the encoder turns it into bytes, and asObject() with prettyJson() lets a test change one
 * member of the parsed text before it is decoded again. The ids in sampleSnapshot() are new on
 * each call, so a test has to keep the snapshot it compares with. savedScan() has fixed ids and
 * dates instead, because its encoding is compared byte for byte with savedScanFile. Streaming is
 * tested with sinks that either gather the bytes or answer with an error.
 */
#include "base/fastjson.h"
#include "base/jsonwriting.h"
#include "model/sampledata.h"
#include "session/scansnapshot.h"
#include "support/scanresultchecks.h"
#include "support/storedforms.h"
#include "support/storedrecords.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace tarnel;
using tarnel::testing::expectSameResult;

namespace {

// The sample dataset as a file would give it back (dates in whole seconds).
ScanResult storedDemo()
{
    // Going through the stored form once drops whatever that form does not keep, so a later
    // comparison with a decoded snapshot can ask for equal values. The dereference relies on the
    // demo result being readable in its own stored form.
    return *tarnel::testing::readStoredBytes(encodeScanResult(demoScanResult()), readScanResult);
}

ScanSnapshot sampleSnapshot()
{
    ScanSnapshot snapshot;
    // The 250 milliseconds are there to be lost: the stored date ends at whole seconds, which the
    // round trip and layout tests both check.
    snapshot.capturedAt = QDateTime(QDate(2026, 3, 1), QTime(9, 30, 15, 250), Qt::UTC);
    snapshot.rootPaths = {QStringLiteral("/Users/dev/Zed"), QStringLiteral("/Users/dev/a b")};
    snapshot.configurationFingerprint = QString(64, QLatin1Char('a'));
    snapshot.completion = ScanSnapshot::Completion::complete;
    snapshot.historyRecordID = QUuid::createUuid();
    // The demo result has already been stored and read once, so a further round trip has to leave
    // it unchanged. With demoScanResult() itself, fractions of a second could differ.
    snapshot.result = storedDemo();
    snapshot.issues = {ScanIssue{QUuid::createUuid(), QStringLiteral("/Users/dev/locked"),
                                 ScanIssue::Kind::unreadableDirectory, QStringLiteral("Permission denied")}};
    return snapshot;
}

QJsonObject asObject(const QByteArray &bytes)
{
    // Bytes that do not parse give an empty object here, not an error. A test then fails at the
    // value it looks up, since each missing key reads as undefined.
    return QJsonDocument::fromJson(bytes).object();
}

} // namespace

TEST(ScanSnapshotCodecTest, TheStreamedTextIsTheEncodedTextAndASinkErrorStopsIt)
{
    const ScanSnapshot snapshot = sampleSnapshot();
    QByteArray streamed;
    int pieces = 0;
    // A sink answers 0 to go on and an errno value to stop. This one counts its calls as well, so
    // that a test can tell streaming in pieces from one single write.
    const platform::FileSystem::ContentSink gather = [&](const char *data, qsizetype size) {
        streamed.append(data, size);
        ++pieces;
        return 0;
    };
    EXPECT_EQ(writeScanSnapshot(snapshot, gather), 0);
    // The streaming and the in-memory encoder must agree to the byte, or a saved file would depend
    // on which of them wrote it.
    EXPECT_EQ(streamed, encodeScanSnapshot(snapshot));

    // Small pieces, so that escaped slashes meet the piece boundaries.
    streamed.clear();
    // Both counters start again, because the gathering sink is used a second time and its captured
    // variables still hold the snapshot's bytes and calls.
    pieces = 0;
    fastjson::EscapingOutput output(gather, 7);
    {
        // The writer lives in a block of its own so that it is gone before finish() is asked for
        // the outcome of the output it wrote to.
        fastjson::Writer writer(output);
        fastjson::writeString(writer, QStringLiteral("/Users/dev/a/b/c/d/e/f/g"));
    }
    EXPECT_EQ(output.finish(), 0);
    // The path has 24 characters, nine of them slashes. Nine added backslashes and two quotes make
    // 35 bytes, and none may be lost or doubled where one piece ends and the next begins.
    EXPECT_EQ(streamed, QByteArray(R"("\/Users\/dev\/a\/b\/c\/d\/e\/f\/g")"));
    // At least six calls are needed to pass, so the 35 bytes cannot have been gathered and handed
    // on at once.
    EXPECT_GT(pieces, 5);

    // Counts over both failing runs below: one call while the snapshot is written and one for the
    // short string, which gives the 2 expected at the end.
    int calls = 0;
    const platform::FileSystem::ContentSink full = [&](const char *, qsizetype) {
        ++calls;
        return ENOSPC;
    };
    // The sink's own error value comes back unchanged, so a caller can still tell a full disk from
    // other failures.
    EXPECT_EQ(writeScanSnapshot(snapshot, full), ENOSPC);
    fastjson::EscapingOutput failing(full, 7);
    {
        fastjson::Writer writer(failing);
        fastjson::writeString(writer, QStringLiteral("/Users/dev/a/b/c/d/e/f/g"));
    }
    // The string is written to its end although the sink has already refused a piece. The output
    // remembers that first error, and finish() reports it.
    EXPECT_EQ(failing.finish(), ENOSPC);
    EXPECT_EQ(calls, 2) << "nothing more is handed on after the first error";
}

TEST(ScanSnapshotCodecTest, RoundTripKeepsEveryFieldButSubSeconds)
{
    const ScanSnapshot original = sampleSnapshot();
    // Guards the comparison of results further down, which would prove little about artefacts if
    // the demo data had none.
    ASSERT_FALSE(original.result.artefacts.isEmpty());
    const auto back = decodeScanSnapshot(encodeScanSnapshot(original));
    ASSERT_TRUE(back) << back.error().description.toStdString();
    // sampleSnapshot() never sets a version, so 2 is what a snapshot is stored with when nobody
    // chooses one.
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
    // Without an id the key has to be left out of the file altogether. The checks below look for
    // the key's name and for the word null, so writing a null in its place fails too.
    snapshot.historyRecordID.reset();
    snapshot.completion = ScanSnapshot::Completion::partial;
    const QByteArray bytes = encodeScanSnapshot(snapshot);
    EXPECT_TRUE(bytes.contains("\n  \"capturedAt\": \"2026-03-01T09:30:15Z\""));
    // A path is stored as a file URL, and each slash is escaped in the JSON text:
    // /Users/dev/locked becomes file:\/\/\/Users\/dev\/locked.
    EXPECT_TRUE(bytes.contains("\"file:\\/\\/\\/Users\\/dev\\/locked\""));
    EXPECT_FALSE(bytes.contains("historyRecordID"));
    EXPECT_FALSE(bytes.contains("null"));
    // Keys are written in alphabetical order. Comparing positions in the raw bytes is what shows
    // it, since a QJsonObject sorts its keys itself and would hide the order in the file.
    EXPECT_LT(bytes.indexOf("\"capturedAt\""), bytes.indexOf("\"completion\""));
    EXPECT_LT(bytes.indexOf("\"issues\""), bytes.indexOf("\"result\""));
    EXPECT_LT(bytes.lastIndexOf("\"rootPaths\""), bytes.lastIndexOf("\"schemaVersion\""));
    const QJsonObject object = asObject(bytes);
    EXPECT_EQ(object.value(QStringLiteral("completion")).toString(), QStringLiteral("partial"));
    // Ids are stored in upper case without braces, while QUuid writes lower case with braces by
    // default, hence the two conversions.
    EXPECT_EQ(object.value(QStringLiteral("issues")).toArray().at(0).toObject().value(QStringLiteral("id")).toString(),
              snapshot.issues[0].id.toString(QUuid::WithoutBraces).toUpper());
}

TEST(ScanSnapshotCodecTest, HoldsTheResultInTheModelsOneStoredForm)
{
    const ScanSnapshot snapshot = sampleSnapshot();
    const QByteArray bytes = encodeScanSnapshot(snapshot);
    // The result in the file is the result's own stored form, one level in.
    QByteArray resultAlone = encodeScanResult(snapshot.result);
    // Each line after the first moves two spaces in, as the result sits one level deeper; the
    // first brace follows its key and stays. JSON strings hold their line breaks escaped, so this
    // replaces only breaks of the layout.
    resultAlone.replace("\n", "\n  ");
    EXPECT_TRUE(bytes.contains(QByteArray("\"result\": ").append(resultAlone)));
    // The nested object must also be readable by the model's own reader, with nothing from the
    // snapshot around it.
    const Result<ScanResult> alone = tarnel::testing::readStored(
        asObject(bytes).value(QStringLiteral("result")).toObject(), readScanResult);
    ASSERT_TRUE(alone) << alone.error().toStdString();
    expectSameResult(*alone, snapshot.result);
}

TEST(ScanSnapshotCodecTest, ErrorsNameTheMemberByItsWholePathInTheFile)
{
    const QJsonObject valid = asObject(encodeScanSnapshot(sampleSnapshot()));
    // Gives the valid file with one member of one list element changed. The list named issues is
    // at the top of the file; other lists are looked up inside result.
    const auto withMember = [&](const QString &list, qsizetype index, const QString &key, const QJsonValue &value) {
        QJsonObject object = valid;
        QJsonObject holder = list == QLatin1String("issues") ? object
                                                             : object.value(QStringLiteral("result")).toObject();
        QJsonArray array = holder.value(list).toArray();
        // Qt's JSON containers hand out copies, so a change here reaches the file only by putting
        // the element back into its array, the array into its holder and the holder into the file.
        // The index must exist: the cases need a demo result with at least three artefacts and two
        // projects.
        QJsonObject element = array.at(index).toObject();
        // Only an undefined value removes the key. The first case passes QJsonValue(), which is
        // null, so there the key stays with a null and must still be reported as missing.
        if (value.isUndefined())
            element.remove(key);
        else
            element.insert(key, value);
        array.replace(index, element);
        holder.insert(list, array);
        // For issues the holder is already the whole file, so it is written as it is.
        if (list == QLatin1String("issues"))
            return prettyJson(holder);
        object.insert(QStringLiteral("result"), holder);
        return prettyJson(object);
    };
    QJsonObject rootNotText = valid;
    // The first root is valid, so the error has to name position 1 and not merely the list.
    rootNotText.insert(QStringLiteral("rootPaths"), QJsonArray{QStringLiteral("/a"), 3});
    QJsonObject resultNotObject = valid;
    resultNotObject.insert(QStringLiteral("result"), QJsonArray());
    // Each error names its member from the root of the file, with list positions counted from
    // zero. The third artefact's reason is result.artefacts[2].reason, and a bad entry in a list
    // within a project ends in detectedEcosystems[0]. The texts are compared whole, so rewording a
    // message means changing it here as well.
    const struct {
        const char *note;
        QByteArray bytes;
        QString error;
    } cases[] = {
        {"missing in an artefact", withMember(QStringLiteral("artefacts"), 2, QStringLiteral("reason"), QJsonValue()),
         QStringLiteral("The required value \u201Cresult.artefacts[2].reason\u201D is missing.")},
        {"project of an artefact that is no object",
         withMember(QStringLiteral("artefacts"), 0, QStringLiteral("project"), 7),
         QStringLiteral("The value \u201Cresult.artefacts[0].project\u201D is not a JSON object.")},
        {"unknown raw value in a project",
         withMember(QStringLiteral("projects"), 1, QStringLiteral("detectedEcosystems"),
                    QJsonArray{QStringLiteral("cobol")}),
         QStringLiteral(
             "The value \u201Ccobol\u201D of \u201Cresult.projects[1].detectedEcosystems[0]\u201D is not valid.")},
        {"issue kind", withMember(QStringLiteral("issues"), 0, QStringLiteral("kind"), QStringLiteral("lost")),
         QStringLiteral("The value \u201Clost\u201D of \u201Cissues[0].kind\u201D is not valid.")},
        {"issue id", withMember(QStringLiteral("issues"), 0, QStringLiteral("id"), true),
         QStringLiteral("The value \u201Cissues[0].id\u201D is not a string.")},
        {"root that is no text", prettyJson(rootNotText),
         QStringLiteral("The value \u201CrootPaths[1]\u201D is not a string.")},
        {"result that is no object", prettyJson(resultNotObject),
         QStringLiteral("The value \u201Cresult\u201D is not a JSON object.")},
    };
    for (const auto &c : cases) {
        const auto decoded = decodeScanSnapshot(c.bytes);
        ASSERT_FALSE(decoded) << c.note;
        EXPECT_EQ(decoded.error().description, c.error) << c.note;
    }
}

TEST(ScanSnapshotCodecTest, IssueLabelOfARootThatLostAccessRoundTrips)
{
    ScanSnapshot snapshot = sampleSnapshot();
    // Here the issue's path is a sentence for the user and not a location on disk. It must survive
    // storing as plain text, without being turned into a path or refused for not being one.
    snapshot.issues = {ScanIssue{QUuid::createUuid(), QStringLiteral("Access needs to be re-granted"),
                                 ScanIssue::Kind::bookmarkAccess,
                                 QStringLiteral("The saved folder permission could not be restored. Add the folder "
                                                "again in Settings.")}};
    const auto back = decodeScanSnapshot(encodeScanSnapshot(snapshot));
    ASSERT_TRUE(back) << back.error().description.toStdString();
    EXPECT_EQ(back->issues, snapshot.issues);
    // A relative path or another scheme still names no stored location.
    for (const char *text : {"../etc/passwd", "http://example.com/x", ""})
        EXPECT_FALSE(scanIssuePathFromText(QString::fromUtf8(text))) << text;
}

TEST(ScanSnapshotCodecTest, IssuesRoundTripAndDamagedOnesFailTheFile)
{
    ScanSnapshot snapshot = sampleSnapshot();
    // A reference into the snapshot, so the two changes below are part of what gets encoded.
    ScanIssue &issue = snapshot.issues[0];
    // Holds three characters with a meaning in URLs. Stored unescaped, the # would begin a
    // fragment and cut the path short, and the % would read as the start of an escape.
    issue.path = QStringLiteral("/Users/dev/a b/50%/#x");
    issue.kind = ScanIssue::Kind::unreadableRoot;
    const QJsonObject file = asObject(encodeScanSnapshot(snapshot));
    const QJsonObject json = file.value(QStringLiteral("issues")).toArray().at(0).toObject();
    EXPECT_EQ(json.value(QStringLiteral("kind")).toString(), QStringLiteral("unreadableRoot"));
    // The space becomes %20, the percent sign %25 and the hash %23, while slashes stay separators.
    // Parsing has already undone the JSON escaping of the slashes.
    EXPECT_EQ(json.value(QStringLiteral("path")).toString(), QStringLiteral("file:///Users/dev/a%20b/50%25/%23x"));
    EXPECT_EQ(json.value(QStringLiteral("id")).toString(), issue.id.toString(QUuid::WithoutBraces).toUpper());
    // Shows that the undamaged file decodes, so each failure below comes from the one member that
    // was changed.
    const auto back = decodeScanSnapshot(encodeScanSnapshot(snapshot));
    ASSERT_TRUE(back) << back.error().description.toStdString();
    EXPECT_EQ(back->issues, snapshot.issues);

    // Each entry damages one member: a kind in the wrong case, a null kind, an id that is no UUID,
    // a number for the path, and a message that is undefined and therefore removed.
    const struct {
        const char *key;
        QJsonValue value;
    } damaged[] = {
        {"kind", QStringLiteral("UnreadableRoot")},     {"kind", QJsonValue()},
        {"id", QStringLiteral("not-a-uuid")},           {"path", QJsonValue(3)},
        {"message", QJsonValue(QJsonValue::Undefined)},
    };
    for (const auto &d : damaged) {
        QJsonObject broken = json;
        if (d.value.isUndefined())
            broken.remove(QString::fromLatin1(d.key));
        else
            broken.insert(QString::fromLatin1(d.key), d.value);
        QJsonObject brokenFile = file;
        brokenFile.insert(QStringLiteral("issues"), QJsonArray{broken});
        // One bad issue fails the whole file. It is not dropped with the rest of the scan still
        // loading.
        EXPECT_FALSE(decodeScanSnapshot(prettyJson(brokenFile))) << d.key;
    }
}

TEST(ScanSnapshotCodecTest, DecodingFailuresByKind)
{
    const QJsonObject valid = asObject(encodeScanSnapshot(sampleSnapshot()));
    // Edits a copy of the valid file, so the cases do not affect one another and each differs from
    // a good file only by its own edit.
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
    // Separates a file that is damaged from one that is merely too new. A schemaVersion given as
    // the text "2" counts as damage, as it is not converted to a number.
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
             // The version has to be judged before the other members. With version 2 a missing
             // result is corrupt, as the case "no result" shows; with version 3 the same gap must
             // be reported as an unsupported schema, because a newer format may be laid out
             // differently.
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
    // The message names both versions, the file's 3 and the highest supported 2, so the user can
    // see which side is behind.
    EXPECT_EQ(newer.error().description,
              QStringLiteral("The saved scan was created by a newer Tarnel version (schema 3; supported 2)."));
}

TEST(ScanSnapshotCodecTest, OlderSchemasWithEveryKeyLoad)
{
    // Both older versions are read by the same rules as version 2, so a file passes when every
    // required key is there.
    for (int schema : {0, 1}) {
        QJsonObject object = asObject(encodeScanSnapshot(sampleSnapshot()));
        object.insert(QStringLiteral("schemaVersion"), schema);
        // This key is optional, so its absence gives an empty id and not an error.
        object.remove(QStringLiteral("historyRecordID"));
        const auto decoded = decodeScanSnapshot(prettyJson(object));
        ASSERT_TRUE(decoded) << schema;
        // The version read from the file is kept and not raised to the current one.
        EXPECT_EQ(decoded->schemaVersion, schema);
        EXPECT_FALSE(decoded->historyRecordID);
    }
}

TEST(ScanSnapshotCodecTest, StoredCompletionsAndIssueKindsArePinned)
{
    // These words are in files users already have. Since an unknown word makes decoding fail,
    // renaming one in the code would make existing scans unreadable.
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

// Fills the members that differ between the three saved artefacts from its arguments and gives the
// others one shared value. The three flags are not set, so the false values in the saved text come
// from the defaults of ArtefactItem.
ArtefactItem savedItem(const char *id, const QString &path, EcosystemCategory ecosystem, ArtefactType type,
                       MeasurementStatus status, SafetyLevel level)
{
    ArtefactItem item;
    item.id = QUuid::fromString(QLatin1String(id));
    item.path = path;
    // Takes the part after the last slash, so /home/dev/app/target is shown as target.
    item.displayName = path.section(QLatin1Char('/'), -1);
    item.ecosystem = ecosystem;
    item.artefactType = type;
    // Three items of this size match the 12288 totalReclaimableBytes in the saved text. The yarn
    // and pnpm items match its 8192 safeBytes, and the one marked reviewFirst its 4096
    // reviewBytes.
    item.sizeBytes = 4096;
    item.measurementStatus = status;
    item.safetyLevel = level;
    item.lastModified = QDateTime(QDate(2026, 2, 27), QTime(18, 4, 5), Qt::UTC);
    item.reason = QStringLiteral("Package manager cache.");
    return item;
}

// Has to describe the same scan as savedScanFile, member by member; a change to one needs the same
// change in the other. No history id is set, which is why that key does not appear in the text.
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
    // Catches a change of format that round trips miss: if encoder and decoder changed alike, they
    // would still agree with each other but not with this text. The literal ends at its closing
    // brace, so a line break added at the end of the file would fail here too.
    EXPECT_EQ(encodeScanSnapshot(savedScan()).toStdString(), file.toStdString());

    // Decodes the fixed text and not freshly encoded bytes, so it stands for a file that was saved
    // earlier.
    const auto decoded = decodeScanSnapshot(file);
    ASSERT_TRUE(decoded) << decoded.error().description.toStdString();
    EXPECT_EQ(decoded->completion, ScanSnapshot::Completion::partial);
    expectSameResult(decoded->result, savedScan().result);
    EXPECT_EQ(decoded->issues, savedScan().issues);
}
