/*
 * Runs one table of client calls in several ways and compares the text logs that the recording
 * device keeps. Each test walks the rows, and for each run it asks the fixture for a new client,
 * makes the objects a row needs, runs the row and frees the objects again. The first test takes
 * the direct run's log as the reference for the other modes, with the row's kind deciding how
 * often the calls must appear. The second gathers the ids of the commands the worker performed,
 * and the third the names of the operations that reached the device. A new operation of the client
 * therefore needs a row here to be covered.
 */
#include "Runtime/GfxDevice/ComputeKernelResources.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDeviceThreaded/GfxDeviceClient.h"
#include "Runtime/GfxDeviceThreaded/GfxDeviceWorker.h"
#include "Runtime/GfxDeviceThreaded/ThreadedDisplayList.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Textures/Image.h"
#include "Tests/Runtime/GfxDeviceThreaded/RecordingClientFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <functional>
#include <numeric>
#include <set>

// Every operation the client writes a command for, one row each: the recording
// device must see the direct call's arguments when the call goes through the
// threaded client's live ring, and when it is recorded into a list (threaded or
// not). A recorded list plays once at its end and again when called; what a
// list cannot repeat is played once and no list is handed out; synchronous
// operations are never recorded (they happen at once).

namespace
{
using ClientCommandTable = RecordingClientFixture;

// What the rows use, made before a row's calls and let go after them.
struct Objects
{
    // Made with 64 bytes, the amount the UpdateBuffer row fills. The draw and skinning rows use it
    // as well.
    GfxBuffer* vertices = nullptr;
    GfxBuffer* indices = nullptr;
    VertexDeclaration* declaration = nullptr;
    RenderSurfaceBase* color = nullptr;
    RenderSurfaceBase* depth = nullptr;
    GPUSkinPoseBuffer* poses = nullptr;
    ComputeProgramHandle program;
    // The length must stay equal to the count of 2 passed when these are created, updated and
    // destroyed.
    ConstantBufferHandle constants[2];
    // FreeObjects makes no call for the four state pointers or for the vertex declaration.
    const DeviceBlendState* blend = nullptr;
    const DeviceDepthState* depthState = nullptr;
    const DeviceStencilState* stencil = nullptr;
    const DeviceRasterState* raster = nullptr;
};

// Makes the objects through the client under test, so these creations are logged like other calls.
// The tests that compare logs empty the log afterwards, before the row runs.
void MakeObjects(GfxDevice& device, Objects& objects)
{
    objects.vertices = device.CreateVertexBuffer();
    // Null data gives the buffer its size without any contents.
    device.UpdateBuffer(objects.vertices, 1, 0, 64, nullptr, 0);
    objects.indices = device.CreateIndexBuffer();
    device.UpdateBuffer(objects.indices, 0, 0, 32, nullptr, 0);
    VertexChannelsLayout layout{};
    layout.channels[0].dimension = 3;
    objects.declaration = device.GetVertexDeclaration(layout);
    objects.color = device.CreateRenderColorSurface({20}, 32, 16, 1, 1, 2, 0, 0);
    objects.depth = device.CreateRenderDepthSurface({20}, 32, 16, 1, 2, 2, 0);
    objects.poses = device.CreateGPUSkinningPoseBuffer();
    const uint8_t code[12] = {1, 2, 3};
    objects.program = device.CreateComputeProgram(code, sizeof(code));
    const uint32_t sizes[2] = {64, 128};
    device.CreateComputeConstantBuffers(2, sizes, objects.constants);
    DeviceBlendState blend;
    blend.srcBlend = 5;
    objects.blend = device.CreateBlendState(blend);
    objects.depthState = device.CreateDepthState(DeviceDepthState());
    DeviceStencilState stencil;
    stencil.enabled = 1;
    objects.stencil = device.CreateStencilState(stencil);
    objects.raster = device.CreateRasterState(DeviceRasterState());
}

// Frees what MakeObjects made, and must run after a recorded list has been called and released,
// since its commands refer to these objects. The first test takes its log before this, so the
// frees stay out of the comparison; the third takes it after, so they count as reached.
void FreeObjects(GfxDevice& device, Objects& objects)
{
    device.DestroyComputeConstantBuffers(2, objects.constants);
    device.DestroyComputeProgram(objects.program);
    device.DeleteGPUSkinningPoseBuffer(objects.poses);
    device.DestroyRenderSurface(objects.color);
    device.DestroyRenderSurface(objects.depth);
    device.DeleteBuffer(objects.vertices);
    device.DeleteBuffer(objects.indices);
}

// Gives a rising byte pattern, so that a copy starting at the wrong place differs from the right
// one. Values wrap after 255: in Bytes(300, 5) the byte at index 250 is 255, the one at 251 is 0
// and the last is 48.
std::vector<uint8_t> Bytes(size_t size, uint8_t first)
{
    std::vector<uint8_t> bytes(size);
    std::iota(bytes.begin(), bytes.end(), first);
    return bytes;
}

// Does nothing, as only its address has to travel with the event.
void PluginCallback(int32_t) {}

// Sets what the first test expects of a row. LiveOnly rows skip both recorded modes, Replayable
// rows must be logged a second time when the list is called, and the other two kinds must be
// logged once. Choosing the wrong kind makes the row fail.
enum class Kind
{
    Replayable,   // a list plays it at each call
    Unreplayable, // a recording holding it is played once and thrown away
    // Recording such a row still hands out a list, but calling that list adds nothing to the log,
    // because the call was already made during the recording.
    AtOnce,       // synchronous: never recorded
    LiveOnly,     // objects made and let go, presents: not something a list repeats
};

// One entry of the table. The function runs again for each mode with a new client and new objects,
// so it must make the same calls each time and keep nothing from one run to the next.
struct Row
{
    // Used in failure messages only, so it may name a group of calls instead of one operation.
    const char* name;
    Kind kind;
    std::function<void(GfxDeviceClient&, Objects&)> call;
};

// Builds the table once, on first use, and shares it between the three tests. A row may hold
// several calls, but its kind applies to the whole row, so one call that a list cannot repeat
// makes the row Unreplayable. Calls of different kinds belong in different rows.
const std::vector<Row>& Rows()
{
    static const std::vector<Row> rows = {
        // ---- State ----
        {"InvalidateState", Kind::Replayable, [](GfxDeviceClient& d, Objects&) { d.InvalidateState(); }},
        {"SetDeviceDescriptionValue", Kind::Replayable,
         [](GfxDeviceClient& d, Objects&) { d.SetDeviceDescriptionValue(7); }},
        {"Clear", Kind::Replayable,
         [](GfxDeviceClient& d, Objects&)
         {
             // This array is gone once the function returns, while a recorded list is called
             // later. The recording must therefore hold its own copy of the values, and the same
             // goes for the other local arrays passed by pointer in this table.
             const float color[4] = {0.25f, 0.5f, 0.75f, 1.0f};
             d.Clear(7, color, 1.0f, 3);
         }},
        {"SetInvertProjectionMatrix", Kind::Replayable,
         [](GfxDeviceClient& d, Objects&) { d.SetInvertProjectionMatrix(true); }},
        {"BlendBarrier", Kind::Replayable, [](GfxDeviceClient& d, Objects&) { d.BlendBarrier(); }},
        {"Set states", Kind::Replayable,
         [](GfxDeviceClient& d, Objects& o)
         {
             d.SetBlendState(o.blend);
             d.SetDepthState(o.depthState);
             d.SetStencilState(o.stencil, 9);
             d.SetRasterState(o.raster);
         }},
        {"Render switches", Kind::Replayable,
         [](GfxDeviceClient& d, Objects&)
         {
             d.SetSRGBWrite(true);
             d.SetUserBackfaceMode(true);
             d.SetForceCullMode(1);
             d.SetWireframe(true);
             d.SetWorldWinding(true);
             d.SetGlobalDepthBias(1.5f, 2.5f);
         }},
        {"Matrices", Kind::Replayable,
         [](GfxDeviceClient& d, Objects&)
         {
             d.SetWorldMatrix(Translated(1));
             d.SetViewMatrix(Translated(2));
             d.SetProjectionMatrix(Translated(3));
             d.UpdateViewProjectionMatrix();
         }},
        {"Viewport and scissor", Kind::Replayable,
         [](GfxDeviceClient& d, Objects&)
         {
             d.SetViewport({1, 2, 30, 40});
             d.SetScissorRect({3, 4, 5, 6});
             d.DisableScissor();
         }},
        {"SetTextures", Kind::Replayable,
         [](GfxDeviceClient& d, Objects&)
         {
             const TextureBinding bindings[2] = {{0, 0, {11}}, {1, 1, {12}}};
             d.SetTextures(1, 2, bindings);
             // The empty case: a count of 0 with a null pointer must pass through without the
             // pointer being read.
             d.SetTextures(0, 0, nullptr);
         }},
        {"SetTextureParams", Kind::Replayable,
         [](GfxDeviceClient& d, Objects&) { d.SetTextureParams({11}, 2, 1, 0, 4, true, 1, -0.5f, 0); }},
        {"SetShaderPropertiesCopied", Kind::Replayable,
         [](GfxDeviceClient& d, Objects&)
         {
             // The sheet lives on the stack and is destroyed as the function returns, so a list
             // can only play it from a copy.
             ShaderPropertySheet sheet(kMemTempAlloc);
             sheet.SetFloat(FastPropertyName(3), 0, 2.0f);
             d.SetShaderPropertiesCopied(sheet);
         }},
        {"SetShaderPropertiesShared", Kind::Replayable,
         [](GfxDeviceClient& d, Objects&)
         {
             auto* sheet = NewWithLabel<ShaderPropertySheet>(kMemShader, kMemShader);
             sheet->SetFloat(FastPropertyName(3), 0, 2.0f);
             d.SetShaderPropertiesShared(sheet);
             // The row lets go of its reference straight after the call. The client must hold one
             // of its own until the last playback, or the list would play a freed sheet.
             sheet->Release(kMemShader);
         }},
        {"SetShaders", Kind::Replayable,
         [](GfxDeviceClient& d, Objects&)
         {
             // The four arrays have six entries each, all null or zero, so this covers the call
             // with no program given at all.
             GpuProgram* const programs[6] = {};
             const GpuProgramParameters* const parameters[6] = {};
             const uint8_t* const values[6] = {};
             const uint32_t sizes[6] = {};
             d.SetResolvedShaders(programs, parameters, values, sizes);
         }},
        {"UpdateConstantBuffer", Kind::Replayable,
         [](GfxDeviceClient& d, Objects&)
         {
             const uint32_t value = 0xC0FFEE;
             d.UpdateConstantBuffer(3, 4, &value);
             // Has a size of 8 but no data, so the null pointer must be carried through and not
             // copied from.
             d.UpdateConstantBuffer(4, 8, nullptr);
         }},
        {"DestroySubProgram", Kind::Unreplayable, [](GfxDeviceClient& d, Objects&) { d.DestroySubProgram(nullptr); }},
        {"DestroyGpuProgramParameters", Kind::Unreplayable,
         [](GfxDeviceClient& d, Objects&) { d.DestroyGpuProgramParameters(nullptr); }},
        // ---- Buffers and draws ----
        {"Buffers made, filled and deleted", Kind::LiveOnly,
         [](GfxDeviceClient& d, Objects&)
         {
             // The pointers made here belong to this one run. A list that repeated these commands
             // would delete the same buffers twice, which is why the row is never recorded.
             const std::vector<uint8_t> bytes = Bytes(300, 5);
             GfxBuffer* vertices = d.CreateVertexBuffer();
             d.UpdateBuffer(vertices, 1, 0, bytes.size(), bytes.data(), 0);
             GfxBuffer* indices = d.CreateIndexBuffer();
             d.DeleteBuffer(vertices);
             d.DeleteBuffer(indices);
         }},
        {"UpdateBuffer", Kind::Replayable,
         [](GfxDeviceClient& d, Objects& o)
         {
             const std::vector<uint8_t> bytes = Bytes(64, 9);
             d.UpdateBuffer(o.vertices, 1, 0, bytes.size(), bytes.data(), 0);
         }},
        {"Buffer write", Kind::Replayable,
         [](GfxDeviceClient& d, Objects& o)
         {
             // The bytes have to be written between the begin and the end call, through the
             // pointer that the begin call returned. Both calls name the same 16 bytes.
             auto* staged = static_cast<uint8_t*>(d.BeginBufferWrite(o.indices, 8, 16));
             std::fill(staged, staged + 16, uint8_t(7));
             d.EndBufferWrite(o.indices, 16);
         }},
        {"DrawBuffers", Kind::Replayable,
         [](GfxDeviceClient& d, Objects& o)
         {
             // The index buffer serves as the second stream, which only needs some other valid
             // buffer.
             const VertexStreamSource streams[2] = {{o.vertices, 12}, {o.indices, 4}};
             DrawBuffersRange ranges[2];
             // One range is given by its number of indices and the other by its number of
             // vertices, so both fields are carried across.
             ranges[0].indexCount = 6;
             ranges[1].vertexCount = 3;
             ChannelAssigns channels;
             channels.targetMask = 5;
             d.DrawBuffers(o.indices, streams, 2, ranges, 2, o.declaration, channels);
             // The same operation with its optional parts left out: no index buffer, no
             // declaration, and only the first of the streams and ranges.
             d.DrawBuffers(nullptr, streams, 1, ranges, 1, nullptr, channels);
         }},
        {"Null geometry", Kind::Replayable,
         [](GfxDeviceClient& d, Objects&)
         {
             d.DrawNullGeometry(0, 3, 1);
             d.DrawNullGeometryIndirect(4, 6, 32);
         }},
        {"AddSetPassCall", Kind::Replayable, [](GfxDeviceClient& d, Objects&) { d.AddSetPassCall(); }},
        {"Dynamic chunk", Kind::Replayable,
         [](GfxDeviceClient& d, Objects& o)
         {
             DynamicVBO& dynamic = d.GetDynamicVBO();
             DynamicVBOChunkHandle chunk;
             // Asks for 8 vertices of 16 bytes and 12 indices, but fills and releases only 4 and
             // 6. The contents must be written before ReleaseChunk, and the draws come after it. A
             // failed assertion here leaves only this function, not the test that called it.
             ASSERT_TRUE(dynamic.GetChunk(16, 8, 12, kPrimitiveTriangles, &chunk));
             std::memset(chunk.vertices, 3, 16 * 4);
             std::memset(chunk.indices, 1, 6 * 2);
             dynamic.ReleaseChunk(chunk, 4, 6);
             ChannelAssigns channels;
             dynamic.DrawChunk(chunk, channels, 3, o.declaration);
             // The second range starts where the first ends: 2 vertices of 16 bytes make 32, and 3
             // indices of 2 bytes make 6.
             const ChunkDrawRange ranges[2] = {{16, 0, 2, 0, 3}, {16, 32, 2, 6, 3}};
             dynamic.DrawChunk(chunk, channels, 3, o.declaration, ranges, 2);
             d.ResetDynamicVBOFrame(5);
         }},
        // ---- GPU skinning ----
        {"Pose buffers made and deleted", Kind::LiveOnly,
         [](GfxDeviceClient& d, Objects&) { d.DeleteGPUSkinningPoseBuffer(d.CreateGPUSkinningPoseBuffer()); }},
        {"Skinning", Kind::Replayable,
         [](GfxDeviceClient& d, Objects& o)
         {
             std::array<Matrix4x4f, 3> poses = {Translated(1), Translated(2), Translated(3)};
             // The count must match the array, which is gone before a recorded list is called.
             d.UpdateSkinPoseBuffer(o.poses, poses.data(), 3);
             d.SkinOnGPU({o.vertices, 48}, o.vertices, o.poses, o.indices, 20, 4, 0x1F, true);
         }},
        // ---- Render targets ----
        {"Surfaces made and destroyed", Kind::LiveOnly,
         [](GfxDeviceClient& d, Objects&)
         {
             RenderSurfaceBase* color = d.CreateRenderColorSurface({30}, 128, 64, 1, 1, 2, 0, 0);
             // Made with -1 where the surface above has 0. Its result goes to DestroyRenderSurface
             // without a check, just like the first one.
             RenderSurfaceBase* failed = d.CreateRenderColorSurface({31}, 8, 8, 1, 1, 2, -1, 0);
             d.DestroyRenderSurface(color);
             d.DestroyRenderSurface(failed);
         }},
        {"Targets", Kind::Replayable,
         [](GfxDeviceClient& d, Objects& o)
         {
             RenderTargetSetup setup;
             setup.color[0] = o.color;
             setup.depth = o.depth;
             setup.colorCount = 1;
             d.SetRenderTargets(setup);
             d.DiscardContents(o.color);
             d.ResolveColorSurface(o.color, o.color);
             d.ResolveDepthIntoTexture(o.color, o.depth);
             // The null colour surface is a case of its own and must arrive as null.
             d.ResolveDepthIntoTexture(nullptr, o.depth);
             // Sets an empty setup last, so that the row's surfaces are no longer the current
             // targets when FreeObjects destroys them.
             d.SetRenderTargets(RenderTargetSetup{});
         }},
        {"Surface flags and aliases", Kind::Replayable,
         [](GfxDeviceClient& d, Objects& o)
         {
             // The last value is 0xFFFFFFFC, which has every bit set except the lowest two, so a
             // narrower field on the way would lose part of it.
             d.SetRenderSurfaceFlags(o.color, 2, uint32_t(-4));
             d.AliasSurfaceTexture(o.color, {33});
             d.AliasRenderSurfacePlatform(o.depth, o.color);
         }},
        {"SetBackBufferColorDepthSurface", Kind::Replayable,
         [](GfxDeviceClient& d, Objects& o) { d.SetBackBufferColorDepthSurface(o.color, o.depth); }},
        {"GrabIntoRenderTexture", Kind::Replayable,
         [](GfxDeviceClient& d, Objects& o)
         {
             d.GrabIntoRenderTexture(o.color, nullptr, 1, 2, 8, 4);
             d.GrabIntoRenderTexture(o.color, o.depth, 0, 0, 16, 16);
         }},
        // ---- Textures ----
        {"Native textures", Kind::Replayable,
         [](GfxDeviceClient& d, Objects&)
         {
             d.RegisterNativeTexture({7}, nullptr, 3);
             d.UnregisterNativeTexture({7});
         }},
        {"UploadTexture2D", Kind::Unreplayable,
         [](GfxDeviceClient& d, Objects&)
         {
             // 16 by 16 pixels of 4 bytes make 1024 bytes. They are freed as the function returns,
             // before the recording is played at its end, so the client must have copied them by
             // then.
             const std::vector<uint8_t> pixels = Bytes(16 * 16 * 4, 1);
             d.UploadTexture2D({21}, 2, pixels.data(), pixels.size(), 16, 16, 4, 1, 2, 0, 1);
         }},
        {"UploadTextureSubData2D", Kind::Unreplayable,
         [](GfxDeviceClient& d, Objects&)
         {
             const std::vector<uint8_t> pixels = Bytes(64, 2);
             d.UploadTextureSubData2D({21}, pixels.data(), 64, 0, 1, 1, 4, 4, 4, 0);
         }},
        {"UploadTextureCube", Kind::Unreplayable,
         [](GfxDeviceClient& d, Objects&)
         {
             // Six faces of 64 bytes make 384. The call gets both the total and the size of one
             // face.
             const std::vector<uint8_t> faces = Bytes(6 * 64, 3);
             d.UploadTextureCube({22}, faces.data(), faces.size(), 64, 4, 4, 1, 2, 1);
         }},
        {"UploadTexture3D", Kind::Unreplayable,
         [](GfxDeviceClient& d, Objects&)
         {
             const std::vector<uint8_t> voxels = Bytes(4 * 4 * 2 * 4, 4);
             d.UploadTexture3D({23}, voxels.data(), voxels.size(), 4, 4, 2, 4, 1, 2);
         }},
        {"UploadTexture2DArray", Kind::Unreplayable,
         [](GfxDeviceClient& d, Objects&)
         {
             // Three slices of 64 bytes make 192, but the call is given only the size of one slice
             // and the number of slices. The client has to multiply them to know how much to copy.
             const std::vector<uint8_t> slices = Bytes(3 * 64, 5);
             d.UploadTexture2DArray({24}, slices.data(), 64, 4, 4, 3, 4, 1, 2, 1);
         }},
        {"UploadSparseTextureTile", Kind::Unreplayable,
         [](GfxDeviceClient& d, Objects&)
         {
             const std::vector<uint8_t> tile = Bytes(256, 6);
             d.UploadSparseTextureTile({25}, 1, 2, 0, tile.data(), tile.size(), 32);
             // A tile without data, where both the pointer and the size are empty.
             d.UploadSparseTextureTile({25}, 0, 0, 1, nullptr, 0, 0);
         }},
        {"Texture copies", Kind::Unreplayable,
         [](GfxDeviceClient& d, Objects&)
         {
             d.CopyTexture({21}, {22});
             d.CopyTextureElement({1}, 2, 3, {4}, 5, 6);
             // The arguments are the numbers 1 to 12 in order, so two that change places on the
             // way change the log.
             d.CopyTextureRegion({1}, 2, 3, 4, 5, 6, 7, {8}, 9, 10, 11, 12);
         }},
        {"DeleteTexture", Kind::Replayable, [](GfxDeviceClient& d, Objects&) { d.DeleteTexture({26}); }},
        {"Names", Kind::Unreplayable,
         [](GfxDeviceClient& d, Objects& o)
         {
             d.SetTextureName({21}, "");
             d.SetTextureName({21}, "sprite atlas");
             d.SetBufferName(o.vertices, "quads");
             d.SetGpuProgramName(nullptr, "blit");
             d.SetRenderSurfaceName(o.color, "shadow map");
         }},
        {"CreateSparseTexture", Kind::AtOnce,
         [](GfxDeviceClient& d, Objects&)
         {
             // The result is checked right after the call, in the recorded modes too. That works
             // only because the call is answered before it returns and is not put off until
             // playback.
             const SparseTextureInfo info = d.CreateSparseTexture({25}, 256, 128, 4, 1);
             EXPECT_EQ(info.tileWidth, 64);
             EXPECT_EQ(info.tileHeight, 64);
         }},
        // ---- Frames and readback ----
        {"Frame", Kind::LiveOnly,
         [](GfxDeviceClient& d, Objects&)
         {
             d.BeginFrame();
             d.Flush();
             d.EndFrame();
             d.PresentFrame();
         }},
        {"Flush", Kind::Replayable, [](GfxDeviceClient& d, Objects&) { d.Flush(); }},
        {"CaptureScreenshot", Kind::AtOnce,
         [](GfxDeviceClient& d, Objects&)
         {
             uint8_t pixels[2 * 2 * 4] = {};
             EXPECT_TRUE(d.CaptureScreenshot(0, 0, 2, 2, pixels));
             // The buffer starts out as zeros, so this value shows that the pixels were written
             // before the call returned.
             EXPECT_EQ(pixels[5], 0x5A);
         }},
        {"ReadbackImage", Kind::AtOnce,
         [](GfxDeviceClient& d, Objects&)
         {
             ImageReference image;
             // The failure has to come back to the caller in each mode, not just the arguments
             // reach the device.
             EXPECT_FALSE(d.ReadbackImage(image, 1, 2, 3, 4, 0, 0));
         }},
        {"SetActiveContext", Kind::AtOnce, [](GfxDeviceClient& d, Objects& o) { d.SetActiveContext(&o); }},
        // ---- Immediate mode ----
        {"Immediate geometry", Kind::Replayable,
         [](GfxDeviceClient& d, Objects&)
         {
             ChannelAssigns channels;
             channels.sourceMask = 3;
             // The channels are passed by pointer to a local, so a recording needs its own copy.
             // Normal, colour and texture coordinates come before the vertex they apply to, and
             // all of them between begin and end.
             d.ImmediateBegin(2, &channels);
             d.ImmediateNormal(0, 1, 0);
             d.ImmediateColor(0.5f, 0.25f, 1, 1);
             d.ImmediateTexCoordAll(0.5f, 0.5f, 0);
             d.ImmediateTexCoord(1, 0.25f, 0.75f, 0);
             d.ImmediateVertex(1, 2, 3);
             d.ImmediateEnd();
         }},
        // ---- Plug-ins, stereo ----
        {"Plug-in events", Kind::Replayable,
         [](GfxDeviceClient& d, Objects&)
         {
             d.IssuePluginEvent(12);
             d.IssuePluginEventWithCallback(&PluginCallback, 13);
         }},
        {"Stereo", Kind::Replayable,
         [](GfxDeviceClient& d, Objects&)
         {
             d.SetStereoTarget(1);
             d.SetStereoMode(1);
             d.SetVRDeviceState(2, 3);
         }},
        // ---- Compute ----
        {"Compute buffers", Kind::Replayable,
         [](GfxDeviceClient& d, Objects&)
         {
             // The caller names this buffer by the id 3 and gets no pointer back. A list can
             // therefore create and destroy it again at each call, unlike the buffers that are
             // made and returned as pointers.
             d.CreateComputeBuffer(3, 100, 16, 2);
             d.SetComputeBufferCounterValue(3, 9);
             d.CopyComputeBufferCount(3, 4, 16);
             d.DestroyComputeBuffer(3);
         }},
        {"Random write targets", Kind::Replayable,
         [](GfxDeviceClient& d, Objects&)
         {
             d.SetRandomWriteTargetTexture(1, {5});
             d.SetRandomWriteTargetBuffer(2, 6);
             d.ClearRandomWriteTargets();
         }},
        {"SetComputeBufferData", Kind::Unreplayable,
         [](GfxDeviceClient& d, Objects&)
         {
             const std::vector<uint8_t> data = Bytes(9000, 7);
             d.SetComputeBufferData(3, data.data(), data.size());
         }},
        {"GetComputeBufferData", Kind::AtOnce,
         [](GfxDeviceClient& d, Objects&)
         {
             uint8_t data[6] = {};
             d.GetComputeBufferData(3, data, sizeof(data));
             // Checks the last of the six bytes, so a copy that stops short is caught.
             EXPECT_EQ(data[5], 3);
         }},
        {"Compute programs made and destroyed", Kind::Unreplayable,
         [](GfxDeviceClient& d, Objects&)
         {
             const std::vector<uint8_t> code = Bytes(5000, 8);
             ComputeProgramHandle program = d.CreateComputeProgram(code.data(), code.size());
             d.DestroyComputeProgram(program);
             // Destroying clears the caller's handle at once, even when the command itself is
             // performed later.
             EXPECT_FALSE(program.IsValid());
         }},
        {"CreateComputeConstantBuffersFor", Kind::AtOnce,
         [](GfxDeviceClient& d, Objects& o)
         { d.CreateComputeConstantBuffersFor(o.program, reinterpret_cast<ComputeKernelDescription*>(&o), nullptr, nullptr, true); }},
        {"Constant buffers made and destroyed", Kind::LiveOnly,
         [](GfxDeviceClient& d, Objects&)
         {
             const uint32_t sizes[3] = {16, 32, 48};
             ConstantBufferHandle buffers[3];
             d.CreateComputeConstantBuffers(3, sizes, buffers);
             d.DestroyComputeConstantBuffers(3, buffers);
             // The destroy call must also clear the handles in the caller's array.
             for (const ConstantBufferHandle& buffer : buffers)
                 EXPECT_EQ(buffer.object, nullptr);
         }},
        {"Dispatch", Kind::Replayable,
         [](GfxDeviceClient& d, Objects& o)
         {
             // The block holds the contents of both constant buffers one after the other: 64 bytes
             // at offset 0 and 32 at offset 64, which makes 96.
             const std::vector<uint8_t> data = Bytes(96, 9);
             const uint32_t sizes[2] = {64, 32};
             const uint32_t offsets[2] = {0, 64};
             const int32_t bindPoints[2] = {1, 3};
             d.UpdateComputeConstantBuffers(2, o.constants, 3, data.size(), data.data(), sizes, offsets, bindPoints);
             const TextureID textures[2] = {{5}, {6}};
             const int32_t units[2] = {0, 2};
             const int32_t samplers[2] = {1, -1};
             const ComputeBufferID buffers[1] = {7};
             const int32_t bindings[1] = {4};
             // The two halves of each counter differ, so swapping or dropping a half would show in
             // the log.
             const uint64_t counters[2] = {0xFFFFFFFF00000001ull, 0x0000000200000003ull};
             const TextureID writeTextures[1] = {{8}};
             const ComputeBufferID writeBuffers[1] = {9};
             // The highest bit is set beside the value 1, which makes the number negative, and it
             // must arrive unchanged.
             const int32_t writeBindings[1] = {int32_t(0x80000001u)};
             // This struct holds only counts and pointers to the local arrays above. Each count
             // must match its arrays, and a recording has to copy what the pointers lead to, not
             // just the struct.
             ComputeKernelResources resources;
             resources.textureCount = 2;
             resources.textures = textures;
             resources.textureUnits = units;
             resources.samplerKinds = samplers;
             resources.bufferCount = 1;
             resources.buffers = buffers;
             resources.bufferBindings = bindings;
             resources.bufferCounters = counters;
             resources.writeTargetCount = 1;
             resources.writeTextures = writeTextures;
             resources.writeBuffers = writeBuffers;
             resources.writeBindings = writeBindings;
             // Shares the array above: the one buffer reads the first counter and the one write
             // target the second.
             resources.writeCounters = counters + 1;
             d.UpdateComputeResources(resources);
             d.SetComputeProgram(o.program);
             d.DispatchComputeProgram(o.program, 4, 2, 1);
             d.DispatchComputeProgramIndirect(o.program, 7, 12);
         }},
    };
    return rows;
}

// The ways a row is run. The first test goes through them in this order.
enum class Mode
{
    Direct,
    Threaded,
    RecordedThreaded,
    RecordedDirect,
};

// Gives the text for failure messages. The default stands for RecordedDirect, so a newly added
// mode would carry that name until it gets a case of its own.
const char* ModeName(Mode mode)
{
    switch (mode)
    {
    case Mode::Direct:
        return "direct";
    case Mode::Threaded:
        return "threaded";
    case Mode::RecordedThreaded:
        return "recorded, threaded";
    default:
        return "recorded, not threaded";
    }
}
} // namespace

// Runs each row in up to four modes, each with its own client and objects. Direct comes first
// because its log is the reference for the others, so the order of the modes in the loop matters.
TEST_F(ClientCommandTable, EveryWrittenCommandGivesTheDeviceTheDirectCallsArguments)
{
    for (const Row& row : Rows())
    {
        std::vector<std::string> direct;
        for (Mode mode : {Mode::Direct, Mode::Threaded, Mode::RecordedThreaded, Mode::RecordedDirect})
        {
            const bool recorded = mode == Mode::RecordedThreaded || mode == Mode::RecordedDirect;
            if (recorded && row.kind == Kind::LiveOnly)
                continue;
            GfxDeviceClient& client = MakeClient(mode == Mode::Threaded || mode == Mode::RecordedThreaded);
            Objects objects;
            MakeObjects(client, objects);
            // The creations made by MakeObjects have to be out of the log before the row runs, or
            // they would be compared as part of the row.
            Calls();
            Real().calls.clear();

            // Remembered separately because the list is released before the check.
            bool handedOut = false;
            if (recorded)
            {
                ASSERT_TRUE(client.BeginRecordingDisplayList());
                row.call(client, objects);
                ThreadedDisplayList* list = client.EndRecordingDisplayList();
                handedOut = list != nullptr;
                if (list != nullptr)
                {
                    // The second playback, after the one at the end of the recording. The objects
                    // must still exist here.
                    list->Call(nullptr);
                    list->Release();
                }
            }
            else
                row.call(client, objects);
            // Taken before FreeObjects, so that only the row's own calls are compared.
            const std::vector<std::string> calls = Calls();
            FreeObjects(client, objects);

            const std::string where = std::string(row.name) + ", " + ModeName(mode);
            if (mode == Mode::Direct)
            {
                direct = calls;
                // An empty reference would let the other modes pass without comparing anything.
                EXPECT_FALSE(direct.empty()) << where;
                continue;
            }
            // A call of the list repeats the first playback, except that vertex
            // declarations made at the first are kept.
            std::vector<std::string> expected = direct;
            // If the direct log is A, B, the recorded one must be A, B, A, B. With a declaration
            // in front, D, A becomes D, A, A. Unreplayable and AtOnce rows keep the single copy.
            if (recorded && row.kind == Kind::Replayable)
                for (const std::string& call : direct)
                    if (!call.starts_with("GetVertexDeclaration"))
                        expected.push_back(call);
            EXPECT_EQ(calls, expected) << where << ": " << FirstDifference(calls, expected);
            // AtOnce rows must hand out a list too, even though there is nothing in it to repeat.
            if (recorded)
                EXPECT_EQ(handedOut, row.kind != Kind::Unreplayable) << where;
            EXPECT_EQ(Real().wrongThreadCalls, 0) << where;
            EXPECT_TRUE(client.IsValidState()) << where;
        }
    }
}

// Walks the command enum: every id of the numbering but the unused ones and
// those only other producers write (played by a test of their own) is written
// by some operation of the table, or by the fences, statistics, program
// creation and shared-data releases, and performed by the render thread: no
// command the client writes lacks its handler.
TEST_F(ClientCommandTable, EveryCommandTheClientWritesIsPerformedByTheWorker)
{
    // Gathers the ids over all the clients below, so it has to exist before the first of them is
    // made.
    PerformedCommands performed;
    // Rows run both live and recorded, so that commands written in only one of the two ways count
    // as well.
    for (bool recorded : {false, true})
        for (const Row& row : Rows())
        {
            if (recorded && row.kind == Kind::LiveOnly)
                continue;
            GfxDeviceClient& client = MakeClient(true);
            Objects objects;
            MakeObjects(client, objects);
            if (recorded)
            {
                ASSERT_TRUE(client.BeginRecordingDisplayList());
                row.call(client, objects);
                if (ThreadedDisplayList* list = client.EndRecordingDisplayList())
                {
                    list->Call(nullptr);
                    list->Release();
                }
            }
            else
                row.call(client, objects);
            FreeObjects(client, objects);
            // The returned log is not used here, as this test looks only at the command ids.
            Calls();
        }

    // From here on come the commands that no row writes, sent through one last threaded client.
    GfxDeviceClient& client = MakeClient(true);
    client.WaitOnCPUFence(client.InsertCPUFence());
    client.ResetFrameStats();
    client.BeginFrameStats();
    client.EndFrameStats();
    client.SaveStats();
    client.RestoreStats();
    client.SynchronizeStats();
    GpuProgramSource source;
    CreateGpuProgramOutput output;
    // The caller owns the returned program, and deleting a null one does no harm.
    delete client.CreateGpuProgram(2, source, output);
    // An otherwise empty shared object, enough for the release calls below.
    struct Shared : ThreadSharedObject
    {
    };
    for (int kind = 0; kind < 3; ++kind)
    {
        // The label follows the kind of release: 0 is mesh data, 1 texture data and 2 an
        // asynchronous command header. The client is given the only pointer this test holds, so
        // data is not used again afterwards.
        auto* data = NewWithLabel<Shared>(kind == 0 ? kMemVertexData : kind == 1 ? kMemTexture : kMemTempJobAlloc);
        kind == 0   ? client.ReleaseSharedMeshData(data)
        : kind == 1 ? client.ReleaseSharedTextureData(reinterpret_cast<SharedTextureData*>(data))
                    : client.ReleaseAsyncCommandHeader(data);
    }
    // Must come before the check below, or the quit command would be reported as missing. The
    // client reference above is dead from here on.
    m_Client.reset(); // writes the quit command

    // Collects the missing ids instead of stopping at the first, so that one failure names them
    // all.
    std::vector<uint32_t> missing;
    for (uint32_t id = kGfxCommandFirst; id < kGfxCommandFirst + kGfxCommandCount; ++id)
        if (!IsUnusedGfxCommand(id) && !IsCommandOfOtherProducers(id) && !performed.Contains(id))
            missing.push_back(id);
    EXPECT_TRUE(missing.empty()) << "never performed: " << testing::PrintToString(missing);
}

// The device's lists that the recording device takes whole: each of their
// operations is forwarded by the client, so a row of the table calls it and,
// through the threaded client, the recording device logs it under its name. A
// listed operation the table leaves out, or one the client answers itself
// instead of passing it on, fails here.
TEST_F(ClientCommandTable, EveryOperationOfTheForwardedGroupsReachesTheDevice)
{
// Turns each entry of a method list into its quoted name and a comma, so the lists expand straight
// into the initializer. An operation added to one of these lists is then expected here without a
// change to the test.
#define GFX_DEVICE_NAME(Return, Name, Parameters) #Name,
    // clang-format off
    const std::vector<std::string> forwarded = {
        GFX_DEVICE_BUFFER_METHODS(GFX_DEVICE_NAME)
        GFX_DEVICE_COMPUTE_METHODS(GFX_DEVICE_NAME)
        GFX_DEVICE_MATRIX_SETTER_METHODS(GFX_DEVICE_NAME)
        GFX_DEVICE_GPU_SKINNING_METHODS(GFX_DEVICE_NAME)
        GFX_DEVICE_TEXTURE_METHODS(GFX_DEVICE_NAME)
        GFX_DEVICE_TEXTURE_COPY_METHODS(GFX_DEVICE_NAME)
        GFX_DEVICE_LABEL_METHODS(GFX_DEVICE_NAME)
        GFX_DEVICE_NULL_GEOMETRY_METHODS(GFX_DEVICE_NAME)
    };
    // clang-format on
#undef GFX_DEVICE_NAME
    // Filled over all rows before anything is checked, since the operations of one group are
    // spread over several rows.
    std::set<std::string> reached;
    for (const Row& row : Rows())
    {
        GfxDeviceClient& client = MakeClient(true);
        Objects objects;
        MakeObjects(client, objects);
        Calls();
        // Drops the calls MakeObjects made, so an operation used only there does not count as
        // reached.
        Real().calls.clear();
        row.call(client, objects);
        FreeObjects(client, objects);
        // Keeps the name in front of the bracket, so a logged "Name(1, 2)" counts as "Name". An
        // entry without a bracket is kept whole.
        for (const std::string& call : Calls())
            reached.insert(call.substr(0, call.find('(')));
    }
    for (const std::string& name : forwarded)
        EXPECT_TRUE(reached.contains(name)) << name << " never reached the device";
}
