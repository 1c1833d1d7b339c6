/*
 * Opens a folder below a root one name at a time, each relative to the folder before it, so that a
 * link below the root stops the walk with ELOOP. Paths are checked as text first: anything outside
 * the root, or holding an empty, "." or ".." name, gives EINVAL before a folder is opened. One
 * route closes each intermediate folder as it goes; OpenPathBelow keeps the whole chain open, so
 * the next path reopens only what differs.
 */
#include "platform/files/filesystem.h"

#include <cerrno>
#include <optional>

namespace tarnel::platform {

namespace {

// A name that stays inside its folder.
bool isPlainName(const QByteArray &name)
{
    return !name.isEmpty() && name != "." && name != "..";
}

// One folder below another, not followed if it is a link.
int openFolderBeneath(const FileSystem &fs, const DirectoryHandle &parent, const char *name, DirectoryHandle &out)
{
    int error = fs.openDirectoryAt(parent, name, out);
    if (error == ENOTDIR || error == ELOOP) {
        // Either can mean a link, depending on the system: say which.
        FileStatus status;
        // If this look fails too, the error of the open stands; a plain file in the way stays
        // ENOTDIR.
        if (fs.statusAt(parent, name, false, status) == 0 && status.type == EntryType::symlink)
            error = ELOOP;
    }
    return error;
}

// The part of `path` below `root` (empty for the root itself), or nothing
// when it lies elsewhere or leaves its folders.
std::optional<QByteArray> pathBelow(const QByteArray &root, const QByteArray &path)
{
    if (path == root)
        return QByteArray();
    // The slash keeps "/database" from counting as below "/data"; the root "/" already ends in
    // one.
    const QByteArray prefix = root == "/" ? root : root + '/';
    if (!path.startsWith(prefix))
        return std::nullopt;
    const QByteArray rest = path.mid(prefix.size());
    for (const QByteArray &name : rest.split('/')) {
        if (!isPlainName(name))
            return std::nullopt;
    }
    return rest;
}

QByteArray withoutTrailingSlashes(QByteArray path)
{
    // The size check keeps "/" itself from becoming empty.
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    return path;
}

} // namespace

int FileSystem::openDirectoryBeneath(const DirectoryHandle &parent, const QByteArray &relative,
                                     DirectoryHandle &out) const
{
    DirectoryHandle current;
    const DirectoryHandle *from = &parent;
    for (const QByteArray &name : relative.split('/')) {
        if (!isPlainName(name)) {
            closeDirectory(current);
            return EINVAL;
        }
        DirectoryHandle next;
        const int error = openFolderBeneath(*this, *from, name.constData(), next);
        // Only now, since `from` may point to `current`; the caller's `parent` is never closed
        // here.
        closeDirectory(current);
        if (error != 0)
            return error;
        current = std::move(next);
        from = &current;
    }
    out = std::move(current);
    return 0;
}

int openDirectoryBelow(const FileSystem &fs, const QByteArray &root, const QByteArray &path, DirectoryHandle &out)
{
    const QByteArray top = withoutTrailingSlashes(root);
    const std::optional<QByteArray> rest = pathBelow(top, path);
    if (!rest)
        return EINVAL;
    DirectoryHandle opened;
    if (int error = fs.openDirectory(top, opened); error != 0)
        return error;
    // An empty rest would split into one empty name, which openDirectoryBeneath refuses.
    if (rest->isEmpty()) {
        out = std::move(opened);
        return 0;
    }
    const int error = fs.openDirectoryBeneath(opened, *rest, out);
    fs.closeDirectory(opened);
    return error;
}

int OpenPathBelow::open(const QByteArray &root, const QByteArray &path, const DirectoryHandle *&out)
{
    const QByteArray top = withoutTrailingSlashes(root);
    const std::optional<QByteArray> rest = pathBelow(top, path);
    if (!rest)
        return EINVAL;
    if (top != m_root)
        close();
    if (m_folders.empty()) {
        DirectoryHandle opened;
        if (int error = m_fs.openDirectory(top, opened); error != 0)
            return error;
        m_root = top;
        m_folders.push_back(std::move(opened));
    }
    // How deep below the root this path's folders are open.
    size_t depth = 0;
    if (!rest->isEmpty()) {
        for (const QByteArray &name : rest->split('/')) {
            // With a/b/c open, a/d matches "a" (depth 1), then closeFrom(2) closes b and c, and d
            // is opened from m_folders[1]. A matched folder is not looked up again on disk.
            if (depth < m_names.size() && m_names[depth] == name) {
                ++depth;
                continue;
            }
            closeFrom(depth + 1);
            DirectoryHandle next;
            if (int error = openFolderBeneath(m_fs, m_folders[depth], name.constData(), next); error != 0)
                return error;
            m_folders.push_back(std::move(next));
            m_names.push_back(name);
            ++depth;
        }
    }
    // Needed when the path is a shorter part of the last one: after a/b/c, opening a closes b and
    // c here.
    closeFrom(depth + 1);
    out = &m_folders[depth];
    return 0;
}

void OpenPathBelow::close()
{
    closeFrom(0);
    m_root.clear();
}

void OpenPathBelow::closeFrom(size_t depth)
{
    while (m_folders.size() > depth) {
        m_fs.closeDirectory(m_folders.back());
        m_folders.pop_back();
    }
    // m_folders[0] is the root, so there is one name fewer than folders; with none left, the
    // subtraction would wrap.
    m_names.resize(m_folders.empty() ? 0 : m_folders.size() - 1);
}

} // namespace tarnel::platform
