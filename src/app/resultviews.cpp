/*
 * Derives what the screens show from the session's current result and the navigation's filter.
 * Card building is left to m_cards, which is handed the current item list on each call, while the
 * filtered copy of the result is kept here. A new result is reported to m_cards before the
 * filtered copy is dropped; a filter change drops only that copy and the cards made from it.
 * Dropping builds nothing: the next call that needs the filtered items fills them again.
 */
#include "app/resultviews.h"

#include "app/navigation.h"
#include "base/paths.h"
#include "session/scansessioncontroller.h"

#include <algorithm>
#include <iterator>

namespace tarnel {

namespace {

// Drops the items but keeps the list's memory for the next filling, unless a
// caller still shares the list (emptying it would then allocate afresh).
void emptyKeepingMemory(QList<ArtefactItem> &items)
{
    if (items.isDetached())
        items.clear();
    else
        items = {};
}

} // namespace

ResultViews::ResultViews(const ScanSessionController &session, const Navigation &navigation, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_navigation(navigation)
{
    // The whole result's cards and the opened group don't depend on the filter, so a filter change
    // goes straight to dropping the filtered items.
    connect(&m_navigation, &Navigation::overviewSafetyFilterChanged, this, &ResultViews::dropOverviewItems);
    connect(&m_session, &ScanSessionController::resultChanged, this, &ResultViews::resultChanged);
    connect(&m_cards, &ResultCards::projectCardsFinished, this, &ResultViews::projectCardsChanged);
}

void ResultViews::resultChanged()
{
    // A running scan's results come faster than the cards of a large result
    // are built: those are then made off the GUI thread.
    if (m_session.resultMeasuresFurther())
        m_cards.resultMeasuredFurther();
    else
        m_cards.resultChanged(m_session.isScanning() ? ResultCards::CardMaking::onWorker
                                                     : ResultCards::CardMaking::onDemand);
    // Needed even when only sizes and statuses changed, since the filtered list holds copies of
    // the items with their old values.
    dropOverviewItems();
}

ScanResult ResultViews::overviewItems() const
{
    const ScanResult &result = m_session.result();
    if (m_navigation.overviewSafetyFilter() == OverviewSafetyFilter::all)
        return result;
    if (!m_overviewItemsAreCurrent) {
        // Refilled in place: on a large result, fresh memory for the copies
        // costs far more (in page faults) than copying the items does.
        QList<ArtefactItem> kept = std::move(m_overviewItems.artefacts);
        emptyKeepingMemory(kept);
        const auto admitted = [this](const ArtefactItem &item) {
            return admits(m_navigation.overviewSafetyFilter(), item.safetyLevel);
        };
        // Counting first takes a second pass over the items, but the list then grows at most once:
        // if 40,000 of 100,000 items are admitted, room for 40,000 is made before the first copy.
        kept.reserve(std::count_if(result.artefacts.cbegin(), result.artefacts.cend(), admitted));
        std::copy_if(result.artefacts.cbegin(), result.artefacts.cend(), std::back_inserter(kept), admitted);
        // Only the items are narrowed. The projects, their total count and the measured bytes
        // remain those of the whole result.
        m_overviewItems = ScanResult::build(std::move(kept), result.projects, result.totalProjectCount,
                                            result.measuredBytes);
        m_overviewItemsAreCurrent = true;
    }
    return m_overviewItems;
}

StorageCards ResultViews::projectStorage()
{
    return m_cards.shownProjectStorage(m_session.result().artefacts);
}

bool ResultViews::projectCardsAreBehind() const
{
    return m_cards.shownProjectStorageIsBehind();
}

StorageCards ResultViews::overviewStorage(GroupingMode mode)
{
    if (m_navigation.overviewSafetyFilter() == OverviewSafetyFilter::all && mode == GroupingMode::project)
        return projectStorage();
    // The temporary result lives until the end of this statement, by which time the cards have
    // been copied into the return value.
    return m_cards.filteredStorage(overviewItems().artefacts, mode);
}

void ResultViews::dropOverviewItems()
{
    m_cards.filteredItemsChanged();
    m_overviewItemsAreCurrent = false;
    emptyKeepingMemory(m_overviewItems.artefacts);
    // The count and the measured bytes keep their old values here; nobody reads them, because the
    // cleared flag makes overviewItems build the whole result anew.
    m_overviewItems.projects = {};
}

std::optional<ProjectContext> ResultViews::groupProjects(const OpenedGroup &group) const
{
    if (group.mode != GroupingMode::project)
        return std::nullopt;
    const std::optional<QString> root = group.rootPath ? std::optional<QString>(standardizedPath(*group.rootPath))
                                                       : std::nullopt;
    std::optional<ProjectContext> first;
    for (const SharedProject &shared : m_session.result().projects) {
        const ProjectContext &project = *shared;
        // The repository path wins over the project's own path. For a group rooted at /w/app, a
        // project at /w/app/ui in repository /w/app has the key /w/app and is only remembered as
        // the first match, while one at /w/app itself is returned at once, even if it comes later.
        const QString key = standardizedPath(project.repositoryPath.value_or(project.projectPath));
        const bool candidate = root ? key == *root : lastPathComponent(key) == group.name;
        if (!candidate)
            continue;
        if (standardizedPath(project.projectPath) == key)
            return project;
        if (!first)
            first = project;
    }
    return first;
}

std::optional<GroupCard> ResultViews::openedGroupCard(const OpenedGroup &group) const
{
    return m_cards.groupCard(m_session.result().artefacts, group);
}

QList<ArtefactItem> ResultViews::groupItems(const OpenedGroup &group) const
{
    return m_cards.groupItems(m_session.result().artefacts, group);
}

} // namespace tarnel
