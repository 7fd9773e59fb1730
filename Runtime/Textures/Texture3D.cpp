#include "Runtime/Textures/Texture3D.h"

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

ROVED_IMPLEMENT_OBJECT_CLASS(Texture3D, "Texture3D", false)

namespace texture_volume
{
constexpr uint32_t kVolumeDescriptionFlags = 0x10;
constexpr int32_t kVolumeFillByte = 0xCD;
constexpr int16_t kVolumeSerializedVersion = 2;

bool IsPowerOfTwoVolumeEdge(int32_t value)
{
    return value > 0 && std::has_single_bit(static_cast<uint32_t>(value));
}

uint8_t* AllocateVolumeBlock(uint64_t size)
{
    return static_cast<uint8_t*>(AllocateWithOptions(size, 32, kMemTexture, kAllocateOptionMayFail, __FILE__, __LINE__));
}
} // namespace texture_volume

using namespace texture_volume;

Texture3D::Texture3D(MemoryLabel label, ObjectCreationMode mode) : Texture(label, mode) {}

Texture3D::~Texture3D()
{
    FreePixels();
}

void Texture3D::FreePixels()
{
    if (m_Pixels != nullptr)
        ROVED_FREE(kMemTexture, m_Pixels);
    m_Pixels = nullptr;
}

void Texture3D::DeleteGpuTexture()
{
    if (!m_Uploaded)
        return;
    if (GfxDevice* device = FindGfxDevice())
        device->DeleteTexture(m_TexID);
    m_Uploaded = false;
}

void Texture3D::CleanupBeforeDelete()
{
    DeleteGpuTexture();
    Super::CleanupBeforeDelete();
}

void Texture3D::AwakeAfterLoad(int32_t awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    if (m_Pixels != nullptr || (awakeMode & ~4) != 0)
        UploadTexture(false);
}

void Texture3D::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_TextureSettings.Reset();
}

void Texture3D::UnloadFromGfxDevice(bool)
{
    DeleteGpuTexture();
}

void Texture3D::UploadToGfxDevice()
{
    if (!ReloadFromDisk(nullptr, m_IsReadable))
        UploadTexture(true);
}

bool Texture3D::ExtractImage(const ImageReference& destination, int32_t blitMode, bool, int32_t)
{
    if (m_Pixels == nullptr)
        return false;
    ImageReference source(m_Width, m_Height, m_Width * GetBytesFromTextureFormat(m_Format), m_Format, m_Pixels);
    BlitImage(destination, source, blitMode);
    return true;
}

// ---- Creation ----

bool Texture3D::InitTexture(int32_t width, int32_t height, int32_t depth, int32_t format, bool mipChain)
{
    const int32_t instanceID = GetInstanceID();
    if (!IsPowerOfTwoVolumeEdge(width) || !IsPowerOfTwoVolumeEdge(height) || !IsPowerOfTwoVolumeEdge(depth))
    {
        ErrorString(Format("Texture3D has non-power of two size (%dx%dx%d)", width, height, depth), instanceID);
        return false;
    }
    if (!IsValidTextureFormat(format))
    {
        ErrorString(Format("Invalid texture format (%d) for Texture3D", format), instanceID);
        return false;
    }
    if (IsCompressedTextureFormat(format))
    {
        ErrorString(Format("Texture3D does not support compressed formats (format %d)", format), instanceID);
        return false;
    }
    if (static_cast<uint32_t>(width) > kMaxEdge || static_cast<uint32_t>(height) > kMaxEdge ||
        static_cast<uint32_t>(depth) > kMaxEdge)
    {
        ErrorString(Format("Texture3D has out of range width / height / depth (%dx%dx%d, max allowed %d)", width,
                           height, depth, kMaxEdge),
                    instanceID);
        return false;
    }
    const int32_t mipCount = mipChain ? CalculateMipMapCount(width, height, depth) : 1;
    const uint64_t size = CalculateTexture3DSize(mipCount, width, height, depth, format);
    if (size >= kMaxPlainTextureBytes)
    {
        ErrorString(Format("Texture3D (%dx%dx%d) is too large, currently up to 2GB is allowed", width, height, depth),
                    instanceID);
        return false;
    }
    const uint64_t allocation = size + static_cast<uint64_t>(GetBytesFromTextureFormat(format));
    uint8_t* pixels = AllocateVolumeBlock(allocation);
    if (pixels == nullptr)
        return false;
    std::memset(pixels, kVolumeFillByte, allocation);
    FreePixels();
    DeleteGpuTexture();
    m_Width = width;
    m_Height = height;
    m_Depth = depth;
    m_Format = format;
    m_MipCount = mipCount;
    m_Pixels = pixels;
    m_DataSize = static_cast<uint32_t>(size);
    m_TexelSizeX = 1.0f / static_cast<float>(width);
    m_TexelSizeY = 1.0f / static_cast<float>(height);
    return true;
}

// ---- Uploads ----

void Texture3D::UploadTexture(bool force)
{
    GfxDevice* device = FindGfxDevice();
    if (device == nullptr || !GetGraphicsCapabilities().has3DTextures || m_Pixels == nullptr)
        return;
    const uint32_t flags = (force || !m_Uploaded) ? 2u : 0u;
    device->UploadTexture3D(m_TexID, m_Pixels, m_DataSize, m_Width, m_Height, m_Depth, m_Format, GetMipmapCount(),
                            flags);
    TextureIDMap::Insert(m_TexID, this);
    ApplySettings();
    device->SetTextureName(m_TexID, GetName());
    m_Uploaded = true;
    if (!m_IsReadable)
    {
        FreePixels();
        m_DataSize = 0;
    }
}

void Texture3D::Apply(bool updateMipmaps)
{
    if (updateMipmaps)
        RebuildMipMap();
    UploadTexture(false);
}

void Texture3D::RebuildMipMap()
{
    if (m_MipCount == 1 || m_Pixels == nullptr)
        return;
    if (IsCompressedTextureFormat(m_Format))
    {
        ErrorString("Rebuilding mipmaps of compressed textures is not supported", GetInstanceID());
        return;
    }
    BuildImageMipChain(m_Pixels, m_Width, m_Height, m_Depth, m_Format);
}

// ---- Serialized form ----

template <class TransferFunction> void Texture3D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kVolumeSerializedVersion);
    int32_t dataSize = static_cast<int32_t>(m_DataSize);
    transfer.Transfer(m_Width, "m_Width", kVolumeDescriptionFlags);
    transfer.Transfer(m_Height, "m_Height", kVolumeDescriptionFlags);
    transfer.Transfer(m_Depth, "m_Depth", kVolumeDescriptionFlags);
    transfer.Transfer(m_Format, "m_Format");
    bool mipCountRead = false;
    if constexpr (TransferFunction::kIsConvertingRead)
    {
        if (transfer.StoredVersionAtMost(1))
        {
            bool mipMap = false;
            if (transfer.Transfer(mipMap, "m_MipMap"))
                m_MipCount = mipMap ? CalculateMipMapCount(m_Width, m_Height, m_Depth) : 1;
            mipCountRead = true;
        }
    }
    if (!mipCountRead)
        transfer.Transfer(m_MipCount, "m_MipCount", kVolumeDescriptionFlags);
    transfer.Align();
    transfer.Transfer(m_DataSize, "m_DataSize", kVolumeDescriptionFlags);
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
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
        // The block must be exactly what the stored description needs: uploads and
        // mip rebuilds walk every level the description names.
        const bool validDescription =
            IsPowerOfTwoVolumeEdge(m_Width) && IsPowerOfTwoVolumeEdge(m_Height) && IsPowerOfTwoVolumeEdge(m_Depth) &&
            m_Width <= kMaxEdge && m_Height <= kMaxEdge && m_Depth <= kMaxEdge && IsValidTextureFormat(m_Format) &&
            !IsCompressedTextureFormat(m_Format) && m_MipCount >= 1 &&
            m_MipCount <= CalculateMipMapCount(m_Width, m_Height, m_Depth);
        const uint64_t expected =
            validDescription ? CalculateTexture3DSize(m_MipCount, m_Width, m_Height, m_Depth, m_Format) : 0;
        const bool consistent = dataSize == 0 || (validDescription && expected < kMaxPlainTextureBytes &&
                                                  static_cast<uint64_t>(dataSize) == expected);
        uint8_t* pixels = nullptr;
        if (consistent && dataSize > 0)
            pixels = AllocateVolumeBlock(static_cast<uint64_t>(dataSize) +
                                         static_cast<uint64_t>(GetBytesFromTextureFormat(m_Format)));
        if (!consistent || (dataSize > 0 && pixels == nullptr))
        {
            ErrorString(
                Format("Texture3D '%s' has pixel data that does not match its size and format; it is not loaded",
                       GetName()),
                GetInstanceID());
            transfer.TransferTypelessDataBytes(std::max(dataSize, 0), nullptr);
            m_Width = m_Height = m_Depth = 0;
            m_MipCount = 1;
            m_DataSize = 0;
        }
        else
        {
            transfer.TransferTypelessDataBytes(dataSize, pixels);
            m_Pixels = pixels;
            m_DataSize = static_cast<uint32_t>(dataSize);
        }
        m_TexelSizeX = m_Width > 0 ? 1.0f / static_cast<float>(m_Width) : 1.0f;
        m_TexelSizeY = m_Height > 0 ? 1.0f / static_cast<float>(m_Height) : 1.0f;
    }
}
ROVED_IMPLEMENT_TRANSFER(Texture3D)
