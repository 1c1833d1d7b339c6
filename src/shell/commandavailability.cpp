/*
 * Decides the title and enabled state of each menu command from a snapshot of the store, keeping
 * no state of its own. A constant table holds the fixed part of every item, and menuItemState()
 * combines a row with the rules in CommandAvailability::of(). The table is indexed by the enum's
 * value, so the two must keep the same order.
 */
#include "shell/commandavailability.h"
#include "app/apptexts.h"

#include <QCoreApplication>

#include <iterator>

namespace tarnel {

namespace {

// A new row goes at the position its command has in MenuCommand. Access letters may repeat across
// menus, as S does, but not within one.
constexpr MenuCommandRow rows[] = {
    {MenuCommand::overview, "Navigate", "Overview", "navigateOverviewAction", Qt::CTRL | Qt::Key_1, 'O'},
    {MenuCommand::review, "Navigate", "Review", "navigateReviewAction", Qt::CTRL | Qt::Key_2, 'R'},
    {MenuCommand::history, "Navigate", "History", "navigateHistoryAction", Qt::CTRL | Qt::Key_3, 'H'},
    {MenuCommand::settings, "Navigate", "Settings", "navigateSettingsAction", Qt::CTRL | Qt::Key_4, 'S'},
    // "Scan Again" too.
    {MenuCommand::scan, "Scan", "Scan", "scanAction", Qt::CTRL | Qt::Key_R, 'S'},
    {MenuCommand::cancelScan, "Scan", "Cancel Scan", "cancelScanAction", Qt::CTRL | Qt::Key_Period, 'C'},
    {MenuCommand::selectSafe, "Clean Plan", "Select Safe", "selectSafeAction", Qt::CTRL | Qt::SHIFT | Qt::Key_A, 'S'},
    {MenuCommand::clearSelection, "Clean Plan", "Clear Selection", "clearSelectionAction",
     Qt::CTRL | Qt::ALT | Qt::Key_A, 'C'},
};

static_assert(std::size(rows) == 8);
// Checks both ends of the table; the order of the rows between them has to be kept by hand.
static_assert(rows[0].command == MenuCommand::overview && rows[7].command == MenuCommand::clearSelection);

bool isNavigation(MenuCommand command)
{
    return sectionOf(command).has_value();
}

} // namespace

CommandAvailability CommandAvailability::of(const std::optional<CommandState> &state)
{
    if (!state)
        return {};
    const CommandState &s = *state;
    CommandAvailability availability;
    // Either kind of root is enough: with onboarding done, no scan running, no saved roots but
    // session roots present, this is true.
    availability.canScan = s.hasCompletedOnboarding && !s.isScanning && (s.hasSavedRoots || s.hasSessionRoots);
    availability.canSelectSafe = s.hasCompletedOnboarding && s.selectedSection == AppSection::review
                                 && s.hasWriteAuthorization && !s.isCleaning && s.selectSafeWouldAdd;
    // Needs neither the review section nor write authorization, unlike selecting, but is still
    // held back while cleaning runs.
    availability.canClearSelection = s.hasSelection && !s.isCleaning;
    return availability;
}

std::span<const MenuCommandRow> menuCommandRows()
{
    return rows;
}

// No range check, so `command` must be a named enumerator: clearSelection has the value 7 and
// gives the last row.
const MenuCommandRow &menuCommandRow(MenuCommand command)
{
    return rows[static_cast<int>(command)];
}

std::optional<AppSection> sectionOf(MenuCommand command)
{
    switch (command) {
    case MenuCommand::overview:
        return AppSection::overview;
    case MenuCommand::review:
        return AppSection::review;
    case MenuCommand::history:
        return AppSection::history;
    case MenuCommand::settings:
        return AppSection::settings;
    default:
        return std::nullopt;
    }
}

MenuItemState menuItemState(MenuCommand command, const std::optional<CommandState> &state)
{
    const MenuCommandRow &row = menuCommandRow(command);
    // The section names are shown as they stand; the other titles are
    // translatable.
    MenuItemState item;
    item.title = isNavigation(command) ? QString::fromLatin1(row.title) : QString::fromUtf8(row.title);
    const CommandAvailability availability = CommandAvailability::of(state);
    if (isNavigation(command)) {
        // Navigation depends on onboarding alone, so it stays available during a scan or a
        // cleaning.
        item.enabled = state && state->hasCompletedOnboarding;
        return item;
    }
    switch (command) {
    case MenuCommand::scan:
        // The title follows hasScanned even while the item is disabled, for example during a
        // second scan.
        if (state && state->hasScanned)
            item.title = scanAgainTitle();
        item.enabled = availability.canScan;
        break;
    case MenuCommand::cancelScan:
        // Scan and Cancel Scan are never enabled together, since canScan requires that no scan is
        // running.
        item.enabled = state && state->isScanning;
        break;
    case MenuCommand::selectSafe:
        item.enabled = availability.canSelectSafe;
        break;
    case MenuCommand::clearSelection:
        item.enabled = availability.canClearSelection;
        break;
    // The navigation commands have returned above, so no named command ends up here.
    default:
        break;
    }
    return item;
}

} // namespace tarnel
