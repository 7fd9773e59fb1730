#pragma once

#include "Runtime/Textures/Texture.h"

// Stands for the platform's reduced-resolution render surface so that it can be
// drawn like any texture. Never loaded from data: the platform layer sets its
// texture ID and its surface's size. The screen manager makes it on first request
// (GetLowerResBlitTexture); it lives as a hidden engine object until the object
// cleanup.
class LowerResBlitTexture : public Texture
{
public:
    LowerResBlitTexture(MemoryLabel label, ObjectCreationMode mode);
    ~LowerResBlitTexture() override;

    // Made, registered, reset and awoken as the screen manager asks, hidden and
    // never saved.
    static LowerResBlitTexture* Create();
    // The screen manager finds its texture through these (installed by the
    // texture classes' registration).
    static void InstallScreenManagerFunctions();

    // The texture ID belongs to the platform's surface: it leaves the texture-ID
    // map and is not given back to the device.
    void CleanupBeforeDelete() override;

    void SetTextureID(TextureID texture) { m_TexID = texture; }
    void SetSize(int32_t width, int32_t height)
    {
        m_Width = width;
        m_Height = height;
    }

    void ApplySettings() override {}
    int32_t GetDataWidth() const override { return m_Width; }
    int32_t GetDataHeight() const override { return m_Height; }
    // Two-dimensional.
    int32_t GetDimension() const override { return 2; }
    void UnloadFromGfxDevice(bool) override {}
    void UploadToGfxDevice() override {}
    bool ExtractImage(const ImageReference&, int32_t, bool, int32_t) override { return false; }
    virtual bool QueryFalse39() const { return false; }

private:
    int32_t m_Width = 0;
    int32_t m_Height = 0;
};
