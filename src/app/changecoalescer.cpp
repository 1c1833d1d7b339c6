/*
 * Folds marked parts into one pending bit set and hands their union to a callback when a
 * single-shot timer fires.
 */
#include "app/changecoalescer.h"

#include <algorithm>
#include <utility>

namespace tarnel {

ChangeCoalescer::ChangeCoalescer(std::function<void(Parts)> deliver, QObject *parent)
    : QObject(parent)
    , m_deliver(std::move(deliver))
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &ChangeCoalescer::deliver);
}

void ChangeCoalescer::setThrottle(int minimumIntervalMs, std::function<bool()> throttles)
{
    m_minimumIntervalMs = minimumIntervalMs;
    m_throttles = std::move(throttles);
}

void ChangeCoalescer::mark(Parts parts)
{
    if (parts == 0)
        return;
    m_pending |= parts;
    const bool throttled = m_minimumIntervalMs > 0 && m_throttles && m_throttles();
    // A delivery held back while the throttle held goes on the next turn
    // once it no longer does (the scan ended).
    if (m_timer.isActive() && (throttled || m_timer.interval() == 0))
        return;
    int delay = 0;
    // Waits just the rest of the interval: with 500 ms set and 120 ms gone since the last
    // delivery, 380 ms. Before a first delivery the clock is not valid and the delay stays 0.
    if (throttled && m_sinceDelivery.isValid())
        delay = int(std::max<qint64>(0, m_minimumIntervalMs - m_sinceDelivery.elapsed()));
    m_timer.start(delay);
}

void ChangeCoalescer::deliverNow()
{
    deliver();
}

void ChangeCoalescer::deliver()
{
    m_timer.stop();
    // Emptied before the callback runs, so a mark made inside it starts a fresh set.
    const Parts changed = std::exchange(m_pending, 0);
    if (changed == 0)
        return;
    m_deliver(changed);
    m_sinceDelivery.start();
}

} // namespace tarnel
