#pragma once

// What the application's menus show and what their items ask for. It reads
// the settings (onboarding, scan roots), the scan session (roots, whether it
// has scanned or scans, the authorisation, the result), the clean run,
// the navigation's section and the selection; their signals are gathered
// into one delivery per turn, and while a scan runs, one per frame at most.

#include "app/appparts.h"
#include "app/changecoalescer.h"
#include "shell/commandavailability.h"

#include <QList>
#include <QObject>

#include <memory>
#include <optional>

namespace tarnel {

class CleanRun;
class Navigation;
class ScanActions;
class ScanSessionController;
class Selection;
class SettingsStore;

// Every menu item as the menus show it, in the order of menuCommandRows().
struct CommandsScreen {
    QList<MenuItemState> items;

    const MenuItemState &item(MenuCommand command) const { return items[static_cast<qsizetype>(command)]; }

    bool operator==(const CommandsScreen &) const = default;
};

// The items for `state`; none (no window's parts) disables every item.
CommandsScreen commandsScreen(const std::optional<CommandState> &state);

class CommandsPresenter final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CommandsPresenter)

public:
    // What a delivery changed.
    enum Part : ChangeCoalescer::Parts {
        statePart = 1,
        // The result changed: only whether Select Safe would add anything.
        resultPart = 2,
    };
    static constexpr int scanningIntervalMs = 16;

    CommandsPresenter(const SettingsStore &settings, ScanSessionController &session, const CleanRun &cleanRun,
                      Navigation &navigation, Selection &selection, ScanActions &scans, QObject *parent = nullptr);

    const CommandsScreen &screen() const { return m_screen; }

    // Acts on `command` as the state is now: a change of this turn not yet
    // delivered is delivered first (a shortcut can come before the turn
    // ends), and a command that is disabled by then does nothing.
    void trigger(MenuCommand command);

Q_SIGNALS:
    void changed(const tarnel::CommandsScreen &screen, tarnel::ChangeCoalescer::Parts parts);

private:
    void deliver(ChangeCoalescer::Parts parts);
    CommandState state() const;

    const SettingsStore &m_settings;
    ScanSessionController &m_session;
    const CleanRun &m_cleanRun;
    Navigation &m_navigation;
    Selection &m_selection;
    ScanActions &m_scans;
    CommandsScreen m_screen;
    ChangeCoalescer m_changes;
};

// The menus' presenter over the application's parts.
std::unique_ptr<CommandsPresenter> makeCommandsPresenter(const AppParts &parts);

} // namespace tarnel
