#pragma once

#include "platform/files/filesystem.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace tarnel::platform {

// Where one of the user's folders is: below the home folder, unless the
// variable names another (the XDG Base Directory rules, which the tools
// follow too; null where the system has no such variable).
struct UserFolderPlace {
    const char *belowHome = "";
    const char *variable = nullptr;
};

// The user's folders on one system. Every part that names one of them reads
// this table, so that a start from any working folder finds the same data
// folder, Trash, caches and Downloads folder as the tools do.
struct UserFolderPlaces {
    UserFolderPlace data;      // what programs keep for the user; the home Trash is in it
    UserFolderPlace config;    // the autostart entry and user-dirs.dirs are there
    UserFolderPlace cache;     // what a program can download or make again
    UserFolderPlace downloads; // where user-dirs.dirs names no other
};

const UserFolderPlaces &macUserFolders();
const UserFolderPlaces &linuxUserFolders();
// The user's folders of the system this build is for.
const UserFolderPlaces &userFolderPlaces();

// The folder an environment variable names, when it names one: the XDG Base
// Directory rules count a relative path as no path at all, since it would
// mean another folder for every working folder a start is made from. Empty
// otherwise.
QString absoluteFolderOf(const char *variable);

// Where the user's folder `place` is: the folder its variable names
// (absoluteFolderOf), else its place below `homeFolder`.
QString userFolderPath(const UserFolderPlace &place, const QString &homeFolder);

// The user's own folders, each read from this system's table the one way
// (userFolderPath) below the user's home folder.
QString userDataFolder();
QString userConfigFolder();
// The home Trash, whether it exists or not: "Trash" in the data folder, as
// the freedesktop.org Trash places it; ".Trash" in the home on a Mac.
QString homeTrashFolder();

// Where the user's Downloads folder is by the bytes of user-dirs.dirs: its
// XDG_DOWNLOAD_DIR line as xdg-user-dirs writes one, "$HOME/…" or an
// absolute path in double quotes, a backslash escaping the character after
// it (the last such line, as when a shell reads the file); else the table's
// place in `homeFolder`. Any other value is ignored, and so is one naming the
// home folder itself, which xdg-user-dirs writes for a folder the user
// turned off: the report would otherwise take the whole home for its
// Downloads. None when that line's value is no file name in the file
// system's encoding (pathText): the folder it names is then unknown. Only
// that line is read as a name; the others' bytes are never decoded.
std::optional<QString> downloadsFolderIn(const QByteArray &userDirs, const QString &homeFolder);

// The user's Downloads folder: on Linux by the config folder's
// user-dirs.dirs (downloadsFolderIn), no such file counting as an empty one;
// on a Mac the system's. None when the file is there but cannot be read or
// its Downloads line names no readable folder: any other folder would be the
// wrong one to scan and offer to clean.
std::optional<QString> downloadsFolderPath(const FileSystem &fs = posixFileSystem());

// The home folder the user database gives for `userName` (what "~name"
// stands for), when there is such a user and its folder reads as text.
std::optional<QString> homeFolderOfUser(const QString &userName);

} // namespace tarnel::platform
