#pragma once

// A folder of one user's alone that holds a local socket. A socket file is
// made with the modes the process's umask leaves, and in a folder others can
// write, another user could plant a socket of its own at the name before it
// is made: only a folder that is the user's, private and writable keeps both
// out. What a folder was found to be is a plain value, for the caller to act
// on and word.

#include <QString>
#include <QtGlobal>

namespace tarnel::platform {

struct SocketFolderFinding {
    enum class Kind {
        usable,
        missing,            // not there yet, and its parent lets it be made
        cannotBeMade,       // not there, and it cannot be made there (systemError)
        pathTooLong,        // the socket's whole path would not fit
        link,               // a link stands at its name
        notAFolder,         // something other than a folder stands there
        anotherUsersFolder, // ownerName (empty when the system names no one) and ownerId
        notPrivate,         // other users may open it: mode holds its permission bits
        notWritable,        // the user may not make a socket in it
        unreadable,         // what stands there cannot be looked at (systemError)
        listenRefused,      // it passed every check, but no socket could listen in it (systemError)
    };
    QString folder;
    Kind kind = Kind::usable;
    QString ownerName;
    uint mode = 0;
    QString systemError;
    uint ownerId = 0;
    bool operator==(const SocketFolderFinding &) const = default;
};

// Whether `folder` can hold a socket named `socketName` that only `userId`
// reaches, where the socket's whole path may be `maxPathBytes` long at most.
// Checks only; nothing is made.
SocketFolderFinding checkSocketFolder(const QString &folder, const QString &socketName, uint userId,
                                      qsizetype maxPathBytes);

// The same, but a missing folder is made first, private from the start
// (mode 0700), so that there is no moment in which another user could open
// it. What stood there already is only checked.
SocketFolderFinding makeSocketFolder(const QString &folder, const QString &socketName, uint userId,
                                     qsizetype maxPathBytes);

} // namespace tarnel::platform
