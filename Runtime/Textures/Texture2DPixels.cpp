/*
 * Reads, writes, captures and encodes the CPU pixels of a Texture2D, and decodes JPEG or PNG bytes
 * into one. Block access describes a single mip level through LevelPixels, while whole-level work
 * goes through an ImageReference. Loading is split into a decoding step, LoadImageIntoTexture, and
 * an upload step, UploadDecodedTexture. LoadImageData runs both in a row;
 * ScheduleTextureFromImageBytes decodes on the calling thread and leaves registration, upload and
 * awake to a main-thread job.
 */
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Core/Threads/ThreadUtility.h"
#include "Runtime/Textures/ImageBlitting.h"
#include "Runtime/Textures/ImageDecoding.h"
#include "Runtime/Textures/ImageOperations.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureDecompression.h"
#include "Runtime/Textures/TextureFormat.h"

#include <algorithm>
#include <cstring>

// The operations through which scripts and engine code read and write the CPU
// pixels of a Texture2D. Every write makes the pixel storage private first; the
// device texture changes only at the next Apply.

namespace texture2d_pixels
{
// Describes one mip level in place, without copying. Each edge is halved by the shift and held at
// 1 or more: a 256x64 texture at mip 7 gives 2x1, as 64 >> 7 is 0. Neither index is checked here,
// so callers check both first. The result points into data's storage and must not be kept once
// that storage is replaced.
ImagePixels LevelPixels(SharedTextureData& data, int32_t image, int32_t mip)
{
    return ImagePixels{data.GetPixels() + data.GetLevelOffset(image, mip), std::max(1, data.GetWidth() >> mip),
                       std::max(1, data.GetHeight() >> mip), data.GetFormat()};
}
} // namespace texture2d_pixels

using namespace texture2d_pixels;

// Decides by the pixel data itself, not by m_IsReadable, which only helps to choose the message. A
// texture marked unreadable that still holds its pixels therefore passes. On failure the reason is
// logged and the caller is expected to return.
bool Texture2D::CheckReadable()
{
    if (m_TexData != nullptr && m_TexData->HasPixels() && m_TexData->GetWidth() != 0 && m_TexData->GetHeight() != 0)
        return true;
    std::string message;
    if (m_TexData != nullptr)
        message = Format("Texture '%s' is degenerate (dimensions %dx%d)", GetName(), m_Width, m_Height);
    else if (m_IsReadable)
        message = Format("Texture '%s' has no data", GetName());
    else
        message = Format("Texture '%s' is not readable, the texture memory can not be accessed from scripts. You can "
                         "make the texture readable in the Texture Import Settings.",
                         GetName());
    LogMessageOnce(message, kLogModeError, GetInstanceID());
    return false;
}

// Copies a block of one level into colors. The size of the buffer is not passed, so the caller
// must provide room for width x height entries.
bool Texture2D::GetPixels(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mip, ColorRGBA8* colors,
                          int32_t image)
{
    // An empty block succeeds before the readability test, so it logs nothing even for a texture
    // without pixels.
    if (width == 0 || height == 0)
        return true;
    if (!CheckReadable())
        return false;
    ROVED_CHECK_OBJECT(mip >= 0 && mip < m_MipCount, GetInstanceID(), false, "Invalid mip level");
    ROVED_CHECK_OBJECT(image >= 0 && image < m_TexData->GetImageCount(), GetInstanceID(), false,
                       "GetPixels called on an undefined image (valid values are 0 - %d",
                       m_TexData->GetImageCount() - 1);
    return GetImagePixels32(LevelPixels(*m_TexData, image, mip), x, y, width, height, colors);
}

void Texture2D::SetPixels(int32_t x, int32_t y, int32_t width, int32_t height, size_t colorCount,
                          const ColorRGBAf* colors, int32_t mip, int32_t image)
{
    if (width == 0 || height == 0 || !CheckReadable())
        return;
    ROVED_CHECK_OBJECT_VOID(mip >= 0 && mip < m_MipCount, GetInstanceID(), "Invalid mip level");
    ROVED_CHECK_OBJECT_VOID(image >= 0 && image < m_TexData->GetImageCount(), GetInstanceID(),
                            "SetPixels called on an undefined image (valid values are 0 - %d",
                            m_TexData->GetImageCount() - 1);
    // This comes after all the checks, so a refused call does not cost a private copy. It must
    // come before LevelPixels, whose pointer would otherwise lead into the storage still shared
    // with others.
    UnshareTextureData();
    SetImagePixels(LevelPixels(*m_TexData, image, mip), x, y, width, height, colors, colorCount);
}

// Samples level 0 only. Any refusal gives opaque white, so a caller that must tell a failure from
// a white pixel has to check the pixels beforehand, as the script binding does.
ColorRGBAf Texture2D::GetPixelBilinear(int32_t image, float u, float v)
{
    const ColorRGBAf white{1, 1, 1, 1};
    if (!CheckReadable())
        return white;
    ROVED_CHECK_OBJECT(image >= 0 && image < m_TexData->GetImageCount(), GetInstanceID(), white,
                       "GetPixelBilinear called on an undefined image (valid values are 0 - %d",
                       m_TexData->GetImageCount() - 1);
    return GetImagePixelBilinear(LevelPixels(*m_TexData, image, 0), m_TextureSettings.m_WrapMode == 1, u, v);
}

// Reads a whole level of image 0 as RGBA32. Uncompressed formats are converted by a blit;
// compressed ones are decoded, directly into colors when the level consists of whole blocks and
// through a padded image otherwise. Missing pixels return false without a message, unlike in
// CheckReadable.
bool Texture2D::GetPixels32(int32_t mip, ColorRGBA8* colors, size_t capacity)
{
    if (m_TexData == nullptr || !m_TexData->HasPixels())
        return false;
    ROVED_CHECK_OBJECT(m_Width != 0 && m_Height != 0, GetInstanceID(), false,
                       "GetPixels32 called on a degenerate image (dimensions %dx%d)", m_Width, m_Height);
    ROVED_CHECK_OBJECT(mip >= 0 && mip < m_MipCount, GetInstanceID(), false, "Invalid mip level");
    const int32_t format = m_TexData->GetFormat();
    const size_t offset = m_TexData->GetLevelOffset(0, mip);
    if (!IsCompressedTextureFormat(format))
    {
        ImageReference level;
        m_TexData->GetImageReference(level, 0, mip);
        // The capacity may be larger than the level; only the first width x height entries are
        // written, as tightly packed rows.
        ROVED_CHECK(capacity >= static_cast<size_t>(level.width) * level.height, false,
                    "GetPixels32 failed: insufficent pixel buffer size (%d), must be at least %d x %d",
                    static_cast<int32_t>(capacity), level.width, level.height);
        BlitImage(ImageReference(level.width, level.height, level.width * 4, kTexFormatRGBA32, colors), level,
                  kBlitModeCopy);
        return true;
    }
    // A compressed level is never treated as smaller than the format's minimum edge. With a
    // minimum of 4, mip 3 of a 16x16 texture is 2x2 by halving but is decoded as 4x4, so the
    // buffer needs 16 entries, not 4.
    const int32_t minimum = GetTextureFormatMinimumMipSize(format);
    const int32_t width = std::max(m_Width >> mip, minimum), height = std::max(m_Height >> mip, minimum);
    ROVED_CHECK(capacity >= static_cast<size_t>(width) * height, false,
                "GetPixels32 failed: insufficent pixel buffer size (%d), must be at least %d x %d",
                static_cast<int32_t>(capacity), width, height);
    // The offset is capped at the data size before the subtraction, because the unsigned result
    // would otherwise wrap to a huge number. With 100 bytes of data and an offset of 128 the
    // decoder is told that 0 bytes are available.
    const size_t available = m_TexData->GetDataSize() - std::min(offset, m_TexData->GetDataSize());
    const uint8_t* source = m_TexData->GetPixels() + offset;
    if (width % minimum == 0 && height % minimum == 0)
        return DecompressNativeTextureFormatForMip(format, width, height, mip, source, available, width, height,
                                                   colors);
    // The decoder writes whole blocks, so the edges are rounded up to a multiple of the minimum:
    // with a minimum of 4, a 10x6 level becomes 12x8. Decoding that straight into colors would
    // overrun a buffer sized for 10x6, hence the temporary image, from which only the real level
    // is copied.
    const int32_t paddedWidth = (width + minimum - 1) / minimum * minimum;
    const int32_t paddedHeight = (height + minimum - 1) / minimum * minimum;
    Image padded(paddedWidth, paddedHeight, kTexFormatRGBA32);
    if (!DecompressNativeTextureFormatForMip(format, width, height, mip, source, available, paddedWidth, paddedHeight,
                                             padded.pixels))
        return false;
    BlitImage(ImageReference(width, height, width * 4, kTexFormatRGBA32, colors), padded, kBlitModeCopy);
    return true;
}

// Replaces a whole level of image 0. The count has to match exactly: a 4x2 level takes 8 colours,
// and 7 or 9 leave the texture unchanged without any message.
void Texture2D::SetPixels32(int32_t mip, const ColorRGBA8* colors, size_t count)
{
    ImageReference level;
    if (!GetWriteImageReference(level, 0, mip) || count != static_cast<size_t>(level.width) * level.height)
        return;
    // The blit only reads its source; the const_cast is there because ImageReference takes a
    // pointer to mutable pixels.
    BlitImage(
        level,
        ImageReference(level.width, level.height, level.width * 4, kTexFormatRGBA32, const_cast<ColorRGBA8*>(colors)),
        kBlitModeCopy);
}

// Copies a rectangle of the active colour surface into level 0 of one image. The destination
// corner must lie inside the texture, while the rectangle itself may stick out and is clipped.
void Texture2D::ReadPixels(int32_t image, int32_t x, int32_t y, int32_t width, int32_t height, int32_t destX,
                           int32_t destY, bool flip, bool recalculateMipMaps)
{
    ROVED_CHECK_OBJECT_VOID(destX >= 0 && destY >= 0 && destX < m_Width && destY < m_Height, GetInstanceID(),
                            "Trying to read pixels out of bounds");
    ROVED_CHECK_OBJECT_VOID(width >= 0 && height >= 0, GetInstanceID(), "Negative read pixels rectangle width|height");
    GfxDevice* devicePointer = FindGfxDevice();
    if (devicePointer == nullptr)
        return;
    GfxDevice& device = *devicePointer;
    RenderSurfaceBase* surface = device.GetActiveRenderColorSurface(0);
    // This only reports the problem; the call carries on with the checks and the read.
    if (!device.IsInsideFrame() && (surface == nullptr || surface == device.GetBackBufferColorSurface()))
        ErrorString("ReadPixels was called to read pixels from system frame buffer, while not inside drawing frame.",
                    GetInstanceID());
    const int32_t imageCount = m_TexData != nullptr ? m_TexData->GetImageCount() : 0;
    ROVED_CHECK_OBJECT_VOID(image >= 0 && image < imageCount, GetInstanceID(),
                            "ReadPixels called on undefined image %d (valid values are 0 - %d", image, imageCount - 1);
    const int32_t format = GetEffectiveFormat();
    const int32_t renderer = device.GetRenderer();
    // Alpha8 is accepted as a target on these three renderers alone; the other formats listed
    // below do not depend on the renderer.
    const bool alphaAllowed = renderer == 8 || renderer == 11 || renderer == 16;
    ROVED_CHECK_OBJECT_VOID(
        format == kTexFormatRGB24 || format == kTexFormatARGB32 || format == kTexFormatARGBFloat ||
            format == kTexFormatRGBAHalf || format == kTexFormatRGBAFloat ||
            (format == kTexFormatAlpha8 && alphaAllowed),
        GetInstanceID(),
        "Unsupported texture format for ReadPixels - needs to be ARGB32, RGB24, RGBAFloat or RGBAHalf");
    ImageReference target;
    ROVED_CHECK_OBJECT_VOID(GetWriteImageReference(target, image, 0), GetInstanceID(),
                            "Unable to retrieve image reference");
    // Clips what lies left of the source. With x = -10 and width = 100 the read starts at 0 and is
    // 90 wide. destX does not move, so source column 0 lands in column destX. The same goes for y
    // below.
    if (x < 0)
    {
        width += x;
        x = 0;
    }
    if (y < 0)
    {
        height += y;
        y = 0;
    }
    // Clips to the room left in the texture: for a texture 64 wide and destX = 16, at most 48
    // columns are read. The bounds check at the top guarantees that at least one column and one
    // row remain, so an empty result comes from the source rectangle.
    width = std::min(width, m_Width - destX);
    height = std::min(height, m_Height - destY);
    if (width <= 0 || height <= 0)
        return;
    device.ReadbackImage(target, x, y, width, height, destX, destY);
    // Only the rectangle just read is turned over; the pixels around it keep their place.
    if (flip)
        target.GetSubImage(destX, destY, width, height).FlipY();
    // The mips are rebuilt last, from level 0 as it stands after the flip.
    if (recalculateMipMaps && ((m_CreationOptions & kTextureCreateMipmaps) || HasMipMaps()))
        RebuildMipMap();
}

// A kind of 0 selects PNG and any other value JPG; quality matters for JPG alone. Level 0 of image
// 0 is encoded. Compressed formats are refused, because the encoders work on plain pixels.
bool Texture2D::EncodeTo(dynamic_array<uint8_t>& output, int32_t kind, int32_t quality)
{
    ROVED_CHECK_OBJECT(
        !IsCompressedTextureFormat(GetEffectiveFormat()), GetInstanceID(), false,
        "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24, Alpha8 or one of float formats");
    ImageReference image;
    ROVED_CHECK_OBJECT(GetWriteImageReference(image, 0, 0), GetInstanceID(), false,
                       "Unable to retrieve image reference");
    const bool encoded = kind == 0 ? EncodeImageToPNG(image, output) : EncodeImageToJPG(image, output, quality);
    if (!encoded)
        ErrorString(Format("Failed to encode to %s", kind == 0 ? "PNG" : "JPG"));
    return encoded;
}

void Texture2D::Apply(bool updateMipmaps, bool makeNoLongerReadable)
{
    // Both marks are set before the upload, so the upload already sees that the pixels need not be
    // kept. Script calls that require a readable texture raise from then on.
    if (makeNoLongerReadable)
    {
        m_IsReadable = false;
        m_ReleasedByScript = true;
    }
    // Mips cannot be rebuilt from compressed blocks, so a compressed texture is uploaded with the
    // levels it has, even if updateMipmaps is set.
    if (IsCompressedTextureFormat(GetEffectiveFormat()) || !updateMipmaps)
        UploadWithoutMips();
    else
        RebuildMipsAndUpload();
}

// ---- Loading image bytes ----

namespace image_loading
{
bool IsDXTFormat(int32_t format)
{
    return format == kTexFormatDXT1 || format == kTexFormatDXT3 || format == kTexFormatDXT5;
}

// DXT targets keep their single level; the others get a fresh mip chain.
void UploadDecodedTexture(Texture2D& texture)
{
    if (IsDXTFormat(texture.GetEffectiveFormat()))
        texture.UploadWithoutMips();
    else
        texture.RebuildMipsAndUpload();
}

// Decodes into the texture's level 0 in format; false when the bytes do not decode.
bool TryDecode(Texture2D& texture, ImageDecoder& decoder, const void* data, size_t size, int32_t format)
{
    decoder.SetSourceMemory(data, size);
    // Bytes the decoder rejects at this point leave the texture as it was. A failure after this
    // can leave it resized or partly overwritten, which is why the caller then replaces its
    // content with the placeholder.
    if (decoder.HasError())
        return false;
    const int32_t width = decoder.GetWidth(), height = decoder.GetHeight();
    // Whether the texture wants mips is worked out before InitTexture, which sets the texture up
    // anew with the options it is given.
    const bool mips = (texture.GetCreationOptions() & kTextureCreateMipmaps) || texture.HasMipMaps();
    const SharedTextureData* existing = texture.GetTextureData();
    // Storage of the same size and format is decoded into directly, which saves an allocation when
    // images of one size are loaded repeatedly. Otherwise the texture is initialised again without
    // a fill, as decoding overwrites level 0 anyway.
    const bool reuse = existing != nullptr && existing->HasPixels() && existing->GetWidth() == width &&
                       existing->GetHeight() == height && existing->GetFormat() == format;
    if (!reuse &&
        !texture.InitTexture(width, height, format, (mips ? kTextureCreateMipmaps : 0) | kTextureCreateNoFill, 1, -1))
        return false;
    ImageReference target;
    if (!texture.GetWriteImageReference(target, 0, 0))
        return false;
    decoder.DecodeImage(target.pixels, target.rowBytes, true, format);
    return !decoder.HasError();
}
} // namespace image_loading

// Does the CPU part of loading and uploads nothing itself. Bytes that do not decode still give
// true, with the placeholder image in the texture, so true does not mean that the image was good.
bool LoadImageIntoTexture(Texture2D& texture, const void* data, size_t size, bool /*compress*/, bool markNonReadable)
{
    using namespace image_loading;
    // Images meant for DXT stay uncompressed: no compressor exists, and a texture
    // that decoded must not be dropped for it.
    texture.UnshareTextureData();
    bool decoded = false;
    if (data != nullptr && size > 0)
    {
        // The first byte picks the decoder: JPEG data starts with 0xFF and the PNG signature with
        // 0x89. JPEG has no alpha and is decoded to RGB24, PNG to ARGB32. Anything else, including
        // empty or null data, falls through to the placeholder.
        const uint8_t first = *static_cast<const uint8_t*>(data);
        if (first == 0xFF)
        {
            JpegDecoder decoder;
            decoded = TryDecode(texture, decoder, data, size, kTexFormatRGB24);
        }
        else if (first == 0x89)
        {
            PngDecoder decoder;
            decoded = TryDecode(texture, decoder, data, size, kTexFormatARGB32);
        }
    }
    if (!decoded)
    {
        // The placeholder gets a single level, whatever mips the texture had before. Its rows are
        // tightly packed, 3 bytes a pixel.
        if (!texture.InitTexture(kPlaceholderImageEdge, kPlaceholderImageEdge, kTexFormatRGB24, 0, 1, -1))
            return false;
        ImageReference target;
        if (texture.GetWriteImageReference(target, 0, 0))
            BlitImage(target,
                      ImageReference(kPlaceholderImageEdge, kPlaceholderImageEdge, kPlaceholderImageEdge * 3,
                                     kTexFormatRGB24, const_cast<uint8_t*>(GetPlaceholderImagePixels())),
                      kBlitModeCopy);
    }
    if (IsDXTFormat(texture.GetEffectiveFormat()))
        return false;
    // The same two marks that Apply sets, made here so that they are in place before the upload
    // that follows.
    if (markNonReadable)
    {
        texture.SetIsReadable(false);
        texture.MarkReleasedByScript();
    }
    return true;
}

// Decodes and uploads in one call. It reaches the device, so unlike LoadImageIntoTexture it is not
// meant for a decoding thread.
bool LoadImageData(Texture2D& texture, const void* data, size_t size, bool compress, bool markNonReadable)
{
    if (!LoadImageIntoTexture(texture, data, size, compress, markNonReadable))
        return false;
    image_loading::UploadDecodedTexture(texture);
    return true;
}

// Returns a texture with decoded pixels but no instance ID and no upload, or null. The caller owns
// it and has to pass it through FinishDecodedTexture before the engine can use it as an object.
Texture2D* CreateTextureFromImageBytes(const void* data, size_t size, bool markNonReadable)
{
    // Made as the loading thread makes objects: outside the registry until its
    // upload step gives it an instance ID, so that decoding may run on any thread.
    const RTTI* record = Object::GetRTTIByClassID(ClassID::Texture2D);
    if (record == nullptr || record->factory == nullptr)
        return nullptr;
    auto* texture = static_cast<Texture2D*>(record->factory(kMemBaseObject, kCreateObjectFromLoadingThread));
    if (texture == nullptr)
        return nullptr;
    Object::UpdateClassIDBits(texture);
    texture->ResetToDefaults();
    const bool compress = image_loading::IsDXTFormat(texture->GetEffectiveFormat());
    if (!LoadImageIntoTexture(*texture, data, size, compress, markNonReadable))
    {
        // Nothing else refers to the object yet, so it is deleted here rather than leaked.
        DeleteObject(texture);
        return nullptr;
    }
    return texture;
}

namespace image_loading
{
// The step that makes a decoded texture an engine object: its instance ID, its
// device texture and its awake. It touches the device, so it runs on the main
// thread, never on the thread that decoded.
void FinishDecodedTexture(void* userData)
{
    auto* texture = static_cast<Texture2D*>(userData);
    // The ID comes first, so that the upload and the awake already work on a registered object.
    Object::RegisterWithNewInstanceID(texture);
    UploadDecodedTexture(*texture);
    texture->AwakeAfterLoad(2);
}
} // namespace image_loading

// Decoding is complete when this returns, so data need not outlive the call. The out parameter is
// set at once, but the texture is ready only when the returned fence has completed; until then the
// job still works on it. A null texture comes with an empty fence.
JobGroupFence ScheduleTextureFromImageBytes(const void* data, size_t size, bool markNonReadable, Texture2D*& texture)
{
    texture = CreateTextureFromImageBytes(data, size, markNonReadable);
    if (texture == nullptr)
        return JobGroupFence();
    if (GetJobSystemQueue() == nullptr)
    {
        // Without a job system there is no main-thread queue: only the main thread
        // may finish the texture itself.
        if (CurrentThreadIsMainThread())
            image_loading::FinishDecodedTexture(texture);
        else
            ErrorString("A texture decoded off the main thread needs the job system to be uploaded");
        return JobGroupFence();
    }
    return QueueMainThreadJob(&image_loading::FinishDecodedTexture, texture);
}
