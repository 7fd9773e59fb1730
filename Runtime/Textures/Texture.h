#pragma once

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/GfxDevice/AsyncUploadManager.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
// The texture dimension values (kTexDim2D ...) are the shader properties' ones.
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <cstdint>

class GfxDevice;
class SharedTextureData;
struct ImageReference;
struct ShaderTextureSource;

// Sampler settings of a texture, stored as "GLTextureSettings".
struct GLTextureSettings
{
    int32_t m_FilterMode = 1; // 0 point, 1 bilinear, 2 trilinear
    int32_t m_Aniso = 1;      // 0: off
    float m_MipBias = 0.0f;
    int32_t m_WrapMode = 0; // 0 repeat, 1 clamp

    static const char* GetTypeString() { return "GLTextureSettings"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    void Reset();
    void CheckConsistency();
    // The level a device texture is given after the process-wide limits.
    int32_t GetEffectiveAniso() const;

    void ApplyOnDevice(GfxDevice& device, TextureID texture, int32_t dimension, bool hasMips, int32_t colorSpace,
                       int32_t usageMode, bool nonPowerOfTwo) const;
    // Point filtering for half and float formats the device cannot filter.
    static void ClearFilteringForFormat(GLTextureSettings& settings, int32_t textureFormat);
    // The same for a render texture format: half formats and depth, float formats,
    // and depth textures the device cannot filter.
    static void ClearFilteringForRenderFormat(int32_t& filterMode, int32_t renderTextureFormat);
};

// ---- Render texture formats (RenderTextureFormat values) ----
// Depth and shadow map.
bool IsDepthRenderFormat(int32_t format);
// Depth, shadow map and the half formats (ARGBHalf, RGHalf, RHalf).
bool IsHalfRenderFormatOrDepth(int32_t format);
// ARGBFloat, RGFloat and RFloat.
bool IsFloatRenderFormat(int32_t format);

// Pushes the sampler settings of a texture to the current graphics device (none:
// nothing), whenever the texture applies its settings and after an upload.
void ApplyTextureSettings(const GLTextureSettings& settings, TextureID texture, int32_t dimension, bool hasMips,
                          int32_t colorSpace, int32_t usageMode, bool nonPowerOfTwo);

// The abstract base of every texture kind: the device handle, sampler settings,
// texel size, mip count, colour space and the process-wide quality controls.
class Texture : public NamedObject
{
    ROVED_DECLARE_OBJECT_CLASS(Texture, NamedObject, ClassID::Texture)
    ROVED_DECLARE_TRANSFER()
public:
    Texture(MemoryLabel label, ObjectCreationMode mode);
    ~Texture() override;

    void CleanupBeforeDelete() override;
    void CheckConsistency() override;
    void ResetToDefaults() override;
    bool IsReferenceScanExempt() const override { return true; }

    virtual void ApplySettings();
    virtual TextureID GetAlternateTextureID() const { return m_TexID; }
    virtual int32_t GetGPUWidth() const { return GetDataWidth(); }
    virtual int32_t GetGPUHeight() const { return GetDataHeight(); }
    virtual bool HasAlternateTexture() const { return false; }
    virtual bool HasMipMaps() const { return m_MipCount > 1; }
    virtual int32_t GetMipmapCount() const { return m_MipCount; }
    virtual int32_t GetUsageMode() const { return 2; }
    virtual bool CanUseNPOTSize() const { return false; }
    virtual int32_t GetDataWidth() const = 0;
    virtual int32_t GetDataHeight() const = 0;
    virtual int32_t GetImageCount() const { return 1; }
    virtual int32_t GetDimension() const = 0;
    virtual void UnloadFromGfxDevice(bool force) = 0;
    virtual void UploadToGfxDevice() = 0;
    virtual bool ExtractImage(const ImageReference& destination, int32_t blitMode, bool chooseMip, int32_t image) = 0;
    // The upload still in flight for this texture's pixels and its completion
    // ticket; null (and ticket 0) for kinds that never stream.
    virtual AsyncUploadManager::Request* GetPendingUpload(uint32_t& ticket) const
    {
        ticket = 0;
        return nullptr;
    }

    TextureID GetTextureID() const { return m_TexID; }
    const GLTextureSettings& GetSettings() const { return m_TextureSettings; }
    GLTextureSettings& GetSettings() { return m_TextureSettings; }
    int32_t GetLightmapFormat() const { return m_LightmapFormat; }
    int32_t GetStoredColorSpace() const { return m_ColorSpace; }
    // The colour space the device is told: the stored one while rendering in linear space.
    int32_t GetActiveTextureColorSpace() const;
    float GetTexelSizeX() const { return m_TexelSizeX; }
    float GetTexelSizeY() const { return m_TexelSizeY; }
    // The texel size scripts see: of the data when an alternate texture exists.
    void GetScriptTexelSize(float& x, float& y) const;

    void SetFilterMode(int32_t mode);
    void SetAnisoLevel(int32_t level);
    void SetWrapMode(int32_t mode);
    void SetLightmapFormat(int32_t format);
    void SetColorSpace(int32_t space);
    void SetStoredColorSpace(int32_t space) { m_ColorSpace = space; }

    // ---- Process-wide quality controls ----
    static void SetMasterTextureLimit(int32_t limit, bool reloadTextures);
    static int32_t GetMasterTextureLimit();
    static void SetAnisotropicFiltering(int32_t mode) { SetAnisotropicFilteringMode(mode, false); }
    static void SetAnisotropicFilteringMode(int32_t mode, bool force);
    static int32_t GetAnisotropicFilteringMode();
    static void SetGlobalAnisoLimits(int32_t minimum, int32_t maximum);
    static void GetGlobalAnisoLimits(int32_t& minimum, int32_t& maximum);
    static void ReloadAll(bool unload, bool upload, bool forceUnload);

protected:
    // Re-reads a persistent texture whose CPU data is gone; false when it has data or is readable.
    bool ReloadFromDisk(const SharedTextureData* data, bool readable);

    GLTextureSettings m_TextureSettings;
    TextureID m_TexID;
    int32_t m_LightmapFormat = 0;
    int32_t m_ColorSpace = 0;
    float m_TexelSizeX = 1.0f;
    float m_TexelSizeY = 1.0f;
    int32_t m_MipCount = 1;
};

// The textures uploaded to the device, by their IDs (main and alternate).
namespace TextureIDMap
{
void Create();
void Destroy();
// Adds the ID unless present; an existing entry is kept.
void Insert(TextureID id, Texture* texture);
// Whether the ID was present.
bool Erase(TextureID id);
size_t GetCount();
bool Contains(TextureID id);
} // namespace TextureIDMap

// ---- 2D uploads shared by the texture kinds ----
struct TextureUploadInfo
{
    TextureID texture;
    const uint8_t* pixels = nullptr;
    uint32_t imageSize = 0; // bytes of the whole mip chain of one image
    int32_t width = 0;
    int32_t height = 0;
    int32_t mipCount = 1;
    int32_t format = 0;
    uint32_t uploadFlags = 0;
    int32_t lightmapFormat = 0;
    int32_t colorSpace = 0;
    int32_t masterTextureLimit = 0;
    GfxDevice* device = nullptr;
};
// Skips the top levels the master limit asks for (never below 8 texels) and those
// the device cannot hold, then uploads the rest.
bool UploadTexture2DData(const TextureUploadInfo& info);

// Device edge size of a 2D texture: block rounding, then power of two where needed.
int32_t GetGLTextureSize(int32_t size, bool mipmapped, int32_t format);
// The first mip level of a width × height source not larger than the target.
int32_t ChooseSourceMipForSize(int32_t width, int32_t height, int32_t targetWidth, int32_t targetHeight);

// What a texture property bound to the texture with this instance ID takes
// (the texture is loaded when it is not yet); false when there is no texture.
namespace texture_globals
{
bool ResolveTextureForSheet(int32_t instanceID, bool mainTexture, ShaderTextureSource& source);
}

// The texture of the instance ID: the registry's, else loaded through the
// persistent manager; null when it is no texture.
Texture* FindTextureByInstanceID(int32_t instanceID);

// Registers Texture, Texture2D and the other texture kinds with the class registry.
void RegisterRuntimeTexturesClasses();
// The render, cube, array and volume texture kinds (part of the call above).
void RegisterTextureKindClasses();
