#include "platform/descriptortable.h"

#include <algorithm>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace tarnel::platform {

void reserveDescriptorTable(int count)
{
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return;
    // Each slot costs a few bytes for the life of the process: no walk needs
    // more than this many at once.
    constexpr int largestReservation = 1 << 16;
    count = std::min(count, largestReservation);
    const rlim_t highest = std::min<rlim_t>(static_cast<rlim_t>(std::max(count, 0)), limit.rlim_cur) - 1;
    if (count < 64 || highest < 64)
        return;
    // A duplicate at the highest slot makes the kernel size the table for it
    // at once; the slot is given back straight away.
    const int probe = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (probe < 0)
        return;
    const int high = ::fcntl(probe, F_DUPFD_CLOEXEC, static_cast<int>(highest));
    if (high >= 0)
        ::close(high);
    ::close(probe);
}

} // namespace tarnel::platform
