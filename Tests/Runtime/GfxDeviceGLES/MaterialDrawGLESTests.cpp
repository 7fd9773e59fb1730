/*
 * Runs the demo scene's whole path in one process: an image is encoded as PNG, handed to
 * DrawTintedTexture with a colour, and the returned frame is compared with the same product worked
 * out on the CPU. The frame carries the picture twice, as pixels and as PNG bytes, and the test
 * checks that both agree. The fixture supplies what the scene needs beforehand, an installed
 * device and registered classes.
 */
#include "External/OpenGLES/EAGLContext.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/ShaderAssets/RegisterShaderAssetClasses.h"
#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/ImageDecoding.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Tests/Runtime/GfxDeviceGLES/MesaFixtures.h"
#include "Tests/Support/LogCapture.h"
#include "Tools/MaterialDemo/TintedTextureScene.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

// A material of a shader text with GLSL programs, textured with an image decoded
// from PNG bytes, draws a full-screen quad into a render texture on Mesa's
// software rasteriser; what is read back is the texture times the colour.
namespace
{
constexpr int32_t kEdge = 8;

// Distinct channels everywhere: red along x, green along y.
Image MakeSourceImage()
{
    Image image(kEdge, kEdge, kTexFormatRGBA32);
    for (int32_t y = 0; y < kEdge; ++y)
        for (int32_t x = 0; x < kEdge; ++x)
        {
            uint8_t* texel = image.GetRow(y) + x * 4;
            // Runs from 16 to 7 * 32 + 16 = 240, so it fits a byte. Red tells the column and green
            // the row, so a flipped or transposed picture cannot pass.
            texel[0] = uint8_t(x * 32 + 16);
            texel[1] = uint8_t(y * 32 + 16);
            texel[2] = 200;
            texel[3] = 255;
        }
    return image;
}

// Rounds to the nearest step as the expected result of the draw: 200 * 0.25 gives 50, and 255 *
// 0.75 = 191.25 gives 191.
int Tinted(uint8_t texel, float factor)
{
    return int(texel * factor + 0.5f);
}

class MaterialDrawGLESTest : public MesaDeviceTest
{
protected:
    // DrawTintedTexture takes no device argument, so the fixture's device has to be installed
    // where the engine code will find it.
    MaterialDrawGLESTest() : MesaDeviceTest({.installed = true})
    {
        // gtest builds a new fixture for each test, while this static runs its initialiser once
        // per process, so the classes are not registered twice.
        static const bool registered = []
        {
            RegisterRuntimeTexturesClasses();
            RegisterShaderAssetClasses();
            RunClassRegistrations();
            return true;
        }();
        (void)registered;
    }

    ConsoleCapture console;
};
} // namespace

TEST_F(MaterialDrawGLESTest, TexturedQuadReadsBackAsTheTextureTimesTheMaterialColour)
{
    const Image source = MakeSourceImage();
    dynamic_array<uint8_t> png(kMemTempAlloc);
    ASSERT_TRUE(EncodeImageToPNG(source, png));
    const ColorRGBAf tint{1.0f, 0.5f, 0.25f, 0.75f};

    TintedTextureFrame frame;
    std::string error;
    // The two zeros ask for no particular size. The frame then takes the size of the source image,
    // as the checks below confirm.
    ASSERT_TRUE(DrawTintedTexture(png.data(), png.size(), tint, 0, 0, frame, error)) << error << console.Text();
    EXPECT_EQ(device->GL().glGetError(), GLenum(GL_NO_ERROR));
    ASSERT_EQ(frame.width, kEdge);
    ASSERT_EQ(frame.height, kEdge);
    for (int32_t y = 0; y < kEdge; ++y)
        for (int32_t x = 0; x < kEdge; ++x)
        {
            SCOPED_TRACE(testing::Message() << "pixel " << x << "," << y);
            const uint8_t* texel = source.GetRow(y) + x * 4;
            // Pixels are packed without row padding and in the row order of the source: x = 3, y =
            // 2 is pixel 2 * 8 + 3 = 19.
            const ColorRGBA8& pixel = frame.pixels[size_t(y * kEdge + x)];
            EXPECT_LE(std::abs(pixel.r - Tinted(texel[0], tint.r)), 1);
            EXPECT_LE(std::abs(pixel.g - Tinted(texel[1], tint.g)), 1);
            EXPECT_LE(std::abs(pixel.b - Tinted(texel[2], tint.b)), 1);
            EXPECT_LE(std::abs(pixel.a - Tinted(texel[3], tint.a)), 1);
        }

    // The PNG holds the same picture, rows in the same order.
    Image decoded;
    ASSERT_TRUE(DecodeImageBytes(frame.png.data(), frame.png.size(), kTexFormatRGBA32, decoded));
    ASSERT_EQ(decoded.width, kEdge);
    ASSERT_EQ(decoded.height, kEdge);
    const uint8_t* corner = decoded.GetRow(kEdge - 1) + (kEdge - 1) * 4;
    const ColorRGBA8& drawn = frame.pixels.back();
    // Compared without slack, since PNG is lossless and both sides come from the same frame. The
    // last texel, row 7 and byte 28, would differ if the rows had been written upside down.
    EXPECT_EQ((ColorRGBA8{corner[0], corner[1], corner[2], corner[3]}), drawn);
}
