#pragma once

// The screen of one opened group (a project, an ecosystem or an artefact
// type): back button, header, chips, filters, the selection bar that cleans
// inside the group, the artefact cards and, beside them, the detail panel of
// one artefact. What it shows comes from its presenter, one value per
// change, and its controls ask the presenter; the cards are the presenter's
// model.

#include "app/changecoalescer.h"
#include "model/artefactitem.h"
#include "model/screenfocus.h"
#include "screens/review/groupdetailpresenter.h"
#include "screens/review/groupdetailtexts.h"
#include "screens/review/itemdetailpanel.h"
#include "widgets/viewpieces.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class QHBoxLayout;
class QLabel;
class QScrollArea;
class QVariantAnimation;
class QPushButton;

namespace tarnel {

class ArtefactCardListView;
class DetailPanelSlot;
class ElidedLabel;
class FilterChip;
class FlowRowLayout;

class GroupDetailView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GroupDetailView)

public:
    static constexpr double panelSlideSeconds = 0.22;

    // The item panel's rule composer asks for a folder through `askFolder`.
    GroupDetailView(GroupDetailPresenter &presenter, FolderAsker askFolder, QWidget *parent = nullptr);
    ~GroupDetailView() override;

    GroupDetailPresenter &presenter() const { return m_presenter; }
    const OpenedGroup &group() const { return m_presenter.group(); }

    ArtefactCardListView *cardList() const { return m_cards; }
    ItemDetailPanel *detailPanel() const { return m_panel; }
    QScrollArea *scrollArea() const { return m_scroll; }

    // Applies what the parts signalled since the last turn at once.
    void flushPendingUpdate() { m_presenter.deliverNow(); }
    int deliveryCount() const { return m_presenter.deliveryCount(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void apply(const GroupDetailScreen &screen, ChangeCoalescer::Parts parts);
    void applyHeader(const GroupDetailScreen &screen);
    void applySelectionBar(const GroupDetailScreen &screen);
    void applyDetail(const GroupDetailScreen &screen);
    void slidePanel(bool open);
    // The panel gives way to the cards: its open width for the screen's.
    void fitPanel();
    // The slot at rest, open or closed.
    void settlePanelSlot();
    QWidget *makeBackButton(const OpenedGroup &group);
    QWidget *makeTitleRow(const OpenedGroup &group);
    QWidget *makeSubtitle();
    QWidget *makeScanNeeded();
    QWidget *makeFilterChips(const OpenedGroup &group);
    QWidget *makeSelectionBar();
    QWidget *makeCardList();

    GroupDetailPresenter &m_presenter;
    FolderAsker m_askFolder;

    QScrollArea *m_scroll = nullptr;
    QWidget *m_content = nullptr;
    ElidedLabel *m_title = nullptr;
    QPointer<SafetyBadge> m_badge;
    QWidget *m_titleRow = nullptr;
    QHBoxLayout *m_titleRowLayout = nullptr;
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
    struct ShownFilterChip {
        ProjectFilter filter;
        FilterChip *chip;
    };
    QList<ShownFilterChip> m_filterChips;
    GlassPanel *m_selectionBar = nullptr;
    QLabel *m_selectionHeadline = nullptr;
    QLabel *m_selectionCaption = nullptr;
    QPushButton *m_selectButton = nullptr;
    QPushButton *m_moveButton = nullptr;
    ArtefactCardListView *m_cards = nullptr;
    QLabel *m_noMatch = nullptr;
    DetailPanelSlot *m_panelSlot = nullptr;
    QPointer<ItemDetailPanel> m_panel;
    QVariantAnimation *m_slide = nullptr;
    bool m_panelOpen = false;
};

} // namespace tarnel
