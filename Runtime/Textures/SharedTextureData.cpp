/*
 * Keeps the pixels of one or more equally laid out images, each with its mip chain, in one
 * contiguous buffer, and reads, copies or converts them. Readers find a level through
 * GetLevelOffset, so the stored size, format and image size must agree with the bytes.
 * Uncompressed levels can be viewed in place, while compressed ones are decoded to a temporary
 * image before being blitted. ConvertImageInto builds on both paths to fill one level of another
 * object.
 */
#include "Runtime/Textures/SharedTextureData.h"

#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Textures/ImageBlitting.h"
#include "Runtime/Textures/ImageOperations.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Textures/TextureDecompression.h"
#include "Runtime/Textures/TextureFormat.h"

#include <algorithm>
#include <cstring>
#include <new>

SharedTextureData::SharedTextureData(MemoryLabel label, int32_t width, int32_t height, int32_t format,
                                     uint32_t imageSize, int32_t imageCount, int32_t mipCount, bool allocate, bool fill)
    : m_Data(label), m_Width(width), m_Height(height), m_Format(format), m_ImageSize(imageSize),
      m_ImageCount(imageCount), m_MipCount(mipCount)
{
    // Without allocation the dimensions are set but the buffer stays empty, which
    // GetImageReference and ExtractImage answer with false.
    if (!allocate)
        return;
    m_Data.resize_uninitialized(static_cast<size_t>(GetStorageSize(imageSize, imageCount, format)));
    if (fill && !m_Data.empty())
        std::memset(m_Data.data(), 0xCD, m_Data.size());
}

SharedTextureData* SharedTextureData::Create(MemoryLabel label, int32_t width, int32_t height, int32_t format,
                                             uint32_t imageSize, int32_t imageCount, int32_t mipCount, bool allocate,
                                             bool fill)
{
    // The object itself is placed in aligned kMemTexture memory, while label goes to its pixel
    // buffer. A plain delete would not match this allocation.
    void* memory = ROVED_MALLOC_ALIGNED(kMemTexture, sizeof(SharedTextureData), 16);
    return new (memory)
        SharedTextureData(label, width, height, format, imageSize, imageCount, mipCount, allocate, fill);
}

SharedTextureData* SharedTextureData::CreateCopy(const SharedTextureData& other)
{
    // No buffer is allocated here because the assignment below brings both the size and the bytes.
    SharedTextureData* copy = Create(kMemTexture, other.m_Width, other.m_Height, other.m_Format, other.m_ImageSize,
                                     other.m_ImageCount, other.m_MipCount, false, false);
    copy->m_Data = other.m_Data;
    return copy;
}

uint64_t SharedTextureData::GetStorageSize(uint32_t imageSize, int32_t imageCount, int32_t format)
{
    // Widened before multiplying so that large images do not overflow 32 bits. A negative count is
    // taken as zero, and one pixel's bytes are added at the end: 2 images of 64 bytes at 4 bytes
    // per pixel take 132.
    return static_cast<uint64_t>(imageSize) * static_cast<uint64_t>(std::max(imageCount, 0)) +
           static_cast<uint64_t>(GetBytesPerPixelOrZero(format));
}

size_t SharedTextureData::GetLevelOffset(int32_t image, int32_t mip) const
{
    // Images lie one after another, each holding its whole mip chain, so the levels before mip are
    // skipped within the chosen image.
    return static_cast<size_t>(image) * m_ImageSize + CalculateMipChainSize(m_Width, m_Height, m_Format, mip);
}

bool SharedTextureData::GetImageReference(ImageReference& image, int32_t imageIndex, int32_t mip)
{
    if (m_Data.empty() || IsCompressedTextureFormat(m_Format))
        return false;
    // Each side halves per level but stops at 1: 8x2 at mip 2 is 2x1.
    const int32_t width = std::max(1, m_Width >> mip), height = std::max(1, m_Height >> mip);
    image = ImageReference(width, height, GetRowBytesFromWidthAndFormat(width, m_Format), m_Format,
                           m_Data.data() + GetLevelOffset(imageIndex, mip));
    return image.pixels != nullptr;
}

bool SharedTextureData::ExtractImage(const ImageReference& dst, int32_t blitMode, bool chooseMip, int32_t image) const
{
    if (m_Data.empty())
        return false;
    int32_t level = 0;
    if (chooseMip)
        level = std::min(m_MipCount - 1, ChooseSourceMipForSize(m_Width, m_Height, dst.width, dst.height));
    // The level's own size, not the destination's; the blit bridges the difference.
    const int32_t lw = std::max(1, m_Width >> level), lh = std::max(1, m_Height >> level);
    const size_t offset = GetLevelOffset(image, level);
    // Must come before the subtractions below, which would wrap around for an offset past the end.
    if (offset >= m_Data.size())
        return false;
    const uint8_t* source = m_Data.data() + offset;
    Image decoded;
    ImageReference view;
    if (IsCompressedTextureFormat(m_Format))
    {
        // Decoding works on whole 4x4 blocks, so sides round up to a multiple of 4 (5 becomes 8, 8
        // stays 8). The view then crops the padding away.
        const int32_t paddedWidth = (lw + 3) & ~3, paddedHeight = (lh + 3) & ~3;
        decoded.Reformat(paddedWidth, paddedHeight, kTexFormatRGBA32, true);
        if (!DecompressNativeTextureFormatForMip(m_Format, lw, lh, level, source, m_Data.size() - offset, paddedWidth,
                                                 paddedHeight, decoded.pixels))
            return false;
        view = decoded.GetSubImage(0, 0, lw, lh);
    }
    else
    {
        // Data shorter than its levels (a damaged or cut stream) has none of a
        // level it does not hold whole.
        const int32_t rowBytes = GetRowBytesFromWidthAndFormat(lw, m_Format);
        if (size_t(rowBytes) * size_t(lh) > m_Data.size() - offset)
            return false;
        view = ImageReference(lw, lh, rowBytes, m_Format, const_cast<uint8_t*>(source));
    }
    BlitImage(dst, view, blitMode);
    // Only the lw by lh area has source pixels after an unscaled copy, so a larger destination has
    // the rest filled from the edges.
    if (blitMode == kBlitModeCopy)
        ExtendImageEdges(dst, lw, lh);
    return true;
}

void SharedTextureData::ConvertImageInto(SharedTextureData& dst, int32_t image, int32_t mip, bool keepCompressed,
                                         bool filtered) const
{
    if (m_Width == 0 || m_Height == 0)
        return;
    const int32_t dw = std::max(1, dst.m_Width >> mip), dh = std::max(1, dst.m_Height >> mip);
    // Compressed data is carried over without decoding, from the stored level chosen for the
    // target size.
    if (keepCompressed && IsCompressedTextureFormat(dst.m_Format))
    {
        const int32_t level = std::min(m_MipCount - 1, ChooseSourceMipForSize(m_Width, m_Height, dw, dh));
        const size_t sourceOffset = GetLevelOffset(image, level);
        const size_t destinationOffset = dst.GetLevelOffset(image, mip);
        if (sourceOffset >= m_Data.size() || destinationOffset >= dst.m_Data.size())
            return;
        CopyCompressedImage(m_Format, m_Data.data() + sourceOffset, std::max(1, m_Width >> level),
                            std::max(1, m_Height >> level), dst.m_Data.data() + destinationOffset, dw, dh, true);
        return;
    }
    ImageReference target;
    // A destination that is empty or compressed gives no reference and is left untouched.
    if (dst.GetImageReference(target, image, mip))
        ExtractImage(target, filtered ? kBlitModeBilinear : kBlitModeCopy, true, image);
}
