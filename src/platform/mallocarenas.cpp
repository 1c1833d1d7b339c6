#include "platform/mallocarenas.h"

#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tarnel::platform {

void boundMallocArenas()
{
#if defined(__GLIBC__)
    // Four: measured on a scan of 100,000 folders, as fast as the default
    // (two made the scan's threads wait for one another), with less memory
    // held by arenas.
    constexpr int arenas = 4;
    if (!std::getenv("MALLOC_ARENA_MAX"))
        ::mallopt(M_ARENA_MAX, arenas);
#endif
}

} // namespace tarnel::platform
