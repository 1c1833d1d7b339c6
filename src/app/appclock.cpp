#include "app/appclock.h"

#include <QTimer>

namespace tarnel {

AppClock::AppClock(Clock clock, QObject *parent) : QObject(parent), m_clock(clock ? std::move(clock) : systemClock())
{
    constexpr int minuteMs = 60'000;
    auto *minute = new QTimer(this);
    minute->setObjectName(QStringLiteral("minuteTimer"));
    minute->setInterval(minuteMs);
    // The minute is counted by the wall clock as a person reads it; a coarse
    // timer keeps an idle window from waking more than it must.
    minute->setTimerType(Qt::CoarseTimer);
    connect(minute, &QTimer::timeout, this, &AppClock::minutePassed);
    minute->start();
}

} // namespace tarnel
