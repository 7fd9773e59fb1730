/*
 * Creates, fills and frees the device's buffers, textures, render surfaces and shader programs.
 * Full texture uploads funnel into UploadTexture, which picks a pixel format, converts or decodes
 * texels where Metal has no matching form, and writes them level by level. Textures are found by
 * ID through m_Textures, whose records come from a shared pool; colour surfaces with an ID enter
 * the same map. Dynamic buffers rotate through four versions, at most one step a frame, so that
 * CPU writes stay clear of storage the GPU may still read.
 */
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDeviceMetal/GfxDeviceMetal.h"
#include "Runtime/Textures/TextureDecompression.h"
#include "Runtime/Textures/TextureFormat.h"

#include <algorithm>
#include <cstdio>

namespace
{
using metal::PixelFormat;

// ---- Formats ----

PixelFormat PixelFormatForTexture(int32_t format, bool sRGB)
{
    // Expects a format that has been through UploadFormatFor or the software decoder, which is why
    // RGB24, ARGB32 and BGR24 can answer RGBA8: their bytes are rearranged before the upload.
    switch (format)
    {
    case kTexFormatAlpha8:
        return PixelFormat::A8Unorm;
    case kTexFormatARGB4444:
    case kTexFormatRGBA4444:
        return PixelFormat::ABGR4Unorm;
    case kTexFormatRGB24:
    case kTexFormatRGBA32:
    case kTexFormatARGB32:
    case kTexFormatBGR24:
        return sRGB ? PixelFormat::RGBA8Unorm_sRGB : PixelFormat::RGBA8Unorm;
    case kTexFormatARGBFloat:
    case kTexFormatRGBAFloat:
        return PixelFormat::RGBA32Float;
    case kTexFormatRGB565:
        return PixelFormat::B5G6R5Unorm;
    case kTexFormatAlpha16:
        return PixelFormat::R16Unorm;
    case kTexFormatBGRA32:
        return sRGB ? PixelFormat::BGRA8Unorm_sRGB : PixelFormat::BGRA8Unorm;
    case kTexFormatRHalf:
        return PixelFormat::R16Float;
    case kTexFormatRGHalf:
        return PixelFormat::RG16Float;
    case kTexFormatRGBAHalf:
        return PixelFormat::RGBA16Float;
    case kTexFormatRFloat:
        return PixelFormat::R32Float;
    case kTexFormatRGFloat:
        return PixelFormat::RG32Float;
    case 30:
    case 31:
    case 32:
    case 33:
        // Reached by offset, so Metal's enum values must follow the engine's order: 32 in linear
        // space gives PVRTC_RGB_2BPP plus 2. The ranges from 41 and from 45 rest on the same rule.
        return PixelFormat(uint32_t(sRGB ? PixelFormat::PVRTC_RGB_2BPP_sRGB : PixelFormat::PVRTC_RGB_2BPP) +
                           uint32_t(format - 30));
    case 41:
    case 42:
    case 43:
    case 44:
        return PixelFormat(uint32_t(PixelFormat::EAC_R11Unorm) + uint32_t(format - 41));
    case 45:
    case 46:
    case 47:
        return PixelFormat(uint32_t(sRGB ? PixelFormat::ETC2_RGB8_sRGB : PixelFormat::ETC2_RGB8) +
                           uint32_t(format - 45));
    // The remainder folds 48 to 53 and 54 to 59 onto the same six formats: 55 gives (55 - 48) % 6
    // = 1, as 49 does.
    default:
        // Both ASTC groups: the LDR form in linear space, the sRGB form in sRGB space.
        if (format >= 48 && format <= 59)
            return PixelFormat(uint32_t(sRGB ? PixelFormat::ASTC_4x4_sRGB : PixelFormat::ASTC_4x4) +
                               uint32_t((format - 48) % 6));
        return PixelFormat::Invalid;
    }
}

// Maps a render texture format code, a numbering of its own. sRGB matters only for codes 0, 7, 16
// and 20; the others ignore it, and unlisted codes answer Invalid.
PixelFormat PixelFormatForRenderTexture(int32_t format, bool sRGB)
{
    switch (format)
    {
    case 0:
    case 20:
        return sRGB ? PixelFormat::BGRA8Unorm_sRGB : PixelFormat::BGRA8Unorm;
    case 2:
        return PixelFormat::RGBA16Float;
    case 4:
        return PixelFormat::B5G6R5Unorm;
    case 5:
        return PixelFormat::ABGR4Unorm;
    case 6:
        return PixelFormat::A1BGR5Unorm;
    case 7:
        return sRGB ? PixelFormat::RGBA8Unorm_sRGB : PixelFormat::RGBA8Unorm;
    case 8:
        return PixelFormat::RGB10A2Unorm;
    case 9:
    case 22:
        return PixelFormat::RG11B10Float;
    case 11:
        return PixelFormat::RGBA32Float;
    case 12:
        return PixelFormat::RG32Float;
    case 13:
        return PixelFormat::RG16Float;
    case 14:
        return PixelFormat::R32Float;
    case 15:
        return PixelFormat::R16Float;
    case 16:
        return sRGB ? PixelFormat::R8Unorm_sRGB : PixelFormat::R8Unorm;
    case 17:
        return PixelFormat::RGBA32Uint;
    case 18:
        return PixelFormat::RG32Uint;
    case 19:
        return PixelFormat::R32Uint;
    default:
        return PixelFormat::Invalid;
    }
}

// The format data of a format Metal has no form of is converted to: RGB24,
// ARGB32 and BGR24 to RGBA32 (four bytes, R first), ARGB4444 to RGBA4444.
int32_t UploadFormatFor(int32_t format)
{
    switch (format)
    {
    case kTexFormatRGB24:
    case kTexFormatARGB32:
    case kTexFormatBGR24:
        return kTexFormatRGBA32;
    case kTexFormatARGB4444:
        return kTexFormatRGBA4444;
    default:
        return format;
    }
}

// Converts pixels into UploadFormatFor(format); destination holds 4 (or 2) bytes a pixel.
void ConvertForUpload(int32_t format, const uint8_t* source, uint32_t pixelCount, uint8_t* destination)
{
    if (format == kTexFormatARGB4444)
    {
        for (uint32_t i = 0; i < pixelCount; ++i)
        {
            uint16_t argb;
            std::memcpy(&argb, source + i * 2, 2);
            // Rotates left by four bits, which moves alpha from the top nibble to the bottom:
            // 0xF123 becomes 0x123F. The cast drops what was shifted above 16 bits.
            const uint16_t rgba = uint16_t((argb << 4) | (argb >> 12));
            std::memcpy(destination + i * 2, &rgba, 2);
        }
        return;
    }
    for (uint32_t i = 0; i < pixelCount; ++i, destination += 4)
    {
        switch (format)
        {
        case kTexFormatRGB24:
            destination[0] = source[i * 3], destination[1] = source[i * 3 + 1], destination[2] = source[i * 3 + 2];
            destination[3] = 255;
            break;
        case kTexFormatBGR24:
            destination[0] = source[i * 3 + 2], destination[1] = source[i * 3 + 1], destination[2] = source[i * 3];
            destination[3] = 255;
            break;
        default: // ARGB32
            destination[0] = source[i * 4 + 1], destination[1] = source[i * 4 + 2], destination[2] = source[i * 4 + 3];
            destination[3] = source[i * 4];
            break;
        }
    }
}

// Raises a negative answer to 0, which would otherwise become a huge unsigned size. UploadTexture
// tests for that 0.
uint32_t SourceBytesPerPixel(int32_t format)
{
    return uint32_t(std::max(0, GetBytesFromTextureFormat(format)));
}

// Singled out because Metal wants a row length of 0 for PVRTC data.
bool IsPVRTC(int32_t format)
{
    return format >= 30 && format <= 33;
}
} // namespace

// ---- Buffers ----

GfxBuffer* GfxDeviceMetal::CreateIndexBuffer()
{
    auto* buffer = NewWithLabel<BufferMetal>(kMemGfxDevice, kGfxBufferKindIndex);
    LinkBuffer(buffer);
    return buffer;
}

GfxBuffer* GfxDeviceMetal::CreateVertexBuffer()
{
    auto* buffer = NewWithLabel<BufferMetal>(kMemGfxDevice, kGfxBufferKindVertex);
    LinkBuffer(buffer);
    return buffer;
}

// Makes one version hold size bytes. Storage of the right length is overwritten in place unless
// recreate is set; otherwise a new Metal buffer replaces it. Null data leaves reused storage as it
// is.
void GfxDeviceMetal::FillBufferVersion(BufferMetal::Version& version, size_t size, const void* data, bool recreate)
{
    if (!version.buffer || version.buffer->Length() != size || recreate)
    {
        version.buffer = metal::MetalRef<metal::Buffer>::Adopt(data != nullptr ? m_Device.NewBufferWithBytes(data, size)
                                                                                : m_Device.NewBufferWithLength(size));
        return;
    }
    if (data != nullptr)
        std::memcpy(version.buffer->Contents(), data, size);
}

// Replaces the whole contents and settles how many versions the buffer keeps: four for a nonzero
// usage, one for usage 0. Each live version gets the same data, so whichever becomes current next
// is complete.
void GfxDeviceMetal::UpdateBuffer(GfxBuffer* buffer, int32_t usage, int32_t mode, size_t size, const void* data,
                                  uint32_t)
{
    auto* metalBuffer = static_cast<BufferMetal*>(buffer);
    metalBuffer->dynamic = usage != 0;
    const int versions = metalBuffer->dynamic ? 4 : 1;
    // Storage is reused only while usage stays the same and is 1 or 2. A static buffer (usage 0)
    // gets new storage on every update, even at an unchanged size.
    const bool recreate = usage != metalBuffer->usage || (usage != 1 && usage != 2);
    for (int i = 0; i < versions; ++i)
        FillBufferVersion(metalBuffer->versions[i], size, data, recreate);
    // Releases the extra versions when a dynamic buffer turns static.
    for (int i = versions; i < 4; ++i)
        metalBuffer->versions[i] = BufferMetal::Version();
    // Only version 0 is filled for a static buffer; a current of 2 left from dynamic use would
    // point at an empty version.
    if (!metalBuffer->dynamic)
        metalBuffer->current = 0;
    metalBuffer->SetSize(size);
    metalBuffer->usage = usage;
    metalBuffer->mode = mode;
    m_Stats.uploadCount[buffer->GetKind()] += 1;
    m_Stats.uploadBytes[buffer->GetKind()] += int32_t(size);
}

// Opens a range for writing and answers a pointer to its first byte, or null when the current
// version has no storage. A dynamic buffer moves to its next version at the first lock in a frame;
// later locks in that frame stay there, so their writes land together. A static buffer is written
// where it is. The caller must keep the range inside the buffer, as it is not checked here.
void* GfxDeviceMetal::BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size)
{
    auto* metalBuffer = static_cast<BufferMetal*>(buffer);
    const int32_t frame = int32_t(m_FrameCounter.load());
    if (metalBuffer->dynamic && metalBuffer->lastLockFrame != frame)
    {
        metalBuffer->lastLockFrame = frame;
        metalBuffer->current = (metalBuffer->current + 1) % 4;
        BufferMetal::Version& version = metalBuffer->versions[metalBuffer->current];
        // The GPU may still read this version: write into a copy instead of waiting.
        if (version.buffer && version.frame > GetLastCompletedFrame())
            version.buffer = metal::MetalRef<metal::Buffer>::Adopt(
                m_Device.NewBufferWithBytes(version.buffer->Contents(), version.buffer->Length()));
        // Lets a later turn tell whether the GPU is done: a version marked 10 is copied while the
        // last completed frame is 9 and reused once it is 10.
        version.frame = frame;
    }
    BufferMetal::Version& version = metalBuffer->versions[metalBuffer->current];
    if (!version.buffer)
        return nullptr;
    version.lockedOffset = int64_t(offset);
    version.lockedSize = int64_t(size);
    m_Stats.uploadCount[buffer->GetKind()] += 1;
    m_Stats.uploadBytes[buffer->GetKind()] += int32_t(buffer->GetSize());
    return version.buffer->Contents() + offset;
}

// Closes the range BeginBufferWrite opened. It works on the version that is current now, so
// nothing may change current between the two calls. -1 in both fields means that nothing is
// locked.
void GfxDeviceMetal::EndBufferWrite(GfxBuffer* buffer, size_t)
{
    BufferMetal::Version& version = static_cast<BufferMetal*>(buffer)->versions[static_cast<BufferMetal*>(buffer)->current];
    version.lockedOffset = version.lockedSize = -1;
}

// Gives the current version new storage of the same size without carrying the old contents over;
// the other versions are untouched.
void BufferMetal::RefreshStorage(metal::Device& device)
{
    if (GetSize() != 0)
        versions[current].buffer = metal::MetalRef<metal::Buffer>::Adopt(device.NewBufferWithLength(GetSize()));
}

void GfxDeviceMetal::DeleteBuffer(GfxBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    // Unlinked while the object still exists, so that the device is not left with a pointer to
    // freed memory.
    UnlinkBuffer(buffer);
    DeleteWithLabel(static_cast<BufferMetal*>(buffer), kMemGfxDevice);
}

void GfxDeviceMetal::SetBufferName(GfxBuffer* buffer, const char* name)
{
    if (metal::Buffer* current = static_cast<BufferMetal*>(buffer)->Current())
        current->SetLabel(name);
}

// ---- Textures ----

MetalTextureRecord* GfxDeviceMetal::FindTexture(TextureID texture)
{
    auto found = m_Textures.find(texture.id);
    return found != m_Textures.end() ? found->second : nullptr;
}

// Returns the record to the pool, which destroys it and so drops its texture reference. The map
// entry goes last, because erasing it invalidates the iterator that leads to the record. An
// unknown ID is ignored.
void GfxDeviceMetal::ForgetTexture(TextureID texture)
{
    auto found = m_Textures.find(texture.id);
    if (found == m_Textures.end())
        return;
    GetMetalTextureRecordPool().Free(found->second);
    m_Textures.erase(found);
}

// Shared path of the full uploads. kind chooses the shape: 3 is a volume, 4 a cube of six faces, 5
// an array of depth layers, and other values a 2D texture. Images lie imageSize bytes apart in
// data, each with its levels from the largest down. The first upload for an ID creates the
// texture; later ones write into it, so they need the same shape, format and level count.
void GfxDeviceMetal::UploadTexture(TextureID id, int32_t kind, int32_t format, const uint8_t* data, size_t imageSize,
                                   int32_t width, int32_t height, int32_t depth, int32_t mipCount, int32_t colorSpace)
{
    // Compressed formats this GPU cannot sample (or Metal has no form of) are
    // decoded in software into RGBA32, with the format family's warning.
    const bool decode = IsCompressedTextureFormat(format) &&
                        (IsCompressedFormatUnsupported(format) ||
                         PixelFormatForTexture(format, false) == PixelFormat::Invalid);
    const int32_t uploadFormat = decode ? int32_t(kTexFormatRGBA32) : UploadFormatFor(format);
    const PixelFormat pixelFormat = PixelFormatForTexture(uploadFormat, colorSpace == 1);
    ROVED_CHECK_VOID(pixelFormat != PixelFormat::Invalid, "Texture format %d has no Metal form", format);
    if (decode)
        WarnDecompressingTexture(format);
    // The smallest levels, below the format's minimum size, are dropped: a
    // square of the minimum size has (log2 size + 1) levels, its last
    // (log2 size) are not uploaded.
    const int32_t minimumSize = kind == 4 && (uploadFormat == 32 || uploadFormat == 33)
                                    ? 16
                                    : std::max(1, GetTextureFormatMinimumMipSize(uploadFormat));
    // A minimum of 4 makes this count 3, so 9 levels of a 256 texture become 9 - 2 = 7, down to
    // 4x4. A minimum of 16 makes it 5, which leaves 5 levels, down to 16x16. A chain no longer
    // than the count keeps only its first level.
    int32_t minimumSquareLevels = 1;
    for (int32_t size = minimumSize; size > 1; size >>= 1)
        ++minimumSquareLevels;
    const int32_t levels = mipCount > minimumSquareLevels ? mipCount - (minimumSquareLevels - 1) : 1;
    MetalTextureRecord* record = FindTexture(id);
    if (record == nullptr)
    {
        metal::TextureDescriptor descriptor;
        descriptor.type = kind == 3   ? metal::TextureType::Type3D
                          : kind == 4 ? metal::TextureType::TypeCube
                          : kind == 5 ? metal::TextureType::Type2DArray
                                      : metal::TextureType::Type2D;
        descriptor.pixelFormat = pixelFormat;
        descriptor.width = uint32_t(width);
        descriptor.height = uint32_t(height);
        descriptor.depth = kind == 3 ? uint32_t(depth) : 1;
        descriptor.arrayLength = kind == 5 ? uint32_t(depth) : 1;
        descriptor.mipmapLevelCount = uint32_t(levels);
        auto texture = metal::MetalRef<metal::Texture>::Adopt(m_Device.NewTextureWithDescriptor(descriptor));
        // Without a texture no record is made, so a later upload for this ID tries again.
        if (!texture)
            return;
        record = GetMetalTextureRecordPool().Allocate();
        record->texture = texture;
        m_Textures.emplace(id.id, record);
    }
    metal::Texture& texture = *record->texture;
    const int32_t images = kind == 4 ? 6 : kind == 5 ? depth : 1;
    const uint32_t sourceBpp = SourceBytesPerPixel(format);
    std::vector<uint8_t> converted;
    for (int32_t image = 0; image < images; ++image)
    {
        // Starts from the image's own multiple of imageSize, so the bytes of dropped levels cannot
        // shift the next face or layer.
        const uint8_t* source = data + size_t(image) * imageSize;
        for (int32_t level = 0; level < levels; ++level)
        {
            const uint32_t w = uint32_t(std::max(1, width >> level));
            const uint32_t h = uint32_t(std::max(1, height >> level));
            const uint32_t d = kind == 3 ? uint32_t(std::max(1, depth >> level)) : 1;
            // For uncompressed data the step is counted in the source format: a 4x4 RGB24 level
            // moves on by 48 bytes, though 64 converted bytes are uploaded.
            const size_t levelBytes = decode ? CalculateImageSize(int32_t(w), int32_t(h), format)
                                      : IsPVRTC(format) || sourceBpp == 0 ? imageSize
                                                                          : size_t(w) * h * sourceBpp;
            for (uint32_t z = 0; z < d; ++z)
            {
                const uint8_t* bytes = source;
                size_t rowBytes = size_t(w) * sourceBpp;
                if (decode)
                {
                    converted.assign(size_t(w) * h * 4, 0);
                    // Counts the bytes up to the end of all images, not just of this level, as the
                    // decoder's limit.
                    const size_t available = size_t(data + imageSize * size_t(images) - source);
                    // No decoder, or data cut short: transparent black rather than stray bytes.
                    DecompressNativeTextureFormat(format, int32_t(w), int32_t(h), source, available, int32_t(w),
                                                  int32_t(h), converted.data());
                    bytes = converted.data();
                    rowBytes = size_t(w) * 4;
                }
                else if (uploadFormat != format)
                {
                    const uint32_t uploadBpp = SourceBytesPerPixel(uploadFormat);
                    converted.resize(size_t(w) * h * uploadBpp);
                    ConvertForUpload(format, source, w * h, converted.data());
                    bytes = converted.data();
                    rowBytes = size_t(w) * uploadBpp;
                }
                if (IsPVRTC(uploadFormat))
                    rowBytes = 0;
                // Volumes are written one slice at a time through the region's z, with array slice
                // 0. Cubes and arrays keep z at 0 and name the face or layer instead.
                texture.ReplaceRegion({0, 0, z, w, h, 1}, uint32_t(level), uint32_t(kind == 3 ? 0 : image), bytes,
                                      rowBytes);
                source += levelBytes;
            }
        }
    }
}

void GfxDeviceMetal::UploadTexture2D(TextureID texture, int32_t dimension, const void* data, size_t size,
                                     int32_t width, int32_t height, int32_t format, int32_t mipCount, uint32_t,
                                     int32_t, int32_t colorSpace)
{
    if (width != 0 && height != 0)
        UploadTexture(texture, dimension, format, static_cast<const uint8_t*>(data), size, width, height, 1, mipCount,
                      colorSpace);
}

// Overwrites a rectangle of one level, in slice 0 of a texture that must already exist; an unknown
// ID is ignored. The format has to suit the texture, as the two are not compared here.
void GfxDeviceMetal::UploadTextureSubData2D(TextureID texture, const void* data, size_t, int32_t mipLevel, int32_t x,
                                            int32_t y, int32_t width, int32_t height, int32_t format, int32_t)
{
    MetalTextureRecord* record = FindTexture(texture);
    if (record == nullptr)
        return;
    // Converted like a full upload: RGB24 rows copied into an RGBA8 texture as
    // they are would shear the image.
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    size_t rowBytes = size_t(width) * SourceBytesPerPixel(format);
    std::vector<uint8_t> converted;
    const int32_t uploadFormat = UploadFormatFor(format);
    if (uploadFormat != format)
    {
        // The row length must follow the converted pixels: a width of 10 in RGB24 goes from 30 to
        // 40 bytes.
        rowBytes = size_t(width) * SourceBytesPerPixel(uploadFormat);
        converted.resize(rowBytes * height);
        ConvertForUpload(format, bytes, uint32_t(width * height), converted.data());
        bytes = converted.data();
    }
    record->texture->ReplaceRegion({uint32_t(x), uint32_t(y), 0, uint32_t(width), uint32_t(height), 1},
                                   uint32_t(mipLevel), 0, bytes, rowBytes);
}

void GfxDeviceMetal::UploadTextureCube(TextureID texture, const void* data, size_t, int32_t faceDataSize,
                                       int32_t edgeSize, int32_t format, int32_t mipCount, uint32_t,
                                       int32_t colorSpace)
{
    // faceDataSize is the distance between faces, so each face carries its own level chain.
    UploadTexture(texture, 4, format, static_cast<const uint8_t*>(data), size_t(faceDataSize), edgeSize, edgeSize, 1,
                  mipCount, colorSpace);
}

void GfxDeviceMetal::UploadTexture3D(TextureID texture, const void* data, size_t size, int32_t width, int32_t height,
                                     int32_t depth, int32_t format, int32_t mipCount, uint32_t)
{
    // A volume counts as one image, and colour space 0 keeps it in the linear formats.
    UploadTexture(texture, 3, format, static_cast<const uint8_t*>(data), size, width, height, depth, mipCount, 0);
}

void GfxDeviceMetal::UploadTexture2DArray(TextureID texture, const void* data, size_t sliceSize, int32_t width,
                                          int32_t height, int32_t depth, int32_t format, int32_t mipCount, uint32_t,
                                          int32_t colorSpace)
{
    UploadTexture(texture, 5, format, static_cast<const uint8_t*>(data), sliceSize, width, height, depth, mipCount,
                  colorSpace);
}

void GfxDeviceMetal::DeleteTexture(TextureID texture)
{
    ForgetTexture(texture);
}

// Binds an existing Metal texture to an ID. Retaining takes a separate reference, so the caller's
// own is not used up. An ID that already has a record keeps it, sampler settings included, and
// only the texture is swapped.
void GfxDeviceMetal::RegisterNativeTexture(TextureID texture, void* nativeTexture, int32_t)
{
    auto* object = static_cast<metal::Texture*>(nativeTexture);
    if (object == nullptr)
        return;
    MetalTextureRecord*& record = m_Textures[texture.id];
    if (record == nullptr)
        record = GetMetalTextureRecordPool().Allocate();
    record->texture = metal::MetalRef<metal::Texture>::Retaining(object);
}

void GfxDeviceMetal::UnregisterNativeTexture(TextureID texture)
{
    ForgetTexture(texture);
}

// Settings for an ID without a record are dropped, not kept for later, so the texture has to be
// uploaded or registered first.
void GfxDeviceMetal::SetTextureParams(TextureID texture, int32_t, int32_t filterMode, int32_t wrapMode,
                                      int32_t anisoLevel, bool hasMipMap, int32_t, float, int32_t)
{
    MetalTextureRecord* record = FindTexture(texture);
    if (record == nullptr)
        return;
    record->sampler.filter = uint8_t(filterMode);
    record->sampler.wrap = uint8_t(wrapMode);
    // Clamped before it is narrowed to a byte: 300 becomes 255, where a plain cast would give 44.
    record->sampler.anisotropy = uint8_t(std::clamp(anisoLevel, 0, 255));
    record->sampler.flags = uint8_t((record->sampler.flags & ~1) | (hasMipMap ? 1 : 0));
}

void GfxDeviceMetal::SetTextureName(TextureID texture, const char* name)
{
    if (MetalTextureRecord* record = FindTexture(texture))
        record->texture->SetLabel(name);
}

// The pointer is borrowed: no reference is added for the caller.
void* GfxDeviceMetal::GetNativeTexturePointer(TextureID texture)
{
    MetalTextureRecord* record = FindTexture(texture);
    return record != nullptr ? record->texture.Get() : nullptr;
}

// ---- Render surfaces ----

namespace
{
// Builds the descriptor for colour and depth surfaces alike. Sizes below 1 are raised to 1 and
// samples are held to 1 to 4, so 8 becomes 4. Only the default shape gets a multisample type.
metal::TextureDescriptor SurfaceDescriptor(const RenderSurfaceBase& surface, PixelFormat format)
{
    metal::TextureDescriptor d;
    d.pixelFormat = format;
    d.width = uint32_t(std::max(1, surface.width));
    d.height = uint32_t(std::max(1, surface.height));
    d.sampleCount = uint32_t(std::clamp(surface.samples, 1, 4));
    switch (surface.dimension)
    {
    case 3:
        d.type = metal::TextureType::Type3D;
        d.depth = uint32_t(std::max(1, surface.depth));
        break;
    case 4:
        d.type = metal::TextureType::TypeCube;
        break;
    case 5:
        d.type = metal::TextureType::Type2DArray;
        d.arrayLength = uint32_t(std::max(1, surface.depth));
        break;
    default:
        d.type = d.sampleCount >= 2 ? metal::TextureType::Type2DMultisample : metal::TextureType::Type2D;
        break;
    }
    // Flag 2 asks for a full mip chain, counted by halving the largest side down to 1: 256 gives 9
    // levels, 100 gives 7. Depth counts only for a volume, as array layers do not shrink.
    if ((surface.flags & 2) != 0)
    {
        uint32_t largest = std::max({d.width, d.height, surface.dimension == 3 ? d.depth : 1u});
        d.mipmapLevelCount = 1;
        while (largest > 1)
            largest >>= 1, ++d.mipmapLevelCount;
    }
    return d;
}
} // namespace

// Makes the surface's texture and, from two samples up, a single-sample twin in second, which
// ResolveColorSurface hands to its destination. Flag 4 selects the sRGB form.
bool GfxDeviceMetal::CreateColorSurfacePlatform(RenderSurfaceBase* surface, int32_t colorFormat)
{
    auto* record = static_cast<MetalRenderSurface*>(surface);
    if ((surface->flags & kRenderSurfaceFlagCreationFailed) != 0)
        return true; // a dummy surface has no storage
    const metal::TextureDescriptor d =
        SurfaceDescriptor(*surface, PixelFormatForRenderTexture(colorFormat, (surface->flags & 4) != 0));
    record->texture = metal::MetalRef<metal::Texture>::Adopt(m_Device.NewTextureWithDescriptor(d));
    // Registering takes a second reference, so the surface and the ID's record each hold the
    // texture.
    if (record->texture && surface->textureID.id != 0)
        RegisterNativeTexture(surface->textureID, record->texture.Get(), surface->dimension);
    if (d.sampleCount >= 2)
    {
        metal::TextureDescriptor resolve = d;
        resolve.sampleCount = 1;
        resolve.type = metal::TextureType::Type2D;
        record->second = metal::MetalRef<metal::Texture>::Adopt(m_Device.NewTextureWithDescriptor(resolve));
    }
    return true;
}

// Every nonzero depthFormat is stored as Depth32Float; 0 means no storage. Format 2 adds a
// separate Stencil8 texture in second, the field that holds the resolve texture of a colour
// surface, so whoever reads second must know which kind of surface it is.
bool GfxDeviceMetal::CreateDepthSurfacePlatform(RenderSurfaceBase* surface, int32_t depthFormat)
{
    auto* record = static_cast<MetalRenderSurface*>(surface);
    if (depthFormat == 0 || (surface->flags & kRenderSurfaceFlagCreationFailed) != 0)
        return true;
    const metal::TextureDescriptor d = SurfaceDescriptor(*surface, PixelFormat::Depth32Float);
    record->texture = metal::MetalRef<metal::Texture>::Adopt(m_Device.NewTextureWithDescriptor(d));
    if (depthFormat == 2)
    {
        metal::TextureDescriptor stencil = d;
        stencil.pixelFormat = PixelFormat::Stencil8;
        record->second = metal::MetalRef<metal::Texture>::Adopt(m_Device.NewTextureWithDescriptor(stencil));
    }
    return true;
}

// Drops the ID's reference as well as the surface's own; clearing only the surface would keep the
// texture alive in m_Textures. The surface object itself is not freed here.
void GfxDeviceMetal::DestroyRenderSurfacePlatform(RenderSurfaceBase* surface)
{
    auto* record = static_cast<MetalRenderSurface*>(surface);
    if (surface->textureID.id != 0)
        DeleteTexture(surface->textureID);
    record->texture = {};
    record->second = {};
}

// Makes destination stand for source's storage without a GPU copy. The base cast copies the
// engine's fields, the texture ID included; the texture references are then shared one by one.
void GfxDeviceMetal::AliasRenderSurfacePlatform(RenderSurfaceBase* destination, RenderSurfaceBase* source)
{
    auto* to = static_cast<MetalRenderSurface*>(destination);
    auto* from = static_cast<MetalRenderSurface*>(source);
    static_cast<RenderSurfaceBase&>(*to) = *from;
    to->texture = from->texture;
    to->second = from->second;
}

// Resolves without copying texels: destination lets go of its own texture and shares source's
// resolve texture. Nothing happens when source has none, as with a single-sample surface.
void GfxDeviceMetal::ResolveColorSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination)
{
    auto* from = static_cast<MetalRenderSurface*>(source);
    auto* to = static_cast<MetalRenderSurface*>(destination);
    if (from == nullptr || to == nullptr || !from->second)
        return;
    to->texture = from->second;
    // The ID's record still holds the old texture and has to be pointed at the new one.
    if (to->textureID.id != 0)
        RegisterNativeTexture(to->textureID, to->texture.Get(), to->dimension);
}

void GfxDeviceMetal::DiscardContents(RenderSurfaceBase*& surface)
{
    if (surface != nullptr)
        surface->loadAction = 2;
}

void GfxDeviceMetal::SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name)
{
    auto* record = static_cast<MetalRenderSurface*>(surface);
    if (record == nullptr || (surface->flags & kRenderSurfaceFlagCreationFailed) != 0)
        return;
    if (record->texture)
        record->texture->SetLabel(name);
    if (record->second)
        record->second->SetLabel(name);
}

// ---- Programs ----

namespace
{
// One switch for the whole process. CompileProgram reads it at each compile, so programs already
// made are not affected.
bool gDebugShaders = false;
} // namespace

void GfxDeviceMetal::SetDebugShaders(bool enable)
{
    gDebugShaders = enable;
}

bool GfxDeviceMetal::IsDebuggingShaders()
{
    return gDebugShaders;
}

// Compiles source and wraps the named function. A program comes back even when the compile or the
// lookup fails; it is then built from a null function, and the only notice given here is on the
// console.
GpuProgramMetal* GfxDeviceMetal::CompileProgram(int32_t stage, const std::string& source, const char* entryPoint)
{
    if (gDebugShaders)
    {
        PrintConsole("CreateFromShadingSource %p\n", static_cast<const void*>(source.data()));
        // Passed as an argument, not as the format, because shader text may contain percent signs.
        PrintConsole("%s", source.c_str());
    }
    std::string error;
    auto library = metal::MetalRef<metal::Library>::Adopt(m_Device.NewLibraryWithSource(source, error));
    // Errors and warnings alike come with the whole source.
    if (!library || !error.empty())
    {
        PrintConsole("%s\n%s\n\n", error.empty() ? "<unknown>" : error.c_str(), "");
        PrintConsole("%s", source.c_str());
    }
    metal::MetalRef<metal::Function> function;
    if (library)
    {
        function = metal::MetalRef<metal::Function>::Adopt(library->NewFunctionWithName(entryPoint));
        if (!function)
            PrintConsole("Metal: Failed to get shader entry point '%s'\n", entryPoint);
    }
    return new GpuProgramMetal(stage, function);
}
