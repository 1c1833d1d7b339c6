// The clean history, exports and reveal of AppStore.

#include "app/appstore.h"

#include "app/futures.h"
#include "base/datetext.h"
#include "config/settingsstore.h"
#include "model/cleanplan.h"
#include "platform/files.h"

namespace tarnel {

// History -------------------------------------------------------------------

QFuture<void> AppStore::loadHistoryPage(bool reset)
{
    if (m_isHistoryLoading) {
        if (!reset)
            return readyFuture();
        // Runs once the page in flight has arrived, so that a record saved
        // meanwhile is listed and can be selected.
        m_historyReloadRequested = true;
        if (!m_historyReloadDone) {
            m_historyReloadDone = std::make_shared<QPromise<void>>();
            m_historyReloadDone->start();
        }
        return m_historyReloadDone->future();
    }
    return runHistoryLoad(reset);
}

QFuture<void> AppStore::runHistoryLoad(bool reset)
{
    assign(m_isHistoryLoading, true, &AppStore::isHistoryLoadingChanged);
    m_historyChangedDuringLoad = false;
    if (reset) {
        emptyShownHistory();
        assign(m_historyErrorMessage, std::optional<QString>(), &AppStore::historyErrorMessageChanged);
    }
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    m_cleanRecordStore->loadHistory(m_historyNextOffset, historyPageSize)
        .then(this, [this, done](const Result<CleanHistoryPage> &page) {
            // A record deleted or cleared while the page was read leaves its
            // offsets out of step with the folder: start again instead.
            bool reload = m_historyChangedDuringLoad;
            if (!reload && !page) {
                assign(m_historyErrorMessage,
                       std::optional<QString>(QStringLiteral("Clean history could not be loaded: ") + page.error()),
                       &AppStore::historyErrorMessageChanged);
            } else if (!reload) {
                QSet<QUuid> known;
                for (const CleanHistoryEntry &entry : m_historyEntries)
                    known.insert(entry.record.id);
                for (const CleanHistoryEntry &entry : page->entries) {
                    if (!known.contains(entry.record.id))
                        m_historyEntries.append(entry);
                }
                std::stable_sort(m_historyEntries.begin(), m_historyEntries.end(),
                                 [](const CleanHistoryEntry &a, const CleanHistoryEntry &b) {
                                     return a.record.timestamp > b.record.timestamp;
                                 });
                Q_EMIT historyEntriesChanged(m_historyEntries);
                assign(m_historyIssues, m_historyIssues + page->issues, &AppStore::historyIssuesChanged);
                assign(m_historyNextOffset, std::max<qint64>(page->nextOffset, 0), &AppStore::historyNextOffsetChanged);
                assign(m_historyHasMore, page->hasMore, &AppStore::historyHasMoreChanged);
                assign(m_hasLoadedHistory, true, &AppStore::hasLoadedHistoryChanged);
                if (!m_selectedHistoryID && !m_historyEntries.isEmpty())
                    setSelectedHistoryID(m_historyEntries.first().record.id);
            }
            assign(m_isHistoryLoading, false, &AppStore::isHistoryLoadingChanged);

            std::shared_ptr<QPromise<void>> waiting;
            if (reload || m_historyReloadRequested) {
                m_historyReloadRequested = false;
                waiting = std::move(m_historyReloadDone);
                runHistoryLoad(true).then(this, [done, waiting] {
                    if (waiting)
                        waiting->finish();
                    done->finish();
                });
                return;
            }
            done->finish();
        });
    return done->future();
}

QFuture<void> AppStore::deleteHistoryEntry(const CleanHistoryEntry &entry)
{
    return m_cleanRecordStore->deleteRecord(entry).then(this, [this,
                                                               id = entry.record.id](const Result<void> &deleted) {
        if (!acceptHistoryChange(deleted, QStringLiteral("The history record could not be deleted: ")))
            return;
        m_historyEntries.removeIf([&id](const CleanHistoryEntry &e) { return e.record.id == id; });
        Q_EMIT historyEntriesChanged(m_historyEntries);
        assign(m_historyNextOffset, std::max<qint64>(m_historyNextOffset - 1, 0), &AppStore::historyNextOffsetChanged);
        if (m_selectedHistoryID == id) {
            setSelectedHistoryID(m_historyEntries.isEmpty() ? std::nullopt
                                                            : std::optional<QUuid>(m_historyEntries.first().record.id));
        }
    });
}

QFuture<void> AppStore::clearHistory()
{
    return m_cleanRecordStore->deleteAllRecords().then(this, [this](const Result<void> &cleared) {
        if (!acceptHistoryChange(cleared, QStringLiteral("Clean history could not be cleared: ")))
            return;
        emptyShownHistory();
        assign(m_hasLoadedHistory, true, &AppStore::hasLoadedHistoryChanged);
    });
}

void AppStore::emptyShownHistory()
{
    m_historyEntries.clear();
    Q_EMIT historyEntriesChanged(m_historyEntries);
    assign(m_historyIssues, QList<CleanHistoryLoadIssue>(), &AppStore::historyIssuesChanged);
    setSelectedHistoryID(std::nullopt);
    assign(m_historyNextOffset, qint64(0), &AppStore::historyNextOffsetChanged);
    assign(m_historyHasMore, false, &AppStore::historyHasMoreChanged);
}

bool AppStore::acceptHistoryChange(const Result<void> &change, const QString &failure)
{
    if (!change) {
        assign(m_historyErrorMessage, std::optional<QString>(failure + change.error()),
               &AppStore::historyErrorMessageChanged);
        return false;
    }
    // A page being read meanwhile counted offsets from before the change.
    if (m_isHistoryLoading)
        m_historyChangedDuringLoad = true;
    return true;
}

void AppStore::dismissHistoryError()
{
    assign(m_historyErrorMessage, std::optional<QString>(), &AppStore::historyErrorMessageChanged);
}

std::optional<CleanHistoryEntry> AppStore::selectedHistoryEntry() const
{
    if (!m_selectedHistoryID)
        return std::nullopt;
    for (const CleanHistoryEntry &entry : m_historyEntries) {
        if (entry.record.id == *m_selectedHistoryID)
            return entry;
    }
    return std::nullopt;
}

QFuture<void> AppStore::scanAgainForRecord(const std::optional<CleanHistoryEntry> &entry)
{
    if (entry && entry->record.source == CleanOperationRecord::Source::downloads) {
        if (!m_settings->downloadsReportEnabled()) {
            setShowsDownloadsReport(false);
            setSelectedSection(AppSection::settings);
            return readyFuture();
        }
        setSelectedSection(AppSection::overview);
        setShowsDownloadsReport(true);
        return refreshDownloads();
    }
    if (m_settings->scanRoots().isEmpty() && m_scanSession->roots().isEmpty()) {
        setSelectedSection(AppSection::settings);
        return readyFuture();
    }
    setSelectedSection(AppSection::overview);
    return scanAgain();
}

// Exports and reveal ---------------------------------------------------------

void AppStore::exportBytes(const Result<QByteArray> &bytes, const QString &suggestedName, const QString &title)
{
    if (!bytes) {
        setExportErrorMessage(bytes.error());
        return;
    }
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
    setExportErrorMessage(std::nullopt);
    setExportSuccess(std::nullopt);
    if (!m_lastCleanRecord)
        return;
    exportBytes(CleanRecordStore::encodeRecord(*m_lastCleanRecord), QStringLiteral("tarnel-clean-report.json"),
                QStringLiteral("Report Exported"));
}

void AppStore::exportHistoryReport(const CleanOperationRecord &record)
{
    setExportErrorMessage(std::nullopt);
    setExportSuccess(std::nullopt);
    exportBytes(CleanRecordStore::encodeRecord(record),
                QStringLiteral("tarnel-clean-report-") + fileNameTimestamp(record.timestamp) + QStringLiteral(".json"),
                QStringLiteral("Report Exported"));
}

void AppStore::exportCleanPlan()
{
    setExportErrorMessage(std::nullopt);
    setExportSuccess(std::nullopt);
    const QList<ArtefactItem> selected = selectedItems();
    if (selected.isEmpty())
        return;
    const CleanPlanExport plan = makeCleanPlanExport(selected, m_scanSession->result().artefacts, now());
    exportBytes(plan.encoded(), QStringLiteral("tarnel-clean-plan.json"), QStringLiteral("Plan Exported"));
}

void AppStore::revealLastClean()
{
    if (!m_lastTrashURLs.isEmpty()) {
        m_workspace->selectItems(m_lastTrashURLs);
        return;
    }
    if (const std::optional<QString> trash = m_workspace->trashFolder())
        m_workspace->openFolder(*trash);
}

QStringList revealableTrashPaths(const CleanOperationRecord &record, const platform::FileSystem &fileSystem)
{
    QStringList paths;
    for (const CleanOperationRecord::Item &item : record.items) {
        if (item.outcome != QLatin1String("movedToTrash") || !item.trashPath
            || !item.trashPath->startsWith(QLatin1Char('/')))
            continue;
        if (platform::Files(fileSystem).status(*item.trashPath, false))
            paths.append(*item.trashPath);
    }
    return paths;
}

QStringList AppStore::revealableTrashURLs(const CleanOperationRecord &record) const
{
    return revealableTrashPaths(record, m_fs);
}

void AppStore::revealTrashedItems(const CleanOperationRecord &record)
{
    // A record's paths are only ever shown in the file manager, never opened.
    const QStringList paths = revealableTrashURLs(record);
    if (!paths.isEmpty())
        m_workspace->selectItems(paths);
}

void AppStore::revealExportedFile()
{
    if (m_exportSuccess)
        m_workspace->selectItems({m_exportSuccess->path});
}

void AppStore::revealArtefact(const ArtefactItem &item)
{
    // "docker://local/…" handed to the desktop would open whatever claims
    // that scheme; a relative path would be read against some folder.
    if (item.isDockerObject() || !item.path.startsWith(QLatin1Char('/')))
        return;
    m_workspace->selectItems({item.path});
}

} // namespace tarnel
