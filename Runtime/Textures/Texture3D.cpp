/*
 * Creates, uploads and serializes a volume texture of an uncompressed format. InitTexture and
 * Transfer apply the same limits on edges and format, and both account for one spare pixel behind
 * the levels that m_DataSize does not include. UploadTexture gives the block to the device and,
 * for a texture that is not readable, then drops the CPU copy, so changes to the pixels or mips
 * have to be made before it. Transfer also converts the older stored form, which held a mip flag
 * instead of a count.
 */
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
#include <cstring>

ROVED_IMPLEMENT_OBJECT_CLASS(Texture3D, "Texture3D", false)

namespace texture_volume
{
constexpr uint32_t kVolumeDescriptionFlags = 0x10;
constexpr int32_t kVolumeFillByte = 0xCD;
// Version 1 stored the bool m_MipMap; version 2 stores m_MipCount. Transfer relies on this number
// to tell them apart.
constexpr int16_t kVolumeSerializedVersion = 2;
} // namespace texture_volume

using namespace texture_volume;

// ---- Creation ----

bool Texture3D::InitTexture(int32_t width, int32_t height, int32_t depth, int32_t format, bool mipChain)
{
    // Unlike Texture2DArray, creation does not ask for device support. Only UploadTexture tests
    // it, so a volume can be made and filled on a device that cannot show it.
    const int32_t instanceID = GetInstanceID();
    ROVED_CHECK_OBJECT(IsPowerOfTwoEdge(width) && IsPowerOfTwoEdge(height) && IsPowerOfTwoEdge(depth), instanceID,
                       false, "Texture3D has non-power of two size (%dx%dx%d)", width, height, depth);
    ROVED_CHECK_OBJECT(IsValidTextureFormat(format), instanceID, false, "Invalid texture format (%d) for Texture3D",
                       format);
    ROVED_CHECK_OBJECT(!IsCompressedTextureFormat(format), instanceID, false,
                       "Texture3D does not support compressed formats (format %d)", format);
    // The casts let one comparison cover both ends of the range: an edge of -1 becomes 4294967295
    // and fails against 2048.
    ROVED_CHECK_OBJECT(static_cast<uint32_t>(width) <= kMaxEdge && static_cast<uint32_t>(height) <= kMaxEdge &&
                           static_cast<uint32_t>(depth) <= kMaxEdge,
                       instanceID, false,
                       "Texture3D has out of range width / height / depth (%dx%dx%d, max allowed %d)", width, height,
                       depth, kMaxEdge);
    // Depth takes part in the count because a volume shrinks along all three axes, unlike an
    // array, whose slices stay the same in number.
    const int32_t mipCount = mipChain ? CalculateMipMapCount(width, height, depth) : 1;
    const uint64_t size = CalculateTexture3DSize(mipCount, width, height, depth, format);
    ROVED_CHECK_OBJECT(size < kMaxPlainTextureBytes, instanceID, false,
                       "Texture3D (%dx%dx%d) is too large, currently up to 2GB is allowed", width, height, depth);
    // One spare pixel is allocated beyond the levels, but AdoptPixels is given the size without
    // it. A single-level 4x4x4 volume with 4-byte pixels records 256 bytes and allocates 260. The
    // fill covers the spare pixel too, so none of the block is left uninitialised.
    const uint64_t allocation = size + static_cast<uint64_t>(GetBytesFromTextureFormat(format));
    uint8_t* pixels = AllocatePixelBlock(allocation);
    if (pixels == nullptr)
        return false;
    std::memset(pixels, kVolumeFillByte, allocation);
    AdoptPixels(pixels, static_cast<uint32_t>(size), width, height, depth, format, mipCount);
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
    device->RegisterTextureBytes(m_TexID, int64_t(m_DataSize));
    TextureIDMap::Insert(m_TexID, this);
    ApplySettings();
    device->SetTextureName(m_TexID, GetName());
    m_Uploaded = true;
    // The device now holds the pixels, so the CPU copy can go. This must stay behind the upload
    // and RegisterTextureBytes, which both need m_DataSize as it was.
    if (!m_IsReadable)
    {
        FreePixels();
        m_DataSize = 0;
    }
}

void Texture3D::RebuildMipMap()
{
    if (m_MipCount == 1 || m_Pixels == nullptr)
        return;
    ROVED_CHECK_OBJECT_VOID(!IsCompressedTextureFormat(m_Format), GetInstanceID(),
                            "Rebuilding mipmaps of compressed textures is not supported");
    // One call builds the whole chain, as each level is made from the full volume above it and not
    // slice by slice.
    BuildImageMipChain(m_Pixels, m_Width, m_Height, m_Depth, m_Format);
}

// ---- Serialized form ----

template <class TransferFunction> void Texture3D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kVolumeSerializedVersion);
    transfer.Transfer(m_Width, "m_Width", kVolumeDescriptionFlags);
    transfer.Transfer(m_Height, "m_Height", kVolumeDescriptionFlags);
    transfer.Transfer(m_Depth, "m_Depth", kVolumeDescriptionFlags);
    transfer.Transfer(m_Format, "m_Format");
    bool mipCountRead = false;
    // Compiled only for converting reads, so the other transfer types need not offer
    // StoredVersionAtMost.
    if constexpr (TransferFunction::kIsConvertingRead)
    {
        if (transfer.StoredVersionAtMost(1))
        {
            bool mipMap = false;
            // The old flag only said whether mips existed, so the count is derived from the edges,
            // which must have been read by now: a 64x32x16 volume with the flag set gets 7 levels,
            // from 64 down to 1. If the flag is absent, m_MipCount keeps its value.
            if (transfer.Transfer(mipMap, "m_MipMap"))
                m_MipCount = mipMap ? CalculateMipMapCount(m_Width, m_Height, m_Depth) : 1;
            // Set even if the flag was absent, because a version 1 file has no m_MipCount to read
            // either.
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
    // The last argument is the same single pixel that InitTexture adds to its allocation; the two
    // have to stay in step.
    TransferPixelBlock(
        transfer,
        [&]() -> uint64_t
        {
            // The limits of InitTexture again, since stored values may be anything. A refused
            // description gives 0 bytes. Within the limits the product fits easily: 2048^3 pixels
            // of 16 bytes is 2^37 bytes.
            const bool validDescription = IsPowerOfTwoEdge(m_Width) && IsPowerOfTwoEdge(m_Height) &&
                                          IsPowerOfTwoEdge(m_Depth) && m_Width <= kMaxEdge && m_Height <= kMaxEdge &&
                                          m_Depth <= kMaxEdge && IsValidTextureFormat(m_Format) &&
                                          !IsCompressedTextureFormat(m_Format) && m_MipCount >= 1 &&
                                          m_MipCount <= CalculateMipMapCount(m_Width, m_Height, m_Depth);
            return validDescription ? CalculateTexture3DSize(m_MipCount, m_Width, m_Height, m_Depth, m_Format) : 0;
        },
        static_cast<uint64_t>(GetBytesFromTextureFormat(m_Format)));
}
ROVED_IMPLEMENT_TRANSFER(Texture3D)
