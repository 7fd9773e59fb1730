/*
 * Drives a GLES device through its own interface and judges it by what comes out: GL state
 * queries, pixels read back, console text and recorded calls. Most tests share one fixture whose
 * device draws to a small offscreen screen; they upload textures under ids they choose or allocate
 * render surfaces, clear, copy or blit, and read the result with CaptureScreenshot. Tests that
 * query GL directly after changing its bindings call InvalidateState, so the device does not rely
 * on state it no longer knows. Tests about creation, shutdown or exact call counts build their own
 * device instead, over a real context or over a logging GL table.
 */
#include "External/OpenGLES/EAGLContext.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/Graphics/PluginEvents.h"
#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/TextureDecompression.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Tests/Runtime/GfxDeviceGLES/LoggedGL.h"
#include "Tests/Runtime/GfxDeviceGLES/MesaFixtures.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <vector>

// The whole device on Mesa's software rasteriser, without a window: the screen
// is a framebuffer object standing in for the shell's display surface.
namespace
{
// Side of the square screen in pixels, so a full capture at four bytes a pixel takes 32 * 32 * 4 =
// 4096 bytes.
constexpr int32_t kScreen = 32;

class GfxDeviceGLESTest : public MesaDeviceTest
{
protected:
    GfxDeviceGLESTest() : MesaDeviceTest({.screenSize = kScreen}) {}

    // Describes the surface first and then has the device create its GL side, because creation is
    // handed nothing but the surface and a flag word. The caller owns the result and must call
    // DestroyRenderSurfacePlatform and then DeallocRenderSurface. The check is an EXPECT because
    // gtest's ASSERT macros do not compile in a function that returns a value.
    RenderSurfaceBase* MakeRenderTexture(int32_t size)
    {
        RenderSurfaceBase* surface = device->AllocRenderSurface(true);
        // Counts up from 500, so the first surface gets id 501, clear of the ids from 900 on that
        // the tests give to uploaded textures.
        surface->textureID = TextureID{++lastTexture};
        surface->width = surface->height = size;
        surface->depth = 1;
        surface->dimension = 2;
        surface->isColor = 1;
        EXPECT_TRUE(device->CreateColorSurfacePlatform(surface, 0));
        return surface;
    }
    // Names one colour surface as the whole target. A fresh setup is built on each call, so two
    // calls for one surface give equal but separate objects.
    RenderTargetSetup TargetOf(RenderSurfaceBase* color)
    {
        RenderTargetSetup setup;
        setup.color[0] = color;
        setup.colorCount = 1;
        return setup;
    }

    ConsoleCapture console;
    uint32_t lastTexture = 500;
};

void ExpectPixel(const uint8_t* pixel, std::array<int, 4> expected)
{
    // One step of slack per channel absorbs the rounding between floats and 8-bit storage: for an
    // expected 64, the values 63, 64 and 65 pass.
    for (int i = 0; i < 4; ++i)
        EXPECT_LE(std::abs(int(pixel[i]) - expected[i]), 1) << "channel " << i;
}
} // namespace

TEST_F(GfxDeviceGLESTest, ComesUpAsOpenGLES3)
{
    // The same number is handed to plug-ins as the renderer in device events, and is what
    // CreateGfxDeviceGLES takes as its renderer argument.
    EXPECT_EQ(device->GetRenderer(), 11);
    EXPECT_EQ(device->GetContextLevel(), kGfxLevelES3);
    // The leading space belongs to the name. Level 0 below has a name too, without a version.
    EXPECT_EQ(GetContextLevelName(device->GetContextLevel()), " <OpenGL ES 3.0>");
    EXPECT_EQ(GetContextLevelName(0), " <OpenGL>");
}

TEST_F(GfxDeviceGLESTest, ClearedRenderTextureBlitsToTheScreenAndIsCaptured)
{
    device->BeginFrame();
    RenderSurfaceBase* target = MakeRenderTexture(16);
    device->SetRenderTargets(TargetOf(target));
    // Whole steps of 1/255, so an 8-bit target can store 64, 128 and 192 without a rounding
    // question.
    const float colour[4] = {64 / 255.0f, 128 / 255.0f, 192 / 255.0f, 1.0f};
    device->Clear(1, colour, 1.0f, 0);
    // The screen becomes the target before the blit. Otherwise the texture would be read while it
    // is still being drawn to, which GL leaves undefined.
    device->SetRenderTargets(TargetOf(device->GetBackBufferColorSurface()));
    ASSERT_TRUE(device->BlitTexture(target->textureID));
    device->EndFrame();

    std::vector<uint8_t> pixels(kScreen * kScreen * 4);
    ASSERT_TRUE(device->CaptureScreenshot(0, 0, kScreen, kScreen, pixels.data()));
    ExpectPixel(&pixels[0], {64, 128, 192, 255});
    // The last pixel, at byte (1024 - 1) * 4 = 4092. Matching both the first and the last pixel
    // shows that the 16-pixel source was stretched over the whole 32-pixel screen.
    ExpectPixel(&pixels[(kScreen * kScreen - 1) * 4], {64, 128, 192, 255});
    // The GL objects go first, while the surface that names them still exists. The screen is the
    // target by now, so this does not destroy an active texture.
    device->DestroyRenderSurfacePlatform(target);
    device->DeallocRenderSurface(target);
    EXPECT_EQ(device->GL().glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GfxDeviceGLESTest, OneTargetSetTwiceIsOneChangeAndOneFramebuffer)
{
    RenderSurfaceBase* target = MakeRenderTexture(8);
    // Both baselines are taken after the texture is made, so whatever its creation cached or
    // counted stays out of the differences below.
    const size_t before = device->CachedFramebufferCount();
    const int32_t changes = device->GetFrameStats().renderTargetChanges;
    device->SetRenderTargets(TargetOf(target));
    device->SetRenderTargets(TargetOf(target));
    // The two setups are separate objects, so the second call has to be recognised as a repeat by
    // its contents, not by its address.
    EXPECT_EQ(device->GetFrameStats().renderTargetChanges - changes, 1);
    EXPECT_EQ(device->CachedFramebufferCount(), before + 1);
    // Going back to the screen is a target change of its own, which is why the counts are checked
    // first. It also keeps the destruction below from hitting an active target.
    device->SetRenderTargets(TargetOf(device->GetBackBufferColorSurface()));
    device->DestroyRenderSurfacePlatform(target);
    device->DeallocRenderSurface(target);
    // Destroying the surface must take its cached framebuffer along. An entry left behind would
    // refer to a deleted texture.
    EXPECT_EQ(device->CachedFramebufferCount(), before);
}

TEST_F(GfxDeviceGLESTest, DestroyingTheActiveTargetWarnsAndFallsBackToTheScreen)
{
    RenderSurfaceBase* target = MakeRenderTexture(8);
    device->SetRenderTargets(TargetOf(target));
    // Drops anything printed during setup, so the text searched below comes from the destruction.
    console.Clear();
    device->DestroyRenderSurfacePlatform(target);
    device->DeallocRenderSurface(target);
    EXPECT_NE(console.Text().find("RenderTexture warning: Destroying active render texture. Switching to main "
                                  "context."),
              std::string::npos)
        << console.Text();
    EXPECT_EQ(device->GetActiveRenderColorSurface(0), device->GetBackBufferColorSurface());
    // Drawing goes to the screen again.
    const float red[4] = {1, 0, 0, 1};
    // No target is set after the destruction, so a red pixel on the screen proves that the
    // fallback reached GL and not just the device's own record.
    device->Clear(1, red, 1.0f, 0);
    std::array<uint8_t, 4> pixel{};
    ASSERT_TRUE(device->CaptureScreenshot(3, 3, 1, 1, pixel.data()));
    ExpectPixel(pixel.data(), {255, 0, 0, 255});
}

TEST_F(GfxDeviceGLESTest, GlobalDepthBiasIsAddedToTheRasterState)
{
    DeviceRasterState desc;
    desc.depthBias = 1;
    const DeviceRasterState* state = device->CreateRasterState(desc);
    // An equal description returns the same pointer: raster states are shared by content, so
    // callers can compare them by address.
    EXPECT_EQ(device->CreateRasterState(desc), state);
    // Set before the raster state is applied, so the sum is already due when SetRasterState runs.
    device->SetGlobalDepthBias(0.5f, 0.0f);
    device->SetRasterState(state);
    // 1.5 truncated: 1; the slope stays 0.
    GLint units = 0, factor = -1;
    device->GL().glGetIntegerv(GL_POLYGON_OFFSET_UNITS, &units);
    device->GL().glGetIntegerv(GL_POLYGON_OFFSET_FACTOR, &factor);
    EXPECT_EQ(units, 1);
    EXPECT_EQ(factor, 0);
    // GL ignores the units and factor unless this switch is on, so the values alone would not
    // prove that a bias is applied.
    EXPECT_EQ(device->GL().glIsEnabled(GL_POLYGON_OFFSET_FILL), GL_TRUE);
}

TEST_F(GfxDeviceGLESTest, ReadbackConvertsToTheImageFormat)
{
    const float colour[4] = {64 / 255.0f, 128 / 255.0f, 192 / 255.0f, 1.0f};
    device->Clear(1, colour, 1.0f, 0);
    struct Case
    {
        int32_t format;
        std::array<int, 4> bytes;
    };
    // One cleared colour read into two layouts. ARGB keeps alpha first, so 64, 128, 192, 255
    // becomes 255, 64, 128, 192 in memory.
    const Case cases[] = {
        {kTexFormatRGBA32, {64, 128, 192, 255}},
        {kTexFormatARGB32, {255, 64, 128, 192}},
    };
    for (const Case& c : cases)
    {
        Image image(4, 4, c.format);
        ASSERT_TRUE(device->ReadbackImage(image, 2, 2, 4, 4, 0, 0)) << c.format;
        // Row 3 plus 12 bytes is texel 3 of that row, the last one of the 4x4 image, so a readback
        // that stopped short would show here.
        ExpectPixel(image.GetRow(3) + 12, c.bytes);
    }
}

TEST_F(GfxDeviceGLESTest, TexturesBindTheirUploadAndNeverUploadedOnesBindNothing)
{
    // ARGB data goes up as RGBA: sampled back through the copy program.
    const uint8_t argb[4 * 4] = {255, 10, 20, 30, 255, 10, 20, 30, 255, 10, 20, 30, 255, 10, 20, 30};
    const TextureID uploaded{900};
    device->UploadTexture2D(uploaded, 2, argb, sizeof(argb), 2, 2, kTexFormatARGB32, 1, 0, 0, 0);
    ASSERT_TRUE(device->BlitTexture(uploaded));
    std::array<uint8_t, 4> pixel{};
    ASSERT_TRUE(device->CaptureScreenshot(5, 5, 1, 1, pixel.data()));
    ExpectPixel(pixel.data(), {10, 20, 30, 255});

    // Unit 0 gets the uploaded texture and unit 1 an id that no upload has used. The second must
    // leave unit 1 with GL texture 0 rather than some earlier binding.
    const TextureBinding bindings[2] = {{0, 0, uploaded}, {1, 1, TextureID{901}}};
    device->SetTextures(0, 2, bindings);
    // GL never reports -1 as a texture name, so reading 0 below is a real answer.
    GLint bound = -1;
    device->GL().glActiveTexture(GL_TEXTURE1);
    device->GL().glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 0);
    device->GL().glActiveTexture(GL_TEXTURE0);
    device->GL().glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_NE(bound, 0);
    // The glActiveTexture calls above went straight to GL. The device has to forget which unit it
    // believes is active before it touches textures again.
    device->InvalidateState();
    device->DeleteTexture(uploaded);
}

// A shadow map's sampling mode reaches GL as its comparison: 0 compares, 1
// reads raw depth, 2 (every other texture's) leaves the comparison as it was.
TEST_F(GfxDeviceGLESTest, TheUsageModeSetsOrClearsTheDepthComparison)
{
    ASSERT_TRUE(device->Caps().hasShadowSamplers);
    const TextureID texture{910};
    const uint8_t texel[4] = {};
    device->UploadTexture2D(texture, 2, texel, sizeof(texel), 1, 1, kTexFormatRGBA32, 1, 0, 0, 0);
    struct Case
    {
        int32_t usageMode;
        GLint compareMode;
    };
    // One texture goes through the cases in order, and the order carries the test. Mode 2 follows
    // both mode 0 and mode 1 and must keep what each left, comparing first and then not comparing.
    // Tried once, it could not be told from a mode that sets one fixed value.
    for (const Case& c : {Case{0, GL_COMPARE_REF_TO_TEXTURE}, Case{2, GL_COMPARE_REF_TO_TEXTURE}, Case{1, GL_NONE},
                          Case{2, GL_NONE}})
    {
        SCOPED_TRACE(c.usageMode);
        device->SetTextureParams(texture, 2, 1, 1, 0, false, 0, 0.0f, c.usageMode);
        GLApiTable& gl = device->GL();
        gl.glActiveTexture(GL_TEXTURE0);
        // The native pointer carries the GL texture name as an integer, so it is narrowed back to
        // a name and not dereferenced.
        gl.glBindTexture(GL_TEXTURE_2D, uint32_t(uintptr_t(device->GetNativeTexturePointer(texture))));
        GLint mode = -1;
        gl.glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, &mode);
        EXPECT_EQ(mode, c.compareMode);
        // The texture was bound behind the device's back. Without this, the next pass could act on
        // a binding the device wrongly remembers.
        device->InvalidateState();
    }
    device->DeleteTexture(texture);
}

TEST_F(GfxDeviceGLESTest, UnsampleableCompressedTexturesAreDecodedOrZeroed)
{
    // Messages that are logged once are remembered beyond a single test. Clearing that memory lets
    // the ATC message below appear even if it was logged earlier in the run.
    ClearLogMessageOnceSet();
    ASSERT_TRUE(IsCompressedFormatUnsupported(kTexFormatPVRTC_RGBA_4bpp)) << "Mesa samples PVRTC";
    // PVRTC has a software decoder: one warning for the whole chain.
    std::vector<uint8_t> pvrtc(GetPVRTCSourceSize(8, 8, false) * 2, 0x5A);
    console.Clear();
    device->UploadTexture2D(TextureID{910}, 2, pvrtc.data(), pvrtc.size(), 8, 8, kTexFormatPVRTC_RGBA_4bpp, 2, 0, 0, 0);
    const std::string& text = console.Text();
    const std::string warning = "WARNING: PVRTC texture format is not supported, decompressing texture";
    ASSERT_NE(text.find(warning), std::string::npos) << text;
    // The second search starts one character past the first hit, so finding nothing means the two
    // levels produced a single warning.
    EXPECT_EQ(text.find(warning, text.find(warning) + 1), std::string::npos);
    const auto* record = static_cast<const TextureRecordGLES*>(device->Textures().Find(910));
    ASSERT_NE(record, nullptr);
    // The record must name the RGBA32 row: once decoded, the texture is stored as plain RGBA and
    // later calls have to treat it so.
    EXPECT_EQ(record->format, device->GL().Translation().RowOfTextureFormat(kTexFormatRGBA32, false));
    EXPECT_EQ(device->GL().glGetError(), GLenum(GL_NO_ERROR));

    // ATC has none: the texture is uploaded zeroed, and that is said once.
    const int32_t kATC = 35;
    ASSERT_TRUE(IsCompressedFormatUnsupported(kATC));
    // Filled with 0xFF, so the zeros read back below cannot be source bytes that were passed
    // through.
    std::vector<uint8_t> atc(CalculateImageSize(4, 4, kATC), 0xFF);
    console.Clear();
    for (uint32_t id : {911u, 912u})
        device->UploadTexture2D(TextureID{id}, 2, atc.data(), atc.size(), 4, 4, kATC, 1, 0, 0, 0);
    // The first and last hit are the same when the text occurs once, but also when it is absent.
    // The next check rules out the second case.
    EXPECT_EQ(console.Text().find("transparent black"), console.Text().rfind("transparent black"));
    EXPECT_NE(console.Text().find("transparent black"), std::string::npos);
    // The second texture is the one looked at: its message was held back, yet its contents must
    // still be zeroed. The expected alpha of 0 tells it from opaque black.
    ASSERT_TRUE(device->BlitTexture(TextureID{912}));
    std::array<uint8_t, 4> pixel{};
    ASSERT_TRUE(device->CaptureScreenshot(4, 4, 1, 1, pixel.data()));
    ExpectPixel(pixel.data(), {0, 0, 0, 0});
    for (uint32_t id : {910u, 911u, 912u})
        device->DeleteTexture(TextureID{id});
}

TEST_F(GfxDeviceGLESTest, CopyTextureWithinAFormatGroupAndRefusedAcrossGroups)
{
    const uint8_t texels[2 * 2 * 4] = {10, 20, 30, 255, 10, 20, 30, 255, 10, 20, 30, 255, 10, 20, 30, 255};
    // The destination starts with every byte zero, so the colour read at the end can only have
    // arrived through the copy.
    const uint8_t black[2 * 2 * 4] = {};
    device->UploadTexture2D(TextureID{920}, 2, texels, sizeof(texels), 2, 2, kTexFormatRGBA32, 1, 0, 0, 0);
    device->UploadTexture2D(TextureID{921}, 2, black, sizeof(black), 2, 2, kTexFormatRGBA32, 1, 0, 0, 0);
    // Four 16-bit channels make 8 bytes a texel against 4 for RGBA32. GL copies raw texels between
    // images only when their sizes agree, so the two formats fall into different groups.
    const uint16_t halves[2 * 2 * 4] = {};
    device->UploadTexture2D(TextureID{922}, 2, halves, sizeof(halves), 2, 2, kTexFormatRGBAHalf, 1, 0, 0, 0);

    console.Clear();
    device->CopyTexture(TextureID{920}, TextureID{922});
    EXPECT_NE(console.Text().find("Graphics.CopyTexture can only copy between same texture format groups (OpenGL "
                                  "internal formats: src="),
              std::string::npos)
        << console.Text();
    // Id 999 was never uploaded, so this fails on the lookup of the destination, before formats
    // can be compared.
    device->CopyTexture(TextureID{920}, TextureID{999});
    EXPECT_NE(console.Text().find("Graphics.CopyTexture could not find destination GL texture object."),
              std::string::npos);

    // Copying between images is optional in OpenGL ES 3.0. The refusals above are checked
    // regardless, the copy itself just where the context offers it.
    if (device->Caps().gles.hasCopyImage)
    {
        device->CopyTexture(TextureID{920}, TextureID{921});
        ASSERT_TRUE(device->BlitTexture(TextureID{921}));
        std::array<uint8_t, 4> pixel{};
        ASSERT_TRUE(device->CaptureScreenshot(7, 7, 1, 1, pixel.data()));
        ExpectPixel(pixel.data(), {10, 20, 30, 255});
    }
    for (uint32_t id : {920u, 921u, 922u})
        device->DeleteTexture(TextureID{id});
}

TEST_F(GfxDeviceGLESTest, FrontFaceAndForcedCullFollowTheDeviceFlags)
{
    struct Case
    {
        bool userBackface;
        bool mirrored;
        GLint frontFace;
    };
    // Either flag alone flips the winding and both together cancel out: mirrored geometry drawn in
    // user backface mode is clockwise again, as with neither flag.
    const Case cases[] = {
        {false, false, GL_CW},
        {true, false, GL_CCW},
        {false, true, GL_CCW},
        {true, true, GL_CW},
    };
    for (const Case& c : cases)
    {
        device->SetUserBackfaceMode(c.userBackface);
        device->SetWorldWinding(c.mirrored);
        GLint frontFace = 0;
        // Nothing is drawn between the setters and this query, so the setters themselves must send
        // the new winding to GL.
        device->GL().glGetIntegerv(GL_FRONT_FACE, &frontFace);
        EXPECT_EQ(frontFace, c.frontFace) << c.userBackface << c.mirrored;
    }

    DeviceRasterState noCull;
    noCull.cullMode = 0;
    device->SetRasterState(device->CreateRasterState(noCull));
    EXPECT_EQ(device->GL().glIsEnabled(GL_CULL_FACE), GL_FALSE);
    // Forcing front culling applies to the state already set.
    device->SetForceCullMode(1);
    EXPECT_EQ(device->GL().glIsEnabled(GL_CULL_FACE), GL_TRUE);
    GLint culled = 0;
    device->GL().glGetIntegerv(GL_CULL_FACE_MODE, &culled);
    EXPECT_EQ(culled, GL_FRONT);
    // -1 lifts the override. The raster state set earlier asks for no culling, and that has to
    // come back without being set again.
    device->SetForceCullMode(-1);
    EXPECT_EQ(device->GL().glIsEnabled(GL_CULL_FACE), GL_FALSE);
}

namespace
{
// One callback as it arrived. The defaulted comparison lets a test compare whole vectors, so a
// missing, extra or reordered event fails.
struct DeviceEvent
{
    void* device;
    int32_t renderer;
    int32_t type;
    bool operator==(const DeviceEvent&) const = default;
};
// Global because the callback is a plain function without a context pointer. It outlives a single
// test, so users clear it first.
std::vector<DeviceEvent> gDeviceEvents;
void RecordDeviceEvent(void* device, int32_t renderer, int32_t type)
{
    gDeviceEvents.push_back({device, renderer, type});
}
using GfxDeviceGLESPluginTest = MesaContextTest;
} // namespace

TEST_F(GfxDeviceGLESPluginTest, PlugInsHearOfTheDevicesCreationAndShutdown)
{
    if (!Ready())
        return;
    // A plug-in's record for the length of the test.
    struct PlugIn
    {
        PlugIn()
        {
            PluginCallbacks record;
            record.deviceEventCallback = &RecordDeviceEvent;
            GetPluginCallbacksList().push_back(record);
        }
        // Removes the last record in the list, which is this one as long as nothing else registers
        // during the test. Being a destructor, it also runs when an ASSERT leaves the test early.
        ~PlugIn() { GetPluginCallbacksList().pop_back(); }
    } plugIn;
    gDeviceEvents.clear();
    {
        // The inner block ends the device's life before the second comparison, so the shutdown
        // event comes from its destructor. The plug-in record was declared outside and is still
        // registered then.
        GfxDeviceGLES device;
        ASSERT_TRUE(device.Init(kGfxLevelES3));
        EXPECT_EQ(gDeviceEvents, (std::vector<DeviceEvent>{{nullptr, 11, kPluginDeviceEventInitialize}}));
        EXPECT_EQ(GetPluginRendererCode(), 11);
    }
    EXPECT_EQ(gDeviceEvents, (std::vector<DeviceEvent>{{nullptr, 11, kPluginDeviceEventInitialize},
                                                       {nullptr, 11, kPluginDeviceEventShutdown}}));

    // A device that never came up announces nothing.
    gDeviceEvents.clear();
    // Without a current context Init fails, and neither the failure nor the destructor of that
    // device may produce an event.
    EAGLContext::SetCurrentContext(nullptr);
    {
        GfxDeviceGLES device;
        EXPECT_FALSE(device.Init(kGfxLevelES3));
    }
    EXPECT_TRUE(gDeviceEvents.empty());
}

// Line smoothing exists on desktop levels only, and goes through the switch
// cache like every other switch: asked twice, GL hears it once.
TEST_F(GfxDeviceGLESPluginTest, LineSmoothingIsADesktopSwitchOfTheCache)
{
    if (!Ready())
        return;
    struct Case
    {
        const char* version;
        int32_t major, minor;
        GfxDeviceLevelGL level;
        size_t calls;
    };
    // The last value is the expected count of both glEnable and glDisable. On the desktop level
    // four requests, on, on, off, off, shrink to one call of each kind; on ES, which has no such
    // switch, there are none.
    for (const Case& c : {Case{"4.5.0 Core Profile", 4, 5, 13, 1}, Case{"OpenGL ES 3.0 Mesa", 3, 0, kGfxLevelES3, 0}})
    {
        SCOPED_TRACE(c.version);
        LoggedGLContext context;
        context.version = c.version;
        context.major = c.major;
        context.minor = c.minor;
        context.requestedLevel = c.level;
        // Locals are destroyed in reverse order, so the device goes before the id map, the table
        // and the caps it was initialised over.
        LoggedGL logged(context);
        TextureIdMap textures;
        GfxDeviceGLES device;
        ASSERT_TRUE(device.InitOverTable(logged.gl, logged.caps, logged.level, textures));
        // Forgets the calls made while the device came up, so that the counts cover the four
        // requests alone.
        logged.log.ClearCalls();
        device.SetLineSmoothing(true);
        device.SetLineSmoothing(true);
        device.SetLineSmoothing(false);
        device.SetLineSmoothing(false);
        size_t enables = 0, disables = 0;
        // Other switches may pass through the same GL call. Each comparison adds 1 for line
        // smoothing and 0 for anything else.
        for (const auto& call : logged.log.CallsOf("glEnable"))
            enables += call.Int(0) == GL_LINE_SMOOTH;
        for (const auto& call : logged.log.CallsOf("glDisable"))
            disables += call.Int(0) == GL_LINE_SMOOTH;
        EXPECT_EQ(enables, c.calls);
        EXPECT_EQ(disables, c.calls);
    }
}

TEST(GfxDeviceGLESCreationTest, NoCurrentContextOrUnknownRendererGivesNoDevice)
{
    EAGLContext::SetCurrentContext(nullptr);
    GfxDeviceGLES device;
    EXPECT_FALSE(device.Init(kGfxLevelES3));
    // 11 is the code this device reports for itself, so the null result here comes from the
    // missing context.
    EXPECT_EQ(CreateGfxDeviceGLES(11, 3), nullptr);
    EXPECT_EQ(CreateGfxDeviceGLES(4, 3), nullptr);
}

// ---- The platform's context ----
namespace
{
// What the platform's context glue answers and what it was asked.
struct ContextGlueStandIn
{
    // Static because the handlers are plain function pointers with nowhere to keep state. The
    // values last from test to test, so a test sets them all before use.
    static inline bool valid = true;
    static inline bool queryWorks = true;
    static inline bool lost = false;
    static inline int madeCurrent = 0;
    static inline int cleared = 0;

    static bool IsValid() { return valid; }
    // Fills in the flag even when the query reports failure, so a caller that reads it without
    // looking at the return value gives itself away.
    static bool QueryLost(bool* isLost)
    {
        *isLost = lost;
        return queryWorks;
    }
    static bool MakeCurrent()
    {
        ++madeCurrent;
        return true;
    }
    static void ClearCurrent() { ++cleared; }
};
} // namespace

TEST_F(GfxDeviceGLESTest, TheContextGlueDecidesValidityLossAndWhichThreadHoldsTheContext)
{
    ContextGlueStandIn::valid = true;
    ContextGlueStandIn::queryWorks = true;
    ContextGlueStandIn::lost = false;
    ContextGlueStandIn::madeCurrent = ContextGlueStandIn::cleared = 0;
    device->SetContextHandlers({&ContextGlueStandIn::IsValid, &ContextGlueStandIn::QueryLost,
                                &ContextGlueStandIn::MakeCurrent, &ContextGlueStandIn::ClearCurrent});
    EXPECT_TRUE(device->IsValidState());
    ContextGlueStandIn::valid = false;
    EXPECT_FALSE(device->IsValidState());

    struct Case
    {
        bool queryWorks;
        bool lost;
        bool handled;
        bool reloads;
    };
    // A working query counts as handled, and triggers a reload if the context is lost. In the
    // third case the query fails while the flag says lost: the flag must be ignored, so nothing is
    // handled or reloaded.
    for (const Case& c :
         {Case{true, false, true, false}, Case{true, true, true, true}, Case{false, true, false, false}})
    {
        ContextGlueStandIn::queryWorks = c.queryWorks;
        ContextGlueStandIn::lost = c.lost;
        // A new capture per pass keeps the reload message of the second case from being found in
        // the third.
        LogCapture log;
        EXPECT_EQ(device->HandleInvalidState(), c.handled) << c.queryWorks << c.lost;
        // A reload asks for the shaders too, which this platform cannot give.
        EXPECT_EQ(log.Contains("Cannot reload shaders on this platform"), c.reloads) << c.queryWorks << c.lost;
    }
    // After the reload the device still draws to its screen.
    const float green[4] = {0, 1, 0, 1};
    device->Clear(1, green, 1.0f, 0);
    std::array<uint8_t, 4> pixel{};
    ASSERT_TRUE(device->CaptureScreenshot(3, 3, 1, 1, pixel.data()));
    ExpectPixel(pixel.data(), {0, 255, 0, 255});

    device->ReleaseThreadOwnership();
    device->AcquireThreadOwnership();
    // The counters were zeroed before the first handler call, so exactly 1 also shows that the
    // loss handling above did not switch the context itself.
    EXPECT_EQ(ContextGlueStandIn::cleared, 1);
    EXPECT_EQ(ContextGlueStandIn::madeCurrent, 1);
    device->SetContextHandlers({});
}
