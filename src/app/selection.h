#pragma once

#include "app/selectionledger.h"
#include "model/artefactitem.h"
#include "model/cleanplan.h"
#include "model/enumerations.h"
#include "model/screenfocus.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>

namespace tarnel {

class ResultViews;
class ScanSessionController;

// What a clean request covers.
struct CleanScope {
    enum class Kind { groupSelection, singleItem, allSelected };
    Kind kind = Kind::allSelected;
    OpenedGroup group; // groupSelection only
    QUuid itemID;      // singleItem only

    static CleanScope groupSelection(OpenedGroup group) { return {Kind::groupSelection, std::move(group), {}}; }
    static CleanScope singleItem(const QUuid &id) { return {Kind::singleItem, {}, id}; }
    static CleanScope allSelected() { return {}; }
    bool operator==(const CleanScope &other) const;
};

// The clean plan the user builds: which artefacts of the result on screen are
// selected, the rules of what may be selected, and what the screens, the
// menus and a clean read from it. Nothing is added, and every list is empty,
// without a write authorisation; removing works at any time. Lives on the GUI
// thread and reads the scan session and, for a group's members, the result
// views; it signals only on a real change.
class Selection final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Selection)

public:
    Selection(const ScanSessionController &session, const ResultViews &views, QObject *parent = nullptr);

    static bool canSelect(const ArtefactItem &item) { return isSelectableArtefact(item); }

    const QSet<QUuid> &selectedItemIDs() const { return m_ledger.ids(); }
    // Counts every change, so that an owner can tell whether the user chose
    // something since a given moment.
    quint64 changeCount() const { return m_changes; }
    // The artefact of the result on screen with this ID, through the
    // selection's index (selected or not).
    const ArtefactItem *find(const QUuid &id) const;
    // A copy of that artefact, for an ID that may be absent (the detail
    // shown: navigation.detailItemID()).
    std::optional<ArtefactItem> itemWithID(const std::optional<QUuid> &id) const;

    void toggleSelection(const ArtefactItem &item);
    // The safe candidates that Review shows under the focus (all of them
    // without one).
    void selectSafe(const std::optional<ReviewFocus> &focus = std::nullopt);
    void selectSafeInGroup(const OpenedGroup &group);
    void deselectGroup(const OpenedGroup &group);
    // These artefacts are gone: none stays selected. What the session takes
    // out of its result arrives here by itself.
    void deselect(const QList<QUuid> &ids);
    void clearSelection();

    // Copies of the items, in result order: for a clean or an export, not
    // for a question about the selection (the answers below are kept).
    QList<ArtefactItem> selectedItems() const;
    QList<ArtefactItem> safeDefaultItems() const;
    QList<ArtefactItem> itemsForScope(const CleanScope &scope) const;
    QList<ArtefactItem> selectableGroupItems(const OpenedGroup &group) const;
    // The selected artefacts that can be cleaned, counted by safety level,
    // and the protected artefacts of the result.
    CleanPlanSummary selectionSummary() const;
    // Whether Select Safe over the whole result would add anything.
    bool selectSafeWouldAdd() const;

Q_SIGNALS:
    // Emitted just before selectedItemIDsChanged, with the artefacts whose
    // selection that change flipped: a list of thousands of rows updates
    // only theirs, a SelectionTally follows by them.
    void selectionChangedFor(const QList<QUuid> &ids);
    void selectedItemIDsChanged(const QSet<QUuid> &value);

private:
    // After the ledger changed these IDs: counted and signalled, when any.
    void didChange(const QList<QUuid> &changed);
    bool authorized() const;
    const QList<ArtefactItem> &artefacts() const;

    const ScanSessionController &m_session;
    const ResultViews &m_views;
    SelectionLedger m_ledger;
    quint64 m_changes = 0;
};

} // namespace tarnel
