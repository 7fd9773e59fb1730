#pragma once

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Textures/Texture.h"

#include <cstddef>
#include <cstdint>

struct ShaderPassContext;
class ShaderPropertySheet;

// Colour formats of render textures (values 0-22).
enum RenderTextureFormat : int32_t
{
    kRTFormatARGB32 = 0,
    kRTFormatDepth = 1,
    kRTFormatARGBHalf = 2,
    kRTFormatShadowMap = 3,
    kRTFormatRGB565 = 4,
    kRTFormatARGB4444 = 5,
    kRTFormatARGB1555 = 6,
    kRTFormatDefault = 7,
    kRTFormatA2R10G10B10 = 8,
    kRTFormatDefaultHDR = 9,
    kRTFormatRGBAUShort = 10,
    kRTFormatARGBFloat = 11,
    kRTFormatRGFloat = 12,
    kRTFormatRGHalf = 13,
    kRTFormatRFloat = 14,
    kRTFormatRHalf = 15,
    kRTFormatR8 = 16,
    kRTFormatARGBInt = 17,
    kRTFormatRGInt = 18,
    kRTFormatRInt = 19,
    kRTFormatBGRA32 = 20,
    kRTFormatVideo = 21,
    kRTFormatR11G11B10Float = 22,
    kRTFormatCount = 23,
};

enum RenderTextureDepthFormat : int32_t
{
    kDepthFormatNone = 0,
    kDepthFormat16 = 1,
    kDepthFormat24 = 2,
};

// Flags of RenderTexture::SetActive.
enum RenderTextureActivateFlags : uint32_t
{
    kRTActivateKeepViewport = 1,
    kRTActivateResolveBound = 2,
    kRTActivateColorNotNeeded = 4,
    kRTActivateDepthNotNeeded = 8,
    kRTActivateDeviceFlag16 = 16,
    kRTActivateNoResolve = 32,
};

// Load action of a surface whose previous contents are not needed.
constexpr uint8_t kSurfaceLoadActionDontCare = 2;

// Bytes of a render texture's colour and depth buffers (before anti-aliasing).
size_t GetRenderTextureMemorySize(int32_t width, int32_t height, int32_t volumeDepth, int32_t colorFormat,
                                  int32_t depthFormat, int32_t dimension, bool mipmapped);

// A texture that lives only on the graphics device: a colour buffer, an optional
// multisample resolve buffer and a depth buffer, made by Create and bound by
// SetActive. Its settings are frozen while the surfaces exist.
class RenderTexture : public Texture
{
    ROVED_DECLARE_OBJECT_CLASS(RenderTexture, Texture, ClassID::RenderTexture)
    ROVED_DECLARE_TRANSFER()
public:
    RenderTexture(MemoryLabel label, ObjectCreationMode mode);
    ~RenderTexture() override;

    // ---- Object ----
    void CleanupBeforeDelete() override;
    void AwakeAfterLoad(int32_t awakeMode) override;
    int GetMemorySize() const override;

    // ---- Texture ----
    void ApplySettings() override;
    int32_t GetUsageMode() const override { return m_ShadowSamplingMode; }
    int32_t GetDataWidth() const override { return m_Width; }
    int32_t GetDataHeight() const override { return m_Height; }
    int32_t GetImageCount() const override;
    int32_t GetDimension() const override { return m_Dimension; }
    void UnloadFromGfxDevice(bool) override {}
    void UploadToGfxDevice() override {}
    bool ExtractImage(const ImageReference&, int32_t, bool, int32_t) override { return false; }

    // ---- Settings ----
    void SetWidth(int32_t width);
    void SetHeight(int32_t height);
    void SetAntiAliasing(int32_t samples);
    void SetDepthFormat(int32_t format);
    void SetColorFormat(int32_t format);
    void SetDimension(int32_t dimension);
    void SetMipMap(bool mipmapped);
    void SetGenerateMips(bool generate);
    void SetSRGBReadWrite(bool srgb);
    void SetVRUsage(int32_t usage);
    void SetShadowSamplingMode(int32_t mode);
    void SetVolumeDepth(int32_t depth) { m_VolumeDepth = depth; }
    void SetRandomWrite(bool enable) { m_RandomWrite = enable; }
    void SetScriptHint(bool hint) { m_ScriptHint = hint; }
    void SetPoolDepthHint(bool hint) { m_PoolDepthHint = hint; }
    void SetFlipWhenActive(bool flip) { m_FlipWhenActive = flip; }

    int32_t GetAntiAliasing() const { return m_AntiAliasing; }
    int32_t GetColorFormat() const { return m_ColorFormat; }
    int32_t GetDepthFormat() const { return m_DepthFormat; }
    int32_t GetVolumeDepth() const { return m_VolumeDepth; }
    bool GetMipMap() const { return m_MipMap; }
    bool GetGenerateMips() const { return m_GenerateMips; }
    bool GetSRGBReadWrite() const { return m_SRGB; }
    bool GetScriptHint() const { return m_ScriptHint; }
    TextureID GetDepthTextureID() const { return m_DepthTextureID; }
    bool IsDepthSampleable() const { return m_DepthSampleable; }
    bool IsCreated() const { return m_ColorSurface != nullptr || m_DepthSurface != nullptr; }
    RenderSurfaceBase* GetColorSurface() const { return m_ColorSurface; }
    RenderSurfaceBase* GetResolvedSurface() const { return m_ResolvedSurface; }
    RenderSurfaceBase* GetDepthSurface() const { return m_DepthSurface; }
    int32_t GetRegisteredSize() const { return m_RegisteredSize; }

    // ---- Surfaces ----
    bool Create();
    void Release();
    static void ReleaseAll();
    void DiscardContents(bool color, bool depth);
    void DiscardAllContents() { DiscardContents(true, true); }
    void ResolveAntiAliasedSurface();
    bool IsMipmapAllowed(bool mipmapped) const;
    void UpdateTexelSizeAndMipCount(bool mipmapped);
    void CorrectVerticalTexelSize(bool flipped);

    // ---- The current render target ----
    static bool SetActive(RenderTexture* texture, int32_t mipLevel = 0, int32_t cubeFace = -1, int32_t depthSlice = 0,
                          uint32_t flags = 0);
    static void SetActiveSurfaces(int32_t colorCount, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth,
                                  RenderTexture* texture, int32_t mipLevel, int32_t cubeFace, int32_t depthSlice,
                                  uint32_t flags);
    static RenderTexture* GetActive(int32_t index = 0);

    // ---- Copies ----
    void GrabFromActiveTarget(int32_t x, int32_t y, int32_t width, int32_t height);
    void ClipGrabRect(int32_t& x, int32_t& y, int32_t& width, int32_t& height) const;

    // ---- Hooks of the rendering pipeline ----
    // Told before a texture's buffers or the whole texture go away (cameras that
    // target them drop them).
    using SurfaceGoneCallback = void (*)(RenderSurfaceBase* colorSurface, RenderSurfaceBase* depthSurface,
                                         RenderTexture* texture);
    using TextureGoneCallback = void (*)(RenderTexture* texture);
    // Gives the current camera's pixel rectangle while a camera renders (false otherwise).
    using CameraViewportProvider = bool (*)(RectInt& viewport);
    static void SetPipelineHooks(SurfaceGoneCallback surfaceGone, TextureGoneCallback textureGone,
                                 CameraViewportProvider cameraViewport);

private:
    static void ApplyRenderTargetSetup(const RenderTargetSetup& setup, RenderTexture* texture, uint32_t flags);
    bool PassesCreationChecks();
    bool CreateSurfaces();
    void DestroySurfaces();
    void LinkToRegistry();
    void UnlinkFromRegistry();

    int32_t m_Width = 256;
    int32_t m_Height = 256;
    int32_t m_AntiAliasing = 1;
    int32_t m_VolumeDepth = 1;
    int32_t m_ColorFormat = kRTFormatARGB32;
    int32_t m_DepthFormat = kDepthFormat24;
    int32_t m_Dimension = kTexDim2D;
    int32_t m_ShadowSamplingMode = 2;
    int32_t m_VRUsage = 0;
    bool m_MipMap = false;
    bool m_GenerateMips = true;
    bool m_SRGB = false;
    bool m_RandomWrite = false;
    bool m_ScriptHint = false;
    bool m_PoolDepthHint = false;
    bool m_FlipWhenActive = true;
    bool m_DepthSampleable = false;
    TextureID m_DepthTextureID;
    RenderSurfaceBase* m_ColorSurface = nullptr;
    RenderSurfaceBase* m_ResolvedSurface = nullptr;
    RenderSurfaceBase* m_DepthSurface = nullptr;
    int32_t m_RegisteredSize = 0;
    // Links of the list of every awoken render texture (circular, static head).
    RenderTexture* m_RegistryPrevious = nullptr;
    RenderTexture* m_RegistryNext = nullptr;
};

// Which render texture owns a device surface (colour and depth surfaces; the back
// buffer's are absent). Asked on every render-target query, so it is an
// open-addressing table keyed by the surface handle.
namespace RenderSurfaceMap
{
void Create();
void Destroy();
void Insert(const RenderSurfaceBase* surface, RenderTexture* texture);
void Erase(const RenderSurfaceBase* surface);
RenderTexture* FindInTable(const RenderSurfaceBase* surface);
size_t GetCount();
size_t GetBucketCount();

// Queries between two target switches all ask for the same bound surface: the
// last answer found is given again without probing, until that surface is
// inserted again or erased. Main thread only, as the map is.
struct LastAnswer
{
    const RenderSurfaceBase* surface = nullptr;
    RenderTexture* texture = nullptr;
};
extern LastAnswer gLastAnswer;

inline RenderTexture* Find(const RenderSurfaceBase* surface)
{
    if (surface != nullptr && surface == gLastAnswer.surface)
        return gLastAnswer.texture;
    return FindInTable(surface);
}
} // namespace RenderSurfaceMap

// Read inline: it runs on every render-target query.
inline RenderTexture* RenderTexture::GetActive(int32_t index)
{
    GfxDevice* device = FindGfxDevice();
    if (device == nullptr)
        return nullptr;
    if (const RenderSurfaceBase* color = device->GetActiveRenderColorSurface(index))
        return RenderSurfaceMap::Find(color);
    return RenderSurfaceMap::Find(device->GetActiveRenderDepthSurface());
}

// Tells the device that the surfaces' contents need not be kept: a texture's colour
// (and resolved) and depth surfaces, or the back buffer's for null.
void DiscardRenderTargetContents(RenderTexture* texture, bool color, bool depth);
// The device copy of the current target into the surfaces, counted as a render-target change.
void GrabIntoRenderSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth, int32_t x, int32_t y, int32_t width,
                           int32_t height);

void RegisterRenderTextureClasses();
