#pragma once

#include "app/cleanrecordfiles.h"
#include "platform/files/filesystem.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QPromise>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <memory>
#include <optional>

namespace tarnel {

class CleanRecordStore;

namespace platform {
class SerialWorker;
}

// The Trash locations of the record's moved items that still exist, in item
// order. Stats every location, so it belongs off the GUI thread.
QStringList revealableTrashPaths(const CleanOperationRecord &record, const platform::FileSystem &fileSystem);

// The clean history as the History screen shows it: the records read so far,
// newest first, a page at a time; the record chosen; deletes; the error of
// the last failed action. Lives on the GUI thread and signals only on a real
// change. Reads and writes go through the record store it is given.
class CleanHistory final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CleanHistory)

public:
    static constexpr qint64 pageSize = 50;

    // `records` and `fileSystem` outlive this object.
    CleanHistory(CleanRecordStore &records, const platform::FileSystem &fileSystem, QObject *parent = nullptr);
    ~CleanHistory() override;

    const QList<CleanHistoryEntry> &entries() const { return m_entries; }
    const QList<CleanHistoryLoadIssue> &issues() const { return m_issues; }
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    const std::optional<QUuid> &selectedID() const { return m_selectedID; }
    bool isLoading() const { return m_isLoading; }
    bool hasMore() const { return m_hasMore; }
    qint64 nextOffset() const { return m_nextOffset; }
    // Whether a page has been read since start-up (or the history cleared):
    // a saved record is only listed at once when the history is shown.
    bool hasLoaded() const { return m_hasLoaded; }
    std::optional<CleanHistoryEntry> selectedEntry() const;

    void setSelectedID(const std::optional<QUuid> &value);
    // The next page, or the first again with `reset`. A reset asked for while
    // a page loads runs once that page has arrived.
    QFuture<void> loadPage(bool reset);
    // After a record was saved: when the history has been read, it is read
    // again from the first page and the record chosen; otherwise nothing.
    QFuture<void> listSavedRecord(const QUuid &id);
    QFuture<void> deleteEntry(const CleanHistoryEntry &entry);
    QFuture<void> clear();
    void dismissError();
    // The record's Trash locations that still exist, checked off the GUI
    // thread one check at a time.
    QFuture<QStringList> revealableTrashPaths(const CleanOperationRecord &record) const;

Q_SIGNALS:
    void entriesChanged(const QList<tarnel::CleanHistoryEntry> &value);
    void issuesChanged(const QList<tarnel::CleanHistoryLoadIssue> &value);
    void errorMessageChanged(const std::optional<QString> &value);
    void selectedIDChanged(const std::optional<QUuid> &value);
    void isLoadingChanged(bool value);
    void hasMoreChanged(bool value);
    void nextOffsetChanged(qint64 value);
    void hasLoadedChanged(bool value);

private:
    QFuture<void> runLoad(bool reset);
    void addPage(const CleanHistoryPage &page);
    // After records were deleted: false with the failure shown as `failure`
    // and the reason, true once the change is known to a page being read.
    bool acceptChange(const Result<void> &change, const QString &failure);
    // No record shown, none chosen, paging from the start.
    void emptyShown();

    CleanRecordStore &m_records;
    const platform::FileSystem &m_fs;
    QList<CleanHistoryEntry> m_entries;
    QList<CleanHistoryLoadIssue> m_issues;
    std::optional<QString> m_errorMessage;
    std::optional<QUuid> m_selectedID;
    bool m_isLoading = false;
    bool m_hasMore = false;
    qint64 m_nextOffset = 0;
    bool m_hasLoaded = false;
    // A reset load asked for while a page loads, and a delete or clear that
    // ran meanwhile: the running load then discards its page and reloads.
    bool m_reloadRequested = false;
    bool m_changedDuringLoad = false;
    std::shared_ptr<QPromise<void>> m_reloadDone;
    std::unique_ptr<platform::SerialWorker> m_trashCheck;
};

} // namespace tarnel
