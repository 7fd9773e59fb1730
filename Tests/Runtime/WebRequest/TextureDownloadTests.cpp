#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/ImageDecoding.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Tests/Runtime/BaseClasses/ObjectModelTestSupport.h"
#include "Tests/Runtime/WebRequest/WebRequestTestSupport.h"
#include "Tests/Support/RecordingGfxDevice.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace
{
// Texture downloads decode on the request's worker and finish on the main thread:
// the test needs the engine's classes, a device to upload to and the job system
// whose main-thread queue the finishing step goes through.
class TextureDownloadTest : public WebRequestTest
{
protected:
    void SetUp() override
    {
        EnsureEngineClassesRegistered();
        m_PreviousDevice = FindGfxDevice();
        SetGfxDevice(&m_Device);
        if (GetJobSystemQueue() == nullptr)
        {
            CreateJobSystem(2);
            m_OwnsJobSystem = true;
        }
    }
    void TearDown() override
    {
        for (Texture2D* texture : m_Textures)
            DeleteObject(texture);
        if (m_OwnsJobSystem)
            DestroyJobSystem();
        SetGfxDevice(m_PreviousDevice);
        WebRequestTest::TearDown();
    }

    // Downloads the bytes through a texture handler and answers its texture.
    Texture2D* Download(const std::string& bytes, bool readable)
    {
        m_Server.RouteBytes("/image", bytes, "application/octet-stream");
        WebRequestPtr request(RovedWebRequest::Create());
        request->SetURL(m_Server.URL("/image"));
        auto* handler = new DownloadHandlerTexture(readable);
        request->SetDownloadHandler(handler);
        EXPECT_EQ(request->Begin(), 0u);
        request->WaitForJob();
        EXPECT_EQ(request->GetErrorCode(), 0u);
        EXPECT_TRUE(handler->IsDone());
        Texture2D* texture = handler->GetTexture();
        handler->Release();
        if (texture != nullptr)
            m_Textures.push_back(texture);
        return texture;
    }

    RecordingGfxDevice m_Device;
    GfxDevice* m_PreviousDevice = nullptr;
    bool m_OwnsJobSystem = false;
    std::vector<Texture2D*> m_Textures;
};

// A 6 x 4 image whose every pixel differs, so that a swapped, flipped or shifted
// decode shows. JPEG keeps colour only per block: its image is four quadrants of
// one colour each, every quadrant a whole 8 x 8 block.
Image MakeTestImage(bool png)
{
    const int32_t format = png ? kTexFormatRGBA32 : kTexFormatRGB24;
    Image image(png ? 6 : 16, png ? 4 : 16, format);
    const int32_t bytesPerPixel = GetBytesFromTextureFormat(format);
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x)
        {
            uint8_t* pixel = image.pixels + y * image.rowBytes + x * bytesPerPixel;
            const int32_t u = png ? x : x / 8, v = png ? y : y / 8;
            for (int32_t c = 0; c < bytesPerPixel; ++c)
                pixel[c] = uint8_t(png ? 40 * u + 50 * v + 17 * c : 30 + 150 * ((u + c) & 1) + 60 * v);
        }
    return image;
}

std::string Bytes(const dynamic_array<uint8_t>& encoded)
{
    return std::string(reinterpret_cast<const char*>(encoded.data()), encoded.size());
}

TEST_F(TextureDownloadTest, APngOrJpegDownloadBecomesAnUploadedTextureOfItsSizeAndPixels)
{
    struct Case
    {
        const char* name;
        bool png;
        int32_t expectedFormat;
        int tolerance; // JPEG is lossy
    };
    const Case cases[] = {
        {"png", true, kTexFormatARGB32, 0},
        {"jpeg", false, kTexFormatRGB24, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Image source = MakeTestImage(c.png);
        dynamic_array<uint8_t> encoded(kMemTempAlloc);
        ASSERT_TRUE(c.png ? EncodeImageToPNG(source, encoded) : EncodeImageToJPG(source, encoded, 100));
        m_Device.calls.clear();

        Texture2D* texture = Download(Bytes(encoded), true);
        ASSERT_NE(texture, nullptr);
        EXPECT_NE(texture->GetInstanceID(), 0);
        EXPECT_EQ(PPtr<Texture2D>::Dereference(texture->GetInstanceID()), texture);
        EXPECT_EQ(texture->GetDataWidth(), source.width);
        EXPECT_EQ(texture->GetDataHeight(), source.height);
        EXPECT_EQ(texture->GetEffectiveFormat(), c.expectedFormat);
        EXPECT_TRUE(texture->IsUploaded());
        EXPECT_TRUE(texture->IsReadable());
        EXPECT_FALSE(m_Device.CallsStartingWith("UploadTexture2D").empty());

        std::vector<ColorRGBA8> pixels(size_t(source.width * source.height));
        ASSERT_TRUE(texture->GetPixels(0, 0, source.width, source.height, 0, pixels.data()));
        for (int32_t y = 0; y < source.height; ++y)
            for (int32_t x = 0; x < source.width; ++x)
            {
                // JPEG's chroma upsampling blends across a quadrant's edge: only
                // its inner texels keep the colour.
                if (!c.png && (x % 8 < 2 || x % 8 > 5 || y % 8 < 2 || y % 8 > 5))
                    continue;
                const ColorRGBA8& got = pixels[size_t(y * source.width + x)];
                const uint8_t* want = source.pixels + y * source.rowBytes + x * (c.png ? 4 : 3);
                EXPECT_NEAR(got.r, want[0], c.tolerance) << x << "," << y;
                EXPECT_NEAR(got.g, want[1], c.tolerance) << x << "," << y;
                EXPECT_NEAR(got.b, want[2], c.tolerance) << x << "," << y;
                EXPECT_EQ(got.a, c.png ? want[3] : 255) << x << "," << y;
            }
    }
}

TEST_F(TextureDownloadTest, UndecodableBytesGiveThePlaceholderAndNonReadableTexturesDropTheirPixels)
{
    Texture2D* placeholder = Download("not an image at all", true);
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->GetDataWidth(), 8);
    EXPECT_EQ(placeholder->GetEffectiveFormat(), kTexFormatRGB24);
    ColorRGBA8 pixel[1];
    ASSERT_TRUE(placeholder->GetPixels(3, 7, 1, 1, 0, pixel)); // the glyph's top row is the last in memory
    EXPECT_EQ(pixel[0], (ColorRGBA8{255, 0, 0, 255}));

    dynamic_array<uint8_t> encoded(kMemTempAlloc);
    ASSERT_TRUE(EncodeImageToPNG(MakeTestImage(true), encoded));
    Texture2D* texture = Download(Bytes(encoded), false);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetDataWidth(), 6);
    EXPECT_FALSE(texture->IsReadable());
    EXPECT_TRUE(texture->IsUploaded());
    EXPECT_EQ(texture->GetTextureData(), nullptr);
}
} // namespace
