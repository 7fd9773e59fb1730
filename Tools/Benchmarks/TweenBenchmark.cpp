// A frame of 1,000 travel tweens on 1,000 objects, beside a frame in which a plain
// managed loop computes and sets the same eased positions on 1,000 other objects.
// The tween frame must stay within 2x of the plain one. A steady frame of
// transform and tint tweens must take no heap block (neither the engine's nor the
// managed heap's); value tweens box their payload and are not counted.

#include "Game/Tween/TweenArgs.h"
#include "Managed/Engine/GUIElement.h"
#include "Managed/Engine/Time.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Tools/Benchmarks/Support/BaselineReporter.h"
#include "Tools/Tween/TweenToolEngine.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace Zurad;

namespace
{
constexpr int kObjects = 1000;
// Long enough that no tween ends while measured.
constexpr float kSeconds = 1.0e6f;

std::vector<RovedEngine::GameObject*>* gTweened = nullptr;
std::vector<RovedEngine::GameObject*>* gPlain = nullptr;
ri2var::Array<RovedEngine::GameObject*>* gKeepAlive = nullptr; // static storage: seen by the collector
float gElapsed = 0.0f;

RovedEngine::GameObject* MakeObject(int index)
{
    auto* made = ri2var::New<RovedEngine::GameObject>(ri2var::StringNew("Benchmarked"));
    gKeepAlive->Data()[index] = made;
    return made;
}

void BM_TweenFrame(benchmark::State& state)
{
    Tweener::Thaw();
    for (auto _ : state)
        RunTweenFrame();
    Tweener::Freeze();
}

// The same work as the tweens' steps, written out: the default ease of each axis
// from the start to the end, set as the position.
void BM_PlainLoopFrame(benchmark::State& state)
{
    Zurad::TweenEaseProc ease = EaseByNumber(TweenerDefaults::easeId);
    for (auto _ : state)
    {
        RunTweenFrame();
        gElapsed += RovedEngine::Time::get_deltaTime();
        const float progress = gElapsed / kSeconds;
        for (int i = 0; i < kObjects; ++i)
        {
            const Vector3 end{float(i), 1.0f, 2.0f};
            (*gPlain)[size_t(i)]->get_transform()->set_position(
                Vector3{ease(0.0f, end.x, progress), ease(0.0f, end.y, progress), ease(0.0f, end.z, progress)});
        }
    }
}

// Heap blocks (engine and managed) of the main thread in a steady frame of
// transform and tint tweens.
int64_t BlocksPerSteadyFrame()
{
    auto* tinted = ri2var::New<RovedEngine::GameObject>(ri2var::StringNew("Tinted"));
    tinted->AddComponent<RovedEngine::GUITexture>();
    Tweener::TintToward(tinted, Tweener::Hash(TweenKeys::kTint, RovedEngine::Color{1, 0, 0, 1}, TweenKeys::kSeconds,
                                              kSeconds));
    auto* spun = ri2var::New<RovedEngine::GameObject>(ri2var::StringNew("Spun"));
    Tweener::SpinToward(spun, Tweener::Hash(TweenKeys::kAngles, Vector3{0, 90, 0}, TweenKeys::kSeconds, kSeconds));
    Tweener::Thaw();
    for (int frame = 0; frame < 3; ++frame)
        RunTweenFrame();
    const uint64_t engineBefore = MemoryManager::GetThreadAllocationCount();
    const int64_t managedBefore = ri2var::ThreadManagedAllocationCount();
    RunTweenFrame();
    const int64_t blocks = int64_t(MemoryManager::GetThreadAllocationCount() - engineBefore) +
                           (ri2var::ThreadManagedAllocationCount() - managedBefore);
    Tweener::Stop(tinted);
    Tweener::Stop(spun);
    Tweener::Freeze();
    RunTweenFrame();
    return blocks;
}
} // namespace

BENCHMARK(BM_TweenFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainLoopFrame)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    StartTweenEngine("TweenBenchmark", 1.0 / 60.0);
    static std::vector<RovedEngine::GameObject*> tweened, plain;
    gTweened = &tweened;
    gPlain = &plain;
    gKeepAlive = ri2var::NewArray<RovedEngine::GameObject*>(2 * kObjects);
    for (int i = 0; i < kObjects; ++i)
    {
        tweened.push_back(MakeObject(i));
        plain.push_back(MakeObject(kObjects + i));
        Tweener::TravelToward(tweened.back(), Tweener::Hash(TweenKeys::kLocation, Vector3{float(i), 1.0f, 2.0f},
                                                            TweenKeys::kSeconds, kSeconds));
    }
    // The tweens begin (their first frame prepares them), then wait frozen.
    RunTweenFrame();
    RunTweenFrame();
    Tweener::Freeze();
    if (Tweener::Tally() != kObjects)
    {
        std::fprintf(stderr, "expected %d running tweens, found %d\n", kObjects, Tweener::Tally());
        return EXIT_FAILURE;
    }

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return EXIT_FAILURE;
    BaselineReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintComparisons({{"BM_TweenFrame", "BM_PlainLoopFrame"}},
                              "a frame of 1,000 travel tweens within 2x of the plain managed loop");
    const int64_t blocks = BlocksPerSteadyFrame();
    std::printf("heap blocks in a steady frame of transform and tint tweens: %lld (goal: 0)\n",
                static_cast<long long>(blocks));
    benchmark::Shutdown();
    return blocks == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
