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
const uint64_t gStartTicks = GetMonotonicTicks();
}

double GetTimeSinceStartup()
{
    return double(GetMonotonicTicks() - gStartTicks) * 1e-9;
}
