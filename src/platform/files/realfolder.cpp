/*
 * Opens a folder by walking its absolute path one name at a time from the root, so that a link
 * along the way ends the walk with an error instead of leading elsewhere. The path is checked
 * first, then each folder is opened beneath the handle of the one before it. The caller's handle
 * is set only once the last folder is open.
 */
#include "platform/files/filesystem.h"

#include <QList>

#include <algorithm>
#include <cerrno>

namespace tarnel::platform {

namespace {

// A name that stays inside its folder.
bool isPlainName(const QByteArray &name)
{
    return !name.isEmpty() && name != "." && name != "..";
}

// One folder below another, not followed if it is a link.
int openPassageBeneath(const FileSystem &fs, const DirectoryHandle &parent, const char *name, DirectoryHandle &out)
{
    int error = fs.openPassageAt(parent, name, out);
    if (error == ENOTDIR || error == ELOOP) {
        // Either can mean a link, depending on the system: say which.
        FileStatus status;
        if (fs.statusAt(parent, name, false, status) == 0 && status.type == EntryType::symlink)
            error = ELOOP;
    }
    return error;
}

} // namespace

bool isPlainAbsolutePath(const QByteArray &path)
{
    if (!path.startsWith('/'))
        return false;
    if (path == "/")
        return true;
    // Empty names fail too, so "/a//b" and "/a/" are both refused.
    const QList<QByteArray> names = path.mid(1).split('/');
    return std::all_of(names.begin(), names.end(), isPlainName);
}

int FileSystem::openRealFolder(const QByteArray &path, DirectoryHandle &out) const
{
    if (!isPlainAbsolutePath(path))
        return EINVAL;
    DirectoryHandle current;
    if (int error = openPassageAt(DirectoryHandle(), "/", current); error != 0)
        return error;
    const QList<QByteArray> names = path == "/" ? QList<QByteArray>() : path.mid(1).split('/');
    for (const QByteArray &name : names) {
        DirectoryHandle next;
        const int error = openPassageBeneath(*this, current, name.constData(), next);
        // Closed before the error is looked at, so a failed step leaves no handle open.
        closeDirectory(current);
        if (error != 0)
            return error;
        current = std::move(next);
    }
    out = std::move(current);
    return 0;
}

} // namespace tarnel::platform
