#pragma once

// Measures how the GUI thread fares, for checking the start-up and scanning
// targets by hand: the time from the probe's start to the first paint of a
// window, the longest stretch during which the GUI thread ran no timer, and
// how much of it the thread spent working (the rest, on a loaded machine, is
// time it waited for a processor).
// Switched on with TARNEL_TIMING; it prints its figures when it goes. Besides
// "1" (measure while the user works), two scripted runs print their figures
// and quit: "startup" quits two seconds after the start-up task ended, and
// "scan:<folder>" then completes onboarding, adds the folder to the scan
// folders, runs the Scan menu's command and quits when the scan has ended.

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QAction;
class QWidget;

namespace tarnel {

class ContentView;

// Triggers `action` once, now if it is enabled, else on the turn it becomes
// enabled: a command is enabled from the stores' signals, which may come
// after the change that allows it (the Scan command, after onboarding).
void triggerOnceEnabled(QAction *action);

class TimingProbe final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TimingProbe)
public:
    static bool requested();

    explicit TimingProbe(QObject *parent = nullptr);
    ~TimingProbe() override;

    void watchFirstPaint(QWidget *window);
    // Runs the script TARNEL_TIMING names, if any, on `window`.
    void runScript(ContentView *window);
    // Prints the longest stall since the previous report, under `phase`, and starts over.
    void reportPhase(const char *phase);

    qint64 firstPaintMilliseconds() const { return m_firstPaint; } // -1 before it
    qint64 longestStallMilliseconds() const { return m_longestStall; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void tick();

    QElapsedTimer m_clock;
    QElapsedTimer m_scanClock;
    QTimer m_ticker;
    qint64 m_lastTick = 0;
    qint64 m_firstPaint = -1;
    qint64 m_eventLoopAt = -1;
    qint64 m_longestStall = 0;
    qint64 m_longestStallAt = 0;
    qint64 m_longestStallBusy = 0;
    qint64 m_longestBusy = 0;
    qint64 m_longestBusyAt = 0;
    qint64 m_lastCpu = 0;
    QPointer<QWidget> m_window;
};

} // namespace tarnel
