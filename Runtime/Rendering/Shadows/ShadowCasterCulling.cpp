/*
 * Finds, for each shadowed light, the renderers that can throw a shadow into the camera's view.
 * CullCameraShadowCasters fills a shared culling record, appends the shadowed lights and queues
 * one LightCullJob per light that has renderers to test. Each job splits the renderer lists into
 * ranges; CullRange filters a range into its own part of the output, and CombineAndFree closes the
 * gaps and frees the job. A light's caster lists may be read only after its fence was waited for.
 * CullShadowCasterList takes the same path for a single list and waits itself.
 */
#include "Runtime/Rendering/Shadows/ShadowCasterCulling.h"

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/QualitySettings.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Jobs/JobBatchQueue.h"
#include "Runtime/Jobs/JobSystem.h"

#include <algorithm>

namespace shadow_caster_culling
{
constexpr int32_t kMinimumPerRange = 4096;
constexpr int32_t kMaximumRanges = 16;
// Room for every renderer list to use its full number of ranges, so AddList needs no check against
// the fixed arrays.
constexpr int32_t kMaximumJobRanges = kRendererGroupCount * kMaximumRanges;

// One renderer list of a light's caster culling: its ranges are ranges[first ..
// first + count) of the light's job.
struct ListCull
{
    const AABB* bounds = nullptr;
    const SceneNode* nodes = nullptr; // null: every renderer counts as a caster
    IndexList* output = nullptr;
    int32_t firstRange = 0;
    int32_t rangeCount = 0;
};

// Everything the culling of one light's renderer lists reads, so that the jobs
// outlive the call that queued them; the combine step frees it.
struct LightCullJob
{
    Vector4f casterPlanes[12];
    int32_t casterPlaneCount = 0;
    // A spot light's own frustum, tested after the caster planes.
    Vector4f spotPlanes[8];
    int32_t spotPlaneCount = 0;
    // A point light's range sphere.
    bool rangeSphere = false;
    Vector3f position{0.0f, 0.0f, 0.0f};
    float rangeSquared = 0.0f;
    uint32_t cullingMask = 0xFFFFFFFFu;
    // The camera's layer cull distances; null: no layer limits.
    const ShadowCullData* cull = nullptr;
    ListCull lists[kRendererGroupCount];
    int32_t listCount = 0;
    JobRange ranges[kMaximumJobRanges];
    // The list each range belongs to, as CullRange is handed only a range number.
    uint8_t rangeList[kMaximumJobRanges] = {};
    int32_t rangeCount = 0;
};

// The null test must come first, as the last test calls into the renderer. Masking the layer with
// 31 keeps the shift within 32 bits: layer 8 tests bit 8.
bool CastsShadows(const SceneNode& node, uint32_t cullingMask)
{
    return node.renderer != nullptr && node.pendingRemoval == 0 &&
           (cullingMask & (1u << (uint32_t(node.layer) & 31u))) != 0 && node.renderer->GetCastShadows() != 0;
}

// A box must pass every test that is switched on; a spot plane count of 0 or a false rangeSphere
// switches that test off.
bool Keeps(const LightCullJob& job, const AABB& bounds)
{
    if (!AABBIntersectsPackedPlanes(bounds, job.casterPlanes, job.casterPlaneCount))
        return false;
    if (job.spotPlaneCount > 0 && !AABBIntersectsPackedPlanes(bounds, job.spotPlanes, job.spotPlaneCount))
        return false;
    // Both sides are squared, which spares a root: with a range of 10, a box whose nearest point
    // is 9 away compares 81 with 100 and stays. A box just touching the sphere also stays.
    return !job.rangeSphere || PointAABBSqrDistance(job.position, bounds) <= job.rangeSquared;
}

// Runs for several ranges at once. Each writes only its own range record and its own part of the
// output, so no locking is needed.
void CullRange(void* userData, uint32_t rangeIndex)
{
    LightCullJob& job = *static_cast<LightCullJob*>(userData);
    JobRange& range = job.ranges[rangeIndex];
    const ListCull& list = job.lists[job.rangeList[rangeIndex]];
    // Survivors are written from the range's own start and can't outnumber the items read, so they
    // never reach the next range's part.
    int32_t* out = list.output->indices + range.start;
    int32_t kept = 0;
    const int32_t end = int32_t(range.start + range.count);
    for (int32_t i = int32_t(range.start); i < end; ++i)
    {
        // Without nodes, the culling mask, shadow flag and layer distance are all skipped and the
        // bounds alone decide.
        if (list.nodes != nullptr &&
            (!CastsShadows(list.nodes[i], job.cullingMask) ||
             (job.cull != nullptr && !PassesLayerShadowDistance(*job.cull, list.nodes[i].layer, list.bounds[i]))))
            continue;
        if (Keeps(job, list.bounds[i]))
            out[kept++] = i;
    }
    // From here the count means survivors, not input. A range starting at 4096 that keeps 4100 and
    // 4200 stores them at positions 4096 and 4097 and leaves count 2, which the combine step
    // relies on.
    range.count = uint64_t(kept);
}

// Moves the survivors of every list's later ranges behind those of its first.
void CombineAndFree(void* userData)
{
    LightCullJob* job = static_cast<LightCullJob*>(userData);
    for (int32_t l = 0; l < job->listCount; ++l)
    {
        const ListCull& list = job->lists[l];
        // Ranges that kept 10 and 5 items give a list of size 15. This needs the final counts, so
        // it must run after all ranges are done.
        list.output->size = GatherKeptItems(list.output->indices, job->ranges + list.firstRange, list.rangeCount);
    }
    DeleteWithLabel(job, kMemTempJobAlloc);
}

LightCullJob* NewJob(const Plane* planes, int32_t planeCount, uint32_t cullingMask)
{
    auto* job = NewWithLabel<LightCullJob>(kMemTempJobAlloc);
    // The stored count is the one PackPlanes returns, because the packed test takes that count and
    // not the number of plain planes.
    job->casterPlaneCount = planeCount > 0 ? PackPlanes(planes, planeCount, job->casterPlanes) : 0;
    job->cullingMask = cullingMask;
    return job;
}

// Splits the list into ranges of at least 4,096 renderers (at most
// min(2 x workers + 2, 16)); out must hold count entries.
void AddList(LightCullJob& job, const AABB* bounds, const SceneNode* nodes, int32_t count, IndexList& out)
{
    // Set before the early return, so an empty list reads as empty although no range or combine
    // step ever touches it.
    out.size = 0;
    if (count == 0)
        return;
    const int32_t workers = GetJobSystemQueue() != nullptr ? GetJobSystemQueue()->GetWorkerCount() : 0;
    // Three workers allow 8 ranges, seven or more allow 16; without a job system the limit is 2.
    const int32_t maximumRanges = std::min(2 * workers + 2, kMaximumRanges);
    ListCull& list = job.lists[job.listCount];
    list.bounds = bounds;
    list.nodes = nodes;
    list.output = &out;
    list.firstRange = job.rangeCount;
    // 10,000 renderers give 10000 / 4096 = 2 ranges; 3,000 give 0, which the clamp raises to 1.
    // Range starts count from the list's own beginning, as CullRange uses them to index its bounds
    // and output.
    list.rangeCount = FillJobRanges(job.ranges + job.rangeCount, count,
                                    std::clamp(count / kMinimumPerRange, 1, maximumRanges));
    for (int32_t r = 0; r < list.rangeCount; ++r)
        job.rangeList[job.rangeCount + r] = uint8_t(job.listCount);
    job.rangeCount += list.rangeCount;
    ++job.listCount;
}

// The job owns itself from here on: its combine step frees it.
void Queue(LightCullJob* job, JobGroupFence& fence)
{
    // With nothing to test no combine step would run, so the job is freed here and the fence is
    // left as it was.
    if (job->rangeCount == 0)
    {
        DeleteWithLabel(job, kMemTempJobAlloc);
        return;
    }
    QueueJobForEachOrRun(fence, &CullRange, job, job->rangeCount, &CombineAndFree);
}
} // namespace shadow_caster_culling

bool PassesLayerShadowDistance(const ShadowCullData& cull, int32_t layer, const AABB& bounds)
{
    const float distance = cull.layerCullDistances[layer & 31];
    // Zero stands for no limit, so it must be caught before the comparisons, where it would reject
    // nearly everything.
    if (distance == 0.0f)
        return true;
    if (cull.sphericalLayerCulling)
        return SqrMagnitude(bounds.m_Center - cull.position) <= distance * distance;
    // The plane faces back to the camera. With distance 50 and depthOrigin 10 its offset is 60: a
    // point at 60 along forward lies on it and one at 61 is beyond. A box reaching across it is
    // kept.
    const Plane beyond{-cull.forward, distance + cull.depthOrigin};
    return AABBIntersectsPlanes(bounds, &beyond, 1);
}

void CullShadowCasterList(const ShadowCasterCullInput& input, IndexList& out)
{
    using namespace shadow_caster_culling;
    // The job's cull pointer stays null on this path, so layer distances aren't applied.
    LightCullJob* job = NewJob(input.planes->planes, input.planes->count, input.cullingMask);
    AddList(*job, input.bounds, input.nodes, input.count, out);
    JobGroupFence fence;
    Queue(job, fence);
    // The fence is local and the jobs read the caller's arrays, so the function must not return
    // before they finish.
    WaitForJobGroupFence(fence);
}

// Tests bounds against the planes only, like CullShadowCasterList with null nodes. Indices come
// out ascending, and visibleOut needs room for count entries in case all are kept.
int32_t CullShadowCastersPlainLoop(const AABB* bounds, int32_t count, const ShadowCasterPlanes& planes,
                                   int32_t* visibleOut)
{
    int32_t kept = 0;
    for (int32_t i = 0; i < count; ++i)
        if (AABBIntersectsPlanes(bounds[i], planes.planes, planes.count))
            visibleOut[kept++] = i;
    return kept;
}

// ---- The camera's shadowed lights -------------------------------------------------------------

// Render textures, depth comparison in the sampler, cube targets (point lights) and
// shadow samplers in the shaders.
bool DeviceSupportsShadows()
{
    const GraphicsCaps& caps = GetGraphicsCapabilities();
    return caps.supportsRenderTextures && caps.hasDepthCompareSampling && caps.hasRenderToCubemap &&
           caps.hasShadowSamplers;
}

bool CameraShadowsEnabled(bool checkDistance)
{
    const QualitySettings* quality = GetQualitySettings();
    // The level count is tested before GetCurrent is called, so a project without quality levels
    // simply has no shadows.
    if (!DeviceSupportsShadows() || quality == nullptr || quality->GetLevelCount() == 0)
        return false;
    const QualitySetting& level = quality->GetCurrent();
    return level.shadows != 0 && (!checkDistance || level.shadowDistance > 0.0f);
}

void SetupLightShadowCulling(const ShadowCullData& cull, const SharedLightData& light, CullingParameters& out)
{
    ShadowCasterPlaneInput input;
    input.orthographic = cull.orthographic;
    input.cameraPlanes = cull.planesB;
    input.clipToWorld = cull.shadowClipToWorld;
    input.cameraPosition = cull.position;
    input.lightType = light.m_Type;
    // A directional light is described by its direction, the others by their position; the plane
    // calculation gets the light type to tell them apart.
    input.lightVector = light.m_Type == kLightDirectional ? light.GetForward() : light.GetWorldPosition();
    input.nearFraction = 1.0f;
    input.farFraction = cull.shadowDistanceFraction;
    ShadowCasterPlanes planes;
    CalculateShadowCasterCullPlanes(input, planes);
    std::copy(planes.planes, planes.planes + planes.count, out.planes);
    out.planeCount = planes.count;
    // The planes are kept both plain and packed. With none, the packed array isn't written, so
    // readers must go by planeCount.
    if (planes.count > 0)
        PackPlanes(out.planes, planes.count, out.packedPlanes);
    out.cullingMask = cull.cullingMask;
    out.position = cull.position;
    // Position and LOD values are the camera's, not the light's.
    out.lod.position = cull.position;
    out.lod.fieldOfView = cull.fieldOfView;
    out.lod.orthographicSize = cull.orthographicSize;
    out.cameraPixelHeight = cull.cameraPixelHeight;
}

void CalculateSpotLightFrustumPlanes(const SharedLightData& light, Plane planes[6])
{
    Matrix4x4f view;
    // Flips z, as the light looks along its positive z axis while the projection looks along
    // negative z: a point 5 in front of the light moves from z 5 to -5.
    view.SetScale(Vector3f{1.0f, 1.0f, -1.0f});
    Matrix4x4f lightView;
    MultiplyMatrices4x4(view, light.m_WorldToLocal, lightView);
    Matrix4x4f projection;
    projection.SetPerspectiveCotan(light.m_SpotCotangent, 0.0001f, light.GetReach());
    Matrix4x4f viewProjection;
    // The combined matrix goes from world space to the light's clip space, so the extracted planes
    // are in world space like the renderer bounds.
    MultiplyMatrices4x4(projection, lightView, viewProjection);
    ExtractFrustumPlanes(viewProjection, planes);
}

namespace shadow_caster_culling
{
void AllocateList(IndexList& list, int32_t capacity)
{
    // A list with no capacity gets a null pointer and no allocation.
    list.indices = capacity > 0 ? static_cast<int32_t*>(ROVED_MALLOC(kMemTempJobAlloc, sizeof(int32_t) * size_t(capacity)))
                                : nullptr;
    list.size = 0;
    list.capacity = capacity;
}

// Queues the culling of every renderer list of the scene for one light on its
// fence; extra lights also test their own volume (spot frustum, point range).
void QueueLightCasters(const CullResults& results, ShadowedLight& shadowed, bool withLightVolume)
{
    const ShadowCullData& cull = *results.shadowCullData;
    const SharedLightData& light = *results.activeLights.lights[size_t(shadowed.activeLightIndex)].light;
    // Each light gets its own copy of the scene parameters, because the culling part is
    // overwritten for that light.
    shadowed.sceneParameters = *cull.sceneParameters;
    CullingParameters& culling = shadowed.sceneParameters.culling;
    SetupLightShadowCulling(cull, light, culling);
    // A layer must be in both masks: camera 0b0111 with light 0b0101 leaves 0b0101.
    LightCullJob* job = NewJob(culling.planes, culling.planeCount, culling.cullingMask & light.m_CullingMask);
    // The jobs read the record through this pointer, so it must stay alive until the light's fence
    // was waited for.
    job->cull = &cull;
    if (withLightVolume && light.m_Type == kLightSpot)
    {
        Plane spotPlanes[6];
        CalculateSpotLightFrustumPlanes(light, spotPlanes);
        job->spotPlaneCount = PackPlanes(spotPlanes, 6, job->spotPlanes);
    }
    else if (withLightVolume && light.m_Type != kLightDirectional)
    {
        job->rangeSphere = true;
        job->position = light.GetWorldPosition();
        job->rangeSquared = light.GetReach() * light.GetReach();
    }
    for (int32_t g = 0; g < kRendererGroupCount; ++g)
    {
        const RendererGroupArrays& group = results.sceneParameters.groups[g];
        // The capacity is the full group count, since every range writes at its original position
        // before the lists are closed up.
        AllocateList(shadowed.casters[g], group.count);
        AddList(*job, group.bounds, group.nodes, group.count, shadowed.casters[g]);
    }
    // The job may already be freed when this returns, so it must not be used afterwards.
    Queue(job, shadowed.fence);
}
} // namespace shadow_caster_culling

void CullShadowCasters(int32_t lightCount, CullResults& results)
{
    if (lightCount == 0 || results.shadowCullData == nullptr)
        return;
    for (int32_t i = 0; i < lightCount; ++i)
        shadow_caster_culling::QueueLightCasters(results, results.shadowedLights[size_t(i)], false);
}

void CullShadowCastersOfExtraLights(int32_t first, int32_t end, CullResults& results)
{
    if (results.shadowCullData == nullptr)
        return;
    // The end is exclusive: after 2 directional lights, 3 local ones are handled as 2 up to but
    // not including 5.
    for (int32_t i = first; i < end; ++i)
        shadow_caster_culling::QueueLightCasters(results, results.shadowedLights[size_t(i)], true);
}

namespace shadow_caster_culling
{
// Appends a shadowed light for each active light of the kind that casts
// shadows in view; returns how many were appended.
int32_t AppendShadowedLights(CullResults& results, bool directional, bool localShadows)
{
    int32_t appended = 0;
    dynamic_array<ActiveLight>& lights = results.activeLights.lights;
    for (size_t i = 0; i < lights.size(); ++i)
    {
        ActiveLight& active = lights[i];
        if (active.light == nullptr || active.light->m_Shadows.m_Type == 0 || !active.shadowsVisible)
            continue;
        // localShadows matters only for the pass over lights that aren't directional; with it
        // false, that pass appends nothing.
        if ((active.type == kLightDirectional) != directional || (!directional && !localShadows))
            continue;
        // Taken before the push, so it is the new entry's index. The two records then point at
        // each other by index, which stays valid when the list grows.
        active.shadowIndex = int32_t(results.shadowedLights.size());
        results.shadowedLights.push_back(ShadowedLight{});
        results.shadowedLights.back().activeLightIndex = int32_t(i);
        ++appended;
    }
    return appended;
}
} // namespace shadow_caster_culling

void CullCameraShadowCasters(const Camera& camera, CullResults& results)
{
    using namespace shadow_caster_culling;
    // On this return shadowCullData isn't set here, and the queueing functions do nothing while it
    // is null.
    if (!CameraShadowsEnabled(true) || results.activeLights.lights.size() == 0)
        return;
    const QualitySetting& quality = GetQualitySettings()->GetCurrent();
    // Shadows needn't reach past the far plane: a distance of 150 with a far plane at 100 gives
    // 100.
    const float shadowDistance = std::min(quality.shadowDistance, camera.GetFar());
    results.shadowCullData = NewWithLabel<ShadowCullData>(kMemTempJobAlloc);
    SetupShadowCullData(camera, results.sceneParameters, shadowDistance, quality.shadowProjection == 1,
                        *results.shadowCullData);
    results.shadowCullData->replacementShader = results.replacementShader;
    results.shadowCullData->replacementTag = results.replacementTag;
    // Directional lights first; spot and point lights (off the vertex-lit path)
    // follow as extra lights, culled against their own volumes too.
    // The jobs write into the list's records: it is complete before the first
    // job is queued.
    const int32_t directionalCount = AppendShadowedLights(results, true, false);
    const bool localShadows = results.sceneParameters.renderingPath != 0;
    const int32_t localCount = AppendShadowedLights(results, false, localShadows);
    // Relies on the directional lights filling the front of the list, so that their count is also
    // the index of the first local light.
    CullShadowCasters(directionalCount, results);
    CullShadowCastersOfExtraLights(directionalCount, directionalCount + localCount, results);
}
