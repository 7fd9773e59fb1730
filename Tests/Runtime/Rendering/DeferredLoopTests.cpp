// The deferred paths' decisions: the stencil layout, one light's draw, object
// order and hand-back, reflections, motion records and the light-setup flag.
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Lighting/ForwardLights.h"
#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/Lighting/ReflectionProbes.h"
#include "Runtime/Rendering/CubemapFilter.h"
#include "Runtime/Rendering/DeferredLights.h"
#include "Runtime/Rendering/DeferredReflections.h"
#include "Runtime/Rendering/DeferredShading.h"
#include "Runtime/Rendering/LegacyDeferredLighting.h"
#include "Runtime/Rendering/MotionVectors.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/ShaderRuntime/PassState.h"
#include "Tests/Runtime/Rendering/RenderLoopTestSupport.h"
#include "Tests/Runtime/ShaderAssets/ShaderAssetTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
ActiveLight MakeLight(int32_t type, uint32_t cullingMask = 0xFFFFFFFFu)
{
    ActiveLight light;
    light.type = type;
    light.cullingMask = cullingMask;
    light.screenRects[0] = Rectf{0.2f, 0.2f, 0.1f, 0.1f};
    return light;
}
} // namespace

TEST(DeferredStencil, GeometryBitsAndLayerTable)
{
    // Layers 3, 5, 6, 9 and 12 are left out by some light: the four lowest get bits 3, 2, 1, 0.
    const uint32_t excluded = (1u << 3) | (1u << 5) | (1u << 6) | (1u << 9) | (1u << 12);
    const LightLayerStencilTable table = BuildLightLayerStencilTable(excluded);
    EXPECT_EQ(table.excludedCount, 5);
    EXPECT_EQ(table.bits[3], 3);
    EXPECT_EQ(table.bits[5], 2);
    EXPECT_EQ(table.bits[6], 1);
    EXPECT_EQ(table.bits[9], 0);
    EXPECT_EQ(table.bits[12], -1);
    EXPECT_EQ(table.bits[0], -1);

    struct Case
    {
        bool lightmapped;
        bool beyond;
        int32_t layer;
        int32_t reference;
    } cases[] = {{false, false, 0, 128 | 64},         {true, false, 0, 128},     {true, true, 0, 128 | 32},
                 {false, true, 3, 128 | 64 | 32 | 8}, {true, false, 9, 128 | 1}, {true, false, 12, 128}};
    for (const Case& c : cases)
        EXPECT_EQ(ComputeGeometryStencilReference(c.lightmapped, c.beyond, c.layer, table), c.reference) << c.layer;
    const DeviceStencilState state = MakeGeometryStencilState();
    EXPECT_EQ(state.writeMask, 0xEF);
    EXPECT_EQ(state.front.func, 8);
    EXPECT_EQ(state.front.pass, 2);
    EXPECT_EQ(state.back, state.front);

    ActiveLights lights;
    lights.lights.push_back(MakeLight(kLightPoint, ~(1u << 3)));
    lights.lights.push_back(MakeLight(kLightPoint, 0)); // a mask of nothing is not counted
    lights.lights.push_back(MakeLight(kLightPoint, ~(1u << 6)));
    EXPECT_EQ(GetLightExcludedLayers(lights), (1u << 3) | (1u << 6));
    // A light of every layer excludes nothing; one without layers 3 and 12 has layer 3's bit only.
    EXPECT_EQ(ComputeExcludedLayerStencilBits(0xFFFFFFFFu, table), 0);
    EXPECT_EQ(ComputeExcludedLayerStencilBits(~((1u << 3) | (1u << 12)), table), 8);
}

TEST(DeferredLights, PlansByTypeCrossingAndBaking)
{
    const LightLayerStencilTable table = BuildLightLayerStencilTable(0);
    // A directional light is always a quad and never marks a volume.
    DeferredLightPlan plan = PlanDeferredLight(MakeLight(kLightDirectional), table, false);
    EXPECT_TRUE(plan.asQuad);
    EXPECT_FALSE(plan.stencilVolume);
    EXPECT_EQ(plan.mesh, kLightVolumeQuad);
    // A point light inside neither plane marks its volume; small on screen it is the icosahedron.
    ActiveLight point = MakeLight(kLightPoint);
    plan = PlanDeferredLight(point, table, false);
    EXPECT_FALSE(plan.asQuad);
    EXPECT_TRUE(plan.stencilVolume);
    EXPECT_EQ(plan.mesh, kLightVolumeIcosahedron);
    EXPECT_EQ(plan.cullMode, 2);
    EXPECT_EQ(plan.depthFunc, 4);
    point.screenRects[0].height = 0.5f;
    EXPECT_EQ(PlanDeferredLight(point, table, false).mesh, kLightVolumeIcosphere);
    // Crossing the near plane only: front faces culled, depth Greater, no marking.
    point.touchesNear = true;
    plan = PlanDeferredLight(point, table, false);
    EXPECT_EQ(plan.cullMode, 1);
    EXPECT_EQ(plan.depthFunc, 5);
    EXPECT_FALSE(plan.stencilVolume);
    EXPECT_FALSE(plan.asQuad);
    // Crossing both planes: a quad.
    point.touchesFar = true;
    EXPECT_TRUE(PlanDeferredLight(point, table, false).asQuad);
    EXPECT_EQ(PlanDeferredLight(MakeLight(kLightSpot), table, false).mesh, kLightVolumePyramid);
    // HDR adds One/One; otherwise DstColor/Zero multiplies the encoded light.
    plan = PlanDeferredLight(MakeLight(kLightPoint), table, true);
    EXPECT_EQ(plan.srcBlend, 1);
    EXPECT_EQ(plan.dstBlend, 1);
    plan = PlanDeferredLight(MakeLight(kLightPoint), table, false);
    EXPECT_EQ(plan.srcBlend, 2);
    EXPECT_EQ(plan.dstBlend, 0);
}

// The light matrix of each type, seen through where it takes points of a light
// standing at (1, 2, 3) and looking along +z.
TEST(DeferredLights, LightMatricesTakePointsIntoTheLightsCookieSpace)
{
    SharedLightData data;
    data.m_LocalToWorld.SetTranslate(Vector3f{1.0f, 2.0f, 3.0f});
    data.m_WorldToLocal.SetTranslate(Vector3f{-1.0f, -2.0f, -3.0f});
    data.m_Range = 8.0f;
    data.m_SpotCotangent = 2.0f;
    data.m_CookieSize = 4.0f;
    auto apply = [](const Matrix4x4f& m, const Vector3f& p)
    {
        float out[4];
        for (int row = 0; row < 4; ++row)
            out[row] = m.Get(row, 0) * p.x + m.Get(row, 1) * p.y + m.Get(row, 2) * p.z + m.Get(row, 3);
        return Vector4f{out[0], out[1], out[2], out[3]};
    };
    Matrix4x4f matrix;

    data.m_Type = kLightPoint;
    ASSERT_TRUE(ComputeDeferredLightMatrix(data, matrix));
    Vector4f p = apply(matrix, Vector3f{3.0f, 2.0f, 3.0f});
    EXPECT_FLOAT_EQ(p.x, 2.0f); // no range in it
    EXPECT_FLOAT_EQ(p.w, 1.0f);

    data.m_Type = kLightDirectional;
    ASSERT_TRUE(ComputeDeferredLightMatrix(data, matrix));
    p = apply(matrix, Vector3f{3.0f, 1.0f, 9.0f}); // local (2, -1, 6)
    EXPECT_FLOAT_EQ(p.x, 1.0f);
    EXPECT_FLOAT_EQ(p.y, 0.25f);
    EXPECT_FLOAT_EQ(p.z, 0.0f);

    // A spot light: the axis at the cone's centre, the cone's edge half a cookie
    // away; w is minus the depth, so points behind have a positive w.
    data.m_Type = kLightSpot;
    ASSERT_TRUE(ComputeDeferredLightMatrix(data, matrix));
    p = apply(matrix, Vector3f{1.0f, 2.0f, 7.0f});
    EXPECT_FLOAT_EQ(p.x / p.w, 0.5f);
    EXPECT_FLOAT_EQ(p.y / p.w, 0.5f);
    EXPECT_FLOAT_EQ(p.w, -4.0f);
    p = apply(matrix, Vector3f{3.0f, 2.0f, 7.0f}); // x = depth / cotangent: the edge
    EXPECT_FLOAT_EQ(p.x / p.w, 1.0f);
    EXPECT_GT(apply(matrix, Vector3f{1.0f, 2.0f, 1.0f}).w, 0.0f);

    data.m_Type = kLightArea;
    EXPECT_FALSE(ComputeDeferredLightMatrix(data, matrix));
}

TEST(DeferredLights, BakedLightsDrawTwoPassesAndMasksFollowTheKind)
{
    const LightLayerStencilTable table = BuildLightLayerStencilTable(0);
    SharedLightData data;
    ActiveLight light = MakeLight(kLightPoint);
    light.light = &data;
    struct Case
    {
        int32_t bakedIndex;
        int32_t lightmapping;
        int32_t kind;
        int32_t passes;
        int32_t readMask;
        int32_t first;
    } cases[] = {{-1, 0, 0, 1, 0x80, 128}, {0, 1, 1, 1, 0xC0, 192}, {0, 2, 2, 2, 0x80, 192}};
    for (const Case& c : cases)
    {
        data.m_BakedIndex = c.bakedIndex;
        data.m_Lightmapping = c.lightmapping;
        const DeferredLightPlan plan = PlanDeferredLight(light, table, false);
        EXPECT_EQ(plan.bakingKind, c.kind);
        EXPECT_EQ(plan.passCount, c.passes);
        EXPECT_EQ(plan.readMask, c.readMask);
        EXPECT_EQ(plan.references[0], c.first);
    }
    ActiveLight area = MakeLight(kLightArea);
    EXPECT_EQ(GetLightBakingKind(area), 2);

    // The second pass of a baked light takes the lightmap fade and no shadow fade.
    const Vector4f f{0.1f, 0.2f, 0.3f, 0.4f};
    EXPECT_EQ(LightmapFadeForPass(f, 2, 0), (Vector4f{0.1f, 0.2f, 0.0f, 0.0f}));
    EXPECT_EQ(LightmapFadeForPass(f, 2, 1), (Vector4f{0.1f, 0.2f, 0.3f, 0.4f}));
    EXPECT_EQ(LightShadowDataForPass(f, 0.75f, 2, 0), (Vector4f{0.25f, 0.2f, 0.3f, 0.4f}));
    EXPECT_EQ(LightShadowDataForPass(f, 0.75f, 2, 1), (Vector4f{0.25f, 0.2f, 0.0f, 0.0f}));

    // Marking: Always for a light of every layer, NotEqual when it leaves layers out.
    int32_t reference = 0;
    DeviceStencilState marking = MakeLightVolumeStencilState(0, reference, 192);
    EXPECT_EQ(marking.front.func, 8);
    EXPECT_EQ(marking.front.depthFail, 5);
    EXPECT_EQ(marking.writeMask, 16);
    EXPECT_EQ(reference, 192);
    marking = MakeLightVolumeStencilState(4, reference, 192);
    EXPECT_EQ(marking.front.func, 6);
    EXPECT_EQ(reference, 196);
    // A marked light reads and clears bit 4.
    data.m_BakedIndex = -1;
    const DeferredLightPlan plan = PlanDeferredLight(light, table, false);
    const DeviceStencilState pass = MakeLightPassStencilState(plan, reference, 0);
    EXPECT_EQ(pass.readMask, 0x90);
    EXPECT_EQ(pass.writeMask, 0x10);
    EXPECT_EQ(pass.front.pass, 1);
    EXPECT_EQ(reference, 0x90);
}

TEST(DeferredReflections, OrderBlendDistanceAndBoxKinds)
{
    DeferredReflectionProbe small, large, important, missing;
    small.halfSize = Vector3f{1, 1, 1};
    large.halfSize = Vector3f{4, 1, 1};
    important.importance = 2;
    missing.present = false;
    std::vector<DeferredReflectionProbe> probes{important, small, missing, large};
    std::stable_sort(probes.begin(), probes.end(), &CompareReflectionProbes);
    EXPECT_EQ(probes[0].halfSize.x, 4.0f); // equal importance: the larger box first
    EXPECT_EQ(probes[1].halfSize.x, 1.0f);
    EXPECT_FALSE(probes[2].present);
    EXPECT_EQ(probes[3].importance, 2);
    EXPECT_FLOAT_EQ(ProbeBlendDistanceValue(0.0f), 0.001f);
    EXPECT_FLOAT_EQ(ProbeBlendDistanceValue(2.0f), 2.0f);

    DeferredReflectionProbe probe;
    probe.halfSize = Vector3f{1, 1, 1};
    const Vector3f eye{0, 0, 0}, forward{0, 0, 1};
    probe.centre = Vector3f{0, 0, 10};
    EXPECT_EQ(ClassifyProbeBox(probe, eye, forward, 0.3f, 100.0f), kProbeBoxMarked);
    probe.centre = Vector3f{0, 0, 0.5f};
    EXPECT_EQ(ClassifyProbeBox(probe, eye, forward, 0.3f, 100.0f), kProbeBoxInsideNear);
    probe.halfSize = Vector3f{200, 200, 200};
    EXPECT_EQ(ClassifyProbeBox(probe, eye, forward, 0.3f, 100.0f), kProbeBoxQuad);
}

// A scaled camera measures depth in world units all the same.
TEST(DeferredReflectionsTest, TheViewAxisIsTheCamerasForwardOfUnitLength)
{
    struct Case
    {
        const char* name;
        float scale;
        Vector3f expected;
    };
    const Case cases[] = {
        {"unscaled", 1.0f, Vector3f{0, 0, -1}},
        {"scaled by 4", 4.0f, Vector3f{0, 0, -1}},
        {"scaled to nothing", 1e-6f, Vector3f{0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        Matrix4x4f cameraToWorld;
        cameraToWorld.SetScale(Vector3f{c.scale, c.scale, c.scale});
        const Vector3f axis = ReflectionViewAxis(cameraToWorld);
        EXPECT_FLOAT_EQ(axis.x, c.expected.x) << c.name;
        EXPECT_FLOAT_EQ(axis.y, c.expected.y) << c.name;
        EXPECT_FLOAT_EQ(axis.z, c.expected.z) << c.name;
    }
}

TEST(DeferredFrame, TheLightBufferClearsToNoLight)
{
    float clear[4];
    LegacyLightBufferClearColor(false, clear);
    EXPECT_EQ(clear[0], 1.0f);
    LegacyLightBufferClearColor(true, clear);
    EXPECT_EQ(clear[3], 0.0f);
}

TEST(DeferredFrame, TheLightSetupFlagIsSetAgainOnEveryWayOut)
{
    ShaderPassContext context;
    {
        LightSetupScope scope(context);
        EXPECT_FALSE(context.passStencil);
        // An early way out: the scope ends without End.
    }
    EXPECT_TRUE(context.passStencil);
    LightSetupScope scope(context);
    scope.End();
    EXPECT_TRUE(context.passStencil);
}

TEST(MotionVectors, MovedNodesOnlyAndTheCameraPass)
{
    RenderNode node;
    node.worldMatrix.SetIdentity();
    node.previousWorldMatrix.SetIdentity();
    EXPECT_TRUE(NodeDidNotMove(node));
    node.worldMatrix.m_Data[12] = 1e-6f;
    EXPECT_TRUE(NodeDidNotMove(node));
    node.worldMatrix.m_Data[12] = 1e-4f;
    EXPECT_FALSE(NodeDidNotMove(node));
    // Without a target, or with a multisampled one, the motion texture has its own depth.
    EXPECT_EQ(CameraMotionPass(false, 1), 2);
    EXPECT_EQ(CameraMotionPass(true, 2), 2);
    EXPECT_EQ(CameraMotionPass(true, 1), 1);
    // Motion vectors need the depth bit too.
    EXPECT_FALSE(CameraWantsMotionVectors(4));
    EXPECT_FALSE(CameraWantsMotionVectors(1));
    EXPECT_TRUE(CameraWantsMotionVectors(5));
}

namespace
{
// Three still cubes: one moved by 1e-6, one by 1e-4, one that keeps its last positions.
struct MotionScene
{
    HandMadeNodes nodes;
    RenderNodeQueue* queue = nullptr;
    std::vector<RenderObjectEntry> objects;

    MotionScene()
    {
        const float moves[4] = {0.0f, 1e-6f, 1e-4f, 0.0f};
        for (int32_t i = 0; i < 4; ++i)
        {
            RenderNode& node =
                nodes.AddNode(HandMadeNodes::NodeShape{Vector3f{float(i), 0, 0}, {-1}, kRendererMotionVectors});
            node.worldMatrix.SetIdentity();
            node.previousWorldMatrix.SetIdentity();
            node.worldMatrix.m_Data[13] = moves[i];
            if (i == 3)
                node.flags |= kRendererHasLastPositionData;
        }
        queue = &nodes.Build();
        for (uint32_t i = 0; i < 4; ++i)
        {
            RenderObjectEntry entry;
            entry.nodeIndex = i;
            entry.sortDistance = -float(i);
            objects.push_back(entry);
        }
    }
};
} // namespace

TEST(MotionVectors, RecordsForMovedObjectsAndLastPositionsOnly)
{
    MotionScene scene;
    MotionRecordSource source;
    dynamic_array<MotionRecord> records(kMemTempAlloc);
    BuildMotionRecords(*scene.queue, scene.objects.data(), scene.objects.size(), source, records);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].objectIndex, 2); // moved by 1e-4
    EXPECT_EQ(records[1].objectIndex, 3); // keeps its last positions, drawn unmoved
    // Without the motion-vector flag nothing is drawn.
    scene.queue->GetNode(2).flags &= ~kRendererMotionVectors;
    records.clear();
    BuildMotionRecords(*scene.queue, scene.objects.data(), scene.objects.size(), source, records);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].objectIndex, 3);
}

TEST(DeferredObjects, ObjectsWithoutTheirPathsPassGoForward)
{
    MotionScene scene; // four nodes without shaders: none has a Deferred or PrepassBase pass
    std::vector<uint32_t> sorted{0, 1, 2, 3};
    for (int32_t path : {4, 3})
    {
        dynamic_array<RenderObjectEntry> forward(kMemTempAlloc);
        DeferredPreparation preparation;
        PrepareDeferredObjects(*scene.queue, scene.objects.data(), sorted.data(), sorted.size(), Vector3f{0, 0, 1},
                               40.0f, false, path, forward, preparation);
        EXPECT_EQ(forward.size(), 4u) << path;
        EXPECT_EQ(preparation.flags[0] & kDeferredHandedForward, 0);
        EXPECT_NE(preparation.flags[0] & kDeferredInShadowRange, 0);
    }
}

// The preparation job works on the loop's copy of the list, hands objects back
// through the loop, and its scratch holds the loop until it is given back.
TEST(DeferredObjects, ThePreparationJobFillsTheLoopAndItsScratchHoldsTheLoop)
{
    MotionScene scene;
    DeferredRenderLoop& loop = *CreateDeferredRenderLoop();
    loop.queue = scene.queue;
    for (const RenderObjectEntry& object : scene.objects)
        loop.objects.push_back(object);
    SortDeferredIndices(loop.sorted, loop.objects.size(),
                        CompareDeferredObjects{loop.objects.data(), scene.queue->GetNodeArray(), false}, nullptr);
    loop.shadowDistance = 40.0f;
    auto* scratch = NewWithLabel<DeferredRenderLoopScratch>(kMemTempJobAlloc, GetDefaultPassContext(), loop);
    EXPECT_EQ(loop.GetRefCount(), 2);
    scratch->end = uint32_t(loop.sorted.size());
    PrepareDeferredObjectsJob(*scratch);
    // No node has a shader: every object goes back, in the sorted order.
    ASSERT_EQ(loop.forward.size(), 4u);
    for (size_t k = 0; k < 4; ++k)
        EXPECT_EQ(loop.forward[k].nodeIndex, loop.objects[loop.sorted[k]].nodeIndex);
    EXPECT_NE(loop.preparation.flags[3] & kDeferredInShadowRange, 0);
    scratch->ReleaseScratch();
    EXPECT_EQ(loop.GetRefCount(), 1);
    scratch->ReleaseScratch(); // a second give-back drops nothing more
    EXPECT_EQ(loop.GetRefCount(), 1);
    scratch->Release(kMemTempJobAlloc);
    loop.Release(kMemTempJobAlloc);
}

// A G-buffer object blending light probes takes its own probe's or its cell's
// coefficients; any other object, or any object of a scene without probes, the
// ambient probe.
TEST(DeferredObjects, ProbeLitObjectsTakeTheirProbesOthersTheAmbient)
{
    LightProbes asset(kMemBaseObject, kCreateObjectDefault);
    LightProbes* probes = &asset;
    probes->m_BakedCoefficients.resize(4);
    for (int i = 0; i < 4; ++i)
        probes->m_BakedCoefficients[size_t(i)].sh[0] = float(i + 1);
    Tetrahedron cell;
    for (int k = 0; k < 4; ++k)
        cell.indices[k] = k;
    probes->m_Data.m_Tetrahedralization.m_Tetrahedra.push_back(cell);
    LightProbeContext context;
    context.probes = probes;
    context.ambientSH.sh[0] = 100.0f;
    struct Case
    {
        const char* what;
        uint32_t usage;
        int32_t probe;
        int32_t cell;
        bool sceneHasProbes;
        float sh0;
    };
    const Case cases[] = {
        {"its single probe", 1, 2, -1, true, 3.0f},
        {"its cell, weighted", 1, -1, 0, true, 0.5f * 1 + 0.25f * 2 + 0.25f * 3},
        {"blending without a probe or cell", 1, -1, -1, true, 100.0f},
        {"a proxy-volume user", 2, 2, -1, true, 100.0f},
        {"no probe usage", 0, 2, -1, true, 100.0f},
        {"a scene without probes", 1, 2, -1, false, 100.0f},
    };
    for (const Case& c : cases)
    {
        RenderNode node;
        node.flags = c.usage << kRendererLightProbeUsageShift;
        node.lightProbeIndex = c.probe;
        node.lightProbeTetrahedron = c.cell;
        node.lightProbeWeights[0] = 0.5f;
        node.lightProbeWeights[1] = node.lightProbeWeights[2] = 0.25f;
        context.probes = c.sceneHasProbes ? probes : nullptr;
        EXPECT_FLOAT_EQ(NodeProbeSH(node, context).sh[0], c.sh0) << c.what;
    }
}

TEST(DeferredObjects, ClearFlagsAndTheSortsThreshold)
{
    // A camera that clears nothing keeps its depth and stencil; the colours are still cleared.
    EXPECT_EQ(GBufferClearFlags(4), 1u);
    for (int32_t flags : {1, 2, 3})
        EXPECT_EQ(GBufferClearFlags(flags), 7u);
    // 31 objects sort inline, from 32 the sort partitions, from 64 it may use a job.
    EXPECT_EQ(render_loop_sort::kInsertionLimit, 31);
    EXPECT_EQ(render_loop_sort::SubJobBudget(63), 0);
    EXPECT_EQ(render_loop_sort::SubJobBudget(64), 1);
    // Whatever the size, the order equals a plain sort's.
    HandMadeNodes nodes;
    std::vector<RenderObjectEntry> objects;
    for (uint32_t i = 0; i < 64; ++i)
    {
        nodes.AddNode(HandMadeNodes::NodeShape{Vector3f{float(i), 0, 0}});
        RenderObjectEntry entry;
        entry.nodeIndex = i;
        entry.renderQueue = int16_t(2000 + (i * 7) % 3);
        entry.materialKey = int32_t((i * 13) % 5);
        entry.sortDistance = -float((i * 29) % 17);
        objects.push_back(entry);
    }
    RenderNodeQueue& queue = nodes.Build();
    const CompareDeferredObjects less{objects.data(), queue.GetNodeArray(), false};
    for (size_t count : {31u, 32u, 64u})
    {
        dynamic_array<uint32_t> sorted(kMemTempAlloc);
        SortDeferredIndices(sorted, count, less, nullptr);
        std::vector<uint32_t> expected(count);
        for (size_t i = 0; i < count; ++i)
            expected[i] = uint32_t(i);
        std::stable_sort(expected.begin(), expected.end(), less);
        for (size_t i = 1; i < count; ++i)
            EXPECT_FALSE(less(sorted[i], sorted[i - 1])) << count << " at " << i;
        EXPECT_EQ(sorted.size(), expected.size());
    }
}

// Objects equal in every other key: the coarse bucket is the sort distance's own
// top bits (a positive distance before every negative one), and ties put the
// larger sort distance, the nearer object, first in both paths.
TEST(DeferredObjects, BucketsAreTheDistancesOwnBitsAndTiesDrawNearestFirst)
{
    struct Case
    {
        const char* what;
        float first, second;
        bool distanceSort;
        bool firstBefore;
    };
    const Case cases[] = {
        {"tie: nearer first", -4.0f, -9.0f, false, true},
        {"tie: farther second", -9.0f, -4.0f, false, false},
        {"buckets: near to far", -1.0f, -1.0e6f, true, true},
        {"buckets: a positive distance's bits come first", 2.0f, -2.0f, true, true},
        {"buckets: a negative one after it", -2.0f, 2.0f, true, false},
    };
    for (const Case& c : cases)
    {
        HandMadeNodes nodes;
        nodes.AddNode(HandMadeNodes::NodeShape{Vector3f{0, 0, 0}});
        nodes.AddNode(HandMadeNodes::NodeShape{Vector3f{0, 0, 0}});
        RenderNodeQueue& queue = nodes.Build();
        RenderObjectEntry objects[2];
        objects[0].nodeIndex = 0;
        objects[1].nodeIndex = 1;
        objects[0].sortDistance = c.first;
        objects[1].sortDistance = c.second;
        const CompareDeferredObjects less{objects, queue.GetNodeArray(), c.distanceSort};
        EXPECT_EQ(less(0, 1), c.firstBefore) << c.what;
        EXPECT_EQ(less(1, 0), !c.firstBefore) << c.what;
        const CompareLegacyDeferredObjects legacy{less};
        EXPECT_EQ(legacy(0, 1), c.firstBefore) << c.what << " (legacy)";
    }
}

TEST(DeferredReflections, WithoutProbesOnlyTheSkyboxIsDrawn)
{
    ReflectionProbeRenderData data;
    dynamic_array<DeferredReflectionProbe> probes(kMemTempAlloc);
    CollectDeferredReflectionProbes(data, probes);
    EXPECT_EQ(probes.size(), 0u);
    data.cubeBounds.push_back(AABB{Vector3f{1, 2, 3}, Vector3f{-2, 1, 1}});
    data.cubeData.push_back(CubeReflectionProbeData{});
    CollectDeferredReflectionProbes(data, probes);
    ASSERT_EQ(probes.size(), 1u);
    EXPECT_EQ(probes[0].halfSize.x, 2.0f); // sizes are absolute
}

TEST(Cubemaps, GlossyLevelsAndBlendFactors)
{
    EXPECT_NEAR(CubemapGlossySourceLevel(128, 1), 2.063f, 0.005f);
    EXPECT_EQ(CubemapGlossySourceLevel(128, 7), 7.0f); // the 1 x 1 level
    EXPECT_EQ(ClampCubemapBlend(-0.5f), 0.0f);
    EXPECT_EQ(ClampCubemapBlend(1.5f), 1.0f);
    EXPECT_EQ(ClampCubemapBlend(0.25f), 0.25f);
    float corners[4][3];
    GetCubeFaceCorners(0, corners);
    EXPECT_EQ(corners[1][2], -1.0f);
    GetCubeFaceCorners(5, corners);
    EXPECT_EQ(corners[0][0], 1.0f);
    EXPECT_EQ(corners[0][2], -1.0f);
}

// ---- The light volumes' stencil material ----------------------------------------------------

namespace
{
const char kStencilWriteShader[] = R"shader(Shader "Hidden/Internal-StencilWrite" {
SubShader { Pass { Program "vp" { SubProgram "gles3 " { "v" } } Program "fp" { SubProgram "gles3 " { "f" } } } }
}
)shader";

class StencilWriteMaterialTest : public ShaderAssetTest
{
protected:
    void SetUp() override
    {
        ShaderAssetTest::SetUp();
        m_Mapper = Track(static_cast<ScriptMapper*>(
            Object::CreateByClassID(ClassID::ScriptMapper, 0, kMemBaseObject, kCreateObjectDefault)));
        SetManagerBySlot(kScriptMapperSlot, m_Mapper);
    }
    void TearDown() override
    {
        if (Material* material = deferred_lights::StencilWriteMaterial())
            DeleteObject(material);
        SetManagerBySlot(kScriptMapperSlot, nullptr);
        ShaderAssetTest::TearDown();
    }
    ScriptMapper* m_Mapper = nullptr;
};
} // namespace

// The engine deletes every object at shutdown (hidden ones too); the next use must
// make a new material rather than hand out the deleted one.
TEST_F(StencilWriteMaterialTest, TheMaterialIsMadeOnceAndAgainAfterItWasDeleted)
{
    Shader* shader = NewShader(kStencilWriteShader);
    m_Mapper->GetShaders().Add(shader, "Hidden/Internal-StencilWrite");
    Material* material = deferred_lights::StencilWriteMaterial();
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->GetShader(), shader);
    EXPECT_EQ(material->GetHideFlags(), 61u);
    EXPECT_EQ(deferred_lights::StencilWriteMaterial(), material);

    const int32_t id = material->GetInstanceID();
    DeleteObject(material);
    Material* again = deferred_lights::StencilWriteMaterial();
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again->GetInstanceID(), id);
    EXPECT_EQ(DereferenceInstanceID(again->GetInstanceID()), again);
    EXPECT_EQ(again->GetShader(), shader);
}

// ---- The render paths' and cubemap filter's own materials -----------------------------------------

namespace
{
const char kThreePassShader[] = R"shader(Shader "Test/ThreePasses" {
SubShader {
  Pass { Program "vp" { SubProgram "gles3 " { "v" } } Program "fp" { SubProgram "gles3 " { "f" } } }
  Pass { Program "vp" { SubProgram "gles3 " { "v" } } Program "fp" { SubProgram "gles3 " { "f" } } }
  Pass { Program "vp" { SubProgram "gles3 " { "v" } } Program "fp" { SubProgram "gles3 " { "f" } } }
}
}
)shader";

struct HiddenMaterialCase
{
    const char* what;
    BuiltinShaderSettings GraphicsSettings::*entry; // null: found by shader name
    const char* shaderName;
    Material* (*get)();
};

const HiddenMaterialCase kHiddenMaterials[] = {
    {"deferred", &GraphicsSettings::m_Deferred, nullptr, &deferred_shading::DeferredMaterial},
    {"reflections", &GraphicsSettings::m_DeferredReflections, nullptr, &deferred_shading::ReflectionsMaterial},
    {"legacy lighting", &GraphicsSettings::m_LegacyDeferred, nullptr, &legacy_deferred::LegacyMaterial},
    {"motion vectors", &GraphicsSettings::m_MotionVectors, nullptr, &motion_vectors::MotionVectorMaterial},
    {"depth-normals combine", nullptr, "Hidden/Internal-CombineDepthNormals",
     &deferred_shading::CombineDepthNormalsMaterial},
    {"cube blend", nullptr, "Hidden/CubeBlend", &cubemap_filter::BlendMaterial},
    {"cube copy", nullptr, "Hidden/CubeCopy", &cubemap_filter::CopyMaterial},
    {"cube blur", nullptr, "Hidden/CubeBlur", &cubemap_filter::BlurMaterial},
};

class HiddenMaterialTest : public ShaderAssetTest
{
protected:
    void SetUp() override
    {
        ShaderAssetTest::SetUp();
        m_Mapper = Track(static_cast<ScriptMapper*>(
            Object::CreateByClassID(ClassID::ScriptMapper, 0, kMemBaseObject, kCreateObjectDefault)));
        m_Settings = Track(static_cast<GraphicsSettings*>(
            Object::CreateByClassID(ClassID::GraphicsSettings, 0, kMemBaseObject, kCreateObjectDefault)));
        SetManagerBySlot(kScriptMapperSlot, m_Mapper);
        SetManagerBySlot(kGraphicsSettingsSlot, m_Settings);
    }
    void TearDown() override
    {
        for (const HiddenMaterialCase& row : kHiddenMaterials)
            if (Material* material = row.get())
                DeleteObject(material);
        SetManagerBySlot(kGraphicsSettingsSlot, nullptr);
        SetManagerBySlot(kScriptMapperSlot, nullptr);
        ShaderAssetTest::TearDown();
    }
    ScriptMapper* m_Mapper = nullptr;
    GraphicsSettings* m_Settings = nullptr;
};
} // namespace

// Each is made once from its shader (nothing without one), and once the engine
// deleted it (as it deletes every object at shutdown) the next use makes another
// rather than hand out the deleted one.
TEST_F(HiddenMaterialTest, EachIsMadeOnceAndAgainAfterItWasDeleted)
{
    for (const HiddenMaterialCase& row : kHiddenMaterials)
    {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(row.get(), nullptr) << "no shader yet";
        Shader* shader = NewShader(kThreePassShader);
        if (row.entry != nullptr)
            (m_Settings->*row.entry).m_Shader.instanceID = shader->GetInstanceID();
        else
            m_Mapper->GetShaders().Add(shader, row.shaderName);

        Material* material = row.get();
        ASSERT_NE(material, nullptr);
        EXPECT_EQ(material->GetShader(), shader);
        EXPECT_EQ(material->GetHideFlags(), 61u);
        EXPECT_EQ(row.get(), material);

        const int32_t id = material->GetInstanceID();
        DeleteObject(material);
        Material* again = row.get();
        ASSERT_NE(again, nullptr);
        EXPECT_NE(again->GetInstanceID(), id);
        EXPECT_EQ(DereferenceInstanceID(again->GetInstanceID()), again);
        EXPECT_EQ(again->GetShader(), shader);
    }
}
