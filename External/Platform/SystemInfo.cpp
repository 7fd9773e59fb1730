#include "External/Platform/SystemInfo.h"

#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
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

double GetSecondsSinceProcessStart()
{
    std::ifstream stat("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The command's name, in parentheses, may hold spaces: the fields are
    // counted after its closing one (field 3 on); the start time is field 22.
    const size_t nameEnd = text.rfind(')');
    if (nameEnd == std::string::npos)
        return -1;
    std::istringstream fields(text.substr(nameEnd + 1));
    std::string field;
    for (int i = 3; i < 22 && fields >> field; ++i)
    {
    }
    unsigned long long startTicks = 0;
    if (!(fields >> startTicks))
        return -1;
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double ticksPerSecond = double(sysconf(_SC_CLK_TCK));
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9 - double(startTicks) / ticksPerSecond;
}

std::vector<std::string> GetMappedLibraries()
{
    std::ifstream maps("/proc/self/maps");
    std::set<std::string> names;
    std::string line;
    while (std::getline(maps, line))
    {
        const size_t path = line.find('/');
        if (path == std::string::npos)
            continue;
        const std::string name = line.substr(line.rfind('/') + 1);
        const size_t suffix = name.find(".so");
        if (suffix != std::string::npos && (suffix + 3 == name.size() || name[suffix + 3] == '.'))
            names.insert(name);
    }
    return std::vector<std::string>(names.begin(), names.end());
}
