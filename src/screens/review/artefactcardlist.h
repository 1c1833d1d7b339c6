#pragma once

// The group screen's artefact cards as one list: the view whose card
// controls (checkbox, path, "Reveal in Finder", the Ignore menu, "Details")
// are hit areas of the delegate's geometry, reached with the mouse or with
// Tab and Space. The model and the delegate live in files of their own.

#include "kits/ui/style.h"
#include "screens/review/artefactcarddelegate.h"
#include "screens/review/artefactcardmodel.h"

#include <QListView>
#include <QMenu>
#include <QPointer>

#include <optional>
#include <utility>

namespace tarnel::platform {
class ClipboardWriter;
}

namespace tarnel {

class ArtefactCardListView final : public QListView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ArtefactCardListView)

public:
    // Shows a model of its own until setCardModel hands it another.
    explicit ArtefactCardListView(QWidget *parent = nullptr);

    ArtefactCardModel *cardModel() const { return m_model; }
    // Shows `model`'s cards from now on; the list's own model goes. A screen
    // hands its model over once the list is in place: a model that already
    // holds thousands of cards would otherwise be laid out again, at widths
    // never shown, as the list is styled and put into the screen's tree.
    void setCardModel(ArtefactCardModel *model);
    ArtefactCardDelegate *cardDelegate() const { return m_delegate; }

    // Controls in view (viewport) coordinates.
    QRect controlRect(int row, CardControl control) const;
    CardControl controlAt(const QPoint &position, int *row = nullptr) const;
    QString toolTipAt(const QPoint &position) const;
    // The control that Space acts on in the current card, while the list has focus.
    CardControl focusedControl() const { return m_focusedControl; }
    // Only while the keyboard is in use, as every ring (kits/ui/focuswatch.h):
    // focus moved on after a click shows none, whatever its reason, and a
    // key pressed after a click (Escape closing the panel) shows it.
    bool showsFocusRing() const { return orv::ORVStyle::showsFocusRing(*this); }
    void setFocusedControl(CardControl control);
    // Gives the keyboard back to `control` of the card showing `id` (the
    // list itself when no card shows it), as a closing panel does: the page
    // stays where it is unless the control is out of view.
    void returnFocusTo(const QUuid &id, CardControl control);
    // Runs what a click on the control does.
    void activate(int row, CardControl control);
    // The Ignore menu while it is open.
    QMenu *ignoreMenu() const { return m_ignoreMenu; }

    // Where Copy writes the focused card's path; the system clipboard unless a
    // test hands in another.
    void setClipboardWriter(platform::ClipboardWriter *writer) { m_clipboard = writer; }

    // The list is as tall as its cards: the screen's scroll area scrolls it.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // What the card controls ask for; the screen answers with store calls.
    void toggleRequested(const tarnel::ArtefactItem &item);
    void detailsRequested(const tarnel::ArtefactItem &item);
    void revealRequested(const tarnel::ArtefactItem &item);
    void ignoreFolderRequested(const tarnel::ArtefactItem &item);
    void ignoreProjectRequested(const tarnel::ArtefactItem &item);
    void ignoreTypeRequested(const tarnel::ArtefactItem &item);

protected:
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QList<int> &roles = QList<int>()) override;
    bool focusNextPrevChild(bool next) override;
    void focusInEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    QList<CardControl> focusableControls(int row) const;
    void announceFocus();
    void keepPlaceInView();
    void copyPath(int row) const;
    void openIgnoreMenu(int row);

    ArtefactCardModel *m_model = nullptr;
    ArtefactCardDelegate *m_delegate = nullptr;
    CardControl m_focusedControl = CardControl::none;
    CardControl m_pressedControl = CardControl::none;
    int m_pressedRow = -1;
    QPointer<QMenu> m_ignoreMenu;
    platform::ClipboardWriter *m_clipboard = nullptr;
    // The card the keyboard was on when the model began a reset.
    QUuid m_currentBeforeReset;
    // heightForWidth's last answer: (width, height).
    mutable std::optional<std::pair<int, int>> m_listHeight;
};

} // namespace tarnel
