#include "Classes/Shell/Roved/DisplaySurfaceGLES.h"
#include "Classes/Shell/Roved/DisplaySurfaceMTL.h"
#include "Classes/Shell/Roved/MetalStandInDisplay.h"
#include "Classes/Shell/RovedAppController.h"
#include "Classes/Shell/ShellRuntime.h"
#include "Classes/Shell/UI/RovedView.h"
#include "External/Foundation/NSClassRegistry.h"
#include "External/Metal/MetalStandIn.h"
#include "External/UIKit/NSRunLoop.h"
#include "External/UIKit/UIScreen.h"
#include "External/UIKit/UIView.h"
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDeviceMetal/GfxDeviceMetal.h"
#include "Runtime/GfxDeviceMetal/MetalShellFunctions.h"
#include "Runtime/GfxDeviceThreaded/GfxDeviceClient.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/iPhone/DisplayEntryPoints.h"
#include "Runtime/iPhone/EngineEntryPoints.h"
#include "Runtime/iPhone/ShellEntryPoints.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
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

// Textures are made from descriptors of the framework's class, looked up by name.
// A system without that class makes no texture: the stages leave the surface
// without any (the engine's buffers are placeholders) and say why.
TEST_F(DisplaySurfaceMTLTest, TexturesComeFromTheDescriptorClassAndNoneAreMadeWithoutIt)
{
    ResetMetalSelection();
    const NSClassRecord* descriptorClass = MetalTextureDescriptorClass();
    ASSERT_NE(descriptorClass, nullptr);
    EXPECT_STREQ(descriptorClass->name, "MTLTextureDescriptor");
    EXPECT_TRUE(NSClassIsSubclassOfClass(descriptorClass, NSClassFromString("NSObject")));

    SetNSClassAvailable("MTLTextureDescriptor", false);
    ResetMetalSelection();
    {
        LogCapture log;
        Build(100, 50, 4);
        EXPECT_FALSE(s.targetColorRT);
        EXPECT_FALSE(s.targetAAColorRT);
        EXPECT_FALSE(s.depthTexture);
        EXPECT_FALSE(s.stencilTexture);
        EXPECT_FALSE(Buffer(s.engineColorBuffer).texture);
        EXPECT_FALSE(Buffer(s.engineDepthBuffer).texture);
        EXPECT_TRUE(log.Contains("Metal has no class \"MTLTextureDescriptor\""));
    }
    // The class is kept once looked up: it coming back later changes nothing
    // until the selection is made again.
    SetNSClassAvailable("MTLTextureDescriptor", true);
    EXPECT_EQ(MetalTextureDescriptorClass(), nullptr);
    ResetMetalSelection();
    FreeTargetBuffersMTL(s);
    Build(100, 50, 4);
    EXPECT_TRUE(s.targetColorRT);
    EXPECT_TRUE(s.targetAAColorRT);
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
        // This surface's app has no Metal device for a texture cache: the target
        // falls back to a plain texture.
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

// ---- The main display's Metal surface in its connection, with the Metal device ----
namespace
{
size_t CountLines(const std::vector<std::string>& log, const std::string& text)
{
    return size_t(std::count_if(log.begin(), log.end(),
                                [&](const std::string& line) { return line.find(text) != std::string::npos; }));
}

// The main display of a 160 x 90 point view at scale 2 (320 x 180 pixels) on
// Metal, as the application controller brings it up: the stand-in device, the
// connection's surface, and the engine's Metal device over the shell.
class MetalDisplayConnectionTest : public testing::Test
{
protected:
    void SetUp() override
    {
        SetRovedSelectedRenderingAPI(kRenderingAPIMetal);
        ASSERT_TRUE(CreateStandInMetalDevice());
        DisplayManager::Initialize();
        main = DisplayManager::Instance().MainDisplay();
        ASSERT_NE(main, nullptr);
        window = std::make_shared<UIWindow>(UIScreen::MainScreen().Bounds());
        RovedRenderingView::InitializeForAPI(kRenderingAPIMetal);
        view = std::make_shared<RovedView>(CGRect{{0, 0}, {160, 90}}, 2);
        main->CreateWithWindowAndView(window, view);
        MetalRenderingInit();
        InitMainDisplayRendering();
        metal::SetLogEnabled(true);
        metal::TakeLog();
    }
    void TearDown() override
    {
        if (device)
        {
            SetRealGfxDevice(nullptr);
            DeleteWithLabel(device, kMemGfxDevice);
        }
        metal::DrainGpu();
        metal::SetLogEnabled(false);
        metal::TakeLog();
        SetMetalShellFunctions({});
        DisplayManager::Shutdown();
        ResetMetalSelection();
        RovedRenderingView::InitializeForAPI(kRenderingAPINone);
        SetRovedSelectedRenderingAPI(kRenderingAPINone);
    }
    RovedDisplaySurfaceMTL& Surface() { return *main->SurfaceMTL(); }
    static MetalRenderSurface& Buffer(RenderBufferHandle handle) { return *static_cast<MetalRenderSurface*>(handle); }
    // The engine's Metal device, made as the engine makes it, over the shell's answers.
    void MakeDevice()
    {
        InstallMetalShellFunctions();
        device = GfxDeviceMetal::Create();
        ASSERT_NE(device, nullptr);
        SetRealGfxDevice(device);
    }
    // One engine frame that clears the back buffer; the log of its Metal calls.
    std::vector<std::string> RenderFrame()
    {
        metal::TakeLog();
        device->BeginFrame();
        const float grey[4] = {0.5f, 0.5f, 0.5f, 1};
        device->Clear(7, grey, 1.0f, 0);
        device->EndFrame();
        device->PresentFrame();
        metal::DrainGpu();
        return metal::TakeLog();
    }

    DisplayConnection* main = nullptr;
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<RovedView> view;
    GfxDeviceMetal* device = nullptr;
};
} // namespace

TEST_F(MetalDisplayConnectionTest, TheSurfaceIsMadeOnTheAppsDeviceWithItsOwnQueueAndAMetalSurfaceOnly)
{
    RovedDisplaySurfaceMTL& s = Surface();
    EXPECT_EQ(s.api, kRenderingAPIMetal);
    EXPECT_EQ(s.device.Get(), MetalDevice());
    EXPECT_EQ(s.layer, view->MetalLayer());
    ASSERT_TRUE(s.commandQueue);
    EXPECT_EQ(GetMainMetalCommandQueue(), s.commandQueue.Get());
    // A second start keeps the surface.
    InitMainDisplayRendering();
    EXPECT_EQ(main->SurfaceMTL(), &s);
    EXPECT_DEATH(main->SurfaceGLES(), "_surface->api != apiMetal");
}

// recreateSurface: measures the view, then runs each stage only when what it
// builds changed; between frames no drawable is held, so the layer stage runs
// each time, while inside a frame the same settings rebuild nothing.
// On Metal the game view has a layer of its own that may be sampled (not for
// drawing only), and its drawables follow the view's size in pixels; a rendering
// view has a Metal layer only once the process chose Metal layers for them.
TEST_F(MetalDisplayConnectionTest, TheGameViewsLayerIsSampledAndItsDrawablesFollowTheView)
{
    ASSERT_NE(view->MetalLayer(), nullptr);
    const auto game = std::make_shared<RovedView>(CGRect{{0, 0}, {160, 90}}, 2);
    EXPECT_FALSE(game->MetalLayer()->framebufferOnly);
    EXPECT_EQ(game->MetalLayer()->DrawableWidth(), 320u);
    EXPECT_EQ(game->MetalLayer()->DrawableHeight(), 180u);
    // Another rendering view keeps the layer's own setting.
    EXPECT_TRUE(RovedRenderingView(CGRect{{0, 0}, {10, 10}}, 1).MetalLayer()->framebufferOnly);

    // The view turns: its next layout sizes the drawables, and the frame after the
    // re-creation renders into a drawable of the new size.
    view->SetFrame(CGRect{{0, 0}, {90, 160}});
    view->LayoutSubviews();
    EXPECT_EQ(view->MetalLayer()->DrawableWidth(), 180u);
    EXPECT_EQ(view->MetalLayer()->DrawableHeight(), 320u);
    main->RecreateSurface(RenderingSurfaceParams{});
    EXPECT_EQ(Surface().systemWidth, 180u);
    BeginDisplayFrameMTL(Surface());
    ASSERT_TRUE(Surface().drawableTexture);
    EXPECT_EQ(Surface().drawableTexture->Width(), 180u);
    EXPECT_EQ(Surface().drawableTexture->Height(), 320u);
    EndDisplayFrameMTL(Surface());

    for (const int32_t api : {kRenderingAPINone, kRenderingAPIOpenGLES2})
    {
        RovedRenderingView::InitializeForAPI(api);
        EXPECT_EQ(RovedView(CGRect{{0, 0}, {10, 10}}, 1).MetalLayer(), nullptr);
    }
    // A view without a Metal layer gets no Metal surface.
    DisplayManager::Shutdown();
    DisplayManager::Initialize();
    main = DisplayManager::Instance().MainDisplay();
    main->CreateWithWindowAndView(window, std::make_shared<RovedView>(CGRect{{0, 0}, {160, 90}}, 2));
    InitMainDisplayRendering();
    EXPECT_EQ(main->Surface(), nullptr);
}

TEST_F(MetalDisplayConnectionTest, RecreateRunsOnlyTheStagesWhoseSettingsChanged)
{
    struct Case
    {
        const char* what;
        RenderingSurfaceParams params; // sampleCount, renderWidth, renderHeight, srgb, disableDepth, textureCache
        bool insideFrame;
        bool layer, target, depth, wrap;
    };
    const Case cases[] = {
        {"first build", {2, -1, -1, 0, 0, 0}, false, true, true, true, true},
        {"same, between frames", {2, -1, -1, 0, 0, 0}, false, true, false, false, true},
        {"same, inside a frame", {2, -1, -1, 0, 0, 0}, true, false, false, false, false},
        {"sRGB alone, inside a frame", {2, -1, -1, 1, 0, 0}, true, false, false, false, false},
        {"more samples", {4, -1, -1, 1, 0, 0}, false, true, true, true, true},
        {"another rendering size", {4, 100, 50, 1, 0, 0}, false, true, true, true, true},
        {"texture cache", {4, 100, 50, 1, 0, 1}, false, true, true, false, true},
        {"depth setting", {4, 100, 50, 1, 1, 1}, false, true, false, true, true},
    };
    RovedDisplaySurfaceMTL& s = Surface();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (c.insideFrame)
            BeginDisplayFrameMTL(s);
        // Marks each stage would undo.
        s.layer->framebufferOnly = true;
        if (s.engineDepthBuffer)
            Buffer(s.engineDepthBuffer).texture = {};
        metal::TakeLog();
        main->RecreateSurface(c.params);
        const std::vector<std::string> log = metal::TakeLog();
        EXPECT_EQ(!s.layer->framebufferOnly, c.layer);
        EXPECT_EQ(CountLines(log, "setLabel \"targetAAColorRT\"") == 1, c.target) << testing::PrintToString(log);
        EXPECT_EQ(CountLines(log, "Depth32Float") == 1, c.depth);
        EXPECT_EQ(bool(Buffer(s.engineDepthBuffer).texture), c.wrap);
        EndDisplayFrameMTL(s);
    }
    // What the last case stored, from the view's size in pixels.
    EXPECT_EQ(s.systemWidth, 320u);
    EXPECT_EQ(s.systemHeight, 180u);
    EXPECT_EQ(s.layer->DrawableWidth(), 320u) << "the layer's drawables are the screen's size";
    EXPECT_EQ(s.targetWidth, 100u);
    EXPECT_EQ(s.sampleCount, 4);
    EXPECT_EQ(s.srgb, 1);
}

// The device renders each frame into the main display's buffers as they are at
// the frame's start, on the display's queue, and the shell presents the
// drawable on the command buffer that rendered it; a separate target is copied
// onto the drawable first.
TEST_F(MetalDisplayConnectionTest, EachFrameRendersIntoTheDrawableAndPresentsItOnTheFramesCommandBuffer)
{
    struct Case
    {
        const char* what;
        RenderingSurfaceParams params;
        bool copied;
    };
    const Case cases[] = {
        {"screen-sized", {0, -1, -1, 0, 0, 0}, false},
        {"multisampled", {4, -1, -1, 0, 0, 0}, false},
        {"smaller target", {0, 100, 50, 0, 0, 0}, true},
    };
    RovedAppController app;
    ASSERT_NO_FATAL_FAILURE(MakeDevice());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        main->RecreateSurface(c.params);
        RovedDisplaySurfaceMTL& s = Surface();
        SetMainDisplayBackBuffers(s.engineColorBuffer, s.engineDepthBuffer);
        for (int frame = 0; frame < 2; ++frame)
        {
            metal::TakeLog();
            device->BeginFrame();
            ASSERT_TRUE(s.drawable);
            const std::string drawable = s.drawable->Name();
            const std::string drawableTexture = s.drawableTexture->Name();
            // The back buffer is the engine's colour buffer of this frame.
            auto* back = static_cast<MetalRenderSurface*>(device->GetBackBufferColorSurface());
            EXPECT_EQ(back->texture.Get(), Buffer(s.engineColorBuffer).texture.Get());
            EXPECT_EQ(back->second.Get(), Buffer(s.engineColorBuffer).second.Get());
            EXPECT_EQ(back->samples, c.params.sampleCount > 1 ? c.params.sampleCount : 1);
            const std::string commandBuffer = MetalCurrentCommandBuffer()->Name();
            const float grey[4] = {0.5f, 0.5f, 0.5f, 1};
            device->Clear(7, grey, 1.0f, 0);
            device->EndFrame();
            device->PresentFrame();
            metal::DrainGpu();
            const std::vector<std::string> log = metal::TakeLog();
            EXPECT_EQ(CountLines(log, commandBuffer + " presentDrawable " + drawable), 1u)
                << testing::PrintToString(log);
            EXPECT_EQ(CountLines(log, commandBuffer + " commit"), 1u);
            // A copy onto the drawable is a pass whose colour is the drawable's texture.
            EXPECT_EQ(CountLines(log, "color0 " + drawableTexture + " ") == 1, c.copied || c.params.sampleCount <= 1);
            EXPECT_FALSE(s.drawable) << "the frame's end lets the drawable go";
        }
    }
}

TEST_F(MetalDisplayConnectionTest, AFrameWithoutADrawableRendersAndPresentsNothingAndTheNextOneTriesAgain)
{
    RovedAppController app;
    ASSERT_NO_FATAL_FAILURE(MakeDevice());
    main->RecreateSurface(RenderingSurfaceParams{});
    Surface().layer->SetDrawablesAvailable(false);
    std::vector<std::string> log = RenderFrame();
    EXPECT_EQ(CountLines(log, "presentDrawable"), 0u) << testing::PrintToString(log);
    Surface().layer->SetDrawablesAvailable(true);
    log = RenderFrame();
    EXPECT_EQ(CountLines(log, "presentDrawable"), 1u) << testing::PrintToString(log);
}

// Under a threaded device the frame is presented on the render thread while the
// main thread runs the next one: that thread shows the drawable, and a
// resolution the main thread asked for is rebuilt by the main thread (on the
// render thread it would change the buffers' sizes under the main thread's reads).
TEST_F(MetalDisplayConnectionTest, ARenderThreadsPresentShowsTheDrawableAndLeavesTheRebuildToTheMainThread)
{
    RovedAppController app;
    ASSERT_NO_FATAL_FAILURE(MakeDevice());
    main->RecreateSurface(RenderingSurfaceParams{});
    RovedDisplaySurfaceMTL& s = Surface();
    main->RequestRenderingResolution(CGSize{160, 90});
    std::vector<std::string> log;
    std::thread renderThread([&] { log = RenderFrame(); });
    renderThread.join();
    EXPECT_EQ(CountLines(log, "presentDrawable"), 1u) << testing::PrintToString(log);
    EXPECT_EQ(s.targetWidth, 320u) << "the render thread rebuilt the surface";

    DisplayManager::Instance().ApplyRequestedResolutions();
    EXPECT_EQ(s.targetWidth, 160u);
    EXPECT_EQ(s.targetHeight, 90u);
    EXPECT_EQ(MetalRecordOf(s.engineColorBuffer)->width, 160);
    // What the render thread left the main thread's next turn goes with the test.
    NSRunLoop::Main().AttachBackend(nullptr);
}

// The application controller holds the present back for the extra frames after
// a surface rebuild and while the app is inactive: no drawable is presented.
TEST_F(MetalDisplayConnectionTest, AHeldBackPresentShowsNoDrawable)
{
    ASSERT_NO_FATAL_FAILURE(MakeDevice());
    main->RecreateSurface(RenderingSurfaceParams{});
    EXPECT_EQ(CountLines(RenderFrame(), "presentDrawable"), 0u) << "no application controller, nothing presents";
    RovedAppController app;
    const struct
    {
        bool suppressed;
        bool inactive;
        size_t presents;
    } cases[] = {{false, false, 1}, {true, false, 0}, {false, true, 0}};
    for (const auto& c : cases)
    {
        suppressPresent = c.suppressed;
        appInactive = c.inactive;
        EXPECT_EQ(CountLines(RenderFrame(), "presentDrawable"), c.presents) << c.suppressed << c.inactive;
    }
    suppressPresent = false;
    appInactive = false;
}

// A target asked to live in a pixel buffer is made through the app device's
// Metal texture cache; when no cache can be made it is a plain texture.
TEST_F(MetalDisplayConnectionTest, ACacheBackedTargetLivesInAPixelBufferOfTheMetalTextureCache)
{
    RovedDisplaySurfaceMTL& s = Surface();
    main->RecreateSurface({0, -1, -1, 0, 0, 1});
    ASSERT_TRUE(s.cvTextureCache);
    ASSERT_TRUE(s.cvImageBuffer);
    EXPECT_EQ(s.cvImageBuffer->Width(), 320);
    EXPECT_EQ(s.cvImageBuffer->Height(), 180);
    ASSERT_TRUE(s.targetColorRT);
    EXPECT_EQ(s.targetColorRT.Get(), GetMetalTextureFromCVTextureCache(s.cvTextureCacheTexture));
    EXPECT_EQ(s.targetColorRT->Format(), metal::PixelFormat::BGRA8Unorm);
    EXPECT_EQ(s.targetColorRT->GetLabel(), "targetColorRT");
    EXPECT_EQ(Buffer(s.engineColorBuffer).texture.Get(), s.targetColorRT.Get());
    // A re-creation after present keeps asking for the cache it had.
    main->RequestRenderingResolution(CGSize{160, 90});
    main->Present();
    EXPECT_TRUE(s.cvTextureCache);
    EXPECT_EQ(s.cvImageBuffer->Width(), 160);

    main->RecreateSurface({0, -1, -1, 0, 0, 0});
    EXPECT_FALSE(s.cvTextureCache);
    EXPECT_FALSE(s.cvTextureCacheTexture);
    EXPECT_FALSE(s.cvImageBuffer);
    EXPECT_FALSE(s.targetColorRT) << "screen-sized without a cache: no target";

    ResetMetalSelection(); // no device to make a cache on
    ConsoleCapture console;
    main->RecreateSurface({0, -1, -1, 0, 0, 1});
    EXPECT_NE(console.Text().find("Error at CVOpenGLESTextureCacheCreate: -6661"), std::string::npos)
        << console.Text();
    EXPECT_FALSE(s.cvTextureCache);
    ASSERT_TRUE(s.targetColorRT);
    EXPECT_EQ(s.targetColorRT->GetLabel(), "targetColorRT");
    EXPECT_EQ(Buffer(s.engineColorBuffer).texture.Get(), s.targetColorRT.Get());
}

// On Metal each sampled video or camera frame is a Metal texture holding the
// frame's pixels; the texture the last frame let go of takes the next one.
TEST_F(MetalDisplayConnectionTest, SampledFramesBecomeMetalTexturesOfTheCache)
{
    CMVideoSampling sampling;
    VideoSamplingInit(sampling);
    ASSERT_TRUE(sampling.cvTextureCache);
    auto sample = std::make_shared<CMSampleBuffer>();
    sample->imageBuffer = NewCachePixelBuffer(4, 2);
    std::vector<uint8_t> texels(4 * 2 * 4);
    uintptr_t first = 0;
    for (int frame = 0; frame < 3; ++frame)
    {
        for (size_t i = 0; i < texels.size(); ++i)
            sample->imageBuffer->BaseAddress()[i] = uint8_t(i * 7 + frame);
        size_t width = 0, height = 0;
        metal::TakeLog();
        const uintptr_t handle = VideoSamplingSample(sampling, sample, width, height);
        const std::vector<std::string> log = metal::TakeLog();
        ASSERT_NE(handle, 0u);
        EXPECT_EQ(width, 4u);
        EXPECT_EQ(height, 2u);
        auto* texture = reinterpret_cast<metal::Texture*>(handle);
        EXPECT_EQ(texture, GetMetalTextureFromCVTextureCache(sampling.cvTextureCacheTexture));
        EXPECT_EQ(VideoSamplingLastTexture(sampling), handle);
        EXPECT_EQ(texture->Format(), metal::PixelFormat::BGRA8Unorm);
        texture->GetBytes(texels.data(), 16, {0, 0, 0, 4, 2, 1}, 0);
        EXPECT_EQ(texels[5], uint8_t(5 * 7 + frame));
        if (frame == 0)
            first = handle;
        else
        {
            EXPECT_EQ(handle, first) << "the released texture is filled again";
            EXPECT_EQ(CountLines(log, "newTextureWithDescriptor"), 0u);
        }
    }
    // A buffer that is not the size asked for makes no texture.
    ConsoleCapture console;
    EXPECT_FALSE(NewCacheTexture(sampling.cvTextureCache, sample->imageBuffer, 8, 2));
    EXPECT_NE(console.Text().find("Error at CVOpenGLESTextureCacheCreateTextureFromImage: -6661"), std::string::npos);
    VideoSamplingRelease(sampling);
    EXPECT_FALSE(sampling.cvTextureCache);
    EXPECT_EQ(VideoSamplingLastTexture(sampling), 0u);
}

// A screen plugged in while the engine is inside the main display's frame gets
// its surface on the engine's first size request and its own drawable at once;
// the main display keeps the drawable the frame renders into.
TEST_F(MetalDisplayConnectionTest, APluggedInScreenJoinsTheFrameWithItsOwnDrawable)
{
    RovedDisplaySurfaceMTL& mainSurface = Surface();
    main->RecreateSurface(RenderingSurfaceParams{});
    DisplayManager::Instance().StartFrameRendering();
    ASSERT_TRUE(mainSurface.drawable);
    metal::Drawable* mainDrawable = mainSurface.drawable.Get();

    UIScreenConfiguration external;
    external.width = 400;
    external.height = 300;
    external.scale = 1;
    UIScreen* screen = UIScreen::Connect(external);
    int32_t width = 0, height = 0;
    GetDisplayRenderingSize(screen, &width, &height);
    EXPECT_EQ(width, 400);
    EXPECT_EQ(height, 300);
    DisplayConnection* connection = DisplayManager::Instance().Display(screen);
    ASSERT_NE(connection, nullptr);
    ASSERT_NE(connection->SurfaceMTL(), nullptr);
    EXPECT_TRUE(connection->SurfaceMTL()->drawable);
    EXPECT_EQ(connection->SurfaceMTL()->drawableTexture->Width(), 400u);
    EXPECT_EQ(mainSurface.drawable.Get(), mainDrawable);
    // The frame's end lets both go.
    DisplayManager::Instance().EndFrameRendering();
    EXPECT_FALSE(connection->SurfaceMTL()->drawable);
    EXPECT_FALSE(mainSurface.drawable);
    EXPECT_TRUE(UIScreen::Disconnect(screen));
    EXPECT_EQ(DisplayManager::Instance().Display(screen), nullptr);
}

namespace
{
GfxDevice* MakeMetalDevice(int32_t renderer, uint32_t)
{
    return renderer == kGfxRendererMetal ? GfxDeviceMetal::Create() : nullptr;
}

// The current device: the Metal device itself, or a threaded client in front of it.
GfxDevice* MakeCurrentMetalDevice(bool threaded)
{
    GfxDevice* current =
        threaded ? GfxDeviceClient::Create(kGfxRendererMetal, true) : CreateRealGfxDevice(kGfxRendererMetal, 0);
    if (current != nullptr && !threaded)
        SetRealGfxDevice(current);
    SetGfxDevice(current);
    return current;
}

void DestroyCurrentMetalDevice(GfxDevice* current, bool threaded)
{
    SetGfxDevice(nullptr);
    if (threaded)
        DeleteWithLabel(static_cast<GfxDeviceClient*>(current), kMemGfxDevice);
    else
    {
        SetRealGfxDevice(nullptr);
        DeleteWithLabel(current, kMemGfxDevice);
    }
}

// One frame that clears the back buffer, drawn to its end on the GPU.
void DrawClearedFrame(GfxDevice& device)
{
    device.BeginFrame();
    const float grey[4] = {0.5f, 0.5f, 0.5f, 1};
    device.Clear(7, grey, 1.0f, 0);
    device.EndFrame();
    device.PresentFrame();
    device.FinishRendering();
    metal::DrainGpu();
}
} // namespace

// The shell's buffers are records the current device makes, within its thread
// ownership: the Metal device's own, or a threaded client's handles over the
// Metal device's records, which exist at once. The shell's description goes on
// both, the Metal device is handed its own records, and the frame is drawn into
// the display's drawable either way.
TEST_F(MetalDisplayConnectionTest, TheShellsBuffersAreTheCurrentDevicesRecordsDirectOrThreaded)
{
    RovedAppController app;
    InstallMetalShellFunctions();
    SetRealGfxDeviceFactory(&MakeMetalDevice);
    RovedDisplaySurfaceMTL& s = Surface();
    for (bool threaded : {false, true})
    {
        SCOPED_TRACE(threaded ? "threaded" : "direct");
        GfxDevice* current = MakeCurrentMetalDevice(threaded);
        ASSERT_NE(current, nullptr);
        // The buffers made before a device existed go, new ones come from the device.
        FreeEngineBuffersMTL(s);
        main->RecreateSurface(RenderingSurfaceParams{});

        for (RenderBufferHandle handle : {s.engineColorBuffer, s.engineDepthBuffer, s.systemColorBuffer})
        {
            MetalRenderSurface* real = MetalRecordOf(handle);
            ASSERT_NE(real, nullptr);
            EXPECT_EQ(handle != real, threaded);
            EXPECT_EQ(current->GetRealRenderSurface(handle), real);
            for (const RenderSurfaceBase* record : {handle, static_cast<RenderSurfaceBase*>(real)})
            {
                EXPECT_EQ(record->width, 320);
                EXPECT_EQ(record->height, 180);
                EXPECT_EQ(record->dimension, 2);
            }
        }
        // A placeholder has one sample and no storage; the depth buffer holds the depth texture.
        for (const RenderSurfaceBase* record :
             {s.systemColorBuffer, static_cast<RenderSurfaceBase*>(MetalRecordOf(s.systemColorBuffer))})
        {
            EXPECT_EQ(record->flags, uint32_t(kRenderSurfaceFlagCreationFailed));
            EXPECT_EQ(record->samples, 1);
            EXPECT_EQ(record->isColor, 1);
        }
        EXPECT_EQ(MetalRecordOf(s.engineDepthBuffer)->texture.Get(), s.depthTexture.Get());
        EXPECT_EQ(MetalRecordOf(s.engineDepthBuffer)->flags, 0u);

        SetMainDisplayBackBuffers(s.engineColorBuffer, s.engineDepthBuffer);
        metal::TakeLog();
        DrawClearedFrame(*current);
        const std::vector<std::string> log = metal::TakeLog();
        EXPECT_EQ(CountLines(log, " presentDrawable "), 1u) << testing::PrintToString(log);
        // The frame's pass clears the drawable's texture.
        const std::string& first = log.empty() ? std::string() : log.front();
        const std::string drawableTexture = first.substr(first.rfind(' ') + 1);
        EXPECT_EQ(CountLines(log, "color0 " + drawableTexture + " "), 1u) << testing::PrintToString(log);
        EXPECT_EQ(GetRealGfxDevice().GetBackBufferColorSurface()->width, 320);

        FreeEngineBuffersMTL(s);
        DestroyCurrentMetalDevice(current, threaded);
    }
    SetRealGfxDeviceFactory(nullptr);
}

// The render thread wraps each frame's drawable into the shell's buffers while
// the main thread runs on: the main thread reads the buffers' handles and
// sizes meanwhile, which the render thread leaves alone (the thread
// sanitizer's run of these tests sees any write).
TEST_F(MetalDisplayConnectionTest, TheMainThreadReadsTheBuffersWhileTheRenderThreadWrapsEachFramesDrawable)
{
    RovedAppController app;
    InstallMetalShellFunctions();
    SetRealGfxDeviceFactory(&MakeMetalDevice);
    RovedDisplaySurfaceMTL& s = Surface();
    GfxDevice* current = MakeCurrentMetalDevice(true);
    ASSERT_NE(current, nullptr);
    FreeEngineBuffersMTL(s);
    main->RecreateSurface(RenderingSurfaceParams{});
    SetMainDisplayBackBuffers(s.engineColorBuffer, s.engineDepthBuffer);
    const RenderBufferHandle color = s.engineColorBuffer;
    metal::TakeLog();
    int32_t widths = 0;
    for (int frame = 0; frame < 20; ++frame)
    {
        current->BeginFrame();
        const float grey[4] = {0.5f, 0.5f, 0.5f, 1};
        current->Clear(7, grey, 1.0f, 0);
        current->EndFrame();
        current->PresentFrame();
        widths += s.engineColorBuffer == color ? s.engineColorBuffer->width : 0;
    }
    current->FinishRendering();
    metal::DrainGpu();
    EXPECT_EQ(widths, 20 * 320);
    EXPECT_EQ(CountLines(metal::TakeLog(), " presentDrawable "), 20u);
    FreeEngineBuffersMTL(s);
    DestroyCurrentMetalDevice(current, true);
    SetRealGfxDeviceFactory(nullptr);
    // The main thread's part of each present was left for its next turn.
    NSRunLoop::Main().AttachBackend(nullptr);
}

// A target of another size is copied onto the drawable by the final blit, which
// gives the target's real record a texture ID of the Metal device. The ID stays
// while the buffers are wrapped again, and the device forgets it when the
// buffer is freed, also when a threaded client's handle stands in front.
TEST_F(MetalDisplayConnectionTest, TheFinalBlitsSourceKeepsItsTextureIDUntilItIsFreedDirectOrThreaded)
{
    RovedAppController app;
    InstallMetalShellFunctions();
    SetRealGfxDeviceFactory(&MakeMetalDevice);
    RovedDisplaySurfaceMTL& s = Surface();
    for (bool threaded : {false, true})
    {
        SCOPED_TRACE(threaded ? "threaded" : "direct");
        GfxDevice* current = MakeCurrentMetalDevice(threaded);
        ASSERT_NE(current, nullptr);
        FreeEngineBuffersMTL(s);
        main->RecreateSurface({0, 100, 50, 0, 0, 0});
        SetMainDisplayBackBuffers(s.engineColorBuffer, s.engineDepthBuffer);
        DrawClearedFrame(*current);
        auto& metalDevice = static_cast<GfxDeviceMetal&>(GetRealGfxDevice());
        const TextureID blitted = MetalRecordOf(s.engineColorBuffer)->textureID;
        ASSERT_NE(blitted.id, 0);
        ASSERT_NE(metalDevice.FindTexture(blitted), nullptr);

        // Wrapped again over a target of a new size, the buffer keeps its ID.
        main->RecreateSurface({0, 120, 60, 0, 0, 0});
        DrawClearedFrame(*current);
        EXPECT_EQ(MetalRecordOf(s.engineColorBuffer)->textureID.id, blitted.id);

        FreeEngineBuffersMTL(s);
        EXPECT_EQ(metalDevice.FindTexture(blitted), nullptr);
        DestroyCurrentMetalDevice(current, threaded);
    }
    SetRealGfxDeviceFactory(nullptr);
}
