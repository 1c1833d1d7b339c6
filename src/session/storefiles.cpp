#include "session/storefiles.h"

#include "model/paths.h"
#include "model/uuidtext.h"

#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QSaveFile>

#include <cerrno>
#include <cstring>

namespace tarnel::storefiles {

namespace {

QString describe(int error)
{
    return QString::fromLocal8Bit(std::strerror(error)) + QLatin1Char('.');
}

} // namespace

Presence presence(const platform::FileSystem &fs, const QString &path)
{
    platform::FileStatus status;
    const int error = fs.status(QFile::encodeName(path), false, status);
    if (error == 0)
        return Presence::present;
    return error == ENOENT || error == ENOTDIR ? Presence::missing : Presence::unknown;
}

Result<QByteArray> readWholeFile(const platform::FileSystem &, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return fail(file.errorString());
    return bytes;
}

Result<void> makeFolders(const platform::FileSystem &, const QString &folder)
{
    if (!QDir().mkpath(folder))
        return fail(QStringLiteral("The folder could not be created."));
    return {};
}

Result<void> writeAtomically(const platform::FileSystem &, const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return fail(file.errorString());
    return {};
}

Result<void> moveAside(const platform::FileSystem &, const QString &from, const QString &to)
{
    if (!QFile::rename(from, to))
        return fail(describe(errno));
    return {};
}

QString asidePath(const QString &path, const QString &prefix)
{
    return parentPath(path) + QLatin1Char('/') + prefix + uuidText(QUuid::createUuid()) + QStringLiteral(".json");
}

} // namespace tarnel::storefiles
