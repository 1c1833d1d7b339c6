#pragma once

#include "model/artefactitem.h"
#include "model/cleanplan.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QUuid>

#include <array>
#include <optional>

namespace tarnel {

// Whether the user may select the artefact at all: never a Docker object,
// nothing protected.
bool isSelectableArtefact(const ArtefactItem &item);
// Whether Select Safe adds the artefact.
bool isSelectSafeCandidate(const ArtefactItem &item);

// The selection over the result on screen, with what the screens and menus
// ask of it kept up to date as it changes: the count and bytes of the
// selected artefacts by safety level, and how many Select Safe candidates
// there are and how many of them are selected. A toggle costs O(1), a change
// of k artefacts O(k); only a new result costs a pass over its items, once,
// when next asked.
//
// The ledger holds no copy of the result's items (the scan writes into lists
// the screen has let go of): every call that needs them is handed the
// current list, and `resultChanged` is called whenever it is replaced.
class SelectionLedger final {
public:
    using Items = QList<ArtefactItem>;

    const QSet<QUuid> &ids() const { return m_ids; }

    void resultChanged();

    // Each returns the IDs whose selection it changed (none: nothing changed).
    QList<QUuid> toggle(const Items &items, const QUuid &id);
    QList<QUuid> insert(const Items &items, const QList<QUuid> &ids);
    QList<QUuid> remove(const Items &items, const QList<QUuid> &ids);
    QList<QUuid> clear();

    // The item with this ID in `items`, through the index.
    const ArtefactItem *find(const Items &items, const QUuid &id) const;

    // Over the selected artefacts that are in the result and selectable.
    CleanPlanSummary summary(const Items &items) const;
    qint64 selectedCount(const Items &items) const;
    // Whether Select Safe over the whole result would add anything.
    bool selectSafeWouldAdd(const Items &items) const;

private:
    struct Totals {
        qint64 count = 0;
        // Exact, so that taking an item away undoes adding it even where the
        // sum is beyond what a qint64 holds (shown as its maximum).
        __int128 bytes = 0;
        std::array<qint64, 4> byLevel{};
        qint64 candidates = 0; // selected Select Safe candidates
    };

    void ensureIndex(const Items &items) const;
    void ensureTotals(const Items &items) const;
    // Adds (sign 1) or takes away (sign -1) a selected ID's item, if counted.
    void count(const Items &items, const QUuid &id, int sign) const;

    QSet<QUuid> m_ids;
    mutable QHash<QUuid, qsizetype> m_index;
    mutable bool m_indexCurrent = false;
    // Of the result: Select Safe candidates and protected artefacts.
    mutable qint64 m_resultCandidates = 0;
    mutable qint64 m_resultProtected = 0;
    mutable Totals m_totals;
    mutable bool m_totalsCurrent = false;
};

// How many of a fixed set of artefacts are selected (a group's selectable
// artefacts, the Select Safe candidates a review focus shows), kept up to
// date from the IDs each change of the selection flipped
// (Selection::selectionChangedFor) instead of counted again: a change of k
// artefacts costs O(k) whatever the size of the set or of the selection.
class SelectionTally final {
public:
    // The members, counted against the selection as it is now: O(members).
    void reset(QSet<QUuid> members, const QSet<QUuid> &selection);
    // After a change of the selection flipped `changed`; `selection` is the
    // selection after it.
    void follow(const QList<QUuid> &changed, const QSet<QUuid> &selection);

    qsizetype memberCount() const { return m_members.size(); }
    qsizetype selectedCount() const { return m_selected; }
    bool contains(const QUuid &id) const { return m_members.contains(id); }

private:
    QSet<QUuid> m_members;
    qsizetype m_selected = 0;
};

} // namespace tarnel
