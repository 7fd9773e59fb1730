/*
 * Keeps a 2D texture's pixels in a counted block and brings them to the device in one of two ways.
 * Pixels stored in the object are read by Transfer, checked, and uploaded by UploadTexture when
 * the object awakes; streamed pixels are queued right after the read and waited for on awaking. If
 * the device cannot take the data's size, a rescaled main texture is made and, except for baked
 * lightmaps, an alternate one in the stored format. The flags m_Uploaded and m_AlternateUploaded
 * record which device textures exist and steer deletion, settings and upload flags. Writers call
 * UnshareTextureData first, since an upload may still be reading the block.
 */
#include "Runtime/Textures/Texture2D.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/GfxDevice/AsyncUploadManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Textures/ImageBlitting.h"
#include "Runtime/Textures/ImageOperations.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Textures/TextureFormat.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>

ROVED_IMPLEMENT_OBJECT_CLASS(Texture2D, "Texture2D", false)

namespace texture2d
{
// Largest edge accepted both by InitTexture and from stored data.
constexpr int32_t kMaxTextureEdge = 16384;
// With this lightmap format the main device texture keeps the stored format even when it is
// rescaled, and no alternate texture is made.
constexpr int32_t kBakedLightmapFormat = 6;
// Metaflag of the fields that describe the pixel block.
constexpr uint32_t kDescriptionFieldFlags = 0x10;
// Version 1 stored a yes/no mipmap field where version 2 stores the number of levels; Transfer
// reads both.
constexpr int16_t kSerializedVersion = 2;

// The sign test comes first, because the lowest int32_t has a single bit set once it is cast to
// unsigned.
bool IsPowerOfTwo(int32_t value)
{
    return value > 0 && std::has_single_bit(static_cast<uint32_t>(value));
}

// Pixels stored in the other byte order: 16-bit words and float formats swap their units.
void SwapPixelUnits(uint8_t* pixels, size_t size, int32_t format)
{
    // Formats not named below are left as they are. Both loops stop before an incomplete unit at
    // the end, so a size that is no multiple of 2 or 4 is not overrun.
    if (pixels == nullptr)
        return;
    if (format == kTexFormatARGB4444 || format == kTexFormatRGB565 || format == kTexFormatRGBA4444)
        for (size_t i = 0; i + 1 < size; i += 2)
            std::swap(pixels[i], pixels[i + 1]);
    else if (format == kTexFormatARGBFloat)
        for (size_t i = 0; i + 3 < size; i += 4)
        {
            // Reverses each four-byte float: bytes 1 2 3 4 become 4 3 2 1.
            std::swap(pixels[i], pixels[i + 3]);
            std::swap(pixels[i + 1], pixels[i + 2]);
        }
}
} // namespace texture2d

using namespace texture2d;

Texture2D::Texture2D(MemoryLabel label, ObjectCreationMode mode) : Texture(label, mode)
{
    // The second ID is reserved for every texture, but has a device texture behind it only while
    // m_AlternateUploaded is set.
    if (GfxDevice* device = FindGfxDevice())
        m_AlternateTexID = device->AllocTextureID();
}

Texture2D::~Texture2D()
{
    // After CleanupBeforeDelete both uploaded flags are already false, so the second call finds
    // nothing left to delete.
    ReleaseTextureData();
    DeleteGpuTextures();
}

// Drops this texture's reference only; the block lives on while an upload holds another. The null
// makes a repeated call harmless and is what the other methods test for missing CPU data.
void Texture2D::ReleaseTextureData()
{
    if (m_TexData != nullptr)
        m_TexData->Release();
    m_TexData = nullptr;
}

// ---- Object ----

void Texture2D::CleanupBeforeDelete()
{
    // The device textures go first, while their IDs are still set. The alternate ID is then
    // unmapped and freed here, the main one by the base class.
    DeleteGpuTextures();
    TextureIDMap::Erase(m_AlternateTexID);
    if (GfxDevice* device = FindGfxDevice(); device != nullptr && m_AlternateTexID.id != 0)
        device->FreeTextureID(m_AlternateTexID);
    m_AlternateTexID = TextureID{};
    Super::CleanupBeforeDelete();
}

void Texture2D::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_TextureSettings.Reset();
}

void Texture2D::AwakeAfterLoad(int32_t awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    // Bit 32 lets the object awake without any upload, streamed or not.
    if (awakeMode & 32)
        return;
    if (IsStreamed())
    {
        // Returns before the CPU path below: the wait drops m_TexData, which for a streamed
        // texture may hold a description without pixels.
        WaitForStreamedUpload();
        return;
    }
    if (m_TexData != nullptr)
        UploadTexture(false);
}

// ---- Streamed uploads ----
// Streamed pixels live in a resource file: the request is queued as soon as the
// object is read (on the loading thread too), so the file read overlaps the rest
// of the load; awaking the texture waits for it. No CPU copy is kept.

namespace
{
// Handed to the device at each wait, so a new size counts from the next streamed texture on.
int32_t gAsyncUploadBufferSizeMB = 4;
}

void Texture2D::SetAsyncUploadBufferSize(int32_t megabytes)
{
    gAsyncUploadBufferSizeMB = megabytes;
}

void Texture2D::PrepareAfterRead()
{
    Super::PrepareAfterRead();
    // A request already pending is kept; overwriting the pointer would lose the upload that
    // WaitForStreamedUpload has to wait for.
    if (IsStreamed() && m_PendingUpload == nullptr)
        QueueStreamedUpload();
}

void Texture2D::QueueStreamedUpload()
{
    AsyncUploadManager& manager = GetAsyncUploadManager();
    AsyncUploadManager::Request* request = AcquireAsyncUploadRequest(manager);
    // With no request to be had, m_PendingUpload stays null and WaitForStreamedUpload tries once
    // more.
    if (request == nullptr)
        return;
    if (m_TextureDimension == 1)
        m_TextureDimension = kTexDim2D;
    // 3 for the first upload, 1 when a device texture already exists. The creation option adds 4,
    // but only for the exact class Texture2D: a first upload with the option gives 3 | 4 = 7.
    request->uploadFlags =
        (m_Uploaded ? 1u : 3u) |
        ((m_CreationOptions & kTextureCreateDeviceFlag) != 0 && GetDynamicClassID() == ClassID::Texture2D ? 4u : 0u);
    request->format = GetEffectiveFormat();
    FileSystem* files = GetFileSystem();
    request->path = files != nullptr ? files->ToAbsolutePath(m_StreamData.path.c_str()) : m_StreamData.path.c_str();
    request->textureName = GetName();
    request->offset = m_StreamData.offset;
    request->dataSize = m_StreamData.size;
    request->width = GetDataWidth();
    request->height = GetDataHeight();
    const uint32_t colorSpace = uint32_t(GetActiveTextureColorSpace());
    request->colorSpace = int32_t(colorSpace);
    // Packs the description and sampler settings into one word. Each value is masked before it is
    // shifted, so an odd setting cannot spill into its neighbour's bits.
    request->flags =
        (uint32_t(GetMipmapCount()) & AsyncUploadManager::kMipCountMask) |
        ((uint32_t(m_TextureSettings.m_Aniso) & AsyncUploadManager::kAnisoMask) << AsyncUploadManager::kAnisoShift) |
        ((uint32_t(GetDimension()) & AsyncUploadManager::kDimensionMask) << AsyncUploadManager::kDimensionShift) |
        ((uint32_t(m_LightmapFormat) & AsyncUploadManager::kUsageMask) << AsyncUploadManager::kUsageShift) |
        ((uint32_t(m_TextureSettings.m_FilterMode) & AsyncUploadManager::kFilterMask)
         << AsyncUploadManager::kFilterShift) |
        ((uint32_t(m_TextureSettings.m_WrapMode) & AsyncUploadManager::kWrapMask) << AsyncUploadManager::kWrapShift) |
        ((colorSpace & AsyncUploadManager::kColorSpaceMask) << AsyncUploadManager::kColorSpaceShift) |
        (m_MipCount > 1 ? AsyncUploadManager::kSourceHasMips : 0u);
    request->mipBias = m_TextureSettings.m_MipBias;
    request->texture = m_TexID;
    // Has to follow the assignment of flags: it replaces the mip count in them and adds the
    // conversion and secondary bits, which a later assignment would wipe out.
    FillUploadDescriptor(*request);
    // Set as soon as the request is made, so that DeleteGpuTextures also covers a texture whose
    // upload has not been waited for.
    m_Uploaded = true;
    // Submitted once every field is filled, as the work may start at once. The ticket belongs to
    // this request and is needed with it for the wait.
    m_PendingUploadTicket = SubmitAsyncUploadRequest(manager, request);
    m_PendingUpload = request;
}

void Texture2D::FillUploadDescriptor(AsyncUploadManager::Request& request)
{
    const int32_t format = GetEffectiveFormat();
    const int32_t block = GetTextureFormatBlockSize(format);
    // The reverse of the direct-upload test in PrepareUploadData; the two must agree, or streamed
    // and stored textures of one size would end up different. Data of 100×60 with mips needs
    // conversion unless the device has full non-power-of-two support, and becomes 128×64.
    const bool needsConversion =
        m_Width % block != 0 || m_Height % block != 0 || (!m_IsPowerOfTwo && !CanUseNPOTSize());
    m_GPUWidth = GetGLTextureSize(m_Width, HasMipMaps(), format);
    m_GPUHeight = GetGLTextureSize(m_Height, HasMipMaps(), format);
    if (!needsConversion)
    {
        m_GPUWidth = m_Width;
        m_GPUHeight = m_Height;
        m_TexelSizeX = 1.0f / float(m_Width);
        m_TexelSizeY = 1.0f / float(m_Height);
    }
    // Limited by the device size and by the texture's own count: 128×64 has room for 8 levels, but
    // a texture with 7 gets 7.
    const int32_t mips = std::min(HasMipMaps() ? CalculateMipMapCount(m_GPUWidth, m_GPUHeight, 1) : 1, m_MipCount);
    request.flags = (request.flags & ~uint32_t(AsyncUploadManager::kMipCountMask)) |
                    (uint32_t(mips) & AsyncUploadManager::kMipCountMask);
    // Cleared first, so that a request without conversion carries no chain.
    request.chains[0] = request.chains[1] = AsyncUploadManager::Request::ImageChain{};
    if (needsConversion)
    {
        request.flags |= AsyncUploadManager::kNeedsConversion;
        // The chains a texture's own upload makes (PrepareUploadData): the main one
        // decompressed and scaled, a baked lightmap's and the alternate unscaled.
        const int32_t mainFormat =
            m_LightmapFormat == kBakedLightmapFormat || !IsCompressedTextureFormat(format) ? format : kTexFormatRGBA32;
        // Each chain gives the size, format and byte count of one image; ConvertStreamedImages
        // builds its targets from exactly these values.
        request.chains[0] = {m_GPUWidth, m_GPUHeight, mainFormat,
                             CalculateMipChainSize(m_GPUWidth, m_GPUHeight, mainFormat, mips)};
        request.chains[1] = {m_GPUWidth, m_GPUHeight, format, CalculateMipChainSize(m_GPUWidth, m_GPUHeight, format, mips)};
        if (m_LightmapFormat == kBakedLightmapFormat)
        {
            m_TexelSizeX = 1.0f / float(m_GPUWidth);
            m_TexelSizeY = 1.0f / float(m_GPUHeight);
        }
    }
    const bool sizeDiffers = m_Width != m_GPUWidth || m_Height != m_GPUHeight;
    // The main texture has been rescaled, so the alternate, converted without decompressing, goes
    // under the second ID. Setting m_AlternateUploaded makes GetAlternateTextureID return that ID
    // from now on.
    if (sizeDiffers && m_LightmapFormat != kBakedLightmapFormat)
    {
        request.flags |= AsyncUploadManager::kHasSecondary;
        request.secondaryTexture = m_AlternateTexID;
        m_AlternateUploaded = true;
    }
}

namespace texture2d_streaming
{
// The streamed bytes turned into the request's chains on a job thread, the way
// MakeConvertedCopy turns a texture's own data: each face and level converted
// from the best-fitting source level.
void ConvertStreamedImages(const AsyncUploadManager::Request& request, uint8_t* out)
{
    // A face count of 0 is taken as one image, which also keeps the division of dataSize below
    // valid.
    const int32_t faces = std::max(request.faceCount, 1);
    const int32_t sourceMips = (request.flags & AsyncUploadManager::kSourceHasMips) != 0
                                   ? CalculateMipMapCount(request.width, request.height, 1)
                                   : 1;
    SharedTextureData* source =
        SharedTextureData::Create(kMemTexture, request.width, request.height, request.format,
                                  request.dataSize / uint32_t(faces), faces, sourceMips, true, false);
    // The smaller size wins, so neither side is overrun. The block of an uncompressed format is
    // one pixel longer than its images, so the two sizes need not be equal.
    std::memcpy(source->GetPixels(), request.data, std::min<size_t>(request.dataSize, source->GetDataSize()));
    const int32_t usage =
        int32_t((request.flags >> AsyncUploadManager::kUsageShift) & AsyncUploadManager::kUsageMask);
    const int chainCount = (request.flags & AsyncUploadManager::kHasSecondary) != 0 ? 2 : 1;
    uint8_t* at = out;
    for (int c = 0; c < chainCount; ++c)
    {
        const AsyncUploadManager::Request::ImageChain& chain = request.chains[c];
        // Picks the same pair of options as PrepareUploadData: the main chain is decompressed and
        // filtered, while the secondary chain and a baked lightmap keep their format and are not
        // filtered.
        const bool unscaled = c == 1 || usage == kBakedLightmapFormat;
        SharedTextureData* target = SharedTextureData::Create(kMemTexture, chain.width, chain.height, chain.format,
                                                              chain.imageSize, faces, request.GetMipCount(), true, true);
        for (int32_t face = 0; face < faces; ++face)
            for (int32_t mip = 0; mip < request.GetMipCount(); ++mip)
                source->ConvertImageInto(*target, face, mip, unscaled, !unscaled);
        // Only the images are copied, without the extra pixel at the end of the block. The
        // secondary chain follows directly behind the main one, so out must hold imageSize × faces
        // for each chain.
        std::memcpy(at, target->GetPixels(), size_t(chain.imageSize) * size_t(faces));
        at += size_t(chain.imageSize) * size_t(faces);
        target->Release();
    }
    source->Release();
}
} // namespace texture2d_streaming

void InstallStreamedImageConversion()
{
    AsyncUploadManager::SetConvertFunction(&texture2d_streaming::ConvertStreamedImages);
}

void Texture2D::WaitForStreamedUpload()
{
    const bool alternate = (m_Width != m_GPUWidth || m_Height != m_GPUHeight) && m_LightmapFormat != 6;
    // The ID map has no lock, so the entries are made here on awaking and not in
    // QueueStreamedUpload, which may run on the loading thread.
    TextureIDMap::Insert(m_TexID, this);
    if (alternate)
        TextureIDMap::Insert(m_AlternateTexID, this);
    if (m_PendingUpload == nullptr) // awoken without being read from a file
        QueueStreamedUpload();
    AsyncUploadManager::Request* request = m_PendingUpload;
    // The member is cleared before the wait, so the request is not reported as pending or waited
    // for a second time.
    m_PendingUpload = nullptr;
    GfxDevice* device = FindGfxDevice();
    if (request != nullptr && device != nullptr)
        device->SyncAsyncResourceUpload(request, m_PendingUploadTicket, gAsyncUploadBufferSizeMB);
    // Comes after the wait, when the device texture the settings belong to has been dealt with.
    ApplySettings();
    // Transfer may have made a block holding only the description. Without it GetEffectiveFormat
    // uses m_TextureFormat, and ReloadFromDisk sees that the CPU data is gone.
    ReleaseTextureData();
}

template <class TransferFunction> void Texture2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kSerializedVersion);
    // Makes the block private before its description and bytes are handed to the transfer.
    UnshareTextureData();

    // The stored description is taken from the block, not from the members. A texture without one
    // writes zeros and a single level.
    const bool hasData = m_TexData != nullptr;
    int32_t width = hasData ? m_TexData->GetWidth() : 0;
    int32_t height = hasData ? m_TexData->GetHeight() : 0;
    int32_t imageSize = hasData ? static_cast<int32_t>(m_TexData->GetImageSize()) : 0;
    int32_t format = hasData ? m_TexData->GetFormat() : 0;
    int32_t mipCount = hasData ? m_TexData->GetMipCount() : 1;
    int32_t imageCount = hasData ? m_TexData->GetImageCount() : 0;

    transfer.Transfer(width, "m_Width", kDescriptionFieldFlags);
    transfer.Transfer(height, "m_Height", kDescriptionFieldFlags);
    transfer.Transfer(imageSize, "m_CompleteImageSize", kDescriptionFieldFlags);
    transfer.Transfer(format, "m_TextureFormat", kFieldHiddenFlag);
    bool mipCountRead = false;
    if constexpr (TransferFunction::kIsConvertingRead)
    {
        // Old data has only a flag, so the number of levels is worked out from the device size:
        // 256×256 with the flag set gives 9, without it 1. mipCountRead then keeps m_MipCount from
        // being looked for in data that does not have it.
        if (transfer.StoredVersionAtMost(1))
        {
            bool mipMap = false;
            if (transfer.Transfer(mipMap, "m_MipMap"))
                mipCount = mipMap ? CalculateMipMapCount(GetGLTextureSize(width, true, format),
                                                         GetGLTextureSize(height, true, format), 1)
                                  : 1;
            mipCountRead = true;
        }
    }
    if (!mipCountRead)
        transfer.Transfer(mipCount, "m_MipCount", kDescriptionFieldFlags);
    transfer.Transfer(m_IsReadable, "m_IsReadable");
    transfer.Transfer(m_ReadAllowed, "m_ReadAllowed", kDescriptionFieldFlags);
    transfer.Align();
    transfer.Transfer(imageCount, "m_ImageCount", kDescriptionFieldFlags);
    transfer.Transfer(m_TextureDimension, "m_TextureDimension", kFieldHiddenFlag);
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    transfer.Transfer(m_LightmapFormat, "m_LightmapFormat");
    transfer.Transfer(m_ColorSpace, "m_ColorSpace");

    int32_t blobSize = 0;
    if constexpr (!TransferFunction::kIsReading)
    {
        // Counts the images only; the extra pixel at the end of the block is not stored. A block
        // without pixels writes a size of 0.
        if (hasData && m_TexData->HasPixels())
            blobSize = imageSize * imageCount;
        transfer.TransferTypelessDataSize(blobSize, "image data", kFieldHiddenFlag);
        transfer.TransferTypelessDataBytes(blobSize, hasData ? m_TexData->GetPixels() : nullptr);
        transfer.TransferStreamingInfo("m_StreamData", m_StreamData);
    }
    else
    {
        transfer.TransferTypelessDataSize(blobSize, "image data", kFieldHiddenFlag);
        // The old block and device textures go before the new description is taken over, so
        // nothing of the former size or format remains under this object.
        ReleaseTextureData();
        DeleteGpuTextures();

        // Stored sizes are checked against the description before anything is
        // allocated or read: a blob that disagrees is skipped, and the texture has no data.
        // Either both sides are zero (no data) or both are positive.
        const bool validDescription =
            width >= 0 && height >= 0 && (width == 0) == (height == 0) && width <= kMaxTextureEdge &&
            height <= kMaxTextureEdge && imageCount >= 0 && imageCount <= 6 && mipCount >= 1 &&
            mipCount <= CalculateMipMapCount(width, height, 1) && (width == 0 || IsValidTextureFormat(format));
        const uint64_t expectedImageSize =
            validDescription ? CalculateMipChainSize(width, height, format, mipCount) : 0;
        // An image size of 2 GB or more shows up as a negative int32_t; the cast through uint32_t
        // restores it. An empty blob is accepted, as streamed textures have one. Otherwise it must
        // hold every image: 6 images of 16384 bytes need exactly 98304.
        const bool consistent = validDescription &&
                                static_cast<uint64_t>(static_cast<uint32_t>(imageSize)) == expectedImageSize &&
                                (blobSize == 0 || static_cast<uint64_t>(blobSize) == expectedImageSize * imageCount);
        if (!consistent)
        {
            ErrorString(
                Format("Texture2D '%s' has pixel data that does not match its size and format; it is not loaded",
                       GetName()),
                GetInstanceID());
            // The bytes are still consumed, with no destination, so that m_StreamData is read from
            // its right place. The zeros below then describe an empty texture.
            transfer.TransferTypelessDataBytes(blobSize, nullptr);
            width = height = 0;
            format = 0;
            mipCount = 1;
            imageCount = 0;
            imageSize = 0;
            blobSize = 0;
        }

        m_Width = width;
        m_Height = height;
        m_TextureFormat = format;
        m_GPUWidth = GetGLTextureSize(width, mipCount > 1, format);
        m_GPUHeight = GetGLTextureSize(height, mipCount > 1, format);
        m_MipCount = mipCount;
        if (consistent)
        {
            // A readable texture gets memory even without stored bytes, as does one read with the
            // builtin resources option. Otherwise an empty blob leaves a block that only describes
            // the pixels.
            const bool allocate = blobSize != 0 || m_IsReadable || transfer.HasOption(kTransferBuiltinResources);
            m_TexData = SharedTextureData::Create(GetMemoryLabel() == kMemTextureCache ? kMemTextureCache : kMemTexture,
                                                  width, height, format, static_cast<uint32_t>(imageSize), imageCount,
                                                  mipCount, allocate && imageCount > 0, true);
            // A null target goes only with an empty blob: a non-empty one that passed the check
            // has at least one image, so its memory was allocated.
            transfer.TransferTypelessDataBytes(blobSize, m_TexData->HasPixels() ? m_TexData->GetPixels() : nullptr);
            // Only the reader for the other byte order swaps, and only over the bytes read, not
            // the extra pixel behind them.
            if constexpr (std::is_same_v<TransferFunction, SwappedBinaryReadTransfer>)
                SwapPixelUnits(m_TexData->GetPixels(), static_cast<size_t>(blobSize), format);
        }
        // An empty texture has a device size that may be 0 and then gets a texel size of 1 instead
        // of a division by zero.
        m_TexelSizeX = m_GPUWidth > 0 ? 1.0f / static_cast<float>(m_GPUWidth) : 1.0f;
        m_TexelSizeY = m_GPUHeight > 0 ? 1.0f / static_cast<float>(m_GPUHeight) : 1.0f;
        m_IsPowerOfTwo = IsPowerOfTwo(width) && IsPowerOfTwo(height);
        // Stays last, matching the writing branch above.
        transfer.TransferStreamingInfo("m_StreamData", m_StreamData);
    }
}
ROVED_IMPLEMENT_TRANSFER(Texture2D)

// ---- Texture ----

int32_t Texture2D::GetEffectiveFormat() const
{
    // The block's format wins while there is one. Without it, -1 stands for no format chosen and
    // is taken as ARGB32.
    if (m_TexData != nullptr)
        return m_TexData->GetFormat();
    return m_TextureFormat == -1 ? kTexFormatARGB32 : m_TextureFormat;
}

int32_t Texture2D::GetImageCount() const
{
    return m_TexData != nullptr ? m_TexData->GetImageCount() : 1;
}

// Falls back to the main ID, so callers can bind the result whether or not a second texture was
// made.
TextureID Texture2D::GetAlternateTextureID() const
{
    return m_AlternateUploaded ? m_AlternateTexID : m_TexID;
}

bool Texture2D::CanUseNPOTSize() const
{
    const GraphicsCaps& caps = GetGraphicsCapabilities();
    // Support 0 allows no such size and 2 allows all. At 1 an uncompressed texture passes without
    // mips and fails with them, and a compressed one also fails where the device wants powers of
    // two.
    if (caps.npotTextureSupport == 0)
        return false;
    if (caps.npotTextureSupport == 1 && caps.compressedTexturesNeedPowerOfTwo &&
        IsCompressedTextureFormat(GetEffectiveFormat()))
        return false;
    return HasMipMaps() ? caps.npotTextureSupport == 2 : caps.npotTextureSupport > 0;
}

void Texture2D::ApplySettings()
{
    // Changes the stored filter mode, and does so before the settings are sent, so the device is
    // not asked to filter a format it cannot.
    GLTextureSettings::ClearFilteringForFormat(m_TextureSettings, GetEffectiveFormat());
    const int32_t colorSpace = GetActiveTextureColorSpace();
    ApplyTextureSettings(m_TextureSettings, m_TexID, GetDimension(), HasMipMaps(), colorSpace, GetUsageMode(),
                         !m_IsPowerOfTwo);
    // Without the flag there is no device texture under the second ID to configure.
    if (m_AlternateUploaded)
        ApplyTextureSettings(m_TextureSettings, m_AlternateTexID, GetDimension(), HasMipMaps(), colorSpace,
                             GetUsageMode(), !m_IsPowerOfTwo);
}

void Texture2D::UnloadFromGfxDevice(bool force)
{
    // A texture released by a script is left alone by ordinary reloads; only a forced unload goes
    // on.
    if (m_ReleasedByScript && !force)
        return;
    DeleteGpuTextures();
}

void Texture2D::UploadToGfxDevice()
{
    if (m_ReleasedByScript)
        return;
    // The upload runs when there is a CPU block or the texture is readable; otherwise
    // ReloadFromDisk has taken over. Passing true requests the flags of a first upload.
    if (!ReloadFromDisk(m_TexData, m_IsReadable))
        UploadTexture(true);
}

bool Texture2D::ExtractImage(const ImageReference& destination, int32_t blitMode, bool chooseMip, int32_t image)
{
    ROVED_CHECK_OBJECT(m_TexData != nullptr, GetInstanceID(), false, "Texture is not accessible.");
    return m_TexData->ExtractImage(destination, blitMode, chooseMip, image);
}

void Texture2D::DeleteGpuTextures()
{
    GfxDevice* device = FindGfxDevice();
    if (m_Uploaded)
    {
        if (device != nullptr)
        {
            device->UnregisterTextureBytes(m_TexID);
            device->DeleteTexture(m_TexID);
        }
        // Cleared even without a device, so that the next upload counts as the first.
        m_Uploaded = false;
    }
    if (m_AlternateUploaded)
    {
        if (device != nullptr)
        {
            // GetAlternateTextureID looks at m_AlternateUploaded, so the flag may be cleared only
            // after these calls; earlier, they would get the main ID and delete the wrong texture.
            device->UnregisterTextureBytes(GetAlternateTextureID());
            device->DeleteTexture(GetAlternateTextureID());
        }
        m_AlternateUploaded = false;
    }
}

void Texture2D::UnshareTextureData()
{
    // A count of 1 means no upload shares the block, and it can be written in place.
    if (m_TexData == nullptr || m_TexData->GetRefCount() == 1)
        return;
    // Copied before the release, because our reference is what guarantees that the source still
    // exists during the copy.
    SharedTextureData* copy = SharedTextureData::CreateCopy(*m_TexData);
    m_TexData->Release();
    m_TexData = copy;
}

bool Texture2D::GetWriteImageReference(ImageReference& image, int32_t imageIndex, int32_t mip)
{
    if (m_TexData == nullptr)
        return false;
    // The reference handed out points into the block, so the block is made private first. It is
    // good only until the block is released or replaced.
    UnshareTextureData();
    return m_TexData->GetImageReference(image, imageIndex, mip);
}

// ---- Initialisation ----

bool Texture2D::InitTexture(int32_t width, int32_t height, int32_t format, int32_t options, int32_t imageCount,
                            int32_t mipCount, void* nativeTexture)
{
    // The cast covers both ends with one comparison: -1 turns into 4294967295 and is refused. An
    // edge of 0 is accepted.
    ROVED_CHECK_OBJECT(static_cast<uint32_t>(width) <= static_cast<uint32_t>(kMaxTextureEdge) &&
                           static_cast<uint32_t>(height) <= static_cast<uint32_t>(kMaxTextureEdge),
                       GetInstanceID(), false, "Texture has out of range width / height");
    ROVED_CHECK_OBJECT(IsValidTextureFormat(format), GetInstanceID(), false, "TextureFormat is invalid!");
    const bool mipmaps = (options & kTextureCreateMipmaps) != 0;
    uint32_t imageSize;
    if (mipCount == -1)
    {
        mipCount = mipmaps ? CalculateMipMapCount(GetGLTextureSize(width, true, format),
                                                  GetGLTextureSize(height, true, format), 1)
                           : 1;
        imageSize =
            mipmaps ? CalculateFullMipChainSize(width, height, format) : CalculateImageSize(width, height, format);
    }
    else
        imageSize =
            mipmaps ? CalculateFullMipChainSize(width, height, format) : CalculateImageSize(width, height, format);
    // Summed in 64 bits with the extra pixel, since the block must stay within 32 bits. One
    // 16384×16384 image at 4 bytes a pixel takes 1073741824 bytes, so four of them already exceed
    // the limit. A negative count is taken as 0 here and refused below.
    const uint64_t total = static_cast<uint64_t>(imageSize) * static_cast<uint64_t>(std::max(imageCount, 0)) +
                           GetBytesPerPixelOrZero(format);
    if (imageCount < 0 || total > std::numeric_limits<uint32_t>::max())
        return false;
    if (nativeTexture != nullptr)
    {
        if (GfxDevice* device = FindGfxDevice())
            device->RegisterNativeTexture(m_TexID, nativeTexture, kTexDim2D);
        // The pixels belong to the native texture, so no CPU block is made and m_TexData stays
        // null.
        options |= kTextureCreateNoStorage;
    }
    ReinitializeStorage(width, height, format, imageSize, options, imageCount, mipCount);
    return true;
}

void Texture2D::ReinitializeStorage(int32_t width, int32_t height, int32_t format, uint32_t imageSize, int32_t options,
                                    int32_t imageCount, int32_t mipCount)
{
    ReleaseTextureData();
    // When the device textures are kept, their uploaded flags stay set as well, and the next
    // upload goes out as an update rather than a first one.
    if (!(options & kTextureCreateKeepDeviceTextures))
        DeleteGpuTextures();
    m_CreationOptions = options;
    m_TextureDimension = kTexDim2D;
    m_Width = width;
    m_Height = height;
    m_TextureFormat = format;
    const bool mipmaps = (options & kTextureCreateMipmaps) != 0;
    m_GPUWidth = GetGLTextureSize(width, mipmaps, format);
    m_GPUHeight = GetGLTextureSize(height, mipmaps, format);
    m_MipCount = 1;
    // A count that does not fit falls back to a single level, not to the largest possible: 64×64
    // has 7 levels, so asking for 9 gives 1.
    if (mipCount >= 1 && CalculateMipMapCount(m_GPUWidth, m_GPUHeight, 1) >= mipCount)
        m_MipCount = mipCount;
    // The GPU size may allow a level more than the data's own chain holds (100×60
    // rounds up to 128×64); the data records only the levels its block has, so no
    // reader or upload goes past it.
    int32_t dataMips = m_MipCount;
    while (dataMips > 1 && CalculateMipChainSize(width, height, format, dataMips) > imageSize)
        --dataMips;
    if (!(options & kTextureCreateNoStorage))
        m_TexData = SharedTextureData::Create(kMemTexture, width, height, format, imageSize, imageCount, dataMips, true,
                                              !(options & kTextureCreateNoFill));
    m_TexelSizeX = 1.0f / static_cast<float>(std::max(m_GPUWidth, 1));
    m_TexelSizeY = 1.0f / static_cast<float>(std::max(m_GPUHeight, 1));
    m_IsPowerOfTwo = IsPowerOfTwo(m_Width) && IsPowerOfTwo(m_Height);
}

// ---- Uploads ----

SharedTextureData* Texture2D::MakeConvertedCopy(int32_t format, bool keepCompressed, bool filtered)
{
    const bool mips = HasMipMaps();
    const int32_t gpuWidth = GetGLTextureSize(m_Width, mips, GetEffectiveFormat());
    const int32_t gpuHeight = GetGLTextureSize(m_Height, mips, GetEffectiveFormat());
    // Counted from the device size, so the copy can have a level more than its source: 128×64 has
    // 8 levels where 100×60 has 7.
    const int32_t mipCount = mips ? CalculateMipMapCount(gpuWidth, gpuHeight, 1) : 1;
    const uint32_t imageSize = CalculateMipChainSize(gpuWidth, gpuHeight, format, mipCount);
    SharedTextureData* copy = SharedTextureData::Create(kMemTexture, gpuWidth, gpuHeight, format, imageSize,
                                                        m_TexData->GetImageCount(), mipCount, true, true);
    for (int32_t image = 0; image < m_TexData->GetImageCount(); ++image)
        for (int32_t mip = 0; mip < mipCount; ++mip)
            m_TexData->ConvertImageInto(*copy, image, mip, keepCompressed, filtered);
    return copy;
}

// Hands back two blocks, each with a reference the caller must give up, even when both are the
// same block. Needs pixels and a size above 0, which UploadTexture checks beforehand.
void Texture2D::PrepareUploadData(SharedTextureData*& main, SharedTextureData*& alternate)
{
    if (m_TextureDimension == 1)
        m_TextureDimension = kTexDim2D;
    const int32_t format = GetEffectiveFormat();
    const int32_t block = GetTextureFormatBlockSize(format);
    if (m_Width % block == 0 && m_Height % block == 0 && (m_IsPowerOfTwo || CanUseNPOTSize()))
    {
        // One reference for main and one for alternate, as UploadTexture gives them up separately.
        // With only one, the second release would take away the reference held by m_TexData.
        m_TexData->AddRef();
        m_TexData->AddRef();
        main = alternate = m_TexData;
        m_TexelSizeX = 1.0f / static_cast<float>(m_Width);
        m_TexelSizeY = 1.0f / static_cast<float>(m_Height);
        return;
    }
    main = nullptr;
    // The main copy is scaled with filtering, so compressed data is unpacked to RGBA32 for it; the
    // alternate below keeps its format.
    if (m_LightmapFormat != kBakedLightmapFormat)
        main = MakeConvertedCopy(IsCompressedTextureFormat(format) ? kTexFormatRGBA32 : format, false, true);
    alternate = MakeConvertedCopy(format, true, false);
    if (m_LightmapFormat == kBakedLightmapFormat)
    {
        // For a baked lightmap the copy in the stored format becomes the main texture. The
        // original block fills the other place with a reference of its own, so the caller can
        // release both as usual.
        main = alternate;
        m_TexData->AddRef();
        alternate = m_TexData;
    }
}

void Texture2D::UploadTexture(bool force)
{
    ROVED_CHECK_OBJECT_VOID(m_TexData != nullptr, GetInstanceID(), "No texture data available to upload");
    // Without a device (the headless player) nothing can be uploaded.
    GfxDevice* devicePointer = FindGfxDevice();
    // An empty texture stops here, before PrepareUploadData divides by its width and height.
    if (m_TexData->GetWidth() == 0 || m_TexData->GetHeight() == 0 || !m_TexData->HasPixels() ||
        devicePointer == nullptr)
        return;
    SharedTextureData* main = nullptr;
    SharedTextureData* alternate = nullptr;
    PrepareUploadData(main, alternate);
    if (m_LightmapFormat == kBakedLightmapFormat)
    {
        m_GPUWidth = main->GetWidth();
        m_GPUHeight = main->GetHeight();
        m_TexelSizeX = 1.0f / static_cast<float>(m_GPUWidth);
        m_TexelSizeY = 1.0f / static_cast<float>(m_GPUHeight);
    }
    GfxDevice& device = *devicePointer;
    const int32_t colorSpace = GetActiveTextureColorSpace();
    const uint32_t deviceFlag = (m_CreationOptions & kTextureCreateDeviceFlag) ? 4 : 0;
    auto upload = [&](SharedTextureData& data, TextureID id, uint32_t flags)
    {
        // Never more levels than the block holds.
        const int32_t mips =
            HasMipMaps() ? std::min(CalculateMipMapCount(data.GetWidth(), data.GetHeight(), 1), data.GetMipCount()) : 1;
        TextureUploadInfo info;
        info.texture = id;
        info.pixels = data.GetPixels();
        // The size of one image: the upload starts at the beginning of the block and covers the
        // first image only.
        info.imageSize = data.GetImageSize();
        info.width = data.GetWidth();
        info.height = data.GetHeight();
        info.mipCount = mips;
        info.format = data.GetFormat();
        info.uploadFlags = flags;
        info.lightmapFormat = m_LightmapFormat;
        info.colorSpace = colorSpace;
        info.masterTextureLimit = GetMasterTextureLimit();
        info.device = &device;
        UploadTexture2DData(info);
        TextureIDMap::Insert(id, this);
        ApplyTextureSettings(m_TextureSettings, id, GetDimension(), mips > 1, colorSpace, GetUsageMode(),
                             !IsPowerOfTwo(data.GetWidth()) || !IsPowerOfTwo(data.GetHeight()));
    };

    // Forced or first uploads send 3, updates 1; a readable texture adds 16. A readable texture's
    // first upload without the device option is 3 | 16 = 19. The expression reads m_Uploaded, so
    // the flag is set afterwards.
    upload(*main, m_TexID, ((force || !m_Uploaded) ? 3u : 1u) | deviceFlag | (m_IsReadable ? 16u : 0u));
    m_Uploaded = true;
    // The reference is handed to the device instead of being dropped here, as the upload may still
    // need the pixels. main must not be used after this.
    device.ReleaseSharedTextureData(main);

    // No second texture is needed when the main one has the data's own size, nor for a baked
    // lightmap. The alternate was never given to the device, so its reference is dropped directly.
    if (m_LightmapFormat == kBakedLightmapFormat ||
        (m_TexData->GetWidth() == m_GPUWidth && m_TexData->GetHeight() == m_GPUHeight))
        alternate->Release();
    else
    {
        upload(*alternate, m_AlternateTexID, ((force || !m_AlternateUploaded) ? 3u : 1u) | deviceFlag);
        m_AlternateUploaded = true;
        device.ReleaseSharedTextureData(alternate);
    }
    device.SetTextureName(m_TexID, GetName());
    // Last, because the size test above still reads m_TexData. From here on a non-readable texture
    // has no CPU copy, and UploadToGfxDevice goes through ReloadFromDisk.
    if (!m_IsReadable)
        ReleaseTextureData();
}

void Texture2D::RebuildMipMap()
{
    if (!(m_CreationOptions & kTextureCreateMipmaps) && !HasMipMaps())
        return;
    if (m_TexData == nullptr)
        return;
    ROVED_CHECK_OBJECT_VOID(!IsCompressedTextureFormat(GetEffectiveFormat()), GetInstanceID(),
                            "Rebuilding mipmaps of compressed textures is not supported");
    // The levels are written in place below, so a block shared with an upload in flight is copied
    // first.
    UnshareTextureData();
    if (!m_TexData->HasPixels() || m_TexData->GetWidth() <= 0 || m_TexData->GetHeight() <= 0)
        return;
    // Only as many levels as the block holds are built.
    const int32_t levels = CalculateMipMapCount(m_TexData->GetWidth(), m_TexData->GetHeight(), 1);
    // The chain is built whole or not at all: 64×64 needs 7 levels, and building them in a block
    // with fewer would write into the next image or past the end.
    if (m_TexData->GetMipCount() < levels)
        return;
    // Each image has its own chain, built from its level 0, which is left as the source.
    for (int32_t image = 0; image < m_TexData->GetImageCount(); ++image)
        BuildImageMipChain(m_TexData->GetPixels() + m_TexData->GetLevelOffset(image, 0), m_TexData->GetWidth(),
                           m_TexData->GetHeight(), 1, m_TexData->GetFormat());
}

void Texture2D::RebuildMipsAndUpload()
{
    // Rebuilt before the upload, which sends the new levels and then drops the CPU copy of a
    // non-readable texture.
    RebuildMipMap();
    UploadTexture(false);
}
