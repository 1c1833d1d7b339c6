#pragma once

#include "platform/files/filesystem.h"
#include "platform/platformtables.h"

#include <QString>

#include <optional>

namespace tarnel::platform {

// Where Tarnel keeps its own files: "Tarnel" inside the user's data folder
// (userFolderPath: ~/.local/share on Linux unless XDG_DATA_HOME names
// another, ~/Library/Application Support on macOS). Nothing is created here;
// the first write creates the folder.
QString dataFolderPath();

// Why the data folder could not be made: the system's error, and where the
// making stopped: the folder that did not take the next folder of the path,
// or what stands where a folder of the path belongs.
struct DataFolderRefusal {
    int error = 0;
    QString stoppedAt;
    bool operator==(const DataFolderRefusal &) const = default;
};

// Makes the data folder `folder` and the folders above it that are missing;
// nothing when it is there.
std::optional<DataFolderRefusal> makeDataFolder(const QString &folder, const FileSystem &fs = posixFileSystem());

// The folder an environment variable names, when it names one: the XDG Base
// Directory rules count a relative path as no path at all, since it would
// mean another folder for every working folder a start is made from. Empty
// otherwise.
QString absoluteFolderOf(const char *variable);

// Where the user's folder `place` is: the folder its variable names
// (absoluteFolderOf), else its place below `homeFolder`. Every part that
// names one of the user's folders asks here, so that a start from any
// working folder finds the same data folder, Trash and caches.
QString userFolderPath(const UserFolderPlace &place, const QString &homeFolder);

// The user's config folder: the folder XDG_CONFIG_HOME names, else
// ~/.config. A Linux desktop's: the autostart entry and user-dirs.dirs are
// there.
QString configFolderPath();

// Where the user's Downloads folder is by the text of user-dirs.dirs: its
// XDG_DOWNLOAD_DIR line as xdg-user-dirs writes one, "$HOME/…" or an
// absolute path in double quotes, a backslash escaping the character after
// it (the last such line, as when a shell reads the file); else "Downloads"
// in `homeFolder`. Any other value is ignored, and so is one naming the home
// folder itself, which xdg-user-dirs writes for a folder the user turned
// off: the report would otherwise take the whole home for its Downloads.
QString downloadsFolderIn(const QString &userDirsText, const QString &homeFolder);

// The user's Downloads folder: on Linux by the config folder's
// user-dirs.dirs (downloadsFolderIn), no such file counting as an empty one;
// on a Mac ~/Downloads. None when the file is there but cannot be read or
// does not read as text: the folder it names is then unknown, and any other
// would be the wrong one to scan and offer to clean.
std::optional<QString> downloadsFolderPath(const FileSystem &fs = posixFileSystem());

// A file of that name directly inside the data folder.
QString dataFilePath(const QString &fileName);

// The home folder the user database gives for `userName` (what "~name"
// stands for), when there is such a user and its folder reads as text.
std::optional<QString> homeFolderOfUser(const QString &userName);

} // namespace tarnel::platform
