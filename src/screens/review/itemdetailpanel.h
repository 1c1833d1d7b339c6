#pragma once

// The side panel beside the group screen's cards that explains one artefact:
// what it is, why the scan found it, what a clean would do, how it rebuilds
// and what risks it carries. It ignores the artefact's folder, project or
// type, opens the rule composer prefilled from it, and moves it alone to the
// Trash. It shows what its presenter reads and changes nothing itself: every
// action is the presenter's.

#include "model/artefactitem.h"
#include "screens/common/ignorerulecomposer.h"
#include "screens/review/itemdetailpresenter.h"

#include <QPointer>
#include <QWidget>

class QAbstractButton;
class QLayout;
class QScrollArea;

namespace tarnel {

class ItemDetailPanel final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ItemDetailPanel)

public:
    // Its width beside the cards, where the screen has room for both; it
    // gives way to the cards down to its minimum size hint.
    static constexpr int panelWidth = 360;

    // The rule composer asks for a folder through `askFolder`.
    ItemDetailPanel(ItemDetailPresenter &presenter, const ItemDetail &detail, FolderAsker askFolder,
                    QWidget *parent = nullptr);

    const ArtefactItem &item() const { return m_shown.item; }
    // Shows another artefact, or the same one after the parts changed (a
    // clean started, the authorisation went); rebuilds only when it differs.
    void setDetail(const ItemDetail &detail);

    bool isShowingComposer() const { return m_showingComposer; }
    IgnoreRuleComposer *composer() const { return m_composer; }
    void showComposer();
    void ignoreArtefactType();
    void moveToTrash();

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuild();
    QLayout *buildHeader(const ArtefactItem &item);
    QLayout *buildIgnoreRow(const ArtefactItem &item);
    QWidget *buildMoveSection(const MoveSection &move);

    ItemDetailPresenter &m_presenter;
    FolderAsker m_askFolder;
    ItemDetail m_shown;
    QScrollArea *m_scroll = nullptr;
    bool m_showingComposer = false;
    QPointer<IgnoreRuleComposer> m_composer;
};

} // namespace tarnel
