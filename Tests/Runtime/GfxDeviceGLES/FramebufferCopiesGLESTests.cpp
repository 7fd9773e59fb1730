/*
 * Runs the copy, resolve and readback calls of a GLES device and checks the outcome by reading
 * pixels back, or by the warnings logged. A copy test makes surfaces with Color and Depth, binds
 * one as the active target, clears known colours into it, makes the call under test and then
 * compares pixels. PixelOf binds the surface it reads, so a check on the active target has to come
 * before it. The fixture records the surfaces its two factories make and releases them in
 * TearDown, once the screen is bound again.
 */
#include "Runtime/GfxDeviceGLES/FramebufferCopiesGLES.h"

#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDeviceGLES/RenderSurfacesGLES.h"
#include "Runtime/GfxDeviceGLES/TranslationTablesGLES.h"
#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Tests/Runtime/GfxDeviceGLES/MesaFixtures.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Pixels moved out of the current target on Mesa: grabs into render textures
// (plain and multisampled sources, whole and partial rectangles, format rules),
// resolves with their refusals, the depth copy, and readback into every image
// format the device reads.
namespace
{
// Side of the screen and of the default surfaces. PaintQuarters halves it, so it has to stay even
// for the quarter to start on a whole pixel: 16 gives 8.
constexpr int32_t kSize = 16;
constexpr int32_t kRenderTextureARGB32 = 0;
constexpr int32_t kRenderTextureARGBHalf = 2;
constexpr int32_t kRenderTextureRGB565 = 4;
// These numbers are what a surface is created with, not rows of the translation table: 17 here
// becomes row 29 in the surface's format field.
constexpr int32_t kRenderTextureARGBInt = 17;
constexpr int32_t kDepthFormat24 = 2;

class FramebufferCopiesGLESTest : public MesaDeviceTest
{
protected:
    FramebufferCopiesGLESTest() : MesaDeviceTest({.screenSize = kSize}) {}

    void TearDown() override
    {
        if (Ready())
        {
            // The screen is bound first so that no surface is destroyed while it is still the
            // active target.
            device->SetRenderTargets(TargetOf(device->GetBackBufferColorSurface()));
            for (RenderSurfaceBase* surface : m_Surfaces)
            {
                // The GL objects go before the surface object, because this call still needs the
                // surface that the next one gives up.
                device->DestroyRenderSurfacePlatform(surface);
                device->DeallocRenderSurface(surface);
            }
        }
        // Comes last, since the releases above still use the device the base fixture holds.
        MesaDeviceTest::TearDown();
    }

    // A texture-backed colour surface, or with samples > 1 a multisampled
    // renderbuffer without a texture.
    RenderSurfaceBase* Color(int32_t size, int32_t format = kRenderTextureARGB32, int32_t samples = 1)
    {
        // Incremented before use, so the first texture of a test gets id 901 and two surfaces
        // never share one. Id 0 marks the surface as having no texture, which the resolve cases
        // rely on.
        const TextureID texture = samples > 1 ? TextureID{0} : TextureID{++m_LastTexture};
        RenderSurfaceBase* surface =
            device->CreateRenderColorSurface(texture, size, size, samples, 1, 2, format, 0);
        m_Surfaces.push_back(surface);
        return surface;
    }
    RenderSurfaceBase* Depth(int32_t size)
    {
        RenderSurfaceBase* surface =
            device->CreateRenderDepthSurface(TextureID{++m_LastTexture}, size, size, 1, 2, kDepthFormat24, 0);
        m_Surfaces.push_back(surface);
        return surface;
    }
    static RenderTargetSetup TargetOf(RenderSurfaceBase* color, RenderSurfaceBase* depth = nullptr)
    {
        RenderTargetSetup setup;
        setup.color[0] = color;
        // A null colour must give a count of 0, or the setup would announce a colour that is not
        // there.
        setup.colorCount = color ? 1 : 0;
        setup.depth = depth;
        return setup;
    }
    // Colour in the whole target, then a second colour in its upper-right quarter.
    void PaintQuarters(const std::array<float, 4>& whole, const std::array<float, 4>& quarter, int32_t size)
    {
        // GL clears obey the scissor, so a rectangle left over from earlier work would keep the
        // first colour from reaching the whole target.
        device->DisableScissor();
        device->Clear(1, whole.data(), 1.0f, 0);
        // GL counts from the lower-left corner: with size 16 the rectangle starts at (8, 8) and is
        // 8 by 8, which is the upper-right quarter.
        device->SetScissorRect(RectInt{size / 2, size / 2, size / 2, size / 2});
        device->Clear(1, quarter.data(), 1.0f, 0);
        device->DisableScissor();
    }
    // The RGBA8 pixel of a colour surface.
    std::array<int, 4> PixelOf(RenderSurfaceBase* surface, int32_t x, int32_t y)
    {
        // The surface stays bound afterwards; a caller that still needs its former target has to
        // set it again.
        device->SetRenderTargets(TargetOf(surface));
        Image image(1, 1, kTexFormatRGBA32);
        EXPECT_TRUE(device->ReadbackImage(image, x, y, 1, 1, 0, 0));
        return {image.pixels[0], image.pixels[1], image.pixels[2], image.pixels[3]};
    }
    // The default tolerance of one step allows for rounding when a float colour is stored in 8
    // bits.
    static void ExpectNear(const std::array<int, 4>& actual, const std::array<int, 4>& expected, int tolerance = 1)
    {
        for (int i = 0; i < 4; ++i)
            EXPECT_LE(std::abs(actual[i] - expected[i]), tolerance) << "channel " << i;
    }
    // True when a multisampled source has to be resolved explicitly: the device has multisampled
    // renderbuffers, cannot render multisampled straight into a texture, and offers the 4 samples
    // the grab cases ask for.
    bool MultisampleNeedsResolve()
    {
        return device->Caps().hasMultisampledRenderBuffers && !device->Caps().hasMultisampledRenderToTexture &&
               device->Caps().gles.maxSamples >= 4;
    }

    ConsoleCapture console;
    std::vector<RenderSurfaceBase*> m_Surfaces;
    uint32_t m_LastTexture = 900;
};

// Blue and yellow differ in red, green and blue alike, so a pixel taken from the wrong area cannot
// pass for the right one.
const std::array<float, 4> kBlue{0.0f, 0.0f, 1.0f, 1.0f};
const std::array<float, 4> kYellow{1.0f, 1.0f, 0.0f, 1.0f};
} // namespace

// ---- Grabs ----
TEST_F(FramebufferCopiesGLESTest, GrabCopiesTheRectangleOfTheActiveTarget)
{
    struct Case
    {
        const char* what;
        int32_t samples;
        int32_t x, y, size;
        std::array<int, 4> lowerLeft; // of the grabbed texture
    };
    // The first pixel depends on the offset: a whole grab starts at (0, 0) in blue, a quarter grab
    // at (8, 8) in yellow. The last pixel comes from (15, 15) in all four cases and is yellow.
    const Case cases[] = {
        {"whole target", 1, 0, 0, kSize, {0, 0, 255, 255}},
        {"the yellow quarter", 1, kSize / 2, kSize / 2, kSize / 2, {255, 255, 0, 255}},
        {"multisampled, whole (resolved straight in)", 4, 0, 0, kSize, {0, 0, 255, 255}},
        {"multisampled, a quarter (through a resolve target)", 4, kSize / 2, kSize / 2, kSize / 2, {255, 255, 0, 255}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (c.samples > 1 && !MultisampleNeedsResolve())
        {
            // Reported as a failure, not skipped, so the multisampled paths cannot drop out of the
            // run unnoticed.
            ADD_FAILURE() << "no multisampled render buffers that need resolving here";
            continue;
        }
        RenderSurfaceBase* source = Color(kSize, kRenderTextureARGB32, c.samples);
        RenderSurfaceBase* grab = Color(c.size);
        device->SetRenderTargets(TargetOf(source));
        PaintQuarters(kBlue, kYellow, kSize);
        device->GrabIntoRenderTexture(grab, nullptr, c.x, c.y, c.size, c.size);
        // The grab may bind other framebuffers on its way but has to leave the source active. This
        // must be checked before PixelOf binds the grabbed texture.
        EXPECT_EQ(device->GetActiveRenderColorSurface(0), source);
        EXPECT_EQ(device->GL().glGetError(), GLenum(GL_NO_ERROR));
        ExpectNear(PixelOf(grab, 0, 0), c.lowerLeft);
        ExpectNear(PixelOf(grab, c.size - 1, c.size - 1), {255, 255, 0, 255});
    }
    // The console is not cleared inside the loop, so this one check covers all the cases.
    EXPECT_EQ(console.Text().find("Unsupported"), std::string::npos) << console.Text();
}

// A grab converts formats through the textured quad: a four-channel target into a
// half-float texture keeps its colour.
TEST_F(FramebufferCopiesGLESTest, GrabIntoAnotherColourFormatConvertsThePixels)
{
    RenderSurfaceBase* source = Color(kSize);
    RenderSurfaceBase* grab = Color(kSize, kRenderTextureARGBHalf);
    device->SetRenderTargets(TargetOf(source));
    PaintQuarters(kBlue, kYellow, kSize);
    device->GrabIntoRenderTexture(grab, nullptr, 0, 0, kSize, kSize);
    device->SetRenderTargets(TargetOf(grab));
    // Read as floats, so the half-float texels are not squeezed into bytes before the comparison.
    Image image(1, 1, kTexFormatRGBAFloat);
    ASSERT_TRUE(device->ReadbackImage(image, kSize - 1, kSize - 1, 1, 1, 0, 0));
    float yellow[4];
    std::memcpy(yellow, image.pixels, sizeof(yellow));
    // Exact comparison works because 0 and 1 are represented exactly in 8-bit normalised, half and
    // full floats.
    EXPECT_FLOAT_EQ(yellow[0], 1.0f);
    EXPECT_FLOAT_EQ(yellow[1], 1.0f);
    EXPECT_FLOAT_EQ(yellow[2], 0.0f);
}

// An integer target cannot reach a 16-bit colour texture by a draw, a GL copy or
// a blit, and only RGBA8 goes through memory: the grab names the destination's
// format and leaves it alone.
TEST_F(FramebufferCopiesGLESTest, GrabFromAnIntegerTargetIntoAnotherFormatIsRefused)
{
    RenderSurfaceBase* source = Color(kSize, kRenderTextureARGBInt);
    RenderSurfaceBase* grab = Color(kSize, kRenderTextureRGB565);
    device->SetRenderTargets(TargetOf(source));
    device->GrabIntoRenderTexture(grab, nullptr, 0, 0, kSize, kSize);
    // The warning carries the row of the translation table, so the expected number is taken from
    // the created surface and not from the constant 4 passed to Color.
    const int32_t row = static_cast<RenderSurfaceGLES*>(grab)->format;
    // Confirms the premise: if the source were not created with an integer format, the grab could
    // take another path.
    ASSERT_EQ(static_cast<RenderSurfaceGLES*>(source)->format, 29) << "an RGBA 32-bit integer target";
    EXPECT_NE(console.Text().find("Unsupported render texture format :" + std::to_string(row)), std::string::npos)
        << console.Text();
    EXPECT_EQ(device->GetActiveRenderColorSurface(0), source);
}

TEST_F(FramebufferCopiesGLESTest, TheScreenAndNoSurfaceAreNeverGrabbedInto)
{
    RenderSurfaceBase* source = Color(kSize);
    device->SetRenderTargets(TargetOf(source));
    // Drops what was logged so far, since the text is compared with an empty string below. Both
    // calls have to return without a message and without a GL error.
    console.Clear();
    device->GrabIntoRenderTexture(nullptr, nullptr, 0, 0, kSize, kSize);
    device->GrabIntoRenderTexture(device->GetBackBufferColorSurface(), nullptr, 0, 0, kSize, kSize);
    EXPECT_EQ(device->GL().glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_EQ(console.Text(), "");
}

// ---- Resolves ----
TEST_F(FramebufferCopiesGLESTest, ResolvesRefuseSurfacesTheyCannotResolve)
{
    RenderSurfaceBase* plain = Color(kSize);
    RenderSurfaceBase* depth = Depth(kSize);
    RenderSurfaceBase* noTexture = Color(kSize, kRenderTextureARGB32, 2);
    struct Case
    {
        RenderSurfaceBase* source;
        RenderSurfaceBase* destination;
        const char* warning;
    };
    // A depth surface on either side gives the first warning. The last two pairs are colour on
    // both sides and fail only for lack of a renderbuffer in the source or a texture in the
    // destination.
    const Case cases[] = {
        {depth, plain, "RenderTexture: Resolving non-color surfaces."},
        {noTexture, depth, "RenderTexture: Resolving non-color surfaces."},
        {plain, Color(kSize), "RenderTexture: Resolving NULL buffers."},  // no renderbuffer to resolve
        {noTexture, noTexture, "RenderTexture: Resolving NULL buffers."}, // no GL texture to resolve into
    };
    for (const Case& c : cases)
    {
        // Two cases share each text, so without this a warning left by the previous case would
        // satisfy the next.
        console.Clear();
        device->ResolveColorSurface(c.source, c.destination);
        EXPECT_NE(console.Text().find(c.warning), std::string::npos) << c.warning << "\n" << console.Text();
    }
}

TEST_F(FramebufferCopiesGLESTest, DepthOfTheActiveTargetIsCopiedIntoADepthTexture)
{
    RenderSurfaceBase* color = Color(kSize);
    RenderSurfaceBase* drawnDepth = Depth(kSize);
    RenderSurfaceBase* copy = Depth(kSize);
    device->SetRenderTargets(TargetOf(color, drawnDepth));
    // Flag 2 clears depth, where the colour clears pass 1. A depth of 0.25 shows up below as 0.25
    // * 255 = 63.75, which rounds to 64.
    device->Clear(2, kBlue.data(), 0.25f, 0);
    device->ResolveDepthIntoTexture(color, copy);
    EXPECT_EQ(device->GetActiveRenderColorSurface(0), color);

    // The copied depth texture drawn as colour: depth in red.
    RenderSurfaceBase* view = Color(kSize);
    device->SetRenderTargets(TargetOf(view));
    ASSERT_TRUE(device->BlitTexture(copy->textureID));
    EXPECT_EQ(device->GL().glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_LE(std::abs(PixelOf(view, 3, 3)[0] - 64), 1);
}

// ---- Readback ----
TEST_F(FramebufferCopiesGLESTest, ReadbackFillsEveryImageFormatItReads)
{
    RenderSurfaceBase* target = Color(kSize);
    device->SetRenderTargets(TargetOf(target));
    // Four different channel values, so a swapped or dropped channel shows in the bytes.
    const float colour[4] = {64 / 255.0f, 128 / 255.0f, 192 / 255.0f, 1.0f};
    device->Clear(1, colour, 1.0f, 0);
    struct Case
    {
        int32_t format;
        int32_t imageWidth; // the read is 4 wide, into the image at x 1
        std::vector<uint8_t> firstPixel;
    };
    // The bytes follow the memory order of each format: ARGB32 starts with alpha, RGB24 leaves it
    // out and Alpha8 holds nothing else.
    const Case cases[] = {
        {kTexFormatRGBA32, 4, {64, 128, 192, 255}},
        {kTexFormatRGBA32, 6, {64, 128, 192, 255}}, // a wider image: the converting path
        {kTexFormatARGB32, 4, {255, 64, 128, 192}},
        {kTexFormatRGB24, 4, {64, 128, 192}},
        {kTexFormatAlpha8, 4, {255}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " width " << c.imageWidth);
        Image image(c.imageWidth, 2, c.format);
        // 7 is none of the expected bytes, so memory the readback did not write stays
        // recognisable.
        std::memset(image.pixels, 7, size_t(image.rowBytes) * 2);
        // Reads 4 by 2 pixels from (2, 2) of the target. The destination x is the image width
        // minus 4: 0 for a width of 4, 2 for a width of 6.
        ASSERT_TRUE(device->ReadbackImage(image, 2, 2, 4, 2, c.imageWidth - 4, 0));
        const size_t pixelSize = c.firstPixel.size();
        // The second row is checked, which also proves that the row stride was followed. For width
        // 6 the pixel starts 2 * 4 = 8 bytes into the row.
        const uint8_t* first = image.GetRow(1) + (c.imageWidth - 4) * pixelSize;
        for (size_t i = 0; i < pixelSize; ++i)
            EXPECT_LE(std::abs(int(first[i]) - int(c.firstPixel[i])), 1) << "byte " << i;
        if (c.imageWidth > 4)
        {
            EXPECT_EQ(image.GetRow(0)[0], 7); // left of the destination rectangle
        }
    }

    Image floats(1, 1, kTexFormatRGBAFloat);
    ASSERT_TRUE(device->ReadbackImage(floats, 0, 0, 1, 1, 0, 0));
    float value[4];
    std::memcpy(value, floats.pixels, sizeof(value));
    // The target stores 8 bits per channel, so the float can be off by one such step.
    EXPECT_NEAR(value[2], 192 / 255.0f, 1.0f / 255.0f);

    Image compressed(4, 4, kTexFormatDXT1);
    // A block-compressed image is refused through the return value alone; the error check at the
    // end still has to find nothing.
    EXPECT_FALSE(device->ReadbackImage(compressed, 0, 0, 4, 4, 0, 0));
    // Only format and size are set here. The readback is expected to report success all the same.
    ImageReference nowhere;
    nowhere.format = kTexFormatRGBA32;
    nowhere.width = nowhere.height = 4;
    EXPECT_TRUE(device->ReadbackImage(nowhere, 0, 0, 4, 4, 0, 0));
    EXPECT_EQ(device->GL().glGetError(), GLenum(GL_NO_ERROR));
}

// ---- Format channels ----
TEST_F(FramebufferCopiesGLESTest, FormatChannelsFollowTheExternalFormat)
{
    const GLTranslationTables& tables = device->GL().Translation();
    struct Case
    {
        int32_t row;
        bool known;
        int32_t color, alpha;
    };
    const Case cases[] = {
        {kFormatRowRGBA8, true, 3, 1}, {12, true, 1, 0}, {20, true, 2, 0}, {15, true, 3, 0},
        {29, true, 3, 1},              {27, true, 1, 0}, {kFormatRowDepth16, true, 0, 0},
        {kFormatRowDepth24Stencil8, true, 0, 0},         {34, false, 0, 0}, // a compressed row
    };
    for (const Case& c : cases)
    {
        // Starting at -1 exposes a call that returns true without writing the counts, since 0 is a
        // valid answer for depth rows.
        int32_t color = -1, alpha = -1;
        EXPECT_EQ(GetFormatChannels(tables, c.row, color, alpha), c.known) << "row " << c.row;
        if (c.known)
        {
            EXPECT_EQ(color, c.color) << "row " << c.row;
            EXPECT_EQ(alpha, c.alpha) << "row " << c.row;
        }
    }
}
