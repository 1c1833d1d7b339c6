#include "platform/trash.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QStandardPaths>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <memory>
#include <tuple>

#include <sys/stat.h>
#include <unistd.h>

namespace tarnel::platform {

namespace {

constexpr mode_t privateFolderMode = 0700;

TrashError errorFor(int code)
{
    return TrashError{code, QString::fromLocal8Bit(std::strerror(code))};
}

TrashError errorFor(int code, const QString &description)
{
    return TrashError{code, description};
}

QString pathText(const QByteArray &path)
{
    return QFile::decodeName(path);
}

// "/a/b/c" -> ("/a/b", "c"); "/c" -> ("/", "c").
std::pair<QByteArray, QByteArray> splitParent(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray parent = slash == 0 ? QByteArray("/") : path.left(slash);
    return {parent, path.mid(slash + 1)};
}

// A folder that must be a real folder of ours, not a link someone planted in
// a shared place: created private when missing.
int ensurePrivateFolder(const FileSystem &fs, const QByteArray &path, bool mustBeOwned, uint userId)
{
    int error = fs.makeDirectory(path, privateFolderMode);
    if (error != 0 && error != EEXIST)
        return error;
    FileStatus status;
    if ((error = fs.status(path, false, status)) != 0)
        return error;
    if (status.type != EntryType::directory)
        return ENOTDIR;
    if (mustBeOwned && status.ownerId != userId)
        return EPERM;
    return 0;
}

// The freedesktop "Path" key: percent-encoded bytes, "/" kept.
QByteArray encodedTrashInfoPath(const QByteArray &path)
{
    return QUrl::toPercentEncoding(QString::fromLatin1(path), "/");
}

QByteArray trashInfoContents(const QByteArray &recordedPath, const QDateTime &deletedAt)
{
    // Local time without a zone, as the format wants; C locale digits.
    const QString date = QLocale::c().toString(deletedAt.toLocalTime(), QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    return QByteArray("[Trash Info]\nPath=") + encodedTrashInfoPath(recordedPath) + "\nDeletionDate=" + date.toLatin1()
           + '\n';
}

// The item a request names, checked the same way before either Trash moves
// it: an absolute path that survives the trip to bytes and back (otherwise it
// would be a different file from the one the user chose), a real name under
// its parent, the parent opened without following links (so a parent replaced
// by a link after the checks cannot redirect the move), and the item still
// the one the caller checked.
struct CheckedItem {
    QByteArray path;
    QByteArray parentPath;
    QByteArray name;
    std::unique_ptr<ScopedDirectory> parent;
    FileStatus status;
};

Result<CheckedItem, TrashError> checkItem(const FileSystem &fs, const TrashRequest &request)
{
    using Checked = Result<CheckedItem, TrashError>;
    CheckedItem item;
    item.path = QFile::encodeName(request.path);
    if (!request.path.startsWith(QLatin1Char('/')) || QFile::decodeName(item.path) != request.path)
        return Checked::failure(errorFor(EINVAL, QStringLiteral("The item's path cannot be used safely.")));
    std::tie(item.parentPath, item.name) = splitParent(item.path);
    if (item.name.isEmpty() || item.name == "." || item.name == "..")
        return Checked::failure(errorFor(EINVAL, QStringLiteral("The item's path cannot be used safely.")));
    DirectoryHandle parentHandle;
    if (int error = fs.openDirectoryNoFollow(item.parentPath, parentHandle); error != 0)
        return Checked::failure(errorFor(error));
    item.parent = std::make_unique<ScopedDirectory>(fs, std::move(parentHandle));
    if (int error = fs.statusAt(item.parent->handle(), item.name.constData(), false, item.status); error != 0)
        return Checked::failure(errorFor(error));
    if (request.expectedIdentity && *request.expectedIdentity != FileIdentity{item.status.device, item.status.inode})
        return Checked::failure(errorFor(ESTALE, QStringLiteral("The item was replaced since it was checked.")));
    return Checked(std::move(item));
}

} // namespace

TrashEnvironment TrashEnvironment::current()
{
    TrashEnvironment environment;
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (!dataHome.isEmpty())
        environment.homeTrashPath = dataHome + QStringLiteral("/Trash");
    environment.userId = ::getuid();
    return environment;
}

FreedesktopTrash::FreedesktopTrash(const FileSystem &fileSystem, TrashEnvironment environment,
                                   std::function<QDateTime()> clock)
    : m_fs(fileSystem)
    , m_environment(std::move(environment))
    , m_clock(std::move(clock))
{
}

Result<FreedesktopTrash::Location, TrashError> FreedesktopTrash::trashFor(const QByteArray &parentPath,
                                                                          quint64 itemDevice) const
{
    // The home Trash serves every item on the file system that holds it.
    if (!m_environment.homeTrashPath.isEmpty()) {
        const QByteArray homeTrash = QFile::encodeName(m_environment.homeTrashPath);
        const auto [dataHome, name] = splitParent(homeTrash);
        // The data home of a fresh account may not exist yet: create it
        // private, as a desktop session would.
        int error = m_fs.makePath(dataHome, privateFolderMode);
        if (error == 0) {
            FileStatus dataHomeStatus;
            error = m_fs.status(dataHome, true, dataHomeStatus);
            if (error == 0 && dataHomeStatus.device == itemDevice) {
                if ((error = ensurePrivateFolder(m_fs, homeTrash, false, m_environment.userId)) != 0)
                    return Failure<TrashError>{errorFor(error)};
                return Location{homeTrash, QByteArray()};
            }
        }
    }

    // Another file system: its top folder holds the Trash. Walk up while the
    // device stays the same.
    QByteArray resolvedParent;
    if (int error = m_fs.resolvedPath(parentPath, resolvedParent); error != 0)
        return Failure<TrashError>{errorFor(error)};
    QByteArray top = resolvedParent;
    while (top != "/") {
        const QByteArray up = splitParent(top).first;
        FileStatus upStatus;
        if (m_fs.status(up, false, upStatus) != 0 || upStatus.device != itemDevice)
            break;
        top = up;
    }
    const QByteArray uid = QByteArray::number(m_environment.userId);
    const QByteArray topPrefix = top == "/" ? QByteArray() : top;

    // $top/.Trash/$uid, only when .Trash is a real sticky folder (a link or a
    // folder anyone may replace would let another user read what we move).
    const QByteArray shared = topPrefix + "/.Trash";
    FileStatus sharedStatus;
    if (m_fs.status(shared, false, sharedStatus) == 0 && sharedStatus.type == EntryType::directory
        && sharedStatus.isSticky()) {
        const QByteArray own = shared + '/' + uid;
        if (ensurePrivateFolder(m_fs, own, true, m_environment.userId) == 0)
            return Location{own, top};
    }
    const QByteArray personal = topPrefix + "/.Trash-" + uid;
    if (int error = ensurePrivateFolder(m_fs, personal, true, m_environment.userId); error != 0)
        return Failure<TrashError>{errorFor(
            EXDEV,
            QStringLiteral("This item is on a disk without a Trash it can be moved to, so it was left in place."))};
    return Location{personal, top};
}

TrashResult FreedesktopTrash::moveToTrash(const TrashRequest &request) const
{
    auto checked = checkItem(m_fs, request);
    if (!checked)
        return Failure<TrashError>{checked.error()};
    const QByteArray &path = checked->path;
    const QByteArray &parentPath = checked->parentPath;
    const QByteArray &name = checked->name;
    ScopedDirectory &parent = *checked->parent;
    const FileStatus &itemStatus = checked->status;
    const FileIdentity identity{itemStatus.device, itemStatus.inode};

    auto location = trashFor(parentPath, itemStatus.device);
    if (!location)
        return Failure<TrashError>{location.error()};
    const QByteArray filesPath = location->trashPath + "/files";
    const QByteArray infoPath = location->trashPath + "/info";
    for (const QByteArray &folder : {filesPath, infoPath}) {
        if (int error = ensurePrivateFolder(m_fs, folder, false, m_environment.userId); error != 0)
            return Failure<TrashError>{errorFor(error)};
    }
    DirectoryHandle filesHandle;
    DirectoryHandle infoHandle;
    if (int error = m_fs.openDirectoryNoFollow(filesPath, filesHandle); error != 0)
        return Failure<TrashError>{errorFor(error)};
    ScopedDirectory files(m_fs, filesHandle);
    if (int error = m_fs.openDirectoryNoFollow(infoPath, infoHandle); error != 0)
        return Failure<TrashError>{errorFor(error)};
    ScopedDirectory info(m_fs, infoHandle);

    // Paths in a Trash on another file system are recorded relative to its top.
    QByteArray recordedPath = path;
    if (!location->topFolder.isEmpty()) {
        const QByteArray prefix = location->topFolder == "/" ? QByteArray("/") : location->topFolder + '/';
        if (path.startsWith(prefix))
            recordedPath = path.mid(prefix.size());
    }
    const QByteArray contents = trashInfoContents(recordedPath, m_clock());

    constexpr int maximumAttempts = 1000;
    for (int attempt = 1; attempt <= maximumAttempts; ++attempt) {
        const QByteArray trashName = attempt == 1 ? name : name + '.' + QByteArray::number(attempt);
        const QByteArray infoName = trashName + ".trashinfo";
        // The info file is claimed first and exclusively: it reserves the
        // name, and a crash after it leaves a record, never a lost item.
        int error = m_fs.createExclusiveAt(info.handle(), infoName.constData(), contents, 0600);
        if (error == EEXIST)
            continue;
        if (error != 0)
            return Failure<TrashError>{errorFor(error)};

        FileStatus again;
        error = m_fs.statusAt(parent.handle(), name.constData(), false, again);
        if (error == 0 && FileIdentity{again.device, again.inode} != identity)
            error = ESTALE;
        if (error == 0)
            error = m_fs.renameAt(parent.handle(), name.constData(), files.handle(), trashName.constData(),
                                  FileSystem::RenameMode::noReplace);
        if (error == 0)
            return std::optional<QString>(pathText(filesPath + '/' + trashName));

        m_fs.unlinkAt(info.handle(), infoName.constData());
        if (error == EEXIST || error == ENOTEMPTY)
            continue; // an orphan in files/ holds the name
        if (error == EXDEV)
            return Failure<TrashError>{errorFor(
                EXDEV,
                QStringLiteral("This item is on a disk without a Trash it can be moved to, so it was left in place."))};
        if (error == ESTALE)
            return Failure<TrashError>{errorFor(ESTALE, QStringLiteral("The item was replaced since it was checked."))};
        return Failure<TrashError>{errorFor(error)};
    }
    return Failure<TrashError>{errorFor(EEXIST)};
}

#ifdef Q_OS_MACOS
namespace {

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
        const FreedesktopTrash trash(posixFileSystem(), TrashEnvironment::current());
        return trash.moveToTrash(request);
    };
#endif
}

std::optional<QString> homeTrashFilesFolder(const FileSystem &fileSystem)
{
#ifdef Q_OS_MACOS
    // The home Trash of macOS holds the items themselves.
    const QString files = QDir::homePath() + QStringLiteral("/.Trash");
    FileStatus macStatus;
    if (fileSystem.status(QFile::encodeName(files), true, macStatus) != 0 || macStatus.type != EntryType::directory)
        return std::nullopt;
    return files;
#else
    const TrashEnvironment environment = TrashEnvironment::current();
    if (environment.homeTrashPath.isEmpty())
        return std::nullopt;
    const QString files = environment.homeTrashPath + QStringLiteral("/files");
    FileStatus status;
    if (fileSystem.status(QFile::encodeName(files), true, status) != 0 || status.type != EntryType::directory)
        return std::nullopt;
    return files;
#endif
}

} // namespace tarnel::platform
