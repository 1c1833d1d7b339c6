#pragma once

#include <cstddef>

namespace tarnel {

// Asks the kernel to back the whole 2 MB pieces of a fresh buffer of many
// megabytes with huge pages. A saved scan is read into tens of megabytes of
// new memory and parsed into as much again; in 4 KB pages every first touch
// of a page is a fault, and on virtual machines that is most of what filling
// the buffer costs. Only advice: nothing changes where the kernel declines,
// or on systems without it. Call it before the memory is first written.
void adviseLargeBuffer(void *data, std::size_t size);

} // namespace tarnel
