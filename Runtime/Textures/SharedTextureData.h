#pragma once

#include "Runtime/Core/Threads/ThreadSharedObject.h"
#include "Runtime/Textures/Image.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <cstdint>

// The CPU copy of a texture's pixels: every image with its mip chain in one block,
// shared by counted references with uploads in flight; owners copy before writing.
// Image i starts at i × imageSize; inside it level m starts at the chain size of
// the levels before it. Uncompressed blocks carry one extra pixel at the end.
class SharedTextureData : public ThreadSharedObject
{
public:
    SharedTextureData(MemoryLabel label, int32_t width, int32_t height, int32_t format, uint32_t imageSize,
                      int32_t imageCount, int32_t mipCount, bool allocate, bool fill);

    // A private copy (count 1) of another block.
    static SharedTextureData* CreateCopy(const SharedTextureData& other);
    static SharedTextureData* Create(MemoryLabel label, int32_t width, int32_t height, int32_t format,
                                     uint32_t imageSize, int32_t imageCount, int32_t mipCount, bool allocate,
                                     bool fill);
    void Release() { ThreadSharedObject::Release(kMemTexture); }

    // Bytes of the block for a description: images plus the one-pixel tail.
    static uint64_t GetStorageSize(uint32_t imageSize, int32_t imageCount, int32_t format);

    bool HasPixels() const { return !m_Data.empty(); }
    uint8_t* GetPixels() { return m_Data.data(); }
    const uint8_t* GetPixels() const { return m_Data.data(); }
    size_t GetDataSize() const { return m_Data.size(); }
    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    int32_t GetFormat() const { return m_Format; }
    uint32_t GetImageSize() const { return m_ImageSize; }
    int32_t GetImageCount() const { return m_ImageCount; }
    int32_t GetMipCount() const { return m_MipCount; }

    // Offset of (image, mip) in the block.
    size_t GetLevelOffset(int32_t image, int32_t mip) const;
    // False without pixels or for compressed formats.
    bool GetImageReference(ImageReference& image, int32_t imageIndex, int32_t mip);
    // Copies one image into dst, converting format and size.
    bool ExtractImage(const ImageReference& dst, int32_t blitMode, bool chooseMip, int32_t image) const;
    // Fills (image, mip) of dst from this block.
    void ConvertImageInto(SharedTextureData& dst, int32_t image, int32_t mip, bool keepCompressed, bool filtered) const;

private:
    dynamic_array<uint8_t> m_Data;
    int32_t m_Width;
    int32_t m_Height;
    int32_t m_Format;
    uint32_t m_ImageSize;
    int32_t m_ImageCount;
    int32_t m_MipCount;
};
