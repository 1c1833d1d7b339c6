#pragma once

#include "model/artefactitem.h"
#include "model/enumerations.h"
#include "model/groupcard.h"
#include "model/navigation.h"

#include <QHash>
#include <QList>
#include <QUuid>

#include <optional>
#include <utility>
#include <vector>

namespace tarnel {

// What the screens show of the result on screen, grouped: the project cards
// of the whole result, the cards of the overview's filtered items in a
// grouping mode (both split as the storage section shows them), and the
// opened group's items and card. Each is derived once per change of what it
// depends on (the result, which the ignore rules also change, and the
// overview's filter) and shared by every screen that asks, so a repaint or a
// second screen costs nothing more.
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
    // The project cards then follow the changed items when next asked for:
    // only the cards they belong to are built again and moved to their
    // places, once for however many results came in between.
    void resultMeasuredFurther();
    // The overview's filtered items changed (the filter, or the result).
    void filteredItemsChanged();

    // The project cards of the whole result, the System card apart from the
    // cards with a root; each card is held once.
    const StorageCards &projectStorage(const Items &items) const;
    // The cards of the overview's filtered items in a grouping mode, split alike.
    const StorageCards &filteredStorage(const Items &filtered, GroupingMode mode) const;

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
        std::vector<int> cardAt;                     // by position among the sorted cards with a root: the card

        // Adds the item at `position` of the result to its project's card
        // (a new card if it is the first of its project); returns the card.
        int add(const ArtefactItem &item, qsizetype position);
    };
    using NumberedCards = std::vector<std::pair<GroupCard, int>>;
    void buildProjectCards(const Items &items) const;
    // Brings the project cards up to `items`, a later state of the items
    // they were built from; false when `items` are not (then nothing changed).
    bool followMeasurements(const Items &items) const;
    // The card of `members` (positions in `items`): the System card replaces
    // the one kept, any other joins `withRoot`.
    void buildCard(const Items &items, int number, NumberedCards &withRoot) const;

    mutable std::optional<StorageCards> m_projectStorage;
    mutable bool m_measuredFurther = false; // the project cards are behind the result
    mutable ProjectIndex m_projectIndex;
    mutable std::optional<StorageCards> m_filteredStorage;
    mutable GroupingMode m_filteredMode = GroupingMode::project;
    mutable std::optional<Group> m_group;
};

} // namespace tarnel
