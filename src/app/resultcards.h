#pragma once

#include "model/artefactitem.h"
#include "model/enumerations.h"
#include "model/groupcard.h"
#include "model/screenfocus.h"
#include "platform/cancellation.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QUuid>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tarnel::platform {
class SerialWorker;
}

namespace tarnel {

// The cards and groups behind ResultViews, made from the item lists it hands
// over: the project cards of the whole result, the cards of the overview's filtered items in a
// grouping mode (both split as the storage section shows them), and the
// opened group's items and card. Each is derived once per change of what it
// depends on (the result, which the ignore rules also change, and the
// overview's filter) and shared by every screen that asks, so a repaint or a
// second screen costs nothing more.
//
// While a scan runs, its results come faster than the cards of 100,000
// projects are built: the project cards of a scan's results are then made on
// a worker of their own, which holds the project index, and a screen shows
// the latest finished cards until newer ones are ready
// (projectCardsFinished).
//
// Like SelectionLedger, it keeps no copy of the result's item list: the
// caller hands over the current one and reports each replacement. (A job on
// the worker shares the list it was handed until it has compared it with
// what the cards were built from.)
class ResultCards final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ResultCards)

public:
    using Items = QList<ArtefactItem>;

    // Where the project cards of a result are made.
    enum class CardMaking {
        onDemand, // on the thread that asks, when it asks
        onWorker, // on the views' worker, a screen showing the latest finished ones
    };

    explicit ResultCards(QObject *parent = nullptr);
    // Stops a build that runs on the worker and waits for it.
    ~ResultCards() override;

    void resultChanged(CardMaking making = CardMaking::onDemand);
    // The result was replaced by a later state of the same scan (see
    // ScanSessionController::resultMeasuresFurther): the same items in the
    // same order, perhaps more after them, only sizes and statuses changed.
    // The project cards then follow the changed items where they are made,
    // when next asked for: only the cards they belong to are built again and
    // moved to their places, once for however many results came in between.
    void resultMeasuredFurther();
    // The overview's filtered items changed (the filter, or the result).
    void filteredItemsChanged();

    // The project cards of `items`, the System card apart from the cards with
    // a root; each card is held once. Cards made on the worker are waited for.
    const StorageCards &projectStorage(const Items &items);
    // What a screen shows: the same as projectStorage, except while the cards
    // are made on the worker: then the latest finished ones (none before the
    // first), and cards of `items` are started when none are being made.
    // Never waits for the worker; cards finished meanwhile are taken on a
    // later turn of the event loop than the one that started them, once
    // projectCardsFinished said so.
    const StorageCards &shownProjectStorage(const Items &items);
    // Whether shownProjectStorage would now return cards of an earlier
    // result than the last one reported.
    bool shownProjectStorageIsBehind() const;

    // The cards of the overview's filtered items in a grouping mode, split alike.
    const StorageCards &filteredStorage(const Items &filtered, GroupingMode mode) const;

    // The group's members, largest first. Only the group asked for last is
    // kept; finding it costs one pass over the items, not a card for every
    // group.
    const QList<ArtefactItem> &groupItems(const Items &items, const OpenedGroup &group) const;
    const std::optional<GroupCard> &groupCard(const Items &items, const OpenedGroup &group) const;

Q_SIGNALS:
    // Project cards made on the worker are ready: shownProjectStorage now
    // returns newer cards than before.
    void projectCardsFinished();

private:
    struct Group {
        OpenedGroup group;
        QList<ArtefactItem> items; // largest first
        std::optional<GroupCard> card;
    };
    const Group &group(const Items &items, const OpenedGroup &group) const;

    // What one pass of the project index changed in the cards.
    struct CardChanges {
        bool anew = false;         // every card was built: the list starts afresh
        std::vector<bool> rebuilt; // by card number
        // The rebuilt cards with a root, in order, and their card numbers.
        // When anew, `cards` is the list a screen is handed as it is.
        QList<GroupCard> cards;
        std::vector<int> cardAt;
        std::optional<GroupCard> systemCard; // the rebuilt System card
        // Once applied, `cards`, `systemCard` and `replaced` hold what the
        // changes replaced, to be let go of where it came from (a worker's
        // memory is freed fastest by the worker).
        std::optional<StorageCards> replaced;
    };

    // What the project cards were built from, to follow later measurements.
    // Used by one thread at a time: the asking one, or the worker's.
    class ProjectIndex {
    public:
        // The changes that bring the cards the index was last brought to up
        // to `items`: only the cards of changed or added items when `items`
        // are a later state of the items it knows, else every card (after
        // starting afresh). Stops early, with changes nobody may use, once
        // `stop` is cancelled. The index keeps what a card reads of each
        // item, so `items` is let go of once compared, before any card is
        // built: a scan can reuse the list meanwhile.
        CardChanges follow(Items items);
        CancellationToken stop;

    private:
        struct Item {
            GroupCardMember member;
            int card; // its card: an index into `members`
        };
        // Adds the item at `position` of the result to its project's card
        // (a new card if it is the first of its project); returns the card.
        int add(const ArtefactItem &item, qsizetype position);
        bool knowsEarlierStateOf(const Items &items) const;
        // Builds the cards numbered `numbers` into `changes` and puts them in
        // order; false when stopped.
        bool buildCards(const std::vector<int> &numbers, CardChanges &changes) const;

        std::vector<Item> items;                     // by position in the result
        QHash<QString, int> cardOfKey;               // group key -> card
        std::vector<std::vector<qsizetype>> members; // by card: item positions, in result order
    };

    // A pass of the index on the worker.
    struct Job {
        QFuture<void> done;
        std::shared_ptr<CardChanges> changes;
        quint64 resultVersion = 0;
        quint64 serial = 0;
        // Said finished, on a turn of the event loop after the one that
        // started it: a screen that asks twice in one turn gets one answer.
        bool announced = false;
    };

    // Merges the changes into the cards: rebuilt cards leave their places
    // and are merged in at their new ones. What they replace is left in
    // `changes`.
    void apply(CardChanges &changes);
    void startJob(const Items &items);
    // Applies the job once announced, or at once after waiting for it.
    void takeJob(bool wait);
    void replaceIndex();

    std::shared_ptr<ProjectIndex> m_index = std::make_shared<ProjectIndex>();
    CardMaking m_making = CardMaking::onDemand;
    std::optional<StorageCards> m_projectStorage;
    std::vector<int> m_cardAt; // by position among the sorted cards with a root: the card
    // Bumped on every change of the result; the cards show the one in m_cardsVersion.
    quint64 m_resultVersion = 0;
    quint64 m_cardsVersion = 0;
    std::optional<Job> m_job;
    quint64 m_jobSerial = 0;

    mutable std::optional<StorageCards> m_filteredStorage;
    mutable GroupingMode m_filteredMode = GroupingMode::project;
    mutable std::optional<Group> m_group;
    // Last: destroyed first, while the index its job uses is still held.
    std::unique_ptr<platform::SerialWorker> m_worker;
};

} // namespace tarnel
