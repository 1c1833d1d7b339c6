#pragma once

// The side panel beside the group screen's cards that explains one artefact:
// what it is, why the scan found it, what a clean would do, how it rebuilds
// and what risks it carries. It ignores the artefact's folder, project or
// type, opens the rule composer prefilled from it, and moves it alone to the
// Trash. It changes nothing itself: every action is a store operation.

#include "model/artefactitem.h"
#include "screens/common/ignorerulecomposer.h"

#include <QPointer>
#include <QWidget>

class QScrollArea;
class QAbstractButton;

namespace tarnel {

class AppStore;

class ItemDetailPanel final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ItemDetailPanel)

public:
    static constexpr int panelWidth = 360;

    ItemDetailPanel(AppStore &store, const ArtefactItem &item, QWidget *parent = nullptr);

    const ArtefactItem &item() const { return m_item; }
    // Shows another artefact, or the same one after the store changed (a
    // clean started, the authorisation went); rebuilds only what changed.
    void setItem(const ArtefactItem &item);
    void refresh();

    bool isShowingComposer() const { return m_showingComposer; }
    IgnoreRuleComposer *composer() const { return m_composer; }
    void showComposer();
    void ignoreArtefactType();
    void moveToTrash();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Content;
    Content content() const;
    void rebuild();

    AppStore &m_store;
    ArtefactItem m_item;
    QScrollArea *m_scroll = nullptr;
    std::shared_ptr<Content> m_shown;
    bool m_showingComposer = false;
    QPointer<IgnoreRuleComposer> m_composer;
};

} // namespace tarnel
