#pragma once

#include <QString>

#include <functional>

namespace tarnel::platform {

// Where Linux tells whether the machine saves power. The kernel's ACPI
// platform profile ("low-power" when on) and the state file that
// power-profiles-daemon keeps ("Profile=power-saver"); a file that is missing
// or unreadable simply says nothing.
struct PowerProfileSources {
    QString platformProfileFile = QStringLiteral("/sys/firmware/acpi/platform_profile");
    QString powerProfilesStateFile = QStringLiteral("/var/lib/power-profiles-daemon/state.ini");
};

// True when either source reports a power-saving profile; off when neither
// can be read. Read anew on every call (a scan reads it once when it starts).
bool isLowPowerModeEnabled(const PowerProfileSources &sources = PowerProfileSources());

// Injectable form for code that decides once per run.
using LowPowerProbe = std::function<bool()>;

} // namespace tarnel::platform
