/*
 * Holds the selected IDs beside two caches filled on demand: an index of the current result with
 * its own counts, and running totals over the selection. A change edits the ID set first and
 * adjusts the totals only while they are current; otherwise the next question about them recounts.
 * Totals need the index, since counting an ID means finding its item. The index stores positions,
 * so callers must pass the same list until they call resultChanged. SelectionTally keeps its own
 * count, fed by the flipped IDs that a change reports.
 */
#include "app/selectionledger.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace tarnel {

bool isSelectableArtefact(const ArtefactItem &item)
{
    return !item.isDockerObject() && !item.isProtectedByRule && item.safetyLevel != SafetyLevel::protected_;
}

bool isSelectSafeCandidate(const ArtefactItem &item)
{
    return isSelectableArtefact(item) && item.safetyLevel == SafetyLevel::safe && item.isSelectedByDefault
           && !item.isRecentlyActive && item.artefactType != ArtefactType::coreSimulatorUnavailableDevice;
}

// The selected IDs stay as they are: one that the new list lacks adds nothing to the totals.
void SelectionLedger::resultChanged()
{
    m_indexCurrent = false;
    m_totalsCurrent = false;
}

void SelectionLedger::ensureIndex(const Items &items) const
{
    if (m_indexCurrent)
        return;
    m_index.clear();
    m_index.reserve(items.size());
    m_resultCandidates = 0;
    m_resultProtected = 0;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const ArtefactItem &item = items.at(i);
        m_index.insert(item.id, i);
        if (isSelectSafeCandidate(item))
            ++m_resultCandidates;
        if (item.isProtectedByRule || item.safetyLevel == SafetyLevel::protected_)
            ++m_resultProtected;
    }
    m_indexCurrent = true;
}

const ArtefactItem *SelectionLedger::find(const Items &items, const QUuid &id) const
{
    ensureIndex(items);
    const auto found = m_index.constFind(id);
    return found == m_index.cend() ? nullptr : &items.at(*found);
}

void SelectionLedger::count(const Items &items, const QUuid &id, int sign) const
{
    const ArtefactItem *item = find(items, id);
    // The same test applies when adding and when taking away, so an ID that was never counted is
    // not subtracted either.
    if (!item || !isSelectableArtefact(*item))
        return;
    m_totals.count += sign;
    // An unknown size counts as zero bytes. The cast comes before the product, so the arithmetic
    // is done in 128 bits.
    m_totals.bytes += sign * static_cast<__int128>(item->sizeBytes.value_or(0));
    // The level's numeric value is the array position, so it must stay within the array's four
    // entries.
    m_totals.byLevel[static_cast<size_t>(item->safetyLevel)] += sign;
    if (isSelectSafeCandidate(*item))
        m_totals.candidates += sign;
}

void SelectionLedger::ensureTotals(const Items &items) const
{
    ensureIndex(items);
    if (m_totalsCurrent)
        return;
    m_totals = {};
    for (const QUuid &id : m_ids)
        count(items, id, 1);
    m_totalsCurrent = true;
}

QList<QUuid> SelectionLedger::toggle(const Items &items, const QUuid &id)
{
    if (m_ids.remove(id)) {
        // Stale totals are left alone, because the later recount reads m_ids, which already holds
        // this change.
        if (m_totalsCurrent)
            count(items, id, -1);
    } else {
        m_ids.insert(id);
        if (m_totalsCurrent)
            count(items, id, 1);
    }
    return {id};
}

QList<QUuid> SelectionLedger::insert(const Items &items, const QList<QUuid> &ids)
{
    QList<QUuid> changed;
    for (const QUuid &id : ids) {
        // This also absorbs repeats in the input: inserting {a, a} into an empty selection counts
        // and reports a once.
        if (m_ids.contains(id))
            continue;
        m_ids.insert(id);
        changed.append(id);
        if (m_totalsCurrent)
            count(items, id, 1);
    }
    return changed;
}

QList<QUuid> SelectionLedger::remove(const Items &items, const QList<QUuid> &ids)
{
    QList<QUuid> changed;
    for (const QUuid &id : ids) {
        if (!m_ids.remove(id))
            continue;
        changed.append(id);
        if (m_totalsCurrent)
            count(items, id, -1);
    }
    return changed;
}

QList<QUuid> SelectionLedger::clear()
{
    const QList<QUuid> changed = m_ids.values();
    m_ids.clear();
    // Zero is right for an empty selection, so the current flag can keep either value.
    m_totals = {};
    return changed;
}

CleanPlanSummary SelectionLedger::summary(const Items &items) const
{
    ensureTotals(items);
    CleanPlanSummary summary;
    summary.selectedCount = m_totals.count;
    // Two items of 2^62 bytes sum to 2^63, one above the qint64 maximum, and are reported as 2^63
    // - 1.
    summary.totalBytes = static_cast<qint64>(
        std::clamp<__int128>(m_totals.bytes, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()));
    summary.safeCount = static_cast<int>(m_totals.byLevel[static_cast<size_t>(SafetyLevel::safe)]);
    summary.costlyCount = static_cast<int>(m_totals.byLevel[static_cast<size_t>(SafetyLevel::rebuildableButCostly)]);
    summary.reviewCount = static_cast<int>(m_totals.byLevel[static_cast<size_t>(SafetyLevel::reviewFirst)]);
    summary.protectedCount = static_cast<int>(m_resultProtected);
    return summary;
}

qint64 SelectionLedger::selectedCount(const Items &items) const
{
    ensureTotals(items);
    return m_totals.count;
}

bool SelectionLedger::selectSafeWouldAdd(const Items &items) const
{
    ensureTotals(items);
    // With three of five candidates selected, 3 < 5 means two are left to add; at five the answer
    // is false.
    return m_totals.candidates < m_resultCandidates;
}

void SelectionTally::reset(QSet<QUuid> members, const QSet<QUuid> &selection)
{
    m_members = std::move(members);
    m_selected = 0;
    // The smaller set is walked: a large group against a small selection
    // costs the selection.
    const QSet<QUuid> &walked = m_members.size() <= selection.size() ? m_members : selection;
    // Comparing addresses tells which set was picked without comparing their contents.
    const QSet<QUuid> &other = &walked == &m_members ? selection : m_members;
    for (const QUuid &id : walked) {
        if (other.contains(id))
            ++m_selected;
    }
}

void SelectionTally::follow(const QList<QUuid> &changed, const QSet<QUuid> &selection)
{
    for (const QUuid &id : changed) {
        // Relies on each ID being a real flip listed once: a member now selected was not before,
        // so one added and one removed leave the count unchanged.
        if (m_members.contains(id))
            m_selected += selection.contains(id) ? 1 : -1;
    }
}

} // namespace tarnel
