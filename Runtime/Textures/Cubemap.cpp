/*
 * Extends the 2D texture to six square faces: it narrows what the base class accepts, then reuses
 * the base storage with the image count fixed at six. Pixel data enters m_TexData after
 * InitTexture, passes through RebuildMipMap when the smaller levels are recomputed, and leaves
 * through UploadTexture, or through FillUploadDescriptor for streamed data. Both upload paths set
 * wrap mode 1. UploadTexture ends by releasing the pixel data of a texture that is not readable,
 * so changes to its pixels have to come before that call.
 */
#include "Runtime/Textures/Cubemap.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Textures/ImageOperations.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Textures/TextureFormat.h"

#include <bit>

ROVED_IMPLEMENT_OBJECT_CLASS(Cubemap, "Cubemap", false)

namespace cubemap
{
constexpr int32_t kFaceCount = 6;

bool IsPowerOfTwoFace(int32_t value)
{
    // The sign test is needed because the cast turns the lowest negative int32_t into 0x80000000,
    // which has a single bit set and would pass.
    return value > 0 && std::has_single_bit(static_cast<uint32_t>(value));
}
} // namespace cubemap

using namespace cubemap;

Cubemap::Cubemap(MemoryLabel label, ObjectCreationMode mode) : Texture2D(label, mode), m_SourceTextures(kMemTexture)
{
    m_SourceTextures.resize(kFaceCount, PPtr<Texture2D>());
}

Cubemap::~Cubemap() = default;

bool Cubemap::InitTexture(int32_t width, int32_t height, int32_t format, int32_t options, int32_t, int32_t mipCount,
                          void* nativeTexture)
{
    ROVED_CHECK_OBJECT(IsPowerOfTwoFace(width) && IsPowerOfTwoFace(height), GetInstanceID(), false,
                       "Texture has non-power of two size");
    ROVED_CHECK_OBJECT(width == height, GetInstanceID(), false, "Cubemap faces must be square");
    // The caller's image count is ignored (its parameter has no name) and six is passed on
    // instead.
    return Texture2D::InitTexture(width, width, format, options, kFaceCount, mipCount, nativeTexture);
}

void Cubemap::UploadTexture(bool force)
{
    if (GetGPUWidth() != GetGPUHeight() || m_TexData == nullptr || m_TexData->GetImageCount() != kFaceCount)
    {
        ErrorString("GetGPUWidth() != GetGPUHeight() || GetImageCount() != 6");
        // With fewer than six images the upload of faceSize × 6 bytes below would read past the
        // pixel data.
        if (m_TexData == nullptr || m_TexData->GetImageCount() < kFaceCount)
            return;
    }
    GfxDevice* device = FindGfxDevice();
    if (device == nullptr || !m_TexData->HasPixels())
        return;
    UnshareTextureData();
    const uint32_t faceSize = m_TexData->GetImageSize();
    // This reference is paired with the ReleaseSharedTextureData call that follows the upload.
    m_TexData->AddRef();
    const uint32_t flags = (force || !m_Uploaded) ? 3u : 1u;
    UploadCubemapData(m_TexID, m_TexData->GetPixels(), static_cast<size_t>(faceSize) * kFaceCount,
                      static_cast<int32_t>(faceSize), GetGPUWidth(), m_TexData->GetFormat(), m_MipCount, flags,
                      GetActiveTextureColorSpace(), *device);
    device->ReleaseSharedTextureData(m_TexData);
    TextureIDMap::Insert(m_TexID, this);
    // Set before ApplySettings so that the settings applied there already carry it.
    m_TextureSettings.m_WrapMode = 1;
    Texture2D::ApplySettings();
    m_Uploaded = true;
    device->SetTextureName(m_TexID, GetName());
    // Comes last because the upload above reads these pixels.
    if (!m_IsReadable)
        ReleaseTextureData();
}

void UploadCubemapData(TextureID texture, const void* pixels, size_t totalSize, int32_t faceSize, int32_t edge,
                       int32_t format, int32_t mipCount, uint32_t flags, int32_t colorSpace, GfxDevice& device)
{
    device.UploadTextureCube(texture, pixels, totalSize, faceSize, edge, format, mipCount, flags, colorSpace);
    device.RegisterTextureBytes(texture, int64_t(totalSize));
}

void Cubemap::FillUploadDescriptor(AsyncUploadManager::Request& request)
{
    const int32_t images = m_TexData != nullptr ? m_TexData->GetImageCount() : kFaceCount;
    // Without pixel data the request's own size is split into six equal faces: 6000 bytes give
    // 1000 per face.
    const uint32_t imageSize = m_TexData != nullptr ? m_TexData->GetImageSize() : request.dataSize / kFaceCount;
    request.dataSize = imageSize * uint32_t(images);
    request.faceCount = images;
    request.width = GetGPUWidth();
    request.height = GetGPUHeight();
    m_TextureSettings.m_WrapMode = 1;
    // The old wrap bits are cleared first, since OR-ing alone would mix the two modes.
    request.flags &= ~(uint32_t(AsyncUploadManager::kWrapMask) << AsyncUploadManager::kWrapShift);
    request.flags |= uint32_t(1) << AsyncUploadManager::kWrapShift;
    request.flags &= ~uint32_t(AsyncUploadManager::kNeedsConversion | AsyncUploadManager::kHasSecondary);
}

void Cubemap::RebuildMipMap()
{
    if (!HasMipMaps())
        return;
    ROVED_CHECK_OBJECT_VOID(!IsCompressedTextureFormat(GetEffectiveFormat()), GetInstanceID(),
                            "Rebuilding mipmaps of compressed textures is not supported");
    ROVED_CHECK_OBJECT_VOID(m_TexData != nullptr && m_TexData->GetImageCount() == kFaceCount, GetInstanceID(),
                            "Cubemap must have 6 faces");
    // The levels are rewritten in place, so the data must belong to this texture alone before the
    // first write.
    UnshareTextureData();
    if (!m_TexData->HasPixels() || m_TexData->GetMipCount() < CalculateMipMapCount(m_TexData->GetWidth(), 1, 1))
        return;
    for (int32_t face = 0; face < kFaceCount; ++face)
        BuildImageMipChain(m_TexData->GetPixels() + m_TexData->GetLevelOffset(face, 0), m_TexData->GetWidth(),
                           m_TexData->GetWidth(), 1, m_TexData->GetFormat());
}

template <class TransferFunction> void Cubemap::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_SourceTextures, "m_SourceTextures");
}
ROVED_IMPLEMENT_TRANSFER(Cubemap)
