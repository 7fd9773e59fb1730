#pragma once

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <cstdint>

class BaseRenderer;
class GameObject;
class Renderer;
class Texture3D;

// What a renderer lit by a proxy volume hands its shaders.
struct ProxyVolumeRenderRecord
{
    uint32_t textureID = 0;
    float texelWidth = 1.0f;
    float center[3] = {0, 0, 0};
    float extents[3] = {0, 0, 0};
    Matrix4x4f worldToGrid = Matrix4x4f().SetIdentity();
    bool localSpace = true;

    // The built-in default 3D texture, an infinite box, the identity.
    void SetDefault();
};

struct ProxyVolumeContext
{
    dynamic_array<ProxyVolumeRenderRecord> records{kMemRenderer};
    bool supported = false;
};

class LightProbeProxyVolumeManager;

// A light probe proxy volume: a grid of interpolated probes fitted to the renderers
// it serves and baked into a 3D texture of SH vectors. This system registers no
// component class for it (class 259): whoever owns one adds it to the manager and
// keeps it there while it lives.
class LightProbeProxyVolume
{
public:
    enum BoundingBoxMode : int32_t
    {
        kBoundsAutomaticLocal = 0,
        kBoundsAutomaticWorld = 1,
        kBoundsCustom = 2,
    };

    explicit LightProbeProxyVolume(GameObject& gameObject);
    ~LightProbeProxyVolume();
    LightProbeProxyVolume(const LightProbeProxyVolume&) = delete;
    LightProbeProxyVolume& operator=(const LightProbeProxyVolume&) = delete;

    void UpdateVolume(const ProxyVolumeContext& context);
    void UpdateBounds();
    void UpdateResolution();
    // The sampling box: the stored box widened so that the outer grid points (texel
    // centres) lie on its faces, unless probes sit at cell centres.
    void GetBoundsWithSampling(Vector3f& center, Vector3f& extents) const;
    // The grid's local-to-world matrix and whether the grid is in local space.
    Matrix4x4f GetLocalToWorld(bool& localSpace) const;
    ProxyVolumeRenderRecord GetRenderRecord() const;
    void UpdateTextures();
    void BakeProbes();
    void UploadTexture();
    // The first probe-using renderer of the hierarchy, or null.
    BaseRenderer* FindFirstRenderer() const;

    GameObject& GetGameObject() const { return *m_GameObject; }
    Texture3D* GetTexture(int32_t slot) const { return m_Textures[slot]; }

    int32_t boundingBoxMode = kBoundsAutomaticLocal;
    int32_t resolutionMode = 0;
    int32_t refreshMode = 0;
    int32_t gridResolutionX = 1, gridResolutionY = 1, gridResolutionZ = 1;
    float probeDensity = 1.0f;
    Vector3f boundsSizeCustom;
    Vector3f boundsOriginCustom{0.0f, 0.0f, 0.0f};
    int32_t probePositionMode = 0;
    Vector3f boundsCenter{0.0f, 0.0f, 0.0f};
    Vector3f boundsExtents{0.5f, 0.5f, 0.5f};
    Vector3f worldBoundsCenter{0.0f, 0.0f, 0.0f};
    Vector3f worldBoundsExtents{0.0f, 0.0f, 0.0f};
    uint32_t resolutionX = 1, resolutionY = 1, resolutionZ = 1;
    int16_t index = -1;
    bool dirty = true;
    uint8_t currentTexture = 0;
    // The jobs of the last bake (tests look at how the grid was split).
    int32_t lastBakeJobCount = 0;

private:
    GameObject* m_GameObject;
    Texture3D* m_Textures[2] = {nullptr, nullptr};
};

// The proxy volumes and the render record of each, rebuilt by every update.
class LightProbeProxyVolumeManager
{
public:
    static void Create();
    static void Destroy();

    void Add(LightProbeProxyVolume& volume);
    void Remove(LightProbeProxyVolume& volume);
    // Empties the record list; the volumes are usable when light probes are present
    // and the device can sample them.
    void ResetProbeVolumeManager();
    // The reset, then each volume brought up to date with its record listed.
    void Update();
    void OnLightProbesUpdated();
    // The volume index a renderer with probe usage 2 (proxy volume) uses: the volume
    // on its own game object, else on its override object; -1 (plain probe
    // blending) otherwise.
    int32_t FindRendererProbeVolume(const Renderer& renderer) const;
    const ProxyVolumeContext& GetContext() const { return m_Context; }
    const dynamic_array<LightProbeProxyVolume*>& GetVolumes() const { return m_Volumes; }

private:
    dynamic_array<LightProbeProxyVolume*> m_Volumes{kMemDynamicArray};
    ProxyVolumeContext m_Context;
};

LightProbeProxyVolumeManager* GetLightProbeProxyVolumeManager();
// The automatic grid resolution of one axis: length × density, rounded to the
// nearest power of two (ties up), 1 to 32.
uint32_t ComputeAutomaticProxyResolution(float length, float density);
// Whether the device can sample the volumes: 3D textures, a four-float format and
// shader level 40.
bool IsProxyVolumeSupported();
