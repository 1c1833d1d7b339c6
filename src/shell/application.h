#pragma once

#include "shell/contentview.h"

#include <memory>

class QApplication;

namespace tarnel {

// The application-wide look: the Fusion style with the dark palette.
void applyAppearance(QApplication &application);

// Start-up, in this order: the brand pack, the start-up services (which
// start update checking), then the one main window with its menus. The
// window is not shown yet.
std::unique_ptr<ContentView> startApplication(ScreenFactory screens, ContentViewOptions options = {});

} // namespace tarnel
