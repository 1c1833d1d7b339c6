#pragma once

#include "platform/cancellation.h"
#include "platform/files/filesystem.h"

#include <atomic>

namespace tarnel::testing {

// The real file system that cancels a scan part-way through a listing, and
// counts what a walker still asks of it afterwards: with no timing at all, a
// test sees whether a cancelled walk stops at once or lists and inspects the
// rest of a large folder first.
//
// The token is cancelled while the given entry is handed out, before the
// walker sees it; the entries handed out after it, and the opens and status
// calls made after it, are counted.
class CancellingFileSystem final : public platform::PosixFileSystem {
public:
    CancellingFileSystem(CancellationToken token, int cancelAtEntry);

    int entriesAfterCancel() const { return m_entriesAfter.load(); }
    int callsAfterCancel() const { return m_callsAfter.load(); }

    int readEntries(platform::DirectoryHandle &handle, const platform::EntryCallback &onEntry) const override;
    int openDirectory(const QByteArray &path, platform::DirectoryHandle &out) const override;
    int openDirectoryAt(const platform::DirectoryHandle &parent, const char *name,
                        platform::DirectoryHandle &out) const override;
    int statusAt(const platform::DirectoryHandle &parent, const char *name, bool followLinks,
                 platform::FileStatus &out) const override;
    int status(const QByteArray &path, bool followLinks, platform::FileStatus &out) const override;

private:
    void countCall() const;

    CancellationToken m_token;
    const int m_cancelAtEntry;
    mutable std::atomic<int> m_entries{0};
    mutable std::atomic<int> m_entriesAfter{0};
    mutable std::atomic<int> m_callsAfter{0};
};

} // namespace tarnel::testing
