#pragma once

// The folders to scan, as Settings and the first run both show them: the
// title with "Add Folder…", the chosen roots as rows (a note while there are
// none) and the home folders that could be added, as chips. A chip asks to
// add its folder and a row's button to remove its root; "Add Folder…" and a
// row's "Re-grant Access" ask the user for the folder first, through the
// application's folder asker. What the roots are is the owner's
// presenter's; how the two looks differ is written in the block alone.

#include "app/folderasker.h"
#include "config/scanroot.h"
#include "screens/settings/scanrootrow.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tarnel {

class FlowRowLayout;

class ScanFoldersBlock final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ScanFoldersBlock)
public:
    using Look = ScanRootRow::Look;

    ScanFoldersBlock(Look look, FolderAsker askFolder, QWidget *parent = nullptr);

    // Shows the roots (rebuilt only when they changed) and the suggestions.
    // A row or chip that held the keyboard's focus and goes with the rebuild
    // hands it to its neighbour; with none left, a row hands it to "Add
    // Folder…" and a chip to what comes after the block while that is enabled.
    void showFolders(const QList<ScanRoot> &roots, const QList<QString> &suggestions);
    void setFocusAfterSuggestions(QWidget *next) { m_afterSuggestions = next; }

Q_SIGNALS:
    void addRootRequested(const QString &folder);
    void removeRootRequested(const QUuid &id);
    void regrantRootRequested(const QUuid &id, const QString &folder);

private:
    void showRoots(const QList<ScanRoot> &roots);
    void showSuggestions(const QList<QString> &suggestions);
    void addFolder();
    void regrant(const QUuid &id);

    Look m_look;
    FolderAsker m_askFolder;
    QPushButton *m_add = nullptr;
    QLabel *m_noRoots = nullptr;
    // Settings sets its rows on a panel of their own, hidden while empty.
    QWidget *m_rootPanel = nullptr;
    QVBoxLayout *m_roots = nullptr;
    QWidget *m_suggestionBlock = nullptr;
    FlowRowLayout *m_chips = nullptr;
    QPointer<QWidget> m_afterSuggestions;
    std::optional<QList<ScanRoot>> m_shownRoots;
    QList<QString> m_suggestions;
};

} // namespace tarnel
