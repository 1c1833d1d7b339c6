/*
 * Carries out the user's actions on the Downloads report: showing, refreshing, revealing a file
 * and moving the selection to the Trash. Most actions first check that the report is enabled in
 * the settings, and ask for the settings when it is not. A move runs through the controller, is
 * saved as a clean record and listed in the history, and ends with a refreshed report. Its
 * messages go through the notice that CleanRun owns, so both kinds of clean share one banner.
 */
#include "app/downloadsactions.h"

#include "app/apptexts.h"
#include "app/cleanhistory.h"
#include "app/cleanrecordstore.h"
#include "app/cleanrun.h"
#include "app/storeproperty.h"
#include "base/uuidtext.h"
#include "config/settingsstore.h"
#include "downloads/downloadsreportcontroller.h"
#include "platform/futures.h"

namespace tarnel {

namespace {

CleanNotice refreshNeededNotice()
{
    return {CleanNotice::Kind::failure, downloadstext::refreshNeededTitle(), downloadstext::refreshNeededMessage()};
}

CleanNotice recordNotSavedNotice(const QString &error)
{
    return {CleanNotice::Kind::failure, downloadstext::reportNotSavedTitle(),
            downloadstext::reportNotSavedMessage(error)};
}

CleanNotice moveSummaryNotice(const CleanItemResults &results)
{
    const qsizetype moved = movedResults(results).size();
    const qsizetype problems = failedResults(results).size() + skippedResults(results).size();
    // Skipped items count as problems too: three moved and one skipped gives the attention notice
    // with 3 and 1, not a success.
    if (problems == 0) {
        return {CleanNotice::Kind::success, downloadstext::movedTitle(), downloadstext::movedMessage(moved)};
    }
    return {CleanNotice::Kind::failure, downloadstext::needAttentionTitle(),
            downloadstext::needAttentionMessage(moved, problems)};
}

} // namespace

DownloadsActions::DownloadsActions(DownloadsReportController &controller, const SettingsStore &settings,
                                   std::shared_ptr<platform::Workspace> workspace, CleanRecordStore &records,
                                   CleanHistory &history, CleanRun &notices, Clock clock, QObject *parent)
    : QObject(parent)
    , m_controller(controller)
    , m_settings(settings)
    , m_workspace(std::move(workspace))
    , m_records(records)
    , m_history(history)
    , m_notices(notices)
    , m_clock(std::move(clock))
{
    connect(&m_controller, &DownloadsReportController::reportChanged, this, &DownloadsActions::changed);
    connect(&m_settings, &SettingsStore::downloadsReportEnabledChanged, this, &DownloadsActions::changed);
}

void DownloadsActions::setShowsReport(bool value)
{
    if (assignProperty(*this, m_showsReport, value, &DownloadsActions::showsReportChanged))
        Q_EMIT changed();
}

// More than a query: when the report is disabled it also closes the sheet and asks for the
// settings. Callers should stop at once on false.
bool DownloadsActions::reportEnabled()
{
    if (m_settings.downloadsReportEnabled())
        return true;
    setShowsReport(false);
    Q_EMIT settingsNeeded();
    return false;
}

void DownloadsActions::showReport()
{
    // The sheet is left as it is: only what shows it is missing.
    if (m_settings.downloadsReportEnabled())
        setShowsReport(true);
    else
        Q_EMIT settingsNeeded();
}

QFuture<void> DownloadsActions::showFreshReport()
{
    if (!reportEnabled())
        return QtFuture::makeReadyFuture();
    setShowsReport(true);
    return m_controller.refreshReport();
}

QFuture<void> DownloadsActions::refreshHeldReport()
{
    // Reads the setting directly instead of through reportEnabled, so a refresh nobody asked to
    // see neither closes the sheet nor opens the settings.
    if (!m_settings.downloadsReportEnabled() || !m_controller.report())
        return QtFuture::makeReadyFuture();
    return m_controller.refreshReport();
}

void DownloadsActions::reveal(const DownloadReportItem &item)
{
    if (!reportEnabled())
        return;
    // Not checked first: a file that has gone since the report is shown by
    // its folder, which the workspace opens when it cannot select the file.
    if (!m_workspace->selectItems({item.path}))
        m_notices.setCleanNotice(revealFailedNotice({item.path}));
}

QFuture<void> DownloadsActions::moveSelectedToTrash()
{
    // Cleared before the move starts, so that any notice found at the end was set in the meantime.
    // Without this an old message would hold back the summary.
    m_notices.setCleanNotice(std::nullopt);
    if (!reportEnabled())
        return QtFuture::makeReadyFuture();

    auto done = platform::startedPromise();
    m_controller.moveSelectedToTrash().then(this, [this, done](const DownloadsMoveResult &moved) {
        if (!moved) {
            m_notices.setCleanNotice(refreshNeededNotice());
            done->finish();
            return;
        }
        const CleanItemResults results = moved.value();
        // Nothing was attempted, so there is no record to write, no summary to show and no reason
        // to refresh.
        if (results.isEmpty()) {
            done->finish();
            return;
        }
        const CleanOperationRecord record = makeCleanRecord(results, CleanOperationRecord::Source::downloads, m_clock(),
                                                            newUuid());

        // A notice set meanwhile (the save failure, or a clean's) stays.
        const auto conclude = [this, results, done] {
            if (!m_notices.cleanNotice())
                m_notices.setCleanNotice(moveSummaryNotice(results));
            m_controller.refreshReport().then(this, [done] { done->finish(); });
        };
        m_records.saveRecord(record).then(this, [this, id = record.id, conclude](const Result<QString> &saved) {
            if (!saved) {
                // Set before conclude runs, which then finds a notice and leaves out the summary.
                // The history step is passed over, as there is no saved record to list.
                m_notices.setCleanNotice(recordNotSavedNotice(saved.error()));
                conclude();
                return;
            }
            m_history.listSavedRecord(id).then(this, conclude);
        });
    });
    return done->future();
}

} // namespace tarnel
