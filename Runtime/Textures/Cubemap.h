#pragma once

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <cstdint>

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
    void RebuildMipMap();

    const dynamic_array<PPtr<Texture2D>>& GetSourceTextures() const { return m_SourceTextures; }

private:
    dynamic_array<PPtr<Texture2D>> m_SourceTextures;
};
