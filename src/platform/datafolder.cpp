/*
 * Builds the per-user folder for the application's data and the paths of files in it as plain
 * strings; nothing here creates or checks them.
 */
#include "platform/datafolder.h"

#include <QDir>
#include <QStandardPaths>

namespace tarnel::platform {

QString dataFolderPath()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/Library/Application Support");
    return base + QStringLiteral("/Tarnel");
}

QString dataFilePath(const QString &fileName)
{
    return dataFolderPath() + QLatin1Char('/') + fileName;
}

} // namespace tarnel::platform
