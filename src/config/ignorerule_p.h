#pragma once

// What the files of the ignore rules share and no one else needs: the paths
// as the rules read them, and what a rule works out once when it is made.

#include "config/ignorerule.h"
#include "config/pathglob.h"
#include "platform/files/files.h"

#include <QString>

#include <optional>

namespace tarnel {

namespace ignorepaths {

// "~", "~/…" and "~user/…" expanded; a name that is no user stays as it is.
QString expandTildeInValue(const QString &value);

bool isFileSystemPath(const QString &path);

// Docker objects carry "docker://local/<kind>" in place of a path.
bool isPseudoUrl(const QString &path);

// The path of a pseudo URL such as "docker://local/volumes" ("/volumes").
QString urlPath(const QString &text);

// Symbolic links replaced by their targets in the part of the path that
// exists; a missing tail is kept as it stands.
QString resolvingSymlinks(const platform::Files &files, const QString &standardized);

} // namespace ignorepaths

// What matching needs of a rule's kind and value without the disk, worked out
// when the rule is made and never changed afterwards, so copies share it
// across threads.
struct IgnoreRule::Compiled {
    // Folder and project rules: the expanded and standardized folder, or none
    // when the value is empty or not an absolute path after tilde expansion.
    std::optional<QString> folder;
    // Project rules: the value in one normalization form, for the name test.
    QString projectName;
    pathglob::CompiledPattern pattern;
};

} // namespace tarnel
