#include "External/Platform/SystemInfo.h"

#include <cstdio>
#include <fcntl.h>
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

ResidentMemory GetResidentMemory()
{
    // "size resident shared text lib data dt", in pages; "shared" counts the
    // resident pages that map a file or shared memory.
    const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    char text[128];
    const ssize_t length = ::read(fd, text, sizeof(text) - 1);
    ::close(fd);
    if (length <= 0)
        return {};
    text[length] = '\0';
    unsigned long long size = 0, resident = 0, shared = 0;
    if (std::sscanf(text, "%llu %llu %llu", &size, &resident, &shared) != 3 || shared > resident)
        return {};
    const uint64_t pageKB = uint64_t(sysconf(_SC_PAGESIZE)) / 1024;
    return ResidentMemory{uint64_t(resident) * pageKB, uint64_t(resident - shared) * pageKB};
}
