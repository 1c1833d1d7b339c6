#include "screens/common/minutetimer.h"

#include <QTimer>

namespace tarnel {

QTimer *refreshEveryMinute(QObject *owner, std::function<void()> refresh)
{
    constexpr int minuteMs = 60'000;
    auto *timer = new QTimer(owner);
    timer->setObjectName(QStringLiteral("minuteTimer"));
    timer->setInterval(minuteMs);
    // The minute is counted by the wall clock as a person reads it; a coarse
    // timer keeps an idle window from waking more than it must.
    timer->setTimerType(Qt::CoarseTimer);
    QObject::connect(timer, &QTimer::timeout, owner, std::move(refresh));
    timer->start();
    return timer;
}

} // namespace tarnel
