#pragma once

// The panel the application asks the user for a folder with: Qt's own, for
// a single existing folder, modal over the whole application, in the words
// of the question (its title, the message above its folders, its accept
// button). A question without a start folder (the folder to scan) opens
// where the user last confirmed such a question, else in the home folder
// (shell/dialogfolders.h). The window hands it to the screens as their
// folder asker (app/folderasker.h).

#include "app/folderasker.h"

#include <memory>

class QFileDialog;

namespace tarnel {

// The panel, configured but not shown: folders only, one of them, no
// creating, renaming or deleting, application-modal.
std::unique_ptr<QFileDialog> makeFolderPanel(QWidget *parent, const FolderQuestion &question);

// The application's folder asker: runs the panel.
std::optional<QString> askWithFolderPanel(QWidget *parent, const FolderQuestion &question);

} // namespace tarnel
