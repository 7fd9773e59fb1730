#pragma once

#include "External/GIKit/EnlightenUpdate.h"

#include <cstdint>

class Texture2D;

// How the kit writes a system's solved output straight into the pixel memory of an
// engine atlas texture: the address of the system's place in the atlas and the
// atlas's row pitch. The kit's notifications do nothing: the engine uploads the
// atlases on its own schedule.
class RovedGPUTextureUpdater : public Enlighten::IGpuTextureUpdater
{
public:
    // Through the kit's allocator ("RovedGPUTextureUpdater").
    static RovedGPUTextureUpdater* Create(int32_t kind, int32_t pitch, void* data, int32_t width, int32_t height,
                                          int32_t colourSpace, int32_t format, int32_t outputIndex);

    void Release() override;
    ~RovedGPUTextureUpdater() override = default;
    void* GetTextureData() override { return m_Data; }
    int32_t GetRowPitch() override { return m_Pitch; }
    int32_t GetSlicePitch() override { return 0; }
    bool IsWriteCombined() override { return true; }
    void BeginWrite() override {}
    void EndWrite() override {}
    void BeginCommit() override {}
    void EndCommit() override {}
    bool IsKind(int32_t kind) const override { return m_Kind == kind; }

    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    int32_t GetColourSpace() const { return m_ColourSpace; }
    int32_t GetFormat() const { return m_Format; }
    int32_t GetOutputIndex() const { return m_OutputIndex; }

private:
    RovedGPUTextureUpdater() = default;

    int32_t m_Kind = 0;
    int32_t m_Pitch = 0;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    void* m_Data = nullptr;
    int32_t m_ColourSpace = 0;
    int32_t m_Format = 0;
    int32_t m_OutputIndex = 0;
};

// One kit output: owns its updater.
class RovedGPUTexture : public Enlighten::IGpuTexture
{
public:
    // Null (allocating nothing) for a null updater.
    static RovedGPUTexture* Create(RovedGPUTextureUpdater* updater);

    void Release() override;
    ~RovedGPUTexture() override = default;
    Enlighten::IGpuTextureUpdater* GetUpdater() override { return m_Updater; }

private:
    explicit RovedGPUTexture(RovedGPUTextureUpdater* updater) : m_Updater(updater) {}

    RovedGPUTextureUpdater* m_Updater;
};

// Texture types of the GI code.
enum GITextureType : int32_t
{
    kGITextureIrradianceSizing = 0,
    kGITextureAlbedo = 1,
    kGITextureEmission = 2,
    kGITextureIrradiance = 3,
    kGITextureDirectionality = 4,
    kGITextureInputPoints = 7,
};

// A hidden, never saved RGBA32 texture without mips, all zero and uploaded; types 2
// and 3 are RGBM and linear, others plain and gamma; types 0, 1, 2 and 7 point filtered.
Texture2D* CreateGITexture(int32_t width, int32_t height, int32_t type, const char* name);
