#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Which runtime platform this player is. The Linux build stands in for the iOS
// shell, so it presents itself as the iOS player.
inline constexpr int32_t kRuntimePlatformIPhonePlayer = 8;

// Processors this process may run on (its affinity; the online count when
// that cannot be read), at least 1.
int CountUsableProcessors();
// CountUsableProcessors() as it was at the first call: pools size themselves from it.
int GetCPUCount();

// Physical memory in MB, 0 when unknown; queried once.
int32_t GetPhysicalMemoryMB();

// The process's resident memory in KB, read from the kernel without touching
// the heap (so a frame may ask): all of it, and its anonymous part (the rest maps
// files: the program, its libraries, shared memory); zeros when it cannot be read.
struct ResidentMemory
{
    uint64_t totalKB = 0;
    uint64_t anonymousKB = 0;
};
ResidentMemory GetResidentMemory();

// Seconds since the kernel started the process (its exec, before the dynamic
// linker loaded a library), to the kernel's clock tick (10 ms on most systems);
// negative when it cannot be read.
double GetSecondsSinceProcessStart();

// The file names (without folders) of the shared libraries mapped into the
// process now, sorted, each once; the program itself is not among them.
std::vector<std::string> GetMappedLibraries();
