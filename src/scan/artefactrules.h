#pragma once

#include "model/artefactitem.h"
#include "model/enumerations.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>
#include <utility>

namespace tarnel {

// What a recognised folder is, before the path and lockfile checks.
struct ArtefactKind {
    ArtefactType type = ArtefactType::other;
    EcosystemCategory ecosystem = EcosystemCategory::other;
    SafetyLevel baseSafety = SafetyLevel::reviewFirst;
    std::optional<QString> rebuildHint;
    QString reason;
    // Every rule stops the walk at the matched folder; kept so a future rule
    // could look inside.
    bool stopDescent = true;

    bool operator==(const ArtefactKind &) const = default;
};

struct ProjectMarkerRule {
    QString name;
    EcosystemCategory ecosystem;
};

struct LockfileRule {
    QString name;
    QString packageManager;
};

// File names that make a folder a project, in a fixed order. Names ending in
// ".xcodeproj"/".xcworkspace" and ".git" are markers too; see isProjectMarkerName.
const QList<ProjectMarkerRule> &projectMarkerEcosystems();
std::optional<EcosystemCategory> markerEcosystem(QStringView name);

// Any name that marks a project: a table entry, an Xcode project or
// workspace, or ".git".
bool isProjectMarkerName(QStringView name);
bool isProjectMarkerName(QByteArrayView utf8Name);
bool isXcodeMarkerName(QStringView name);

// Lockfiles in the order they are looked for.
const QList<LockfileRule> &lockfilePackageManagers();
// "<manager> install": how node_modules of a project whose lockfile names
// the package manager is rebuilt. One text per package manager, shared by
// every item that carries it.
QString installHint(const QString &packageManager);

// Folders the walk never enters: a version control store, and a disk's Trash.
const QStringList &neverDescendNames();
bool isNeverDescendName(QByteArrayView utf8Name);

// The first rule that recognises a folder by its own name (and, for Carthage,
// its parent's name). Names compare exactly and case-sensitively.
std::optional<ArtefactKind> matchArtefactRule(QStringView name, std::optional<QStringView> parentName = std::nullopt);
// The same on raw file-name bytes, for the walk's hot path.
std::optional<ArtefactKind> matchArtefactRule(QByteArrayView utf8Name, QByteArrayView utf8ParentName);

// Archives, symbols and anything under a release/production/backup folder
// are never offered for cleaning. Looks at the path text only.
bool isProtectedPath(const QString &path);
// The same asked where the item is shown and where it really lies: a link
// can show a folder of a deployed project or a backup under an ordinary name.
bool isProtectedPlace(const ArtefactItem &item);

// The safety a user sees: protection wins, and a dependency folder that no
// lockfile can restore needs review.
SafetyLevel effectiveSafety(const ArtefactKind &kind, const QString &folderPath, bool lockfileExists);

} // namespace tarnel
