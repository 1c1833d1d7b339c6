#include "platform/trash/trashitem_p.h"

#include <QFile>

#include <cerrno>
#include <tuple>

namespace tarnel::platform::trashitem {

namespace {

TrashError unsafePathError()
{
    return errorFor(EINVAL, QStringLiteral("The item's path cannot be used safely."));
}

// The request's path as bytes, split into its folder and name: refused when
// it is not absolute, does not survive the trip to bytes and back, or names
// no real entry of its folder.
bool splitItemPath(const TrashRequest &request, QByteArray &path, QByteArray &parentPath, QByteArray &name)
{
    path = QFile::encodeName(request.path);
    if (!request.path.startsWith(QLatin1Char('/')) || QFile::decodeName(path) != request.path)
        return false;
    std::tie(parentPath, name) = splitParent(path);
    return !name.isEmpty() && name != "." && name != "..";
}

// Trash clients put an item back through its whole path, in buffers of
// PATH_MAX (4,096) bytes with the final NUL: a longer path is listed but can
// never be restored, so such an item does not go in.
constexpr qsizetype restorablePathLimit = 4096;

bool restorable(const QByteArray &path)
{
    return path.size() < restorablePathLimit;
}

} // namespace

TrashError errorFor(int code, const QString &description)
{
    return TrashError{{code, description}};
}

std::pair<QByteArray, QByteArray> splitParent(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray parent = slash == 0 ? QByteArray("/") : path.left(slash);
    return {parent, path.mid(slash + 1)};
}

Result<CheckedItem, TrashError> checkItem(const FileSystem &fs, const TrashRequest &request)
{
    using Checked = Result<CheckedItem, TrashError>;
    const auto unsafe = [] { return Checked::failure(unsafePathError()); };
    CheckedItem item;
    if (!splitItemPath(request, item.path, item.parentPath, item.name))
        return unsafe();
    if (!restorable(item.path))
        return Checked::failure(trashError(ENAMETOOLONG));
    DirectoryHandle parentHandle;
    if (int error = fs.openRealFolder(item.parentPath, parentHandle); error != 0)
        return Checked::failure(error == EINVAL ? unsafePathError() : trashError(error));
    item.parent = std::make_unique<ScopedDirectory>(fs, std::move(parentHandle));
    if (int error = fs.statusAt(item.parent->handle(), item.name.constData(), false, item.status); error != 0)
        return Checked::failure(trashError(error));
    if (request.expectedIdentity && *request.expectedIdentity != identityOf(item.status))
        return Checked::failure(trashError(ESTALE));
    // A mount point cannot be renamed, and the Trash would be looked for on
    // the disk above it: refused before any Trash folder is made for it.
    FileStatus parentStatus;
    if (int error = fs.statusAt(item.parent->handle(), ".", false, parentStatus); error != 0)
        return Checked::failure(trashError(error));
    if (parentStatus.device != item.status.device)
        return Checked::failure(trashError(EBUSY));
    return Checked(std::move(item));
}

Result<IdentifiedItem, TrashError> identifyItem(const FileSystem &fs, const TrashRequest &request)
{
    IdentifiedItem item;
    if (!splitItemPath(request, item.path, item.parentPath, item.name))
        return Failure<TrashError>{unsafePathError()};
    if (!restorable(item.path))
        return Failure<TrashError>{trashError(ENAMETOOLONG)};
    if (request.expectedIdentity) {
        FileStatus parentStatus;
        if (fs.status(item.parentPath, true, parentStatus) == 0
            && parentStatus.device == request.expectedIdentity->device) {
            item.identity = *request.expectedIdentity;
            return item;
        }
    }
    auto checked = checkItem(fs, request);
    if (!checked)
        return Failure<TrashError>{checked.error()};
    item.identity = identityOf(checked->status);
    return item;
}

} // namespace tarnel::platform::trashitem
