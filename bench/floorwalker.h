#pragma once

#include <QStringList>

namespace tarnel::bench {

// `tarnel-bench floor DIR...`: the least a parallel walk can cost on this
// machine, as a yardstick for the size engine. It prints the same byte total
// as `measure` over the same folders (allocated bytes of regular files, a
// file with several links once per folder, links not followed).
int runFloorCommand(const QStringList &arguments);

} // namespace tarnel::bench
