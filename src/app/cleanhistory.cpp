/*
 * Keeps the list of read clean records and its paging state in step with the record store, whose
 * answers arrive later as futures. Loads go through runLoad(), which hands a good page to
 * addPage() and starts over from the first page when the records changed meanwhile or a reset was
 * asked for. Deletes and clears pass through acceptChange(), which either shows the failure or
 * warns a running load that its offsets are stale. At most one page is meant to be in flight, and
 * m_isLoading guards that.
 */
#include "app/cleanhistory.h"

#include "app/apptexts.h"
#include "app/cleanrecordstore.h"
#include "app/storeproperty.h"
#include "platform/files/files.h"
#include "platform/futures.h"
#include "platform/serialworker.h"

#include <algorithm>

namespace tarnel {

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

CleanHistory::CleanHistory(CleanRecordStore &records, const platform::FileSystem &fileSystem, QObject *parent)
    : QObject(parent)
    , m_records(records)
    , m_fs(fileSystem)
    , m_trashCheck(std::make_unique<platform::SerialWorker>(QStringLiteral("Trash check")))
{
}

CleanHistory::~CleanHistory() = default;

std::optional<CleanHistoryEntry> CleanHistory::selectedEntry() const
{
    if (!m_selectedID)
        return std::nullopt;
    for (const CleanHistoryEntry &entry : m_entries) {
        if (entry.record.id == *m_selectedID)
            return entry;
    }
    return std::nullopt;
}

void CleanHistory::setSelectedID(const std::optional<QUuid> &value)
{
    assignProperty(*this, m_selectedID, value, &CleanHistory::selectedIDChanged);
}

QFuture<void> CleanHistory::loadPage(bool reset)
{
    // A plain request for the next page is dropped while one loads, since the page in flight is
    // already that one; the caller gets a finished future.
    if (m_isLoading) {
        if (!reset)
            return QtFuture::makeReadyFuture();
        // Runs once the page in flight has arrived, so that a record saved
        // meanwhile is listed and can be selected.
        m_reloadRequested = true;
        // Resets asked for during the same load share this promise, so three of them still cause
        // one reload.
        if (!m_reloadDone)
            m_reloadDone = platform::startedPromise();
        return m_reloadDone->future();
    }
    return runLoad(reset);
}

QFuture<void> CleanHistory::listSavedRecord(const QUuid &id)
{
    if (!m_hasLoaded)
        return QtFuture::makeReadyFuture();
    // The choice has to come after the load: a reset clears the selection, and addPage() then
    // picks the newest record, which this replaces.
    return loadPage(true).then(this, [this, id] { setSelectedID(id); });
}

QFuture<void> CleanHistory::runLoad(bool reset)
{
    assignProperty(*this, m_isLoading, true, &CleanHistory::isLoadingChanged);
    m_changedDuringLoad = false;
    if (reset) {
        // Also sets the next offset to 0, which is what makes the read below start at the first
        // page.
        emptyShown();
        assignProperty(*this, m_errorMessage, std::optional<QString>(), &CleanHistory::errorMessageChanged);
    }
    auto done = platform::startedPromise();
    m_records.loadHistory(m_nextOffset, pageSize).then(this, [this, done](const Result<CleanHistoryPage> &page) {
        // A record deleted or cleared while the page was read leaves its
        // offsets out of step with the folder: start again instead.
        const bool reload = m_changedDuringLoad;
        // When a reload follows, neither the page nor its error is shown, as both belong to a
        // state that has passed.
        if (!reload && !page) {
            assignProperty(*this, m_errorMessage, std::optional<QString>(recordtext::historyNotLoaded(page.error())),
                           &CleanHistory::errorMessageChanged);
        } else if (!reload) {
            addPage(*page);
        }
        assignProperty(*this, m_isLoading, false, &CleanHistory::isLoadingChanged);

        if (reload || m_reloadRequested) {
            m_reloadRequested = false;
            // Moved out before the reload starts, so a reset asked for during that reload gets a
            // promise of its own. Both the waiting callers and the caller of this load are
            // finished after the reload.
            std::shared_ptr<QPromise<void>> waiting = std::move(m_reloadDone);
            runLoad(true).then(this, [done, waiting] {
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

void CleanHistory::addPage(const CleanHistoryPage &page)
{
    // Pages can overlap: after 50 records are read, saving a newer one moves the 50th to offset
    // 50, where the next page begins. Its id is known by then, so it is not listed twice.
    QSet<QUuid> known;
    for (const CleanHistoryEntry &entry : m_entries)
        known.insert(entry.record.id);
    const qsizetype before = m_entries.size();
    for (const CleanHistoryEntry &entry : page.entries) {
        if (!known.contains(entry.record.id))
            m_entries.append(entry);
    }
    // The list was in order before: only new entries can change it.
    if (m_entries.size() != before) {
        std::stable_sort(m_entries.begin(), m_entries.end(),
                         [](const CleanHistoryEntry &a, const CleanHistoryEntry &b) {
                             return a.record.timestamp > b.record.timestamp;
                         });
        Q_EMIT entriesChanged(m_entries);
    }
    assignProperty(*this, m_issues, m_issues + page.issues, &CleanHistory::issuesChanged);
    assignProperty(*this, m_nextOffset, std::max<qint64>(page.nextOffset, 0), &CleanHistory::nextOffsetChanged);
    assignProperty(*this, m_hasMore, page.hasMore, &CleanHistory::hasMoreChanged);
    assignProperty(*this, m_hasLoaded, true, &CleanHistory::hasLoadedChanged);
    // An existing choice is kept when further pages arrive; with none, the newest record is
    // chosen, as the list is sorted by now.
    if (!m_selectedID && !m_entries.isEmpty())
        setSelectedID(m_entries.first().record.id);
}

QFuture<void> CleanHistory::deleteEntry(const CleanHistoryEntry &entry)
{
    // The id is copied because the caller's entry may be gone when the store answers.
    return m_records.deleteRecord(entry).then(this, [this, id = entry.record.id](const Result<void> &deleted) {
        if (!acceptChange(deleted, recordtext::recordNotDeletedPrefix()))
            return;
        if (m_entries.removeIf([&id](const CleanHistoryEntry &e) { return e.record.id == id; }) > 0)
            Q_EMIT entriesChanged(m_entries);
        // The files after the deleted one move up a place, so an offset of 50 becomes 49; left at
        // 50, the next page would skip a record.
        assignProperty(*this, m_nextOffset, std::max<qint64>(m_nextOffset - 1, 0), &CleanHistory::nextOffsetChanged);
        // Deleting a record that was not chosen leaves the choice alone.
        if (m_selectedID == id)
            setSelectedID(m_entries.isEmpty() ? std::nullopt : std::optional<QUuid>(m_entries.first().record.id));
    });
}

QFuture<void> CleanHistory::clear()
{
    return m_records.deleteAllRecords().then(this, [this](const Result<void> &cleared) {
        if (!acceptChange(cleared, recordtext::historyNotClearedPrefix()))
            return;
        emptyShown();
        // A cleared history counts as read, so a record saved next is listed at once by
        // listSavedRecord().
        assignProperty(*this, m_hasLoaded, true, &CleanHistory::hasLoadedChanged);
    });
}

void CleanHistory::emptyShown()
{
    if (!m_entries.isEmpty()) {
        m_entries.clear();
        Q_EMIT entriesChanged(m_entries);
    }
    assignProperty(*this, m_issues, QList<CleanHistoryLoadIssue>(), &CleanHistory::issuesChanged);
    setSelectedID(std::nullopt);
    assignProperty(*this, m_nextOffset, qint64(0), &CleanHistory::nextOffsetChanged);
    assignProperty(*this, m_hasMore, false, &CleanHistory::hasMoreChanged);
}

bool CleanHistory::acceptChange(const Result<void> &change, const QString &failure)
{
    if (!change) {
        // The shown records stay as they are after a failure.
        assignProperty(*this, m_errorMessage, std::optional<QString>(failure + change.error()),
                       &CleanHistory::errorMessageChanged);
        return false;
    }
    // A page being read meanwhile counted offsets from before the change.
    if (m_isLoading)
        m_changedDuringLoad = true;
    return true;
}

void CleanHistory::dismissError()
{
    assignProperty(*this, m_errorMessage, std::optional<QString>(), &CleanHistory::errorMessageChanged);
}

QFuture<QStringList> CleanHistory::revealableTrashPaths(const CleanOperationRecord &record) const
{
    // The record is copied into the task, while the file system goes by pointer and must outlive
    // it. The qualified name is needed because this method hides the free function.
    return m_trashCheck->run([record, fs = &m_fs] { return tarnel::revealableTrashPaths(record, *fs); });
}

} // namespace tarnel
