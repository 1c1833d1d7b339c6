#pragma once

// The screens of the application window, one case per screen that exists.

#include "shell/screenfactory.h"

namespace tarnel {

ScreenFactory makeScreenFactory();

} // namespace tarnel
