/*
 * Creates, uploads and serializes a stack of equally sized 2D slices held in one pixel block.
 * Pixels arrive either through InitTexture or through a reading Transfer, and both set
 * m_SliceSize, the bytes of one slice with its whole mip chain. UploadTexture and RebuildMipMap
 * use that value as the stride between slices, so it has to change together with the size, format
 * or mip count. UploadTexture then hands the block to the device and records the texture as
 * uploaded.
 */
#include "Runtime/Textures/Texture2DArray.h"

#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/ImageBlitting.h"
#include "Runtime/Textures/ImageOperations.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Runtime/Textures/TextureSizes.h"

#include <algorithm>
#include <cstring>

ROVED_IMPLEMENT_OBJECT_CLASS(Texture2DArray, "Texture2DArray", false)

namespace texture_array
{
constexpr uint32_t kArrayDescriptionFlags = 0x10;
constexpr int32_t kArrayFillByte = 0xFF;
// Edges beyond any device's limit; a file asking for more is refused.
constexpr int32_t kMaxStoredEdge = 16384;
constexpr int32_t kMaxStoredSlices = 2048;
} // namespace texture_array

using namespace texture_array;

// ---- Creation ----

bool Texture2DArray::InitTexture(int32_t width, int32_t height, int32_t depth, int32_t format, bool mipChain)
{
    const GraphicsCaps& caps = GetGraphicsCapabilities();
    const int32_t instanceID = GetInstanceID();
    ROVED_CHECK_OBJECT(caps.has2DArrayTextures, instanceID, false,
                       "Texture2DArray is not supported on this platform/GPU");
    ROVED_CHECK_OBJECT(IsPowerOfTwoEdge(width) && IsPowerOfTwoEdge(height), instanceID, false,
                       "Texture2DArray has non-power of two size");
    ROVED_CHECK_OBJECT(IsValidTextureFormat(format), instanceID, false,
                       "Invalid texture format (%i) for Texture2DArray", format);
    ROVED_CHECK_OBJECT(width > 0 && width <= caps.maxTextureSize, instanceID, false,
                       "Texture2DArray has out of range width (got %i max supported %i)", width, caps.maxTextureSize);
    ROVED_CHECK_OBJECT(height > 0 && height <= caps.maxTextureSize, instanceID, false,
                       "Texture2DArray has out of range height (got %i max supported %i)", height, caps.maxTextureSize);
    // The edges and the depth are bounded before any size is computed, so the 64-bit products
    // below stay far from overflow.
    ROVED_CHECK_OBJECT(depth > 0 && depth <= caps.maxTextureArraySlices, instanceID, false,
                       "Texture2DArray has out of range depth (got %i max supported %i)", depth,
                       caps.maxTextureArraySlices);
    // Depth is passed as 1 because slices do not shrink from level to level; only width and height
    // decide the count. A 4x4 array with mips has levels of 4x4, 2x2 and 1x1, so with tightly
    // packed 4-byte pixels a slice takes 64 + 16 + 4 = 84 bytes and six slices take 504.
    const int32_t mipCount = mipChain ? CalculateMipMapCount(width, height, 1) : 1;
    const uint64_t sliceSize = CalculateMipChainSize64(width, height, format, mipCount);
    const uint64_t total = sliceSize * static_cast<uint64_t>(depth);
    // Passing this limit is also what lets the total, and the slice size that is no larger, be
    // narrowed to 32 bits below without loss.
    ROVED_CHECK_OBJECT(total < kMaxPlainTextureBytes, instanceID, false,
                       "Texture2DArray is too large; only support up to 2GB sizes");
    uint8_t* pixels = AllocatePixelBlock(total);
    if (pixels == nullptr)
        return false;
    // Every byte becomes 255, so a new array in an 8-bit colour format reads as opaque white until
    // it is written.
    std::memset(pixels, kArrayFillByte, total);
    AdoptPixels(pixels, static_cast<uint32_t>(total), width, height, depth, format, mipCount);
    m_SliceSize = static_cast<uint32_t>(sliceSize);
    return true;
}

// ---- Uploads ----

void Texture2DArray::UploadTexture(bool force)
{
    GfxDevice* device = FindGfxDevice();
    if (device == nullptr || !GetGraphicsCapabilities().has2DArrayTextures || m_Pixels == nullptr ||
        m_SliceSize == 0)
        return;
    // The device gets 2 for a forced or first upload and 0 for a later one. m_Uploaded is set only
    // at the end, so a call that returned early above still counts as not uploaded.
    const uint32_t flags = (force || !m_Uploaded) ? 2u : 0u;
    device->UploadTexture2DArray(m_TexID, m_Pixels, m_SliceSize, m_Width, m_Height, m_Depth, m_Format, m_MipCount,
                                 flags, GetActiveTextureColorSpace());
    device->RegisterTextureBytes(m_TexID, int64_t(m_DataSize));
    TextureIDMap::Insert(m_TexID, this);
    ApplySettings();
    device->SetTextureName(m_TexID, GetName());
    m_Uploaded = true;
}

void Texture2DArray::RebuildMipMap()
{
    if (m_MipCount == 1 || m_Pixels == nullptr)
        return;
    ROVED_CHECK_OBJECT_VOID(!IsCompressedTextureFormat(m_Format), GetInstanceID(),
                            "Rebuilding mipmaps of compressed 2DArray textures is not supported");
    // Each slice carries its own chain, so the chains are built one slice at a time with a depth
    // of 1, stepping by m_SliceSize.
    for (int32_t slice = 0; slice < m_Depth; ++slice)
        BuildImageMipChain(m_Pixels + static_cast<size_t>(slice) * m_SliceSize, m_Width, m_Height, 1, m_Format);
}

// ---- Serialized form ----

template <class TransferFunction> void Texture2DArray::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Width, "m_Width", kArrayDescriptionFlags);
    transfer.Transfer(m_Height, "m_Height", kArrayDescriptionFlags);
    transfer.Transfer(m_Depth, "m_Depth", kArrayDescriptionFlags);
    transfer.Transfer(m_Format, "m_Format");
    transfer.Transfer(m_MipCount, "m_MipCount", kArrayDescriptionFlags);
    transfer.Transfer(m_DataSize, "m_DataSize", kArrayDescriptionFlags);
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    transfer.Transfer(m_ColorSpace, "m_ColorSpace");
    transfer.Transfer(m_IsReadable, "m_IsReadable");
    transfer.Align();
    // Filled by the lambda below, which captures it by reference, so that the slice size is still
    // at hand after the pixel block has been transferred. It stays 0 for a refused description.
    uint64_t sliceSize = 0;
    TransferPixelBlock(
        transfer,
        [&]
        {
            // Slices are addressed by the slice size.
            const bool validDescription = m_Width > 0 && m_Width <= kMaxStoredEdge && m_Height > 0 &&
                                          m_Height <= kMaxStoredEdge && m_Depth > 0 && m_Depth <= kMaxStoredSlices &&
                                          IsValidTextureFormat(m_Format) && m_MipCount >= 1 &&
                                          m_MipCount <= CalculateMipMapCount(m_Width, m_Height, 1);
            // An invalid description gives a size of 0. The limits also keep the product within 64
            // bits: 16384 x 16384 pixels of 16 bytes in 2048 slices is 2^43 bytes before mips.
            sliceSize = validDescription ? CalculateMipChainSize64(m_Width, m_Height, m_Format, m_MipCount) : 0;
            return sliceSize * static_cast<uint64_t>(validDescription ? m_Depth : 0);
        },
        0);
    // m_SliceSize is not stored but derived again on reading. Without data it becomes 0, which
    // makes UploadTexture return early.
    if constexpr (TransferFunction::kIsReading)
        m_SliceSize = m_DataSize > 0 ? static_cast<uint32_t>(sliceSize) : 0;
}
ROVED_IMPLEMENT_TRANSFER(Texture2DArray)
