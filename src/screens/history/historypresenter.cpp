/*
 * Gathers the clean history, the scan session and the clock into one screen state and emits it
 * with a mask of the parts that changed. Signals from the history and the session mark parts in
 * the coalescer; deliver() then rebuilds the marked parts from their sources and emits the whole
 * state. User actions run the other way, into the history or the application's actions, and
 * several of them deliver at once instead of waiting for the coalescer. Trash checks run beside
 * this: their answers are kept by record id, and detailState() prefers them to the recorded paths.
 */
#include "screens/history/historypresenter.h"

#include "app/appclock.h"
#include "app/cleanhistory.h"
#include "app/exportactions.h"
#include "app/navigation.h"
#include "app/scanactions.h"
#include "screens/common/clockfollowing.h"
#include "screens/history/historytexts.h"
#include "session/scansessioncontroller.h"

using namespace Qt::StringLiterals;

namespace tarnel {

namespace {

// Moved items whose Trash location is on record: what a detail assumes is
// still there until the first check answers.
QStringList recordedTrashPaths(const CleanOperationRecord &record)
{
    // An item moved without a recorded location is left out, so the list can be shorter than the
    // record's moved items.
    QStringList paths;
    for (const CleanOperationRecord::Item &item : record.items) {
        if (item.outcome == "movedToTrash"_L1 && item.trashPath)
            paths.append(*item.trashPath);
    }
    return paths;
}

} // namespace

HistoryPresenter::HistoryPresenter(CleanHistory &history, ScanSessionController &session, Navigation &navigation,
                                   ExportActions &exports, ScanActions &scans, const AppClock &clock,
                                   bool loadsOnAppear, QObject *parent)
    : QObject(parent)
    , m_history(history)
    , m_session(session)
    , m_navigation(navigation)
    , m_exports(exports)
    , m_scans(scans)
    , m_clock(clock)
    , m_loadsOnAppear(loadsOnAppear)
    , m_changes([this](ChangeCoalescer::Parts parts) { deliver(parts); }, this)
{
    // recordsPart travels with the visible parts as deliver()'s cue for a new Trash check. Such a
    // change alone reaches listeners as 1 + 2 + 8 = 11, and they can ignore the 8.
    m_changes.follow(&history, &CleanHistory::entriesChanged, listPart | detailPart | recordsPart);
    m_changes.follow(&history, &CleanHistory::selectedIDChanged, listPart | detailPart | recordsPart);
    // A load that starts is shown at once, as the paging control's
    // disabling is: a page read quickly would otherwise never show it.
    connect(&history, &CleanHistory::isLoadingChanged, this, [this](bool loading) {
        // Marked before deliverNow(), so that this delivery carries the list. The end of a load
        // waits for the coalescer and can share a delivery with the new entries.
        m_changes.mark(listPart);
        if (loading)
            m_changes.deliverNow();
    });
    m_changes.follow(&history, &CleanHistory::hasMoreChanged, listPart);
    m_changes.follow(&history, &CleanHistory::errorMessageChanged, listPart);
    m_changes.follow(&history, &CleanHistory::issuesChanged, listPart);
    m_changes.follow(&session, &ScanSessionController::isScanningChanged, scanningPart);
    // Filled without a signal, so that screen() can be read before the first delivery.
    m_screen = HistoryScreenState{listState(), detailState(), session.isScanning()};
}

void HistoryPresenter::setShown(bool shown)
{
    // Set before checkTrash(), which returns early while this is false.
    m_shown = shown;
    if (!shown)
        return;
    checkTrash();
    if (m_loadsOnAppear && !m_history.hasLoaded()) {
        // Nothing to do when the page arrives: the history announces it. The
        // continuation is bound to the presenter all the same.
        m_history.loadPage(true).then(this, [] {});
    }
}

void HistoryPresenter::minutePassed()
{
    // Compares the day the list was last built with today, both in local time: 23:59 to 00:00
    // marks the list, 10:00 to 10:01 does not. Rebuilding the list stores a new `now`, which ends
    // the difference.
    if (m_screen.list.now.toLocalTime().date() != m_clock.now().toLocalTime().date())
        m_changes.mark(listPart);
}

void HistoryPresenter::chooseRecord(const QUuid &id)
{
    m_history.setSelectedID(id);
    m_changes.deliverNow();
}

void HistoryPresenter::loadMore()
{
    // Not bound to the screen: the page arrives in the history either way.
    if (m_history.hasMore())
        m_history.loadPage(false);
}

void HistoryPresenter::dismissError()
{
    m_history.dismissError();
    m_changes.deliverNow();
}

void HistoryPresenter::reviewCleanPlan()
{
    m_navigation.setSelectedSection(AppSection::review);
}

void HistoryPresenter::deleteRecord(const CleanHistoryEntry &entry)
{
    m_history.deleteEntry(entry);
    // Shows at once what the history has announced by now; whatever it announces later arrives
    // through its signals.
    m_changes.deliverNow();
}

void HistoryPresenter::clearAll()
{
    m_history.clear();
    m_changes.deliverNow();
}

void HistoryPresenter::exportReport(const CleanOperationRecord &record)
{
    m_exports.exportHistoryReport(record);
}

void HistoryPresenter::revealInTrash(const CleanOperationRecord &record)
{
    m_exports.revealTrashedItems(record);
}

void HistoryPresenter::scanAgain(const CleanHistoryEntry &entry)
{
    m_scans.scanAgainForRecord(entry);
}

void HistoryPresenter::deliver(ChangeCoalescer::Parts parts)
{
    // Unmarked parts keep their last value, and the state is complete before the signal goes out.
    if (parts & listPart)
        m_screen.list = listState();
    if (parts & detailPart)
        m_screen.detail = detailState();
    if (parts & scanningPart)
        m_screen.scanRunning = m_session.isScanning();
    Q_EMIT changed(m_screen, parts);
    // The records or the chosen one changed: their Trash locations are
    // looked at again.
    if (parts & recordsPart)
        checkTrash();
}

HistoryListState HistoryPresenter::listState() const
{
    HistoryListState list;
    list.entries = m_history.entries();
    list.now = m_clock.now();
    list.selectedID = m_history.selectedID();
    list.isLoading = m_history.isLoading();
    // Entries win over loading: while a further page loads, the records stay visible, and the
    // loading state needs an empty list.
    if (!list.entries.isEmpty())
        list.content = HistoryListContent::records;
    else
        list.content = list.isLoading ? HistoryListContent::loading : HistoryListContent::empty;
    list.showsClearAll = !list.entries.isEmpty();
    list.showsLoadMore = m_history.hasMore() && !list.entries.isEmpty();
    list.errorMessage = m_history.errorMessage();
    const qsizetype issues = m_history.issues().size();
    list.issuesText = issues > 0 ? historyLoadIssuesText(issues) : QString();
    return list;
}

std::optional<HistoryDetailState> HistoryPresenter::detailState() const
{
    const std::optional<CleanHistoryEntry> entry = m_history.selectedEntry();
    if (!entry)
        return std::nullopt;
    // An empty answer counts as an answer: it says that nothing is left in Trash, and must not
    // fall back to the recorded paths.
    const auto answer = m_trashAnswers.constFind(entry->record.id);
    return HistoryDetailState{*entry, answer != m_trashAnswers.cend() ? *answer : recordedTrashPaths(entry->record)};
}

void HistoryPresenter::checkTrash()
{
    const std::optional<CleanHistoryEntry> entry = m_history.selectedEntry();
    if (!entry || !m_shown)
        return;
    ++m_trashChecks;
    // Bound to the presenter, so the continuation does not run once it is gone. The id is captured
    // by value because another record may be chosen before the answer comes.
    m_history.revealableTrashPaths(entry->record).then(this, [this, id = entry->record.id](const QStringList &paths) {
        m_trashAnswers.insert(id, paths);
        ++m_trashAnswerCount;
        // An answer for a record no longer chosen only waits in the cache.
        if (m_history.selectedID() == id) {
            // Marks detailPart without recordsPart; with it, deliver() would start another check
            // after each answer, without end.
            m_changes.mark(detailPart);
            m_changes.deliverNow();
        }
        Q_EMIT trashChecked();
    });
}

std::unique_ptr<HistoryPresenter> makeHistoryPresenter(const AppParts &parts, bool loadsOnAppear)
{
    return followingTheClock(std::make_unique<HistoryPresenter>(parts.history, parts.scanSession, parts.navigation,
                                                                parts.exportActions, parts.scanActions, parts.clock,
                                                                loadsOnAppear),
                             parts.clock);
}

} // namespace tarnel
