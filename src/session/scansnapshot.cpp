/*
 * Turns a saved scan into JSON and back. Both encoders run the same writer and differ only in
 * where the text goes, a byte array or a sink, so a snapshot gives the same document either way.
 * Decoding parses the whole text, checks the schema version and only then reads the fields, giving
 * up at the first one it cannot accept. Writer and reader share no list of keys: a field added to
 * one has to be added to the other by hand.
 */
#include "session/scansnapshot.h"

#include "base/fastjson.h"
#include "base/jsonreading.h"
#include "model/scanresultjson.h"
#include "session/sessiontexts.h"

namespace tarnel {

namespace fj = fastjson;

namespace {

// Keys go out in the order of these calls, so the sorted order is kept by hand: a new key belongs
// at its alphabetical place.
void writeIssue(fj::Writer &w, const ScanIssue &issue)
{
    w.StartObject();
    fj::writeKey(w, "id");
    fj::writeUuid(w, issue.id);
    fj::writeKey(w, "kind");
    fj::writeString(w, rawValue(issue.kind));
    fj::writeKey(w, "message");
    fj::writeString(w, issue.message);
    fj::writeKey(w, "path");
    fj::writePath(w, issue.path);
    w.EndObject();
}

Result<ScanIssue> readIssue(const fj::Record &record)
{
    ScanIssue issue;
    TARNEL_READ_OR_FAIL(issue.id, fj::requiredUuid(record, "id"));
    QString path;
    TARNEL_READ_OR_FAIL(path, fj::requiredString(record, "path"));
    // A JSON string can still fail to be a path, so the text goes through its own parser, and a
    // refusal is reported as a wrong type at this key.
    const std::optional<QString> parsedPath = scanIssuePathFromText(path);
    if (!parsedPath)
        return fail(jsontext::wrongType(record.where("path"), jsontext::aFileUrl));
    issue.path = *parsedPath;
    TARNEL_READ_OR_FAIL(issue.kind, fj::requiredEnum<ScanIssue::Kind>(record, "kind"));
    TARNEL_READ_OR_FAIL(issue.message, fj::requiredString(record, "message"));
    return issue;
}

Result<ScanSnapshot> readSnapshot(const fj::Record &record)
{
    ScanSnapshot snapshot;
    TARNEL_READ_OR_FAIL(snapshot.schemaVersion, fj::requiredInteger(record, "schemaVersion"));
    TARNEL_READ_OR_FAIL(snapshot.capturedAt, fj::requiredDate(record, "capturedAt"));
    const fj::Value *roots = nullptr;
    TARNEL_READ_OR_FAIL(roots, fj::requiredArray(record, "rootPaths"));
    for (rapidjson::SizeType i = 0; i < roots->Size(); ++i) {
        // Each element gets its own record, built from the key and its index, so that an error can
        // name the place: a number as third root is reported for index 2 of rootPaths.
        const fj::Record root((*roots)[i], record, "rootPaths", i);
        if (!root.object().IsString())
            return fail(jsontext::wrongType(root.place(), jsontext::aString));
        snapshot.rootPaths.append(fj::text(root.object()));
    }
    TARNEL_READ_OR_FAIL(snapshot.configurationFingerprint, fj::requiredString(record, "configurationFingerprint"));
    TARNEL_READ_OR_FAIL(snapshot.completion, fj::requiredEnum<ScanSnapshot::Completion>(record, "completion"));
    // Optional because the writer leaves the key out when the snapshot has no history record.
    TARNEL_READ_OR_FAIL(snapshot.historyRecordID, fj::optionalUuid(record, "historyRecordID"));
    const fj::Value *result = nullptr;
    TARNEL_READ_OR_FAIL(result, fj::requiredObject(record, "result"));
    fj::Interner strings;
    TARNEL_READ_OR_FAIL(snapshot.result, readScanResult(fj::Record(*result, record, "result"), strings));
    TARNEL_READ_OR_FAIL(snapshot.issues, fj::readObjectList<ScanIssue>(record, "issues", &readIssue));
    return snapshot;
}

ScanSnapshotDecodeError corrupt(const QString &description)
{
    return {ScanSnapshotDecodeError::Kind::corrupt, description, 0};
}

} // namespace

namespace {

void writeSnapshot(fj::EscapingOutput &output, const ScanSnapshot &snapshot)
{
    fj::Writer w(output);
    fj::configure(w);
    w.StartObject();
    fj::writeKey(w, "capturedAt");
    fj::writeDate(w, snapshot.capturedAt);
    fj::writeKey(w, "completion");
    fj::writeString(w, rawValue(snapshot.completion));
    fj::writeKey(w, "configurationFingerprint");
    fj::writeString(w, snapshot.configurationFingerprint);
    if (snapshot.historyRecordID) {
        fj::writeKey(w, "historyRecordID");
        fj::writeUuid(w, *snapshot.historyRecordID);
    }
    fj::writeKey(w, "issues");
    w.StartArray();
    for (const ScanIssue &issue : snapshot.issues)
        writeIssue(w, issue);
    w.EndArray();
    fj::writeKey(w, "result");
    writeJson(w, snapshot.result);
    fj::writeKey(w, "rootPaths");
    w.StartArray();
    for (const QString &root : snapshot.rootPaths)
        fj::writeString(w, root);
    w.EndArray();
    // Sorting puts the version last in the text; the decoder can still check it first because it
    // has parsed the whole document by then.
    fj::writeKey(w, "schemaVersion");
    w.Int64(snapshot.schemaVersion);
    w.EndObject();
}

} // namespace

// The size passed to the output grows with the scan: 100 artefacts give 4096 + 100 * 2048 = 208896
// bytes.
QByteArray encodeScanSnapshot(const ScanSnapshot &snapshot)
{
    // About two kilobytes per artefact with its project.
    fj::EscapingOutput output(4096 + snapshot.result.artefacts.size() * 2048);
    writeSnapshot(output, snapshot);
    return output.take();
}

int writeScanSnapshot(const ScanSnapshot &snapshot, const platform::FileSystem::ContentSink &sink)
{
    fj::EscapingOutput output(sink);
    writeSnapshot(output, snapshot);
    // writeSnapshot returns nothing, so an error from the sink comes out only here.
    return output.finish();
}

Result<ScanSnapshot, ScanSnapshotDecodeError> decodeScanSnapshot(QByteArray bytes)
{
    using Decoded = Result<ScanSnapshot, ScanSnapshotDecodeError>;
    fj::Document document;
    // Parsing in place lets the document's strings point into `bytes`, so that buffer has to stay
    // alive and unchanged until the snapshot has been read.
    if (const Result<bool> parsed = fj::parseInPlace(document, bytes); !parsed)
        return Decoded::failure(corrupt(parsed.error()));
    if (!document.IsObject())
        return Decoded::failure(corrupt(jsontext::notAnObject(QString())));
    const Result<qint64> schema = fj::requiredInteger(document, "schemaVersion");
    if (!schema)
        return Decoded::failure(corrupt(schema.error()));
    // Has to come before the fields are read, or a newer layout could be reported as corrupt.
    // Version 3 stops here with foundSchema 3; versions 2 and 1 go on, and the snapshot keeps the
    // number it was read with.
    if (*schema > ScanSnapshot::currentSchemaVersion) {
        return Decoded::failure({ScanSnapshotDecodeError::Kind::unsupportedSchema,
                                 unsupportedSnapshotSchemaText(*schema, ScanSnapshot::currentSchemaVersion), *schema});
    }
    Result<ScanSnapshot> snapshot = readSnapshot(document);
    if (!snapshot)
        return Decoded::failure(corrupt(snapshot.error()));
    return std::move(*snapshot);
}

} // namespace tarnel
