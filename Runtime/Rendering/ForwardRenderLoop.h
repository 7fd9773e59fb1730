#pragma once

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Lighting/ForwardLights.h"
#include "Runtime/Rendering/ForwardShadows.h"
#include "Runtime/Rendering/ForwardLightLists.h"
#include "Runtime/Rendering/RenderLoop.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <cstdint>

class Camera;
struct CullResults;
class GfxDevice;
struct GraphicsCaps;
class JobSystemQueue;
class RenderNodeBatcher;
struct ProxyVolumeContext;
struct ReflectionProbeRenderData;
class SharedLightmapSettingsData;
struct ChannelAssigns;
struct ShaderPassContext;
namespace Shading
{
class Pass;
}

// ---- Pass list ---------------------------------------------------------------------------------
// Light modes of shader passes the forward loop draws.
enum ForwardLightMode : int32_t
{
    kLightModeAlways = 0,
    kLightModeVertex = 1,
    kLightModeVertexLM = 2,
    kLightModeVertexLMRGBM = 3,
    kLightModeForwardBase = 4,
    kLightModeForwardAdd = 5,
};

enum ForwardPassInfoBits : uint32_t
{
    kForwardPassIndexMask = 0xFFu,
    kForwardPassLightModeShift = 8,
    kForwardPassLightModeMask = 0xFFu << 8,
    kForwardPassFirst = 1u << 24,    // the object's first usable pass
    kForwardPassMultiple = 1u << 25, // the object has more than one usable pass
};

// One shader pass of one list object.
struct ForwardPassEntry
{
    Shading::Pass* pass = nullptr;
    int32_t objectIndex = 0;
    uint32_t passInfo = 0;
};

// ---- Per-object lights ----------------------------------------------------------------------------
// The lights the forward passes give one object: its main light (an active-light
// index, -1 for none) and its additional per-pixel lights, which the additive pass
// draws one at a time, as the forward light assignment split them; its block holds
// the whole split (main, vertex and SH lights) the base pass sets up. The
// additional lights of all objects share one buffer.
struct ForwardObjectLights
{
    int32_t mainLight = -1;
    uint32_t firstAdditional = 0;
    uint32_t additionalCount = 0;
    const ForwardLightsBlock* block = nullptr;
};

// What the assignment needs of the frame: the light settings of the pass group
// and the probe lighting.
struct ForwardLightingFrame
{
    uint64_t passSettings = 0;
    LightProbeContext probes;
};
void InitForwardLightingFrame(ForwardLightingFrame& frame, int32_t pixelLightLimit, bool vertexLitMode);

// Splits each object's node list (most important first) into main, per-pixel,
// per-vertex and SH lights; off-screen spot and point lights are dropped when the
// list has them, and lightmapped nodes take only the realtime part of their lights.
// The blocks go into the buffer, the per-pixel lights into additionalLights.
// objectFlags (ChooseForwardSubShader's, may be null) add each object's light flags.
void AssignForwardObjectLights(const ForwardLightLists& lists, const ActiveLights& lights,
                               const RenderNodeQueue& queue, const RenderObjectEntry* objects, size_t objectCount,
                               const ForwardLightingFrame& frame, dynamic_array<uint8_t>& blocks,
                               dynamic_array<int32_t>& additionalLights, ForwardObjectLights* out,
                               const uint8_t* objectFlags = nullptr);

// Whether the forward loop draws a pass of a light mode: a pass requiring soft
// vegetation (pass flag bit 0) only with it on; in vertex-lit mode only the always
// and vertex passes (VERTEX unlightmapped, VERTEXLM lightmapped without RGBM,
// VERTEXLMRGBM lightmapped with it); otherwise the always, base and additive passes,
// additive only with additional per-pixel lights.
bool IsForwardPassUsable(bool softVegetation, uint32_t passFlags, int32_t lightMode, bool lightmapped,
                         bool rgbmLightmaps, bool vertexLitMode, bool hasAdditionalPixelLights);

// An object's subshader choice as flags: the low four are its light block's
// (ForwardLightFlags: lightmapped, vertex-lit, no per-pixel lights, no lights),
// the two top ones the loop's own.
enum ForwardObjectFlags : uint8_t
{
    kForwardObjectLightFlagsMask = 0x0F,
    kForwardObjectShadowedAdditionalLights = 1u << 6, // its subshader's additive passes take shadows
    kForwardObjectSkipped = 1u << 7,                  // no subshader for its state: no passes, no lights
};

// Picks the object's subshader (written back into it) and answers its flags: the
// object's own choice when it has one; else, in vertex-lit mode or when the shader
// has no pixel-lit subshader, the vertex-lit one for its lightmap state (vertex-lit
// flag; skipped when there is none); else the pixel-lit one.
uint8_t ChooseForwardSubShader(RenderObjectEntry& object, bool lightmapped, bool vertexLitMode);

// Lightmaps are RGBM from shader level 30 on devices that report them.
struct GraphicsCaps;
bool UsesRGBMLightmaps(const GraphicsCaps& caps);

// What besides the lights decides an object's usable passes.
struct ForwardPassChoice
{
    bool softVegetation = false;
    bool rgbmLightmaps = false;
    bool vertexLitMode = false;
    // The objects' nodes, for whether each is lightmapped; null: none is.
    const RenderNode* nodes = nullptr;
    // The objects' ChooseForwardSubShader flags; null: chosen while building.
    const uint8_t* objectFlags = nullptr;
};

// Appends the usable passes of every object's chosen subshader (written back into
// the object); objects without a shader or usable pass add none. Additive passes
// qualify only for objects with additional per-pixel lights (none without lights).
void BuildForwardPassList(dynamic_array<RenderObjectEntry>& objects, dynamic_array<ForwardPassEntry>& passes,
                          const ForwardObjectLights* objectLights = nullptr, const ForwardPassChoice& choice = {});

// ---- Sorting -------------------------------------------------------------------------------------
struct ForwardSortData
{
    const RenderObjectEntry* objects = nullptr;
    const RenderNode* nodes = nullptr;
    bool distanceSort = false; // compare coarse near-to-far buckets
};

// Distance buckets are compared unless the camera's opaque sort mode is 2, or it is
// 0 and the GPU removes hidden surfaces itself (none of this program's devices say so).
bool ForwardDistanceSort(int32_t opaqueSortMode, const GraphicsCaps& caps);

// Opaque: by sort key, queue, first passes, distance bucket, lightmap, shader,
// material, pass, geometry, then nearest first.
struct ForwardOpaquePassLess
{
    const ForwardSortData* data;
    bool operator()(const ForwardPassEntry& a, const ForwardPassEntry& b) const;
};
// Transparent: by sort key, queue, then farthest first before any state.
struct ForwardTransparentPassLess
{
    const ForwardSortData* data;
    bool operator()(const ForwardPassEntry& a, const ForwardPassEntry& b) const;
};

// Sort the pass list with the parallel introsort on the queue's workers (this
// thread only without a queue); they return when it is sorted, so drawing needs
// no fence of theirs.
void SortForwardPassesOpaque(dynamic_array<ForwardPassEntry>& passes, const ForwardSortData& data,
                             JobSystemQueue* queue);
void SortForwardPassesTransparent(dynamic_array<ForwardPassEntry>& passes, const ForwardSortData& data,
                                  JobSystemQueue* queue);

// ---- Slices ----------------------------------------------------------------------------------------
// A contiguous share of a sorted list, one per drawing job (the deferred and
// motion-vector loops split theirs the same way).
struct ForwardPassSlice
{
    int32_t first = 0;
    int32_t end = 0;
    bool last = false;
};
inline constexpr int32_t kMinimumForwardSlice = 128;
inline constexpr int32_t kMaxForwardSlices = 16;

// Splits passCount passes over jobCount jobs in slices of max(128, passes / jobs + 1);
// returns the slice count.
int32_t SplitForwardPasses(int32_t passCount, int32_t jobCount, ForwardPassSlice slices[kMaxForwardSlices]);

// ---- The loop ------------------------------------------------------------------------------------------

// Applies a pass entry's shader pass for the batcher; the real one applies the
// node's material pass, tests record instead.
using ForwardPassApplier = const ChannelAssigns* (*)(RenderNodeBatcher& batcher, const RenderNode& node,
                                                    const RenderObjectEntry& object, const ForwardPassEntry& pass,
                                                    ShaderPassContext& context);
const ChannelAssigns* ApplyForwardPass(RenderNodeBatcher& batcher, const RenderNode& node,
                                       const RenderObjectEntry& object, const ForwardPassEntry& pass,
                                       ShaderPassContext& context);

enum ForwardLoopFlags : uint8_t
{
    kForwardLoopHasShadows = 1 << 0, // some light of the list has a shadow entry
    kForwardLoopDynamicBatching = 1 << 1,
};

// One forward list being drawn: a copy of the list, its objects' lights, the
// sorted pass list and the shadows. Made by RenderForwardList, handed to the
// device with the drawing jobs and freed by the device after the last of them.
class ForwardShaderRenderLoop : public GfxDeviceAsyncCommand::Arg
{
public:
    ~ForwardShaderRenderLoop() override;
    // The camera's loop context; null for a loop drawn without a camera.
    RenderLoopContext* context = nullptr;
    RenderNodeQueue* queue = nullptr;
    CullResults* results = nullptr;
    const Camera* camera = nullptr;
    // The list as it was handed in.
    dynamic_array<RenderObjectEntry> objects{kMemTempJobAlloc};
    dynamic_array<ForwardPassEntry> passes{kMemTempJobAlloc};
    // Per object, and the additional lights they index; empty: no object is lit.
    dynamic_array<ForwardObjectLights> objectLights{kMemTempJobAlloc};
    dynamic_array<int32_t> additionalLights{kMemTempJobAlloc};
    dynamic_array<uint8_t> lightBlocks{kMemTempJobAlloc};
    const ActiveLights* activeLights = nullptr;
    // The lights' shadow entries: the main shadow light's first.
    ForwardShadows shadows;
    int32_t startQueue = 0; // opaque 0 .. 2501, transparent 2501 .. 5000
    int32_t endQueue = 0;
    uint8_t flags = 0;
    ForwardPassApplier applyPass = &ApplyForwardPass;
    // The render settings' spot cookie (for spot lights that have none) and the
    // attenuation texture point lights without a cookie sample.
    CookieTextureInfo spotCookie;
    CookieTextureInfo attenuation;
    // The ambient and light-probe block every object's lights start from (made
    // with the loop); its probe flag also lets the jobs bind proxy volumes.
    ForwardLightingFrame lighting;
    // The frame's light probe proxy volumes; null: none.
    const ProxyVolumeContext* probeVolumes = nullptr;
    // The frame's reflection probes; null: every object keeps the reset's default.
    const ReflectionProbeRenderData* reflectionProbes = nullptr;
    // The lightmap settings' render copy (counted, taken when the loop is made;
    // null: no object's lightmaps are bound) and the decode values each job sets.
    SharedLightmapSettingsData* lightmapSettings = nullptr;
    Vector4f lightmapDecode{0.0f, 0.0f, 0.0f, 0.0f};
    Vector4f dynamicLightmapDecode{0.0f, 0.0f, 0.0f, 0.0f};

    // Draws the prepared list: its shadow maps, the camera's clear when asked for,
    // the buffers before it, the jobs, the buffers after it; then Finish.
    void Execute(bool noDynamicBatching, bool clearFirst, bool opaque, int32_t cameraSetupFlags);
    // Drops the shadow jobs and hands the loop to the device to be freed once the
    // device is done with the jobs.
    void Finish(GfxDevice& device);
};
ForwardShaderRenderLoop* CreateForwardShaderRenderLoop();

// One drawing job's share of the sorted passes, with where it starts among the
// extra nodes: the custom draws the queue holds after its prepared nodes, their
// render queue in the layer field.
struct ForwardShaderRenderLoopScratch : public GfxDeviceAsyncCommand::ArgScratch
{
    ForwardShaderRenderLoopScratch(const ShaderPassContext& passContext, RenderLoopContext* loopContext);
    RenderLoopContext* context = nullptr; // counted
    int32_t first = 0;
    int32_t end = 0;
    uint32_t extraCursor = 0;
    int32_t currentQueue = 0;
    int32_t startQueue = 0;
    int32_t endQueue = 0;
    bool lastJob = false;
    void ReleaseScratch() override;
};

// Whether the node's passes take their lights' shadows: it asks for them, the list
// has shadow maps, and its bounds reach the camera's shadow volume (a node beyond
// it draws unshadowed: no map covers it).
bool ForwardNodeReceivesShadows(const ForwardShaderRenderLoop& list, const RenderNode& node);

// Where each job starts among the extra nodes, walking the sorted passes.
void AssignExtraNodeCursors(const RenderNodeQueue& queue, const RenderObjectEntry* objects,
                            const ForwardPassEntry* passes, ForwardShaderRenderLoopScratch* const* scratches,
                            int32_t count);

// Draws one job's passes through a batcher of its own, with the extra nodes of the
// queues it passes drawn in place (and, for the last job, the rest of the list's
// queue range at the end). An additive pass draws its object once per additional
// light, unbatched.
void ForwardRenderJob(ForwardShaderRenderLoopScratch& scratch, const ForwardShaderRenderLoop& loop);

// Splits the passes over jobCount jobs (one scratch each, with a copy of the pass
// context) and has the device run them in order.
void DispatchForwardRenderJobs(GfxDevice& device, ForwardShaderRenderLoop& loop, const ShaderPassContext& context,
                               int32_t jobCount);

// Draws one list of the context: its objects' lights from the shared scene's light
// lists (waited for), passes, the shadow receivers of each shadowed light, sort,
// then the loop's Execute. The camera-setup flags are added when the shadow maps
// made the camera's target to be set up again.
void RenderForwardList(RenderLoopContext& context, dynamic_array<RenderObjectEntry>& list, CullResults& results,
                       bool opaque, bool noDynamicBatching, bool clearFirst, int32_t cameraSetupFlags);
