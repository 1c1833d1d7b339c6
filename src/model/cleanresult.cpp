/*
 * Boils the item results of one clean down to totals, lines per project and lines per failure, and
 * words the outcome as one short text. makeCleanResult filters the results by outcome with shared
 * helpers, groups the moved ones by project and sorts the groups by size. CleanResult::summary
 * works from the stored totals alone, so the text can be built later, in another locale, without
 * the item results.
 */
#include "model/cleanresult.h"

#include "base/formatting.h"
#include "base/paths.h"
#include "base/saturating.h"

#include <algorithm>
#include <map>

namespace tarnel {

// Items removed through a command count in their own two totals but get no project line: the
// breakdown is built from the moved items only.
CleanResult makeCleanResult(const CleanItemResults &results)
{
    CleanResult result;
    const CleanItemResults moved = movedResults(results);
    result.artefactCount = static_cast<int>(moved.size());
    result.movedBytes = movedBytes(results);
    result.removedViaCommandCount = static_cast<int>(removedResults(results).size());
    result.removedViaCommandBytes = removedBytes(results);
    result.failedCount = static_cast<int>(failedResults(results).size());
    result.skippedCount = static_cast<int>(skippedResults(results).size());

    // Lines are keyed by project root, so two projects that happen to share a
    // folder name stay two lines. Results without a project share one line.
    const QString unknownProject = QStringLiteral("Unknown project");
    struct Group {
        QString name;
        qint64 bytes = 0;
        int count = 0;
    };
    // The project as Review names it: its root folder (a subproject's
    // repository), else its own name.
    const auto projectTitle = [&unknownProject](const CleanItemResult &item) {
        // The root wins over the name: an item named "web" under the root "/work/shop" is listed
        // as "shop".
        if (item.projectRoot)
            return lastPathComponent(*item.projectRoot);
        return item.projectName.value_or(unknownProject);
    };
    std::map<QString, Group> groups;
    for (const CleanItemResult &item : moved) {
        // The key stays empty for items without a project. Every other key starts with "root:", so
        // a project that is itself called "Unknown project" still gets a line of its own. A
        // project without a root is keyed by name, as in "root:name:web".
        QString key;
        QString name = unknownProject;
        if (item.projectName) {
            name = projectTitle(item);
            key = QStringLiteral("root:") + item.projectRoot.value_or(QStringLiteral("name:") + name);
        }
        Group &group = groups[key];
        group.name = name;
        // An item of unknown size adds no bytes but still counts in the line below.
        group.bytes = saturatingAdd(group.bytes, item.sizeBytes.value_or(0));
        ++group.count;
    }
    // The fresh id makes two results with project lines compare unequal even when built from the
    // same items.
    for (const auto &[key, group] : groups)
        result.projectBreakdown.append({QUuid::createUuid(), group.name, group.bytes, group.count});
    for (const CleanItemResult &item : failedResults(results))
        result.failures.append({projectTitle(item), item.path, item.displayName, item.outcome.text});
    // Equal byte counts order by name, then by the key order the map gave.
    std::stable_sort(result.projectBreakdown.begin(), result.projectBreakdown.end(),
                     [](const CleanResult::ProjectLine &a, const CleanResult::ProjectLine &b) {
                         if (a.bytes != b.bytes)
                             return a.bytes > b.bytes;
                         return a.projectName < b.projectName;
                     });
    return result;
}

QString CleanResult::summary(std::optional<QLocale> locale) const
{
    // Skipped items are reported as failed: one failed and two skipped give "3 items failed".
    const int notDone = failedCount + skippedCount;
    QString text;
    // When some items were moved and others removed by a command, only the moved bytes are named.
    if (artefactCount >= 1)
        text = QStringLiteral("Moved ") + formatBytes(movedBytes, locale) + QStringLiteral(" to Trash");
    else if (removedViaCommandCount >= 1)
        text = QStringLiteral("Removed ") + formatBytes(removedViaCommandBytes, locale)
               + QStringLiteral(" with simctl");
    else
        return notDone == 0 ? QStringLiteral("No items moved") : QStringLiteral("Could not move selected items");

    // Reached only when something was moved or removed, since the last branch above has already
    // returned.
    if (notDone >= 1) {
        text += QStringLiteral(" \u00B7 ") + QString::number(notDone)
                + (notDone == 1 ? QStringLiteral(" item failed") : QStringLiteral(" items failed"));
    }
    return text;
}

} // namespace tarnel
