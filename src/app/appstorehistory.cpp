// Scanning again for a history record, exports and reveal of AppStore.

#include "app/appstore.h"

#include "base/datetext.h"
#include "config/settingsstore.h"
#include "model/cleanplan.h"
#include "platform/files.h"
#include "platform/futures.h"

namespace tarnel {

// History ---------------------------------------------------------------------

QFuture<void> AppStore::scanAgainForRecord(const std::optional<CleanHistoryEntry> &entry)
{
    // Only an entry from Downloads goes to the Downloads report. No entry at all is treated like a
    // project scan.
    if (entry && entry->record.source == CleanOperationRecord::Source::downloads) {
        if (m_settings->downloadsReportEnabled())
            m_navigation->setSelectedSection(AppSection::overview);
        return m_downloadsActions->showFreshReport();
    }
    // Either saved roots or the roots of the current session are enough to scan. With neither, the
    // settings open and a finished future is returned.
    if (m_settings->scanRoots().isEmpty() && m_scanSession->roots().isEmpty()) {
        m_navigation->setSelectedSection(AppSection::settings);
        return QtFuture::makeReadyFuture();
    }
    m_navigation->setSelectedSection(AppSection::overview);
    return scanAgain();
}

// Exports and reveal ---------------------------------------------------------

void AppStore::exportBytes(const Result<QByteArray> &bytes, const QString &suggestedName, const QString &title)
{
    // An encoding error ends here, before the handler is asked for a destination.
    if (!bytes) {
        setExportErrorMessage(bytes.error());
        return;
    }
    // There are three outcomes: an error, success with a path, and success without one. A missing
    // handler counts as the last, which sets neither message.
    const Result<std::optional<QString>> written = m_exportHandler ? m_exportHandler(*bytes, suggestedName)
                                                                   : Result<std::optional<QString>>(std::nullopt);
    if (!written) {
        setExportErrorMessage(written.error());
        return;
    }
    if (*written)
        setExportSuccess(ExportSuccess{title, **written});
}

void AppStore::exportCleanReport()
{
    // Both messages are cleared before the early return, so an old outcome disappears even when
    // there is nothing to export.
    setExportErrorMessage(std::nullopt);
    setExportSuccess(std::nullopt);
    if (!m_cleanRun->lastCleanRecord())
        return;
    exportBytes(CleanRecordStore::encodeRecord(*m_cleanRun->lastCleanRecord()),
                QStringLiteral("tarnel-clean-report.json"), QStringLiteral("Report Exported"));
}

void AppStore::exportHistoryReport(const CleanOperationRecord &record)
{
    setExportErrorMessage(std::nullopt);
    setExportSuccess(std::nullopt);
    // The record's timestamp goes into the suggested name, which tells exports of different
    // history records apart; the report of the last clean uses a fixed name.
    exportBytes(CleanRecordStore::encodeRecord(record),
                QStringLiteral("tarnel-clean-report-") + fileNameTimestamp(record.timestamp) + QStringLiteral(".json"),
                QStringLiteral("Report Exported"));
}

void AppStore::exportCleanPlan()
{
    setExportErrorMessage(std::nullopt);
    setExportSuccess(std::nullopt);
    const QList<ArtefactItem> selected = m_selection->selectedItems();
    if (selected.isEmpty())
        return;
    // The plan is built from the selected items together with the full artefact list of the
    // result.
    const CleanPlanExport plan = makeCleanPlanExport(selected, m_scanSession->result().artefacts, now());
    exportBytes(plan.encoded(), QStringLiteral("tarnel-clean-plan.json"), QStringLiteral("Plan Exported"));
}

void AppStore::revealLastClean()
{
    // Prefers the items of the last clean and falls back to the Trash folder as a whole. If no
    // Trash folder is known, nothing happens.
    if (!m_cleanRun->lastTrashURLs().isEmpty()) {
        reveal(m_cleanRun->lastTrashURLs());
        return;
    }
    const std::optional<QString> trash = m_workspace->trashFolder();
    if (trash && !m_workspace->openFolder(*trash))
        m_cleanRun->setCleanNotice(revealFailedNotice({*trash}));
}

QStringList AppStore::revealableTrashURLs(const CleanOperationRecord &record) const
{
    return revealableTrashPaths(record, m_fs);
}

void AppStore::revealTrashedItems(const CleanOperationRecord &record)
{
    // A record's paths are only ever shown in the file manager, never opened.
    const QStringList paths = revealableTrashURLs(record);
    // An empty list stops here, so it does not lead to a failure notice about no paths.
    if (!paths.isEmpty())
        reveal(paths);
}

void AppStore::revealExportedFile()
{
    if (m_exportSuccess)
        reveal({m_exportSuccess->path});
}

void AppStore::revealArtefact(const ArtefactItem &item)
{
    // "docker://local/…" handed to the desktop would open whatever claims
    // that scheme; a relative path would be read against some folder.
    if (item.isDockerObject() || !item.path.startsWith(QLatin1Char('/')))
        return;
    reveal({item.path});
}

// Shared by the reveal actions for exports, artefacts and trashed items, so a failure ends in the
// same kind of notice for each.
void AppStore::reveal(const QStringList &paths)
{
    if (!m_workspace->selectItems(paths))
        m_cleanRun->setCleanNotice(revealFailedNotice(paths));
}

} // namespace tarnel
