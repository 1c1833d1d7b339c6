#pragma once

// Where the application's file dialogs open. Qt's own dialog opens in the
// folder last confirmed in any dialog of the process, and in the working
// directory before that: for an application started from a desktop entry or
// a terminal that is some unrelated folder (often "/" or a source tree), so
// each dialog here opens in the folder it was last confirmed in, or else in
// the home folder.

#include <QString>

#include <array>
#include <functional>

namespace tarnel {

// The application's file dialogs, each with its own memory.
enum class FileDialogKind { scanFolder, exportFile };

// The folder a dialog opens in: the one it was last confirmed in while that
// is still a folder, else the home folder. `isFolder` asks the file system.
QString fileDialogStartFolder(const QString &lastConfirmed, const QString &homeFolder,
                              const std::function<bool(const QString &)> &isFolder);

// Where each of the application's dialogs was last confirmed. The window
// makes one and hands it to the panels it asks with, so the memory is the
// window's: it lasts while the window does, and each test starts with its own.
class DialogFolders {
public:
    // The folder `kind` opens in: fileDialogStartFolder from its memory, the
    // home folder of the process and the file system as they are now.
    QString startFolder(FileDialogKind kind) const;
    // Records the folder a dialog was showing when the user confirmed it.
    void remember(FileDialogKind kind, const QString &folder);

private:
    std::array<QString, 2> m_confirmed;
};

} // namespace tarnel
