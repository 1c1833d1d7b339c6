// The Downloads actions of AppStore: show the report, reveal a file, and move
// the selected files to the Trash with a record, a notice and a fresh report.

#include "app/appstore.h"

#include "app/futures.h"
#include "base/uuidtext.h"
#include "config/settingsstore.h"
#include "downloads/downloadsreportcontroller.h"

namespace tarnel {

namespace {

AppStore::CleanNotice refreshNeededNotice()
{
    return {AppStore::CleanNotice::Kind::failure, QStringLiteral("Downloads Refresh Needed"),
            QStringLiteral("Refresh the Downloads report before moving anything to Trash.")};
}

AppStore::CleanNotice recordNotSavedNotice(const QString &error)
{
    return {AppStore::CleanNotice::Kind::failure, QStringLiteral("Downloads Report Not Saved"),
            QStringLiteral("Files were processed, but the History record could not be saved: ") + error};
}

// Failed and skipped files count together as problems, and a single one turns the notice into a
// failure. Three moved, one failed and one skipped reads "Moved 3; 2 could not be moved."
AppStore::CleanNotice moveSummaryNotice(const CleanItemResults &results)
{
    const qsizetype moved = movedResults(results).size();
    const qsizetype problems = failedResults(results).size() + skippedResults(results).size();
    if (problems == 0) {
        return {AppStore::CleanNotice::Kind::success, QStringLiteral("Moved to Trash"),
                QString::number(moved) + QStringLiteral(" Downloads ")
                    + (moved == 1 ? QStringLiteral("item") : QStringLiteral("items"))
                    + QStringLiteral(" moved to Trash.")};
    }
    return {AppStore::CleanNotice::Kind::failure, QStringLiteral("Downloads Need Attention"),
            QStringLiteral("Moved %1; %2 could not be moved. Refresh the report before trying again.")
                .arg(QString::number(moved), QString::number(problems))};
}

} // namespace

// The controller takes over the scanner and the cleaner. It gets the store as its parent, which
// deletes it, so the returned pointer must not be deleted by the caller.
DownloadsReportController *AppStore::makeDownloadsController(const platform::TrashOperation &trashOperation)
{
    // The cleaner re-checks each file with the same reader the scanner used.
    auto scanner = std::make_unique<DownloadsScanner>(m_clock, DownloadsScanner::Readers{}, m_fs);
    auto cleaner = std::make_unique<DownloadsTrashCleaner>(DownloadsScanner::metadataReader(m_fs), trashOperation,
                                                           m_fs);
    return new DownloadsReportController(std::move(scanner), std::move(cleaner), &defaultDownloadsRoot, this);
}

QFuture<void> AppStore::refreshDownloads()
{
    return m_downloads->refreshReport();
}

void AppStore::showDownloadsReport()
{
    // With the report switched off, the user lands in the settings instead.
    if (m_settings->downloadsReportEnabled()) {
        setShowsDownloadsReport(true);
        return;
    }
    setSelectedSection(AppSection::settings);
}

void AppStore::revealSelectedDownloads(const DownloadReportItem &item)
{
    // The setting is checked again here, since it can be switched off while the report is open;
    // the report is then closed.
    if (!m_settings->downloadsReportEnabled()) {
        setShowsDownloadsReport(false);
        setSelectedSection(AppSection::settings);
        return;
    }
    // Not checked first: a file that has gone since the report is shown by
    // its folder, which the workspace opens when it cannot select the file.
    m_workspace->selectItems({item.path});
}

QFuture<void> AppStore::moveSelectedDownloadsToTrash()
{
    // Cleared before anything else, so that a notice found in conclude below must have been set
    // during this move.
    setCleanNotice(std::nullopt);
    if (!m_settings->downloadsReportEnabled()) {
        setShowsDownloadsReport(false);
        setSelectedSection(AppSection::settings);
        return readyFuture();
    }

    // Finished on each path of the continuation: at once when nothing was processed, otherwise
    // only after the record step and the refresh.
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    m_downloads->moveSelectedToTrash().then(this, [this, done](const DownloadsMoveResult &moved) {
        // No value means the move was refused as a whole, so there is no record to write and the
        // user is asked to refresh.
        if (!moved) {
            setCleanNotice(refreshNeededNotice());
            done->finish();
            return;
        }
        const CleanItemResults results = moved.value();
        // An empty list is not an error: no record, notice or refresh follows.
        if (results.isEmpty()) {
            done->finish();
            return;
        }
        // The source marks the record as a Downloads one; scanAgainForRecord relies on it to
        // reopen the report instead of scanning projects.
        const CleanOperationRecord record = makeCleanRecord(results, CleanOperationRecord::Source::downloads, now(),
                                                            newUuid());

        // A notice set meanwhile (the save failure, or a clean's) stays.
        const auto conclude = [this, results, done] {
            if (!m_cleanNotice)
                setCleanNotice(moveSummaryNotice(results));
            // The files have moved, so the report is rebuilt even when the record could not be
            // saved.
            refreshDownloads().then(this, [done] { done->finish(); });
        };
        m_cleanRecordStore->saveRecord(record).then(this, [this, id = record.id, conclude](const Result<QString> &saved) {
            if (!saved) {
                // Set before conclude runs, which then leaves out the move summary.
                setCleanNotice(recordNotSavedNotice(saved.error()));
                conclude();
                return;
            }
            // The saved record is listed in the history first, so it is there by the time the
            // notice appears.
            m_history->listSavedRecord(id).then(this, conclude);
        });
    });
    return done->future();
}

} // namespace tarnel
