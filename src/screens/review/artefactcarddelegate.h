#pragma once

// Measures and paints one artefact card of the group screen's list. The
// card controls (checkbox, path, "Reveal in Finder", the Ignore menu,
// "Details") are areas of its geometry, which the list hit-tests. A group can
// hold thousands of artefacts, so no card is a widget of its own, and what
// cards share is measured once.

#include "screens/common/rowtextgeometry.h"
#include "screens/review/artefactcardgeometry.h"
#include "screens/review/artefactcardmodel.h"
#include "screens/review/artefactcardtexts.h"

#include <QColor>
#include <QFontMetricsF>
#include <QHash>
#include <QMarginsF>
#include <QPixmap>
#include <QStyledItemDelegate>

#include <array>
#include <utility>
#include <vector>

namespace tarnel {

// The theme colour a card part of the given tone is drawn in.
QColor cardToneColor(CardTone tone);
// The parts of a card a user can act on.
enum class CardControl { none, checkbox, path, reveal, ignore, details };
// Where `control` stands in a card laid out as `geometry`; empty for none.
QRectF controlArea(const CardGeometry &geometry, CardControl control);

class ArtefactCardListView;

class ArtefactCardDelegate final : public QStyledItemDelegate, public RowTextGeometry {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ArtefactCardDelegate)

public:
    explicit ArtefactCardDelegate(ArtefactCardListView *view);

    CardGeometry geometry(const ArtefactCardState &card, qreal width) const;
    // The narrowest card whose action bar stands on one line; every card's
    // bar has the same controls.
    int oneLineActionBarCardWidth() const;
    // The style's focus ring around the control the keyboard is on: the
    // control's rectangle (card coordinates) grown by these margins, so that
    // the ring stands clear of its symbol and text, with these corners.
    static constexpr QMarginsF controlRingMargins{4, 3, 4, 3};
    static constexpr qreal controlRingRadius = 5;
    static QRectF focusRingBounds(const CardGeometry &geometry, CardControl control);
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
    // The name and the path as they fit their rectangles.
    QString shownName(const ArtefactItem &item, const CardGeometry &geometry) const;
    QString shownPath(const ArtefactItem &item, const CardGeometry &geometry) const;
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
    // The action bar's controls, the same on every card.
    CardPartSizes actionSizes() const;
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

} // namespace tarnel
