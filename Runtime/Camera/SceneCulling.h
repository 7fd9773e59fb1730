#pragma once

#include "Runtime/Camera/ActiveLights.h"
#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/ShadowCullData.h"
#include "Runtime/Core/Threads/ThreadSharedObject.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <cstdint>

class BaseRenderer;
class Camera;

// ---- Parameters ---------------------------------------------------------------------------------

enum CullingFlags : int32_t
{
    kCullFlagForceEvenIfCameraIsNotActive = 1,
    kCullFlagOcclusionCull = 2,
    kCullFlagNeedsLighting = 4,
    kCullFlagStereo = 8,
};

struct CameraCullingParameters
{
    Camera* camera = nullptr;
    const void* replacementShader = nullptr;
    int32_t replacementTag = -1;
    int32_t flags = 0;
};

enum LayerCullMode : int32_t
{
    kLayerCullPlanar = 1,
    kLayerCullSpherical = 2,
};

// What the culling jobs test against, taken from the camera (a shadowed light's
// copy holds its caster planes instead of the frustum's six).
struct CullingParameters
{
    static constexpr int32_t kMaxPlanes = 10;
    bool isOrthographic = false;
    LODCameraParameters lod;
    int32_t cameraPixelHeight = 0;
    Plane planes[kMaxPlanes];
    int32_t planeCount = 6;
    uint32_t cullingMask = 0xFFFFFFFFu;
    float layerCullDistances[32] = {};
    int32_t layerCullMode = kLayerCullPlanar;
    // Layers whose distance limit is nearer than the far plane: only they are tested.
    uint32_t layerDistanceMask = 0;
    Vector4f packedPlanes[12];
    Matrix4x4f worldToClip;
    Vector3f position{0.0f, 0.0f, 0.0f};
    // The camera's view and projection at the cull (a stereo camera renders its eyes
    // with others).
    Matrix4x4f worldToCamera;
    Matrix4x4f projection;
};

// The renderer groups a camera culls.
enum RendererCullingGroup : int32_t
{
    kRendererGroupStatic = 0,
    kRendererGroupDynamic = 1,
    kRendererGroupSceneIntermediate = 2,
    kRendererGroupCameraIntermediate = 3,
    kRendererGroupTerrain = 4,
    kRendererGroupCount = 5,
};

struct RendererGroupArrays
{
    const AABB* bounds = nullptr;
    const SceneNode* nodes = nullptr;
    int32_t count = 0;
};

// Visible indices into one group's arrays (job temp memory).
struct IndexList
{
    int32_t* indices = nullptr;
    int32_t size = 0;
    int32_t capacity = 0;
};

struct SceneCullingParameters
{
    CullingParameters culling;
    RendererGroupArrays groups[kRendererGroupCount];
    const LODDataArray* lodData = nullptr;
    int32_t lodDataCount = 0;
    bool valid = false;
    bool cullLights = false;
    bool stereo = false;
    int32_t renderingPath = 1;
    int32_t cameraType = 1;
    IndexList* visible = nullptr;
};

// ---- Results -------------------------------------------------------------------------------------

// The counted snapshot render loops and their jobs draw from: the camera's render
// nodes, the lights that reach its view and each node's forward lights.
class SharedRendererScene : public ThreadSharedObject
{
public:
    SharedRendererScene() : queue(kMemTempJobAlloc) {}
    // The light-list jobs read the nodes and lights until their fence.
    ~SharedRendererScene() override
    {
        WaitForJobGroupFence(forwardLightLists.fence);
        ReleaseActiveLights(activeLights);
    }
    RenderNodeQueue queue;
    ActiveLights activeLights;
    ForwardLightLists forwardLightLists;
};

// A light of the view that casts shadows: its entry among the active lights and
// the renderers (per group) that can throw a shadow into the view, culled in jobs
// under its fence against its own copy of the camera's scene-culling parameters
// (the light's caster planes in place of the frustum).
struct ShadowedLight
{
    int32_t activeLightIndex = -1;
    JobGroupFence fence;
    SceneCullingParameters sceneParameters;
    IndexList casters[kRendererGroupCount];
};

// One camera's culling output; lives for one camera render.
struct CullResults
{
    CullResults();
    ~CullResults();
    CullResults(const CullResults&) = delete;
    CullResults& operator=(const CullResults&) = delete;

    // Waits for the jobs and frees everything; harmless when repeated.
    void Destroy();
    void WaitForJobs();
    // Prepares the render nodes of every visible renderer on first use and copies
    // the active lights.
    SharedRendererScene& GetSharedRendererScene();

    JobGroupFence cullingFence;
    IndexList visible[kRendererGroupCount];
    dynamic_array<BaseRenderer*> willRenderObject{kMemTempJobAlloc};
    dynamic_array<BaseRenderer*> perTypeVisible[10];
    SceneCullingParameters sceneParameters;
    dynamic_array<LODDataArray> lodData{kMemTempJobAlloc};
    const void* replacementShader = nullptr;
    int32_t replacementTag = -1;
    bool culled = false;
    // The lights that reach the view, by category; none until lights are culled.
    ActiveLights activeLights;
    SharedRendererScene* sharedScene = nullptr;
    // Made when lights are culled and shadows are on: the camera's shadow-culling
    // record (owned) and one entry per shadow-casting active light.
    ShadowCullData* shadowCullData = nullptr;
    dynamic_array<ShadowedLight> shadowedLights{kMemTempJobAlloc};
};

// ---- Operations ----------------------------------------------------------------------------------

// Fills the parameters from a camera: planes, mask, layer distances, LOD values.
void CalculateCullingParameters(const Camera& camera, CullingParameters& out);
// The first step of a camera's cull: the culling parameters from the camera, the
// active-light counts reset, and the cull's flags and rendering path recorded.
void PrepareCullResults(const Camera& camera, int32_t flags, CullResults& results);
// Culls the lights that reach a camera's view into its results. The lighting
// module installs it; without one cameras see no lights.
using CameraLightCuller = void (*)(const Camera& camera, const SceneCullingParameters& parameters,
                                   ActiveLights& out);
void SetCameraLightCuller(CameraLightCuller culler);
// Fills the results' shadow-culling record and shadowed lights after the lights
// were culled; the rendering module installs it (without it nothing casts shadows).
using ShadowCasterCuller = void (*)(const Camera& camera, CullResults& results);
void SetShadowCasterCuller(ShadowCasterCuller culler);

// Before a light's shadow map is drawn its visible casters are told what the camera's
// visible renderers were told after culling: the renderers-culled callbacks run with
// the caster lists as the visible lists (and the camera's scene data), then each
// renderer type with visible callbacks gets its casters, the render manager's
// current camera and the light's world-to-local matrix.
void InvokeShadowCasterCallbacks(const CullResults& results, ShadowedLight& shadowed,
                                 const Matrix4x4f& lightWorldToLocal);

// Tests the groups' renderers in jobs and fills the visible lists; waits for them.
void CullScene(SceneCullingParameters& parameters, CullResults& results);
// The same boxes against six planes in one plain loop: the baseline of the benchmark.
int32_t CullBoxesPlainLoop(const AABB* bounds, int32_t count, const Plane planes[6], int32_t* visibleOut);

// Queues a for-each job set, or runs it on this thread when there is no job system.
void QueueJobForEachOrRun(JobGroupFence& fence, JobForEachFunction function, void* userData, int32_t count,
                          JobFunction combine);

// ---- Render-node preparation ---------------------------------------------------------------------

enum RenderNodePreparationFlags : int32_t
{
    kPrepareRenderNodeSources = 1,
    kPrepareShadowCastersOnly = 4,
};

// A run of consecutive visible renderers of one type, handed to that type's
// preparer: in a preparation job, or on the main thread for the renderers the
// jobs left to it. The preparer writes nodes from the next node position on.
class RenderNodePreparationRun
{
public:
    RenderNodePreparationRun(RenderNodeQueue& queue, const SceneCullingParameters& parameters,
                             const SceneNode* const* renderers, int32_t first, int32_t end, int32_t nextNode,
                             RenderNodePageAllocator::Cursor& cursor, dynamic_array<int32_t>* genericPath)
        : m_Queue(queue), m_Parameters(parameters), m_Renderers(renderers), m_First(first), m_End(end),
          m_NextNode(nextNode), m_Cursor(cursor), m_GenericPath(genericPath)
    {
    }

    int32_t GetFirst() const { return m_First; }
    int32_t GetEnd() const { return m_End; }
    BaseRenderer& GetRenderer(int32_t position) const { return *m_Renderers[position]->renderer; }
    // Where the next node goes; the count written so far is it minus the start.
    int32_t GetNextNode() const { return m_NextNode; }
    // The renderer's own PrepareRenderNode into the next node (with its LOD fade
    // for this camera); a node made moves the position on. The node index or -1.
    // In a job it is the job-safe form, and a renderer that form refuses is left
    // to the main thread (-1).
    int32_t PrepareRenderNode(int32_t position);
    // Leaves the renderer to the single-threaded path: from a job, the main
    // thread's pass prepares it; on that pass, it is prepared at once.
    void DeferToGenericPath(int32_t position);

private:
    RenderNodeQueue& m_Queue;
    const SceneCullingParameters& m_Parameters;
    const SceneNode* const* m_Renderers;
    int32_t m_First;
    int32_t m_End;
    int32_t m_NextNode;
    RenderNodePageAllocator::Cursor& m_Cursor;
    dynamic_array<int32_t>* m_GenericPath;
};

// Prepares the run from its first position; returns the position it stopped at
// (the end, or the first renderer it does not prepare: another type).
using RenderNodeMainThreadPreparer = int32_t (*)(RenderNodePreparationRun& run);
using RenderNodeJobPreparer = int32_t (*)(RenderNodePreparationRun& run);
using RenderNodeBeginHook = void* (*)();
using RenderNodeEndHook = void (*)(void* beginResult);

void RegisterRenderNodePreparation(int32_t rendererType, RenderNodeMainThreadPreparer mainThread,
                                   RenderNodeJobPreparer job, RenderNodeBeginHook begin, RenderNodeEndHook end);
// The preparation jobs of one queue in flight, and what finishing them needs.
struct RenderNodeJobHeader;
// Starts filling the queue with one node per visible renderer: the jobs prepare
// the renderers whose type has a job preparer while the caller goes on. Null when
// no renderer is visible.
RenderNodeJobHeader* PrepareRenderNodes(RenderNodeQueue& queue, const SceneCullingParameters& parameters,
                                        const IndexList visible[kRendererGroupCount], int32_t flags);
// Waits for the jobs, prepares the rest on the main thread behind the job-prepared
// nodes and frees the header. Returns whether the node count changed (false for null).
bool FinishRenderNodes(RenderNodeJobHeader* header);
