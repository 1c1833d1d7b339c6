#pragma once

#include "base/datetext.h"

#include <QDateTime>
#include <QObject>

namespace tarnel {

// The time the application reads: the texts relative to now ("Last scanned
// 3 minutes ago"), the dates of records, rules and exports. Every screen and
// part asks this one, so a fake clock given to the store reaches them all
// and no two readers disagree about when now is. It tells once a minute
// that texts relative to now may read differently. Lives on the GUI thread.
class AppClock final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppClock)

public:
    // Without a clock, the system's.
    explicit AppClock(Clock clock = {}, QObject *parent = nullptr);

    QDateTime now() const { return m_clock(); }
    // The same time as a strategy, for the lower floors that take one (the
    // cleaners, the Downloads scanner): a copy reads this clock.
    const Clock &clock() const { return m_clock; }

Q_SIGNALS:
    // Once a minute, by a timer that is the clock's child named
    // "minuteTimer": "Last scanned 3 minutes ago" may have gone stale.
    void minutePassed();

private:
    Clock m_clock;
};

} // namespace tarnel
