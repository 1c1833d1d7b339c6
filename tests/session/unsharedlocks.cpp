// Linked into a second build of the history recorder: every flock is taken
// at once, as through two mounts of one network home whose locks each
// machine keeps to itself. Two such recorders run at the same time as if no
// lock were there.

#include <sys/file.h>

extern "C" int flock(int, int) noexcept
{
    return 0;
}
