/*
 * Measures moving every transform of a tree and reading back every world position, against two
 * flat-array versions of the same arithmetic. GetScene builds one shared scene, and three frame
 * functions each write positions from the same base values and offsets, then return the sum of all
 * world coordinates. main first compares those sums for one frame, then checks that further
 * hierarchy frames leave the heap figures unchanged, and then runs the timings. A mismatch in the
 * sums ends the run early, while a change in the heap figures only turns the exit status into a
 * failure.
 */
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/RegisterBaseClasses.h"
#include "Runtime/Core/Threads/ThreadUtility.h"
#include "Runtime/Core/Utility/ToolStartup.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/RegisterTransformClasses.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/Benchmarks/Support/BaselineReporter.h"
#include "Tools/Benchmarks/Support/HeapFigures.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

// One frame of a 10,000-transform hierarchy at most 8 levels deep: every local
// position is written (deferred setters, then one flush of the collected change
// bits, as animation does), then every world position is read back. The baseline
// does the same work plainly: a flat array of local positions, rotations and
// scales (what a transform keeps) with parent indices; write the position, then
// walk each node's parent chain applying p + R(q)(s ⊙ v) with the math library's
// quaternion rotation. For reference the same walk is also timed over local
// matrices made once beforehand, which skips turning rotations into matrices.

namespace
{
constexpr int kNodeCount = 10000;
constexpr int kMaxDepth = 8;

// Parallel arrays: index i is the same node in each, so a new node must be pushed to all of them.
// A parent is created before its children, so parents[i] < i, and the root holds -1. localMatrices
// and localTRS carry their own copies of the position, rewritten every frame, while basePositions
// stays as built.
struct Scene
{
    std::vector<Transform*> transforms;
    std::vector<int32_t> parents;
    std::vector<Matrix4x4f> localMatrices;
    std::vector<Vector3f> basePositions;
    struct LocalTRS
    {
        Vector3f position;
        Quaternionf rotation;
        Vector3f scale;
    };
    std::vector<LocalTRS> localTRS;
};

Quaternionf NodeRotation(int i)
{
    // A quaternion holds half the angle: node 8 (8 % 7 = 1) gets half = 0.05 and so turns 0.1
    // radians about y. Sine and cosine of one angle keep its length at 1, as a rotation needs.
    const float half = 0.05f * float(i % 7);
    return Quaternionf{0.0f, std::sin(half), 0.0f, std::cos(half)};
}

Vector3f NodeScale(int i)
{
    // Equal on all axes, so no shear arises down the tree. The shrinking compounds: eight levels
    // of 0.9 leave about 0.43.
    const float s = i % 5 == 0 ? 1.0f : 0.9f;
    return Vector3f{s, s, s};
}

Transform& CreateTransform(int i)
{
    auto* transform =
        static_cast<Transform*>(Object::CreateByClassID(ClassID::Transform, 0, kMemBaseObject, kCreateObjectDefault));
    // The reset comes first so that defaults cannot overwrite the values set next.
    transform->ResetToDefaults();
    transform->SetSerializedLocalValues(Vector3f{float(i % 3), 1.0f, 0.5f}, NodeRotation(i), NodeScale(i));
    return *transform;
}

void AttachToNewGameObject(Transform& transform)
{
    auto* gameObject =
        static_cast<GameObject*>(Object::CreateByClassID(ClassID::GameObject, 0, kMemBaseObject, kCreateObjectDefault));
    gameObject->ResetToDefaults();
    gameObject->AwakeAfterLoad(kAwakeFromCode);
    gameObject->AddComponentInternal(&transform);
}

// Breadth first, three children a node down to depth 8 (9,841 nodes); the rest
// become fourth children of depth-7 nodes. The tree is linked first and then
// awoken, as loading does, so it gets its storage in one piece.
Scene& GetScene()
{
    static Scene* scene = []
    {
        // Classes have to be registered before any object is created by class id. The message
        // table is created before the class initialisers run and built after them, so keep this
        // order.
        RegisterRuntimeBaseClasses();
        RegisterRuntimeTransformClasses();
        RunClassRegistrations();
        CreateMessageDispatchTable();
        RunClassInitializers();
        BuildMessageDispatchTable();

        auto* built = new Scene();
        std::vector<int> depth;
        auto add = [&](int parent)
        {
            const int i = int(built->transforms.size());
            Transform& transform = CreateTransform(i);
            if (parent >= 0)
            {
                // Both directions of the link are set by hand, the child's parent and the parent's
                // child list, and they must agree.
                transform.SetParentInternal(built->transforms[parent]);
                built->transforms[parent]->GetChildrenInternal().push_back(&transform);
            }
            built->transforms.push_back(&transform);
            built->parents.push_back(parent);
            // The matrix and the TRS copy are made from values read back from the transform, so
            // all three forms start from what it really holds.
            built->localMatrices.push_back(MatrixFromTRS(transform.GetSerializedLocalPosition(),
                                                         transform.GetSerializedLocalRotation(),
                                                         transform.GetSerializedLocalScale()));
            built->basePositions.push_back(transform.GetSerializedLocalPosition());
            built->localTRS.push_back({transform.GetSerializedLocalPosition(), transform.GetSerializedLocalRotation(),
                                       transform.GetSerializedLocalScale()});
            depth.push_back(parent >= 0 ? depth[parent] + 1 : 0);
        };
        add(-1);
        // The node list serves as its own queue: next walks it while add appends behind. Nodes at
        // depth 8 are passed over, so the loop ends when next reaches 9,841 with nothing left to
        // expand.
        for (int next = 0; next < int(built->transforms.size()) && int(built->transforms.size()) < kNodeCount; ++next)
        {
            if (depth[next] >= kMaxDepth)
                continue;
            for (int c = 0; c < 3 && int(built->transforms.size()) < kNodeCount; ++c)
                add(next);
        }
        // The remaining 159 nodes go one each to the depth-7 nodes from index 1,093, the first on
        // that level, to 1,251.
        for (int next = 0; int(built->transforms.size()) < kNodeCount; ++next)
        {
            if (depth[next] == kMaxDepth - 1)
                add(next);
        }
        for (Transform* transform : built->transforms)
            AttachToNewGameObject(*transform);
        // A separate pass, so every transform has its GameObject before the first activation.
        // Index order also activates each parent ahead of its children.
        for (Transform* transform : built->transforms)
            transform->GetGameObjectPtr()->Activate();
        return built;
    }();
    return *scene;
}

Vector3f Offset(int frame, int i)
{
    // Added to the base position, never to the last frame's result, so positions do not drift and
    // a frame number gives the same layout in all three versions. x repeats every 100 frames: 50
    // and 150 both give 0.05.
    return Vector3f{0.001f * float(frame % 100), 0.0f, 0.0005f * float(i % 11)};
}

float HierarchyFrame(Scene& scene, int frame)
{
    const int count = int(scene.transforms.size());
    for (int i = 0; i < count; ++i)
        scene.transforms[i]->SetLocalPositionNoNotify(scene.basePositions[i] + Offset(frame, i));
    // One flush, called on the root, covers the whole tree. It has to follow the last write, since
    // the setters above leave notification to it.
    scene.transforms[0]->FlushPendingChanges();
    float sum = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        const Vector3f p = scene.transforms[i]->GetPosition();
        // Using every coordinate keeps the reads from being optimised away and gives main a single
        // number to compare.
        sum += p.x + p.y + p.z;
    }
    return sum;
}

float FlatFrame(Scene& scene, int frame)
{
    const int count = int(scene.localMatrices.size());
    // Only the translation is replaced; the rotation and scale put in at build time stay. All
    // positions are written before any chain is walked, so ancestors are already at this frame's
    // place.
    for (int i = 0; i < count; ++i)
        scene.localMatrices[i].SetPosition(scene.basePositions[i] + Offset(frame, i));
    float sum = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        Vector3f p = scene.localMatrices[i].GetPosition();
        // Lifts the point from its parent's space one level at a time until the root's -1 ends the
        // walk. A depth-8 node takes eight multiplications, and nothing is shared between
        // siblings.
        for (int parent = scene.parents[i]; parent >= 0; parent = scene.parents[parent])
            p = scene.localMatrices[parent].MultiplyPoint3(p);
        sum += p.x + p.y + p.z;
    }
    return sum;
}

float FlatTRSFrame(Scene& scene, int frame)
{
    const int count = int(scene.localTRS.size());
    for (int i = 0; i < count; ++i)
        scene.localTRS[i].position = scene.basePositions[i] + Offset(frame, i);
    float sum = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        Vector3f p = scene.localTRS[i].position;
        for (int parent = scene.parents[i]; parent >= 0; parent = scene.parents[parent])
        {
            const Scene::LocalTRS& level = scene.localTRS[parent];
            // Scale first, then rotate, then translate. Leaving offsets out, node 1 at (1, 1, 0.5)
            // under the unrotated, unscaled root at (0, 1, 0.5) ends at (1, 2, 1).
            p = level.position + RotateVectorByQuat(level.rotation, Scale(level.scale, p));
        }
        sum += p.x + p.y + p.z;
    }
    return sum;
}

void BM_FlatLocalTRS(benchmark::State& state)
{
    Scene& scene = GetScene();
    int frame = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(FlatTRSFrame(scene, ++frame));
    // One node counts as one item, so the reported rate is transforms per second.
    state.SetItemsProcessed(int64_t(state.iterations()) * kNodeCount);
}

void BM_TransformHierarchy(benchmark::State& state)
{
    Scene& scene = GetScene();
    int frame = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(HierarchyFrame(scene, ++frame));
    state.SetItemsProcessed(int64_t(state.iterations()) * kNodeCount);
}

void BM_FlatMatrices(benchmark::State& state)
{
    Scene& scene = GetScene();
    int frame = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(FlatFrame(scene, ++frame));
    state.SetItemsProcessed(int64_t(state.iterations()) * kNodeCount);
}

BENCHMARK(BM_FlatLocalTRS)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FlatMatrices)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TransformHierarchy)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    StartEngineForTool("TransformBenchmark");
    Scene& scene = GetScene();

    // Both forms must agree before their times mean anything.
    const float hierarchy = HierarchyFrame(scene, 1);
    const float flat = FlatFrame(scene, 1);
    const float flatTRS = FlatTRSFrame(scene, 1);
    // The tolerance is relative, 0.1% of the matrix sum, because float rounding builds up
    // differently in each form.
    if (std::fabs(hierarchy - flat) > 1e-3f * std::fabs(flat) || std::fabs(hierarchy - flatTRS) > 1e-3f * std::fabs(flat))
    {
        std::fprintf(stderr, "world positions differ: hierarchy %f, flat matrices %f, flat TRS %f\n", hierarchy, flat,
                     flatTRS);
        return EXIT_FAILURE;
    }
    // Frame 1 has already run, so what it set up on first use is not counted. Frames 2 to 49 make
    // the 48 reported, and the second reading is taken before printf can touch the heap.
    const HeapFigures before = ReadHeapFigures();
    for (int frame = 2; frame < 50; ++frame)
        HierarchyFrame(scene, frame);
    const HeapFigures after = ReadHeapFigures();
    std::printf("%zu transforms; heap allocations during 48 frames: %s\n", scene.transforms.size(),
                before == after ? "none (live count, bytes and peak unchanged)" : "SOME");

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return EXIT_FAILURE;
    BaselineReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintComparisons(
        {{"BM_TransformHierarchy", "BM_FlatLocalTRS"}},
        "hierarchy within 2x of the flat array of local positions, rotations and scales; no "
        "allocation per frame",
        "a flat array of local positions, rotations and scales with parent indices: each position written, then each "
        "node's parent chain walked applying p + R(q)(s * v), as the hierarchy's world positions do");
    reporter.PrintComparisons({{"BM_TransformHierarchy", "BM_FlatMatrices"}}, nullptr,
                              "(the earlier baseline, for reference) the same walk over local matrices made once "
                              "beforehand, which turns no rotation into a matrix");
    benchmark::Shutdown();
    // The heap result is applied only here, so a failed check still lets the timings print.
    return before == after ? EXIT_SUCCESS : EXIT_FAILURE;
}
