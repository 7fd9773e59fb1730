/*
 * Draws one light's shadow map in stages, with a reference-counted header carrying the state
 * between them. StartShadowMapJob fills in the settings, gathers render nodes, plans the map's
 * size and queues the set-up job. That job turns the nodes into ranges of drawable items and works
 * out projections and per-cascade masks. RenderShadowMap takes a pooled texture, waits for the
 * set-up, splits faces or ranges over render jobs and runs the light's command buffers around
 * them. The render jobs sort their casters by key and batch them through RenderShadowCasters.
 */
#include "Runtime/Rendering/Shadows/ShadowMapJob.h"

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Camera/ActiveLights.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/QualitySettings.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderTexturePool.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/GfxDevice/BuiltinValuesByName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Rendering/BillboardParams.h"
#include "Runtime/Rendering/CommandBuffer.h"
#include "Runtime/Rendering/PerObjectShaderData.h"
#include "Runtime/Rendering/RenderNodeBatcher.h"
#include "Runtime/Rendering/Shadows/ShadowCasterSort.h"
#include "Runtime/Rendering/Shadows/ShadowShaderParams.h"
#include "Runtime/ShaderAssets/RendererShaderInputs.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/ShaderAssets/Shader.h"
#include "Runtime/ShaderRuntime/PassState.h"
#include "Runtime/ShaderRuntime/ShaderObjects.h"
#include "Runtime/Textures/RenderTexture.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <span>

// ---- The header --------------------------------------------------------------------------------

ShadowMapJobHeader::ShadowMapJobHeader(const SharedLightData& owner, const MinMaxAABB* receivers,
                                       const ShadowCullData& cullData)
    : light(&owner), receiverBounds(receivers), cull(cullData)
{
    // Jobs read the light through this header, so the reference keeps the light's data alive until
    // the destructor releases it.
    const_cast<SharedLightData&>(owner).AddRef();
}

ShadowMapJobHeader::~ShadowMapJobHeader()
{
    // The set-up job may still be using the queue and the light, so its fence comes before either
    // is let go.
    WaitForJobGroupFence(setupFence);
    casterQueue.Clear();
    const_cast<SharedLightData*>(light)->Release(kMemTempJobAlloc);
}

void ReleaseShadowMapJob(ShadowMapJobHeader* header)
{
    if (header != nullptr)
        header->Release(kMemTempJobAlloc);
}

namespace shadow_map_job
{
// Main thread only: RenderShadowMap appends.
std::vector<ShadowMapStats> gStats;

bool IsEmpty(const MinMaxAABB& box)
{
    // A box counts as empty while its whole minimum is +infinity or its whole maximum is
    // -infinity, the state before a point has been added.
    return (box.m_Min.x == std::numeric_limits<float>::infinity() &&
            box.m_Min.y == std::numeric_limits<float>::infinity() &&
            box.m_Min.z == std::numeric_limits<float>::infinity()) ||
           (box.m_Max.x == -std::numeric_limits<float>::infinity() &&
            box.m_Max.y == -std::numeric_limits<float>::infinity() &&
            box.m_Max.z == -std::numeric_limits<float>::infinity());
}

void Grow(MinMaxAABB& box, const AABB& bounds)
{
    box.Encapsulate(bounds.m_Center - bounds.m_Extent);
    box.Encapsulate(bounds.m_Center + bounds.m_Extent);
}

const PlatformShaderSettings* CurrentTierSettings()
{
    GraphicsSettings* settings = GetGraphicsSettings();
    if (settings == nullptr)
        return nullptr;
    // A tier other than 2 or 3 reads the first tier's settings.
    switch (GetGraphicsCapabilities().hardwareTier)
    {
    case 2:
        return &settings->m_ShaderSettings_Tier2;
    case 3:
        return &settings->m_ShaderSettings_Tier3;
    default:
        return &settings->m_ShaderSettings_Tier1;
    }
}

void SetupJob(void* userData)
{
    ShadowMapSetupJob(*static_cast<ShadowMapJobHeader*>(userData));
}
} // namespace shadow_map_job

bool CascadedShadowMapsAllowed()
{
    const PlatformShaderSettings* tier = shadow_map_job::CurrentTierSettings();
    return tier != nullptr && tier->useCascadedShadowMaps;
}

// ---- What the device's capabilities decide ------------------------------------------------------

bool ShadowMapFiltersBilinear(int32_t format, bool cascadesAllowed, int32_t shadowType, const GraphicsCaps& caps)
{
    if (format != kRTFormatShadowMap)
        return false;
    // A device that always filters wins over the rest. Elsewhere allowed cascades are enough, even
    // for a hard-shadowed light, unless filtering is forbidden.
    return caps.alwaysFilterNativeShadowMaps ||
           ((cascadesAllowed || shadowType == 2 /* soft */) && !caps.forbidsShadowMapFiltering);
}

float ShadowCasterBias(float bias, const GraphicsCaps& caps)
{
    return caps.doubleShadowBias ? 2.0f * bias : bias;
}

bool WidensSoftShadowNormalBias(int32_t shadowType, bool cascadesAllowed, int32_t qualityShadows,
                                float qualityShadowDistance, const GraphicsCaps& caps)
{
    // When all of this holds, RenderDirectionalCascades multiplies the normal bias by 2.5. A
    // quality value of 1 for shadows does not qualify, since the test is for more than 1.
    return shadowType == 2 && caps.shaderCapabilityLevel >= 30 && cascadesAllowed && !caps.noSoftShadows &&
           qualityShadows > 1 && qualityShadowDistance > 0.0f;
}

ShadowFormatCaps ShadowFormatCapsOf(const GraphicsCaps& caps)
{
    ShadowFormatCaps out;
    out.nativeShadowMaps = caps.hasNativeShadowMap;
    out.cubeRenderTargets = caps.hasRenderToCubemap;
    out.pointShadowsInFormat0 = caps.pointLightShadowsInFormat0;
    for (int32_t i = 0; i < GraphicsCaps::kRenderTextureFormatCount && i < 32; ++i)
        out.supportsFormat[i] = caps.supportsRenderTextureFormat[i];
    return out;
}

// ---- Start -----------------------------------------------------------------------------------------

ShadowMapJobHeader* StartShadowMapJob(CullResults& results, const ActiveLight& active, ShadowedLight& shadowed,
                                      const MinMaxAABB* receiverBounds)
{
    using namespace shadow_map_job;
    if (receiverBounds == nullptr || IsEmpty(*receiverBounds) || results.shadowCullData == nullptr ||
        active.light == nullptr)
        return nullptr;
    // The callbacks and the node preparation below both use shadowed, so its job has to be
    // finished first.
    WaitForJobGroupFence(shadowed.fence);
    InvokeShadowCasterCallbacks(results, shadowed, active.light->m_WorldToLocal);
    const QualitySettings* qualitySettings = GetQualitySettings();
    if (qualitySettings == nullptr || qualitySettings->GetLevelCount() == 0)
        return nullptr;
    const QualitySetting& quality = qualitySettings->GetCurrent();
    const SharedLightData& light = *active.light;
    const ShadowCullData& cull = *results.shadowCullData;

    // From here on a failure has to go through ReleaseShadowMapJob, or the header and its
    // reference to the light would leak.
    auto* header = NewWithLabel<ShadowMapJobHeader>(kMemTempJobAlloc, light, receiverBounds, cull);
    const bool cascadesAllowed = CascadedShadowMapsAllowed();
    int32_t cascades = 1;
    // Cascades are for directional lights under a perspective camera. The setting is clamped to
    // 1..4 and 3 falls to 2, so a setting of 7 gives 4 and a setting of 3 gives 2.
    if (light.m_Type == kLightDirectional && !cull.orthographic && cascadesAllowed)
        cascades = std::clamp(quality.shadowCascades, 1, 4) == 3 ? 2 : std::clamp(quality.shadowCascades, 1, 4);
    CalculateShadowSplits(cascades, cull.nearClip, cull.shadowDistance, quality, header->splits);
    header->shadowProjection = quality.shadowProjection;
    // The map's filtering depends on it, and the map is taken before the set-up
    // job is waited for.
    header->shadowType = light.m_Shadows.m_Type;
    header->cascadesAllowed = cascadesAllowed;
    header->qualityShadows = quality.shadows;
    header->qualityShadowDistance = quality.shadowDistance;
    header->nearPlaneOffset = quality.shadowNearPlaneOffset;
    // The set-up job returns before the projections when nothing casts, so the spheres need a
    // defined value here; no distance is below minus infinity.
    for (Vector4f& sphere : header->projections.splitSpheres)
        sphere = Vector4f{0.0f, 0.0f, 0.0f, -std::numeric_limits<float>::infinity()};

    // The casters' nodes are prepared while the map is sized.
    RenderNodeJobHeader* preparation =
        PrepareRenderNodes(header->casterQueue, results.sceneParameters, shadowed.casters, kPrepareShadowCastersOnly);
    if (preparation == nullptr)
    {
        ReleaseShadowMapJob(header);
        return nullptr;
    }

    ShadowMapSizeInput size;
    size.lightType = light.m_Type;
    size.cameraPixelWidth = cull.pixelWidth;
    size.cameraPixelHeight = cull.pixelHeight;
    size.lightScreenWidth = active.screenRects[0].width;
    size.lightScreenHeight = active.screenRects[0].height;
    // One size has to serve both eyes, so each side takes the larger of the two rectangles: widths
    // of 300 and 340 give 340.
    if (cull.stereo)
    {
        size.lightScreenWidth = std::max(size.lightScreenWidth, active.screenRects[1].width);
        size.lightScreenHeight = std::max(size.lightScreenHeight, active.screenRects[1].height);
    }
    size.resolutionLevel = light.GetShadowResolution(quality.shadowResolution);
    size.customResolution = light.m_Shadows.m_CustomResolution;
    const GraphicsCaps& caps = GetGraphicsCapabilities();
    size.videoMemoryMB = caps.graphicsMemorySizeMB;
    size.maxRenderTextureSize = caps.maxRenderBufferSize;
    size.maxCubeMapSize = caps.maxCubeMapSize;
    // Level 3 gives a shift of 0 and level 0 a shift of 3.
    header->resolutionShift = 3 - size.resolutionLevel;
    header->customResolution = size.customResolution;
    GfxDevice* device = FindGfxDevice();
    const int32_t budget =
        CalculateShadowMapBudgetKB(size.videoMemoryMB, device != nullptr ? uint64_t(device->GetTextureBytes()) : 0,
                                   device != nullptr ? uint64_t(device->GetRenderTextureBytes()) : 0);
    ShadowMapPlan plan;
    const bool planned = PlanShadowMap(size, ShadowFormatCapsOf(GetGraphicsCapabilities()), cascades, budget, plan);
    // The preparation has been started and must be finished even when planning failed, so both
    // results are tested only afterwards. Releasing the header earlier would take away the queue
    // being filled.
    const bool nodesAdded = FinishRenderNodes(preparation);
    if (!planned || !nodesAdded)
    {
        ReleaseShadowMapJob(header);
        return nullptr;
    }
    header->width = plan.width;
    header->height = plan.height;
    header->format = plan.format;
    header->cube = plan.cube;
    // The job reads the width and height set just above, so it is queued last. Until setupFence
    // has been waited for, the fields the job writes, from lightType to the projections, must not
    // be read.
    QueueJob(header->setupFence, &SetupJob, header);
    return header;
}

// ---- The set-up job ----------------------------------------------------------------------------------

namespace shadow_map_job
{
// Builds one range per node that has something to draw and puts its items next to each other, so a
// range needs just a first and an end index. A node with three materials, the second without a
// shadow-caster pass, adds two items; with 10 items already there its range is 10 to 12, end
// excluded. Ranges point at the bounds inside the queue's nodes, so the queue has to outlive them.
void CollectCasters(ShadowMapJobHeader& header)
{
    const RenderNodeQueue& queue = header.casterQueue;
    const auto* replacement = static_cast<const Shader*>(header.cull.replacementShader);
    MinMaxAABB outside;
    for (int32_t i = 0; i < queue.GetPreparedCount(); ++i)
    {
        const RenderNode& node = queue.GetNode(i);
        const int64_t first = int64_t(header.items.size());
        for (int32_t m = 0; m < node.materialCount; ++m)
        {
            const auto* material = static_cast<const SharedMaterialData*>(node.materials[m].sharedMaterialData);
            // These tests also cover the accesses below that check nothing, such as the active
            // subshader and the tag lookup.
            if (material == nullptr || material->shader == nullptr || material->shader->GetRuntimeShader() == nullptr)
                continue;
            int32_t subShader = material->shader->GetRuntimeShader()->activeSubShader;
            if (replacement != nullptr)
            {
                const Shading::Shader* runtime = replacement->GetRuntimeShader();
                subShader = -1;
                // The material's own tag override goes before the tag of its shader; a negative
                // result means there is no override.
                const int32_t value =
                    material->GetTagOverride(header.cull.replacementTag) >= 0
                        ? material->GetTagOverride(header.cull.replacementTag)
                        : material->shader->GetRuntimeShader()->GetTag(header.cull.replacementTag, true);
                // The first subshader of the replacement with the same tag value wins. With no
                // match, or no runtime shader, subShader stays -1 and the material is left out.
                for (size_t s = 0; runtime != nullptr && s < runtime->subShaders.size(); ++s)
                {
                    const auto found = runtime->subShaders[s]->tags.find(header.cull.replacementTag);
                    if (found != runtime->subShaders[s]->tags.end() && found->second == value)
                    {
                        subShader = int32_t(s);
                        break;
                    }
                }
                if (subShader < 0)
                    continue;
            }
            const Shader* shader = replacement != nullptr ? replacement : material->shader;
            int32_t passIndex = 0;
            if (shader->GetShadowCasterPassForSubShader(subShader, &passIndex) == nullptr)
                continue;
            const int32_t subset = node.subsetIndices != nullptr ? node.subsetIndices[m] : m;
            header.items.push_back(ShadowCasterItem{subset, subShader, shader, material});
        }
        const int64_t end = int64_t(header.items.size());
        if (end == first)
            continue;
        // The mask starts with view 0 alone; ComputeCasterCascadeMasks settles it once the
        // projections are known.
        header.ranges.push_back(ShadowCasterRange{&node.worldBounds, node.lodFade, i, 1u, first, end});
        // Casters outside the camera frustum are kept apart so that they do not stretch the bounds
        // a directional light is fitted to.
        if (header.lightType == kLightDirectional && AABBIntersectsPlanes(node.worldBounds, header.cull.planesA, 6))
            Grow(header.casterBounds, node.worldBounds);
        else
            Grow(outside, node.worldBounds);
    }
    // Reached by a directional light with no caster inside the frustum, and by the other light
    // types, whose casters all went into the outside box.
    if (IsEmpty(header.casterBounds))
        header.casterBounds = outside;
}

// Runs inside the set-up job and reads the receiver bounds through the pointer given to
// StartShadowMapJob, so the caller's box has to live until that job is done. The cull record goes
// on by address and has to stay put while the input is used.
ShadowProjectionInput MakeProjectionInput(const ShadowMapJobHeader& header)
{
    const SharedLightData& light = *header.light;
    ShadowProjectionInput input;
    input.lightType = header.lightType;
    input.lightPosition = header.lightPosition;
    input.lightDirection = header.lightDirection;
    input.lightRight = light.m_LocalToWorld.GetAxisX();
    input.lightUp = light.m_LocalToWorld.GetAxisY();
    input.lightWorldToLocal = light.m_WorldToLocal;
    input.range = header.lightRange;
    input.spotCotangent = light.m_SpotCotangent;
    input.shadowNearPlane = light.m_Shadows.m_NearPlane;
    input.shadowProjection = header.shadowProjection;
    input.nearPlaneOffset = header.nearPlaneOffset;
    input.width = header.width;
    input.height = header.height;
    input.splits = header.splits;
    input.casterBounds = header.casterBounds;
    input.receiverBounds = *header.receiverBounds;
    input.cull = &header.cull;
    return input;
}
} // namespace shadow_map_job

void ShadowMapSetupJob(ShadowMapJobHeader& header)
{
    using namespace shadow_map_job;
    const SharedLightData& light = *header.light;
    // CollectCasters reads lightType, so the light's values go in before it runs.
    header.lightType = light.m_Type;
    header.lightRange = light.GetReach();
    header.bias = light.m_Shadows.m_Bias;
    header.normalBias = light.m_Shadows.m_NormalBias;
    header.lightPosition = light.GetWorldPosition();
    header.lightDirection = light.GetForward();
    CollectCasters(header);
    // Without casters the projections stay as they were at the start, and RenderShadowMap still
    // hands out a cleared map.
    if (header.ranges.empty())
        return;
    const ShadowProjectionInput input = MakeProjectionInput(header);
    CalculateShadowProjections(input, header.projections);
    // The masks depend on the projections, so this step comes last.
    ComputeCasterCascadeMasks(header.ranges.data(), header.ranges.size(), input, header.projections);
}

// ---- Drawing casters ------------------------------------------------------------------------------

std::vector<ShadowMapStats> GetLastShadowMapStats()
{
    return shadow_map_job::gStats;
}

void ResetShadowMapStats()
{
    shadow_map_job::gStats.clear();
}

namespace shadow_map_job
{
// Renderer types 4-7 draw without the normal-bias term.
bool DrawsWithoutNormalBias(const RenderNode& node)
{
    const uint32_t type = node.flags & kRendererTypeMask;
    return type >= 4 && type <= 7;
}

float CameraDepth(const ShadowCullData& cull, const Vector3f& point)
{
    const Matrix4x4f& m = cull.shadowWorldToClip;
    const float z = m.Get(2, 0) * point.x + m.Get(2, 1) * point.y + m.Get(2, 2) * point.z + m.Get(2, 3);
    const float w = m.Get(3, 0) * point.x + m.Get(3, 1) * point.y + m.Get(3, 2) * point.z + m.Get(3, 3);
    // The perspective divide gives the sort depth: z 5 and w 10 make 0.5. A w of zero counts as
    // depth 0.
    const float d = w != 0.0f ? z / w : 0.0f;
    // Clamping alone would let a NaN through, because comparisons with it are false, and the value
    // goes into a sort key.
    return std::isnan(d) ? 0.0f : std::clamp(d, 0.0f, 1.0f);
}

// Sort-record arrays below 2,000 bytes, their alignment included, sit on the
// stack; larger ones come from TempAlloc.
constexpr size_t kStackSortRecords =
    (1999 - alignof(ShadowCasterSortRecord)) / sizeof(ShadowCasterSortRecord);

uint32_t ShaderSortID(const Shader* shader)
{
    // Keeps the low 23 bits, the width of the key's field; a negative instance ID wraps, so -1
    // becomes 0x7FFFFF.
    return shader != nullptr ? uint32_t(shader->GetInstanceID()) & 0x7FFFFFu : 0u;
}
} // namespace shadow_map_job

// Draws the casters of one view: index is the cascade, or 0 for a spot light or a point-light
// face, and picks the bit tested in the ranges' masks. Items are collected, sorted by key and sent
// through a batcher, which is flushed before a state change because the draws it holds belong to
// the old state. The caller sets target, viewport, matrices and bias beforehand; the view and
// world matrices and the bias vector are put back at the end.
void RenderShadowCasters(int32_t index, ShadowMapJobHeader& header, ShaderPassContext& context,
                         const ShadowCasterRange* ranges, size_t rangeCount, bool dynamicBatching)
{
    using namespace shadow_map_job;
    GfxDevice& device = GetGfxDevice();
    RenderNodeQueue& queue = header.casterQueue;
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();

    const uint32_t viewBit = 1u << uint32_t(index);
    size_t recordCount = 0;
    for (size_t r = 0; r < rangeCount; ++r)
        if (ranges[r].cascadeMask & viewBit)
            recordCount += size_t(ranges[r].endItem - ranges[r].firstItem);
    ShadowCasterSortRecord stackRecords[kStackSortRecords];
    dynamic_array<ShadowCasterSortRecord> heapRecords(kMemTempAlloc);
    ShadowCasterSortRecord* records = stackRecords;
    // With records of 24 bytes aligned to 8 the limit is (1999 - 8) / 24 = 82, so 83 items already
    // move to the allocated array.
    if (recordCount > kStackSortRecords)
    {
        // Leaving the memory uninitialized works because the filling loop applies the same mask
        // test as the count and so writes each counted record.
        heapRecords.resize_uninitialized(recordCount);
        records = heapRecords.data();
    }
    size_t filled = 0;
    for (size_t r = 0; r < rangeCount; ++r)
    {
        const ShadowCasterRange& range = ranges[r];
        if ((range.cascadeMask & viewBit) == 0)
            continue;
        const RenderNode& node = queue.GetNode(range.nodeIndex);
        for (int64_t item = range.firstItem; item < range.endItem; ++item)
        {
            const ShadowCasterItem& caster = header.items[size_t(item)];
            ShadowCasterKeyFields fields;
            // Depth comes from the node's bounds, so all items of a range share it.
            fields.depth = CameraDepth(header.cull, range.bounds->m_Center);
            fields.subsetIndex = caster.subsetIndex;
            fields.batchingValue = uint16_t(node.geometryKey);
            fields.customRenderData = node.customData != nullptr;
            fields.shaderSortID = ShaderSortID(caster.shader);
            fields.twoSided = ((node.flags & kRendererCastShadowsMask) >> kRendererCastShadowsShift) == 2;
            records[filled++] = ShadowCasterSortRecord{MakeShadowCasterSortKey(fields), int32_t(r), item};
        }
    }
    SortShadowCasterItems(records, recordCount, GetJobSystemQueue());
    device.GetFrameStats().draws.further[GfxDeviceStats::kShadowCasters] += int32_t(recordCount);

    device.SetGlobalDepthBias(1.0f, 1.0f);
    // Reads back what the caller stored, because some renderer types need a version with z, the
    // normal-bias part, set to zero.
    const Vector4f bias = GetBuiltinVector(device, "roved_LightShadowBias");
    const Vector4f biasWithoutNormal{bias.x, bias.y, 0.0f, bias.w};
    RenderNodeBatcher batcher(device, queue, dynamicBatching);
    LODFadeState lodState;
    ResetLODFadeState(lodState, batcher);
    bool first = true;
    bool withoutNormalBias = false;
    uint64_t lastState = 0;
    float lastFadeSign = 0.0f;
    uint32_t lastHash = 0;
    bool havePass = false;
    for (const ShadowCasterSortRecord& record : std::span(records, recordCount))
    {
        const ShadowCasterRange& range = ranges[size_t(record.rangeIndex)];
        const ShadowCasterItem& item = header.items[size_t(record.itemIndex)];
        const RenderNode& node = queue.GetNode(range.nodeIndex);
        const bool groupWithoutNormalBias = DrawsWithoutNormalBias(node);
        if (first || groupWithoutNormalBias != withoutNormalBias)
        {
            // Pending draws go out first, since they were added under the previous bias vector.
            batcher.Flush();
            withoutNormalBias = groupWithoutNormalBias;
            SetBuiltinVector(device, "roved_LightShadowBias", withoutNormalBias ? biasWithoutNormal : bias);
        }
        SetLODFade(lodState, batcher, range.lodFade);
        // The top 24 bits of the key stand for the pass state; bit 63 among them is the two-sided
        // flag read below. Lower bits can differ without a new pass.
        const uint64_t state = record.key >> 40;
        // Only the sign of the fade takes part in the comparison: 0.3 and 0.7 both give 1, so a
        // mere change of amount does not force a new pass.
        const float fadeSign = range.lodFade < 0.0f ? -1.0f : (range.lodFade > 0.0f ? 1.0f : 0.0f);
        const uint32_t hash = node.propertySheetHash[0];
        if (first || state != lastState || fadeSign != lastFadeSign || hash != lastHash)
        {
            batcher.Flush();
            SetLODFadeKeywords(context.keywords, range.lodFade);
            const bool twoSided = (record.key >> 63) != 0;
            device.SetForceCullMode(twoSided ? 0 : -1);
            int32_t passIndex = 0;
            Shading::Pass* pass = item.shader->GetShadowCasterPassForSubShader(item.subshaderIndex, &passIndex);
            // When the pass is missing or cannot be applied, havePass keeps the group's items from
            // being added until the state changes again.
            havePass = pass != nullptr && item.material != nullptr &&
                       batcher.ApplyPass(*item.material, item.shader, *pass, context, false) != nullptr;
            lastState = state;
            lastFadeSign = fadeSign;
            lastHash = hash;
            first = false;
        }
        else if (item.shader->GetRuntimeShader() != nullptr)
        {
            // Flushing before the item keeps it out of the batch of its predecessors. Mode 1 does
            // so for each item, mode 2 only while it is fading.
            const int32_t mode = item.shader->GetRuntimeShader()->batchingMode;
            if (mode == 1 || (mode == 2 && range.lodFade != 0.0f))
                batcher.Flush();
        }
        if (havePass)
            batcher.Add(uint32_t(range.nodeIndex), uint32_t(item.subsetIndex));
    }
    // The last batch has to go out before the lines below undo the state it was collected under.
    batcher.Flush();
    SetLODFadeKeywords(context.keywords, 0.0f);
    SetBuiltinVector(device, "roved_LightShadowBias", bias);
    device.SetGlobalDepthBias(0.0f, 0.0f);
    device.SetForceCullMode(-1);
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
}

// ---- RenderShadowMap -----------------------------------------------------------------------------

int32_t CountShadowMapJobs(int32_t lightType, int32_t workers, int32_t ranges)
{
    // The job count for a point light has to divide six so that the jobs get equally many faces.
    // The thresholds are 128 ranges per job plus one: 769 is 6 * 128 + 1. Four workers and 400
    // ranges give 3 jobs of two faces.
    if (lightType == kLightPoint)
    {
        if (workers >= 6 && ranges >= 769)
            return 6;
        if (workers >= 3 && ranges >= 385)
            return 3;
        if (workers >= 2 && ranges >= 257)
            return 2;
        return 1;
    }
    // The division drops the remainder: 300 ranges and 8 workers give 300 / 128 + 1 = 3 jobs. The
    // lower bound keeps one job even with no workers.
    return std::max(1, std::min(workers, ranges / 128 + 1));
}

namespace shadow_map_job
{
constexpr uint32_t kShadowTargetFlags = 12;
constexpr uint32_t kClearAll = 7;

// One render job's share: its ranges (all for point lights) and its faces. It
// holds nothing the device has to drop after the job.
struct ShadowMapJobHeaderScratch : public GfxDeviceAsyncCommand::ArgScratch
{
    ShadowMapJobHeaderScratch(RenderTexture* target, const ShaderPassContext& passContext)
        : ArgScratch(passContext), texture(target)
    {
    }
    RenderTexture* texture = nullptr;
    // Each job owns a copy, because RenderPointFaces rewrites the masks for every face while other
    // jobs do the same.
    dynamic_array<ShadowCasterRange> ranges{kMemTempJobAlloc};
    int32_t firstFace = 0;
    int32_t lastFace = 5;
};

void ClearShadowTarget(GfxDevice& device)
{
    // Colour and depth both start at 1, the far end, so texels no caster covers read as unshadowed
    // whichever of the two holds the map.
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    device.Clear(kClearAll, white, 1.0f, 0);
}

void SetViewAndProjection(GfxDevice& device, const Matrix4x4f& view, const Matrix4x4f& projection)
{
    device.SetViewMatrix(view);
    device.SetProjectionMatrix(projection);
    UpdateCameraClipPlanes(device);
}

bool OutsideSidePlanes(const AABB& bounds, const Plane planes[6])
{
    // Looks at the four side planes only; near and far do not reject a caster.
    for (int32_t p = 0; p < 4; ++p)
    {
        const Vector3f& n = planes[p].normal;
        const float distance = Dot(n, bounds.m_Center) + planes[p].distance;
        // Reach is the box's half size along the normal. A centre 3 behind the plane with a reach
        // of 2 is outside, since -3 + 2 is negative; with a reach of 4 the box still crosses the
        // plane and is kept.
        const float reach =
            std::abs(n.x) * bounds.m_Extent.x + std::abs(n.y) * bounds.m_Extent.y + std::abs(n.z) * bounds.m_Extent.z;
        if (distance + reach < 0.0f)
            return true;
    }
    return false;
}


void RenderPointFaces(GfxDevice& device, ShadowMapJobHeader& header, ShadowMapJobHeaderScratch& scratch)
{
    const ShadowProjections& p = header.projections;
    for (int32_t face = scratch.firstFace; face <= scratch.lastFace; ++face)
    {
        RenderTexture::SetActive(scratch.texture, 0, face, 0, kShadowTargetFlags);
        device.SetViewport(RectInt{0, 0, header.width, header.height});
        // Cube faces are cleared here, as RenderShadowMap clears only the targets of the other
        // light types.
        ClearShadowTarget(device);
        SetViewAndProjection(device, p.faceViews[face], p.faceProjections[face]);
        Matrix4x4f viewProjection;
        MultiplyMatrices4x4(p.faceProjections[face], p.faceViews[face], viewProjection);
        Plane planes[6];
        ExtractFrustumPlanes(viewProjection, planes);
        // Replaces the mask from the set-up with this face's own test; bit 0 is the one that index
        // 0 selects in the call below.
        for (ShadowCasterRange& range : scratch.ranges)
            range.cascadeMask = OutsideSidePlanes(*range.bounds, planes) ? 0u : 1u;
        RenderShadowCasters(0, header, scratch.passContext, scratch.ranges.data(), scratch.ranges.size(), false);
    }
}

void RenderDirectionalCascades(GfxDevice& device, ShadowMapJobHeader& header, ShadowMapJobHeaderScratch& scratch)
{
    const ShadowProjections& p = header.projections;
    // RenderShadowMap has cleared the map already. Clearing it here would wipe out what other jobs
    // of the same light have drawn, since each draws its share of the ranges into the same
    // cascades.
    RenderTexture::SetActive(scratch.texture, 0, -1, 0, kShadowTargetFlags);
    const int32_t count = header.splits.cascadeCount;
    const bool softNormalBias = WidensSoftShadowNormalBias(
        header.shadowType, header.cascadesAllowed, header.qualityShadows, header.qualityShadowDistance,
        GetGraphicsCapabilities());
    for (int32_t row = 0; row < p.rows; ++row)
        for (int32_t column = 0; column < p.columns; ++column)
        {
            // Cascades fill the tiles row by row: with two columns, cascade 3 sits in row 1,
            // column 1, and with tiles of 1024 its corner is at (1024, 1024).
            const int32_t k = row * p.columns + column;
            if (k >= count || !p.cascades[k].valid)
                continue;
            const ShadowCascadeInfo& cascade = p.cascades[k];
            SetViewAndProjection(device, cascade.view, cascade.projection);
            const float normalBias = header.normalBias * (softNormalBias ? 2.5f : 1.0f);
            // The projection's depth scale turns the bias from world units into clip depth: 0.05
            // with a scale of -0.02 gives 0.001. The normal bias is multiplied by the larger texel
            // side, so it grows with coarser cascades: 0.4 with a texel of 0.05 gives 0.02, or
            // 0.05 when widened.
            SetBuiltinVector(device, "roved_LightShadowBias",
                             Vector4f{-header.bias * cascade.projection.Get(2, 2), 1.0f,
                                      normalBias * std::max(cascade.texelWidth, cascade.texelHeight), 0.0f});
            const RectInt tile{column * p.tileWidth, row * p.tileHeight, p.tileWidth, p.tileHeight};
            device.SetViewport(tile);
            // A single cascade leaves a border of one texel undrawn, which keeps the cleared value
            // at the map's edge: in a 2048 tile, texels 1 to 2046 are drawn.
            if (count == 1)
                device.SetScissorRect(RectInt{tile.x + 1, tile.y + 1, tile.width - 2, tile.height - 2});
            RenderShadowCasters(k, header, scratch.passContext, scratch.ranges.data(), scratch.ranges.size(), false);
            if (count == 1)
                device.DisableScissor();
        }
}

void RenderSpot(GfxDevice& device, ShadowMapJobHeader& header, ShadowMapJobHeaderScratch& scratch)
{
    RenderTexture::SetActive(scratch.texture, 0, -1, 0, kShadowTargetFlags);
    device.SetViewport(RectInt{0, 0, header.width, header.height});
    SetViewAndProjection(device, header.projections.lightView, header.projections.lightProjection);
    // Spot lights use no normal bias, so z stays zero.
    SetBuiltinVector(device, "roved_LightShadowBias", Vector4f{ShadowCasterBias(header.bias, GetGraphicsCapabilities()), 0.0f, 0.0f, 0.0f});
    RenderShadowCasters(0, header, scratch.passContext, scratch.ranges.data(), scratch.ranges.size(), false);
}

void ShadowMapRenderJob(ShadowMapJobHeaderScratch& scratch, ShadowMapJobHeader& header)
{
    GfxDevice& device = *scratch.device;
    // Wireframe and winding are device state that outlasts the job, so both are saved and put
    // back; a map drawn in wireframe would have holes.
    const bool wireframe = device.GetWireframe();
    device.SetWireframe(false);
    // Cube faces are drawn mirrored: point lights flip the front faces.
    const bool winding = device.GetWorldWinding();
    device.SetWorldWinding(header.lightType == kLightPoint);
    {
        BillboardParamsScope billboards(scratch.passContext.keywords, device);
        if (header.lightType == kLightPoint)
        {
            Matrix4x4f facing;
            facing.SetTranslate(-header.lightPosition);
            billboards.Setup(true, facing, header.lightPosition);
        }
        else if (header.lightType == kLightDirectional)
            billboards.Setup(false, header.projections.cascades[0].view, header.lightPosition);
        else
            billboards.Setup(false, header.projections.lightView, header.lightPosition);
        if (header.lightType == kLightPoint)
            RenderPointFaces(device, header, scratch);
        else if (header.lightType == kLightDirectional)
            RenderDirectionalCascades(device, header, scratch);
        else
            RenderSpot(device, header, scratch);
    }
    device.SetWorldWinding(winding);
    device.SetWireframe(wireframe);
}

void RunShadowMapRenderJob(GfxDeviceAsyncCommand::ArgScratch* scratch, GfxDeviceAsyncCommand::Arg* header)
{
    ShadowMapRenderJob(*static_cast<ShadowMapJobHeaderScratch*>(scratch),
                       *static_cast<ShadowMapJobHeader*>(header));
}

RenderTexture* TakeShadowTexture(const ShadowMapJobHeader& header)
{
    // Runs before the set-up fence is waited for, so it may read only header fields that
    // StartShadowMapJob filled before queueing the job, such as size, format and shadow type.
    RenderTexturePool& pool = GetRenderTexturePool();
    const int32_t id = pool.GetTemporary(header.width, header.height, 1, uint32_t(header.format),
                                         header.cube ? RenderTexturePool::kRequestCube : 0u, 1, 0, 1);
    auto* texture = dynamic_cast<RenderTexture*>(DereferenceInstanceID(id));
    if (texture == nullptr)
        return nullptr;
    texture->SetName("Shadowmap");
    const bool bilinear =
        ShadowMapFiltersBilinear(header.format, header.cascadesAllowed, header.shadowType, GetGraphicsCapabilities());
    texture->SetFilterMode(bilinear ? 1 : 0);
    texture->ApplySettings();
    // A texture from the pool may already be created; creation is tried only when it is not, and a
    // failure gives it back to the pool.
    if (!texture->IsCreated() && !texture->Create())
    {
        pool.ReleaseTemporary(id);
        return nullptr;
    }
    return texture;
}

// The light's command buffers of one event, with the light-rendering state on.
CommandBufferLists* LightCommandBuffers(const ShadowMapJobHeader& header)
{
    return GetLightCommandBuffers(*header.light);
}
} // namespace shadow_map_job

RenderTexture* RenderShadowMap(ShadowMapJobHeader& header, ShaderPassContext& context)
{
    using namespace shadow_map_job;
    RenderTexture* texture = TakeShadowTexture(header);
    // Returning here can leave the set-up job running; the header's destructor waits for it.
    if (texture == nullptr)
        return nullptr;
    CommandBufferLists* buffers = LightCommandBuffers(header);
    if (buffers != nullptr)
    {
        buffers->Prepare(kLightEventBeforeShadowMap, context, header.casterQueue);
        buffers->Prepare(kLightEventAfterShadowMap, context, header.casterQueue);
    }
    // Light type, position, ranges and projections are written by the set-up job, so nothing above
    // this line may read them.
    WaitForJobGroupFence(header.setupFence);

    GfxDevice& device = GetGfxDevice();
    const Vector3f& position = header.lightPosition;
    // The w component tells the two apart: 0 goes with a direction, 1 with a position.
    if (header.lightType == kLightDirectional)
        SetBuiltinVector(device, "_WorldSpaceLightPos0",
                         Vector4f{header.lightDirection.x, header.lightDirection.y, header.lightDirection.z, 0.0f});
    else
        SetBuiltinVector(device, "_WorldSpaceLightPos0", Vector4f{position.x, position.y, position.z, 1.0f});
    if (header.lightType == kLightPoint)
    {
        // Here w holds the reciprocal of the range, 0.1 for a range of 10; the lower limit avoids
        // a division by zero.
        SetBuiltinVector(device, "_LightPositionRange",
                         Vector4f{position.x, position.y, position.z, 1.0f / std::max(header.lightRange, 1e-6f)});
        SetBuiltinVector(device, "roved_LightShadowBias",
                         Vector4f{ShadowCasterBias(header.bias, GetGraphicsCapabilities()), 0.0f, 0.0f, 0.0f});
    }
    else
    {
        // The whole map is cleared once, before the render jobs start, because several jobs may
        // share it.
        RenderTexture::SetActive(texture, 0, -1, 0, kShadowTargetFlags);
        device.SetViewport(RectInt{0, 0, header.width, header.height});
        ClearShadowTarget(device);
    }
    if (buffers != nullptr)
        buffers->Execute(kLightEventBeforeShadowMap, context, header.casterQueue);

    const int32_t workers =
        context.jobifiedRendering && GetJobSystemQueue() != nullptr ? GetJobSystemQueue()->GetWorkerCount() : 1;
    const int32_t rangeCount = int32_t(header.ranges.size());
    const int32_t jobs = CountShadowMapJobs(header.lightType, workers, rangeCount);
    ShadowMapJobHeaderScratch* scratches[6] = {};
    for (int32_t j = 0; j < jobs; ++j)
    {
        ShadowMapJobHeaderScratch* scratch = NewWithLabel<ShadowMapJobHeaderScratch>(kMemTempJobAlloc, texture, context);
        // Point jobs split the faces and each takes all ranges: with 3 jobs, job 1 draws faces 2
        // and 3.
        if (header.lightType == kLightPoint)
        {
            const int32_t faces = 6 / jobs;
            scratch->firstFace = faces * j;
            scratch->lastFace = faces * j + faces - 1;
            scratch->ranges.assign(header.ranges.begin(), header.ranges.end());
        }
        else
        {
            // The last job takes the remainder: 301 ranges over 3 jobs are shared as 100, 100 and
            // 101.
            const int32_t share = rangeCount / jobs;
            const int32_t first = share * j;
            const int32_t end = j + 1 == jobs ? rangeCount : first + share;
            scratch->ranges.assign(header.ranges.begin() + first, header.ranges.begin() + end);
        }
        scratches[j] = scratch;
    }
    GfxDeviceAsyncCommand::ArgScratch* arguments[6] = {};
    // An array of pointers to the derived type cannot pass as an array of base pointers, so the
    // copy converts them one by one.
    std::copy(scratches, scratches + jobs, arguments);
    device.ExecuteAsync(jobs, &RunShadowMapRenderJob, arguments, &header, header.setupFence);
    // The light's buffers after the map run once, after the last job.
    if (buffers != nullptr)
        buffers->Execute(kLightEventAfterShadowMap, context, header.casterQueue);
    for (int32_t j = 0; j < jobs; ++j)
        scratches[j]->Release(kMemTempJobAlloc);
    if (buffers != nullptr)
        buffers->ExecuteGlobalsOnly(kLightEventAfterShadowMap, context);
    // At most 8 maps are recorded; later ones are ignored until ResetShadowMapStats empties the
    // list.
    if (gStats.size() < 8)
    {
        ShadowMapStats stats;
        stats.lightInstanceID = header.light->m_OwnerID;
        stats.width = header.width;
        stats.height = header.height;
        stats.format = header.format;
        stats.cascades = header.splits.cascadeCount;
        stats.casters = rangeCount;
        if (const Camera* camera = GetRenderManager().GetCurrentCamera())
        {
            stats.cameraView = camera->GetWorldToCameraMatrix();
            stats.cameraProjection = camera->GetProjectionMatrix();
        }
        gStats.push_back(stats);
    }
    // The texture is still a temporary of the pool and is not released here, so that is left to
    // the caller.
    return texture;
}
