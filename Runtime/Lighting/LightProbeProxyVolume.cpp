/*
 * Keeps grids of interpolated light probes in step with the renderers they serve and bakes them
 * into 3D textures for shaders. Create hooks the manager into render preparation, the probe-change
 * callback and the per-renderer lookup. On each refresh a volume fits its box, picks its grid size
 * and, when a bake is due, samples the probes and uploads the result before its render record is
 * listed. Each step reads what the one before it stored, so their order matters.
 */
#include "Runtime/Lighting/LightProbeProxyVolume.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Lighting/ForwardLights.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Math/SphericalHarmonics.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture3D.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Runtime/Textures/TextureObjects.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

namespace
{
constexpr uint32_t kMaxResolution = 32;
constexpr int32_t kItemsPerJob = 64;
constexpr float kInfinity = std::numeric_limits<float>::infinity();
LightProbeProxyVolumeManager* gManager = nullptr;

Vector3f ComponentMin(const Vector3f& a, const Vector3f& b)
{
    return Vector3f{std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
}

Vector3f ComponentMax(const Vector3f& a, const Vector3f& b)
{
    return Vector3f{std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
}

// The box of the eight corners of a centre-extents box under the matrix.
void TransformedBox(const Matrix4x4f& matrix, const Vector3f& center, const Vector3f& extents, Vector3f& lo,
                    Vector3f& hi)
{
    // The three low bits of the counter pick the sign per axis: corner 5, binary 101, is +x, -y,
    // +z. The corners are merged into lo and hi without a reset, so the caller must seed both.
    for (int corner = 0; corner < 8; ++corner)
    {
        const Vector3f p{center.x + ((corner & 1) ? extents.x : -extents.x),
                         center.y + ((corner & 2) ? extents.y : -extents.y),
                         center.z + ((corner & 4) ? extents.z : -extents.z)};
        const Vector3f q = matrix.MultiplyPoint3(p);
        lo = ComponentMin(lo, q);
        hi = ComponentMax(hi, q);
    }
}

// Visits the volume's game object and its active descendants, depth first, and
// calls the function with each renderer whose light-probe usage is the volume.
template <class Function> bool VisitProbeRenderers(GameObject& gameObject, Function&& function)
{
    // True means carry on: an inactive object hides its whole subtree without stopping the walk
    // over its siblings. False comes only from the function and ends the walk at every level.
    if (!gameObject.IsActiveInHierarchy())
        return true;
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
        if (auto* renderer = dynamic_cast<Renderer*>(&gameObject.GetComponentAtIndex(i)))
            if (renderer->GetLightProbeUsage() == 2 && !function(*renderer))
                return false;
    if (Transform* transform = gameObject.GetTransform())
        for (size_t c = 0; c < transform->GetChildrenCount(); ++c)
            if (GameObject* child = transform->GetChild(c).GetGameObjectPtr())
                if (!VisitProbeRenderers(*child, function))
                    return false;
    return true;
}

// Finds the first power of two not below n, then compares it with the one before. 5 lies between 4
// and 8 and gives 4; 6 is a tie and gives 8; 1 stays 1.
uint32_t RoundToPowerOfTwo(uint32_t n)
{
    if (n == 0)
        return 0;
    uint32_t above = 1;
    while (above < n)
        above <<= 1;
    const uint32_t below = above >> 1;
    return below != 0 && (n - below) < (above - n) ? below : above;
}

struct ProxyVolumeBakeItem
{
    float position[3];
    int32_t texels[3];
};

// A run of grid points handled by one job. Each job has its own context and hint. The pixel buffer
// is shared, but no two points name the same texel, so the jobs write without a lock.
struct ProxyVolumeBakeJob
{
    LightProbeContext context;
    int32_t hint = -1;
    dynamic_array<ProxyVolumeBakeItem> items{kMemTempAlloc};
    float* pixels = nullptr;
    bool nativeFormat = true;
};

void RunBakeJob(void* userData, uint32_t index)
{
    ProxyVolumeBakeJob& job = static_cast<ProxyVolumeBakeJob*>(userData)[index];
    for (const ProxyVolumeBakeItem& item : job.items)
    {
        LightProbeCoordinates coordinates;
        job.context.LocateProbe(Vector3f{item.position[0], item.position[1], item.position[2]}, job.hint, coordinates);
        SphericalHarmonicsL2 sh;
        job.context.InterpolateSH(coordinates, sh);
        for (int c = 0; c < 3; ++c)
        {
            // Nine coefficients per channel shrink to one four-float texel: 1, 2 and 3 are the
            // linear terms, and the constant is coefficient 0 less coefficient 6. Coefficients 4,
            // 5, 7 and 8 are not stored.
            const float* s = sh.sh + c * 9;
            const float constant = s[0] - s[6];
            const float texel[4] = {s[3], s[1], s[2], constant};
            const float swizzled[4] = {constant, s[3], s[1], s[2]};
            std::memcpy(job.pixels + size_t(item.texels[c]) * 4, job.nativeFormat ? texel : swizzled, 16);
        }
    }
}
} // namespace

// ---- Render record ----
void ProxyVolumeRenderRecord::SetDefault()
{
    textureID = GetDefaultTextureID(kTexDim3D).id;
    texelWidth = 1.0f;
    std::fill(center, center + 3, 0.0f);
    std::fill(extents, extents + 3, kInfinity);
    worldToGrid.SetIdentity();
    localSpace = true;
}

uint32_t ComputeAutomaticProxyResolution(float length, float density)
{
    const float d = std::clamp(density, 0.01f, 1.0f);
    const float scaled = length * d + 0.5f;
    const uint32_t n = scaled > 0.0f ? uint32_t(scaled) : 0;
    const uint32_t rounded = std::max(RoundToPowerOfTwo(n), 1u);
    return std::min(rounded, kMaxResolution);
}

bool IsProxyVolumeSupported()
{
    const GraphicsCaps& caps = GetGraphicsCapabilities();
    return caps.has3DTextures &&
           (caps.supportsTextureFormat[kTexFormatARGBFloat] || caps.supportsTextureFormat[kTexFormatRGBAFloat]) &&
           caps.shaderCapabilityLevel >= 40;
}

// ---- Volume ----
LightProbeProxyVolume::LightProbeProxyVolume(GameObject& gameObject)
    : boundsSizeCustom{kInfinity, kInfinity, kInfinity}, m_GameObject(&gameObject)
{
}

// The volume owns both textures. It does not take itself off the manager's list, which holds bare
// pointers, so the owner has to call Remove first.
LightProbeProxyVolume::~LightProbeProxyVolume()
{
    for (Texture3D*& texture : m_Textures)
        if (texture != nullptr)
        {
            DeleteObject(texture);
            texture = nullptr;
        }
}

BaseRenderer* LightProbeProxyVolume::FindFirstRenderer() const
{
    BaseRenderer* found = nullptr;
    VisitProbeRenderers(*m_GameObject,
                        [&found](Renderer& renderer)
                        {
                            found = &renderer;
                            return false;
                        });
    return found;
}

// Works out the box in the grid's own space, then carries it to world space to see whether it
// changed. It must run before UpdateResolution, which takes its lengths from boundsExtents.
void LightProbeProxyVolume::UpdateBounds()
{
    Transform& transform = *m_GameObject->GetTransform();
    const bool sizeUnset =
        boundsSizeCustom.x == kInfinity && boundsSizeCustom.y == kInfinity && boundsSizeCustom.z == kInfinity;
    auto automaticBox = [&](int32_t mode, Vector3f& lo, Vector3f& hi)
    {
        lo = Vector3f{kInfinity, kInfinity, kInfinity};
        hi = Vector3f{-kInfinity, -kInfinity, -kInfinity};
        const Matrix4x4f worldToLocal = transform.GetWorldToLocalMatrix();
        bool any = false;
        VisitProbeRenderers(*m_GameObject,
                            [&](Renderer& renderer)
                            {
                                renderer.RefreshTransformInfoIfDirty();
                                const RendererTransformInfo& info = renderer.GetTransformInfo();
                                const AABB& bounds =
                                    mode == kBoundsAutomaticWorld ? info.worldBounds : info.localBounds;
                                const Vector3f e = bounds.m_Extent;
                                // Renderers with practically no extent are passed over, so that a
                                // point-like box cannot stretch the volume. The test is on the
                                // squared length; a flat box with one zero extent still counts.
                                if (e.x * e.x + e.y * e.y + e.z * e.z <= 1.1920929e-7f)
                                    return true;
                                if (mode == kBoundsAutomaticWorld)
                                {
                                    lo = ComponentMin(lo, bounds.m_Center - e);
                                    hi = ComponentMax(hi, bounds.m_Center + e);
                                }
                                else
                                {
                                    Matrix4x4f toVolume;
                                    MultiplyMatrices4x4(worldToLocal, info.worldMatrix, toVolume);
                                    TransformedBox(toVolume, bounds.m_Center, e, lo, hi);
                                }
                                any = true;
                                return true;
                            });
        // With no renderer to fit, lo and hi still hold their infinite seeds; a unit cube about
        // the origin takes their place.
        if (!any)
        {
            const Vector3f origin = mode == kBoundsAutomaticWorld ? transform.GetPosition() : Vector3f{0, 0, 0};
            lo = origin - Vector3f{0.5f, 0.5f, 0.5f};
            hi = origin + Vector3f{0.5f, 0.5f, 0.5f};
        }
    };
    // Infinity on all three axes, as the constructor leaves it, marks an unset size, which is
    // seeded once from the renderers. With lo (-1, 0, -1) and hi (3, 2, 1) the size becomes (4, 2,
    // 2) and the origin (1, 1, 0); later updates find a finite size and keep it.
    if (boundingBoxMode == kBoundsCustom && sizeUnset)
    {
        Vector3f lo, hi;
        automaticBox(kBoundsAutomaticLocal, lo, hi);
        boundsSizeCustom = hi - lo;
        boundsOriginCustom = (hi + lo) * 0.5f;
    }
    if (boundingBoxMode == kBoundsCustom)
    {
        // The custom origin is left out of the centre because GetLocalToWorld puts it into the
        // matrix; adding it here too would shift the box twice.
        boundsCenter = Vector3f{0, 0, 0};
        boundsExtents = boundsSizeCustom * 0.5f;
    }
    else
    {
        Vector3f lo, hi;
        automaticBox(boundingBoxMode == kBoundsAutomaticWorld ? kBoundsAutomaticWorld : kBoundsAutomaticLocal, lo, hi);
        boundsCenter = (lo + hi) * 0.5f;
        boundsExtents = (hi - lo) * 0.5f;
    }
    bool localSpace = false;
    Vector3f lo{kInfinity, kInfinity, kInfinity}, hi{-kInfinity, -kInfinity, -kInfinity};
    TransformedBox(GetLocalToWorld(localSpace), boundsCenter, boundsExtents, lo, hi);
    const Vector3f center = (lo + hi) * 0.5f, extents = (hi - lo) * 0.5f;
    // The comparison needs the previous world box, so it comes before the store. In refresh mode 0
    // a moved or resized box calls for a new bake.
    if (refreshMode == 0 && !(center == worldBoundsCenter && extents == worldBoundsExtents))
        dirty = true;
    worldBoundsCenter = center;
    worldBoundsExtents = extents;
}

void LightProbeProxyVolume::UpdateResolution()
{
    Vector3f size = boundsExtents * 2.0f;
    if (boundingBoxMode != kBoundsAutomaticWorld)
    {
        // A local box is measured before scaling, so the object's scale is applied here; the
        // absolute value keeps a mirrored axis positive. Extent 2 at scale -3 is a length of 12.
        const Vector3f scale = m_GameObject->GetTransform()->GetLocalScale();
        size = Vector3f{size.x * std::fabs(scale.x), size.y * std::fabs(scale.y), size.z * std::fabs(scale.z)};
    }
    uint32_t r[3];
    if (resolutionMode != 0)
    {
        const int32_t custom[3] = {gridResolutionX, gridResolutionY, gridResolutionZ};
        for (int a = 0; a < 3; ++a)
            r[a] = uint32_t(custom[a]) <= 1u ? 1u : uint32_t(custom[a]);
    }
    else
    {
        const float lengths[3] = {size.x, size.y, size.z};
        for (int a = 0; a < 3; ++a)
            r[a] = ComputeAutomaticProxyResolution(lengths[a], probeDensity);
    }
    for (uint32_t& value : r)
        value = std::min(value, kMaxResolution);
    if (refreshMode == 0 && (r[0] != resolutionX || r[1] != resolutionY || r[2] != resolutionZ))
        dirty = true;
    resolutionX = r[0];
    resolutionY = r[1];
    resolutionZ = r[2];
}

// BakeProbes places its points with this box and GetRenderRecord hands the same box on, so that
// both agree on where each texel lies.
void LightProbeProxyVolume::GetBoundsWithSampling(Vector3f& center, Vector3f& extents) const
{
    center = boundsCenter;
    extents = boundsExtents;
    if (probePositionMode != 0)
        return;
    // Extent 3 with 4 points widens to 4; texel centres then fall at -3, -1, 1 and 3, the outer
    // two on the stored faces. A single point has no spacing to stretch and would divide by zero,
    // so the extent stays.
    auto widen = [](float extent, uint32_t r) { return r > 1 ? extent * float(r) / float(r - 1) : extent; };
    extents = Vector3f{widen(extents.x, resolutionX), widen(extents.y, resolutionY), widen(extents.z, resolutionZ)};
}

Matrix4x4f LightProbeProxyVolume::GetLocalToWorld(bool& localSpace) const
{
    localSpace = boundingBoxMode != kBoundsAutomaticWorld;
    if (!localSpace)
        return Matrix4x4f().SetIdentity();
    Matrix4x4f matrix = m_GameObject->GetTransform()->GetLocalToWorldMatrix();
    if (boundingBoxMode == kBoundsCustom)
    {
        Matrix4x4f origin;
        origin.SetTranslate(boundsOriginCustom);
        Matrix4x4f combined;
        MultiplyMatrices4x4(matrix, origin, combined);
        matrix = combined;
    }
    return matrix;
}

ProxyVolumeRenderRecord LightProbeProxyVolume::GetRenderRecord() const
{
    ProxyVolumeRenderRecord record;
    const Texture3D* texture = m_Textures[currentTexture];
    // Happens before the first bake and after a failed texture creation; the default record then
    // stands in for the missing texture.
    if (texture == nullptr)
    {
        record.SetDefault();
        return record;
    }
    record.textureID = texture->GetTextureID().id;
    record.texelWidth = texture->GetTexelSizeX();
    Vector3f center, extents;
    GetBoundsWithSampling(center, extents);
    std::memcpy(record.center, &center, 12);
    std::memcpy(record.extents, &extents, 12);
    record.worldToGrid = m_GameObject->GetTransform()->GetWorldToLocalMatrix();
    if (boundingBoxMode == kBoundsCustom)
    {
        Matrix4x4f origin;
        // The inverse of GetLocalToWorld: world to object first, then the custom origin is taken
        // off.
        origin.SetTranslate(Vector3f{0, 0, 0} - boundsOriginCustom);
        Matrix4x4f combined;
        MultiplyMatrices4x4(origin, record.worldToGrid, combined);
        record.worldToGrid = combined;
    }
    record.localSpace = boundingBoxMode != kBoundsAutomaticWorld;
    return record;
}

// Brings both slots to the grid size. A row is four times the grid width because the colour
// channels lie side by side in it, each a block of resolutionX texels.
void LightProbeProxyVolume::UpdateTextures()
{
    const int32_t width = int32_t(4 * resolutionX), height = int32_t(resolutionY), depth = int32_t(resolutionZ);
    for (Texture3D*& texture : m_Textures)
    {
        if (texture != nullptr &&
            (texture->GetDataWidth() != width || texture->GetDataHeight() != height || texture->GetDepth() != depth))
        {
            DeleteObject(texture);
            texture = nullptr;
        }
        if (texture != nullptr)
            continue;
        texture = CreateTexture3DObject(kAwakeFromCode, kMemBaseObject);
        if (texture == nullptr)
            continue;
        texture->SetHideFlags(61);
        // A failed texture leaves its slot null, and the next call tries again.
        if (!texture->InitTexture(width, height, depth, kTexFormatARGBFloat, false))
        {
            DeleteObject(texture);
            texture = nullptr;
            continue;
        }
        texture->SetName("LPPV_SHCoefficients");
        texture->GetSettings().m_FilterMode = 1;
        texture->GetSettings().m_Aniso = 0;
        texture->GetSettings().m_WrapMode = 1;
        texture->ApplySettings();
    }
}

void LightProbeProxyVolume::BakeProbes()
{
    // Switches to the slot that the last render record does not name, so that texture keeps its
    // content while the other is filled.
    currentTexture ^= 1;
    // The engine's 3D textures need power-of-two edges: a custom grid of another
    // width has no texture, and its points are located but written nowhere.
    Texture3D* target = m_Textures[currentTexture];
    float* pixels = target != nullptr ? reinterpret_cast<float*>(target->GetPixels()) : nullptr;
    LightProbeContext context;
    context.Init(GetLightmapSettingsPtr(), GetRenderSettings());
    const BaseRenderer* first = FindFirstRenderer();
    const int32_t hint = first != nullptr ? first->GetLightProbeHint() : -1;

    const uint32_t rx = resolutionX, ry = resolutionY, rz = resolutionZ;
    const int32_t count = int32_t(rx * ry * rz);
    // Rounds up so that the remainder gets a job: a 5 x 5 x 5 grid has 125 points, 125 / 64 is
    // 1.95, so 2 jobs.
    const int32_t jobCount = int32_t(std::ceil(float(count) * (1.0f / float(kItemsPerJob))));
    lastBakeJobCount = jobCount;
    // This is raw memory, so the jobs are constructed in place and later destroyed by hand;
    // without the destructors their item arrays would leak.
    auto* jobs =
        static_cast<ProxyVolumeBakeJob*>(ROVED_MALLOC(kMemTempAlloc, sizeof(ProxyVolumeBakeJob) * size_t(jobCount)));
    const bool native = GetGraphicsCapabilities().supportsTextureFormat[kTexFormatARGBFloat];
    for (int32_t j = 0; j < jobCount; ++j)
    {
        new (&jobs[j]) ProxyVolumeBakeJob();
        jobs[j].context = context;
        jobs[j].hint = hint;
        jobs[j].pixels = pixels;
        jobs[j].nativeFormat = native;
    }
    Vector3f c, e;
    GetBoundsWithSampling(c, e);
    bool localSpace = false;
    const Matrix4x4f localToWorld = GetLocalToWorld(localSpace);
    int32_t item = 0;
    for (uint32_t z = 0; z < rz; ++z)
        for (uint32_t y = 0; y < ry; ++y)
            for (uint32_t x = 0; x < rx; ++x, ++item)
            {
                Vector3f g{c.x - e.x + (1.0f / float(rx)) * ((float(x) + 0.5f) * 2.0f * e.x),
                           c.y - e.y + (1.0f / float(ry)) * ((float(y) + 0.5f) * 2.0f * e.y),
                           c.z - e.z + (1.0f / float(rz)) * ((float(z) + 0.5f) * 2.0f * e.z)};
                if (localSpace)
                    g = localToWorld.MultiplyPoint3(g);
                // In a 4 x 2 layer, point (1, 1, 0) has base 1 * 16 + 1 = 17, so its three
                // channels go to texels 17, 21 and 25. The fourth block of the row is not written.
                const int32_t base = int32_t(z * (4 * rx * ry) + y * (4 * rx) + x);
                jobs[item / kItemsPerJob].items.push_back(
                    ProxyVolumeBakeItem{{g.x, g.y, g.z}, {base, base + int32_t(rx), base + 2 * int32_t(rx)}});
            }
    if (pixels != nullptr && GetJobSystemQueue() == nullptr)
    {
        for (int32_t j = 0; j < jobCount; ++j)
            RunBakeJob(jobs, uint32_t(j));
    }
    else if (pixels != nullptr)
    {
        JobGroupFence fence;
        QueueJobForEach(fence, &RunBakeJob, jobs, jobCount);
        // The jobs read this array and write into the texture's pixels, so they must finish before
        // the array is destroyed and the texture uploaded.
        WaitForJobGroupFence(fence);
    }
    for (int32_t j = 0; j < jobCount; ++j)
        jobs[j].~ProxyVolumeBakeJob();
    ROVED_FREE(kMemTempAlloc, jobs);
}

void LightProbeProxyVolume::UploadTexture()
{
    if (Texture3D* texture = m_Textures[currentTexture])
        texture->Apply(false);
}

// Box and grid size are refreshed even when nothing is baked, because that may raise dirty.
// Refresh mode 1 bakes on every supported call, other modes only while dirty is set. Without
// support dirty stays set, so the bake is merely put off.
void LightProbeProxyVolume::UpdateVolume(const ProxyVolumeContext& context)
{
    UpdateBounds();
    UpdateResolution();
    if (!context.supported || (refreshMode != 1 && !dirty))
        return;
    UpdateTextures();
    BakeProbes();
    UploadTexture();
    dirty = false;
}

// ---- Manager ----
namespace
{
void OnLightProbesUpdatedCallback()
{
    if (gManager != nullptr)
        gManager->OnLightProbesUpdated();
}

// The volumes are brought up to date as the scene is prepared for rendering.
void RefreshProbeVolumes()
{
    if (gManager != nullptr)
        gManager->Update();
}

int32_t LookUpRendererProbeVolume(const BaseRenderer& renderer)
{
    // Types from kRendererTypeIntermediate up are turned away before the cast to Renderer.
    if (gManager == nullptr || renderer.GetRendererType() >= kRendererTypeIntermediate)
        return -1;
    return gManager->FindRendererProbeVolume(static_cast<const Renderer&>(renderer));
}
} // namespace

// A second call changes nothing. The object is built in place in allocated memory, which is why
// Destroy runs the destructor and the free separately.
void LightProbeProxyVolumeManager::Create()
{
    if (gManager != nullptr)
        return;
    gManager = new (ROVED_MALLOC(kMemDefault, sizeof(LightProbeProxyVolumeManager))) LightProbeProxyVolumeManager();
    GetGlobalCallbacks().lightProbesUpdated.Register(&OnLightProbesUpdatedCallback);
    RenderManager::SetRefreshProbeVolumesHook(&RefreshProbeVolumes);
    SetRenderNodeProbeVolumeLookup(&LookUpRendererProbeVolume);
}

// Unhooks all three entry points before freeing the manager. The listed volumes belong to others
// and are not deleted.
void LightProbeProxyVolumeManager::Destroy()
{
    if (gManager == nullptr)
        return;
    GetGlobalCallbacks().lightProbesUpdated.Unregister(&OnLightProbesUpdatedCallback);
    RenderManager::SetRefreshProbeVolumesHook(nullptr);
    SetRenderNodeProbeVolumeLookup(nullptr);
    gManager->~LightProbeProxyVolumeManager();
    ROVED_FREE(kMemDefault, gManager);
    gManager = nullptr;
}

LightProbeProxyVolumeManager* GetLightProbeProxyVolumeManager()
{
    return gManager;
}

void LightProbeProxyVolumeManager::Add(LightProbeProxyVolume& volume)
{
    if (std::find(m_Volumes.begin(), m_Volumes.end(), &volume) == m_Volumes.end())
        m_Volumes.push_back(&volume);
}

// An unlisted volume is ignored. The remaining volumes keep their old index until the next Update
// renumbers them.
void LightProbeProxyVolumeManager::Remove(LightProbeProxyVolume& volume)
{
    auto found = std::find(m_Volumes.begin(), m_Volumes.end(), &volume);
    if (found != m_Volumes.end())
        m_Volumes.erase(found);
}

void LightProbeProxyVolumeManager::ResetProbeVolumeManager()
{
    m_Context.records.clear();
    const LightmapSettings* lightmaps = GetLightmapSettingsPtr();
    m_Context.supported = lightmaps != nullptr && lightmaps->HasLightProbes() && IsProxyVolumeSupported();
}

// A volume's index is also the position of its record, so a record is added even when no bake took
// place.
void LightProbeProxyVolumeManager::Update()
{
    ResetProbeVolumeManager();
    for (size_t i = 0; i < m_Volumes.size(); ++i)
    {
        m_Volumes[i]->index = int16_t(i);
        m_Volumes[i]->UpdateVolume(m_Context);
        m_Context.records.push_back(m_Volumes[i]->GetRenderRecord());
    }
}

// Only marks the volumes; the bake follows at the next Update. Mode 1 bakes every time anyway, and
// other modes do not react to new probes.
void LightProbeProxyVolumeManager::OnLightProbesUpdated()
{
    for (LightProbeProxyVolume* volume : m_Volumes)
        if (volume->refreshMode == 0)
            volume->dirty = true;
}

// Two passes, so a volume on the renderer's own object wins over the override wherever it stands
// in the list. An override of 0 means none. A volume that no Update has reached yet still has
// index -1.
int32_t LightProbeProxyVolumeManager::FindRendererProbeVolume(const Renderer& renderer) const
{
    constexpr int32_t kUsesProxyVolume = 2;
    if (!m_Context.supported || m_Volumes.empty() || renderer.GetLightProbeUsage() != kUsesProxyVolume)
        return -1;
    const GameObject* own = renderer.GetGameObjectPtr();
    const int32_t overrideID = renderer.GetLightProbeVolumeOverride();
    for (const LightProbeProxyVolume* volume : m_Volumes)
        if (&volume->GetGameObject() == own)
            return volume->index;
    for (const LightProbeProxyVolume* volume : m_Volumes)
        if (overrideID != 0 && volume->GetGameObject().GetInstanceID() == overrideID)
            return volume->index;
    return -1;
}
