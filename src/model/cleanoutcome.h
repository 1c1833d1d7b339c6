#pragma once

#include "model/artefactitem.h"
#include "model/enumerations.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>

namespace tarnel {

// What happened to one item of a clean. The payload that belongs to each
// kind: the Trash location for `movedToTrash` (when the system reports it),
// the tool for `removedViaCommand`, a user-facing sentence for the others.
struct CleanItemOutcome {
    enum class Kind { movedToTrash, removedViaCommand, skippedProtected, failed };

    Kind kind = Kind::failed;
    std::optional<QString> trashPath; // movedToTrash only
    QString text;                     // tool or reason

    static CleanItemOutcome movedToTrash(std::optional<QString> trashPath = std::nullopt)
    {
        return {Kind::movedToTrash, std::move(trashPath), QString()};
    }
    static CleanItemOutcome removedViaCommand(QString tool)
    {
        return {Kind::removedViaCommand, std::nullopt, std::move(tool)};
    }
    static CleanItemOutcome skippedProtected(QString reason)
    {
        return {Kind::skippedProtected, std::nullopt, std::move(reason)};
    }
    static CleanItemOutcome failed(QString reason) { return {Kind::failed, std::nullopt, std::move(reason)}; }

    bool operator==(const CleanItemOutcome &) const = default;
};

// The raw value is what a clean record keeps as an item's outcome.
template <>
struct EnumTable<CleanItemOutcome::Kind> {
    static constexpr const char *noun = "clean item outcome";
    static constexpr EnumRow<CleanItemOutcome::Kind> rows[] = {
        {CleanItemOutcome::Kind::movedToTrash, "movedToTrash"},
        {CleanItemOutcome::Kind::removedViaCommand, "removedViaCommand"},
        {CleanItemOutcome::Kind::skippedProtected, "skippedProtected"},
        {CleanItemOutcome::Kind::failed, "failed"},
    };
};
static_assert(enumTableIsComplete<CleanItemOutcome::Kind>(4));

// One removal attempt: what the item was and what happened to it.
struct CleanItemResult {
    QUuid id; // the id of the artefact or Downloads row that was handled
    QString path;
    QString displayName;
    ArtefactType artefactType = ArtefactType::other;
    std::optional<QString> projectName;
    std::optional<QString> repositoryName;
    std::optional<QString> subprojectPath; // relative to the repository
    std::optional<qint64> sizeBytes;
    CleanItemOutcome outcome;
    // The owning project's root. Not part of any stored form: it keeps two
    // projects that share a name apart when results are summed per project.
    std::optional<QString> projectRoot;

    bool operator==(const CleanItemResult &) const = default;
};

// The result for an artefact of a scan, with the project fields derived from
// its project as the clean record and the report show them.
CleanItemResult cleanItemResult(const ArtefactItem &item, CleanItemOutcome outcome);

// The subproject folder as the report shows it: relative to the repository,
// or its last path component when it has no repository or is the repository.
std::optional<QString> reportedSubprojectPath(const ProjectContext &project);

// The batch as a whole is refused only for this reason, before any item is
// touched.
enum class TarnelCleanRefusalReason { freshScanRequired };

using CleanItemResults = QList<CleanItemResult>;

CleanItemResults movedResults(const CleanItemResults &results);
CleanItemResults removedResults(const CleanItemResults &results);
CleanItemResults skippedResults(const CleanItemResults &results);
CleanItemResults failedResults(const CleanItemResults &results);
QStringList movedTrashPaths(const CleanItemResults &results);
// One line per failed item: "<display name> — <reason>".
QStringList failureReasons(const CleanItemResults &results);
qint64 totalSizeBytes(const CleanItemResults &results,
                      const std::function<CleanItemResults(const CleanItemResults &)> &filter);
qint64 movedBytes(const CleanItemResults &results);
qint64 removedBytes(const CleanItemResults &results);

} // namespace tarnel
