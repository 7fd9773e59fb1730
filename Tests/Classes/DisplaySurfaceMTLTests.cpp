#include "Classes/Roved/DisplaySurfaceMTL.h"
#include "Classes/RovedAppController.h"
#include "External/Metal/MetalStandIn.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/iPhone/DisplayEntryPoints.h"
#include "Runtime/iPhone/ShellEntryPoints.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// A 320 x 180 screen's Metal surface on the stand-in device, built through every
// stage as a re-creation builds it.
class DisplaySurfaceMTLTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_PreviousAPI = RovedSelectedRenderingAPI();
        SetRovedSelectedRenderingAPI(kRenderingAPIMetal);
        m_Layer = metal::MetalRef<metal::MetalLayer>::Adopt(new metal::MetalLayer(320, 180));
        s.layer = m_Layer.Get();
        s.device = metal::MetalRef<metal::Device>::Adopt(new metal::Device());
        s.commandQueue = metal::MetalRef<metal::CommandQueue>::Adopt(s.device->NewCommandQueue());
        s.api = kRenderingAPIMetal;
        s.systemWidth = 320;
        s.systemHeight = 180;
    }
    void TearDown() override
    {
        FreeEngineBuffersMTL(s);
        SetRovedSelectedRenderingAPI(m_PreviousAPI);
    }
    void Build(uint32_t targetWidth, uint32_t targetHeight, int32_t samples, int32_t srgb = 0, int32_t cache = 0)
    {
        s.targetWidth = targetWidth;
        s.targetHeight = targetHeight;
        s.sampleCount = samples;
        s.srgb = srgb;
        s.useTextureCache = cache;
        BuildScreenLayerMTL(s);
        BuildTargetBuffersMTL(s);
        BuildDepthBufferMTL(s);
        WrapEngineBuffersMTL(s);
    }
    static MetalRenderSurface& Buffer(RenderBufferHandle handle) { return *static_cast<MetalRenderSurface*>(handle); }

    RovedDisplaySurfaceMTL s;
    metal::MetalRef<metal::MetalLayer> m_Layer;
    int32_t m_PreviousAPI = 0;
};
} // namespace

TEST_F(DisplaySurfaceMTLTest, AScreenSizedSurfaceRendersStraightIntoEachFramesDrawable)
{
    Build(320, 180, 0);
    EXPECT_FALSE(s.targetColorRT);
    EXPECT_FALSE(s.targetAAColorRT);
    // Until the first frame the engine's colour is a placeholder of the screen's size.
    EXPECT_FALSE(Buffer(s.engineColorBuffer).texture);
    EXPECT_EQ(Buffer(s.engineColorBuffer).width, 320);
    std::vector<metal::Texture*> seen;
    for (int frame = 0; frame < 2; ++frame)
    {
        BeginDisplayFrameMTL(s);
        ASSERT_TRUE(s.drawable);
        EXPECT_EQ(Buffer(s.engineColorBuffer).texture.Get(), s.drawableTexture.Get());
        EXPECT_FALSE(Buffer(s.engineColorBuffer).second);
        seen.push_back(s.drawableTexture.Get());
        PreparePresentMetal(s);
        // Nothing is copied onto the screen's buffers.
        EXPECT_FALSE(Buffer(s.systemColorBuffer).texture);
        EndDisplayFrameMTL(s);
        EXPECT_FALSE(s.drawable);
        EXPECT_FALSE(s.drawableTexture);
    }
    EXPECT_NE(seen[0], seen[1]); // re-pointed at the new drawable
    // The handle keeps the texture it was last pointed at.
    EXPECT_EQ(Buffer(s.engineColorBuffer).texture.Get(), seen[1]);
}

TEST_F(DisplaySurfaceMTLTest, MultisamplingWithoutATargetResolvesIntoTheDrawable)
{
    Build(320, 180, 4);
    EXPECT_FALSE(s.targetColorRT);
    ASSERT_TRUE(s.targetAAColorRT);
    EXPECT_EQ(s.targetAAColorRT->GetLabel(), "targetAAColorRT");
    EXPECT_EQ(s.targetAAColorRT->Descriptor().type, metal::TextureType::Type2DMultisample);
    EXPECT_EQ(s.targetAAColorRT->Descriptor().sampleCount, 4u);
    BeginDisplayFrameMTL(s);
    EXPECT_EQ(Buffer(s.engineColorBuffer).texture.Get(), s.targetAAColorRT.Get());
    EXPECT_EQ(Buffer(s.engineColorBuffer).second.Get(), s.drawableTexture.Get());
    EXPECT_EQ(Buffer(s.engineColorBuffer).samples, 4);
    // Depth and stencil are multisampled alike.
    for (const metal::MetalRef<metal::Texture>* texture : {&s.depthTexture, &s.stencilTexture})
    {
        EXPECT_EQ((*texture)->Descriptor().type, metal::TextureType::Type2DMultisample);
        EXPECT_EQ((*texture)->Descriptor().sampleCount, 4u);
    }
    EndDisplayFrameMTL(s);
}

TEST_F(DisplaySurfaceMTLTest, ATargetOfAnotherSizeIsRenderedIntoAndTheDrawableBecomesTheScreensBuffer)
{
    Build(100, 50, 0);
    ASSERT_TRUE(s.targetColorRT);
    EXPECT_EQ(s.targetColorRT->GetLabel(), "targetColorRT");
    EXPECT_EQ(s.targetColorRT->Width(), 100u);
    EXPECT_EQ(s.targetColorRT->Height(), 50u);
    BeginDisplayFrameMTL(s);
    EXPECT_EQ(Buffer(s.engineColorBuffer).texture.Get(), s.targetColorRT.Get());
    EXPECT_EQ(Buffer(s.engineColorBuffer).width, 100);
    EXPECT_EQ(Buffer(s.systemColorBuffer).texture.Get(), s.drawableTexture.Get());
    EXPECT_EQ(Buffer(s.systemColorBuffer).width, 320);
    EXPECT_EQ(Buffer(s.systemDepthBuffer).height, 180);
    EXPECT_FALSE(Buffer(s.systemDepthBuffer).texture);
    EndDisplayFrameMTL(s);
}

TEST_F(DisplaySurfaceMTLTest, FormatsFollowTheSurfacesSettings)
{
    struct Case
    {
        int32_t srgb, cache;
        metal::PixelFormat color;
        bool target;
    };
    const Case cases[] = {
        {0, 0, metal::PixelFormat::BGRA8Unorm, false},
        {1, 0, metal::PixelFormat::BGRA8Unorm_sRGB, false},
        // No video texture cache here: the target falls back to a plain texture.
        {1, 1, metal::PixelFormat::BGRA8Unorm_sRGB, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "srgb " << c.srgb << " cache " << c.cache);
        Build(320, 180, 0, c.srgb, c.cache);
        EXPECT_EQ(s.layer->pixelFormat, c.color);
        EXPECT_EQ(s.colorFormat, c.color);
        EXPECT_FALSE(s.layer->framebufferOnly);
        EXPECT_TRUE(s.layer->drawsAsynchronously);
        EXPECT_FALSE(s.layer->presentsWithTransaction);
        EXPECT_EQ(s.layer->backgroundColor[3], 1.0);
        EXPECT_EQ(s.layer->device, s.device.Get());
        ASSERT_EQ(bool(s.targetColorRT), c.target);
        if (c.target)
        {
            EXPECT_EQ(s.targetColorRT->Format(), c.color);
        }
        EXPECT_EQ(s.depthTexture->Format(), metal::PixelFormat::Depth32Float);
        EXPECT_EQ(s.stencilTexture->Format(), metal::PixelFormat::Stencil8);
        EXPECT_EQ(Buffer(s.engineDepthBuffer).texture.Get(), s.depthTexture.Get());
        EXPECT_EQ(Buffer(s.engineDepthBuffer).second.Get(), s.stencilTexture.Get());
        BeginDisplayFrameMTL(s);
        EXPECT_EQ(s.drawableTexture->Format(), c.color);
        EndDisplayFrameMTL(s);
    }
}

TEST_F(DisplaySurfaceMTLTest, OnlyAHeldDrawableIsPresentedAndAFrameWithoutOneRendersNowhere)
{
    Build(320, 180, 0);
    metal::SetLogEnabled(true);
    metal::TakeLog();
    auto presents = [] {
        int count = 0;
        for (const std::string& line : metal::TakeLog())
            count += line.find("presentDrawable") != std::string::npos ? 1 : 0;
        return count;
    };
    auto commandBuffer = metal::MetalRef<metal::CommandBuffer>::Adopt(s.commandQueue->NewCommandBuffer());
    BeginDisplayFrameMTL(s);
    PresentScreenMTL(s, commandBuffer.Get());
    EndDisplayFrameMTL(s);
    EXPECT_EQ(presents(), 1);
    m_Layer->SetDrawablesAvailable(false);
    BeginDisplayFrameMTL(s);
    EXPECT_FALSE(s.drawable);
    EXPECT_FALSE(s.drawableTexture);
    PresentScreenMTL(s, commandBuffer.Get());
    EXPECT_EQ(presents(), 0);
    m_Layer->SetDrawablesAvailable(true); // the next frame tries again
    BeginDisplayFrameMTL(s);
    EXPECT_TRUE(s.drawable);
    EndDisplayFrameMTL(s);
    metal::SetLogEnabled(false);
    metal::TakeLog();
    commandBuffer->Commit();
    metal::DrainGpu();
}
