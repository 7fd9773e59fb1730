/*
 * Takes the engine's RenderTexture class through a real device and judges the result by the pixels
 * read back. The fixture installs the device as the engine's own, because RenderTexture finds it
 * by itself rather than being given it. Size and sample count are set first; SetActive then
 * creates the surfaces and binds them, and clear and readback work on whatever is bound. One test
 * releases a texture while it is active, the other follows a multisampled target into its resolved
 * surface.
 */
#include "External/OpenGLES/EAGLContext.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/ShaderRuntime/PassState.h"
#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/RenderTargetUtilities.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Tests/Runtime/GfxDeviceGLES/MesaFixtures.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

// Render textures on the OpenGL ES device over Mesa's software rasteriser: created,
// made the current target, cleared and read back.
namespace
{
class RenderTextureGLESTest : public MesaDeviceTest
{
protected:
    RenderTextureGLESTest() : MesaDeviceTest({.installed = true})
    {
        // A static local is initialised once in a process, so the classes are registered a single
        // time however many tests use the fixture.
        static const bool registered = []
        {
            RegisterRuntimeTexturesClasses();
            RunClassRegistrations();
            return true;
        }();
        (void)registered;
    }
    void TearDown() override
    {
        // The texture goes first, while the device that holds its surfaces is still installed. It
        // is null when the test was skipped.
        if (texture != nullptr)
            DeleteObject(texture);
        MesaDeviceTest::TearDown();
    }

    // The fixture keeps one texture, so call this once in a test: a second call would lose the
    // first texture.
    RenderTexture& NewRenderTexture(int32_t width, int32_t height)
    {
        texture = static_cast<RenderTexture*>(
            Object::CreateByClassID(ClassID::RenderTexture, 0, kMemBaseObject, kCreateObjectDefault));
        // Defaults come before the size, which they would otherwise overwrite.
        texture->ResetToDefaults();
        texture->AwakeAfterLoad(4);
        texture->SetWidth(width);
        texture->SetHeight(height);
        return *texture;
    }

    ConsoleCapture console;
    RenderTexture* texture = nullptr;
};

TEST_F(RenderTextureGLESTest, ActiveTextureIsClearedThroughTheClearEntryAndReadsBack)
{
    RenderTexture& target = NewRenderTexture(16, 8);
    device->BeginFrame();
    ASSERT_TRUE(RenderTexture::SetActive(&target));
    ASSERT_TRUE(target.IsCreated());
    EXPECT_EQ(RenderTexture::GetActive(0), &target);
    // Making the target active also sets the viewport to its full size.
    EXPECT_EQ(device->GetViewport(), (RectInt{0, 0, 16, 8}));

    ShaderPassContext passContext;
    // The colours are whole steps of 1/255, so an 8-bit channel should read back as 64, 128 and
    // 192; the checks allow one step for rounding.
    ClearRenderTarget(kClearColor | kClearDepth, ColorRGBAf{64 / 255.0f, 128 / 255.0f, 192 / 255.0f, 1.0f}, 0,
                      passContext, 1.0f);
    Image image(16, 8, kTexFormatRGBA32);
    ASSERT_TRUE(device->ReadbackImage(image, 0, 0, 16, 8, 0, 0));
    // Looks at two opposite corners: the first pixel of row 0 and the last of row 7, at byte 15 *
    // 4 = 60.
    for (const uint8_t* pixel : {image.GetRow(0), image.GetRow(7) + 15 * 4})
    {
        EXPECT_LE(std::abs(pixel[0] - 64), 1);
        EXPECT_LE(std::abs(pixel[1] - 128), 1);
        EXPECT_LE(std::abs(pixel[2] - 192), 1);
    }

    LogCapture log;
    // Releasing the active texture warns and puts the back buffer in its place, so no
    // SetActive(nullptr) is needed before the frame ends.
    target.Release();
    EXPECT_TRUE(log.Contains("Releasing render texture that is set to be RenderTexture.active!"));
    EXPECT_EQ(RenderTexture::GetActive(0), nullptr);
    EXPECT_EQ(device->GetActiveRenderColorSurface(0), device->GetBackBufferColorSurface());
    device->EndFrame();
    EXPECT_EQ(device->GL().glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(RenderTextureGLESTest, MultisampledTextureResolvesWhenLeft)
{
    if (!GetGraphicsCapabilities().hasMultisampledRenderBuffers || device->Caps().gles.maxSamples < 4)
        ROVED_SKIP_WITHOUT(kRequiresGLES) << "no 4-sample render buffers here";
    RenderTexture& target = NewRenderTexture(8, 8);
    // Must come before SetActive, which creates the surfaces with the sample count set by then.
    target.SetAntiAliasing(4);
    device->BeginFrame();
    ASSERT_TRUE(RenderTexture::SetActive(&target));
    ASSERT_EQ(target.GetColorSurface()->samples, 4);
    ASSERT_NE(target.GetResolvedSurface(), nullptr);
    ShaderPassContext passContext;
    ClearRenderTarget(kClearColor, ColorRGBAf{0.0f, 1.0f, 0.0f, 1.0f}, 0, passContext, 1.0f);
    RenderTexture::SetActive(nullptr); // leaving the target resolves it

    RenderSurfaceBase* resolved = target.GetResolvedSurface();
    // Readback reads the bound target, so the resolved surface is bound directly, without depth.
    BindRenderTargets(*device, 1, &resolved, nullptr, 0, -1, 0, 0);
    Image image(8, 8, kTexFormatRGBA32);
    ASSERT_TRUE(device->ReadbackImage(image, 0, 0, 8, 8, 0, 0));
    // Pixel 4 of row 4 starts at byte 16: green is byte 17 and red byte 16.
    EXPECT_LE(std::abs(image.GetRow(4)[4 * 4 + 1] - 255), 1);
    EXPECT_LE(image.GetRow(4)[4 * 4 + 0], 1);
    // Unbinds the resolved surface before TearDown deletes the texture it belongs to.
    RenderTexture::SetActive(nullptr);
    device->EndFrame();
    EXPECT_EQ(device->GL().glGetError(), GLenum(GL_NO_ERROR));
}
} // namespace
