#include "app/appclock.h"

namespace tarnel {

AppClock::AppClock(Clock clock, QObject *parent) : QObject(parent), m_clock(clock ? std::move(clock) : systemClock()) {}

} // namespace tarnel
