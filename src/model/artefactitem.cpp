/*
 * Derives the keys that tell projects and repositories apart, and supplies equality and hashing
 * for the item model. Root, relative path and repository id start from standardizedPath, so
 * spellings that standardize alike give the same key. Hashing and comparison look through a shared
 * project to its values, so they agree however the context is held.
 */
#include "model/artefactitem.h"

#include "base/digest.h"
#include "base/hashoptional.h"
#include "base/paths.h"

#include <QHash>

namespace tarnel {

QString ProjectContext::projectRoot() const
{
    return standardizedPath(repositoryPath.value_or(projectPath));
}

std::optional<QString> ProjectContext::relativePath() const
{
    const QString base = projectRoot();
    const QString project = standardizedPath(projectPath);
    // With root "/Users/dev/shop" (15 characters) and project "/Users/dev/shop/apps/web", mid(16)
    // gives "apps/web"; with root "/" and project "/srv/app", mid(1) gives "srv/app". A project
    // without a repository is its own root and so has no relative path.
    if (base == project || !isSameOrInside(project, base))
        return std::nullopt;
    // Both are standardized, so what follows the root and its slash is the
    // relative path; the root "/" has no slash of its own after it.
    return project.mid(base == QLatin1String("/") ? 1 : base.size() + 1);
}

SharedProject::SharedProject(ProjectContext project) : m_shared(new Shared(std::move(project))) {}

SharedProject::SharedProject(const std::optional<ProjectContext> &project)
{
    if (project)
        m_shared = new Shared(*project);
}

bool SharedProject::operator==(const SharedProject &other) const
{
    // Covers two empty holders as well, and spares copies of one context the comparison field by
    // field.
    if (m_shared == other.m_shared)
        return true;
    return m_shared && other.m_shared && m_shared->project == other.m_shared->project;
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

size_t qHash(const ProjectContext &project, size_t seed) noexcept
{
    size_t hash = qHashMulti(seed, project.projectName, project.projectPath, project.isRecentlyActive);
    hash = hashOptional(project.repositoryPath, hash);
    hash = hashOptional(project.subprojectPath, hash);
    hash = hashOptional(project.packageManager, hash);
    hash = hashOptional(project.lockfilePath, hash);
    hash = hashOptional(project.lastModified, hash);
    // Chained in iteration order, so equal sets must iterate alike to hash alike.
    for (const EcosystemCategory ecosystem : project.detectedEcosystems)
        hash = qHash(ecosystem, hash);
    return hash;
}

size_t qHash(const ArtefactItem &item, size_t seed) noexcept
{
    // A new member joins the defaulted operator== by itself but has to be added here by hand;
    // leaving it out costs collisions, not correctness.
    size_t hash = qHashMulti(seed, item.id, item.path, item.displayName, item.ecosystem, item.artefactType,
                             item.measurementStatus, item.safetyLevel, item.reason, item.isRecentlyActive,
                             item.isSelectedByDefault, item.isProtectedByRule);
    // The global qHash is named outright because the overloads in this namespace hide it for a
    // plain bool.
    hash = item.project ? qHashMulti(hash, true, *item.project) : ::qHash(false, hash);
    hash = hashOptional(item.sizeBytes, hash);
    hash = item.realPlace ? qHashMulti(hash, true, item.realPlace->path, item.realPlace->identity)
                          : ::qHash(false, hash);
    hash = hashOptional(item.lastModified, hash);
    hash = hashOptional(item.rebuildHint, hash);
    hash = hashOptional(item.riskNote, hash);
    return hash;
}

} // namespace tarnel
