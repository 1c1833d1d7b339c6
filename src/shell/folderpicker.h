#pragma once

// The panels the application asks the user for a folder with: a modal
// panel for a single existing folder to scan, confirmed with "Scan". It
// remembers only the folder it was confirmed in, to open there next time
// (shell/dialogfolders.h). Screens reach it through the choosers installed
// below them (widgets/folderchoosers.h), not through the shell.

#include <QString>

#include <memory>
#include <optional>

class QFileDialog;
class QWidget;

namespace tarnel {

// Installs these panels as the screens' folder choosers; once, as the
// application starts.
void installFolderPanels();

// The panel, configured but not shown: folders only, one of them, no
// creating, renaming or deleting, the prompt "Scan" and the message above;
// it opens in the folder it was last confirmed in, else the home folder.
std::unique_ptr<QFileDialog> makeScanFolderDialog(QWidget *parent);

// The default chooser: runs the panel application-modally.
std::optional<QString> runScanFolderDialog(QWidget *parent);

} // namespace tarnel
