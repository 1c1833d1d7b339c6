#pragma once

// What the shell says itself: the update status line, the Help menu's items,
// the folder panel's words and an export's failures.

#include "kits/appkit/updatemanager.h"

#include <QString>

namespace tarnel::shelltext {

// The one-line update status of an update manager's state: "Update
// available 1.4.2", "Up to date", a failure's own message, …
QString updateSummary(const orv::ORVAppUpdateState &state);
// The message of a failed state: the error's description, or "Update
// failed" when it has none.
QString updateFailure(const QString &description);

// The Help menu, named after the product.
QString supportMenuTitle(const QString &productName);
QString aboutMenuTitle(const QString &productName);
QString checkForUpdatesTitle();

// One paragraph on where the name comes from; the About window shows it.
QString originNote();

// The folder panel's label before the chosen folder, in the application's
// word for one.
QString folderPanelNameLabel();

// The sidebar's name for assistive technology.
QString sidebarAccessibleName();

// The save panel's filter, and why an export was not written.
QString exportNameFilter();
QString unwritableFileName(const QString &path);
QString exportNotWritten(const QString &path, const QString &error);

// The sidebar's description of the chosen section, and the File menu.
QString selectedSectionDescription();
QString fileMenuTitle();
QString quitActionTitle();

} // namespace tarnel::shelltext
