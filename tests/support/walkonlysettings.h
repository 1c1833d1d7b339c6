#pragma once

#include "config/scansettings.h"

namespace tarnel::testing {

// Scan settings with every further source (developer locations, simulators,
// Docker) off, so that a scan reads only the folders a test built.
inline ScanSettings walkOnlySettings()
{
    ScanSettings settings;
    settings.scanXcode = false;
    settings.scanSwiftPM = false;
    settings.scanPackageManagerCaches = false;
    settings.scanOSCaches = false;
    settings.scanSimulators = false;
    settings.scanDocker = false;
    return settings;
}

} // namespace tarnel::testing
