#pragma once

#include "model/result.h"
#include "platform/filesystem.h"

#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

namespace tarnel::platform {

// Which file a check looked at. A path can be given a new file between the
// check and the move; the pair cannot, so the move compares it again.
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    bool operator==(const FileIdentity &) const = default;
};

// One item to move to the Trash.
struct TrashRequest {
    QString path; // absolute
    // The identity the caller's checks saw. When present, the move refuses an
    // item at the path that is no longer that file (ESTALE).
    std::optional<FileIdentity> expectedIdentity;
    bool operator==(const TrashRequest &) const = default;
};

// Why an item stayed where it was.
struct TrashError {
    int code = 0;        // an errno value: ENOENT, EACCES, EPERM, ENOSPC, EXDEV, ESTALE, ...
    QString description; // a sentence for the user, in the platform's words or ours
    bool operator==(const TrashError &) const = default;
};

// The item's new place inside a Trash, when the platform reports one.
using TrashResult = Result<std::optional<QString>, TrashError>;

// Moves one item into a real Trash: renamed, never copied and deleted, so
// nothing is ever lost on the way. The one road by which a user's file
// leaves its place.
using TrashOperation = std::function<TrashResult(const TrashRequest &request)>;

// Where this user's Trash folders are.
struct TrashEnvironment {
    QString homeTrashPath; // "$XDG_DATA_HOME/Trash"; empty when the system names no data folder
    uint userId = 0;
    // From the environment at the time of the call.
    static TrashEnvironment current();
};

// The freedesktop.org Trash, which every Linux file manager shows and can
// restore from: the home Trash for items on the home's file system, else the
// top folder's ".Trash/$uid" (a sticky, real folder) or ".Trash-$uid". The
// item is renamed into place, never copied, after its ".trashinfo" has been
// created exclusively; an item that no Trash on its own file system can take
// stays where it is (EXDEV).
class FreedesktopTrash final {
public:
    FreedesktopTrash(const FileSystem &fileSystem, TrashEnvironment environment,
                     std::function<QDateTime()> clock = &QDateTime::currentDateTime);

    TrashResult moveToTrash(const TrashRequest &request) const;

private:
    struct Location {
        QByteArray trashPath;
        QByteArray topFolder; // empty for the home Trash, whose records hold absolute paths
    };
    Result<Location, TrashError> trashFor(const QByteArray &parentPath, quint64 itemDevice) const;

    const FileSystem &m_fs;
    TrashEnvironment m_environment;
    std::function<QDateTime()> m_clock;
};

// The Trash of this platform through the real file system.
TrashOperation systemTrashOperation();
// The folder of the home Trash that holds the moved items ("files"), when it
// exists; never created.
std::optional<QString> homeTrashFilesFolder(const FileSystem &fileSystem = posixFileSystem());

} // namespace tarnel::platform
