#pragma once

// The one place the application asks the user for a folder: a modal panel
// for a single existing folder, confirmed with "Scan". It remembers only the
// folder it was confirmed in, to open there next time (shell/dialogfolders.h);
// what the chosen folder is for is the caller's business.

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QFileDialog;
class QWidget;

namespace tarnel {

// The chosen folder's path exactly as the panel gives it, or nothing when the
// user cancelled.
using ScanFolderChooser = std::function<std::optional<QString>(QWidget *parent)>;

// Asks through the installed chooser (the panel unless a test installed its
// own) and returns only when the user has answered.
std::optional<QString> chooseScanFolder(QWidget *parent = nullptr);

// Replaces the chooser for as long as the guard lives, then puts the previous
// one back.
class ScopedScanFolderChooser final {
public:
    explicit ScopedScanFolderChooser(ScanFolderChooser chooser);
    ~ScopedScanFolderChooser();
    ScopedScanFolderChooser(const ScopedScanFolderChooser &) = delete;
    ScopedScanFolderChooser &operator=(const ScopedScanFolderChooser &) = delete;

private:
    ScanFolderChooser m_previous;
};

// The panel, configured but not shown: folders only, one of them, no
// creating, renaming or deleting, the prompt "Scan" and the message above;
// it opens in the folder it was last confirmed in, else the home folder.
std::unique_ptr<QFileDialog> makeScanFolderDialog(QWidget *parent);

// The default chooser: runs the panel application-modally.
std::optional<QString> runScanFolderDialog(QWidget *parent);

} // namespace tarnel
