#pragma once

#include "External/Platform/MainThread.h"

#include <cstdint>
#include <pthread.h>

using ThreadID = pthread_t;

ThreadID CurrentThreadID();

// Sleeps; 0 yields the processor. Resolution is one microsecond: whole seconds
// are taken in single precision, the rest in whole microseconds.
void ThreadSleep(double seconds);
void ThreadSleepTenMilliseconds();

// The duration ThreadSleep would sleep, split as the sleep call receives it.
struct SleepDuration
{
    int64_t seconds;
    int64_t nanoseconds;
};
SleepDuration ComputeSleepDuration(double seconds);

// Spin-wait hint for busy loops.
inline void CpuYield()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}
