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
#include <bit>
#include <cstring>

ROVED_IMPLEMENT_OBJECT_CLASS(Texture2DArray, "Texture2DArray", false)

namespace texture_array
{
constexpr uint32_t kArrayDescriptionFlags = 0x10;
constexpr int32_t kArrayFillByte = 0xFF;
// Edges beyond any device's limit; a file asking for more is refused.
constexpr int32_t kMaxStoredEdge = 16384;
constexpr int32_t kMaxStoredSlices = 2048;

bool IsPowerOfTwoArrayEdge(int32_t value)
{
    return value > 0 && std::has_single_bit(static_cast<uint32_t>(value));
}
} // namespace texture_array

using namespace texture_array;

Texture2DArray::Texture2DArray(MemoryLabel label, ObjectCreationMode mode) : Texture(label, mode) {}

Texture2DArray::~Texture2DArray()
{
    FreePixels();
}

void Texture2DArray::FreePixels()
{
    if (m_Pixels != nullptr)
        ROVED_FREE(kMemTexture, m_Pixels);
    m_Pixels = nullptr;
}

void Texture2DArray::DeleteGpuTexture()
{
    if (!m_Uploaded)
        return;
    if (GfxDevice* device = FindGfxDevice())
        device->DeleteTexture(m_TexID);
    m_Uploaded = false;
}

void Texture2DArray::CleanupBeforeDelete()
{
    DeleteGpuTexture();
    Super::CleanupBeforeDelete();
}

void Texture2DArray::AwakeAfterLoad(int32_t awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    if (m_Pixels != nullptr || (awakeMode & ~4) != 0)
        UploadTexture(false);
}

void Texture2DArray::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_TextureSettings.Reset();
}

void Texture2DArray::UnloadFromGfxDevice(bool)
{
    DeleteGpuTexture();
}

void Texture2DArray::UploadToGfxDevice()
{
    if (!ReloadFromDisk(nullptr, m_IsReadable))
        UploadTexture(true);
}

bool Texture2DArray::ExtractImage(const ImageReference& destination, int32_t blitMode, bool, int32_t)
{
    if (m_Pixels == nullptr)
        return false;
    ImageReference source(m_Width, m_Height, m_Width * GetBytesFromTextureFormat(m_Format), m_Format, m_Pixels);
    BlitImage(destination, source, blitMode);
    return true;
}

// ---- Creation ----

bool Texture2DArray::InitTexture(int32_t width, int32_t height, int32_t depth, int32_t format, bool mipChain)
{
    const GraphicsCaps& caps = GetGraphicsCapabilities();
    const int32_t instanceID = GetInstanceID();
    if (!caps.has2DArrayTextures)
    {
        ErrorString("Texture2DArray is not supported on this platform/GPU", instanceID);
        return false;
    }
    if (!IsPowerOfTwoArrayEdge(width) || !IsPowerOfTwoArrayEdge(height))
    {
        ErrorString("Texture2DArray has non-power of two size", instanceID);
        return false;
    }
    if (!IsValidTextureFormat(format))
    {
        ErrorString(Format("Invalid texture format (%i) for Texture2DArray", format), instanceID);
        return false;
    }
    if (width <= 0 || width > caps.maxTextureSize)
    {
        ErrorString(Format("Texture2DArray has out of range width (got %i max supported %i)", width,
                           caps.maxTextureSize),
                    instanceID);
        return false;
    }
    if (height <= 0 || height > caps.maxTextureSize)
    {
        ErrorString(Format("Texture2DArray has out of range height (got %i max supported %i)", height,
                           caps.maxTextureSize),
                    instanceID);
        return false;
    }
    if (depth <= 0 || depth > caps.maxTextureArraySlices)
    {
        ErrorString(Format("Texture2DArray has out of range depth (got %i max supported %i)", depth,
                           caps.maxTextureArraySlices),
                    instanceID);
        return false;
    }
    const int32_t mipCount = mipChain ? CalculateMipMapCount(width, height, 1) : 1;
    const uint64_t sliceSize = CalculateMipChainSize64(width, height, format, mipCount);
    const uint64_t total = sliceSize * static_cast<uint64_t>(depth);
    if (total >= kMaxPlainTextureBytes)
    {
        ErrorString("Texture2DArray is too large; only support up to 2GB sizes", instanceID);
        return false;
    }
    auto* pixels = static_cast<uint8_t*>(
        AllocateWithOptions(total, 32, kMemTexture, kAllocateOptionMayFail, __FILE__, __LINE__));
    if (pixels == nullptr)
        return false;
    std::memset(pixels, kArrayFillByte, total);
    FreePixels();
    DeleteGpuTexture();
    m_Width = width;
    m_Height = height;
    m_Depth = depth;
    m_Format = format;
    m_MipCount = mipCount;
    m_SliceSize = static_cast<uint32_t>(sliceSize);
    m_Pixels = pixels;
    m_DataSize = static_cast<uint32_t>(total);
    m_TexelSizeX = 1.0f / static_cast<float>(width);
    m_TexelSizeY = 1.0f / static_cast<float>(height);
    return true;
}

// ---- Uploads ----

void Texture2DArray::UploadTexture(bool force)
{
    GfxDevice* device = FindGfxDevice();
    if (device == nullptr || !GetGraphicsCapabilities().has2DArrayTextures || m_Pixels == nullptr ||
        m_SliceSize == 0)
        return;
    const uint32_t flags = (force || !m_Uploaded) ? 2u : 0u;
    device->UploadTexture2DArray(m_TexID, m_Pixels, m_SliceSize, m_Width, m_Height, m_Depth, m_Format, m_MipCount,
                                 flags, GetActiveTextureColorSpace());
    TextureIDMap::Insert(m_TexID, this);
    ApplySettings();
    device->SetTextureName(m_TexID, GetName());
    m_Uploaded = true;
}

void Texture2DArray::Apply(bool updateMipmaps)
{
    if (updateMipmaps)
        RebuildMipMap();
    UploadTexture(false);
}

void Texture2DArray::RebuildMipMap()
{
    if (m_MipCount == 1 || m_Pixels == nullptr)
        return;
    if (IsCompressedTextureFormat(m_Format))
    {
        ErrorString("Rebuilding mipmaps of compressed 2DArray textures is not supported", GetInstanceID());
        return;
    }
    for (int32_t slice = 0; slice < m_Depth; ++slice)
        BuildImageMipChain(m_Pixels + static_cast<size_t>(slice) * m_SliceSize, m_Width, m_Height, 1, m_Format);
}

// ---- Serialized form ----

template <class TransferFunction> void Texture2DArray::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    int32_t dataSize = static_cast<int32_t>(m_DataSize);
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
    if constexpr (!TransferFunction::kIsReading)
    {
        transfer.TransferTypelessDataSize(dataSize, "image data", kFieldHiddenFlag);
        transfer.TransferTypelessDataBytes(dataSize, m_Pixels);
    }
    else
    {
        transfer.TransferTypelessDataSize(dataSize, "image data", kFieldHiddenFlag);
        FreePixels();
        DeleteGpuTexture();
        // The block must be exactly what the stored description needs: slices are
        // addressed by the slice size, so a block of any other size would be read
        // past its end by uploads and mip rebuilds.
        const bool validDescription = m_Width > 0 && m_Width <= kMaxStoredEdge && m_Height > 0 &&
                                      m_Height <= kMaxStoredEdge && m_Depth > 0 && m_Depth <= kMaxStoredSlices &&
                                      IsValidTextureFormat(m_Format) && m_MipCount >= 1 &&
                                      m_MipCount <= CalculateMipMapCount(m_Width, m_Height, 1);
        const uint64_t sliceSize = validDescription ? CalculateMipChainSize64(m_Width, m_Height, m_Format, m_MipCount) : 0;
        const uint64_t expected = sliceSize * static_cast<uint64_t>(validDescription ? m_Depth : 0);
        const bool consistent = dataSize == 0 || (validDescription && expected < kMaxPlainTextureBytes &&
                                                  static_cast<uint64_t>(dataSize) == expected);
        uint8_t* pixels = nullptr;
        if (consistent && dataSize > 0)
            pixels = static_cast<uint8_t*>(AllocateWithOptions(static_cast<uint64_t>(dataSize), 32, kMemTexture,
                                                               kAllocateOptionMayFail, __FILE__, __LINE__));
        if (!consistent || (dataSize > 0 && pixels == nullptr))
        {
            ErrorString(Format("Texture2DArray '%s' has pixel data that does not match its size and format; it is "
                               "not loaded",
                               GetName()),
                        GetInstanceID());
            transfer.TransferTypelessDataBytes(std::max(dataSize, 0), nullptr);
            m_Width = m_Height = m_Depth = 0;
            m_MipCount = 1;
            m_DataSize = 0;
            m_SliceSize = 0;
        }
        else
        {
            transfer.TransferTypelessDataBytes(dataSize, pixels);
            m_Pixels = pixels;
            m_DataSize = static_cast<uint32_t>(dataSize);
            m_SliceSize = dataSize > 0 ? static_cast<uint32_t>(sliceSize) : 0;
        }
        m_TexelSizeX = m_Width > 0 ? 1.0f / static_cast<float>(m_Width) : 1.0f;
        m_TexelSizeY = m_Height > 0 ? 1.0f / static_cast<float>(m_Height) : 1.0f;
    }
}
ROVED_IMPLEMENT_TRANSFER(Texture2DArray)
