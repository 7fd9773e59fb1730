#pragma once

#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Camera/RenderTexturePool.h"
#include "Runtime/Core/Threads/ThreadSharedObject.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Rendering/CommandBuffer.h"
#include "Runtime/Rendering/DepthPasses.h"
#include "Runtime/Rendering/ForwardLightLists.h"
#include "Runtime/Rendering/ImageFilters.h"
#include "Runtime/Rendering/Shadows/ShadowMapCache.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <cstdint>

class Camera;
class RenderTexture;
class Shader;
class SharedRendererScene;
struct CullResults;
struct ShaderPassContext;

// ---- Render queues ---------------------------------------------------------------------------
inline constexpr int32_t kLastOpaqueRenderQueue = 2500;
inline constexpr int32_t kTransparentListEndQueue = 5000;

// ---- List entries ----------------------------------------------------------------------------
// One (node, material) pair of a camera render: what every loop sorts and draws.
struct RenderObjectEntry
{
    const Shader* shader = nullptr;
    int32_t materialKey = 0;
    uint32_t nodeIndex = 0;
    int16_t renderQueue = 0;
    uint16_t subsetIndex = 0;
    int16_t subshaderIndex = -1; // chosen by the loop when there is no replacement shader
    uint16_t materialIndex = 0;
    float sortDistance = 0.0f;   // larger is nearer; never NaN
    float viewDepth = 0.0f;      // positive in front of the camera
    uint32_t geometryKey = 0;
};

// The camera values the lists are built from.
struct RenderLoopView
{
    Matrix4x4f worldToCamera;
    Vector3f position{0.0f, 0.0f, 0.0f};
    Rectf pixelRect;
    // Transparent distances along the view axis instead of squared distances.
    bool orthographicSort = false;
};

// The view snapshot of a camera: orthographic sorting follows the transparency sort
// mode (1 perspective, 2 orthographic), else the camera's projection.
RenderLoopView MakeRenderLoopView(const Camera& camera);

// Appends one entry per material of every prepared node (extra nodes are not
// listed; shadows-only nodes give none) to the opaque list for queues up to 2500,
// else to the transparent list. With a replacement shader each material draws
// with the replacement subshader its tag picks (none: left out), in that
// subshader's queue. A node whose bounds centre is not finite sorts as the farthest.
void BuildRenderObjectLists(const RenderNodeQueue& queue, const RenderLoopView& view,
                            const ReplacementDescriptor& replacement, dynamic_array<RenderObjectEntry>& opaque,
                            dynamic_array<RenderObjectEntry>& transparent);

// ---- The camera's holder ---------------------------------------------------------------------
// What a camera keeps for its render loops: the current loop context (between
// renders none), 16 temporary render-texture slots that the loops fill and the
// camera render gives back to the pool, and its image-effect lists. The camera's
// command buffers, its shadow-map cache and its depth textures live here too:
// their types belong to this module.
inline constexpr int32_t kLoopTemporarySlotCount = 16;
// Slots with fixed users (the others are free): the current render target is
// slot 1 on read; the deferred loops' targets and the motion vectors.
enum LoopTemporarySlot : int32_t
{
    kLoopSlotActiveTarget = 1,
    kLoopSlotDepthNormals = 4,
    kLoopSlotDeferredDepth = 5,
    kLoopSlotBasePassDepth = 6,
    kLoopSlotNormalsSpec = 7,
    kLoopSlotLightBuffer = 8,
    kLoopSlotGBuffer0 = 10,
    kLoopSlotReflections = 14,
    kLoopSlotMotionVectors = 15,
};

class RenderLoopContext;
class CameraRenderLoopHolder
{
public:
    CameraRenderLoopHolder();
    ~CameraRenderLoopHolder();
    CameraRenderLoopHolder(const CameraRenderLoopHolder&) = delete;
    CameraRenderLoopHolder& operator=(const CameraRenderLoopHolder&) = delete;

    RenderLoopContext* context = nullptr; // counted
    // Pool instance IDs, 0 when empty.
    int32_t temporaries[kLoopTemporarySlotCount] = {};
    // The opaque and the final image effects.
    ImageFilters imageFilters;
    // The buffers attached at each of the camera's events.
    CommandBufferLists commandBuffers{kCameraEventCount};
    // The shadow maps drawn in this camera render, kept for a second eye.
    ShadowMapCache* shadowMaps = nullptr;
    // The last frame's depth and depth-normals textures (pool instance IDs, 0 none).
    int32_t depthTexture = 0;
    int32_t depthNormalsTexture = 0;
};

CameraRenderLoopHolder* CreateCameraRenderLoopHolder();
// Frees the image-effect lists with the holder.
void DestroyCameraRenderLoopHolder(CameraRenderLoopHolder* holder);
// The camera's holder (made with the camera; a camera made before this module was
// installed gets it now).
CameraRenderLoopHolder& GetCameraRenderLoopHolder(Camera& camera);
ImageFilters& GetImageEffectLists(CameraRenderLoopHolder& holder);
// The slot keeps the texture until the camera render ends (an earlier one there
// goes back to the pool first). Reading slot 1 answers the render texture bound
// as render target now, whatever the slot holds.
void SetLoopTemporaryTexture(CameraRenderLoopHolder& holder, int32_t slot, RenderTexture* texture);
RenderTexture* GetLoopTemporaryTexture(const CameraRenderLoopHolder& holder, int32_t slot);
// A pool temporary of the given size and formats (linear unless asked otherwise,
// point filtered, no anti-aliasing), named and kept in the holder slot; null when
// the pool cannot make it.
RenderTexture* TakeLoopTemporary(CameraRenderLoopHolder& holder, int32_t slot, int32_t width, int32_t height,
                                 int32_t colorFormat, int32_t depthFormat, const char* name,
                                 int32_t readWriteMode = RenderTexturePool::kReadWriteLinear);

// ---- Context -----------------------------------------------------------------------------------
// One camera render's snapshot, counted: jobs that draw from it hold a reference.
class RenderLoopContext : public ThreadSharedObject
{
public:
    RenderLoopContext(Camera& camera, SharedRendererScene& scene, CameraRenderLoopHolder& holder);
    ~RenderLoopContext() override;
    RenderLoopContext(const RenderLoopContext&) = delete;
    RenderLoopContext& operator=(const RenderLoopContext&) = delete;

    Camera* camera;
    RenderLoopView view;
    // The view and projection the camera was culled with: a stereo camera's shadow
    // maps are drawn with them, so both eyes can share each map.
    Matrix4x4f cullingView;
    Matrix4x4f cullingProjection;
    ShadowMapCache* shadowMapCache = nullptr;
    bool hasReplacementShader = false;
    ReplacementDescriptor replacement;
    SharedRendererScene* sharedScene; // counted
    RenderNodeQueue* nodeQueue;
    dynamic_array<RenderObjectEntry> opaque{kMemTempJobAlloc};
    dynamic_array<RenderObjectEntry> transparent{kMemTempJobAlloc};
    // What the depth passes take for "no replacement".
    const ReplacementDescriptor noReplacement{nullptr, -1};
    CameraRenderLoopHolder* holder;
};

// Allocates the context with a reference on the shared scene and puts it into the holder.
RenderLoopContext& CreateRenderLoopContext(Camera& camera, SharedRendererScene& scene, CameraRenderLoopHolder& holder);
// Gives every temporary slot back to the pool and releases the context.
void ReleaseCameraRenderLoop(CameraRenderLoopHolder& holder);

// ---- The standard loop -------------------------------------------------------------------------
// The lists, then in order: the path's opaque loop, the skybox, motion vectors,
// the opaque image effects, the transparent objects forward and the depth
// textures the deferred paths owe the camera.
void RunStandardRenderLoop(CameraRenderLoopHolder& holder, int32_t renderingPath, CullResults& results,
                           ShadowMapCache* shadowMapCache);
// The opaque objects a deferred path could not draw, forward (without fog for
// deferred shading), and their depth.
void RenderDeferredLeftovers(int32_t path, RenderLoopContext& context, CullResults& results, bool ownDepth,
                             RenderTexture* depthTexture, RenderTexture* depthNormalsTexture,
                             dynamic_array<RenderObjectEntry>& list);
// The list's objects into the depth texture (when the deferred paths provide the
// camera's depth and it asks for one) and into the depth-normals texture.
void RenderDepthAfterForward(RenderLoopContext& context, RenderTexture* depthTexture,
                             RenderTexture* depthNormalsTexture, dynamic_array<RenderObjectEntry>& list, bool ownDepth,
                             bool skipDepth, bool keepTarget, ShaderPassContext& passContext);
// One image-effect list between its two camera events (the opaque one or the final one).
void RenderImageEffectsStep(CameraRenderLoopHolder& holder, RenderTexture* target, bool opaque);

// Replays the buffers attached at one of the camera's events (their draw nodes in
// a queue of the call's own).
void RunCameraEvent(Camera& camera, int32_t event);
// The same with the draw nodes written into the loop's queue (they live until the
// loop clears it).
void RunCameraEvent(Camera& camera, int32_t event, RenderNodeQueue& queue);

// ---- Camera frame steps ------------------------------------------------------------------------
// The camera's depth texture (the opaque objects' shadow-caster passes) and its
// depth-normals texture (the graphics settings' depth-normals shader chosen by
// "RenderType") when the frame needs them, as "_CameraDepthTexture" and
// "_CameraDepthNormalsTexture"; they live until the frame's resources go.
void RenderCameraDepthTextures(Camera& camera, CullResults& results);
RenderTexture* GetCameraDepthTexture(Camera& camera, bool normals);
// The lights' halos and the lens flares of a camera that draws flares.
void RenderCameraHalosAndFlares(Camera& camera, CullResults& results);
// The temporaries of the camera's and its shadowed lights' command buffers, the
// render loop's temporaries and context, its depth textures and, unless it renders
// in stereo, its shadow maps.
void ReleaseCameraFrameResources(Camera& camera, CullResults* results);
// The camera's shadow-map cache (made with its holder).
ShadowMapCache& GetCameraShadowMapCache(Camera& camera);

// Installs the standard loop and the frame steps as the cameras' rendering hooks
// and lets script image effects join their cameras.
void InstallStandardRenderLoop();
