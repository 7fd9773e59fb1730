#include "External/Foundation/NSAutoreleasePool.h"
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDeviceThreaded/GfxDeviceClient.h"
#include "Runtime/GfxDeviceThreaded/GfxDeviceWorker.h"
#include "Runtime/GfxDeviceThreaded/ThreadedDisplayList.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/ShaderRuntime/PassState.h"
#include "Tests/Runtime/GfxDeviceThreaded/RecordingClientFixture.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <numeric>
#include <thread>

namespace
{
using GfxDeviceClientTests = RecordingClientFixture;

// One frame touching every command the client writes: state, matrices,
// buffers with staged writes, surfaces, uploads, dynamic geometry, readback.
void DrawScene(GfxDevice& device, uint32_t seed)
{
    device.BeginFrame();
    device.InvalidateState();
    device.SetDeviceDescriptionValue(7);
    const float color[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    device.Clear(7, color, 1.0f, 3);
    device.SetInvertProjectionMatrix(true);
    device.SetUserBackfaceMode(true);
    device.SetForceCullMode(1);
    device.SetWireframe(true);
    device.SetSRGBWrite(true);
    device.SetWorldWinding(true);
    device.BlendBarrier();
    DeviceBlendState blend;
    blend.srcBlend = 5;
    blend.dstBlend = 10;
    device.SetBlendState(device.CreateBlendState(blend));
    DeviceDepthState depth;
    depth.depthFunc = 2;
    device.SetDepthState(device.CreateDepthState(depth));
    DeviceStencilState stencil;
    stencil.enabled = 1;
    device.SetStencilState(device.CreateStencilState(stencil), 9);
    DeviceRasterState raster;
    raster.cullMode = 0;
    device.SetRasterState(device.CreateRasterState(raster));
    device.SetViewMatrix(Translated(2.0f));
    device.SetProjectionMatrix(Translated(0.0f));
    device.UpdateViewProjectionMatrix();
    device.SetViewport({1, 2, 30, 40});
    device.SetScissorRect({3, 4, 5, 6});
    device.DisableScissor();
    const TextureBinding bindings[2] = {{0, 0, {11}}, {1, 1, {12}}};
    device.SetTextures(1, 2, bindings);
    device.SetTextures(0, 0, nullptr);
    device.SetTextureParams({11}, 2, 1, 0, 4, true, 1, -0.5f, 0);
    device.SetGlobalDepthBias(1.5f, 2.5f);

    std::vector<uint8_t> bytes(1000);
    std::iota(bytes.begin(), bytes.end(), uint8_t(seed));
    GfxBuffer* vertices = device.CreateVertexBuffer();
    device.UpdateBuffer(vertices, 1, 0, bytes.size(), bytes.data(), 0);
    GfxBuffer* indices = device.CreateIndexBuffer();
    device.UpdateBuffer(indices, 0, 0, 96, nullptr, 0);
    auto* staged = static_cast<uint8_t*>(device.BeginBufferWrite(indices, 0, 96));
    std::fill(staged, staged + 96, uint8_t(seed * 3));
    device.EndBufferWrite(indices, 96);
    VertexChannelsLayout layout{};
    layout.channels[0].dimension = 3;
    VertexDeclaration* declaration = device.GetVertexDeclaration(layout);
    const VertexStreamSource streams[1] = {{vertices, 12}};
    DrawBuffersRange range;
    range.indexCount = 6;
    range.vertexCount = 4;
    ChannelAssigns channels;
    channels.targetMask = 5;
    for (float x : {1.0f, -1.0f})
    {
        device.SetWorldMatrix(Translated(x));
        device.DrawBuffers(indices, streams, 1, &range, 1, declaration, channels);
    }
    device.DrawNullGeometry(0, 3, 1);

    RenderSurfaceBase* target = device.CreateRenderColorSurface({20}, 128, 64, 1, 1, 2, 0, 0);
    RenderSurfaceBase* targetDepth = device.CreateRenderDepthSurface({20}, 128, 64, 1, 2, 2, 0);
    RenderTargetSetup setup;
    setup.color[0] = target;
    setup.depth = targetDepth;
    setup.colorCount = 1;
    device.SetRenderTargets(setup);
    device.DiscardContents(target);
    device.ResolveColorSurface(target, target);
    device.SetRenderTargets(RenderTargetSetup{});

    std::vector<uint8_t> pixels(16 * 16 * 4, uint8_t(seed));
    device.UploadTexture2D({21}, 2, pixels.data(), pixels.size(), 16, 16, 4, 1, 0, 0, 0);
    device.UploadTextureSubData2D({21}, pixels.data(), 64, 0, 1, 1, 4, 4, 4, 0);
    device.SetTextureName({21}, "");
    device.SetTextureName({21}, "sprite atlas");
    device.CopyTexture({21}, {22});
    device.DeleteTexture({22});

    DynamicVBO& dynamic = device.GetDynamicVBO();
    DynamicVBOChunkHandle chunk;
    ASSERT_TRUE(dynamic.GetChunk(16, 8, 12, kPrimitiveTriangles, &chunk));
    std::memset(chunk.vertices, int(seed), 16 * 4);
    std::memset(chunk.indices, 2, 6 * 2);
    dynamic.ReleaseChunk(chunk, 4, 6);
    dynamic.DrawChunk(chunk, channels, 3, declaration);
    device.ResetDynamicVBOFrame(seed);

    uint8_t screenshot[4 * 4 * 4] = {};
    EXPECT_TRUE(device.CaptureScreenshot(0, 0, 4, 4, screenshot));
    EXPECT_EQ(screenshot[17], 0x5A);

    device.DestroyRenderSurface(target);
    device.DestroyRenderSurface(targetDepth);
    device.DeleteBuffer(vertices);
    device.DeleteBuffer(indices);
    device.EndFrame();
    device.PresentFrame();
}
} // namespace

// ---- Direct and threaded runs agree ----

TEST_F(GfxDeviceClientTests, ThreadedRunGivesTheDeviceTheDirectRunsCalls)
{
    MakeClient(false);
    EXPECT_FALSE(m_Client->IsThreaded());
    for (uint32_t frame = 1; frame <= 2; ++frame)
        DrawScene(*m_Client, frame);
    const std::vector<std::string> direct = Calls();

    MakeClient(true);
    EXPECT_TRUE(m_Client->IsThreaded());
    for (uint32_t frame = 1; frame <= 2; ++frame)
        DrawScene(*m_Client, frame);
    const std::vector<std::string> threaded = Calls();

    EXPECT_EQ(threaded, direct) << FirstDifference(threaded, direct);
    EXPECT_GT(direct.size(), 60u);
    EXPECT_EQ(Real().wrongThreadCalls, 0);
}

TEST_F(GfxDeviceClientTests, GettersAnswerFromTheMainThreadCopy)
{
    GfxDeviceClient& client = MakeClient(true);
    client.SetViewport({1, 2, 3, 4});
    client.SetScissorRect({5, 6, 7, 8});
    client.SetWireframe(true);
    EXPECT_EQ(client.GetViewport(), (RectInt{1, 2, 3, 4}));
    EXPECT_TRUE(client.IsScissorEnabled());
    client.DisableScissor();
    EXPECT_FALSE(client.IsScissorEnabled());
    EXPECT_TRUE(client.GetWireframe());
    EXPECT_EQ(client.GetActiveRenderTargetWidth(), 64);
    RenderSurfaceBase* big = client.CreateRenderColorSurface({30}, 512, 512, 1, 1, 2, 0, 0);
    RenderSurfaceBase* small = client.CreateRenderDepthSurface({30}, 256, 256, 1, 2, 2, 0);
    RenderTargetSetup setup;
    setup.color[0] = big;
    setup.depth = small;
    setup.colorCount = 1;
    LogCapture log;
    client.SetRenderTargets(setup);
    EXPECT_TRUE(log.Contains("Dimensions of color surface does not match dimensions of depth surface"));
    EXPECT_EQ(client.GetActiveRenderTargetWidth(), 512);
    log.Clear();
    setup.color[0] = client.GetBackBufferColorSurface();
    client.SetRenderTargets(setup);
    EXPECT_FALSE(log.Contains("Dimensions"));
    client.DestroyRenderSurface(big);
    client.DestroyRenderSurface(small);
}

TEST_F(GfxDeviceClientTests, EqualStateDescriptionsShareOneRecordAndOneCommand)
{
    GfxDeviceClient& client = MakeClient(true);
    DeviceBlendState blend;
    blend.srcBlend = 5;
    const DeviceBlendState* first = client.CreateBlendState(blend);
    EXPECT_EQ(client.CreateBlendState(blend), first);
    blend.dstBlend = 1;
    EXPECT_NE(client.CreateBlendState(blend), first);
    const std::vector<std::string> calls = Calls();
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const std::string& call) { return call.rfind("CreateBlendState", 0) == 0; }),
              2);
}

// ---- Client kinds ----

TEST_F(GfxDeviceClientTests, ThreadingSwitchesChooseTheClient)
{
    SetClientGfxDeviceFactory(&CreateGfxDeviceClient);
    struct Case
    {
        int32_t request;
        int32_t cpus;
        bool client;
        bool threaded;
    };
    const Case cases[] = {
        {kGfxThreadingRequestMultiThreaded, 1, true, true}, {kGfxThreadingRequestSingleThreaded, 8, true, false},
        {kGfxThreadingRequestAutomatic, 1, true, false},    {kGfxThreadingRequestAutomatic, 4, true, true},
        {kGfxThreadingRequestDirect, 8, false, false},
    };
    for (const Case& c : cases)
    {
        GfxDeviceCreationInputs inputs;
        inputs.renderingAPI = 4;
        inputs.cpuCount = c.cpus;
        inputs.threadingRequest = c.request;
        const GfxDeviceCreationChoice choice = ChooseGfxDeviceCreation(inputs, 0);
        GfxDevice* device = CreateClientGfxDevice(choice.renderer, choice.flags);
        ASSERT_NE(device, nullptr);
        auto* client = dynamic_cast<GfxDeviceClient*>(device);
        EXPECT_EQ(client != nullptr, c.client) << c.request;
        if (client != nullptr)
        {
            EXPECT_EQ(client->IsThreaded(), c.threaded) << c.request;
            EXPECT_EQ(GetGfxThreadingMode(), c.threaded ? 1 : 2);
            EXPECT_EQ(client->InsertCPUFence(), c.threaded ? 1u : 0u);
            DeleteWithLabel(client, kMemGfxDevice);
        }
        else
            DeleteWithLabel(device, kMemGfxDevice);
    }
}

TEST_F(GfxDeviceClientTests, ClientIsNullWhenTheRealDeviceCannotBeMade)
{
    SetRealGfxDeviceFactory([](int32_t, uint32_t) -> GfxDevice* { return nullptr; });
    SetClientGfxDeviceFactory(&CreateGfxDeviceClient);
    EXPECT_EQ(CreateClientGfxDevice(kGfxRendererMetal, kGfxCreateThreaded), nullptr);
    EXPECT_EQ(GetGfxThreadingMode(), kGfxThreadingModeDirect);
}

// ---- Fences, presents, ownership ----

TEST_F(GfxDeviceClientTests, CopyingAnotherDevicesStateForgetsTheTargetsAndTakesItsSRGBWrites)
{
    GfxDeviceClient& client = MakeClient(false);
    std::unique_ptr<GfxDeviceClient, Deleter> other(GfxDeviceClient::Create(kGfxRendererMetal, false));
    ASSERT_NE(other, nullptr);
    other->SetSRGBWrite(true);
    other->SetUserBackfaceMode(true);
    ASSERT_NE(client.GetActiveRenderColorSurface(0), nullptr);
    client.CopyDeviceStateFrom(*other);
    EXPECT_TRUE(client.GetSRGBWrite());
    EXPECT_TRUE(client.GetUserBackfaceMode());
    EXPECT_EQ(client.GetActiveRenderColorSurface(0), nullptr);
    EXPECT_EQ(client.GetActiveRenderDepthSurface(), nullptr);
    EXPECT_EQ(client.GetActiveRenderTargetWidth(), 0);
}

TEST_F(GfxDeviceClientTests, ClientsShareOneDeclarationProxyPerLayoutWhileAnyOfThemLives)
{
    GfxDeviceClient& first = MakeClient(false);
    std::unique_ptr<GfxDeviceClient, Deleter> second(GfxDeviceClient::Create(kGfxRendererMetal, false));
    ASSERT_NE(second, nullptr);
    VertexChannelsLayout positions{};
    positions.channels[kShaderChannelVertex] = VertexChannelInfo{0, 0, kChannelFormatFloat, 3};
    VertexChannelsLayout flat = positions;
    flat.channels[kShaderChannelVertex].dimension = 2;

    VertexDeclaration* fromFirst = first.GetVertexDeclaration(positions);
    ASSERT_NE(fromFirst, nullptr);
    EXPECT_EQ(second->GetVertexDeclaration(positions), fromFirst);
    EXPECT_NE(second->GetVertexDeclaration(flat), fromFirst);
    first.BeginFrame();
    first.EndFrame(); // commits the pending proxies
    EXPECT_EQ(first.GetVertexDeclaration(flat), second->GetVertexDeclaration(flat));

    m_Client.reset();
    EXPECT_EQ(second->GetVertexDeclaration(positions), fromFirst) << "the proxies outlive the first client";
    EXPECT_EQ(static_cast<ThreadedVertexDeclaration*>(fromFirst)->layout, positions);
}

TEST_F(GfxDeviceClientTests, CpuFencesCountFromOneAndWaitForTheWorker)
{
    EXPECT_EQ(NextCPUFence(0xFFFFFFFFu), 1u);
    EXPECT_EQ(NextCPUFence(0), 1u);
    GfxDeviceClient& client = MakeClient(true);
    EXPECT_EQ(client.GetNextCPUFence(), 1u);
    const uint32_t fence = client.InsertCPUFence();
    EXPECT_EQ(fence, 1u);
    client.WaitOnCPUFence(fence);
    EXPECT_GE(client.GetWorker()->GetCompletedFences(), fence);
    LogCapture log;
    client.WaitOnCPUFence(fence + 1);
    EXPECT_TRUE(log.Contains("CPU fence is invalid or very old!"));
}

TEST_F(GfxDeviceClientTests, TwoPresentsSignalOnceAndTheNextFrameWaits)
{
    GfxDeviceClient& client = MakeClient(true);
    ThreadableRecordingDevice& real = Real();
    real.presentGate = 2;
    client.BeginFrame();
    client.EndFrame();
    client.PresentFrame();
    client.PresentFrame();
    client.BeginFrame(); // waits for the first present only
    client.EndFrame();
    client.PresentFrame(); // held at the gate
    std::atomic<bool> opened{false};
    std::thread opener(
        [&]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            opened = true;
            real.presentGate = -1;
        });
    client.BeginFrame();
    EXPECT_TRUE(opened.load()) << "the frame began before its previous present";
    opener.join();
    client.EndFrame();
    // The real device's count as the last frame began, after its third present.
    EXPECT_EQ(client.GetFrameQueueDepth(), 3);
}

TEST_F(GfxDeviceClientTests, BorrowedDeviceIsCalledDirectlyAndNestedOwnershipTalksOnce)
{
    GfxDeviceClient& client = MakeClient(true);
    client.AcquireThreadOwnership();
    client.AcquireThreadOwnership();
    EXPECT_FALSE(client.IsSerializing());
    client.SetViewport({0, 0, 9, 9});
    EXPECT_EQ(Real().calls.back(), "SetViewport(0 0 9 9)");
    client.ReleaseThreadOwnership();
    EXPECT_FALSE(client.IsSerializing());
    client.ReleaseThreadOwnership();
    EXPECT_TRUE(client.IsSerializing());
    client.SetViewport({0, 0, 8, 8});
    EXPECT_EQ(Calls().back(), "SetViewport(0 0 8 8)");
    EXPECT_EQ(Real().wrongThreadCalls, 0);
}

// The reserved hook goes to the real device at once, from the calling thread,
// threaded or not; the resolve bookkeeping stays with the client, reaching
// neither the stream nor the device.
TEST_F(GfxDeviceClientTests, TheHookIsAskedAtOnceAndResolveBookkeepingStaysWithTheClient)
{
    for (bool threaded : {false, true})
    {
        SCOPED_TRACE(threaded);
        GfxDeviceClient& client = MakeClient(threaded);
        client.ReservedSlot148();
        EXPECT_EQ(Real().hookCalls.load(), 1);
        EXPECT_TRUE(pthread_equal(Real().hookThread, pthread_self()));
        client.IgnoreNextUnresolveOnCurrentRenderTarget();
        client.IgnoreNextUnresolveOnRS(client.GetBackBufferColorSurface());
        const std::vector<std::string> calls = Calls();
        EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                                [](const std::string& call) { return call.starts_with("IgnoreNextUnresolve"); }),
                  0);
    }
}

// Threaded, the figures come from the worker's snapshot of the real device,
// which the synchronization itself asks to refresh: they are one call behind.
// Unthreaded, they are the real device's own at once.
TEST_F(GfxDeviceClientTests, SynchronizedStatisticsAreTheRealDevicesOnceTheWorkerTookThem)
{
    const struct
    {
        bool threaded;
        int32_t afterFirst;
    } cases[] = {{false, 3}, {true, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.threaded ? "threaded" : "unthreaded");
        GfxDeviceClient& client = MakeClient(c.threaded);
        client.FinishRendering();
        Real().GetFrameStats().draws.setPassCalls = 3;
        client.SynchronizeStats();
        EXPECT_EQ(client.GetFrameStats().draws.setPassCalls, c.afterFirst);
        client.FinishRendering();
        client.SynchronizeStats();
        EXPECT_EQ(client.GetFrameStats().draws.setPassCalls, 3);
        client.FinishRendering();
    }
}

// Invalidating the state starts the client's matrices again from identity, so
// that its getters answer no matrix of the state given up.
TEST_F(GfxDeviceClientTests, InvalidatingTheStateMakesTheClientsMatricesIdentities)
{
    Matrix4x4f identity;
    identity.SetIdentity();
    const auto isIdentity = [&](const Matrix4x4f& matrix)
    { return std::equal(matrix.m_Data, matrix.m_Data + 16, identity.m_Data); };
    for (bool threaded : {false, true})
    {
        SCOPED_TRACE(threaded ? "threaded" : "unthreaded");
        GfxDeviceClient& client = MakeClient(threaded);
        client.SetViewMatrix(Translated(2.0f));
        client.SetWorldMatrix(Translated(1.0f));
        client.SetProjectionMatrix(Translated(3.0f));
        ASSERT_FALSE(isIdentity(client.GetDeviceProjectionMatrix()));
        client.InvalidateState();
        EXPECT_TRUE(isIdentity(client.GetWorldMatrix()));
        EXPECT_TRUE(isIdentity(client.GetViewMatrix()));
        EXPECT_TRUE(isIdentity(client.GetProjectionMatrix()));
        EXPECT_TRUE(isIdentity(client.GetDeviceProjectionMatrix()));
        client.FinishRendering();
    }
}

// A shared sheet goes by reference through the live ring, the worker holding
// the reference the client took until the device has read it; a direct client
// passes it untouched, and a recording keeps the values of the moment, since a
// list plays at every call.
TEST_F(GfxDeviceClientTests, ASharedSheetTravelsByReferenceLiveAndByValueInAList)
{
    auto* sheet = NewWithLabel<ShaderPropertySheet>(kMemShader, kMemShader);
    sheet->SetFloat(FastPropertyName::GetID("_SharedSheetValue"), 0, 2.0f);
    const std::string first = "SetShaderPropertiesCopied(" + std::to_string(sheet->GetFlatSize()) + ")";

    GfxDeviceClient& direct = MakeClient(false);
    direct.SetShaderPropertiesShared(sheet);
    EXPECT_EQ(sheet->GetRefCount(), 1);
    EXPECT_EQ(Calls(), std::vector<std::string>{first});

    GfxDeviceClient& threaded = MakeClient(true);
    threaded.SetShaderPropertiesShared(sheet);
    EXPECT_EQ(sheet->GetRefCount(), 2); // not yet published: the worker has not read it
    EXPECT_EQ(Calls(), std::vector<std::string>{first});
    EXPECT_EQ(sheet->GetRefCount(), 1);

    Real().calls.clear();
    ASSERT_TRUE(threaded.BeginRecordingDisplayList());
    threaded.SetShaderPropertiesShared(sheet);
    ThreadedDisplayList* list = threaded.EndRecordingDisplayList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(sheet->GetRefCount(), 1);
    sheet->SetFloat(FastPropertyName::GetID("_SharedSheetLater"), 0, 3.0f);
    list->Call(nullptr);
    list->Release();
    EXPECT_EQ(Calls(), (std::vector<std::string>{first, first}));
    EXPECT_EQ(sheet->GetRefCount(), 1);
    sheet->Release(kMemShader);
}

// ---- Buffers, uploads and dynamic geometry ----

TEST_F(GfxDeviceClientTests, BufferWritesStopAtTheBufferEnd)
{
    GfxDeviceClient& client = MakeClient(true);
    GfxBuffer* buffer = client.CreateVertexBuffer();
    client.UpdateBuffer(buffer, 0, 0, 64, nullptr, 0);
    LogCapture log;
    std::memset(client.BeginBufferWrite(buffer, 60, 4), 1, 4);
    client.EndBufferWrite(buffer, 4);
    client.FinishRendering();
    EXPECT_FALSE(log.Contains("Illegal offset/size in BeginBufferWrite()"));
    std::memset(client.BeginBufferWrite(buffer, 61, 4), 1, 4);
    client.EndBufferWrite(buffer, 4);
    client.BeginBufferWrite(buffer, 0, 8);
    client.EndBufferWrite(buffer, 0); // nothing written: nothing sent
    const std::vector<std::string> calls = Calls();
    EXPECT_EQ(log.CountContaining("Illegal offset/size in BeginBufferWrite()"), 1u);
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const std::string& call) { return call.rfind("EndBufferWrite", 0) == 0; }),
              1);
    client.DeleteBuffer(buffer);
}

// Through the 8 MiB ring the bytes are streamed in chunks; recorded, they are
// written inline, and the recording plays once and is not kept (an upload is
// not something a list repeats).
TEST_F(GfxDeviceClientTests, UploadsLargerThanTheRingArriveWhole)
{
    std::vector<uint8_t> pixels(10485760);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint8_t(i * 7 + (i >> 12));
    auto upload = [&](GfxDevice& device)
    { device.UploadTextureSubData2D({40}, pixels.data(), pixels.size(), 0, 0, 0, 1024, 2560, 4, 0); };
    upload(MakeClient(false));
    const std::vector<std::string> direct = Calls();
    ASSERT_EQ(direct.size(), 1u);
    upload(MakeClient(true));
    EXPECT_EQ(Calls(), direct);
    for (bool threaded : {true, false})
    {
        GfxDeviceClient& client = MakeClient(threaded);
        ASSERT_TRUE(client.BeginRecordingDisplayList());
        upload(client);
        EXPECT_EQ(client.EndRecordingDisplayList(), nullptr);
        EXPECT_EQ(Calls(), direct) << (threaded ? "threaded" : "not threaded");
    }
}

// How long the render thread is held up, and the most of the main thread's own work
// on a 10 MiB upload. Under the thread sanitizer copying the chunks and chasing the
// reader through the ring take several times as long: both grow, the hold-up still
// well beyond the bound.
#if defined(__SANITIZE_THREAD__)
constexpr int kRenderHoldUpMilliseconds = 2000;
constexpr float kUploadWorkSeconds = 1.0f;
#else
constexpr int kRenderHoldUpMilliseconds = 300;
constexpr float kUploadWorkSeconds = 0.1f;
#endif

// While the render thread is held up, a large upload waits for room in the ring;
// that wait is not counted as the main thread's frame time.
TEST_F(GfxDeviceClientTests, WaitingForRoomInTheRingIsNotMainThreadTime)
{
    GfxDeviceClient& client = MakeClient(true);
    std::vector<uint8_t> pixels(10485760);
    client.BeginFrameStats();
    client.IssuePluginEventWithCallback(
        [](int32_t) { std::this_thread::sleep_for(std::chrono::milliseconds(kRenderHoldUpMilliseconds)); }, 1);
    client.UploadTextureSubData2D({40}, pixels.data(), pixels.size(), 0, 0, 0, 1024, 2560, 4, 0);
    client.EndFrameStats();
    EXPECT_LT(client.GetFrameStats().frameTime, kUploadWorkSeconds);
    Calls();

    // Nor is the render thread's wait for the next command its frame time
    // (frame times add up from frame to frame).
    const float renderTimeBefore = Real().GetFrameStats().frameTime;
    client.BeginFrameStats();
    client.FlushCommandStream();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    client.EndFrameStats();
    Calls();
    EXPECT_LT(Real().GetFrameStats().frameTime - renderTimeBefore, 0.1f);
}

// Texture data uploaded by reference is shared with the render thread until the
// upload has run: its release is queued behind the upload, never done at once
// (the worker would read freed pixels).
TEST_F(GfxDeviceClientTests, SharedTextureDataLetGoAfterAnUploadLivesUntilTheWorkerReadIt)
{
    const std::vector<uint8_t> pixels(8 * 8 * 4, 0x3C);
    MakeClient(false).UploadTexture2D({21}, 2, pixels.data(), pixels.size(), 8, 8, 4, 1, 1, 0, 0);
    const std::vector<std::string> direct = Calls();

    GfxDeviceClient& threaded = MakeClient(true);
    Real().presentGate = 0; // the worker waits in the present until let go
    threaded.PresentFrame();
    auto* shared = NewWithLabel<ThreadSharedObject>(kMemTexture);
    shared->AddRef(); // the upload's reference
    threaded.UploadTexture2D({21}, 2, pixels.data(), pixels.size(), 8, 8, 4, 1, 1, 0, 0);
    threaded.ReleaseSharedTextureData(reinterpret_cast<SharedTextureData*>(shared));
    EXPECT_EQ(shared->GetRefCount(), 2);
    Real().presentGate = -1;
    std::vector<std::string> calls = Calls();
    std::erase(calls, "PresentFrame()");
    EXPECT_EQ(calls, direct);
    EXPECT_EQ(shared->GetRefCount(), 1);
    shared->Release(kMemTexture);
}

// The render thread runs each command in an autorelease pool of its own: what
// one command autoreleases is gone before the next one runs.
namespace
{
std::atomic<int> gLivePlatformObjects{0};
std::atomic<int> gLiveSeenByNextCommand{-1};
std::atomic<int> gLiveAfterAutorelease{-1};
class PlatformObject : public NSObject
{
public:
    PlatformObject() { ++gLivePlatformObjects; }
    ~PlatformObject() override { --gLivePlatformObjects; }
};
} // namespace

TEST_F(GfxDeviceClientTests, EachCommandOnTheRenderThreadRunsInAnAutoreleasePool)
{
    GfxDeviceClient& client = MakeClient(true);
    LogCapture log;
    // Kept by the command's pool while the command runs ...
    client.IssuePluginEventWithCallback(
        [](int32_t)
        {
            if (objc_autorelease(new PlatformObject()) != nullptr)
                gLiveAfterAutorelease = gLivePlatformObjects.load();
        },
        1);
    // ... and deleted when it ends.
    client.IssuePluginEventWithCallback([](int32_t) { gLiveSeenByNextCommand = gLivePlatformObjects.load(); }, 2);
    client.FinishRendering();
    EXPECT_EQ(gLiveAfterAutorelease.load(), 1);
    EXPECT_EQ(gLiveSeenByNextCommand.load(), 0);
    EXPECT_EQ(gLivePlatformObjects.load(), 0);
    EXPECT_EQ(log.CountContaining("no autorelease pool open"), 0u);
}

TEST_F(GfxDeviceClientTests, DynamicChunksSendOnlyWhatWasWritten)
{
    GfxDeviceClient& client = MakeClient(true);
    DynamicVBO& dynamic = client.GetDynamicVBO();
    ChannelAssigns channels;
    DynamicVBOChunkHandle chunk;
    // Indices asked for and none released: dropped, and so is its draw.
    ASSERT_TRUE(dynamic.GetChunk(12, 4, 6, kPrimitiveTriangles, &chunk));
    dynamic.ReleaseChunk(chunk, 4, 0);
    dynamic.DrawChunk(chunk, channels, 1, nullptr);
    EXPECT_TRUE(Calls().empty());
    // No indices asked for: no index pointer, and the chunk goes without them.
    ASSERT_TRUE(dynamic.GetChunk(12, 4, 0, kPrimitiveTriangles, &chunk));
    EXPECT_EQ(chunk.indices, nullptr);
    std::memset(chunk.vertices, 3, 48);
    dynamic.ReleaseChunk(chunk, 4, 0);
    dynamic.DrawChunk(chunk, channels, 1, nullptr);
    const std::vector<std::string> calls = Calls();
    ASSERT_EQ(calls.size(), 1u) << testing::PrintToString(calls);
    // Ranges reach the real DynamicVBO as given; a first range without
    // vertices draws nothing, whatever the later ones hold.
    const ChunkDrawRange ranges[2] = {{12, 0, 2, 0, 0}, {12, 24, 2, 0, 0}};
    dynamic.DrawChunk(chunk, channels, 1, nullptr, ranges, 2);
    const ChunkDrawRange emptyFirst[2] = {{12, 0, 0, 0, 0}, {12, 24, 2, 0, 0}};
    dynamic.DrawChunk(chunk, channels, 1, nullptr, emptyFirst, 2);
    EXPECT_EQ(Calls(), (std::vector<std::string>{calls[0], calls[0], "DrawChunkRange(12, 0, 2, 0, 0)",
                                                 "DrawChunkRange(12, 24, 2, 0, 0)"}));
    // 10 MB of vertices pass through the 8 MiB ring.
    const uint32_t count = 10 * 1024 * 1024 / 16;
    ASSERT_TRUE(dynamic.GetChunk(16, count, 0, kPrimitiveTriangles, &chunk));
    for (uint32_t i = 0; i < count * 16; ++i)
        static_cast<uint8_t*>(chunk.vertices)[i] = uint8_t(i * 13);
    dynamic.ReleaseChunk(chunk, count, 0);
    dynamic.DrawChunk(chunk, channels, 1, nullptr);
    const std::string threaded = Calls().back();

    MakeClient(false);
    DynamicVBO& direct = m_Client->GetDynamicVBO();
    ASSERT_TRUE(direct.GetChunk(16, count, 0, kPrimitiveTriangles, &chunk));
    for (uint32_t i = 0; i < count * 16; ++i)
        static_cast<uint8_t*>(chunk.vertices)[i] = uint8_t(i * 13);
    direct.ReleaseChunk(chunk, count, 0);
    direct.DrawChunk(chunk, channels, 1, nullptr);
    EXPECT_EQ(threaded, Calls().back());
}

// ---- A stream the worker cannot read ----

TEST_F(GfxDeviceClientTests, UnknownCommandStopsTheWorkerAndReleasesTheClient)
{
    std::vector<uint32_t> ids = {10000u, 10177u};
    for (uint32_t id = kGfxCommandFirst; id < kGfxCommandFirst + kGfxCommandCount; ++id)
        if (IsUnusedGfxCommand(id))
            ids.push_back(id);
    for (uint32_t id : ids)
    {
        GfxDeviceClient& client = MakeClient(true);
        client.SetViewport({0, 0, 1, 1});
        LogCapture log;
        client.GetWriter().WriteU32(id);
        // Payload-looking bytes after the id must not be run as commands.
        client.GetWriter().WriteU32(kGfxCmdInvalidateState);
        client.GetWriter().Publish();
        client.FinishRendering(); // returns although nothing performs it
        client.PresentFrame();
        client.PresentFrame();
        client.BeginFrame();
        client.WaitOnCPUFence(client.InsertCPUFence());
        EXPECT_FALSE(client.IsValidState());
        EXPECT_EQ(log.CountContaining("Gfx command not handled: " + std::to_string(int32_t(id)) +
                                      " (Last command: " + std::to_string(kGfxCmdSetViewport) + ")"),
                  1u);
        EXPECT_EQ(Real().calls.back(), "SetViewport(0 0 1 1)");
        EXPECT_EQ(GfxDeviceWorker::GetLastCommand(), id);
    }
}

TEST_F(GfxDeviceClientTests, RingFullOfUnpublishedCommandsDoesNotStall)
{
    GfxDeviceClient& client = MakeClient(true);
    // 9 MB of state setters that publish nothing on their own.
    for (int i = 0; i < 9 * 1024 * 1024 / 20; ++i)
        client.SetViewport({i, 0, 1, 1});
    EXPECT_EQ(Calls().back(), "SetViewport(" + std::to_string(9 * 1024 * 1024 / 20 - 1) + " 0 1 1)");
}

// A recorded list replays its calls where it is called, once at the end of its
// recording and again at each call, threaded or not; a list called while
// another is recorded plays inside it and returns to the outer list's next call.
TEST_F(GfxDeviceClientTests, DisplayListsReplayTheirCallsNestedWhereTheyAreCalled)
{
    for (bool threaded : {false, true})
    {
        GfxDeviceClient& client = MakeClient(threaded);
        ASSERT_TRUE(client.BeginRecordingDisplayList());
        client.SetViewport({1, 0, 1, 1});
        ThreadedDisplayList* inner = client.EndRecordingDisplayList();
        ASSERT_NE(inner, nullptr);

        ASSERT_TRUE(client.BeginRecordingDisplayList());
        client.SetViewport({2, 0, 1, 1});
        inner->Call(nullptr);
        client.SetViewport({3, 0, 1, 1});
        ThreadedDisplayList* outer = client.EndRecordingDisplayList();
        // The outer list keeps what it calls: the caller may let it go. (Each
        // playback's own reference is gone once the worker has caught up.)
        client.FinishRendering();
        EXPECT_EQ(inner->GetRefCount(), 2);
        EXPECT_EQ(outer->GetRefCount(), 1);
        inner->Release();
        client.SetViewport({4, 0, 1, 1});
        outer->Call(nullptr);
        outer->Call(nullptr);
        // A list plays only on its client as the current device; elsewhere nothing plays.
        SetGfxDevice(nullptr);
        {
            LogCapture log;
            outer->Call(nullptr);
            EXPECT_EQ(
                log.CountContaining("A display list is called only while its GfxDeviceClient is the current device"),
                1u);
        }
        SetGfxDevice(&client);
        outer->Release();

        const std::vector<std::string> expected = {
            "SetViewport(1 0 1 1)",                                                 // inner, once recorded
            "SetViewport(2 0 1 1)", "SetViewport(1 0 1 1)", "SetViewport(3 0 1 1)", // outer, once recorded
            "SetViewport(4 0 1 1)", "SetViewport(2 0 1 1)", "SetViewport(1 0 1 1)", "SetViewport(3 0 1 1)",
            "SetViewport(2 0 1 1)", "SetViewport(1 0 1 1)", "SetViewport(3 0 1 1)"};
        EXPECT_EQ(Calls(), expected) << (threaded ? "threaded" : "not threaded");
        EXPECT_EQ(client.GetWorker()->GetListDepth(), 0);
    }
}

// One list is recorded at a time (a second Begin is refused and the first
// recording goes on); playback has one reader per nesting level, so a stream
// calling lists deeper than four levels skips the call.
TEST_F(GfxDeviceClientTests, RecordingsDoNotNestAndPlaybackStopsAtFourLevels)
{
    GfxDeviceClient& client = MakeClient(true);
    LogCapture log;
    ASSERT_TRUE(client.BeginRecordingDisplayList());
    client.SetViewport({5, 0, 1, 1});
    EXPECT_FALSE(client.BeginRecordingDisplayList());
    EXPECT_EQ(log.CountContaining("A display list is already being recorded: recordings do not nest"), 1u);
    client.SetViewport({6, 0, 1, 1});
    ThreadedDisplayList* recorded = client.EndRecordingDisplayList();
    ASSERT_NE(recorded, nullptr);
    EXPECT_EQ(client.EndRecordingDisplayList(), nullptr);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"SetViewport(5 0 1 1)", "SetViewport(6 0 1 1)"}));
    recorded->Release();
    Real().calls.clear();

    // A list that calls itself would go on for ever: the worker stops at depth 4.
    StreamRingBuffer bytes;
    bytes.Create(StreamRingBuffer::kModeGrowable, 0);
    GfxCommandWriter writer;
    writer.SetStream(&bytes, true);
    writer.WriteCommand(kGfxCmdSetViewport);
    writer.WriteValue(RectInt{7, 0, 1, 1});
    writer.WriteCommand(kGfxCmdCallDisplayList);
    writer.WritePointer(nullptr); // its own address, known once the list exists
    const size_t pointerOffset = size_t(bytes.GetDataSize()) - 8;
    writer.WriteBool(false);
    writer.WriteCommand(kGfxCmdEndDisplayList);
    ThreadedDisplayList* looping =
        ThreadedDisplayList::Create(bytes.GetBuffer(), size_t(bytes.GetDataSize()), DisplayListContext());
    bytes.Reset();
    std::memcpy(const_cast<uint8_t*>(looping->GetBytes()) + pointerOffset, &looping, 8);
    looping->Call(nullptr);
    const std::vector<std::string> calls = Calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "SetViewport(7 0 1 1)"), 4);
    EXPECT_EQ(log.CountContaining("Display list nested deeper than 4 levels: the call is skipped"), 1u);
    EXPECT_EQ(client.GetWorker()->GetListDepth(), 0);
    EXPECT_TRUE(client.IsValidState());
    EXPECT_EQ(looping->GetRefCount(), 1);
    looping->Release();
}

namespace
{
// A program that runs as the given kind.
class KindProgram : public GpuProgram
{
public:
    explicit KindProgram(int32_t kind) { m_Kind = kind; }
};
} // namespace

// A kind is active when its slot holds a program of that kind; a program linked
// of all its stages (kind 6) makes the vertex and fragment kinds active.
TEST_F(GfxDeviceClientTests, EachSlotsProgramMakesItsOwnKindActive)
{
    GfxDeviceClient& client = MakeClient(false);
    KindProgram vertex(1), fragment(2), combined(GpuProgram::kCombinedProgramKind), unset(-1);
    const GpuProgramParameters* const noParameters[6] = {};
    const uint8_t* const noValues[6] = {};
    const uint32_t noSizes[6] = {};
    const struct
    {
        const char* name;
        std::array<GpuProgram*, 6> programs;
        std::array<bool, 6> active;
    } cases[] = {
        {"vertex and fragment", {nullptr, &vertex, &fragment}, {false, true, true}},
        {"a combined program in the vertex slot", {nullptr, &combined}, {false, true, true}},
        {"programs in slots of another kind", {&vertex, &fragment, nullptr, &vertex}, {}},
        {"a program whose kind was never set", {nullptr, &unset}, {}},
        {"none", {}, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        client.SetResolvedShaders(c.programs.data(), noParameters, noValues, noSizes);
        for (int32_t kind = 0; kind < 6; ++kind)
            EXPECT_EQ(client.IsShaderActive(kind), c.active[size_t(kind)]) << kind;
    }
}

// After a list is called, the client answers which programs are active as the
// list's last shaders left them; a list that sets no shaders changes nothing.
TEST_F(GfxDeviceClientTests, CalledListsLeaveTheirShadersActive)
{
    KindProgram vertexKind(0);
    for (bool threaded : {false, true})
    {
        GfxDeviceClient& client = MakeClient(threaded);
        GpuProgram* const none[6] = {};
        const GpuProgramParameters* const noParameters[6] = {};
        const uint8_t* const noValues[6] = {};
        const uint32_t noSizes[6] = {};
        GpuProgram* const vertexOnly[6] = {&vertexKind};

        ASSERT_TRUE(client.BeginRecordingDisplayList());
        client.SetResolvedShaders(vertexOnly, noParameters, noValues, noSizes);
        ThreadedDisplayList* shading = client.EndRecordingDisplayList();
        ASSERT_TRUE(client.BeginRecordingDisplayList());
        client.SetViewport({0, 0, 2, 2});
        ThreadedDisplayList* plain = client.EndRecordingDisplayList();

        // A list that calls the shading one sets its shaders too.
        ASSERT_TRUE(client.BeginRecordingDisplayList());
        shading->Call(nullptr);
        ThreadedDisplayList* calling = client.EndRecordingDisplayList();

        client.SetResolvedShaders(none, noParameters, noValues, noSizes);
        plain->Call(nullptr);
        EXPECT_FALSE(client.IsShaderActive(0));
        shading->Call(nullptr);
        EXPECT_TRUE(client.IsShaderActive(0));
        EXPECT_FALSE(client.IsShaderActive(1));
        client.SetResolvedShaders(none, noParameters, noValues, noSizes);
        calling->Call(nullptr);
        EXPECT_TRUE(client.IsShaderActive(0));
        client.FinishRendering();
        calling->Release();
        shading->Release();
        plain->Release();
    }
}

// Commands the client itself never writes (geometry jobs and dynamic batching
// run through its own tables, async uploads on its thread, the stream switch
// belongs to other producers) still play from a stream that carries them: each
// reaches the device with the direct call's arguments, and the stream goes on
// after it.
namespace
{
// A geometry job: fills what it was given with its index.
void FillGeometry(GeometryJobData* data)
{
    if (data->vertexData != nullptr)
        std::memset(data->vertexData, 0x40 + int(data->vertexCount), data->vertexSize);
    if (data->indexData != nullptr)
        std::memset(data->indexData, 0x11, data->indexSize);
}
} // namespace

TEST_F(GfxDeviceClientTests, CommandsOnlyOtherProducersWriteStillPlay)
{
    PerformedCommands performed;
    CreateJobSystem(1);
    GfxDeviceClient& client = MakeClient(true);
    ThreadableRecordingDevice direct;
    GfxBuffer* clientVertices = client.CreateVertexBuffer();
    client.UpdateBuffer(clientVertices, 1, 0, 64, nullptr, 0);
    GfxBuffer* directVertices = direct.CreateVertexBuffer();
    direct.UpdateBuffer(directVertices, 1, 0, 64, nullptr, 0);
    VertexChannelsLayout layout{};
    layout.channels[kShaderChannelVertex] = VertexChannelInfo{0, 0, kChannelFormatFloat, 3};
    VertexDeclaration* clientDeclaration = client.GetVertexDeclaration(layout);
    Calls();
    Real().calls.clear();
    direct.calls.clear();

    StreamRingBuffer bytes;
    bytes.Create(StreamRingBuffer::kModeGrowable, 0);
    GfxCommandWriter writer;
    writer.SetStream(&bytes, true);
    auto words = [&](GfxCommand id, std::initializer_list<int32_t> values)
    {
        writer.WriteCommand(id);
        for (int32_t value : values)
            writer.WriteI32(value);
    };
    // Geometry jobs into a mapped buffer: the producer's handle, the device's slot.
    GeometryJobData output[2];
    GeometryJobInstruction job;
    job.handle = 0x05000000u | 1u;
    job.vertexBuffer = clientVertices;
    job.vertexOffset = 16;
    job.vertexSize = 32;
    job.output = &output[0];
    writer.WriteCommand(kGfxCmdScheduleGeometryJobs);
    writer.WritePointer(reinterpret_cast<const void*>(&FillGeometry));
    writer.WriteU32(1);
    writer.WriteAlignedBlock(&job, sizeof(job));
    words(kGfxCmdEndGeometryJob, {int32_t(job.handle & 0xFFFFFF)});
    GeometryJobInstruction directJob = job;
    directJob.handle = direct.AllocateGeometryJobHandle();
    directJob.vertexBuffer = directVertices;
    directJob.output = &output[1];
    direct.ScheduleGeometryJobs(&FillGeometry, &directJob, 1);
    direct.EndGeometryJob(directJob.handle);
    // ... and into a dynamic chunk the producer's draw names.
    GeometryJobInstruction chunkJob;
    chunkJob.handle = 2;
    chunkJob.stride = 12;
    chunkJob.vertexCount = 3;
    chunkJob.indexCount = 3;
    chunkJob.output = &output[0];
    DynamicVBOChunkHandle sentChunk;
    DynamicVBO::NewChunkHandle(client.GetDynamicVBO(), sentChunk);
    writer.WriteCommand(kGfxCmdScheduleDynamicVBOGeometryJobs);
    writer.WritePointer(reinterpret_cast<const void*>(&FillGeometry));
    writer.WriteU32(1);
    writer.WriteAlignedBlock(&chunkJob, sizeof(chunkJob));
    writer.WriteI32(kPrimitiveTriangles);
    writer.WriteAlignedValue(sentChunk);
    words(kGfxCmdEndGeometryJob, {2});
    ChannelAssigns channels;
    channels.targetMask = 1;
    writer.WriteCommand(kGfxCmdDynamicVBODraw);
    writer.WriteAlignedValue(DynamicChunkDrawPayload{channels, 1, clientDeclaration, sentChunk, 0, 0});
    words(kGfxCmdEndAllGeometryJobs, {});
    GeometryJobInstruction directChunkJob = chunkJob;
    directChunkJob.handle = direct.AllocateGeometryJobHandle();
    directChunkJob.output = &output[1];
    DynamicVBOChunkHandle directChunk;
    direct.ScheduleDynamicVBOGeometryJobs(&FillGeometry, &directChunkJob, 1, kPrimitiveTriangles, &directChunk);
    direct.EndGeometryJob(directChunkJob.handle);
    // The worker makes the real declaration when a draw first needs it.
    VertexDeclaration* directDeclaration = direct.GetVertexDeclaration(layout);
    direct.GetDynamicVBO().DrawChunk(directChunk, channels, 1, directDeclaration);
    direct.EndAllGeometryJobs();

    // A dynamic batch of one mesh, its vertices moved by the matrix.
    const float positions[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const uint16_t order[3] = {0, 1, 2};
    VertexBufferData mesh;
    mesh.data = reinterpret_cast<const uint8_t*>(positions);
    mesh.layout = layout;
    mesh.stride = 12;
    mesh.vertexCount = 3;
    const IndexBufferData meshIndices{order, 3};
    writer.WriteCommand(kGfxCmdBeginDynamicBatching);
    writer.WriteAlignedValue(
        BeginDynamicBatchingPayload{channels, 1, 12, clientDeclaration, 3, 3, kPrimitiveTriangles});
    writer.WriteCommand(kGfxCmdDynamicBatchMesh);
    writer.WriteAlignedValue(DynamicBatchMeshPayload{Translated(4), mesh, {}, 0, 3, order, 0, 3});
    words(kGfxCmdEndDynamicBatching, {0});
    direct.BeginDynamicBatching(channels, 1, 12, directDeclaration, 3, 3, kPrimitiveTriangles);
    direct.DynamicBatchMesh(Translated(4), mesh, 0, 3, meshIndices, 0, 3);
    direct.EndDynamicBatching(0);

    words(kGfxCmdSetActiveDisplay, {1});
    direct.SetActiveDisplay(1);
    words(kGfxCmdAsyncResourceUploadTimeSlice, {2, 16});
    direct.AsyncResourceUploadTimeSlice(2, 16);
    // Synchronous commands: each answers on the reply semaphore.
    uint8_t recovered = 0;
    writer.WriteCommand(kGfxCmdHandleInvalidState);
    writer.WritePointer(&recovered);
    int request = 0;
    words(kGfxCmdSyncAsyncResourceUpload, {3});
    writer.WriteAlignedValue(SyncAsyncUploadRequest{&request, 0});
    writer.WriteI32(4);
    direct.SyncAsyncResourceUpload(&request, 3, 4);

    // The rest of the commands come from another producer's ring, which goes
    // back to it once the worker has read its last command.
    StreamRingBuffer other;
    other.Create(StreamRingBuffer::kModeThreaded, 1 << 16);
    GfxCommandWriter otherWriter;
    otherWriter.SetStream(&other, false);
    otherWriter.WriteCommand(kGfxCmdSetViewport);
    otherWriter.WriteValue(RectInt{9, 0, 1, 1});
    otherWriter.WriteCommand(kGfxCmdReturnStream);
    otherWriter.WritePointer(&other);
    otherWriter.Publish();
    writer.WriteCommand(kGfxCmdSwitchStream);
    writer.WritePointer(&other);
    writer.WriteCommand(kGfxCmdEndDisplayList);
    ThreadedDisplayList* list =
        ThreadedDisplayList::Create(bytes.GetBuffer(), size_t(bytes.GetDataSize()), DisplayListContext());
    bytes.Reset();

    LogCapture log;
    list->Call(nullptr);
    list->Release();
    client.GetWorker()->WaitForSignal();
    client.GetWorker()->WaitForSignal();
    client.SetViewport({10, 0, 1, 1});
    std::vector<std::string> expected = direct.calls;
    expected.push_back("SetViewport(9 0 1 1)");
    expected.push_back("SetViewport(10 0 1 1)");
    const std::vector<std::string> calls = Calls();
    EXPECT_EQ(calls, expected) << FirstDifference(calls, expected);
    EXPECT_EQ(recovered, 1);
    EXPECT_EQ(client.GetWorker()->TakeReturnedStream(), &other);
    EXPECT_EQ(client.GetWorker()->TakeReturnedStream(), nullptr);
    EXPECT_EQ(log.CountContaining("Gfx command not handled"), 0u);
    EXPECT_FALSE(client.GetWorker()->IsDeviceLost());
    other.Reset();
    client.DeleteBuffer(clientVertices);
    direct.DeleteBuffer(directVertices);
    m_Client.reset();
    DestroyJobSystem();
    for (uint32_t id : kCommandsOfOtherProducers)
        EXPECT_TRUE(performed.Contains(id)) << id;
}

// A list reads the shader values its recording took from a sheet again at
// every call, from the call's sheet: two calls in one frame draw with their own
// values, elements a sheet lacks become zeros (identities for matrices), and a
// call recorded into another list keeps the values of that moment.
class ListShaderValues
{
public:
    ListShaderValues()
    {
        m_Parameters.AddVectorParam("_ListTint", 1, 0, 0, 4, -1, nullptr);
        m_Parameters.AddMatrixParam("_ListBones", 2, 3, 0, 4, 4, -1, nullptr);
        m_Parameters.FinishParameters();
    }
    // A sheet with the tint (all four components) and the bones translated by xs.
    static void Fill(ShaderPropertySheet& sheet, float tint, std::vector<float> xs)
    {
        sheet.SetVector(FastPropertyName::GetID("_ListTint"), Vector4f{tint, tint, tint, tint}, 0);
        std::vector<Matrix4x4f> bones;
        for (float x : xs)
            bones.push_back(Translated(x));
        sheet.SetArray(FastPropertyName::GetID("_ListBones"), kShaderPropertyMatrix, bones.data(), sizeof(Matrix4x4f),
                       int32_t(bones.size()));
    }
    void SetShaders(GfxDeviceClient& client, const ShaderPropertySheet& sheet) const
    {
        GpuPropertySources sources;
        sources.sheets[0] = &sheet;
        sources.count = 1;
        SetVertexProgram(client, m_Parameters, sources);
    }
    // A vertex program with these parameters, its values written from the
    // sources as pass application writes them (noting their places while a
    // list is recorded).
    static void SetVertexProgram(GfxDeviceClient& client, const GpuProgramParameters& parameters,
                                 const GpuPropertySources& sources)
    {
        GpuParameterPatchList patches;
        dynamic_array<uint8_t> buffer(kMemTempAlloc);
        WriteParameterValues(parameters, sources, &patches, buffer);
        static KindProgram vertex(0);
        GpuProgram* const programs[6] = {&vertex};
        const GpuProgramParameters* const parameterSet[6] = {&parameters};
        const uint8_t* const values[6] = {buffer.data()};
        const uint32_t sizes[6] = {uint32_t(buffer.size())};
        client.SetResolvedShaders(programs, parameterSet, values, sizes, &patches, buffer.data());
    }
    // The log line of a draw with this tint and these bone translations (null: identity).
    static std::string Expected(float tint, std::vector<const char*> xs)
    {
        const std::string t = std::to_string(int(tint));
        std::string text = "SetShadersThreadable(100000 [1: " + t + " " + t + " " + t + " " + t + "] [2:";
        for (const char* x : xs)
            text += std::string(" 1 0 0 0 0 1 0 0 0 0 1 0 ") + (x != nullptr ? x : "0") + " 0 0 1";
        return text + "])";
    }

private:
    GpuProgramParameters m_Parameters;
};

TEST_F(GfxDeviceClientTests, CalledListsReadTheirShaderValuesFromTheCallsSheet)
{
    const ListShaderValues shaders;
    ShaderPropertySheet recorded{kMemShader}, first{kMemShader}, second{kMemShader}, empty{kMemShader};
    ListShaderValues::Fill(recorded, 1, {1, 2, 3});
    ListShaderValues::Fill(first, 2, {10, 20});
    ListShaderValues::Fill(second, 3, {30, 40, 50});
    for (bool threaded : {false, true})
    {
        GfxDeviceClient& client = MakeClient(threaded);
        ASSERT_TRUE(client.BeginRecordingDisplayList());
        shaders.SetShaders(client, recorded);
        ThreadedDisplayList* list = client.EndRecordingDisplayList(&recorded);
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(client.BeginRecordingDisplayList());
        list->Call(&second);
        ThreadedDisplayList* outer = client.EndRecordingDisplayList();

        list->Call(&first);
        list->Call(&second);
        list->Call(&empty);
        outer->Call(&first);
        list->Release();
        outer->Release();

        const std::vector<std::string> expected = {ListShaderValues::Expected(1, {"1", "2", "3"}),
                                                   ListShaderValues::Expected(3, {"30", "40", "50"}),
                                                   ListShaderValues::Expected(2, {"10", "20", nullptr}),
                                                   ListShaderValues::Expected(3, {"30", "40", "50"}),
                                                   ListShaderValues::Expected(0, {nullptr, nullptr, nullptr}),
                                                   ListShaderValues::Expected(3, {"30", "40", "50"})};
        EXPECT_EQ(Calls(), expected) << (threaded ? "threaded" : "not threaded");
    }
}

// Textures and buffer words are read again at each call too: a texture from the
// call's sheet keeps the recorded unit and sampler, one the sheet lacks binds
// texture 0 there; a word comes from the sheet's fifth run (0 when absent). A
// value the recording took from the global sheet is the global sheet's at the
// call unless the call's sheet has it. A texture that came from neither sheet
// cannot be bound again: that recording is played once and no list is kept.
TEST_F(GfxDeviceClientTests, CalledListsBindTexturesWordsAndGlobalValuesOfTheCall)
{
    const FastPropertyName tint = FastPropertyName::GetID("_GlobalTint");
    const FastPropertyName albedo = FastPropertyName::GetID("_ListAlbedo");
    const FastPropertyName counts = FastPropertyName::GetID("_ListCounts");
    GpuProgramParameters parameters;
    parameters.AddVectorParam("_GlobalTint", 1, 0, 0, 4, -1, nullptr);
    parameters.AddTextureParam("_ListAlbedo", 2, 1, kTexDimAny, nullptr);
    parameters.AddBufferParam("_ListCounts", 5, 77, 0, nullptr);
    parameters.FinishParameters();
    auto sheetWith = [&](ShaderPropertySheet& sheet, int32_t texture, int32_t word)
    {
        if (texture != 0)
            sheet.SetTextureID(albedo, texture, kTexDim2D);
        const ShaderPropertySheet::AddedProperty added = sheet.AddProperty(kShaderPropertyWord, counts, 4, 0, 0);
        std::memcpy(sheet.GetValueData() + added.offset, &word, 4);
    };
    ShaderPropertySheet local{kMemShader}, global{kMemShader}, call{kMemShader}, empty{kMemShader},
        textureless{kMemShader}, cleared{kMemShader};
    sheetWith(local, 40, 123);
    sheetWith(call, 41, 124);
    // A sheet whose entry holds no texture: the default texture of its dimension.
    cleared.AddTexture(albedo, kTexDim3D);
    SetDefaultTextureLookup([](int32_t dimension) { return TextureID{uint32_t(900 + dimension)}; });
    call.SetVector(tint, Vector4f{9, 9, 9, 9}, 0);
    global.SetVector(tint, Vector4f{5, 5, 5, 5}, 0);
    auto record = [&](GfxDeviceClient& client, const ShaderPropertySheet& sheet)
    {
        GpuPropertySources sources;
        sources.sheets[0] = &sheet;
        sources.sheets[1] = &global;
        sources.count = 2;
        sources.globalIndex = 1;
        ListShaderValues::SetVertexProgram(client, parameters, sources);
    };
    auto expected = [](int tintValue, int texture, int word)
    {
        const std::string t = std::to_string(tintValue);
        return "SetShadersThreadable(100000 [1: " + t + " " + t + " " + t + " " + t +
               "] tex[2:1:" + std::to_string(texture) + "] word[0:" + std::to_string(word) + "])";
    };
    ShaderPropertySheet* const previousGlobal = GetDefaultPassContext().globalProperties;
    GetDefaultPassContext().globalProperties = &global;
    for (bool threaded : {false, true})
    {
        GfxDeviceClient& client = MakeClient(threaded);
        ASSERT_TRUE(client.BeginRecordingDisplayList());
        record(client, local);
        ThreadedDisplayList* list = client.EndRecordingDisplayList(&local);
        ASSERT_NE(list, nullptr);
        list->Call(&call);
        list->Call(&empty);
        global.SetVector(tint, Vector4f{6, 6, 6, 6}, 0);
        list->Call(&empty);
        global.SetVector(tint, Vector4f{5, 5, 5, 5}, 0);
        list->Call(&cleared);
        list->Release();

        ASSERT_TRUE(client.BeginRecordingDisplayList());
        record(client, textureless);
        EXPECT_EQ(client.EndRecordingDisplayList(&textureless), nullptr);
        const std::vector<std::string> wanted = {expected(5, 40, 123), expected(9, 41, 124), expected(5, 0, 0),
                                                 expected(6, 0, 0),    expected(5, 903, 0),  expected(5, 906, 0)};
        const std::vector<std::string> calls = Calls();
        EXPECT_EQ(calls, wanted) << (threaded ? "threaded: " : "not threaded: ") << FirstDifference(calls, wanted);
    }
    SetDefaultTextureLookup(nullptr);
    GetDefaultPassContext().globalProperties = previousGlobal;
}

TEST_F(GfxDeviceClientTests, CalledListsSetTheStencilBitsTheirRecordingLastSet)
{
    for (bool threaded : {false, true})
    {
        GfxDeviceClient& client = MakeClient(threaded);
        ASSERT_TRUE(client.BeginRecordingDisplayList());
        client.SetUserStencilBits(3);
        client.SetUserStencilBits(5);
        ThreadedDisplayList* stencilled = client.EndRecordingDisplayList();
        EXPECT_EQ(5, client.GetUserStencilBits()) << "the list ran once as it was made";
        ASSERT_TRUE(client.BeginRecordingDisplayList());
        client.SetViewport({0, 0, 2, 2});
        ThreadedDisplayList* plain = client.EndRecordingDisplayList();
        EXPECT_EQ(0, client.GetUserStencilBits());

        // An outer list notes what the inner list's call set.
        ASSERT_TRUE(client.BeginRecordingDisplayList());
        stencilled->Call(nullptr);
        ThreadedDisplayList* outer = client.EndRecordingDisplayList();
        client.SetUserStencilBits(9);
        outer->Call(nullptr);
        EXPECT_EQ(5, client.GetUserStencilBits());
        client.FinishRendering();
        for (ThreadedDisplayList* list : {stencilled, plain, outer})
            list->Release();
    }
}
