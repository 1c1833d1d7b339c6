#pragma once

namespace tarnel::platform {

// Grows the process's table of open descriptors to hold at least `count`
// (within the soft limit) while nothing else runs. The kernel grows the
// table on demand, and growing it while several threads open folders makes
// every one of them wait; a walk that will keep hundreds of folders open
// calls this before its threads start. The table never shrinks, so later
// calls cost nothing.
void reserveDescriptorTable(int count);

} // namespace tarnel::platform
