#pragma once

#include "app/apptexts.h"
#include "base/result.h"
#include "model/artefactitem.h"
#include "model/cleanoutcome.h"
#include "platform/files/filesystem.h"
#include "platform/platformwords.h"
#include "platform/trash/trash.h"

#include <functional>
#include <optional>

namespace tarnel {

// Tells a batch, before each item, whether the result it was started from
// is still the one the user may act on. Read off the GUI thread.
using AuthorizationCheck = std::function<bool()>;

// The batch every cleaner runs: refused as a whole without an authorisation,
// and the check asked again before every item. Until it fails each item gets
// `clean`; once it fails, the rest are skipped untouched, their results made
// by `resultOf` as the cleaner makes all of its results.
Result<CleanItemResults, TarnelCleanRefusalReason> cleanWhileAuthorized(
    const QList<ArtefactItem> &items, bool isAuthorized, const AuthorizationCheck &stillAuthorized,
    const std::function<CleanItemResult(const ArtefactItem &)> &clean,
    const std::function<CleanItemResult(const ArtefactItem &, CleanItemOutcome)> &resultOf);

// Moves the artefacts of a clean to the Trash after checking each again
// against the protection rules and the disk, in batches of up to
// `platform::trashBatchLimit` items (the Trash checks each once more right
// before its move). A problem with one item is that item's outcome; it never
// stops the batch.
class TrashCleaner final {
public:
    // Each item is acted on at its real place, where the scan saw it; an
    // item without one (not from a scan of this session) never moves.
    TrashCleaner(const platform::FileSystem &fileSystem, platform::TrashBatchOperation trashBatchOperation);
    // Each item handed to the Trash on its own.
    TrashCleaner(const platform::FileSystem &fileSystem, platform::TrashOperation trashOperation);

    // Refused as a whole without an authorisation. The check is asked again
    // right before every move: once it fails, the rest are skipped untouched.
    Result<CleanItemResults, TarnelCleanRefusalReason> cleanItems(const QList<ArtefactItem> &items, bool isAuthorized,
                                                                  const AuthorizationCheck &stillAuthorized) const;
    CleanItemResult cleanItem(const ArtefactItem &item) const;

    // The system's Trash: the one operation that moves a user's item, which
    // the Downloads cleaner is given too.
    static platform::TrashOperation defaultTrashOperation();
    // The same Trash, a batch at a time.
    static platform::TrashBatchOperation defaultTrashBatchOperation();

private:
    // The cleaner's own checks: the outcome of an item that stays where it
    // is, or nothing and the request that moves it.
    std::optional<CleanItemOutcome> check(const ArtefactItem &item, platform::TrashRequest &request) const;

    const platform::FileSystem &m_fs;
    platform::TrashBatchOperation m_trashBatchOperation;
};

// The user's sentence for a move the Trash refused.
// A refusal with no sentence of its own keeps the system's description of
// its errno value (a read-only disk says so). One of the Trash's own folders
// (`atTrash`) never reads as the item changed or gone: the Trash's sentence
// names the folder in the way.
QString trashFailureReason(const platform::TrashError &error,
                           const platform::PlatformWords &words = platform::platformWords());

} // namespace tarnel
