#pragma once

// The group screen's artefact cards: a model of card states keyed by artefact
// id, a delegate that measures and paints one card, and a view whose card
// controls (checkbox, path, "Reveal in Finder", the Ignore menu, "Details")
// are hit areas of the delegate's geometry, reached with the mouse or with
// Tab and Space. A group can hold thousands of artefacts, so no card is a
// widget of its own.

#include "model/artefactitem.h"
#include "screens/common/rowtextgeometry.h"
#include "screens/review/artefactcardgeometry.h"
#include "screens/review/artefactcardtexts.h"

#include <QAbstractListModel>
#include <QFontMetricsF>
#include <QHash>
#include <QListView>
#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <QSet>
#include <QStyledItemDelegate>

#include <array>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QMenu;

namespace tarnel::platform {
class ClipboardWriter;
}

namespace tarnel {

// The theme colour a card part of the given tone is drawn in.
QColor cardToneColor(CardTone tone);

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

// The parts of a card a user can act on.
enum class CardControl { none, checkbox, path, reveal, ignore, details };

class ArtefactCardListView;

class ArtefactCardDelegate final : public QStyledItemDelegate, public RowTextGeometry {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ArtefactCardDelegate)

public:
    explicit ArtefactCardDelegate(ArtefactCardListView *view);

    CardGeometry geometry(const ArtefactCardState &card, qreal width) const;
    // The card's height at `width`, remembered for a card of the model.
    int cardHeight(const ArtefactCardState &card, int width) const;
    // The height of the model's card in `row` at `width`, remembered.
    int rowHeight(int row, int width) const;
    // The cards of `ids` changed: their heights are measured again.
    void forget(const QList<QUuid> &ids);
    // Forgets every card's height: the model holds other cards.
    void forgetAll();

    // The texts of a card as paint draws them, placed by geometry().
    QList<Text> rowTexts(const QRect &row, const QModelIndex &index) const override;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

private:
    // The name as it fits its rectangle.
    QString shownName(const ArtefactItem &item, const CardGeometry &geometry) const;
    QPixmap badgePixmap(SafetyLevel level, qreal ratio) const;
    QPixmap recentlyActivePixmap(qreal ratio) const;
    qreal reasonHeight(const QString &reason, qreal width) const;

    // The parts' natural sizes do not depend on the width, and most texts
    // recur from card to card (names, size texts, hints): each text is
    // measured once, so a card's parts are put together from remembered
    // widths with no store of their own per card. A card's height needs all
    // but the name's width (the name is elided on its one line), so the
    // name is measured only for a card that is painted or hit-tested
    // (`withName`).
    CardPartSizes partSizes(const ArtefactItem &item, bool withName) const;
    CardGeometry layOut(const ArtefactCardState &card, qreal width, bool withName) const;
    qreal textWidth(const QFontMetricsF &metrics, QHash<QString, qreal> &cache, const QString &text) const;
    // The slot of `width` in each row's remembered heights, taking the
    // oldest slot for a new width.
    int widthSlot(int width) const;

    ArtefactCardListView *m_view;
    QFontMetricsF m_nameMetrics;
    QFontMetricsF m_titleMetrics;
    QFontMetricsF m_captionMetrics;
    QFontMetricsF m_monoMetrics;
    QFontMetricsF m_labelMetrics;
    mutable QHash<QString, qreal> m_nameWidths;
    mutable QHash<QString, qreal> m_sizeTextWidths;        // in the title font
    mutable QHash<QString, qreal> m_pendingSizeTextWidths; // in the caption font
    mutable QHash<QString, qreal> m_hintWidths;
    // A few widths' heights are remembered per row, for the artefact the row
    // showed when they were measured: a list, not a table keyed by artefact,
    // as every card of a long list is asked for at each new width.
    static constexpr int rememberedWidths = 4;
    struct RowHeights {
        QUuid id;
        std::array<int, rememberedWidths> heights; // -1: not measured
    };
    mutable std::array<int, rememberedWidths> m_heightWidths; // -1: a free slot
    mutable int m_nextWidthSlot = 0;
    mutable std::vector<RowHeights> m_rowHeights;
    mutable QHash<std::pair<int, QString>, qreal> m_reasonHeights; // (width, reason) -> height
    mutable QHash<int, QPixmap> m_badges;
    mutable QPixmap m_recentlyActive;
};

class ArtefactCardListView final : public QListView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ArtefactCardListView)

public:
    explicit ArtefactCardListView(QWidget *parent = nullptr);

    ArtefactCardModel *cardModel() const { return m_model; }
    ArtefactCardDelegate *cardDelegate() const { return m_delegate; }

    // Controls in view (viewport) coordinates.
    QRect controlRect(int row, CardControl control) const;
    CardControl controlAt(const QPoint &position, int *row = nullptr) const;
    QString toolTipAt(const QPoint &position) const;
    // The control that Space acts on in the current card, while the list has focus.
    CardControl focusedControl() const { return m_focusedControl; }
    bool showsFocusRing() const { return m_keyboardFocus && hasFocus(); }
    void setFocusedControl(CardControl control);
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
    // The rectangle (in this widget's coordinates) that keyboard focus moved
    // to, for the surrounding scroll area to bring into view.
    void focusRectChanged(const QRect &rect);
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
    void copyPath(int row) const;
    void openIgnoreMenu(int row);

    ArtefactCardModel *m_model = nullptr;
    ArtefactCardDelegate *m_delegate = nullptr;
    CardControl m_focusedControl = CardControl::none;
    // The focus ring shows only while the keyboard moves through the cards.
    bool m_keyboardFocus = false;
    CardControl m_pressedControl = CardControl::none;
    int m_pressedRow = -1;
    QPointer<QMenu> m_ignoreMenu;
    platform::ClipboardWriter *m_clipboard = nullptr;
    // heightForWidth's last answer: (width, height).
    mutable std::optional<std::pair<int, int>> m_listHeight;
};

} // namespace tarnel
