/*
 * Returns fixed absolute paths for the simulator and Docker tools, without checking whether
 * anything exists at them on this machine.
 */
#include "platform/toolpaths.h"

namespace tarnel::platform {

QString simulatorToolPath()
{
    return QStringLiteral("/usr/bin/xcrun");
}

DockerToolPaths dockerToolPaths()
{
    return DockerToolPaths{
        {QStringLiteral("/usr/local/bin/docker"), QStringLiteral("/opt/homebrew/bin/docker"),
         QStringLiteral("/usr/bin/docker")},
        QStringLiteral("/usr/bin/env"),
    };
}

} // namespace tarnel::platform
