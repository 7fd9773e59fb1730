/*
 * Turns the shadow-casting lights of a view into shadow maps that lighting passes can sample.
 * Control runs in a fixed order: the receivers' boxes are gathered, a prepare step starts a job
 * per light without a cached map, a render step draws or fetches the maps, SetupShadowForPass
 * binds one per pass, and a release step ends it. There are two routes to the prepare step:
 * CollectShadowReceivers with PrepareLightShadows shares one box, while
 * CollectForwardShadowReceivers with PrepareShadowedLights keeps one per entry. ForwardShadows
 * carries the state between the steps, and the camera's ShadowMapCache carries finished maps
 * between renders that use it.
 */
#include "Runtime/Rendering/ForwardShadows.h"

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/QualitySettings.h"
#include "Runtime/Camera/RenderTexturePool.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Rendering/ForwardRenderLoop.h"
#include "Runtime/GfxDevice/BuiltinValuesByName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Lighting/LightShaderValues.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Rendering/ImageFilters.h"
#include "Runtime/Rendering/RenderLoop.h"
#include "Runtime/Rendering/Shadows/ShadowMapJob.h"
#include "Runtime/Rendering/Shadows/ShadowShaderParams.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/RovedPropertySheet.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/ShaderRuntime/PassState.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/RenderTexture.h"

#include <algorithm>
#include <cstring>

const ForwardShadowLight* ForwardShadows::Find(int32_t activeLightIndex) const
{
    // An entry whose map was not drawn, or was already released, is passed over, so callers may
    // use shadowMap without a null test. The pointer leads into entries and is good only until
    // that array grows or is cleared.
    for (const ForwardShadowLight& entry : entries)
        if (entry.activeLightIndex == activeLightIndex && entry.shadowMap != nullptr)
            return &entry;
    return nullptr;
}

void CollectShadowReceivers(const RenderNodeQueue& queue, const RenderObjectEntry* objects, size_t count,
                            MinMaxAABB& receivers)
{
    for (size_t i = 0; i < count; ++i)
    {
        const RenderNode& node = queue.GetNode(int32_t(objects[i].nodeIndex));
        if ((node.flags & kRendererReceiveShadows) == 0)
            continue;
        // Adding the two opposite corners is enough to enclose an axis-aligned box: a centre of 5
        // with an extent of 2 adds 3 and 7 on that axis.
        receivers.Encapsulate(node.worldBounds.m_Center - node.worldBounds.m_Extent);
        receivers.Encapsulate(node.worldBounds.m_Center + node.worldBounds.m_Extent);
    }
}

namespace forward_shadows
{
// Added on both sides of each axis, so even a flat receiver box, such as a ground plane of zero
// height, ends up 0.02 thick.
constexpr float kReceiverMargin = 0.01f;

// The key of a light's map in the shadow map cache. For a directional light collected into screen
// space the plain ID leads to the collected texture and the negated one to the map behind it.
int32_t LightInstanceID(const ActiveLight& light)
{
    return light.light != nullptr ? light.light->m_OwnerID : 0;
}

bool ScreenSpaceShadowsOn()
{
    // Both the cached and the freshly drawn path ask this one question, so an entry from the cache
    // is marked screen-space under the same condition as one just collected.
    return CascadedShadowMapsAllowed();
}

void SetGlobalTexture(ShaderPassContext& context, const char* name, const RenderTexture* texture)
{
    if (context.globalProperties == nullptr || texture == nullptr)
        return;
    ShaderTextureSource source;
    // When the texture does not resolve, the property keeps whatever was bound before.
    if (ResolveSavedTexture(texture->GetInstanceID(), source))
        context.globalProperties->SetTexture(FastPropertyName::GetID(name), &source);
}

void CopyJobResults(const ShadowMapJobHeader& job, CachedShadowMap& data)
{
    // All four matrices and spheres and all five split distances are copied, whatever the cascade
    // count; five distances bound four cascades. The textureID is left alone, because
    // RenderLightShadowMap sets it once it knows which texture the entry ends up with.
    std::copy(job.projections.worldToShadow, job.projections.worldToShadow + 4, data.worldToShadow);
    std::copy(job.splits.distances, job.splits.distances + 5, data.splitDistances);
    std::copy(job.projections.splitSpheres, job.projections.splitSpheres + 4, data.splitSpheres);
    data.cascadeCount = job.splits.cascadeCount;
}

// "_LightShadowData" and the offsets of a light's map.
void SetLightShadowParameters(const Camera& camera, const ActiveLight& light, const ForwardShadowLight& entry,
                              ShaderPassContext& context)
{
    GfxDevice& device = GetGfxDevice();
    SetBuiltinMatrix(device, "roved_WorldToShadow0", entry.data.worldToShadow[0]);
    SetGlobalTexture(context, "_ShadowMapTexture", entry.shadowMap);
    // Both the light and the entry's map are dereferenced here without a test, so callers must
    // have checked them. SetupShadowForPass does so through Find and its own null test.
    const SharedLightData& data = *light.light;
    if (data.m_Type == kLightPoint)
    {
        const Vector3f position = data.GetWorldPosition();
        // The fourth component is the reciprocal of the range, so a shader can scale a distance by
        // multiplying: a range of 10 gives 0.1. The lower bound keeps a range of zero from
        // dividing by zero.
        SetBuiltinVector(device, "_LightPositionRange",
                         Vector4f{position.x, position.y, position.z, 1.0f / std::max(data.m_Range, 1e-6f)});
    }
    const QualitySettings* quality = GetQualitySettings();
    const QualitySetting& level = quality->GetCurrent();
    ShadowFade fade;
    GetShadowFadeCenterAndType(camera.GetPosition(), camera.GetForward(), camera.GetOrthographic(),
                               camera.GetFieldOfView(), camera.GetFar(), level.shadowDistance,
                               level.shadowProjection == 1, fade);
    // One vector serves two shader names below, so the shadow fade and the lightmap fade stay in
    // step.
    const Vector4f shadowData =
        CalculateLightShadowData(camera.GetFar(), data.m_Shadows.m_Strength, fade.shadowDistance, fade.fadeDistance);
    SetBuiltinVector(device, "_LightShadowData", shadowData);
    SetBuiltinVector(device, "roved_LightmapFade", shadowData);
    SetBuiltinVector(device, "roved_ShadowFadeCenterAndType", fade.centreAndType);
    // The four offsets are half a texel towards each diagonal neighbour, in texture coordinates: a
    // map 1024 wide gives h = 0.5 / 1024, about 0.00049. They follow the map's actual data size,
    // and the minimum of 1 guards the division.
    const float width = float(std::max(entry.shadowMap->GetDataWidth(), 1));
    const float height = float(std::max(entry.shadowMap->GetDataHeight(), 1));
    const float h = 0.5f / width, v = 0.5f / height;
    SetBuiltinVector(device, "_ShadowOffsets0", Vector4f{-h, -v, 0.0f, 0.0f});
    SetBuiltinVector(device, "_ShadowOffsets1", Vector4f{h, -v, 0.0f, 0.0f});
    SetBuiltinVector(device, "_ShadowOffsets2", Vector4f{-h, v, 0.0f, 0.0f});
    SetBuiltinVector(device, "_ShadowOffsets3", Vector4f{h, v, 0.0f, 0.0f});
}

// A directional light's map gathered into a screen-space texture; the collect pass
// reads the map through the light's values.
// The light is set up as a pass drawing it would be, for its cookie, with the
// device's mode word and the single-pass stereo keyword off meanwhile; both are
// back as they were for the collection itself.
RenderTexture* CollectScreenSpaceShadows(Camera& camera, const ActiveLight& light, const ForwardShadowLight& entry,
                                         bool softShadows, ShaderPassContext& context)
{
    camera.SetupRender(0);
    GfxDevice& device = GetGfxDevice();
    // Read before the change below, since the value has to be put back before the collection runs.
    const int32_t savedMode = device.GetDeviceParameter();
    const bool stereoKeyword = context.keywords.IsEnabled(kKeywordSinglePassStereo);
    device.SetDeviceDescriptionValue(0);
    context.keywords.Disable(kKeywordSinglePassStereo);
    SetLightShadowParameters(camera, light, entry, context);
    SetCascadedShadowShaderParams(device, entry.data.worldToShadow, entry.data.cascadeCount,
                                  entry.data.splitDistances, entry.data.splitSpheres, context.keywords);
    CookieTextureInfo spotCookie;
    // Without render settings the spot cookie info stays as default constructed, and the light is
    // still set up.
    if (const RenderSettings* settings = GetRenderSettings())
        SetupCookieTextureInfo(spotCookie, settings->GetSpotCookie(), true);
    CookieTextureInfo attenuation;
    SetupCookieTextureInfo(attenuation, GetAttenuationTexture(), true);
    SetupAddPassLight(*light.light, context, light.cookie, spotCookie, attenuation, 1.0f);
    device.SetDeviceDescriptionValue(savedMode);
    // Enabled again only if it was on before; enabling it regardless would switch single-pass
    // stereo on for cameras that do not use it.
    if (stereoKeyword)
        context.keywords.Enable(kKeywordSinglePassStereo);
    return RenderScreenSpaceShadowMap(camera, *light.light, *entry.shadowMap,
                                      GetQualitySettings()->GetCurrent().shadowProjection, softShadows, context);
}

// The job's map; a stereo camera draws it with the loop's culling view and
// projection, so one map serves both eyes, and has its eye's back after.
RenderTexture* DrawShadowMap(Camera& camera, ShadowMapJobHeader& job, ShaderPassContext& context,
                             const RenderLoopContext* stereoLoop)
{
    // Without a loop context or for a mono camera the matrices are already the right ones, and
    // nothing needs saving.
    if (stereoLoop == nullptr || !camera.IsStereoRendering())
        return RenderShadowMap(job, context);
    const Camera::MatricesState eye = camera.GetMatricesState();
    camera.SetWorldToCameraMatrix(stereoLoop->cullingView);
    camera.SetProjectionMatrix(stereoLoop->cullingProjection);
    RenderTexture* map = RenderShadowMap(job, context);
    // The eye's matrices must be back before returning, because the caller goes on to collect the
    // map into screen space for that eye.
    camera.SetMatricesState(eye);
    return map;
}

// Draws the light's map (or takes it from the cache) and collects a directional
// one into screen space.
void RenderLightShadowMap(Camera& camera, CullResults& results, ForwardShadows& shadows, ForwardShadowLight& entry,
                          ShaderPassContext& context, ShadowMapCache& cache, bool enterIntoCache,
                          const RenderLoopContext* stereoLoop = nullptr)
{
    const ActiveLight& light = results.activeLights.lights[size_t(entry.activeLightIndex)];
    const QualitySetting& quality = GetQualitySettings()->GetCurrent();
    // The screen-space argument is false because the map itself is read at this stage, not a
    // collected texture. SetupShadowForPass sets the keywords again, with the entry's real state,
    // for the lighting pass.
    SetShadowKeywords(context.keywords, light.type, light.light->m_Shadows.m_Type, quality.shadowProjection, false,
                      shadows.softShadows);
    // A hit takes matrices, splits and texture from the cache and ignores any job. releaseAfterUse
    // stays false, so ReleaseLightShadow will not hand the cache's texture to the pool.
    if (const CachedShadowMap* cached = FindCachedShadowMap(&cache, LightInstanceID(light)))
    {
        entry.data = *cached;
        // The cache holds an instance ID rather than a pointer. If the ID leads to something other
        // than a render texture, the cast gives null and Find then treats the light as having no
        // shadow.
        entry.shadowMap = dynamic_cast<RenderTexture*>(DereferenceInstanceID(cached->textureID));
        entry.screenSpace = light.type == kLightDirectional && ScreenSpaceShadowsOn();
        return;
    }
    // Neither cached nor started: the map stays null and the light is drawn unshadowed.
    if (entry.job == nullptr)
        return;
    entry.shadowMap = DrawShadowMap(camera, *entry.job, context, stereoLoop);
    // Has to come before the collection, which reads the matrices, splits and spheres from
    // entry.data.
    CopyJobResults(*entry.job, entry.data);
    if (entry.shadowMap == nullptr)
        return;
    if (light.type == kLightDirectional && ScreenSpaceShadowsOn())
    {
        // Held separately because entry.shadowMap is replaced by the collected texture below,
        // while the stereo branch still needs the ID of the original map.
        RenderTexture* map = entry.shadowMap;
        RenderTexture* collected = CollectScreenSpaceShadows(camera, light, entry, shadows.softShadows, context);
        // A stereo camera keeps the map for its second eye: the cache gives it back
        // with the collected texture, under the light's negated ID.
        if (camera.IsStereoRendering())
        {
            // A copy, so that giving it the raw map's ID does not disturb entry.data, which is
            // about to be entered under the light's plain ID with the collected texture.
            CachedShadowMap kept = entry.data;
            kept.textureID = map->GetInstanceID();
            AddCachedShadowMap(&cache, kept, -LightInstanceID(light));
        }
        // If the collection yields nothing, the entry has no map at all: the block below is
        // skipped and nothing is cached under the plain ID.
        entry.shadowMap = collected;
        entry.screenSpace = collected != nullptr;
    }
    else
        ClearShadowKeywords(context.keywords);
    if (entry.shadowMap != nullptr)
    {
        // The ID must be written before the entry goes into the cache, since a later hit finds its
        // texture through it alone.
        entry.data.textureID = entry.shadowMap->GetInstanceID();
        // A fresh map gets exactly one keeper: either the cache, or this entry, which then gives
        // it back through ReleaseLightShadow. Doing both would return a texture to the pool while
        // the cache still names it.
        if (enterIntoCache)
            AddCachedShadowMap(&cache, entry.data, LightInstanceID(light));
        else
            entry.releaseAfterUse = true;
    }
}
} // namespace forward_shadows

void PrepareLightShadows(Camera& camera, CullResults& results, ForwardShadows& shadows)
{
    using namespace forward_shadows;
    ShadowMapCache& cache = GetCameraShadowMapCache(camera);
    const QualitySetting& quality = GetQualitySettings()->GetCurrent();
    shadows.softShadows = AreSoftShadowsEnabled(quality.shadows, quality.shadowDistance, GetGraphicsCapabilities());
    MinMaxAABB& receivers = shadows.receivers;
    // The shared box is widened in place, so a second call on the same ForwardShadows would widen
    // it again.
    receivers.m_Min = receivers.m_Min - Vector3f{kReceiverMargin, kReceiverMargin, kReceiverMargin};
    receivers.m_Max = receivers.m_Max + Vector3f{kReceiverMargin, kReceiverMargin, kReceiverMargin};
    // Every job starts before the first map is drawn, so that they run together.
    for (ShadowedLight& shadowed : results.shadowedLights)
    {
        ForwardShadowLight entry;
        entry.activeLightIndex = shadowed.activeLightIndex;
        const ActiveLight& light = results.activeLights.lights[size_t(shadowed.activeLightIndex)];
        // A light with a cached map still gets an entry, only without a job; RenderLightShadowMap
        // looks the map up again when its turn comes.
        if (FindCachedShadowMap(&cache, LightInstanceID(light)) == nullptr)
            entry.job = StartShadowMapJob(results, light, shadowed, &receivers);
        shadows.entries.push_back(entry);
    }
}

bool IntersectsShadowVolume(const ShadowCullData& cull, const AABB& bounds)
{
    if (cull.shadowSphereValid)
    {
        // The box's nearest point to the sphere's centre.
        float squared = 0.0f;
        // Sums, per axis, how far the sphere's centre lies outside the box; inside the box's span
        // an axis adds nothing. With the centre at 0, a squared radius of 49 and a box centred at
        // 10 on one axis, an extent of 2 leaves 8, and 64 is out, while an extent of 4 leaves 6,
        // and 36 is in.
        for (int axis = 0; axis < 3; ++axis)
        {
            const float away = std::abs(cull.shadowSphereCentre[axis] - bounds.m_Center[axis]) - bounds.m_Extent[axis];
            if (away > 0.0f)
                squared += away * away;
        }
        return squared <= cull.shadowSphereSqRadius;
    }
    // The positive side of the plane is kept. Reach is the box's half size along the normal, so
    // the sum is the distance of its innermost corner: with normal (0, 0, 1), distance 100 and a
    // centre at z = -105, an extent of 10 gives 5 and passes, an extent of 3 gives -2 and fails.
    // Only this plane is tested, so a box off to the side passes as well.
    const Plane& far = cull.planesB[5];
    const Vector3f& n = far.normal;
    const float reach =
        std::abs(n.x) * bounds.m_Extent.x + std::abs(n.y) * bounds.m_Extent.y + std::abs(n.z) * bounds.m_Extent.z;
    return Dot(n, bounds.m_Center) + far.distance + reach >= 0.0f;
}

void AddShadowReceiverBounds(const AABB& bounds, const ActiveLight& light, int32_t activeLightIndex,
                             const Matrix4x4f& worldToCamera, dynamic_array<ForwardShadowLight>& entries,
                             float shadowDistance)
{
    // A light that already has an entry skips the distance test below, because it passed when the
    // entry was made.
    for (ForwardShadowLight& entry : entries)
        if (entry.activeLightIndex == activeLightIndex)
        {
            entry.receivers.Encapsulate(bounds.m_Center - bounds.m_Extent);
            entry.receivers.Encapsulate(bounds.m_Center + bounds.m_Extent);
            return;
        }
    if (light.type != kLightDirectional && light.light != nullptr)
    {
        // The camera looks down negative z, so the depth ahead is -viewDepth. A light at z = -120
        // with a reach of 15 comes no nearer than 105 and is dropped for a shadow distance of 100;
        // with a reach of 30 it comes to 90 and is kept.
        const float viewDepth = worldToCamera.MultiplyPoint3(light.position).z;
        if (shadowDistance < -viewDepth - light.light->GetReach())
            return;
    }
    ForwardShadowLight entry;
    entry.activeLightIndex = activeLightIndex;
    entry.receivers.Encapsulate(bounds.m_Center - bounds.m_Extent);
    entry.receivers.Encapsulate(bounds.m_Center + bounds.m_Extent);
    entries.push_back(entry);
}

namespace forward_shadows
{
// A shadow type of 0 means none. The null test matters to callers too: a light that passes can
// have its shared data read.
bool HasShadows(const ActiveLight& light)
{
    return light.light != nullptr && light.light->m_Shadows.m_Type != 0;
}
} // namespace forward_shadows

void CollectForwardShadowReceivers(const RenderNodeQueue& queue, const RenderObjectEntry* objects, size_t count,
                                   const ForwardObjectLights* objectLights, const int32_t* additionalLights,
                                   const ActiveLights& lights, const ShadowCullData& cull,
                                   const Matrix4x4f& worldToCamera, ForwardShadows& shadows,
                                   const uint8_t* objectFlags)
{
    using namespace forward_shadows;
    if (objectLights == nullptr)
        return;
    // objects, objectLights and, when given, objectFlags run in parallel: the same index means the
    // same object in each.
    for (size_t i = 0; i < count; ++i)
    {
        const RenderNode& node = queue.GetNode(int32_t(objects[i].nodeIndex));
        if ((node.flags & kRendererReceiveShadows) == 0 || !IntersectsShadowVolume(cull, node.worldBounds))
            continue;
        const ForwardObjectLights& object = objectLights[i];
        // A negative main light means the object has none, and must be ruled out before it is used
        // as an index.
        if (object.mainLight >= 0 && HasShadows(lights.lights[size_t(object.mainLight)]))
        {
            const ActiveLight& main = lights.lights[size_t(object.mainLight)];
            if (shadows.mainLight < 0)
            {
                // The main shadow light's entry goes first.
                shadows.mainLight = object.mainLight;
                ForwardShadowLight entry;
                entry.activeLightIndex = object.mainLight;
                shadows.entries.push_back(entry);
                // Moves the entry just appended to the front and keeps the others in order: A, B,
                // M becomes M, A, B. Additional lights of earlier objects may already have
                // entries, so appending alone would not put it first.
                std::rotate(shadows.entries.begin(), shadows.entries.end() - 1, shadows.entries.end());
            }
            if (object.mainLight == shadows.mainLight)
            {
                // Index 0 stays right for the rest of the loop, since later entries are appended
                // at the end and the rotation happens only while no main light is chosen.
                shadows.entries[0].receivers.Encapsulate(node.worldBounds.m_Center - node.worldBounds.m_Extent);
                shadows.entries[0].receivers.Encapsulate(node.worldBounds.m_Center + node.worldBounds.m_Extent);
            }
            else
                AddShadowReceiverBounds(node.worldBounds, main, object.mainLight, worldToCamera, shadows.entries,
                                        cull.shadowDistance);
        }
        // Additional lights shadow only subshaders whose additive passes take shadows.
        const bool shadowedAdditional =
            objectFlags == nullptr || (objectFlags[i] & kForwardObjectShadowedAdditionalLights) != 0;
        for (uint32_t k = 0; shadowedAdditional && k < object.additionalCount; ++k)
        {
            // The object's lights are a run in one shared list: firstAdditional 6 with a count of
            // 3 reads slots 6, 7 and 8.
            const int32_t index = additionalLights[object.firstAdditional + k];
            const ActiveLight& light = lights.lights[size_t(index)];
            // shadowIndex points into the frame's shadowed lights, and a negative one means no job
            // could be started. The main light is taken without this test, so
            // PrepareShadowedLights may still have to drop it.
            if (index != shadows.mainLight && HasShadows(light) && light.shadowIndex >= 0)
                AddShadowReceiverBounds(node.worldBounds, light, index, worldToCamera, shadows.entries,
                                        cull.shadowDistance);
        }
    }
}

void PrepareShadowedLights(Camera& camera, CullResults& results, ForwardShadows& shadows)
{
    using namespace forward_shadows;
    ShadowMapCache& cache = GetCameraShadowMapCache(camera);
    const QualitySetting& quality = GetQualitySettings()->GetCurrent();
    shadows.softShadows = AreSoftShadowsEnabled(quality.shadows, quality.shadowDistance, GetGraphicsCapabilities());
    const Vector3f margin{kReceiverMargin, kReceiverMargin, kReceiverMargin};
    // Every job starts before the first map is drawn, so that they run together.
    for (ForwardShadowLight& entry : shadows.entries)
    {
        const ActiveLight& light = results.activeLights.lights[size_t(entry.activeLightIndex)];
        // With a cached map the box is of no use, so it is neither widened nor given a job.
        if (FindCachedShadowMap(&cache, LightInstanceID(light)) != nullptr)
            continue;
        entry.receivers.m_Min = entry.receivers.m_Min - margin;
        entry.receivers.m_Max = entry.receivers.m_Max + margin;
        if (light.shadowIndex >= 0 && size_t(light.shadowIndex) < results.shadowedLights.size())
            entry.job = StartShadowMapJob(results, light, results.shadowedLights[size_t(light.shadowIndex)],
                                          &entry.receivers);
        // Only the role is given up; the entry stays in the array. Its map remains null, so Find
        // does not return it.
        if (entry.job == nullptr && entry.activeLightIndex == shadows.mainLight)
            shadows.mainLight = -1;
    }
}

const ForwardShadowLight* RenderLightShadow(Camera& camera, CullResults& results, ForwardShadows& shadows,
                                            int32_t activeLightIndex, bool enterIntoCache, ShaderPassContext& context,
                                            const RenderLoopContext* stereoLoop)
{
    using namespace forward_shadows;
    for (ForwardShadowLight& entry : shadows.entries)
        if (entry.activeLightIndex == activeLightIndex)
        {
            RenderLightShadowMap(camera, results, shadows, entry, context, GetCameraShadowMapCache(camera),
                                 enterIntoCache, stereoLoop);
            // The pointer leads into shadows.entries, so it must not be kept past
            // ReleaseLightShadows. Null covers both a light without an entry and one whose map
            // could not be drawn.
            return entry.shadowMap != nullptr ? &entry : nullptr;
        }
    return nullptr;
}

void ReleaseLightShadow(ForwardShadows& shadows, int32_t activeLightIndex)
{
    for (ForwardShadowLight& entry : shadows.entries)
        if (entry.activeLightIndex == activeLightIndex && entry.releaseAfterUse && entry.shadowMap != nullptr)
        {
            GetRenderTexturePool().ReleaseTemporary(entry.shadowMap->GetInstanceID());
            entry.shadowMap = nullptr;
            entry.releaseAfterUse = false;
        }
}

bool RenderForwardShadowMaps(Camera& camera, CullResults& results, ShaderPassContext& context,
                             ForwardShadows& shadows)
{
    using namespace forward_shadows;
    // Done ahead of the early return, so that keywords left by earlier work are gone even when no
    // light casts a shadow.
    ClearShadowKeywords(context.keywords);
    if (shadows.entries.size() == 0)
        return false;
    ShadowMapCache& cache = GetCameraShadowMapCache(camera);
    bool any = false;
    for (ForwardShadowLight& entry : shadows.entries)
    {
        // Passing true hands each fresh map to the cache, so none of these entries needs releasing
        // after its light.
        RenderLightShadowMap(camera, results, shadows, entry, context, cache, true);
        any |= entry.shadowMap != nullptr;
    }
    // A cache hit or a missing job returns with the light's keywords still on, so they are cleared
    // once more for whatever draws next.
    ClearShadowKeywords(context.keywords);
    return any;
}

void SetupShadowForPass(const ForwardShadows& shadows, const ActiveLight& light, int32_t activeLightIndex,
                        const Camera& camera, bool screenSpaceAllowed, ShaderPassContext& context)
{
    using namespace forward_shadows;
    // Find gives only entries with a map, which is what SetLightShadowParameters relies on.
    const ForwardShadowLight* entry = shadows.Find(activeLightIndex);
    if (entry == nullptr || light.light == nullptr)
    {
        ClearShadowKeywords(context.keywords);
        return;
    }
    SetLightShadowParameters(camera, light, *entry, context);
    SetCascadedShadowShaderParams(GetGfxDevice(), entry->data.worldToShadow, entry->data.cascadeCount,
                                  entry->data.splitDistances, entry->data.splitSpheres, context.keywords);
    const QualitySetting& quality = GetQualitySettings()->GetCurrent();
    // The screen-space variant needs both a collected texture and a pass that may use it. The soft
    // shadow choice is the one stored by the prepare step, so the pass agrees with how the maps
    // were made.
    SetShadowKeywords(context.keywords, light.type, light.light->m_Shadows.m_Type, quality.shadowProjection,
                      entry->screenSpace && screenSpaceAllowed, shadows.softShadows);
}

void ReleaseLightShadows(ForwardShadows& shadows)
{
    for (ForwardShadowLight& entry : shadows.entries)
    {
        // Each entry drops its reference to the job here, whether or not its map was ever drawn.
        ReleaseShadowMapJob(entry.job);
        entry.job = nullptr;
        ReleaseLightShadow(shadows, entry.activeLightIndex);
    }
    // Last, since the loop above still finds its entries by light index; pointers from Find or
    // RenderLightShadow are invalid from here on.
    shadows.entries.clear();
}
