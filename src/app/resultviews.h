#pragma once

#include "app/resultcards.h"
#include "model/artefactitem.h"
#include "model/enumerations.h"
#include "model/groupcard.h"
#include "model/scanresult.h"
#include "model/screenfocus.h"

#include <QList>
#include <QObject>

#include <optional>

namespace tarnel {

class Navigation;
class ScanSessionController;

// What the screens show of the result on screen, derived from it once per
// change and shared by every screen that asks: the overview's filtered
// items and their cards, the project cards of the whole result, the opened
// group's items, card and project. It follows the session's result and the
// navigation's overview filter by signal itself, and is connected to them
// before any screen is: a screen told of a change reads the new views.
// Lives on the GUI thread.
class ResultViews final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ResultViews)

public:
    ResultViews(const ScanSessionController &session, const Navigation &navigation, QObject *parent = nullptr);

    // The result's items the overview's filter admits (the result itself
    // without a filter). Kept until the result or the filter changes.
    ScanResult overviewItems() const;
    // The project cards of the whole result, the System card apart. While a
    // scan runs they are made off the GUI thread: these are then the latest
    // finished ones, and projectCardsChanged tells when newer ones are ready.
    StorageCards projectStorage();
    // Whether the project cards above are behind the result on screen.
    bool projectCardsAreBehind() const;
    // The cards of the overview's filtered items in `mode`, split alike.
    StorageCards overviewStorage(GroupingMode mode);
    // The project a project group stands for: the one at the group's root,
    // else the first under it.
    std::optional<ProjectContext> groupProjects(const OpenedGroup &group) const;
    std::optional<GroupCard> openedGroupCard(const OpenedGroup &group) const;
    // The group's artefacts, largest first.
    QList<ArtefactItem> groupItems(const OpenedGroup &group) const;

Q_SIGNALS:
    // Project cards made off the GUI thread are ready (see projectStorage).
    void projectCardsChanged();

private:
    void resultChanged();
    void dropOverviewItems();

    const ScanSessionController &m_session;
    const Navigation &m_navigation;
    ResultCards m_cards;
    // The overview's filtered result, kept until the result or the filter
    // changes (the overview asks for it on every redraw).
    mutable ScanResult m_overviewItems;
    mutable bool m_overviewItemsAreCurrent = false;
};

} // namespace tarnel
