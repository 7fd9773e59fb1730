// 500 small cubes under 8 coloured point lights (every one a pixel light): one
// frame through the deferred shading path beside the forward path (a base pass
// and seven additive passes per object), as main-thread processor time on the
// OpenGL ES device; the legacy deferred lighting path's figure beside them. Then
// the heap over steady deferred frames.
#include "Runtime/Core/Logging/LogDispatch.h"
#include "Runtime/Core/Utility/ToolStartup.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Tools/Benchmarks/Support/BaselineReporter.h"
#include "Tools/Benchmarks/Support/HeapFigures.h"
#include "Tools/RenderDemo/RenderDemoScene.h"
#include "Tools/UI/UIDemoDevice.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace
{
constexpr int32_t kObjects = 500;
constexpr int32_t kLights = 8;
constexpr int kWarmFrames = 6;
constexpr int kFrames = 20;

bool DropEngineLog(int, const char*, va_list)
{
    return true;
}

// Processor time of the calling thread alone, without time asleep or work on job threads, so both
// readings of an interval must come from the same thread. 2 s and 500,000,000 ns give 2500.0.
double ThreadMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1.0e6;
}

// Main passes 1 for forward, 2 for legacy deferred lighting and 3 for deferred shading. The other
// options do not depend on the path, so the scenes are set up alike.
RenderDemoOptions LoadOptions(int32_t path)
{
    RenderDemoOptions options;
    for (int32_t i = 0; i < kLights; ++i)
        options.lights.push_back(RenderDemoLight{2, 0, i, kLights});
    options.renderingPath = path;
    options.extraCubes = kObjects;
    return options;
}

struct PathFigures
{
    double milliseconds = -1.0;
    // A total over all kFrames frames, not a per-frame figure like the time.
    HeapFigures growth;
};

// Main-thread processor time of one steady frame, and the heap's growth over them.
bool MeasurePath(int32_t path, PathFigures& out, std::string& error)
{
    // Built anew for each call and destroyed on return, so no path inherits another's scene.
    RenderDemoScene scene;
    if (!scene.Build(LoadOptions(path), error))
        return false;
    // Drawn before the readings, so that work done only in the first frames stays out of both
    // figures.
    for (int i = 0; i < kWarmFrames; ++i)
        scene.RenderOnly();
    // The heap is read outside the timed span on both sides, so the cost of reading it is not in
    // the time.
    const HeapFigures before = ReadHeapFigures();
    const double start = ThreadMilliseconds();
    for (int i = 0; i < kFrames; ++i)
        scene.RenderOnly();
    out.milliseconds = (ThreadMilliseconds() - start) / kFrames;
    const HeapFigures after = ReadHeapFigures();
    out.growth.count = after.count - before.count;
    out.growth.bytes = after.bytes - before.bytes;
    return true;
}
} // namespace

int main()
{
    StartEngineForTool("DeferredBenchmark");
    // Set before the engine is prepared, so that the hook is already in place for that step's
    // messages.
    SetConsoleOutputHook(&DropEngineLog);
    PrepareRenderDemoEngine();
    UIDemoGLESDevice device;
    std::string error;
    if (!device.Start(error))
    {
        // A machine where the device cannot start is not a failure: the reason is printed and the
        // exit code stays success.
        std::printf("deferred benchmark: not measured (%s)\n", error.c_str());
        return EXIT_SUCCESS;
    }
    StartRenderDemoGraphics();
    PathFigures forward, deferred, legacy;
    // Stops at the first path that fails, with the reason in error, so the ratios below are
    // printed only when all three figures exist.
    if (!MeasurePath(1, forward, error) || !MeasurePath(3, deferred, error) || !MeasurePath(2, legacy, error))
    {
        std::printf("deferred benchmark: %s\n", error.c_str());
        return EXIT_FAILURE;
    }
    std::printf("%d objects, %d point lights, %d worker threads; main-thread processor time per frame\n", kObjects,
                kLights, GetJobSystemThreadCount());
    std::printf("forward (base + %d additive passes): %8.2f ms (baseline)\n", kLights - 1, forward.milliseconds);
    PrintBaselineDoes("the same 500 cubes under the same 8 point lights drawn by the forward path, a base pass and "
                      "seven additive passes per object, the lighting the deferred path also computes");
    // Lower is better here: 4 ms against 10 ms forward prints 0.40x, which meets the goal.
    std::printf("deferred shading:                    %8.2f ms  %.2fx forward (goal at most 0.5x)\n",
                deferred.milliseconds, deferred.milliseconds / forward.milliseconds);
    std::printf("legacy deferred lighting:            %8.2f ms  %.2fx forward\n", legacy.milliseconds,
                legacy.milliseconds / forward.milliseconds);
    std::printf("heap over %d steady deferred frames: %lld blocks, %lld bytes more (goal: 0 blocks)\n", kFrames,
                static_cast<long long>(deferred.growth.count), static_cast<long long>(deferred.growth.bytes));
    DestroyJobSystem();
    return EXIT_SUCCESS;
}
