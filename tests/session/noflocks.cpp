// Linked into a fourth build of the history recorder: every flock is refused
// with ENOLCK, as an NFS home without its lock daemon refuses them, so the
// history's lock is judged by what it says alone.

#include <cerrno>

#include <sys/file.h>

extern "C" int flock(int, int) noexcept
{
    errno = ENOLCK;
    return -1;
}
