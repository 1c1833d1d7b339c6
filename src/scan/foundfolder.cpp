/*
 * Looks at a folder through the resolved path of its parent, taking date and identity from a
 * single status call; foundFolderAt resolves the parent, then leaves the look to
 * folderInRealFolder.
 */
#include "scan/foundfolder.h"

#include "base/paths.h"

namespace tarnel {

std::optional<FoundFolder> folderInRealFolder(const platform::Files &files, const QString &path,
                                              const QString &realFolder)
{
    // Only the last component comes from the shown path: "/link/app" inside "/data/src" is looked
    // at as "/data/src/app".
    const QString real = joinedPath(realFolder, lastPathComponent(path));
    const auto status = files.status(real, false);
    if (!status || status->type != platform::EntryType::directory)
        return std::nullopt;
    return FoundFolder{path, platform::modificationDate(*status), RealPlace{real, platform::identityOf(*status)}};
}

std::optional<FoundFolder> foundFolderAt(const platform::Files &files, const QString &path)
{
    const auto realFolder = files.resolvedPath(parentPath(path));
    if (!realFolder)
        return std::nullopt;
    return folderInRealFolder(files, path, *realFolder);
}

} // namespace tarnel
