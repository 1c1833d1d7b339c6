#pragma once

#include "base/jsonreading.h"
#include "base/result.h"
#include "model/enumerations.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <optional>
#include <set>

namespace tarnel {

// Paths are absolute path text ("/Users/dev/shop"), compared as text: a
// trailing "/" makes two paths differ. In JSON they are file URLs.

// The project an artefact belongs to.
struct ProjectContext {
    QString projectName;                   // last path component of the project folder
    QString projectPath;                   // the folder holding the project's marker files
    std::optional<QString> repositoryPath; // nearest folder at or above the project holding ".git"
    std::optional<QString> subprojectPath; // the project folder again when the repository root is another folder
    std::set<EcosystemCategory> detectedEcosystems;
    std::optional<QString> packageManager; // named by the first existing lockfile
    std::optional<QString> lockfilePath;
    std::optional<QDateTime> lastModified;
    bool isRecentlyActive = false;

    bool operator==(const ProjectContext &) const = default;

    // The key projects are counted and grouped by: the standardized
    // repository path when there is one, else the standardized project path.
    // Projects with the same root count as one.
    QString projectRoot() const;

    // The project folder relative to its repository ("apps/web"), without
    // leading or trailing "/"; none when the project is the repository itself
    // or does not lie inside it.
    std::optional<QString> relativePath() const;
};

// One thing a scan found that the user may clean or only inspect.
struct ArtefactItem {
    QUuid id;     // fresh for every item a scan builds
    QString path; // a path on disk, or "docker://local/<kind>" for a Docker object
    QString displayName;
    EcosystemCategory ecosystem = EcosystemCategory::other;
    ArtefactType artefactType = ArtefactType::other;
    std::optional<ProjectContext> project;
    std::optional<qint64> sizeBytes; // absent until measured
    MeasurementStatus measurementStatus = MeasurementStatus::pending;
    SafetyLevel safetyLevel = SafetyLevel::reviewFirst;
    std::optional<QDateTime> lastModified;
    QString reason;
    std::optional<QString> rebuildHint;
    std::optional<QString> riskNote;
    bool isRecentlyActive = false;
    bool isSelectedByDefault = false;
    bool isProtectedByRule = false;

    bool operator==(const ArtefactItem &) const = default;

    // Docker objects are recognised by their ecosystem, never by their path.
    bool isDockerObject() const { return ecosystem == EcosystemCategory::docker; }

    // The owning project's root, or none for an item without a project.
    std::optional<QString> projectRoot() const;
};

// The lowercase hexadecimal SHA-256 of the standardized folder path's UTF-8
// bytes: how the scan history identifies a repository.
QString repositoryId(const QString &folderPath);

size_t qHash(const ProjectContext &project, size_t seed = 0) noexcept;
size_t qHash(const ArtefactItem &item, size_t seed = 0) noexcept;

} // namespace tarnel
