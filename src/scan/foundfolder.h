#pragma once

#include "model/artefactitem.h"
#include "platform/files/files.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace tarnel {

// A folder a scan lists, as the scan saw it. Where a link lies above it, the
// folder is looked at through the real path of the folder holding it, so
// that what the scan keeps of it (its date, by which the clean tells a
// change, and its identity) and where it says it lies come from one look,
// even if the link is re-pointed meanwhile.
struct FoundFolder {
    QString path; // as the scan shows it
    std::optional<QDateTime> lastModified;
    RealPlace place;
};

// The folder `path` names, looked at inside `realFolder`: the folder holding
// it with its links resolved (Files::resolvedPath), resolved once for all
// the folders it holds. None when no folder is there (a link in its place is
// not followed: it would be measured elsewhere and cleaned as the link
// alone) or it cannot be looked at.
std::optional<FoundFolder> folderInRealFolder(const platform::Files &files, const QString &path,
                                              const QString &realFolder);

// The folder `path` names, its folder resolved first; none as above, or
// when the folder holding it cannot be resolved.
std::optional<FoundFolder> foundFolderAt(const platform::Files &files, const QString &path);

} // namespace tarnel
