#pragma once

// The one rule for a presenter that reads the clock: what it shows relative
// to now ("Last scanned 3 minutes ago", "Modified 2 days ago", the Today and
// Yesterday sections) goes stale as the clock moves, so every such presenter
// is made through followingTheClock and hears each minute the clock tells.
// Its minutePassed() works out again what may now read differently.

#include "app/appclock.h"

#include <QObject>

#include <memory>

namespace tarnel {

template <typename Presenter>
std::unique_ptr<Presenter> followingTheClock(std::unique_ptr<Presenter> presenter, const AppClock &clock)
{
    QObject::connect(&clock, &AppClock::minutePassed, presenter.get(), &Presenter::minutePassed);
    return presenter;
}

} // namespace tarnel
