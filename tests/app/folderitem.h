#pragma once

// An artefact over a real folder of one 100-byte file, as a scan lists it,
// for the tests that clean or ignore it: the store's and the unwired parts' fixtures alike.

#include "model/artefactitem.h"
#include "support/scannedplace.h"
#include "support/treebuilder.h"

#include <QFileInfo>
#include <QUuid>

namespace tarnel::testing {

inline ArtefactItem folderItemIn(TreeBuilder &tree, const QString &relative, SafetyLevel level)
{
    tree.file(relative + QStringLiteral("/content.bin"), 100);
    ArtefactItem item;
    item.id = QUuid::createUuid();
    item.path = tree.path(relative);
    item.realPlace = scannedPlace(item.path);
    item.displayName = QFileInfo(item.path).fileName();
    item.ecosystem = EcosystemCategory::node;
    item.artefactType = ArtefactType::nodeModules;
    item.sizeBytes = 100;
    item.measurementStatus = MeasurementStatus::calculated;
    item.safetyLevel = level;
    item.isSelectedByDefault = level == SafetyLevel::safe;
    ProjectContext project;
    project.projectName = relative.section(QLatin1Char('/'), 0, 0);
    project.projectPath = tree.path(project.projectName);
    project.repositoryPath = project.projectPath;
    item.project = project;
    return item;
}

} // namespace tarnel::testing
