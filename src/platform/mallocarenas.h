#pragma once

namespace tarnel::platform {

// Bounds how many arenas the C library's allocator keeps, on glibc. Each
// thread that allocates may otherwise get an arena of its own, up to eight
// per processor, and an arena keeps the memory freed into it: a scan's
// workers left the process holding some hundreds of megabytes that nothing
// used. Large blocks are mapped on their own, so that freeing one gives its
// memory back. Called once at start-up, before the first worker thread; a
// MALLOC_ARENA_MAX or MALLOC_MMAP_THRESHOLD_ the user set wins. Does nothing
// elsewhere.
void boundMallocArenas();

} // namespace tarnel::platform
