/*
 * Uploads generated pixels as textures through the OpenGL ES device and compares what GL then
 * holds with the values they were built from. ARGBChain writes an image's number into its bytes
 * and RGBAOfImage gives the colour expected back, so a face, layer or mip in the wrong place shows
 * another image's number. The device tests share a fixture whose ReadTexel goes through a
 * framebuffer and then has the device forget its cached GL state, as tests making bare GL state
 * changes must too. The format test works on hand-made caps, the sparse one on a log of GL calls.
 */
#include "External/OpenGLES/EAGLContext.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDeviceGLES/TextureUploadGLES.h"
#include "Runtime/GfxDeviceGLES/TranslationTablesGLES.h"
#include "Runtime/Textures/TextureDecompression.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Tests/Runtime/GfxDeviceGLES/LoggedGL.h"
#include "Tests/Runtime/GfxDeviceGLES/MesaFixtures.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <vector>

// Cube, volume and array textures going up through the device on Mesa, read
// back texel by texel through a framebuffer.
namespace
{
using Texel = std::array<uint8_t, 4>;

class TextureUploadGLESTest : public MesaDeviceTest
{
protected:

    // Null when the device has no texture under this ID, which the tests use to prove that one was
    // not made or was forgotten. The downcast holds because the records come from a GLES device.
    // Look the record up again after a delete or a new upload rather than keeping the pointer.
    const TextureRecordGLES* Record(uint32_t id)
    {
        return static_cast<const TextureRecordGLES*>(device->Textures().Find(id));
    }

    // The texel at (x, y) of one face (cube), layer (3D, array) and mip.
    Texel ReadTexel(uint32_t id, int32_t faceOrLayer, int32_t mip, int32_t x = 0, int32_t y = 0)
    {
        // The ID must already have a record, since its dimension picks how the image is attached:
        // cube faces are consecutive GL targets counted from positive X, so face 5 is negative Z,
        // while volumes and arrays take the layer as a separate argument.
        const TextureRecordGLES* record = Record(id);
        EXPECT_NE(record, nullptr);
        GLApiTable& gl = device->GL();
        GLuint framebuffer = 0;
        gl.glGenFramebuffers(1, &framebuffer);
        gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
        if (record->dimension == kTextureTargetCube)
            gl.glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                      GL_TEXTURE_CUBE_MAP_POSITIVE_X + GLenum(faceOrLayer), record->glName, mip);
        else if (record->dimension == kTextureTarget2D)
            gl.glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, record->glName, mip);
        else
            gl.glFramebufferTextureLayer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, record->glName, mip, faceOrLayer);
        Texel texel{};
        // Reading as RGBA bytes gives R, G, B, A order whatever channel order the source data had,
        // which is why expected values come from RGBAOfImage and not from the uploaded bytes.
        gl.glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, texel.data());
        gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        gl.glDeleteFramebuffers(1, &framebuffer);
        // The framebuffer calls above went to GL directly, so whatever the device remembers about
        // bindings may no longer match. Without this a later device call could skip a bind it
        // still needs.
        device->InvalidateState();
        return texel;
    }

    ConsoleCapture console;
};

// A face-major chain of ARGB32 images: every texel of image i is (255, i, 2i, 3i)
// in A, R, G, B order.
std::vector<uint8_t> ARGBChain(int32_t images, int32_t width, int32_t height, int32_t mips, int32_t volumeDepth = 1)
{
    std::vector<uint8_t> bytes;
    // Counts images across the whole chain, mips inside faces, so face f and mip m of a chain with
    // n mips is image f * n + m. The bytes come from 10 * image + 2 at most, so numbers up to 25
    // stay distinct (252); the largest chain here ends at 11.
    uint8_t image = 0;
    for (int32_t i = 0; i < images; ++i)
        for (int32_t mip = 0; mip < mips; ++mip, ++image)
        {
            // Each side halves per mip and stops at 1. A 4 x 4 x 2 volume has 32 texels in mip 0
            // and 2 x 2 x 1 = 4 in mip 1; with the default depth of 1 the last factor drops out.
            const int32_t texels =
                std::max(width >> mip, 1) * std::max(height >> mip, 1) * std::max(volumeDepth >> mip, 1);
            for (int32_t t = 0; t < texels; ++t)
                bytes.insert(bytes.end(), {255, uint8_t(10 * image), uint8_t(10 * image + 1), uint8_t(10 * image + 2)});
        }
    return bytes;
}

// The colour ARGBChain gives that image, with alpha moved from first to last: image 5 is stored as
// 255, 50, 51, 52 and expected back as 50, 51, 52, 255. The two functions must change together.
Texel RGBAOfImage(int32_t image)
{
    return {uint8_t(10 * image), uint8_t(10 * image + 1), uint8_t(10 * image + 2), 255};
}
} // namespace

TEST_F(TextureUploadGLESTest, CubeArrayAndVolumeFacesAndMipsLandWhereTheyBelong)
{
    // 4 x 4 with 2 mips; ARGB32 data goes up as RGBA32, image by image.
    constexpr int32_t kSize = 4;
    // One face with both its mips: (16 + 4) texels of 4 bytes, 80 in all. The cube and the array
    // both use it as the step from one face or layer to the next, so it has to cover the full mip
    // chain.
    const size_t faceBytes = size_t(kSize * kSize + 2 * 2) * 4;

    const std::vector<uint8_t> cube = ARGBChain(6, kSize, kSize, 2);
    device->UploadTextureCube(TextureID{700}, cube.data(), cube.size(), int32_t(faceBytes), kSize, kTexFormatARGB32, 2,
                              0, 0);
    const std::vector<uint8_t> array = ARGBChain(3, kSize, kSize, 2);
    device->UploadTexture2DArray(TextureID{701}, array.data(), faceBytes, kSize, kSize, 3, kTexFormatARGB32, 2, 0, 0);
    // A volume's mip holds all its slices: mip 0 is 4 x 4 x 2, mip 1 2 x 2 x 1.
    const std::vector<uint8_t> volume = ARGBChain(1, kSize, kSize, 2, 2);
    device->UploadTexture3D(TextureID{702}, volume.data(), volume.size(), kSize, kSize, 2, kTexFormatARGB32, 2, 0);

    struct Case
    {
        uint32_t id;
        int32_t dimension;
        int32_t depth;
        // The face of a cube, or the layer of an array or volume, as ReadTexel takes it.
        int32_t layer;
        int32_t mip;
        // Position in the ARGBChain order. With 2 mips, face 5 mip 1 is 5 * 2 + 1 = 11 and layer 1
        // mip 1 is 3. A volume's slices share one image per mip, so there the number is simply the
        // mip.
        int32_t image;
    };
    const Case cases[] = {
        {700, kTextureTargetCube, 6, 0, 0, 0},    {700, kTextureTargetCube, 6, 5, 0, 10},
        {700, kTextureTargetCube, 6, 5, 1, 11},   {700, kTextureTargetCube, 6, 2, 1, 5},
        {701, kTextureTarget2DArray, 3, 0, 0, 0}, {701, kTextureTarget2DArray, 3, 2, 0, 4},
        {701, kTextureTarget2DArray, 3, 1, 1, 3}, {702, kTextureTarget3D, 2, 1, 0, 0},
        {702, kTextureTarget3D, 2, 0, 1, 1},
    };
    // Records keep the format as a row of the translation table and not as a texture format
    // number, so the expected value has to be looked up the same way.
    const int32_t rgba = device->GL().Translation().RowOfTextureFormat(kTexFormatRGBA32, false);
    for (const Case& c : cases)
    {
        const TextureRecordGLES* record = Record(c.id);
        ASSERT_NE(record, nullptr) << c.id;
        EXPECT_EQ(record->dimension, c.dimension);
        EXPECT_EQ(record->depth, c.depth) << c.id;
        EXPECT_EQ(record->format, rgba);
        EXPECT_EQ(record->mipCount, 2);
        // Texel (1, 1) exists in both mips, the smaller being 2 x 2, and lies off the first row
        // and column, so a wrong row length would also be noticed.
        EXPECT_EQ(ReadTexel(c.id, c.layer, c.mip, 1, 1), RGBAOfImage(c.image))
            << "texture " << c.id << " layer " << c.layer << " mip " << c.mip;
    }
    // GL holds on to an error until it is asked for, so one query at the end covers the calls made
    // since the last one.
    EXPECT_EQ(device->GL().glGetError(), GLenum(GL_NO_ERROR));
    for (uint32_t id : {700u, 701u, 702u})
        device->DeleteTexture(TextureID{id});
}

TEST_F(TextureUploadGLESTest, UndecodableAndDecodedFormatsOnCubesAndArrays)
{
    // Messages logged once per run would stay silent here if an earlier test had already caused
    // them, and the checks for exactly one warning would then find none.
    ClearLogMessageOnceSet();
    ASSERT_TRUE(IsCompressedFormatUnsupported(kTexFormatPVRTC_RGBA_4bpp)) << "Mesa samples PVRTC";
    // PVRTC cube: decoded face by face, one warning for the upload.
    const size_t pvrtcFace = GetPVRTCSourceSize(8, 8, false);
    // The six faces get the same bytes, so each must decode to the same picture; comparing face 5
    // with face 0 then shows that decoding reached the last face.
    std::vector<uint8_t> pvrtc(pvrtcFace * 6, 0x5A);
    console.Clear();
    device->UploadTextureCube(TextureID{710}, pvrtc.data(), pvrtc.size(), int32_t(pvrtcFace), 8,
                              kTexFormatPVRTC_RGBA_4bpp, 1, 0, 0);
    const std::string warning = "WARNING: PVRTC texture format is not supported, decompressing texture";
    const std::string text = console.Text();
    ASSERT_NE(text.find(warning), std::string::npos) << text;
    // The first and last places the text is found are the same, so it was said exactly once and
    // not once per face.
    EXPECT_EQ(text.find(warning), text.rfind(warning));
    const Texel first = ReadTexel(710, 0, 0);
    EXPECT_EQ(ReadTexel(710, 5, 0), first);
    // Two blank faces would also be equal, so the texel must hold something too.
    EXPECT_NE(first, (Texel{0, 0, 0, 0}));

    // ATC has no decoder: every slice is uploaded zeroed, never left with
    // whatever GL held, and that is said once.
    const int32_t kATC = kTexFormatATC_RGBA;
    ASSERT_TRUE(IsCompressedFormatUnsupported(kATC));
    const size_t atcSlice = CalculateImageSize(4, 4, kATC);
    // Filled with 0xFF so that a zero read back later cannot have come from this data.
    std::vector<uint8_t> atc(atcSlice * 2, 0xFF);
    console.Clear();
    device->UploadTexture2DArray(TextureID{711}, atc.data(), atcSlice, 4, 4, 2, kATC, 1, 0, 0);
    // A null pointer with no size takes the same path as real data: the cube is uploaded without a
    // GL error and adds no second message.
    device->UploadTextureCube(TextureID{712}, nullptr, 0, 0, 4, kATC, 1, 0, 0);
    device->UploadTexture2DArray(TextureID{713}, atc.data(), atcSlice, 4, 4, 2, kATC, 1, 0, 0);
    EXPECT_NE(console.Text().find("transparent black"), std::string::npos);
    EXPECT_EQ(console.Text().find("transparent black"), console.Text().rfind("transparent black"));
    // The last texel of the last slice, from the third upload: the zeroing has to cover whole
    // slices and go on after the message has fallen silent.
    EXPECT_EQ(ReadTexel(713, 1, 0, 3, 3), (Texel{0, 0, 0, 0}));
    EXPECT_EQ(device->GL().glGetError(), GLenum(GL_NO_ERROR));
    for (uint32_t id : {710u, 711u, 712u, 713u})
        device->DeleteTexture(TextureID{id});
}

TEST_F(TextureUploadGLESTest, ShortDataFillsWhatItHoldsAndReadsNothingPastIt)
{
    // Two of six faces: those two land, the upload stops there.
    const std::vector<uint8_t> cube = ARGBChain(6, 2, 2, 1);
    const size_t face = 2 * 2 * 4;
    // The vector holds all six faces, but the size given is 32 of its 96 bytes, and that size is
    // the limit that counts. The record still describes a full cube of depth 6.
    device->UploadTextureCube(TextureID{720}, cube.data(), face * 2, int32_t(face), 2, kTexFormatARGB32, 1, 0, 0);
    EXPECT_EQ(ReadTexel(720, 1, 0), RGBAOfImage(1));
    EXPECT_EQ(Record(720)->depth, 6);
    EXPECT_EQ(device->GL().glGetError(), GLenum(GL_NO_ERROR));
    device->DeleteTexture(TextureID{720});
}

TEST_F(TextureUploadGLESTest, DeletedTexturesLeaveNoUnitThinkingItStillHoldsThem)
{
    const std::vector<uint8_t> texels = ARGBChain(1, 2, 2, 1);
    device->UploadTexture2D(TextureID{730}, 2, texels.data(), texels.size(), 2, 2, kTexFormatARGB32, 1, 0, 0, 0);
    // Taken before the delete, because the record holding it goes away with the texture.
    const uint32_t name = Record(730)->glName;
    // Puts the texture on unit 3, the unit that is queried through GL_TEXTURE3 further down.
    const TextureBinding onUnit3[1] = {{3, 0, TextureID{730}}};
    device->SetTextures(0, 1, onUnit3);
    device->DeleteTexture(TextureID{730});
    EXPECT_EQ(device->GetNativeTexturePointer(TextureID{730}), nullptr);
    device->UploadTexture2D(TextureID{730}, 2, texels.data(), texels.size(), 2, 2, kTexFormatARGB32, 1, 0, 0, 0);
    EXPECT_NE(device->GetNativeTexturePointer(TextureID{730}), nullptr);

    // Drivers hand freed names out again (here: a native texture under the
    // old name): binding it must reach GL.
    device->RegisterNativeTexture(TextureID{731}, reinterpret_cast<void*>(uintptr_t(name)), kTextureTarget2D);
    const TextureBinding reused[1] = {{3, 0, TextureID{731}}};
    device->SetTextures(0, 1, reused);
    GLint bound = 0;
    device->GL().glActiveTexture(GL_TEXTURE3);
    device->GL().glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    // GL unbinds a deleted texture from the units of the current context. If the device still
    // believed unit 3 held this name, it would skip the bind and the query would return something
    // else.
    EXPECT_EQ(uint32_t(bound), name);
    device->InvalidateState();

    // A native texture is wrapped, not adopted: unregistering forgets only the ID.
    EXPECT_EQ(device->GetNativeTexturePointer(TextureID{731}), reinterpret_cast<void*>(uintptr_t(name)));
    device->UnregisterNativeTexture(TextureID{731});
    EXPECT_EQ(Record(731), nullptr);
    EXPECT_EQ(device->GetNativeTexturePointer(TextureID{731}), nullptr);
    GLuint native = name;
    // Unregistering left the GL object alone, so the test deletes it by name.
    device->GL().glDeleteTextures(1, &native);
    device->DeleteTexture(TextureID{730});
}

TEST(TextureUploadFormatGLESTest, FormatsTheContextLacksGoUpAsOnesItHas)
{
    GraphicsCaps caps;
    std::fill(std::begin(caps.supportsTextureFormat), std::end(caps.supportsTextureFormat), false);
    // The one format the caps start with, so that ARGBFloat has a float format to go to. Its flag
    // is cleared at the end to show the next step down, to RGBA32.
    caps.supportsTextureFormat[kTexFormatRGBAFloat] = true;
    struct Case
    {
        int32_t format;
        GfxDeviceLevelGL level;
        int32_t swizzle;
        // The format expected to reach GL. RGBA32 and RGB565 are expected although their flags are
        // false here, so a cleared flag does not by itself mean a format is replaced.
        int32_t uploaded;
    };
    const Case cases[] = {
        {kTexFormatARGB32, kGfxLevelES3, 0, kTexFormatRGBA32},
        {kTexFormatARGB4444, kGfxLevelES3, 0, kTexFormatRGBA4444},
        {kTexFormatBGR24, kGfxLevelES3, 0, kTexFormatRGB24},
        {kTexFormatBGRA32, kGfxLevelES3, 0, kTexFormatRGBA32},
        {kTexFormatARGBFloat, kGfxLevelES3, 0, kTexFormatRGBAFloat},
        {kTexFormatAlpha8, kGfxLevelDesktopLast, 1, kTexFormatRGBA32},
        {kTexFormatAlpha8, kGfxLevelDesktopLast, 2, kTexFormatAlpha8},
        {kTexFormatAlpha8, kGfxLevelES3, 0, kTexFormatAlpha8},
        {kTexFormatDXT5, kGfxLevelES3, 0, kTexFormatRGBA32},
        {kTexFormatRGB565, kGfxLevelES3, 0, kTexFormatRGB565},
    };
    for (const Case& c : cases)
    {
        // Matters for the desktop Alpha8 rows: support 1 turns Alpha8 into RGBA32, support 2 keeps
        // it. The ES 3 row keeps Alpha8 with 0.
        caps.gles.textureSwizzleSupport = c.swizzle;
        EXPECT_EQ(GetUploadFormat(caps, c.level, c.format), c.uploaded) << c.format << " at level " << c.level;
    }
    // The same two formats that were replaced in the table now pass through unchanged, so it was
    // the missing support that changed them.
    caps.supportsTextureFormat[kTexFormatBGRA32] = true;
    caps.supportsTextureFormat[kTexFormatDXT5] = true;
    EXPECT_EQ(GetUploadFormat(caps, kGfxLevelES3, kTexFormatBGRA32), kTexFormatBGRA32);
    EXPECT_EQ(GetUploadFormat(caps, kGfxLevelES3, kTexFormatDXT5), kTexFormatDXT5);
    caps.supportsTextureFormat[kTexFormatRGBAFloat] = false;
    EXPECT_EQ(GetUploadFormat(caps, kGfxLevelES3, kTexFormatARGBFloat), kTexFormatRGBA32);
}

TEST(SparseTextureGLESTest, TilesCommitFillAndReleaseAndBadSizesAreRefused)
{
    LoggedGLContext sparse;
    sparse.extensions = {"GL_EXT_sparse_texture"};
    LoggedGL logged(sparse);
    // Answers the recorded GL gives when asked for the tile size and the number of tiled mips; the
    // tile sizes and tail mips expected below follow from these.
    logged.log.integers[GL_VIRTUAL_PAGE_SIZE_X_EXT] = 256;
    logged.log.integers[GL_VIRTUAL_PAGE_SIZE_Y_EXT] = 256;
    logged.log.integers[GL_NUM_SPARSE_LEVELS_EXT] = 2;
    logged.gl.ResetState();
    TextureIdMap textures;
    LogCapture log;

    // Not a whole number of tiles.
    const SparseTextureInfo refused =
        CreateSparseTextureGLES(logged.gl, textures, TextureID{40}, 1000, 1024, kTexFormatRGBA32, 1);
    // A refusal is reported as 1 x 1 tiles. Width 1000 is three tiles of 256 and 232 over; height
    // 1024 is exactly four, so the width alone causes it.
    EXPECT_EQ(refused.tileWidth, 1);
    EXPECT_EQ(refused.tileHeight, 1);
    EXPECT_TRUE(log.Contains("Sparse textures on OpenGL must be multiple of tile size. Tile size for this format is "
                             "256x256; trying to create texture of size 1000x1024"));
    EXPECT_EQ(FindSparseTextureGLES(TextureID{40}), nullptr);

    // Four mips of which two are tiled: the tail (mips 2 and 3) is committed whole.
    logged.log.ClearCalls();
    const SparseTextureInfo info =
        CreateSparseTextureGLES(logged.gl, textures, TextureID{41}, 1024, 1024, kTexFormatRGBA32, 4);
    EXPECT_EQ(info.tileWidth, 256);
    EXPECT_EQ(info.tileHeight, 256);
    const auto tail = logged.log.CallsOf("glTexPageCommitment");
    ASSERT_EQ(tail.size(), 2u);
    // Arguments count from 0: 1 is the mip, 2 and 3 the offset, 5 the width, 8 whether to commit.
    // Mip 2 of a 1024 texture is 1024 >> 2 = 256 wide.
    EXPECT_EQ(tail[0].Int(1), 2);
    EXPECT_EQ(tail[0].Int(5), 256);
    EXPECT_EQ(tail[1].Int(1), 3);
    EXPECT_EQ(tail[1].Int(8), GL_TRUE);

    // A tile with data is committed and filled at its place; without data it
    // is released and nothing is uploaded.
    const std::vector<uint8_t> tile(256 * 256 * 4, 7);
    logged.log.ClearCalls();
    UploadSparseTileGLES(logged.gl, textures, TextureID{41}, 1, 2, 0, tile.data());
    ASSERT_EQ(logged.log.Count("glTexPageCommitment"), 1u);
    const auto committed = logged.log.CallsOf("glTexPageCommitment")[0];
    // Tile coordinates are scaled by the tile size: tile (1, 2) starts at texel (256, 512), and
    // the upload must use the same offset as the commitment.
    EXPECT_EQ(committed.Int(2), 256);
    EXPECT_EQ(committed.Int(3), 512);
    EXPECT_EQ(committed.Int(8), GL_TRUE);
    ASSERT_EQ(logged.log.Count("glTexSubImage2D"), 1u);
    EXPECT_EQ(logged.log.CallsOf("glTexSubImage2D")[0].Int(2), 256);
    EXPECT_EQ(logged.log.CallsOf("glTexSubImage2D")[0].Int(3), 512);
    logged.log.ClearCalls();
    UploadSparseTileGLES(logged.gl, textures, TextureID{41}, 1, 2, 0, nullptr);
    ASSERT_EQ(logged.log.Count("glTexPageCommitment"), 1u);
    EXPECT_EQ(logged.log.CallsOf("glTexPageCommitment")[0].Int(8), GL_FALSE);
    EXPECT_EQ(logged.log.Count("glTexSubImage2D"), 0u);

    // Forgotten (the device forgets it when the texture is deleted): tiles of it
    // do nothing.
    ForgetSparseTexture(TextureID{41});
    logged.log.ClearCalls();
    // A valid tile with data, so the empty log can be explained by nothing but the forgetting.
    UploadSparseTileGLES(logged.gl, textures, TextureID{41}, 0, 0, 0, tile.data());
    EXPECT_TRUE(logged.log.Calls().empty());
    // No device owns these records, so the test frees them; for an ID without a record this
    // deletes null, which does nothing.
    for (uint32_t id : {40u, 41u})
        delete static_cast<TextureRecordGLES*>(textures.Find(id));
}

TEST_F(TextureUploadGLESTest, SamplingParametersNeedAKnownDimensionAndMipmapsForTrilinear)
{
    // Dimensions without a GL texture kind make nothing.
    for (int32_t dimension : {1, 6})
    {
        device->SetTextureParams(TextureID{740}, dimension, 1, 0, 0, false, 0, 0.0f, 0);
        EXPECT_EQ(Record(740), nullptr) << dimension;
    }
    // Trilinear on a texture without mipmaps samples bilinearly (and GL
    // accepts it); a texture not uploaded yet gets its object here.
    device->SetTextureParams(TextureID{740}, kTextureTargetCube, 2, 1, 0, false, 0, 0.0f, 0);
    ASSERT_NE(Record(740), nullptr);
    EXPECT_EQ(Record(740)->dimension, kTextureTargetCube);
    GLint filter = 0;
    device->GL().glActiveTexture(GL_TEXTURE0);
    device->GL().glBindTexture(GL_TEXTURE_CUBE_MAP, Record(740)->glName);
    device->GL().glGetTexParameteriv(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, &filter);
    // A mipmapped filter on a texture without mipmaps would leave it incomplete in GL, and an
    // incomplete texture does not sample its image.
    EXPECT_EQ(filter, GL_LINEAR);
    EXPECT_EQ(device->GL().glGetError(), GLenum(GL_NO_ERROR));
    device->InvalidateState();
    device->DeleteTexture(TextureID{740});
}

TEST_F(TextureUploadGLESTest, RectanglesConvertAsWholeUploadsDoAndTexturesTakeLabels)
{
    const std::vector<uint8_t> zeros(4 * 4 * 4, 0);
    device->UploadTexture2D(TextureID{750}, 2, zeros.data(), zeros.size(), 4, 4, kTexFormatRGBA32, 1, 0, 0, 0);
    const std::vector<uint8_t> argb = ARGBChain(1, 2, 2, 1, 1);
    // Writes a 2 x 2 block at (1, 1), covering texels 1 and 2 each way: (2, 2) must change and (3,
    // 3) must stay zero. The source is ARGB32 and the texture RGBA32, so the channels have to be
    // reordered here as well.
    device->UploadTextureSubData2D(TextureID{750}, argb.data(), argb.size(), 0, 1, 1, 2, 2, kTexFormatARGB32, 0);
    EXPECT_EQ(ReadTexel(750, 0, 0, 2, 2), RGBAOfImage(0));
    EXPECT_EQ(ReadTexel(750, 0, 0, 3, 3), (Texel{0, 0, 0, 0}));

    device->SetTextureName(TextureID{750}, "bones");
    device->SetTextureName(TextureID{751}, "unknown"); // ignored
    if (device->Caps().gles.hasDebugLabel)
    {
        char label[16] = {};
        GLsizei length = 0;
        device->GL().glGetObjectLabelEXT(GL_TEXTURE, Record(750)->glName, sizeof(label), &length, label);
        EXPECT_STREQ(label, "bones");
    }
    EXPECT_EQ(device->GL().glGetError(), GLenum(GL_NO_ERROR));
    device->DeleteTexture(TextureID{750});
}
