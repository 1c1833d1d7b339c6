#pragma once

#include "base/datetext.h"
#include "kits/updates/flarionbridges.h"
#include "kits/updates/flarionconfig.h"

#include <chrono>
#include <memory>

namespace tarnel::platform {
class BundleInfo;
class SystemFacts;
class UrlOpener;
} // namespace tarnel::platform

namespace orv {

// TARNEL_UPDATE_CHECKS=off in the environment turns update checks off: the
// standard controller is not created, so nothing connects anywhere. The
// switch cannot point checks elsewhere.
bool updateChecksSwitchedOff();

struct FlarionStandardControllerOptions {
    // Plain http to 127.0.0.1 for tests with a loopback server; never set
    // from configuration or the environment.
    bool allowLoopbackHttp = false;
    std::chrono::milliseconds timeout{30'000};
    tarnel::Clock clock;                                        // empty: the system clock
    std::shared_ptr<tarnel::platform::UrlOpener> urlOpener;     // empty: the desktop's
    const tarnel::platform::SystemFacts *systemFacts = nullptr; // null: the running system
};

// Creates the update layer's standard controller, reading the running build
// from the bundle and the system version when the controller is created.
FlarionControllerFactory standardFlarionControllerFactory(const ORVFlarionConfig &config,
                                                          const tarnel::platform::BundleInfo &bundle,
                                                          FlarionStandardControllerOptions options = {});

} // namespace orv
