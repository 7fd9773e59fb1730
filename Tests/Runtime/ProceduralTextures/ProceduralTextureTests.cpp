/*
 * Checks how a procedural texture turns generated images into device uploads, and when it keeps a
 * copy that scripts can read back. Output builds an 8 x 8 image over the fixture's byte buffer,
 * UploadGenerated sends it to the recording device, and the tests compare the recorded upload, the
 * baked data and the extracted pixels with that buffer. The material's readable flag and the
 * output's format decide whether pixels are kept and handed out.
 */
#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Tests/Runtime/ProceduralTextures/ProceduralTestSupport.h"
#include "Tests/Support/LogCapture.h"

namespace
{
class ProceduralTextureTest : public ProceduralTest
{
protected:
    ProceduralMaterial& Marble(uint32_t flags)
    {
        ProceduralMaterialSetup setup;
        setup.graph = "Marble";
        setup.loadingMode = kSubstanceLoadNothing;
        setup.flags = flags;
        return *MakeMaterial(setup);
    }
    // An 8 x 8 output of the given engine pixel format (its bytes are the chain's size).
    SubstanceOutputImage Output(uint8_t pixelFormat, uint8_t mips)
    {
        // The image only points into m_Bytes, so it is good until the next call of Output, which
        // refills the buffer.
        SubstanceOutputImage image;
        image.width = image.height = 8;
        image.pixelFormat = pixelFormat;
        image.mipCount = mips;
        const int32_t format = SubstancePixelFormatToTextureFormat(pixelFormat);
        // For RGBA32 the levels have 64 + 16 + 4 + 1 = 85 texels, which makes 340 bytes.
        m_Bytes.assign(CalculateFullMipChainSize(8, 8, format), 0);
        for (size_t i = 0; i < m_Bytes.size(); ++i)
            m_Bytes[i] = uint8_t(i);
        image.data = m_Bytes.data();
        return image;
    }
    // Holds the pixels of the latest image and doubles as the expected data in the comparisons.
    std::vector<uint8_t> m_Bytes;
};
} // namespace

TEST_F(ProceduralTextureTest, PlaceholderIsOneOpaqueBlueTexel)
{
    ProceduralTexture* texture = ProceduralTexture::Create(0, kMemBaseObject);
    ASSERT_FALSE(device.uploads.empty());
    const TextureTestDevice::Upload& upload = device.uploads.back();
    EXPECT_EQ(upload.width, 1);
    EXPECT_EQ(upload.height, 1);
    EXPECT_EQ(upload.format, kTexFormatARGB32);
    // The bytes stand in the order A, R, G, B: full alpha, no red, no green, full blue.
    EXPECT_EQ(upload.bytes, (std::vector<uint8_t>{0xFF, 0x00, 0x00, 0xFF}));
    EXPECT_EQ(texture->GetOutputInfo().contentState, 1);
    DeleteObject(texture);
}

TEST_F(ProceduralTextureTest, GeneratedOutputsUploadTheFullChainAndReplaceInPlace)
{
    ProceduralMaterial& material = Marble(0);
    ProceduralTexture& texture = *TextureOf(material, 0);
    // A mip count of 0 asks for the full chain: 8, 4, 2 and 1 texels wide, so 4 levels.
    SubstanceOutputImage image = Output(0, 0);
    texture.UploadGenerated(image);
    EXPECT_EQ(image.mipCount, 4) << "the count of the full chain is written back";
    const TextureTestDevice::Upload first = device.uploads.back();
    EXPECT_EQ(first.mipCount, 4);
    EXPECT_EQ(first.flags, 2u);
    EXPECT_EQ(first.size, size_t(CalculateFullMipChainSize(8, 8, kTexFormatRGBA32)));
    EXPECT_EQ(texture.GetOutputInfo().contentState, 4);

    // Names the 4 levels outright, which equals what the first image ended up with, so nothing
    // about the texture's shape changes.
    SubstanceOutputImage again = Output(0, 4);
    texture.UploadGenerated(again);
    EXPECT_EQ(device.uploads.back().flags, 0u) << "same size, mips and format: in place";
    // Only the pixel format differs now, and that alone must bring back the flags of a first
    // upload.
    SubstanceOutputImage other = Output(1, 4);
    texture.UploadGenerated(other);
    EXPECT_EQ(device.uploads.back().format, kTexFormatDXT1);
    EXPECT_EQ(device.uploads.back().flags, 2u);
}

TEST_F(ProceduralTextureTest, ReadableMaterialKeepsLevelZeroOfRGBAOnly)
{
    ProceduralMaterial& material = Marble(kSubstanceReadable);
    ProceduralTexture& texture = *TextureOf(material, 0);
    SubstanceOutputImage image = Output(0, 0);
    texture.UploadGenerated(image);
    // Level 0 is 256 of the chain's 340 bytes; the smaller levels are not kept.
    ASSERT_EQ(texture.GetBakedData().size(), 8u * 8u * 4u);
    // Level 0 lies at the start of the buffer. This has to come before the next Output call
    // overwrites it.
    EXPECT_TRUE(std::equal(texture.GetBakedData().begin(), texture.GetBakedData().end(), m_Bytes.begin()));
    EXPECT_EQ(texture.GetBakedParameters().textureFormat, kTexFormatRGBA32);

    ProceduralTexture& plain = *TextureOf(Marble(0), 0);
    SubstanceOutputImage unread = Output(0, 0);
    plain.UploadGenerated(unread);
    EXPECT_TRUE(plain.GetBakedData().empty());

    // Readable is not enough: a DXT1 output leaves no copy behind.
    ProceduralTexture& compressed = *TextureOf(Marble(kSubstanceReadable), 0);
    SubstanceOutputImage dxt = Output(1, 0);
    compressed.UploadGenerated(dxt);
    EXPECT_TRUE(compressed.GetBakedData().empty());
}

TEST_F(ProceduralTextureTest, ReadBackNeedsRawReadableRGBAData)
{
    ProceduralMaterial& material = Marble(kSubstanceReadable);
    ProceduralTexture& texture = *TextureOf(material, 0);
    SubstanceOutputImage image = Output(0, 0);
    texture.UploadGenerated(image);
    Image pixels(8, 8, kTexFormatRGBA32);

    // The format is checked before the readable flag, so this case reports RAW although the
    // material is readable.
    texture.GetOutputInfo().format = 0;
    {
        LogCapture log;
        EXPECT_FALSE(texture.ExtractImage(pixels, 0, false, 0));
        // Two messages in a fixed order: the reason first, then the general refusal. A find result
        // of 0 means that the message starts with the text.
        ASSERT_EQ(log.Count(), 2u);
        EXPECT_EQ(log.Entries()[0].message.find(
                      "Substance Marble should be set to RAW in order to use GetPixels32 on its texture outputs."),
                  0u);
        EXPECT_EQ(log.Entries()[1].message.find("Texture data not accessible."), 0u);
    }
    // With the format accepted, the missing readable flag becomes the reason for the refusal.
    texture.GetOutputInfo().format = 1;
    material.Flags() &= ~uint32_t(kSubstanceReadable);
    {
        LogCapture log;
        EXPECT_FALSE(texture.ExtractImage(pixels, 0, false, 0));
        EXPECT_TRUE(log.Contains("The isReadable property of Substance Marble should be set to true"));
        EXPECT_TRUE(log.Contains("Texture data not accessible."));
    }
    // Clearing the flag did not drop the kept pixels, so setting it again is enough and no new
    // upload is needed.
    material.Flags() |= kSubstanceReadable;
    ASSERT_TRUE(texture.ExtractImage(pixels, 0, false, 0));
    EXPECT_EQ(std::memcmp(pixels.pixels, m_Bytes.data(), 8 * 8 * 4), 0);
    // Another destination format goes through an RGBA32 copy.
    Image argb(8, 8, kTexFormatARGB32);
    ASSERT_TRUE(texture.ExtractImage(argb, 0, false, 0));
    // RGBA to ARGB moves alpha from byte 3 to byte 0 and red from byte 0 to byte 1.
    EXPECT_EQ(argb.pixels[0], m_Bytes[3]);
    EXPECT_EQ(argb.pixels[1], m_Bytes[0]);
}

TEST_F(ProceduralTextureTest, FormatsAboveThreeReadAsZero)
{
    ProceduralTexture& texture = *TextureOf(Marble(0), 0);
    // Pairs of stored format and expected texture format. The last one, 7, becomes 0 first and so
    // must end with the same texture format as the first pair.
    const int32_t formats[][2] = {{0, kTexFormatPVRTC_RGBA_4bpp}, {1, kTexFormatRGBA32}, {2, kTexFormatPVRTC_RGB_4bpp},
                                  {3, kTexFormatRGBA32}, {7, kTexFormatPVRTC_RGBA_4bpp}};
    for (const auto& [format, requested] : formats)
    {
        texture.GetOutputInfo().format = format;
        texture.PrepareAfterRead();
        EXPECT_EQ(texture.GetOutputInfo().format, format > 3 ? 0 : format);
        EXPECT_EQ(texture.GetOutputInfo().requestedFormat, requested) << format;
    }
}
