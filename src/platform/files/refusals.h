#pragma once

#include <cerrno>

namespace tarnel::platform {

// The refusals a file read and the locks answer as an errno, each one that
// none of their calls gives, so a caller tells them from the system's own.

// A FIFO, a device or a socket where a file was expected: reading or locking
// one could block for ever. EFTYPE where the system has it.
#if defined(EFTYPE)
inline constexpr int notARegularFile = EFTYPE;
#else
inline constexpr int notARegularFile = EBADFD;
#endif

// A lock file that belongs to another user: this user's processes could not
// all open it, and whoever made it is none of them.
inline constexpr int lockFileOfAnotherUser = EUSERS;

} // namespace tarnel::platform
