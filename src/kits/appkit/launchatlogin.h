#pragma once

#include "platform/loginitem.h"

#include <memory>
#include <optional>

namespace orv {

// Whether the desktop opens the application at login. The truth lives in
// the system's login item; nothing is kept here.
struct ORVLaunchAtLoginToggle {
    ORVLaunchAtLoginToggle() = delete;

    struct LaunchAtLoginError {
        enum class Kind { underlying, unavailableOnThisOSVersion };
        Kind kind = Kind::underlying;
        tarnel::platform::LoginItemFailure underlying; // what the system said
        bool operator==(const LaunchAtLoginError &) const = default;
    };

    // The running application's login item (an autostart entry on Linux).
    static std::shared_ptr<tarnel::platform::LoginItemService> defaultService();

    static bool isEnabled(tarnel::platform::LoginItemService &service);
    // Asks the system even when the state already matches; nothing on success.
    static std::optional<LaunchAtLoginError> setEnabled(tarnel::platform::LoginItemService &service, bool enabled);

    static bool isEnabled() { return isEnabled(*defaultService()); }
    static std::optional<LaunchAtLoginError> setEnabled(bool enabled) { return setEnabled(*defaultService(), enabled); }
};

} // namespace orv
