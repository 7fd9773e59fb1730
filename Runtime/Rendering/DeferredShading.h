#pragma once

#include "Runtime/Geometry/AABB.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/SphericalHarmonics.h"
#include "Runtime/Rendering/DeferredLights.h"
#include "Runtime/Rendering/ForwardShadows.h"
#include "Runtime/Rendering/RenderLoop.h"
#include "Runtime/Rendering/RenderLoopSort.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <cstdint>

class Camera;
class Material;
class GfxDevice;
class CameraRenderLoopHolder;
class JobSystemQueue;
class RenderTexture;
class SharedRendererScene;
struct CullResults;
struct GraphicsCaps;
struct DeviceStencilState;
struct LightProbeContext;
struct SHState;
class SharedLightmapSettingsData;
class RenderNodeBatcher;
struct ForwardShadows;
struct ShaderPassContext;

// ---- Object order and preparation --------------------------------------------------------------
// By sort key, queue, coarse distance (front-to-back mode only), lightmaps,
// batching key (descending), material, geometry key (descending), then the
// larger sort distance (the nearer object) first.
struct CompareDeferredObjects
{
    const RenderObjectEntry* objects = nullptr;
    const RenderNode* nodes = nullptr;
    bool distanceSort = false;
    bool operator()(uint32_t a, uint32_t b) const;
};
// The legacy path's order: the same keys, then the larger sort distance first and
// the node's canvas order descending.
struct CompareLegacyDeferredObjects
{
    CompareDeferredObjects keys;
    bool operator()(uint32_t a, uint32_t b) const;
};
// Front-to-back for opaque sort mode 1, and for mode 0 unless the device says opaque
// objects need no distance sort (the OpenGL ES device does).
bool DeferredDistanceSort(int32_t opaqueSortMode, const GraphicsCaps& caps);
// How G-buffer target 0-3 is read and written: the normals and the light
// accumulation always linear, albedo and specular only on a device that asks.
int32_t GBufferReadWriteMode(int32_t target, const GraphicsCaps& caps);
// Sorts the indices 0..n-1 of the objects with the parallel introsort.
template <class Less>
void SortDeferredIndices(dynamic_array<uint32_t>& indices, size_t count, Less less, JobSystemQueue* queue)
{
    indices.resize_uninitialized(count);
    for (size_t i = 0; i < count; ++i)
        indices[i] = uint32_t(i);
    ParallelSort(indices.data(), indices.data() + count, less, queue);
}

// Per-object flag bits of the preparation.
enum DeferredObjectFlags : uint8_t
{
    kDeferredInShadowRange = 1,
    kDeferredHandedForward = 2,
};
struct DeferredPreparation
{
    // Filled by a job: from the job allocator, which any thread may use.
    dynamic_array<uint8_t> flags{kMemTempJobAlloc};
    MinMaxAABB receivers;
    bool forwardReceivers = false;
};
// The subshader of a light mode's rendering path an object draws with (its own
// when it has one), -1 for none. Path 3: PrepassBase/PrepassFinal; 4: Deferred;
// 5: MotionVectors.
int32_t DeferredSubShader(const RenderObjectEntry& object, int32_t renderPath);
// Shadow range and receivers; objects without a subshader of the path (and, under
// a mixed main light, lightmapped or probe-lit ones) go to the forward list.
void PrepareDeferredObjects(const RenderNodeQueue& queue, const RenderObjectEntry* objects,
                            const uint32_t* sortedIndices, size_t count, const Vector3f& viewAxis, float shadowDistance,
                            bool mainLightMixed, int32_t renderPath, dynamic_array<RenderObjectEntry>& forward,
                            DeferredPreparation& out);
// Lightmapped (static index below 0xFFFE) or lit by light probes.
bool IsLightmappedOrProbeLit(const RenderNode& node);

// The light-probe coefficients a deferred object's passes take: a node blending
// light probes (with its own probe or cell, in a scene that has probes) its single
// probe's or its cell's, any other the scene's ambient probe.
SphericalHarmonicsL2 NodeProbeSH(const RenderNode& node, const LightProbeContext& probes);
// Sends them, unless they equal the last set sent.
void SetupNodeProbeSH(SHState& state, RenderNodeBatcher& batcher, const RenderNode& node,
                      const LightProbeContext& probes);

// The reflection probes a geometry pass gives its objects: none (the legacy final
// pass), each object's own blend (after the manager's default record), or the
// black cube in both slots (the G-buffer while the deferred reflections pass adds
// reflections afterwards).
enum class GeometryPassReflections : uint8_t
{
    kNone,
    kPerObject,
    kBlackCube,
};

// Draws the sorted objects' passes of one light mode (Deferred, PrepassBase,
// PrepassFinal) through a batcher, each with the geometry stencil state (made
// once per pass by the caller) and the object's reference; objects handed forward
// are left out. With lightmap settings, each object's lightmaps (and their
// keywords) are bound before its pass is applied. The passes other than
// PrepassBase also take each object's light-probe proxy volume.
void DrawDeferredGeometryPass(GfxDevice& device, RenderNodeQueue& queue, const RenderObjectEntry* objects,
                              const uint32_t* sorted, size_t count, const DeferredPreparation& preparation,
                              const LightLayerStencilTable& layers, const DeviceStencilState* stencil,
                              int32_t renderPath, int32_t lightMode, bool dynamicBatching, ShaderPassContext& context,
                              const SharedLightmapSettingsData* lightmapSettings = nullptr,
                              GeometryPassReflections reflections = GeometryPassReflections::kNone);

// The lightmap settings' render copy as a frame starts (a counted reference; null
// without lightmap settings), given back with the release; and the baked and
// realtime lightmaps' decode values as the settings give them now.
SharedLightmapSettingsData* AcquireLightmapSnapshot();
void ReleaseLightmapSnapshot(SharedLightmapSettingsData* snapshot);
void GetLightmapDecodeValues(Vector4f& baked, Vector4f& realtime);

// ---- The loop object ---------------------------------------------------------------------------------
enum DeferredLoopFlags : uint8_t
{
    kDeferredLoopReflections = 1 << 0,
    kDeferredLoopDynamicBatching = 1 << 1,
};

// One camera's deferred frame as the jobs see it: a copy of the opaque list, its
// sorted order, the preparation's flags, receivers and forward list, and the
// light-layer table. Counted: each job's scratch holds a reference while the
// device may still run it; the caller's goes through the device when the loop ends.
class DeferredRenderLoop : public GfxDeviceAsyncCommand::Arg
{
public:
    ~DeferredRenderLoop() override;

    RenderNodeQueue* queue = nullptr;
    // The scene's lightmaps as the frame started (a counted reference; null without
    // lightmap settings) and their decode values, recorded by the G-buffer pass: the
    // jobs bind each object's lightmaps from this snapshot.
    SharedLightmapSettingsData* lightmapSettings = nullptr;
    Vector4f lightmapDecode{0.0f, 0.0f, 0.0f, 0.0f};
    Vector4f dynamicLightmapDecode{0.0f, 0.0f, 0.0f, 0.0f};
    dynamic_array<RenderObjectEntry> objects{kMemTempJobAlloc};
    DeferredPreparation preparation;
    // The objects handed back to the caller, who draws them forward.
    dynamic_array<RenderObjectEntry> forward{kMemTempJobAlloc};
    dynamic_array<uint32_t> sorted{kMemTempJobAlloc};
    LightLayerStencilTable layers;
    // The draw nodes of the camera's command buffers at the loop's events.
    RenderNodeQueue commandBufferNodes{kMemTempJobAlloc};
    Vector3f viewAxis{0.0f, 0.0f, 1.0f};
    float shadowDistance = 0.0f;
    uint8_t flags = kDeferredLoopDynamicBatching;
};
DeferredRenderLoop* CreateDeferredRenderLoop();

// One job's share of the loop: a range of the sorted objects (for the preparation,
// all of them and whether the main light is mixed). Holds a reference on the loop
// until the device gives it back.
struct DeferredRenderLoopScratch : public GfxDeviceAsyncCommand::ArgScratch
{
    DeferredRenderLoopScratch(const ShaderPassContext& passContext, DeferredRenderLoop& owner);
    const DeviceStencilState* stencil = nullptr; // the G-buffer's geometry marking
    uint32_t first = 0;
    uint32_t end = 0;
    bool mainLightMixed = false;
    DeferredRenderLoop* loop = nullptr; // counted
    void ReleaseScratch() override;
};

// Shadow range, receivers and the forward hand-back over the loop's sorted objects.
void PrepareDeferredObjectsJob(DeferredRenderLoopScratch& scratch);
// Draws the scratch's range of the sorted objects into the G-buffer on its device.
void RenderGBufferJob(DeferredRenderLoopScratch& scratch, const DeferredRenderLoop& loop);

// The lights' shadows of a deferred loop: an entry per shadowed light whose map is
// not cached yet gets its shadow job as the loop starts (the receivers are the
// objects the preparation found); each light draws its map as it is lit; the
// jobs and the maps not kept go when the loop ends.
class DeferredLightShadows : public ForwardShadows
{
public:
    DeferredLightShadows(Camera& camera, CullResults& results, const DeferredPreparation& preparation);
    ~DeferredLightShadows();
    DeferredLightShadows(const DeferredLightShadows&) = delete;
    DeferredLightShadows& operator=(const DeferredLightShadows&) = delete;
};

// ---- The loop ------------------------------------------------------------------------------------
// The camera's current colour and depth surfaces (the back buffer's without a target).
struct CameraTargetSurfaces
{
    RenderTexture* texture = nullptr;
    RenderSurfaceBase* color = nullptr;
    RenderSurfaceBase* depth = nullptr;
};

struct DeferredOutputs
{
    bool rendered = false;          // false: the path's shader is missing, nothing was drawn
    RenderTexture* depth = nullptr; // the depth the lights read (and forward objects' depth goes to)
    RenderTexture* depthNormals = nullptr;
    bool resolvedDepth = false;
};

// The camera's opaque objects through the G-buffer, its lights into the light
// target and, without HDR, that light resolved into the camera target; objects
// it cannot draw land in the forward list. The pass context's light-setup flag
// (passes setting their own stencil) is off while the G-buffer and the lights
// draw and on again whichever way the loop ends.
DeferredOutputs RenderDeferredShading(RenderLoopContext& context, dynamic_array<RenderObjectEntry>& opaque,
                                      dynamic_array<RenderObjectEntry>& forward, CullResults& results);

// The shared frame values of both deferred paths: "roved_ShadowFadeCenterAndType",
// "roved_Ambient" and the shadow fade values (f of CalculateLightShadowData with
// strength 1).
Vector4f SetupDeferredFrameValues(const Camera& camera);

// What both deferred loops start a frame with: the HDR keyword of the camera, the
// sorted-out values of the frame, the camera's target, the lights and their layer
// table. Whichever way the loop ends, the camera target is bound and set up again
// and the keyword is off.
class DeferredFrame
{
public:
    DeferredFrame(RenderLoopContext& context, CullResults& results);
    ~DeferredFrame();
    DeferredFrame(const DeferredFrame&) = delete;
    DeferredFrame& operator=(const DeferredFrame&) = delete;

    DeferredLightStage MakeLightStage(Material* material, CullResults& results, const DeferredPreparation& preparation,
                                      ForwardShadows& shadows, bool legacy) const;
    // "_CameraDepthTexture" and "_CameraNormalsTexture", and their "_Last" twins.
    void BindDepthAndNormals(RenderTexture* depth, RenderTexture* normals);
    // The camera's own depth texture (its depth pass made it), or null: the depth
    // the lights read on devices that cannot resolve the camera's.
    RenderTexture* CameraDepthTexture() const;

    Camera& camera;
    CameraRenderLoopHolder& holder;
    SharedRendererScene& scene;
    RenderNodeQueue& queue;
    ShaderPassContext& passContext;
    GfxDevice& device;
    const bool hdr;
    const ActiveLights& lights;
    float shadowDistance = 0.0f;
    Vector4f fade{0.0f, 0.0f, 0.0f, 0.0f};
    CameraTargetSurfaces target;
    LightLayerStencilTable layers;

private:
    int32_t m_HDRKeyword;
};

// Clears the light-setup flag for its life.
class LightSetupScope
{
public:
    explicit LightSetupScope(ShaderPassContext& context);
    ~LightSetupScope();
    LightSetupScope(const LightSetupScope&) = delete;
    LightSetupScope& operator=(const LightSetupScope&) = delete;
    void End();

private:
    ShaderPassContext& m_Context;
    bool m_Active = true;
};

// The forward objects' depth drawn into `depth` (with colorTarget bound), so that
// the depth the lights, the collect pass and the depth texture read has them: all
// of them when the camera wants a depth texture, else only the shadow receivers
// whose subshader has a shadow-caster pass; nothing is bound when none is left.
void RenderForwardObjectsDepth(Camera& camera, SharedRendererScene& scene,
                               const dynamic_array<RenderObjectEntry>& forward, RenderTexture* colorTarget,
                               RenderSurfaceBase* depth, ShaderPassContext& context);
// OpenGL ES 3 and desktop GL: the depth of the bound camera target copied into
// "Deferred Depth" (slot 5, the target's depth format); null on other devices.
RenderTexture* ResolveDeferredDepth(Camera& camera, CameraRenderLoopHolder& holder, const CameraTargetSurfaces& target);
// The main light is directional and casts shadows (the collect pass reads depth).
bool MainLightIsShadowedDirectional(const ActiveLights& lights);
// The loop's hidden materials, each made once and kept by instance ID (so one
// deleted at shutdown is made again rather than used): the "m_Deferred" and
// "m_DeferredReflections" entries' (2 and 1 passes), and the depth-normals combine.
namespace deferred_shading
{
Material* DeferredMaterial();
Material* ReflectionsMaterial();
Material* CombineDepthNormalsMaterial();
} // namespace deferred_shading
// "Camera DepthNormals" from the normals and the depth bound for the lights.
RenderTexture* CombineDepthNormals(Camera& camera, CameraRenderLoopHolder& holder, ShaderPassContext& context);
CameraTargetSurfaces GetCameraTargetSurfaces();
void BindCameraTargetSurfaces(const CameraTargetSurfaces& target);
// The G-buffer's clear: colour alone for a camera that clears nothing (flags 4),
// keeping its depth and stencil; else colour, depth and stencil.
inline uint32_t GBufferClearFlags(int32_t cameraClearFlags)
{
    return cameraClearFlags == 4 ? 1u : 7u;
}
// Clears only the colour as the camera's clear flags ask (the stencil marks stay).
void ClearCameraColor(const Camera& camera);
