/*
 * Chooses the folder a file dialog opens in from one remembered path per dialog kind, checked when
 * it is asked for and not when it is stored.
 */
#include "shell/dialogfolders.h"

#include <QDir>
#include <QFileInfo>

namespace tarnel {

QString fileDialogStartFolder(const QString &lastConfirmed, const QString &homeFolder,
                              const std::function<bool(const QString &)> &isFolder)
{
    // A relative path would be read against the working directory again.
    if (!lastConfirmed.isEmpty() && QDir::isAbsolutePath(lastConfirmed) && isFolder(lastConfirmed))
        return lastConfirmed;
    // Also the answer before a first confirmation, when the remembered path is empty.
    return homeFolder;
}

namespace {

// Each result must be a valid index into m_confirmed, which holds two paths.
constexpr size_t slotOf(FileDialogKind kind)
{
    return kind == FileDialogKind::scanFolder ? 0 : 1;
}

} // namespace

QString DialogFolders::startFolder(FileDialogKind kind) const
{
    return fileDialogStartFolder(m_confirmed[slotOf(kind)], QDir::homePath(),
                                 [](const QString &path) { return QFileInfo(path).isDir(); });
}

void DialogFolders::remember(FileDialogKind kind, const QString &folder)
{
    m_confirmed[slotOf(kind)] = folder;
}

} // namespace tarnel
