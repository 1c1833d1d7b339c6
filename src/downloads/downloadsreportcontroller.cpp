/*
 * Holds the state behind the Downloads report screen and steers two asynchronous jobs: a scan that
 * fills the report and a move that acts on its selected items. A refresh clears the previous
 * outcome, scans, then stores the report with an authorisation carrying that report's id; a move
 * hands both to the cleaner. A completed move uses up the authorisation and marks the report
 * stale, so another move needs a refresh first.
 */
#include "downloads/downloadsreportcontroller.h"

#include "base/uuidtext.h"
#include "platform/files/userfolders.h"

#include <QFuture>

namespace tarnel {

Result<QString, DownloadsScanError> defaultDownloadsRoot()
{
    const std::optional<QString> folder = platform::downloadsFolderPath();
    if (!folder)
        return Result<QString, DownloadsScanError>::failure(DownloadsScanError::unavailableDirectory);
    return *folder;
}

DownloadsReportController::DownloadsReportController(std::unique_ptr<DownloadsScanner> scanner,
                                                     std::unique_ptr<DownloadsTrashCleaner> cleaner,
                                                     RootProvider rootProvider, QObject *parent)
    : QObject(parent)
    , m_scanner(std::move(scanner))
    , m_cleaner(std::move(cleaner))
    , m_rootProvider(std::move(rootProvider))
{
}

DownloadsReportController::~DownloadsReportController() = default;

void DownloadsReportController::setThreshold(DownloadAgeThreshold threshold)
{
    if (m_threshold == threshold)
        return;
    m_threshold = threshold;
    Q_EMIT thresholdChanged(m_threshold);
}

QFuture<void> DownloadsReportController::refreshReport()
{
    // A scan started during a move would replace the report whose files are being moved, so either
    // running job turns this into a no-op with a finished future.
    if (m_isLoading || m_isMovingToTrash)
        return QtFuture::makeReadyFuture();

    setLoading(true);
    setErrorMessage(std::nullopt);
    setStale(false);
    // Dropped before the scan starts: the old report stays in place while loading, but without a
    // selection or an authorisation nothing in it can be moved.
    setAuthorization(std::nullopt);
    emptySelection();

    // An empty provider counts as an unavailable folder, since calling an empty std::function
    // would throw.
    const auto root = m_rootProvider
                          ? m_rootProvider()
                          : Result<QString, DownloadsScanError>::failure(DownloadsScanError::unavailableDirectory);
    if (!root) {
        setReport(std::nullopt);
        setErrorMessage(description(root.error()));
        setLoading(false);
        return QtFuture::makeReadyFuture();
    }

    return m_scanner->scanDownloads(root.value()).then(this, [this](const DownloadsScanResult &scanned) {
        if (scanned) {
            const QUuid reportID = scanned->id;
            setReport(scanned.value());
            setAuthorization(DownloadsReportAuthorization{reportID, newUuid()});
        } else {
            setReport(std::nullopt);
            setErrorMessage(description(scanned.error()));
        }
        // Cleared last, so a listener to loadingChanged already finds the new report, error and
        // authorisation in place.
        setLoading(false);
    });
}

QFuture<DownloadsMoveResult> DownloadsReportController::moveSelectedToTrash()
{
    if (m_isMovingToTrash)
        return QtFuture::makeReadyFuture(DownloadsMoveResult(CleanItemResults{}));
    if (!m_report)
        return QtFuture::makeReadyFuture(DownloadsMoveResult::failure(TarnelCleanRefusalReason::freshScanRequired));
    DownloadReportItems items = selectedItems();
    // With an old report still present during a refresh, this is the exit taken: the refresh
    // emptied the selection and toggleSelection refuses to refill it.
    if (items.isEmpty())
        return QtFuture::makeReadyFuture(DownloadsMoveResult(CleanItemResults{}));

    setMovingToTrash(true);
    // What the move acts on is fixed now; a refresh finishing meanwhile does
    // not change it.
    auto moved = m_cleaner->trashDownloads(std::move(items), m_report->root, m_report->id, m_authorization);
    return moved.then(this, [this](const DownloadsMoveResult &result) {
        // A refusal covers the whole batch and moved nothing, so report, selection and
        // authorisation stay as they were. Files that failed singly do not come through here; they
        // sit inside a successful result.
        if (!result) {
            setMovingToTrash(false);
            return result;
        }
        setAuthorization(std::nullopt);
        emptySelection();
        // Set whatever the single outcomes were, because listed files may be gone. toggleSelection
        // stays closed until refreshReport resets the flag.
        setStale(true);
        setMovingToTrash(false);
        return result;
    });
}

DownloadReportItems DownloadsReportController::selectedItems() const
{
    DownloadReportItems items;
    if (!m_report)
        return items;
    for (const auto &item : m_report->items) {
        if (m_selectedItemIDs.contains(item.id))
            items.append(item);
    }
    return items;
}

void DownloadsReportController::toggleSelection(const QUuid &itemID)
{
    if (m_isLoading || m_isMovingToTrash || m_isStale)
        return;
    // remove() returns false when the id was not selected, which is the case to insert it. The id
    // is not checked against the report; selectedItems() ignores one that matches no item.
    if (!m_selectedItemIDs.remove(itemID))
        m_selectedItemIDs.insert(itemID);
    Q_EMIT selectionChanged();
}

void DownloadsReportController::clearSelection()
{
    emptySelection();
}

void DownloadsReportController::setReport(std::optional<DownloadReport> report)
{
    // A report has no equality: every assignment is news.
    m_report = std::move(report);
    Q_EMIT reportChanged();
}

void DownloadsReportController::setLoading(bool value)
{
    if (m_isLoading == value)
        return;
    m_isLoading = value;
    Q_EMIT loadingChanged(m_isLoading);
}

void DownloadsReportController::setMovingToTrash(bool value)
{
    if (m_isMovingToTrash == value)
        return;
    m_isMovingToTrash = value;
    Q_EMIT movingToTrashChanged(m_isMovingToTrash);
}

void DownloadsReportController::setErrorMessage(std::optional<QString> message)
{
    if (m_errorMessage == message)
        return;
    m_errorMessage = std::move(message);
    Q_EMIT errorMessageChanged();
}

void DownloadsReportController::setStale(bool value)
{
    if (m_isStale == value)
        return;
    m_isStale = value;
    Q_EMIT staleChanged(m_isStale);
}

void DownloadsReportController::setAuthorization(std::optional<DownloadsReportAuthorization> authorization)
{
    if (m_authorization == authorization)
        return;
    m_authorization = authorization;
    Q_EMIT authorizationChanged();
}

void DownloadsReportController::emptySelection()
{
    m_selectedItemIDs.clear();
    Q_EMIT selectionChanged();
}

} // namespace tarnel
