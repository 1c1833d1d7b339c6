#include "session/storefiles.h"

#include "base/paths.h"
#include "base/uuidtext.h"
#include "platform/files.h"

#include <cerrno>

namespace tarnel::storefiles {

namespace {

// A saved scan of a large folder runs to tens of megabytes, above the file
// system's default limit for our own files.
constexpr qint64 readLimit = qint64(1024) * 1024 * 1024;

// The error's text as a sentence.
QString describe(const platform::FileError &error)
{
    return error.description + QLatin1Char('.');
}

Result<void> succeeded(const platform::FileResult<void> &done)
{
    if (!done)
        return fail(describe(done.error()));
    return {};
}

} // namespace

Presence presence(const platform::FileSystem &fs, const QString &path)
{
    const auto status = platform::Files(fs).status(path, false);
    if (status)
        return Presence::present;
    return status.error().code == ENOENT || status.error().code == ENOTDIR ? Presence::missing : Presence::unknown;
}

Result<QByteArray> readWholeFile(const platform::FileSystem &fs, const QString &path)
{
    auto bytes = platform::Files(fs).readFile(path, readLimit);
    if (!bytes)
        return fail(describe(bytes.error()));
    return std::move(*bytes);
}

Result<void> makeFolders(const platform::FileSystem &fs, const QString &folder)
{
    return succeeded(platform::Files(fs).makePath(folder));
}

Result<void> writeAtomically(const platform::FileSystem &fs, const QString &path, const QByteArray &bytes)
{
    return succeeded(platform::Files(fs).writeAtomically(path, bytes));
}

Result<void> writeAtomicallyStreamed(const platform::FileSystem &fs, const QString &path,
                                     const platform::FileSystem::ContentProducer &produce)
{
    return succeeded(platform::Files(fs).writeAtomicallyStreamed(path, produce));
}

Result<void> moveAside(const platform::FileSystem &fs, const QString &from, const QString &to)
{
    return succeeded(platform::Files(fs).rename(from, to, platform::FileSystem::RenameMode::noReplace));
}

QString lockFailureText(const platform::FileError &error)
{
    if (error.code == EWOULDBLOCK)
        return QStringLiteral("Another process has been changing the file for too long.");
    return QStringLiteral("The file could not be locked against other processes: ") + describe(error);
}

QString asidePath(const QString &path, const QString &prefix)
{
    return parentPath(path) + QLatin1Char('/') + prefix + uuidText(QUuid::createUuid()) + QStringLiteral(".json");
}

} // namespace tarnel::storefiles
