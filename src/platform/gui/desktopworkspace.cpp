/*
 * Shows files to the user in two stages: a blocking D-Bus call asks the file manager to select
 * them, and where that fails their parent folders are opened instead. Both effects go through the
 * functions stored at construction. A folder, whether from the fallback or from a caller, passes
 * the path and type checks in openFolder before it is launched.
 */
#include "desktopworkspace.h"

#include "platform/trash/trash.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFile>
#include <QSet>

namespace tarnel::platform {

namespace {

bool showItemsOverSessionBus(const QStringList &fileUrls)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << fileUrls << QString();
    // Blocks the calling thread for up to three seconds; an error reply, a timeout or an absent
    // service gives another message type, so each counts as not shown.
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 3000);
    return reply.type() == QDBusMessage::ReplyMessage;
}

bool isLocalAbsolutePath(const QString &path)
{
    return path.startsWith(QLatin1Char('/')) && !path.contains(QChar(0));
}

QString parentOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // "/a/b" gives "/a"; "/a" has its last slash at 0 and gives "/" rather than an empty path.
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

} // namespace

DesktopWorkspace::DesktopWorkspace(ShowItems showItems, OpenFolder openFolder, const FileSystem &fileSystem)
    : m_showItems(showItems ? std::move(showItems) : ShowItems(&showItemsOverSessionBus))
    , m_openFolder(openFolder ? std::move(openFolder)
                              : OpenFolder([](const QUrl &url) { return QDesktopServices::openUrl(url); }))
    , m_fs(fileSystem)
{
}

bool DesktopWorkspace::isFolder(const QString &path) const
{
    FileStatus status;
    return m_fs.status(QFile::encodeName(path), true, status) == 0 && status.type == EntryType::directory;
}

bool DesktopWorkspace::selectItems(const QStringList &paths)
{
    QStringList local;
    for (const QString &path : paths) {
        if (isLocalAbsolutePath(path))
            local.append(path);
    }
    if (local.isEmpty())
        return false;
    QStringList urls;
    for (const QString &path : local)
        urls.append(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded));
    if (m_showItems(urls))
        return true;
    // Shown when any of their folders opened.
    bool shown = false;
    QSet<QString> opened;
    for (const QString &path : local) {
        const QString folder = parentOf(path);
        if (!opened.contains(folder)) {
            opened.insert(folder);
            // The call stands left of || so that it is never skipped: each distinct folder is
            // tried even after one has opened.
            shown = openFolder(folder) || shown;
        }
    }
    return shown;
}

bool DesktopWorkspace::openFolder(const QString &path)
{
    // A file handed here would be opened with its program: never.
    return isLocalAbsolutePath(path) && isFolder(path) && m_openFolder(QUrl::fromLocalFile(path));
}

std::optional<QString> DesktopWorkspace::trashFolder() const
{
    return homeTrashFilesFolder(m_fs);
}

} // namespace tarnel::platform
