#include "app/trashcleaner.h"

#include "platform/files/files.h"
#include "scan/artefactrules.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

namespace tarnel {

namespace {

constexpr qint64 modificationToleranceNs = 1'000'000'000;

// Dates further apart than the tolerance mean the item was written since the
// scan; exactly one second apart still counts as unchanged.
bool changedSinceScan(const QDateTime &scanned, platform::FileTime current)
{
    const qint64 difference = platform::nanosecondsBetween(current, platform::fileTimeOf(scanned));
    return difference > modificationToleranceNs || difference < -modificationToleranceNs;
}

} // namespace

QString trashFailureReason(const platform::TrashError &error, const platform::PlatformWords &words)
{
    switch (error.code) {
    case ENOSPC:
    case EDQUOT:
        return cleantext::notEnoughSpace();
    case EACCES:
    case EPERM:
        return error.atTrash ? words.trashAccessDenied : words.itemAccessDenied;
    default:
        break;
    }
    // A refusal of the Trash's own folders says what stands there: the item
    // was not looked at, and no scan would mend it.
    if (!error.atTrash) {
        switch (error.code) {
        case ENOENT:
        case ENOTDIR:
            return cleantext::itemGone();
        case ESTALE:
        case ELOOP:
            return cleantext::itemChanged();
        default:
            break;
        }
    }
    return error.description.isEmpty() ? QString::fromLocal8Bit(std::strerror(error.code)) : error.description;
}

TrashCleaner::TrashCleaner(const platform::FileSystem &fileSystem, platform::TrashBatchOperation trashBatchOperation)
    : m_fs(fileSystem)
    , m_trashBatchOperation(std::move(trashBatchOperation))
{
}

TrashCleaner::TrashCleaner(const platform::FileSystem &fileSystem, platform::TrashOperation trashOperation)
    : TrashCleaner(fileSystem, platform::oneMoveAtATime(std::move(trashOperation)))
{
}

platform::TrashOperation TrashCleaner::defaultTrashOperation()
{
    return platform::systemTrashOperation();
}

platform::TrashBatchOperation TrashCleaner::defaultTrashBatchOperation()
{
    return platform::systemTrashBatchOperation();
}

Result<CleanItemResults, TarnelCleanRefusalReason> cleanWhileAuthorized(
    const QList<ArtefactItem> &items, bool isAuthorized, const AuthorizationCheck &stillAuthorized,
    const std::function<CleanItemResult(const ArtefactItem &)> &clean,
    const std::function<CleanItemResult(const ArtefactItem &, CleanItemOutcome)> &resultOf)
{
    if (!isAuthorized)
        return Failure<TarnelCleanRefusalReason>{TarnelCleanRefusalReason::freshScanRequired};
    CleanItemResults results;
    results.reserve(items.size());
    bool authorized = true;
    for (const ArtefactItem &item : items) {
        // Once the result on screen is no longer current, nothing more moves.
        if (authorized && stillAuthorized && !stillAuthorized())
            authorized = false;
        if (authorized)
            results.append(clean(item));
        else
            results.append(resultOf(item, CleanItemOutcome::skippedProtected(cleantext::freshScanRequired())));
    }
    return results;
}

namespace {

CleanItemOutcome outcomeOfMove(const platform::TrashResult &moved)
{
    if (!moved)
        return CleanItemOutcome::failed(trashFailureReason(moved.error()));
    return CleanItemOutcome::movedToTrash(*moved);
}

} // namespace

Result<CleanItemResults, TarnelCleanRefusalReason> TrashCleaner::cleanItems(
    const QList<ArtefactItem> &items, bool isAuthorized, const AuthorizationCheck &stillAuthorized) const
{
    if (!isAuthorized)
        return Failure<TarnelCleanRefusalReason>{TarnelCleanRefusalReason::freshScanRequired};
    std::vector<std::optional<CleanItemOutcome>> outcomes(size_t(items.size()));
    // Once the result on screen is no longer current, nothing more moves.
    bool authorized = true;
    const platform::TrashMoveGate mayMove = [&authorized, &stillAuthorized] {
        if (authorized && stillAuthorized && !stillAuthorized())
            authorized = false;
        return authorized;
    };
    const CleanItemOutcome skipped = CleanItemOutcome::skippedProtected(cleantext::freshScanRequired());

    QList<platform::TrashRequest> requests;
    std::vector<size_t> requested;
    const auto moveRequested = [&] {
        if (requests.isEmpty())
            return;
        const platform::TrashBatchResults moved = m_trashBatchOperation(requests, mayMove);
        for (qsizetype index = 0; index < requests.size(); ++index) {
            const bool tried = index < moved.size() && moved[index].has_value();
            outcomes[requested[size_t(index)]] = tried ? outcomeOfMove(*moved[index]) : skipped;
        }
        requests.clear();
        requested.clear();
    };
    for (size_t index = 0; index < outcomes.size(); ++index) {
        if (!authorized) {
            outcomes[index] = skipped;
            continue;
        }
        platform::TrashRequest request;
        if (std::optional<CleanItemOutcome> stays = check(items[qsizetype(index)], request)) {
            outcomes[index] = std::move(*stays);
            continue;
        }
        requests.append(std::move(request));
        requested.push_back(index);
        if (requests.size() >= platform::trashBatchLimit)
            moveRequested();
    }
    moveRequested();

    CleanItemResults results;
    results.reserve(items.size());
    for (size_t index = 0; index < outcomes.size(); ++index)
        results.append(cleanItemResult(items[qsizetype(index)], std::move(*outcomes[index])));
    return results;
}

CleanItemResult TrashCleaner::cleanItem(const ArtefactItem &item) const
{
    platform::TrashRequest request;
    if (std::optional<CleanItemOutcome> stays = check(item, request))
        return cleanItemResult(item, std::move(*stays));
    const platform::TrashBatchResults moved = m_trashBatchOperation({request}, {});
    if (moved.isEmpty() || !moved.constFirst())
        return cleanItemResult(item, CleanItemOutcome::skippedProtected(cleantext::freshScanRequired()));
    return cleanItemResult(item, outcomeOfMove(*moved.constFirst()));
}

std::optional<CleanItemOutcome> TrashCleaner::check(const ArtefactItem &item, platform::TrashRequest &request) const
{
    if (item.isDockerObject())
        return CleanItemOutcome::skippedProtected(cleantext::dockerObject());
    if (item.isProtectedByRule || item.safetyLevel == SafetyLevel::protected_ || isProtectedPlace(item))
        return CleanItemOutcome::skippedProtected(cleantext::protectedItem());
    // Only a scan of this session saw where the item lies and which folder
    // it was.
    if (!item.realPlace)
        return CleanItemOutcome::skippedProtected(cleantext::freshScanRequired());
    const RealPlace &place = *item.realPlace;

    // A path that names no file exactly would act on another file.
    const std::optional<QByteArray> encoded = platform::pathBytes(place.path);
    const QByteArray path = encoded.value_or(QByteArray());
    const qsizetype slash = path.lastIndexOf('/');
    if (!encoded || !path.startsWith('/') || slash == path.size() - 1)
        return CleanItemOutcome::failed(cleantext::itemGone());
    const QByteArray parentPath = slash == 0 ? QByteArray("/") : path.left(slash);
    const QByteArray name = path.mid(slash + 1);
    // The reason for an error of these checks is the one the Trash's own
    // check gives for it right before the move.
    const auto failedWith = [](int error) {
        return CleanItemOutcome::failed(trashFailureReason(platform::trashError(error)));
    };

    // The real place has no link on it, so its folder is opened the one
    // way the Trash opens it too, from "/" following none: a link put
    // anywhere there since the scan is a change, and nothing moves. The
    // item is looked at through that folder and must be the very folder the
    // scan saw; the move is told that folder, and the Trash checks the whole
    // way once more right before it.
    platform::DirectoryHandle opened;
    if (const int error = m_fs.openRealFolder(parentPath, opened); error != 0)
        return failedWith(error);
    platform::ScopedDirectory parent(m_fs, std::move(opened));

    platform::FileStatus own;
    if (int error = m_fs.statusAt(parent.handle(), name.constData(), false, own); error != 0)
        return failedWith(error);
    if (own.type == platform::EntryType::symlink) {
        // The scan found no link here: one now stands in the item's place,
        // and a link is never moved in place of an artefact. One that leads
        // nowhere counts as gone.
        platform::FileStatus target;
        const int error = m_fs.statusAt(parent.handle(), name.constData(), true, target);
        if (error == ENOENT || error == ENOTDIR || error == ELOOP)
            return CleanItemOutcome::failed(cleantext::itemGone());
        if (error != 0)
            return failedWith(error);
        return CleanItemOutcome::failed(cleantext::itemChanged());
    }
    if (platform::identityOf(own) != place.identity)
        return CleanItemOutcome::failed(cleantext::itemChanged());
    if (item.lastModified && item.lastModified->isValid() && own.modified != platform::FileTime{}
        && changedSinceScan(*item.lastModified, own.modified))
        return CleanItemOutcome::failed(cleantext::itemChanged());

    request = platform::TrashRequest{place.path, place.identity};
    return std::nullopt;
}

} // namespace tarnel
