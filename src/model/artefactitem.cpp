#include "model/artefactitem.h"

#include "base/datetext.h"
#include "base/digest.h"
#include "base/hashoptional.h"
#include "base/jsonreading.h"
#include "base/jsonwriting.h"
#include "base/paths.h"
#include "base/uuidtext.h"

#include <QHash>
#include <QJsonArray>

namespace tarnel {

namespace {

QString urlText(const QString &path)
{
    return pathToUrlText(path);
}

} // namespace

QString ProjectContext::projectRoot() const
{
    return standardizedPath(repositoryPath.value_or(projectPath));
}

std::optional<QString> ProjectContext::relativePath() const
{
    const QString base = projectRoot();
    const QString project = standardizedPath(projectPath);
    if (base == project || !isSameOrInside(project, base))
        return std::nullopt;
    // Both are standardized, so what follows the root and its slash is the
    // relative path; the root "/" has no slash of its own after it.
    return project.mid(base == QLatin1String("/") ? 1 : base.size() + 1);
}

std::optional<QString> ArtefactItem::projectRoot() const
{
    if (!project)
        return std::nullopt;
    return project->projectRoot();
}

QString repositoryId(const QString &folderPath)
{
    return sha256Hex(standardizedPath(folderPath).toUtf8());
}

QJsonObject toJson(const ProjectContext &project)
{
    QJsonObject object;
    object.insert(QStringLiteral("projectName"), project.projectName);
    object.insert(QStringLiteral("projectPath"), pathToUrlText(project.projectPath));
    insertOptional(object, QStringLiteral("repositoryPath"), project.repositoryPath, urlText);
    insertOptional(object, QStringLiteral("subprojectPath"), project.subprojectPath, urlText);
    QJsonArray ecosystems;
    for (EcosystemCategory ecosystem : project.detectedEcosystems)
        ecosystems.append(toJson(ecosystem));
    object.insert(QStringLiteral("detectedEcosystems"), ecosystems);
    insertOptional(object, QStringLiteral("packageManager"), project.packageManager,
                   [](const QString &s) { return s; });
    insertOptional(object, QStringLiteral("lockfilePath"), project.lockfilePath, urlText);
    insertOptional(object, QStringLiteral("lastModified"), project.lastModified, isoDateText);
    object.insert(QStringLiteral("isRecentlyActive"), project.isRecentlyActive);
    return object;
}

Result<ProjectContext> projectContextFromJson(const JsonRecord &object)
{
    ProjectContext project;
    TARNEL_READ_OR_FAIL(project.projectName, requiredString(object, QStringLiteral("projectName")));
    TARNEL_READ_OR_FAIL(project.projectPath, requiredPath(object, QStringLiteral("projectPath")));
    TARNEL_READ_OR_FAIL(project.repositoryPath, optionalPath(object, QStringLiteral("repositoryPath")));
    TARNEL_READ_OR_FAIL(project.subprojectPath, optionalPath(object, QStringLiteral("subprojectPath")));
    QJsonArray ecosystems;
    TARNEL_READ_OR_FAIL(ecosystems, requiredArray(object, QStringLiteral("detectedEcosystems")));
    for (qsizetype i = 0; i < ecosystems.size(); ++i) {
        const QString place = object.where(QStringLiteral("detectedEcosystems[%1]").arg(i));
        const QJsonValue value = ecosystems.at(i);
        if (!value.isString())
            return fail(jsontext::wrongType(place, QStringLiteral("a string")));
        const std::optional<EcosystemCategory> ecosystem = enumFromRawValue<EcosystemCategory>(value.toString());
        if (!ecosystem)
            return fail(jsontext::invalidValue(place, value.toString()));
        project.detectedEcosystems.insert(*ecosystem);
    }
    TARNEL_READ_OR_FAIL(project.packageManager, optionalString(object, QStringLiteral("packageManager")));
    TARNEL_READ_OR_FAIL(project.lockfilePath, optionalPath(object, QStringLiteral("lockfilePath")));
    TARNEL_READ_OR_FAIL(project.lastModified, optionalDate(object, QStringLiteral("lastModified")));
    TARNEL_READ_OR_FAIL(project.isRecentlyActive, requiredBool(object, QStringLiteral("isRecentlyActive")));
    return project;
}

QJsonObject toJson(const ArtefactItem &item)
{
    QJsonObject object;
    object.insert(QStringLiteral("id"), uuidText(item.id));
    object.insert(QStringLiteral("path"), pathToUrlText(item.path));
    object.insert(QStringLiteral("displayName"), item.displayName);
    object.insert(QStringLiteral("ecosystem"), toJson(item.ecosystem));
    object.insert(QStringLiteral("artefactType"), toJson(item.artefactType));
    if (item.project)
        object.insert(QStringLiteral("project"), toJson(*item.project));
    if (item.sizeBytes)
        object.insert(QStringLiteral("sizeBytes"), *item.sizeBytes);
    object.insert(QStringLiteral("measurementStatus"), toJson(item.measurementStatus));
    object.insert(QStringLiteral("safetyLevel"), toJson(item.safetyLevel));
    insertOptional(object, QStringLiteral("lastModified"), item.lastModified, isoDateText);
    object.insert(QStringLiteral("reason"), item.reason);
    insertOptional(object, QStringLiteral("rebuildHint"), item.rebuildHint, [](const QString &s) { return s; });
    insertOptional(object, QStringLiteral("riskNote"), item.riskNote, [](const QString &s) { return s; });
    object.insert(QStringLiteral("isRecentlyActive"), item.isRecentlyActive);
    object.insert(QStringLiteral("isSelectedByDefault"), item.isSelectedByDefault);
    object.insert(QStringLiteral("isProtectedByRule"), item.isProtectedByRule);
    return object;
}

Result<ArtefactItem> artefactItemFromJson(const JsonRecord &object)
{
    ArtefactItem item;
    TARNEL_READ_OR_FAIL(item.id, requiredUuid(object, QStringLiteral("id")));
    TARNEL_READ_OR_FAIL(item.path, requiredPath(object, QStringLiteral("path")));
    TARNEL_READ_OR_FAIL(item.displayName, requiredString(object, QStringLiteral("displayName")));
    TARNEL_READ_OR_FAIL(item.ecosystem, requiredEnum<EcosystemCategory>(object, QStringLiteral("ecosystem")));
    TARNEL_READ_OR_FAIL(item.artefactType, requiredEnum<ArtefactType>(object, QStringLiteral("artefactType")));
    if (!object.isAbsent(QStringLiteral("project"))) {
        const Result<JsonRecord> projectObject = requiredObject(object, QStringLiteral("project"));
        if (!projectObject)
            return fail(projectObject.error());
        TARNEL_READ_OR_FAIL(item.project, projectContextFromJson(*projectObject));
    }
    TARNEL_READ_OR_FAIL(item.sizeBytes, optionalInteger(object, QStringLiteral("sizeBytes")));
    TARNEL_READ_OR_FAIL(item.measurementStatus,
                        requiredEnum<MeasurementStatus>(object, QStringLiteral("measurementStatus")));
    TARNEL_READ_OR_FAIL(item.safetyLevel, requiredEnum<SafetyLevel>(object, QStringLiteral("safetyLevel")));
    TARNEL_READ_OR_FAIL(item.lastModified, optionalDate(object, QStringLiteral("lastModified")));
    TARNEL_READ_OR_FAIL(item.reason, requiredString(object, QStringLiteral("reason")));
    TARNEL_READ_OR_FAIL(item.rebuildHint, optionalString(object, QStringLiteral("rebuildHint")));
    TARNEL_READ_OR_FAIL(item.riskNote, optionalString(object, QStringLiteral("riskNote")));
    TARNEL_READ_OR_FAIL(item.isRecentlyActive, requiredBool(object, QStringLiteral("isRecentlyActive")));
    TARNEL_READ_OR_FAIL(item.isSelectedByDefault, requiredBool(object, QStringLiteral("isSelectedByDefault")));
    TARNEL_READ_OR_FAIL(item.isProtectedByRule, requiredBool(object, QStringLiteral("isProtectedByRule")));
    return item;
}

size_t qHash(const ProjectContext &project, size_t seed) noexcept
{
    size_t hash = qHashMulti(seed, project.projectName, project.projectPath, project.isRecentlyActive);
    hash = hashOptional(project.repositoryPath, hash);
    hash = hashOptional(project.subprojectPath, hash);
    hash = hashOptional(project.packageManager, hash);
    hash = hashOptional(project.lockfilePath, hash);
    hash = hashOptional(project.lastModified, hash);
    for (EcosystemCategory ecosystem : project.detectedEcosystems)
        hash = qHash(ecosystem, hash);
    return hash;
}

size_t qHash(const ArtefactItem &item, size_t seed) noexcept
{
    size_t hash = qHashMulti(seed, item.id, item.path, item.displayName, item.ecosystem, item.artefactType,
                             item.measurementStatus, item.safetyLevel, item.reason, item.isRecentlyActive,
                             item.isSelectedByDefault, item.isProtectedByRule);
    hash = hashOptional(item.project, hash);
    hash = hashOptional(item.sizeBytes, hash);
    hash = hashOptional(item.lastModified, hash);
    hash = hashOptional(item.rebuildHint, hash);
    hash = hashOptional(item.riskNote, hash);
    return hash;
}

} // namespace tarnel
