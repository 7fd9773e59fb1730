/*
 * Accumulates start-up and frame costs in file-wide counters and prints them once. Phase and Frame
 * are scope guards: the constructor takes a start reading and the destructor adds the difference.
 * Enable has to run before the first guard is built, because a guard built while disabled holds a
 * zero start and its destructor would count from zero. The counters have no lock.
 */
#include "Classes/ShellTimings.h"

#include "External/Platform/PlatformTime.h"
#include "Runtime/Core/Allocator/MemoryManager.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace
{
// Frames before this many are start-up work (first Start calls, first-use
// allocations), not the steady frame.
constexpr uint64_t kWarmUpFrames = 10;

bool gEnabled = false;
bool gReported = false;
double gPhaseSeconds[ShellTimings::kPhaseCount];
uint64_t gFrames = 0;
uint64_t gSteadyFrames = 0;
double gSteadyCpuSeconds = 0;
double gMinimumCpuSeconds = 0;
uint64_t gSteadyAllocations = 0;
uint64_t gAllocatingFrames = 0;

const char* const kPhaseNames[ShellTimings::kPhaseCount] = {
    "runtime",
    "no-graphics initialisation",
    "graphics and managers",
    "first scene",
};

double ThreadCpuSeconds()
{
    // This clock advances only while the calling thread runs, so time spent waiting is left out. A
    // Frame must end on the thread that began it.
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}
} // namespace

ShellTimings::Phase::Phase(PhaseKind kind) : m_Kind(kind), m_Start(gEnabled ? GetTimeSinceStartup() : 0) {}

ShellTimings::Phase::~Phase()
{
    // Adding, rather than assigning, lets several Phase objects of one kind sum up.
    if (gEnabled)
        gPhaseSeconds[m_Kind] += GetTimeSinceStartup() - m_Start;
}

ShellTimings::Frame::Frame()
    : m_CpuStart(gEnabled ? ThreadCpuSeconds() : 0),
      m_AllocationsStart(gEnabled ? MemoryManager::GetThreadAllocationCount() : 0)
{
}

ShellTimings::Frame::~Frame()
{
    if (!gEnabled)
        return;
    const double cpu = ThreadCpuSeconds() - m_CpuStart;
    const uint64_t allocations = MemoryManager::GetThreadAllocationCount() - m_AllocationsStart;
    // The value before the increment is compared: frames 1 to 10 only raise gFrames, and the 11th
    // is the first steady one.
    if (gFrames++ < kWarmUpFrames)
        return;
    // The first steady frame sets the minimum outright, since the initial zero would win against
    // any real time.
    gMinimumCpuSeconds = gSteadyFrames == 0 ? cpu : std::min(gMinimumCpuSeconds, cpu);
    ++gSteadyFrames;
    gSteadyCpuSeconds += cpu;
    gSteadyAllocations += allocations;
    gAllocatingFrames += allocations != 0 ? 1 : 0;
}

void ShellTimings::Enable()
{
    gEnabled = true;
}

bool ShellTimings::IsEnabled()
{
    return gEnabled;
}

void ShellTimings::Report()
{
    if (!gEnabled || gReported)
        return;
    gReported = true;
    double total = 0;
    std::printf("Start-up to the first frame:\n");
    for (int phase = 0; phase < kPhaseCount; ++phase)
    {
        std::printf("  %-28s %9.3f ms\n", kPhaseNames[phase], gPhaseSeconds[phase] * 1000.0);
        total += gPhaseSeconds[phase];
    }
    std::printf("  %-28s %9.3f ms\n", "total", total * 1000.0);
    std::printf("Frames: %llu run, %llu after %llu warm-up frames\n", static_cast<unsigned long long>(gFrames),
                static_cast<unsigned long long>(gSteadyFrames), static_cast<unsigned long long>(kWarmUpFrames));
    // After 10 frames or fewer there is no steady frame, and the means below would divide by zero.
    if (gSteadyFrames != 0)
    {
        std::printf("  processor time per frame    %9.3f us mean, %9.3f us least\n",
                    gSteadyCpuSeconds / double(gSteadyFrames) * 1e6, gMinimumCpuSeconds * 1e6);
        std::printf("  heap allocations per frame  %9.3f mean, in %llu of the frames\n",
                    double(gSteadyAllocations) / double(gSteadyFrames),
                    static_cast<unsigned long long>(gAllocatingFrames));
    }
    std::fflush(stdout);
}
