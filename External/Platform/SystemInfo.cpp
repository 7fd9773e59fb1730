#include "External/Platform/SystemInfo.h"

#include <sched.h>
#include <sys/sysinfo.h>
#include <unistd.h>

int CountUsableProcessors()
{
    // A process confined to some processors (a container, a CI runner, taskset)
    // still sees every processor of the machine as online: threads sized from
    // that count would outnumber the processors and spin against each other.
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof(allowed), &allowed) == 0)
    {
        const int count = CPU_COUNT(&allowed);
        if (count > 0)
            return count;
    }
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? int(online) : 1;
}

int GetCPUCount()
{
    static const int count = CountUsableProcessors();
    return count;
}

int32_t GetPhysicalMemoryMB()
{
    static const int32_t megabytes = [] {
        struct sysinfo info;
        if (sysinfo(&info) != 0)
            return int32_t(0);
        return int32_t(uint64_t(info.totalram) * info.mem_unit / (1024 * 1024));
    }();
    return megabytes;
}
