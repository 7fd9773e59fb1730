/*
 * Builds the objects through which the kit reaches engine pixel memory, and the cleared engine
 * textures of the GI code. An updater is filled in first and then handed to a texture object,
 * which owns it from then on, so releasing the texture releases both. The pixel pointer inside an
 * updater is only borrowed and is never freed here. Objects from either Create must end through
 * Release, because they live in memory from the kit's allocator and not from plain new.
 */
#include "Runtime/GI/Enlighten/RovedGPUTexture.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureFormat.h"

#include <cstring>
#include <new>

// ---- Updater and texture ----
RovedGPUTextureUpdater* RovedGPUTextureUpdater::Create(int32_t kind, int32_t pitch, void* data, int32_t width,
                                                       int32_t height, int32_t colourSpace, int32_t format,
                                                       int32_t outputIndex)
{
    void* memory = Geo::GeoAlignedMalloc(sizeof(RovedGPUTextureUpdater), 8, "RovedGPUTextureUpdater");
    if (memory == nullptr)
        return nullptr;
    auto* updater = new (memory) RovedGPUTextureUpdater();
    updater->m_Kind = kind;
    updater->m_Pitch = pitch;
    updater->m_Data = data;
    updater->m_Width = width;
    updater->m_Height = height;
    updater->m_ColourSpace = colourSpace;
    updater->m_Format = format;
    updater->m_OutputIndex = outputIndex;
    return updater;
}

void RovedGPUTextureUpdater::Release()
{
    // The destructor has to be called by hand, since the object was built with placement new, and
    // it must run before its memory is freed. The pointer is dead once this returns.
    this->~RovedGPUTextureUpdater();
    Geo::GeoAlignedFree(this, "RovedGPUTextureUpdater this");
}

RovedGPUTexture* RovedGPUTexture::Create(RovedGPUTextureUpdater* updater)
{
    if (updater == nullptr)
        return nullptr;
    void* memory = Geo::GeoAlignedMalloc(sizeof(RovedGPUTexture), 8, "RovedGPUTexture");
    // Ownership passes only when the object is constructed. If this allocation fails, the updater
    // still belongs to the caller.
    return memory == nullptr ? nullptr : new (memory) RovedGPUTexture(updater);
}

void RovedGPUTexture::Release()
{
    if (m_Updater != nullptr)
    {
        m_Updater->Release();
        m_Updater = nullptr;
    }
    this->~RovedGPUTexture();
    Geo::GeoAlignedFree(this, "RovedGPUTexture this");
}

// ---- Engine textures ----
Texture2D* CreateGITexture(int32_t width, int32_t height, int32_t type, const char* name)
{
    auto* texture = static_cast<Texture2D*>(
        Object::CreateByClassID(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    if (texture == nullptr)
        return nullptr;
    texture->ResetToDefaults();
    texture->AwakeAfterLoad(kAwakeFromCode);
    texture->SetHideFlags(61);
    texture->InitTexture(width, height, kTexFormatRGBA32, 0, 1, -1, nullptr);
    texture->SetName(name);
    const bool rgbm = type == kGITextureEmission || type == kGITextureIrradiance;
    texture->SetLightmapFormat(rgbm ? 2 : 0);
    texture->SetColorSpace(rgbm ? 0 : 1);
    texture->UnshareTextureData();
    ImageReference image;
    // Without a writable image the clear is skipped, yet the upload and the settings below still
    // happen.
    if (texture->GetWriteImageReference(image, 0, 0) && !image.IsEmpty())
        for (int32_t y = 0; y < image.height; ++y)
            std::memset(image.GetRow(y), 0, size_t(image.width) * 4);
    texture->UploadWithoutMips();
    if (type == kGITextureIrradianceSizing || type == kGITextureAlbedo || type == kGITextureEmission ||
        type == kGITextureInputPoints)
        texture->SetFilterMode(0);
    return texture;
}
