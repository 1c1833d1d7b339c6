#pragma once

// The platform's Quit command: Ctrl+Q on Linux, Command-Q on macOS. On Linux
// it ends the first menu, "File", where users of every desktop look for it;
// on macOS its role moves it into the application menu.
//
// Quitting closes every window as its close button does, so a scan or a
// clean in progress ends as it does when the main window is closed: the
// window's teardown cancels the scan and the clean's remaining work once the
// event loop has returned.

#include <QKeySequence>
#include <QList>

class QAction;
class QMenuBar;

namespace tarnel {

// The platform's Quit keys (QKeySequence::Quit), or Ctrl+Q, as on every
// Linux desktop, where the platform names none.
QList<QKeySequence> quitShortcuts();

// Adds the command to the bar (before every other menu on Linux) and
// returns it; it is named "quitAction", its menu "FileMenu".
QAction *installQuitCommand(QMenuBar *menuBar);

// What the command does: closes every top-level window, then ends the event
// loop unless a window refused to close.
void quitApplication();

} // namespace tarnel
