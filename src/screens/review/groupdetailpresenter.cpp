/*
 * Keeps one screen value and one card model in step with the selection, navigation, session and
 * clean run. Their signals mark part bits in m_changes; deliver then rereads what those bits touch
 * and emits the screen with them. What the user asks for goes the other way, out to those same
 * objects, and returns as one of their signals; the filter alone is held here. Card selection
 * takes a shorter path past the gathering. The item list and the selection tally are shared by the
 * reading methods, so the group is read before the bar and the cards.
 */
#include "screens/review/groupdetailpresenter.h"

#include "app/appclock.h"
#include "app/cleanrun.h"
#include "app/exportactions.h"
#include "app/ignoreactions.h"
#include "app/navigation.h"
#include "app/resultviews.h"
#include "app/scanactions.h"
#include "app/selection.h"
#include "screens/common/clockfollowing.h"
#include "screens/common/commontexts.h"
#include "session/scansessioncontroller.h"

#include <QDateTime>
#include <QSet>

#include <algorithm>
#include <utility>

namespace tarnel {

// The objects passed by reference are kept but not owned, so they must outlive the presenter. The
// constructor delivers once itself, so screen() and cardModel() are filled when it returns; nobody
// can be connected to changed yet.
GroupDetailPresenter::GroupDetailPresenter(const OpenedGroup &group, Navigation &navigation, Selection &selection,
                                           const ScanSessionController &session, CleanRun &cleanRun,
                                           const ResultViews &views, ScanActions &scans, const AppClock &clock,
                                           ExportActions &exports, ItemDetailPresenter &detail, QObject *parent)
    : QObject(parent)
    , m_group(group)
    , m_navigation(navigation)
    , m_selection(selection)
    , m_session(session)
    , m_cleanRun(cleanRun)
    , m_views(views)
    , m_scans(scans)
    , m_clock(clock)
    , m_exports(exports)
    , m_detail(detail)
    , m_changes([this](Parts parts) { deliver(parts); }, this)
{
    m_changes.follow(&m_selection, &Selection::selectedItemIDsChanged, selectionPart);
    // The cards follow at once, and only those that changed; cards about to
    // be made again take the whole selection then.
    connect(&m_selection, &Selection::selectionChangedFor, this, [this](const QList<QUuid> &ids) {
        // The tally is updated even when the cards are skipped, because the selection bar takes
        // its counts from it.
        m_groupSelection.follow(ids, m_selection.selectedItemIDs());
        // cardsParts is 1 + 4 + 16 = 21. With only selectionPart (2) pending, 2 & 21 is 0 and the
        // cards are updated now; with filterPart (16) pending the result is 16 and they wait for
        // readCards.
        if (!(m_changes.pending() & cardsParts))
            m_cards.selectionChanged(ids, m_selection.selectedItemIDs());
    });
    m_changes.follow(&m_navigation, &Navigation::detailItemIDChanged, detailPart);
    m_changes.follow(&m_cleanRun, &CleanRun::isCleaningChanged, cleaningPart);
    // The record of the last clean matters to the bar alone, through selectedWithoutTrash.
    m_changes.follow(&m_cleanRun, &CleanRun::lastCleanRecordChanged, selectionPart);
    m_changes.follow(&m_session, &ScanSessionController::resultChanged, groupPart);
    // Authorisation counts as a change of the group because it decides which artefacts are
    // selectable and how the cards are locked.
    m_changes.follow(&m_session, &ScanSessionController::authorizationChanged, groupPart);
    m_changes.follow(&m_session, &ScanSessionController::isScanningChanged, groupPart);
    m_changes.follow(&m_session, &ScanSessionController::freshnessMessageChanged, groupPart);
    m_changes.follow(&m_scans, &ScanActions::isDemoChanged, groupPart);

    // groupPart is in all three combined masks, so this one mark fills the header, bar, cards and
    // detail.
    m_changes.mark(groupPart);
    m_changes.deliverNow();
}

// Each mask is tested by itself, so one delivery can refresh several areas. A start or end of a
// clean (8) meets the masks of the bar (11) and the detail (13) but not that of the cards (21),
// which are then left as they are. The clock branch is an else because readGroup already renews
// the relative texts.
void GroupDetailPresenter::deliver(Parts parts)
{
    ++m_deliveries;
    if (parts & groupPart)
        readGroup();
    else if (parts & clockPart)
        readRelativeTexts(m_views.openedGroupCard(m_group));
    if (parts & selectionBarParts)
        readSelectionBar();
    if (parts & cardsParts)
        readCards();
    if (parts & detailParts)
        m_screen.detail = m_detail.detail();
    Q_EMIT changed(m_screen, parts);
}

void GroupDetailPresenter::readGroup()
{
    m_items = m_views.groupItems(m_group);
    const std::optional<GroupCard> card = m_views.openedGroupCard(m_group);
    QSet<QUuid> selectable;
    // Without authorisation the set stays empty, the tally has no members, and selectionBarTexts
    // answers with no bar at all.
    if (m_session.hasWriteAuthorization()) {
        selectable.reserve(m_items.size());
        for (const ArtefactItem &item : std::as_const(m_items)) {
            if (Selection::canSelect(item))
                selectable.insert(item.id);
        }
    }
    // Counts afresh against the whole selection, since the new list may have gained or lost
    // artefacts that no selection signal reported.
    m_groupSelection.reset(std::move(selectable), m_selection.selectedItemIDs());
    m_selectSafeLeavesOut = m_session.hasWriteAuthorization() ? selectSafeLeavesOut(m_items)
                                                              : SelectSafeLeavesOut::nothing;

    m_screen.badge = card ? std::optional(card->dominantSafety) : std::nullopt;
    const auto measuring = std::count_if(m_items.cbegin(), m_items.cend(), [](const ArtefactItem &item) {
        return awaitsMeasurement(item.measurementStatus);
    });
    m_screen.subtitle = groupSubtitle(card ? card->reclaimableBytes : std::nullopt, m_items.size(), measuring);
    readRelativeTexts(card);
}

void GroupDetailPresenter::readRelativeTexts(const std::optional<GroupCard> &card)
{
    // Read once, so the chips and the notice measure their ages from the same instant.
    const QDateTime now = m_clock.now();
    m_screen.chips = headerChips(card, m_group.mode, m_views.groupProjects(m_group), now,
                                 latestProjectModification(m_items));

    // Shown where the Overview shows its banner: a result that may not be
    // cleaned until the next scan, sample data aside.
    const std::optional<QString> &freshness = m_session.freshnessMessage();
    if (m_scans.isDemo() || !freshness) {
        // m_screen lives on between deliveries, so an earlier notice has to be cleared explicitly.
        m_screen.scanNeeded.reset();
    } else {
        m_screen.scanNeeded = ScanNeededNotice{lastScanText(m_session.lastScanDate(), now), *freshness,
                                               !m_session.isScanning()};
    }
}

// clockPart (32) is in none of the combined masks, so a passing minute renews the relative texts
// without rebuilding the cards or the bar.
void GroupDetailPresenter::minutePassed()
{
    m_changes.mark(clockPart);
}

void GroupDetailPresenter::readSelectionBar()
{
    m_screen.selectionBar = selectionBarTexts(m_groupSelection.memberCount(), m_groupSelection.selectedCount(),
                                              m_group.mode, m_cleanRun.isCleaning(), m_selectSafeLeavesOut,
                                              selectedWithoutTrash());
}

// Joins the last clean's record with the current list by path. An artefact counts only if it is
// still selected, and the whole group is searched, not just what the filter shows. Without a
// record, or with none of its items left for this reason, the answer is 0.
qsizetype GroupDetailPresenter::selectedWithoutTrash() const
{
    // Rare, and few when it happens: the group is looked through only then.
    QSet<QString> paths;
    if (const std::optional<CleanOperationRecord> &record = m_cleanRun.lastCleanRecord()) {
        for (const CleanOperationRecord::Item &item : record->items) {
            if (item.stayedForWantOfATrash())
                paths.insert(item.path);
        }
    }
    if (paths.isEmpty())
        return 0;
    const QSet<QUuid> &selected = m_selection.selectedItemIDs();
    return std::count_if(m_items.cbegin(), m_items.cend(), [&](const ArtefactItem &item) {
        return selected.contains(item.id) && paths.contains(item.path);
    });
}

// Builds the states from the filtered list, so each index is a position among the shown cards and
// not in m_items. The lock weighs two things: whether the artefact can be selected at all, and
// whether writing is authorised.
void GroupDetailPresenter::readCards()
{
    const QList<ArtefactItem> shown = filteredItems(m_items, m_screen.filter);
    const bool authorised = m_session.hasWriteAuthorization();
    const QSet<QUuid> &selected = m_selection.selectedItemIDs();
    const std::optional<QUuid> &open = m_navigation.detailItemID();
    QList<ArtefactCardState> cards;
    cards.reserve(shown.size());
    for (qsizetype index = 0; index < shown.size(); ++index) {
        const ArtefactItem &item = shown.at(index);
        cards.append({shown, index, selected.contains(item.id), cardLock(Selection::canSelect(item), authorised),
                      open && *open == item.id, IgnoreActions::canIgnoreProject(item)});
    }
    m_cards.setCards(cards);
    m_screen.showsCards = !cards.isEmpty();
}

void GroupDetailPresenter::selectFilter(ProjectFilter filter)
{
    // Choosing the current filter again causes no delivery. m_items always holds the unfiltered
    // group, so a new filter needs only the cards read again.
    if (m_screen.filter == filter)
        return;
    m_screen.filter = filter;
    m_changes.mark(filterPart);
}

void GroupDetailPresenter::closeGroup()
{
    // The detail artefact is stored apart from the opened group; left set, it would go on naming
    // an artefact of a group that is closed.
    m_navigation.setOpenedGroup(std::nullopt);
    m_navigation.setDetailItemID(std::nullopt);
}

void GroupDetailPresenter::handleEscape()
{
    switch (escapeAction(m_navigation.detailItemID().has_value())) {
    case EscapeAction::closePanel:
        m_navigation.setDetailItemID(std::nullopt);
        break;
    case EscapeAction::closeGroup:
        closeGroup();
        break;
    }
}

void GroupDetailPresenter::toggle(const ArtefactItem &item)
{
    // Nothing on the screen is changed here: the cards and the bar follow when the selection
    // reports the change.
    m_selection.toggleSelection(item);
}

void GroupDetailPresenter::showDetails(const ArtefactItem &item)
{
    m_navigation.setDetailItemID(item.id);
}

void GroupDetailPresenter::reveal(const ArtefactItem &item)
{
    m_exports.revealArtefact(item);
}

void GroupDetailPresenter::ignoreFolder(const ArtefactItem &item)
{
    // The ignore requests go through the detail panel's presenter, so a card and the panel share
    // one way of doing them.
    m_detail.ignoreFolder(item);
}

void GroupDetailPresenter::ignoreProject(const ArtefactItem &item)
{
    m_detail.ignoreProject(item);
}

void GroupDetailPresenter::ignoreType(const ArtefactItem &item)
{
    m_detail.ignoreType(item);
}

void GroupDetailPresenter::selectOrClear()
{
    // Decides by the same tally that gives the bar its Clear or Select Safe title.
    if (m_groupSelection.selectedCount() > 0)
        m_selection.deselectGroup(m_group);
    else
        m_selection.selectSafeInGroup(m_group);
}

void GroupDetailPresenter::moveSelected()
{
    m_cleanRun.requestClean(CleanScope::groupSelection(m_group));
}

void GroupDetailPresenter::scanAgain()
{
    m_scans.scanAgain();
}

// The caller owns the presenter; the parts and the detail presenter it refers to must live longer
// than it does.
std::unique_ptr<GroupDetailPresenter> makeGroupDetailPresenter(const AppParts &parts, const OpenedGroup &group,
                                                               ItemDetailPresenter &detail)
{
    return followingTheClock(std::make_unique<GroupDetailPresenter>(
                                 group, parts.navigation, parts.selection, parts.scanSession, parts.cleanRun,
                                 parts.resultViews, parts.scanActions, parts.clock, parts.exportActions, detail),
                             parts.clock);
}

} // namespace tarnel
