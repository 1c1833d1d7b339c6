// Linked into a third build of the history recorder: every hard link is
// refused, and so is every rename that must not replace, as FAT through FUSE
// refuses them, so the history's lock is made, flocked and then written.

#include <cerrno>

#include <stdio.h>
#include <unistd.h>

extern "C" int link(const char *, const char *) noexcept
{
    errno = EPERM;
    return -1;
}

extern "C" int renameat2(int, const char *, int, const char *, unsigned) noexcept
{
    errno = EINVAL;
    return -1;
}
