#pragma once

#include "model/artefactitem.h"
#include "model/enumerations.h"
#include "model/groupcard.h"
#include "model/navigation.h"

#include <QHash>
#include <QList>
#include <QUuid>

#include <optional>
#include <vector>

namespace tarnel {

// What the screens show of the result on screen, grouped: the project cards
// of the whole result, the cards of the overview's filtered items in a
// grouping mode, and the opened group's items and card. Each is derived once
// per change of what it depends on (the result, which the ignore rules also
// change, and the overview's filter) and shared by every screen that asks, so
// a repaint or a second screen costs nothing more.
//
// Like SelectionLedger, it keeps no copy of the result's item list: the
// caller hands over the current one and reports each replacement.
class ResultViews final {
public:
    using Items = QList<ArtefactItem>;

    void resultChanged();
    // The result was replaced by a later state of the same scan (see
    // ScanSessionController::resultMeasuresFurther): the same items in the
    // same order, perhaps more after them, only sizes and statuses changed.
    // The project cards then follow the changed items: only the cards they
    // belong to are built again and moved to their places.
    void resultMeasuredFurther(const Items &items);
    // The overview's filtered items changed (the filter, or the result).
    void filteredItemsChanged();

    const QList<GroupCard> &projectCards(const Items &items) const;
    const QList<GroupCard> &filteredCards(const Items &filtered, GroupingMode mode) const;

    // The group's members, largest first. Only the group asked for last is
    // kept; finding it costs one pass over the items, not a card for every
    // group.
    const QList<ArtefactItem> &groupItems(const Items &items, const OpenedGroup &group) const;
    const std::optional<GroupCard> &groupCard(const Items &items, const OpenedGroup &group) const;

private:
    struct Group {
        OpenedGroup group;
        QList<ArtefactItem> items; // largest first
        std::optional<GroupCard> card;
    };
    const Group &group(const Items &items, const OpenedGroup &group) const;

    // What the project cards were built from, to follow later measurements.
    struct ProjectIndex {
        struct Item {
            QUuid id;
            std::optional<qint64> sizeBytes;
            MeasurementStatus status;
            int card; // its card: an index into `members`
        };
        std::vector<Item> items;                     // by position in the result
        QHash<QString, int> cardOfKey;               // group key -> card
        std::vector<std::vector<qsizetype>> members; // by card: item positions, in result order
        std::vector<int> cardAt;                     // by position in the sorted cards: the card
    };
    void buildProjectCards(const Items &items) const;

    mutable std::optional<QList<GroupCard>> m_projectCards;
    mutable ProjectIndex m_projectIndex;
    mutable std::optional<QList<GroupCard>> m_filteredCards;
    mutable GroupingMode m_filteredMode = GroupingMode::project;
    mutable std::optional<Group> m_group;
};

} // namespace tarnel
