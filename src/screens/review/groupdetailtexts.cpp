/*
 * Works out what the group screen says and lists from plain values, with no widgets, signals or
 * kept state; even the current time is a parameter, so equal input gives equal text. The presenter
 * reads the live objects and passes the values in. The filter functions decide which artefacts
 * become cards, the subtitle and chip functions make the header, and the result of
 * selectSafeLeavesOut is handed to selectionBarTexts to choose the caption of an empty selection.
 */
#include "screens/review/groupdetailtexts.h"

#include "app/selectionledger.h"
#include "base/formatting.h"
#include "base/paths.h"

#include <QCoreApplication>

#include <algorithm>

namespace tarnel {

namespace {

QString countedArtefacts(qsizetype count)
{
    return count == 1 ? QStringLiteral("artefact") : QStringLiteral("artefacts");
}

} // namespace

// Judges one artefact by itself. The level filters do not overlap, but recentlyActive looks at a
// separate flag, so an artefact can pass both it and one of the level filters.
bool filterKeeps(ProjectFilter filter, const ArtefactItem &item)
{
    switch (filter) {
    case ProjectFilter::all:
    case ProjectFilter::largestFirst:
        return true;
    case ProjectFilter::safe:
        return item.safetyLevel == SafetyLevel::safe;
    // Two levels share this filter: those costly to rebuild and those to be looked at first.
    case ProjectFilter::review:
        return item.safetyLevel == SafetyLevel::rebuildableButCostly || item.safetyLevel == SafetyLevel::reviewFirst;
    case ProjectFilter::protectedItems:
        return item.safetyLevel == SafetyLevel::protected_;
    case ProjectFilter::recentlyActive:
        return item.isRecentlyActive;
    }
    // Reached only by a value outside the enumerators; such a filter keeps the artefact instead of
    // hiding it.
    return true;
}

QList<ArtefactItem> filteredItems(const QList<ArtefactItem> &items, ProjectFilter filter)
{
    // Neither filter drops anything, so the list is returned as it came. QList shares its data, so
    // this copies no artefacts.
    if (filter == ProjectFilter::all || filter == ProjectFilter::largestFirst)
        return items;
    QList<ArtefactItem> kept = items;
    // removeIf detaches the copy before changing it: the caller's list stays whole and the kept
    // artefacts stay in their order.
    kept.removeIf([filter](const ArtefactItem &item) { return !filterKeeps(filter, item); });
    return kept;
}

QList<ProjectFilter> filterOptions(GroupingMode mode)
{
    QList<ProjectFilter> options = allCases<ProjectFilter>();
    // Offered only when the group is a single project; the other options keep the order of
    // allCases.
    if (mode != GroupingMode::project)
        options.removeAll(ProjectFilter::recentlyActive);
    return options;
}

QString groupKindWord(GroupingMode mode)
{
    switch (mode) {
    case GroupingMode::project:
        return QStringLiteral("project");
    case GroupingMode::ecosystem:
        return QStringLiteral("ecosystem");
    case GroupingMode::artefactType:
        return QStringLiteral("artefact type");
    }
    return {};
}

QString backButtonTitle(GroupingMode mode)
{
    switch (mode) {
    case GroupingMode::project:
        return QStringLiteral("All Projects");
    case GroupingMode::ecosystem:
        return QStringLiteral("All Ecosystems");
    case GroupingMode::artefactType:
        return QStringLiteral("All Artefact Types");
    }
    return {};
}

QString groupTitle(const OpenedGroup &group)
{
    return group.name;
}

// The measuring text appears only while no total is known: no bytes, 12 artefacts and 3 still
// measuring give "Measuring 3 artefacts…". As soon as there is a total, even a partial one, the
// reclaimable text takes over and counts all 12. An unknown total with nothing left to measure
// also ends there, with formatBytes given the empty value.
QString groupSubtitle(std::optional<qint64> reclaimableBytes, qsizetype artefactCount, qsizetype measuringCount)
{
    if (!reclaimableBytes && measuringCount > 0) {
        return measuringCount == 1
                   ? QStringLiteral("Measuring 1 artefact\u2026")
                   : QStringLiteral("Measuring %1 artefacts\u2026").arg(QString::number(measuringCount));
    }
    // One arg call with all the values replaces the markers in a single pass, so a percent sign
    // inside a value cannot be taken for a marker.
    return QStringLiteral("%1 reclaimable across %2 %3")
        .arg(formatBytes(reclaimableBytes), QString::number(artefactCount), countedArtefacts(artefactCount));
}

// Sorting by title makes the text independent of the order in which the set is walked. An empty
// set gives an empty string.
QString toolchainList(const EcosystemSet &ecosystems)
{
    QStringList titles;
    for (EcosystemCategory ecosystem : ecosystems)
        titles.append(title(ecosystem));
    // QString's order is UTF-16 code-unit order: plain, not the locale's.
    std::sort(titles.begin(), titles.end());
    return titles.join(QStringLiteral(", "));
}

std::optional<QDateTime> latestProjectModification(const QList<ArtefactItem> &items)
{
    std::optional<QDateTime> latest;
    for (const ArtefactItem &item : items) {
        // Artefacts without a project or without a date are passed over. The test for an empty
        // latest comes before the comparison, so it is never dereferenced while empty; if no
        // artefact has a date, the result is empty too.
        if (item.project && item.project->lastModified && (!latest || *item.project->lastModified > *latest))
            latest = item.project->lastModified;
    }
    return latest;
}

// The chips come in two groups: the byte totals by safety level, which need a card, and the date,
// lockfile and toolchains, which need project mode and a known project. Either group can be
// missing, so without a card and outside project mode the list is empty.
QList<HeaderChip> headerChips(const std::optional<GroupCard> &card, GroupingMode mode,
                              const std::optional<ProjectContext> &project, const QDateTime &now,
                              const std::optional<QDateTime> &projectsModified)
{
    QList<HeaderChip> chips;
    if (card) {
        const struct {
            qint64 bytes;
            SafetyLevel level;
        } totals[] = {
            {card->safeBytes, SafetyLevel::safe},
            {card->costlyBytes, SafetyLevel::rebuildableButCostly},
            {card->reviewBytes, SafetyLevel::reviewFirst},
            {card->protectedBytes, SafetyLevel::protected_},
        };
        for (const auto &total : totals) {
            // Levels without bytes get no chip: totals of 2000, 0, 500 and 0 give two chips, for
            // safe and reviewFirst, in the order of the table.
            if (total.bytes >= 1) {
                // The levels' short titles, but for the costly bytes' chip,
                // which says what the cost is.
                const QString title = total.level == SafetyLevel::rebuildableButCostly
                                          ? QStringLiteral("Costly rebuild")
                                          : shortTitle(total.level);
                chips.append({HeaderChip::Kind::safety,
                              QStringLiteral("%1 %2").arg(title, formatBytes(total.bytes)),
                              total.level,
                              {}});
            }
        }
        // Says that the card exists and its totals are all zero. Without a card the totals are
        // unknown, and no chip claims otherwise.
        if (chips.isEmpty())
            chips.append({HeaderChip::Kind::none, QStringLiteral("None"), std::nullopt, {}});
    }
    if (mode != GroupingMode::project || !project)
        return chips;

    // The first date available wins: the newest among the artefacts' projects, then the project's
    // own, then the card's. With none of them the chip is still added, and modifiedDateText is
    // given the empty date.
    std::optional<QDateTime> modified = projectsModified ? projectsModified : project->lastModified;
    if (!modified && card)
        modified = card->lastModified;
    chips.append({HeaderChip::Kind::modified, modifiedDateText(modified, now), std::nullopt, QStringLiteral("clock")});
    // Only the file name is shown: a path ending in app/package-lock.json gives "Lockfile
    // package-lock.json".
    if (project->lockfilePath) {
        chips.append({HeaderChip::Kind::lockfile,
                      QStringLiteral("Lockfile %1").arg(lastPathComponent(*project->lockfilePath)), std::nullopt,
                      QStringLiteral("lock.doc")});
    }
    // The card's mix comes first; what was detected for the project stands in when there is no
    // card.
    const EcosystemSet &ecosystems = card ? card->ecosystemMix : project->detectedEcosystems;
    chips.append({HeaderChip::Kind::toolchains, QStringLiteral("Toolchains %1").arg(toolchainList(ecosystems)),
                  std::nullopt, QStringLiteral("wrench.and.screwdriver")});
    return chips;
}

// Compares what Select Safe would take with the safe artefacts it skips for recent activity. One
// of each gives someRecentlyActive, only skipped ones give everySafe, and without a skipped one
// the answer is nothing, whether or not there is anything to take.
SelectSafeLeavesOut selectSafeLeavesOut(const QList<ArtefactItem> &items)
{
    bool leavesOut = false;
    bool takesSome = false;
    for (const ArtefactItem &item : items) {
        if (isSelectSafeCandidate(item))
            takesSome = true;
        else if (isSelectableArtefact(item) && item.safetyLevel == SafetyLevel::safe && item.isRecentlyActive)
            leavesOut = true;
    }
    if (!leavesOut)
        return SelectSafeLeavesOut::nothing;
    return takesSome ? SelectSafeLeavesOut::someRecentlyActive : SelectSafeLeavesOut::everySafe;
}

// The parameters serve different branches: withoutTrash matters only with a selection, leftOut
// only without one. Nothing selectable means no bar at all, which is also how a missing write
// authorisation arrives here.
std::optional<SelectionBarTexts> selectionBarTexts(qsizetype selectableCount, qsizetype selectedCount,
                                                   GroupingMode mode, bool isCleaning, SelectSafeLeavesOut leftOut,
                                                   qsizetype withoutTrash)
{
    if (selectableCount == 0)
        return std::nullopt;
    const QString kind = groupKindWord(mode);
    const bool hasSelection = selectedCount > 0;
    SelectionBarTexts texts;
    if (hasSelection) {
        texts.headline = QStringLiteral("%1 %2 selected in this %3")
                             .arg(QString::number(selectedCount),
                                  selectedCount == 1 ? QStringLiteral("item") : QStringLiteral("items"), kind);
        // With 5 selected, a withoutTrash of 0 promises the Trash for all, 5 says that all stay,
        // and 2 gives the mixed caption, "2 items on a disk without a Trash will stay where they
        // are".
        if (withoutTrash <= 0) {
            texts.caption = QStringLiteral("Moves to Trash \u2014 you can restore from Trash.");
        } else if (withoutTrash >= selectedCount) {
            // In this branch withoutTrash is at least selectedCount, which is at least 1, so a 1
            // here means that a single item is selected.
            texts.caption = withoutTrash == 1
                                ? QStringLiteral("This item is on a disk without a Trash: it will stay where it is.")
                                : QStringLiteral("These items are on a disk without a Trash: they will stay where "
                                                 "they are.");
        } else {
            texts.caption = QStringLiteral("Moves to Trash \u2014 you can restore from Trash. %1 on a disk without a "
                                           "Trash will stay where %2.")
                                .arg(withoutTrash == 1 ? QStringLiteral("1 item")
                                                       : QStringLiteral("%1 items").arg(withoutTrash),
                                     withoutTrash == 1 ? QStringLiteral("it is") : QStringLiteral("they are"));
        }
        texts.offersClear = true;
        texts.selectButtonTitle = QStringLiteral("Clear");
        texts.moveTitle = QStringLiteral("Move selected in this %1 to Trash").arg(kind);
    } else {
        texts.headline = QStringLiteral("Nothing selected in this %1 yet").arg(kind);
        switch (leftOut) {
        case SelectSafeLeavesOut::nothing:
            texts.caption = QStringLiteral("Toggle artefacts below, or select every Safe one at once.");
            break;
        case SelectSafeLeavesOut::someRecentlyActive:
        case SelectSafeLeavesOut::everySafe:
            // "This project" fits only a group that is one project. An ecosystem or an artefact
            // type can span several, so there the general wording is used even when every safe
            // artefact is left out.
            texts.caption = leftOut == SelectSafeLeavesOut::everySafe && mode == GroupingMode::project
                                ? QStringLiteral("This project changed recently, so Select Safe leaves it out. "
                                                 "Toggle its artefacts below.")
                                : QStringLiteral("Select Safe leaves out projects that changed recently. Toggle "
                                                 "their artefacts below.");
            break;
        }
        texts.selectButtonTitle = QStringLiteral("Select Safe");
        texts.moveTitle = QStringLiteral("Move to Trash");
    }
    // Comes after both branches because a running clean replaces either title.
    if (isCleaning)
        texts.moveTitle = QStringLiteral("Moving\u2026");
    // Only the move button is held back during a clean; the title and offer of the select button
    // stay as chosen above.
    texts.moveEnabled = hasSelection && !isCleaning;
    return texts;
}

EscapeAction escapeAction(bool detailPanelOpen)
{
    // One press closes one layer: with the panel open the first Escape closes it, and the next one
    // closes the group.
    return detailPanelOpen ? EscapeAction::closePanel : EscapeAction::closeGroup;
}

QString noMatchingArtefactsText()
{
    return QStringLiteral("No artefacts match this filter.");
}

} // namespace tarnel
