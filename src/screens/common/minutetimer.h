#pragma once

#include <QObject>

#include <functional>

class QTimer;

namespace tarnel {

// Relative texts ("Last scanned 3 minutes ago") go stale while a screen
// stays open: this calls `refresh` once a minute for as long as `owner`
// lives. The timer is the owner's child named "minuteTimer".
QTimer *refreshEveryMinute(QObject *owner, std::function<void()> refresh);

} // namespace tarnel
