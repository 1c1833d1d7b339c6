/*
 * Passes questions and changes about the login item straight to the platform service the caller
 * supplies, keeping no state between calls.
 */
#include "kits/appkit/launchatlogin.h"

namespace orv {

std::shared_ptr<tarnel::platform::LoginItemService> ORVLaunchAtLoginToggle::defaultService()
{
    return std::make_shared<tarnel::platform::XdgAutostartEntry>(
        tarnel::platform::XdgAutostartEntry::forCurrentApplication());
}

bool ORVLaunchAtLoginToggle::isEnabled(tarnel::platform::LoginItemService &service)
{
    return service.isEnabled();
}

std::optional<ORVLaunchAtLoginToggle::LaunchAtLoginError> ORVLaunchAtLoginToggle::setEnabled(
    tarnel::platform::LoginItemService &service, bool enabled)
{
    // The service reports trouble as a returned value, so an empty optional means success.
    if (const std::optional<tarnel::platform::LoginItemFailure> failure = service.setEnabled(enabled))
        return LaunchAtLoginError{LaunchAtLoginError::Kind::underlying, *failure};
    return std::nullopt;
}

} // namespace orv
