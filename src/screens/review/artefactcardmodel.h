#pragma once

// The group screen's cards as a list model: one card state per artefact,
// keyed by artefact id, so a selection change touches only its cards' rows.

#include "model/artefactitem.h"
#include "screens/review/artefactcardtexts.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QSet>
#include <QUuid>

namespace tarnel {

// Everything one card shows; the screen derives it from the store. The
// artefact is `items[index]`: the cards of a group share the group's list
// rather than each holding a copy of its artefact.
struct ArtefactCardState {
    QList<ArtefactItem> items;
    qsizetype index = 0;
    bool isSelected = false;
    CardLock lock = CardLock::none;
    bool isOpen = false;
    bool canIgnoreProject = false;

    // A card of its own list of one.
    static ArtefactCardState of(ArtefactItem item);

    const ArtefactItem &item() const { return items.at(index); }
    // The same artefact, whichever list holds it.
    bool showsSameArtefact(const ArtefactCardState &other) const;
    bool operator==(const ArtefactCardState &other) const;
};

class ArtefactCardModel final : public QAbstractListModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ArtefactCardModel)

public:
    enum Role {
        IdRole = Qt::UserRole + 1, // the artefact's QUuid
        SelectedRole,
        OpenRole,
    };

    explicit ArtefactCardModel(QObject *parent = nullptr);

    // The same artefacts in the same order change only the rows that differ,
    // so a toggle repaints one card; any other list resets the model.
    void setCards(const QList<ArtefactCardState> &cards);
    // Only the selection of `ids` changed, to what `selected` says of them:
    // only their rows are looked at and signalled, with no copy of any
    // artefact.
    void selectionChanged(const QList<QUuid> &ids, const QSet<QUuid> &selected);
    const QList<ArtefactCardState> &cards() const { return m_cards; }
    const ArtefactCardState &card(int row) const { return m_cards.at(row); }
    int rowOf(const QUuid &id) const { return m_rows.value(id, -1); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

Q_SIGNALS:
    // Rows whose artefact changed (not only its selection or open state):
    // their height may differ.
    void contentChanged(const QList<QUuid> &ids);

private:
    QList<ArtefactCardState> m_cards;
    QHash<QUuid, int> m_rows;
};

} // namespace tarnel
