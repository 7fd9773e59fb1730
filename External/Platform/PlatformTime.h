#pragma once

#include <cstdint>

// Seconds of the monotonic clock since the process started.
double GetTimeSinceStartup();

// Processor time used so far, in seconds: by the whole process, and by the calling thread.
double GetProcessCpuSeconds();
double GetThreadCpuSeconds();

// Raw monotonic ticks and their conversion. On this platform one tick is one
// nanosecond, so the conversion is the identity.
uint64_t GetMonotonicTicks();
inline uint64_t MachTimeToNanoseconds(uint64_t ticks)
{
    return ticks;
}
