#pragma once

#include "platform/filesystem.h"

#include <QByteArray>
#include <QHash>

#include <atomic>

namespace tarnel::testing {

// The real file system with errors injected by path. CI runs as root, so this
// is how tests get folders that cannot be opened or read and files that cannot
// be inspected.
class FaultyFileSystem final : public platform::PosixFileSystem {
public:
    enum class Operation { open, read, status };

    void fail(Operation operation, const QString &path, int error);

    // How many directories were opened, to check that work was skipped.
    int openCount() const { return m_opens.load(); }

    int openDirectory(const QByteArray &path, platform::DirectoryHandle &out) const override;
    int openDirectoryAt(const platform::DirectoryHandle &parent, const char *name,
                        platform::DirectoryHandle &out) const override;
    int readEntries(platform::DirectoryHandle &handle, const platform::EntryCallback &onEntry) const override;
    int statusAt(const platform::DirectoryHandle &parent, const char *name, bool followLinks,
                 platform::FileStatus &out) const override;
    int status(const QByteArray &path, bool followLinks, platform::FileStatus &out) const override;

private:
    int injected(Operation operation, const QByteArray &path) const;
    QHash<QByteArray, int> m_failures[3];
    mutable std::atomic<int> m_opens{0};
};

} // namespace tarnel::testing
