#pragma once

#include <cerrno>

namespace tarnel::platform {

// The refusals a file read answers as an errno, each one that none of its
// calls gives, so a caller tells them from the system's own.

// A FIFO, a device or a socket where a file was expected: reading one could
// block for ever. EFTYPE where the system has it.
#if defined(EFTYPE)
inline constexpr int notARegularFile = EFTYPE;
#else
inline constexpr int notARegularFile = EBADFD;
#endif

} // namespace tarnel::platform
