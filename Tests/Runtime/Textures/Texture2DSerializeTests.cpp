/*
 * Checks how a Texture2D goes to and from its serialized bytes. The tests write a texture to a
 * byte vector, compare or patch single fields at fixed offsets, then read the bytes into a second
 * texture and examine its pixels, size or decode values. Two tests change the stream as a whole:
 * one swaps its byte order, the other converts the bytes of an older layout through that layout's
 * type tree. The fixed offsets hold only while the name is empty, so none of the tests names its
 * texture.
 */
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Shaders/RovedPropertySheet.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Tests/Runtime/Serialize/SerializeTestSupport.h"
#include "Tests/Runtime/Textures/TextureTestSupport.h"
#include "Tests/Support/LogCapture.h"

#include <cstring>

namespace
{
// Copies the four bytes out instead of casting the pointer, so the offset need not be aligned. The
// value is taken in the host's byte order, and the caller must keep offset + 4 within the vector.
int32_t ReadInt(const std::vector<uint8_t>& bytes, size_t offset)
{
    int32_t value;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

void WriteInt(std::vector<uint8_t>& bytes, size_t offset, int32_t value)
{
    std::memcpy(bytes.data() + offset, &value, 4);
}

// Byte offsets in the stream of a texture with an empty name.
constexpr size_t kWidthOffset = 4, kSizeOffset = 12, kFormatOffset = 16, kMipCountOffset = 20, kImageCountOffset = 28,
                 kLightmapFormatOffset = 52, kColorSpaceOffset = 56, kBlobCountOffset = 60;

class Texture2DSerializeTest : public TextureTest
{
protected:
    void SetUp() override
    {
        TextureTest::SetUp();
        EnsureSerializeTestSetup();
    }

    // Fills the pixels with i * 7 + 1 cut to a byte: 1, 8, 15 and so on. As 7 is odd, the values
    // repeat only after 256 bytes, so pixels that were shifted or swapped on the way fail the
    // memcmp in the tests.
    Texture2D& MakeTexture(int32_t width, int32_t height, int32_t format, int32_t mips)
    {
        Texture2D& texture = NewTexture();
        EXPECT_TRUE(texture.InitTexture(width, height, format, mips > 1 ? kTextureCreateMipmaps : 0, 1, mips));
        auto* data = const_cast<SharedTextureData*>(texture.GetTextureData());
        for (uint32_t i = 0; i < data->GetImageSize(); ++i)
            data->GetPixels()[i] = static_cast<uint8_t>(i * 7 + 1);
        return texture;
    }
};

// The three levels take 4×4×4 + 2×2×4 + 1×1×4 = 64 + 16 + 4 = 84 bytes. The block in memory is 88
// bytes long, and its last four are not written: both the size field and the blob count say 84.
// Twelve more bytes follow the pixels in the stream.
TEST_F(Texture2DSerializeTest, WritesTheBlockWithoutItsTailAndReadsItBack)
{
    Texture2D& texture = MakeTexture(4, 4, kTexFormatRGBA32, 3);
    const std::vector<uint8_t> bytes = WriteStructBytes(texture);
    EXPECT_EQ(ReadInt(bytes, kSizeOffset), 84);
    EXPECT_EQ(ReadInt(bytes, kMipCountOffset), 3);
    EXPECT_EQ(ReadInt(bytes, kImageCountOffset), 1);
    EXPECT_EQ(ReadInt(bytes, kBlobCountOffset), 84);
    EXPECT_EQ(bytes.size(), kBlobCountOffset + 4 + 84 + 12);

    Texture2D& read = NewTexture();
    ASSERT_TRUE(ReadStructBytes<BinaryReadTransfer>(bytes, read));
    ASSERT_NE(read.GetTextureData(), nullptr);
    EXPECT_EQ(read.GetMipmapCount(), 3);
    EXPECT_EQ(read.GetTextureData()->GetDataSize(), 88u);
    EXPECT_EQ(std::memcmp(read.GetTextureData()->GetPixels(), texture.GetTextureData()->GetPixels(), 84), 0);
}

TEST_F(Texture2DSerializeTest, AnEmptyTextureWritesZerosAndOneMip)
{
    Texture2D& texture = NewTexture();
    const std::vector<uint8_t> bytes = WriteStructBytes(texture);
    // The offsets reached by adding 4 are the height, at 8, and the format, at 16.
    for (size_t offset : {kWidthOffset, kWidthOffset + 4, kSizeOffset, kSizeOffset + 4, kBlobCountOffset})
        EXPECT_EQ(ReadInt(bytes, offset), 0) << offset;
    EXPECT_EQ(ReadInt(bytes, kMipCountOffset), 1);

    // Read back, a readable texture without pixels gets an empty block.
    Texture2D& read = NewTexture();
    ASSERT_TRUE(ReadStructBytes<BinaryReadTransfer>(bytes, read));
    ASSERT_NE(read.GetTextureData(), nullptr);
    EXPECT_FALSE(read.GetTextureData()->HasPixels());
    LogCapture log;
    read.UploadTexture(false);
    EXPECT_TRUE(device.uploads.empty());
}

// Four pixels of two bytes each make a blob of 8 bytes. Swapping through the type tree covers the
// described fields, and the pixel pairs are swapped by hand, so the reader has to undo both to get
// the original pixels back.
TEST_F(Texture2DSerializeTest, TheOtherByteOrderSwapsSixteenBitPixels)
{
    Texture2D& texture = MakeTexture(2, 2, kTexFormatRGB565, 1);
    std::vector<uint8_t> bytes = WriteStructBytes(texture);
    const TypeTree tree = StructTypeTree(texture, "Texture2D");
    ASSERT_TRUE(SwapObjectBytes(tree, bytes));
    // The blob is stored in the file's byte order too.
    for (size_t i = kBlobCountOffset + 4; i < kBlobCountOffset + 4 + 8; i += 2)
        std::swap(bytes[i], bytes[i + 1]);
    Texture2D& read = NewTexture();
    ASSERT_TRUE(ReadStructBytes<SwappedBinaryReadTransfer>(bytes, read));
    ASSERT_NE(read.GetTextureData(), nullptr);
    EXPECT_EQ(read.GetDataWidth(), 2);
    EXPECT_EQ(read.GetEffectiveFormat(), kTexFormatRGB565);
    EXPECT_EQ(std::memcmp(read.GetTextureData()->GetPixels(), texture.GetTextureData()->GetPixels(), 8), 0);
}

// Each case spoils one field of an otherwise valid 4×4 stream with three levels, so a refusal can
// only come from that field. A refused texture ends with no pixel block and width 0, yet the read
// itself succeeds: the blob has to be consumed all the same, or whatever follows it would be read
// from the wrong place.
TEST_F(Texture2DSerializeTest, BlobsThatDisagreeWithTheDescriptionAreRefused)
{
    struct Case
    {
        const char* what;
        size_t offset;
        int32_t value;
    };
    const Case cases[] = {
        {"image size larger than the chain", kSizeOffset, 4000},
        {"width beyond any texture", kWidthOffset, 40000},
        {"more mips than the size allows", kMipCountOffset, 9},
        {"unknown format", kFormatOffset, 24},
        {"seven images", kImageCountOffset, 7},
        {"zero width with a height", kWidthOffset, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Texture2D& texture = MakeTexture(4, 4, kTexFormatRGBA32, 3);
        std::vector<uint8_t> bytes = WriteStructBytes(texture);
        WriteInt(bytes, c.offset, c.value);
        // Made anew for each case, so a message logged for one case cannot satisfy the check of
        // the next.
        LogCapture log;
        Texture2D& read = NewTexture();
        EXPECT_TRUE(ReadStructBytes<BinaryReadTransfer>(bytes, read)) << "the stream stays in step";
        EXPECT_EQ(read.GetTextureData(), nullptr);
        EXPECT_EQ(read.GetDataWidth(), 0);
        EXPECT_TRUE(log.Contains("does not match its size and format"));
    }
}

// The layout of the first version: "m_MipMap" instead of "m_MipCount".
struct Texture2DVersion1
{
    EngineString name;
    // The initial image size is an estimate: 64 × 32 × 4 × 4 / 3 + 4 = 10926, while the seven
    // levels hold 2731 texels, or 10924 bytes. The test replaces it with the computed size before
    // writing.
    int32_t width = 64, height = 32, imageSize = 64 * 32 * 4 * 4 / 3 + 4, format = kTexFormatRGBA32;
    bool mipMap = true, readable = true, readAllowed = true;
    int32_t imageCount = 1, dimension = 2;
    GLTextureSettings settings;
    int32_t lightmapFormat = 0, colorSpace = 0;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(width, "m_Width");
        transfer.Transfer(height, "m_Height");
        transfer.Transfer(imageSize, "m_CompleteImageSize");
        transfer.Transfer(format, "m_TextureFormat");
        transfer.Transfer(mipMap, "m_MipMap");
        transfer.Transfer(readable, "m_IsReadable");
        transfer.Transfer(readAllowed, "m_ReadAllowed");
        // The three flags take one byte each, so the stream is padded here before the next
        // four-byte field.
        transfer.Align();
        transfer.Transfer(imageCount, "m_ImageCount");
        transfer.Transfer(dimension, "m_TextureDimension");
        transfer.Transfer(settings, "m_TextureSettings");
        transfer.Transfer(lightmapFormat, "m_LightmapFormat");
        transfer.Transfer(colorSpace, "m_ColorSpace");
        // The blob is written with a count of zero, which is why a null pointer will do for its
        // bytes. The description still claims a full chain.
        int32_t blob = 0;
        transfer.TransferTypelessDataSize(blob, "image data");
        transfer.TransferTypelessDataBytes(blob, nullptr);
    }
};

// The stored flag only says that there are mipmaps, so the count must come from the size: edges
// 64, 32, 16, 8, 4, 2 and 1 give seven levels.
TEST_F(Texture2DSerializeTest, VersionOneMipFlagBecomesAFullChain)
{
    Texture2DVersion1 stored;
    stored.imageSize = static_cast<int32_t>(CalculateFullMipChainSize(64, 32, kTexFormatRGBA32));
    const std::vector<uint8_t> bytes = WriteStructBytes(stored);
    const TypeTree tree = StructTypeTree(stored, "Texture2D");
    Texture2D& read = NewTexture();
    ConvertStructBytes(bytes, tree, read, "Texture2D");
    EXPECT_EQ(read.GetMipmapCount(), 7);
    EXPECT_EQ(read.GetDataWidth(), 64);
}

// A material's "_HDR" companion of a texture decodes what the texture stores: its
// lightmap encoding, and sRGB texels only where the player renders in linear space.
TEST_F(Texture2DSerializeTest, AMaterialDecodesATextureByItsStoredEncoding)
{
    struct Case
    {
        const char* what;
        int32_t lightmapFormat, colorSpace;
        bool linear;
        float x, y;
    };
    // Only an encoded sRGB lightmap read in linear space changes its decode values: the multiplier
    // 5 becomes 5^2.2 = 34.493244 and the exponent goes from 1 to 2.2. The same lightmap stored as
    // linear keeps 5 and 1.
    const Case cases[] = {
        {"plain texture, gamma", 0, 1, false, 1.0f, 0.01f},
        {"plain sRGB texture, linear", 0, 1, true, 1.0f, 0.01f},
        {"encoded lightmap, gamma", 2, 1, false, 5.0f, 1.0f},
        {"encoded sRGB lightmap, linear", 2, 1, true, 34.493244f, 2.2f},
        {"encoded linear lightmap, linear", 2, 0, true, 5.0f, 1.0f},
    };
    // Static, so that the lambda below can read it without a capture. The loop sets it for each
    // case.
    static bool linear = false;
    ActiveColorSpaceSources sources;
    sources.playerSettingsColorSpace = [](int32_t& space) {
        space = linear ? kLinearColorSpace : kGammaColorSpace;
        return true;
    };
    sources.hasSRGB = [] { return true; };
    SetActiveColorSpaceSources(sources);
    // Restores the sources in a destructor because a failed ASSERT returns from the test early,
    // and later tests must not see the lambdas installed here.
    struct RestoreColorSpace
    {
        ~RestoreColorSpace()
        {
            SetActiveColorSpaceSources(ActiveColorSpaceSources());
            GetActiveColorSpace();
        }
    } restore;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        linear = c.linear;
        GetActiveColorSpace();
        std::vector<uint8_t> bytes = WriteStructBytes(MakeTexture(4, 4, kTexFormatRGBA32, 1));
        // The encoding is patched into the stream, not set on the texture, so the case also covers
        // reading both fields back.
        WriteInt(bytes, kLightmapFormatOffset, c.lightmapFormat);
        WriteInt(bytes, kColorSpaceOffset, c.colorSpace);
        Texture2D& read = NewTexture();
        ASSERT_TRUE(ReadStructBytes<BinaryReadTransfer>(bytes, read));
        ShaderTextureSource source;
        ASSERT_TRUE(ResolveSavedTexture(read.GetInstanceID(), source));
        EXPECT_FLOAT_EQ(source.hdrDecode.x, c.x);
        EXPECT_FLOAT_EQ(source.hdrDecode.y, c.y);
        EXPECT_EQ(source.hdrDecode.z, 0.0f);
        EXPECT_EQ(source.hdrDecode.w, 0.0f);
    }
}
} // namespace
