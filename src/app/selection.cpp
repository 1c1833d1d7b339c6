#include "app/selection.h"

#include "app/resultviews.h"
#include "session/scansessioncontroller.h"

namespace tarnel {

bool CleanScope::operator==(const CleanScope &other) const
{
    if (kind != other.kind)
        return false;
    switch (kind) {
    case Kind::groupSelection:
        return group == other.group;
    case Kind::singleItem:
        return itemID == other.itemID;
    case Kind::allSelected:
        return true;
    }
    return false;
}

Selection::Selection(const ScanSessionController &session, const ResultViews &views, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_views(views)
{
    // The ledger keeps no copy of the items: it counts afresh from the new
    // list when next asked.
    connect(&session, &ScanSessionController::resultChanged, this, [this] { m_ledger.resultChanged(); });
    // A clean and an ignore rule both take items out through the session:
    // following it here means no caller can take an item out and leave it
    // selected.
    connect(&session, &ScanSessionController::itemsRemoved, this, &Selection::deselect);
}

bool Selection::authorized() const
{
    return m_session.hasWriteAuthorization();
}

const QList<ArtefactItem> &Selection::artefacts() const
{
    return m_session.result().artefacts;
}

void Selection::didChange(const QList<QUuid> &changed)
{
    if (changed.isEmpty())
        return;
    ++m_changes;
    Q_EMIT selectionChangedFor(changed);
    Q_EMIT selectedItemIDsChanged(m_ledger.ids());
}

const ArtefactItem *Selection::find(const QUuid &id) const
{
    return m_ledger.find(artefacts(), id);
}

std::optional<ArtefactItem> Selection::itemWithID(const std::optional<QUuid> &id) const
{
    if (!id)
        return std::nullopt;
    if (const ArtefactItem *item = find(*id))
        return *item;
    return std::nullopt;
}

void Selection::toggleSelection(const ArtefactItem &item)
{
    if (!authorized() || !canSelect(item))
        return;
    didChange(m_ledger.toggle(artefacts(), item.id));
}

void Selection::selectSafe(const std::optional<ReviewFocus> &focus)
{
    // The focus's own test, the one Review's list shows by: an artefact of no
    // project (a global cache, a simulator device) is never taken under a
    // repository focus, since the focused list does not show it.
    QList<QUuid> kept;
    if (authorized()) {
        for (const ArtefactItem &item : artefacts()) {
            if (isSelectSafeCandidate(item) && reviewShows(focus, item))
                kept.append(item.id);
        }
    }
    didChange(m_ledger.insert(artefacts(), kept));
}

void Selection::selectSafeInGroup(const OpenedGroup &group)
{
    if (!authorized())
        return;
    // The group's members are kept for the screen that shows them: a pass
    // over the group, not over the whole result.
    QList<QUuid> ids;
    for (const ArtefactItem &item : m_views.groupItems(group)) {
        if (isSelectSafeCandidate(item))
            ids.append(item.id);
    }
    didChange(m_ledger.insert(artefacts(), ids));
}

void Selection::deselectGroup(const OpenedGroup &group)
{
    // A pass over the group's kept members, not over the whole selection.
    QList<QUuid> ids;
    for (const ArtefactItem &item : m_views.groupItems(group)) {
        if (m_ledger.ids().contains(item.id))
            ids.append(item.id);
    }
    didChange(m_ledger.remove(artefacts(), ids));
}

void Selection::deselect(const QList<QUuid> &ids)
{
    didChange(m_ledger.remove(artefacts(), ids));
}

void Selection::clearSelection()
{
    didChange(m_ledger.clear());
}

QList<ArtefactItem> Selection::selectedItems() const
{
    if (!authorized() || m_ledger.ids().isEmpty())
        return {};
    // A copy of the result's list shares its items until one is removed, so
    // a selection of everything costs no copies at all.
    QList<ArtefactItem> items = artefacts();
    items.removeIf([this](const ArtefactItem &item) { return !m_ledger.ids().contains(item.id) || !canSelect(item); });
    return items;
}

QList<ArtefactItem> Selection::safeDefaultItems() const
{
    QList<ArtefactItem> items;
    if (!authorized())
        return items;
    for (const ArtefactItem &item : artefacts()) {
        if (isSelectSafeCandidate(item))
            items.append(item);
    }
    return items;
}

QList<ArtefactItem> Selection::itemsForScope(const CleanScope &scope) const
{
    QList<ArtefactItem> items;
    if (!authorized())
        return items;
    switch (scope.kind) {
    case CleanScope::Kind::groupSelection:
        for (const ArtefactItem &item : artefacts()) {
            if (m_ledger.ids().contains(item.id) && canSelect(item) && scope.group.contains(item))
                items.append(item);
        }
        break;
    case CleanScope::Kind::singleItem:
        for (const ArtefactItem &item : artefacts()) {
            if (item.id == scope.itemID) {
                if (canSelect(item))
                    items.append(item);
                break;
            }
        }
        break;
    case CleanScope::Kind::allSelected:
        items = selectedItems();
        break;
    }
    return items;
}

QList<ArtefactItem> Selection::selectableGroupItems(const OpenedGroup &group) const
{
    QList<ArtefactItem> items;
    if (!authorized())
        return items;
    for (const ArtefactItem &item : m_views.groupItems(group)) {
        if (canSelect(item))
            items.append(item);
    }
    return items;
}

CleanPlanSummary Selection::selectionSummary() const
{
    if (!authorized())
        return {};
    return m_ledger.summary(artefacts());
}

bool Selection::selectSafeWouldAdd() const
{
    return authorized() && m_ledger.selectSafeWouldAdd(artefacts());
}

} // namespace tarnel
