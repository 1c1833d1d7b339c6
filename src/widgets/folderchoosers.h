#pragma once

// How a screen asks the user for a folder without knowing the window that
// hosts it: the shell installs its panels here as the application starts,
// and a test installs answers of its own. A chooser that nothing installed
// answers as a cancelled panel would.

#include <QString>

#include <functional>
#include <optional>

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

} // namespace tarnel
