#include "platform/files/datafolder.h"

#include "platform/files/files.h"
#include "platform/files/userfolders.h"

#include <QDir>

namespace tarnel::platform {

QString dataFolderPath()
{
    return userDataFolder() + QStringLiteral("/Tarnel");
}

namespace {

// Where making `folder` stopped: the folder above the first of its path
// that is not there (which did not take it), or the first that is not a
// folder.
QString whereMakingStopped(const QString &folder, const FileSystem &fs)
{
    QString current = QDir::isAbsolutePath(folder) ? QString() : QStringLiteral(".");
    const QStringList parts = QDir::cleanPath(folder).split(QLatin1Char('/'));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (parts.at(i).isEmpty())
            continue;
        const QString parent = current.isEmpty() ? QStringLiteral("/") : current;
        current += QLatin1Char('/') + parts.at(i);
        const std::optional<QByteArray> bytes = pathBytes(current);
        FileStatus status;
        if (!bytes)
            return parent;
        // A link that leads nowhere stands in the way as a file would.
        if (fs.status(*bytes, true, status) != 0)
            return fs.status(*bytes, false, status) == 0 ? current : parent;
        if (status.type != EntryType::directory)
            return current;
    }
    return QDir::cleanPath(folder);
}

} // namespace

std::optional<DataFolderRefusal> makeDataFolder(const QString &folder, const FileSystem &fs)
{
    const FileResult<void> made = Files(fs).makePath(folder);
    if (made)
        return std::nullopt;
    return DataFolderRefusal{made.error().code, whereMakingStopped(folder, fs)};
}

QString dataFilePath(const QString &fileName)
{
    return dataFolderPath() + QLatin1Char('/') + fileName;
}

} // namespace tarnel::platform
