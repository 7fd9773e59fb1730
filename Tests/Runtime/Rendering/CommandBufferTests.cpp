// Command buffers written by the in-process writer: the stream walk and its
// failures, texture resolution and its one-time warnings, blits, and the render
// nodes reserved for draw commands.
#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Rendering/CommandBuffer.h"
#include "Runtime/ShaderRuntime/PassState.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Tests/Runtime/ShaderAssets/ShaderAssetTestSupport.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace
{
// One pass without keywords, so 0 is the only valid pass index. The tests that ask for pass 3, 4
// or 5 count on that.
const char kOnePassShader[] = R"shader(Shader "Test/OnePass" {
Properties { _MainTex ("Base", 2D) = "white" {} }
SubShader { Pass { Program "vp" { SubProgram "gles3 " { "v" } } Program "fp" { SubProgram "gles3 " { "f" } } } }
}
)shader";

// Runs buffers against the recording device of the base fixture. The device's lists and the pass
// context last for the whole test, so a test that counts calls either clears the lists first or
// counts across all its runs.
class CommandBufferTest : public ShaderAssetTest
{
protected:
    void SetUp() override
    {
        ShaderAssetTest::SetUp();
        // Messages reported once are remembered beyond a single test. Without this, a text already
        // logged by an earlier test would be missing from the capture here.
        ClearLogMessageOnceSet();
    }

    // Prepares and executes the buffer as a render loop does at an event.
    void Run(RenderingCommandBuffer& buffer)
    {
        // Prepare reserves and fills nodes that Execute reads back, so both must get the same
        // queue, and it is cleared only after both are done.
        RenderNodeQueue queue(kMemTempAlloc);
        buffer.Prepare(m_Context, queue);
        buffer.Execute(m_Context, queue);
        queue.Clear();
    }

    // Counts by the start of the recorded call's name, over everything since the calls were last
    // cleared.
    size_t ClearCount() const { return m_Device.CallsStartingWith("Clear").size(); }

    // Shared by all runs of a test, so what one buffer leaves in it is seen by the next.
    ShaderPassContext m_Context;
};
} // namespace

TEST_F(CommandBufferTest, BlitWithAMissingPassNumberDrawsNothing)
{
    Material* material = Track(Material::CreateMaterial(NewShader(kOnePassShader), 0));
    material->SetName("Glow");
    RenderingCommandBuffer buffer("Effects");
    RenderingCommandBufferWriter writer(buffer);
    // Pass 5 does not exist in a shader with one pass. The blit must be dropped with a message
    // that names the material.
    writer.Blit(RenderTargetIdentifier::Builtin(kBuiltinRTCurrentActive),
                RenderTargetIdentifier::Builtin(kBuiltinRTCameraTarget), material->GetInstanceID(), 5);
    LogCapture log;
    Run(buffer);
    // The second run repeats the mistake to prove that the message is logged once and not once per
    // run.
    Run(buffer);
    EXPECT_EQ(log.CountContaining("Invalid pass number (5) for Graphics.Blit. Material=Glow, npasses=1"), 1u);
    EXPECT_TRUE(m_Device.draws.empty());

    RenderingCommandBuffer valid("Effects");
    // The same blit with pass 0 does draw, which shows that the pass number alone stopped the
    // first one.
    RenderingCommandBufferWriter(valid).Blit(RenderTargetIdentifier::Builtin(kBuiltinRTCurrentActive),
                                             RenderTargetIdentifier::Builtin(kBuiltinRTCameraTarget),
                                             material->GetInstanceID(), 0);
    Run(valid);
    EXPECT_EQ(m_Device.draws.size(), 1u);
    buffer.ReleaseTemporaries();
    valid.ReleaseTemporaries();
}

TEST_F(CommandBufferTest, TargetsResolveWithWarningsOncePerText)
{
    RenderingCommandBuffer buffer("Targets");
    RenderingCommandBufferWriter writer(buffer);
    // No camera renders: the camera target is the back buffer, silently.
    writer.SetRenderTarget(RenderTargetIdentifier::Builtin(kBuiltinRTCameraTarget));
    // The missing source of a global texture is reported with the same "(SetRenderTarget)" text as
    // a missing target, as the expectation below shows.
    writer.SetGlobalTexture(FastPropertyName::GetID("_Missing").index,
                            RenderTargetIdentifier::Temporary(FastPropertyName::GetID("_NeverMade").index));
    writer.SetRenderTarget(RenderTargetIdentifier::Builtin(5));
    LogCapture log;
    // Three runs would give three of each warning if they were not limited to one per text.
    for (int i = 0; i < 3; ++i)
        Run(buffer);
    EXPECT_EQ(log.CountContaining("CommandBuffer: temporary render texture _NeverMade not found while executing "
                                  "Targets (SetRenderTarget)"),
              1u);
    EXPECT_EQ(log.CountContaining("CommandBuffer: built-in render texture type 5 not found while executing Targets "
                                  "(SetRenderTarget)"),
              1u);
    // Two in total, so resolving the camera target logged nothing.
    EXPECT_EQ(log.Count(), 2u);
}

TEST_F(CommandBufferTest, UnknownAndTruncatedCommandsEndTheWalkWithOneError)
{
    struct Case
    {
        uint32_t badCommand;
        // The previous command in both texts is 7, the number of the ClearTarget written just
        // before the bad one.
        const char* error;
    };
    const Case cases[] = {
        {42, "Unknown RenderingCommandBuffer command: 42 (previous command: 7) in Walk"},
        // A blit header with no room for its payload: the stream ends inside it.
        {kCommandBlit, "Unknown RenderingCommandBuffer command: 6 (previous command: 7) in Walk"},
    };
    for (const Case& c : cases)
    {
        // Both records are reset for each case: the remembered messages, so that an error can be
        // logged again, and the calls, because ClearCount counts all of them.
        ClearLogMessageOnceSet();
        m_Device.calls.clear();
        RenderingCommandBuffer buffer("Walk");
        RenderingCommandBufferWriter writer(buffer);
        writer.ClearTarget(true, true, ColorRGBAf{0, 0, 0, 1});
        // Writes the command's number without any payload after it.
        writer.WriteBareCommand(c.badCommand);
        // Nothing may follow the bare blit, because the walk would take the following bytes for
        // its payload and the stream would no longer be cut short.
        if (c.badCommand != kCommandBlit)
            writer.ClearTarget(true, true, ColorRGBAf{1, 1, 1, 1}); // never reached
        LogCapture log;
        // Each run starts the walk again from the beginning, so the first clear happens twice
        // while the error is logged once.
        Run(buffer);
        Run(buffer);
        EXPECT_EQ(log.CountContaining(c.error), 1u) << c.error;
        EXPECT_EQ(log.Count(), 1u) << c.error;
        EXPECT_EQ(ClearCount(), 2u) << "only the first clear, once per run";
    }
}

TEST_F(CommandBufferTest, ReservedNodesStartEmpty)
{
    RenderNodeQueue queue(kMemTempAlloc);
    // A node slot that held a callback earlier in the frame, then was given up.
    queue.ResizeZeroed(2);
    // If the old callback survived in the slot, clearing the queue could call it and fail the test
    // from inside the lambda.
    queue.GetNode(1).cleanupCallback = [](RenderNodeQueue&, int32_t) { FAIL() << "stale cleanup called"; };
    // Shrinking gives up slot 1 without promising that its memory is wiped. The next reservation
    // has to do that.
    queue.ResizeZeroed(1);

    RenderingCommandBuffer buffer("Draws");
    Material* material = Track(Material::CreateMaterial(NewShader(kOnePassShader), 0));
    // The mesh does not exist: the command draws nothing and writes no node.
    RenderingCommandBufferWriter(buffer).DrawMesh(Matrix4x4f{}, 123456, material->GetInstanceID(), 0, -1);
    // The count is known as soon as the command is written, before Prepare has looked for the
    // mesh.
    EXPECT_EQ(buffer.GetDrawNodeCount(), 1u);
    buffer.Prepare(m_Context, queue);
    // One node was already there and one is reserved for the draw, so the draw gets index 1, the
    // very slot that held the old callback.
    ASSERT_EQ(queue.GetNodeCount(), 2);
    EXPECT_EQ(queue.GetNode(1).cleanupCallback, nullptr);
    EXPECT_EQ(queue.GetNode(1).renderCallback, nullptr);
    // An empty node must be skipped here and not called through its null callback.
    buffer.Execute(m_Context, queue);
    EXPECT_TRUE(m_Device.draws.empty());
    queue.Clear();
    buffer.ReleaseTemporaries();
}

TEST_F(CommandBufferTest, EmptyBuffersChangeNothingAndListsKeepTheirOrder)
{
    // What the set-up left on the device (built-in textures upload once the
    // scripting runtime is up, as an earlier test may have left it) is not the
    // buffer's doing.
    m_Device.calls.clear();
    RenderingCommandBuffer empty("Empty");
    Run(empty);
    EXPECT_TRUE(m_Device.calls.empty());

    CommandBufferLists lists(kCameraEventCount);
    auto* first = new RenderingCommandBuffer("First");
    auto* second = new RenderingCommandBuffer("Second");
    RenderingCommandBufferWriter(*first).ClearTarget(false, true, ColorRGBAf{1, 0, 0, 1});
    RenderingCommandBufferWriter(*second).ClearTarget(false, true, ColorRGBAf{0, 1, 0, 1});
    lists.Add(kCameraEventAfterEverything, *first);
    lists.Add(kCameraEventAfterEverything, *second);
    // The lists took their own references in Add, so the creator's can go at once. The buffers
    // stay valid for Run and until ClearAll.
    first->ReleaseSelfDeleting();
    second->ReleaseSelfDeleting();
    EXPECT_EQ(lists.GetCount(kCameraEventAfterEverything), 2u);
    lists.Run(kCameraEventAfterEverything, m_Context);
    // Calls were cleared at the start of the test and the empty buffer recorded none, so the two
    // clears are one from each listed buffer.
    EXPECT_EQ(ClearCount(), 2u);
    lists.ClearAll();
    EXPECT_TRUE(lists.IsEmpty(kCameraEventAfterEverything));
}

namespace
{
// Globals, because the plugin callback is a plain function that receives only the event number.
int32_t gPluginEvents[4] = {};
int32_t gPluginEventCount = 0;

// The count keeps rising when the array is full, so surplus calls still show up in the
// expectations while nothing is written past the fourth entry.
void RecordPluginEvent(int32_t eventID)
{
    if (gPluginEventCount < 4)
        gPluginEvents[gPluginEventCount] = eventID;
    ++gPluginEventCount;
}
} // namespace

TEST_F(CommandBufferTest, ProceduralDrawsPluginEventsAndTheirPassChecks)
{
    Material* material = Track(Material::CreateMaterial(NewShader(kOnePassShader), 0));
    RenderingCommandBuffer buffer("Procedural");
    RenderingCommandBufferWriter writer(buffer);
    writer.DrawProcedural(Matrix4x4f{}, material->GetInstanceID(), 0, 0, 6, 1);
    // Pass 3 is out of range for the one-pass shader: this draw is left out with a message, and
    // the commands after it still run.
    writer.DrawProcedural(Matrix4x4f{}, material->GetInstanceID(), 3, 0, 6, 1);
    writer.DrawProcedural(Matrix4x4f{}, 0, 0, 0, 6, 1); // no material: nothing, and no message
    writer.IssuePluginEvent(&RecordPluginEvent, 42);
    // An event without a callback must be skipped. That is why the count below is 2, one for each
    // run, and 7 is never recorded.
    writer.IssuePluginEvent(nullptr, 7);
    LogCapture log;
    // The counter outlives a test, so it is set back before the runs it has to count.
    gPluginEventCount = 0;
    Run(buffer);
    Run(buffer);
    // The arguments match the valid draw as written: 0, 6 and 1. The draws with the bad pass and
    // without a material add nothing.
    EXPECT_EQ(m_Device.CallsStartingWith("DrawNullGeometry(0, 6, 1)").size(), 2u) << "once per run";
    EXPECT_EQ(log.CountContaining("RenderingCommandBuffer: invalid pass index 3 in DrawProcedural"), 1u);
    EXPECT_EQ(gPluginEventCount, 2);
    EXPECT_EQ(gPluginEvents[0], 42);
    buffer.ReleaseTemporaries();
}

TEST_F(CommandBufferTest, DrawRendererOfAMissingRendererDrawsNothingAndKeepsTheNextNodeIndex)
{
    Material* material = Track(Material::CreateMaterial(NewShader(kOnePassShader), 0));
    RenderingCommandBuffer buffer("Renderers");
    RenderingCommandBufferWriter writer(buffer);
    writer.DrawRenderer(123456, material->GetInstanceID(), 0, 0);
    // Pass 7 would be reported if it were checked. With no renderer there is no prepared node, and
    // the check is not reached.
    writer.DrawRenderer(0, material->GetInstanceID(), 0, 7);
    RenderNodeQueue queue(kMemTempAlloc);
    LogCapture log;
    buffer.Prepare(m_Context, queue);
    // A command keeps its place in the queue even when its renderer is missing. Later draws find
    // their nodes by position, so leaving one out would shift all that follow.
    EXPECT_EQ(queue.GetNodeCount(), 2) << "both nodes reserved";
    for (int32_t i = 0; i < queue.GetNodeCount(); ++i)
        EXPECT_EQ(queue.GetNode(i).renderCallback, nullptr) << "no renderer resolved, so no node was written";
    buffer.Execute(m_Context, queue);
    EXPECT_TRUE(m_Device.draws.empty());
    EXPECT_EQ(log.CountContaining("invalid pass index"), 0u) << "an unprepared draw checks no pass";
    queue.Clear();
    buffer.ReleaseTemporaries();
}

TEST_F(CommandBufferTest, SeveralTargetsResolveTogetherAndTheBackBufferNeedsNoWarning)
{
    RenderingCommandBuffer buffer("Targets");
    RenderingCommandBufferWriter writer(buffer);
    // Both colours and the depth name the camera target. With no camera rendering, they resolve
    // together to the back buffer.
    const RenderTargetIdentifier colors[2] = {RenderTargetIdentifier::Builtin(kBuiltinRTCameraTarget),
                                              RenderTargetIdentifier::Builtin(kBuiltinRTCameraTarget)};
    writer.SetRenderTargets(colors, 2, RenderTargetIdentifier::Builtin(kBuiltinRTCameraTarget));
    const int32_t missing = FastPropertyName::GetID("_NoSuchTarget").index;
    // A single missing colour is enough to get the warning of the list form, whose text ends in
    // "color buffer" and so differs from that of a single target.
    const RenderTargetIdentifier withMissing[1] = {RenderTargetIdentifier::Temporary(missing)};
    writer.SetRenderTargets(withMissing, 1, RenderTargetIdentifier::Builtin(kBuiltinRTCameraTarget));
    LogCapture log;
    Run(buffer);
    Run(buffer);
    EXPECT_EQ(log.CountContaining("built-in render texture type"), 0u);
    EXPECT_EQ(log.CountContaining("CommandBuffer: temporary render texture _NoSuchTarget not found while executing "
                                  "Targets (SetRenderTarget color buffer)"),
              1u);
    buffer.ReleaseTemporaries();
}

TEST_F(CommandBufferTest, ALightsListsCopyEveryBufferWithItsSharedData)
{
    auto* light = NewWithLabel<SharedLightData>(kMemRenderer);
    EXPECT_EQ(GetLightCommandBuffers(*light), nullptr) << "made on first use";
    CommandBufferLists& lists = GetOrCreateLightCommandBuffers(*light);
    EXPECT_EQ(lists.GetEventCount(), int32_t(kLightEventCount));
    auto* buffer = NewWithLabel<RenderingCommandBuffer>(kMemRenderer, "Before the shadow map");
    lists.Add(kLightEventBeforeShadowMap, *buffer);
    // Only the creator's reference is dropped; the list still holds its own.
    buffer->Release(kMemRenderer);

    // The copy constructor makes new lists that refer to the same buffers, so changes to one
    // light's lists do not reach the other's.
    auto* copy = NewWithLabel<SharedLightData>(kMemRenderer, *light);
    ASSERT_NE(GetLightCommandBuffers(*copy), nullptr);
    EXPECT_NE(GetLightCommandBuffers(*copy), &lists) << "lists of its own";
    EXPECT_EQ(GetLightCommandBuffers(*copy)->GetCount(kLightEventBeforeShadowMap), 1u);
    // Destroys the first light's data together with its lists. The count of 1 that follows depends
    // on the copy holding a reference of its own to the buffer.
    light->Release(kMemRenderer);
    EXPECT_EQ(GetLightCommandBuffers(*copy)->GetCount(kLightEventBeforeShadowMap), 1u) << "the copy outlives the first";
    // A light being deleted drops its lists at once, while a render job may still hold its data.
    copy->ReleaseCommandBuffers();
    EXPECT_EQ(GetLightCommandBuffers(*copy), nullptr);
    copy->Release(kMemRenderer);
}

TEST_F(CommandBufferTest, GlobalArraysArriveWholeInThePassContextsSheet)
{
    ShaderPropertySheet globals(kMemShader);
    // The context only points at the sheet, so this is undone at the end of the test, before the
    // local sheet is destroyed.
    m_Context.globalProperties = &globals;
    const float floats[3] = {1.0f, 2.0f, 3.0f};
    const Vector4f vectors[2] = {Vector4f{1, 2, 3, 4}, Vector4f{5, 6, 7, 8}};
    Matrix4x4f matrices[2];
    // One scales and the other translates, so swapped, repeated or missing elements cannot compare
    // equal.
    matrices[0].SetScale(Vector3f{2, 2, 2});
    matrices[1].SetTranslate(Vector3f{9, 8, 7});
    const FastPropertyName floatName = FastPropertyName::GetID("_CommandBufferTests_Floats");
    const FastPropertyName vectorName = FastPropertyName::GetID("_CommandBufferTests_Vectors");
    const FastPropertyName matrixName = FastPropertyName::GetID("_CommandBufferTests_Matrices");
    RenderingCommandBuffer buffer("Arrays");
    RenderingCommandBufferWriter writer(buffer);
    writer.SetGlobalFloatArray(floatName.index, floats, 3);
    writer.SetGlobalVectorArray(vectorName.index, vectors, 2);
    writer.SetGlobalMatrixArray(matrixName.index, matrices, 2);
    // A command buffer drawn only for its globals (a light's jobs) sets them the same way.
    for (const bool globalsOnly : {false, true})
    {
        SCOPED_TRACE(globalsOnly ? "globals only" : "prepared and executed");
        // Emptied for each way of running, so the second cannot pass on values left by the first.
        globals.Clear(false);
        if (globalsOnly)
            buffer.ExecuteGlobalsOnly(m_Context);
        else
            Run(buffer);
        struct Expected
        {
            FastPropertyName name;
            ShaderPropertyKind kind;
            const void* values;
            size_t bytes;
            int32_t count;
        };
        // Name, kind, bytes and element count have to agree. The float entry, for example, expects
        // 3 elements in 12 bytes, so an array cut down to its first value would fail.
        const Expected expected[] = {
            {floatName, kShaderPropertyFloat, floats, sizeof(floats), 3},
            {vectorName, kShaderPropertyVector, vectors, sizeof(vectors), 2},
            {matrixName, kShaderPropertyMatrix, matrices, sizeof(matrices), 2},
        };
        for (const Expected& e : expected)
        {
            // The lookup takes the kind as well as the name, so an array stored under the wrong
            // kind is not found and gives a negative index.
            const int32_t index = globals.FindPropertyIndex(e.name, e.kind);
            ASSERT_GE(index, 0) << e.kind;
            // One descriptor holds both the element count and the place where the values start in
            // the sheet's data.
            const uint32_t descriptor = globals.GetDescriptor(index);
            EXPECT_EQ(GetShaderPropertyArrayCount(descriptor), e.count) << e.kind;
            EXPECT_EQ(0, std::memcmp(globals.GetValueData() + GetShaderPropertyOffset(descriptor), e.values, e.bytes))
                << e.kind;
        }
    }
    m_Context.globalProperties = nullptr;
}

TEST_F(CommandBufferTest, EachDrawCommandNamesItselfInItsPassIndexError)
{
    Material* material = Track(Material::CreateMaterial(NewShader(kOnePassShader), 0));
    // A real mesh, even without geometry, is needed here: with a missing one, DrawMesh writes no
    // node and would not get as far as its pass check.
    auto* mesh = static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
    Track(mesh);
    RenderingCommandBuffer buffer("Passes");
    RenderingCommandBufferWriter writer(buffer);
    // The three draws use different bad passes, 4, 5 and 6, so each message can be traced to its
    // command by number as well as by name.
    writer.DrawMesh(Matrix4x4f{}, mesh->GetInstanceID(), material->GetInstanceID(), 0, 4);
    writer.DrawProcedural(Matrix4x4f{}, material->GetInstanceID(), 5, 0, 6, 1);
    writer.DrawProceduralIndirect(Matrix4x4f{}, material->GetInstanceID(), 6, 0, 0, 0);
    LogCapture log;
    Run(buffer);
    // Repeated so that a count of 1 proves each text is logged once and not in every run.
    Run(buffer);
    for (const char* text : {"RenderingCommandBuffer: invalid pass index 4 in DrawMesh",
                             "RenderingCommandBuffer: invalid pass index 5 in DrawProcedural",
                             "RenderingCommandBuffer: invalid pass index 6 in DrawProceduralIndirect"})
        EXPECT_EQ(log.CountContaining(text), 1u) << text;
    EXPECT_TRUE(m_Device.CallsStartingWith("DrawNullGeometry").empty());
    buffer.ReleaseTemporaries();
}

TEST_F(CommandBufferTest, GlobalsOnlyResolvesTargetsForTheirWarningsAndChangesNone)
{
    RenderingCommandBuffer buffer("Globals");
    RenderingCommandBufferWriter writer(buffer);
    writer.SetGlobalFloat(FastPropertyName::GetID("_Strength").index, 0.5f);
    writer.SetRenderTarget(RenderTargetIdentifier::Temporary(FastPropertyName::GetID("_NotMadeOne").index));
    const RenderTargetIdentifier colors[1] = {
        RenderTargetIdentifier::Temporary(FastPropertyName::GetID("_NotMadeTwo").index)};
    writer.SetRenderTargets(colors, 1, RenderTargetIdentifier::Builtin(kBuiltinRTCameraTarget));
    // Taken before the runs, because the set-up may already have changed targets. Only the
    // difference matters.
    const size_t targetChanges = m_Device.CallsStartingWith("SetRenderTargets").size();
    LogCapture log;
    // This path skips Prepare and needs no queue. It still resolves the targets, so their warnings
    // appear, but it must not bind them.
    buffer.ExecuteGlobalsOnly(m_Context);
    buffer.ExecuteGlobalsOnly(m_Context);
    EXPECT_EQ(log.CountContaining("CommandBuffer: temporary render texture _NotMadeOne not found while executing "
                                  "Globals (SetRenderTarget)"),
              1u);
    EXPECT_EQ(log.CountContaining("CommandBuffer: temporary render texture _NotMadeTwo not found while executing "
                                  "Globals (SetRenderTarget color buffer)"),
              1u);
    EXPECT_EQ(m_Device.CallsStartingWith("SetRenderTargets").size(), targetChanges);
}

// Render textures for the target tests: the capabilities they need, put back at
// the end of the test.
class CommandBufferTargetTest : public CommandBufferTest
{
protected:
    void SetUp() override
    {
        CommandBufferTest::SetUp();
        // The capabilities are one shared object returned by reference. The copy has to be made
        // before the changes below, or there would be nothing to restore.
        m_SavedCaps = GetGraphicsCapabilities();
        GraphicsCaps& caps = GetGraphicsCapabilities();
        caps.supportsRenderTextures = true;
        caps.hasRenderToCubemap = true;
        caps.maxRenderBufferSize = 4096;
        caps.npotRenderTextureSupport = 2;
        caps.hasDepthTexture = true;
        std::fill(std::begin(caps.supportsRenderTextureFormat), std::end(caps.supportsRenderTextureFormat), true);
    }
    void TearDown() override
    {
        // Takes the test's textures off the device before anything else is put back, so it is not
        // left rendering into them.
        RenderTexture::SetActive(nullptr);
        GetGraphicsCapabilities() = m_SavedCaps;
        CommandBufferTest::TearDown();
    }

    // Makes a 16 by 16 target that already has its surfaces. Size and dimension are set before
    // Create, which builds the surfaces from them.
    RenderTexture* MakeTarget(int32_t dimension)
    {
        auto* texture = Track(static_cast<RenderTexture*>(
            Object::CreateByClassID(ClassID::RenderTexture, 0, kMemBaseObject, kCreateObjectDefault)));
        texture->ResetToDefaults();
        texture->AwakeAfterLoad(4);
        texture->SetWidth(16);
        texture->SetHeight(16);
        texture->SetDimension(dimension);
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns a pointer.
        EXPECT_TRUE(texture->Create());
        return texture;
    }

    // Runs a buffer that only moves to the camera target.
    void RunTargetChange()
    {
        RenderingCommandBuffer buffer("After G-buffer");
        RenderingCommandBufferWriter(buffer).SetRenderTarget(RenderTargetIdentifier::Builtin(kBuiltinRTCameraTarget));
        Run(buffer);
    }

    // The capabilities as they were before SetUp changed them, written back in TearDown.
    GraphicsCaps m_SavedCaps;
};

// A buffer run right after the G-buffer may change targets; the loop's several
// colour targets must all be bound again when it ends.
TEST_F(CommandBufferTargetTest, SeveralActiveTargetsAreBoundAgainAfterABufferChangedThem)
{
    RenderTexture* textures[2] = {MakeTarget(kTexDim2D), MakeTarget(kTexDim2D)};
    RenderSurfaceBase* colors[2] = {textures[0]->GetColorSurface(), textures[1]->GetColorSurface()};
    // Both colours are bound together with the first texture's depth, as a G-buffer pass would do.
    RenderTexture::SetActiveSurfaces(2, colors, textures[0]->GetDepthSurface(), textures[0], 0, -1, 0, 0);
    // The buffer's effect means nothing unless both targets were bound beforehand, so the test
    // stops here if they were not.
    ASSERT_EQ(m_Device.GetActiveRenderTargetCount(), 2);

    RunTargetChange();
    EXPECT_EQ(m_Device.GetActiveRenderTargetCount(), 2);
    // Comparing the surfaces slot by slot also catches targets that come back in the wrong order,
    // which the count alone would miss.
    EXPECT_EQ(m_Device.GetActiveRenderColorSurface(0), colors[0]);
    EXPECT_EQ(m_Device.GetActiveRenderColorSurface(1), colors[1]);
}

// A buffer run while one face of a cube renders goes back to that face, not to
// the cube's first.
TEST_F(CommandBufferTargetTest, ABufferRunWhileACubeFaceRendersGoesBackToThatFace)
{
    RenderTexture* cube = MakeTarget(kTexDimCube);
    // Face 3 rather than 0, so that a restore which forgets the face and falls back to the first
    // one is noticed.
    ASSERT_TRUE(RenderTexture::SetActive(cube, 0, 3));
    ASSERT_EQ(m_Device.GetActiveCubeFace(), 3);

    RunTargetChange();
    EXPECT_EQ(m_Device.GetActiveRenderColorSurface(0), cube->GetColorSurface());
    EXPECT_EQ(m_Device.GetActiveCubeFace(), 3);
    // Looks at the last setup handed to the device as well, so the face is checked in the actual
    // binding and not only in the reported state.
    EXPECT_EQ(m_Device.boundSetups.back().cubemapFace, 3);
}

// A mesh or procedural draw picks its variant with the keywords the material had
// when the buffer was prepared, even if the material changed since; the pass
// context's own keywords come back afterwards.
// A mesh or procedural draw with properties of its own carries a copy of them:
// the device gets them after the pass applied, as they were when written, and the
// command after the block still runs.
TEST_F(CommandBufferTest, DrawsCarryTheirOwnPropertiesToTheDeviceAfterTheirPass)
{
    Material* material = Track(Material::CreateMaterial(NewShader(kOnePassShader), 0));
    auto* mesh =
        Track(static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault)));
    const FastPropertyName tint = FastPropertyName::GetID("_Tint");
    const struct
    {
        const char* kind;
        // Lambdas without captures convert to this plain pointer, which lets one loop drive both
        // kinds of draw. The procedural one ignores the mesh.
        void (*write)(RenderingCommandBufferWriter&, int32_t mesh, int32_t material, const ShaderPropertySheet*);
    } cases[] = {
        {"DrawMesh", [](RenderingCommandBufferWriter& w, int32_t m, int32_t mat, const ShaderPropertySheet* p)
         { w.DrawMesh(Matrix4x4f{}, m, mat, 0, 0, p); }},
        {"DrawProcedural", [](RenderingCommandBufferWriter& w, int32_t, int32_t mat, const ShaderPropertySheet* p)
         { w.DrawProcedural(Matrix4x4f{}, mat, 0, 0, 3, 1, p); }},
    };
    for (const auto& c : cases)
    {
        ShaderPropertySheet properties(kMemTempAlloc);
        properties.SetVector(tint, Vector4f{1, 2, 3, 4}, 0);
        RenderingCommandBuffer buffer("Own properties");
        RenderingCommandBufferWriter writer(buffer);
        c.write(writer, mesh->GetInstanceID(), material->GetInstanceID(), &properties);
        // A command after the draw shows that the walk steps over the whole property block. With a
        // wrong length it would read the clear from the wrong place.
        writer.ClearTarget(false, true, ColorRGBAf{0, 0, 0, 0});
        // Changed after the draw was written. If the buffer only referred to the sheet, the device
        // would receive 9 instead of the 2 expected in y.
        properties.SetVector(tint, Vector4f{9, 9, 9, 9}, 0);

        m_Device.calls.clear();
        m_Device.copiedProperties.Clear(false);
        Run(buffer);
        const auto& calls = m_Device.calls;
        // If the programs were never set, this is the end of the list, which lies after the copied
        // properties, so the order check below fails as it should.
        const auto programs = std::find(calls.begin(), calls.end(), "SetShadersMainThread");
        const auto copied = std::find_if(calls.begin(), calls.end(), [](const std::string& call) {
            // Searching backwards from position 0 can match only at the start, so this tests for a
            // prefix; the recorded call may carry arguments after the name.
            return call.rfind("SetShaderPropertiesCopied", 0) == 0;
        });
        ASSERT_NE(copied, calls.end()) << c.kind;
        EXPECT_LT(programs - calls.begin(), copied - calls.begin()) << c.kind << ": after the pass";
        const int32_t index = m_Device.copiedProperties.FindPropertyIndex(tint, kShaderPropertyVector);
        ASSERT_GE(index, 0) << c.kind;
        EXPECT_EQ(m_Device.copiedProperties.GetVector(index).y, 2.0f) << c.kind << ": as written";
        EXPECT_EQ(ClearCount(), 1u) << c.kind;

        // The counterpart without properties: the same draw must then send no copy to the device.
        RenderingCommandBuffer plain("No properties");
        RenderingCommandBufferWriter plainWriter(plain);
        c.write(plainWriter, mesh->GetInstanceID(), material->GetInstanceID(), nullptr);
        m_Device.calls.clear();
        Run(plain);
        EXPECT_TRUE(m_Device.CallsStartingWith("SetShaderPropertiesCopied").empty()) << c.kind;
        buffer.ReleaseTemporaries();
        plain.ReleaseTemporaries();
    }
}

TEST_F(CommandBufferTest, MeshAndProceduralDrawsUseTheKeywordsTheMaterialHadWhenPrepared)
{
    // The vertex program has a plain variant and one for FOG_EXP2, so the keyword makes a
    // difference to which program is picked.
    Material* material = Track(Material::CreateMaterial(NewShader(R"shader(Shader "Test/Fogged" {
SubShader { Pass {
Program "vp" { SubProgram "gles3 " { "v" } SubProgram "gles3 " { Keywords { "FOG_EXP2" } "v fog" } }
Program "fp" { SubProgram "gles3 " { "f" } }
} }
}
)shader"),
                                                        0));
    auto* mesh =
        Track(static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault)));
    const struct
    {
        const char* kind;
        void (*write)(RenderingCommandBufferWriter&, int32_t mesh, int32_t material);
    } cases[] = {
        {"DrawMesh",
         [](RenderingCommandBufferWriter& w, int32_t m, int32_t mat) { w.DrawMesh(Matrix4x4f{}, m, mat, 0, 0); }},
        {"DrawProcedural", [](RenderingCommandBufferWriter& w, int32_t, int32_t mat)
         { w.DrawProcedural(Matrix4x4f{}, mat, 0, 0, 3, 1); }},
    };
    for (const auto& c : cases)
    {
        // Switched on anew for each case, because the previous round of the loop ends with it
        // disabled.
        material->EnableKeyword("FOG_EXP2");
        RenderingCommandBuffer buffer("Keywords");
        RenderingCommandBufferWriter writer(buffer);
        c.write(writer, mesh->GetInstanceID(), material->GetInstanceID());
        // A copy to compare with afterwards: the draw puts the material's keywords in place for
        // its own use and must leave the context as it found it.
        const ShaderKeywordSet before = m_Context.keywords;

        RenderNodeQueue queue(kMemTempAlloc);
        // Run is not used here, because the material has to change between the two stages. Prepare
        // is the moment at which its keywords are captured.
        buffer.Prepare(m_Context, queue);
        material->DisableKeyword("FOG_EXP2");
        // Emptied so that a fog keyword seen after Execute can only have been set by the draw.
        m_Device.programKeywords = ShaderKeywordSet{};
        buffer.Execute(m_Context, queue);
        queue.Clear();
        EXPECT_TRUE(m_Device.programKeywords.IsEnabled(kKeywordFogExp2)) << c.kind << ": the prepared keywords";
        EXPECT_TRUE(m_Context.keywords == before) << c.kind;

        // Now the wrong value is planted: the keyword is on in the device's record and off in the
        // material. The new Prepare must pick up the current state, so the draw has to turn it
        // off.
        m_Device.programKeywords.Enable(kKeywordFogExp2);
        Run(buffer);
        EXPECT_FALSE(m_Device.programKeywords.IsEnabled(kKeywordFogExp2)) << c.kind << ": prepared again without it";
        buffer.ReleaseTemporaries();
    }
}
