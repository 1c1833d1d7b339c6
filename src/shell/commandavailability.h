#pragma once

// What the menu commands may do, as a pure function of what they read of the
// focused window's store. No store (no focused window) disables everything.

#include "app/appsection.h"

#include <QKeyCombination>
#include <QString>

#include <optional>
#include <span>

namespace tarnel {

// The store state the menus read; each field has a change signal on its
// store, so the menus are recomputed whenever one of them changes.
struct CommandState {
    bool hasCompletedOnboarding = false;
    bool hasSavedRoots = false;   // the settings' scan roots
    bool hasSessionRoots = false; // the roots of the session's current or last scan
    bool hasScanned = false;
    bool isScanning = false;
    bool hasWriteAuthorization = false;
    bool isCleaning = false;
    AppSection selectedSection = AppSection::overview;
    bool selectSafeWouldAdd = false; // some safe default item is not selected yet
    bool hasSelection = false;

    bool operator==(const CommandState &) const = default;
};

struct CommandAvailability {
    bool canScan = false;
    bool canSelectSafe = false;
    bool canClearSelection = false;

    bool operator==(const CommandAvailability &) const = default;

    static CommandAvailability of(const std::optional<CommandState> &state);
};

enum class MenuCommand { overview, review, history, settings, scan, cancelScan, selectSafe, clearSelection };

struct MenuCommandRow {
    MenuCommand command;
    const char *menu;       // "Navigate", "Scan" or "Clean Plan"
    const char *title;      // the scan item's title before the first scan
    const char *objectName; // of the menu action
    QKeyCombination key;    // Ctrl is Command on macOS, Alt is Option
    char accessKey;         // picks the item in its open menu; one per menu
};

// The items in menu order.
std::span<const MenuCommandRow> menuCommandRows();
const MenuCommandRow &menuCommandRow(MenuCommand command);

// One item as the menus show it now.
struct MenuItemState {
    QString title;
    bool enabled = false;

    bool operator==(const MenuItemState &) const = default;
};

MenuItemState menuItemState(MenuCommand command, const std::optional<CommandState> &state);

// The section a Navigate item shows; nothing for the other items.
std::optional<AppSection> sectionOf(MenuCommand command);

} // namespace tarnel
