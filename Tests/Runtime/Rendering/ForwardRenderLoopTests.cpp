/*
 * Drives the forward render loop on hand-made nodes and a recording device, then compares what the
 * draw callbacks and pass appliers saw with lists worked out by hand. In the fixture, data runs
 * from AddObject through Prepare, which builds the queue and the opaque and transparent lists, to
 * a loop whose passes are filled in, sorted or given in order, dispatched and finished. The
 * callbacks are plain function pointers, so they report through file-level vectors and a counter;
 * a test must clear these before it reads a second run. Further tests call the slicing, the
 * parallel sort and the collection of shadow receivers directly, without drawing anything.
 */
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Camera/ShadowCullData.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/GfxDevice/BuiltinValuesByName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Lighting/LightProbeProxyVolume.h"
#include "Runtime/Rendering/DeferredShading.h"
#include "Runtime/Rendering/ForwardRenderLoop.h"
#include "Runtime/Rendering/RenderLoopSort.h"
#include "Runtime/Rendering/RenderNodeBatcher.h"
#include "Runtime/ShaderAssets/RendererShaderInputs.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/ShaderRuntime/PassState.h"
#include "Tests/Runtime/Rendering/RenderLoopTestSupport.h"
#include "Tests/Support/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <tuple>
#include <array>
#include <vector>

namespace
{
// What the drawing callbacks saw, in order: node indices of objects, minus the
// render queue of custom-draw extra nodes.
std::vector<int32_t> gDrawn;

void RecordNodeDraw(RenderNodeQueue&, int32_t nodeIndex, void*, int32_t)
{
    gDrawn.push_back(nodeIndex);
}

// The sign keeps the two kinds of draw apart in one list: node indices are zero or more, while an
// extra node added for queue 2000 shows up as -2000, its queue being read from the node's layer.
void RecordExtraDraw(RenderNodeQueue& queue, int32_t nodeIndex, void*, int32_t)
{
    gDrawn.push_back(-queue.GetNode(nodeIndex).layer);
}

// How often a pass was applied.
int32_t gApplied = 0;

// Stands in for a real shader pass: it counts the application and reports it to the batcher. The
// recording appliers below end by calling it, so gApplied counts theirs too.
const ChannelAssigns* ApplyAnyPass(RenderNodeBatcher& batcher, const RenderNode&, const RenderObjectEntry&,
                                   const ForwardPassEntry&, ShaderPassContext&)
{
    // Static because its address is handed to the batcher and returned to the loop, both of which
    // may still hold it after this call ends.
    static const ChannelAssigns applied;
    ++gApplied;
    batcher.SetAppliedPass(&applied, false, false);
    return &applied;
}

// Negating z turns a world position at z = 30 into camera depth -30, so objects with a larger
// positive z are farther in front of the camera. ReceiverScene keeps the plain identity instead
// and puts its objects at negative z.
RenderLoopView ViewAlongZ()
{
    RenderLoopView view;
    view.worldToCamera.SetIdentity();
    view.worldToCamera.Get(2, 2) = -1.0f;
    return view;
}

// Builds the lists of the nodes, one first pass per object, sorts the chosen list
// and draws it through the given number of slices, as the forward loop does.
class ForwardDrawTest : public ::testing::Test
{
protected:
    // Both globals outlive the fixture, so what an earlier test drew would otherwise be counted in
    // this one. The other recording vectors are not cleared here; the tests that use them do it
    // themselves.
    void SetUp() override
    {
        gDrawn.clear();
        gApplied = 0;
    }

    // The node's index is its place in the order of these calls, which is what the expected lists
    // in the tests refer to. Callers use the returned reference at once, before they add another
    // node or call Prepare.
    RenderNode& AddObject(const Vector3f& centre, int32_t queue)
    {
        RenderNode& node = m_Nodes.AddNode({.centre = centre, .customQueues = {queue}});
        node.renderCallback = &RecordNodeDraw;
        return node;
    }

    // Has to run after the last node is added and before anything is drawn, since the loops take
    // their queue and objects from what it fills in. Tests that change a built node do so
    // afterwards, through m_Queue.
    void Prepare()
    {
        m_Queue = &m_Nodes.Build();
        BuildRenderObjectLists(*m_Queue, ViewAlongZ(), ReplacementDescriptor{}, m_Opaque, m_Transparent);
    }

    // A loop drawn without a camera: no shadows, no probes.
    ForwardShaderRenderLoop& MakeLoop(const dynamic_array<RenderObjectEntry>& list, bool opaque)
    {
        // The loop comes from a factory and ends with Finish, so every caller pairs the two and
        // leaves the reference alone afterwards.
        ForwardShaderRenderLoop& loop = *CreateForwardShaderRenderLoop();
        loop.queue = m_Queue;
        loop.objects = list;
        // The two ranges meet at 2501: an extra node of queue 2000 belongs to the opaque loop and
        // one of queue 3000 to the transparent loop. Without these bounds, both loops could draw
        // the same extra node.
        loop.startQueue = opaque ? 0 : 2501;
        loop.endQueue = opaque ? 2501 : 5000;
        loop.applyPass = &ApplyAnyPass;
        return loop;
    }

    // Gives each object a single first pass with no shader, sorts on the calling thread and
    // dispatches over at most the given number of jobs. An empty list is allowed and still
    // dispatches, which the extra node test relies on.
    void Draw(bool opaque, bool distanceSort, int32_t jobs = 1)
    {
        ForwardShaderRenderLoop& loop = MakeLoop(opaque ? m_Opaque : m_Transparent, opaque);
        for (size_t i = 0; i < loop.objects.size(); ++i)
            loop.passes.push_back(ForwardPassEntry{nullptr, int32_t(i), kForwardPassFirst});
        // A pass names its object by index into loop.objects, so the sort has to look objects up
        // in that same array, and their nodes in the queue the list was built from.
        const ForwardSortData data{loop.objects.data(), m_Queue->GetNodeArray(), distanceSort};
        if (opaque)
            SortForwardPassesOpaque(loop.passes, data, nullptr);
        else
            SortForwardPassesTransparent(loop.passes, data, nullptr);
        ShaderPassContext context;
        DispatchForwardRenderJobs(m_Device, loop, context, jobs);
        loop.Finish(m_Device);
    }

    // Four transparent objects along the view, each with its render flags, drawn
    // back to front with the given pass applier; the context is the loop's.
    void DrawFourTransparent(const std::array<uint32_t, 4>& flags, ForwardPassApplier apply,
                             ShaderPassContext& context)
    {
        // Added farthest first, so back-to-front order is simply 0, 1, 2, 3, and neighbours in
        // that order are the ones that could share a pass.
        for (const float z : {30.0f, 20.0f, 10.0f, 5.0f})
            AddObject({0.0f, 0.0f, z}, 3000);
        Prepare();
        // The flags are added to the built nodes with OR, keeping whatever Build set. Entry i goes
        // to the i-th farthest object.
        for (int32_t i = 0; i < 4; ++i)
            m_Queue->GetNode(i).flags |= flags[size_t(i)];
        ForwardShaderRenderLoop& loop = MakeLoop(m_Transparent, false);
        loop.applyPass = apply;
        for (size_t i = 0; i < loop.objects.size(); ++i)
            loop.passes.push_back(ForwardPassEntry{nullptr, int32_t(i), kForwardPassFirst});
        SortForwardPassesTransparent(loop.passes,
                                     ForwardSortData{loop.objects.data(), m_Queue->GetNodeArray(), true}, nullptr);
        DispatchForwardRenderJobs(m_Device, loop, context, 1);
        loop.Finish(m_Device);
    }

    // Draws the opaque list's passes in the given order, the objects lit as given.
    void DrawLit(const std::vector<ForwardPassEntry>& order, const std::vector<ForwardObjectLights>& lights,
                 const std::vector<int32_t>& additionalLights, const ActiveLights* activeLights = nullptr)
    {
        // Nothing is sorted here: the passes run in exactly the order given, so a test can decide
        // which ones are neighbours.
        ForwardShaderRenderLoop& loop = MakeLoop(m_Opaque, true);
        loop.passes.assign(order.begin(), order.end());
        // Lights are looked up by object index. An entry's first index and count then select its
        // slice of additionalLights, whose values are indices into the active lights.
        loop.objectLights.assign(lights.begin(), lights.end());
        loop.additionalLights.assign(additionalLights.begin(), additionalLights.end());
        loop.activeLights = activeLights;
        ShaderPassContext context;
        DispatchForwardRenderJobs(m_Device, loop, context, 1);
        loop.Finish(m_Device);
    }

    // Dispatching takes this device as an argument, but it is not the global one. Tests whose code
    // path also reaches for the global device install it and put the old one back before the
    // fixture is destroyed.
    RecordingGfxDevice m_Device;
    HandMadeNodes m_Nodes;
    // Null until Prepare, then points at the queue held by m_Nodes.
    RenderNodeQueue* m_Queue = nullptr;
    dynamic_array<RenderObjectEntry> m_Opaque{kMemTempJobAlloc};
    dynamic_array<RenderObjectEntry> m_Transparent{kMemTempJobAlloc};
};
} // namespace

TEST_F(ForwardDrawTest, OpaqueObjectsDrawNearFirstWhateverTheirMaterialKeys)
{
    // Node 0 is far and node 1 near. Comparing distances gives 1, 0; without them the smaller
    // material key, 1 against 9, puts node 0 first.
    AddObject({0.0f, 0.0f, 300.0f}, 2000);
    AddObject({0.0f, 0.0f, 3.0f}, 2000);
    Prepare();
    // The far object's material key orders it first once distances are not compared.
    m_Opaque[0].materialKey = 1;
    m_Opaque[1].materialKey = 9;

    Draw(true, true);
    EXPECT_EQ(gDrawn, (std::vector<int32_t>{1, 0}));
    gDrawn.clear();
    Draw(true, false);
    EXPECT_EQ(gDrawn, (std::vector<int32_t>{0, 1}));
}

// Blending depends on the order of drawing, so turning the distance sort off must not change
// anything for this list. Depths 3, 300 and 30 give 1, 2, 0 in both rounds.
TEST_F(ForwardDrawTest, TransparentObjectsDrawFarthestFirstWhateverTheirState)
{
    AddObject({0.0f, 0.0f, 3.0f}, 3000);
    AddObject({0.0f, 0.0f, 300.0f}, 3000);
    AddObject({0.0f, 0.0f, 30.0f}, 3000);
    Prepare();
    m_Transparent[1].materialKey = 9; // state would order the farthest last
    m_Transparent[2].materialKey = 5;

    for (bool distanceSort : {false, true})
    {
        gDrawn.clear();
        Draw(false, distanceSort);
        EXPECT_EQ(gDrawn, (std::vector<int32_t>{1, 2, 0}));
    }
}

TEST_F(ForwardDrawTest, ExtraNodesDrawOnceInPlaceAcrossSlicesAndLists)
{
    // Nodes 0 to 149 are in queue 1500 and nodes 150 to 299 in queue 2000. The 300 passes are cut
    // into slices of 128, 128 and 44, so the change of queue at pass 150 lies inside the second
    // slice and not on an edge.
    for (int32_t i = 0; i < 150; ++i)
        AddObject({0.0f, 0.0f, 10.0f + float(i)}, 1500);
    for (int32_t i = 0; i < 150; ++i)
        AddObject({0.0f, 0.0f, 10.0f + float(i)}, 2000);
    m_Nodes.AddExtraNode(1000, &RecordExtraDraw);
    m_Nodes.AddExtraNode(2000, &RecordExtraDraw);
    m_Nodes.AddExtraNode(3000, &RecordExtraDraw);
    Prepare();

    // 300 objects and the two extra nodes inside the opaque range make 302 draws. The queue-1000
    // node takes slot 0 and the queue-1500 objects slots 1 to 150, which leaves slot 151 for the
    // queue-2000 node. A slice that started its extra nodes from the beginning again would raise
    // the total.
    Draw(true, true, 4);
    ASSERT_EQ(gDrawn.size(), 302u);
    EXPECT_EQ(gDrawn[0], -1000);
    EXPECT_GE(gDrawn[1], 0);
    // The queue-2000 node comes right before the first queue-2000 object.
    EXPECT_EQ(gDrawn[151], -2000);
    EXPECT_GE(gDrawn[152], 150);
    EXPECT_EQ(std::count(gDrawn.begin(), gDrawn.end(), -3000), 0);

    gDrawn.clear();
    // Zero passes still make one slice, and that slice is what draws the remaining extra node.
    Draw(false, true, 4); // no transparent objects: the queue-3000 node still draws, once
    EXPECT_EQ(gDrawn, (std::vector<int32_t>{-3000}));
}

TEST_F(ForwardDrawTest, TransparentObjectsDoNotDrawTheOpaqueListsExtraNodesAgain)
{
    AddObject({0.0f, 0.0f, 10.0f}, 2000);
    AddObject({0.0f, 0.0f, 10.0f}, 3500);
    m_Nodes.AddExtraNode(1000, &RecordExtraDraw);
    m_Nodes.AddExtraNode(3000, &RecordExtraDraw);
    Prepare();

    // The record is not cleared between the two draws, so an extra node drawn by both loops would
    // appear twice in the combined list.
    Draw(true, true);
    Draw(false, true);
    EXPECT_EQ(gDrawn, (std::vector<int32_t>{-1000, 0, -3000, 1}));
}

TEST_F(ForwardDrawTest, AnAdditivePassDrawsItsObjectAloneOncePerAdditionalLight)
{
    AddObject({0.0f, 0.0f, 10.0f}, 2000);
    AddObject({0.0f, 0.0f, 10.0f}, 2000);
    AddObject({0.0f, 0.0f, 10.0f}, 2000);
    Prepare();
    constexpr uint32_t kBase = uint32_t(kLightModeForwardBase) << kForwardPassLightModeShift;
    constexpr uint32_t kAdd = uint32_t(kLightModeForwardAdd) << kForwardPassLightModeShift;
    // The order is fixed by hand: object 0 has its base pass and then an additive one, while
    // objects 1 and 2 have a base pass each. The light mode is shifted into the upper part of the
    // pass info, above the flags and the low bits that hold 1 for the additive pass.
    const std::vector<ForwardPassEntry> order = {
        {nullptr, 0, kBase | kForwardPassFirst | kForwardPassMultiple},
        {nullptr, 0, kAdd | kForwardPassMultiple | 1},
        {nullptr, 1, kBase | kForwardPassFirst},
        {nullptr, 2, kBase | kForwardPassFirst},
    };
    // Object 0 adds three lights; objects 1 and 2 share their main light.
    const std::vector<int32_t> additional = {4, 5, 6};
    // The fields are the main light, the first additional light and how many follow. Objects 1 and
    // 2 start at 3 with a count of 0, an empty range just past the end of the three additional
    // lights.
    const std::vector<ForwardObjectLights> lights = {{0, 0, 3}, {1, 3, 0}, {1, 3, 0}};

    // The additive pass draws object 0 once for each of its lights, giving 0 four times in all,
    // counting the base pass. Objects 1 and 2 are then drawn from one shared application.
    DrawLit(order, lights, additional);
    EXPECT_EQ(gDrawn, (std::vector<int32_t>{0, 0, 0, 0, 1, 2}));
    // Base, three additive applications, then once more after the additive pass;
    // the last two objects share it.
    EXPECT_EQ(gApplied, 5);

    gDrawn.clear();
    gApplied = 0;
    // Object 2 now has main light 2 where object 1 has 1, so the pass they shared is applied
    // separately: 1 base, 3 additive and 2 more make 6.
    const std::vector<ForwardObjectLights> otherMain = {{0, 0, 3}, {1, 3, 0}, {2, 3, 0}};
    DrawLit(order, otherMain, additional);
    EXPECT_EQ(gApplied, 6) << "a different main light applies the pass again";
}

TEST_F(ForwardDrawTest, AdditivePassesOfLocalLightsAreCutToTheLightsScreenRectangle)
{
    AddObject({0.0f, 0.0f, 10.0f}, 2000);
    Prepare();
    // The fixture's device is destroyed with the fixture, so the previous global device is kept
    // and put back at the end for the tests that follow.
    GfxDevice* saved = FindGfxDevice();
    SetGfxDevice(&m_Device);
    SharedLightData sun, lamp;
    sun.m_Type = kLightDirectional;
    lamp.m_Type = kLightPoint;
    ActiveLights active;
    for (SharedLightData* data : {&sun, &lamp})
    {
        // Runs after the type has been set. The active light records then point at these two local
        // objects, which have to stay alive through both draws.
        data->Precalc();
        ActiveLight& record = active.lights.emplace_back();
        record.light = data;
        record.type = data->m_Type;
        // The rectangle is in fractions of the viewport. At 800 by 600, x = 0.25 gives 200, y =
        // 0.5 gives 300, width 0.5 gives 400 and height 0.25 gives 150. Both lights get one, so it
        // is the light's type and not an absent rectangle that spares the sun.
        record.screenRects[0] = Rectf{0.25f, 0.5f, 0.5f, 0.25f};
    }
    const ForwardLightsBlock block;
    constexpr uint32_t kAdd = uint32_t(kLightModeForwardAdd) << kForwardPassLightModeShift;
    const std::vector<ForwardPassEntry> order = {{nullptr, 0, kAdd | kForwardPassFirst}};
    // The lamp (1) comes before the sun (0), so the scissor has to be undone between the two
    // applications, not merely at the end of the list.
    const std::vector<int32_t> additional = {1, 0};
    ForwardObjectLights lights{0, 0, 2};
    lights.block = &block;

    struct Case
    {
        const char* name;
        bool scissorBefore;
        const char* restore;
    };
    // The scissor in force before the loop has to come back: switched off if there was none, or
    // set to the caller's own rectangle if there was one.
    for (const Case& c : {Case{"no scissor before", false, "DisableScissor"},
                          Case{"a scissor before", true, "SetScissorRect(1, 2, 3, 4)"}})
    {
        m_Device.SetViewport(RectInt{0, 0, 800, 600});
        if (c.scissorBefore)
            m_Device.SetScissorRect(RectInt{1, 2, 3, 4});
        else
            m_Device.DisableScissor();
        // Cleared after the viewport and scissor are set up, so that the setup calls are not taken
        // for calls made by the loop.
        m_Device.calls.clear();
        DrawLit(order, {lights}, additional, &active);

        std::vector<std::string> scissors;
        // The text matches both SetScissorRect and DisableScissor, so an extra change of either
        // kind would make the list longer and fail the comparison.
        for (const std::string& call : m_Device.calls)
            if (call.find("Scissor") != std::string::npos)
                scissors.push_back(call);
        EXPECT_EQ(scissors, (std::vector<std::string>{"SetScissorRect(200, 300, 400, 150)", c.restore}))
            << c.name << ": the lamp's pass only; the sun's is not cut";
    }
    SetGfxDevice(saved);
}

namespace
{
// Holds -1 until the lightmap test creates the keyword, which has to happen before
// ApplyRecordingLightmaps runs.
int32_t gForwardLightmapOnKeyword = -1;
// (object, LIGHTMAP_ON as its pass was applied)
std::vector<std::pair<int32_t, bool>> gAppliedLightmaps;

// Reads the keyword before passing the call on, so the record shows the state the loop had
// prepared for this object.
const ChannelAssigns* ApplyRecordingLightmaps(RenderNodeBatcher& batcher, const RenderNode& node,
                                              const RenderObjectEntry& object, const ForwardPassEntry& pass,
                                              ShaderPassContext& context)
{
    gAppliedLightmaps.emplace_back(int32_t(object.nodeIndex), context.keywords.IsEnabled(gForwardLightmapOnKeyword));
    return ApplyAnyPass(batcher, node, object, pass, context);
}
} // namespace

// Each object's pass is applied with its own lightmaps bound from the loop's
// snapshot of the lightmap settings, which the loop gives back when it goes;
// without a snapshot the keywords are left as they are.
TEST_F(ForwardDrawTest, ObjectsDrawWithTheirOwnLightmaps)
{
    // Object 0 uses entry 0 of the lightmap settings, while 0xFFFF gives object 1 none. Object 1
    // is therefore expected without the keyword in both rounds, which also shows that object 0's
    // state does not leak into the next object.
    AddObject({0.0f, 0.0f, 3.0f}, 2000).lightmapIndex = 0;
    AddObject({0.0f, 0.0f, 30.0f}, 2000).lightmapIndex = 0xFFFF;
    Prepare();
    // Rules out realtime lightmaps on both nodes, leaving the baked index as the one difference
    // between them.
    for (int32_t i = 0; i < 2; ++i)
        m_Queue->GetNode(i).realtimeLightmapIndex = 0xFFFF;
    gForwardLightmapOnKeyword = ShaderKeyword::Create("LIGHTMAP_ON");
    GfxDevice* saved = FindGfxDevice();
    SetGfxDevice(&m_Device);
    SharedLightmapSettingsData lightmaps;
    lightmaps.lightmapTextureIDs = {{TextureID{101}, TextureID{102}}};

    for (const bool withSettings : {true, false})
    {
        SCOPED_TRACE(withSettings);
        gAppliedLightmaps.clear();
        ForwardShaderRenderLoop& loop = MakeLoop(m_Opaque, true);
        // The loop may already hold a snapshot from its creation. It is released before the
        // pointer is overwritten, or its reference would be lost.
        ReleaseLightmapSnapshot(loop.lightmapSettings);
        loop.lightmapSettings = nullptr;
        if (withSettings)
        {
            // The loop gives up one reference when it finishes, so one is added for it here.
            // Otherwise that release would take the reference belonging to this local object, and
            // the count of 1 checked below would not hold.
            lightmaps.AddRef();
            loop.lightmapSettings = &lightmaps;
        }
        loop.applyPass = &ApplyRecordingLightmaps;
        for (size_t i = 0; i < loop.objects.size(); ++i)
            loop.passes.push_back(ForwardPassEntry{nullptr, int32_t(i), kForwardPassFirst});
        SortForwardPassesOpaque(loop.passes, ForwardSortData{loop.objects.data(), m_Queue->GetNodeArray(), true},
                                nullptr);
        ShaderPassContext context;
        DispatchForwardRenderJobs(m_Device, loop, context, 1);
        loop.Finish(m_Device);
        const std::vector<std::pair<int32_t, bool>> expected{{0, withSettings}, {1, false}};
        EXPECT_EQ(gAppliedLightmaps, expected);
        EXPECT_EQ(lightmaps.GetRefCount(), 1) << "the loop gave its snapshot back";
    }
    SetGfxDevice(saved);
}

// A node's proxy volume is bound only when the loop's ambient block says the
// scene has light probes.
TEST_F(ForwardDrawTest, ProxyVolumesAreBoundOnlyWhenTheSceneHasLightProbes)
{
    AddObject({0.0f, 0.0f, 3.0f}, 2000);
    Prepare();
    // Selects the first and only record of the context, the one with texture 77.
    m_Queue->GetNode(0).lightProbeProxyVolumeIndex = 0;
    ProxyVolumeContext volumes;
    ProxyVolumeRenderRecord record;
    record.textureID = 77;
    volumes.records.push_back(record);
    int32_t textureIndex = -1;
    // Looks up the texture's slot by name, so the test does not depend on where the slot lies in
    // the table.
    ASSERT_TRUE(IsBuiltinTexEnvParam("roved_ProbeVolumeSH", &textureIndex));
    for (const bool probes : {true, false})
    {
        // Emptied before each round. Without this, the 77 bound in the round with probes would
        // still be there in the round without them.
        m_Device.GetBuiltinValues().textures[textureIndex].texture = TextureID{0};
        ForwardShaderRenderLoop& loop = MakeLoop(m_Opaque, true);
        loop.probeVolumes = &volumes;
        if (probes)
            loop.lighting.passSettings |= kForwardProbeUsage;
        loop.passes.push_back(ForwardPassEntry{nullptr, 0, kForwardPassFirst});
        ShaderPassContext context;
        DispatchForwardRenderJobs(m_Device, loop, context, 1);
        loop.Finish(m_Device);
        EXPECT_EQ(m_Device.GetBuiltinValues().textures[textureIndex].texture.id, probes ? 77u : 0u) << probes;
    }
}

namespace
{
// (object, LOD fade percentage keyword, cross-fade keyword, the SH's first value,
// the world matrix's x translation) as each pass was applied.
struct AppliedPassState
{
    int32_t object;
    bool percentage;
    bool crossFade;
    float sh;
    float worldX;
    // Lets EXPECT_EQ compare whole records. The floats are compared exactly, which works because
    // the expected values are ones the test stored itself, such as 3 and 5, or plain zeros.
    bool operator==(const AppliedPassState&) const = default;
};
std::vector<AppliedPassState> gAppliedStates;

// Captures keywords, SH and world matrix at the moment a pass is applied. The object's own draw
// comes later, so the matrix seen here is what the previous draw, or the setup of vertex lights,
// left behind.
const ChannelAssigns* ApplyRecordingState(RenderNodeBatcher& batcher, const RenderNode& node,
                                          const RenderObjectEntry& object, const ForwardPassEntry& pass,
                                          ShaderPassContext& context)
{
    GfxDevice& device = batcher.GetDevice();
    gAppliedStates.push_back({int32_t(object.nodeIndex), context.keywords.IsEnabled(kKeywordLODFadePercentage),
                              context.keywords.IsEnabled(kKeywordLODFadeCrossfade),
                              GetBuiltinVector(device, "roved_SHAr").w, device.GetWorldMatrix().Get(0, 3)});
    return ApplyAnyPass(batcher, node, object, pass, context);
}
} // namespace

// Each pass is applied with the LOD cross-fade keyword of its node's fade (none
// left set after the list) and the SH of its light mode: the base pass its
// block's, the other modes none; vertex-lit passes set their lights up with the
// identity world matrix.
TEST_F(ForwardDrawTest, PassesTakeTheirNodesFadeKeywordAndTheSHOfTheirLightMode)
{
    struct Case
    {
        float lodFade;
        int32_t lightMode;
        AppliedPassState expected;
    };
    // A fade of 0.5 selects the cross-fade keyword, -0.5 the percentage one and 0 neither. Just
    // the two base passes see the block's 3 as SH. The vertex pass expects x = 0 because the
    // identity matrix replaced the translation of 5.
    const Case cases[] = {
        {0.5f, kLightModeForwardBase, {0, false, true, 3.0f, 5.0f}},
        {-0.5f, kLightModeForwardBase, {1, true, false, 3.0f, 5.0f}},
        {0.0f, kLightModeAlways, {2, false, false, 0.0f, 5.0f}},
        {0.0f, kLightModeVertex, {3, false, false, 0.0f, 0.0f}},
    };
    for (int32_t i = 0; i < 4; ++i)
        AddObject({0.0f, 0.0f, 10.0f + float(i)}, 2000).lodFade = cases[i].lodFade;
    Prepare();
    // (The passes here are all null: another lightmap state gives the last object
    // its own application, as its own pass would.)
    m_Queue->GetNode(3).lightmapIndex = 0xFFFE;
    // Each draw leaves its node's world matrix on the device.
    Matrix4x4f moved;
    moved.SetTranslate(Vector3f{5.0f, 0.0f, 0.0f});
    for (int32_t i = 0; i < 4; ++i)
        m_Queue->GetNode(i).worldMatrix = moved;
    GfxDevice* saved = FindGfxDevice();
    SetGfxDevice(&m_Device);
    ForwardLightsBlock block;
    block.sh.sh[0] = 3.0f; // red's constant term: "roved_SHAr".w
    std::vector<ForwardPassEntry> order;
    std::vector<ForwardObjectLights> lights;
    for (int32_t i = 0; i < 4; ++i)
    {
        order.push_back({nullptr, i, (uint32_t(cases[i].lightMode) << kForwardPassLightModeShift) | kForwardPassFirst});
        // No main light (-1) and no additional ones, but a light block for every object. The zeros
        // expected for the last two objects therefore come from their light mode, not from a lack
        // of data.
        lights.push_back({-1, 0, 0, &block});
    }
    gAppliedStates.clear();
    ForwardShaderRenderLoop& loop = MakeLoop(m_Opaque, true);
    loop.applyPass = &ApplyRecordingState;
    loop.passes.assign(order.begin(), order.end());
    loop.objectLights.assign(lights.begin(), lights.end());
    ShaderPassContext context;
    // The first pass has no earlier draw to leave a matrix behind, so the device is given the
    // translation by hand and object 0 expects x = 5 like the next two.
    m_Device.SetWorldMatrix(moved);
    DispatchForwardRenderJobs(m_Device, loop, context, 1);
    loop.Finish(m_Device);
    ASSERT_EQ(gAppliedStates.size(), 4u);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(gAppliedStates[size_t(i)], cases[i].expected) << "object " << i;
    // The last two objects have no fade, but the check still matters: a keyword left on by the
    // list would change whatever is drawn next with this context.
    EXPECT_FALSE(context.keywords.IsEnabled(kKeywordLODFadePercentage));
    EXPECT_FALSE(context.keywords.IsEnabled(kKeywordLODFadeCrossfade));
    SetGfxDevice(saved);
}

// A node takes its lights' shadows only when it asks for them, the list has
// shadow maps and its bounds reach the camera's shadow volume: the shadow sphere
// when the quality level fits cascades to one, else the plane at the shadow
// distance (here 50 along +z).
TEST_F(ForwardDrawTest, NodesBeyondTheCamerasShadowVolumeReceiveNoShadows)
{
    struct Case
    {
        const char* what;
        float z;
        bool asks;
        bool listHasShadows;
        bool sphere;
        bool receives;
    };
    // The nodes' boxes reach 0.5 from their centres. One at 50.3 starts at 49.8 and still touches
    // the volume, while one at 50.6 starts at 50.1 and misses it. The sphere covers z from 5 to
    // 15, so z = 30 is outside it although within the distance of 50.
    const Case cases[] = {
        {"inside the shadow distance", 10.0f, true, true, false, true},
        {"its bounds reaching back inside", 50.3f, true, true, false, true},
        {"wholly beyond the shadow distance", 50.6f, true, true, false, false},
        {"far beyond", 300.0f, true, true, false, false},
        {"inside, asking for none", 10.0f, false, true, false, false},
        {"inside, the list without shadow maps", 10.0f, true, false, false, false},
        {"in the shadow sphere", 10.0f, true, true, true, true},
        {"inside the distance but outside the sphere", 30.0f, true, true, true, false},
    };
    for (const Case& c : cases)
        AddObject({0.0f, 0.0f, c.z}, 2000);
    Prepare();
    CullResults results;
    results.shadowCullData = NewWithLabel<ShadowCullData>(kMemTempJobAlloc);
    ShadowCullData& cull = *results.shadowCullData;
    cull.shadowDistance = 50.0f;
    // The normal points back towards the camera, so a point is inside while -z + 50 is not
    // negative, that is up to z = 50.
    cull.planesB[5] = Plane{Vector3f{0.0f, 0.0f, -1.0f}, 50.0f};
    cull.shadowSphereCentre = Vector3f{0.0f, 0.0f, 10.0f};
    cull.shadowSphereRadius = 5.0f;
    // The square of the radius above; the two have to be changed together.
    cull.shadowSphereSqRadius = 25.0f;
    ForwardShaderRenderLoop& loop = MakeLoop(m_Opaque, true);
    loop.results = &results;
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const Case& c = cases[i];
        RenderNode& node = m_Queue->GetNode(int32_t(i));
        node.flags = c.asks ? (node.flags | kRendererReceiveShadows) : (node.flags & ~uint32_t(kRendererReceiveShadows));
        // One loop serves all the cases, so its flags are replaced as a whole and nothing carries
        // over from the case before. The loop is never dispatched: the test asks the question
        // directly and then finishes it.
        loop.flags = c.listHasShadows ? kForwardLoopHasShadows : 0;
        cull.shadowSphereValid = c.sphere;
        EXPECT_EQ(ForwardNodeReceivesShadows(loop, node), c.receives) << c.what;
    }
    loop.Finish(m_Device);
}

namespace
{
// (object, the untinted sprite keyword as its pass was applied)
std::vector<std::pair<int32_t, bool>> gAppliedUntinted;

const ChannelAssigns* ApplyRecordingUntinted(RenderNodeBatcher& batcher, const RenderNode& node,
                                             const RenderObjectEntry& object, const ForwardPassEntry& pass,
                                             ShaderPassContext& context)
{
    // Adds one record per application, not per object. An object that joins the pass of the one
    // before it leaves no record, which is how the test sees the batching.
    gAppliedUntinted.emplace_back(int32_t(object.nodeIndex),
                                  context.keywords.IsEnabled(GetUntintedSpriteKeyword()));
    return ApplyAnyPass(batcher, node, object, pass, context);
}
} // namespace

// White sprites draw with the untinted variant and never share a pass with a
// tinted one; the loop leaves the keyword off behind it.
TEST_F(ForwardDrawTest, WhiteSpritesTakeTheUntintedVariantAndDrawApartFromTintedOnes)
{
    gAppliedUntinted.clear();
    ShaderPassContext context;
    // Objects 0 and 1 share one application. Object 2 is tinted and needs its own, and object 3
    // cannot go back to the first one because object 2 has to be drawn between them. That makes
    // three applications for four draws.
    DrawFourTransparent({kRendererUntintedSprite, kRendererUntintedSprite, 0, kRendererUntintedSprite},
                        &ApplyRecordingUntinted, context);
    const std::vector<std::pair<int32_t, bool>> expected{{0, true}, {2, false}, {3, true}};
    EXPECT_EQ(gAppliedUntinted, expected);
    EXPECT_EQ(gDrawn, (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_FALSE(context.keywords.IsEnabled(GetUntintedSpriteKeyword()));
}

namespace
{
// (object, the canvas texture keyword as its pass was applied: 0 none, 1 colour, 2 alpha-only)
std::vector<std::pair<int32_t, int32_t>> gAppliedTextureKinds;

const ChannelAssigns* ApplyRecordingTextureKind(RenderNodeBatcher& batcher, const RenderNode& node,
                                                const RenderObjectEntry& object, const ForwardPassEntry& pass,
                                                ShaderPassContext& context)
{
    const bool colour = context.keywords.IsEnabled(ShaderKeyword::Create(kColourTextureCanvasKeyword));
    const bool alpha = context.keywords.IsEnabled(ShaderKeyword::Create(kAlphaTextureCanvasKeyword));
    // Packs the two keywords into one number, so a pass that wrongly had both on would be recorded
    // as 3 and match none of the expected values.
    gAppliedTextureKinds.emplace_back(int32_t(object.nodeIndex), (colour ? 1 : 0) | (alpha ? 2 : 0));
    return ApplyAnyPass(batcher, node, object, pass, context);
}
} // namespace

// Canvas batches of colour textures, of alpha-only ones and of both take their
// variants and never share a pass; the loop leaves both keywords off behind it.
TEST_F(ForwardDrawTest, CanvasBatchesTakeTheirTextureKindsVariantAndDrawApart)
{
    gAppliedTextureKinds.clear();
    ShaderPassContext context;
    // The first two colour batches share a pass, the alpha-only one takes its own, and the last
    // object, with neither flag, is applied with both keywords off.
    DrawFourTransparent({kRendererColourTextureCanvas, kRendererColourTextureCanvas, kRendererAlphaTextureCanvas, 0},
                        &ApplyRecordingTextureKind, context);
    const std::vector<std::pair<int32_t, int32_t>> expected{{0, 1}, {2, 2}, {3, 0}};
    EXPECT_EQ(gAppliedTextureKinds, expected);
    EXPECT_EQ(gDrawn, (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_FALSE(context.keywords.IsEnabled(ShaderKeyword::Create(kColourTextureCanvasKeyword)));
    EXPECT_FALSE(context.keywords.IsEnabled(ShaderKeyword::Create(kAlphaTextureCanvasKeyword)));
}

TEST(ForwardPassSlicesTest, SlicesHoldAtLeast128Passes)
{
    struct Case
    {
        int32_t passes;
        int32_t jobs;
        std::vector<int32_t> lengths;
    };
    // 300 passes on 4 jobs would be 75 each, below the minimum, so they become 128, 128 and the
    // remaining 44: the last slice may be shorter. For 1000 passes, three slices of 251 leave 247.
    // No passes at all still give one empty slice.
    const Case cases[] = {{300, 4, {128, 128, 44}}, {300, 1, {300}}, {1000, 4, {251, 251, 251, 247}}, {0, 4, {0}}};
    for (const Case& c : cases)
    {
        ForwardPassSlice slices[kMaxForwardSlices];
        const int32_t count = SplitForwardPasses(c.passes, c.jobs, slices);
        std::vector<int32_t> lengths;
        for (int32_t i = 0; i < count; ++i)
        {
            lengths.push_back(slices[i].end - slices[i].first);
            // Exactly one slice, the final one, is marked as last, and this includes the single
            // empty slice made for zero passes.
            EXPECT_EQ(slices[i].last, i == count - 1);
        }
        EXPECT_EQ(lengths, c.lengths) << c.passes << " passes on " << c.jobs << " jobs";
    }
}

// ---- Sorting ---------------------------------------------------------------------------------------

namespace
{
// A fixed, repeatable sorting problem: 64 nodes shared by many objects, with one pass per object.
// The keys come from small ranges, so many passes agree on several of them and the comparators
// have to go on to their later keys.
struct RandomPassList
{
    explicit RandomPassList(size_t count)
    {
        // The constant seed gives the same list on every construction, so the cases of the sorting
        // test all start from identical input.
        std::mt19937 random(7);
        nodes.resize(64);
        for (RenderNode& node : nodes)
        {
            node.sortKey = random() % 3;
            node.lightmapIndex = uint16_t(0xFFFE + random() % 2);
        }
        for (size_t i = 0; i < count; ++i)
        {
            RenderObjectEntry object;
            object.nodeIndex = random() % nodes.size();
            object.renderQueue = int16_t(2000 + random() % 3);
            object.materialKey = int32_t(random() % 5);
            object.sortDistance = -float(random() % 1000);
            object.geometryKey = random() % 4;
            objects.push_back(object);
            passes.push_back(ForwardPassEntry{nullptr, int32_t(i), (random() % 2 ? kForwardPassFirst : 0u) | uint32_t(random() % 3)});
        }
        // Takes raw pointers into the two vectors, so it is set after they have reached their
        // final size; growing either one later would leave the pointers dangling. A copied list
        // would still point into the one it was copied from.
        data = ForwardSortData{objects.data(), nodes.data(), true};
    }
    std::vector<RenderNode> nodes;
    std::vector<RenderObjectEntry> objects;
    dynamic_array<ForwardPassEntry> passes{kMemTempJobAlloc};
    ForwardSortData data;
};

std::vector<int32_t> ObjectOrder(const dynamic_array<ForwardPassEntry>& passes)
{
    std::vector<int32_t> order;
    // Turns a pass into one number that identifies it: object 5 with low bits 2 becomes 22.
    // Multiplying by 4 leaves room for the two low bits, so different objects never give the same
    // number.
    for (const ForwardPassEntry& pass : passes)
        order.push_back(pass.objectIndex * 4 + int32_t(pass.passInfo & 3));
    return order;
}
} // namespace

// The orders are compared element by element although std::sort promises nothing about the order
// of equal elements. The test therefore also needs both comparators to rank any two different
// passes; a tie could make the two sorts differ without either being wrong.
TEST(ForwardPassSortTest, ParallelSortEqualsStdSortOnAnyNumberOfWorkers)
{
    JobSystemQueue workers(4, 256 * 1024, -1, 0, "Sort Test", "Sort Worker");
    for (bool opaque : {true, false})
        for (JobSystemQueue* queue : {static_cast<JobSystemQueue*>(nullptr), &workers})
        {
            // Built again for each combination because the sort works in place. The expected copy
            // has to be taken before that happens.
            RandomPassList list(10000);
            std::vector<ForwardPassEntry> expected(list.passes.begin(), list.passes.end());
            if (opaque)
                std::sort(expected.begin(), expected.end(), ForwardOpaquePassLess{&list.data});
            else
                std::sort(expected.begin(), expected.end(), ForwardTransparentPassLess{&list.data});
            if (opaque)
                SortForwardPassesOpaque(list.passes, list.data, queue);
            else
                SortForwardPassesTransparent(list.passes, list.data, queue);
            dynamic_array<ForwardPassEntry> expectedArray(kMemTempJobAlloc);
            expectedArray.assign(expected.begin(), expected.end());
            EXPECT_EQ(ObjectOrder(list.passes), ObjectOrder(expectedArray))
                << (opaque ? "opaque" : "transparent") << (queue != nullptr ? " on 4 workers" : " on this thread");
        }
}

// A scheduled sort of 32 elements or more runs in a job and is done at its fence;
// a shorter one, or one without a queue, is done before it returns.
TEST(ForwardPassSortTest, AScheduledSortIsDoneAtItsFenceOrAtOnce)
{
    JobSystemQueue workers(3, 256 * 1024, -1, 0, "Sort Test", "Sort Worker");
    struct Case
    {
        size_t count;
        bool withQueue;
        bool inAJob;
    };
    // 31 and 32 elements sit on either side of the threshold for using a job. The long list
    // without a queue shows that length alone does not bring one about.
    for (const Case& c : {Case{31, true, false}, Case{32, true, true}, Case{5000, true, true}, Case{5000, false, false}})
    {
        std::mt19937 random(uint32_t(c.count));
        std::vector<uint32_t> values(c.count);
        for (uint32_t& v : values)
            v = random();
        std::vector<uint32_t> expected = values;
        std::sort(expected.begin(), expected.end());
        // Sorts in place, possibly on another thread, so the vector must be neither read nor
        // resized until the fence has been waited for.
        JobGroupFence fence = ScheduleParallelSort(values.data(), values.data() + values.size(), std::less<uint32_t>{},
                                                   c.withQueue ? &workers : nullptr);
        // A fence that is not empty shows that a job was scheduled. This is checked before the
        // wait, while the fence is still as the call returned it.
        EXPECT_EQ(!fence.IsEmpty(), c.inAJob) << c.count;
        WaitForJobGroupFence(fence);
        EXPECT_EQ(values, expected) << c.count << (c.withQueue ? " with" : " without") << " a queue";
    }
}

TEST(ForwardPassSortTest, SortStaysInItsRangeWhenTheComparatorIsNoOrder)
{
    // A comparator that answers at random, as one fed NaN distances would, may
    // scramble the order but must leave every element in place and in range.
    std::mt19937 random(11);
    // The lengths go from a short list of 31, through 64 and the odd 65, to one of several
    // thousand, so that short and long ranges both meet the bad comparator.
    for (size_t n : {31u, 64u, 65u, 5000u})
    {
        std::vector<int32_t> values(n + 2);
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = int32_t(i);
        values.front() = -1; // guards either side of the sorted range
        values.back() = -2;
        // Without a queue the sort stays on this thread, so the comparator can share one random
        // generator without locking.
        ParallelSort(values.data() + 1, values.data() + 1 + n,
                     [&random](int32_t, int32_t) { return (random() & 1) != 0; }, nullptr);
        EXPECT_EQ(values.front(), -1);
        EXPECT_EQ(values.back(), -2);
        // The range started as the numbers 1 to n. Sorting a copy and finding exactly those again
        // shows that no element was lost, duplicated or overwritten, whatever order the random
        // answers produced.
        std::vector<int32_t> inner(values.begin() + 1, values.end() - 1);
        std::sort(inner.begin(), inner.end());
        for (size_t i = 0; i < n; ++i)
            ASSERT_EQ(inner[i], int32_t(i + 1)) << n << " elements";
    }
}

// ---- Shadow receivers ------------------------------------------------------------------------------

namespace
{
// A camera at the origin looking down -z (view depth is -z), its shadow volume the
// plane at distance 50, and lights: 0 the shadowed sun, 1 a shadowed lamp casting
// this frame, 2 a shadowed lamp 100 units away, 3 a lamp without shadows, 4 a
// shadowed lamp that casts none this frame.
struct ReceiverScene
{
    // A shadow index of -1 means the light casts no shadows this frame, even if its shadow type
    // asks for them, as with light 4. Light 2 does have an index, but it stands at z = -100 with a
    // range of 10, far behind the plane at 50.
    ReceiverScene()
    {
        const struct
        {
            int32_t type;
            Vector3f position;
            int32_t shadowType;
            int32_t shadowIndex;
        } specs[] = {{kLightDirectional, {0, 0, 0}, 1, 0},
                     {kLightPoint, {0, 0, -10}, 1, 1},
                     {kLightPoint, {0, 0, -100}, 1, 2},
                     {kLightPoint, {0, 0, -10}, 0, -1},
                     {kLightPoint, {0, 0, -10}, 1, -1}};
        for (size_t i = 0; i < 5; ++i)
        {
            data[i].m_Type = specs[i].type;
            data[i].m_Range = 10.0f;
            data[i].m_Shadows.m_Type = specs[i].shadowType;
            ActiveLight light;
            // Points into this object's own data array, so a scene has to stay where it was built
            // while its lights are in use.
            light.light = &data[i];
            light.type = specs[i].type;
            light.position = specs[i].position;
            light.shadowIndex = specs[i].shadowIndex;
            lights.lights.push_back(light);
        }
        worldToCamera.SetIdentity();
        cull.shadowDistance = 50.0f;
        cull.planesB[5].normal = Vector3f{0.0f, 0.0f, 1.0f}; // keeps z >= -50
        cull.planesB[5].distance = 50.0f;
    }

    // Objects at the depths, each lit by main light and additional lights as given.
    ForwardShadows Collect(const std::vector<std::pair<float, ForwardObjectLights>>& objects,
                           const std::vector<int32_t>& additional, uint32_t flags = kRendererReceiveShadows,
                           const uint8_t* objectFlags = nullptr)
    {
        // The nodes and the list live just for this call; the result is returned by value.
        HandMadeNodes nodes;
        dynamic_array<RenderObjectEntry> list(kMemTempJobAlloc);
        std::vector<ForwardObjectLights> objectLights;
        for (size_t i = 0; i < objects.size(); ++i)
        {
            nodes.AddNode({.centre = {0.0f, 0.0f, objects[i].first}, .flags = flags});
            RenderObjectEntry entry;
            // Objects, nodes and light entries are all added in step, so index i names the same
            // object in each of them.
            entry.nodeIndex = uint32_t(i);
            list.push_back(entry);
            objectLights.push_back(objects[i].second);
        }
        RenderNodeQueue& queue = nodes.Build();
        ForwardShadows shadows;
        // Objects are visited in list order, which decides the first shadowed main light. With
        // objectFlags left null, the shadowed additional lights take part; otherwise the array
        // needs one entry per object.
        CollectForwardShadowReceivers(queue, list.data(), list.size(), objectLights.data(), additional.data(), lights,
                                      cull, worldToCamera, shadows, objectFlags);
        return shadows;
    }

    // The active lights hold pointers to these five entries, in the same order as their indices.
    SharedLightData data[5];
    ActiveLights lights;
    ShadowCullData cull;
    Matrix4x4f worldToCamera;
};

// A main light of -1 means none. By default the range of additional lights is empty.
ForwardObjectLights LitBy(int32_t mainLight, uint32_t firstAdditional = 0, uint32_t additionalCount = 0)
{
    ForwardObjectLights lights;
    lights.mainLight = mainLight;
    lights.firstAdditional = firstAdditional;
    lights.additionalCount = additionalCount;
    return lights;
}

// (light, min z, max z) per entry, in order.
std::vector<std::tuple<int32_t, float, float>> Entries(const ForwardShadows& shadows)
{
    std::vector<std::tuple<int32_t, float, float>> out;
    // The test objects differ in z alone, so the depth range of each box is enough to tell which
    // objects went into it.
    for (const ForwardShadowLight& entry : shadows.entries)
        out.emplace_back(entry.activeLightIndex, entry.receivers.m_Min.z, entry.receivers.m_Max.z);
    return out;
}
} // namespace

TEST(ForwardShadowReceivers, EachShadowedLightGetsTheBoxOfTheObjectsItLights)
{
    using Entry = std::tuple<int32_t, float, float>;
    struct Case
    {
        const char* name;
        std::vector<std::pair<float, ForwardObjectLights>> objects;
        std::vector<int32_t> additional;
        std::vector<Entry> expected;
        int32_t mainLight;
    };
    // Boxes reach 0.5 from the centre, so objects at -5 and -20 give one box from -20.5 to -4.5.
    // Of the additional lights 1 to 4, just 1 joins: 2 is too far away, 3 has no shadows and 4
    // casts none this frame. The main light's entry comes first even if an additional light was
    // met earlier. The last number is the main light's own index, or -1 for none.
    const Case cases[] = {
        {"the sun's receivers grow one box",
         {{-5.0f, LitBy(0)}, {-20.0f, LitBy(0)}},
         {},
         {Entry{0, -20.5f, -4.5f}},
         0},
        {"an object beyond the shadow distance receives nothing", {{-60.0f, LitBy(0)}}, {}, {}, -1},
        {"a main light without shadows is no shadow light", {{-5.0f, LitBy(3)}}, {}, {}, -1},
        {"the first shadowed main light is the main one, a later one gets an entry after it",
         {{-5.0f, LitBy(1)}, {-8.0f, LitBy(0)}},
         {},
         {Entry{1, -5.5f, -4.5f}, Entry{0, -8.5f, -7.5f}},
         1},
        {"additional lights join when they cast shadows this frame",
         {{-5.0f, LitBy(0, 0, 4)}},
         {1, 2, 3, 4},
         {Entry{0, -5.5f, -4.5f}, Entry{1, -5.5f, -4.5f}},
         0},
        {"a shadowed additional light entry comes before the main light is met",
         {{-5.0f, LitBy(-1, 0, 1)}, {-7.0f, LitBy(0)}},
         {1},
         {Entry{0, -7.5f, -6.5f}, Entry{1, -5.5f, -4.5f}},
         0},
    };
    for (const Case& c : cases)
    {
        // A new scene for each case keeps the results of one from reaching the next.
        ReceiverScene scene;
        const ForwardShadows shadows = scene.Collect(c.objects, c.additional);
        EXPECT_EQ(Entries(shadows), c.expected) << c.name;
        EXPECT_EQ(shadows.mainLight, c.mainLight) << c.name;
    }
    ReceiverScene scene;
    EXPECT_TRUE(scene.Collect({{-5.0f, LitBy(0)}}, {}, 0).entries.empty()) << "nodes that receive no shadows";
    // A subshader whose additive passes take no shadows leaves its additional lights out.
    const uint8_t unshadowedAdditive[] = {0};
    EXPECT_EQ(Entries(scene.Collect({{-5.0f, LitBy(0, 0, 1)}}, {1}, kRendererReceiveShadows, unshadowedAdditive)),
              (std::vector<Entry>{Entry{0, -5.5f, -4.5f}}));
    // The same object and lights as just before, with the flag now set: the lamp gets its entry
    // back, so the flag alone makes the difference.
    const uint8_t shadowedAdditive[] = {kForwardObjectShadowedAdditionalLights};
    EXPECT_EQ(Entries(scene.Collect({{-5.0f, LitBy(0, 0, 1)}}, {1}, kRendererReceiveShadows, shadowedAdditive)),
              (std::vector<Entry>{Entry{0, -5.5f, -4.5f}, Entry{1, -5.5f, -4.5f}}));
}

TEST(ForwardShadowReceivers, TheShadowSphereDecidesWhenItIsValid)
{
    ReceiverScene scene;
    scene.cull.shadowSphereValid = true;
    scene.cull.shadowSphereCentre = Vector3f{0.0f, 0.0f, -10.0f};
    // The squared radius is set without the plain one, so the expectations below rest on the
    // squared value: 4 means a radius of 2.
    scene.cull.shadowSphereSqRadius = 4.0f;
    // Boxes of half-size 0.5: one reaching into the sphere of radius 2, one just outside it.
    EXPECT_TRUE(IntersectsShadowVolume(scene.cull, AABB{Vector3f{0.0f, 2.4f, -10.0f}, Vector3f{0.5f, 0.5f, 0.5f}}));
    // The box's nearest point is 2.6 - 0.5 = 2.1 from the centre, just over the radius of 2. The
    // box before it, at 2.4, came as close as 1.9.
    EXPECT_FALSE(IntersectsShadowVolume(scene.cull, AABB{Vector3f{0.0f, 2.6f, -10.0f}, Vector3f{0.5f, 0.5f, 0.5f}}));
    // The plane is not used: a box far beyond the shadow distance inside the sphere.
    scene.cull.shadowSphereCentre = Vector3f{0.0f, 0.0f, -80.0f};
    // The plane lets through z down to -50, so it would reject this box at -80. That the box
    // counts as inside shows the sphere alone decides.
    EXPECT_TRUE(IntersectsShadowVolume(scene.cull, AABB{Vector3f{0.0f, 0.0f, -80.0f}, Vector3f{0.5f, 0.5f, 0.5f}}));
}
