/*
 * Reads the processor clocks of the process and the thread, which only count upwards, so a caller
 * subtracts a reading before the work from one after it.
 */
#include "measuring.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>

namespace tarnel::bench {

qint64 processorMs()
{
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    // Microseconds are added before dividing: 600 user and 600 system make 1 ms, not 0.
    return (static_cast<qint64>(usage.ru_utime.tv_sec) + usage.ru_stime.tv_sec) * 1000
           + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
}

qint64 threadProcessorNs()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<qint64>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

qint64 median(QList<qint64> values)
{
    std::sort(values.begin(), values.end());
    // Of 10, 20, 30, 40 index 2 is taken: 30.
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

void printValue(const char *name, qint64 value)
{
    std::printf("%s=%lld\n", name, static_cast<long long>(value));
}

void settleEvents()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

} // namespace tarnel::bench
