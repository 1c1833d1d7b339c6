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
    // Blocks of a mebibyte and more (a scan's item lists, the project
    // cards, their indexes) are mapped on their own and given back to the
    // system when freed. By default the allocator raises this bound to the
    // largest block freed so far (up to 32 MiB), after which such blocks are
    // carved from the arenas, where a freed one stays resident until
    // whatever lies above it is freed too: a scan of 100,000 projects kept
    // some 20 MB more that way, at no measurable cost in speed.
    constexpr int mappedFrom = 1 << 20;
    if (!std::getenv("MALLOC_MMAP_THRESHOLD_"))
        ::mallopt(M_MMAP_THRESHOLD, mappedFrom);
#endif
}

} // namespace tarnel::platform
