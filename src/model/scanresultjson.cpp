/*
 * Writes scan records as JSON and reads them back into the same structures. Writing runs top down,
 * from the result to its items to their projects, with each context written out in full wherever
 * it is used. Reading takes the artefacts first and the project list second, and passes both
 * through one ProjectSharing, so equal contexts come back as one shared object. Readers return a
 * Result, so a member that cannot be read fails the whole record instead of leaving a half-filled
 * one.
 */
#include "model/scanresultjson.h"

#include <QHashFunctions>

#include <unordered_map>

namespace tarnel {

namespace fj = fastjson;

namespace {

// Takes the raw value of an enumeration, not its title for display, since the readers turn that
// same text back into the enumerator.
void writeEnum(fj::Writer &writer, const QString &raw)
{
    fj::writeString(writer, raw);
}

// The items of one project each carry their project's context in the file;
// read back, they share one, as the scan's own items do, so that a loaded scan
// holds each project once instead of once per item.
class ProjectSharing final {
public:
    // Returns the shared context equal to `project`, making one at the first meeting. Two items
    // with equal contexts therefore hold the same object, and a third that differs in any compared
    // member gets its own.
    SharedProject share(ProjectContext project)
    {
        auto found = m_known.find(project);
        if (found == m_known.end()) {
            // The shared object is made from `project` while it is still whole; the next line
            // moves `project` into the map as the key.
            SharedProject shared(project);
            found = m_known.emplace(std::move(project), std::move(shared)).first;
        }
        return found->second;
    }

private:
    // The interner hands out one QString per distinct text, so a text's
    // address stands for the text and hashing costs nothing per character.
    // Equal contexts whose texts were made elsewhere only miss being shared:
    // the map still compares whole contexts.
    struct TextAddresses {
        // Ecosystems and the activity flag stay out of the hash. Contexts that differ only there
        // land in the same bucket, and the map's comparison tells them apart.
        size_t operator()(const ProjectContext &project) const noexcept
        {
            const auto address = [](const std::optional<QString> &text) {
                return text ? quintptr(text->constData()) : quintptr(0);
            };
            // A missing date hashes as 0, the same as a date at the epoch itself; that is only a
            // collision, settled by the comparison. The same holds for the 0 that stands for a
            // missing text.
            return qHashMulti(0, quintptr(project.projectName.constData()), quintptr(project.projectPath.constData()),
                              address(project.repositoryPath), address(project.subprojectPath),
                              address(project.packageManager), address(project.lockfilePath),
                              project.lastModified ? project.lastModified->toMSecsSinceEpoch() : qint64(0));
        }
    };
    // Lives as long as one ProjectSharing, so contexts are shared only among records read through
    // the same instance.
    std::unordered_map<ProjectContext, SharedProject, TextAddresses> m_known;
};

} // namespace

void writeJson(fj::Writer &w, const ProjectContext &project)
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

// A new member must be written at its place in byte order, where capitals decide between similar
// keys: "isProtectedByRule", "isRecentlyActive" and "isSelectedByDefault" follow P, R, S.
void writeJson(fj::Writer &w, const ArtefactItem &item)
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
    // An item outside any project gets no "project" key, and readItem then leaves its pointer
    // null. With a project, the whole context is nested here, even if a hundred items share it in
    // memory; ProjectSharing undoes that repetition on reading.
    if (item.project) {
        fj::writeKey(w, "project");
        writeJson(w, *item.project);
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
    // Unknown and zero stay distinct: an item measured at 0 bytes is written with "sizeBytes" 0,
    // while one without a size has no such key.
    if (item.sizeBytes) {
        fj::writeKey(w, "sizeBytes");
        w.Int64(*item.sizeBytes);
    }
    w.EndObject();
}

// The totals go out as the result holds them, without a check against the artefacts. Byte order
// explains the sequence of keys: "projects" comes before "protectedBytes" because j sorts before
// t.
void writeJson(fj::Writer &w, const ScanResult &result)
{
    w.StartObject();
    fj::writeKey(w, "artefacts");
    w.StartArray();
    for (const ArtefactItem &item : result.artefacts)
        writeJson(w, item);
    w.EndArray();
    fj::writeKey(w, "measuredBytes");
    w.Int64(result.measuredBytes);
    fj::writeKey(w, "projects");
    w.StartArray();
    // Each entry is dereferenced without a test, so the list must hold no null pointers.
    for (const SharedProject &project : result.projects)
        writeJson(w, *project);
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

// Members are looked up by key, so their order in the file does not matter. The order of the reads
// decides only which error is reported when several members are bad: a bad "projectName" comes
// before a bad "lockfilePath".
Result<ProjectContext> readProjectContext(const fj::Record &record, fj::Interner &strings)
{
    ProjectContext project;
    TARNEL_READ_OR_FAIL(project.projectName, strings.requiredString(record, "projectName"));
    TARNEL_READ_OR_FAIL(project.projectPath, strings.requiredPath(record, "projectPath"));
    TARNEL_READ_OR_FAIL(project.repositoryPath, strings.optionalPath(record, "repositoryPath"));
    TARNEL_READ_OR_FAIL(project.subprojectPath, strings.optionalPath(record, "subprojectPath"));
    const fj::Value *ecosystems = nullptr;
    TARNEL_READ_OR_FAIL(ecosystems, fj::requiredArray(record, "detectedEcosystems"));
    for (rapidjson::SizeType i = 0; i < ecosystems->Size(); ++i) {
        // The element's record is built from its parent, key and index, so both errors below can
        // give the place of the very element that failed. One bad ecosystem fails the whole
        // context.
        const fj::Record element((*ecosystems)[i], record, "detectedEcosystems", i);
        if (!element.object().IsString())
            return fail(jsontext::wrongType(element.place(), jsontext::aString));
        EcosystemCategory ecosystem{};
        TARNEL_READ_OR_FAIL(ecosystem, fj::enumOfText<EcosystemCategory>(fj::text(element.object()), element.place()));
        project.detectedEcosystems.insert(ecosystem);
    }
    TARNEL_READ_OR_FAIL(project.packageManager, strings.optionalString(record, "packageManager"));
    TARNEL_READ_OR_FAIL(project.lockfilePath, strings.optionalPath(record, "lockfilePath"));
    TARNEL_READ_OR_FAIL(project.lastModified, fj::optionalDate(record, "lastModified"));
    TARNEL_READ_OR_FAIL(project.isRecentlyActive, fj::requiredBool(record, "isRecentlyActive"));
    return project;
}

namespace {

// Reads one item and hands its context to `projects`, which the caller owns. How widely contexts
// are shared thus depends on how long the caller keeps that object.
Result<ArtefactItem> readItem(const fj::Record &record, fj::Interner &strings, ProjectSharing &projects)
{
    ArtefactItem item;
    TARNEL_READ_OR_FAIL(item.id, fj::requiredUuid(record, "id"));
    // Read without the interner, unlike the project's paths: the interner is for texts that many
    // records repeat, and an item's path is its own.
    TARNEL_READ_OR_FAIL(item.path, fj::requiredPath(record, "path"));
    TARNEL_READ_OR_FAIL(item.displayName, strings.requiredString(record, "displayName"));
    TARNEL_READ_OR_FAIL(item.ecosystem, fj::requiredEnum<EcosystemCategory>(record, "ecosystem"));
    TARNEL_READ_OR_FAIL(item.artefactType, fj::requiredEnum<ArtefactType>(record, "artefactType"));
    // The key is looked for first because requiredObject is for a member that must be there; an
    // item without a project is valid and skips the block.
    if (fj::member(record.object(), "project")) {
        const fj::Value *project = nullptr;
        TARNEL_READ_OR_FAIL(project, fj::requiredObject(record, "project"));
        ProjectContext context;
        TARNEL_READ_OR_FAIL(context, readProjectContext(fj::Record(*project, record, "project"), strings));
        // The context is complete by now, which matters because sharing compares whole contexts.
        item.project = projects.share(std::move(context));
    }
    TARNEL_READ_OR_FAIL(item.sizeBytes, fj::optionalInteger(record, "sizeBytes"));
    TARNEL_READ_OR_FAIL(item.measurementStatus, fj::requiredEnum<MeasurementStatus>(record, "measurementStatus"));
    TARNEL_READ_OR_FAIL(item.safetyLevel, fj::requiredEnum<SafetyLevel>(record, "safetyLevel"));
    TARNEL_READ_OR_FAIL(item.lastModified, fj::optionalDate(record, "lastModified"));
    TARNEL_READ_OR_FAIL(item.reason, strings.requiredString(record, "reason"));
    TARNEL_READ_OR_FAIL(item.rebuildHint, strings.optionalString(record, "rebuildHint"));
    TARNEL_READ_OR_FAIL(item.riskNote, strings.optionalString(record, "riskNote"));
    TARNEL_READ_OR_FAIL(item.isRecentlyActive, fj::requiredBool(record, "isRecentlyActive"));
    TARNEL_READ_OR_FAIL(item.isSelectedByDefault, fj::requiredBool(record, "isSelectedByDefault"));
    TARNEL_READ_OR_FAIL(item.isProtectedByRule, fj::requiredBool(record, "isProtectedByRule"));
    return item;
}

} // namespace

// The sharing object lasts for this one call, so two items read by separate calls get separate
// contexts even when these are equal. Use readScanResult to share them across a whole scan.
Result<ArtefactItem> readArtefactItem(const fj::Record &record, fj::Interner &strings)
{
    ProjectSharing projects;
    return readItem(record, strings, projects);
}

Result<ScanResult> readScanResult(const fj::Record &record, fj::Interner &strings)
{
    ScanResult result;
    // One instance serves both lists below. By the time "projects" is read, the items' contexts
    // are already known, so a listed project equal to one of them becomes another reference to it.
    ProjectSharing projects;
    TARNEL_READ_OR_FAIL(result.artefacts,
                        fj::readObjectList<ArtefactItem>(
                            record, "artefacts", [&](const fj::Record &r) { return readItem(r, strings, projects); }));
    // The listed projects are the contexts the items share, when equal.
    TARNEL_READ_OR_FAIL(result.projects, fj::readObjectList<SharedProject>(
                                             record, "projects", [&](const fj::Record &r) -> Result<SharedProject> {
                                                 Result<ProjectContext> project = readProjectContext(r, strings);
                                                 // The result holds a plain context but the list
                                                 // needs a shared one, so the error is passed on by
                                                 // hand and only a good context reaches share.
                                                 if (!project)
                                                     return fail(project.error());
                                                 return projects.share(std::move(*project));
                                             }));
    // The stored figures are taken one by one instead of through build, which would replace them
    // with sums over the artefacts.
    TARNEL_READ_OR_FAIL(result.totalProjectCount, fj::requiredInteger(record, "totalProjectCount"));
    TARNEL_READ_OR_FAIL(result.totalReclaimableBytes, fj::requiredInteger(record, "totalReclaimableBytes"));
    TARNEL_READ_OR_FAIL(result.safeBytes, fj::requiredInteger(record, "safeBytes"));
    TARNEL_READ_OR_FAIL(result.reviewBytes, fj::requiredInteger(record, "reviewBytes"));
    TARNEL_READ_OR_FAIL(result.protectedBytes, fj::requiredInteger(record, "protectedBytes"));
    TARNEL_READ_OR_FAIL(result.measuredBytes, fj::requiredInteger(record, "measuredBytes"));
    return result;
}

// The starting size grows with the artefacts alone: 32 of them give 4096 + 32 * 2048 = 69632
// bytes.
QByteArray encodeScanResult(const ScanResult &result)
{
    // About two kilobytes per artefact with its project.
    fj::EscapingOutput output(4096 + result.artefacts.size() * 2048);
    {
        // The inner scope ends the writer before the output it refers to is taken.
        fj::Writer writer(output);
        fj::configure(writer);
        writeJson(writer, result);
    }
    return output.take();
}

} // namespace tarnel
