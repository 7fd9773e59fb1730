/*
 * Runs the clearing, quad drawing and target binding helpers against a test device that records
 * its calls, draws and bound setups, and against a clear material that records its passes. The
 * capabilities and the clear material are global, so the fixture saves the former and resets the
 * latter around each test. Tests set up the device state, call one helper and then read the
 * recordings.
 */
#include "Runtime/ShaderRuntime/PassState.h"
#include "Runtime/Textures/RenderTargetUtilities.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Tests/Runtime/Textures/TextureTestSupport.h"

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
// The clear material: eight passes, each application recorded. The factory counts
// how often it is asked, which must be once for the whole process.
class RecordingClearMaterial : public RenderTargetClearMaterial
{
public:
    int32_t GetPassCount() const override { return passCount; }
    void ApplyPass(int32_t pass, ShaderPassContext&) override { appliedPasses.push_back(pass); }

    int32_t passCount = 8;
    std::vector<int32_t> appliedPasses;
};
RecordingClearMaterial gClearMaterial;
std::atomic<int32_t> gFactoryCalls{0};
RenderTargetClearMaterial* MakeRecordingClearMaterial()
{
    // Atomic, because the helper is called from several threads and a faulty one could get here
    // twice at the same time.
    gFactoryCalls.fetch_add(1);
    std::this_thread::yield(); // widen the window a second maker would slip into
    return &gClearMaterial;
}

class RenderTargetUtilitiesTest : public TextureTest
{
protected:
    void SetUp() override
    {
        TextureTest::SetUp();
        // Tests change the global capabilities in place. This copy is put back in TearDown, so the
        // changes do not leak into the next test.
        m_SavedCaps = GetGraphicsCapabilities();
        SetRenderTargetClearMaterialFactory(&MakeRecordingClearMaterial);
        // The recording object outlives each test, so passes and a changed pass count would carry
        // over.
        gClearMaterial.appliedPasses.clear();
        gClearMaterial.passCount = 8;
    }
    void TearDown() override
    {
        GetGraphicsCapabilities() = m_SavedCaps;
        TextureTest::TearDown();
    }

    // Position and first texture coordinate of vertex i of the last draw.
    struct QuadVertex
    {
        float position[3];
        float uv[2];
    };
    QuadVertex VertexOfLastDraw(size_t i) const
    {
        // There must have been a draw already. The position is at byte 0 of a vertex and the
        // texture coordinate at byte 40, and the recorded stride leads from one vertex to the
        // next.
        const auto& draw = device.draws.back();
        QuadVertex vertex;
        std::memcpy(vertex.position, draw.vertices.data() + i * draw.stride, 12);
        std::memcpy(vertex.uv, draw.vertices.data() + i * draw.stride + 40, 8);
        return vertex;
    }

private:
    GraphicsCaps m_SavedCaps;
};

TEST_F(RenderTargetUtilitiesTest, ClearMaterialIsMadeOnceWhateverTheThread)
{
    std::vector<std::thread> threads;
    std::vector<RenderTargetClearMaterial*> seen(8, nullptr);
    // Each thread writes its own slot, so the vector needs no lock, and joining them all makes the
    // results visible to this thread.
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = GetRenderTargetClearMaterial(); });
    for (std::thread& thread : threads)
        thread.join();
    for (RenderTargetClearMaterial* material : seen)
        EXPECT_EQ(material, &gClearMaterial);
    // The counter is not reset between tests, so this holds whether the material was made here or
    // by an earlier test.
    EXPECT_EQ(gFactoryCalls.load(), 1);
}

TEST_F(RenderTargetUtilitiesTest, PartialClearsDrawAQuadOnlyOnDevicesWhoseClearIgnoresTheViewport)
{
    struct Case
    {
        int32_t renderer;
        RectInt viewport;
        bool honoursViewport, forceQuad;
        bool expectQuad;
    };
    // On Metal a viewport covering half of the 1024 × 512 target needs the quad, and a full one
    // does not. The first flag says that the device's clear respects the viewport, which makes the
    // quad unnecessary, while the second forces a quad even for a full viewport. On OpenGL ES the
    // forcing flag has no effect.
    const Case cases[] = {
        {kGfxRendererMetal, {0, 0, 512, 512}, false, false, true},
        {kGfxRendererMetal, {0, 0, 1024, 512}, false, false, false},
        {kGfxRendererMetal, {0, 0, 512, 512}, true, false, false},
        {kGfxRendererMetal, {0, 0, 1024, 512}, true, true, true},
        {kGfxRendererOpenGLES3x, {0, 0, 512, 512}, false, true, false},
    };
    device.SetFramebufferSize(1024, 512);
    for (const Case& c : cases)
    {
        device.SetRenderer(c.renderer);
        device.SetViewport(c.viewport);
        GetGraphicsCapabilities().clearHonoursViewport = c.honoursViewport;
        GetGraphicsCapabilities().forceQuadClear = c.forceQuad;
        gClearMaterial.appliedPasses.clear();
        device.calls.clear();
        ShaderPassContext context;
        ClearRenderTarget(kClearColor, ColorRGBAf{0.25f, 0.5f, 0.75f, 1.0f}, 0, context, 1.0f);
        if (c.expectQuad)
        {
            // A clear goes one way or the other: the quad path applies a material pass and must
            // not call the device's clear as well.
            EXPECT_EQ(gClearMaterial.appliedPasses, std::vector<int32_t>{1});
            EXPECT_TRUE(device.CallsStartingWith("Clear(").empty());
        }
        else
        {
            EXPECT_TRUE(gClearMaterial.appliedPasses.empty());
            EXPECT_EQ(device.CallsStartingWith("Clear(").size(), 1u);
        }
    }
}

TEST_F(RenderTargetUtilitiesTest, QuadClearRestoresMatricesAndDrawingStateAndNeedsEightPasses)
{
    Matrix4x4f view;
    view.SetIdentity();
    // A translation of 5 marks the matrix, so a view left at identity after the quad would be
    // noticed.
    view.Get(0, 3) = 5.0f;
    device.SetViewMatrix(view);
    device.SetDeviceDescriptionValue(7);
    ShaderPassContext context;
    ClearRenderTargetWithQuad(kClearColor | kClearDepth | kClearStencil, ColorRGBAf{1, 0, 0, 1}, context);
    // The pass follows from the set of buffers: colour alone uses pass 1, and colour, depth and
    // stencil together use pass 7. That is why eight passes are needed.
    EXPECT_EQ(gClearMaterial.appliedPasses, std::vector<int32_t>{7});
    EXPECT_EQ(device.GetViewMatrix().Get(0, 3), 5.0f);
    EXPECT_EQ(device.GetDeviceParameter(), 7);
    ASSERT_FALSE(device.draws.empty());
    EXPECT_EQ(VertexOfLastDraw(2).position[2], -100.0f);

    // Pass 1 would exist among six, yet the whole material is turned down, so the check concerns
    // the count and not the pass wanted.
    gClearMaterial.passCount = 6;
    gClearMaterial.appliedPasses.clear();
    ClearRenderTargetWithQuad(kClearColor, ColorRGBAf{1, 0, 0, 1}, context);
    EXPECT_TRUE(gClearMaterial.appliedPasses.empty()) << "a clear shader without eight passes draws nothing";
}

TEST_F(RenderTargetUtilitiesTest, UVRectQuadFlipsByMappingTheTopToTheBottomVertices)
{
    struct Case
    {
        bool flipV;
        float bottomV, topV;
    };
    for (const Case& c : {Case{false, 0.25f, 0.75f}, Case{true, 0.75f, 0.25f}})
    {
        // The rectangle starts at v = 0.25 and is 0.5 high, so its top is at 0.75. Flipping swaps
        // these two values and leaves u alone.
        DrawUVRectQuad(device, c.flipV, UVRect{0.0f, 0.25f, 1.0f, 0.5f});
        ASSERT_FALSE(device.draws.empty());
        EXPECT_EQ(VertexOfLastDraw(0).uv[1], c.bottomV); // vertex (0, 0)
        EXPECT_EQ(VertexOfLastDraw(1).uv[1], c.topV);    // vertex (0, 1)
        EXPECT_EQ(VertexOfLastDraw(2).uv[0], 1.0f);
        EXPECT_EQ(VertexOfLastDraw(3).position[2], 0.1f);
    }
}

TEST_F(RenderTargetUtilitiesTest, BindingTakesOverAndResetsPendingActions)
{
    RenderSurfaceBase color0, color1, depth;
    color0.isColor = color1.isColor = 1;
    color0.loadAction = 2;
    color1.storeAction = 2;
    depth.loadAction = 2;
    depth.storeAction = 1;
    RenderSurfaceBase* colors[] = {&color0, &color1};
    BindRenderTargets(device, 2, colors, &depth, 1, -1, 0, 8);
    // The setup has its own copy of the actions, so it still shows them after the surfaces have
    // been reset.
    const RenderTargetSetup& setup = device.boundSetups.back();
    EXPECT_EQ(setup.colorCount, 2);
    EXPECT_EQ(setup.colorLoadAction[0], 2);
    EXPECT_EQ(setup.colorStoreAction[1], 2);
    EXPECT_EQ(setup.depthLoadAction, 2);
    EXPECT_EQ(setup.depthStoreAction, 1);
    EXPECT_EQ(setup.mipLevel, 1);
    EXPECT_EQ(setup.flags, 8u);
    // Pending actions count for one binding. Left in place, they would apply again when the same
    // surface is bound next.
    for (const RenderSurfaceBase* surface : {&color0, &color1, &depth})
    {
        EXPECT_EQ(surface->loadAction, 0);
        EXPECT_EQ(surface->storeAction, 0);
    }
}
} // namespace
