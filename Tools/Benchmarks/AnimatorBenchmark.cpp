#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/Controller/AnimatorControllerPlayable.h"
#include "Runtime/Animation/Controller/ControllerDescription.h"
#include "Runtime/Animation/Controller/DescribedAnimatorController.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/RegisterBaseClasses.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Utility/ToolStartup.h"
#include "Runtime/Director/DirectorManager.h"
#include "Runtime/Director/DirectorPlayer.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Transform/RegisterTransformClasses.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/Benchmarks/Support/BaselineReporter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

// 500 Animators, each on a root of 8 children, playing the sample's kind of
// controller (Bob, a 2 s loop, and Spin, a 1 s loop, with a 0.25 s cross-fade on
// the Spin trigger and back at exit time 2; each clip has 56 curves: every
// child's local position x, y, z and rotation x, y, z, w), a trigger every 120
// frames, 600 frames of 1/30 s through the update and write phases with no job
// workers (the main thread runs every job). The baseline is the plainest loop
// doing the same: per Animator, the state machine written out (the trigger, the
// cross-fades, each state's time), the clips' curves sampled there (binary
// search, Hermite cubic) and blended (lerp, normalised for rotations), the same
// local positions and rotations set and the hierarchy's pending changes sent. A
// first pass records what the controllers chose, and the plain state machines
// are checked against it. Goals: at most 2x the baseline's processor time; no
// heap allocation in 60 steady frames. A run on 2 workers is printed too.

namespace
{
constexpr int kAnimators = 500;
constexpr int kChildren = 8;
constexpr int kCurvesPerChild = 7;
constexpr int kFrames = 600;
constexpr float kStep = 1.0f / 30.0f;
constexpr const char kDescription[] = "parameter trigger Spin\n"
                                      "state Bob clip Bob default\n"
                                      "state Spin clip Spin\n"
                                      "transition Bob -> Spin duration 0.25 when Spin\n"
                                      "transition Spin -> Bob exit 2 duration 0.25\n";
const char* const kAttributes[kCurvesPerChild] = {"m_LocalPosition.x", "m_LocalPosition.y", "m_LocalPosition.z",
                                                  "m_LocalRotation.x", "m_LocalRotation.y", "m_LocalRotation.z",
                                                  "m_LocalRotation.w"};

// Nine keys over the clip's length: a swing of the child's position and a turn about y.
AnimationCurve MakeCurve(int child, int attribute, float length, float phase)
{
    AnimationCurve curve;
    for (int k = 0; k <= 8; ++k)
    {
        const float t = float(k) * length / 8.0f;
        const float angle = 0.4f * std::sin(6.2831853f * t / length + phase + float(child));
        float value = 0.0f;
        switch (attribute)
        {
        case 0: value = 0.2f * float(child) + 0.1f * std::cos(angle); break;
        case 1: value = 0.3f * std::sin(angle + phase); break;
        case 4: value = std::sin(angle * 0.5f); break;
        case 6: value = std::cos(angle * 0.5f); break;
        default: value = 0.0f; break;
        }
        Keyframe key(t, value);
        key.inSlope = key.outSlope = 0.0f;
        curve.AddKey(key);
    }
    return curve;
}

AnimationClip* MakeClip(const char* name, float length, float phase)
{
    auto* clip = static_cast<AnimationClip*>(
        Object::CreateByClassID(ClassID::AnimationClip, 0, kMemBaseObject, kCreateObjectDefault));
    clip->SetName(name);
    clip->SetLegacy(false);
    clip->SetWrapMode(2);
    for (int child = 0; child < kChildren; ++child)
    {
        const std::string path = "Child" + std::to_string(child);
        for (int a = 0; a < kCurvesPerChild; ++a)
            clip->AddFloatCurve(path.c_str(), ClassID::Transform, kAttributes[a], MakeCurve(child, a, length, phase));
    }
    return clip;
}

GameObject& MakeObject(const char* name, Transform* parent)
{
    auto* gameObject =
        static_cast<GameObject*>(Object::CreateByClassID(ClassID::GameObject, 0, kMemBaseObject, kCreateObjectDefault));
    gameObject->ResetToDefaults();
    gameObject->SetName(name);
    auto* transform =
        static_cast<Transform*>(Object::CreateByClassID(ClassID::Transform, 0, kMemBaseObject, kCreateObjectDefault));
    transform->ResetToDefaults();
    gameObject->AwakeAfterLoad(kAwakeFromCode);
    gameObject->AddComponentInternal(transform);
    if (parent != nullptr)
        transform->SetParent(parent);
    return *gameObject;
}

// One clip's use in one frame, as the controller chose it.
struct ClipUse
{
    uint16_t clip;
    float time;
    float weight;
};

struct Scene
{
    AnimationClip* clips[2] = {};
    std::vector<Animator*> animators;
    std::vector<Transform*> roots;
    std::vector<std::vector<Transform*>> children;
    int32_t frame = 0;
    // Per frame and Animator: where its uses start (the next entry: where they end).
    std::vector<uint32_t> useStart;
    std::vector<ClipUse> uses;

    void Frame(bool record)
    {
        ++frame;
        const uint32_t spin = HashControllerName("Spin");
        for (size_t i = 0; i < animators.size(); ++i)
        {
            Animator& animator = *animators[i];
            if ((frame + int(i)) % 120 == 0)
                animator.SetTrigger(spin);
            animator.GetRunner()->Advance(kStep);
        }
        GetDirectorManager().RunPhase(Animator::UpdatePhaseOf(Animator::kUpdateNormal));
        GetDirectorManager().RunPhase(Animator::WritePhaseOf(Animator::kUpdateNormal));
        if (!record)
            return;
        for (Animator* animator : animators)
        {
            useStart.push_back(uint32_t(uses.size()));
            RecordUses(*animator->GetOwnedControllerPlayable());
        }
    }

    // The weighted clip playables under the controller's one layer.
    void RecordUses(AnimatorControllerPlayable& playable)
    {
        AnimationLayerMixerPlayable* layers = playable.GetLayerMixer();
        AnimationPlayable* top = FindAnimationInput(*layers, 0);
        for (int32_t side = 0; side < top->GetInputCount(); ++side)
        {
            const float sideWeight = top->GetInputWeight(side);
            auto* mixer = dynamic_cast<AnimationMixerPlayable*>(FindAnimationInput(*top, side));
            if (mixer == nullptr || !(sideWeight > 0.0f))
                continue;
            for (int32_t j = 0; j < mixer->GetInputCount(); ++j)
            {
                auto* clip = dynamic_cast<AnimationClipPlayable*>(FindAnimationInput(*mixer, j));
                const float weight = mixer->GetInputWeight(j) * sideWeight;
                if (clip == nullptr || clip->GetClip() == nullptr || !(weight > 0.0f))
                    continue;
                uses.push_back(ClipUse{uint16_t(clip->GetClip() == clips[0] ? 0 : 1), float(clip->GetTime()), weight});
            }
        }
    }
};

Scene& GetScene()
{
    static Scene* scene = [] {
        RegisterRuntimeBaseClasses();
        RegisterRuntimeTransformClasses();
        RegisterRuntimeDirectorClasses();
        RegisterRuntimeAnimationClasses();
        RunClassRegistrations();
        CreateMessageDispatchTable();
        RunClassInitializers();
        BuildMessageDispatchTable();
        auto* built = new Scene();
        built->clips[0] = MakeClip("Bob", 2.0f, 0.0f);
        built->clips[1] = MakeClip("Spin", 1.0f, 1.0f);
        auto* controller = static_cast<DescribedAnimatorController*>(Object::CreateByClassID(
            ClassID::DescribedAnimatorController, 0, kMemBaseObject, kCreateObjectDefault));
        controller->SetAnimationClips({PPtr<AnimationClip>(built->clips[0]), PPtr<AnimationClip>(built->clips[1])});
        controller->SetDescription(kDescription);
        for (int a = 0; a < kAnimators; ++a)
        {
            GameObject& root = MakeObject("Rig", nullptr);
            std::vector<Transform*> children;
            for (int c = 0; c < kChildren; ++c)
                children.push_back(MakeObject(("Child" + std::to_string(c)).c_str(), root.GetTransform()).GetTransform());
            auto* animator = static_cast<Animator*>(
                Object::CreateByClassID(ClassID::Animator, 0, kMemBaseObject, kCreateObjectDefault));
            animator->ResetToDefaults();
            animator->SetController(controller);
            root.AddComponentInternal(animator);
            root.SetActive(false);
            root.SetActive(true);
            if (animator->GetRunner() == nullptr)
            {
                std::fprintf(stderr, "The Animator did not start playing.\n");
                std::exit(EXIT_FAILURE);
            }
            built->animators.push_back(animator);
            built->roots.push_back(root.GetTransform());
            built->children.push_back(std::move(children));
        }
        return built;
    }();
    return *scene;
}

// ---- Baseline ----

float EvaluatePlain(const AnimationCurve& curve, float t)
{
    const int count = curve.GetKeyCount();
    int low = 0, high = count - 1;
    if (t <= curve.GetKey(0).time)
        return curve.GetKey(0).value;
    if (t >= curve.GetKey(high).time)
        return curve.GetKey(high).value;
    while (high - low > 1)
    {
        const int middle = (low + high) / 2;
        (curve.GetKey(middle).time <= t ? low : high) = middle;
    }
    const Keyframe& left = curve.GetKey(low);
    const Keyframe& right = curve.GetKey(high);
    const float dx = right.time - left.time;
    const float dy = right.value - left.value;
    const float a = (left.outSlope * dx + right.inSlope * dx - 2.0f * dy) / (dx * dx * dx);
    const float b = (3.0f * dy - 2.0f * left.outSlope * dx - right.inSlope * dx) / (dx * dx);
    const float u = t - left.time;
    return ((a * u + b) * u + left.outSlope) * u + left.value;
}

// One Animator's state machine written out: Bob (state 0) or Spin (state 1),
// each state's time in seconds, the Spin trigger and the cross-fade under way.
struct PlainAnimator
{
    int32_t state = 0;
    int32_t fadingTo = -1;
    bool trigger = false;
    float fadeElapsed = 0.0f;
    float time[2] = {0.0f, 0.0f};
};

constexpr float kLengths[2] = {2.0f, 1.0f};
constexpr float kFadeSeconds = 0.25f;
constexpr float kSpinExitTime = 2.0f;

struct PlainAnimators
{
    std::vector<PlainAnimator> animators = std::vector<PlainAnimator>(kAnimators);
    int32_t frame = 0;
};

// Steps one Animator's state machine by a frame and gives the clips it plays
// (at most two), as the controller chooses them.
int32_t StepPlain(PlainAnimator& animator, bool triggered, ClipUse (&uses)[2])
{
    animator.trigger = animator.trigger || triggered;
    // The trigger's cross-fade weighs Spin from the next frame on.
    bool started = false;
    if (animator.fadingTo < 0 && animator.state == 0 && animator.trigger)
    {
        animator.trigger = false;
        animator.fadingTo = 1;
        animator.fadeElapsed = 0.0f;
        animator.time[1] = 0.0f;
        started = true;
    }
    const float before = animator.time[animator.state];
    animator.time[animator.state] += kStep;
    if (animator.fadingTo >= 0 && !started)
    {
        animator.time[animator.fadingTo] += kStep;
        animator.fadeElapsed += kStep;
    }
    else if (animator.fadingTo < 0 && animator.state == 1)
    {
        // Spin's exit time passed in this frame: Bob and the cross-fade start
        // there, so both have moved by what the frame ran past it.
        const float exit = kSpinExitTime * kLengths[1];
        if (before < exit && animator.time[1] >= exit)
        {
            animator.fadingTo = 0;
            animator.time[0] = animator.time[1] - exit;
            animator.fadeElapsed = animator.time[0];
        }
    }
    const float fade = animator.fadingTo >= 0 ? std::min(animator.fadeElapsed / kFadeSeconds, 1.0f) : 0.0f;
    int32_t count = 0;
    if (1.0f - fade > 0.0f)
        uses[count++] = ClipUse{uint16_t(animator.state), animator.time[animator.state], 1.0f - fade};
    if (fade > 0.0f)
        uses[count++] = ClipUse{uint16_t(animator.fadingTo), animator.time[animator.fadingTo], fade};
    if (fade >= 1.0f)
    {
        animator.state = animator.fadingTo;
        animator.fadingTo = -1;
    }
    return count;
}

// Each Animator's state machine stepped, its clips' curves sampled (binary
// search, Hermite cubic) and blended by weight, and its children's local
// positions and rotations written and the hierarchy's pending changes sent, as
// the Animator's write and notification steps do.
void PlainFrame(Scene& scene, PlainAnimators& plain)
{
    ++plain.frame;
    float blended[kChildren * kCurvesPerChild];
    for (int i = 0; i < kAnimators; ++i)
    {
        ClipUse uses[2];
        const int32_t count = StepPlain(plain.animators[size_t(i)], (plain.frame + i) % 120 == 0, uses);
        std::fill(std::begin(blended), std::end(blended), 0.0f);
        for (int32_t u = 0; u < count; ++u)
        {
            const ClipUse& use = uses[u];
            const float length = kLengths[use.clip];
            const float t = use.time - std::floor(use.time / length) * length;
            const std::vector<FloatCurve>& curves = scene.clips[use.clip]->GetFloatCurves();
            for (size_t c = 0; c < curves.size(); ++c)
                blended[c] += EvaluatePlain(curves[c].curve, t) * use.weight;
        }
        const std::vector<Transform*>& children = scene.children[size_t(i)];
        for (int c = 0; c < kChildren; ++c)
        {
            const float* v = blended + c * kCurvesPerChild;
            children[size_t(c)]->SetLocalPositionNoNotify(Vector3f(v[0], v[1], v[2]));
            children[size_t(c)]->SetLocalRotationNoNotify(Normalize(Quaternionf{v[3], v[4], v[5], v[6]}));
        }
        scene.roots[size_t(i)]->FlushPendingChanges();
    }
    benchmark::ClobberMemory();
}

// The plain state machines from the first frame against what the Animators'
// controllers chose in the recorded frames: the largest difference of a clip
// use's time or weight, or infinity when they play different clips.
float LargestDifferenceFromRecord(const Scene& scene)
{
    PlainAnimators plain;
    float largest = 0.0f;
    for (int f = 0; f < kFrames; ++f)
    {
        ++plain.frame;
        for (int i = 0; i < kAnimators; ++i)
        {
            ClipUse uses[2];
            const int32_t count = StepPlain(plain.animators[size_t(i)], (plain.frame + i) % 120 == 0, uses);
            const size_t r = size_t(f) * kAnimators + size_t(i);
            const uint32_t begin = scene.useStart[r];
            const uint32_t end = r + 1 < scene.useStart.size() ? scene.useStart[r + 1] : uint32_t(scene.uses.size());
            if (end - begin != uint32_t(count))
                return std::numeric_limits<float>::infinity();
            for (int32_t u = 0; u < count; ++u)
            {
                const ClipUse* recorded = nullptr;
                for (uint32_t k = begin; k < end; ++k)
                    if (scene.uses[k].clip == uses[u].clip)
                        recorded = &scene.uses[k];
                if (recorded == nullptr)
                    return std::numeric_limits<float>::infinity();
                largest = std::max({largest, std::fabs(recorded->time - uses[u].time),
                                    std::fabs(recorded->weight - uses[u].weight)});
            }
        }
    }
    return largest;
}

void BM_Baseline(benchmark::State& state)
{
    Scene& scene = GetScene();
    PlainAnimators plain;
    for (auto _ : state)
        for (int f = 0; f < kFrames; ++f)
            PlainFrame(scene, plain);
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames * kAnimators);
}

void BM_Animators(benchmark::State& state)
{
    Scene& scene = GetScene();
    for (auto _ : state)
        for (int f = 0; f < kFrames; ++f)
            scene.Frame(false);
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames * kAnimators);
}

void BM_AnimatorsOnTwoWorkers(benchmark::State& state)
{
    Scene& scene = GetScene();
    CreateJobSystem(2);
    for (auto _ : state)
        for (int f = 0; f < kFrames; ++f)
            scene.Frame(false);
    DestroyJobSystem();
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames * kAnimators);
}

BENCHMARK(BM_Baseline)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Animators)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnimatorsOnTwoWorkers)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

uint64_t AllocationsInSteadyFrames()
{
    Scene& scene = GetScene();
    const uint64_t before = MemoryManager::GetThreadAllocationCount();
    for (int f = 0; f < 60; ++f)
        scene.Frame(false);
    return MemoryManager::GetThreadAllocationCount() - before;
}
} // namespace

int main(int argc, char** argv)
{
    StartEngineForTool("AnimatorBenchmark");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return EXIT_FAILURE;
    Scene& scene = GetScene();
    for (int f = 0; f < kFrames; ++f)
        scene.Frame(true);
    std::printf("recorded %zu clip uses over %d frames of %d Animators\n", scene.uses.size(), kFrames, kAnimators);
    std::printf("the plain state machines differ from the recorded clip uses by at most %.6f\n",
                double(LargestDifferenceFromRecord(scene)));
    std::printf("baseline: each Animator's state machine written out plainly (trigger, cross-fades, state times), its "
                "clips' curves sampled and blended, its children's local positions and rotations set and the "
                "hierarchy's pending changes sent\n");
    BaselineReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintComparisons({{"BM_Animators/iterations:2", "BM_Baseline/iterations:2"}},
                              "the Animators at most 2x the baseline's processor time",
                              "per Animator the same state machine written out (trigger, cross-fades, state times), "
                              "the same 56 curves sampled and blended, the same local positions and rotations set and "
                              "the hierarchy's changes sent, as the update and write phases do");
    std::printf("\nheap allocations in 60 steady frames of %d Animators: %llu (goal: 0)\n", kAnimators,
                static_cast<unsigned long long>(AllocationsInSteadyFrames()));
    benchmark::Shutdown();
    return EXIT_SUCCESS;
}
