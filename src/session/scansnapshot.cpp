#include "session/scansnapshot.h"

#include "base/fastjson.h"
#include "base/jsonreading.h"

namespace tarnel {

namespace fj = fastjson;

namespace {

void writeEnum(fj::Writer &writer, const QString &raw)
{
    fj::writeString(writer, raw);
}

void writeProject(fj::Writer &w, const ProjectContext &project)
{
    // Keys in ascending byte order, as every file of ours has them.
    w.StartObject();
    fj::writeKey(w, "detectedEcosystems");
    w.StartArray();
    for (EcosystemCategory ecosystem : project.detectedEcosystems)
        writeEnum(w, rawValue(ecosystem));
    w.EndArray();
    fj::writeKey(w, "isRecentlyActive");
    w.Bool(project.isRecentlyActive);
    if (project.lastModified) {
        fj::writeKey(w, "lastModified");
        fj::writeDate(w, *project.lastModified);
    }
    if (project.lockfilePath) {
        fj::writeKey(w, "lockfilePath");
        fj::writePath(w, *project.lockfilePath);
    }
    if (project.packageManager) {
        fj::writeKey(w, "packageManager");
        fj::writeString(w, *project.packageManager);
    }
    fj::writeKey(w, "projectName");
    fj::writeString(w, project.projectName);
    fj::writeKey(w, "projectPath");
    fj::writePath(w, project.projectPath);
    if (project.repositoryPath) {
        fj::writeKey(w, "repositoryPath");
        fj::writePath(w, *project.repositoryPath);
    }
    if (project.subprojectPath) {
        fj::writeKey(w, "subprojectPath");
        fj::writePath(w, *project.subprojectPath);
    }
    w.EndObject();
}

void writeArtefact(fj::Writer &w, const ArtefactItem &item)
{
    w.StartObject();
    fj::writeKey(w, "artefactType");
    writeEnum(w, rawValue(item.artefactType));
    fj::writeKey(w, "displayName");
    fj::writeString(w, item.displayName);
    fj::writeKey(w, "ecosystem");
    writeEnum(w, rawValue(item.ecosystem));
    fj::writeKey(w, "id");
    fj::writeUuid(w, item.id);
    fj::writeKey(w, "isProtectedByRule");
    w.Bool(item.isProtectedByRule);
    fj::writeKey(w, "isRecentlyActive");
    w.Bool(item.isRecentlyActive);
    fj::writeKey(w, "isSelectedByDefault");
    w.Bool(item.isSelectedByDefault);
    if (item.lastModified) {
        fj::writeKey(w, "lastModified");
        fj::writeDate(w, *item.lastModified);
    }
    fj::writeKey(w, "measurementStatus");
    writeEnum(w, rawValue(item.measurementStatus));
    fj::writeKey(w, "path");
    fj::writePath(w, item.path);
    if (item.project) {
        fj::writeKey(w, "project");
        writeProject(w, *item.project);
    }
    fj::writeKey(w, "reason");
    fj::writeString(w, item.reason);
    if (item.rebuildHint) {
        fj::writeKey(w, "rebuildHint");
        fj::writeString(w, *item.rebuildHint);
    }
    if (item.riskNote) {
        fj::writeKey(w, "riskNote");
        fj::writeString(w, *item.riskNote);
    }
    fj::writeKey(w, "safetyLevel");
    writeEnum(w, rawValue(item.safetyLevel));
    if (item.sizeBytes) {
        fj::writeKey(w, "sizeBytes");
        w.Int64(*item.sizeBytes);
    }
    w.EndObject();
}

void writeResult(fj::Writer &w, const ScanResult &result)
{
    w.StartObject();
    fj::writeKey(w, "artefacts");
    w.StartArray();
    for (const ArtefactItem &item : result.artefacts)
        writeArtefact(w, item);
    w.EndArray();
    fj::writeKey(w, "measuredBytes");
    w.Int64(result.measuredBytes);
    fj::writeKey(w, "projects");
    w.StartArray();
    for (const ProjectContext &project : result.projects)
        writeProject(w, project);
    w.EndArray();
    fj::writeKey(w, "protectedBytes");
    w.Int64(result.protectedBytes);
    fj::writeKey(w, "reviewBytes");
    w.Int64(result.reviewBytes);
    fj::writeKey(w, "safeBytes");
    w.Int64(result.safeBytes);
    fj::writeKey(w, "totalProjectCount");
    w.Int64(result.totalProjectCount);
    fj::writeKey(w, "totalReclaimableBytes");
    w.Int64(result.totalReclaimableBytes);
    w.EndObject();
}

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

template <typename E>
Result<E> readEnum(const fj::Value &object, const char *key)
{
    const Result<QString> raw = fj::requiredString(object, key);
    if (!raw)
        return fail(raw.error());
    const std::optional<E> value = enumFromRawValue<E>(*raw);
    if (!value)
        return fail(QStringLiteral("The member \u201C%1\u201D holds an unknown value.").arg(QLatin1String(key)));
    return *value;
}

Result<ProjectContext> readProjectContext(fj::Interner &strings, const fj::Value &object)
{
    if (!object.IsObject())
        return fail(QStringLiteral("The project is not an object."));
    ProjectContext project;
    TARNEL_READ_OR_FAIL(project.projectName, strings.requiredString(object, "projectName"));
    TARNEL_READ_OR_FAIL(project.projectPath, strings.requiredPath(object, "projectPath"));
    TARNEL_READ_OR_FAIL(project.repositoryPath, strings.optionalPath(object, "repositoryPath"));
    TARNEL_READ_OR_FAIL(project.subprojectPath, strings.optionalPath(object, "subprojectPath"));
    const fj::Value *ecosystems = nullptr;
    TARNEL_READ_OR_FAIL(ecosystems, fj::requiredArray(object, "detectedEcosystems"));
    for (const fj::Value &value : ecosystems->GetArray()) {
        const std::optional<EcosystemCategory> ecosystem = value.IsString()
                                                               ? enumFromRawValue<EcosystemCategory>(fj::text(value))
                                                               : std::nullopt;
        if (!ecosystem)
            return fail(QStringLiteral("The member \u201CdetectedEcosystems\u201D holds an unknown value."));
        project.detectedEcosystems.insert(*ecosystem);
    }
    TARNEL_READ_OR_FAIL(project.packageManager, strings.optionalString(object, "packageManager"));
    TARNEL_READ_OR_FAIL(project.lockfilePath, strings.optionalPath(object, "lockfilePath"));
    TARNEL_READ_OR_FAIL(project.lastModified, fj::optionalDate(object, "lastModified"));
    TARNEL_READ_OR_FAIL(project.isRecentlyActive, fj::requiredBool(object, "isRecentlyActive"));
    return project;
}

Result<ArtefactItem> readArtefact(fj::Interner &strings, const fj::Value &object)
{
    if (!object.IsObject())
        return fail(QStringLiteral("The artefact is not an object."));
    ArtefactItem item;
    TARNEL_READ_OR_FAIL(item.id, fj::requiredUuid(object, "id"));
    TARNEL_READ_OR_FAIL(item.path, fj::requiredPath(object, "path"));
    TARNEL_READ_OR_FAIL(item.displayName, strings.requiredString(object, "displayName"));
    TARNEL_READ_OR_FAIL(item.ecosystem, readEnum<EcosystemCategory>(object, "ecosystem"));
    TARNEL_READ_OR_FAIL(item.artefactType, readEnum<ArtefactType>(object, "artefactType"));
    if (const fj::Value *project = fj::member(object, "project")) {
        Result<ProjectContext> read = readProjectContext(strings, *project);
        if (!read)
            return fail(QStringLiteral("project: ") + read.error());
        item.project = std::move(*read);
    }
    TARNEL_READ_OR_FAIL(item.sizeBytes, fj::optionalInteger(object, "sizeBytes"));
    TARNEL_READ_OR_FAIL(item.measurementStatus, readEnum<MeasurementStatus>(object, "measurementStatus"));
    TARNEL_READ_OR_FAIL(item.safetyLevel, readEnum<SafetyLevel>(object, "safetyLevel"));
    TARNEL_READ_OR_FAIL(item.lastModified, fj::optionalDate(object, "lastModified"));
    TARNEL_READ_OR_FAIL(item.reason, strings.requiredString(object, "reason"));
    TARNEL_READ_OR_FAIL(item.rebuildHint, strings.optionalString(object, "rebuildHint"));
    TARNEL_READ_OR_FAIL(item.riskNote, strings.optionalString(object, "riskNote"));
    TARNEL_READ_OR_FAIL(item.isRecentlyActive, fj::requiredBool(object, "isRecentlyActive"));
    TARNEL_READ_OR_FAIL(item.isSelectedByDefault, fj::requiredBool(object, "isSelectedByDefault"));
    TARNEL_READ_OR_FAIL(item.isProtectedByRule, fj::requiredBool(object, "isProtectedByRule"));
    return item;
}

Result<ScanResult> readResult(fj::Interner &strings, const fj::Value &object)
{
    ScanResult result;
    const fj::Value *artefacts = nullptr;
    TARNEL_READ_OR_FAIL(artefacts, fj::requiredArray(object, "artefacts"));
    result.artefacts.reserve(artefacts->Size());
    for (rapidjson::SizeType i = 0; i < artefacts->Size(); ++i) {
        Result<ArtefactItem> item = readArtefact(strings, (*artefacts)[i]);
        if (!item)
            return fail(fj::atIndex("artefacts", i, item.error()));
        result.artefacts.append(std::move(*item));
    }
    const fj::Value *projects = nullptr;
    TARNEL_READ_OR_FAIL(projects, fj::requiredArray(object, "projects"));
    result.projects.reserve(projects->Size());
    for (rapidjson::SizeType i = 0; i < projects->Size(); ++i) {
        Result<ProjectContext> project = readProjectContext(strings, (*projects)[i]);
        if (!project)
            return fail(fj::atIndex("projects", i, project.error()));
        result.projects.append(std::move(*project));
    }
    TARNEL_READ_OR_FAIL(result.totalProjectCount, fj::requiredInteger(object, "totalProjectCount"));
    TARNEL_READ_OR_FAIL(result.totalReclaimableBytes, fj::requiredInteger(object, "totalReclaimableBytes"));
    TARNEL_READ_OR_FAIL(result.safeBytes, fj::requiredInteger(object, "safeBytes"));
    TARNEL_READ_OR_FAIL(result.reviewBytes, fj::requiredInteger(object, "reviewBytes"));
    TARNEL_READ_OR_FAIL(result.protectedBytes, fj::requiredInteger(object, "protectedBytes"));
    TARNEL_READ_OR_FAIL(result.measuredBytes, fj::requiredInteger(object, "measuredBytes"));
    return result;
}

Result<ScanIssue> readIssue(const fj::Value &object)
{
    if (!object.IsObject())
        return fail(QStringLiteral("The issue is not an object."));
    ScanIssue issue;
    TARNEL_READ_OR_FAIL(issue.id, fj::requiredUuid(object, "id"));
    QString path;
    TARNEL_READ_OR_FAIL(path, fj::requiredString(object, "path"));
    const std::optional<QString> parsedPath = scanIssuePathFromText(path);
    if (!parsedPath)
        return fail(QStringLiteral("The member \u201Cpath\u201D is not a file URL."));
    issue.path = *parsedPath;
    QString kind;
    TARNEL_READ_OR_FAIL(kind, fj::requiredString(object, "kind"));
    const std::optional<ScanIssue::Kind> parsedKind = enumFromRawValue<ScanIssue::Kind>(kind);
    if (!parsedKind)
        return fail(QStringLiteral("The member \u201Ckind\u201D is not a kind of scan issue."));
    issue.kind = *parsedKind;
    TARNEL_READ_OR_FAIL(issue.message, fj::requiredString(object, "message"));
    return issue;
}

Result<ScanSnapshot> readSnapshot(const fj::Value &object)
{
    ScanSnapshot snapshot;
    TARNEL_READ_OR_FAIL(snapshot.schemaVersion, fj::requiredInteger(object, "schemaVersion"));
    TARNEL_READ_OR_FAIL(snapshot.capturedAt, fj::requiredDate(object, "capturedAt"));
    const fj::Value *roots = nullptr;
    TARNEL_READ_OR_FAIL(roots, fj::requiredArray(object, "rootPaths"));
    for (rapidjson::SizeType i = 0; i < roots->Size(); ++i) {
        if (!(*roots)[i].IsString())
            return fail(fj::atIndex("rootPaths", i, QStringLiteral("not a text")));
        snapshot.rootPaths.append(fj::text((*roots)[i]));
    }
    TARNEL_READ_OR_FAIL(snapshot.configurationFingerprint, fj::requiredString(object, "configurationFingerprint"));
    QString completion;
    TARNEL_READ_OR_FAIL(completion, fj::requiredString(object, "completion"));
    const std::optional<ScanSnapshot::Completion> parsedCompletion = enumFromRawValue<ScanSnapshot::Completion>(
        completion);
    if (!parsedCompletion)
        return fail(QStringLiteral("The member \u201Ccompletion\u201D holds an unknown value."));
    snapshot.completion = *parsedCompletion;
    TARNEL_READ_OR_FAIL(snapshot.historyRecordID, fj::optionalUuid(object, "historyRecordID"));
    const fj::Value *result = nullptr;
    TARNEL_READ_OR_FAIL(result, fj::requiredObject(object, "result"));
    fj::Interner strings;
    Result<ScanResult> readResultValue = readResult(strings, *result);
    if (!readResultValue)
        return fail(QStringLiteral("result.") + readResultValue.error());
    snapshot.result = std::move(*readResultValue);
    const fj::Value *issues = nullptr;
    TARNEL_READ_OR_FAIL(issues, fj::requiredArray(object, "issues"));
    for (rapidjson::SizeType i = 0; i < issues->Size(); ++i) {
        Result<ScanIssue> issue = readIssue((*issues)[i]);
        if (!issue)
            return fail(fj::atIndex("issues", i, issue.error()));
        snapshot.issues.append(std::move(*issue));
    }
    return snapshot;
}

ScanSnapshotDecodeError corrupt(const QString &description)
{
    return {ScanSnapshotDecodeError::Kind::corrupt, description, 0};
}

} // namespace

QString unsupportedSnapshotSchemaText(qint64 found, qint64 supported)
{
    return QStringLiteral("The saved scan was created by a newer Tarnel version (schema %1; supported %2).")
        .arg(QString::number(found), QString::number(supported));
}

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
    writeResult(w, snapshot.result);
    fj::writeKey(w, "rootPaths");
    w.StartArray();
    for (const QString &root : snapshot.rootPaths)
        fj::writeString(w, root);
    w.EndArray();
    fj::writeKey(w, "schemaVersion");
    w.Int64(snapshot.schemaVersion);
    w.EndObject();
}

} // namespace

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
    return output.finish();
}

Result<ScanSnapshot, ScanSnapshotDecodeError> decodeScanSnapshot(QByteArray bytes)
{
    using Decoded = Result<ScanSnapshot, ScanSnapshotDecodeError>;
    fj::Document document;
    if (const Result<bool> parsed = fj::parseInPlace(document, bytes); !parsed)
        return Decoded::failure(corrupt(parsed.error()));
    if (!document.IsObject())
        return Decoded::failure(corrupt(QStringLiteral("The data is not a JSON object.")));
    const Result<qint64> schema = fj::requiredInteger(document, "schemaVersion");
    if (!schema)
        return Decoded::failure(corrupt(schema.error()));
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
