#pragma once

// Measures how the GUI thread fares, for checking the start-up and scanning
// targets by hand: the time from the probe's start to the first paint of a
// window, and the longest stretch during which the GUI thread ran no timer.
// Switched on with TARNEL_TIMING=1; it prints its figures when it goes.

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QWidget;

namespace tarnel {

class TimingProbe final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TimingProbe)
public:
    static bool requested();

    explicit TimingProbe(QObject *parent = nullptr);
    ~TimingProbe() override;

    void watchFirstPaint(QWidget *window);

    qint64 firstPaintMilliseconds() const { return m_firstPaint; } // -1 before it
    qint64 longestStallMilliseconds() const { return m_longestStall; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void tick();

    QElapsedTimer m_clock;
    QTimer m_ticker;
    qint64 m_lastTick = 0;
    qint64 m_firstPaint = -1;
    qint64 m_longestStall = 0;
    qint64 m_longestStallAt = 0;
    QPointer<QWidget> m_window;
};

} // namespace tarnel
