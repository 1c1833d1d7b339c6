#include "platform/files/datafolder.h"

#include "platform/files/files.h"

#include <QDir>
#include <QStandardPaths>

#include <cerrno>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace tarnel::platform {

QString dataFolderPath()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/Library/Application Support");
    return base + QStringLiteral("/Tarnel");
}

QString homeCacheFolder()
{
#ifdef Q_OS_MACOS
    return QStringLiteral("Library/Caches");
#else
    return QStringLiteral(".cache");
#endif
}

QString dataFilePath(const QString &fileName)
{
    return dataFolderPath() + QLatin1Char('/') + fileName;
}

std::optional<QString> homeFolderOfUser(const QString &userName)
{
    const std::optional<QByteArray> name = pathBytes(userName);
    if (!name || name->isEmpty())
        return std::nullopt;
    const long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(static_cast<size_t>(suggested > 0 ? suggested : 16384));
    struct passwd entry {};
    struct passwd *found = nullptr;
    while (::getpwnam_r(name->constData(), &entry, buffer.data(), buffer.size(), &found) == ERANGE
           && buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    if (!found || !found->pw_dir)
        return std::nullopt;
    return pathText(QByteArray(found->pw_dir));
}

} // namespace tarnel::platform
