#include "platform/trash/trash.h"

#include "base/paths.h"
#include "platform/files/userfolders.h"
#include "platform/trash/trashitem_p.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <memory>

namespace tarnel::platform {

#ifndef Q_OS_MACOS
namespace {

// The memory every move of this program shares: the clean and the
// Downloads report take turns on it.
const std::shared_ptr<TrashMemory> &programMemory()
{
    static const std::shared_ptr<TrashMemory> memory = FreedesktopTrash::makeMemory();
    return memory;
}

} // namespace
#endif

TrashError trashError(int code)
{
    switch (code) {
    case ESTALE:
        return TrashError{{code, QStringLiteral("The item was replaced since it was checked.")}};
    case EXDEV:
        return TrashError{{code, QStringLiteral("This item is on a disk without a Trash it can be moved to, so it "
                                                "was left in place.")}};
    case EBUSY:
        return TrashError{{code, QStringLiteral("This item is a mount point (another disk is attached there), so it "
                                                "was left in place.")}};
    case ENAMETOOLONG:
        return TrashError{
            {code, QStringLiteral("The path is too long for the Trash to put it back, so it was left in place.")}};
    default:
        return TrashError{fileError(code)};
    }
}

TrashError trashFolderError(int code, const QString &folder)
{
    TrashError error;
    switch (code) {
    case ENOTDIR:
    case ELOOP:
        // Whatever stands there could lead the move elsewhere: a link to
        // another disk, or to a folder someone else reads.
        error = TrashError{{code, QString::fromUtf8("A link or a file stands in the way of the Trash folder “%1”. "
                                                    "Tarnel does not use a Trash it cannot trust, so this item was "
                                                    "left in place. Move it aside and the Trash will be made again.")
                                      .arg(folder)}};
        break;
    case ENOENT:
        error = TrashError{{code, QString::fromUtf8("The Trash folder “%1” was removed during the move, so this item "
                                                    "was left in place. Try again.")
                                      .arg(folder)}};
        break;
    default:
        error = TrashError{fileError(code)};
        break;
    }
    error.atTrash = true;
    return error;
}

TrashBatchOperation oneMoveAtATime(TrashOperation operation)
{
    return [operation = std::move(operation)](const QList<TrashRequest> &requests, const TrashMoveGate &mayMove) {
        TrashBatchResults results(requests.size());
        for (qsizetype index = 0; index < requests.size(); ++index) {
            if (mayMove && !mayMove())
                break;
            results[index] = operation(requests[index]);
        }
        return results;
    };
}

#ifdef Q_OS_MACOS
namespace {

using trashitem::checkItem;
using trashitem::errorFor;

// macOS keeps its own Trash and records: the system moves the item there.
// The checks before it are those of the freedesktop Trash, but the system
// moves by path, so an item swapped between the last check and the move is
// not caught here as it is there.
TrashResult moveToMacTrash(const FileSystem &fs, const TrashRequest &request)
{
    auto checked = checkItem(fs, request);
    if (!checked)
        return Failure<TrashError>{checked.error()};
    ScopedDirectory &parent = *checked->parent;
    const QByteArray &name = checked->name;

    QString trashed;
    if (!QFile::moveToTrash(request.path, &trashed)) {
        // No errno comes back; whether the item is still there says enough.
        FileStatus after;
        const bool gone = fs.statusAt(parent.handle(), name.constData(), false, after) == ENOENT;
        return Failure<TrashError>{
            errorFor(gone ? ENOENT : EIO, QStringLiteral("The item could not be moved to the Trash."))};
    }
    // Its answer is only believed when it names a place inside a Trash.
    if (!trashed.contains(QLatin1String("/.Trash/")) && !trashed.contains(QLatin1String("/.Trashes/")))
        return std::optional<QString>();
    return std::optional<QString>(trashed);
}

} // namespace
#endif

TrashOperation systemTrashOperation()
{
#ifdef Q_OS_MACOS
    return [](const TrashRequest &request) { return moveToMacTrash(posixFileSystem(), request); };
#else
    return [](const TrashRequest &request) {
        const FreedesktopTrash trash(posixFileSystem(), TrashEnvironment::current(), systemClock(), programMemory());
        return trash.moveToTrash(request);
    };
#endif
}

TrashBatchOperation systemTrashBatchOperation()
{
#ifdef Q_OS_MACOS
    return oneMoveAtATime(systemTrashOperation());
#else
    return [](const QList<TrashRequest> &requests, const TrashMoveGate &mayMove) {
        const FreedesktopTrash trash(posixFileSystem(), TrashEnvironment::current(), systemClock(), programMemory());
        return trash.moveAllToTrash(requests, mayMove);
    };
#endif
}

bool isDiskTrashName(QByteArrayView name)
{
#ifdef Q_OS_MACOS
    return name == QByteArrayView(".Trashes");
#else
    if (name == QByteArrayView(".Trash"))
        return true;
    const QByteArrayView prefix(".Trash-");
    if (!name.startsWith(prefix) || name.size() == prefix.size())
        return false;
    const QByteArrayView uid = name.sliced(prefix.size());
    return std::all_of(uid.begin(), uid.end(), [](char c) { return c >= '0' && c <= '9'; });
#endif
}

FileResult<QSet<FileIdentity>> homeTrashIdentities(const Files &files)
{
    QStringList folders{homeTrashFolder()};
#ifndef Q_OS_MACOS
    folders.append(homeTrashFolder() + QStringLiteral("/files"));
#endif
    QSet<FileIdentity> identities;
    for (const QString &folder : std::as_const(folders)) {
        const FileResult<FileStatus> status = files.status(folder, true);
        if (status) {
            identities.insert(identityOf(*status));
            continue;
        }
        const int code = status.error().code;
        if (code != ENOENT && code != ENOTDIR)
            return Failure<FileError>{status.error()};
    }
    return identities;
}

FileResult<bool> liesInTrash(const Files &files, const QString &realPath, const QSet<FileIdentity> &homeTrash)
{
    for (const QStringView name : QStringView(realPath).split(u'/', Qt::SkipEmptyParts)) {
        if (name.startsWith(u".Trash") && isDiskTrashName(name.toUtf8()))
            return true;
    }
    if (homeTrash.isEmpty())
        return false;
    // Climbed folder by folder: a second name that is no link (a bind mount)
    // leaves no trace in the path's text.
    for (QString folder = realPath;; folder = parentPath(folder)) {
        const FileResult<FileStatus> status = files.status(folder, false);
        if (!status)
            return Failure<FileError>{status.error()};
        if (homeTrash.contains(identityOf(*status)))
            return true;
        if (folder == QLatin1String("/"))
            return false;
    }
}

std::optional<QString> homeTrashFilesFolder(const FileSystem &fileSystem)
{
#ifdef Q_OS_MACOS
    // The home Trash of macOS holds the items themselves.
    const QString files = homeTrashFolder();
    FileStatus macStatus;
    if (fileSystem.status(QFile::encodeName(files), true, macStatus) != 0 || macStatus.type != EntryType::directory)
        return std::nullopt;
    return files;
#else
    const QString files = homeTrashFolder() + QStringLiteral("/files");
    FileStatus status;
    if (fileSystem.status(QFile::encodeName(files), true, status) != 0 || status.type != EntryType::directory)
        return std::nullopt;
    return files;
#endif
}

} // namespace tarnel::platform
