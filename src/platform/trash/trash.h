#pragma once

// The Trash: a user's item is only ever renamed into a real Trash (never
// copied, never deleted), after it has been checked again to be the file the
// caller saw; what cannot be moved stays where it was, with the reason. Every
// look at the disk goes through the files wing's seam, where tests inject
// faults.

#include "base/datetext.h"
#include "base/result.h"
#include "platform/files/files.h"
#include "platform/files/filesystem.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>

namespace tarnel::platform {

// One item to move to the Trash.
struct TrashRequest {
    TrashRequest() = default;
    TrashRequest(QString itemPath, std::optional<FileIdentity> identity)
        : path(std::move(itemPath))
        , expectedIdentity(identity)
    {
    }

    // Absolute, where the item really lies: its folder is opened from "/"
    // without following any link (FileSystem::openRealFolder), so a folder
    // swapped for a link after the caller's checks cannot redirect the move
    // (ELOOP or ENOTDIR), and a path through a link is refused the same way.
    QString path;
    // The identity the caller's checks saw. When present, the move refuses an
    // item at the path that is no longer that file (ESTALE).
    std::optional<FileIdentity> expectedIdentity;
    bool operator==(const TrashRequest &) const = default;
};

// Why an item stayed where it was: an errno value (ENOENT, EACCES, EPERM,
// ENOSPC, EXDEV, ESTALE, ...) and a sentence for the user, in the platform's
// words or ours.
struct TrashError : FileError {
    // The Trash folder refused, not the item: the user's text blames the
    // Trash, since nothing about the item needs mending, and never says the
    // item changed or went away (it was not looked at).
    bool atTrash = false;
    bool operator==(const TrashError &) const = default;
};

// The Trash's error for an errno value about an item, with its sentence:
// its own for what only a move to the Trash meets (an item replaced since it
// was checked, a disk without a Trash, a mount point, a path too long to be
// put back), else the system's.
// A check of an item made before the move refers to the same errors.
TrashError trashError(int code);

// The Trash's error for an errno value about one of its own folders
// (`folder`, absolute), with `atTrash` set: its own sentence, naming the
// folder, for a folder that is not a real folder (a link or a file in its
// place or on its way: ENOTDIR, ELOOP) and for one removed during the move
// (ENOENT), else the system's.
TrashError trashFolderError(int code, const QString &folder);

// The item's new place inside a Trash, when the platform reports one.
using TrashResult = Result<std::optional<QString>, TrashError>;

// Moves one item into a real Trash: renamed, never copied and deleted, so
// nothing is ever lost on the way. The one road by which a user's file
// leaves its place.
using TrashOperation = std::function<TrashResult(const TrashRequest &request)>;

// Asked right before each move of a batch, in order. Once it answers false,
// nothing more of the batch moves and it is not asked again.
using TrashMoveGate = std::function<bool()>;
// One entry per request, in order: its result, or nothing when the gate
// stopped the batch before its move.
using TrashBatchResults = QList<std::optional<TrashResult>>;
// Moves several items into a real Trash, each checked again right before its
// move: what `TrashOperation` does for one, at less cost per item.
using TrashBatchOperation =
    std::function<TrashBatchResults(const QList<TrashRequest> &requests, const TrashMoveGate &mayMove)>;
// How many items a batch is best given at once. The disk is synced once per
// batch, so most cleans need a single sync; the bound keeps the records that
// wait in the Trash for their items, and the items a failing sync leaves in
// place, to this many.
inline constexpr qsizetype trashBatchLimit = 1024;

// A batch operation that hands each request to `operation`, asking the gate
// before each.
TrashBatchOperation oneMoveAtATime(TrashOperation operation);

// Where this user's Trash folders are.
struct TrashEnvironment {
    QString homeTrashPath; // homeTrashFolder() (userfolders.h); empty: no home Trash
    uint userId = 0;
    // Written into our records to mark them as ours; says nothing about
    // whether the writer still runs (it may run in another PID namespace).
    qint64 processId = 0;
    // From the environment at the time of the call.
    static TrashEnvironment current();
};

// The freedesktop.org Trash, which every Linux file manager shows and can
// restore from: the home Trash for items on the home's file system, else the
// top folder's ".Trash/$uid" (a sticky, real folder) or ".Trash-$uid". The
// item is renamed into place, never copied, after its ".trashinfo" has been
// created exclusively; an item that no Trash on its own file system can take
// stays where it is (EXDEV), as does one on a disk that takes no write at all
// (EROFS, ENOSPC, EIO, with their own reasons) and one whose path is too long
// for any Trash client to put it back (ENAMETOOLONG, 4,096 bytes or more).
//
// What the Trash folders held is remembered between moves (in `TrashMemory`,
// which moves sharing it take turns on), so that a clean of a thousand items
// of one name lists each Trash once and makes its folders once, and picking a
// free name costs about one call per item. The exclusive create stays the
// judge of whether a name is free.
//
// Records this program writes carry its process id (the key
// "X-Tarnel-Process"), which marks them as ours, and each is kept locked
// (flock) by its writer from its creation until its item has moved or the
// record is removed again. A record of ours whose item never reached "files"
// and that no one holds (its writer ended between the two, however it ended)
// is removed the next time that Trash is listed; the lock, never the process
// id, says whether its writer still works on it, since a writer in another
// PID namespace or on another machine sharing the disk has an id that means
// nothing here. Other programs' records are never touched. Right before its
// rename, a move checks that its record is still there and still the file it
// wrote; an item whose record was taken away stays where it is.
class TrashMemory;

class FreedesktopTrash final {
public:
    FreedesktopTrash(const FileSystem &fileSystem, TrashEnvironment environment,
                     std::function<QDateTime()> clock = systemClock(), std::shared_ptr<TrashMemory> memory = {});

    // The item's record reaches the disk before the item moves.
    TrashResult moveToTrash(const TrashRequest &request) const;
    // Moves the items in order: the records of all of them are written, the
    // disk of each Trash is synced once, and then each item is checked again
    // and moved, the gate asked before each move. A request that fails does
    // not stop the others; a record whose item did not move is removed.
    TrashBatchResults moveAllToTrash(const QList<TrashRequest> &requests, const TrashMoveGate &mayMove = {}) const;

    // A memory to share between the moves of one program.
    static std::shared_ptr<TrashMemory> makeMemory();

private:
    const FileSystem &m_fs;
    TrashEnvironment m_environment;
    std::function<QDateTime()> m_clock;
    std::shared_ptr<TrashMemory> m_memory;
};

// The Trash of this platform through the real file system, one item or a
// batch at a time (sharing one memory).
TrashOperation systemTrashOperation();
TrashBatchOperation systemTrashBatchOperation();
// Whether a folder of this name is a disk's Trash (".Trash" and
// ".Trash-<uid>", of any user; ".Trashes" on a Mac). Only a disk's top
// folder holds one by that name, so the name alone tells it.
bool isDiskTrashName(QByteArrayView name);

// The home Trash's folders that hold what was thrown away (the Trash, and
// the folder its items go into), by what they are: a folder is one of them
// by its device and inode, whatever name it is reached by (a link, a bind
// mount, the whole home bound under another folder). Empty where there is
// no home Trash; the error where it is there but cannot be looked at.
FileResult<QSet<FileIdentity>> homeTrashIdentities(const Files &files);

// Whether the folder at `realPath` (every link resolved) is a Trash or lies
// in one: a disk's Trash by the names on the way (isDiskTrashName), the home
// Trash by what each folder on the way is (`homeTrash`, as
// homeTrashIdentities gives it). What lies there was thrown away already
// and frees nothing when moved. The error of a folder on the way that
// cannot be looked at.
FileResult<bool> liesInTrash(const Files &files, const QString &realPath, const QSet<FileIdentity> &homeTrash);

// The folder of the home Trash that holds the moved items ("files"), when it
// exists; never created.
std::optional<QString> homeTrashFilesFolder(const FileSystem &fileSystem = posixFileSystem());

} // namespace tarnel::platform
