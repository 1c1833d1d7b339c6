#pragma once

#include "shell/contentview.h"

#include <QString>

#include <memory>

class QApplication;
class QCoreApplication;
class QMessageBox;

namespace tarnel {

// The names the desktop knows the application by: the application and
// organisation name "Tarnel" (the window's class on X11, and the data
// folder's name) and the desktop entry's name (the window's app id on
// Wayland). The installed desktop entry says the same.
void applyApplicationNames();

// The desktop entry's file name without ".desktop".
QString desktopEntryId();

// The application-wide look: the Fusion style with the dark palette.
void applyAppearance(QApplication &application);

// Start-up, in this order: the brand pack, the start-up services (which
// start update checking), then the one main window with its menus, sized
// and placed for its screen's available area. The window is not shown yet.
std::unique_ptr<ContentView> startApplication(ScreenFactory screens, ContentViewOptions options = {});

// Ends the process with `*exitCode` once the application object has been
// destroyed: after Qt has closed its windows and handed the clipboard over,
// but before the object's other `destroyed` listeners run. Qt's host-name
// lookup pool is one of them and waits for a lookup still in flight (the
// launch update check, on a slow or silent resolver, held the exit for
// seconds). Everything the application writes must be gone before then; call
// this before anything looks a host name up.
void endProcessWhenApplicationGoes(QCoreApplication &application, const int *exitCode);

// Tells why this start ends without a window: on standard error, and in a
// message box when it was started from the desktop, where nobody reads that.
void reportStartProblem(const QString &problem);
// That message box, in the application's look (applied to the application
// if it was not yet), not shown.
std::unique_ptr<QMessageBox> makeStartProblemBox(const QString &problem);

} // namespace tarnel
