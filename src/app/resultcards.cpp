#include "app/resultcards.h"

#include "platform/serialworker.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace tarnel {

namespace {

// How often a long pass of the project index looks whether it should stop.
constexpr qsizetype stopCheckInterval = 4096;

} // namespace

int ResultCards::ProjectIndex::add(const ArtefactItem &item, qsizetype position)
{
    const QString key = groupKey(item, GroupingMode::project);
    auto found = cardOfKey.find(key);
    if (found == cardOfKey.end()) {
        found = cardOfKey.insert(key, int(members.size()));
        members.emplace_back();
    }
    members[size_t(*found)].push_back(position);
    items.push_back({GroupCardMember(item), *found});
    return *found;
}

bool ResultCards::ProjectIndex::knowsEarlierStateOf(const Items &result) const
{
    const qsizetype known = qsizetype(items.size());
    if (known == 0 || result.size() < known)
        return false;
    for (qsizetype i = 0; i < known; ++i) {
        if (result.at(i).id != items[size_t(i)].member.id)
            return false;
    }
    return true;
}

bool ResultCards::ProjectIndex::buildCards(const std::vector<int> &numbers, CardChanges &changes) const
{
    QList<GroupCard> &cards = changes.cards;
    std::vector<int> &cardAt = changes.cardAt;
    cards.reserve(qsizetype(numbers.size()));
    cardAt.reserve(numbers.size());
    QList<const GroupCardMember *> memberItems;
    for (size_t i = 0; i < numbers.size(); ++i) {
        if (qsizetype(i) % stopCheckInterval == 0 && stop.isCancelled())
            return false;
        const int number = numbers[i];
        const std::vector<qsizetype> &positions = members[size_t(number)];
        memberItems.clear();
        memberItems.reserve(qsizetype(positions.size()));
        for (const qsizetype position : positions)
            memberItems.append(&items[size_t(position)].member);
        GroupCard card = GroupCard::ofProjectMembers(memberItems);
        // In project mode only the items without a project share a card
        // without a root: there is one System card at most.
        if (card.projectRootPath) {
            cards.append(std::move(card));
            cardAt.push_back(number);
        } else {
            changes.systemCard = std::move(card);
        }
    }
    // The cards are put in order where they are: their positions are
    // sorted, then each cycle of the permutation is walked once, so that no
    // second list of 100,000 cards is held beside the first.
    std::vector<qsizetype> order(size_t(cards.size()));
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = qsizetype(i);
    std::sort(order.begin(), order.end(),
              [&cards](qsizetype a, qsizetype b) { return GroupCard::precedes(cards.at(a), cards.at(b)); });
    for (qsizetype start = 0; start < cards.size(); ++start) {
        if (order[size_t(start)] == start)
            continue;
        GroupCard held = std::move(cards[start]);
        const int heldAt = cardAt[size_t(start)];
        qsizetype to = start;
        for (;;) {
            const qsizetype from = order[size_t(to)];
            order[size_t(to)] = to;
            if (from == start) {
                cards[to] = std::move(held);
                cardAt[size_t(to)] = heldAt;
                break;
            }
            cards[to] = std::move(cards[from]);
            cardAt[size_t(to)] = cardAt[size_t(from)];
            to = from;
        }
    }
    return true;
}

ResultCards::CardChanges ResultCards::ProjectIndex::follow(Items result)
{
    CardChanges changes;
    std::vector<int> rebuilt;
    if (!knowsEarlierStateOf(result)) {
        // Other items under the same contract (a fault of the caller) are
        // not patched: the cards are built again from them.
        items.clear();
        cardOfKey.clear();
        members.clear();
        items.reserve(size_t(result.size()));
        for (qsizetype i = 0; i < result.size(); ++i) {
            if (i % stopCheckInterval == 0 && stop.isCancelled())
                return {};
            add(result.at(i), i);
        }
        changes.anew = true;
        rebuilt.resize(members.size());
        for (size_t card = 0; card < members.size(); ++card)
            rebuilt[card] = int(card);
    } else {
        // The cards the changed and the added items belong to.
        changes.rebuilt.assign(members.size(), false);
        const auto touch = [&](int card) {
            if (size_t(card) >= changes.rebuilt.size())
                changes.rebuilt.resize(size_t(card) + 1, false);
            if (!changes.rebuilt[size_t(card)]) {
                changes.rebuilt[size_t(card)] = true;
                rebuilt.push_back(card);
            }
        };
        const qsizetype known = qsizetype(items.size());
        for (qsizetype i = 0; i < known; ++i) {
            const ArtefactItem &item = result.at(i);
            Item &kept = items[size_t(i)];
            if (item.sizeBytes != kept.member.sizeBytes || item.measurementStatus != kept.member.measurementStatus) {
                kept.member.sizeBytes = item.sizeBytes;
                kept.member.measurementStatus = item.measurementStatus;
                touch(kept.card);
            }
        }
        for (qsizetype i = known; i < result.size(); ++i)
            touch(add(result.at(i), i));
    }
    // Everything a card reads is in the index now.
    result = {};
    if (!buildCards(rebuilt, changes))
        return {};
    return changes;
}

ResultCards::ResultCards(QObject *parent) : QObject(parent) {}

ResultCards::~ResultCards()
{
    m_index->stop.cancel();
    m_worker.reset();
}

void ResultCards::replaceIndex()
{
    // A pass that still runs for the old index is of no use any more.
    m_index->stop.cancel();
    m_index = std::make_shared<ProjectIndex>();
    m_job.reset();
    m_projectStorage.reset();
    m_cardAt.clear();
}

void ResultCards::resultChanged(CardMaking making)
{
    replaceIndex();
    m_making = making;
    ++m_resultVersion;
    m_cardsVersion = m_making == CardMaking::onWorker ? 0 : m_resultVersion;
    m_filteredStorage.reset();
    m_group.reset();
}

void ResultCards::resultMeasuredFurther()
{
    m_filteredStorage.reset();
    m_group.reset();
    ++m_resultVersion;
}

void ResultCards::apply(CardChanges &changes)
{
    QList<GroupCard> &fresh = changes.cards;
    if (changes.anew || !m_projectStorage) {
        changes.replaced = std::move(m_projectStorage);
        m_projectStorage.emplace();
        m_projectStorage->groupCards = std::move(fresh);
        m_cardAt = std::move(changes.cardAt);
        fresh = {};
    }
    if (changes.systemCard) {
        // The old System card goes back with the changes.
        QList<GroupCard> &system = m_projectStorage->systemCards;
        if (system.isEmpty()) {
            system.append(std::move(*changes.systemCard));
            changes.systemCard.reset();
        } else {
            std::swap(system.first(), *changes.systemCard);
        }
    }
    if (fresh.isEmpty())
        return;

    QList<GroupCard> &cards = m_projectStorage->groupCards;
    std::vector<int> &cardAt = m_cardAt;
    // A list a screen still holds stays as it is: the cards change in a copy.
    cards.detach();
    // Nothing is freed here, nor held twice: cards are swapped, never
    // overwritten. The kept cards close up in their order; the old versions
    // of the rebuilt ones gather behind them...
    qsizetype kept = 0;
    for (qsizetype position = 0; position < cards.size(); ++position) {
        const int card = cardAt[size_t(position)];
        if (changes.rebuilt[size_t(card)])
            continue;
        if (kept != position) {
            std::swap(cards[kept], cards[position]);
            cardAt[size_t(kept)] = card;
        }
        ++kept;
    }
    // ...and the rebuilt ones are merged in from the back, each leaving in
    // its place in the changes what it displaced, so the old versions leave
    // with the changes. The kept cards a rebuilt one goes before are found
    // by steps doubling from the back, then halving, not by comparing each:
    // a result that rebuilds a few of 100,000 cards compares a few dozen
    // times, and many rebuilt cards compare no more than a plain merge.
    const qsizetype total = kept + fresh.size();
    cards.resize(total);
    cardAt.resize(size_t(total));
    qsizetype from = kept - 1;
    qsizetype to = total - 1;
    for (qsizetype next = fresh.size() - 1; next >= 0; --next, --to) {
        const GroupCard &card = fresh.at(next);
        // Every kept card from `behind` to `from` goes after this one; the
        // one at `probe` (when any) stays before it.
        qsizetype behind = from + 1;
        qsizetype probe = from;
        for (qsizetype step = 1; probe >= 0 && GroupCard::precedes(card, cards.at(probe)); step *= 2) {
            behind = probe;
            probe -= step;
        }
        const auto first = cards.cbegin();
        const qsizetype stop = std::upper_bound(first + std::max<qsizetype>(probe + 1, 0), first + behind, card,
                                                &GroupCard::precedes)
                               - first;
        for (; from >= stop; --from, --to) {
            std::swap(cards[to], cards[from]);
            cardAt[size_t(to)] = cardAt[size_t(from)];
        }
        std::swap(cards[to], fresh[next]);
        cardAt[size_t(to)] = changes.cardAt[size_t(next)];
    }
}

void ResultCards::startJob(const Items &items)
{
    if (!m_worker)
        m_worker = std::make_unique<platform::SerialWorker>(QStringLiteral("Project cards"));
    auto changes = std::make_shared<CardChanges>();
    // The job shares the item list only until it has compared it.
    QFuture<void> done = m_worker->run([index = m_index, items = Items(items), changes]() mutable {
        *changes = index->follow(std::exchange(items, {}));
    });
    const quint64 serial = ++m_jobSerial;
    m_job = Job{done, std::move(changes), m_resultVersion, serial};
    done.then(this, [this, serial] {
        // A job that finished before this continuation was attached calls it
        // at once: the announcement waits for the next turn all the same.
        QMetaObject::invokeMethod(
            this,
            [this, serial] {
                // Unless the cards were taken meanwhile, or the index replaced.
                if (m_job && m_job->serial == serial) {
                    m_job->announced = true;
                    Q_EMIT projectCardsFinished();
                }
            },
            Qt::QueuedConnection);
    });
}

void ResultCards::takeJob(bool wait)
{
    if (!m_job)
        return;
    if (wait)
        m_job->done.waitForFinished();
    else if (!m_job->announced)
        return;
    Job job = std::move(*m_job);
    m_job.reset();
    // Cancelled only when the worker went before the job ran.
    if (job.done.isCanceled())
        return;
    apply(*job.changes);
    m_cardsVersion = job.resultVersion;
    // The cards replaced and the shells of the moved ones were made on the
    // worker: freed there, not on this thread.
    m_worker->run([changes = std::move(job.changes)] {});
}

const StorageCards &ResultCards::projectStorage(const Items &items)
{
    if (m_making == CardMaking::onWorker) {
        takeJob(true);
        if (m_cardsVersion != m_resultVersion) {
            startJob(items);
            takeJob(true);
        }
    } else if (!m_projectStorage || m_cardsVersion != m_resultVersion) {
        CardChanges changes = m_index->follow(items);
        apply(changes);
        m_cardsVersion = m_resultVersion;
    }
    return *m_projectStorage;
}

bool ResultCards::shownProjectStorageIsBehind() const
{
    if (m_making == CardMaking::onDemand)
        return false;
    if (m_job && m_job->announced)
        return m_job->resultVersion != m_resultVersion;
    return m_cardsVersion != m_resultVersion;
}

const StorageCards &ResultCards::shownProjectStorage(const Items &items)
{
    if (m_making == CardMaking::onDemand)
        return projectStorage(items);
    takeJob(false);
    if (m_cardsVersion != m_resultVersion && !m_job)
        startJob(items);
    static const StorageCards none;
    return m_projectStorage ? *m_projectStorage : none;
}

void ResultCards::filteredItemsChanged()
{
    m_filteredStorage.reset();
}

const StorageCards &ResultCards::filteredStorage(const Items &filtered, GroupingMode mode) const
{
    if (!m_filteredStorage || m_filteredMode != mode) {
        m_filteredStorage = storageCards(GroupCard::build(filtered, mode), mode);
        m_filteredMode = mode;
    }
    return *m_filteredStorage;
}

const ResultCards::Group &ResultCards::group(const Items &items, const OpenedGroup &opened) const
{
    if (m_group && m_group->group == opened)
        return *m_group;
    Group found;
    found.group = opened;
    // The members in result order, as a card lists them: the card is made
    // from them alone. Then largest first, ordered as pointers, so that each
    // member is copied once, straight into its place.
    QList<const ArtefactItem *> members;
    for (const ArtefactItem &item : items) {
        if (opened.contains(item))
            members.append(&item);
    }
    found.card = opened.findCard(members);
    std::stable_sort(members.begin(), members.end(), [](const ArtefactItem *a, const ArtefactItem *b) {
        return a->sizeBytes.value_or(0) > b->sizeBytes.value_or(0);
    });
    found.items.reserve(members.size());
    for (const ArtefactItem *member : std::as_const(members))
        found.items.append(*member);
    m_group = std::move(found);
    return *m_group;
}

const QList<ArtefactItem> &ResultCards::groupItems(const Items &items, const OpenedGroup &opened) const
{
    return group(items, opened).items;
}

const std::optional<GroupCard> &ResultCards::groupCard(const Items &items, const OpenedGroup &opened) const
{
    return group(items, opened).card;
}

} // namespace tarnel
