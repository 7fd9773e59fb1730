#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/ImageBlitting.h"
#include "Runtime/Textures/LowerResBlitTexture.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Textures/Texture2DArray.h"
#include "Runtime/Textures/Texture3D.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Runtime/Textures/TextureSizes.h"
#include "Tests/Runtime/Serialize/SerializeTestSupport.h"
#include "Tests/Runtime/Textures/TextureTestSupport.h"
#include "Tests/Support/LogCapture.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Cube, array and volume textures on a device that has all three.
class TextureKindsTest : public TextureTest
{
protected:
    void SetUp() override
    {
        TextureTest::SetUp();
        EnsureSerializeTestSetup();
        m_SavedCaps = GetGraphicsCapabilities();
        GraphicsCaps& caps = GetGraphicsCapabilities();
        caps.has2DArrayTextures = true;
        caps.has3DTextures = true;
        caps.maxTextureSize = 4096;
        caps.maxTextureArraySlices = 256;
    }
    void TearDown() override
    {
        for (Object* object : m_Objects)
            DeleteObject(object);
        GetGraphicsCapabilities() = m_SavedCaps;
        TextureTest::TearDown();
    }

    template <class T> T& New()
    {
        auto* object = static_cast<T*>(Object::CreateByClassID(T::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        object->ResetToDefaults();
        m_Objects.push_back(object);
        return *object;
    }

    static bool AllBytesAre(const uint8_t* bytes, size_t size, uint8_t value)
    {
        return std::all_of(bytes, bytes + size, [value](uint8_t b) { return b == value; });
    }

private:
    std::vector<Object*> m_Objects;
    GraphicsCaps m_SavedCaps;
};

void WriteStreamInt(std::vector<uint8_t>& bytes, size_t offset, int32_t value)
{
    std::memcpy(bytes.data() + offset, &value, 4);
}

// ---- Cubemap ----

TEST_F(TextureKindsTest, CubemapFacesMustBeSquarePowersOfTwo)
{
    struct Case
    {
        int32_t width, height;
        const char* message;
    };
    const Case cases[] = {
        {64, 32, "Cubemap faces must be square"},
        {48, 48, "Texture has non-power of two size"},
    };
    for (const Case& c : cases)
    {
        Cubemap& cube = New<Cubemap>();
        LogCapture log;
        EXPECT_FALSE(cube.InitTexture(c.width, c.height, kTexFormatRGBA32, 0, 6, -1));
        EXPECT_TRUE(log.Contains(c.message)) << c.message;
        EXPECT_EQ(cube.GetTextureData(), nullptr) << "a refused cube stays as it was";
    }
}

TEST_F(TextureKindsTest, CubemapAlwaysHoldsSixFacesAndUploadsThemAsOneClampedCube)
{
    Cubemap& cube = New<Cubemap>();
    ASSERT_TRUE(cube.InitTexture(16, 16, kTexFormatRGBA32, kTextureCreateMipmaps, 1, -1));
    ASSERT_NE(cube.GetTextureData(), nullptr);
    EXPECT_EQ(cube.GetTextureData()->GetImageCount(), 6);
    EXPECT_EQ(cube.GetSourceTextures().size(), 6u);
    EXPECT_EQ(cube.GetSettings().m_WrapMode, 0);

    Texture::SetMasterTextureLimit(1, false); // the quality limit never reduces a cube
    cube.UploadTexture(false);
    const uint32_t faceSize = cube.GetTextureData()->GetImageSize();
    EXPECT_EQ(faceSize, CalculateFullMipChainSize(16, 16, kTexFormatRGBA32));
    const auto uploads = device.CallsStartingWith("UploadTextureCube");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0], "UploadTextureCube(" + std::to_string(cube.GetTextureID().id) + ", " +
                              std::to_string(6 * faceSize) + ", " + std::to_string(faceSize) + ", 16, 4, 5, 3, 0)");
    EXPECT_EQ(cube.GetSettings().m_WrapMode, 1);
}

TEST_F(TextureKindsTest, CubemapRoundTripsItsSixFacesAndSourceList)
{
    Cubemap& cube = New<Cubemap>();
    ASSERT_TRUE(cube.InitTexture(4, 4, kTexFormatRGBA32, 0, 6, -1));
    auto* data = const_cast<SharedTextureData*>(cube.GetTextureData());
    for (uint32_t i = 0; i < data->GetImageSize() * 6; ++i)
        data->GetPixels()[i] = static_cast<uint8_t>(i);
    const std::vector<uint8_t> bytes = WriteStructBytes(cube);

    Cubemap& read = New<Cubemap>();
    ASSERT_TRUE(ReadStructBytes<BinaryReadTransfer>(bytes, read));
    ASSERT_NE(read.GetTextureData(), nullptr);
    EXPECT_EQ(read.GetTextureData()->GetImageCount(), 6);
    EXPECT_EQ(read.GetSourceTextures().size(), 6u);
    EXPECT_EQ(std::memcmp(read.GetTextureData()->GetPixels(), data->GetPixels(), data->GetImageSize() * 6), 0);
}

// ---- Texture2DArray ----

TEST_F(TextureKindsTest, ArrayWithFullChainIsOneBlockOfFF)
{
    Texture2DArray& array = New<Texture2DArray>();
    ASSERT_TRUE(array.InitTexture(256, 256, 4, kTexFormatRGBA32, true));
    EXPECT_EQ(array.GetMipmapCount(), 9);
    EXPECT_EQ(array.GetSliceSize(), 349524u);
    EXPECT_EQ(array.GetDataSize(), 1398096u);
    EXPECT_TRUE(AllBytesAre(array.GetPixels(), array.GetDataSize(), 0xFF));

    array.Apply(false);
    const auto uploads = device.CallsStartingWith("UploadTexture2DArray");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0], "UploadTexture2DArray(" + std::to_string(array.GetTextureID().id) +
                              ", 349524, 256, 256, 4, 4, 9, 2, 0)");
    EXPECT_NE(array.GetPixels(), nullptr) << "an array keeps its pixels after upload";
}

TEST_F(TextureKindsTest, ArrayCreationRefusalsComeInOrder)
{
    struct Case
    {
        int32_t width, height, depth, format;
        bool supported;
        const char* message;
    };
    const Case cases[] = {
        {64, 64, 1, kTexFormatRGBA32, false, "Texture2DArray is not supported on this platform/GPU"},
        {64, 100, 1, 999, true, "Texture2DArray has non-power of two size"},
        {64, 64, 1, 999, true, "Invalid texture format (999) for Texture2DArray"},
        {8192, 64, 1, kTexFormatRGBA32, true, "Texture2DArray has out of range width (got 8192 max supported 4096)"},
        {64, 8192, 1, kTexFormatRGBA32, true, "Texture2DArray has out of range height (got 8192 max supported 4096)"},
        {64, 64, 0, kTexFormatRGBA32, true, "Texture2DArray has out of range depth (got 0 max supported 256)"},
        {4096, 4096, 256, kTexFormatRGBA32, true, "Texture2DArray is too large; only support up to 2GB sizes"},
    };
    for (const Case& c : cases)
    {
        GetGraphicsCapabilities().has2DArrayTextures = c.supported;
        Texture2DArray& array = New<Texture2DArray>();
        LogCapture log;
        EXPECT_FALSE(array.InitTexture(c.width, c.height, c.depth, c.format, false)) << c.message;
        EXPECT_EQ(log.Count(), 1u) << c.message;
        EXPECT_TRUE(log.Contains(c.message)) << c.message;
        EXPECT_EQ(array.GetPixels(), nullptr);
    }
}

// Stream offsets of an array with an empty name.
constexpr size_t kArrayDepth = 12, kArrayMipCount = 20;

TEST_F(TextureKindsTest, ArrayRoundTripsAndRefusesSizesThatDisagree)
{
    Texture2DArray& array = New<Texture2DArray>();
    ASSERT_TRUE(array.InitTexture(8, 8, 3, kTexFormatRGBA32, true));
    for (uint32_t i = 0; i < array.GetDataSize(); ++i)
        array.GetPixels()[i] = static_cast<uint8_t>(i * 13 + 5);
    const std::vector<uint8_t> bytes = WriteStructBytes(array);

    Texture2DArray& read = New<Texture2DArray>();
    ASSERT_TRUE(ReadStructBytes<BinaryReadTransfer>(bytes, read));
    ASSERT_EQ(read.GetDataSize(), array.GetDataSize());
    EXPECT_EQ(read.GetSliceSize(), array.GetSliceSize());
    EXPECT_EQ(std::memcmp(read.GetPixels(), array.GetPixels(), array.GetDataSize()), 0);

    struct Corruption
    {
        size_t offset;
        int32_t value;
        const char* what;
    };
    const Corruption corruptions[] = {
        {kArrayDepth, 4, "more slices than the block holds"},
        {kArrayDepth, 1, "fewer slices than the block holds"},
        {kArrayDepth, 0, "no slices"},
        {kArrayMipCount, 9, "more levels than the edges allow"},
        {kArrayMipCount, 1, "fewer levels than the block holds"},
    };
    for (const Corruption& c : corruptions)
    {
        std::vector<uint8_t> corrupt = bytes;
        WriteStreamInt(corrupt, c.offset, c.value);
        Texture2DArray& bad = New<Texture2DArray>();
        LogCapture log;
        ReadStructBytes<BinaryReadTransfer>(corrupt, bad);
        EXPECT_TRUE(log.Contains("does not match its size and format")) << c.what;
        EXPECT_EQ(bad.GetPixels(), nullptr) << c.what;
        EXPECT_EQ(bad.GetSliceSize(), 0u) << c.what;
        bad.Apply(true); // nothing to rebuild or upload, and nothing read out of bounds
    }
}

TEST_F(TextureKindsTest, FloatTexelsReadAsBytesClampAndGiveZeroForNaN)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float texels[16] = {std::nanf(""), -std::nanf(""), inf, -inf, -1, 0, 0.5f, 2,
                              1, 0.25f, 1e30f, -1e30f, 0.75f, 0.1f, std::nanf(""), 1};
    const std::vector<uint8_t> expected = {0, 0, 255, 0, 0, 0, 128, 255, 255, 64, 255, 0, 191, 26, 0, 255};

    Texture2D& texture = NewTexture();
    ASSERT_TRUE(texture.InitTexture(2, 2, kTexFormatRGBAFloat, 0, 1, -1));
    ImageReference pixels;
    ASSERT_TRUE(texture.GetWriteImageReference(pixels, 0, 0));
    std::memcpy(pixels.pixels, texels, sizeof(texels));
    ColorRGBA8 colors[4];
    ASSERT_TRUE(texture.GetPixels32(0, colors, 4));
    std::vector<uint8_t> read(16);
    std::memcpy(read.data(), colors, 16);
    EXPECT_EQ(read, expected);

    Texture2DArray& array = New<Texture2DArray>();
    ASSERT_TRUE(array.InitTexture(2, 2, 1, kTexFormatRGBAFloat, false));
    std::memcpy(array.GetPixels(), texels, sizeof(texels));
    Image extracted(2, 2, kTexFormatRGBA32);
    ASSERT_TRUE(array.ExtractImage(extracted, kBlitModeCopy, false, 0));
    EXPECT_EQ(std::vector<uint8_t>(extracted.pixels, extracted.pixels + 16), expected);
}

// ---- Texture3D ----

TEST_F(TextureKindsTest, VolumeWithMipsIsOneBlockOfCDWithASparePixel)
{
    Texture3D& volume = New<Texture3D>();
    ASSERT_TRUE(volume.InitTexture(32, 32, 32, kTexFormatRGBA32, true));
    EXPECT_EQ(volume.GetMipmapCount(), 6);
    EXPECT_EQ(volume.GetDataSize(), 149796u);
    EXPECT_TRUE(AllBytesAre(volume.GetPixels(), 149800, 0xCD));

    Texture3D& tall = New<Texture3D>();
    ASSERT_TRUE(tall.InitTexture(16, 16, 64, kTexFormatAlpha8, true));
    EXPECT_EQ(tall.GetMipmapCount(), 7);
    EXPECT_EQ(tall.GetDataSize(), CalculateTexture3DSize(7, 16, 16, 64, kTexFormatAlpha8));
    EXPECT_EQ(tall.GetDataSize(), 256u * 64 + 64 * 32 + 16 * 16 + 4 * 8 + 1 * 4 + 1 * 2 + 1);

    // Without readability the pixels go once uploaded.
    tall.SetIsReadable(false);
    tall.Apply(false);
    EXPECT_EQ(device.CallsStartingWith("UploadTexture3D").size(), 1u);
    EXPECT_EQ(tall.GetPixels(), nullptr);
    EXPECT_EQ(tall.GetDataSize(), 0u);
}

TEST_F(TextureKindsTest, VolumeCreationRefusals)
{
    struct Case
    {
        int32_t width, height, depth, format;
        const char* message;
    };
    const Case cases[] = {
        {32, 32, 24, kTexFormatRGBA32, "Texture3D has non-power of two size (32x32x24)"},
        {32, 32, 32, 999, "Invalid texture format (999) for Texture3D"},
        {32, 32, 32, kTexFormatDXT1, "Texture3D does not support compressed formats (format 10)"},
        {4096, 32, 32, kTexFormatAlpha8, "Texture3D has out of range width / height / depth (4096x32x32, max allowed 2048)"},
        {2048, 2048, 2048, kTexFormatAlpha8, "Texture3D (2048x2048x2048) is too large, currently up to 2GB is allowed"},
    };
    for (const Case& c : cases)
    {
        Texture3D& volume = New<Texture3D>();
        LogCapture log;
        EXPECT_FALSE(volume.InitTexture(c.width, c.height, c.depth, c.format, false)) << c.message;
        EXPECT_EQ(log.Count(), 1u) << c.message;
        EXPECT_TRUE(log.Contains(c.message)) << c.message;
    }
}

// Stream offsets of a volume with an empty name.
constexpr size_t kVolumeWidth = 4, kVolumeDepth = 12, kVolumeFormat = 16, kVolumeMipCount = 20, kVolumeBlobCount = 48;

TEST_F(TextureKindsTest, VolumeRoundTripsAndRefusesSizesThatDisagree)
{
    Texture3D& volume = New<Texture3D>();
    ASSERT_TRUE(volume.InitTexture(4, 4, 8, kTexFormatRGBA32, true));
    for (uint32_t i = 0; i < volume.GetDataSize(); ++i)
        volume.GetPixels()[i] = static_cast<uint8_t>(i * 3 + 1);
    const std::vector<uint8_t> bytes = WriteStructBytes(volume);
    int32_t blobCount;
    std::memcpy(&blobCount, bytes.data() + kVolumeBlobCount, 4);
    ASSERT_EQ(static_cast<uint32_t>(blobCount), volume.GetDataSize());

    Texture3D& read = New<Texture3D>();
    ASSERT_TRUE(ReadStructBytes<BinaryReadTransfer>(bytes, read));
    ASSERT_EQ(read.GetDataSize(), volume.GetDataSize());
    EXPECT_EQ(read.GetMipmapCount(), 4);
    EXPECT_EQ(std::memcmp(read.GetPixels(), volume.GetPixels(), volume.GetDataSize()), 0);

    struct Corruption
    {
        size_t offset;
        int32_t value;
        const char* what;
    };
    const Corruption corruptions[] = {
        {kVolumeWidth, 64, "a larger edge than the block holds"},
        {kVolumeDepth, 16, "more slices than the block holds"},
        {kVolumeDepth, 6, "a non-power-of-two depth"},
        {kVolumeFormat, kTexFormatRGBAFloat, "a wider format"},
        {kVolumeFormat, kTexFormatDXT1, "a compressed format"},
        {kVolumeMipCount, 5, "more levels than the edges allow"},
    };
    for (const Corruption& c : corruptions)
    {
        std::vector<uint8_t> corrupt = bytes;
        WriteStreamInt(corrupt, c.offset, c.value);
        Texture3D& bad = New<Texture3D>();
        LogCapture log;
        ReadStructBytes<BinaryReadTransfer>(corrupt, bad);
        EXPECT_TRUE(log.Contains("does not match its size and format")) << c.what;
        EXPECT_EQ(bad.GetPixels(), nullptr) << c.what;
        bad.Apply(true);
    }
}
} // namespace

TEST_F(TextureKindsTest, TheScreenBlitTextureIsOneHiddenTextureObjectThatGoesWithTheScreen)
{
    class Screen : public ScreenManager
    {
    public:
        int32_t GetWidth() const override { return 1024; }
        int32_t GetHeight() const override { return 768; }
    };
    int32_t instanceID = 0;
    {
        Screen screen;
        LowerResBlitTexture* texture = screen.GetLowerResBlitTexture();
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(screen.GetLowerResBlitTexture(), texture);
        EXPECT_EQ(GetInstanceIDMap().Find(texture->GetInstanceID()), texture);
        EXPECT_TRUE(texture->IsDerivedFrom(ClassID::Texture));
        EXPECT_EQ(texture->GetHideFlags(), 61u);
        texture->SetSize(512, 384);
        EXPECT_EQ(texture->GetDataWidth(), 512);
        EXPECT_EQ(texture->GetDataHeight(), 384);
        EXPECT_EQ(texture->GetDimension(), 2);

        // The object cleanup may delete it first: its surface's ID leaves the map,
        // and the next request makes a new texture.
        const TextureID surface{77};
        texture->SetTextureID(surface);
        TextureIDMap::Insert(surface, texture);
        const int32_t first = texture->GetInstanceID();
        DeleteObject(texture);
        EXPECT_FALSE(TextureIDMap::Contains(surface));
        LowerResBlitTexture* again = screen.GetLowerResBlitTexture();
        ASSERT_NE(again, nullptr);
        instanceID = again->GetInstanceID();
        EXPECT_NE(instanceID, first);
    }
    EXPECT_EQ(GetInstanceIDMap().Find(instanceID), nullptr);
}
