#pragma once

#include "platform/files/filesystem.h"

#include <QString>

#include <optional>

namespace tarnel::platform {

// Where Tarnel keeps its own files: "Tarnel" inside the user's data folder
// (userDataFolder: ~/.local/share on Linux unless XDG_DATA_HOME names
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

// A file of that name directly inside the data folder.
QString dataFilePath(const QString &fileName);

} // namespace tarnel::platform
