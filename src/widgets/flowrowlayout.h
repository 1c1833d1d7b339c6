#pragma once

// A QLayout over flowRow: sizeHint, heightForWidth and setGeometry all ask
// the same function, so the height a parent reserves is the height the items
// are placed in. Items are measured at their size hints; hidden widgets take
// no place.
//
// The same layout puts texts beside the control they describe
// (setLeadingFillsLine): the texts take what the control leaves of the line
// and the control keeps to the trailing edge, until the texts would be too
// narrow to read beside it; then the control goes under them, still at the
// trailing edge, as a card's action bar gives way.

#include "widgets/flowrow.h"

#include <QLayout>
#include <QList>

#include <optional>

namespace tarnel {

class FlowRowLayout final : public QLayout {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FlowRowLayout)

public:
    explicit FlowRowLayout(int spacing, QWidget *parent = nullptr);
    ~FlowRowLayout() override;

    // The horizontal gap between neighbours and the vertical gap between rows.
    int flowSpacing() const { return m_flowSpacing; }
    void setFlowSpacing(int spacing);

    // The first item takes the width its line leaves, its height following
    // that width, and the last keeps to the trailing edge of its line. The
    // first counts as `narrowest` wide (or less where it needs less) when
    // the rows wrap, so the others go onto the next line before it would be
    // squeezed below that.
    void setLeadingFillsLine(int narrowest);

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;

    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    QList<QLayoutItem *> visibleItems() const;
    QList<QSize> sizesOf(const QList<QLayoutItem *> &items) const;
    FlowRowPlacement placementFor(const QList<QLayoutItem *> &items, int width) const;

    QList<QLayoutItem *> m_items;
    int m_flowSpacing;
    std::optional<int> m_leadingNarrowest;
};

} // namespace tarnel
