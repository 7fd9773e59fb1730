#pragma once

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <cstdint>

class GfxDevice;

// Hands one cube upload (six faces of faceSize bytes each) to the device.
void UploadCubemapData(TextureID texture, const void* pixels, size_t totalSize, int32_t faceSize, int32_t edge,
                       int32_t format, int32_t mipCount, uint32_t flags, int32_t colorSpace, GfxDevice& device);

// A cube texture: six square faces of equal size, images 0-5 of the pixel data
// in the device's face order, each with its full mip chain.
class Cubemap : public Texture2D
{
    ROVED_DECLARE_OBJECT_CLASS(Cubemap, Texture2D, ClassID::Cubemap)
    ROVED_DECLARE_TRANSFER()
public:
    Cubemap(MemoryLabel label, ObjectCreationMode mode);
    ~Cubemap() override;

    int32_t GetImageCount() const override { return 6; }
    int32_t GetDimension() const override { return kTexDimCube; }
    // Faces must be square powers of two; there are always six.
    bool InitTexture(int32_t width, int32_t height, int32_t format, int32_t options, int32_t imageCount,
                     int32_t mipCount, void* nativeTexture = nullptr) override;
    void UploadTexture(bool force) override;
    // Streamed cubes are never converted: six faces of the GPU edge, clamped.
    void FillUploadDescriptor(AsyncUploadManager::Request& request) override;
    void RebuildMipMap();

    const dynamic_array<PPtr<Texture2D>>& GetSourceTextures() const { return m_SourceTextures; }

private:
    dynamic_array<PPtr<Texture2D>> m_SourceTextures;
};
