/*
 * Turns clean records and the selected artefacts into bytes for the export handler, and hands
 * paths to the desktop's file manager. An export first clears the error and the success left by
 * the one before, then goes through exportBytes, which sets at most one of them again. The path
 * kept in the success is what revealExportedFile shows later. A reveal that fails ends as a notice
 * on the clean run, not as an export error.
 */
#include "app/exportactions.h"

#include "app/apptexts.h"
#include "app/cleanhistory.h"
#include "app/cleanrecordstore.h"
#include "app/cleanrun.h"
#include "app/selection.h"
#include "app/storeproperty.h"
#include "model/cleanplan.h"
#include "platform/workspace.h"
#include "session/scansessioncontroller.h"

namespace tarnel {

ExportActions::ExportActions(CleanRun &cleanRun, const Selection &selection, const ScanSessionController &session,
                             FileExportHandler exportHandler, std::shared_ptr<platform::Workspace> workspace,
                             const platform::FileSystem &fileSystem, Clock clock, QObject *parent)
    : QObject(parent)
    , m_cleanRun(cleanRun)
    , m_selection(selection)
    , m_session(session)
    , m_exportHandler(std::move(exportHandler))
    , m_workspace(std::move(workspace))
    , m_fs(fileSystem)
    , m_clock(std::move(clock))
{
}

void ExportActions::setExportErrorMessage(const std::optional<QString> &value)
{
    assignProperty(*this, m_exportErrorMessage, value, &ExportActions::exportErrorMessageChanged);
}

void ExportActions::setExportSuccess(const std::optional<ExportSuccess> &value)
{
    assignProperty(*this, m_exportSuccess, value, &ExportActions::exportSuccessChanged);
}

// Exports ---------------------------------------------------------------------

void ExportActions::exportBytes(const Result<QByteArray> &bytes, const QString &suggestedName, const QString &title)
{
    // Bytes that could not be encoded stop here, before the handler is called, so nobody is asked
    // where to save them.
    if (!bytes) {
        setExportErrorMessage(bytes.error());
        return;
    }
    // Calling an empty std::function would throw, so without a handler the export ends like a
    // cancelled one: a result that holds no path.
    const Result<std::optional<QString>> written = m_exportHandler ? m_exportHandler(*bytes, suggestedName)
                                                                   : Result<std::optional<QString>>(std::nullopt);
    if (!written) {
        setExportErrorMessage(written.error());
        return;
    }
    // The outer result says that nothing failed, the inner optional whether a file was written.
    // After a cancel both messages stay as the caller cleared them.
    if (*written)
        setExportSuccess(ExportSuccess{title, **written});
}

void ExportActions::exportCleanReport()
{
    // Cleared before the check below, so the outcome of an earlier export goes away even when
    // there is no record to export.
    setExportErrorMessage(std::nullopt);
    setExportSuccess(std::nullopt);
    if (!m_cleanRun.lastCleanRecord())
        return;
    exportBytes(CleanRecordStore::encodeRecord(*m_cleanRun.lastCleanRecord()),
                QStringLiteral("tarnel-clean-report.json"), exporttext::reportExported());
}

void ExportActions::exportHistoryReport(const CleanOperationRecord &record)
{
    setExportErrorMessage(std::nullopt);
    setExportSuccess(std::nullopt);
    exportBytes(CleanRecordStore::encodeRecord(record),
                QStringLiteral("tarnel-clean-report-") + fileNameTimestamp(record.timestamp) + QStringLiteral(".json"),
                exporttext::reportExported());
}

void ExportActions::exportCleanPlan()
{
    setExportErrorMessage(std::nullopt);
    setExportSuccess(std::nullopt);
    const QList<ArtefactItem> selected = m_selection.selectedItems();
    if (selected.isEmpty())
        return;
    // The plan takes the whole result's artefacts beside the selected ones, and its time from the
    // injected clock.
    const CleanPlanExport plan = makeCleanPlanExport(selected, m_session.result().artefacts, m_clock());
    exportBytes(plan.encoded(), QStringLiteral("tarnel-clean-plan.json"), exporttext::planExported());
}

void ExportActions::revealExportedFile()
{
    // A failed or cancelled export leaves no success behind, so there is no older file to show by
    // mistake.
    if (m_exportSuccess)
        reveal({m_exportSuccess->path});
}

// Reveals ---------------------------------------------------------------------

void ExportActions::revealLastClean()
{
    // The clean's own items in the Trash come first; the Trash folder as a whole is opened when
    // none are known.
    if (!m_cleanRun.lastTrashURLs().isEmpty()) {
        reveal(m_cleanRun.lastTrashURLs());
        return;
    }
    const std::optional<QString> trash = m_workspace->trashFolder();
    // A missing Trash folder passes without a notice; the notice is for a folder that is there but
    // did not open.
    if (trash && !m_workspace->openFolder(*trash))
        m_cleanRun.setCleanNotice(revealFailedNotice({*trash}));
}

QStringList ExportActions::revealableTrashURLs(const CleanOperationRecord &record) const
{
    return revealableTrashPaths(record, m_fs);
}

void ExportActions::revealTrashedItems(const CleanOperationRecord &record)
{
    // A record's paths are only ever shown in the file manager, never opened.
    const QStringList paths = revealableTrashURLs(record);
    // With nothing left to show, no reveal is tried, and so no failure notice appears.
    if (!paths.isEmpty())
        reveal(paths);
}

void ExportActions::revealArtefact(const ArtefactItem &item)
{
    // "docker://local/…" handed to the desktop would open whatever claims
    // that scheme; a relative path would be read against some folder.
    if (item.isDockerObject() || !item.path.startsWith(QLatin1Char('/')))
        return;
    reveal({item.path});
}

void ExportActions::reveal(const QStringList &paths)
{
    if (!m_workspace->selectItems(paths))
        m_cleanRun.setCleanNotice(revealFailedNotice(paths));
}

} // namespace tarnel
