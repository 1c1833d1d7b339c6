#pragma once

// An indeterminate progress indicator of the small control size: a ring with
// an accent arc that turns while the amount of work is unknown. It turns only
// while it is shown, so a hidden one costs no timer.

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

namespace tarnel {

// Where the arc starts, in degrees counter-clockwise from three o'clock (as
// QPainter::drawArc counts), after `elapsedMs` of turning: one turn per
// period, clockwise.
constexpr qreal busyArcStartDegrees(qint64 elapsedMs, qint64 periodMs = 900)
{
    if (periodMs <= 0 || elapsedMs < 0)
        return 90;
    return 90 - qreal(elapsedMs % periodMs) * 360 / qreal(periodMs);
}

class BusyIndicator final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BusyIndicator)

public:
    static constexpr int diameter = 16;
    static constexpr qreal arcSpanDegrees = 100;

    explicit BusyIndicator(QWidget *parent = nullptr);

    bool isTurning() const { return m_frames.isActive(); }
    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QTimer m_frames;
    QElapsedTimer m_clock;
};

} // namespace tarnel
