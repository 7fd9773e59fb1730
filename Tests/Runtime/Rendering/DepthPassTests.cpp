// The records of the depth and depth-normals passes: which objects reach them and
// with which subshader.
#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Rendering/DeferredShading.h"
#include "Runtime/Rendering/DepthPasses.h"
#include "Runtime/Rendering/LegacyDeferredLighting.h"
#include "Runtime/Rendering/RenderLoop.h"
#include "Runtime/Rendering/Shadows/ShadowMapJob.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/Camera/ShadowCullData.h"
#include "Runtime/ShaderAssets/RendererShaderInputs.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Shaders/BuiltinShaderParamNames.h"
#include "Runtime/ShaderRuntime/ShaderObjects.h"
#include "Runtime/ShaderRuntime/ShaderRuntime.h"
#include "Tests/Runtime/ShaderAssets/ShaderAssetTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <deque>
#include <random>
#include <tuple>
#include <vector>

namespace
{
// One ShadowCaster pass with a vertex and a fragment program, as a string literal. The shaders
// below paste it between their own literals, which the language joins into one text, so they
// differ in name and subshader tags but not in the pass itself.
#define CASTER_PASS                                                                                                    \
    "Pass { Tags { \"LightMode\"=\"ShadowCaster\" } Program \"vp\" { SubProgram \"gles3 \" { \"v\" } } Program "     \
    "\"fp\" { SubProgram \"gles3 \" { \"f\" } } }"

const char kOpaqueShader[] = "Shader \"Test/Opaque\" { SubShader { Tags { \"RenderType\"=\"Opaque\" } " CASTER_PASS
                             " } }";
const char kTransparentShader[] = "Shader \"Test/Transparent\" { SubShader { Tags { \"Queue\"=\"Transparent\" "
                                  "\"RenderType\"=\"Transparent\" } " CASTER_PASS " } }";
const char kUntaggedShader[] = "Shader \"Test/Untagged\" { SubShader { " CASTER_PASS " } }";
const char kReplacementShader[] =
    "Shader \"Test/DepthNormals\" { SubShader { Tags { \"RenderType\"=\"Opaque\" } " CASTER_PASS
    " } SubShader { Tags { \"RenderType\"=\"Transparent\" } " CASTER_PASS " } }";

// Builds small node queues out of shader texts, so that a test can hand them straight to the
// functions that collect, sort and draw records. The queue's nodes hold raw pointers into the
// material slots kept here, and each slot carries a counted reference to its material's shared
// data that the queue gives up when it is cleared. The slots therefore have to stay where they
// are, and stay alive, until that happens.
class DepthPassTest : public ShaderAssetTest
{
protected:
    // One node per material, each with its custom queue (-1: the shader's).
    RenderNodeQueue& Nodes(const std::vector<std::pair<Material*, int32_t>>& materials)
    {
        // A test may call this more than once. Clearing first releases what the earlier nodes
        // referred to; their old slots stay behind unused in m_Materials, and the new ones are
        // added after them.
        m_Queue.Clear();
        m_Queue.ResizeZeroed(int32_t(materials.size()));
        m_Queue.SetCounts(int32_t(materials.size()), 0);
        for (size_t i = 0; i < materials.size(); ++i)
        {
            // A deque does not move its elements when it grows at the end, so &slot stays valid
            // for the node below. A vector could reallocate on the next turn and leave the earlier
            // nodes pointing at freed memory.
            auto& slot = m_Materials.emplace_back();
            slot.sharedMaterialData = materials[i].first->AcquireSharedMaterialData();
            slot.customRenderQueue = materials[i].second;
            RenderNode& node = m_Queue.GetNode(int32_t(i));
            node.materialCount = 1;
            node.materials = &slot;
        }
        return m_Queue;
    }
    void TearDown() override
    {
        m_Queue.Clear();
        ShaderAssetTest::TearDown();
    }
    Material* NewMaterial(const char* text) { return Track(Material::CreateMaterial(NewShader(text), 0)); }

    RenderNodeQueue m_Queue{kMemTempAlloc};
    std::deque<RenderNodeMaterial> m_Materials;
    // A member and not a local of the test that uses it: that test leaves its node pointing here,
    // and the queue is not cleared until TearDown, after the test body's locals are gone.
    RenderNodeMaterial m_ThreeMaterials[3];
};
} // namespace

TEST_F(DepthPassTest, OnlyOpaqueQueuesReachTheDepthTexture)
{
    Material* opaque = NewMaterial(kOpaqueShader);
    Material* transparent = NewMaterial(kTransparentShader);
    // The same transparent material appears twice. With -1 it takes its shader's Transparent queue
    // and is left out; with 2400 it counts as opaque and is kept, so nodes 0 and 2 remain.
    RenderNodeQueue& queue = Nodes({{opaque, -1}, {transparent, -1}, {transparent, 2400}});
    dynamic_array<DepthPassRecord> records(kMemTempAlloc);
    BuildDepthPassRecords(queue, ReplacementDescriptor{}, Matrix4x4f{}, records);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].nodeIndex, 0u);
    EXPECT_EQ(records[1].nodeIndex, 2u) << "queue 2400 on a transparent shader";

    // Shadow-only nodes are left out of the depth pass but not of the replacement pass.
    queue.GetNode(0).flags = 0x3u << 6;
    // The array still holds the two records of the first call. A size of 1 shows that the builder
    // starts the list over: node 0 drops out through its flags, node 1 through its queue, and node
    // 2 is left.
    BuildDepthPassRecords(queue, ReplacementDescriptor{}, Matrix4x4f{}, records);
    EXPECT_EQ(records.size(), 1u);
}

TEST_F(DepthPassTest, ReplacementTagPicksTheSubShaderOrLeavesTheObjectOut)
{
    Material* opaque = NewMaterial(kOpaqueShader);
    Material* transparent = NewMaterial(kTransparentShader);
    Material* untagged = NewMaterial(kUntaggedShader);
    Shader* replacement = NewShader(kReplacementShader);
    RenderNodeQueue& queue = Nodes({{opaque, -1}, {transparent, -1}, {untagged, -1}});
    dynamic_array<ReplacementPassRecord> records(kMemTempAlloc);

    BuildReplacementPassRecords(queue, MakeReplacementDescriptor(replacement, "RenderType"), Matrix4x4f{}, records);
    ASSERT_EQ(records.size(), 2u) << "the untagged object has no RenderType and no override";
    EXPECT_EQ(records[0].subshaderIndex, 0u);
    EXPECT_EQ(records[1].subshaderIndex, 1u);
    EXPECT_EQ(records[1].shader, replacement);

    // An empty tag name draws everything with subshader 0.
    BuildReplacementPassRecords(queue, MakeReplacementDescriptor(replacement, ""), Matrix4x4f{}, records);
    ASSERT_EQ(records.size(), 3u);
    for (const ReplacementPassRecord& record : records)
        EXPECT_EQ(record.subshaderIndex, 0u);

    // The material's own override counts before its shader's tag.
    untagged->SetTagOverride("RenderType", "Transparent");
    // Nodes refills the same m_Queue that queue refers to. It runs after the override is set, so
    // the new slot takes the material's shared data with the override in place. The object that
    // was left out above now matches subshader 1.
    Nodes({{untagged, -1}});
    BuildReplacementPassRecords(m_Queue, MakeReplacementDescriptor(replacement, "RenderType"), Matrix4x4f{}, records);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].subshaderIndex, 1u);
}

TEST_F(DepthPassTest, KeyOrdersSubShaderAboveDepthAboveMaterial)
{
    DepthPassKeyFields near;
    near.depth = 1.0f;
    DepthPassKeyFields far = near;
    far.depth = 100.0f;
    EXPECT_LT(MakeDepthPassKey(near), MakeDepthPassKey(far));
    // near is still a hundred times closer but now belongs to subshader 1, and its key must exceed
    // that of far in subshader 0: records are grouped by subshader first and ordered by distance
    // within each group.
    near.subshaderIndex = 1;
    EXPECT_GT(MakeDepthPassKey(near), MakeDepthPassKey(far));
    EXPECT_EQ(MakeDepthPassKey(DepthPassKeyFields{}) & 0xFFFFu, 0u);
}

namespace
{
const char kQueuedReplacementShader[] =
    "Shader \"Test/QueuedReplacement\" { SubShader { Tags { \"RenderType\"=\"Opaque\" } " CASTER_PASS
    " } SubShader { Tags { \"RenderType\"=\"Transparent\" \"Queue\"=\"Transparent\" } " CASTER_PASS " } }";
} // namespace

TEST_F(DepthPassTest, ARenderWithAStandInShaderQueuesEachOfItsPartsByItsTag)
{
    Material* opaque = NewMaterial(kOpaqueShader);
    Material* transparent = NewMaterial(kTransparentShader);
    Material* untagged = NewMaterial(kUntaggedShader);
    Shader* replacement = NewShader(kQueuedReplacementShader);
    // Nodes 0 and 1 match subshaders 0 and 1, node 2 matches neither, and node 3 matches by its
    // Transparent tag but has a queue of its own, 1000. The expected split is nodes 0 and 3 in the
    // opaque list and node 1 in the transparent one.
    RenderNodeQueue& queue = Nodes({{opaque, -1}, {transparent, -1}, {untagged, -1}, {transparent, 1000}});
    dynamic_array<RenderObjectEntry> opaqueList(kMemTempAlloc), transparentList(kMemTempAlloc);
    BuildRenderObjectLists(queue, RenderLoopView{}, MakeReplacementDescriptor(replacement, "RenderType"), opaqueList,
                           transparentList);
    // The untagged object has no subshader of the replacement: it is not listed.
    ASSERT_EQ(opaqueList.size(), 2u);
    ASSERT_EQ(transparentList.size(), 1u);
    EXPECT_EQ(opaqueList[0].nodeIndex, 0u);
    EXPECT_EQ(opaqueList[0].subshaderIndex, 0);
    EXPECT_EQ(opaqueList[0].shader, replacement);
    EXPECT_EQ(opaqueList[1].nodeIndex, 3u) << "the material's own queue still wins";
    EXPECT_EQ(transparentList[0].nodeIndex, 1u) << "the replacement subshader's queue";
    EXPECT_EQ(transparentList[0].subshaderIndex, 1);

    // Without one, each material's own shader and queue; the subshader is chosen later.
    BuildRenderObjectLists(queue, RenderLoopView{}, ReplacementDescriptor{}, opaqueList, transparentList);
    // This builder adds to the lists instead of starting them over, unlike the record builders
    // above. Indices 0 and 1 still belong to the first build, so index 2 is node 0 again, now with
    // its material's shader. Clearing the lists between the calls would make the index name a
    // different object.
    EXPECT_EQ(opaqueList[2].shader, opaque->GetShader());
    EXPECT_EQ(opaqueList[2].subshaderIndex, -1);
}

TEST_F(DepthPassTest, TheListVariantsMakeOneRecordPerEntryAtItsSortDistance)
{
    Material* opaque = NewMaterial(kOpaqueShader);
    Material* transparent = NewMaterial(kTransparentShader);
    RenderNodeQueue& queue = Nodes({{opaque, -1}, {transparent, -1}});
    // Three materials on one node, side by side and each with a reference of its
    // own for the queue to release: the entry names one of them.
    for (RenderNodeMaterial& slot : m_ThreeMaterials)
    {
        slot = m_Materials[0];
        slot.sharedMaterialData = opaque->AcquireSharedMaterialData();
    }
    // Node 0 is about to point at the three slots, so clearing the queue will no longer reach this
    // first slot. Its reference is given back by hand, and the null keeps a stale pointer from
    // being left in the fixture.
    m_Materials[0].sharedMaterialData->Release(kMemMaterial);
    m_Materials[0].sharedMaterialData = nullptr;
    queue.GetNode(0).materials = m_ThreeMaterials;
    queue.GetNode(0).materialCount = 3;
    RenderObjectEntry entries[2];
    entries[0].nodeIndex = 0;
    entries[0].materialIndex = 2;
    entries[0].sortDistance = -64.0f;
    entries[1].nodeIndex = 1;
    dynamic_array<DepthPassRecord> records(kMemTempAlloc);
    BuildDepthPassRecordsForList(queue, entries, 2, ReplacementDescriptor{}, records);
    ASSERT_EQ(records.size(), 1u) << "the transparent entry has no place in a depth pass";
    EXPECT_EQ(records[0].materialIndex, 2u);
    DepthPassKeyFields fields;
    fields.materialIndex = 2;
    fields.depth = -64.0f;
    fields.subshaderIndex = 0;
    fields.materialKey = records[0].key == 0 ? 0 : uint32_t((records[0].key >> 36) & 31u) << 1;
    // Ten bits are enough for the sign, the eight exponent bits and the first mantissa bit of the
    // distance. The check is therefore coarse: -64 and -80 would give the same bits, while -64 and
    // -100 would not.
    EXPECT_EQ((records[0].key >> 41) & 0x3FFu, (MakeDepthPassKey(fields) >> 41) & 0x3FFu) << "the entry's distance";

    dynamic_array<ReplacementPassRecord> replacement(kMemTempAlloc);
    BuildReplacementPassRecordsForList(queue, entries, 2, ReplacementDescriptor{}, replacement);
    EXPECT_EQ(replacement.size(), 2u) << "no queue filter";
}

// ---- Drawing through the device's jobs -----------------------------------------------------------

namespace
{
std::vector<int32_t> gDepthDraws;

void RecordDepthDraw(RenderNodeQueue&, int32_t nodeIndex, void*, int32_t)
{
    gDepthDraws.push_back(nodeIndex);
}
} // namespace

TEST(DepthPassJobsTest, OneJobPer256RecordsUpToTheWorkers)
{
    struct Case
    {
        int32_t records, workers, jobs;
    };
    // The cases fit records / 256, rounded down, plus one, held to the number of workers: 255
    // gives 1, 256 already gives 2, 700 gives 2 + 1 = 3, and 100000 would give 391 but stops at 4.
    // Zero records still make one job.
    for (const Case& c : {Case{1, 4, 1}, Case{255, 4, 1}, Case{256, 4, 2}, Case{700, 4, 3}, Case{100000, 4, 4},
                          Case{100000, 1, 1}, Case{0, 8, 1}})
        EXPECT_EQ(DepthPassJobCount(c.records, c.workers), c.jobs) << c.records << " records, " << c.workers;
}

// Records sorted in a job and split over several of the device's jobs each reach
// the device once, in key order across the jobs' seams, and the pass gives the
// scene back once the device is done.
TEST_F(DepthPassTest, RecordsSortedInAJobDrawOnceEachInKeyOrderOverSeveralJobs)
{
    // A job system that is already running is used as it is. The flag remembers whether this test
    // started one, so that the end shuts down no more than the test itself created.
    const bool ownJobSystem = GetJobSystemQueue() == nullptr;
    if (ownJobSystem)
        CreateJobSystem(3);
    Material* opaque = NewMaterial(kOpaqueShader);
    auto* scene = NewWithLabel<SharedRendererScene>(kMemTempJobAlloc);
    constexpr int32_t kCount = 700;
    RenderNodeQueue& queue = scene->queue;
    queue.ResizeZeroed(kCount);
    queue.SetCounts(kCount, 0);
    std::deque<RenderNodeMaterial> slots;
    std::mt19937 random(5);
    std::uniform_real_distribution<float> depths(0.5f, 4000.0f);
    std::vector<float> depthOf(kCount);
    for (int32_t i = 0; i < kCount; ++i)
    {
        RenderNodeMaterial& slot = slots.emplace_back();
        slot.sharedMaterialData = opaque->AcquireSharedMaterialData();
        slot.customRenderQueue = -1;
        RenderNode& node = queue.GetNode(i);
        node.materialCount = 1;
        node.materials = &slot;
        node.renderCallback = &RecordDepthDraw;
        depthOf[size_t(i)] = depths(random);
        // The pass gets an identity matrix, so a centre at z = -d lies at depth d for a view that
        // looks down negative z. The bucket check below relies on this.
        node.worldBounds.m_Center = Vector3f{0.0f, 0.0f, -depthOf[size_t(i)]};
    }
    gDepthDraws.clear();
    ShaderPassContext context;
    context.jobifiedRendering = true;
    RenderDepthPass(*scene, ReplacementDescriptor{}, Matrix4x4f().SetIdentity(), 0, false, context);
    EXPECT_EQ(scene->GetRefCount(), 1) << "the pass let the scene go";

    // The size and the sorted copy prove the point together: 700 entries that sort to 0, 1, 2 and
    // so on leave no room for a node drawn twice or missed. A copy is sorted, so that gDepthDraws
    // keeps the draw order for the last check.
    ASSERT_EQ(gDepthDraws.size(), size_t(kCount));
    std::vector<int32_t> drawn = gDepthDraws;
    std::sort(drawn.begin(), drawn.end());
    for (int32_t i = 0; i < kCount; ++i)
        ASSERT_EQ(drawn[size_t(i)], i) << "every node once";
    // The key orders by the depth's sign, exponent and first mantissa bit.
    auto bucket = [&](int32_t node) { return std::bit_cast<uint32_t>(depthOf[size_t(node)]) >> 22; };
    // Draws within one bucket may come in either order, hence less-or-equal. For example, 2.0 and
    // 2.9 both fall in bucket 256, while 3.0 falls in 257. The depths are all positive, so a
    // larger bucket means a larger depth.
    for (size_t i = 1; i < gDepthDraws.size(); ++i)
        ASSERT_LE(bucket(gDepthDraws[i - 1]), bucket(gDepthDraws[i])) << "draw " << i;
    // The nodes let go of their material data while slots and the scene are both alive; the scene
    // goes next, and a job system started here goes last.
    queue.Clear();
    scene->Release(kMemTempJobAlloc);
    if (ownJobSystem)
        DestroyJobSystem();
}

// ---- The legacy path's base-pass depth -------------------------------------------------------------

namespace
{
#define LIT_PASS(mode)                                                                                                 \
    "Pass { Tags { \"LightMode\"=\"" mode "\" } Program \"vp\" { SubProgram \"gles3 \" { \"v\" } } Program "        \
    "\"fp\" { SubProgram \"gles3 \" { \"f\" } } }"

std::vector<int32_t> gBaseDepthDraws;

void RecordBaseDepthDraw(RenderNodeQueue&, int32_t nodeIndex, void*, int32_t)
{
    gBaseDepthDraws.push_back(nodeIndex);
}
} // namespace

TEST_F(DepthPassTest, BaseDepthDrawsEachPrepassBasePassOfObjectsThatHaveOne)
{
    // Passes 0 and 2 are PrepassBase with a ForwardBase between them, so the draw has to look past
    // a pass that does not fit instead of stopping at the first match.
    Material* twoBasePasses = NewMaterial("Shader \"Test/TwoBase\" { SubShader { " LIT_PASS("PrepassBase")
                                              LIT_PASS("ForwardBase") LIT_PASS("PrepassBase") " } }");
    Material* forwardOnly = NewMaterial("Shader \"Test/ForwardOnly\" { SubShader { " LIT_PASS("ForwardBase") " } }");
    RenderNodeQueue& queue = Nodes({{forwardOnly, -1}, {twoBasePasses, -1}});
    std::vector<RenderObjectEntry> objects(2);
    for (int32_t i = 0; i < 2; ++i)
    {
        queue.GetNode(i).renderCallback = &RecordBaseDepthDraw;
        objects[size_t(i)].nodeIndex = uint32_t(i);
    }
    objects[0].shader = forwardOnly->GetShader();
    objects[1].shader = twoBasePasses->GetShader();
    // The draw order, as indices into objects: object 1 with its two base passes comes first, then
    // object 0.
    const uint32_t sorted[2] = {1, 0};
    gBaseDepthDraws.clear();
    ShaderPassContext context;
    DrawPrepassBaseDepth(m_Device, queue, objects.data(), sorted, 2, context);
    EXPECT_EQ(gBaseDepthDraws, (std::vector<int32_t>{1, 1})) << "once per PrepassBase pass, none without one";
}

// ---- The G-buffer's lightmaps ---------------------------------------------------------------------

namespace
{
// Lets the draw callbacks see the keywords in force at the moment of their draw. It points at a
// context local to a test's loop, so it has to be set again for each round and means nothing once
// that context is gone.
ShaderPassContext* gGBufferContext = nullptr;
int32_t gLightmapOnKeyword = -1;
// (node, LIGHTMAP_ON while it drew)
std::vector<std::pair<int32_t, bool>> gGBufferDraws;

void RecordGBufferDraw(RenderNodeQueue&, int32_t nodeIndex, void*, int32_t)
{
    gGBufferDraws.emplace_back(nodeIndex, gGBufferContext->keywords.IsEnabled(gLightmapOnKeyword));
}
} // namespace

// Each G-buffer object draws with its own lightmaps bound from the loop's snapshot
// of the lightmap settings; without one the keywords are left as they are.
TEST_F(DepthPassTest, GBufferObjectsDrawWithTheirOwnLightmaps)
{
    // (The test device has no deferred passes: the light pre-pass's base mode draws the same way.)
    Material* deferred = NewMaterial("Shader \"Test/Base\" { SubShader { " LIT_PASS("PrepassBase") " } }");
    RenderNodeQueue& queue = Nodes({{deferred, -1}, {deferred, -1}});
    std::vector<RenderObjectEntry> objects(2);
    for (int32_t i = 0; i < 2; ++i)
    {
        RenderNode& node = queue.GetNode(i);
        node.renderCallback = &RecordGBufferDraw;
        // 0xFFFF in an index means no lightmap here, as node 1 below shows by drawing with the
        // keyword off. Ruling out realtime lightmaps leaves lightmapIndex as the one setting that
        // differs between the nodes.
        node.realtimeLightmapIndex = 0xFFFF;
        objects[size_t(i)].nodeIndex = uint32_t(i);
        objects[size_t(i)].shader = deferred->GetShader();
    }
    queue.GetNode(0).lightmapIndex = 0;
    queue.GetNode(1).lightmapIndex = 0xFFFF;
    SharedLightmapSettingsData lightmaps;
    lightmaps.lightmapTextureIDs = {{TextureID{101}, TextureID{102}}};
    DeferredPreparation preparation;
    preparation.flags.resize(2, uint8_t(0));
    const LightLayerStencilTable layers{};
    const uint32_t sorted[2] = {0, 1};
    const DeviceStencilState* stencil = m_Device.CreateStencilState(DeviceStencilState{});
    gLightmapOnKeyword = ShaderKeyword::Create("LIGHTMAP_ON");

    for (const bool withSettings : {true, false})
    {
        SCOPED_TRACE(withSettings);
        ShaderPassContext context;
        gGBufferContext = &context;
        gGBufferDraws.clear();
        DrawDeferredGeometryPass(m_Device, queue, objects.data(), sorted, 2, preparation, layers, stencil, 3,
                                 Shading::kPassTypePrepassBase, false, context, withSettings ? &lightmaps : nullptr);
        // With settings, node 0 draws with the keyword on and node 1, right after it, with the
        // keyword off, so it has to be withdrawn between the two. Without settings both draw with
        // it off.
        const std::vector<std::pair<int32_t, bool>> expected{{0, withSettings}, {1, false}};
        EXPECT_EQ(gGBufferDraws, expected);
    }
}

namespace
{
// (node, LOD fade percentage keyword, cross-fade keyword) as each G-buffer object drew.
std::vector<std::tuple<int32_t, bool, bool>> gFadeDraws;

void RecordFadeDraw(RenderNodeQueue&, int32_t nodeIndex, void*, int32_t)
{
    gFadeDraws.emplace_back(nodeIndex, gGBufferContext->keywords.IsEnabled(kKeywordLODFadePercentage),
                            gGBufferContext->keywords.IsEnabled(kKeywordLODFadeCrossfade));
}
} // namespace

// A geometry pass draws each object with the cross-fade keyword of its own LOD
// fade (a new fade kind applies the pass again) and leaves none set; with deferred
// reflections to come, both reflection slots hold the black cube.
TEST_F(DepthPassTest, GBufferObjectsDrawWithTheirFadeKeywordAndBlackReflectionsWhenReflectionsFollow)
{
    Material* deferred = NewMaterial("Shader \"Test/Base\" { SubShader { " LIT_PASS("PrepassBase") " } }");
    RenderNodeQueue& queue = Nodes({{deferred, -1}, {deferred, -1}, {deferred, -1}});
    // One value per case: above zero draws with the cross-fade keyword, below zero with the
    // percentage keyword, zero with neither. Neighbours differ in kind, so a keyword kept from the
    // previous object would show up.
    const float fades[3] = {0.5f, -0.5f, 0.0f};
    std::vector<RenderObjectEntry> objects(3);
    for (int32_t i = 0; i < 3; ++i)
    {
        queue.GetNode(i).renderCallback = &RecordFadeDraw;
        queue.GetNode(i).lodFade = fades[i];
        objects[size_t(i)].nodeIndex = uint32_t(i);
        objects[size_t(i)].shader = deferred->GetShader();
    }
    DeferredPreparation preparation;
    preparation.flags.resize(3, uint8_t(0));
    const LightLayerStencilTable layers{};
    const uint32_t sorted[3] = {0, 1, 2};
    const DeviceStencilState* stencil = m_Device.CreateStencilState(DeviceStencilState{});
    int32_t cube0 = -1, cube1 = -1;
    // These end the test on failure, because both indices go straight into the textures array
    // below and -1 would lie outside it.
    ASSERT_TRUE(IsBuiltinTexEnvParam("roved_SpecCube0", &cube0));
    ASSERT_TRUE(IsBuiltinTexEnvParam("roved_SpecCube1", &cube1));

    const std::vector<std::tuple<int32_t, bool, bool>> expected{{0, false, true}, {1, true, false}, {2, false, false}};
    // The legacy final pass takes no reflections; the G-buffer before the
    // reflections pass takes the black cube in both slots.
    for (const GeometryPassReflections reflections : {GeometryPassReflections::kNone, GeometryPassReflections::kBlackCube})
    {
        const bool black = reflections == GeometryPassReflections::kBlackCube;
        SCOPED_TRACE(black);
        // 999 is an id to recognise later: it has to survive a pass without reflections and to be
        // overwritten in both slots by one with the black cube. It is written again in each round,
        // as the slots belong to the device and outlast the context.
        m_Device.GetBuiltinValues().textures[cube0].texture = TextureID{999};
        m_Device.GetBuiltinValues().textures[cube1].texture = TextureID{999};
        ShaderPassContext context;
        gGBufferContext = &context;
        gFadeDraws.clear();
        DrawDeferredGeometryPass(m_Device, queue, objects.data(), sorted, 3, preparation, layers, stencil, 3,
                                 Shading::kPassTypePrepassBase, false, context, nullptr, reflections);
        EXPECT_EQ(gFadeDraws, expected);
        EXPECT_FALSE(context.keywords.IsEnabled(kKeywordLODFadePercentage));
        EXPECT_FALSE(context.keywords.IsEnabled(kKeywordLODFadeCrossfade));
        const uint32_t slots = black ? GetBlackCubeTextureID().id : 999u;
        EXPECT_EQ(m_Device.GetBuiltinValues().textures[cube0].texture.id, slots);
        EXPECT_EQ(m_Device.GetBuiltinValues().textures[cube1].texture.id, slots);
    }
}

// ---- Shadow casters' cross-fade -------------------------------------------------------------------

namespace
{
ShaderPassContext* gCasterContext = nullptr;
// (node, LOD fade percentage keyword, cross-fade keyword) as each caster drew.
std::vector<std::tuple<int32_t, bool, bool>> gCasterDraws;

void RecordCasterDraw(RenderNodeQueue&, int32_t nodeIndex, void*, int32_t)
{
    gCasterDraws.emplace_back(nodeIndex, gCasterContext->keywords.IsEnabled(kKeywordLODFadePercentage),
                              gCasterContext->keywords.IsEnabled(kKeywordLODFadeCrossfade));
}
} // namespace

// Casters draw into the map with the cross-fade keyword of their range's LOD fade
// (a new fade sign applies the caster pass again) and leave none set.
TEST_F(DepthPassTest, ShadowCastersDrawWithTheirFadeKeyword)
{
    Material* caster = NewMaterial("Shader \"Test/Caster\" { SubShader { " LIT_PASS("ShadowCaster") " } }");
    SharedLightData light;
    ShadowCullData cull;
    ShadowMapJobHeader header(light, nullptr, cull);
    const float fades[3] = {0.5f, -0.5f, 0.0f};
    header.casterQueue.ResizeZeroed(3);
    header.casterQueue.SetCounts(3, 0);
    // One material slot per node: the queue drops each node's reference.
    RenderNodeMaterial slots[3];
    const AABB bounds{Vector3f{0, 0, 0}, Vector3f{1, 1, 1}};
    std::vector<ShadowCasterRange> ranges;
    for (int32_t i = 0; i < 3; ++i)
    {
        slots[i].sharedMaterialData = caster->AcquireSharedMaterialData();
        RenderNode& node = header.casterQueue.GetNode(i);
        node.materialCount = 1;
        node.materials = &slots[i];
        node.renderCallback = &RecordCasterDraw;
        header.items.push_back(ShadowCasterItem{0, 0, caster->GetShader(),
                                                static_cast<const SharedMaterialData*>(slots[i].sharedMaterialData)});
        ranges.push_back(ShadowCasterRange{&bounds, fades[i], i, 1u, i, i + 1});
    }
    GfxDevice* saved = FindGfxDevice();
    // RenderShadowCasters is given no device, so the fixture's own is made the current one for the
    // call. The old one goes back before the first assertion, since a failed ASSERT returns from
    // the test at once and would otherwise leave the fixture's device in place for later tests.
    SetGfxDevice(&m_Device);
    ShaderPassContext context;
    gCasterContext = &context;
    gCasterDraws.clear();
    RenderShadowCasters(0, header, context, ranges.data(), ranges.size(), false);
    SetGfxDevice(saved);
    ASSERT_EQ(gCasterDraws.size(), 3u);
    // (The draw order is the records' sort order, not what is checked here.)
    std::sort(gCasterDraws.begin(), gCasterDraws.end());
    const std::vector<std::tuple<int32_t, bool, bool>> expected{{0, false, true}, {1, true, false}, {2, false, false}};
    EXPECT_EQ(gCasterDraws, expected);
    EXPECT_FALSE(context.keywords.IsEnabled(kKeywordLODFadePercentage));
    EXPECT_FALSE(context.keywords.IsEnabled(kKeywordLODFadeCrossfade));
    // slots is declared after header and so is destroyed before it. Clearing here releases the
    // references while the slots still exist.
    header.casterQueue.Clear();
}

// The depth texture's casters likewise draw with their node's cross-fade keyword.
TEST_F(DepthPassTest, DepthTextureObjectsDrawWithTheirFadeKeyword)
{
    Material* opaque = NewMaterial(kOpaqueShader);
    auto* scene = NewWithLabel<SharedRendererScene>(kMemTempJobAlloc);
    RenderNodeQueue& queue = scene->queue;
    queue.ResizeZeroed(3);
    queue.SetCounts(3, 0);
    RenderNodeMaterial slots[3];
    const float fades[3] = {0.5f, -0.5f, 0.0f};
    DepthPass& pass = *NewWithLabel<DepthPass>(kMemTempJobAlloc, *scene);
    for (int32_t i = 0; i < 3; ++i)
    {
        slots[i].sharedMaterialData = opaque->AcquireSharedMaterialData();
        slots[i].customRenderQueue = -1;
        RenderNode& node = queue.GetNode(i);
        node.materialCount = 1;
        node.materials = &slots[i];
        node.renderCallback = &RecordCasterDraw;
        node.lodFade = fades[i];
        // Records are added in node order with their keys left alone, and the check below expects
        // the draws in that same order, without sorting them first.
        DepthPassRecord record;
        record.nodeIndex = uint32_t(i);
        record.shader = opaque->GetShader();
        record.lodFade = fades[i];
        pass.records.push_back(record);
    }
    DepthOrReplacementPassScratch scratch{ShaderPassContext{}};
    scratch.device = &m_Device;
    scratch.count = 3;
    // The scratch has a context of its own, set up from the one passed in. The callback has to
    // look at this one, which the job draws with.
    gCasterContext = &scratch.passContext;
    gCasterDraws.clear();
    DepthPassJob(scratch, pass);
    const std::vector<std::tuple<int32_t, bool, bool>> expected{{0, false, true}, {1, true, false}, {2, false, false}};
    EXPECT_EQ(gCasterDraws, expected);
    EXPECT_FALSE(scratch.passContext.keywords.IsEnabled(kKeywordLODFadePercentage));
    EXPECT_FALSE(scratch.passContext.keywords.IsEnabled(kKeywordLODFadeCrossfade));
    // The pass was made from the scene, so it is released first. The queue then gives back its
    // references while slots is alive, and the scene goes last.
    pass.Release(kMemTempJobAlloc);
    queue.Clear();
    scene->Release(kMemTempJobAlloc);
}
