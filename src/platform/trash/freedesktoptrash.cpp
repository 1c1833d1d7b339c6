#include "platform/trash/trash.h"

#include "platform/files/userfolders.h"
#include "platform/trash/trashitem_p.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnel::platform {

namespace {

using trashitem::CheckedItem;
using trashitem::checkItem;
using trashitem::errorFor;
using trashitem::IdentifiedItem;
using trashitem::identifyItem;
using trashitem::splitParent;

constexpr mode_t privateFolderMode = 0700;

// A refusal of one of the Trash's own folders, not of the item.
TrashError trashFolderError(int code, const QByteArray &folder)
{
    return platform::trashFolderError(code, QFile::decodeName(folder));
}

// Errors of the disk itself, not of a folder on it: whatever folder the
// Trash were put in would meet them too.
bool diskRefusesWrites(int error)
{
    return error == EROFS || error == ENOSPC || error == EDQUOT || error == EIO;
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

QByteArray trashInfoContents(const QByteArray &recordedPath, const QDateTime &deletedAt, qint64 processId)
{
    // Local time without a zone, as the format wants; C locale digits.
    const QString date = QLocale::c().toString(deletedAt.toLocalTime(), QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    return QByteArray("[Trash Info]\nPath=") + encodedTrashInfoPath(recordedPath) + "\nDeletionDate=" + date.toLatin1()
           + '\n' + processKey + QByteArray::number(processId) + '\n';
}

// Whether this program wrote the record.
bool isOurRecord(const QByteArray &record)
{
    for (const QByteArray &line : record.split('\n')) {
        if (line.startsWith(processKey))
            return true;
    }
    return false;
}

// What one Trash held when it was last listed.
struct KnownTrash {
    FileIdentity infoIdentity;
    std::optional<FileTime> infoModified;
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
    // By Trash folder; a map, so that what a batch holds on to stays put
    // while another Trash is added.
    std::map<QByteArray, KnownTrash> trashes;
};

namespace {

struct Location {
    QByteArray trashPath;
    QByteArray topFolder; // empty for the home Trash, whose records hold absolute paths
};

// What the moves of one call work with.
struct TrashContext {
    const FileSystem &fs;
    const TrashEnvironment &environment;
    TrashMemory &memory;
};

Result<Location, TrashError> trashFor(const TrashContext &context, const QByteArray &parentPath, quint64 itemDevice)
{
    const FileSystem &fs = context.fs;
    const uint userId = context.environment.userId;
    const auto withFolders = [&](Location location) -> Result<Location, TrashError> {
        for (const char *folder : {"/files", "/info"}) {
            const QByteArray path = location.trashPath + folder;
            if (int error = ensurePrivateFolder(fs, path, false, userId); error != 0)
                return Failure<TrashError>{trashFolderError(error, path)};
        }
        return location;
    };

    // The home Trash serves every item on the file system that holds it.
    // Nothing is made there for an item on another one.
    if (!context.environment.homeTrashPath.isEmpty()) {
        const QByteArray homeTrash = QFile::encodeName(context.environment.homeTrashPath);
        const QByteArray dataHome = splitParent(homeTrash).first;
        // The data home of a fresh account may not exist yet: the nearest
        // folder above it tells the disk it will be made on.
        QByteArray nearest = dataHome;
        FileStatus nearestStatus;
        int error = fs.status(nearest, true, nearestStatus);
        while (error == ENOENT && nearest != "/") {
            nearest = splitParent(nearest).first;
            error = fs.status(nearest, true, nearestStatus);
        }
        if (error == 0 && nearestStatus.device == itemDevice) {
            // Made private, as a desktop session would. A refusal on the
            // way to the Trash names the Trash, which cannot be made.
            if ((error = fs.makePath(dataHome, privateFolderMode)) != 0
                || (error = ensurePrivateFolder(fs, homeTrash, false, userId)) != 0)
                return Failure<TrashError>{trashFolderError(error, homeTrash)};
            return withFolders(Location{homeTrash, QByteArray()});
        }
    }

    // Another file system: its top folder holds the Trash. Walk up while the
    // device stays the same.
    QByteArray resolvedParent;
    if (int error = fs.resolvedPath(parentPath, resolvedParent); error != 0)
        return Failure<TrashError>{trashError(error)};
    QByteArray top = resolvedParent;
    while (top != "/") {
        const QByteArray up = splitParent(top).first;
        FileStatus upStatus;
        if (fs.status(up, false, upStatus) != 0 || upStatus.device != itemDevice)
            break;
        top = up;
    }
    const QByteArray uid = QByteArray::number(userId);
    const QByteArray topPrefix = top == "/" ? QByteArray() : top;

    // $top/.Trash/$uid, only when .Trash is a real sticky folder (a link or a
    // folder anyone may replace would let another user read what we move).
    const QByteArray shared = topPrefix + "/.Trash";
    FileStatus sharedStatus;
    if (fs.status(shared, false, sharedStatus) == 0 && sharedStatus.type == EntryType::directory
        && sharedStatus.isSticky()) {
        const QByteArray own = shared + '/' + uid;
        if (ensurePrivateFolder(fs, own, true, userId) == 0)
            return withFolders(Location{own, top});
    }
    const QByteArray personal = topPrefix + "/.Trash-" + uid;
    if (int error = ensurePrivateFolder(fs, personal, true, userId); error != 0) {
        // A disk that cannot take a write at all says so: the user can
        // mend that. Anything else (a link or another user's folder in the
        // Trash's place, a top folder we may not write) means this disk has
        // no Trash we would trust.
        if (diskRefusesWrites(error))
            return Failure<TrashError>{trashFolderError(error, personal)};
        return Failure<TrashError>{trashError(EXDEV)};
    }
    return withFolders(Location{personal, top});
}

// A Trash opened for the moves of one call: its folders stay open until the
// call ends.
struct OpenedTrash {
    Location location;
    std::unique_ptr<ScopedDirectory> files;
    std::unique_ptr<ScopedDirectory> info;
    KnownTrash *known = nullptr;
    bool holdsUnsyncedRecords = false;
    int syncError = 0;
};

// Removes a record of ours whose item never arrived, once no one holds its
// lock: the program that wrote it ended between the record and the move.
// While its writer lives the lock is held, in whatever PID namespace or on
// whatever machine it runs, so a record is never taken from under a move.
// The name must still hold the file that was locked: a record removed and
// written again meanwhile is someone else's.
bool removeAbandonedRecord(const FileSystem &fs, OpenedTrash &trash, const QByteArray &record,
                           const QByteArray &itemName)
{
    LockedFile lock;
    if (fs.tryLockAt(trash.info->handle(), record.constData(), lock) != 0)
        return false;
    const ScopedLockedFile held(fs, lock);
    QByteArray contents;
    FileStatus locked;
    FileStatus named;
    FileStatus item;
    return fs.readLockedFile(lock, contents, 64 * 1024) == 0 && isOurRecord(contents)
           && fs.statusAt(trash.files->handle(), itemName.constData(), false, item) == ENOENT
           && fs.lockedFileStatus(lock, locked) == 0
           && fs.statusAt(trash.info->handle(), record.constData(), false, named) == 0
           && identityOf(locked) == identityOf(named) && fs.unlinkAt(trash.info->handle(), record.constData()) == 0;
}

// Lists the Trash again when someone else changed "info" since our last
// move, and removes the records of ours whose item never arrived.
int refreshKnownNames(const TrashContext &context, OpenedTrash &trash)
{
    const FileSystem &fs = context.fs;
    KnownTrash &known = *trash.known;
    FileStatus infoStatus;
    if (int error = fs.statusAt(trash.info->handle(), ".", false, infoStatus); error != 0)
        return error;
    if (identityOf(infoStatus) == known.infoIdentity && infoStatus.modified == known.infoModified)
        return 0;
    known = KnownTrash{};
    QSet<QByteArray> inFiles;
    fs.readEntries(trash.files->handle(), [&inFiles](const char *entry, EntryType) {
        inFiles.insert(QByteArray(entry));
        return true;
    });
    QList<QByteArray> records;
    fs.readEntries(trash.info->handle(), [&records](const char *entry, EntryType) {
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
        if (!inFiles.contains(itemName) && removeAbandonedRecord(fs, trash, record, itemName))
            continue;
        known.taken.insert(itemName);
    }
    return 0;
}

// The Trash's "files" and "info", opened below the Trash folder itself, and
// none of the three through a link: what was found (or remembered) to be a
// real folder of this user's may have been replaced since, and a link put in
// its place must not lead the move elsewhere. A disk's own Trash must still
// be the user's, as when it was found. A refusal names the folder it came
// from.
Result<void, TrashError> openTrashFolders(const TrashContext &context, const Location &location, DirectoryHandle &files,
                                          DirectoryHandle &info)
{
    const FileSystem &fs = context.fs;
    const auto refused = [](int error, const QByteArray &folder) {
        return Failure<TrashError>{trashFolderError(error, folder)};
    };
    DirectoryHandle trashHandle;
    if (int error = fs.openDirectoryNoFollow(location.trashPath, trashHandle); error != 0)
        return refused(error, location.trashPath);
    ScopedDirectory trashFolder(fs, trashHandle);
    FileStatus status;
    int error = fs.statusAt(trashFolder.handle(), ".", false, status);
    if (error == 0 && !location.topFolder.isEmpty() && status.ownerId != context.environment.userId)
        error = EPERM;
    if (error != 0)
        return refused(error, location.trashPath);
    if ((error = fs.openDirectoryAt(trashFolder.handle(), "files", files)) != 0)
        return refused(error, location.trashPath + "/files");
    if ((error = fs.openDirectoryAt(trashFolder.handle(), "info", info)) != 0) {
        fs.closeDirectory(files);
        return refused(error, location.trashPath + "/info");
    }
    return {};
}

// The Trash for the item's disk, opened once per call. It is found, and its
// folders made, once per memory; a Trash emptied away meanwhile is made
// again.
Result<OpenedTrash *, TrashError> openTrashFor(const TrashContext &context, std::map<QByteArray, OpenedTrash> &opened,
                                               const IdentifiedItem &item)
{
    const QByteArray locationKey = QFile::encodeName(context.environment.homeTrashPath) + '\0'
                                   + QByteArray::number(item.identity.device);
    if (const auto open = opened.find(locationKey); open != opened.end())
        return &open->second;

    QHash<QByteArray, std::pair<QByteArray, QByteArray>> &locations = context.memory.locations;
    std::optional<Location> location;
    if (const auto known = locations.constFind(locationKey); known != locations.cend())
        location = Location{known->first, known->second};
    DirectoryHandle filesHandle;
    DirectoryHandle infoHandle;
    for (int round = 0;; ++round) {
        const bool remembered = location.has_value();
        if (!location) {
            auto found = trashFor(context, item.parentPath, item.identity.device);
            if (!found)
                return Failure<TrashError>{found.error()};
            location = *found;
            locations.insert(locationKey, {location->trashPath, location->topFolder});
        }
        const auto openedFolders = openTrashFolders(context, *location, filesHandle, infoHandle);
        if (openedFolders)
            break;
        locations.remove(locationKey);
        if (!remembered || openedFolders.error().code != ENOENT || round > 0)
            return Failure<TrashError>{openedFolders.error()};
        location.reset();
    }
    OpenedTrash trash;
    trash.location = *location;
    trash.files = std::make_unique<ScopedDirectory>(context.fs, filesHandle);
    trash.info = std::make_unique<ScopedDirectory>(context.fs, infoHandle);
    trash.known = &context.memory.trashes[location->trashPath];
    if (int error = refreshKnownNames(context, trash); error != 0)
        return Failure<TrashError>{trashFolderError(error, location->trashPath + "/info")};
    return &opened.emplace(locationKey, std::move(trash)).first->second;
}

// Names never run out; only a file system that refuses every name ends the
// search.
constexpr int maximumCollisions = 10'000;

// An item whose record is written, waiting for its move. The record stays
// locked until the move is over, so that no sweep takes it away meanwhile.
struct PendingMove {
    qsizetype index = 0;
    IdentifiedItem item;
    OpenedTrash *trash = nullptr;
    QByteArray trashName;
    QByteArray contents;
    int collisions = 0;
    std::unique_ptr<ScopedLockedFile> record;
};

// The path a Trash client puts the item back to: the path it was given,
// which the caller found with every link resolved. Paths in a Trash on
// another file system are recorded relative to its top, and clients join
// them to it whatever they hold. Only a file system mounted in two places
// can leave the item outside the top found for its disk: its path is then
// recorded whole.
QByteArray pathToRecord(const PendingMove &move)
{
    const QByteArray &top = move.trash->location.topFolder;
    if (top.isEmpty())
        return move.item.path;
    const QByteArray prefix = top == "/" ? QByteArray("/") : top + '/';
    const QByteArray &path = move.item.path;
    return path.startsWith(prefix) ? path.mid(prefix.size()) : path;
}

// Claims a free name in the Trash with the item's record, and keeps the
// record locked in `move`. The record is created exclusively, so it reserves
// the name; `durability` says whether it reaches the disk before this
// returns.
Result<QByteArray, TrashError> writeRecord(const TrashContext &context, PendingMove &move, const QByteArray &name,
                                           FileSystem::Durability durability)
{
    OpenedTrash &trash = *move.trash;
    while (move.collisions < maximumCollisions) {
        const QByteArray trashName = freeName(*trash.known, name);
        trash.known->taken.insert(trashName);
        const QByteArray infoName = trashName + trashInfoSuffix;
        LockedFile lock;
        const int error = context.fs.createExclusiveLockedAt(trash.info->handle(), infoName.constData(), move.contents,
                                                             0600, durability, lock);
        if (error == EEXIST) {
            ++move.collisions;
            continue;
        }
        if (error != 0)
            return Failure<TrashError>{trashFolderError(error, trash.location.trashPath + "/info")};
        move.record = std::make_unique<ScopedLockedFile>(context.fs, lock);
        return trashName;
    }
    return Failure<TrashError>{trashError(EEXIST)};
}

// Removes the record whose item is not moving after all; the lock goes after
// it, so no one else sees it unheld.
void removeRecord(const TrashContext &context, PendingMove &move)
{
    const QByteArray infoName = move.trashName + trashInfoSuffix;
    context.fs.unlinkAt(move.trash->info->handle(), infoName.constData());
    move.record.reset();
}

// Whether the record written for the move is still in "info" under its name,
// as the very file written: another program (an older sweep, a Trash client
// emptying) may have removed it, and a record of someone else's may have
// taken its name since.
bool recordStillOurs(const TrashContext &context, const PendingMove &move)
{
    if (!move.record)
        return false;
    const QByteArray infoName = move.trashName + trashInfoSuffix;
    FileStatus written;
    FileStatus named;
    return context.fs.lockedFileStatus(move.record->lock(), written) == 0 && written.linkCount > 0
           && context.fs.statusAt(move.trash->info->handle(), infoName.constData(), false, named) == 0
           && identityOf(written) == identityOf(named);
}

TrashError recordLostError()
{
    TrashError error = errorFor(EAGAIN, QStringLiteral("Another program removed the item's record from the Trash "
                                                       "before the move, so the item was left in place."));
    error.atTrash = true;
    return error;
}

// The item checked in full right before it moves: opened as the request
// says (without following links), and still the file identified before its
// record was written, and its record still the one written for it. A failed
// move removes the record it no longer needs.
TrashResult moveWithRecord(const TrashContext &context, const TrashRequest &request, PendingMove &move)
{
    const FileSystem &fs = context.fs;
    OpenedTrash &trash = *move.trash;
    TrashRequest identified = request;
    identified.expectedIdentity = move.item.identity;
    auto checked = checkItem(fs, identified);
    if (!checked) {
        removeRecord(context, move);
        return Failure<TrashError>{checked.error()};
    }
    ScopedDirectory &parent = *checked->parent;
    for (;;) {
        if (!recordStillOurs(context, move)) {
            // Whatever holds the name now is not ours to remove.
            move.record.reset();
            return Failure<TrashError>{recordLostError()};
        }
        const int error = fs.renameAt(parent.handle(), checked->name.constData(), trash.files->handle(),
                                      move.trashName.constData(), FileSystem::RenameMode::noReplace);
        if (error == 0) {
            move.record.reset();
            return std::optional<QString>(QFile::decodeName(trash.location.trashPath + "/files/" + move.trashName));
        }

        removeRecord(context, move);
        if (error == EEXIST || error == ENOTEMPTY) {
            // An orphan in files/ holds the name: another name, with a
            // record of its own on disk before the move.
            ++move.collisions;
            auto next = writeRecord(context, move, checked->name, FileSystem::Durability::synced);
            if (!next)
                return Failure<TrashError>{next.error()};
            move.trashName = *next;
            // Still the same file after the wait for the disk.
            FileStatus again;
            int stillThere = fs.statusAt(parent.handle(), checked->name.constData(), false, again);
            if (stillThere == 0 && identityOf(again) != move.item.identity)
                stillThere = ESTALE;
            if (stillThere == 0)
                continue;
            removeRecord(context, move);
            return Failure<TrashError>{trashError(stillThere)};
        }
        return Failure<TrashError>{trashError(error)};
    }
}

TrashError recordsNotSavedError(int code)
{
    TrashError error = errorFor(code, QStringLiteral("The Trash could not save the item's record to disk (%1), so "
                                                     "the item was left in place.")
                                          .arg(fileErrorText(code)));
    error.atTrash = true;
    return error;
}

// How many records a batch holds locked at once: each keeps a descriptor
// open until its item has moved, and the process has other uses for its
// descriptors (a quarter of them at most).
qsizetype recordsHeldAtOnce()
{
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return trashBatchLimit;
    return std::clamp<qsizetype>(qsizetype(limit.rlim_cur / 4), 16, trashBatchLimit);
}

// Moves the requests in order. With `batch`, the records of all of them are
// written first without waiting for the disk, then each Trash's file system
// is synced once, then the items move one by one; otherwise each record is
// synced on its own. A batch of more items than the process can hold records
// locked at once goes in parts of that many, each part so.
//
// Why this is safe after a crash at any moment: an item must never be in
// "files" without its record, or no Trash client could name or restore it.
// The sync returns only once every record of the batch (its name and its
// contents) is on disk, and no item is renamed before it returns, so
// whatever part of the renames survives a crash, each of them has its
// record. A crash before the sync can lose records, or leave one empty, but
// then no item has moved. A crash among the renames leaves records whose
// item is still in place; their locks died with the process, and they are
// removed the next time the Trash is listed. A sync that fails (an error
// writing back) moves nothing of the batch in that Trash, and the unused
// records go.
//
// The sync is of the whole file system (it also writes out what other
// programs left in memory there); an fsync of the "info" folder would not
// do, as it makes the names durable but not the records' contents. For one
// request alone, an fsync of its record is cheaper and equally safe.
TrashBatchResults moveInOrder(const TrashContext &context, const QList<TrashRequest> &requests,
                              const TrashMoveGate &mayMove, const std::function<QDateTime()> &clock, bool batch)
{
    TrashBatchResults results(requests.size());
    std::vector<PendingMove> pending;
    pending.reserve(size_t(requests.size()));
    for (qsizetype index = 0; index < requests.size(); ++index) {
        auto identified = identifyItem(context.fs, requests[index]);
        if (!identified) {
            results[index] = Failure<TrashError>{identified.error()};
            continue;
        }
        PendingMove move;
        move.index = index;
        move.item = std::move(*identified);
        pending.push_back(std::move(move));
    }

    // One call at a time per memory: the names it knows stay true.
    std::lock_guard<std::mutex> lock(context.memory.mutex);
    std::map<QByteArray, OpenedTrash> opened;
    const auto durability = batch ? FileSystem::Durability::syncedLater : FileSystem::Durability::synced;
    const size_t partSize = size_t(recordsHeldAtOnce());
    bool mayGoOn = true;
    for (size_t partStart = 0; partStart < pending.size(); partStart += partSize) {
        const size_t partEnd = std::min(pending.size(), partStart + partSize);
        std::vector<PendingMove *> recorded;
        recorded.reserve(partEnd - partStart);
        for (size_t at = partStart; at < partEnd; ++at) {
            PendingMove &move = pending[at];
            auto trash = openTrashFor(context, opened, move.item);
            if (!trash) {
                results[move.index] = Failure<TrashError>{trash.error()};
                continue;
            }
            move.trash = *trash;
            move.contents = trashInfoContents(pathToRecord(move), clock(), context.environment.processId);
            auto name = writeRecord(context, move, move.item.name, durability);
            if (!name) {
                results[move.index] = Failure<TrashError>{name.error()};
                continue;
            }
            move.trashName = *name;
            move.trash->holdsUnsyncedRecords = batch;
            recorded.push_back(&move);
        }

        for (auto &entry : opened) {
            OpenedTrash &trash = entry.second;
            trash.syncError = 0;
            if (trash.holdsUnsyncedRecords)
                trash.syncError = context.fs.syncFileSystem(trash.info->handle());
            trash.holdsUnsyncedRecords = false;
        }

        for (PendingMove *move : recorded) {
            if (move->trash->syncError != 0) {
                removeRecord(context, *move);
                results[move->index] = Failure<TrashError>{recordsNotSavedError(move->trash->syncError)};
                continue;
            }
            if (mayGoOn && mayMove && !mayMove())
                mayGoOn = false;
            if (!mayGoOn) {
                removeRecord(context, *move);
                continue;
            }
            results[move->index] = moveWithRecord(context, requests[move->index], *move);
        }
    }

    // What the memory knows of "info" after these moves, so that only
    // someone else's change makes the next call list it again.
    for (auto &entry : opened) {
        OpenedTrash &trash = entry.second;
        FileStatus after;
        if (context.fs.statusAt(trash.info->handle(), ".", false, after) == 0) {
            trash.known->infoIdentity = identityOf(after);
            trash.known->infoModified = after.modified;
        } else {
            trash.known->infoModified.reset();
        }
    }
    return results;
}

} // namespace

TrashEnvironment TrashEnvironment::current()
{
    TrashEnvironment environment;
    environment.homeTrashPath = homeTrashFolder();
    environment.userId = ::getuid();
    environment.processId = qint64(::getpid());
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

TrashResult FreedesktopTrash::moveToTrash(const TrashRequest &request) const
{
    const TrashContext context{m_fs, m_environment, *m_memory};
    return *moveInOrder(context, {request}, {}, m_clock, false).constFirst();
}

TrashBatchResults FreedesktopTrash::moveAllToTrash(const QList<TrashRequest> &requests,
                                                   const TrashMoveGate &mayMove) const
{
    const TrashContext context{m_fs, m_environment, *m_memory};
    return moveInOrder(context, requests, mayMove, m_clock, requests.size() > 1);
}

} // namespace tarnel::platform
