#include "shell/dialogfolders.h"

#include <QDir>
#include <QFileInfo>

#include <array>

namespace tarnel {

namespace {

std::array<QString, 2> &confirmedFolders()
{
    static std::array<QString, 2> folders;
    return folders;
}

QString &confirmedFolder(FileDialogKind kind)
{
    return confirmedFolders()[kind == FileDialogKind::scanFolder ? 0 : 1];
}

} // namespace

QString fileDialogStartFolder(const QString &lastConfirmed, const QString &homeFolder,
                              const std::function<bool(const QString &)> &isFolder)
{
    // A relative path would be read against the working directory again.
    if (!lastConfirmed.isEmpty() && QDir::isAbsolutePath(lastConfirmed) && isFolder(lastConfirmed))
        return lastConfirmed;
    return homeFolder;
}

QString startFolderOf(FileDialogKind kind)
{
    return fileDialogStartFolder(confirmedFolder(kind), QDir::homePath(),
                                 [](const QString &path) { return QFileInfo(path).isDir(); });
}

void rememberConfirmedFolder(FileDialogKind kind, const QString &folder)
{
    confirmedFolder(kind) = folder;
}

void forgetConfirmedFolders()
{
    confirmedFolders() = {};
}

} // namespace tarnel
