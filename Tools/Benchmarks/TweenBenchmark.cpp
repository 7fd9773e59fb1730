// A frame of 1,000 travel tweens on 1,000 objects, beside a frame in which a plain
// loop over 1,000 other objects does what each tween's component is asked to: its
// three callbacks (fixed update once per fixed step, update, late update) called
// through virtual functions, the update easing the position and reading the real clock
// once as it advances. The tween frame must stay within 2x of the plain one. A steady frame of
// transform and tint tweens must take no heap block (neither the engine's nor the
// managed heap's); value tweens box their payload and are not counted.

#include "Game/Tween/TweenArgs.h"
#include "Managed/Engine/BaseClasses/Time.h"
#include "Managed/Engine/IMGUI/GUIElement.h"
#include "Runtime/BaseClasses/TimeManager.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Tools/Benchmarks/Support/BaselineReporter.h"
#include "Tools/Tween/TweenToolEngine.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace Zurad;

namespace
{
constexpr int kObjects = 1000;
// Long enough that no tween ends while measured.
constexpr float kSeconds = 1.0e6f;

ri2var::Array<RovedEngine::GameObject*>* gKeepAlive = nullptr; // static storage: seen by the collector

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

// The same work as a travel tween's component, written out plainly: three
// callbacks, the fixed and late ones only testing their flags as the tween's do.
class PlainBehaviour
{
public:
    virtual ~PlainBehaviour() = default;
    virtual void Update() = 0;
    virtual void FixedUpdate() = 0;
    virtual void LateUpdate() = 0;
};

class PlainTravel : public PlainBehaviour
{
public:
    PlainTravel(RovedEngine::Transform* target, Vector3 end) : m_Target(target), m_End(end) {}

    void Update() override
    {
        if (!m_Running || m_UsePhysics)
            return;
        m_Target->set_position(
            Vector3{m_Ease(0.0f, m_End.x, m_Progress), m_Ease(0.0f, m_End.y, m_Progress), m_Ease(0.0f, m_End.z, m_Progress)});
        m_Elapsed += RovedEngine::Time::get_deltaTime();
        m_Progress = m_Elapsed / kSeconds;
        m_PrevRealClock = RovedEngine::Time::get_realtimeSinceStartup();
    }
    void FixedUpdate() override
    {
        if (!m_Running || !m_UsePhysics)
            return;
    }
    void LateUpdate() override
    {
        if (!m_Running || !m_HasAimTarget)
            return;
    }
    float PrevRealClock() const { return m_PrevRealClock; }

private:
    RovedEngine::Transform* m_Target;
    Vector3 m_End;
    Zurad::TweenEaseProc m_Ease = EaseByNumber(TweenerDefaults::easeId);
    float m_Elapsed = 0.0f, m_Progress = 0.0f, m_PrevRealClock = 0.0f;
    bool m_Running = true, m_UsePhysics = false, m_HasAimTarget = false;
};

std::vector<std::unique_ptr<PlainBehaviour>>* gPlainBehaviours = nullptr;

void BM_PlainLoopFrame(benchmark::State& state)
{
    std::vector<std::unique_ptr<PlainBehaviour>>& behaviours = *gPlainBehaviours;
    const TimeManager& time = *GetTimeManager();
    for (auto _ : state)
    {
        // The fixed callbacks run once per fixed step, as many as the engine's frame took.
        const double fixedBefore = time.GetFixedTime();
        RunTweenFrame();
        const long fixedSteps = std::lround((time.GetFixedTime() - fixedBefore) / time.GetFixedDeltaTime());
        for (long step = 0; step < fixedSteps; ++step)
        {
            for (const std::unique_ptr<PlainBehaviour>& behaviour : behaviours)
                behaviour->FixedUpdate();
        }
        for (const std::unique_ptr<PlainBehaviour>& behaviour : behaviours)
            behaviour->Update();
        for (const std::unique_ptr<PlainBehaviour>& behaviour : behaviours)
            behaviour->LateUpdate();
    }
    benchmark::DoNotOptimize(static_cast<PlainTravel*>(behaviours.back().get())->PrevRealClock());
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
    static std::vector<std::unique_ptr<PlainBehaviour>> plainBehaviours;
    gPlainBehaviours = &plainBehaviours;
    gKeepAlive = ri2var::NewArray<RovedEngine::GameObject*>(2 * kObjects);
    for (int i = 0; i < kObjects; ++i)
    {
        tweened.push_back(MakeObject(i));
        plain.push_back(MakeObject(kObjects + i));
        plainBehaviours.push_back(
            std::make_unique<PlainTravel>(plain.back()->get_transform(), Vector3{float(i), 1.0f, 2.0f}));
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
    std::printf("\nbaseline: a plain loop calling each of 1,000 objects' three callbacks (fixed update once per "
                "fixed step of the frame, update, late update) through virtual functions, the update easing its "
                "position and reading the real clock once as it advances\n");
    reporter.PrintComparisons({{"BM_TweenFrame", "BM_PlainLoopFrame"}},
                              "a frame of 1,000 travel tweens within 2x of the plain loop",
                              "1,000 components' three callbacks called through virtual functions, the update easing "
                              "the position and reading the real clock, as each tween's component does");
    const int64_t blocks = BlocksPerSteadyFrame();
    std::printf("heap blocks in a steady frame of transform and tint tweens: %lld (goal: 0)\n",
                static_cast<long long>(blocks));
    benchmark::Shutdown();
    return blocks == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
