/*
 * Nodes with recording callbacks are fed to a RenderNodeBatcher on a recording device, and the
 * tests compare the draws and uploads that come out with the expected ones. Add leaves nodes
 * pending and Flush draws them, singly or as a batch, once a pass has been applied. The per-object
 * setters (lightmap, LOD fade, harmonics, probes) share one pattern: a state object remembers the
 * last value, an equal value returns false and leaves the pending nodes alone, and a new one
 * flushes them first and then uploads. Values set this way show up both in the device's builtin
 * values and in the batcher's sheet, until the next Add empties the sheet.
 */
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Rendering/PerObjectShaderData.h"
#include "Runtime/Rendering/RenderNodeBatcher.h"
#include "Runtime/Shaders/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Tests/Runtime/Rendering/RenderLoopTestSupport.h"
#include "Tests/Support/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// Every call a node callback received: "single 3", or "batchA 1,2 dynamic" with
// what the batch callback was told about dynamic batching.
std::vector<std::string> gCalls;

// Writes to the global log because a plain function pointer has no fixture to write to.
void SingleDraw(RenderNodeQueue&, int32_t nodeIndex, void*, int32_t)
{
    gCalls.push_back("single " + std::to_string(nodeIndex));
}

// The template parameter gives two functions with different addresses from one body, which is what
// the batcher needs to see two distinct batch callbacks. Nodes 0 to 2 with dynamic batching
// allowed are logged as "batchA 0,1,2 dynamic".
template <char Name>
void BatchDraw(RenderNodeQueue&, const int32_t* nodeIndices, int32_t count, void*, bool dynamicBatching)
{
    std::string call = std::string("batch") + Name + " ";
    for (int32_t i = 0; i < count; ++i)
        call += (i > 0 ? "," : "") + std::to_string(nodeIndices[i]);
    gCalls.push_back(call + (dynamicBatching ? " dynamic" : " static"));
}

class RenderNodeBatcherTest : public ::testing::Test
{
protected:
    // The log is global and would otherwise carry the calls of one test into the next.
    void SetUp() override { gCalls.clear(); }

    // count batchable nodes; odd ones use the second batch callback when asked.
    RenderNodeQueue& MakeNodes(int32_t count) { return MakeNodesIn(m_Nodes, count, false); }
    // Nodes are appended to what the given HandMadeNodes already holds, so a caller wanting
    // exactly count nodes has to pass an empty one. The returned queue lives inside that object.
    static RenderNodeQueue& MakeNodesIn(HandMadeNodes& nodes, int32_t count, bool alternateBatchCallbacks)
    {
        for (int32_t i = 0; i < count; ++i)
        {
            // Kind and callbacks are set through the reference before the next AddNode, which may
            // move the nodes, and before Build copies them into the queue.
            RenderNode& node = nodes.AddNode({});
            node.kind = kRenderNodeMayBatch;
            node.renderCallback = &SingleDraw;
            node.batchCallback = alternateBatchCallbacks && (i % 2) == 1 ? &BatchDraw<'B'> : &BatchDraw<'A'>;
        }
        return nodes.Build();
    }

    RecordingGfxDevice m_Device;
    HandMadeNodes m_Nodes;
    // The tests only hand over its address: a non-null pointer means a pass was applied, null that
    // none could be.
    const ChannelAssigns m_Pass;
};
} // namespace

TEST_F(RenderNodeBatcherTest, NothingDrawsBeforeAPassIsApplied)
{
    RenderNodeBatcher batcher(m_Device, MakeNodes(2), true);
    batcher.Add(0, 0);
    batcher.Add(1, 0);
    batcher.Flush();
    EXPECT_TRUE(gCalls.empty());

    // The null pass wins over the flag beside it, which says that the pass can batch.
    batcher.SetAppliedPass(nullptr, true, false); // a pass that could not be applied
    batcher.Add(0, 0);
    batcher.Flush();
    EXPECT_TRUE(gCalls.empty());
}

TEST_F(RenderNodeBatcherTest, BatchesFollowCallbacksAndPassState)
{
    struct Case
    {
        const char* name;
        bool passCanBatch;
        bool noDynamicBatching;
        bool alternateCallbacks;
        int32_t nodes;
        std::vector<std::string> expected;
    };
    // In the last case the callbacks run A, B, A, B, so every run of equal callbacks is one node
    // long and each node is drawn singly. Forbidding dynamic batching does not split a batch; it
    // only changes the flag the batch callback receives.
    const Case cases[] = {
        {"one pending node draws singly", true, false, false, 1, {"single 0"}},
        {"consecutive nodes share a batch", true, false, false, 3, {"batchA 0,1,2 dynamic"}},
        {"caller forbids dynamic batching: the batch still draws them", true, true, false, 2, {"batchA 0,1 static"}},
        {"pass that cannot batch draws in order", false, false, false, 3, {"single 0", "single 1", "single 2"}},
        {"different batch callbacks never share", true, false, true, 4,
         {"single 0", "single 1", "single 2", "single 3"}},
    };
    for (const Case& c : cases)
    {
        gCalls.clear();
        // Each case needs an empty set, as nodes are only ever appended. It is declared before the
        // batcher so that the queue outlives it.
        HandMadeNodes nodes;
        RenderNodeBatcher batcher(m_Device, MakeNodesIn(nodes, c.nodes, c.alternateCallbacks), true);
        batcher.SetAppliedPass(&m_Pass, c.passCanBatch, c.noDynamicBatching);
        for (int32_t i = 0; i < c.nodes; ++i)
            batcher.Add(uint32_t(i), 0);
        // The last run is still pending after the loop; without this call its draws would be
        // absent from the log.
        batcher.Flush();
        EXPECT_EQ(gCalls, c.expected) << c.name;
    }
}

TEST_F(RenderNodeBatcherTest, LightmapScaleOffsetOfUnlitNodesIsWrittenOnce)
{
    RenderNodeQueue& queue = MakeNodes(3);
    // Both 0xFFFE and 0xFFFF count as having no lightmap, so nodes 0 and 1 share the identity
    // value although their indices differ.
    queue.GetNode(0).lightmapIndex = 0xFFFE;
    queue.GetNode(0).realtimeLightmapIndex = 0xFFFF;
    queue.GetNode(1).lightmapIndex = 0xFFFF;
    queue.GetNode(2).lightmapIndex = 2;
    const float st[4] = {0.5f, 0.25f, 0.125f, 0.0f};
    // The values go into the queue's own copy of the node, because Build has already run.
    std::copy(st, st + 4, queue.GetNode(2).lightmapScaleOffset);
    RenderNodeBatcher batcher(m_Device, queue, true);
    LightmapSTState state;

    // Not yet the identity: the first unlit node writes it, the next one nothing.
    EXPECT_TRUE(SetNodeLightmapST(state, batcher, queue.GetNode(0)));
    // Node 1 needs the identity that node 0 has just written, so nothing is sent.
    EXPECT_FALSE(SetNodeLightmapST(state, batcher, queue.GetNode(1)));
    int32_t index = -1;
    ASSERT_TRUE(IsBuiltinVectorParam("roved_LightmapST", &index));
    const Vector4f identity = m_Device.GetBuiltinValues().vectors[index];
    EXPECT_EQ((std::vector<float>{identity.x, identity.y, identity.z, identity.w}),
              (std::vector<float>{1.0f, 1.0f, 0.0f, 0.0f}));

    EXPECT_TRUE(SetNodeLightmapST(state, batcher, queue.GetNode(2)));
    // 0.25 is the second element of st and differs from the identity's 1, so it shows that the
    // node's own values arrived.
    EXPECT_EQ(m_Device.GetBuiltinValues().vectors[index].y, 0.25f);
    // Node 2 has replaced the identity in the meantime. Without this write node 0 would be drawn
    // with node 2's scale and offset.
    EXPECT_TRUE(SetNodeLightmapST(state, batcher, queue.GetNode(0))); // back to the identity
}

// Per-object values wait in the batch sheet (set twice, the last one counts) and
// go to the device once, before the next node is added; the sheet is then empty,
// and a node without new values sends nothing.
TEST_F(RenderNodeBatcherTest, PerObjectValuesReachTheDeviceOnceBeforeTheNextNode)
{
    RenderNodeQueue& queue = MakeNodes(2);
    RenderNodeBatcher batcher(m_Device, queue, true);
    batcher.SetAppliedPass(&m_Pass, true, false);
    int32_t index = -1;
    ASSERT_TRUE(IsBuiltinVectorParam("roved_LightmapST", &index));
    const FastPropertyName name = FastPropertyName::GetID("roved_LightmapST");
    // Both writes use the same name, so the second replaces the first in the sheet and the changed
    // count below stays at 1.
    batcher.SetBuiltinVector(index, name, Vector4f{1, 2, 3, 4});
    batcher.SetBuiltinVector(index, name, Vector4f{5, 6, 7, 8});
    // Held by reference, so the later checks see the sheet as Add leaves it.
    DynamicPropertySheet& sheet = batcher.GetBatchSheet();
    EXPECT_TRUE(sheet.HoldsPerDrawData(nullptr));
    EXPECT_EQ(sheet.GetChangedCount(), 1u);
    const auto sent = [&] {
        // rfind with start position 0 is a prefix test, so whatever the recorded call holds after
        // its name does not matter.
        return std::count_if(m_Device.calls.begin(), m_Device.calls.end(), [](const std::string& call) {
            return call.rfind("SetShaderPropertiesCopied", 0) == 0;
        });
    };
    // Cleared here so that only uploads caused by the Add calls are counted.
    m_Device.calls.clear();
    batcher.Add(0, 0);
    EXPECT_EQ(sent(), 1);
    EXPECT_EQ(sheet.GetPropertyCount(), 0);
    EXPECT_FALSE(sheet.HoldsPerDrawData(nullptr));
    // 5 comes from the second write; a 1 would mean that the first one had been sent.
    EXPECT_EQ(m_Device.GetBuiltinValues().vectors[index].x, 5.0f);
    // The sheet is empty by now, so the count stays at the one upload made for node 0.
    batcher.Add(1, 0);
    EXPECT_EQ(sent(), 1);
}

TEST_F(RenderNodeBatcherTest, LODFadeUploadsOnlyWhenItsSixteenthChanges)
{
    struct Case
    {
        float first;
        float second;
        bool secondUploads;
    };
    // In sixteenths, 0.5 is 8, 0.53 is 8.48 and still 8, while 0.57 is 9.12 and becomes 9.
    // -0.5000005 is -8.000008 and must stay at -8, where rounding down would give -9. A change of
    // sign alone, 0.5 to -0.5, is an upload too.
    const Case cases[] = {{0.5f, 0.53f, false}, {0.5f, 0.57f, true},    {-0.5f, -0.5000005f, false},
                          {-0.5f, -0.6f, true}, {0.5f, -0.5f, true},    {0.0f, 0.0f, false}};
    RenderNodeQueue& queue = MakeNodes(2);
    for (const Case& c : cases)
    {
        gCalls.clear();
        // A new batcher for each case starts with no pending nodes, which the pending count at the
        // end of the loop depends on.
        RenderNodeBatcher batcher(m_Device, queue, true);
        batcher.SetAppliedPass(&m_Pass, true, false);
        LODFadeState state;
        ResetLODFadeState(state, batcher);
        SetLODFade(state, batcher, c.first);
        batcher.Add(0, 0);
        // An upload flushes the pending node first so that it keeps its own value.
        EXPECT_EQ(SetLODFade(state, batcher, c.second), c.secondUploads) << c.first << " then " << c.second;
        // Node 0 is either flushed by the upload or still waiting, free to share a batch with the
        // next node.
        EXPECT_EQ(batcher.GetPendingCount(), c.secondUploads ? 0u : 1u);
    }

    RenderNodeBatcher batcher(m_Device, queue, true);
    LODFadeState state;
    SetLODFade(state, batcher, 1.0f);
    int32_t index = -1;
    ASSERT_TRUE(IsBuiltinVectorParam("roved_LODFade", &index));
    // A fade of 1 would be step 16, but the highest step is 15, so y is 15 / 16 = 0.9375.
    EXPECT_EQ(m_Device.GetBuiltinValues().vectors[index].y, 0.9375f);
}

// Loops that draw each object alone hand SetLODFadeDirect the fade's kind taken from
// the draw state, so the keyword is chosen by the sign and the value is 0 or 1.
TEST_F(RenderNodeBatcherTest, LODFadeKindFromTheDrawStateSetsTheCrossFadeKeyword)
{
    struct Case
    {
        float fade;
        float kind;
        bool crossfade;
        bool percentage;
        float uploadedX;
    };
    const Case cases[] = {{0.0f, 0.0f, false, false, 0.0f},
                          {0.3f, 1.0f, true, false, 1.0f},
                          {-0.6f, -1.0f, false, true, 1.0f}};
    int32_t index = -1;
    ASSERT_TRUE(IsBuiltinVectorParam("roved_LODFade", &index));
    // One context serves all cases, so a keyword set by one case has to be switched off again by
    // the next: the third expects the cross-fade keyword of the second to be gone.
    ShaderPassContext context;
    for (const Case& c : cases)
    {
        // Other draw-state bits (subshader, mirroring) do not change the kind.
        const uint32_t flags = 0x8003u | LODFadeDrawStateBits(c.fade);
        // Only the sign survives the trip through the draw state: 0.3 comes back as 1 and -0.6 as
        // -1.
        const float kind = LODFadeFromDrawStateBits(flags);
        EXPECT_EQ(kind, c.kind) << c.fade;
        SetLODFadeDirect(m_Device, context, kind);
        EXPECT_EQ(context.keywords.IsEnabled(kKeywordLODFadeCrossfade), c.crossfade) << c.fade;
        EXPECT_EQ(context.keywords.IsEnabled(kKeywordLODFadePercentage), c.percentage) << c.fade;
        // Both signs upload 1, so the shader can tell them apart only by the keyword.
        EXPECT_EQ(m_Device.GetBuiltinValues().vectors[index].x, c.uploadedX) << c.fade;
    }
}

TEST_F(RenderNodeBatcherTest, SphericalHarmonicsUploadOnlyWhenTheSetChangesBitForBit)
{
    RenderNodeQueue& queue = MakeNodes(2);
    RenderNodeBatcher batcher(m_Device, queue, true);
    batcher.SetAppliedPass(&m_Pass, true, false);
    SHState state;
    // The reset uploads an all-zero set and remembers it, which is why setting zeros right after
    // it changes nothing.
    ResetSHState(state, batcher);
    SphericalHarmonicsL2 sh;
    for (int32_t i = 0; i < SphericalHarmonicsL2::kFloatCount; ++i)
        sh.sh[i] = 0.5f + float(i);

    EXPECT_FALSE(SetSH(state, batcher, SphericalHarmonicsL2{})) << "the reset's zero set is already there";
    batcher.Add(0, 0);
    EXPECT_TRUE(SetSH(state, batcher, sh));
    // Node 0 was added under the zero set and has to be drawn before the new one replaces it.
    EXPECT_EQ(batcher.GetPendingCount(), 0u) << "the pending node keeps its own values";
    const ShaderPropertySheet& sheet = batcher.GetBatchSheet();
    const int32_t inSheet = sheet.FindPropertyIndex(FastPropertyName::GetID("roved_SHBr"), kShaderPropertyVector);
    ASSERT_GE(inSheet, 0);
    // Copied out now, because the next Add sends the sheet to the device and empties it.
    const Vector4f sheetSHBr = sheet.GetVector(inSheet);
    batcher.Add(1, 0);
    EXPECT_FALSE(SetSH(state, batcher, sh));
    // An unchanged set must not flush, or nodes with equal lighting could not share a batch.
    EXPECT_EQ(batcher.GetPendingCount(), 1u);

    // Red's coefficients 0-8 are 0.5-8.5: SHAr = (c3, c1, c2, c0 - c6), SHBr = (c4, c5, 3 c6, c7);
    // SHC holds each channel's c8. Device and batch sheet agree.
    int32_t shAr = -1, shBr = -1, shC = -1;
    ASSERT_TRUE(IsBuiltinVectorParam("roved_SHAr", &shAr));
    ASSERT_TRUE(IsBuiltinVectorParam("roved_SHBr", &shBr));
    ASSERT_TRUE(IsBuiltinVectorParam("roved_SHC", &shC));
    // This points at the device's live values, so the check after the reset reads the new ones
    // through it.
    const Vector4f* vectors = m_Device.GetBuiltinValues().vectors;
    const auto values = [](const Vector4f& v) { return std::vector<float>{v.x, v.y, v.z, v.w}; };
    EXPECT_EQ(values(vectors[shAr]), (std::vector<float>{3.5f, 1.5f, 2.5f, 0.5f - 6.5f}));
    EXPECT_EQ(values(vectors[shBr]), (std::vector<float>{4.5f, 5.5f, 3.0f * 6.5f, 7.5f}));
    // Each channel has nine coefficients in a row, so the c8 values sit at 8, 17 and 26, each plus
    // 0.5. The w of 1 is a constant, not a coefficient.
    EXPECT_EQ(values(vectors[shC]), (std::vector<float>{8.5f, 17.5f, 26.5f, 1.0f}));
    EXPECT_EQ(values(sheetSHBr), values(vectors[shBr]));

    ResetSHState(state, batcher);
    // Here w is 0 as well: the reset writes plain zeros, where a set that went through SetSH gets
    // w 1.
    EXPECT_EQ(values(vectors[shC]), (std::vector<float>{0.0f, 0.0f, 0.0f, 0.0f}));
    // The same set would have been skipped before the reset. Now the device holds zeros, so it
    // must be sent again.
    EXPECT_TRUE(SetSH(state, batcher, sh)) << "the reset forgets the last set";
}

TEST_F(RenderNodeBatcherTest, ProbeVolumeValuesFollowTheNodesVolumeIndex)
{
    ProxyVolumeContext volumes;
    ProxyVolumeRenderRecord boxed;
    boxed.textureID = 77;
    boxed.texelWidth = 0.25f;
    const float center[3] = {1, 2, 3}, extents[3] = {1, 2, 4};
    std::copy(center, center + 3, boxed.center);
    std::copy(extents, extents + 3, boxed.extents);
    // One marked matrix element is enough to show further down that the record's matrix reaches
    // the device.
    boxed.worldToGrid.m_Data[12] = -5.0f;
    boxed.localSpace = false;
    // Copied once boxed is complete, so the two records differ only in their extents.
    ProxyVolumeRenderRecord flat = boxed; // no extents
    std::fill(flat.extents, flat.extents + 3, 0.0f);
    volumes.records.push_back(boxed);
    volumes.records.push_back(flat);

    RenderNodeQueue& queue = MakeNodes(4);
    // Nodes 0 and 1 share a volume, node 2 uses the one without extents, and -1 stands for no
    // volume.
    const int16_t indices[4] = {0, 0, 1, -1};
    for (int32_t i = 0; i < 4; ++i)
        queue.GetNode(i).lightProbeProxyVolumeIndex = indices[i];
    RenderNodeBatcher batcher(m_Device, queue, true);
    int32_t minIndex = -1, sizeIndex = -1, paramsIndex = -1, matrixIndex = -1, textureIndex = -1;
    ASSERT_TRUE(IsBuiltinVectorParam("roved_ProbeVolumeMin", &minIndex));
    ASSERT_TRUE(IsBuiltinVectorParam("roved_ProbeVolumeSizeInv", &sizeIndex));
    ASSERT_TRUE(IsBuiltinVectorParam("roved_ProbeVolumeParams", &paramsIndex));
    ASSERT_TRUE(IsBuiltinMatrixParam("roved_ProbeVolumeWorldToObject", &matrixIndex));
    ASSERT_TRUE(IsBuiltinTexEnvParam("roved_ProbeVolumeSH", &textureIndex));
    const BuiltinShaderParamValues& builtins = m_Device.GetBuiltinValues();
    const auto values = [&](int32_t index) {
        const Vector4f& v = builtins.vectors[index];
        return std::vector<float>{v.x, v.y, v.z, v.w};
    };

    ProbeVolumeState state;
    ResetProbeVolumeState(state, batcher);
    EXPECT_EQ(values(paramsIndex), (std::vector<float>{0, 1, 1, 0})) << "the default record, disabled";
    EXPECT_EQ(values(sizeIndex), (std::vector<float>{1, 1, 1, 0}));

    EXPECT_TRUE(SetNodeProbeVolume(state, batcher, &volumes, queue.GetNode(0)));
    // The minimum is centre minus extents: 1 - 1, 2 - 2 and 3 - 4.
    EXPECT_EQ(values(minIndex), (std::vector<float>{0, 0, -1, 0}));
    // The inverse size is 1 / (2 * extent), so extents of 1, 2 and 4 give 0.5, 0.25 and 0.125.
    EXPECT_EQ(values(sizeIndex), (std::vector<float>{0.5f, 0.25f, 0.125f, 0}));
    // x is 1 while a volume is in use, y is 0 for a record that is not in local space, and z is
    // the texel width.
    EXPECT_EQ(values(paramsIndex), (std::vector<float>{1, 0, 0.25f, 0}));
    EXPECT_EQ(builtins.matrices[matrixIndex].m_Data[12], -5.0f);
    EXPECT_EQ(builtins.textures[textureIndex].texture.id, 77u);
    EXPECT_EQ(builtins.textures[textureIndex].dimension, 3);
    EXPECT_FALSE(SetNodeProbeVolume(state, batcher, &volumes, queue.GetNode(1))) << "the same volume";

    // A volume without extents gets no size; a node without a volume keeps the last
    // record, disabled.
    EXPECT_TRUE(SetNodeProbeVolume(state, batcher, &volumes, queue.GetNode(2)));
    // With zero extents the inverse would divide by zero, so the size stays at 1.
    EXPECT_EQ(values(sizeIndex), (std::vector<float>{1, 1, 1, 0}));
    EXPECT_TRUE(SetNodeProbeVolume(state, batcher, &volumes, queue.GetNode(3)));
    // x drops to 0, but the texel width 0.25 is still that of the last record.
    EXPECT_EQ(values(paramsIndex), (std::vector<float>{0, 0, 0.25f, 0}));
    // This is the flat record's centre minus its zero extents, so that record and not the default
    // one is kept.
    EXPECT_EQ(values(minIndex), (std::vector<float>{1, 2, 3, 0}));
}

TEST_F(RenderNodeBatcherTest, ReflectionProbeValuesUploadWhenAnyFieldOfTheBlockChanges)
{
    ReflectionProbeBlendRecord block;
    block.blendWeight = 0.25f;
    block.entries[0].boxCenter = Vector3f{1, 2, 3};
    block.entries[0].boxExtents = Vector3f{1, 1, 2};
    block.entries[0].textureID = 41;
    block.entries[0].hdrDecode = Vector4f{2, 1, 0, 0};
    block.entries[0].probePosition = Vector3f{4, 5, 6};
    block.entries[0].boxProjection = 1.0f;
    block.entries[1].boxCenter = Vector3f{0, 0, 0};
    block.entries[1].boxExtents = Vector3f{3, 3, 3};
    block.entries[1].textureID = 42;

    RenderNodeQueue& queue = MakeNodes(2);
    RenderNodeBatcher batcher(m_Device, queue, true);
    batcher.SetAppliedPass(&m_Pass, true, false);
    ReflectionProbeState state;
    ResetReflectionProbeState(state, batcher);
    // state.last holds the block that the reset uploaded, so handing it back is no change.
    EXPECT_FALSE(SetReflectionProbes(state, batcher, state.last)) << "the reset's block is already there";

    batcher.Add(0, 0);
    EXPECT_TRUE(SetReflectionProbes(state, batcher, block));
    EXPECT_EQ(batcher.GetPendingCount(), 0u) << "the pending node keeps its own values";
    // The first box's minimum carries the blend weight, the second's 1; the probe
    // position carries the box projection.
    const BuiltinShaderParamValues& builtins = m_Device.GetBuiltinValues();
    // The sheet has to be read before node 1 is added, since that Add empties it.
    const ShaderPropertySheet& sheet = batcher.GetBatchSheet();
    const auto values = [](const Vector4f& v) { return std::vector<float>{v.x, v.y, v.z, v.w}; };
    // Box corners are centre minus and plus extents: (1, 2, 3) with (1, 1, 2) gives (0, 1, 1) and
    // (2, 3, 5). The w of both maxima is 1.
    const struct
    {
        const char* name;
        std::vector<float> expected;
    } vectorCases[] = {
        {"roved_SpecCube0_BoxMin", {0, 1, 1, 0.25f}},  {"roved_SpecCube0_BoxMax", {2, 3, 5, 1}},
        {"roved_SpecCube0_HDR", {2, 1, 0, 0}},         {"roved_SpecCube0_ProbePosition", {4, 5, 6, 1}},
        {"roved_SpecCube1_BoxMin", {-3, -3, -3, 1}},   {"roved_SpecCube1_BoxMax", {3, 3, 3, 1}},
    };
    for (const auto& c : vectorCases)
    {
        int32_t index = -1;
        ASSERT_TRUE(IsBuiltinVectorParam(c.name, &index)) << c.name;
        EXPECT_EQ(values(builtins.vectors[index]), c.expected) << c.name;
        // The property is looked up by name in the sheet as well, so device and sheet are held to
        // the same numbers.
        const int32_t inSheet = sheet.FindPropertyIndex(FastPropertyName::GetID(c.name), kShaderPropertyVector);
        ASSERT_GE(inSheet, 0) << c.name;
        EXPECT_EQ(values(sheet.GetVector(inSheet)), c.expected) << c.name;
    }
    const struct
    {
        const char* name;
        uint32_t textureID;
    } textureCases[] = {{"roved_SpecCube0", 41}, {"roved_SpecCube1", 42}};
    for (const auto& c : textureCases)
    {
        int32_t index = -1;
        ASSERT_TRUE(IsBuiltinTexEnvParam(c.name, &index)) << c.name;
        EXPECT_EQ(builtins.textures[index].texture.id, c.textureID) << c.name;
        EXPECT_EQ(builtins.textures[index].dimension, kTexDimCube) << c.name;
    }

    batcher.Add(1, 0);
    EXPECT_FALSE(SetReflectionProbes(state, batcher, block));
    EXPECT_EQ(batcher.GetPendingCount(), 1u);

    // Only one texture of the second entry differs, so comparing just the first entry or the boxes
    // would miss the change.
    ReflectionProbeBlendRecord otherTexture = block;
    otherTexture.entries[1].textureID = 43;
    EXPECT_TRUE(SetReflectionProbes(state, batcher, otherTexture)) << "the second cube alone changed";
    EXPECT_EQ(batcher.GetPendingCount(), 0u);
}
