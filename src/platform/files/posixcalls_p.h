#pragma once

// System-call helpers the POSIX file system's source files share. Only the
// platform layer uses them.

#include <QByteArray>
#include <QtGlobal>

struct statx;

namespace tarnel::platform::posix {

// Writes everything, going on after a short write or an interrupt: 0 or errno.
int writeAll(int fd, const char *data, qint64 left);

// The file's exclusive lock (flock), waiting for it or not: 0, EWOULDBLOCK
// while another holds it, ENOLCK where the file system has no such locks,
// or the error. A signal's interruption is no answer. `callError`, where
// given, gets the call's own answer, for words that tell a file system
// without locks (EINVAL, EOPNOTSUPP) from one whose lock service is missing.
int lockExclusively(int fd, bool wait, int *callError = nullptr);

#if defined(__linux__)
// What the file system says of `path` (a link not followed; an empty path
// names nothing) or of the file open as `fd`: statx with `flags` added (such
// as AT_STATX_FORCE_SYNC), or where a kernel or a sandbox's filter refuses it
// (ENOSYS, EPERM) lstat or fstat, which give the basic fields only. 0 or errno.
int statusOf(const QByteArray &path, int flags, unsigned mask, struct statx &out);
int statusOf(int fd, int flags, unsigned mask, struct statx &out);
#endif

// The name of a temporary of the file `name` in its folder:
// ".<name>.tarnel-tmp-" and sixteen random letters and digits.
QByteArray temporaryName(const QByteArray &name);
// Whether `entry` is a name temporaryName gives for `name`, exactly.
bool isTemporaryOf(const char *entry, const QByteArray &name);

} // namespace tarnel::platform::posix
