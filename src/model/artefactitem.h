#pragma once

#include "base/jsonreading.h"
#include "base/result.h"
#include "model/ecosystemset.h"
#include "model/enumerations.h"
#include "platform/files/fileidentity.h"

#include <QDateTime>
#include <QExplicitlySharedDataPointer>
#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <optional>

namespace tarnel {

// Paths are absolute path text ("/Users/dev/shop"), compared as text: a
// trailing "/" makes two paths differ. In JSON they are file URLs.

// The project an artefact belongs to.
struct ProjectContext {
    QString projectName;                   // last path component of the project folder
    QString projectPath;                   // the folder holding the project's marker files
    std::optional<QString> repositoryPath; // nearest folder at or above the project holding ".git"
    std::optional<QString> subprojectPath; // the project folder again when the repository root is another folder
    std::optional<QString> packageManager; // named by the first existing lockfile
    std::optional<QString> lockfilePath;
    std::optional<QDateTime> lastModified;
    EcosystemSet detectedEcosystems;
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

// An item's project: one context shared by every item of the project and by
// every copy of those items, where a context of its own per item would make
// each copy of a scan's item list carry every project again. Reads like an
// optional ProjectContext. A context is never changed once shared, only
// replaced whole, so copies may be read on any thread.
class SharedProject final {
public:
    SharedProject() = default;
    SharedProject(std::nullopt_t) {}
    SharedProject(ProjectContext project);
    SharedProject(const std::optional<ProjectContext> &project);

    bool has_value() const { return m_shared != nullptr; }
    explicit operator bool() const { return has_value(); }
    const ProjectContext &operator*() const { return m_shared->project; }
    const ProjectContext *operator->() const { return &m_shared->project; }
    void reset() { m_shared.reset(); }

    // Equal contexts are equal however they are held.
    bool operator==(const SharedProject &other) const;
    // Whether both hold the very same context.
    bool sharesWith(const SharedProject &other) const { return m_shared == other.m_shared; }

private:
    struct Shared : QSharedData {
        explicit Shared(ProjectContext value) : project(std::move(value)) {}
        const ProjectContext project;
    };
    QExplicitlySharedDataPointer<const Shared> m_shared;
};

// Where an item really lies, as the scan read it: its path with every link
// above it resolved (the item itself is no link), and which folder stood
// there. A folder put there since, or a link put anywhere on the way, is not
// the item the user chose.
struct RealPlace {
    QString path;
    platform::FileIdentity identity;
    bool operator==(const RealPlace &) const = default;
};

// One thing a scan found that the user may clean or only inspect.
//
// A scan holds every item in each list it hands out, so the members are laid
// out without padding: the one-byte kinds and flags come last, together.
struct ArtefactItem {
    QUuid id;     // fresh for every item a scan builds
    QString path; // a path on disk, or "docker://local/<kind>" for a Docker object
    // Where the scan saw the item, the one place that protection, overlaps
    // and the clean ask. Not stored: only a scan of this session lets a
    // clean start, so an item without it is never moved.
    std::optional<RealPlace> realPlace;
    QString displayName;
    SharedProject project;
    std::optional<qint64> sizeBytes; // absent until measured
    std::optional<QDateTime> lastModified;
    QString reason;
    std::optional<QString> rebuildHint;
    std::optional<QString> riskNote;
    EcosystemCategory ecosystem = EcosystemCategory::other;
    ArtefactType artefactType = ArtefactType::other;
    MeasurementStatus measurementStatus = MeasurementStatus::pending;
    SafetyLevel safetyLevel = SafetyLevel::reviewFirst;
    bool isRecentlyActive = false;
    bool isSelectedByDefault = false;
    bool isProtectedByRule = false;

    bool operator==(const ArtefactItem &) const = default;

    // Docker objects are recognised by their ecosystem, never by their path.
    bool isDockerObject() const { return ecosystem == EcosystemCategory::docker; }

    // Where the item really lies: its real place where the scan read one,
    // else its path.
    const QString &diskPath() const { return realPlace ? realPlace->path : path; }

    // The owning project's root, or none for an item without a project.
    std::optional<QString> projectRoot() const;
};

// The lowercase hexadecimal SHA-256 of the standardized folder path's UTF-8
// bytes: how the scan history identifies a repository.
QString repositoryId(const QString &folderPath);

size_t qHash(const ProjectContext &project, size_t seed = 0) noexcept;
size_t qHash(const ArtefactItem &item, size_t seed = 0) noexcept;

} // namespace tarnel
