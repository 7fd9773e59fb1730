// The framebuffer tracker of a context on Mesa: what the framebuffers it makes
// attach, the contents a target's load action gives up, blits between
// framebuffers, one record per context and surfaces released while another
// context is current, and the errors a native plug-in leaves.

#include "External/OpenGLES/EAGLContext.h"
#include "Runtime/GfxDeviceGLES/ContextTableGLES.h"
#include "Runtime/GfxDeviceGLES/FramebufferTrackerGLES.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Tests/Runtime/GfxDeviceGLES/MesaFixtures.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

namespace
{
// Twice the side of the 8 by 8 surfaces MakeSurface creates, so the screen and a test surface
// differ in size.
constexpr int32_t kTrackerScreen = 16;

// ---- Keys ----
RenderSurfaceGLES Surface(uint32_t texture, uint32_t renderbuffer, uint32_t flags = 0)
{
    // Only the fields are filled in and no GL object is made, so the key test runs without a
    // device or context.
    RenderSurfaceGLES surface;
    surface.textureID = TextureID{texture};
    surface.renderBuffer = renderbuffer;
    surface.flags = flags;
    surface.isColor = 1;
    return surface;
}

// Keys decide whether two setups can share a framebuffer, so a surface that attaches nothing must
// not make two keys differ.
TEST(RenderTargetKeyGLESTest, PlaceholderColoursAndStoragelessDepthsCountAsAbsent)
{
    RenderSurfaceGLES placeholder = Surface(0, 0, kSurfaceFlagNoStorage);
    RenderSurfaceGLES color = Surface(11, 0);
    RenderSurfaceGLES otherColor = Surface(12, 0);
    RenderSurfaceGLES depth = Surface(0, 7);
    depth.isColor = 0;
    RenderSurfaceGLES storagelessDepth = Surface(0, 0, kSurfaceFlagNoStorage);
    storagelessDepth.isColor = 0;

    auto setup = [](RenderSurfaceBase* c, RenderSurfaceBase* d, int32_t count)
    {
        RenderTargetSetup s;
        s.color[0] = c;
        s.depth = d;
        s.colorCount = count;
        return s;
    };
    struct Case
    {
        const char* what;
        RenderTargetSetup a, b;
        bool equal;
    };
    // The first pair differs in its colour count, 1 against 0, and still has to compare equal,
    // because the placeholder has neither texture nor renderbuffer.
    const Case cases[] = {
        {"a lone placeholder is no colour", setup(&placeholder, &depth, 1), setup(nullptr, &depth, 0), true},
        {"colours by texture", setup(&color, &depth, 1), setup(&otherColor, &depth, 1), false},
        {"a depth without storage is no depth", setup(&color, &storagelessDepth, 1), setup(&color, nullptr, 1), true},
        {"depth counts", setup(&color, &depth, 1), setup(&color, nullptr, 1), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RenderTargetKeyGLES::Of(c.a) == RenderTargetKeyGLES::Of(c.b), c.equal);
        // The ordering has to agree with equality: unequal keys must sort one way or the other, or
        // an ordered container would take them for the same entry.
        EXPECT_EQ(RenderTargetKeyGLES::Of(c.a) < RenderTargetKeyGLES::Of(c.b) ||
                      RenderTargetKeyGLES::Of(c.b) < RenderTargetKeyGLES::Of(c.a),
                  !c.equal);
    }
    const RenderTargetKeyGLES key = RenderTargetKeyGLES::Of(setup(&color, &depth, 1));
    EXPECT_TRUE(key.UsesTexture(11));
    EXPECT_TRUE(key.UsesRenderbuffer(7));
    EXPECT_FALSE(key.UsesTexture(12));
    // The colour here has renderbuffer 0, which in GL means none. Were that counted as a use, a
    // search for name 0 would match keys that merely lack a renderbuffer.
    EXPECT_FALSE(key.UsesRenderbuffer(0));
}

// ---- The tracker on Mesa ----
class FramebufferTrackerGLESTest : public MesaDeviceTest
{
protected:
    FramebufferTrackerGLESTest() : MesaDeviceTest({.screenSize = kTrackerScreen}) {}

    // The caller owns the result and hands it to Destroy. The fields are set before the platform
    // call, which creates the storage from them.
    RenderSurfaceBase* MakeSurface(bool color, int32_t dimension = 2, int32_t format = 0)
    {
        RenderSurfaceBase* surface = device->AllocRenderSurface(color);
        surface->textureID = device->AllocTextureID();
        surface->width = surface->height = 8;
        // Dimension 4 is a cube map, whose six faces are stored as its depth.
        surface->depth = dimension == 4 ? 6 : 1;
        surface->dimension = dimension;
        surface->isColor = color ? 1 : 0;
        const bool made = color ? device->CreateColorSurfacePlatform(surface, format)
                                : device->CreateDepthSurfacePlatform(surface, format);
        EXPECT_TRUE(made);
        return surface;
    }
    void Destroy(RenderSurfaceBase* surface)
    {
        device->DestroyRenderSurfacePlatform(surface);
        device->DeallocRenderSurface(surface);
    }
    // Binding the surface is part of the check: a clear still owed for contents given up takes
    // effect here, before the pixel is read.
    std::array<int, 4> PixelOf(RenderSurfaceBase* color)
    {
        device->SetRenderTargets(Target(color));
        std::array<uint8_t, 4> pixel{};
        EXPECT_TRUE(device->CaptureScreenshot(2, 2, 1, 1, pixel.data()));
        return {pixel[0], pixel[1], pixel[2], pixel[3]};
    }
    static RenderTargetSetup Target(RenderSurfaceBase* color, RenderSurfaceBase* depth = nullptr)
    {
        RenderTargetSetup setup;
        setup.color[0] = color;
        setup.colorCount = color ? 1 : 0;
        setup.depth = depth;
        return setup;
    }
    // Asks about the framebuffer GL has bound at this moment, so a new target has to be applied
    // with ApplyPendingTarget first.
    int32_t Attachment(GLenum attachment, GLenum parameter)
    {
        int32_t value = 0;
        device->GL().glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, parameter, &value);
        return value;
    }
};

void ExpectNear(std::array<int, 4> actual, std::array<int, 4> expected)
{
    for (int i = 0; i < 4; ++i)
        EXPECT_LE(std::abs(actual[i] - expected[i]), 1) << "channel " << i;
}

// PowerVR and Mali keep no contents a target gave up: they are cleared to
// opaque black when it is next bound, unless a clear of the whole target comes
// first. The capability pass takes this GPU for one of them.
TEST_F(FramebufferTrackerGLESTest, ContentsGivenUpAreClearedToBlackUnlessTheWholeTargetIsCleared)
{
    // The rest holds only for these GPU families, so the test stops here if the capability pass
    // decided otherwise.
    ASSERT_TRUE(device->Caps().gles.isPowerVR || device->Caps().gles.isMali);
    RenderSurfaceBase* target = MakeSurface(true);
    const float red[4] = {1, 0, 0, 1};
    const float green[4] = {0, 1, 0, 1};
    device->SetRenderTargets(Target(target));
    device->Clear(1, red, 1.0f, 0);
    // Shows that red really was in the target, so the black found later can only come from the
    // discard.
    ExpectNear(PixelOf(target), {255, 0, 0, 255});

    // The target is unbound before its contents are given up, so it is the next binding that has
    // to act on the discard.
    device->SetRenderTargets(Target(device->GetBackBufferColorSurface()));
    RenderSurfaceBase* discarded = target;
    device->DiscardContents(discarded);
    // Alpha is expected at 255, not 0: the replacement is opaque black.
    ExpectNear(PixelOf(target), {0, 0, 0, 255});

    // PixelOf left the target bound, so this paints it red again for the second half.
    device->Clear(1, red, 1.0f, 0);
    device->SetRenderTargets(Target(device->GetBackBufferColorSurface()));
    device->DiscardContents(discarded);
    device->SetRenderTargets(Target(target));
    // Clearing the whole target settles the pending discard. A black clear carried out after it
    // would wipe the green and fail the check below.
    device->Clear(1, green, 1.0f, 0);
    ExpectNear(PixelOf(target), {0, 255, 0, 255});
    Destroy(target);
}

TEST_F(FramebufferTrackerGLESTest, DepthOnlyTargetsDrawNoColourAndCubeFacesAreClamped)
{
    RenderSurfaceBase* depth = MakeSurface(false, 2, 2);
    device->SetRenderTargets(Target(nullptr, depth));
    // The queries below read GL state directly, so the requested target has to be bound before
    // they run.
    device->ApplyPendingTarget();
    EXPECT_EQ(Attachment(GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE), GL_NONE);
    EXPECT_NE(Attachment(GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE), GL_NONE);
    // With no colour attached, the draw buffer has to be switched off as well.
    EXPECT_EQ(device->GL().GetInteger(GL_DRAW_BUFFER0), GL_NONE);

    RenderSurfaceBase* cube = MakeSurface(true, 4);
    RenderTargetSetup face = Target(cube);
    // Faces run from 0 to 5, so 9 has to end up as 5, the last face, which is the positive X enum
    // plus 5.
    face.cubemapFace = 9;
    device->SetRenderTargets(face);
    device->ApplyPendingTarget();
    EXPECT_EQ(Attachment(GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_TEXTURE_CUBE_MAP_FACE),
              GL_TEXTURE_CUBE_MAP_POSITIVE_X + 5);
    // The depth-only target before this one had its draw buffer at none, so a colour target has to
    // bring it back.
    EXPECT_EQ(device->GL().GetInteger(GL_DRAW_BUFFER0), GL_COLOR_ATTACHMENT0);
    // Neither surface may be the active target when it is destroyed.
    device->SetRenderTargets(Target(device->GetBackBufferColorSurface()));
    Destroy(cube);
    Destroy(depth);
    EXPECT_EQ(device->GL().glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(FramebufferTrackerGLESTest, SameSizeBlitsCopyAndPutTheBindingsBack)
{
    RenderSurfaceBase* source = MakeSurface(true);
    RenderSurfaceBase* destination = MakeSurface(true);
    const float blue[4] = {0, 0, 1, 1};
    device->SetRenderTargets(Target(source));
    device->Clear(1, blue, 1.0f, 0);
    FramebufferTrackerGLES& tracker = device->Tracker();
    GLApiTable& gl = device->GL();
    // Taken before the tracker is asked for the two framebuffers, so the comparison also catches a
    // binding changed while they are created.
    const uint32_t bound = gl.GetFramebufferBinding(0);
    gl.BlitFramebufferSameSize(tracker.GetColorFramebuffer(source), 3, tracker.GetColorFramebuffer(destination), 8, 8,
                               0);
    // Has to precede PixelOf, which binds the destination.
    EXPECT_EQ(gl.GetFramebufferBinding(0), bound);
    ExpectNear(PixelOf(destination), {0, 0, 255, 255});
    device->SetRenderTargets(Target(device->GetBackBufferColorSurface()));
    Destroy(source);
    Destroy(destination);
}

// Framebuffers belong to the context they were made in: a surface destroyed
// while another context is current leaves the first context's setups at once
// and its framebuffers when that context is active again.
TEST_F(FramebufferTrackerGLESTest, EachContextHasItsRecordAndReleasesLateWhatAnotherDestroyed)
{
    ContextTableGLES& contexts = device->Contexts();
    ASSERT_EQ(contexts.Count(), 1u);
    ContextRecordGLES* master = contexts.Master();
    RenderSurfaceBase* target = MakeSurface(true);
    device->SetRenderTargets(Target(target));
    // Applying the target creates its framebuffer, so the count taken next includes it.
    device->ApplyPendingTarget();
    const size_t masterFramebuffers = master->framebuffers->CachedFramebufferCount();

    // Contexts in one sharegroup share textures and renderbuffers but not framebuffer objects. The
    // second context can therefore release the surface's texture, but not the framebuffer the
    // first one built around it.
    std::shared_ptr<EAGLContext> second = EAGLContext::InitWithAPI(kEAGLRenderingAPIOpenGLES3, context->Sharegroup());
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(EAGLContext::SetCurrentContext(second.get()));
    // Called after the context switch, so that the device starts a second record for the context
    // now current.
    device->RecreateBackBuffer(2);
    ASSERT_EQ(contexts.Count(), 2u);
    EXPECT_NE(contexts.Current(), master);
    Destroy(target);
    // The master context no longer draws into it, but its framebuffer waits.
    EXPECT_NE(master->framebuffers->Requested().color[0], target);
    // A framebuffer name means nothing outside its own context, so deleting it here could hit an
    // unrelated framebuffer of the second one. The count must stay as it was.
    EXPECT_EQ(master->framebuffers->CachedFramebufferCount(), masterFramebuffers);

    ASSERT_TRUE(EAGLContext::SetCurrentContext(context.get()));
    // The same order as before: the context is made current first, then the device is told. Only
    // now can the waiting framebuffer be deleted, which lowers the count by one.
    device->RecreateBackBuffer(int32_t(ContextTableGLES::kMasterHandle));
    EXPECT_EQ(contexts.Current(), master);
    EXPECT_EQ(master->framebuffers->CachedFramebufferCount(), masterFramebuffers - 1);
    // The destroyed surface was this context's last target, so the screen has to stand in for it.
    EXPECT_EQ(device->GetActiveRenderColorSurface(0), device->GetBackBufferColorSurface());
    EXPECT_EQ(device->GL().glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(FramebufferTrackerGLESTest, GLErrorsAroundANativePlugInAreReportedUnderItsName)
{
    ConsoleCapture console;
    // GL keeps an error until glGetError reads it, so this one is still there when the plug-in
    // event begins.
    device->GL().glEnable(0xFFFF); // an invalid enum left behind
    device->BeforePluginEvent();
    EXPECT_NE(console.Text().find("OPENGL NATIVE PLUG-IN ERROR"), std::string::npos) << console.Text();
    console.Clear();
    // The call before the event has already consumed the error, so nothing is left to report here.
    device->AfterPluginEvent();
    EXPECT_EQ(console.Text().find("OPENGL NATIVE PLUG-IN ERROR"), std::string::npos) << console.Text();
    // A new error, raised between the two calls as a plug-in would, has to be reported by the
    // closing one.
    device->GL().glEnable(0xFFFF);
    device->AfterPluginEvent();
    EXPECT_NE(console.Text().find("OPENGL NATIVE PLUG-IN ERROR"), std::string::npos) << console.Text();
}
} // namespace
