#include "Runtime/Rendering/Shadows/ShadowCasterCulling.h"

#include "Runtime/Camera/BaseRenderer.h"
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

struct Job
{
    const ShadowCasterCullInput* input;
    IndexList* output;
    Vector4f packedPlanes[12];
    int32_t packedCount;
    JobRange ranges[kMaximumRanges];
    int32_t rangeCount;
};

bool CastsShadows(const SceneNode& node, uint32_t cullingMask)
{
    return node.renderer != nullptr && node.pendingRemoval == 0 &&
           (cullingMask & (1u << (uint32_t(node.layer) & 31u))) != 0 && node.renderer->GetCastShadows() != 0;
}

void CullRange(void* userData, uint32_t rangeIndex)
{
    Job& job = *static_cast<Job*>(userData);
    JobRange& range = job.ranges[rangeIndex];
    const ShadowCasterCullInput& input = *job.input;
    int32_t* out = job.output->indices + range.start;
    int32_t kept = 0;
    const int32_t end = int32_t(range.start + range.count);
    for (int32_t i = int32_t(range.start); i < end; ++i)
    {
        if (input.nodes != nullptr && !CastsShadows(input.nodes[i], input.cullingMask))
            continue;
        if (AABBIntersectsPackedPlanes(input.bounds[i], job.packedPlanes, job.packedCount))
            out[kept++] = i;
    }
    range.count = uint64_t(kept);
}

void Combine(void* userData)
{
    Job& job = *static_cast<Job*>(userData);
    job.output->size = GatherKeptItems(job.output->indices, job.ranges, job.rangeCount);
}
} // namespace shadow_caster_culling

void CullShadowCasters(const ShadowCasterCullInput& input, IndexList& out)
{
    using namespace shadow_caster_culling;
    out.size = 0;
    if (input.count == 0)
        return;
    Job job;
    job.input = &input;
    job.output = &out;
    job.packedCount = input.planes->count > 0 ? PackPlanes(input.planes->planes, input.planes->count, job.packedPlanes)
                                              : 0;
    const int32_t workers = GetJobSystemQueue() != nullptr ? GetJobSystemQueue()->GetWorkerCount() : 0;
    const int32_t maximumRanges = std::min(2 * workers + 2, kMaximumRanges);
    const int32_t rangeCount = std::clamp(input.count / kMinimumPerRange, 1, maximumRanges);
    job.rangeCount = FillJobRanges(job.ranges, input.count, rangeCount);
    JobGroupFence fence;
    QueueJobForEachOrRun(fence, &CullRange, &job, job.rangeCount, &Combine);
    WaitForJobGroupFence(fence);
}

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

bool DeviceSupportsShadows()
{
    const GraphicsCaps& caps = GetGraphicsCapabilities();
    return caps.supportsRenderTextures && caps.hasDepthTexture &&
           (caps.supportsRenderTextureFormat[3] || caps.supportsRenderTextureFormat[1]);
}

bool CameraShadowsEnabled(bool checkDistance)
{
    const QualitySettings* quality = GetQualitySettings();
    if (!DeviceSupportsShadows() || quality == nullptr || quality->GetLevelCount() == 0)
        return false;
    const QualitySetting& level = quality->GetCurrent();
    return level.shadows != 0 && (!checkDistance || level.shadowDistance > 0.0f);
}

namespace shadow_caster_culling
{
void AllocateList(IndexList& list, int32_t capacity)
{
    list.indices = capacity > 0 ? static_cast<int32_t*>(ROVED_MALLOC(kMemTempJobAlloc, sizeof(int32_t) * size_t(capacity)))
                                : nullptr;
    list.size = 0;
    list.capacity = capacity;
}

// Keeps the casters of a local light that can reach it: within its range sphere.
void KeepWithinRange(IndexList& list, const AABB* bounds, const Vector3f& position, float range)
{
    int32_t kept = 0;
    for (int32_t i = 0; i < list.size; ++i)
    {
        const int32_t index = list.indices[i];
        if (PointAABBSqrDistance(position, bounds[index]) <= range * range)
            list.indices[kept++] = index;
    }
    list.size = kept;
}

void CullLightCasters(const CullResults& results, const ActiveLight& active, ShadowedLight& shadowed)
{
    const ShadowCullData& cull = *results.shadowCullData;
    const SharedLightData& light = *active.light;
    ShadowCasterPlaneInput input;
    input.orthographic = cull.orthographic;
    input.cameraPlanes = cull.planesB;
    input.clipToWorld = cull.shadowClipToWorld;
    input.cameraPosition = cull.position;
    input.lightType = light.m_Type;
    input.lightVector = light.m_Type == kLightDirectional ? light.GetForward() : light.GetWorldPosition();
    input.nearFraction = 1.0f;
    input.farFraction = cull.shadowDistanceFraction;
    ShadowCasterPlanes planes;
    CalculateShadowCasterCullPlanes(input, planes);
    for (int32_t g = 0; g < kRendererGroupCount; ++g)
    {
        const RendererGroupArrays& group = results.sceneParameters.groups[g];
        AllocateList(shadowed.casters[g], group.count);
        if (group.count == 0)
            continue;
        ShadowCasterCullInput cullInput;
        cullInput.bounds = group.bounds;
        cullInput.nodes = group.nodes;
        cullInput.count = group.count;
        cullInput.planes = &planes;
        cullInput.cullingMask = cull.cullingMask & light.m_CullingMask;
        CullShadowCasters(cullInput, shadowed.casters[g]);
        if (light.m_Type != kLightDirectional)
            KeepWithinRange(shadowed.casters[g], group.bounds, light.GetWorldPosition(), light.GetReach());
    }
}
} // namespace shadow_caster_culling

void CullCameraShadowCasters(const Camera& camera, CullResults& results)
{
    using namespace shadow_caster_culling;
    if (!CameraShadowsEnabled(true) || results.activeLights.lights.size() == 0)
        return;
    const QualitySetting& quality = GetQualitySettings()->GetCurrent();
    const float shadowDistance = std::min(quality.shadowDistance, camera.GetFar());
    results.shadowCullData = NewWithLabel<ShadowCullData>(kMemTempJobAlloc);
    SetupShadowCullData(camera, shadowDistance, quality.shadowProjection == 1, *results.shadowCullData);
    results.shadowCullData->replacementShader = results.replacementShader;
    results.shadowCullData->replacementTag = results.replacementTag;
    const bool localShadows = results.sceneParameters.renderingPath != 0;
    dynamic_array<ActiveLight>& lights = results.activeLights.lights;
    for (size_t i = 0; i < lights.size(); ++i)
    {
        ActiveLight& active = lights[i];
        if (active.light == nullptr || active.light->m_Shadows.m_Type == 0 || !active.shadowsVisible)
            continue;
        if (active.type != kLightDirectional && !localShadows)
            continue;
        active.shadowIndex = int32_t(results.shadowedLights.size());
        results.shadowedLights.push_back(ShadowedLight{});
        ShadowedLight& shadowed = results.shadowedLights.back();
        shadowed.activeLightIndex = int32_t(i);
        CullLightCasters(results, active, shadowed);
    }
}
