#include "session/storefiles.h"

#include "base/paths.h"
#include "base/uuidtext.h"

#include <QFile>

#include <cerrno>
#include <cstring>

namespace tarnel::storefiles {

namespace {

// A saved scan of a large folder runs to tens of megabytes, above the file
// system's default limit for our own files.
constexpr qint64 readLimit = qint64(1024) * 1024 * 1024;

// The system's text for an errno, as a sentence.
QString describe(int error)
{
    return platform::fileErrorText(error) + QLatin1Char('.');
}

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

Result<void> succeeded(int error)
{
    if (error != 0)
        return fail(describe(error));
    return {};
}

} // namespace

Presence presence(const platform::FileSystem &fs, const QString &path)
{
    platform::FileStatus status;
    const int error = fs.status(native(path), false, status);
    if (error == 0)
        return Presence::present;
    return error == ENOENT || error == ENOTDIR ? Presence::missing : Presence::unknown;
}

Result<QByteArray> readWholeFile(const platform::FileSystem &fs, const QString &path)
{
    QByteArray bytes;
    if (const int error = fs.readFile(native(path), bytes, readLimit); error != 0)
        return fail(describe(error));
    return bytes;
}

Result<void> makeFolders(const platform::FileSystem &fs, const QString &folder)
{
    return succeeded(fs.makePath(native(folder)));
}

Result<void> writeAtomically(const platform::FileSystem &fs, const QString &path, const QByteArray &bytes)
{
    return succeeded(fs.writeAtomically(native(path), bytes));
}

Result<void> writeAtomicallyStreamed(const platform::FileSystem &fs, const QString &path,
                                     const platform::FileSystem::ContentProducer &produce)
{
    return succeeded(fs.writeAtomicallyStreamed(native(path), produce));
}

Result<void> moveAside(const platform::FileSystem &fs, const QString &from, const QString &to)
{
    return succeeded(fs.rename(native(from), native(to), platform::FileSystem::RenameMode::noReplace));
}

QString asidePath(const QString &path, const QString &prefix)
{
    return parentPath(path) + QLatin1Char('/') + prefix + uuidText(QUuid::createUuid()) + QStringLiteral(".json");
}

} // namespace tarnel::storefiles
