/*
 * Passes each call on to the real file system while watching the token, so a walk sees true
 * results and the counters show what it did after cancellation. Nothing is refused once the token
 * is cancelled: stopping is left to the walker.
 */
#include "support/cancellingfilesystem.h"

namespace tarnel::testing {

CancellingFileSystem::CancellingFileSystem(CancellationToken token, int cancelAtEntry)
    : m_token(std::move(token))
    , m_cancelAtEntry(cancelAtEntry)
{
}

int CancellingFileSystem::readEntries(platform::DirectoryHandle &handle, const platform::EntryCallback &onEntry) const
{
    return PosixFileSystem::readEntries(handle, [this, &onEntry](const char *name, platform::EntryType type) {
        // The token is tested before the entry is counted, so the cancelling entry is not among
        // those after it. With m_cancelAtEntry 3, the third entry gets 2 from fetch_add, 2 + 1
        // reaches 3 and cancels; the fourth is the first in m_entriesAfter.
        if (m_token.isCancelled())
            m_entriesAfter.fetch_add(1);
        else if (m_entries.fetch_add(1) + 1 >= m_cancelAtEntry)
            m_token.cancel();
        return onEntry(name, type);
    });
}

void CancellingFileSystem::countCall() const
{
    if (m_token.isCancelled())
        m_callsAfter.fetch_add(1);
}

int CancellingFileSystem::openDirectory(const QByteArray &path, platform::DirectoryHandle &out) const
{
    countCall();
    return PosixFileSystem::openDirectory(path, out);
}

int CancellingFileSystem::openDirectoryAt(const platform::DirectoryHandle &parent, const char *name,
                                          platform::DirectoryHandle &out) const
{
    countCall();
    return PosixFileSystem::openDirectoryAt(parent, name, out);
}

int CancellingFileSystem::statusAt(const platform::DirectoryHandle &parent, const char *name, bool followLinks,
                                   platform::FileStatus &out) const
{
    countCall();
    return PosixFileSystem::statusAt(parent, name, followLinks, out);
}

int CancellingFileSystem::status(const QByteArray &path, bool followLinks, platform::FileStatus &out) const
{
    countCall();
    return PosixFileSystem::status(path, followLinks, out);
}

} // namespace tarnel::testing
