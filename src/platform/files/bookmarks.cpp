/*
 * Turns a folder path into a small JSON text and back, and uses the device and inode numbers
 * recorded at creation to tell whether the same folder still stands there. create and resolve both
 * ask the FileSystem for the status with links followed, so the numbers they compare describe a
 * link's target in both cases. Each fills its output argument only as the last step before
 * returning 0, so a failed call leaves the caller's value as it was.
 */
#include "platform/files/bookmarks.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <optional>

namespace tarnel::platform {

namespace {

const int bookmarkVersion = 1;

// Device and inode numbers are unsigned 64-bit; as text they survive JSON
// exactly, which a JSON number above 2^63 would not.
QString numberText(quint64 number)
{
    return QString::number(number);
}

// A JSON number is refused even when it is whole. Empty text, or a value above the 64-bit range,
// clears ok and gives nullopt.
std::optional<quint64> parseNumber(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    bool ok = false;
    const quint64 number = value.toString().toULongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return number;
}

// Only absolute paths name a folder independently of the current folder,
// which for a desktop application is often "/".
bool isAbsolutePath(const QString &path)
{
    return path.startsWith(QLatin1Char('/'));
}

} // namespace

LocalBookmarkService::LocalBookmarkService(const FileSystem &fileSystem) : m_fileSystem(fileSystem) {}

int LocalBookmarkService::create(const QString &path, QByteArray &bookmark) const
{
    if (!isAbsolutePath(path))
        return EINVAL;
    // The cleaned text is both what is checked and what is stored: "/home/a//b/" is kept as
    // "/home/a/b".
    const QString cleaned = QDir::cleanPath(path);
    FileStatus status;
    if (const int error = m_fileSystem.status(QFile::encodeName(cleaned), true, status))
        return error;
    if (status.type != EntryType::directory)
        return ENOTDIR;

    QJsonObject object;
    object.insert(QStringLiteral("version"), bookmarkVersion);
    object.insert(QStringLiteral("path"), cleaned);
    object.insert(QStringLiteral("device"), numberText(status.device));
    object.insert(QStringLiteral("inode"), numberText(status.inode));
    bookmark = QJsonDocument(object).toJson(QJsonDocument::Compact);
    return 0;
}

int LocalBookmarkService::resolve(const QByteArray &bookmark, ResolvedBookmark &out) const
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bookmark, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return EINVAL;
    const QJsonObject object = document.object();
    const QJsonValue version = object.value(QStringLiteral("version"));
    const QJsonValue pathValue = object.value(QStringLiteral("path"));
    const std::optional<quint64> device = parseNumber(object.value(QStringLiteral("device")));
    const std::optional<quint64> inode = parseNumber(object.value(QStringLiteral("inode")));
    // toInt answers 0 for a number that is not whole, so a version of 1.5 fails the comparison
    // with 1.
    if (!version.isDouble() || version.toInt() != bookmarkVersion || !pathValue.isString() || !device || !inode)
        return EINVAL;
    const QString path = pathValue.toString();
    if (!isAbsolutePath(path))
        return EINVAL;

    FileStatus status;
    if (const int error = m_fileSystem.status(QFile::encodeName(path), true, status))
        return error;
    if (status.type != EntryType::directory)
        return ENOTDIR;

    out.path = path;
    // Another folder at the path is no error: if inode 100 was stored and 200 is found, the call
    // still returns 0 and sets isStale.
    out.isStale = status.device != *device || status.inode != *inode;
    return 0;
}

bool LocalBookmarkService::startAccess(const QString &) const
{
    return true;
}

void LocalBookmarkService::stopAccess(const QString &) const {}

const BookmarkService &platformBookmarkService()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const LocalBookmarkService service;
    return service;
}

} // namespace tarnel::platform
