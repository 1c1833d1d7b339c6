#pragma once

// The item a Trash request names, checked the same way before either Trash
// (freedesktop.org's or the system's own) moves it. Only the Trash uses it.

#include "base/result.h"
#include "platform/files/filesystem.h"
#include "platform/trash/trash.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <utility>

namespace tarnel::platform::trashitem {

TrashError errorFor(int code, const QString &description);

// "/a/b/c" -> ("/a/b", "c"); "/c" -> ("/", "c").
std::pair<QByteArray, QByteArray> splitParent(const QByteArray &path);

// The item a request names, checked the same way before either Trash moves
// it: an absolute path that survives the trip to bytes and back (otherwise it
// would be a different file from the one the user chose), a real name under
// its folder, that folder opened from "/" without following any link (so a
// folder on the way replaced by a link after the checks cannot redirect the
// move), and the item still the one the caller checked.
struct CheckedItem {
    QByteArray path;
    QByteArray parentPath;
    QByteArray name;
    std::unique_ptr<ScopedDirectory> parent;
    FileStatus status;
};

Result<CheckedItem, TrashError> checkItem(const FileSystem &fs, const TrashRequest &request);

// What writing an item's record needs to know of it: its path and which
// file it is.
struct IdentifiedItem {
    QByteArray path;
    QByteArray parentPath;
    QByteArray name;
    FileIdentity identity;
};

// The item a request names, before its record is written. With the identity
// the caller's checks saw, a look at its folder's disk is enough: the full
// check comes right before the move. Without one, or when the folder is on
// another disk than the item (a mount point, or a folder swapped since),
// the full check tells which file it is, or why it stays.
Result<IdentifiedItem, TrashError> identifyItem(const FileSystem &fs, const TrashRequest &request);

} // namespace tarnel::platform::trashitem
