#pragma once

// The screen of one opened group (a project, an ecosystem or an artefact
// type): back button, header, chips, filters, the selection bar that cleans
// inside the group, the artefact cards and, beside them, the detail panel of
// one artefact. Everything comes from the store; the screen's own state is
// the filter. Store signals are gathered and applied once per turn of the
// event loop, so a scan's stream of interim results or a Select Safe over
// thousands of artefacts costs one rebuild.

#include "app/selectionledger.h"
#include "model/artefactitem.h"
#include "model/screenfocus.h"
#include "screens/review/groupdetailtexts.h"
#include "screens/review/itemdetailpanel.h"
#include "widgets/viewpieces.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QScrollArea;
class QVariantAnimation;
class QAbstractButton;
class QPushButton;

namespace tarnel {

class AppStore;
class Selection;
class ArtefactCardListView;
class ElidedLabel;
class FilterChip;
class FlowRowLayout;

class GroupDetailView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GroupDetailView)

public:
    static constexpr double panelSlideSeconds = 0.22;

    GroupDetailView(AppStore &store, const OpenedGroup &group, QWidget *parent = nullptr);
    ~GroupDetailView() override;

    const OpenedGroup &group() const { return m_group; }
    ProjectFilter filter() const { return m_filter; }
    void selectFilter(ProjectFilter filter);

    // The back button: the group closes, then the detail artefact.
    void closeGroup();
    // Escape: the panel first, the group when no panel is open.
    void handleEscape();
    void showDetails(const ArtefactItem &item);
    void ignoreType(const ArtefactItem &item);
    void moveSelected();

    ArtefactCardListView *cardList() const { return m_cards; }
    ItemDetailPanel *detailPanel() const { return m_panel; }
    QScrollArea *scrollArea() const { return m_scroll; }

    // Applies what the store signalled since the last turn at once.
    void flushPendingUpdate();
    int rebuildCount() const { return m_rebuilds; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    enum Part { groupPart = 1, selectionPart = 2, detailPart = 4, cleaningPart = 8, filterPart = 16 };

    void schedule(int parts);
    void rebuildGroup();
    void rebuildHeader();
    void rebuildSelectionBar();
    void rebuildCards();
    void rebuildDetail();
    void slidePanel(bool open);
    QWidget *makeSelectionBar();

    AppStore &m_store;
    Selection &m_selection;
    const OpenedGroup m_group;
    ProjectFilter m_filter = ProjectFilter::all;

    // What the last full rebuild read from the store.
    QList<ArtefactItem> m_items;
    std::optional<GroupCard> m_card;
    // The group's selectable artefacts (none without a write authorisation)
    // and how many of them are selected, followed change by change.
    SelectionTally m_groupSelection;

    int m_dirty = 0;
    bool m_updateScheduled = false;
    int m_rebuilds = 0;

    QScrollArea *m_scroll = nullptr;
    QWidget *m_content = nullptr;
    ElidedLabel *m_title = nullptr;
    QPointer<SafetyBadge> m_badge;
    QWidget *m_titleRow = nullptr;
    QLabel *m_subtitle = nullptr;
    QWidget *m_headerChips = nullptr;
    // Why the cards show padlocks: the result may not be cleaned until the
    // next scan, as the Overview's banner says.
    QWidget *m_scanNeeded = nullptr;
    QLabel *m_scanNeededLastScan = nullptr;
    QLabel *m_scanNeededMessage = nullptr;
    QPushButton *m_scanNeededButton = nullptr;
    FlowRowLayout *m_headerChipsLayout = nullptr;
    QList<HeaderChip> m_shownChips;
    QList<FilterChip *> m_filterChips;
    GlassPanel *m_selectionBar = nullptr;
    QLabel *m_selectionHeadline = nullptr;
    QLabel *m_selectionCaption = nullptr;
    QPushButton *m_selectButton = nullptr;
    QAbstractButton *m_moveButton = nullptr;
    ArtefactCardListView *m_cards = nullptr;
    QLabel *m_noMatch = nullptr;
    QWidget *m_panelSlot = nullptr;
    QPointer<ItemDetailPanel> m_panel;
    QVariantAnimation *m_slide = nullptr;
    bool m_panelOpen = false;
};

} // namespace tarnel
