#include "scan/measureditems.h"

#include "scan/updatedelivery.h"

#include <atomic>
#include <utility>

namespace tarnel {

namespace {

// Interim results share their item lists with the scan (see MeasuredItems):
// at most this many lists, the scan's own among them. A receiver of the
// latest result only lets go of the one it shows when it takes the next, so
// two lists take turns: one shown, one brought up to date and sent. A
// receiver of every update may hold more than one: the scan keeps a third
// rather than wait for it as often.
constexpr size_t latestOnlyRingSize = 2;
constexpr size_t everyUpdateRingSize = 3;

} // namespace

MeasuredItems::MeasuredItems(QList<ArtefactItem> items)
{
    m_totals = ScanTotals::of(items);
    m_counted.reserve(static_cast<size_t>(items.size()));
    for (const ArtefactItem &item : items)
        m_counted.push_back(Counted{item.safetyLevel, item.sizeBytes});
    m_slots.push_back(Slot{std::move(items), 0, 0});
}

void MeasuredItems::apply(const Change &change)
{
    // Only the safety level and the size count for the totals.
    Counted &counted = m_counted[static_cast<size_t>(change.index)];
    ArtefactItem before;
    before.safetyLevel = counted.safetyLevel;
    before.sizeBytes = counted.sizeBytes;
    ArtefactItem after = before;
    after.sizeBytes = change.sizeBytes;
    m_totals.replace(before, after);
    counted.sizeBytes = change.sizeBytes;
    m_changes.push_back(change);
}

MeasuredItems::Next MeasuredItems::nextList(UpdateSender &sender)
{
    // The receiver keeps only the latest interim result, so one still
    // waiting for it is taken back: the next one replaces it anyway, and
    // its list is free again.
    if (!sender.everyUpdate())
        sender.withdrawWaitingResult();
    int chosen = freeSlot();
    const size_t ringSize = sender.everyUpdate() ? everyUpdateRingSize : latestOnlyRingSize;
    if (chosen < 0 && m_slots.size() < ringSize) {
        // A copy of the list with the most changes applied.
        const Slot &newest = m_slots[static_cast<size_t>(newestSlot())];
        Slot slot{newest.items, newest.applied, 0};
        slot.items.detach();
        m_slots.push_back(std::move(slot));
        chosen = static_cast<int>(m_slots.size()) - 1;
    }
    if (chosen < 0) {
        // Every list is held. A receiver of the latest only holds a list
        // a short while (the one it shows, and one that its views still
        // compare): this result is left out rather than copy every item.
        // A receiver of every update may hold each one it takes; the scan
        // waits (cancellably) until it has moved past the list superseded
        // longest ago, and a list it still holds is copied on the first
        // write.
        if (!sender.everyUpdate())
            return Next{};
        chosen = oldestSuperseded();
        if (chosen < 0 || !sender.waitForDelivered(m_slots[static_cast<size_t>(chosen)].supersededAt))
            return Next{std::nullopt, true};
    }
    bringUpToDate(m_slots[static_cast<size_t>(chosen)]);
    m_handedOut = chosen;
    return Next{m_slots[static_cast<size_t>(chosen)].items, false};
}

void MeasuredItems::sent(qint64 updateNumber)
{
    if (m_latest >= 0 && m_latest != m_handedOut)
        m_slots[static_cast<size_t>(m_latest)].supersededAt = updateNumber;
    m_latest = m_handedOut;
    m_slots[static_cast<size_t>(m_latest)].supersededAt = 0;
}

QList<ArtefactItem> MeasuredItems::takeItems()
{
    int chosen = freeSlot();
    if (chosen < 0)
        chosen = newestSlot();
    Slot &slot = m_slots[static_cast<size_t>(chosen)];
    bringUpToDate(slot);
    QList<ArtefactItem> items = std::move(slot.items);
    m_slots.clear();
    m_latest = m_handedOut = -1;
    return items;
}

void MeasuredItems::bringUpToDate(Slot &slot)
{
    for (size_t i = slot.applied; i < m_changes.size(); ++i) {
        const Change &change = m_changes[i];
        ArtefactItem &item = slot.items[change.index];
        item.measurementStatus = change.status;
        item.sizeBytes = change.sizeBytes;
    }
    slot.applied = m_changes.size();
}

int MeasuredItems::freeSlot() const
{
    int chosen = -1;
    for (size_t i = 0; i < m_slots.size(); ++i) {
        if (m_slots[i].items.isDetached()
            && (chosen < 0 || m_slots[i].applied > m_slots[static_cast<size_t>(chosen)].applied))
            chosen = static_cast<int>(i);
    }
    // The receiver let go of the list on its thread; what it did with
    // the list before happens before the writes that follow here.
    std::atomic_thread_fence(std::memory_order_acquire);
    return chosen;
}

int MeasuredItems::newestSlot() const
{
    int chosen = 0;
    for (size_t i = 1; i < m_slots.size(); ++i) {
        if (m_slots[i].applied > m_slots[static_cast<size_t>(chosen)].applied)
            chosen = static_cast<int>(i);
    }
    return chosen;
}

int MeasuredItems::oldestSuperseded() const
{
    int chosen = -1;
    for (size_t i = 0; i < m_slots.size(); ++i) {
        const qint64 at = m_slots[i].supersededAt;
        if (at > 0 && (chosen < 0 || at < m_slots[static_cast<size_t>(chosen)].supersededAt))
            chosen = static_cast<int>(i);
    }
    return chosen;
}

} // namespace tarnel
