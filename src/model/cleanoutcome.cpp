/*
 * Builds the record of what a clean did to an item, and reads lists of such records back by
 * outcome. cleanItemResult flattens the item's project into names and paths, so a result no longer
 * needs the item. The filters share withOutcome and keep the order of the list they are given; the
 * path, reason and byte summaries are built on top of them.
 */
#include "model/cleanoutcome.h"

#include "base/paths.h"
#include "base/saturating.h"

namespace tarnel {

namespace {
CleanItemResults withOutcome(const CleanItemResults &results, CleanItemOutcome::Kind kind)
{
    CleanItemResults kept;
    for (const CleanItemResult &result : results) {
        if (result.outcome.kind == kind)
            kept.append(result);
    }
    return kept;
}
} // namespace

std::optional<QString> reportedSubprojectPath(const ProjectContext &project)
{
    if (!project.subprojectPath)
        return std::nullopt;
    const QString subproject = *project.subprojectPath;
    if (!project.repositoryPath)
        return lastPathComponent(subproject);
    // The slash keeps a sibling from matching: for repository "/dev/shop", "/dev/shop/apps/web"
    // becomes "apps/web", while "/dev/shop-old/web" does not start with "/dev/shop/" and is left
    // whole.
    const QString prefix = *project.repositoryPath + QLatin1Char('/');
    const QString relative = subproject.startsWith(prefix) ? subproject.mid(prefix.size()) : subproject;
    if (relative.isEmpty())
        return lastPathComponent(subproject);
    return relative;
}

CleanItemResult cleanItemResult(const ArtefactItem &item, CleanItemOutcome outcome)
{
    CleanItemResult result;
    result.id = item.id;
    result.path = item.path;
    result.displayName = item.displayName;
    result.artefactType = item.artefactType;
    result.sizeBytes = item.sizeBytes;
    result.outcome = std::move(outcome);
    // Without a project the name, repository, subproject and root all stay absent.
    if (item.project) {
        const ProjectContext &project = *item.project;
        result.projectName = project.projectName;
        if (project.repositoryPath)
            result.repositoryName = lastPathComponent(*project.repositoryPath);
        result.subprojectPath = reportedSubprojectPath(project);
        // Unlike the display fields above, this is a standardized full path, fit for use as a
        // grouping key.
        result.projectRoot = project.projectRoot();
    }
    return result;
}

CleanItemResults movedResults(const CleanItemResults &results)
{
    return withOutcome(results, CleanItemOutcome::Kind::movedToTrash);
}

CleanItemResults removedResults(const CleanItemResults &results)
{
    return withOutcome(results, CleanItemOutcome::Kind::removedViaCommand);
}

CleanItemResults skippedResults(const CleanItemResults &results)
{
    return withOutcome(results, CleanItemOutcome::Kind::skippedProtected);
}

CleanItemResults failedResults(const CleanItemResults &results)
{
    return withOutcome(results, CleanItemOutcome::Kind::failed);
}

QStringList movedTrashPaths(const CleanItemResults &results)
{
    QStringList paths;
    for (const CleanItemResult &result : movedResults(results)) {
        // A move whose Trash location was not reported is left out, so this list can be shorter
        // than movedResults and the two must not be paired by index.
        if (result.outcome.trashPath)
            paths.append(*result.outcome.trashPath);
    }
    return paths;
}

QStringList failureReasons(const CleanItemResults &results)
{
    QStringList lines;
    for (const CleanItemResult &result : failedResults(results))
        lines.append(result.displayName + QStringLiteral(" \u2014 ") + result.outcome.text);
    return lines;
}

// The filter must hold a function, since calling an empty std::function throws.
qint64 totalSizeBytes(const CleanItemResults &results,
                      const std::function<CleanItemResults(const CleanItemResults &)> &filter)
{
    qint64 total = 0;
    // An unmeasured item adds 0, so sizes of 100, none and 50 give 150. Plain addition would be
    // undefined behaviour if the sum passed the range of qint64.
    for (const CleanItemResult &result : filter(results))
        total = saturatingAdd(total, result.sizeBytes.value_or(0));
    return total;
}

qint64 movedBytes(const CleanItemResults &results)
{
    return totalSizeBytes(results, movedResults);
}

qint64 removedBytes(const CleanItemResults &results)
{
    return totalSizeBytes(results, removedResults);
}

} // namespace tarnel
