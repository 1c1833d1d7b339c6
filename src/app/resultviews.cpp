#include "app/resultviews.h"

#include <algorithm>

namespace tarnel {

void ResultViews::resultChanged()
{
    m_projectCards.reset();
    m_filteredCards.reset();
    m_group.reset();
}

void ResultViews::filteredItemsChanged()
{
    m_filteredCards.reset();
}

const QList<GroupCard> &ResultViews::projectCards(const Items &items) const
{
    if (!m_projectCards)
        m_projectCards = GroupCard::build(items, GroupingMode::project);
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
    for (const ArtefactItem &item : items) {
        if (opened.contains(item))
            found.items.append(item);
    }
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
