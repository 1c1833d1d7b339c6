#pragma once

// How a screen asks the user for a folder without knowing the window that
// hosts it. A folder for a reason the shell keeps (a folder to scan, with
// the folder the panel last opened in) is asked through the choosers the
// shell installs here as the application starts; a chooser that nothing
// installed answers as a cancelled panel would. Any other folder is asked
// with a question: the asker says what the folder is for (the panel's title
// and accept button) and where the panel opens, and the panel itself
// remembers nothing. A test installs answers of its own in place of either.

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QFileDialog;
class QWidget;

namespace tarnel {

// The chosen folder's path exactly as the panel gives it, or nothing when
// the user cancelled. Returns only when the user has answered.
using FolderChooser = std::function<std::optional<QString>(QWidget *parent)>;

// One entry for each reason a screen asks for a folder, so that each panel
// can say what the folder is for; an entry that needs more than the parent
// (where to open, say) has a function type of its own.
struct FolderChoosers {
    // A development folder to scan.
    FolderChooser scanFolder;
};

// Replaces every installed chooser.
void installFolderChoosers(FolderChoosers choosers);

std::optional<QString> chooseScanFolder(QWidget *parent = nullptr);

// Replaces the scan-folder chooser for as long as the guard lives, then puts
// the previous one back.
class ScopedScanFolderChooser final {
public:
    explicit ScopedScanFolderChooser(FolderChooser chooser);
    ~ScopedScanFolderChooser();
    ScopedScanFolderChooser(const ScopedScanFolderChooser &) = delete;
    ScopedScanFolderChooser &operator=(const ScopedScanFolderChooser &) = delete;

private:
    FolderChooser m_previous;
};

struct FolderQuestion {
    QString title;       // the panel's window title; empty keeps the panel's own
    QString acceptTitle; // the accept button's title
    QString startFolder; // where the panel opens
};

// The chosen folder's path exactly as the panel gives it, or nothing when the
// user cancelled.
using FolderAsker = std::function<std::optional<QString>(QWidget *parent, const FolderQuestion &question)>;

// Asks through the installed asker (the panel unless a test installed its
// own) and returns only when the user has answered.
std::optional<QString> askForFolder(QWidget *parent, const FolderQuestion &question);

// Replaces the asker for as long as the guard lives, then puts the previous
// one back.
class ScopedFolderAsker final {
public:
    explicit ScopedFolderAsker(FolderAsker asker);
    ~ScopedFolderAsker();
    ScopedFolderAsker(const ScopedFolderAsker &) = delete;
    ScopedFolderAsker &operator=(const ScopedFolderAsker &) = delete;

private:
    FolderAsker m_previous;
};

// The panel, configured but not shown: Qt's own, folders only, one of them,
// no creating, renaming or deleting, application-modal, with the question's
// title and accept button, open in its start folder.
std::unique_ptr<QFileDialog> makeFolderDialog(QWidget *parent, const FolderQuestion &question);

// The default asker: runs the panel.
std::optional<QString> runFolderDialog(QWidget *parent, const FolderQuestion &question);

} // namespace tarnel
