#include "app/resultviews.h"

#include <algorithm>
#include <vector>

namespace tarnel {

void ResultViews::resultChanged()
{
    m_projectCards.reset();
    m_projectIndex = {};
    m_filteredCards.reset();
    m_group.reset();
}

void ResultViews::resultMeasuredFurther(const Items &items)
{
    m_filteredCards.reset();
    m_group.reset();
    if (!m_projectCards)
        return;
    ProjectIndex &index = m_projectIndex;
    const qsizetype known = qsizetype(index.items.size());
    if (items.size() < known) {
        resultChanged();
        return;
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
        if (item.id != kept.id) {
            // Not the same items after all: built again when next asked.
            resultChanged();
            return;
        }
        if (item.sizeBytes != kept.sizeBytes || item.measurementStatus != kept.status) {
            kept.sizeBytes = item.sizeBytes;
            kept.status = item.measurementStatus;
            touch(kept.card);
        }
    }
    for (qsizetype i = known; i < items.size(); ++i) {
        const ArtefactItem &item = items.at(i);
        const QString key = groupKey(item, GroupingMode::project);
        auto found = index.cardOfKey.find(key);
        if (found == index.cardOfKey.end()) {
            found = index.cardOfKey.insert(key, int(index.members.size()));
            index.members.emplace_back();
        }
        index.members[size_t(*found)].push_back(i);
        index.items.push_back({item.id, item.sizeBytes, item.measurementStatus, *found});
        touch(*found);
    }
    if (rebuilt.empty())
        return;

    // The rebuilt cards, in order, merged with the others, which keep theirs.
    std::vector<std::pair<GroupCard, int>> fresh;
    fresh.reserve(rebuilt.size());
    for (const int card : rebuilt) {
        QList<const ArtefactItem *> members;
        members.reserve(qsizetype(index.members[size_t(card)].size()));
        for (const qsizetype position : index.members[size_t(card)])
            members.append(&items.at(position));
        fresh.emplace_back(GroupCard::ofMembers(members, GroupingMode::project), card);
    }
    std::sort(fresh.begin(), fresh.end(),
              [](const auto &a, const auto &b) { return GroupCard::precedes(a.first, b.first); });

    QList<GroupCard> &cards = *m_projectCards;
    // A list nobody else holds gives its cards up; one a screen still holds
    // is read.
    const bool movable = cards.isDetached();
    QList<GroupCard> merged;
    merged.reserve(cards.size() + qsizetype(fresh.size()));
    std::vector<int> cardAt;
    cardAt.reserve(size_t(merged.capacity()));
    auto next = fresh.begin();
    for (qsizetype position = 0; position < cards.size(); ++position) {
        const int card = index.cardAt[size_t(position)];
        if (touched[size_t(card)])
            continue;
        const GroupCard &kept = cards.at(position);
        for (; next != fresh.end() && GroupCard::precedes(next->first, kept); ++next) {
            merged.append(std::move(next->first));
            cardAt.push_back(next->second);
        }
        if (movable)
            merged.append(std::move(cards[position]));
        else
            merged.append(kept);
        cardAt.push_back(card);
    }
    for (; next != fresh.end(); ++next) {
        merged.append(std::move(next->first));
        cardAt.push_back(next->second);
    }
    cards = std::move(merged);
    index.cardAt = std::move(cardAt);
}

void ResultViews::buildProjectCards(const Items &items) const
{
    ProjectIndex index;
    index.items.reserve(size_t(items.size()));
    for (qsizetype i = 0; i < items.size(); ++i) {
        const ArtefactItem &item = items.at(i);
        const QString key = groupKey(item, GroupingMode::project);
        auto found = index.cardOfKey.find(key);
        if (found == index.cardOfKey.end()) {
            found = index.cardOfKey.insert(key, int(index.members.size()));
            index.members.emplace_back();
        }
        index.members[size_t(*found)].push_back(i);
        index.items.push_back({item.id, item.sizeBytes, item.measurementStatus, *found});
    }

    std::vector<std::pair<GroupCard, int>> built;
    built.reserve(index.members.size());
    for (size_t card = 0; card < index.members.size(); ++card) {
        QList<const ArtefactItem *> members;
        members.reserve(qsizetype(index.members[card].size()));
        for (const qsizetype position : index.members[card])
            members.append(&items.at(position));
        built.emplace_back(GroupCard::ofMembers(members, GroupingMode::project), int(card));
    }
    std::sort(built.begin(), built.end(),
              [](const auto &a, const auto &b) { return GroupCard::precedes(a.first, b.first); });
    QList<GroupCard> cards;
    cards.reserve(qsizetype(built.size()));
    index.cardAt.reserve(built.size());
    for (auto &[card, number] : built) {
        cards.append(std::move(card));
        index.cardAt.push_back(number);
    }
    m_projectCards = std::move(cards);
    m_projectIndex = std::move(index);
}

void ResultViews::filteredItemsChanged()
{
    m_filteredCards.reset();
}

const QList<GroupCard> &ResultViews::projectCards(const Items &items) const
{
    if (!m_projectCards)
        buildProjectCards(items);
    return *m_projectCards;
}

const QList<GroupCard> &ResultViews::filteredCards(const Items &filtered, GroupingMode mode) const
{
    if (!m_filteredCards || m_filteredMode != mode) {
        m_filteredCards = GroupCard::build(filtered, mode);
        m_filteredMode = mode;
    }
    return *m_filteredCards;
}

const ResultViews::Group &ResultViews::group(const Items &items, const OpenedGroup &opened) const
{
    if (m_group && m_group->group == opened)
        return *m_group;
    Group found;
    found.group = opened;
    // Members found first, so that the list is allocated once.
    std::vector<qsizetype> members;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (opened.contains(items.at(i)))
            members.push_back(i);
    }
    found.items.reserve(qsizetype(members.size()));
    for (const qsizetype i : members)
        found.items.append(items.at(i));
    // The card from the members alone, in result order as a card lists them.
    found.card = opened.findCard(found.items);
    std::stable_sort(found.items.begin(), found.items.end(), [](const ArtefactItem &a, const ArtefactItem &b) {
        return a.sizeBytes.value_or(0) > b.sizeBytes.value_or(0);
    });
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
