#pragma once

// System-call helpers the POSIX file system's source files share. Only the
// platform layer uses them.

#include <QtGlobal>

namespace tarnel::platform::posix {

// Writes everything, going on after a short write or an interrupt: 0 or errno.
int writeAll(int fd, const char *data, qint64 left);

// The file's exclusive lock (flock), waiting for it or not: 0, EWOULDBLOCK
// while another holds it, ENOLCK where the file system has no such locks.
int lockExclusively(int fd, bool wait);

} // namespace tarnel::platform::posix
