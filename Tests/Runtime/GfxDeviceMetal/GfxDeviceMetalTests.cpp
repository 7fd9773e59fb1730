/*
 * Drives a GfxDeviceMetal over a Metal layer that writes its calls to a text log, and checks the
 * device mainly by the lines found there. The fixture opens a frame and empties the log; a test
 * then sets state, draws, takes the log and counts or searches its lines. TakeLog also empties the
 * log, so where it is called decides which calls a check covers. The log, the completion delay,
 * the shell functions, the capabilities and the real device are shared by the whole process, so
 * tests that change them have to mind what they leave behind. Further tests run whole frames
 * directly and through the threaded client.
 */
#include "External/Foundation/NSAutoreleasePool.h"
#include "External/Metal/MetalStandIn.h"
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/GfxDeviceMetal/GfxDeviceMetal.h"
#include "Runtime/GfxDeviceMetal/MetalPluginInterface.h"
#include "Runtime/GfxDeviceMetal/MetalShellFunctions.h"
#include "Runtime/GfxDeviceMetal/MetalTextureRecordPool.h"
#include "Runtime/Graphics/PluginEvents.h"
#include "Runtime/Math/FloatToHalf.h"
#include "Runtime/ShaderRuntime/ProgramData.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Tests/Support/LogCapture.h"
#include "Tools/MetalFrame/MetalFrameScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace
{
// Serves as source for the vertex and the fragment program alike, since it names the entry point
// for both. The shader debugging test asks for a name that does not occur in it and gets an
// unsupported program.
const char kSource[] = "vertex xlatMtlMain fragment xlatMtlMain";

// Gives a test a device inside an open frame, one program per stage, a vertex buffer holding one
// triangle and an empty log. The device is reset in TearDown, while the programs are members and
// are released after it, when the fixture itself is destroyed.
class GfxDeviceMetalTests : public testing::Test
{
protected:
    void SetUp() override
    {
        // Drops whatever an earlier test left in the log before logging starts for this one.
        metal::TakeLog();
        metal::SetLogEnabled(true);
        // The display has to come before the device: GfxDeviceMetal::Create gives null unless the
        // shell offers a Metal device and a main command queue.
        m_Display = std::make_unique<MetalFrameDisplay>(64, 32);
        m_Device.reset(GfxDeviceMetal::Create());
        SetRealGfxDevice(m_Device.get());
        m_Device->BeginFrame();
        m_Vertex.reset(m_Device->CompileProgram(1, kSource, "xlatMtlMain"));
        m_Fragment.reset(m_Device->CompileProgram(2, kSource, "xlatMtlMain"));
        // 64 bytes are exactly one 4x4 float matrix, placed at offset 0. Tests that read constants
        // back rely on the matrix starting there.
        m_VertexParameters.AddConstantBuffer("Constants", 0, 64);
        m_VertexParameters.AddMatrixParam("glstate_matrix_mvp", 0, 0, 0, 4, 4, 0, nullptr);
        m_VertexParameters.FinishParameters();
        m_FragmentParameters.FinishParameters();
        m_Buffer = m_Device->CreateVertexBuffer();
        // Twelve floats are 48 bytes, three vertices of four floats. This matches the 16-byte
        // stride in the stream that Draw passes and the three vertices of its range.
        const float positions[12] = {};
        m_Device->UpdateBuffer(m_Buffer, 0, 0, sizeof(positions), positions, 0);
        VertexChannelsLayout layout{};
        layout.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 4};
        m_Declaration = m_Device->GetVertexDeclaration(layout);
        m_Channels.targetMask = 1;
        m_Channels.channels[0] = kShaderChannelVertex;
        // With these two matrices the world matrix arrives in glstate_matrix_mvp with its
        // translation unchanged, which the test on differing world matrices depends on.
        m_Device->SetViewMatrix(Matrix4x4f());
        m_Device->SetProjectionMatrix(Matrix4x4f());
        // The calls made by the setup itself are dropped here, so a test's first TakeLog starts
        // with its own calls.
        metal::TakeLog();
    }
    // The buffer is deleted while its device still exists, and the global device pointer is
    // cleared before the device goes, so nothing can reach a deleted device through it. The delay
    // is reset after the device's teardown, which by itself waits for frames in flight. One test
    // calls this in its middle and then SetUp again, so the pair must stay repeatable.
    void TearDown() override
    {
        m_Device->DeleteBuffer(m_Buffer);
        SetRealGfxDevice(nullptr);
        m_Device.reset();
        metal::SetLogEnabled(false);
        metal::SetCompletionDelay(0);
        metal::FailPipelinesLabelled("");
        metal::TakeLog();
    }

    // The arrays are indexed by stage: 1 is vertex and 2 is fragment, the same numbers
    // CompileProgram takes. The other stages stay null. No value streams are passed, so the matrix
    // is the one vertex constant.
    void BindPrograms()
    {
        GpuProgram* programs[6] = {nullptr, m_Vertex.get(), m_Fragment.get()};
        const GpuProgramParameters* parameters[6] = {nullptr, &m_VertexParameters, &m_FragmentParameters};
        m_Device->SetShadersThreadable(programs, parameters, nullptr);
    }
    // Binds the programs again on each call, so repeated calls take new constant blocks even when
    // no value changed; the tests that fill constant buffers count on this. A test that wants to
    // bind once and draw several times calls DrawBuffers itself.
    void Draw()
    {
        BindPrograms();
        const VertexStreamSource stream{m_Buffer, 16};
        const DrawBuffersRange range{kPrimitiveTriangles, 0, 0, 0, 0, 3, 0};
        m_Device->DrawBuffers(nullptr, &stream, 1, &range, 1, m_Declaration, m_Channels);
    }
    // Counts lines that contain the text, not occurrences. The text matches anywhere in a line:
    // "draw" also finds "drawIndexedPrimitives", so a count of 0 for it rules out both kinds of
    // draw.
    static size_t Count(const std::vector<std::string>& log, const std::string& text)
    {
        return size_t(std::count_if(log.begin(), log.end(),
                                    [&](const std::string& line) { return line.find(text) != std::string::npos; }));
    }
    // Gives the first matching line, or an empty string when there is none. Searching an empty
    // string for a word fails, so a missing call fails the caller's EXPECT_NE as well, without a
    // separate check.
    static std::string Find(const std::vector<std::string>& log, const std::string& text)
    {
        for (const std::string& line : log)
            if (line.find(text) != std::string::npos)
                return line;
        return "";
    }
    // Makes a square colour surface of format 7; dimension 2 is a plain texture and 4 a cube. The
    // caller has to hand the surface back to DestroyRenderSurface before the fixture takes the
    // device down.
    RenderSurfaceBase* MakeColorSurface(int32_t dimension, int32_t width)
    {
        RenderSurfaceBase* surface = m_Device->AllocRenderSurface(true);
        surface->width = surface->height = width;
        surface->depth = 1;
        surface->dimension = dimension;
        m_Device->CreateColorSurfacePlatform(surface, 7);
        return surface;
    }

    // The device is allocated under the kMemGfxDevice label and has to be released under the same
    // one, so the default deleter of unique_ptr would not do.
    struct DeviceDeleter
    {
        void operator()(GfxDeviceMetal* device) const { DeleteWithLabel(device, kMemGfxDevice); }
    };
    std::unique_ptr<MetalFrameDisplay> m_Display;
    std::unique_ptr<GfxDeviceMetal, DeviceDeleter> m_Device;
    std::unique_ptr<GpuProgramMetal> m_Vertex;
    std::unique_ptr<GpuProgramMetal> m_Fragment;
    GpuProgramParameters m_VertexParameters;
    GpuProgramParameters m_FragmentParameters;
    GfxBuffer* m_Buffer = nullptr;
    VertexDeclaration* m_Declaration = nullptr;
    ChannelAssigns m_Channels;
};
} // namespace

// ---- Passes and clears ----

TEST_F(GfxDeviceMetalTests, ClearBeforeADrawIsALoadActionAfterADrawAQuad)
{
    // The log is taken straight after Clear, without a draw, so the clear itself must have opened
    // the pass with its clearing load actions. After a draw the pass already holds pixels and
    // cannot be given new load actions, so the same call has to draw a quad inside it; the absence
    // of a new renderCommandEncoder shows that the pass was kept.
    const float red[4] = {1, 0, 0, 1};
    m_Device->Clear(7, red, 1.0f, 5);
    std::vector<std::string> log = metal::TakeLog();
    EXPECT_EQ(Count(log, "load clear"), 2u) << testing::PrintToString(log);
    EXPECT_EQ(Count(log, "draw"), 0u);
    Draw();
    metal::TakeLog();
    m_Device->Clear(7, red, 1.0f, 5);
    log = metal::TakeLog();
    EXPECT_EQ(Count(log, "renderCommandEncoder"), 0u);
    // One immediate quad, drawn as two indexed triangles.
    EXPECT_EQ(Count(log, "drawIndexedPrimitives triangle count 6"), 1u) << testing::PrintToString(log);
    EXPECT_NE(Find(log, "newRenderPipelineState").find("\"Hidden/InternalClearMetal\""), std::string::npos);
    // The quad clears stencil to 0 whatever was asked.
    EXPECT_EQ(Count(log, "setStencilReferenceValue 0"), 1u);
}

// Ending a pass costs a store and a load, so a changed load or store action alone must not cause
// one. A different colour surface does end it, and does so within SetRenderTargets: the second
// count is taken before any further draw.
TEST_F(GfxDeviceMetalTests, ASetupDifferingOnlyInActionsKeepsThePass)
{
    RenderTargetSetup setup;
    setup.color[0] = m_Device->GetBackBufferColorSurface();
    setup.depth = m_Device->GetBackBufferDepthSurface();
    setup.colorCount = 1;
    setup.cubemapFace = -1;
    m_Device->SetRenderTargets(setup);
    Draw();
    metal::TakeLog();
    setup.colorLoadAction[0] = 2;
    setup.depthStoreAction = 1;
    m_Device->SetRenderTargets(setup);
    Draw();
    EXPECT_EQ(Count(metal::TakeLog(), "endEncoding"), 0u);
    RenderSurfaceBase* texture = MakeColorSurface(2, 16);
    setup.color[0] = texture;
    m_Device->SetRenderTargets(setup);
    EXPECT_EQ(Count(metal::TakeLog(), "endEncoding"), 1u);
    m_Device->DestroyRenderSurface(texture);
}

TEST_F(GfxDeviceMetalTests, CubeFacesAndSlicesClampToTheTexture)
{
    RenderSurfaceBase* cube = MakeColorSurface(4, 16);
    struct Case
    {
        int32_t face;
        const char* slice;
    };
    // A cube has faces 0 to 5. Face 7 is pulled down to 5, face -1 up to 0, and face 3 passes
    // unchanged.
    for (const Case& c : {Case{7, "slice 5"}, Case{-1, "slice 0"}, Case{3, "slice 3"}})
    {
        RenderTargetSetup setup;
        setup.color[0] = cube;
        setup.colorCount = 1;
        setup.cubemapFace = c.face;
        m_Device->SetRenderTargets(setup);
        // Emptied after SetRenderTargets: the pass and its colour attachment are expected in the
        // log of the draw that follows.
        metal::TakeLog();
        Draw();
        EXPECT_NE(Find(metal::TakeLog(), "color0").find(c.slice), std::string::npos) << c.face;
        // Closes the pass so that the next case's draw has to open one of its own, and so that
        // none is open on the cube when it is destroyed.
        m_Device->EndRenderPass();
    }
    m_Device->DestroyRenderSurface(cube);
}

// ---- State caches ----

TEST_F(GfxDeviceMetalTests, EqualStateDescriptionsShareOneRecordAndEveryByteCounts)
{
    // States are compared by their bytes and the address of the cached record stands for the
    // state. Two descriptions with the same settings but different pad bytes therefore get two
    // records, so whoever fills one in must keep pad consistent to share a record. The size
    // assertion guards the layout this rests on: a new member that changes the size stops the
    // build here.
    DeviceBlendState blend;
    blend.srcBlend = 5;
    const DeviceBlendState* first = m_Device->CreateBlendState(blend);
    EXPECT_EQ(m_Device->CreateBlendState(blend), first);
    DeviceBlendState padded = blend;
    padded.pad = 1;
    EXPECT_NE(m_Device->CreateBlendState(padded), first);
    DeviceStencilState stencil;
    stencil.front.func = 3;
    const DeviceStencilState* stencilRecord = m_Device->CreateStencilState(stencil);
    EXPECT_EQ(m_Device->CreateStencilState(stencil), stencilRecord);
    stencil.pad = 2;
    EXPECT_NE(m_Device->CreateStencilState(stencil), stencilRecord);
    static_assert(sizeof(DeviceBlendState) == 12 && sizeof(DeviceStencilState) == 12);
}

TEST_F(GfxDeviceMetalTests, SamplerAnisotropyIsClampedTo16)
{
    const uint8_t pixels[4 * 4 * 4] = {};
    m_Device->UploadTexture2D({50}, 2, pixels, sizeof(pixels), 4, 4, 4, 1, 0, 0, 0);
    // Asks for an anisotropy of 32; the sampler is made with 16. Nothing has taken the log since
    // the setup, so the search below covers the upload, the parameters and the binding, whichever
    // of them makes the sampler.
    m_Device->SetTextureParams({50}, 2, 2, 0, 32, true, 0, 0.0f, 0);
    const TextureBinding binding{0, 0, {50}};
    m_Device->SetTextures(2, 1, &binding);
    EXPECT_NE(Find(metal::TakeLog(), "newSamplerState").find("anisotropy 16"), std::string::npos);
}

TEST_F(GfxDeviceMetalTests, AnA7DeviceReportsNoAstc)
{
    // Entry 48 is the 4x4 ASTC format. Of the three names just the last contains an "8", so the
    // expected values are false, false and true; the lower-case name shows that the comparison
    // with A7 ignores case.
    for (const char* name : {"Apple A7 GPU", "apple a7", "Apple A8 GPU"})
    {
        metal::Device device(name);
        FillMetalCaps(device);
        EXPECT_EQ(GetGraphicsCapabilities().supportsTextureFormat[48], std::string(name).find("8") != std::string::npos)
            << name;
    }
}

TEST_F(GfxDeviceMetalTests, AFailedPipelineDrawsNothing)
{
    // The pipeline's label comes from the fragment program's name, so naming the program is what
    // makes the failure below apply to it. It has to happen before the first draw, which creates
    // the pipeline.
    m_Fragment->SetName("Broken/Shader");
    metal::FailPipelinesLabelled("Broken");
    Draw();
    Draw();
    const std::vector<std::string> log = metal::TakeLog();
    EXPECT_EQ(Count(log, "newRenderPipelineState"), 1u); // the failure is cached
    EXPECT_EQ(Count(log, "draw"), 0u);
}

// Without the meshes layer's buffers (no factory installed) the device's dynamic
// geometry refuses every chunk, as the other devices' does.
TEST_F(GfxDeviceMetalTests, WithoutTheMeshesBuffersEveryDynamicChunkIsRefused)
{
    // The factory is global and outlives the test, so it is kept here and put back at the end.
    // With none set, GetChunk returns false and leaves the handle's vertices null, which callers
    // can test for.
    const DynamicVBOFactory installed = GetDynamicVBOFactory();
    SetDynamicVBOFactory(nullptr);
    DynamicVBOChunkHandle chunk;
    EXPECT_FALSE(m_Device->GetDynamicVBO().GetChunk(12, 3, 3, 0, &chunk));
    EXPECT_EQ(chunk.vertices, nullptr);
    SetDynamicVBOFactory(installed);
}

// ---- Constants ----

TEST_F(GfxDeviceMetalTests, DrawsDifferingInTheWorldMatrixKeepTheirOwnConstants)
{
    // Bound once, outside the loop: what has to give the second draw its own constants is the
    // changed world matrix, not a new binding.
    BindPrograms();
    const VertexStreamSource stream{m_Buffer, 16};
    const DrawBuffersRange range{kPrimitiveTriangles, 0, 0, 0, 0, 3, 0};
    for (float x : {1.0f, 2.0f})
    {
        Matrix4x4f world;
        world.SetTranslate(Vector3f{x, 0, 0});
        m_Device->SetWorldMatrix(world);
        m_Device->DrawBuffers(nullptr, &stream, 1, &range, 1, m_Declaration, m_Channels);
    }
    std::vector<size_t> offsets;
    // Each draw binds the vertex constants at index 0 with a byte offset into the constant buffer.
    // The 7 skips the letters of "offset " so that stoul starts at the number.
    for (const std::string& line : metal::TakeLog())
        if (line.find("setVertexBuffer buffer") != std::string::npos && line.find("index 0") != std::string::npos)
            offsets.push_back(std::stoul(line.substr(line.find("offset ") + 7)));
    ASSERT_EQ(offsets.size(), 2u);
    // Read after both draws, so a second draw that wrote over the first one's block would show 2
    // in both places. Element 12 of the column-major matrix, 48 bytes into the block, is the x
    // translation.
    const uint8_t* contents = m_Device->GetCurrentConstantBuffer()->Contents();
    float first, second;
    std::memcpy(&first, contents + offsets[0] + 12 * 4, 4);
    std::memcpy(&second, contents + offsets[1] + 12 * 4, 4);
    EXPECT_EQ(first, 1.0f);
    EXPECT_EQ(second, 2.0f);
}

TEST_F(GfxDeviceMetalTests, AFrameOver512KiBOfConstantsMovesOnWithoutWaiting)
{
    // The GPU does not finish the presented frame before the device waits for it
    // (the device's teardown does): a device that waited for a buffer to come back
    // would never get past the draws.
    metal::DrainGpu();
    // Taken with the GPU idle, so the number can move later only if the frame presented below
    // completes.
    const int32_t completedBefore = m_Device->GetLastCompletedFrame();
    metal::SetCompletionDelay(24 * 60 * 60 * 1000);
    m_Device->PresentFrame(); // a frame still in flight
    metal::TakeLog();
    // That is 3000 x 512 = 1,536,000 bytes, just under three buffers of 524,288. One buffer may be
    // there already, so at least two have to be new.
    for (int i = 0; i < 3000; ++i) // 3,000 draws taking two 256-byte blocks each
        Draw();
    EXPECT_GE(Count(metal::TakeLog(), "newBufferWithLength 524288"), 2u);
    EXPECT_EQ(m_Device->GetLastCompletedFrame(), completedBefore) << "the presented frame is still in flight";
}

// Once the GPU has finished a frame its constant buffers serve again: frames
// needing more than one buffer stop making new ones.
TEST_F(GfxDeviceMetalTests, ConstantBuffersOfCompletedFramesAreUsedAgain)
{
    // Draws, ends and presents one frame and returns how many constant buffers it had to make. The
    // GPU is drained between presenting and the next BeginFrame, so the frame's buffers are free
    // again when the next one starts. Taking the log for the count also empties it for the next
    // call.
    auto frame = [&]
    {
        for (int i = 0; i < 3000; ++i) // about 1.5 MiB of constants
            Draw();
        m_Device->EndFrame();
        m_Device->PresentFrame();
        metal::DrainGpu();
        m_Device->BeginFrame();
        return Count(metal::TakeLog(), "newBufferWithLength 524288");
    };
    size_t made = 0;
    // The first frames build up the set of buffers, and how the making is spread over them is left
    // open; the check is just that at least two were made in all. From then on a single new buffer
    // in a frame is a failure.
    for (int warmUp = 0; warmUp < 6; ++warmUp)
        made += frame();
    EXPECT_GE(made, 2u);
    for (int steady = 0; steady < 4; ++steady)
        EXPECT_EQ(frame(), 0u) << "steady frame " << steady;
}

TEST_F(GfxDeviceMetalTests, ADynamicBufferInFlightIsReplacedByACopy)
{
    // Two seconds are meant to keep all five frames unfinished while the loop runs, so that the
    // version used first is still in use when it comes round again.
    metal::SetCompletionDelay(2000);
    GfxBuffer* dynamic = m_Device->CreateVertexBuffer();
    // Null data gives the buffer its 64 bytes without contents; the 1 makes it dynamic, in
    // contrast to the 0 used for the fixture's vertex buffer.
    m_Device->UpdateBuffer(dynamic, 1, 0, 64, nullptr, 0);
    for (int frame = 0; frame < 5; ++frame)
    {
        metal::TakeLog();
        std::memset(m_Device->BeginBufferWrite(dynamic, 0, 64), frame, 64);
        m_Device->EndBufferWrite(dynamic, 64);
        // A second write in one frame must not move on to another version. The count below covers
        // both writes, so in frame 4 a copy per write would give 2 instead of 1.
        std::memset(m_Device->BeginBufferWrite(dynamic, 0, 64), frame, 64); // same frame: same version
        m_Device->EndBufferWrite(dynamic, 64);
        // Frames 0 to 3 each write to a version no earlier frame used. Frame 4 returns to the
        // version of frame 0, which the GPU has not finished, and has to replace it with a new
        // buffer made from its bytes.
        const size_t copies = Count(metal::TakeLog(), "newBufferWithBytes 64");
        // Versions come round after four frames, still read by the GPU.
        EXPECT_EQ(copies, frame == 4 ? 1u : 0u) << frame;
        m_Device->PresentFrame();
    }
    m_Device->DeleteBuffer(dynamic);
}

// ---- Textures and readback ----

TEST_F(GfxDeviceMetalTests, Rgb24UploadsAreConvertedWholeAndInPart)
{
    const uint8_t rgb[2 * 2 * 3] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    m_Device->UploadTexture2D({60}, 2, rgb, sizeof(rgb), 2, 2, kTexFormatRGB24, 1, 0, 0, 0);
    const uint8_t patch[3] = {20, 21, 22};
    // Replaces the single pixel at x 1, y 1 of level 0. In the 2x2 image that is the fourth pixel,
    // so 10, 11, 12 becomes 20, 21, 22, and the partial path has to add the alpha of 255 just as
    // the whole upload does.
    m_Device->UploadTextureSubData2D({60}, patch, sizeof(patch), 0, 1, 1, 1, 1, kTexFormatRGB24, 0);
    const std::vector<uint8_t>& pixels = m_Device->FindTexture({60})->texture->Level(0);
    const std::vector<uint8_t> expected = {1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 20, 21, 22, 255};
    EXPECT_EQ(pixels, expected);

    // ARGB4444 arrives in Metal's order, alpha last: 0xARGB becomes 0xRGBA.
    const uint16_t argb[2] = {0xF123, 0x0ABC};
    // The alpha nibble moves from the top to the bottom and the colours shift up by four bits:
    // 0xF123 has alpha F and colour 123 and becomes 0x123F.
    m_Device->UploadTexture2D({63}, 2, argb, sizeof(argb), 2, 1, kTexFormatARGB4444, 1, 0, 0, 0);
    const std::vector<uint8_t>& packed = m_Device->FindTexture({63})->texture->Level(0);
    ASSERT_EQ(packed.size(), 4u);
    uint16_t rgba[2];
    std::memcpy(rgba, packed.data(), 4);
    EXPECT_EQ(rgba[0], 0x123F);
    EXPECT_EQ(rgba[1], 0xABC0);
}

TEST_F(GfxDeviceMetalTests, AStorageRefreshGivesTheCurrentVersionANewBufferOfTheSameSize)
{
    GfxBuffer* buffer = m_Device->CreateIndexBuffer();
    const uint16_t indices[6] = {0, 1, 2, 2, 3, 0};
    m_Device->UpdateBuffer(buffer, 0, 0, sizeof(indices), indices, 0);
    auto* metalBuffer = static_cast<BufferMetal*>(buffer);
    const std::string before = metalBuffer->Current()->Name();
    metal::TakeLog();
    // Gives the current version a new buffer made by length, 6 indices x 2 bytes = 12, under
    // another name. Pointers to the earlier buffer taken from Current() must be fetched again
    // afterwards. The test does not look at the contents, so it gives no assurance that the
    // indices carry over.
    metalBuffer->RefreshStorage(m_Device->GetMetalDevice());
    EXPECT_EQ(Count(metal::TakeLog(), "newBufferWithLength 12"), 1u);
    EXPECT_NE(metalBuffer->Current()->Name(), before);
    EXPECT_EQ(metalBuffer->Current()->Length(), 12u);
    m_Device->DeleteBuffer(buffer);
}

TEST_F(GfxDeviceMetalTests, CompressedFormatsTheGpuLacksAreDecodedLevelByLevel)
{
    // ETC1 in individual mode: a 4x4 red level, then a 2x2 blue one (one 8-byte
    // block each; every pixel takes the first modifier, +2).
    const uint8_t blocks[16] = {0xff, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0, 0, 0, 0, 0};
    // Two levels are uploaded from 16 bytes. The 2x2 level still takes a full 8-byte block, which
    // describes 4x4 pixels, and just four of them are kept.
    m_Device->UploadTexture2D({61}, 2, blocks, sizeof(blocks), 4, 4, kTexFormatETC1_RGB, 2, 0, 0, 0);
    metal::Texture& texture = *m_Device->FindTexture({61})->texture;
    EXPECT_EQ(metal::PixelFormat::RGBA8Unorm, texture.Format());
    // Builds the expected level by repeating one RGBA pixel. Red is 255 + 2, held at 255, with 0 +
    // 2 in green and blue; the alpha the format lacks comes out as 255.
    const auto filled = [](size_t pixels, std::vector<uint8_t> rgba)
    {
        std::vector<uint8_t> out;
        for (size_t i = 0; i < pixels; ++i)
            out.insert(out.end(), rgba.begin(), rgba.end());
        return out;
    };
    EXPECT_EQ(filled(16, {255, 2, 2, 255}), texture.Level(0));
    EXPECT_EQ(filled(4, {2, 2, 255, 255}), texture.Level(1));
}

TEST_F(GfxDeviceMetalTests, ASurfaceIsBlitOntoAnotherFromItsResolvedTextureWhenItHasOne)
{
    RenderSurfaceBase* sourceSurface = MakeColorSurface(2, 8);
    RenderSurfaceBase* target = MakeColorSurface(2, 16);
    auto* source = static_cast<MetalRenderSurface*>(sourceSurface);
    // The texture's name is how the log identifies it, so it is noted before the surface gets a
    // second texture.
    const std::string own = source->texture->Name();
    metal::TakeLog();
    m_Device->BlitSurfaceOnto(source, target);
    std::vector<std::string> log = metal::TakeLog();
    EXPECT_EQ(1u, Count(log, "setFragmentTexture " + own + " index 0"));
    EXPECT_EQ(1u, Count(log, "drawIndexedPrimitives triangle count 6 uint16"));

    // A multisampled source is read through the texture it resolves into.
    metal::TextureDescriptor descriptor = source->texture->Descriptor();
    // On a colour surface, second is the texture that multisampled content resolves into. Adopt
    // takes over the reference that new created, so the surface releases it later.
    source->second = metal::MetalRef<metal::Texture>::Adopt(new metal::Texture(descriptor));
    m_Device->BlitSurfaceOnto(source, target);
    log = metal::TakeLog();
    // The space after the name keeps it from matching a longer name that merely begins the same
    // way.
    EXPECT_EQ(0u, Count(log, "setFragmentTexture " + own + " "));
    EXPECT_EQ(1u, Count(log, "setFragmentTexture " + source->second->Name() + " index 0"));
    // The source is drawn by its TextureID, the one it took at the first blit.
    ASSERT_NE(source->textureID.id, 0u);
    // The ID stays the same between the two blits while its record is pointed at the resolved
    // texture. Code that kept the TextureID therefore draws the new texture without being told.
    ASSERT_NE(m_Device->FindTexture(source->textureID), nullptr);
    EXPECT_EQ(m_Device->FindTexture(source->textureID)->texture.Get(), source->second.Get());
    // A surface that was not made by the device gets an ID of its own, and registering it again
    // returns that same ID. It is a local object, so its registration is removed before it goes
    // out of scope.
    RenderSurfaceBase shellSurface;
    const TextureID taken = m_Device->RegisterSurfaceTexture(&shellSurface, source->texture.Get());
    EXPECT_NE(taken.id, source->textureID.id);
    EXPECT_EQ(m_Device->RegisterSurfaceTexture(&shellSurface, source->texture.Get()).id, taken.id);
    m_Device->UnregisterNativeTexture(taken);
    m_Device->DestroyRenderSurface(sourceSurface);
    m_Device->DestroyRenderSurface(target);
}

TEST_F(GfxDeviceMetalTests, TheFinalBlitKeepsItsPipelineWhileTheTargetsFormatStays)
{
    const uint8_t pixel[4] = {1, 2, 3, 4};
    m_Device->UploadTexture2D({62}, 2, pixel, sizeof(pixel), 1, 1, kTexFormatRGBA32, 1, 0, 0, 0);
    RenderSurfaceBase* first = MakeColorSurface(2, 8);
    RenderSurfaceBase* second = MakeColorSurface(2, 16);
    metal::TakeLog();
    // PrepareFinalBlit sets up the target and its pipeline and DrawFinalBlit draws with them, so a
    // target is prepared anew before each draw here. Both targets have format 7 and differ in size
    // alone, so one pipeline serves both.
    ASSERT_TRUE(m_Device->PrepareFinalBlit(first));
    m_Device->DrawFinalBlit({62});
    ASSERT_TRUE(m_Device->PrepareFinalBlit(second));
    m_Device->DrawFinalBlit({62});
    std::vector<std::string> log = metal::TakeLog();
    EXPECT_EQ(1u, Count(log, "newRenderPipelineState \"Final Blit\""));
    EXPECT_EQ(2u, Count(log, "drawIndexedPrimitives triangle count 6 uint16"));
    EXPECT_EQ(2u, Count(log, "load dontcare store store clear"));
    EXPECT_EQ(2u, Count(log, "setCullMode none"));

    // A failed pipeline is reported and nothing is drawn with it.
    RenderSurfaceBase* half = m_Device->AllocRenderSurface(true);
    half->width = half->height = 8;
    half->depth = 1;
    half->dimension = 2;
    // Format 2 differs from that of the first two targets, so the pipeline kept from them cannot
    // be used and a new one has to be made, which then fails.
    m_Device->CreateColorSurfacePlatform(half, 2);
    metal::FailPipelinesLabelled("Final Blit");
    LogCapture capture;
    EXPECT_FALSE(m_Device->PrepareFinalBlit(half));
    // After the failure the earlier preparation no longer counts either: the draw reports that
    // nothing is prepared instead of going on with the second target's pipeline.
    m_Device->DrawFinalBlit({62});
    log = metal::TakeLog();
    EXPECT_EQ(0u, Count(log, "drawIndexedPrimitives"));
    EXPECT_EQ(1u, capture.CountContaining("DrawFinalBlit without a prepared final blit"));
    for (RenderSurfaceBase* surface : {first, second, half})
        m_Device->DestroyRenderSurface(surface);
}

TEST_F(GfxDeviceMetalTests, ScreenshotsReadTheClearedBackBuffer)
{
    const float color[4] = {1, 0.5f, 0, 1};
    // Mask 1 clears the colour alone. No draw follows, so the capture has to see a clear that
    // exists just as a load action of the open pass. 0.5 x 255 = 127.5 is expected as 128, and red
    // comes first in the result although the back buffer stores blue first.
    m_Device->Clear(1, color, 1.0f, 0);
    uint8_t pixels[2 * 2 * 4] = {};
    ASSERT_TRUE(m_Device->CaptureScreenshot(0, 0, 2, 2, pixels));
    EXPECT_EQ(pixels[0], 255);
    EXPECT_EQ(pixels[1], 128);
    EXPECT_EQ(pixels[2], 0);
    EXPECT_EQ(pixels[3], 255);
}

TEST_F(GfxDeviceMetalTests, ReadbacksConvertThePixelsFormatAndRefuseOneWithoutAnImageForm)
{
    RenderSurfaceBase* half = m_Device->AllocRenderSurface(true);
    half->width = half->height = 2;
    half->depth = 1;
    half->dimension = 2;
    m_Device->CreateColorSurfacePlatform(half, 2); // RGBA16Float
    // Rows top-down as Metal keeps them: the top row red, the bottom one blue.
    FloatToHalfConverter& toHalf = GetFloatToHalfConverter();
    const uint16_t one = toHalf.Convert(1.0f), zero = toHalf.Convert(0.0f);
    const uint16_t rows[2][2][4] = {{{one, zero, zero, one}, {one, zero, zero, one}},
                                    {{zero, zero, one, one}, {zero, zero, one, one}}};
    // A row is 16 bytes: two pixels of four 2-byte halves. The image read into below has 8-byte
    // rows, two pixels of four bytes.
    static_cast<MetalRenderSurface*>(half)->texture->ReplaceRegion({0, 0, 0, 2, 2, 1}, 0, 0, rows, 16);
    RenderTargetSetup setup;
    setup.color[0] = half;
    setup.colorCount = 1;
    m_Device->SetRenderTargets(setup);
    // ReadbackImage names no surface and reads the current target, so the surface is made the
    // target and drawn to first. The pixels written above have to survive the pass that this
    // opens.
    Draw();
    uint8_t pixels[2 * 2 * 4] = {};
    ImageReference image(2, 2, 8, kTexFormatRGBA32, pixels);
    ASSERT_TRUE(m_Device->ReadbackImage(image, 0, 0, 2, 2, 0, 0));
    // Bottom row first: blue, then red.
    const uint8_t expected[16] = {0, 0, 255, 255, 0, 0, 255, 255, 255, 0, 0, 255, 255, 0, 0, 255};
    EXPECT_EQ(std::vector<uint8_t>(pixels, pixels + 16), std::vector<uint8_t>(expected, expected + 16));
    m_Device->DestroyRenderSurface(half);

    RenderSurfaceBase* red = m_Device->AllocRenderSurface(true);
    red->width = red->height = 2;
    red->depth = 1;
    red->dimension = 2;
    m_Device->CreateColorSurfacePlatform(red, 16); // R8Unorm
    setup.color[0] = red;
    m_Device->SetRenderTargets(setup);
    Draw();
    LogCapture log;
    // Refusing means returning false and naming the pixel format in the log, so a caller has to
    // check the result before using the image.
    EXPECT_FALSE(m_Device->ReadbackImage(image, 0, 0, 2, 2, 0, 0));
    EXPECT_TRUE(log.Contains("R8Unorm"));
    m_Device->DestroyRenderSurface(red);
}

TEST_F(GfxDeviceMetalTests, AGrabIntoATextureOfAnotherFormatConvertsThePixels)
{
    const float color[4] = {1, 0, 0, 1};
    m_Device->Clear(1, color, 1.0f, 0); // the back buffer, BGRA8, in an open pass
    RenderSurfaceBase* hdr = m_Device->AllocRenderSurface(true);
    hdr->width = hdr->height = 2;
    hdr->depth = 1;
    hdr->dimension = 2;
    m_Device->CreateColorSurfacePlatform(hdr, 2); // RGBA16Float
    metal::TakeLog();
    // A raw copy needs matching formats, and here 4-byte BGRA pixels go into 8-byte half-float
    // ones, so the grab must convert and no copyFromTexture may appear. The open pass has to end
    // before its pixels can be read, and the grab leaves it closed.
    m_Device->GrabIntoRenderTexture(hdr, nullptr, 0, 0, 2, 2);
    const std::vector<std::string> log = metal::TakeLog();
    EXPECT_EQ(Count(log, "copyFromTexture"), 0u) << testing::PrintToString(log);
    const std::vector<uint8_t>& grabbed = static_cast<MetalRenderSurface*>(hdr)->texture->Level(0);
    // 2 x 2 pixels of 8 bytes are 32 bytes. The red of the clear must land in the first half, not
    // in the third as an unconverted blue-first order would put it.
    ASSERT_EQ(grabbed.size(), 2u * 2 * 8);
    uint16_t first[4];
    std::memcpy(first, grabbed.data(), 8);
    EXPECT_EQ(HalfToFloat(first[0]), 1.0f);
    EXPECT_EQ(HalfToFloat(first[1]), 0.0f);
    EXPECT_EQ(HalfToFloat(first[3]), 1.0f);
    EXPECT_FALSE(m_Device->IsPassOpen());
    m_Device->DestroyRenderSurface(hdr);
}

// ---- Through the threaded client ----

TEST_F(GfxDeviceMetalTests, ThreadedClientsLogTheDirectRunsCalls)
{
    // The runs bring up a device of their own and use the same process-wide log, so the fixture's
    // device is taken down first. SetUp at the end restores what the TearDown called by the test
    // framework expects.
    TearDown();
    const std::vector<std::string> direct = RunMetalFrames(MetalFrameMode::Direct, 3, 6, true);
    // Guards the comparisons below, which would also hold if all the runs logged nothing.
    EXPECT_GT(direct.size(), 100u);
    EXPECT_EQ(RunMetalFrames(MetalFrameMode::SingleThreaded, 3, 6, true), direct);
    EXPECT_EQ(RunMetalFrames(MetalFrameMode::MultiThreaded, 3, 6, true), direct);
    SetUp();
}

// Steady frames of the quad-and-text scene, with more than one constant
// buffer's worth of draws, take no heap block on any thread, called directly
// or through the threaded client. Steady: the GPU keeps pace, finishing each
// frame before the next is drawn. (On a busy machine the stand-in GPU's thread
// can fall frames behind, and the constant ring then rightly takes a fresh
// buffer instead of waiting for one.)
TEST(GfxDeviceMetalFrames, SteadyFramesTakeNoHeapBlock)
{
    for (MetalFrameMode mode : {MetalFrameMode::Direct, MetalFrameMode::MultiThreaded})
    {
        MetalFrameSession session(mode);
        ASSERT_NE(session.GetDevice(), nullptr);
        int32_t frame = 0;
        for (; frame < 10; ++frame)
            session.DrawFrame(frame, 2000);
        // FinishRendering lets the client's queued work run to its end, and draining then
        // completes it on the GPU. Both are needed before the count is read, or allocations of the
        // warm-up frames could still arrive and be charged to the steady ones.
        session.GetDevice()->FinishRendering();
        metal::DrainGpu();
        // The count covers the whole process, so allocations on the render thread and on the
        // completion thread are seen as well. The expected difference is exactly 0.
        const uint64_t before = MemoryManager::GetProcessAllocationCount();
        // Continues the frame numbers after the warm-up, 10 to 19; end is fixed once, before frame
        // starts to move.
        for (const int32_t end = frame + 10; frame < end; ++frame)
        {
            session.DrawFrame(frame, 2000);
            session.GetDevice()->FinishRendering();
            metal::DrainGpu();
        }
        EXPECT_EQ(MemoryManager::GetProcessAllocationCount() - before, 0u) << MetalFrameModeName(mode);
    }
}

// A GPU that finishes nothing by itself (its completions a minute late) stays
// as far behind as the device lets it: frames are held back until the oldest one
// in flight has finished instead of taking more buffers, directly and through
// the threaded client alike.
TEST(GfxDeviceMetalFrames, AGpuFallingBehindHoldsFramesBackInsteadOfTakingHeapBlocks)
{
    // Set before the sessions are made, so the warm-up frames already pile up and the buffers
    // reach their full number before the counting starts.
    metal::SetCompletionDelay(60000);
    for (MetalFrameMode mode : {MetalFrameMode::Direct, MetalFrameMode::MultiThreaded})
    {
        MetalFrameSession session(mode);
        ASSERT_NE(session.GetDevice(), nullptr);
        int32_t frame = 0;
        for (; frame < 10; ++frame)
            session.DrawFrame(frame, 2000);
        // Waits for the client's work but does not drain the GPU, which would let it catch up and
        // remove the very condition under test.
        session.GetDevice()->FinishRendering();
        const uint64_t before = MemoryManager::GetProcessAllocationCount();
        for (const int32_t end = frame + 10; frame < end; ++frame)
            session.DrawFrame(frame, 2000);
        session.GetDevice()->FinishRendering();
        EXPECT_EQ(MemoryManager::GetProcessAllocationCount() - before, 0u) << MetalFrameModeName(mode);
    }
    // These tests have no fixture to reset the delay, and later tests would inherit it.
    metal::SetCompletionDelay(0);
}

// Run under the thread sanitizer by Tools/run-stress.sh: the render thread, the
// stand-in GPU's completion thread and the main thread over many frames.
TEST(GfxDeviceMetalStress, ThreadedFramesMatchDirectOnes)
{
    const std::vector<std::string> direct = RunMetalFrames(MetalFrameMode::Direct, 30, 40, true);
    EXPECT_EQ(RunMetalFrames(MetalFrameMode::MultiThreaded, 30, 40, true), direct);
    // Unlogged, completions land while frames are drawn.
    EXPECT_TRUE(RunMetalFrames(MetalFrameMode::MultiThreaded, 30, 40, false).empty());
}

// The device is made only over a shell that has a Metal device and a main
// display with a command queue; the main display's rendering is brought up first.
TEST(GfxDeviceMetalCreation, TheShellsDeviceAndTheMainDisplaysQueueAreNeeded)
{
    // Statics, because the shell functions below are lambdas without captures and can reach
    // nothing else that changes from case to case. The two pointers own nothing; the references
    // are held by device and queue.
    static int s_InitCalls = 0;
    static metal::Device* s_Device = nullptr;
    static metal::CommandQueue* s_Queue = nullptr;
    auto device = metal::MetalRef<metal::Device>::Adopt(new metal::Device());
    auto queue = metal::MetalRef<metal::CommandQueue>::Adopt(device->NewCommandQueue());
    MetalShellFunctions shell;
    shell.initMainDisplayRendering = [] { ++s_InitCalls; };
    shell.device = [] { return s_Device; };
    shell.mainCommandQueue = [] { return s_Queue; };
    SetMetalShellFunctions(shell);
    const struct
    {
        metal::Device* device;
        metal::CommandQueue* queue;
        // The cases are no device, a device without a queue, and both. Just the last one may yield
        // a device.
        bool made;
    } cases[] = {{nullptr, queue.Get(), false}, {device.Get(), nullptr, false}, {device.Get(), queue.Get(), true}};
    for (const auto& c : cases)
    {
        s_Device = c.device;
        s_Queue = c.queue;
        s_InitCalls = 0;
        LogCapture log;
        GfxDeviceMetal* made = GfxDeviceMetal::Create();
        EXPECT_EQ(made != nullptr, c.made);
        // One call is expected in each case, including those where creation fails: bringing up the
        // display does not depend on the device or queue being there.
        EXPECT_EQ(s_InitCalls, 1);
        if (c.device != nullptr && c.queue == nullptr)
            EXPECT_TRUE(log.Contains("Metal: the main display has no command queue"));
        if (made != nullptr)
        {
            // The device works on the shell's own Metal object and does not make another, so
            // resources of both belong together.
            EXPECT_EQ(&made->GetMetalDevice(), device.Get());
            DeleteWithLabel(made, kMemGfxDevice);
        }
    }
    // The installed functions refer to a device and queue that are released at the end of this
    // test, so they are taken out first; draining then finishes the GPU's work before the two go.
    SetMetalShellFunctions({});
    metal::DrainGpu();
}

// ---- Default operations the Metal device keeps ----

TEST_F(GfxDeviceMetalTests, TheDefaultOperationsAnswerAsTheBaseDoes)
{
    // The fence made here is 0, and waiting on 0 must not block.
    EXPECT_EQ(m_Device->InsertCPUFence(), 0u);
    m_Device->WaitOnCPUFence(0); // returns at once
    // The request is for 256 x 256, yet the answer is a tile of 1 x 1: the default creates no
    // sparse texture with real tiles.
    const SparseTextureInfo tile = m_Device->CreateSparseTexture({60}, 256, 256, 4, 1);
    EXPECT_EQ(tile.tileWidth, 1);
    EXPECT_EQ(tile.tileHeight, 1);
    EXPECT_EQ(m_Device->GetRealRenderSurface(nullptr), nullptr);
    struct Size
    {
        int32_t width, height;
        bool valid;
    };
    // The limit of 4096 is inclusive and applies to each side by itself: 4097 x 1 is refused
    // although it has few pixels.
    for (const Size& size : {Size{4096, 4096, true}, Size{4097, 1, false}, Size{1, 4097, false}})
        EXPECT_EQ(m_Device->IsValidRenderTargetSize(size.width, size.height), size.valid) << size.width;

    // Copying textures is not among what the device does: nothing is encoded.
    const uint8_t pixels[4 * 4 * 4] = {};
    m_Device->UploadTexture2D({61}, 2, pixels, sizeof(pixels), 4, 4, 4, 1, 0, 0, 0);
    m_Device->UploadTexture2D({62}, 2, pixels, sizeof(pixels), 4, 4, 4, 1, 0, 0, 0);
    metal::TakeLog();
    m_Device->CopyTexture({61}, {62});
    EXPECT_TRUE(metal::TakeLog().empty());
}

// ---- The Metal pass of the caps ----

TEST_F(GfxDeviceMetalTests, TheCapsTakeTheMetalValuesAndTheDevicesSampleCounts)
{
    GraphicsCaps& caps = GetGraphicsCapabilities();
    // Values are first set to the opposite of what is expected, so a check passes because
    // FillMetalCaps wrote the value and not because it happened to be right. The exception is
    // hasHalfVertexFormat, which starts true and has to be true afterwards.
    caps.hasHalfVertexFormat = caps.isES2Level = caps.hasTransformFeedback = caps.usesDeviceColorOrder = true;
    caps.deferredProvidesDepthTexture = caps.linearGBufferTargets0And1 = false;
    metal::Device device("Apple A8 GPU");
    FillMetalCaps(device);
    EXPECT_TRUE(caps.hasHalfVertexFormat);
    EXPECT_FALSE(caps.usesDeviceColorOrder);
    EXPECT_TRUE(caps.deferredProvidesDepthTexture);
    EXPECT_TRUE(caps.linearGBufferTargets0And1);
    EXPECT_TRUE(caps.cameraAutoPathFlag);
    EXPECT_FALSE(caps.isES2Level);
    EXPECT_FALSE(caps.hasTransformFeedback);
    EXPECT_FALSE(caps.hasDesktopGLFeatures);
    // The stand-in takes 2 and 4 samples, not 8.
    EXPECT_EQ(caps.renderTextureSampleMasks[0], (1u << 2) | (1u << 4));
    EXPECT_EQ(caps.renderTextureSampleMasks[GraphicsCaps::kRenderTextureFormatCount - 1], (1u << 2) | (1u << 4));
    // A power of two a quarter of one at or above the memory.
    const uint32_t quarter = uint32_t(caps.graphicsMemorySizeMB);
    EXPECT_EQ(quarter & (quarter - 1), 0u);
    EXPECT_GT(caps.graphicsMemorySizeMB, 0.0f);
}

// ---- Program values ----

TEST_F(GfxDeviceMetalTests, StageValuesAreConvertedToEachParametersType)
{
    GpuProgramParameters parameters;
    parameters.AddConstantBuffer("Values", 0, 256);
    struct Value
    {
        const char* name;
        int32_t offset;
        int32_t type;
        uint8_t rows;
    };
    // The columns are name, byte offset, type and rows. The reads at the end show the types: 0 is
    // a float, 1 a 32-bit integer, 2 a bool, 3 a half and 4 a 16-bit integer. Offsets lie 16 bytes
    // apart, so a value written too wide does not hide inside its neighbour.
    const Value values[] = {
        {"_Float", 0, 0, 1}, {"_Int", 16, 1, 1}, {"_Bool", 32, 2, 1}, {"_Half", 48, 3, 1},
        {"_Short", 64, 4, 1}, {"_Pair", 80, 0, 2}, {"_Quad", 96, 1, 4},
    };
    for (const Value& value : values)
        parameters.AddValueParam(value.name, value.offset, 0, value.type, 1, value.rows, 0, 0, nullptr);
    parameters.FinishParameters();

    // The stream: an empty plain list, the constant buffer's list, no textures.
    std::vector<uint8_t> stream;
    // Appends a word in the machine's own byte order, without aligning the stream.
    auto u32 = [&](uint32_t word) { stream.insert(stream.end(), (uint8_t*)&word, (uint8_t*)&word + 4); };
    auto floats = [&](std::initializer_list<float> list) {
        for (float f : list)
            stream.insert(stream.end(), (uint8_t*)&f, (uint8_t*)&f + 4);
    };
    u32(GpuProgramParameters::kListEnd);
    for (const Value& value : values)
    {
        // The header word has a 1 in its upper half and the value's offset in the lower: for the
        // value at offset 16 it is 0x00010010.
        u32((1u << 16) | uint32_t(value.offset));
        // A value of one row is followed by one float and any wider one by four, even the pair
        // that uses just two. A reader that advanced by the row count would take the pair's 3.0
        // for the next header.
        if (value.rows == 1)
            floats({-2.75f});
        else
            floats({1.5f, -7.9f, 3.0f, 4.0f});
    }
    u32(GpuProgramParameters::kListEnd);
    u32(0);

    GpuProgram* programs[6] = {nullptr, m_Vertex.get(), m_Fragment.get()};
    const GpuProgramParameters* stageParameters[6] = {nullptr, &parameters, &m_FragmentParameters};
    // The fragment stage has no stream, which is allowed because its parameters are empty.
    const uint8_t* streams[6] = {nullptr, stream.data(), nullptr};
    m_Device->SetShadersThreadable(programs, stageParameters, streams);

    // No draw is needed: SetShadersThreadable has already written the constants. Nothing else in
    // this frame has taken constants before, so the stage's block starts at the beginning of the
    // buffer and the offsets can be used as they are.
    const uint8_t* area = m_Device->GetCurrentConstantBuffer()->Contents();
    // The second argument supplies the type to read; its value is overwritten. Copying the bytes
    // avoids a cast of the raw pointer.
    auto read = [&](int32_t offset, auto value) {
        std::memcpy(&value, area + offset, sizeof(value));
        return value;
    };
    EXPECT_EQ(read(0, 0.0f), -2.75f);
    // Integers drop the fraction toward zero, so -2.75 becomes -2 and not -3. For the bool, any
    // value other than zero counts as true and is stored as 1.
    EXPECT_EQ(read(16, int32_t(0)), -2);
    EXPECT_EQ(area[32], 1);
    EXPECT_EQ(read(48, uint16_t(0)), GetFloatToHalfConverter().Convert(-2.75f));
    EXPECT_EQ(read(64, int16_t(0)), -2);
    // A two-component vector writes its element's first two values, packed.
    EXPECT_EQ(read(80, 0.0f), 1.5f);
    EXPECT_EQ(read(84, 0.0f), -7.9f);
    // The stream's third float, 3.0, was consumed but must not be written behind the pair.
    EXPECT_EQ(read(88, 0.0f), 0.0f);
    const int32_t quad[4] = {read(96, 0), read(100, 0), read(104, 0), read(108, 0)};
    EXPECT_EQ(quad[1], -7);
    EXPECT_EQ(quad[3], 4);
}

TEST_F(GfxDeviceMetalTests, ADestroyedSubProgramIsNoLongerBound)
{
    const std::string text = kSource;
    Shading::SubProgram sub(kGpuProgramMetalVS, std::vector<uint8_t>(text.begin(), text.end()), nullptr,
                            ShaderKeywordSet());
    // Turns the bytes into a program; until this call the sub-program may have none to bind.
    sub.EnsureGpuProgram();
    ASSERT_NE(sub.GetGpuProgram(), nullptr);
    GpuProgram* programs[6] = {nullptr, sub.GetGpuProgram(), m_Fragment.get()};
    const GpuProgramParameters* parameters[6] = {nullptr, &sub.GetParameters(), &m_FragmentParameters};
    m_Device->SetShadersThreadable(programs, parameters, nullptr);
    ASSERT_TRUE(m_Device->IsShaderActive(1));
    // Null is accepted and unbinds nothing.
    m_Device->DestroySubProgram(nullptr);
    EXPECT_TRUE(m_Device->IsShaderActive(1));
    // Destroying the sub-program clears the stage its program is bound to and leaves the fragment
    // stage as it was, so no dangling program stays behind in the device.
    m_Device->DestroySubProgram(&sub);
    EXPECT_FALSE(m_Device->IsShaderActive(1));
    EXPECT_TRUE(m_Device->IsShaderActive(2));
}

// ---- Resources ----

TEST_F(GfxDeviceMetalTests, LevelsBelowTheFormatsMinimumSizeAreNotUploaded)
{
    struct Case
    {
        int32_t format;
        int32_t mips;
        const char* created;
        size_t uploaded;
    };
    // PVRTC 4 bpp stops at 8 x 8; RGBA32 keeps its whole chain; one level stays one.
    const Case cases[] = {{32, 5, "16x16x1 mips 2", 2}, {4, 5, "16x16x1 mips 5", 5}, {32, 1, "16x16x1 mips 1", 1}};
    // 2048 bytes suffice for the largest case: the full RGBA chain is 4 x (256 + 64 + 16 + 4 + 1)
    // = 1364.
    std::vector<uint8_t> data(16 * 16 * 4 * 2);
    uint32_t id = 70;
    for (const Case& c : cases)
    {
        metal::TakeLog();
        // A new ID for each case makes the device create a texture instead of uploading into the
        // previous one, so a descriptor appears in the log each time.
        m_Device->UploadTexture2D({id++}, 2, data.data(), data.size(), 16, 16, c.format, c.mips, 0, 0, 0);
        const std::vector<std::string> log = metal::TakeLog();
        EXPECT_NE(Find(log, "newTextureWithDescriptor").find(c.created), std::string::npos)
            << c.format << " " << testing::PrintToString(log);
        EXPECT_EQ(Count(log, "replaceRegion"), c.uploaded) << c.format;
    }
}

TEST_F(GfxDeviceMetalTests, CompressedFormatsTakeTheirSRGBFormsInSRGBSpace)
{
    struct Case
    {
        int32_t format;
        int32_t colorSpace;
        const char* pixelFormat;
    };
    // The names are enclosed in spaces because the plain name is the beginning of the sRGB one:
    // without them the second case would also match PVRTC_RGB_4BPP_sRGB. Format 41 has no sRGB
    // form and keeps its name even when colour space 1 is asked for.
    const Case cases[] = {
        {32, 1, " PVRTC_RGB_4BPP_sRGB "}, {32, 0, " PVRTC_RGB_4BPP "}, {45, 1, " ETC2_RGB8_sRGB "},
        {41, 1, " EAC_R11Unorm "},        {48, 1, " ASTC_4x4_sRGB "},   {54, 0, " ASTC_4x4 "},
        {59, 1, " ASTC_12x12_sRGB "},
    };
    std::vector<uint8_t> data(16 * 16 * 4);
    uint32_t id = 80;
    for (const Case& c : cases)
    {
        metal::TakeLog();
        m_Device->UploadTexture2D({id++}, 2, data.data(), data.size(), 16, 16, c.format, 1, 0, 0, c.colorSpace);
        EXPECT_NE(Find(metal::TakeLog(), "newTextureWithDescriptor").find(c.pixelFormat), std::string::npos)
            << c.format << " in space " << c.colorSpace;
    }
}

TEST(MetalTextureRecordPool, RecordsComeFromChunksOf255AndGoBackToTheirOwn)
{
    MetalTextureRecordPool pool;
    std::vector<MetalTextureRecord*> first;
    for (uint32_t i = 0; i < MetalTextureRecordPool::kRecordsPerChunk; ++i)
        first.push_back(pool.Allocate());
    EXPECT_EQ(pool.ChunkCount(), 1u);
    EXPECT_EQ(pool.FreeCount(), 0u);
    // Records follow each other inside the chunk, 16 bytes apart.
    EXPECT_EQ(reinterpret_cast<uint8_t*>(first[1]) - reinterpret_cast<uint8_t*>(first[0]), 16);

    // All 255 places of the first chunk are taken, so this record opens a second chunk and leaves
    // 254 free in it.
    MetalTextureRecord* second = pool.Allocate();
    EXPECT_EQ(pool.ChunkCount(), 2u);
    EXPECT_EQ(pool.FreeCount(), 254u);

    // A place freed in the first chunk waits while the chunk allocated from last has room.
    pool.Free(first[10]);
    // Two chunks have room now. The pool stays with the one it used last, so the neighbour of
    // second is handed out and not first[10].
    MetalTextureRecord* next = pool.Allocate();
    EXPECT_EQ(next, second + 1);
    pool.Free(next);
    pool.Free(second);
    // The last freed place is the next one handed out of that chunk; a full
    // last chunk sends the pool back to the first chunk with room.
    for (uint32_t i = 0; i < 254; ++i)
        pool.Allocate();
    // The second chunk was empty again, so 254 allocations left it one place, and this record
    // takes it. The next request finds that chunk full, goes back to first[10] and makes no third
    // chunk.
    MetalTextureRecord* again = pool.Allocate();
    EXPECT_NE(again, first[10]);
    EXPECT_EQ(pool.Allocate(), first[10]);
    EXPECT_EQ(pool.ChunkCount(), 2u);

    // A record starts empty, and what it holds is released with it.
    MetalTextureRecord* record = first[20];
    // The pool has just allocated from the first chunk, so the place freed here is the next one
    // handed out.
    pool.Free(record);
    metal::TextureDescriptor descriptor;
    auto* texture = new metal::Texture(descriptor);
    // The texture now has two references: one goes to the record through Adopt, and the other
    // keeps the object alive for the Release at the end, after the record has given up its own.
    texture->Retain();
    MetalTextureRecord* reused = pool.Allocate();
    ASSERT_EQ(reused, record);
    EXPECT_EQ(reused->texture.Get(), nullptr);
    EXPECT_EQ(reused->sampler.flags, 0);
    reused->texture = metal::MetalRef<metal::Texture>::Adopt(texture);
    pool.Free(reused);
    // Only the reference taken above remains.
    texture->Release();
}

// ---- The plug-in interface ----

namespace
{
// One call of the plug-in device callback, with its arguments as they came.
struct DeviceEvent
{
    void* device;
    int32_t renderer;
    int32_t type;
};
// Global because the callback is a lambda without captures and has nowhere else to write.
std::vector<DeviceEvent> gDeviceEvents;
} // namespace

TEST_F(GfxDeviceMetalTests, PluginsReachTheDevicesMetalObjectsThroughTheRegistry)
{
    // The registry finds the interface by its GUID and hands out the one shared object, not a
    // copy.
    auto* plugin = static_cast<const MetalPluginInterface*>(
        GetPluginInterfaceRegistry()->GetInterface(PluginInterfaceGUID{0x992C8EAEA95811E5ull, 0x9A62C4B5B9876117ull}));
    ASSERT_EQ(plugin, &GetMetalPluginInterface());
    // A pool of the test's own, so that the objects returned by the plug-in calls can be counted
    // and then released together. The count is taken as a difference, since other objects may
    // already be waiting.
    void* pool = objc_autoreleasePoolPush();
    const size_t held = AutoreleasedObjectCount();
    EXPECT_EQ(plugin->MetalBundle(), nullptr); // the stand-in's Metal has no framework bundle
    EXPECT_EQ(plugin->MetalDevice(), &m_Device->GetMetalDevice());
    EXPECT_EQ(plugin->CurrentCommandBuffer(), m_Device->GetCurrentCommandBuffer());
    // No pass is open before the first draw, so there is no encoder, and a null result adds
    // nothing to the pool. The three objects counted below are the device, the command buffer and
    // the encoder from the second request.
    EXPECT_EQ(plugin->CurrentCommandEncoder(), nullptr);
    Draw();
    metal::RenderCommandEncoder* encoder = plugin->CurrentCommandEncoder();
    ASSERT_NE(encoder, nullptr);
    // Each object came retained and went to the pool.
    EXPECT_EQ(AutoreleasedObjectCount(), held + 3);
    metal::TakeLog();
    // Ending the encoder through the plug-in must also tell the device, which would otherwise go
    // on encoding into a pass that is over. IsPassOpen turning false shows that it knows.
    plugin->EndCurrentCommandEncoder();
    EXPECT_EQ(Count(metal::TakeLog(), encoder->Name() + " endEncoding"), 1u);
    EXPECT_FALSE(m_Device->IsPassOpen());

    RenderSurfaceBase* color = m_Device->AllocRenderSurface(true);
    color->width = color->height = 8;
    color->depth = 1;
    color->dimension = 2;
    // Four samples give the colour surface a second texture to resolve into. For a depth surface
    // the same member holds the stencil texture, so each query has to look at the kind of surface
    // and answer null for the wrong one.
    color->samples = 4;
    m_Device->CreateColorSurfacePlatform(color, 7);
    RenderSurfaceBase* depth = m_Device->AllocRenderSurface(false);
    depth->width = depth->height = 8;
    depth->depth = 1;
    depth->dimension = 2;
    m_Device->CreateDepthSurfacePlatform(depth, 2);
    auto* colorRecord = static_cast<MetalRenderSurface*>(color);
    auto* depthRecord = static_cast<MetalRenderSurface*>(depth);
    EXPECT_EQ(plugin->RenderBufferFromHandle(color), color);
    EXPECT_EQ(plugin->TextureFromRenderBuffer(color), colorRecord->texture.Get());
    EXPECT_EQ(plugin->AAResolvedTextureFromRenderBuffer(color), colorRecord->second.Get());
    EXPECT_NE(plugin->AAResolvedTextureFromRenderBuffer(color), nullptr);
    EXPECT_EQ(plugin->StencilTextureFromRenderBuffer(color), nullptr);
    EXPECT_EQ(plugin->TextureFromRenderBuffer(depth), depthRecord->texture.Get());
    EXPECT_EQ(plugin->StencilTextureFromRenderBuffer(depth), depthRecord->second.Get());
    EXPECT_NE(plugin->StencilTextureFromRenderBuffer(depth), nullptr);
    EXPECT_EQ(plugin->AAResolvedTextureFromRenderBuffer(depth), nullptr);
    // Releases what the plug-in calls left in the pool while the surfaces still exist.
    objc_autoreleasePoolPop(pool);
    m_Device->DestroyRenderSurface(color);
    m_Device->DestroyRenderSurface(depth);
}

TEST_F(GfxDeviceMetalTests, PluginsHearOfTheDevicesCreationAndShutdown)
{
    PluginCallbacks record;
    record.deviceEventCallback = [](void* device, int32_t renderer, int32_t type) {
        gDeviceEvents.push_back({device, renderer, type});
    };
    gDeviceEvents.clear();
    GetPluginCallbacksList().push_back(record);
    // A second device next to the fixture's, whose own creation took place before the callback was
    // registered. Both run over the same shell, so the Metal device reported is the one m_Device
    // uses.
    GfxDeviceMetal* second = GfxDeviceMetal::Create();
    ASSERT_NE(second, nullptr);
    DeleteWithLabel(second, kMemGfxDevice);
    // Removed before the fixture deletes its own device, whose shutdown would otherwise be
    // recorded too. The shutdown event carries no device, so a plug-in must not expect one there.
    GetPluginCallbacksList().pop_back();
    ASSERT_EQ(gDeviceEvents.size(), 2u);
    EXPECT_EQ(gDeviceEvents[0].device, &m_Device->GetMetalDevice());
    EXPECT_EQ(gDeviceEvents[0].renderer, 16);
    EXPECT_EQ(gDeviceEvents[0].type, kPluginDeviceEventInitialize);
    EXPECT_EQ(gDeviceEvents[1].device, nullptr);
    EXPECT_EQ(gDeviceEvents[1].renderer, 16);
    EXPECT_EQ(gDeviceEvents[1].type, kPluginDeviceEventShutdown);
}

// ---- Shader debugging ----

TEST_F(GfxDeviceMetalTests, DebuggingShadersPrintsSourcesAndPipelinePrograms)
{
    ConsoleCapture console;
    // The switch is static and applies to the whole class, so it is turned off again below, before
    // the test ends.
    GfxDeviceMetal::SetDebugShaders(true);
    std::unique_ptr<GpuProgramMetal> program(m_Device->CompileProgram(2, kSource, "xlatMtlMain"));
    program->SetName("Debug/Fragment");
    const std::string compiled = console.Text();
    // rfind with position 0 matches at the start alone, so this checks that the output begins with
    // the text.
    EXPECT_EQ(compiled.rfind("CreateFromShadingSource 0x", 0), 0u) << compiled;
    EXPECT_NE(compiled.find(kSource), std::string::npos);
    // Puts the named program in the place from which Draw binds. Its pipeline is not cached yet,
    // so the draw has to create one and print the names of its programs. The swap at the end of
    // this part puts the fixture's own program back.
    m_Fragment.swap(program);
    Draw();
    GfxDeviceMetal::SetDebugShaders(false);
    EXPECT_NE(console.Text().find("\"Debug/Fragment\""), std::string::npos) << console.Text();
    m_Fragment.swap(program);

    // Off, a compile prints only its failures: an unknown entry point here.
    console.Clear();
    std::unique_ptr<GpuProgramMetal> missing(m_Device->CompileProgram(2, kSource, "noSuchEntry"));
    // A failed compile still returns a program object, so callers have to ask IsSupported and not
    // test for null.
    EXPECT_FALSE(missing->IsSupported());
    EXPECT_EQ(console.Text(), "Metal: Failed to get shader entry point 'noSuchEntry'\n");
}

TEST(GfxDeviceMetalCreation, TheFrameworksDescriptorClassesAreNeeded)
{
    MetalFrameDisplay display(8, 8);
    // One missing descriptor class is enough for Create to return null, with the class named in
    // the log. Availability is process-wide, so it is restored before the second attempt, which
    // then has to succeed.
    SetNSClassAvailable("MTLRenderPassStencilAttachmentDescriptor", false);
    {
        LogCapture log;
        EXPECT_EQ(GfxDeviceMetal::Create(), nullptr);
        EXPECT_TRUE(log.Contains("\"MTLRenderPassStencilAttachmentDescriptor\""));
    }
    SetNSClassAvailable("MTLRenderPassStencilAttachmentDescriptor", true);
    GfxDeviceMetal* device = GfxDeviceMetal::Create();
    EXPECT_NE(device, nullptr);
    DeleteWithLabel(device, kMemGfxDevice);
}

TEST_F(GfxDeviceMetalTests, StencilFacesSwapUnderAnInvertedProjectionOnlyBeforeIOS81)
{
    RenderSurfaceBase* color = MakeColorSurface(2, 8);
    RenderSurfaceBase* depth = m_Device->AllocRenderSurface(false);
    depth->width = depth->height = 8;
    depth->depth = 1;
    depth->dimension = 2;
    m_Device->CreateDepthSurfacePlatform(depth, 2); // with a stencil texture
    RenderTargetSetup setup;
    setup.color[0] = color;
    setup.depth = depth;
    setup.colorCount = 1;
    m_Device->SetRenderTargets(setup);
    const MetalShellFunctions saved = GetMetalShellFunctions();
    // Static so that the capture-free lambda below can read it; it is set before the shell
    // functions are installed for each case.
    static bool atLeast81;
    struct Case
    {
        bool system81;
        bool invert;
        const char* faces;
    };
    // The front face tests "equal" (Metal's 2), the back none.
    const Case cases[] = {{true, true, "front 2 back -1"}, {false, true, "front -1 back 2"}, {false, false, "front 2 back -1"}};
    uint8_t readMask = 1;
    for (const Case& c : cases)
    {
        // Starts from the saved functions and replaces the version query alone, because the device
        // still needs the others while it draws.
        MetalShellFunctions shell = saved;
        atLeast81 = c.system81;
        shell.systemAtLeast81 = [] { return atLeast81; };
        SetMetalShellFunctions(shell);
        DeviceStencilState stencil;
        stencil.enabled = 1;
        stencil.readMask = readMask++; // a new state each time, not the cached one
        stencil.front.func = 3;
        stencil.back.func = 0;
        m_Device->SetStencilState(m_Device->CreateStencilState(stencil), 1);
        // The projection is flipped after the stencil state was set, and the log is emptied after
        // both. The Metal state is therefore made by the draw, from what holds at that moment, and
        // the order of the two setters does not matter.
        m_Device->SetInvertProjectionMatrix(c.invert);
        metal::TakeLog();
        Draw();
        const std::vector<std::string> log = metal::TakeLog();
        EXPECT_NE(Find(log, "newDepthStencilState").find(c.faces), std::string::npos)
            << c.system81 << c.invert << testing::PrintToString(log);
    }
    SetMetalShellFunctions(saved);
    m_Device->SetInvertProjectionMatrix(false);
    m_Device->EndRenderPass();
    m_Device->DestroyRenderSurface(color);
    m_Device->DestroyRenderSurface(depth);
}

// The view sets the layer's drawable size on the main thread while a render
// thread takes drawables: each drawable is of one size the view set, never an
// old width with a new height (every size here is twice as high as wide). A
// torn size shows here only now and then; the thread sanitizer's run of the
// stress tests sees every unguarded access.
TEST(MetalLayerStressTest, DrawablesTakenWhileTheViewResizesAreOfOneWholeSize)
{
    // Starts with the smaller of the two sizes, so drawables taken before the first resize also
    // are twice as high as wide.
    auto layer = metal::MetalRef<metal::MetalLayer>::Adopt(new metal::MetalLayer(4, 8));
    std::atomic<bool> resized{false};
    std::thread view([&] {
        // Even steps set 4 x 8 and odd ones 16 x 32. The last step, 19999, is odd, which is why
        // the layer must end at 16 x 32.
        for (uint32_t i = 0; i < 20000; ++i)
            layer->SetDrawableSize(i % 2 != 0 ? 16 : 4, i % 2 != 0 ? 32 : 8);
        resized = true;
    });
    int taken = 0;
    int mixed = 0;
    // Goes on until the other thread has finished and at least 100 drawables were taken, so the
    // test still checks something when that thread is done early.
    while (!resized.load() || taken < 100)
    {
        auto drawable = metal::MetalRef<metal::Drawable>::Adopt(layer->NextDrawable());
        ASSERT_TRUE(drawable);
        // A torn size would be 4 x 32 or 16 x 8, and neither height is twice its width. Such sizes
        // are counted and reported together after the join.
        mixed += drawable->texture->Height() != 2 * drawable->texture->Width() ? 1 : 0;
        ++taken;
    }
    view.join();
    EXPECT_EQ(mixed, 0) << "of " << taken << " drawables";
    EXPECT_EQ(layer->DrawableWidth(), 16u);
    EXPECT_EQ(layer->DrawableHeight(), 32u);
}
