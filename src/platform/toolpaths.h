#pragma once

#include <QString>
#include <QStringList>

namespace tarnel::platform {

// Where the simulator control front end lives. Linux has none, so running it
// simply fails to start and the simulator source reports no devices.
QString simulatorToolPath();

// Where a Docker client is looked for: fixed install locations first, in
// order, then the environment lookup tool, which finds `docker` through the
// inherited search path.
struct DockerToolPaths {
    QStringList candidates;
    QString environmentTool;
};

DockerToolPaths dockerToolPaths();

} // namespace tarnel::platform
