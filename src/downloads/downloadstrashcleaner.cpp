/*
 * Moves files chosen from a Downloads report to the Trash, checking each again just before its
 * move. A batch runs on the cleaner's worker thread and starts only with an authorisation for the
 * same report. Each item then passes checks in a fixed order, from place and name to current
 * metadata and identity, and the first to fail decides its outcome. One refused item does not stop
 * the others, and results keep the order of the items.
 */
#include "downloads/downloadstrashcleaner.h"

#include "base/paths.h"
#include "platform/files/files.h"
#include "platform/serialworker.h"

#include <cerrno>

namespace tarnel {

namespace {

QString outsideText()
{
    return QStringLiteral("Outside the scanned Downloads folder \u2014 never moved to Trash.");
}

QString unsupportedText()
{
    return QStringLiteral("Unsupported Downloads item \u2014 never moved to Trash.");
}

QString notPlainText()
{
    return QStringLiteral("Only regular, visible files can be moved from this report.");
}

QString changedText()
{
    return QStringLiteral("The file changed since the Downloads report. Refresh before moving it to Trash.");
}

QString replacedText()
{
    return QStringLiteral("The file was replaced since the Downloads report. Refresh before moving it to Trash.");
}

// The path with links resolved where it exists, else as it stands.
QString resolved(const platform::FileSystem &fileSystem, const QString &path)
{
    return platform::Files(fileSystem).resolvedPath(path).valueOr(path);
}

// Allowed drift between the two modification times, in either direction: 1000 ms still passes,
// 1001 ms counts as a change.
constexpr qint64 dateToleranceMs = 1000;

} // namespace

QString downloadsTrashFailureReason(int code, const QString &description, bool atTrash,
                                    const platform::PlatformWords &words)
{
    // The same EACCES needs different advice for the Trash and for the item, which is what
    // `atTrash` tells apart. Codes without a sentence here keep the description of the failing
    // call.
    switch (code) {
    case EACCES:
    case EPERM:
        return atTrash ? words.downloadsTrashAccessDenied : words.downloadsItemAccessDenied;
    case ENOENT:
        // Of the Trash's own folder, the Trash's sentence says which.
        if (atTrash)
            return description;
        return QStringLiteral("The file disappeared since the Downloads report. Refresh and try again.");
    default:
        return description;
    }
}

// Both callables are invoked without a test, so neither may be empty; unlike in the scanner, no
// defaults are filled in. The file system is kept by address and has to outlive queued work.
DownloadsTrashCleaner::DownloadsTrashCleaner(DownloadsScanner::MetadataReader metadataReader,
                                             platform::TrashOperation trashOperation,
                                             const platform::FileSystem &fileSystem)
    : m_operations(std::make_shared<const Operations>(
        Operations{std::move(metadataReader), std::move(trashOperation), &fileSystem}))
    , m_worker(std::make_unique<platform::SerialWorker>(QStringLiteral("Downloads Trash cleaner")))
{
}

DownloadsTrashCleaner::~DownloadsTrashCleaner() = default;

QFuture<DownloadsMoveResult> DownloadsTrashCleaner::trashDownloads(
    DownloadReportItems items, QString root, QUuid reportID, std::optional<DownloadsReportAuthorization> authorization)
{
    return m_worker->run([operations = m_operations, items = std::move(items), root = std::move(root), reportID,
                          authorization]() -> DownloadsMoveResult {
        // Checked before the loop, so a refused batch touches no file.
        if (!authorization || authorization->reportID != reportID)
            return DownloadsMoveResult::failure(TarnelCleanRefusalReason::freshScanRequired);
        CleanItemResults results;
        results.reserve(items.size());
        for (const auto &item : items)
            results.append(trash(*operations, item, root));
        return results;
    });
}

// Same checks and move as for one item of a batch, but on the calling thread, blocking until done.
CleanItemResult DownloadsTrashCleaner::trashDownload(const DownloadReportItem &item, const QString &root) const
{
    return trash(*m_operations, item, root);
}

CleanItemResult DownloadsTrashCleaner::trash(const Operations &operations, const DownloadReportItem &item,
                                             const QString &root)
{
    CleanItemResult result;
    result.id = item.id;
    result.path = item.path;
    result.displayName = item.displayName;
    result.artefactType = ArtefactType::other;
    result.sizeBytes = item.sizeBytes;
    auto decided = [&](CleanItemOutcome outcome) {
        result.outcome = std::move(outcome);
        return result;
    };

    const QString filePath = standardizedPath(item.path);
    // Only the parent is resolved: a link lying in the folder under the
    // item's name passes here and is refused as not a plain file below.
    const QString resolvedParent = resolved(*operations.fileSystem, parentPath(filePath));
    // Both sides are resolved, so a root reached through a link still matches. The parent must
    // equal the root, not merely lie under it: with root "/d", "/d/a.zip" passes and
    // "/d/sub/a.zip" is skipped.
    if (resolvedParent != resolved(*operations.fileSystem, standardizedPath(root)))
        return decided(CleanItemOutcome::skippedProtected(outsideText()));

    const QString name = lastPathComponent(filePath);
    // Classified afresh from the path, so an item whose stored kind or extension disagrees with
    // its name is skipped before any metadata is read.
    const auto classification = classifyDownload(name);
    if (!classification || classification->kind != item.kind || classification->fileExtension != item.fileExtension)
        return decided(CleanItemOutcome::skippedProtected(unsupportedText()));

    const auto current = operations.metadataReader(filePath);
    if (!current)
        return decided(
            CleanItemOutcome::failed(downloadsTrashFailureReason(current.error().code, current.error().description)));
    if (!current->isRegularFile || current->isDirectory || current->isSymbolicLink || current->isHidden)
        return decided(CleanItemOutcome::skippedProtected(notPlainText()));
    if (current->sizeBytes != item.sizeBytes)
        return decided(CleanItemOutcome::failed(changedText()));
    // A date absent on either side skips this test, as an absent identifier skips the next; the
    // size test has no such exception. msecsTo is signed, so abs also catches a file that became
    // older.
    if (item.modifiedAt && current->modifiedAt
        && std::abs(item.modifiedAt->msecsTo(*current->modifiedAt)) > dateToleranceMs)
        return decided(CleanItemOutcome::failed(changedText()));
    if (item.resourceIdentifier && current->resourceIdentifier
        && *item.resourceIdentifier != *current->resourceIdentifier)
        return decided(CleanItemOutcome::failed(replacedText()));

    // The move names the folder the check resolved and the identity the
    // check saw: a folder swapped for a link, or a file replaced, after the
    // checks is refused by the Trash rather than taking another file.
    platform::TrashRequest request;
    // A parent of "/" already ends in the slash, so the result is "/a.zip" and not "//a.zip".
    request.path = resolvedParent == u'/' ? QString(u'/' + name) : QString(resolvedParent + u'/' + name);
    request.expectedIdentity = current->identity;
    const auto moved = operations.trashOperation(request);
    if (!moved) {
        // ESTALE is taken as the file no longer having the expected identity. It is handled ahead
        // of the general mapping, which has no case for it and would show the raw description.
        if (moved.error().code == ESTALE)
            return decided(CleanItemOutcome::failed(replacedText()));
        return decided(CleanItemOutcome::failed(
            downloadsTrashFailureReason(moved.error().code, moved.error().description, moved.error().atTrash)));
    }
    return decided(CleanItemOutcome::movedToTrash(moved.value()));
}

} // namespace tarnel
