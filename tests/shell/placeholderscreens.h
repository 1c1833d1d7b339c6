#pragma once

// Screens for the shell's tests, which build the window without the real
// screens: an empty state named after each screen ("placeholder-" and the
// screen's object name) and an onboarding whose button completes it.

#include "shell/screenfactory.h"

class QWidget;

namespace tarnel {

class AppStore;

namespace testing {

QWidget *makePlaceholderScreen(DetailScreen screen);
QWidget *makePlaceholderOnboarding(AppStore &store);

// `screens` with a placeholder wherever it builds nothing: a screen it
// leaves out or answers with nullptr, and the onboarding when it has none.
ScreenFactory withPlaceholders(ScreenFactory screens = {});

} // namespace testing

} // namespace tarnel
