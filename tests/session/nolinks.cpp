// Linked into a third build of the history recorder: every hard link is
// refused, as FAT refuses them, so the history's lock is made, flocked and
// then written.

#include <cerrno>

#include <unistd.h>

extern "C" int link(const char *, const char *) noexcept
{
    errno = EPERM;
    return -1;
}
