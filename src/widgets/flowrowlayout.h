#pragma once

// A QLayout over flowRow: sizeHint, heightForWidth and setGeometry all ask
// the same function, so the height a parent reserves is the height the items
// are placed in. Items are measured at their size hints; hidden widgets take
// no place.

#include <QLayout>
#include <QList>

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

    QList<QLayoutItem *> m_items;
    int m_flowSpacing;
};

} // namespace tarnel
