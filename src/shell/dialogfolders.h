#pragma once

// Where the application's file dialogs open. Qt's own dialog opens in the
// folder last confirmed in any dialog of the process, and in the working
// directory before that: for an application started from a desktop entry or
// a terminal that is some unrelated folder (often "/" or a source tree), so
// each dialog here opens in the folder it was last confirmed in, or else in
// the home folder. The memory lasts for the run of the application.

#include <QString>

#include <functional>

namespace tarnel {

// The application's file dialogs, each with its own memory.
enum class FileDialogKind { scanFolder, exportFile };

// The folder a dialog opens in: the one it was last confirmed in while that
// is still a folder, else the home folder. `isFolder` asks the file system.
QString fileDialogStartFolder(const QString &lastConfirmed, const QString &homeFolder,
                              const std::function<bool(const QString &)> &isFolder);

// The same for one of the dialogs, from its memory, the home folder of the
// process and the file system as they are now.
QString startFolderOf(FileDialogKind kind);

// Records the folder a dialog was showing when the user confirmed it.
void rememberConfirmedFolder(FileDialogKind kind, const QString &folder);

// Forgets every dialog's folder (tests start from a clean memory).
void forgetConfirmedFolders();

} // namespace tarnel
