#pragma once

#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Core/Threads/ThreadSharedObject.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <cstdint>

class Camera;
class Shader;
class SharedRendererScene;
struct CullResults;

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
// else to the transparent list. A node whose bounds centre is not finite sorts as
// the farthest object.
void BuildRenderObjectLists(const RenderNodeQueue& queue, const RenderLoopView& view,
                            dynamic_array<RenderObjectEntry>& opaque, dynamic_array<RenderObjectEntry>& transparent);

// ---- Context -----------------------------------------------------------------------------------
// One camera render's snapshot, counted: jobs that draw from it hold a reference.
// The loop draws its slices on the calling thread before it returns, so the
// context and its lists live in that thread's temporary memory: a steady frame
// takes nothing from the heap for them.
class RenderLoopContext : public ThreadSharedObject
{
public:
    RenderLoopContext(Camera& camera, SharedRendererScene& scene);
    ~RenderLoopContext() override;
    RenderLoopContext(const RenderLoopContext&) = delete;
    RenderLoopContext& operator=(const RenderLoopContext&) = delete;

    Camera* camera;
    RenderLoopView view;
    SharedRendererScene* sharedScene; // counted
    RenderNodeQueue* nodeQueue;
    dynamic_array<RenderObjectEntry> opaque{kMemTempAlloc};
    dynamic_array<RenderObjectEntry> transparent{kMemTempAlloc};
};

// ---- The standard loop -------------------------------------------------------------------------
// Builds the lists and draws them through the forward loop: opaque (clearing first),
// then transparent, with the camera's image effects after each. Deferred paths
// render forward; skybox, motion vectors and depth passes have nothing to do in
// this program yet.
void RunStandardRenderLoop(Camera& camera, CullResults& results);

// A camera with image effects draws into an effect temporary instead of its
// target: the camera's filters, or null when it has none (or no temporary).
class ImageFilters;
ImageFilters* BeginImageEffects(Camera& camera);
// Runs the opaque or the final effects; their result lands in the camera's target
// (after the opaque ones, where the transparent objects draw next).
void RunImageEffects(Camera& camera, ImageFilters& filters, bool opaque);

// The camera's depth texture (the opaque objects' shadow-caster passes) and its
// depth-normals texture (the graphics settings' depth-normals shader chosen by
// "RenderType") when the frame needs them, as "_CameraDepthTexture" and
// "_CameraDepthNormalsTexture"; they live until the frame's resources go.
void RenderCameraDepthTextures(Camera& camera, CullResults& results);
class RenderTexture;
RenderTexture* GetCameraDepthTexture(Camera& camera, bool normals);
// The lights' halos and the lens flares of a camera that draws flares.
void RenderCameraHalosAndFlares(Camera& camera, CullResults& results);
// The temporaries of the camera's and its shadowed lights' command buffers, its
// depth textures and, unless it renders in stereo, its shadow maps.
void ReleaseCameraFrameResources(Camera& camera, CullResults* results);

// Makes RunStandardRenderLoop the cameras' render loop and lets script image
// effects join their cameras.
void InstallStandardRenderLoop();
