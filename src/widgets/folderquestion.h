#pragma once

// Asking the user for one existing folder, beneath the screens that ask: the
// asker says what the folder is for (the panel's title and accept button) and
// where the panel opens; the panel itself, or a test's answer in its place, is
// installed here. The panel remembers nothing: where it opens is the asker's.

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QFileDialog;
class QWidget;

namespace tarnel {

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
