/*
 * Reads the system's monotonic and processor-time clocks, as whole nanoseconds or as seconds.
 */
#include "External/Platform/PlatformTime.h"

#include <time.h>

uint64_t GetMonotonicTicks()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return uint64_t(now.tv_sec) * 1000000000ull + uint64_t(now.tv_nsec);
}

namespace
{
double ClockSeconds(clockid_t clock)
{
    timespec now;
    clock_gettime(clock, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

const uint64_t gStartTicks = GetMonotonicTicks();
}

double GetTimeSinceStartup()
{
    // Subtracting as integers first keeps the nanoseconds that a double would round off in a large
    // clock value.
    return double(GetMonotonicTicks() - gStartTicks) * 1e-9;
}

double GetProcessCpuSeconds()
{
    return ClockSeconds(CLOCK_PROCESS_CPUTIME_ID);
}

double GetThreadCpuSeconds()
{
    return ClockSeconds(CLOCK_THREAD_CPUTIME_ID);
}
