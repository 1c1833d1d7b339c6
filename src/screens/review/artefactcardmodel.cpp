/*
 * Holds the group's cards behind a flat Qt list model and works out the smallest signal each
 * update needs. A new list of cards is matched by artefact id and order: a mismatch resets the
 * model and rebuilds the id-to-row hash, a match rewrites only the rows that differ. Selection
 * changes take a shorter path through that hash, so the hash must agree with the row order
 * whenever either path returns.
 */
#include "screens/review/artefactcardmodel.h"

#include "screens/review/selectedrows.h"

#include <utility>

namespace tarnel {

// The index keeps its default of 0, which is the one entry appended here.
ArtefactCardState ArtefactCardState::of(ArtefactItem item)
{
    ArtefactCardState card;
    card.items.append(std::move(item));
    return card;
}

bool ArtefactCardState::showsSameArtefact(const ArtefactCardState &other) const
{
    // Cards made from one list are the same artefact by place, with no
    // field compared.
    return (items.constData() == other.items.constData() && index == other.index) || item() == other.item();
}

// The cheap flags are compared first, so the field-by-field artefact comparison runs only when
// they all agree.
bool ArtefactCardState::operator==(const ArtefactCardState &other) const
{
    return isSelected == other.isSelected && lock == other.lock && isOpen == other.isOpen
           && canIgnoreProject == other.canIgnoreProject && showsSameArtefact(other);
}

ArtefactCardModel::ArtefactCardModel(QObject *parent) : QAbstractListModel(parent) {}

// The hash is left alone when ids and order match, since every id then keeps its row.
void ArtefactCardModel::setCards(const QList<ArtefactCardState> &cards)
{
    bool sameArtefacts = cards.size() == m_cards.size();
    for (qsizetype row = 0; sameArtefacts && row < cards.size(); ++row)
        sameArtefacts = cards.at(row).item().id == m_cards.at(row).item().id;
    if (!sameArtefacts) {
        beginResetModel();
        m_cards = cards;
        m_rows.clear();
        m_rows.reserve(m_cards.size());
        // Read through at(): the list is shared with the caller's, and a
        // write access would copy every card.
        for (qsizetype row = 0; row < m_cards.size(); ++row)
            m_rows.insert(m_cards.at(row).item().id, int(row));
        endResetModel();
        return;
    }
    QList<QUuid> changedContent;
    for (qsizetype row = 0; row < cards.size(); ++row) {
        if (m_cards.at(row) == cards.at(row))
            continue;
        // Must be asked before the row is overwritten below, while the old artefact is still there
        // to compare.
        if (!m_cards.at(row).showsSameArtefact(cards.at(row)))
            changedContent.append(cards[row].item().id);
        m_cards[row] = cards[row];
        const QModelIndex changed = index(int(row));
        Q_EMIT dataChanged(changed, changed);
    }
    // Sent after the loop, so a listener finds every row already updated.
    if (!changedContent.isEmpty())
        Q_EMIT contentChanged(changedContent);
}

void ArtefactCardModel::selectionChanged(const QList<QUuid> &ids, const QSet<QUuid> &selected)
{
    const auto span = review::applySelectionChange(
        ids, selected, [this](const QUuid &id) { return rowOf(id); },
        [this](int row, bool isSelected) {
            if (m_cards.at(row).isSelected == isSelected)
                return false;
            m_cards[row].isSelected = isSelected;
            return true;
        });
    // One range is signalled: a span of rows 2 to 7 also reports the rows between them, changed or
    // not.
    if (span)
        Q_EMIT dataChanged(index(span->first), index(span->last), {SelectedRole});
}

int ArtefactCardModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_cards.size());
}

QVariant ArtefactCardModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_cards.size())
        return {};
    const ArtefactCardState &card = m_cards.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return card.item().displayName;
    case Qt::AccessibleDescriptionRole:
        return card.item().path;
    case IdRole:
        return card.item().id;
    case SelectedRole:
        return card.isSelected;
    case OpenRole:
        return card.isOpen;
    default:
        return {};
    }
}
} // namespace tarnel
