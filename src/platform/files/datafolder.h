#pragma once

#include <QString>

#include <optional>

namespace tarnel::platform {

// Where Tarnel keeps its own files: "Tarnel" inside the system's data
// location (~/.local/share on Linux, ~/Library/Application Support on macOS),
// or inside "Library/Application Support" of the home folder when the system
// names none. Nothing is created here; the first write creates the folder.
QString dataFolderPath();

// Where programs keep their download caches, relative to the home folder:
// "Library/Caches" on macOS, ".cache" elsewhere (the freedesktop default).
// The well-known caches of package managers are looked for inside it.
QString homeCacheFolder();

// A file of that name directly inside the data folder.
QString dataFilePath(const QString &fileName);

// The home folder the user database gives for `userName` (what "~name"
// stands for), when there is such a user and its folder reads as text.
std::optional<QString> homeFolderOfUser(const QString &userName);

} // namespace tarnel::platform
