#include "faultyfilesystem.h"

#include <QFile>

namespace tarnel::testing {

void FaultyFileSystem::fail(Operation operation, const QString &path, int error)
{
    m_failures[static_cast<int>(operation)].insert(QFile::encodeName(path), error);
}

int FaultyFileSystem::injected(Operation operation, const QByteArray &path) const
{
    return m_failures[static_cast<int>(operation)].value(path, 0);
}

int FaultyFileSystem::openDirectory(const QByteArray &path, platform::DirectoryHandle &out) const
{
    ++m_opens;
    if (const int error = injected(Operation::open, path))
        return error;
    return PosixFileSystem::openDirectory(path, out);
}

int FaultyFileSystem::openDirectoryAt(const platform::DirectoryHandle &parent, const char *name,
                                      platform::DirectoryHandle &out) const
{
    ++m_opens;
    if (const int error = injected(Operation::open, platform::childPath(parent.path, name)))
        return error;
    return PosixFileSystem::openDirectoryAt(parent, name, out);
}

int FaultyFileSystem::readEntries(platform::DirectoryHandle &handle, const platform::EntryCallback &onEntry) const
{
    if (const int error = injected(Operation::read, handle.path))
        return error;
    return PosixFileSystem::readEntries(handle, onEntry);
}

int FaultyFileSystem::statusAt(const platform::DirectoryHandle &parent, const char *name, bool followLinks,
                               platform::FileStatus &out) const
{
    if (const int error = injected(Operation::status, platform::childPath(parent.path, name)))
        return error;
    return PosixFileSystem::statusAt(parent, name, followLinks, out);
}

int FaultyFileSystem::status(const QByteArray &path, bool followLinks, platform::FileStatus &out) const
{
    if (const int error = injected(Operation::status, path))
        return error;
    return PosixFileSystem::status(path, followLinks, out);
}

} // namespace tarnel::testing
