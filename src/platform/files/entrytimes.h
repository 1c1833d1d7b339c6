#pragma once

#include "platform/files/filesystem.h"

#include <QByteArray>
#include <QDateTime>

#include <optional>

namespace tarnel::platform {

// What a listing shows about one entry beyond its status: the dates a file
// manager shows and the identity a later check compares. The entry itself
// is read, never the target of a link.
struct EntryTimes {
    EntryType type = EntryType::unknown;
    qint64 size = 0;
    quint64 device = 0;
    quint64 inode = 0;
    std::optional<QDateTime> accessedAt;
    // Absent where the file system keeps no birth time (many Linux mounts).
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> modifiedAt;
    // There is no "date added to the folder" on Linux; always absent there.
    std::optional<QDateTime> addedAt;
};

// statx on Linux (lstat where the kernel or a sandbox refuses it), lstat elsewhere. Returns
// 0 or an errno value.
int readEntryTimes(const QByteArray &path, EntryTimes &out);

} // namespace tarnel::platform
