/*
 * Supplies the model tests with filled-in artefact items and projects. makeItem gives the base
 * item, and inProject returns a copy of an item with a context from makeProject attached, so the
 * calls can be nested inside a list.
 */
#pragma once

#include "base/uuidtext.h"
#include "model/artefactitem.h"
#include "support/qtprinting.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

namespace tarnel::testing {

// A measured, project-less item; tests change the fields they look at.
inline ArtefactItem makeItem(SafetyLevel level, std::optional<qint64> size,
                             MeasurementStatus status = MeasurementStatus::calculated)
{
    ArtefactItem item;
    // Each call draws a new id, so two items made with the same arguments still differ.
    item.id = newUuid();
    item.path = QStringLiteral("/work/app/node_modules");
    item.displayName = QStringLiteral("node_modules");
    item.ecosystem = EcosystemCategory::node;
    item.artefactType = ArtefactType::nodeModules;
    // Size and status are not matched with each other: a calculated item without a size is
    // possible.
    item.sizeBytes = size;
    item.measurementStatus = status;
    item.safetyLevel = level;
    item.reason = QStringLiteral("Installed dependencies.");
    return item;
}

inline ProjectContext makeProject(const QString &projectPath, std::optional<QString> repositoryPath = std::nullopt)
{
    ProjectContext project;
    project.projectPath = projectPath;
    // Takes the text after the last slash: "/dev/shop" gives "shop", and a path ending in a slash
    // gives an empty name.
    project.projectName = projectPath.mid(projectPath.lastIndexOf(QLatin1Char('/')) + 1);
    project.repositoryPath = std::move(repositoryPath);
    project.detectedEcosystems = {EcosystemCategory::node};
    return project;
}

// The item moved into a project at projectPath.
inline ArtefactItem inProject(ArtefactItem item, const QString &projectPath,
                              std::optional<QString> repositoryPath = std::nullopt)
{
    item.project = makeProject(projectPath, std::move(repositoryPath));
    return item;
}

} // namespace tarnel::testing
