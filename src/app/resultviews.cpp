#include "app/resultviews.h"

#include <algorithm>
#include <vector>

namespace tarnel {

int ResultViews::ProjectIndex::add(const ArtefactItem &item, qsizetype position)
{
    const QString key = groupKey(item, GroupingMode::project);
    auto found = cardOfKey.find(key);
    if (found == cardOfKey.end()) {
        found = cardOfKey.insert(key, int(members.size()));
        members.emplace_back();
    }
    members[size_t(*found)].push_back(position);
    items.push_back({item.id, item.sizeBytes, item.measurementStatus, *found});
    return *found;
}

void ResultViews::resultChanged()
{
    m_projectStorage.reset();
    m_measuredFurther = false;
    m_projectIndex = {};
    m_filteredStorage.reset();
    m_group.reset();
}

void ResultViews::buildCard(const Items &items, int number, NumberedCards &withRoot) const
{
    const std::vector<qsizetype> &positions = m_projectIndex.members[size_t(number)];
    QList<const ArtefactItem *> members;
    members.reserve(qsizetype(positions.size()));
    for (const qsizetype position : positions)
        members.append(&items.at(position));
    GroupCard card = GroupCard::ofMembers(members, GroupingMode::project);
    // In project mode only the items without a project share a card without
    // a root: there is one System card at most.
    if (card.projectRootPath)
        withRoot.emplace_back(std::move(card), number);
    else
        m_projectStorage->systemCards = {std::move(card)};
}

void ResultViews::resultMeasuredFurther()
{
    m_filteredStorage.reset();
    m_group.reset();
    m_measuredFurther = m_projectStorage.has_value();
}

bool ResultViews::followMeasurements(const Items &items) const
{
    ProjectIndex &index = m_projectIndex;
    const qsizetype known = qsizetype(index.items.size());
    if (items.size() < known)
        return false;
    for (qsizetype i = 0; i < known; ++i) {
        if (items.at(i).id != index.items[size_t(i)].id)
            return false;
    }

    // The cards the changed and the added items belong to.
    std::vector<bool> touched(index.members.size(), false);
    std::vector<int> rebuilt;
    const auto touch = [&](int card) {
        if (size_t(card) >= touched.size())
            touched.resize(size_t(card) + 1, false);
        if (!touched[size_t(card)]) {
            touched[size_t(card)] = true;
            rebuilt.push_back(card);
        }
    };
    for (qsizetype i = 0; i < known; ++i) {
        const ArtefactItem &item = items.at(i);
        ProjectIndex::Item &kept = index.items[size_t(i)];
        if (item.sizeBytes != kept.sizeBytes || item.measurementStatus != kept.status) {
            kept.sizeBytes = item.sizeBytes;
            kept.status = item.measurementStatus;
            touch(kept.card);
        }
    }
    for (qsizetype i = known; i < items.size(); ++i)
        touch(index.add(items.at(i), i));
    if (rebuilt.empty())
        return true;

    // The rebuilt cards, in order, merged with the others, which keep theirs.
    NumberedCards fresh;
    fresh.reserve(rebuilt.size());
    for (const int card : rebuilt)
        buildCard(items, card, fresh);
    std::sort(fresh.begin(), fresh.end(),
              [](const auto &a, const auto &b) { return GroupCard::precedes(a.first, b.first); });

    QList<GroupCard> &cards = m_projectStorage->groupCards;
    std::vector<int> &cardAt = index.cardAt;
    // A list a screen still holds stays as it is: the cards change in a copy.
    cards.detach();
    // The cards kept, in their order, close up...
    qsizetype kept = 0;
    for (qsizetype position = 0; position < cards.size(); ++position) {
        const int card = cardAt[size_t(position)];
        if (touched[size_t(card)])
            continue;
        if (kept != position) {
            cards[kept] = std::move(cards[position]);
            cardAt[size_t(kept)] = card;
        }
        ++kept;
    }
    // ...and the rebuilt ones are merged in from the back, in place.
    const qsizetype total = kept + qsizetype(fresh.size());
    cards.resize(total);
    cardAt.resize(size_t(total));
    qsizetype from = kept - 1;
    qsizetype to = total - 1;
    for (auto next = fresh.rbegin(); next != fresh.rend(); --to) {
        if (from >= 0 && GroupCard::precedes(next->first, cards.at(from))) {
            cards[to] = std::move(cards[from]);
            cardAt[size_t(to)] = cardAt[size_t(from)];
            --from;
        } else {
            cards[to] = std::move(next->first);
            cardAt[size_t(to)] = next->second;
            ++next;
        }
    }
    return true;
}

void ResultViews::buildProjectCards(const Items &items) const
{
    m_projectIndex = {};
    ProjectIndex &index = m_projectIndex;
    index.items.reserve(size_t(items.size()));
    for (qsizetype i = 0; i < items.size(); ++i)
        index.add(items.at(i), i);

    m_projectStorage.emplace();
    NumberedCards built;
    built.reserve(index.members.size());
    for (size_t card = 0; card < index.members.size(); ++card)
        buildCard(items, int(card), built);
    std::sort(built.begin(), built.end(),
              [](const auto &a, const auto &b) { return GroupCard::precedes(a.first, b.first); });
    QList<GroupCard> &cards = m_projectStorage->groupCards;
    cards.reserve(qsizetype(built.size()));
    index.cardAt.reserve(built.size());
    for (auto &[card, number] : built) {
        cards.append(std::move(card));
        index.cardAt.push_back(number);
    }
}

void ResultViews::filteredItemsChanged()
{
    m_filteredStorage.reset();
}

const StorageCards &ResultViews::projectStorage(const Items &items) const
{
    if (m_projectStorage && m_measuredFurther) {
        m_measuredFurther = false;
        // Other items under the same contract (a fault of the caller) are
        // not patched: the cards are built again from them.
        if (!followMeasurements(items))
            m_projectStorage.reset();
    }
    if (!m_projectStorage)
        buildProjectCards(items);
    return *m_projectStorage;
}

const StorageCards &ResultViews::filteredStorage(const Items &filtered, GroupingMode mode) const
{
    if (!m_filteredStorage || m_filteredMode != mode) {
        m_filteredStorage = storageCards(GroupCard::build(filtered, mode), mode);
        m_filteredMode = mode;
    }
    return *m_filteredStorage;
}

const ResultViews::Group &ResultViews::group(const Items &items, const OpenedGroup &opened) const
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

const QList<ArtefactItem> &ResultViews::groupItems(const Items &items, const OpenedGroup &opened) const
{
    return group(items, opened).items;
}

const std::optional<GroupCard> &ResultViews::groupCard(const Items &items, const OpenedGroup &opened) const
{
    return group(items, opened).card;
}

} // namespace tarnel
