/*
 * Every upload first settles two things: the format GL receives, and whether the source needs a
 * software decode, a channel conversion or neither. Full uploads then replace the GL texture,
 * record the resulting size and mip count, and walk faces and mips through one reused scratch
 * buffer. Rectangle updates take the same path for a single image. Sparse textures bypass
 * conversion: creation allocates storage and commits the small mips, and later tile calls look up
 * a process-wide table by texture ID. A tile call has no effect until creation has succeeded for
 * that ID.
 */
#include "Runtime/GfxDeviceGLES/TextureUploadGLES.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDeviceGLES/TranslationTablesGLES.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/ImageBlitting.h"
#include "Runtime/Textures/TextureDecompression.h"
#include "Runtime/Textures/TextureFormat.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

namespace texture_upload_gles
{
bool Supported(const GraphicsCaps& caps, int32_t format)
{
    // The range test runs first and short-circuits, so a negative or too large format answers
    // false instead of indexing outside the table.
    return format >= 0 && format < GraphicsCaps::kTextureFormatCount && caps.supportsTextureFormat[format];
}

bool NeedsDecode(const GraphicsCaps& caps, int32_t format)
{
    // An unsupported but uncompressed format answers false here, since it needs only a channel
    // conversion, which GetUploadFormat selects in its switch.
    return IsCompressedTextureFormat(format) && !Supported(caps, format);
}

// Source bytes of one mip (all slices of a 3D mip).
size_t MipSourceSize(int32_t width, int32_t height, int32_t slices, int32_t format)
{
    // The slices are multiplied as size_t, so the product for a large volume is not limited to 32
    // bits.
    return size_t(CalculateImageSize(width, height, format)) * size_t(slices);
}

// Turns the source of one mip into the uploaded format in `scratch`; the pointer
// to upload from.
const uint8_t* PrepareMip(int32_t format, int32_t uploadFormat, bool decode, int32_t width, int32_t height,
                          int32_t slices, const uint8_t* source, size_t available, std::vector<uint8_t>& scratch)
{
    // With equal formats the result points into the caller's own data and scratch is untouched.
    // Otherwise it points into scratch and holds only until the next call that refills it. A
    // format that needs decoding never returns here, because its upload format is RGBA32.
    if (uploadFormat == format)
        return source;
    const size_t sliceOut = CalculateImageSize(width, height, uploadFormat);
    // assign also clears bytes left by an earlier mip, which a slice that fails to decode would
    // otherwise show. The vector keeps its capacity, so later, smaller mips need no new
    // allocation.
    scratch.assign(sliceOut * size_t(slices), 0);
    if (!decode)
    {
        ConvertImages(format, uploadFormat, width, height, slices, source, scratch.data());
        return scratch.data();
    }
    const size_t sliceIn = CalculateImageSize(width, height, format);
    for (int32_t slice = 0; slice < slices; ++slice)
    {
        const size_t at = sliceIn * size_t(slice);
        // The subtraction cannot wrap, because both callers check beforehand that the whole mip,
        // all slices included, fits in the available bytes. A failed slice does not stop the loop,
        // so the other slices of a volume are still decoded.
        if (!DecompressNativeTextureFormat(format, width, height, source + at, available - at, width, height,
                                           scratch.data() + sliceOut * size_t(slice)))
        {
            // Without a software decoder the texture would otherwise get
            // whatever the buffer held: it is uploaded zeroed instead.
            LogMessageOnce(Format("Texture format %d cannot be sampled or decoded here; uploading it as "
                                  "transparent black",
                                  format),
                           kLogModeWarning, 0);
        }
    }
    return scratch.data();
}

std::map<uint32_t, SparseTextureRecordGLES>& SparseTextures()
{
    // Built on the first call and shared by every caller, with no lock. Map nodes stay in place,
    // so a pointer to one entry survives inserting or erasing others.
    static std::map<uint32_t, SparseTextureRecordGLES> textures;
    return textures;
}
} // namespace texture_upload_gles

// ---- Format choice and conversion ----
int32_t GetUploadFormat(const GraphicsCaps& caps, GfxDeviceLevelGL level, int32_t format)
{
    using namespace texture_upload_gles;
    // This comes before the switch so that a compressed format without GPU support becomes RGBA32,
    // the format PrepareMip decodes into.
    if (NeedsDecode(caps, format))
        return kTexFormatRGBA32;
    switch (format)
    {
    case kTexFormatAlpha8:
        // The condition covers both tests: Alpha8 is widened only on a desktop level whose swizzle
        // support is not 2. In every other case it is uploaded as it is.
        return IsDesktopLevel(level) && caps.gles.textureSwizzleSupport != 2 ? kTexFormatRGBA32 : format;
    case kTexFormatARGB4444:
        return kTexFormatRGBA4444;
    case kTexFormatARGB32:
        return kTexFormatRGBA32;
    case kTexFormatARGBFloat:
        if (Supported(caps, kTexFormatARGBFloat))
            return format;
        // The last fallback keeps the texture usable but stores 8 bits a channel, so float values
        // lose range and precision.
        return Supported(caps, kTexFormatRGBAFloat) ? kTexFormatRGBAFloat : kTexFormatRGBA32;
    case kTexFormatBGR24:
        return kTexFormatRGB24;
    case kTexFormatBGRA32:
        return Supported(caps, kTexFormatBGRA32) ? format : kTexFormatRGBA32;
    default:
        return format;
    }
}

void ConvertImages(int32_t sourceFormat, int32_t destinationFormat, int32_t width, int32_t height, int32_t count,
                       const void* source, void* destination)
{
    const size_t sourceSize = CalculateImageSize(width, height, sourceFormat);
    const size_t destinationSize = CalculateImageSize(width, height, destinationFormat);
    for (int32_t i = 0; i < count; ++i)
    {
        // The cast drops const only to build the ImageReference; the image serves as the source of
        // the copy. Image i starts at i times the image size, so the destination must hold count
        // images in its own format.
        auto* from = const_cast<uint8_t*>(static_cast<const uint8_t*>(source)) + sourceSize * size_t(i);
        auto* to = static_cast<uint8_t*>(destination) + destinationSize * size_t(i);
        const ImageReference sourceImage(width, height, GetRowBytesFromWidthAndFormat(width, sourceFormat),
                                         sourceFormat, from);
        const ImageReference destinationImage(width, height, GetRowBytesFromWidthAndFormat(width, destinationFormat),
                                              destinationFormat, to);
        BlitImage(destinationImage, sourceImage, kBlitModeCopy);
    }
}

// ---- Full uploads ----
size_t UploadTextureConverted(GLApiTable& gl, TextureRecordGLES& record, int32_t format, const void* data,
                                  size_t dataSize, size_t faceSize, int32_t width, int32_t height, int32_t depth,
                                  int32_t mipCount, int32_t colorSpace)
{
    using namespace texture_upload_gles;
    const GraphicsCaps& caps = gl.FullCaps();
    const int32_t target = record.dimension;
    const bool isCube = target == kTextureTargetCube;
    const bool isVolume = target == kTextureTarget3D;
    const bool isArray = target == kTextureTarget2DArray;
    // Depth counts only for volumes and arrays; other targets are forced to 1 whatever the caller
    // passes, and zero or negative values become 1.
    depth = isVolume || isArray ? std::max(depth, 1) : 1;
    mipCount = std::max(mipCount, 1);

    // The decode flag is kept apart from the upload format, because RGBA32 is also the result for
    // plain reorderings such as ARGB32, which go through ConvertImages.
    const bool decode = NeedsDecode(caps, format);
    const int32_t uploadFormat = GetUploadFormat(caps, gl.Level(), format);
    if (decode)
        WarnDecompressingTexture(format);
    const int32_t row = gl.Translation().RowOfTextureFormat(uploadFormat, colorSpace == 1);

    // Immutable storage cannot change size or format: every full upload gets a
    // new texture object.
    if (record.glName != 0)
        gl.DeleteTexture(record.glName);
    record.glName = gl.GenTexture();
    // The count returned by the allocation, not the requested one, limits the upload loop and goes
    // into the record.
    const int32_t usableMips = gl.AllocateTextureStorage(record.glName, target, row, mipCount, width, height, depth);
    record.format = row;
    record.width = width;
    record.height = height;
    record.depth = isCube ? 6 : depth;
    record.mipCount = usableMips;

    // The test looks at the source format, not the uploaded one. Swizzle is state of the texture
    // object, so each new object needs it again, and setting it before the null data return covers
    // textures that are only allocated.
    if (caps.gles.textureSwizzleSupport == 2 && (format == kTexFormatAlpha8 || format == kTexFormatBGR24 ||
                                                 format == kTexFormatAlpha16 || format == kTexFormatBGRA32))
    {
        gl.BindTextureOnUnit(0, record.glName, target);
        gl.SetTextureSwizzle(target, int32_t(gl.Translation().Format(row).swizzle));
    }

    const auto* source = static_cast<const uint8_t*>(data);
    if (!source)
        return 0;
    const int32_t faces = isCube ? 6 : isArray ? depth : 1;
    std::vector<uint8_t> scratch;
    size_t uploaded = 0;
    size_t offset = 0;
    for (int32_t face = 0; face < faces; ++face)
    {
        // A nonzero face size restarts the offset at each face, skipping padding: with 100 bytes a
        // face, face 2 starts at 200. With zero, the offset runs on from the last mip read.
        if (faceSize != 0)
            offset = faceSize * size_t(face);
        for (int32_t mip = 0; mip < usableMips; ++mip)
        {
            const int32_t w = std::max(width >> mip, 1);
            const int32_t h = std::max(height >> mip, 1);
            // Only volumes shrink in depth, so a depth of 8 gives 8, 4, 2, 1. Array layers are
            // walked by the outer loop and keep their count in every mip.
            const int32_t d = isVolume ? std::max(depth >> mip, 1) : 1;
            const size_t sourceSize = MipSourceSize(w, h, d, format);
            // The offset is compared first because the unsigned subtraction would wrap if it were
            // past the end. For a 4x4 RGBA32 texture, 70 bytes cover the 64 of mip 0 but not the
            // 16 of mip 1, so 64 is returned.
            if (offset > dataSize || sourceSize > dataSize - offset)
                return uploaded; // short data: the rest stays unfilled
            const uint8_t* pixels =
                PrepareMip(format, uploadFormat, decode, w, h, d, source + offset, dataSize - offset, scratch);
            const size_t uploadSize = MipSourceSize(w, h, d, uploadFormat);
            gl.UploadTextureImage(record.glName, target, face, row, mip, w, h, d, uploadSize, pixels);
            // The two counters differ when the format changes: an 8-byte compressed 4x4 block
            // decoded to RGBA32 adds 64 here but moves the source offset by 8.
            uploaded += uploadSize;
            offset += sourceSize;
        }
    }
    return uploaded;
}

void UploadTextureSubImageConverted(GLApiTable& gl, const TextureRecordGLES& record, int32_t format,
                                        const void* data, size_t dataSize, int32_t mip, int32_t x, int32_t y,
                                        int32_t width, int32_t height, int32_t colorSpace)
{
    using namespace texture_upload_gles;
    if (!data || width <= 0 || height <= 0)
        return;
    const GraphicsCaps& caps = gl.FullCaps();
    const bool decode = NeedsDecode(caps, format);
    const int32_t uploadFormat = GetUploadFormat(caps, gl.Level(), format);
    const size_t sourceSize = MipSourceSize(width, height, 1, format);
    // Unlike the full upload, short data uploads nothing at all.
    if (sourceSize > dataSize)
        return;
    std::vector<uint8_t> scratch;
    const uint8_t* pixels = PrepareMip(format, uploadFormat, decode, width, height, 1,
                                       static_cast<const uint8_t*>(data), dataSize, scratch);
    // The row is derived again from the arguments rather than read from the record, so format and
    // color space must match those of the full upload that made the storage.
    const int32_t row = gl.Translation().RowOfTextureFormat(uploadFormat, colorSpace == 1);
    gl.UploadTextureSubImage(record.glName, record.dimension, row, mip, x, y, 0, width, height, 1,
                             MipSourceSize(width, height, 1, uploadFormat), pixels);
}

// ---- Sparse textures ----
SparseTextureInfo CreateSparseTextureGLES(GLApiTable& gl, TextureIdMap& textures, TextureID texture, int32_t width,
                                          int32_t height, int32_t format, int32_t mipCount)
{
    // Dropping the old entry first means that a failed creation leaves none behind, and tile
    // uploads for this ID are then ignored.
    ForgetSparseTexture(texture);
    mipCount = std::max(mipCount, 1);
    const int32_t row = gl.Translation().RowOfTextureFormat(format, false);
    TextureRecordGLES* record = FindOrCreateTextureRecordGLES(textures, texture);
    if (record->glName == 0)
        record->glName = gl.GenTexture();
    record->dimension = kTextureTarget2D;
    record->format = row;
    record->width = width;
    record->height = height;
    record->depth = 1;
    record->mipCount = mipCount;
    // The storage, query and commit calls below name only the target, so they act on the texture
    // bound here.
    gl.BindTextureOnUnit(0, record->glName, kTextureTarget2D);

    SparseTextureInfo info;
    // The tail is committed below, once GL said where it starts.
    if (!gl.AllocateSparseTextureStorage(kTextureTarget2D, mipCount, row, width, height, info.tileWidth,
                                         info.tileHeight, mipCount))
        return SparseTextureInfo{1, 1};
    GLint sparseLevels = 0;
    gl.glGetTexParameteriv(GL_TEXTURE_2D, GL_NUM_SPARSE_LEVELS_EXT, &sparseLevels);
    // Tail mips are committed whole. With 1024 x 1024, 11 mips and 4 sparse levels, this covers
    // mips 4 to 10, starting at 64 x 64. With no sparse levels it covers every mip.
    for (int32_t mip = std::max(sparseLevels, 0); mip < mipCount; ++mip)
        gl.CommitTexturePage(kTextureTarget2D, mip, 0, 0, 0, std::max(width >> mip, 1), std::max(height >> mip, 1), 1,
                             true);
    // The format and its row are stored because tile uploads receive neither.
    texture_upload_gles::SparseTextures()[texture.id] =
        SparseTextureRecordGLES{width, height, info.tileWidth, info.tileHeight, sparseLevels, row, format};
    return info;
}

void UploadSparseTileGLES(GLApiTable& gl, TextureIdMap& textures, TextureID texture, int32_t tileX, int32_t tileY,
                          int32_t mip, const void* data)
{
    const SparseTextureRecordGLES* sparse = FindSparseTextureGLES(texture);
    if (!sparse)
        return;
    TextureRecordGLES* record = FindOrCreateTextureRecordGLES(textures, texture);
    gl.BindTextureOnUnit(0, record->glName, kTextureTarget2D);
    // Tile coordinates count whole tiles within the mip: with tiles 128 wide, tileX 3 starts at
    // texel 384.
    const int32_t x = tileX * sparse->tileWidth;
    const int32_t y = tileY * sparse->tileHeight;
    // Pages must be resident before texels are written, so the commit precedes the upload. Tail
    // mips skip it, so null data for one of them changes nothing.
    if (mip < sparse->sparseLevels)
        gl.CommitTexturePage(kTextureTarget2D, mip, x, y, 0, sparse->tileWidth, sparse->tileHeight, 1, data != nullptr);
    if (!data)
        return;
    // A mip smaller than a tile limits the upload to its own size: a mip 64 wide with 128-wide
    // tiles sends 64 texels a row.
    const int32_t width = std::min(sparse->tileWidth, std::max(sparse->width >> mip, 1));
    const int32_t height = std::min(sparse->tileHeight, std::max(sparse->height >> mip, 1));
    gl.UploadTextureSubImage(record->glName, kTextureTarget2D, sparse->formatRow, mip, x, y, 0, width, height, 1,
                             CalculateImageSize(width, height, sparse->textureFormat), data);
}

void ForgetSparseTexture(TextureID texture)
{
    // Erasing an unknown ID does nothing, so this may be called for textures that were never
    // sparse.
    texture_upload_gles::SparseTextures().erase(texture.id);
}

const SparseTextureRecordGLES* FindSparseTextureGLES(TextureID texture)
{
    auto& textures = texture_upload_gles::SparseTextures();
    const auto found = textures.find(texture.id);
    // The pointer refers to the table's own entry and is invalid once that texture is forgotten or
    // created again.
    return found == textures.end() ? nullptr : &found->second;
}
