#pragma once

#include "base/result.h"
#include "platform/files/files.h"
#include "platform/files/filesystem.h"

#include <QByteArray>
#include <QString>

namespace tarnel::storefiles {

// The file operations of the session's two stores, through the file-system
// seam, with each failure turned into the text users see after a prefix.

enum class Presence { missing, present, unknown };
// `unknown`: the test itself failed (the read that follows says why).
Presence presence(const platform::FileSystem &fs, const QString &path);

// The whole file, refused by its size before a byte is read when it is larger
// than `maxBytes`: what the store can hold, and so the most it ever writes.
Result<QByteArray> readWholeFile(const platform::FileSystem &fs, const QString &path, qint64 maxBytes);
// Creates the folder with every missing parent; an existing folder is fine.
Result<void> makeFolders(const platform::FileSystem &fs, const QString &folder);
// The new content, made while it is written, replaces the old whole, or the
// old file stays untouched. The stores' files are in the application's data
// folder, so what killed saves left beside them is cleared. A folder or disk
// that refuses the new file is named with the file, with what helps.
// Contents that grow beyond `maxBytes` end the write, and the old file stays:
// a store never writes what it would refuse to read back.
Result<void> writeAtomicallyStreamed(const platform::FileSystem &fs, const QString &path, qint64 maxBytes,
                                     const platform::FileSystem::ContentProducer &produce);
// A rename within one folder that never replaces an existing file; `to` is
// a name of its own (asidePath).
Result<void> moveAside(const platform::FileSystem &fs, const QString &from, const QString &to);

// "<folder>/<prefix><UUID>.json" beside `path`, with a fresh upper-case UUID.
QString asidePath(const QString &path, const QString &prefix);

} // namespace tarnel::storefiles
