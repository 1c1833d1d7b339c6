/*
 * Turns the state of the scan session, navigation, selection and clean run into one ReviewScreen
 * value and hands it to the view. Signals from those parts only mark bits in a coalescer, and
 * `deliver` later reads the parts themselves, so a delivery shows their present state and not the
 * state at the signal. Changes to the list are remembered in `m_listStale` until the plan page is
 * shown, because the list is worked out only there. The intents at the end change the parts and
 * not the screen value, which follows through the same signals.
 */
#include "screens/review/reviewpresenter.h"

#include "app/appclock.h"
#include "app/cleanrun.h"
#include "app/exportactions.h"
#include "app/navigation.h"
#include "app/scanactions.h"
#include "app/selection.h"
#include "screens/common/clockfollowing.h"
#include "screens/common/commontexts.h"
#include "session/scansessioncontroller.h"

#include <utility>

namespace tarnel {

// The parts are held by reference and not owned, so they must outlive the presenter.
ReviewPresenter::ReviewPresenter(ScanSessionController &session, Navigation &navigation, Selection &selection,
                                 CleanRun &cleanRun, ScanActions &scanActions, const AppClock &clock,
                                 ExportActions &exportActions, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_navigation(navigation)
    , m_selection(selection)
    , m_cleanRun(cleanRun)
    , m_scanActions(scanActions)
    , m_clock(clock)
    , m_exportActions(exportActions)
    , m_changes([this](ChangeCoalescer::Parts parts) { deliver(parts); }, this)
{
    // A change of the running scan counts as a list change because `screenState` takes it together
    // with the result and the authorisation, and so it can bring the plan page back.
    m_changes.follow(&session, &ScanSessionController::resultChanged, listPart);
    m_changes.follow(&session, &ScanSessionController::authorizationChanged, listPart);
    m_changes.follow(&session, &ScanSessionController::isScanningChanged, listPart);
    m_changes.follow(&navigation, &Navigation::reviewFocusChanged, listPart);
    m_changes.follow(&session, &ScanSessionController::hasScannedChanged, statusPart);
    m_changes.follow(&session, &ScanSessionController::freshnessMessageChanged, statusPart);
    m_changes.follow(&session, &ScanSessionController::lastScanDateChanged, statusPart);
    m_changes.follow(&selection, &Selection::selectedItemIDsChanged, selectionPart);
    m_changes.follow(&cleanRun, &CleanRun::isCleaningChanged, cleaningPart);
    // This signal carries the ids, which a coalesced bit cannot, so it is connected directly.
    // `followSelection` marks nothing itself; the delivery comes from `selectedItemIDsChanged`
    // above.
    connect(&selection, &Selection::selectionChangedFor, this, &ReviewPresenter::followSelection);
    // Marked before any signal has come, so that the first delivery does not depend on one of the
    // parts changing.
    m_changes.mark();
}

const QSet<QUuid> &ReviewPresenter::selectedIDs() const
{
    return m_selection.selectedItemIDs();
}

void ReviewPresenter::refreshNow()
{
    // Marked first, so that there is something to deliver even when no signal is pending. The
    // view's constructor relies on this to fill its pages.
    m_changes.mark();
    m_changes.deliverNow();
}

void ReviewPresenter::followSelection(const QList<QUuid> &ids)
{
    // The tally is brought up to date at the signal, not at the delivery, and compares the ids
    // with the selection as it now stands.
    m_focusCandidates.follow(ids, m_selection.selectedItemIDs());
    // The rows follow with the rest of the screen, so that it is painted
    // once per turn.
    m_changedRows.append(ids);
}

void ReviewPresenter::deliver(ChangeCoalescer::Parts parts)
{
    // The flag is sticky: a list change delivered while another page shows stays noted until the
    // plan branch below clears it.
    m_listStale = m_listStale || (parts & listPart);
    // A list about to be reset takes the whole selection then.
    const QList<QUuid> changedRows = std::exchange(m_changedRows, {});
    // The pending rows are dropped in either case. An id noted twice in one turn does no harm,
    // since the receiver gets the final selection along with it.
    if (!m_listStale && !changedRows.isEmpty())
        Q_EMIT rowsSelectionChanged(changedRows, m_selection.selectedItemIDs());
    ReviewScreen &screen = m_screen;
    const QList<ArtefactItem> &artefacts = m_session.result().artefacts;
    const bool authorized = m_session.hasWriteAuthorization();
    screen.state = review::screenState(!artefacts.isEmpty(), authorized, m_session.isScanning());

    switch (screen.state) {
    case review::ScreenState::empty:
        screen.empty = review::emptyPanel(m_session.hasScanned());
        // The list bit is withheld because no entries were made. `m_listStale` stays as it is, so
        // the list is worked out when the plan next shows.
        Q_EMIT changed(screen, parts & ~listPart);
        return;
    case review::ScreenState::scanNeeded:
        screen.scanNeeded = review::scanNeededPanel(m_session.isScanning(), m_session.freshnessMessage());
        screen.lastScan = lastScanText(m_session.lastScanDate(), m_clock.now());
        Q_EMIT changed(screen, parts & ~listPart);
        return;
    case review::ScreenState::plan:
        break;
    }

    const std::optional<ReviewFocus> &focus = m_navigation.reviewFocus();
    // Taken before the flag is cleared below. A selection change alone is 4: with a current list
    // it goes out as 4, with a stale one as 4 | 1 = 5, and the view resets its list.
    const ChangeCoalescer::Parts delivered = m_listStale ? (parts | listPart) : (parts & ~listPart);
    if (m_listStale) {
        m_listStale = false;
        QList<review::PlanEntry> entries = review::planEntries(artefacts, focus);
        // A focus that matches nothing comes back as a single `emptyFocus` entry. It is turned
        // into a flag and an empty list, as the view has a panel of its own for that case.
        screen.focusHidesEverything = entries.size() == 1
                                      && entries.first().kind == review::PlanEntry::Kind::emptyFocus;
        screen.artefacts = artefacts;
        screen.entries = screen.focusHidesEverything ? QList<review::PlanEntry>() : std::move(entries);
        screen.authorized = authorized;
        screen.focusTitle = focus ? std::optional(focus->title()) : std::nullopt;
        // Without a focus the selection keeps the answer; a focus narrows
        // the candidates, gathered here once per result or focus.
        m_focusCandidates.reset(focus ? review::visibleSafeCandidates(artefacts, *focus) : QSet<QUuid>(),
                                m_selection.selectedItemIDs());
    }
    // From here on everything is worked out at each plan delivery, whichever bits are set; only
    // the list above is costly enough to be kept.
    const QSet<QUuid> &selectedIDs = m_selection.selectedItemIDs();
    const bool cleaning = m_cleanRun.isCleaning();
    const CleanPlanSummary plan = m_selection.selectionSummary();
    screen.headline = review::selectionHeadline(selectedIDs, plan);
    screen.showsClearSelection = !selectedIDs.isEmpty();
    screen.clearSelectionEnabled = !cleaning;
    screen.selectSafeTitle = review::selectButtonTitle(focus.has_value());
    screen.selectSafeEnabled = focus ? review::selectButtonEnabled(m_focusCandidates.memberCount(),
                                                                   m_focusCandidates.selectedCount(), cleaning)
                                     : m_selection.selectSafeWouldAdd() && !cleaning;
    screen.drawer = review::reviewDrawerState(plan, cleaning);
    Q_EMIT changed(screen, delivered);
}

void ReviewPresenter::showOverview()
{
    m_navigation.setSelectedSection(AppSection::overview);
}

void ReviewPresenter::showScanSettings()
{
    m_navigation.setSelectedSection(AppSection::settings);
}

void ReviewPresenter::scanAgain()
{
    // The request is dropped whole while a scan runs, so the section does not change either.
    if (m_session.isScanning())
        return;
    // The screen goes as soon as the Overview is selected; the scan runs on.
    if (m_navigation.selectedSection() != AppSection::overview)
        m_navigation.setSelectedSection(AppSection::overview);
    m_scanActions.scanAgain();
}

void ReviewPresenter::clearFocus()
{
    // The list is not touched here: `reviewFocusChanged` marks it, and the next delivery makes it
    // anew without the filter.
    m_navigation.setReviewFocus(std::nullopt);
}

void ReviewPresenter::clearSelection()
{
    m_selection.clearSelection();
}

void ReviewPresenter::selectSafe()
{
    m_selection.selectSafe(m_navigation.reviewFocus());
}

void ReviewPresenter::toggle(const ArtefactItem &item)
{
    m_selection.toggleSelection(item);
}

void ReviewPresenter::moveSelectedToTrash()
{
    m_cleanRun.requestClean(CleanScope::allSelected());
}

void ReviewPresenter::exportPlan()
{
    m_exportActions.exportCleanPlan();
}

void ReviewPresenter::minutePassed()
{
    // Only the scan-needed page shows a time that ages, so the other pages are not worked out
    // again each minute.
    if (m_screen.state == review::ScreenState::scanNeeded)
        m_changes.mark(statusPart);
}

std::unique_ptr<ReviewPresenter> makeReviewPresenter(const AppParts &parts)
{
    return followingTheClock(std::make_unique<ReviewPresenter>(parts.scanSession, parts.navigation, parts.selection,
                                                               parts.cleanRun, parts.scanActions, parts.clock,
                                                               parts.exportActions),
                             parts.clock);
}

} // namespace tarnel
