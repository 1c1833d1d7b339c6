#include "shell/timingprobe.h"

#include <QEvent>
#include <QWidget>

#include <cstdio>

namespace tarnel {

namespace {

constexpr int kTickMilliseconds = 5;

} // namespace

bool TimingProbe::requested()
{
    return qEnvironmentVariable("TARNEL_TIMING") == QStringLiteral("1");
}

TimingProbe::TimingProbe(QObject *parent)
    : QObject(parent)
{
    m_clock.start();
    m_ticker.setInterval(kTickMilliseconds);
    m_ticker.setTimerType(Qt::PreciseTimer);
    connect(&m_ticker, &QTimer::timeout, this, &TimingProbe::tick);
    m_ticker.start();
}

TimingProbe::~TimingProbe()
{
    std::fprintf(stderr, "tarnel timing: first paint %lld ms, longest GUI-thread stall %lld ms (at %lld ms)\n",
                 static_cast<long long>(m_firstPaint), static_cast<long long>(m_longestStall),
                 static_cast<long long>(m_longestStallAt));
}

void TimingProbe::watchFirstPaint(QWidget *window)
{
    m_window = window;
    window->installEventFilter(this);
}

bool TimingProbe::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && m_firstPaint < 0 && event->type() == QEvent::Paint) {
        m_firstPaint = m_clock.elapsed();
        m_window->removeEventFilter(this);
    }
    return QObject::eventFilter(watched, event);
}

void TimingProbe::tick()
{
    const qint64 now = m_clock.elapsed();
    // The timer's own interval is not a stall.
    const qint64 stall = now - m_lastTick - kTickMilliseconds;
    if (stall > m_longestStall) {
        m_longestStall = stall;
        m_longestStallAt = now;
    }
    m_lastTick = now;
}

} // namespace tarnel
