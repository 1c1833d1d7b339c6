#pragma once

// The panel the application asks the user for a folder with: Qt's own, for
// a single existing folder, modal over the whole application, in the words
// of the question (its title, the message above its folders, its accept
// button). The folder to scan opens where the user last confirmed one, else
// in the home folder, from the window's memory (shell/dialogfolders.h). The
// window hands it to the screens as their folder asker (app/folderasker.h).

#include "app/folderasker.h"
#include "shell/dialogfolders.h"

#include <memory>

class QFileDialog;

namespace tarnel {

// The panel, configured but not shown: folders only, one of them, no
// creating, renaming or deleting, application-modal.
std::unique_ptr<QFileDialog> makeFolderPanel(QWidget *parent, const FolderQuestion &question,
                                             const DialogFolders &folders);

// Runs the panel; where the folder to scan was chosen goes into `folders`.
std::optional<QString> askWithFolderPanel(QWidget *parent, const FolderQuestion &question, DialogFolders &folders);

} // namespace tarnel
