#include "platform/trash.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QStandardPaths>

#include <QHash>
#include <QSet>

#include <cerrno>
#include <memory>
#include <mutex>
#include <tuple>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnel::platform {

namespace {

constexpr mode_t privateFolderMode = 0700;

TrashError errorFor(int code)
{
    return TrashError{fileError(code)};
}

TrashError errorFor(int code, const QString &description)
{
    return TrashError{{code, description}};
}

// A refusal of the Trash folder itself, not of the item.
TrashError trashFolderError(int code)
{
    TrashError error = errorFor(code);
    error.atTrash = true;
    return error;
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

// The freedesktop "Path" key: the path's bytes percent-encoded once, "/"
// kept. (Widening the bytes to text first would encode UTF-8 twice.)
QByteArray encodedTrashInfoPath(const QByteArray &path)
{
    return path.toPercentEncoding("/");
}

// Marks a record as ours, with the process that wrote it: other clients
// ignore keys they do not know.
constexpr char processKey[] = "X-Tarnel-Process=";
constexpr char trashInfoSuffix[] = ".trashinfo";

QByteArray trashInfoContents(const QByteArray &recordedPath, const QDateTime &deletedAt)
{
    // Local time without a zone, as the format wants; C locale digits.
    const QString date = QLocale::c().toString(deletedAt.toLocalTime(), QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    return QByteArray("[Trash Info]\nPath=") + encodedTrashInfoPath(recordedPath) + "\nDeletionDate=" + date.toLatin1()
           + '\n' + processKey + QByteArray::number(qint64(::getpid())) + '\n';
}

// The process that wrote a record of ours; 0 for another program's record.
qint64 writerProcess(const QByteArray &record)
{
    for (const QByteArray &line : record.split('\n')) {
        if (line.startsWith(processKey)) {
            bool ok = false;
            const qint64 pid = line.mid(qsizetype(sizeof processKey) - 1).toLongLong(&ok);
            return ok && pid > 0 ? pid : 0;
        }
    }
    return 0;
}

bool processIsRunning(qint64 pid)
{
    if (pid == qint64(::getpid()))
        return true;
    // EPERM: it runs, as another user.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
}

QString replacedText()
{
    return QStringLiteral("The item was replaced since it was checked.");
}

QString noTrashText()
{
    return QStringLiteral("This item is on a disk without a Trash it can be moved to, so it was left in place.");
}

QString mountPointText()
{
    return QStringLiteral("This item is a mount point (another disk is attached there), so it was left in place.");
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
    const auto unsafe = [] {
        return Checked::failure(errorFor(EINVAL, QStringLiteral("The item's path cannot be used safely.")));
    };
    CheckedItem item;
    item.path = QFile::encodeName(request.path);
    if (!request.path.startsWith(QLatin1Char('/')) || QFile::decodeName(item.path) != request.path)
        return unsafe();
    std::tie(item.parentPath, item.name) = splitParent(item.path);
    if (item.name.isEmpty() || item.name == "." || item.name == "..")
        return unsafe();
    DirectoryHandle parentHandle;
    if (!request.root.isEmpty()) {
        const QByteArray root = QFile::encodeName(request.root);
        if (!request.root.startsWith(QLatin1Char('/')) || QFile::decodeName(root) != request.root)
            return unsafe();
        const int error = openDirectoryBelow(fs, root, item.parentPath, parentHandle);
        if (error == EINVAL)
            return unsafe();
        if (error != 0)
            return Checked::failure(errorFor(error));
    } else if (int error = fs.openDirectoryNoFollow(item.parentPath, parentHandle); error != 0) {
        return Checked::failure(errorFor(error));
    }
    item.parent = std::make_unique<ScopedDirectory>(fs, std::move(parentHandle));
    if (int error = fs.statusAt(item.parent->handle(), item.name.constData(), false, item.status); error != 0)
        return Checked::failure(errorFor(error));
    if (request.expectedIdentity && *request.expectedIdentity != FileIdentity{item.status.device, item.status.inode})
        return Checked::failure(errorFor(ESTALE, replacedText()));
    // A mount point cannot be renamed, and the Trash would be looked for on
    // the disk above it: refused before any Trash folder is made for it.
    FileStatus parentStatus;
    if (int error = fs.statusAt(item.parent->handle(), ".", false, parentStatus); error != 0)
        return Checked::failure(errorFor(error));
    if (parentStatus.device != item.status.device)
        return Checked::failure(errorFor(EBUSY, mountPointText()));
    return Checked(std::move(item));
}

// What one Trash held when it was last listed.
struct KnownTrash {
    FileIdentity infoIdentity;
    qint64 infoModifiedNs = -1;
    QSet<QByteArray> taken;               // names in "files", and those of records in "info"
    QHash<QByteArray, qint64> nextSuffix; // per name, the next number worth trying
};

// A free name for `name`, as far as the last listing and our own moves know.
QByteArray freeName(KnownTrash &known, const QByteArray &name)
{
    if (!known.taken.contains(name))
        return name;
    qint64 &next = known.nextSuffix[name];
    next = std::max<qint64>(next, 2);
    QByteArray candidate;
    do
        candidate = name + '.' + QByteArray::number(next++);
    while (known.taken.contains(candidate));
    return candidate;
}

} // namespace

class TrashMemory {
public:
    std::mutex mutex;
    // The Trash found for a device, by home Trash and device.
    QHash<QByteArray, std::pair<QByteArray, QByteArray>> locations;
    // By Trash folder.
    QHash<QByteArray, KnownTrash> trashes;
};

namespace {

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
                                   std::function<QDateTime()> clock, std::shared_ptr<TrashMemory> memory)
    : m_fs(fileSystem)
    , m_environment(std::move(environment))
    , m_clock(std::move(clock))
    , m_memory(memory ? std::move(memory) : makeMemory())
{
}

std::shared_ptr<TrashMemory> FreedesktopTrash::makeMemory()
{
    return std::make_shared<TrashMemory>();
}

Result<FreedesktopTrash::Location, TrashError> FreedesktopTrash::trashFor(const QByteArray &parentPath,
                                                                          quint64 itemDevice) const
{
    const auto withFolders = [this](Location location) -> Result<Location, TrashError> {
        for (const char *folder : {"/files", "/info"}) {
            if (int error = ensurePrivateFolder(m_fs, location.trashPath + folder, false, m_environment.userId);
                error != 0)
                return Failure<TrashError>{trashFolderError(error)};
        }
        return location;
    };

    // The home Trash serves every item on the file system that holds it.
    // Nothing is made there for an item on another one.
    if (!m_environment.homeTrashPath.isEmpty()) {
        const QByteArray homeTrash = QFile::encodeName(m_environment.homeTrashPath);
        const QByteArray dataHome = splitParent(homeTrash).first;
        // The data home of a fresh account may not exist yet: the nearest
        // folder above it tells the disk it will be made on.
        QByteArray nearest = dataHome;
        FileStatus nearestStatus;
        int error = m_fs.status(nearest, true, nearestStatus);
        while (error == ENOENT && nearest != "/") {
            nearest = splitParent(nearest).first;
            error = m_fs.status(nearest, true, nearestStatus);
        }
        if (error == 0 && nearestStatus.device == itemDevice) {
            // Made private, as a desktop session would.
            if ((error = m_fs.makePath(dataHome, privateFolderMode)) != 0
                || (error = ensurePrivateFolder(m_fs, homeTrash, false, m_environment.userId)) != 0)
                return Failure<TrashError>{trashFolderError(error)};
            return withFolders(Location{homeTrash, QByteArray()});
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
            return withFolders(Location{own, top});
    }
    const QByteArray personal = topPrefix + "/.Trash-" + uid;
    if (int error = ensurePrivateFolder(m_fs, personal, true, m_environment.userId); error != 0)
        return Failure<TrashError>{errorFor(EXDEV, noTrashText())};
    return withFolders(Location{personal, top});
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

    // One move at a time per memory: the names it knows stay true.
    std::lock_guard<std::mutex> lock(m_memory->mutex);

    // The Trash for this disk is found, and its folders made, once; a Trash
    // emptied away meanwhile is made again.
    const QByteArray locationKey = QFile::encodeName(m_environment.homeTrashPath) + '\0'
                                   + QByteArray::number(itemStatus.device);
    std::optional<Location> location;
    if (const auto known = m_memory->locations.constFind(locationKey); known != m_memory->locations.cend())
        location = Location{known->first, known->second};
    DirectoryHandle filesHandle;
    DirectoryHandle infoHandle;
    for (int round = 0;; ++round) {
        const bool remembered = location.has_value();
        if (!location) {
            auto found = trashFor(parentPath, itemStatus.device);
            if (!found)
                return Failure<TrashError>{found.error()};
            location = *found;
            m_memory->locations.insert(locationKey, {location->trashPath, location->topFolder});
        }
        int error = m_fs.openDirectoryNoFollow(location->trashPath + "/files", filesHandle);
        if (error == 0) {
            error = m_fs.openDirectoryNoFollow(location->trashPath + "/info", infoHandle);
            if (error != 0)
                m_fs.closeDirectory(filesHandle);
        }
        if (error == 0)
            break;
        m_memory->locations.remove(locationKey);
        if (!remembered || error != ENOENT || round > 0)
            return Failure<TrashError>{trashFolderError(error)};
        location.reset();
    }
    ScopedDirectory files(m_fs, filesHandle);
    ScopedDirectory info(m_fs, infoHandle);
    const QByteArray filesPath = location->trashPath + "/files";

    KnownTrash &known = m_memory->trashes[location->trashPath];
    FileStatus infoStatus;
    if (int error = m_fs.statusAt(info.handle(), ".", false, infoStatus); error != 0)
        return Failure<TrashError>{trashFolderError(error)};
    // Listed again whenever someone else changed it since our last move.
    if (FileIdentity{infoStatus.device, infoStatus.inode} != known.infoIdentity
        || infoStatus.modifiedNs != known.infoModifiedNs) {
        known = KnownTrash{};
        QSet<QByteArray> inFiles;
        m_fs.readEntries(files.handle(), [&inFiles](const char *entry, EntryType) {
            inFiles.insert(QByteArray(entry));
            return true;
        });
        QList<QByteArray> records;
        m_fs.readEntries(info.handle(), [&records](const char *entry, EntryType) {
            records.append(QByteArray(entry));
            return true;
        });
        known.taken = inFiles;
        for (const QByteArray &record : std::as_const(records)) {
            if (!record.endsWith(trashInfoSuffix)) {
                known.taken.insert(record);
                continue;
            }
            const QByteArray itemName = record.chopped(qsizetype(sizeof trashInfoSuffix) - 1);
            // A record of ours whose item never arrived: the program that
            // wrote it ended between the record and the move. Removed once
            // that program no longer runs; other programs' records stay.
            if (!inFiles.contains(itemName)) {
                QByteArray contents;
                FileStatus stillMissing;
                if (m_fs.readFile(location->trashPath + "/info/" + record, contents, 64 * 1024) == 0) {
                    const qint64 writer = writerProcess(contents);
                    if (writer != 0 && !processIsRunning(writer)
                        && m_fs.statusAt(files.handle(), itemName.constData(), false, stillMissing) == ENOENT
                        && m_fs.unlinkAt(info.handle(), record.constData()) == 0)
                        continue;
                }
            }
            known.taken.insert(itemName);
        }
    }

    // Paths in a Trash on another file system are recorded relative to its top.
    QByteArray recordedPath = path;
    if (!location->topFolder.isEmpty()) {
        const QByteArray prefix = location->topFolder == "/" ? QByteArray("/") : location->topFolder + '/';
        if (path.startsWith(prefix))
            recordedPath = path.mid(prefix.size());
    }
    const QByteArray contents = trashInfoContents(recordedPath, m_clock());

    // What the memory knows of "info" after this move, so that only someone
    // else's change makes the next move list it again.
    const auto remember = [&] {
        FileStatus after;
        if (m_fs.statusAt(info.handle(), ".", false, after) == 0) {
            known.infoIdentity = FileIdentity{after.device, after.inode};
            known.infoModifiedNs = after.modifiedNs;
        } else {
            known.infoModifiedNs = -1;
        }
    };

    // Names never run out; only a file system that refuses every name ends this.
    constexpr int maximumCollisions = 10'000;
    for (int collisions = 0; collisions < maximumCollisions;) {
        const QByteArray trashName = freeName(known, name);
        known.taken.insert(trashName);
        const QByteArray infoName = trashName + trashInfoSuffix;
        // The info file is claimed first and exclusively: it reserves the
        // name, and a crash after it leaves a record, never a lost item.
        int error = m_fs.createExclusiveAt(info.handle(), infoName.constData(), contents, 0600);
        if (error == EEXIST) {
            ++collisions;
            continue;
        }
        if (error != 0) {
            remember();
            return Failure<TrashError>{trashFolderError(error)};
        }

        FileStatus again;
        error = m_fs.statusAt(parent.handle(), name.constData(), false, again);
        if (error == 0 && FileIdentity{again.device, again.inode} != identity)
            error = ESTALE;
        if (error == 0)
            error = m_fs.renameAt(parent.handle(), name.constData(), files.handle(), trashName.constData(),
                                  FileSystem::RenameMode::noReplace);
        if (error == 0) {
            remember();
            return std::optional<QString>(QFile::decodeName(filesPath + '/' + trashName));
        }

        m_fs.unlinkAt(info.handle(), infoName.constData());
        if (error == EEXIST || error == ENOTEMPTY) {
            ++collisions;
            continue; // an orphan in files/ holds the name
        }
        remember();
        if (error == EXDEV)
            return Failure<TrashError>{errorFor(EXDEV, noTrashText())};
        if (error == EBUSY)
            return Failure<TrashError>{errorFor(EBUSY, mountPointText())};
        if (error == ESTALE)
            return Failure<TrashError>{errorFor(ESTALE, replacedText())};
        return Failure<TrashError>{errorFor(error)};
    }
    remember();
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
    // One memory for every move of this program: the clean and the
    // Downloads report take turns on it.
    static const std::shared_ptr<TrashMemory> memory = FreedesktopTrash::makeMemory();
    return [](const TrashRequest &request) {
        const FreedesktopTrash trash(posixFileSystem(), TrashEnvironment::current(), &QDateTime::currentDateTime,
                                     memory);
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
