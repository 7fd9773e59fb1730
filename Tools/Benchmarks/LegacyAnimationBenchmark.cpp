/*
 * Builds one scene of animated rigs on first use and plays it two ways: EngineFrames goes through
 * each Animation component, while ManualFrames evaluates the same clips' curves and blends them
 * itself. Both write to the same bones and sprites, and each frame overwrites the pose before it.
 * GetScene must run before either, because it registers the classes and creates the objects. The
 * program first compares heap figures around a stretch of warmed-up frames, then runs the timings;
 * the heap result decides the exit status and the timing goal is just printed.
 */
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/RegisterBaseClasses.h"
#include "Runtime/Camera/RegisterCameraClasses.h"
#include "Runtime/Core/Utility/ToolStartup.h"
#include "Runtime/Meshes/RegisterMeshesClasses.h"
#include "Runtime/ShaderAssets/RegisterShaderAssetClasses.h"
#include "Runtime/Sprites/RegisterSpritesClasses.h"
#include "Runtime/Sprites/SpriteRenderer.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Transform/RegisterTransformClasses.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/Benchmarks/Support/BaselineReporter.h"
#include "Tools/Benchmarks/Support/HeapFigures.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// 200 legacy Animation components, each cross-fading between two clips every
// second (0.5 s fades) over 10 child transforms (position and rotation curves)
// and its sprite's colour alpha, for 600 frames at 60 per second. The baseline
// evaluates the same curves at the same times with the same weights and sets the
// same transforms without notification, by hand.

namespace
{
// 600 frames are ten periods of 60, an even number, so a run ends on "Run" and the next one starts
// by fading to "Walk" again. At 60 frames per second they also make five whole loops of the
// two-second clips.
constexpr int kComponents = 200;
constexpr int kTransforms = 10;
constexpr int kFrames = 600;
constexpr double kFrameTime = 1.0 / 60.0;

// Plain pointers to engine objects that stay alive until the process ends. The index into bones is
// also the index of the matching curve in a clip, which ManualFrames relies on.
struct Rig
{
    Animation* animation;
    SpriteRenderer* sprite;
    std::vector<Transform*> bones;
};

struct Scene
{
    AnimationClip* clips[2];
    std::vector<Rig> rigs;
};

// Nine keys 0.25 s apart cover 0 to 2 s, the length ManualFrames wraps at. The key for k = 4 with
// amplitude 1 and phase 0 lies at t = 1 with x = sin(1), about 0.84, and y = 0.5.
AnimationCurveVec3 Wave(float amplitude, float phase)
{
    AnimationCurveVec3 curve;
    for (int k = 0; k <= 8; ++k)
    {
        const float t = float(k) * 0.25f;
        KeyframeTpl<Vector3f> key(t, Vector3f(amplitude * std::sin(t + phase), 0.5f * t, 0.0f));
        curve.AddKey(key);
    }
    return curve;
}

// Swings about the Y axis. The quaternion holds the sine and cosine of half the angle, so it has
// unit length, and a half angle of at most 0.3 turns the bone by at most 0.6 radians either way.
AnimationCurveQuat Turn(float phase)
{
    AnimationCurveQuat curve;
    for (int k = 0; k <= 8; ++k)
    {
        const float t = float(k) * 0.25f;
        const float half = 0.3f * std::sin(t + phase);
        curve.AddKey(KeyframeTpl<Quaternionf>(t, Quaternionf(0.0f, std::sin(half), 0.0f, std::cos(half))));
    }
    return curve;
}

// Adds the curves in bone order, so position and rotation curve b both drive "Bone" plus b. The
// paths must equal the child names given in GetScene. The alpha curve dips from 1 to 0.2 + phase *
// 0.1 at one second and returns to 1 at two: to 0.2 for phase 0 and to 0.3 for phase 1.
AnimationClip& MakeClip(const char* name, float phase)
{
    auto* clip = static_cast<AnimationClip*>(
        Object::CreateByClassID(ClassID::AnimationClip, 0, kMemBaseObject, kCreateObjectDefault));
    clip->SetName(name);
    clip->SetWrapMode(2);
    for (int b = 0; b < kTransforms; ++b)
    {
        const std::string path = "Bone" + std::to_string(b);
        clip->AddPositionCurve(path.c_str(), Wave(1.0f + 0.1f * float(b), phase));
        clip->AddRotationCurve(path.c_str(), Turn(phase + float(b)));
    }
    AnimationCurve alpha;
    alpha.AddKey(Keyframe(0.0f, 1.0f));
    alpha.AddKey(Keyframe(1.0f, 0.2f + phase * 0.1f));
    alpha.AddKey(Keyframe(2.0f, 1.0f));
    clip->AddFloatCurve("", ClassID::SpriteRenderer, "m_Color.a", alpha);
    return *clip;
}

// Makes a game object that already has its Transform, so callers can use GetTransform on the
// result at once. The Transform is attached to its object before it is parented; a null parent
// leaves the object a root.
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

// The lambda runs once, on the first call, and later calls return the same scene. main makes that
// first call before any benchmark, so building the scene is never timed.
Scene& GetScene()
{
    static Scene* scene = [] {
        RegisterRuntimeBaseClasses();
        RegisterRuntimeTransformClasses();
        RegisterRuntimeCameraClasses();
        RegisterRuntimeTexturesClasses();
        RegisterRuntimeMeshesClasses();
        RegisterShaderAssetClasses();
        RegisterRuntimeSpritesClasses();
        RegisterRuntimeAnimationClasses();
        // All the Register calls above come first, and the class and message tables are complete
        // before MakeClip creates the first object by class ID.
        RunClassRegistrations();
        CreateMessageDispatchTable();
        RunClassInitializers();
        BuildMessageDispatchTable();
        auto* built = new Scene();
        built->clips[0] = &MakeClip("Walk", 0.0f);
        built->clips[1] = &MakeClip("Run", 1.0f);
        for (int c = 0; c < kComponents; ++c)
        {
            GameObject& root = MakeObject("Rig", nullptr);
            Rig rig;
            // Children are named Bone0 to Bone9 to match the clip paths, and are stored in that
            // order to match the curve indices.
            for (int b = 0; b < kTransforms; ++b)
                rig.bones.push_back(MakeObject(("Bone" + std::to_string(b)).c_str(), root.GetTransform()).GetTransform());
            rig.sprite = static_cast<SpriteRenderer*>(
                Object::CreateByClassID(ClassID::SpriteRenderer, 0, kMemBaseObject, kCreateObjectDefault));
            rig.sprite->ResetToDefaults();
            root.AddComponentInternal(rig.sprite);
            rig.animation = static_cast<Animation*>(
                Object::CreateByClassID(ClassID::Animation, 0, kMemBaseObject, kCreateObjectDefault));
            rig.animation->ResetToDefaults();
            // Playback starts from the explicit CrossFade below and not by itself, so each rig
            // begins in the same known state.
            rig.animation->SetPlayAutomatically(false);
            rig.animation->SetClips({PPtr<AnimationClip>(built->clips[0]), PPtr<AnimationClip>(built->clips[1])});
            root.AddComponentInternal(rig.animation);
            // A fade of zero length gives "Walk" its full weight from the start, which is what
            // ManualFrames assumes for the first 60 frames.
            rig.animation->CrossFade("Walk", 0.0f, Animation::kStopSameLayer);
            built->rigs.push_back(std::move(rig));
        }
        return built;
    }();
    return *scene;
}

// The engine: every component updates at the frame's time; every 60 frames they
// cross-fade to the other clip.
void EngineFrames(Scene& scene, int first, int count)
{
    for (int frame = first; frame < first + count; ++frame)
    {
        const double time = double(frame) * kFrameTime;
        for (Rig& rig : scene.rigs)
        {
            // Frame 60 gives 1, which is odd, and fades to "Run"; frame 120 gives 2 and fades back
            // to "Walk". ManualFrames derives its current clip from the same expression.
            if (frame % 60 == 0)
                rig.animation->CrossFade((frame / 60) % 2 == 0 ? "Walk" : "Run", 0.5f, Animation::kStopSameLayer);
            rig.animation->UpdateAnimation(time);
        }
    }
}

// By hand: the same curves at the same looping times with the same fade weights.
struct ManualState
{
    double start = 0.0;
    int current = 0;
};

// Keeps no state between frames: clip, fade weight and curve time all follow from the frame
// number, so a run can start at any frame.
void ManualFrames(Scene& scene, int first, int count)
{
    for (int frame = first; frame < first + count; ++frame)
    {
        const double time = double(frame) * kFrameTime;
        const int current = (frame / 60) % 2;
        const double fadeStart = double(frame - frame % 60) * kFrameTime;
        // The first 60 frames have no earlier clip to fade from, so their weight is 1. Frame 75 is
        // at 1.25 s in a fade that began at 1.0 s, so in is 0.5 and both clips weigh half; from
        // frame 90 on, in stays clamped at 1.
        const float in = frame < 60 ? 1.0f : std::min(1.0f, float((time - fadeStart) / 0.5));
        const float weights[2] = {current == 0 ? in : 1.0f - in, current == 1 ? in : 1.0f - in};
        // Wraps the time to the two-second clips: frame 150, at 2.5 s, samples the curves at 0.5
        // s.
        const float t = float(std::fmod(time, 2.0));
        for (Rig& rig : scene.rigs)
        {
            for (int b = 0; b < kTransforms; ++b)
            {
                Vector3f position(0.0f, 0.0f, 0.0f);
                // Starts as all zeros and not as the identity, because it collects a weighted sum.
                // Its dot product with the first clip's rotation is 0, so that clip keeps its
                // positive weight.
                Quaternionf rotation(0.0f, 0.0f, 0.0f, 0.0f);
                for (int c = 0; c < 2; ++c)
                {
                    // Outside a fade one clip weighs nothing, and skipping it saves two curve
                    // evaluations per bone.
                    if (weights[c] <= 0.0001f)
                        continue;
                    AnimationClip& clip = *scene.clips[c];
                    position = position + clip.GetPositionCurves()[size_t(b)].curve.Evaluate(t) * weights[c];
                    const Quaternionf q = clip.GetRotationCurves()[size_t(b)].curve.Evaluate(t);
                    // q and -q are the same rotation. Flipping the weight when the two point to
                    // opposite sides keeps them from cancelling in the sum.
                    const float w = Dot(q, rotation) < 0.0f ? -weights[c] : weights[c];
                    rotation = Quaternionf(rotation.x + q.x * w, rotation.y + q.y * w, rotation.z + q.z * w,
                                           rotation.w + q.w * w);
                }
                rig.bones[size_t(b)]->SetLocalPositionNoNotify(position);
                // A weighted sum of unit quaternions is generally shorter than one, so it must be
                // normalized before it can serve as a rotation.
                rig.bones[size_t(b)]->SetLocalRotationNoNotify(Normalize(rotation));
            }
            float alpha = 0.0f;
            for (int c = 0; c < 2; ++c)
                alpha += scene.clips[c]->GetFloatCurves()[0].curve.Evaluate(t) * weights[c];
            // Only alpha is animated, so the colour is read back first to keep its other channels.
            ColorRGBAf color = rig.sprite->GetColor();
            color.a = alpha;
            rig.sprite->SetColor(color);
        }
    }
}

void BM_LegacyAnimation(benchmark::State& state)
{
    Scene& scene = GetScene();
    for (auto _ : state)
        EngineFrames(scene, 0, kFrames);
    // An item is one component updated for one frame, 120,000 per iteration, in both benchmarks.
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames * kComponents);
}

void BM_HandWrittenCurves(benchmark::State& state)
{
    Scene& scene = GetScene();
    for (auto _ : state)
        ManualFrames(scene, 0, kFrames);
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames * kComponents);
}

BENCHMARK(BM_HandWrittenCurves)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LegacyAnimation)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    StartEngineForTool("LegacyAnimationBenchmark");
    Scene& scene = GetScene();
    // The first frames bind the curves; after them a frame (a cross-fade included)
    // must not touch the heap.
    EngineFrames(scene, 0, 70);
    // The 70 warm-up frames include the first fade to "Run" at frame 60, so both clips have been
    // played by now. The measured frames, 70 to 199, contain the fades at 120 and 180.
    const HeapFigures before = ReadHeapFigures();
    EngineFrames(scene, 70, 130);
    const HeapFigures after = ReadHeapFigures();
    std::printf("%d components of %d transforms; heap allocations during 130 steady frames: %s\n", kComponents,
                kTransforms, before == after ? "none" : "SOME");

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return EXIT_FAILURE;
    BaselineReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The names must equal the registered ones. They carry no suffix because neither benchmark
    // fixes its iterations or asks for real time.
    reporter.PrintComparisons({{"BM_LegacyAnimation", "BM_HandWrittenCurves"}},
                              "legacy animation within 1.5x of the hand-written curves; no allocation per frame",
                              "the same curves evaluated at the same times with the same cross-fade weights and the "
                              "same transforms and alpha set (without notification), as the Animation components do");
    benchmark::Shutdown();
    return before == after ? EXIT_SUCCESS : EXIT_FAILURE;
}
