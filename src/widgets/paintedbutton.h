#pragma once

#include <QAbstractButton>

namespace tarnel {

// A button drawn by its owner: the whole rectangle is the hit area, it takes
// the keyboard focus with Tab and is pressed with Space, and it knows when
// the pointer is over it. `paint` draws it.
class PaintedButton : public QAbstractButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PaintedButton)

public:
    explicit PaintedButton(QWidget *parent = nullptr);

    bool isHovered() const { return m_hovered; }

Q_SIGNALS:
    void hoveredChanged(bool hovered);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    // Draws the button; the default draws nothing but the focus ring.
    virtual void paintContent(QPainter &painter);
    void paintFocusRing(QPainter &painter, qreal radius);

private:
    void setHovered(bool hovered);
    bool m_hovered = false;
};

} // namespace tarnel
