#include "External/Platform/SystemInfo.h"

#include <sys/sysinfo.h>
#include <unistd.h>

int GetCPUCount()
{
    static const int count = [] {
        long n = sysconf(_SC_NPROCESSORS_ONLN);
        return n > 0 ? int(n) : 1;
    }();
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
