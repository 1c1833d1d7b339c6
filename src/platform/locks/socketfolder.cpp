#include "platform/locks/socketfolder.h"

#include "platform/files/files.h"
#include "platform/locks/peeruser.h"

#include <cerrno>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnel::platform {

namespace {

using Kind = SocketFolderFinding::Kind;

// The folder a missing folder would be made in, as bytes: "/" for a folder
// right below the root.
QByteArray parentOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

// Why a folder cannot be made in `parent`, as errno; 0 when it can. Made by
// this process, it would fail the same way: the parent is not there, is not
// a folder, or does not let this user add a name (a read-only file system
// answers EROFS).
int whyNothingCanBeMadeIn(const QByteArray &parent)
{
    struct stat st {};
    if (::stat(parent.constData(), &st) != 0)
        return errno;
    if (!S_ISDIR(st.st_mode))
        return ENOTDIR;
    if (::faccessat(AT_FDCWD, parent.constData(), W_OK | X_OK, AT_EACCESS) != 0)
        return errno;
    return 0;
}

SocketFolderFinding withSystemError(SocketFolderFinding finding, Kind kind, const QString &systemError)
{
    finding.kind = kind;
    finding.systemError = systemError;
    return finding;
}

} // namespace

SocketFolderFinding checkSocketFolder(const QString &folder, const QString &socketName, uint userId,
                                      qsizetype maxPathBytes)
{
    SocketFolderFinding finding{folder, Kind::usable, {}, 0, {}, 0};
    const std::optional<QByteArray> path = pathBytes(folder);
    const std::optional<QByteArray> name = pathBytes(socketName);
    if (!path || !name)
        return withSystemError(finding, Kind::unreadable, unusablePathError().description);
    if (path->size() + 1 + name->size() > maxPathBytes) {
        finding.kind = Kind::pathTooLong;
        return finding;
    }
    struct stat st {};
    if (::lstat(path->constData(), &st) != 0) {
        const int error = errno;
        if (error != ENOENT && error != ENOTDIR)
            return withSystemError(finding, Kind::unreadable, fileErrorText(error));
        if (const int why = whyNothingCanBeMadeIn(parentOf(*path)))
            return withSystemError(finding, Kind::cannotBeMade, fileErrorText(why));
        finding.kind = Kind::missing;
        return finding;
    }
    if (S_ISLNK(st.st_mode)) {
        finding.kind = Kind::link;
    } else if (!S_ISDIR(st.st_mode)) {
        finding.kind = Kind::notAFolder;
    } else if (st.st_uid != userId) {
        finding.kind = Kind::anotherUsersFolder;
        finding.ownerId = st.st_uid;
        finding.ownerName = userName(st.st_uid).value_or(QString());
    } else if ((st.st_mode & 077) != 0) {
        finding.kind = Kind::notPrivate;
        finding.mode = st.st_mode & 07777;
    } else if (::faccessat(AT_FDCWD, path->constData(), W_OK | X_OK, AT_EACCESS) != 0) {
        finding.kind = Kind::notWritable;
    }
    return finding;
}

SocketFolderFinding makeSocketFolder(const QString &folder, const QString &socketName, uint userId,
                                     qsizetype maxPathBytes)
{
    const SocketFolderFinding found = checkSocketFolder(folder, socketName, userId, maxPathBytes);
    if (found.kind != Kind::missing)
        return found;
    // The check said it can be made; what it cannot foresee (a disk out of
    // room for one more folder) is the made folder's own answer. Another
    // start of this user's may make it in the same moment: then it is
    // there, and checked as anything else that is.
    if (::mkdir(pathBytes(folder)->constData(), 0700) != 0) {
        const int error = errno;
        if (error != EEXIST)
            return withSystemError(found, Kind::cannotBeMade, fileErrorText(error));
    }
    return checkSocketFolder(folder, socketName, userId, maxPathBytes);
}

} // namespace tarnel::platform
