#pragma once

#include "Runtime/Textures/Texture.h"

#include <cstdint>

// A volume texture of an uncompressed format: the levels one after the other,
// each level's slices one after the other, in one block owned by the object.
class Texture3D : public Texture
{
    ROVED_DECLARE_OBJECT_CLASS(Texture3D, Texture, ClassID::Texture3D)
    ROVED_DECLARE_TRANSFER()
public:
    Texture3D(MemoryLabel label, ObjectCreationMode mode);
    ~Texture3D() override;

    // ---- Object ----
    void CleanupBeforeDelete() override;
    void AwakeAfterLoad(int32_t awakeMode) override;
    void ResetToDefaults() override;
    int GetMemorySize() const override { return static_cast<int>(m_DataSize); }

    // ---- Texture ----
    int32_t GetDataWidth() const override { return m_Width; }
    int32_t GetDataHeight() const override { return m_Height; }
    int32_t GetImageCount() const override { return m_Depth; }
    int32_t GetDimension() const override { return kTexDim3D; }
    void UnloadFromGfxDevice(bool force) override;
    void UploadToGfxDevice() override;
    bool ExtractImage(const ImageReference& destination, int32_t blitMode, bool chooseMip, int32_t image) override;

    bool InitTexture(int32_t width, int32_t height, int32_t depth, int32_t format, bool mipChain);
    void UploadTexture(bool force);
    void Apply(bool updateMipmaps);
    void RebuildMipMap();

    int32_t GetDepth() const { return m_Depth; }
    int32_t GetFormat() const { return m_Format; }
    uint8_t* GetPixels() { return m_Pixels; }
    const uint8_t* GetPixels() const { return m_Pixels; }
    uint32_t GetDataSize() const { return m_DataSize; }
    bool IsUploaded() const { return m_Uploaded; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }

    static constexpr int32_t kMaxEdge = 2048;

private:
    void FreePixels();
    void DeleteGpuTexture();

    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_Depth = 0;
    int32_t m_Format = 5;
    // The levels plus one spare pixel at the end.
    uint8_t* m_Pixels = nullptr;
    uint32_t m_DataSize = 0;
    bool m_Uploaded = false;
    bool m_IsReadable = true;
};
