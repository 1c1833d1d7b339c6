#pragma once

// How a screen asks the user for a folder without knowing the window's
// panels: it says what the folder is for, and the one asker the application
// was given answers (the shell's panel in the application, a test's answers
// in a test). Screens are handed it with the application's parts.

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace tarnel {

struct FolderQuestion {
    QString title;       // the panel's window title
    QString message;     // shown above the folders; empty shows none
    QString acceptTitle; // the accept button's title
    // Where the panel opens; empty: the home folder.
    QString startFolder;
    // A folder to scan: the panel opens where the user last confirmed one in
    // this run (the shell remembers it) instead of at `startFolder`.
    bool opensWhereTheLastWasChosen = false;
};

// The chosen folder's path exactly as the panel gives it, or nothing when
// the user cancelled. Returns only when the user has answered; the panel
// stands over `parent`'s window.
using FolderAsker = std::function<std::optional<QString>(QWidget *parent, const FolderQuestion &question)>;

} // namespace tarnel
