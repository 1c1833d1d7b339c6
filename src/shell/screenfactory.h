#pragma once

// How the window gets its screens. The shell knows no screen; the window
// target (src/window) fills this in with every screen that exists (the
// shell's tests hand it placeholders of their own).

#include "shell/detailhost.h"

#include <functional>

class QWidget;

namespace tarnel {

class AppStore;

struct ScreenFactory {
    // A screen for the detail column; nullptr (or an empty function) leaves the column empty.
    std::function<QWidget *(DetailScreen screen, AppStore &store, QWidget *parent)> detailScreen;
    // The onboarding content shown in the cover while onboarding is not completed.
    std::function<QWidget *(AppStore &store, QWidget *parent)> onboarding;
    // Window-level companions created once with the window (e.g. the clean confirmation alerts); parented to the window.
    std::function<void(AppStore &store, QWidget *window)> windowCompanions;
};

} // namespace tarnel
