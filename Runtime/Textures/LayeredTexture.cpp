#include "Runtime/Textures/LayeredTexture.h"

#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/ImageBlitting.h"
#include "Runtime/Textures/TextureFormat.h"

#include <bit>

LayeredTexture::~LayeredTexture()
{
    FreePixels();
}

// ---- Object ----

void LayeredTexture::CleanupBeforeDelete()
{
    DeleteGpuTexture();
    Texture::CleanupBeforeDelete();
}

void LayeredTexture::AwakeAfterLoad(int32_t awakeMode)
{
    Texture::AwakeAfterLoad(awakeMode);
    if (m_Pixels != nullptr || (awakeMode & ~4) != 0)
        UploadTexture(false);
}

void LayeredTexture::ResetToDefaults()
{
    Texture::ResetToDefaults();
    m_TextureSettings.Reset();
}

// ---- Texture ----

void LayeredTexture::UnloadFromGfxDevice(bool)
{
    DeleteGpuTexture();
}

void LayeredTexture::UploadToGfxDevice()
{
    if (!ReloadFromDisk(nullptr, m_IsReadable))
        UploadTexture(true);
}

bool LayeredTexture::ExtractImage(const ImageReference& destination, int32_t blitMode, bool, int32_t)
{
    if (m_Pixels == nullptr)
        return false;
    ImageReference source(m_Width, m_Height, m_Width * GetBytesFromTextureFormat(m_Format), m_Format, m_Pixels);
    BlitImage(destination, source, blitMode);
    return true;
}

void LayeredTexture::Apply(bool updateMipmaps)
{
    if (updateMipmaps)
        RebuildMipMap();
    UploadTexture(false);
}

// ---- The block ----

bool LayeredTexture::IsPowerOfTwoEdge(int32_t value)
{
    return value > 0 && std::has_single_bit(static_cast<uint32_t>(value));
}

uint8_t* LayeredTexture::AllocatePixelBlock(uint64_t size)
{
    return static_cast<uint8_t*>(AllocateWithOptions(size, 32, kMemTexture, kAllocateOptionMayFail, __FILE__, __LINE__));
}

void LayeredTexture::FreePixels()
{
    if (m_Pixels != nullptr)
        ROVED_FREE(kMemTexture, m_Pixels);
    m_Pixels = nullptr;
}

void LayeredTexture::DeleteGpuTexture()
{
    if (!m_Uploaded)
        return;
    if (GfxDevice* device = FindGfxDevice())
    {
        device->UnregisterTextureBytes(m_TexID);
        device->DeleteTexture(m_TexID);
    }
    m_Uploaded = false;
}

void LayeredTexture::AdoptPixels(uint8_t* pixels, uint32_t dataSize, int32_t width, int32_t height, int32_t depth,
                                 int32_t format, int32_t mipCount)
{
    FreePixels();
    DeleteGpuTexture();
    m_Width = width;
    m_Height = height;
    m_Depth = depth;
    m_Format = format;
    m_MipCount = mipCount;
    m_Pixels = pixels;
    m_DataSize = dataSize;
    UpdateTexelSize();
}

void LayeredTexture::UpdateTexelSize()
{
    m_TexelSizeX = m_Width > 0 ? 1.0f / static_cast<float>(m_Width) : 1.0f;
    m_TexelSizeY = m_Height > 0 ? 1.0f / static_cast<float>(m_Height) : 1.0f;
}
