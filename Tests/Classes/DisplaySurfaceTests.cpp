/*
 * Google Test cases that exercise the main display's OpenGL ES surface, the list of connected
 * screens and the choice of Metal. The surface tests share a fixture whose Start makes a context,
 * ties a window and view to the main display and initialises rendering; a test then recreates the
 * surface with chosen parameters and checks the outcome. Outcomes are read from a call logger that
 * stands in for GL and counts calls, or from pixels read back from a working context. Much of the
 * state is process-wide (selected API, display manager, present flags, device root folder), so
 * Start must come before any surface is used, and teardown or the end of a test resets what would
 * leak into the next.
 */
#include "Classes/Shell/RovedAppController.h"
#include "Classes/Shell/Roved/CVTextureCache.h"
#include "Classes/Shell/Roved/DisplayManager.h"
#include "Classes/Shell/Roved/DisplaySurfaceGLES.h"
#include "Classes/Shell/Roved/GLESContextGlue.h"
#include "Classes/Shell/Roved/MetalStandInDisplay.h"
#include "Classes/Shell/ShellRuntime.h"
#include "Classes/Shell/UI/RovedView.h"
#include "Classes/Shell/UI/SplashScreen.h"
#include "External/Foundation/NSBundle.h"
#include "External/Foundation/NSClassRegistry.h"
#include "External/OpenGLES/EAGLContext.h"
#include "External/OpenGLES/GLCallLogger.h"
#include "External/UIKit/UIScreen.h"
#include "External/Platform/PlatformFolders.h"
#include "External/UIKit/UIView.h"
#include "Managed/Engine/iPhone/Display.h"
#include "Runtime/GfxDeviceGLES/DisplayGlueGLES.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/iPhone/DeferredNotifications.h"
#include "Runtime/iPhone/DisplayEntryPoints.h"
#include "Runtime/iPhone/EngineEntryPoints.h"
#include "Runtime/iPhone/ScreenManagerIPhone.h"
#include "Runtime/iPhone/ShellEntryPoints.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ScriptingTestSupport.h"
#include "Tests/Support/TemporaryFolder.h"
#include "Tests/Support/TestRequirements.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{
// The main display of a 160 x 90 point view at scale 2 (320 x 180 pixels), on
// an OpenGL ES 3 context; the device's GL is Mesa's, or the call logger.
class DisplaySurfaceTest : public testing::Test
{
protected:
    // With the logger, an OpenGL ES 2 selection reports the given extensions. A
    // helper's skip or failure ends only the helper: callers stop after it too.
    void Start(bool logged, int32_t api = kRenderingAPIOpenGLES3, std::vector<std::string> extensions = {})
    {
        // The context is made first, so a machine without one skips before the selected API or the
        // main context has been changed.
        std::shared_ptr<EAGLContext> context = EAGLContext::InitWithAPI(api);
        if (!context)
            ROVED_SKIP_WITHOUT(kRequiresGLES) << "no OpenGL ES context here";
        SetRovedSelectedRenderingAPI(api);
        SetMainEAGLContext(context);
        // If an earlier test left a manager behind, this call logs an error and keeps the old
        // instance; the console is cleared at the end of Start.
        DisplayManager::Initialize();
        main = DisplayManager::Instance().MainDisplay();
        ASSERT_NE(main, nullptr);
        window = std::make_shared<UIWindow>(UIScreen::MainScreen().Bounds());
        view = std::make_shared<UIView>(CGRect{{0, 0}, {160, 90}});
        view->SetContentScaleFactor(2);
        main->CreateWithWindowAndView(window, view);
        if (logged)
        {
            // The logger's answers must be in place before the context is initialised through
            // ProcAddress, because the rendering flags are derived from the version and extensions
            // it reports.
            logger.emplace();
            logger->strings[GL_VERSION] = api == kRenderingAPIOpenGLES3 ? "OpenGL ES 3.0" : "OpenGL ES 2.0";
            logger->extensions = std::move(extensions);
            logger->integers[GL_MAX_SAMPLES] = 4;
            logger->integers[GL_MAJOR_VERSION] = 3;
        }
        // A failed ASSERT returns from Start alone, which is why tests wrap the call in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(logged ? GLESContextInitWithResolver(&GLCallLogger::ProcAddress) : GLESContextInit());
        InitRenderingGLES();
        // Drops whatever setup printed, so a later search for "OpenGLES error" sees just the
        // output of the test itself.
        console.Clear();
    }
    void TearDown() override
    {
        // Runs even when Start was skipped or failed part way. The fixture's members are destroyed
        // after TearDown, so the logger still exists to receive any GL calls made by the shutdown.
        GLESContextShutdown();
        SetRovedSelectedRenderingAPI(kRenderingAPINone);
    }
    // Dereferences the surface without a check, so call it once RecreateSurface has built one.
    RovedDisplaySurfaceGLES& Surface() { return *main->SurfaceGLES(); }
    size_t Created() const
    {
        // Counts generating calls, not object names: one glGenTextures call for two textures adds
        // 1. It needs a logger, so the test must have started with logged set to true, and
        // clearing the logger's calls sets it back to zero.
        return logger->Count("glGenFramebuffers") + logger->Count("glGenRenderbuffers") +
               logger->Count("glGenTextures");
    }

    // Members are destroyed in reverse order, so the view and window are released while the logger
    // and this capture still exist.
    ConsoleCapture console;
    std::optional<GLCallLogger> logger;
    // Borrowed from the display manager and not owned here; null until Start has run.
    DisplayConnection* main = nullptr;
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<UIView> view;
};
} // namespace

TEST_F(DisplaySurfaceTest, ScreenSizedSurfaceRendersStraightIntoTheScreen)
{
    // The macro returns on a fatal failure but not on a skip, hence the separate IsSkipped check
    // that follows each such call.
    ASSERT_NO_FATAL_FAILURE(Start(true));
    if (IsSkipped())
        return;
    main->RecreateSurface(RenderingSurfaceParams{});
    const RovedDisplaySurfaceGLES& s = Surface();
    EXPECT_EQ(s.systemWidth, 320u);
    EXPECT_EQ(s.systemHeight, 180u);
    EXPECT_NE(s.systemFramebuffer, 0u);
    // A framebuffer name of 0 means the stage was not built: default parameters ask for no other
    // size and no multisampling, so neither an intermediate target nor a resolve is needed.
    EXPECT_EQ(s.targetFramebuffer, 0u);
    EXPECT_EQ(s.msaaFramebuffer, 0u);
    ASSERT_NE(s.engineColorBuffer, nullptr);
    EXPECT_EQ(s.systemColorBuffer, nullptr);
    // The glue maps a colour and depth pair to a framebuffer name; getting the system one back
    // proves the engine draws into the screen's buffer with no copy in between.
    EXPECT_EQ(DisplayGlueGLES::Get()->FramebufferOf(s.engineColorBuffer, s.engineDepthBuffer), s.systemFramebuffer);
}

TEST_F(DisplaySurfaceTest, RecreateRebuildsOnlyTheStagesThatChanged)
{
    ASSERT_NO_FATAL_FAILURE(Start(true));
    if (IsSkipped())
        return;
    main->RecreateSurface(RenderingSurfaceParams{});
    const uint32_t systemFramebuffer = Surface().systemFramebuffer;
    // The handle's address is kept to show later that a rebuild reuses the same object, so code
    // holding the handle stays valid across a resize.
    RenderBufferHandle const engineColor = Surface().engineColorBuffer;

    // sRGB alone: nothing is built or wrapped again.
    logger->ClearCalls();
    RenderingSurfaceParams srgb;
    srgb.srgb = true;
    // The request differs from the previous one in the sRGB field alone, so every created or
    // deleted object counted below would be an unneeded rebuild.
    main->RecreateSurface(srgb);
    EXPECT_EQ(Created(), 0u);
    EXPECT_EQ(logger->Count("glDeleteFramebuffers") + logger->Count("glDeleteRenderbuffers"), 0u);
    EXPECT_EQ(Surface().srgb, 1);

    // A new rendering size: target, depth and engine buffers, not the screen's.
    logger->ClearCalls();
    RenderingSurfaceParams smaller;
    // 100 x 50 differs from the screen's 320 x 180, so the engine can no longer draw straight into
    // the screen and a target has to be inserted.
    smaller.renderWidth = 100;
    smaller.renderHeight = 50;
    main->RecreateSurface(smaller);
    const RovedDisplaySurfaceGLES& s = Surface();
    EXPECT_EQ(s.systemFramebuffer, systemFramebuffer);
    EXPECT_EQ(logger->Count("glGenTextures"), 1u);      // the target
    EXPECT_EQ(logger->Count("glGenFramebuffers"), 1u);  // its framebuffer only
    EXPECT_EQ(logger->Count("glGenRenderbuffers"), 1u); // the depth
    EXPECT_NE(s.targetFramebuffer, 0u);
    EXPECT_EQ(s.targetWidth, 100u);
    EXPECT_EQ(s.engineColorBuffer, engineColor); // the handle is kept, pointed elsewhere
    EXPECT_EQ(s.engineColorBuffer->width, 100);
    // With the engine drawing into a target, the screen gets a wrapper of its own as the
    // destination of the copy; for a screen-sized surface this pointer is null.
    ASSERT_NE(s.systemColorBuffer, nullptr);
    EXPECT_EQ(s.systemColorBuffer->width, 320);
    EXPECT_EQ(DisplayGlueGLES::Get()->FramebufferOf(s.systemColorBuffer, s.systemDepthBuffer), systemFramebuffer);
}

TEST_F(DisplaySurfaceTest, RequestedResolutionTakesEffectAfterPresentAndKeepsTheSettings)
{
    ASSERT_NO_FATAL_FAILURE(Start(true));
    if (IsSkipped())
        return;
    RenderingSurfaceParams params;
    params.sampleCount = 2;
    params.disableDepthAndStencil = true;
    main->RecreateSurface(params);
    // A size of 0 x 0 ends up as the screen's own size. Until the present it reads back as the 0
    // that was asked for; afterwards it reads 320 x 180.
    main->RequestRenderingResolution(CGSize{0, 0});
    EXPECT_EQ(main->RequestedRenderingSize().width, 0);
    // The request is applied here, and the rebuild must carry over the two samples and the missing
    // depth buffer instead of falling back to defaults.
    main->Present();
    EXPECT_EQ(main->RequestedRenderingSize().width, 320);
    EXPECT_EQ(main->RequestedRenderingSize().height, 180);
    EXPECT_EQ(Surface().sampleCount, 2);
    EXPECT_EQ(Surface().disableDepthAndStencil, 1);
    EXPECT_EQ(Surface().depthRenderbuffer, 0u);
}

TEST_F(DisplaySurfaceTest, MultisampledSurfaceResolvesIntoTheScreenAndKeepsItsColour)
{
    ASSERT_NO_FATAL_FAILURE(Start(false));
    if (IsSkipped())
        return;
    RenderingSurfaceParams params;
    params.sampleCount = 4;
    main->RecreateSurface(params);
    RovedDisplaySurfaceGLES& s = Surface();
    ASSERT_NE(s.msaaFramebuffer, 0u);
    EXPECT_EQ(s.targetFramebuffer, 0u);
    // The engine's buffers now lead to the multisampled framebuffer, so its drawing reaches the
    // screen only through the resolve done while preparing the present.
    EXPECT_EQ(DisplayGlueGLES::Get()->FramebufferOf(s.engineColorBuffer, s.engineDepthBuffer), s.msaaFramebuffer);
    SetMainDisplayBackBuffers(s.engineColorBuffer, s.engineDepthBuffer);
    s.screenshotEnabled = 1;

    // The engine's frame: the multisampled framebuffer cleared to one colour.
    GLApiTable& gl = DisplayGlueGLES::Get()->GL();
    // The first argument selects the binding: 0 is used before clearing or drawing, 1 before
    // reading pixels back.
    BindFramebufferGLES(0, s.msaaFramebuffer);
    gl.glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    gl.glClear(GL_COLOR_BUFFER_BIT);

    // The screenshot reads the screen's framebuffer, and the discards that
    // follow it must not take the colour about to be shown.
    int32_t shotWidth = 0;
    uint32_t shotPixel = 0;
    // The callback writes to local variables by reference, so it has to run before the test
    // returns; the checks straight after PreparePresentGLES expect it to have run by then.
    RequestScreenshot(
        [&](int32_t width, int32_t, const uint8_t* rgba)
        {
            shotWidth = width;
            std::memcpy(&shotPixel, rgba, 4);
        });
    PreparePresentGLES(s);
    EXPECT_EQ(shotWidth, 320);
    // The bytes are red 00, green FF, blue 00, alpha FF; copied into a 32-bit integer on a
    // little-endian machine they read as 0xFF00FF00, opaque green.
    EXPECT_EQ(shotPixel, 0xFF00FF00u);

    BindFramebufferGLES(1, s.systemFramebuffer);
    uint8_t pixel[4] = {};
    // Reads the middle of the 320 x 180 screen buffer, after the resolve and before the present.
    // The multisampled framebuffer could not be read this way, as OpenGL ES 3 refuses glReadPixels
    // on one.
    gl.glReadPixels(160, 90, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[0], 0);
    EXPECT_EQ(pixel[1], 255);
    EXPECT_EQ(pixel[3], 255);
    PresentScreenGLES(s);
    EXPECT_EQ(main->Layer()->presentCount, 1u);
    // GL errors show up as console text and not as return values, so the absence of that text is
    // part of the result.
    EXPECT_EQ(console.Text().find("OpenGLES error"), std::string::npos) << console.Text();
}

// The OpenGL ES device reaches the displays only through the shell's rendering
// calls: the main display's buffers and context, and the present, which the
// application controller lets through unless it is suppressed or the app is
// inactive.
TEST_F(DisplaySurfaceTest, TheDevicePresentsThroughTheApplicationControllerUnlessThePresentIsHeldBack)
{
    ASSERT_NO_FATAL_FAILURE(Start(true));
    if (IsSkipped())
        return;
    main->RecreateSurface(RenderingSurfaceParams{});
    RovedDisplaySurfaceGLES& s = Surface();
    EXPECT_EQ(GetMainDisplayColorBuffer(), s.engineColorBuffer);
    EXPECT_EQ(GetMainDisplayDepthBuffer(), s.engineDepthBuffer);
    EXPECT_EQ(GetCurrentContext(), s.context.get()) << "the device works in the main display's context";
    // Clears the current context first, so the next check proves that GLESContextMakeCurrent
    // brings back the display's own context and does not merely find it still set.
    GLESContextClearCurrent();
    EXPECT_EQ(GetCurrentContext(), nullptr);
    GLESContextMakeCurrent();
    EXPECT_EQ(GLESContextGetCurrent(), s.context.get());

    GLESContextPresent();
    EXPECT_EQ(main->Layer()->presentCount, 0u) << "no application controller, nothing presents";
    // From here on the controller exists, and the same present call that did nothing above now
    // reaches the layer.
    RovedAppController app;
    const struct
    {
        bool suppressed;
        bool inactive;
        // A running total, not a count per row: the first row presents once, the two held-back
        // rows leave it at 1, and the last row brings it to 2, which shows that neither flag
        // sticks.
        uint64_t presents;
    } cases[] = {{false, false, 1}, {true, false, 1}, {false, true, 1}, {false, false, 2}};
    for (const auto& c : cases)
    {
        suppressPresent = c.suppressed;
        appInactive = c.inactive;
        GLESContextPresent();
        EXPECT_EQ(main->Layer()->presentCount, c.presents) << c.suppressed << c.inactive;
    }
    // Both flags are globals and would hold back presents in later tests. The loop uses EXPECT,
    // not ASSERT, so a failed row still gets here.
    suppressPresent = false;
    appInactive = false;
}

TEST(DisplayManagerTests, SecondInitializeIsReportedAndKeepsTheInstance)
{
    // Whatever asked for the instance before this test (any code reaching
    // DisplayManager::Instance makes one) has its manager shut down first.
    DisplayManager::Shutdown();
    ConsoleCapture console;
    LogCapture log;
    DisplayManager::Initialize();
    DisplayManager* first = &DisplayManager::Instance();
    DisplayManager::Initialize();
    EXPECT_EQ(&DisplayManager::Instance(), first);
    // Two Initialize calls give one entry, so the first was silent. This is an ASSERT because the
    // lines below index the entry.
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.Entries()[0].message, "[DisplayManager Initialize] called after creating handler");
    EXPECT_EQ(log.Entries()[0].type, kLogTypeError);
    // The expected text stops before the line number, so edits that move code in that source do
    // not break the test.
    EXPECT_NE(console.Text().find("(Filename: Classes/Shell/Roved/DisplayManager.cpp Line: "), std::string::npos)
        << console.Text();
    // The manager registers the main screen by itself; no screen was connected by this test.
    EXPECT_EQ(DisplayManager::Instance().DisplayCount(), 1u);
    EXPECT_TRUE(DisplayManager::Instance().DisplayAvailable(&UIScreen::MainScreen()));
    DisplayManager::Shutdown();
}

TEST_F(DisplaySurfaceTest, ColourIsDiscardedOnlyFromTheMultisampledFramebuffer)
{
    ASSERT_NO_FATAL_FAILURE(Start(true));
    if (IsSkipped())
        return;
    RenderingSurfaceParams params;
    params.sampleCount = 4;
    main->RecreateSurface(params);
    RovedDisplaySurfaceGLES& s = Surface();
    SetMainDisplayBackBuffers(s.engineColorBuffer, s.engineDepthBuffer);
    s.screenshotEnabled = 1;
    // The image is ignored. The request is made so that the screen's framebuffer is bound for
    // reading just before the discards, the situation under test.
    RequestScreenshot([](int32_t, int32_t, const uint8_t*) {});
    logger->ClearCalls();
    PreparePresentGLES(s);

    // Follow the read binding through the calls: the screenshot leaves the
    // screen's framebuffer bound for reading before the discards run.
    int64_t readFramebuffer = -1;
    // Guards against an empty proof: if the screen were never bound for reading, the discard check
    // below could pass without meeting the case it is meant for.
    bool screenBoundForReading = false;
    int colourDiscards = 0;
    for (const GLCallLogger::Call& call : logger->Calls())
    {
        if (call.name == "glBindFramebuffer" && call.Int(0) == GL_READ_FRAMEBUFFER)
        {
            readFramebuffer = call.Int(1);
            screenBoundForReading = screenBoundForReading || readFramebuffer == s.systemFramebuffer;
        }
        // The second argument of glInvalidateFramebuffer is the number of attachments; a count of
        // three is taken as the discard that includes colour. It acts on whatever is bound for
        // reading, so that must be the multisampled framebuffer, or the finished image would be
        // lost.
        if (call.name == "glInvalidateFramebuffer" && call.Int(0) == GL_READ_FRAMEBUFFER && call.Int(1) == 3)
        {
            ++colourDiscards;
            EXPECT_EQ(readFramebuffer, int64_t(s.msaaFramebuffer));
        }
    }
    EXPECT_TRUE(screenBoundForReading);
    EXPECT_EQ(colourDiscards, 1);
}

TEST_F(DisplaySurfaceTest, SmallerTargetIsCopiedOntoTheWholeScreen)
{
    ASSERT_NO_FATAL_FAILURE(Start(false));
    if (IsSkipped())
        return;
    RenderingSurfaceParams params;
    // A quarter of the screen each way, so the copy has to enlarge the image and not just move it.
    params.renderWidth = 80;
    params.renderHeight = 45;
    main->RecreateSurface(params);
    RovedDisplaySurfaceGLES& s = Surface();
    ASSERT_NE(s.targetFramebuffer, 0u);
    ASSERT_NE(s.systemColorBuffer, nullptr);

    GLApiTable& gl = DisplayGlueGLES::Get()->GL();
    BindFramebufferGLES(0, s.systemFramebuffer);
    // The screen starts red and the target blue, so a pixel the copy misses would still show red.
    gl.glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    gl.glClear(GL_COLOR_BUFFER_BIT);
    BindFramebufferGLES(0, s.targetFramebuffer);
    gl.glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    gl.glClear(GL_COLOR_BUFFER_BIT);
    PreparePresentGLES(s);

    BindFramebufferGLES(1, s.systemFramebuffer);
    // Two opposite corners and the centre. An unscaled copy would fill just 80 x 45 pixels at one
    // corner, leaving the centre and at least one of these corners red.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{319, 179}, std::pair{160, 90}})
    {
        uint8_t pixel[4] = {};
        gl.glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        EXPECT_EQ(pixel[0], 0) << x << "," << y;
        EXPECT_EQ(pixel[2], 255) << x << "," << y;
    }
    EXPECT_EQ(console.Text().find("OpenGLES error"), std::string::npos) << console.Text();
}

// A target asked to live in a pixel buffer is the texture cache's texture of a
// buffer of the target's size; the engine renders into it and it is copied onto
// the screen like any target. Freeing the targets lets the cache's objects go.
TEST_F(DisplaySurfaceTest, ACacheBackedTargetIsTheTextureCachesTextureOfAPixelBuffer)
{
    ASSERT_NO_FATAL_FAILURE(Start(false));
    if (IsSkipped())
        return;
    RenderingSurfaceParams params;
    // The size is left at the screen's own, so it is the cache request alone that makes a target
    // exist here.
    params.useTextureCache = 1;
    main->RecreateSurface(params);
    RovedDisplaySurfaceGLES& s = Surface();
    ASSERT_TRUE(s.cvTextureCache);
    ASSERT_TRUE(s.cvImageBuffer);
    EXPECT_EQ(s.cvImageBuffer->Width(), 320);
    EXPECT_EQ(s.cvImageBuffer->Height(), 180);
    ASSERT_NE(s.targetColorTexture, 0u);
    EXPECT_EQ(s.targetColorTexture, GetGLTextureFromCVTextureCache(s.cvTextureCacheTexture));
    ASSERT_NE(s.targetFramebuffer, 0u);

    GLApiTable& gl = DisplayGlueGLES::Get()->GL();
    BindFramebufferGLES(0, s.targetFramebuffer);
    // A texture that comes from the cache must also be usable as a render target; a clear on an
    // incomplete framebuffer would be an error and leave nothing to copy.
    EXPECT_EQ(gl.glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    gl.glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    gl.glClear(GL_COLOR_BUFFER_BIT);
    PreparePresentGLES(s);
    BindFramebufferGLES(1, s.systemFramebuffer);
    uint8_t pixel[4] = {};
    gl.glReadPixels(160, 90, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[1], 255);
    EXPECT_EQ(pixel[0], 0);

    params.useTextureCache = 0;
    // The checks below still read through s, so they rely on RecreateSurface updating the same
    // surface object in place.
    main->RecreateSurface(params);
    EXPECT_FALSE(s.cvTextureCache);
    EXPECT_FALSE(s.cvTextureCacheTexture);
    EXPECT_FALSE(s.cvImageBuffer);
    EXPECT_EQ(s.targetColorTexture, 0u) << "screen-sized without a cache: no target";
    EXPECT_EQ(console.Text().find("OpenGLES error"), std::string::npos) << console.Text();
}

TEST_F(DisplaySurfaceTest, OpenGLES2WithoutPackedDepthStencilGetsDepthOnly)
{
    // The list grants discard and multisampling but leaves out packed depth and stencil, so the
    // surface must fall back to a depth-only renderbuffer.
    ASSERT_NO_FATAL_FAILURE(Start(true, kRenderingAPIOpenGLES2, {"GL_EXT_discard_framebuffer", "GL_APPLE_framebuffer_multisample"}));
    if (IsSkipped())
        return;
    const RenderingFlagsGLES& flags = GetRenderingFlagsGLES();
    EXPECT_TRUE(flags.discardSupported);
    EXPECT_TRUE(flags.msaaSupported);
    EXPECT_FALSE(flags.packedDepthStencilSupported);
    main->RecreateSurface(RenderingSurfaceParams{});
    EXPECT_EQ(Surface().depthFormat, 0x81A6u); // 24-bit depth
    bool stencilAttached = false;
    // Argument 1 of glFramebufferRenderbuffer is the attachment point; a stencil attachment in any
    // of the calls would contradict the missing extension.
    for (const GLCallLogger::Call& call : logger->CallsOf("glFramebufferRenderbuffer"))
        stencilAttached = stencilAttached || call.Int(1) == GL_STENCIL_ATTACHMENT;
    EXPECT_FALSE(stencilAttached);
    const auto storage = logger->CallsOf("glRenderbufferStorage");
    // Keeps back() from being called on an empty vector; the last allocation is then taken as the
    // depth buffer's, with its format in argument 1.
    ASSERT_FALSE(storage.empty());
    EXPECT_EQ(storage.back().Int(1), 0x81A6);
}

// ---- Screens plugged in and out ----
namespace
{
size_t DisplaysWithSurface()
{
    size_t count = 0;
    // The enumeration passes over displays that have no surface: with two screens listed and one
    // of them not yet built, this gives 1 while DisplayCount gives 2.
    DisplayManager::Instance().EnumerateDisplays([&count](DisplayConnection&) { ++count; });
    return count;
}

std::vector<void*> ManagedDisplays()
{
    std::vector<void*> handles;
    // The static list must exist before it is dereferenced. Order is kept in the result, since the
    // tests compare whole vectors with the main screen first.
    RovedEngine::Display::EnsureStaticsInitialized();
    for (RovedEngine::Display* display : *RovedEngine::Display::displays)
        handles.push_back(display->nativeDisplay);
    return handles;
}

// The shell's answer to the engine's screen question, as the application
// controller installs it, and the managed display list to receive the answer.
class ScreenConnectionTest : public DisplaySurfaceTest
{
protected:
    void SetUp() override
    {
        StartScriptingRuntimeForTests();
        GetCoreScriptingClasses();
        // Called without the macro, so SetUp itself checks for a skip or a fatal failure. Google
        // Test then leaves out the test body, which is why the bodies below have no such check.
        Start(true);
        if (IsSkipped() || HasFatalFailure())
            return;
        main->RecreateSurface(RenderingSurfaceParams{});
        external.width = 400;
        external.height = 300;
        // At scale 1 points and pixels agree, so the expected rendering size is 400 x 300.
        external.scale = 1;
    }
    void TearDown() override
    {
        // Disconnects the newest external screen until none is left. Freeing a screen's surface
        // makes GL calls, so this and the pending events must come before the base teardown shuts
        // the context down.
        while (UIScreen* screen = UIScreen::LastExternalScreen())
            UIScreen::Disconnect(screen);
        DispatchPendingShellEvents();
        DisplaySurfaceTest::TearDown();
    }

    UIScreenConfiguration external;
};
} // namespace

TEST_F(ScreenConnectionTest, APluggedInScreenIsListedAtOnceAndGetsItsSurfaceOnTheFirstSizeRequest)
{
    UIScreen* screen = UIScreen::Connect(external);
    DisplayManager& manager = DisplayManager::Instance();
    EXPECT_EQ(manager.DisplayCount(), 2u);
    // The managed list is already up to date when Connect returns; no event has to be dispatched
    // first.
    EXPECT_EQ(ManagedDisplays(), (std::vector<void*>{&UIScreen::MainScreen(), screen}));
    DisplayConnection* connection = manager.Display(screen);
    ASSERT_NE(connection, nullptr);
    EXPECT_EQ(connection->View(), nullptr);
    EXPECT_EQ(connection->Surface(), nullptr);
    EXPECT_EQ(DisplaysWithSurface(), 1u); // the frame loops skip it

    int32_t width = 0, height = 0;
    // This size query has a side effect: the first one for a connected screen builds its window,
    // view and surface, which were still null just above.
    GetDisplayRenderingSize(screen, &width, &height);
    EXPECT_EQ(width, 400);
    EXPECT_EQ(height, 300);
    ASSERT_NE(connection->View(), nullptr);
    EXPECT_FALSE(connection->Window()->IsHidden());
    ASSERT_NE(connection->SurfaceGLES(), nullptr);
    EXPECT_NE(connection->SurfaceGLES()->systemFramebuffer, 0u);
    EXPECT_EQ(DisplaysWithSurface(), 2u);
    // The engine was inside the main display's frame: its context is current again.
    EXPECT_EQ(EAGLContext::CurrentContext(), Surface().context.get());
}

TEST_F(ScreenConnectionTest, UnpluggingFinishesTheGPUWorkBeforeTheSurfaceIsFreedAndRelistsTheScreens)
{
    UIScreen* withSurface = UIScreen::Connect(external);
    UIScreen* listedOnly = UIScreen::Connect(external);
    int32_t width = 0, height = 0;
    // The query is made to give this screen a surface; the other screen stays merely listed, so
    // both unplugging paths are covered.
    GetDisplayRenderingSize(withSurface, &width, &height);

    logger->ClearCalls();
    ASSERT_TRUE(UIScreen::Disconnect(listedOnly));
    EXPECT_EQ(logger->Count("glFinish"), 0u); // no surface, nothing to wait for
    EXPECT_EQ(ManagedDisplays(), (std::vector<void*>{&UIScreen::MainScreen(), withSurface}));

    ASSERT_TRUE(UIScreen::Disconnect(withSurface));
    ASSERT_GE(logger->Calls().size(), 2u);
    // The log was last cleared before the other screen was unplugged, so glFinish being first also
    // shows that removing a screen without a surface made no GL call at all.
    EXPECT_EQ(logger->Calls().front().name, "glFinish");
    EXPECT_GE(logger->Count("glDeleteFramebuffers"), 1u);
    EXPECT_EQ(DisplayManager::Instance().DisplayCount(), 1u);
    EXPECT_EQ(DisplayManager::Instance().Display(withSurface), nullptr);
    EXPECT_EQ(ManagedDisplays(), (std::vector<void*>{&UIScreen::MainScreen()}));
    EXPECT_EQ(DisplaysWithSurface(), 1u);
}

// The game view rebuilds the main display's surface between frames only when
// what the engine asks for is no longer what the surface is: a requested
// resolution, or the depth setting; otherwise no GL object is made.
TEST_F(DisplaySurfaceTest, TheGameViewRebuildsTheSurfaceOnlyWhenTheRequestChanged)
{
    // The destructor runs on every way out of the test, including a skip or a failed ASSERT, and
    // before TearDown, so the screen manager is released while the context still exists.
    struct Restore
    {
        ~Restore()
        {
            renderingReady = false;
            ReleaseScreenManager();
            SetScreenManagerFactory(nullptr);
            ResetScreenStateIPhone();
        }
    } restore;
    // Clears any manager and screen state left by earlier tests before a new manager is made.
    ReleaseScreenManager();
    ResetScreenStateIPhone();
    InstallScreenManagerIPhone();
    CreateScreenManager();
    ASSERT_NO_FATAL_FAILURE(Start(true));
    if (IsSkipped())
        return;
    auto game = std::make_shared<RovedView>(CGRect{{0, 0}, {160, 90}}, 2);
    // Replaces the plain view from Start with the game view, whose rebuild methods are under test;
    // the 160 x 90 points at scale 2 stay the same.
    main->CreateWithWindowAndView(window, game);
    renderingReady = true;
    game->RecreateGLESSurface();
    EXPECT_EQ(320u, Surface().targetWidth);
    EXPECT_EQ(180u, Surface().targetHeight);
    EXPECT_EQ(320, GetScreenManager()->GetWidth());

    // The count runs from the start of the test and is not cleared, so the checks compare it with
    // this saved value.
    const size_t built = Created();
    game->RecreateGLESSurfaceIfNeeded();
    EXPECT_EQ(built, Created()) << "nothing changed, nothing is rebuilt";

    GetScreenManager()->RequestResolution(200, 100, true, 60);
    // Asking for a resolution does not rebuild anything by itself; the new 200 x 100 size is
    // picked up by this call between frames.
    game->RecreateGLESSurfaceIfNeeded();
    EXPECT_EQ(200u, Surface().targetWidth);
    EXPECT_EQ(100u, Surface().targetHeight);
    EXPECT_EQ(200, GetScreenManager()->GetWidth()) << "scripts see the new back buffer's size";
    EXPECT_GT(Created(), built);

    // A view whose size changed is rebuilt even when the request did not.
    const size_t resized = Created();
    // 170 points at scale 2 give the 340 pixels expected below. The layout pass is called by hand,
    // as no run loop does it here.
    game->SetFrame(CGRect{{0, 0}, {170, 90}});
    game->LayoutSubviews();
    game->RecreateGLESSurfaceIfNeeded();
    EXPECT_EQ(340u, Surface().systemWidth);
    EXPECT_GT(Created(), resized);
}

// The activity indicator is drawn over the game into the screen's buffer at the
// present, centred in the game view (160 x 90 points at scale 2: its 37-point
// wheel spans pixels 123-197 by 53-127); once stopped nothing is drawn.
TEST_F(DisplaySurfaceTest, TheActivityIndicatorSpinsOverTheGameUntilItStops)
{
    ASSERT_NO_FATAL_FAILURE(Start(false));
    if (IsSkipped())
        return;
    window->AddSubview(view);
    main->RecreateSurface(RenderingSurfaceParams{});
    RovedDisplaySurfaceGLES& s = Surface();
    GLApiTable& gl = DisplayGlueGLES::Get()->GL();
    const auto litPixels = [&]
    {
        BindFramebufferGLES(1, s.systemFramebuffer);
        // Four bytes for each of 320 x 180 pixels, 230400 in all.
        std::vector<uint8_t> pixels(320 * 180 * 4);
        gl.glReadPixels(0, 0, 320, 180, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        int32_t lit = 0, outside = 0;
        for (int32_t y = 0; y < 180; ++y)
            for (int32_t x = 0; x < 320; ++x)
                if (pixels[(size_t(y) * 320 + size_t(x)) * 4] > 0)
                {
                    ++lit;
                    // The bounds follow from centring 37 points: (160 - 37) / 2 = 61.5 points is
                    // pixel 123, and 98.5 is pixel 197; vertically 26.5 and 63.5 give 53 and 127.
                    // The margins above and below are both 53 pixels, so it does not matter that
                    // GL counts rows from the bottom.
                    outside += x < 123 || x > 197 || y < 53 || y > 127;
                }
        return std::pair{lit, outside};
    };
    // Black everywhere means any red above 0 was put there by the views drawn over the game.
    const auto presentOverBlack = [&]
    {
        BindFramebufferGLES(0, s.systemFramebuffer);
        gl.glClearColor(0, 0, 0, 1);
        gl.glClear(GL_COLOR_BUFFER_BIT);
        DrawViewsOverGameGLES(s);
    };

    ShowActivityIndicator(*view, UIActivityIndicatorViewStyleWhiteLarge);
    ASSERT_NE(nullptr, GetActivityIndicator());
    GetActivityIndicator()->LayoutSubviews();
    EXPECT_TRUE(GetActivityIndicator()->IsAnimating());
    presentOverBlack();
    const auto [lit, outside] = litPixels();
    EXPECT_GT(lit, 100) << "the spokes show";
    EXPECT_EQ(0, outside) << "inside the wheel's square only";

    HideActivityIndicator();
    // The clear inside this call also wipes the spokes of the first present; without it they would
    // still be counted.
    presentOverBlack();
    EXPECT_EQ(0, litPixels().first);
    EXPECT_EQ(console.Text().find("OpenGLES error"), std::string::npos) << console.Text();
}

// Metal is there when the device's system holds its framework (iOS 8 on): the
// framework's bundle is loaded and the device made by the entry found by name in
// the running image; otherwise the next API is tried.
TEST(MetalSelectionTest, MetalIsCreatedOnlyFromTheDevicesFrameworkOnIOS8AndLater)
{
    TemporaryFolder root;
    const struct
    {
        const char* what;
        bool ios8, setRoot, framework;
    } cases[] = {
        {"no device root: the device has no system files", true, false, false},
        {"a device without the framework", true, true, false},
        {"the framework before iOS 8", false, true, true},
        {"the framework on iOS 8", true, true, true},
    };
    const bool savedOS = osAtLeast80;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The rows share one root folder, so the framework made for an earlier row must be gone
        // before the next.
        std::filesystem::remove_all(root / "System");
        if (c.framework)
            std::filesystem::create_directories(root / "System/Library/Frameworks/Metal.framework");
        SetDeviceRootFolder(c.setRoot ? root.Path() : std::string());
        osAtLeast80 = c.ios8;
        // The selection outlives a row, so it is reset after the root and system version have
        // changed and before Metal is tried again.
        ResetMetalSelection();

        const bool made = TryCreateMetal();
        // The root setting is left out because both rows with a framework also set the root. The
        // third row gives false && true, so false; the last is the single one to expect a device.
        const bool expected = c.ios8 && c.framework;
        EXPECT_EQ(made, expected);
        EXPECT_EQ(MetalDevice() != nullptr, expected);
        ASSERT_EQ(MetalBundle() != nullptr, expected);
        if (expected)
        {
            EXPECT_TRUE(MetalBundle()->IsLoaded());
        }
    }
    osAtLeast80 = savedOS;
    SetDeviceRootFolder(std::string());
    ResetMetalSelection();
}

// With Metal from the device's framework, the texture descriptor class is looked
// up in that framework's bundle: a bundle that can no longer be loaded has none.
TEST(MetalSelectionTest, TheDescriptorClassIsLookedUpInTheFrameworksBundle)
{
    TemporaryFolder root;
    const std::filesystem::path framework = root / "System/Library/Frameworks/Metal.framework";
    const bool savedOS = osAtLeast80;
    osAtLeast80 = true;
    SetDeviceRootFolder(root.Path());
    for (const bool frameworkStays : {true, false})
    {
        SCOPED_TRACE(frameworkStays ? "the framework stays" : "the framework is gone");
        // Run on each pass, so the framework is present when Metal is created; it is removed only
        // after that.
        std::filesystem::create_directories(framework);
        ResetMetalSelection();
        ASSERT_TRUE(TryCreateMetal());
        if (!frameworkStays)
        {
            // Unloading comes before the folder is deleted: a bundle still loaded could answer
            // from memory, whereas now the lookup has to load it again and fails.
            MetalBundle()->Unload();
            std::filesystem::remove_all(framework);
        }
        // Starts capturing after the setup, so the entries checked below come from the lookup
        // alone: a failed one names the class in the log, a successful one does not.
        LogCapture log;
        EXPECT_EQ(MetalTextureDescriptorClass(), frameworkStays ? NSClassFromString("MTLTextureDescriptor") : nullptr);
        EXPECT_EQ(MetalBundle()->IsLoaded(), frameworkStays);
        EXPECT_EQ(log.Contains("MTLTextureDescriptor"), !frameworkStays);
    }
    osAtLeast80 = savedOS;
    SetDeviceRootFolder(std::string());
    ResetMetalSelection();
}
