#pragma once

#include "platform/files/filesystem.h"
#include "platform/workspace.h"

#include <QStringList>
#include <QUrl>

#include <functional>

namespace tarnel::platform {

// The desktop's file manager: items are shown selected through the
// freedesktop FileManager1 service on the session bus; where no file manager
// answers there, their folders are opened instead. Only absolute local paths
// are handed on, and only folders are ever opened, so nothing a record or a
// scan names can start a program.
class DesktopWorkspace final : public Workspace {
public:
    // Asks the file manager to show the items (file URLs); false when none answered.
    using ShowItems = std::function<bool(const QStringList &fileUrls)>;
    // Opens a folder in the desktop's file manager.
    using OpenFolder = std::function<bool(const QUrl &folderUrl)>;

    // Empty functions choose the session bus and QDesktopServices.
    explicit DesktopWorkspace(ShowItems showItems = {}, OpenFolder openFolder = {},
                              const FileSystem &fileSystem = posixFileSystem());

    bool selectItems(const QStringList &paths) override;
    bool openFolder(const QString &path) override;
    std::optional<QString> trashFolder() const override;

private:
    bool isFolder(const QString &path) const;

    ShowItems m_showItems;
    OpenFolder m_openFolder;
    const FileSystem &m_fs;
};

} // namespace tarnel::platform
