#pragma once

#include "model/result.h"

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

} // namespace tarnel::platform
