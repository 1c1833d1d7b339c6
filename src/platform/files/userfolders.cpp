#include "platform/files/userfolders.h"

#include "base/paths.h"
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

const UserFolderPlaces &macUserFolders()
{
    static constexpr UserFolderPlaces places{
        .data = {"Library/Application Support", nullptr},
        // Nothing of a Mac's own lives here; it is where the XDG tools a
        // developer runs there keep their settings.
        .config = {".config", "XDG_CONFIG_HOME"},
        .cache = {"Library/Caches", nullptr},
        .downloads = {"Downloads", nullptr},
    };
    return places;
}

const UserFolderPlaces &linuxUserFolders()
{
    static constexpr UserFolderPlaces places{
        .data = {".local/share", "XDG_DATA_HOME"},
        .config = {".config", "XDG_CONFIG_HOME"},
        .cache = {".cache", "XDG_CACHE_HOME"},
        .downloads = {"Downloads", nullptr},
    };
    return places;
}

const UserFolderPlaces &userFolderPlaces()
{
#ifdef Q_OS_MACOS
    return macUserFolders();
#else
    return linuxUserFolders();
#endif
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
    return joinedPath(homeFolder, QString::fromUtf8(place.belowHome));
}

QString userDataFolder()
{
    // Not Qt's data location: Qt 6.4 keeps a relative XDG_DATA_HOME as it is.
    return userFolderPath(userFolderPlaces().data, QDir::homePath());
}

QString userConfigFolder()
{
    return userFolderPath(userFolderPlaces().config, QDir::homePath());
}

QString homeTrashFolder()
{
#ifdef Q_OS_MACOS
    // A Mac keeps it in the home itself.
    return QDir::homePath() + QStringLiteral("/.Trash");
#else
    return userDataFolder() + QStringLiteral("/Trash");
#endif
}

std::optional<QString> downloadsFolderIn(const QByteArray &userDirs, const QString &homeFolder)
{
    // Matched on the bytes, each byte one Latin-1 character, so that a line
    // in another encoding (a music folder named in Latin-1) cannot hide this
    // one. xdg-user-dirs reads "$HOME" only as the whole first part of the
    // path: "$HOMEWORK/x" names no folder. The first unescaped quote ends the
    // value.
    static const QRegularExpression downloadLine(
        QStringLiteral(R"re(^[ \t]*XDG_DOWNLOAD_DIR="(\$HOME(?=[/"])|(?=/))((?:[^"\\]|\\[\s\S])*)")re"));
    static const QRegularExpression escape(QStringLiteral(R"(\\([\s\S]))"));
    QRegularExpressionMatch last;
    for (const QByteArray &line : userDirs.split('\n')) {
        QRegularExpressionMatch match = downloadLine.match(QString::fromLatin1(line));
        if (match.hasMatch())
            last = std::move(match);
    }
    const QString home = QDir::cleanPath(homeFolder);
    const QString usual = userFolderPath(userFolderPlaces().downloads, homeFolder);
    if (!last.hasMatch())
        return usual;
    const std::optional<QString> below = pathText(last.captured(2).replace(escape, QStringLiteral("\\1")).toLatin1());
    if (!below)
        return std::nullopt;
    const QString named = QDir::cleanPath((last.capturedLength(1) > 0 ? home : QString()) + *below);
    if (named == home)
        return usual;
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
    const FileResult<QByteArray> bytes = Files(fs).readFile(userConfigFolder() + QStringLiteral("/user-dirs.dirs"));
    if (!bytes && bytes.error().code != ENOENT)
        return std::nullopt;
    return downloadsFolderIn(bytes ? bytes.value() : QByteArray(), QDir::homePath());
#endif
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
