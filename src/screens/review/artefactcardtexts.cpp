/*
 * Turns an artefact and a few flags into the words, symbols and tones that the card and the detail
 * panel show. The functions keep no state and call one another only for shared pieces, as the
 * summary's Size row does with the card's size text. The lock is chosen first and then decides the
 * checkbox, while the panel's move section is worked out from the same two conditions as the lock.
 */
#include "screens/review/artefactcardtexts.h"

#include "base/formatting.h"
#include "base/paths.h"

#include <QCoreApplication>

#include <algorithm>

namespace tarnel {

namespace {

} // namespace

// An item that can't be selected stays protected even when authorisation is missing too: with both
// false the answer is protectedItem, because a fresh scan would not unlock it.
CardLock cardLock(bool itemCanBeSelected, bool hasWriteAuthorization)
{
    if (!itemCanBeSelected)
        return CardLock::protectedItem;
    return hasWriteAuthorization ? CardLock::none : CardLock::needsFreshScan;
}

// A lock wins over the selection: a selected card that is locked still shows the lock symbol and a
// disabled checkbox, and isSelected counts only when there is no lock.
CardCheckbox cardCheckbox(CardLock lock, bool isSelected)
{
    switch (lock) {
    case CardLock::protectedItem:
        return {QStringLiteral("lock.fill"), CardTone::protectedTone,
                QStringLiteral("Protected \u2014 can never be selected"), false};
    case CardLock::needsFreshScan:
        return {QStringLiteral("lock.fill"), CardTone::textTertiary,
                QStringLiteral("Run a fresh scan before moving anything to Trash."), false};
    case CardLock::none:
        break;
    }
    return {isSelected ? QStringLiteral("checkmark.square.fill") : QStringLiteral("square"),
            isSelected ? CardTone::accent : CardTone::textTertiary, QStringLiteral("Add to clean plan"), true};
}

// Gives two entries without a project and three with one; folder is always first and the type
// always last. Callers should go by each entry's action, as the position of the type entry shifts.
QList<IgnoreMenuItem> ignoreMenuItems(ArtefactType type, bool canIgnoreProject)
{
    QList<IgnoreMenuItem> items{{IgnoreAction::folder, QStringLiteral("Ignore this folder")}};
    if (canIgnoreProject)
        items.append({IgnoreAction::project, QStringLiteral("Ignore this project")});
    items.append({IgnoreAction::artefactType, QStringLiteral("Ignore all %1").arg(title(type))});
    return items;
}

SizeText artefactSizeText(const ArtefactItem &item)
{
    if (hasSize(item.measurementStatus))
        return {formatBytes(item.sizeBytes), true};
    // The false flag tells the caller that the text is a status title and not an amount.
    return {title(item.measurementStatus), false};
}

QList<DetailRow> detailSummaryRows(const ArtefactItem &item)
{
    QList<DetailRow> rows{
        {QStringLiteral("Type"), title(item.artefactType)},
        {QStringLiteral("Size"), artefactSizeText(item).text},
        {QStringLiteral("Safety"), title(item.safetyLevel)},
    };
    // Without a project the summary ends after its three fixed rows.
    if (item.project) {
        // An artefact whose project has no repository path is labelled by its project path
        // instead, so the Repository row is there for every project.
        const QString repository = item.project->repositoryPath.value_or(item.project->projectPath);
        rows.append({QStringLiteral("Repository"), lastPathComponent(standardizedPath(repository))});
        if (const std::optional<QString> subproject = item.project->relativePath())
            rows.append({QStringLiteral("Subproject"), *subproject});
    }
    return rows;
}

DetailRow detailPathBlock(const ArtefactItem &item)
{
    if (item.isDockerObject())
        return {QStringLiteral("Source"), QStringLiteral("Docker (not a filesystem path)")};
    return {QStringLiteral("Full path"), item.path};
}

// The Docker test comes before the safety level because a Docker object has a level as well, and
// the sentences for the levels speak of moving things to Trash, which can't be done with it.
QString cleaningEffectText(const ArtefactItem &item)
{
    if (item.isDockerObject()) {
        return QStringLiteral(
            "Nothing changes here. Docker objects aren\u2019t files, so Tarnel can\u2019t move them to Trash "
            "\u2014 this is inspection only. To reclaim the space, use Docker\u2019s own cleanup (for example "
            "\u201Cdocker system prune\u201D). Tarnel won\u2019t run that for you.");
    }
    switch (item.safetyLevel) {
    case SafetyLevel::safe:
        // The hint is quoted in the sentence as the command to run; without one the text speaks of
        // the next build in general.
        if (item.rebuildHint) {
            return QStringLiteral(
                       "Tarnel moves this to Trash. It is regenerated the next time you run \u201C%1\u201D, so no "
                       "source is lost.")
                .arg(*item.rebuildHint);
        }
        return QStringLiteral("Tarnel moves this to Trash. It is regenerated on the next build, so no source is lost.");
    case SafetyLevel::rebuildableButCostly:
        return QStringLiteral(
            "Tarnel moves this to Trash. It rebuilds cleanly, but the next build will be slower while it is "
            "recreated.");
    case SafetyLevel::reviewFirst:
        return QStringLiteral(
            "Tarnel can move this to Trash, but it is worth a look first \u2014 it may hold output you still "
            "want.");
    case SafetyLevel::protected_:
        return QStringLiteral(
            "Nothing happens. Protected items are never moved automatically and require an explicit unlock "
            "to touch.");
    }
    // Reached only by a value outside the enumerators above. The switch has no default, so a
    // compiler that checks enum switches can point out a newly added level.
    return {};
}

// The order is fixed: recent activity first, then the risk note, and the reassuring line only when
// neither gave one. A recently active item with a different note gets two lines; with the same
// sentence as its note it gets one.
QList<RiskLine> riskLines(const ArtefactItem &item)
{
    QList<RiskLine> lines;
    if (item.isRecentlyActive) {
        lines.append(
            {QStringLiteral("This project changed recently, so Tarnel leaves it out of the safe recommendation set."),
             QStringLiteral("clock.badge.exclamationmark"), CardTone::review});
    }
    // The scan writes the recently-active sentence as the item's risk note
    // too: a note that repeats a line already shown is left out.
    const bool repeats = item.riskNote && std::any_of(lines.cbegin(), lines.cend(), [&item](const RiskLine &line) {
                             return line.text == *item.riskNote;
                         });
    if (item.riskNote && !repeats)
        lines.append({*item.riskNote, QStringLiteral("exclamationmark.triangle"), CardTone::costly});
    if (lines.isEmpty()) {
        lines.append({QStringLiteral("No special risks. This artefact follows the standard safety rule for its type."),
                      QStringLiteral("checkmark.shield"), CardTone::safe});
    }
    return lines;
}

// While a clean is running the section stays in place with its button disabled and retitled,
// rather than vanishing; only a missing authorisation or an unselectable item removes it.
std::optional<MoveSection> detailMoveSection(bool hasWriteAuthorization, bool itemCanBeSelected, bool isCleaning)
{
    if (!hasWriteAuthorization || !itemCanBeSelected)
        return std::nullopt;
    return MoveSection{isCleaning ? QStringLiteral("Moving\u2026") : QStringLiteral("Move this artefact to Trash"),
                       !isCleaning};
}

// Says much the same as the Docker branch of cleaningEffectText, so a change to what one promises
// belongs in the other too.
QString dockerNoticeText()
{
    return QStringLiteral(
        "Inspection only. Docker objects aren\u2019t files, so Tarnel can\u2019t move them to Trash \u2014 this "
        "view just shows the space Docker reports. Reclaiming it is done with Docker\u2019s own cleanup, not by "
        "Tarnel.");
}

QString moveSectionText()
{
    return QStringLiteral(
        "Moves just this artefact to Trash. Your other selections aren\u2019t affected \u2014 you can restore "
        "from Trash if you change your mind.");
}

// Only the displayed form changes: "Risk notes" becomes "RISK NOTES", and the table of section
// titles keeps its mixed case.
QString sectionTitleText(const QString &title)
{
    return title.toUpper();
}

QString cardIgnoreTitle()
{
    return QStringLiteral("Ignore");
}

QString cardDetailsTitle()
{
    return QStringLiteral("Details");
}

QString cardIgnoreToolTip()
{
    return QStringLiteral("Stop showing this in scans");
}

QString cardListAccessibleName()
{
    return QStringLiteral("Artefacts");
}

QString detailCloseToolTip()
{
    return QStringLiteral("Close");
}

// Longer than the tooltip because a screen reader may announce the button without the panel around
// it, where "Close" alone would not say what closes.
QString detailCloseAccessibleName()
{
    return QStringLiteral("Close artefact details");
}

// Separate from the card's title though the word is the same, so either can be reworded without
// touching the other.
QString detailIgnoreTitle()
{
    return QStringLiteral("Ignore");
}

QString addIgnoreRuleTitle()
{
    return QStringLiteral("Add Ignore Rule\u2026");
}

} // namespace tarnel
