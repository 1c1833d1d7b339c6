/*
 * Turns the state of the settings, scan session, clean run, navigation and selection into the
 * states of the menu items, and turns a chosen item into a call on one of the application's parts.
 * Change signals gather in m_changes, which calls deliver(); that takes a fresh state(), rebuilds
 * m_screen and emits it. trigger() goes the other way and decides by the same m_screen, so what
 * the menus show and what a shortcut may do come from one value. The parts are held by reference
 * and must outlive the presenter.
 */
#include "shell/commandspresenter.h"

#include "app/cleanrun.h"
#include "app/navigation.h"
#include "app/scanactions.h"
#include "app/selection.h"
#include "config/settingsstore.h"
#include "session/scansessioncontroller.h"

namespace tarnel {

CommandsScreen commandsScreen(const std::optional<CommandState> &state)
{
    CommandsScreen screen;
    // item() finds an entry by the command's numeric value, so the rows must come in the order of
    // the enum with none left out: the command of value 2 is read from items[2].
    for (const MenuCommandRow &row : menuCommandRows())
        screen.items.append(menuItemState(row.command, state));
    return screen;
}

CommandsPresenter::CommandsPresenter(const SettingsStore &settings, ScanSessionController &session,
                                     const CleanRun &cleanRun, Navigation &navigation, Selection &selection,
                                     ScanActions &scans, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_session(session)
    , m_cleanRun(cleanRun)
    , m_navigation(navigation)
    , m_selection(selection)
    , m_scans(scans)
    , m_changes([this](ChangeCoalescer::Parts parts) { deliver(parts); }, this)
{
    // Whatever state() reads needs a signal followed here, or the menus keep an old value until
    // some other change arrives.
    m_changes.follow(&settings, &SettingsStore::hasCompletedOnboardingChanged, statePart);
    m_changes.follow(&settings, &SettingsStore::scanRootsChanged, statePart);
    m_changes.follow(&session, &ScanSessionController::hasScannedChanged, statePart);
    m_changes.follow(&session, &ScanSessionController::isScanningChanged, statePart);
    m_changes.follow(&session, &ScanSessionController::rootsChanged, statePart);
    m_changes.follow(&session, &ScanSessionController::authorizationChanged, statePart);
    m_changes.follow(&session, &ScanSessionController::resultChanged, resultPart);
    m_changes.follow(&navigation, &Navigation::selectedSectionChanged, statePart);
    m_changes.follow(&selection, &Selection::selectedItemIDsChanged, statePart);
    m_changes.follow(&cleanRun, &CleanRun::isCleaningChanged, statePart);
    // A scan delivers one result per measured item.
    m_changes.setThrottle(scanningIntervalMs, [this] { return m_session.isScanning(); });
    // The constructor emits nothing for this first screen; whoever attaches reads it from
    // screen().
    m_screen = commandsScreen(state());
}

CommandState CommandsPresenter::state() const
{
    CommandState state;
    state.hasCompletedOnboarding = m_settings.hasCompletedOnboarding();
    state.hasSavedRoots = !m_settings.scanRoots().isEmpty();
    state.hasSessionRoots = !m_session.roots().isEmpty();
    state.hasScanned = m_session.hasScanned();
    state.isScanning = m_session.isScanning();
    state.hasWriteAuthorization = m_session.hasWriteAuthorization();
    state.isCleaning = m_cleanRun.isCleaning();
    state.selectedSection = m_navigation.selectedSection();
    state.hasSelection = !m_selection.selectedItemIDs().isEmpty();
    // A kept count, but counting it again after a new result costs a pass
    // over the items: asked only where Select Safe can be enabled at all.
    if (state.hasCompletedOnboarding && state.selectedSection == AppSection::review && state.hasWriteAuthorization
        && !state.isCleaning)
        state.selectSafeWouldAdd = m_selection.selectSafeWouldAdd();
    return state;
}

void CommandsPresenter::deliver(ChangeCoalescer::Parts parts)
{
    // Stored before the signal, so a slot that calls screen() sees the value it was sent. The
    // signal goes out even when the new screen equals the old one.
    m_screen = commandsScreen(state());
    Q_EMIT changed(m_screen, parts);
}

void CommandsPresenter::trigger(MenuCommand command)
{
    m_changes.deliverNow();
    if (!m_screen.item(command).enabled)
        return;
    // Section commands end here, so the switch below has cases only for those that act on the scan
    // or the selection.
    if (const std::optional<AppSection> section = sectionOf(command)) {
        m_navigation.setSelectedSection(*section);
        return;
    }
    switch (command) {
    case MenuCommand::scan:
        // Runs on; the menu keeps no handle to it.
        m_scans.scanAgain();
        break;
    case MenuCommand::cancelScan:
        m_session.cancelScan();
        break;
    case MenuCommand::selectSafe:
        m_selection.selectSafe();
        break;
    case MenuCommand::clearSelection:
        m_selection.clearSelection();
        break;
    default:
        break;
    }
}

std::unique_ptr<CommandsPresenter> makeCommandsPresenter(const AppParts &parts)
{
    return std::make_unique<CommandsPresenter>(parts.settings, parts.scanSession, parts.cleanRun, parts.navigation,
                                               parts.selection, parts.scanActions);
}

} // namespace tarnel
