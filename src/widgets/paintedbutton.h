#pragma once

#include <QAbstractButton>

namespace tarnel {

// A button drawn by its owner: the whole rectangle is the hit area, it takes
// the keyboard focus with Tab and is pressed with Space, and it knows when
// the pointer is over it. `paintContent` draws it; the style's focus ring,
// with the corners of what the button is, goes over it while it has the
// focus.
class PaintedButton : public QAbstractButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PaintedButton)

public:
    explicit PaintedButton(qreal focusRingRadius, QWidget *parent = nullptr);

    bool isHovered() const { return m_hovered; }

Q_SIGNALS:
    void hoveredChanged(bool hovered);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    // Draws the button under the ring; the default draws nothing.
    virtual void paintContent(QPainter &) {}

private:
    void setHovered(bool hovered);
    qreal m_focusRingRadius;
    bool m_hovered = false;
};

} // namespace tarnel
