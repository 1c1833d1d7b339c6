#pragma once

#include "model/artefactitem.h"
#include "model/scanresult.h"

#include <QList>
#include <QtGlobal>

#include <cstddef>
#include <optional>
#include <vector>

namespace tarnel {

class UpdateSender;

// The item list of the scan as it is measured, kept in a small ring of
// lists that interim results share with the scan: there is no list of the
// scan's own beside them. Each list holds the changes up to some point of a
// log of changes; the list for the next interim result is one nobody else
// holds any longer, brought up to date in place (a few item writes instead of
// a copy of every item). A scan's peak so holds two lists of its items for a
// receiver of the latest result: the one the receiver shows and the one
// waiting for it (or brought up to date); a receiver of every update may
// make it three. The final list is copied only when every list is still
// held as the scan ends.
class MeasuredItems {
public:
    struct Change {
        qsizetype index;
        MeasurementStatus status;
        std::optional<qint64> sizeBytes;
    };

    // What nextList gives: a list to send, nothing to send this time (every
    // list is still held; the next change tries again), or the end of the
    // updates (cancelled, or no one left to receive them).
    struct Next {
        std::optional<QList<ArtefactItem>> list;
        bool stop = false;
    };

    explicit MeasuredItems(QList<ArtefactItem> items);

    // The items before any change was applied.
    const QList<ArtefactItem> &discovered() const { return m_slots.front().items; }
    const ScanTotals &totals() const { return m_totals; }

    void apply(const Change &change);

    // A list for the next interim result, holding every change so far.
    Next nextList(UpdateSender &sender);

    // Records that the list handed out last went out as update number
    // `updateNumber` (counting from 1), which supersedes the one before.
    void sent(qint64 updateNumber);

    // The final list, holding every change: a list nobody else holds if
    // there is one, else the newest, copied by its first write.
    QList<ArtefactItem> takeItems();

private:
    struct Slot {
        QList<ArtefactItem> items;
        size_t applied = 0;      // how many of m_changes it holds
        qint64 supersededAt = 0; // the update that replaced it; 0 while it is the latest or unsent
    };
    struct Counted {
        SafetyLevel safetyLevel;
        std::optional<qint64> sizeBytes;
    };

    void bringUpToDate(Slot &slot);

    // A slot whose list nobody else holds, the one with the most changes
    // applied; -1 when every list is held.
    int freeSlot() const;

    int newestSlot() const;

    // The slot superseded longest ago; -1 when none was superseded yet.
    int oldestSuperseded() const;

    ScanTotals m_totals;
    std::vector<Counted> m_counted; // by index: what the totals hold of each item
    std::vector<Change> m_changes;
    std::vector<Slot> m_slots;
    int m_handedOut = -1; // the slot of the list handed out last
    int m_latest = -1;    // the slot of the latest interim result sent
};

} // namespace tarnel
