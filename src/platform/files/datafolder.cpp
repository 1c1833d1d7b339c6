#include "platform/files/datafolder.h"

#include "platform/files/files.h"

#include <QDir>
#include <QRegularExpression>
#ifdef Q_OS_MACOS
#include <QStandardPaths>
#endif

#include <cerrno>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace tarnel::platform {

QString dataFolderPath()
{
    // Not Qt's data location: Qt 6.4 keeps a relative XDG_DATA_HOME as it is.
    return userFolderPath(platformTables().developerCategories.places.data, QDir::homePath())
           + QStringLiteral("/Tarnel");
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

QString absoluteFolderOf(const char *variable)
{
    const QString folder = qEnvironmentVariable(variable);
    return QDir::isAbsolutePath(folder) ? QDir::cleanPath(folder) : QString();
}

QString userFolderPath(const UserFolderPlace &place, const QString &homeFolder)
{
    if (place.variable) {
        const QString named = absoluteFolderOf(place.variable);
        if (!named.isEmpty())
            return named;
    }
    const QString below = QString::fromUtf8(place.belowHome);
    if (homeFolder.endsWith(QLatin1Char('/')))
        return homeFolder + below;
    return homeFolder + QLatin1Char('/') + below;
}

QString configFolderPath()
{
    constexpr UserFolderPlace configFolder{".config", "XDG_CONFIG_HOME"};
    return userFolderPath(configFolder, QDir::homePath());
}

QString downloadsFolderIn(const QString &userDirsText, const QString &homeFolder)
{
    // xdg-user-dirs reads "$HOME" only as the whole first part of the path:
    // "$HOMEWORK/x" names no folder. The first unescaped quote ends the value.
    static const QRegularExpression downloadLine(
        QStringLiteral(R"re(^[ \t]*XDG_DOWNLOAD_DIR="(\$HOME(?=[/"])|(?=/))((?:[^"\\\n]|\\.)*)")re"),
        QRegularExpression::MultilineOption);
    static const QRegularExpression escape(QStringLiteral(R"(\\(.))"));
    const QString home = QDir::cleanPath(homeFolder);
    QString named;
    for (auto lines = downloadLine.globalMatch(userDirsText); lines.hasNext();) {
        const QRegularExpressionMatch line = lines.next();
        const QString below = line.captured(2).replace(escape, QStringLiteral("\\1"));
        named = QDir::cleanPath((line.capturedLength(1) > 0 ? home : QString()) + below);
    }
    if (named.isEmpty() || named == home)
        return userFolderPath(UserFolderPlace{"Downloads", nullptr}, homeFolder);
    return named;
}

std::optional<QString> downloadsFolderPath(const FileSystem &fs)
{
#ifdef Q_OS_MACOS
    Q_UNUSED(fs);
    const QString location = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (location.isEmpty())
        return std::nullopt;
    return location;
#else
    const FileResult<QByteArray> bytes = Files(fs).readFile(configFolderPath() + QStringLiteral("/user-dirs.dirs"));
    if (!bytes && bytes.error().code != ENOENT)
        return std::nullopt;
    const std::optional<QString> text = bytes ? pathText(bytes.value()) : QString();
    if (!text)
        return std::nullopt;
    return downloadsFolderIn(*text, QDir::homePath());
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
