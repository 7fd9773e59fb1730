/*
 * Runs textures against a test device that records what reaches it, and checks sizes, formats,
 * bytes and handles there. Most tests follow one path: a texture is initialised, filled, uploaded,
 * and then compared with the recorded uploads or with what materials resolve from its instance ID.
 * The tests of streamed textures put the pixels in a file instead, where preparing the texture
 * queues a read and awaking it, or a step of the upload service, completes the upload. Limits,
 * filtering modes and device capabilities are global state, so tests set what they depend on
 * before they upload.
 */
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Files/AsyncReadManager.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Loading/LoadingServices.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/RovedPropertySheet.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/ImageDecoding.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Tests/Runtime/Textures/TextureTestSupport.h"
#include "Tests/Support/LogCapture.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace
{
// The limit drops levels from the top until the next one would be under 8 texels or the chain runs
// out. For 1024 with limit 2, the upload starts at 1024 >> 2 = 256 and keeps 11 - 2 = 9 levels.
// With limit 8 it stops at level 7, whose edge is 8, and keeps 4. A texture with a single level
// has nothing to drop.
TEST_F(TextureTest, MasterLimitSkipsTopLevelsButNeverBelowEightTexels)
{
    struct Case
    {
        int32_t edge, mips, limit;
        int32_t uploadedEdge, uploadedMips;
    };
    const Case cases[] = {
        {1024, 11, 2, 256, 9},
        {1024, 11, 8, 8, 4}, // level 8 (4×4) is under 8 texels
        {1024, 1, 3, 1024, 1},
        {8, 4, 2, 8, 4},
    };
    // One buffer, large enough for the biggest chain, serves all the cases. Each case passes its
    // own smaller image size.
    std::vector<uint8_t> pixels(CalculateFullMipChainSize(1024, 1024, kTexFormatAlpha8), 0);
    for (const Case& c : cases)
    {
        device.uploads.clear();
        TextureUploadInfo info;
        info.texture = TextureID{77};
        info.pixels = pixels.data();
        info.imageSize = CalculateMipChainSize(c.edge, c.edge, kTexFormatAlpha8, c.mips);
        info.width = info.height = c.edge;
        info.mipCount = c.mips;
        info.format = kTexFormatAlpha8;
        info.masterTextureLimit = c.limit;
        info.device = &device;
        ASSERT_TRUE(UploadTexture2DData(info));
        ASSERT_EQ(device.uploads.size(), 1u);
        EXPECT_EQ(device.uploads[0].width, c.uploadedEdge) << c.edge << " limit " << c.limit;
        EXPECT_EQ(device.uploads[0].mipCount, c.uploadedMips);
        // The byte count has to shrink with the skipped levels. For an edge of 8 with four levels
        // it is 64 + 16 + 4 + 1 = 85.
        EXPECT_EQ(device.uploads[0].size,
                  CalculateMipChainSize(c.uploadedEdge, c.uploadedEdge, kTexFormatAlpha8, c.uploadedMips));
    }
}

// The second argument asks for the reload. Raising the limit to 1 uploads the live texture again
// from level 1, so the device sees a width of 32. The uploads are cleared before each change, so
// whatever is found afterwards was caused by that change.
TEST_F(TextureTest, ChangingTheMasterLimitReuploadsLiveTextures)
{
    Texture2D& texture = NewTexture();
    ASSERT_TRUE(texture.InitTexture(64, 64, kTexFormatRGBA32, kTextureCreateMipmaps, 1, -1));
    texture.UploadTexture(false);
    device.uploads.clear();
    Texture::SetMasterTextureLimit(1, true);
    ASSERT_FALSE(device.uploads.empty());
    EXPECT_EQ(device.uploads.back().width, 32);
    device.uploads.clear();
    Texture::SetMasterTextureLimit(1, true); // unchanged: nothing happens
    EXPECT_TRUE(device.uploads.empty());
}

// The device counts the bytes each texture's last upload gave it (the shadow maps'
// memory budget reads them): an upload again replaces the figure, unloading
// takes it away.
TEST_F(TextureTest, TheDeviceCountsEachTexturesLastUploadUntilItIsUnloaded)
{
    // Other textures may already be counted, so every check is on the difference from this figure.
    const int64_t before = device.GetTextureBytes();
    Texture2D& texture = NewTexture();
    ASSERT_TRUE(texture.InitTexture(64, 64, kTexFormatRGBA32, kTextureCreateMipmaps, 1, -1));
    texture.UploadTexture(false);
    // A 64×64 chain has 5461 texels, or 21844 bytes at four bytes each. Without its top level,
    // 1365 texels and 5460 bytes remain.
    const int64_t full = int64_t(CalculateFullMipChainSize(64, 64, kTexFormatRGBA32));
    EXPECT_EQ(device.GetTextureBytes() - before, full);
    Texture2D& cube = NewTexture(ClassID::Cubemap);
    ASSERT_TRUE(cube.InitTexture(8, 8, kTexFormatAlpha8, 0, 6, -1));
    cube.UploadTexture(false);
    EXPECT_EQ(device.GetTextureBytes() - before, full + 6 * 64) << "six faces of 64 bytes";
    // The cube was made with one level, so the limit cannot shorten it, and its 384 bytes stay in
    // the sum.
    Texture::SetMasterTextureLimit(1, true);
    EXPECT_EQ(device.GetTextureBytes() - before, int64_t(CalculateFullMipChainSize(32, 32, kTexFormatRGBA32)) + 6 * 64)
        << "the upload without the top level replaces the first one's figure";
    texture.UnloadFromGfxDevice(true);
    cube.UnloadFromGfxDevice(true);
    EXPECT_EQ(device.GetTextureBytes(), before);
}

// The only level is 256 texels wide and the device takes 64, so there is no smaller level to fall
// back to. The device still gets one upload, a single ARGB32 pixel, so the handle has contents.
// The return value is not checked, only what arrived.
TEST_F(TextureTest, TooLargeForTheDeviceAtEveryLevelUploadsOneGreyPixel)
{
    GetGraphicsCapabilities().maxTextureSize = 64;
    std::vector<uint8_t> pixels(256 * 256, 0);
    TextureUploadInfo info;
    info.texture = TextureID{5};
    info.pixels = pixels.data();
    info.imageSize = 256 * 256;
    info.width = info.height = 256;
    info.format = kTexFormatAlpha8;
    info.device = &device;
    UploadTexture2DData(info);
    ASSERT_EQ(device.uploads.size(), 1u);
    EXPECT_EQ(device.uploads[0].format, kTexFormatARGB32);
    EXPECT_EQ(device.uploads[0].bytes, (std::vector<uint8_t>{0xFF, 0x80, 0x80, 0xFF}));
}

// Mode 0 gives 1 whatever the texture asks for, mode 1 clamps the texture's own level to 1 through
// 16, and mode 2 raises it to at least 9. Filter mode 0 gives 1 even under mode 2. So a level of 4
// becomes 1 under mode 0 and 9 under mode 2, while 20 under mode 1 becomes 16.
TEST_F(TextureTest, AnisotropicLevelsFollowTheGlobalMode)
{
    struct Case
    {
        int32_t mode, filter, aniso, expected;
    };
    const Case cases[] = {{0, 1, 4, 1}, {2, 1, 4, 9}, {1, 1, 20, 16}, {1, 1, 0, 1}, {2, 0, 4, 1}, {1, 2, 3, 3}};
    for (const Case& c : cases)
    {
        Texture::SetAnisotropicFilteringMode(c.mode, true);
        GLTextureSettings settings;
        settings.m_FilterMode = c.filter;
        settings.m_Aniso = c.aniso;
        EXPECT_EQ(settings.GetEffectiveAniso(), c.expected) << "mode " << c.mode << " aniso " << c.aniso;
    }
    // The mode is static and would outlast the test, so it ends on mode 1.
    Texture::SetAnisotropicFilteringMode(1, true);
}

// Out-of-range values go to the nearest end: filter 7 becomes 2 and wrap -3 becomes 0. After that,
// setting wrap mode 0 repeats the current value and makes no device call, while setting 1 makes
// exactly one.
TEST_F(TextureTest, SettingsAreClampedAndOnlyChangesReachTheDevice)
{
    Texture2D& texture = NewTexture();
    texture.GetSettings().m_FilterMode = 7;
    texture.GetSettings().m_WrapMode = -3;
    texture.CheckConsistency();
    EXPECT_EQ(texture.GetSettings().m_FilterMode, 2);
    EXPECT_EQ(texture.GetSettings().m_WrapMode, 0);
    device.calls.clear();
    texture.SetWrapMode(0);
    EXPECT_TRUE(device.CallsStartingWith("SetTextureParams").empty());
    texture.SetWrapMode(1);
    EXPECT_EQ(device.CallsStartingWith("SetTextureParams").size(), 1u);
}

TEST_F(TextureTest, RestrictedNPOTGetsAScaledMainAndAnUnscaledAlternate)
{
    GetGraphicsCapabilities().npotTextureSupport = 1;
    Texture2D& texture = NewTexture();
    ASSERT_TRUE(texture.InitTexture(100, 60, kTexFormatRGBA32, kTextureCreateMipmaps, 1, -1));
    EXPECT_EQ(texture.GetGPUWidth(), 128);
    EXPECT_EQ(texture.GetGPUHeight(), 64);
    ImageReference image;
    ASSERT_TRUE(texture.GetWriteImageReference(image, 0, 0));
    // Red holds the column and green the row, so a byte found in an upload tells which source
    // pixel it came from.
    for (int32_t y = 0; y < 60; ++y)
        for (int32_t x = 0; x < 100; ++x)
        {
            uint8_t* p = image.GetRow(y) + x * 4;
            p[0] = static_cast<uint8_t>(x), p[1] = static_cast<uint8_t>(y), p[2] = 9, p[3] = 255;
        }
    texture.UploadTexture(false);
    // The main texture is uploaded first and the alternate second, and the checks below rely on
    // that order.
    ASSERT_EQ(device.uploads.size(), 2u);
    const TextureTestDevice::Upload& main = device.uploads[0];
    const TextureTestDevice::Upload& alternate = device.uploads[1];
    EXPECT_EQ(main.texture, texture.GetTextureID().id);
    EXPECT_EQ(main.width, 128);
    EXPECT_EQ(main.height, 64);
    // Both copies have the padded size, and a width of 128 halves down to 1 in 8 levels.
    EXPECT_EQ(main.mipCount, 8);
    EXPECT_EQ(alternate.texture, texture.GetAlternateTextureID().id);
    EXPECT_NE(alternate.texture, main.texture);
    // The alternate holds the pixels unscaled at the top left, edges repeated.
    EXPECT_EQ(alternate.bytes[(0 * 128 + 99) * 4], 99);
    EXPECT_EQ(alternate.bytes[(0 * 128 + 127) * 4], 99);
    EXPECT_EQ(alternate.bytes[(63 * 128 + 5) * 4 + 1], 59);
    // The main copy is scaled bilinearly: its last column lands just short of source column 99.
    EXPECT_EQ(main.bytes[(0 * 128 + 127) * 4], 98);
    EXPECT_EQ(main.bytes[(0 * 128 + 0) * 4], 0);
    float x = 0, y = 0;
    // Scripts get the texel size of the data, 100×60, not that of the 128×64 copy on the device.
    texture.GetScriptTexelSize(x, y);
    EXPECT_FLOAT_EQ(x, 1.0f / 100);
    EXPECT_FLOAT_EQ(y, 1.0f / 60);
}

// Blocks are 4×4 texels, so 30 needs 8 of them and becomes 32. The upload arrives as RGBA32, which
// means the blocks are unpacked before they reach the device.
TEST_F(TextureTest, BlockFormatsRoundUpToWholeBlocks)
{
    Texture2D& texture = NewTexture();
    ASSERT_TRUE(texture.InitTexture(30, 30, kTexFormatDXT1, 0, 1, -1));
    EXPECT_EQ(texture.GetGPUWidth(), 32);
    EXPECT_EQ(texture.GetGPUHeight(), 32);
    texture.UploadTexture(false);
    ASSERT_FALSE(device.uploads.empty());
    EXPECT_EQ(device.uploads[0].format, kTexFormatRGBA32);
    EXPECT_EQ(device.uploads[0].width, 32);
}

// 16384 is the largest edge accepted, and one more is refused. Asking for 20 levels, where 64×64
// has only 7, is no error, but the texture ends up with a single level and not with 7. The first
// byte of a new texture that nobody has written is 0xCD, which other tests here use to tell that
// nothing was changed.
TEST_F(TextureTest, InitTextureRefusesWhatNoTextureCanHold)
{
    Texture2D& texture = NewTexture();
    LogCapture log;
    EXPECT_FALSE(texture.InitTexture(16385, 4, kTexFormatRGBA32, 0, 1, -1));
    EXPECT_FALSE(texture.InitTexture(-1, 4, kTexFormatRGBA32, 0, 1, -1));
    EXPECT_EQ(log.CountContaining("Texture has out of range width / height"), 2u);
    EXPECT_FALSE(texture.InitTexture(4, 4, 24, 0, 1, -1));
    EXPECT_TRUE(log.Contains("TextureFormat is invalid!"));
    EXPECT_TRUE(texture.InitTexture(16384, 1, kTexFormatAlpha8, 0, 1, -1));
    EXPECT_TRUE(texture.InitTexture(64, 64, kTexFormatRGBA32, kTextureCreateMipmaps, 1, 20));
    EXPECT_EQ(texture.GetMipmapCount(), 1);
    const SharedTextureData* data = texture.GetTextureData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->GetPixels()[0], 0xCD);
}

// The extra reference makes the block shared, so the write must go to a new block and leave the
// old one as it was, still 0xCD. Otherwise an upload that is reading the old pixels would see them
// change. The reference is given back only after the last check, since the block may go away with
// it.
TEST_F(TextureTest, AWriteWhileAnUploadHoldsTheDataCopiesIt)
{
    Texture2D& texture = NewTexture();
    ASSERT_TRUE(texture.InitTexture(2, 2, kTexFormatRGBA32, 0, 1, -1));
    auto* held = const_cast<SharedTextureData*>(texture.GetTextureData());
    held->AddRef(); // an upload in flight
    const ColorRGBA8 colors[4] = {{1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 3, 4}};
    texture.SetPixels32(0, colors, 4);
    EXPECT_NE(texture.GetTextureData(), held);
    EXPECT_EQ(held->GetPixels()[0], 0xCD);
    EXPECT_EQ(texture.GetTextureData()->GetPixels()[0], 1);
    held->Release();
}

// The upload is what drops the pixels of a texture marked as not readable. Both reads after it
// fail, but only the first is logged, as the message is given once. The set of messages already
// given is cleared first, so an earlier test cannot have used it up.
TEST_F(TextureTest, NonReadableTexturesDropTheirPixelsAndSayWhyOnce)
{
    ClearLogMessageOnceSet();
    Texture2D& texture = NewTexture();
    texture.SetName("Background");
    ASSERT_TRUE(texture.InitTexture(4, 4, kTexFormatRGBA32, 0, 1, -1));
    texture.SetIsReadable(false);
    texture.UploadTexture(false);
    EXPECT_EQ(texture.GetTextureData(), nullptr);
    LogCapture log;
    ColorRGBA8 out[16];
    EXPECT_FALSE(texture.GetPixels(0, 0, 4, 4, 0, out));
    EXPECT_FALSE(texture.GetPixels(0, 0, 4, 4, 0, out));
    EXPECT_EQ(log.CountContaining("Texture 'Background' is not readable, the texture memory can not be accessed from "
                                  "scripts. You can make the texture readable in the Texture Import Settings."),
              1u);
}

TEST_F(TextureTest, PixelAccessGuards)
{
    Texture2D& texture = NewTexture();
    ASSERT_TRUE(texture.InitTexture(128, 64, kTexFormatRGB24, 0, 1, -1));
    LogCapture log;
    // The texture has only image 0, so asking for image 1 logs an error and returns opaque white.
    EXPECT_EQ(texture.GetPixelBilinear(1, 0.5f, 0.5f), (ColorRGBAf{1, 1, 1, 1}));
    EXPECT_TRUE(log.Contains("GetPixelBilinear called on an undefined image (valid values are 0 - 0"));

    device.BeginFrame();
    // The rectangle starts 10 pixels left of the screen, so it is cut to start at 0 with a width
    // of 100 - 10 = 90.
    texture.ReadPixels(0, -10, 0, 100, 10, 0, 0, false, false);
    ASSERT_EQ(device.readbacks.size(), 1u);
    EXPECT_EQ(device.readbacks[0].x, 0);
    EXPECT_EQ(device.readbacks[0].width, 90);
    // Column 128 is the first one past a texture 128 wide, so the target lies outside and an error
    // is logged.
    texture.ReadPixels(0, 0, 0, 10, 10, 128, 0, false, false);
    EXPECT_TRUE(log.Contains("Trying to read pixels out of bounds"));

    Texture2D& compressed = NewTexture();
    ASSERT_TRUE(compressed.InitTexture(8, 8, kTexFormatDXT5, 0, 1, -1));
    dynamic_array<uint8_t> bytes;
    EXPECT_FALSE(compressed.EncodeTo(bytes, 0, 75));
    EXPECT_TRUE(
        log.Contains("Unsupported texture format - needs to be ARGB32, RGBA32, RGB24, Alpha8 or one of float formats"));

    // Level 0 has 128 × 64 = 8192 texels. Three colours are refused as a whole, without a partial
    // write, so the first byte is still 0xCD.
    const ColorRGBA8 three[3] = {};
    ImageReference before;
    texture.SetPixels32(0, three, 3); // not width × height: nothing changes
    ASSERT_TRUE(texture.GetWriteImageReference(before, 0, 0));
    EXPECT_EQ(before.pixels[0], 0xCD);
}

TEST_F(TextureTest, UndecodableBytesGiveThePlaceholder)
{
    std::vector<uint8_t> png;
    {
        Image image(4, 4, kTexFormatRGB24);
        // 4×4 texels of three bytes make 48 bytes.
        std::memset(image.pixels, 50, 48);
        dynamic_array<uint8_t> encoded;
        ASSERT_TRUE(EncodeImageToPNG(image, encoded));
        png.assign(encoded.begin(), encoded.end());
    }
    // A valid start with the rest cut off, a header of another format, and no bytes at all:
    // loading still returns true for each, and the texture becomes 8 texels wide with a red pixel
    // at the place checked.
    const std::vector<uint8_t> truncated(png.begin(), png.begin() + png.size() / 2);
    const std::vector<uint8_t> foreign = {'G', 'I', 'F', '8', '9', 'a'};
    const std::vector<uint8_t> empty;
    for (const std::vector<uint8_t>* bytes : {&truncated, &foreign, &empty})
    {
        Texture2D& texture = NewTexture();
        ASSERT_TRUE(LoadImageData(texture, bytes->data(), bytes->size(), false, false));
        EXPECT_EQ(texture.GetDataWidth(), 8);
        EXPECT_EQ(texture.GetEffectiveFormat(), kTexFormatRGB24);
        ColorRGBA8 pixel[1];
        ASSERT_TRUE(texture.GetPixels(3, 7, 1, 1, 0, pixel)); // row 7 in memory is the image's top row
        EXPECT_EQ(pixel[0], (ColorRGBA8{255, 0, 0, 255}));
    }

    // Made off the registry and without a device texture; the scheduled step
    // (run here on the main thread, there being no job system) registers and uploads it.
    Texture2D* created = CreateTextureFromImageBytes(png.data(), png.size(), true);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->GetDataWidth(), 4);
    EXPECT_EQ(created->GetInstanceID(), 0);
    EXPECT_FALSE(created->IsUploaded());
    // This texture is on no registry, so the test has to delete it itself.
    DeleteObject(created);
    Texture2D* scheduled = nullptr;
    JobGroupFence fence = ScheduleTextureFromImageBytes(png.data(), png.size(), true, scheduled);
    // The pointer is filled in by the scheduled work, so it may be read only after the wait.
    WaitForJobGroupFence(fence);
    ASSERT_NE(scheduled, nullptr);
    EXPECT_NE(scheduled->GetInstanceID(), 0);
    EXPECT_FALSE(scheduled->IsReadable());
    EXPECT_TRUE(scheduled->IsUploaded());
    DeleteObject(scheduled);

    // Bound for DXT on a device that compresses: the decoded image stays uncompressed.
    GetGraphicsCapabilities().hasS3TCCompression = true;
    Texture2D& texture = NewTexture();
    ASSERT_TRUE(texture.InitTexture(4, 4, kTexFormatDXT5, 0, 1, -1));
    ASSERT_TRUE(LoadImageData(texture, png.data(), png.size(), true, false));
    EXPECT_EQ(texture.GetEffectiveFormat(), kTexFormatARGB32);
    ColorRGBA8 pixel[1];
    ASSERT_TRUE(texture.GetPixels(0, 0, 1, 1, 0, pixel));
    // The PNG has no alpha, so the decoded pixel comes out opaque.
    EXPECT_EQ(pixel[0], (ColorRGBA8{50, 50, 50, 255}));
}

// Resolving goes through the instance ID alone, the way a material stores its texture. The source
// then holds the device handle, the dimension, the size and its reciprocals, here 1/16 and 1/4.
TEST_F(TextureTest, MaterialsResolveASavedTextureToItsDeviceHandleAndSize)
{
    Texture2D& texture = NewTexture();
    ASSERT_TRUE(texture.InitTexture(16, 4, kTexFormatRGBA32, 0, 1, 1));
    texture.UploadTexture(false);
    ShaderTextureSource source;
    ASSERT_TRUE(ResolveSavedTexture(texture.GetInstanceID(), source));
    EXPECT_EQ(source.textureID, int32_t(texture.GetTextureID().id));
    EXPECT_NE(source.textureID, 0);
    EXPECT_EQ(source.dimension, kTexDim2D);
    EXPECT_EQ(source.width, 16);
    EXPECT_EQ(source.height, 4);
    EXPECT_FLOAT_EQ(source.texelWidth, 1.0f / 16);
    EXPECT_FLOAT_EQ(source.texelHeight, 1.0f / 4);

    // An ID that names no object binds nothing.
    ShaderTextureSource untouched;
    EXPECT_FALSE(ResolveSavedTexture(texture.GetInstanceID() - 1000, untouched));
    // A failed lookup leaves the handle at 0, so the result can be told from a bound texture.
    EXPECT_EQ(untouched.textureID, 0);
}

// Where the device pads a texture to a power of two, the main texture binds
// with its size on the device and the alternate one with the size of its data;
// a texture without a second upload is its own alternate.
TEST_F(TextureTest, TheMainTextureBindsWithItsDeviceSizeTheAlternateWithItsDataSize)
{
    // Without support for other sizes, 12 is padded to 16 while 4 is already a power of two. Only
    // the widths can therefore tell the two textures apart.
    GetGraphicsCapabilities().npotTextureSupport = 0;
    Texture2D& texture = NewTexture();
    ASSERT_TRUE(texture.InitTexture(12, 4, kTexFormatRGBA32, 0, 1, 1));
    texture.UploadTexture(false);
    ASSERT_EQ(texture.GetGPUWidth(), 16);

    ShaderTextureSource main;
    ASSERT_TRUE(ResolveSavedTexture(texture.GetInstanceID(), main));
    EXPECT_EQ(main.width, 16);
    EXPECT_EQ(main.height, 4);
    ShaderTextureSource alternate;
    ASSERT_TRUE(ResolveAlternateTexture(texture.GetInstanceID(), alternate));
    EXPECT_EQ(alternate.textureID, int32_t(texture.GetAlternateTextureID().id));
    EXPECT_EQ(alternate.width, 12);
    EXPECT_EQ(alternate.height, 4);

    ShaderPropertySheet sheet(kMemShader);
    const FastPropertyName name = FastPropertyName::GetID("_MainTex");
    // Setting the texture also fills the two vectors derived from its name: the scale and offset
    // as given, and the texel size with the width in z. The width is 12, from the data, which
    // shows that the alternate texture was resolved.
    sheet.SetAlternateTextureWithScaleOffset(name, texture.GetInstanceID(), 2.0f, 1.0f, 0.5f, 0.0f);
    Vector4f scaleOffset;
    Vector4f texelSize;
    std::memcpy(&scaleOffset, sheet.GetValueData() + sheet.FindVectorOffset(FastPropertyName::GetID("_MainTex_ST")),
                sizeof(scaleOffset));
    std::memcpy(&texelSize,
                sheet.GetValueData() + sheet.FindVectorOffset(FastPropertyName::GetID("_MainTex_TexelSize")),
                sizeof(texelSize));
    EXPECT_EQ(scaleOffset, (Vector4f{2.0f, 1.0f, 0.5f, 0.0f}));
    EXPECT_EQ(texelSize.z, 12.0f);
    EXPECT_EQ(sheet.TextureEntryAt(sheet.FindTextureOffset(name)).textureID, alternate.textureID);

    // An instance ID that names no texture clears the property.
    sheet.SetAlternateTextureWithScaleOffset(name, texture.GetInstanceID() - 1000, 1.0f, 1.0f, 0.0f, 0.0f);
    EXPECT_EQ(sheet.TextureEntryAt(sheet.FindTextureOffset(name)).textureID, 0);
}
} // namespace

namespace
{
// The callback is a plain function with no state of its own, so it records into this list at
// namespace scope. The test clears it before use.
std::vector<std::pair<bool, bool>> gReloads;
void RecordReload(bool unloaded, bool uploaded)
{
    gReloads.emplace_back(unloaded, uploaded);
}
} // namespace

// The pairs say whether textures were unloaded and whether they were uploaded. They follow the
// first two arguments of ReloadAll, and a change of the master limit with a reload reports both.
// The last change asks for no reload, so three entries are expected from four calls.
TEST_F(TextureTest, ReloadsTellProceduralMaterialsAndSpritesWhatWasReloaded)
{
    GetGlobalCallbacks().texturesReloaded.Register(&RecordReload);
    gReloads.clear();
    Texture::ReloadAll(true, false, false);
    Texture::ReloadAll(false, true, false);
    Texture::SetMasterTextureLimit(2, true);
    Texture::SetMasterTextureLimit(3, false); // no reload: no one hears of it
    // Unregistered before the check, so reloads in later tests do not reach this list.
    GetGlobalCallbacks().texturesReloaded.Unregister(&RecordReload);
    EXPECT_EQ(gReloads, (std::vector<std::pair<bool, bool>>{{true, false}, {false, true}, {true, true}}));
}

// Every case starts with filter mode 1, and a format the device cannot filter turns it to 0.
// Formats 1 and 3 both need half filtering, but only format 1 also needs depth filtering: with
// half filtering present and depth filtering missing, format 1 drops to 0 and format 3 keeps 1.
TEST(TextureRenderFormats, FilteringIsDroppedForRenderFormatsTheDeviceCannotFilter)
{
    struct Case
    {
        int32_t format;
        bool halfFiltering, floatFiltering, depthFiltering;
        int32_t expectedFilter;
    };
    const Case cases[] = {
        {0, false, false, false, 1},                             // ARGB32 always filters
        {2, false, true, true, 0},                               // ARGBHalf without half filtering
        {2, true, false, false, 1},  {1, true, true, false, 0},  // depth needs its own capability
        {1, true, true, true, 1},    {1, false, true, true, 0},  // and counts as a half format
        {3, false, true, true, 0},                               // shadow maps likewise
        {3, true, true, false, 1},   {11, true, false, true, 0}, // ARGBFloat without float filtering
        {14, true, true, true, 1},   {13, false, true, true, 0}, {15, false, true, true, 0},
    };
    GraphicsCaps& caps = GetGraphicsCapabilities();
    // This test does not use the texture fixture, so it saves the capabilities and puts them back
    // itself. The loop has no ASSERT that could return before that.
    const GraphicsCaps saved = caps;
    for (const Case& c : cases)
    {
        caps.hasHalfFloatFiltering = c.halfFiltering;
        caps.hasFloatFiltering = c.floatFiltering;
        caps.hasDepthTextureFiltering = c.depthFiltering;
        int32_t filter = 1;
        GLTextureSettings::ClearFilteringForRenderFormat(filter, c.format);
        EXPECT_EQ(c.expectedFilter, filter) << "format " << c.format;
    }
    caps = saved;
    EXPECT_TRUE(IsDepthRenderFormat(1) && IsDepthRenderFormat(3) && !IsDepthRenderFormat(2));
}

namespace
{
// A resource file holding a texture's pixels behind a header, as the build writes
// streamed textures; the file system and the reader thread are made for the test
// when none runs.
class StreamedTextureTest : public TextureTest
{
protected:
    void SetUp() override
    {
        TextureTest::SetUp();
        // The flags remember what this test had to create, so TearDown destroys that and leaves
        // services alone that were already running.
        m_OwnsFileSystem = GetFileSystem() == nullptr;
        if (m_OwnsFileSystem)
            CreateFileSystem();
        m_OwnsReader = !IsAsyncReadManagerCreated();
        if (m_OwnsReader)
            CreateAsyncReadManager();
        m_Path = testing::TempDir() + "/streamed-texture.resS";
    }
    void TearDown() override
    {
        // The reader may still have the file open, so it is closed there before it is removed. The
        // reader is destroyed before the file system, in the reverse order of their creation.
        AsyncReadManager::CloseFile(m_Path);
        std::remove(m_Path.c_str());
        if (m_OwnsReader)
            DestroyAsyncReadManager();
        if (m_OwnsFileSystem)
            DestroyFileSystem();
        TextureTest::TearDown();
    }

    // A streamed texture of the size whose pixels, all `fill`, sit at offset 128.
    Texture2D& NewStreamedTexture(int32_t width, int32_t height, int32_t options, uint8_t fill,
                                  int32_t classID = ClassID::Texture2D)
    {
        // A cubemap stores six images one after another, so the size below is six times that of
        // one face.
        const int32_t images = classID == ClassID::Cubemap ? 6 : 1;
        const uint32_t size = CalculateImageSize(width, height, kTexFormatRGBA32) * uint32_t(images);
        // The header is filled with 0xEE, so a read that starts at the wrong offset brings in
        // bytes that differ from the fill.
        std::vector<uint8_t> file(128 + size, 0xEE);
        std::memset(file.data() + 128, fill, size);
        FILE* out = std::fopen(m_Path.c_str(), "wb");
        std::fwrite(file.data(), 1, file.size(), out);
        std::fclose(out);
        Texture2D& texture = NewTexture(classID);
        EXPECT_TRUE(texture.InitTexture(width, height, kTexFormatRGBA32, options, images, -1));
        StreamingInfo stream;
        stream.offset = 128;
        stream.size = size;
        stream.path = m_Path.c_str();
        texture.SetStreamData(stream);
        texture.SetIsReadable(false);
        return texture;
    }

    bool m_OwnsFileSystem = false;
    bool m_OwnsReader = false;
    std::string m_Path;
};

// Preparing the texture queues a request that already describes the whole upload, and the device
// sees nothing yet. Awaking it completes the request before returning, which is why the upload can
// be checked on the next line. The request is gone afterwards, so its fields are checked first.
TEST_F(StreamedTextureTest, TheReadIsQueuedWhenTheObjectIsReadAndUploadedWhenItIsAwoken)
{
    Texture2D& texture = NewStreamedTexture(64, 32, 0, 0x5A);
    texture.PrepareAfterRead();
    uint32_t ticket = 0;
    const AsyncUploadManager::Request* request = texture.GetPendingUpload(ticket);
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->uploadFlags, 3u) << "a first upload";
    EXPECT_EQ(request->offset, 128u);
    EXPECT_EQ(request->dataSize, 64u * 32u * 4u);
    EXPECT_EQ(request->GetDimension(), 2);
    EXPECT_EQ(request->GetMipCount(), 1);
    EXPECT_EQ(request->flags & AsyncUploadManager::kHasSecondary, 0u);
    EXPECT_TRUE(device.uploads.empty()) << "nothing reaches the device before the texture is awoken";

    texture.AwakeAfterLoad(0);
    ASSERT_EQ(device.uploads.size(), 1u);
    EXPECT_EQ(device.uploads[0].width, 64);
    EXPECT_EQ(device.uploads[0].height, 32);
    EXPECT_EQ(device.uploads[0].flags, 3u);
    EXPECT_EQ(device.uploads[0].bytes, std::vector<uint8_t>(64 * 32 * 4, 0x5A)) << "the header is skipped";
    EXPECT_EQ(texture.GetPendingUpload(ticket), nullptr);
    EXPECT_EQ(texture.GetTextureData(), nullptr) << "streamed textures keep no CPU pixels";
}

// The loader asks every object it reads for an upload to wait on. A streamed
// texture answers its request, which the loader's next step finishes however
// fast the reader thread is; other objects answer none.
TEST_F(StreamedTextureTest, TheLoaderWaitsOnAStreamedTexturesUploadUntilItsNextStep)
{
    AsyncUploadRequest request;
    EXPECT_FALSE(RequestAsyncUploadForObject(nullptr, request));
    Texture2D& plain = NewTexture();
    ASSERT_TRUE(plain.InitTexture(4, 4, kTexFormatRGBA32, 0, 1, -1));
    EXPECT_FALSE(RequestAsyncUploadForObject(&plain, request)) << "its pixels are not streamed";
    Object* material = Object::CreateByClassID(ClassID::Material, 0, kMemBaseObject, kCreateObjectDefault);
    ASSERT_NE(material, nullptr);
    EXPECT_FALSE(RequestAsyncUploadForObject(material, request)) << "not a texture";
    DeleteObject(material);

    Texture2D& texture = NewStreamedTexture(16, 8, 0, 0x33);
    texture.PrepareAfterRead();
    uint32_t ticket = 0;
    const AsyncUploadManager::Request* pending = texture.GetPendingUpload(ticket);
    ASSERT_NE(pending, nullptr);

    // The service in place before is kept, so it can be put back at the end of the test.
    IAsyncUploadService* previous = GetAsyncUploadService();
    InstallAsyncUploadManagerForLoading();
    IAsyncUploadService& uploads = *GetAsyncUploadService();
    // The service hands out the request that preparing the texture had queued, with the same
    // ticket, and does not queue a second one.
    ASSERT_TRUE(uploads.RequestUpload(texture, request));
    EXPECT_EQ(request.request, pending);
    EXPECT_EQ(request.ticket, ticket);
    EXPECT_TRUE(uploads.IsRequestPending(request)) << "nothing is read or uploaded before the loader's step";
    uploads.Step();
    EXPECT_FALSE(uploads.IsRequestPending(request));
    ASSERT_EQ(device.uploads.size(), 1u);
    EXPECT_EQ(device.uploads[0].bytes, std::vector<uint8_t>(16 * 8 * 4, 0x33));

    texture.AwakeAfterLoad(0);
    // The count is still 1, so awaking must notice the finished request and not upload the pixels
    // again.
    EXPECT_EQ(device.uploads.size(), 1u) << "awaking finds the upload done";
    EXPECT_EQ(texture.GetPendingUpload(ticket), nullptr);
    SetAsyncUploadService(previous);
}

TEST_F(StreamedTextureTest, ASizeTheDeviceCannotSampleAsItIsNeedsConversionAndAnAlternateTexture)
{
    GetGraphicsCapabilities().npotTextureSupport = 1; // restricted: no mipmapped NPOT
    Texture2D& texture = NewStreamedTexture(100, 60, kTextureCreateMipmaps, 0x11);
    texture.PrepareAfterRead();
    uint32_t ticket = 0;
    const AsyncUploadManager::Request* request = texture.GetPendingUpload(ticket);
    ASSERT_NE(request, nullptr);
    // 100×60 with mipmaps becomes 128×64, so the bytes from the file cannot be passed on as they
    // are. The conversion flag says so, and the secondary flag adds the alternate texture as a
    // second target of the same request.
    EXPECT_NE(request->flags & AsyncUploadManager::kNeedsConversion, 0u);
    EXPECT_NE(request->flags & AsyncUploadManager::kHasSecondary, 0u);
    EXPECT_EQ(request->secondaryTexture.id, texture.GetAlternateTextureID().id);
    EXPECT_EQ(texture.GetGPUWidth(), 128);
    EXPECT_EQ(texture.GetGPUHeight(), 64);
    EXPECT_TRUE(texture.HasAlternateTexture());
    const int32_t mips = request->GetMipCount(); // the request goes back to its pool
    texture.AwakeAfterLoad(0);
    EXPECT_EQ(texture.GetPendingUpload(ticket), nullptr);

    // Both uploads carry the converted chains at the device's size: the main one
    // scaled (a uniform fill stays uniform), the alternate with the pixels at the
    // top-left and the last column and row repeated.
    ASSERT_EQ(device.uploads.size(), 2u);
    const uint32_t chain = CalculateMipChainSize(128, 64, kTexFormatRGBA32, mips);
    EXPECT_GT(mips, 1);
    for (const auto& upload : device.uploads)
    {
        EXPECT_EQ(upload.width, 128);
        EXPECT_EQ(upload.height, 64);
        ASSERT_EQ(upload.bytes.size(), chain);
        EXPECT_EQ(upload.bytes[0], 0x11);
        // Texel (63 × 128 + 127) is number 8191, the last one of level 0. It lies outside the
        // 100×60 source, so finding the fill there shows that the padding was written.
        EXPECT_EQ(upload.bytes[(63 * 128 + 127) * 4], 0x11) << "the far corner of level 0";
    }
    EXPECT_EQ(device.uploads[1].texture, texture.GetAlternateTextureID().id);
}
// Six faces of 16 × 16 × 4 = 1024 bytes make one request of 6144 bytes. The edge is a power of
// two, so neither conversion nor an alternate texture is needed. The wrap mode packed into the
// request's flags is 1, as it is in the texture's settings, although the test never sets it.
TEST_F(StreamedTextureTest, AStreamedCubeUploadsSixClampedFacesWithoutConversion)
{
    Texture2D& cube = NewStreamedTexture(16, 16, 0, 0x22, ClassID::Cubemap);
    cube.PrepareAfterRead();
    uint32_t ticket = 0;
    const AsyncUploadManager::Request* request = cube.GetPendingUpload(ticket);
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->GetDimension(), 4);
    EXPECT_EQ(request->faceCount, 6);
    EXPECT_EQ(request->dataSize, 6u * 16u * 16u * 4u);
    EXPECT_EQ((request->flags >> AsyncUploadManager::kWrapShift) & AsyncUploadManager::kWrapMask, 1u);
    EXPECT_EQ(request->flags & (AsyncUploadManager::kNeedsConversion | AsyncUploadManager::kHasSecondary), 0u);
    cube.AwakeAfterLoad(0);
    // The device records calls as text, so the whole call is compared at once: after the handle
    // come the total size, the size of one face and the edge.
    const std::string upload =
        "UploadTextureCube(" + std::to_string(cube.GetTextureID().id) + ", 6144, 1024, 16, 4, 1, 3, 0)";
    EXPECT_NE(std::find(device.calls.begin(), device.calls.end(), upload), device.calls.end())
        << "flags 3: a first upload";
    EXPECT_EQ(cube.GetSettings().m_WrapMode, 1);
}
} // namespace
