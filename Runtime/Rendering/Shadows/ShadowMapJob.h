#pragma once

#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Camera/ShadowCullData.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Rendering/Shadows/ShadowMapSize.h"
#include "Runtime/Rendering/Shadows/ShadowProjections.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <cstdint>
#include <vector>

struct GraphicsCaps;

class RenderTexture;
class Shader;
class SharedLightData;
class SharedMaterialData;
struct ActiveLight;
struct CullResults;
struct ShadowedLight;
struct ShaderPassContext;

// ---- Shadow map jobs ------------------------------------------------------------------------
// A light that casts shadows gets one shadow map per camera render, in two steps:
// StartShadowMapJob sizes the map, prepares the render nodes of the light's casters
// and queues the set-up job (caster passes and projections); RenderShadowMap waits
// for it, takes a pooled "Shadowmap" texture and draws the casters into it. One
// counted header carries everything between the steps.

// One material slot of a caster node that has a shadow-caster pass.
struct ShadowCasterItem
{
    int32_t subsetIndex = 0;
    int32_t subshaderIndex = 0;
    const Shader* shader = nullptr;
    const SharedMaterialData* material = nullptr;
};

class ShadowMapJobHeader : public GfxDeviceAsyncCommand::Arg
{
public:
    // Takes a reference to the light; the format starts as 3, the caster bounds empty.
    ShadowMapJobHeader(const SharedLightData& light, const MinMaxAABB* receiverBounds, const ShadowCullData& cull);
    ~ShadowMapJobHeader() override;
    ShadowMapJobHeader(const ShadowMapJobHeader&) = delete;
    ShadowMapJobHeader& operator=(const ShadowMapJobHeader&) = delete;

    const SharedLightData* light;
    const MinMaxAABB* receiverBounds;
    int32_t shadowProjection = 1;
    int32_t width = 0;
    int32_t height = 0;
    bool cube = false;
    int32_t resolutionShift = 0;
    int32_t customResolution = 0;
    float nearPlaneOffset = 0.0f;
    int32_t format = 3;
    MinMaxAABB casterBounds;
    ShadowCullData cull;
    dynamic_array<ShadowCasterRange> ranges{kMemTempJobAlloc};
    dynamic_array<ShadowCasterItem> items{kMemTempJobAlloc};
    // Copied from the light at the start (the shadow type, which the map's
    // filtering needs before the set-up job is waited for) and by the set-up job.
    int32_t shadowType = 0;
    int32_t lightType = 1;
    float lightRange = 0.0f;
    float bias = 0.0f;
    float normalBias = 0.0f;
    Vector3f lightPosition{0.0f, 0.0f, 0.0f};
    Vector3f lightDirection{0.0f, 0.0f, 1.0f};
    RenderNodeQueue casterQueue{kMemTempJobAlloc};
    JobGroupFence setupFence;
    ShadowSplits splits;
    // Matrices, cascades, atlas, cube faces and spot view; valid after the fence.
    ShadowProjections projections;
    bool cascadesAllowed = false;
    int32_t qualityShadows = 0;
    float qualityShadowDistance = 0.0f;
};

// The current graphics tier's cascaded-shadow switch (screen-space collection).
bool CascadedShadowMapsAllowed();

// ---- What the device's capabilities decide ----
// Whether the shadow map is filtered bilinearly (else by point).
bool ShadowMapFiltersBilinear(int32_t format, bool cascadesAllowed, int32_t shadowType, const GraphicsCaps& caps);
// The bias spot and point casters are drawn with.
float ShadowCasterBias(float bias, const GraphicsCaps& caps);
// Whether directional cascades widen the normal bias (by 2.5) for soft shadows.
bool WidensSoftShadowNormalBias(int32_t shadowType, bool cascadesAllowed, int32_t qualityShadows,
                                float qualityShadowDistance, const GraphicsCaps& caps);
// The formats the device offers for shadow maps.
ShadowFormatCaps ShadowFormatCapsOf(const GraphicsCaps& caps);

// The start step (main thread): null when the light gets no shadow map this frame
// (no receivers, no casters, no usable format, or a side below 5 pixels).
ShadowMapJobHeader* StartShadowMapJob(CullResults& results, const ActiveLight& light, ShadowedLight& shadowed,
                                      const MinMaxAABB* receiverBounds);
// Caster items and ranges, caster bounds and the projections (a job).
void ShadowMapSetupJob(ShadowMapJobHeader& header);
// Waits for the set-up job and draws the casters into a pooled texture; null when
// the texture could not be made.
RenderTexture* RenderShadowMap(ShadowMapJobHeader& header, ShaderPassContext& context);
// Draws the ranges' items whose cascade mask has the bit of the index.
void RenderShadowCasters(int32_t cascadeOrFace, ShadowMapJobHeader& header, ShaderPassContext& context,
                         const ShadowCasterRange* ranges, size_t rangeCount, bool dynamicBatching);
// How many render jobs draw the map, and which faces or ranges job j takes.
int32_t CountShadowMapJobs(int32_t lightType, int32_t workers, int32_t rangeCount);

// Releases the header with the label it was made with.
void ReleaseShadowMapJob(ShadowMapJobHeader* header);

// What the shadow maps drawn since the last reset were (the demo's statistics):
// per map its light, size, format, cascades and caster nodes. The casters drawn
// are the device's frame statistic (GfxDeviceStats::kShadowCasters).
struct ShadowMapStats
{
    int32_t lightInstanceID = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t format = 0;
    int32_t cascades = 1;
    int32_t casters = 0;
    // The current camera's view and projection while the map was drawn.
    Matrix4x4f cameraView;
    Matrix4x4f cameraProjection;
};
std::vector<ShadowMapStats> GetLastShadowMapStats();
void ResetShadowMapStats();
