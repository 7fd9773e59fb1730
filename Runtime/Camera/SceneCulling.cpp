/*
 * Decides which renderers one camera draws and turns them into render nodes. Control runs from
 * Camera::Cull to CustomCull, which copies the camera's planes and limits into
 * SceneCullingParameters and has CullScene test the renderer groups in jobs. The surviving indices
 * land in CullResults, where the light and shadow cullers and the visibility callbacks pick them
 * up. GetSharedRendererScene later passes the same lists to PrepareRenderNodes and
 * FinishRenderNodes, which fill a node queue partly in jobs and partly on the calling thread. The
 * lists hold positions in the scene's own arrays, so those arrays must keep their order until the
 * nodes are made.
 */
#include "Runtime/Camera/SceneCulling.h"

#include "External/Platform/PlatformTime.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/TimeManager.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/CullingGroup.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Jobs/JobBatchQueue.h"
#include "Runtime/Shaders/ShaderTags.h"

#include <algorithm>
#include <cstring>

// ---- Results ----------------------------------------------------------------------------------------

CullResults::CullResults()
{
    // The other lists name their allocator in the class; elements of a plain array cannot share
    // such an initializer, so they get theirs here, before anything is pushed.
    for (auto& list : perTypeVisible)
        list.set_label(kMemTempJobAlloc);
}

CullResults::~CullResults()
{
    Destroy();
}

void CullResults::WaitForJobs()
{
    WaitForJobGroupFence(cullingFence);
    for (ShadowedLight& light : shadowedLights)
        WaitForJobGroupFence(light.fence);
}

void CullResults::Destroy()
{
    // Culling jobs write into the index lists and shadow jobs into the caster lists, so nothing
    // may be freed before their fences are done.
    WaitForJobs();
    if (sharedScene != nullptr)
    {
        // Drops only the reference held here. Render jobs with references of their own keep the
        // snapshot alive.
        sharedScene->Release(kMemTempJobAlloc);
        sharedScene = nullptr;
    }
    for (IndexList& list : visible)
    {
        ROVED_FREE(kMemTempJobAlloc, list.indices);
        // Back to a null pointer and zero size, so a second Destroy, such as the destructor's
        // after an explicit one, does not free the same buffer again.
        list = IndexList{};
    }
    willRenderObject.clear();
    for (auto& list : perTypeVisible)
        list.clear();
    lodData.clear();
    // The caster buffers are raw pointers that clearing shadowedLights would not release, so they
    // go first.
    for (ShadowedLight& light : shadowedLights)
        for (IndexList& list : light.casters)
            ROVED_FREE(kMemTempJobAlloc, list.indices);
    shadowedLights.clear();
    DeleteWithLabel(shadowCullData, kMemTempJobAlloc);
    shadowCullData = nullptr;
    ReleaseActiveLights(activeLights);
    activeLights = ActiveLights();
}

SharedRendererScene& CullResults::GetSharedRendererScene()
{
    // The snapshot is built once and then returned as it is until Destroy drops it. Asked for
    // before the cull has finished, it is built without render nodes and stays that way.
    if (sharedScene == nullptr)
    {
        sharedScene = NewWithLabel<SharedRendererScene>(kMemTempJobAlloc);
        // Preparation is started and finished back to back, so the queue is complete when this
        // returns and the header never leaves this expression.
        if (culled)
            FinishRenderNodes(
                PrepareRenderNodes(sharedScene->queue, sceneParameters, visible, kPrepareRenderNodeSources));
        // The snapshot outlives these results while render jobs hold it: it takes
        // references of its own.
        sharedScene->activeLights = activeLights;
        // The assignment above copied raw light pointers together with their holdsReference flags.
        // Both copies will later go through ReleaseActiveLights, so each flagged record needs a
        // second count to match the second release.
        for (ActiveLight& record : sharedScene->activeLights.lights)
            if (record.holdsReference && record.light != nullptr)
                const_cast<SharedLightData*>(record.light)->AddRef();
    }
    return *sharedScene;
}

// ---- Lights --------------------------------------------------------------------------------------

namespace
{
// Both hooks are plain pointers that CustomCull reads without a lock, and null means the step is
// skipped. The shadow hook is reached only when the light hook is installed too.
CameraLightCuller gCameraLightCuller = nullptr;
ShadowCasterCuller gShadowCasterCuller = nullptr;
} // namespace

void SetShadowCasterCuller(ShadowCasterCuller culler)
{
    gShadowCasterCuller = culler;
}

void SetCameraLightCuller(CameraLightCuller culler)
{
    gCameraLightCuller = culler;
}

void ReleaseActiveLights(ActiveLights& lights)
{
    for (ActiveLight& record : lights.lights)
    {
        if (record.holdsReference && record.light != nullptr)
            const_cast<SharedLightData*>(record.light)->Release(kMemVertexData);
        // Clearing the pointer and the flag makes a repeated call do nothing. Records without
        // holdsReference are only forgotten, since their count belongs to someone else.
        record.light = nullptr;
        record.holdsReference = false;
    }
}

// ---- Parameters -------------------------------------------------------------------------------------

void CalculateCullingParameters(const Camera& camera, CullingParameters& out)
{
    out.isOrthographic = camera.GetOrthographic();
    const Vector3f position = camera.GetPosition();
    out.position = position;
    out.lod.orthographic = camera.GetOrthographic();
    out.lod.position = position;
    out.lod.fieldOfView = camera.GetFieldOfView();
    out.lod.orthographicSize = camera.GetOrthographicSize();
    out.cameraPixelHeight = int32_t(camera.GetPixelRect().height);
    out.worldToClip = camera.GetCullingMatrix();
    out.worldToCamera = camera.GetWorldToCameraMatrix();
    out.projection = camera.GetProjectionMatrix();
    ExtractFrustumPlanes(out.worldToClip, out.planes);
    out.planeCount = 6;

    Vector3f forward = camera.GetForward();
    const float forwardLength = Magnitude(forward);
    // A forward vector shorter than 1e-5 becomes zero, which avoids dividing by almost nothing and
    // filling the planes with huge or invalid values.
    forward = forwardLength >= 1e-5f ? forward * (1.0f / forwardLength) : Vector3f{0.0f, 0.0f, 0.0f};
    if (camera.IsWorldToCameraImplicit())
    {
        // Exact near and far planes from the transform: the matrix-derived ones lose
        // precision with large far/near ratios.
        out.planes[4] = Plane{forward, -(Dot(forward, position) + camera.GetNear())};
        // Plane normals point into the view. For a camera at z = 10 looking along +z with near 1
        // and far 100, plane 4 is (0,0,1) with -11 and keeps z >= 11, while plane 5 is (0,0,-1)
        // with 110 and keeps z <= 110.
        out.planes[5] = Plane{-forward, Dot(forward, position) + camera.GetFar()};
    }
    // The culling jobs test the packed copy and not the planes array, so packing has to follow the
    // near and far replacement above.
    PackPlanes(out.planes, 6, out.packedPlanes);

    out.cullingMask = camera.GetCullingMask();
    const float* distances = camera.GetLayerCullDistances();
    // A layer distance of zero means the layer has no limit of its own. Its bit stays clear, and
    // PassesLayerDistance then accepts the layer without measuring anything.
    out.layerDistanceMask = 0;
    for (int layer = 0; layer < 32; ++layer)
        if (distances[layer] != 0.0f)
            out.layerDistanceMask |= 1u << layer;
    if (camera.GetLayerCullSpherical())
    {
        std::copy(distances, distances + 32, out.layerCullDistances);
        out.layerCullMode = kLayerCullSpherical;
    }
    else
    {
        // Planar limits are stored as plane distances along the view direction and not as lengths
        // from the camera. With the camera at 10 along forward and a limit of 50 the entry is 60,
        // which can be paired directly with the far plane's normal.
        const float along = Dot(position, forward);
        for (int layer = 0; layer < 32; ++layer)
            out.layerCullDistances[layer] = along + (distances[layer] != 0.0f ? distances[layer] : camera.GetFar());
        out.layerCullMode = kLayerCullPlanar;
    }
}

// The caller waits on the fence in both cases. Without a job system the items run in index order
// and combine runs last, all before this returns. With one, userData must stay alive until the
// fence is done.
void QueueJobForEachOrRun(JobGroupFence& fence, JobForEachFunction function, void* userData, int32_t count,
                          JobFunction combine)
{
    if (GetJobSystemQueue() != nullptr)
    {
        QueueJobForEach(fence, function, userData, count, combine, kJobQueueImmediate);
        return;
    }
    for (int32_t i = 0; i < count; ++i)
        function(userData, uint32_t(i));
    if (combine != nullptr)
        combine(userData);
}

// ---- Scene culling jobs ----------------------------------------------------------------------------

namespace
{
constexpr int32_t kCullingMinimumPerRange = 256;
constexpr int32_t kMaximumCullingRanges = 16;

// Shared by the range jobs of one group. They only read the parameters and the group, and each
// writes just its own range entry and its own stretch of the output, so no locking is needed.
struct CullingJobData
{
    const SceneCullingParameters* parameters;
    const RendererGroupArrays* group;
    IndexList* output;
    JobRange ranges[kMaximumCullingRanges];
    int32_t rangeCount;
};

bool PassesFilter(const SceneCullingParameters& parameters, const SceneNode& node)
{
    // Layers are masked to 0..31, which keeps the shift defined whatever number the node carries.
    if ((parameters.culling.cullingMask & (1u << (uint32_t(node.layer) & 31u))) == 0)
        return false;
    if (node.renderer == nullptr || node.pendingRemoval != 0)
        return false;
    // A node with no LOD mask belongs to no LOD group and is not restricted by LOD.
    if (node.lodMask == 0)
        return true;
    // A source index beyond the evaluated LOD data counts as visible, whereas a group index beyond
    // its source's count, tested below, counts as hidden.
    if (node.lodSource >= parameters.lodDataCount)
        return true;
    const LODDataArray& lod = parameters.lodData[node.lodSource];
    // The node stays when it shares at least one bit with the group's active levels. An active
    // mask of 2 (binary 010) keeps a node with mask 6 (110) and rejects one with mask 1 (001).
    return node.lodGroup < lod.count && (lod.masks[node.lodGroup] & node.lodMask) != 0;
}

bool PassesLayerDistance(const CullingParameters& culling, const SceneNode& node, const AABB& bounds)
{
    if ((culling.layerDistanceMask & (1u << (uint32_t(node.layer) & 31u))) == 0)
        return true;
    const float distance = culling.layerCullDistances[node.layer & 31];
    if (culling.layerCullMode == kLayerCullSpherical)
    {
        if (distance == 0.0f)
            return true;
        // Measured to the centre of the bounds, so the size of the renderer does not count.
        // Squared lengths save the root: with a limit of 50, a centre offset by (30, 40, 0) gives
        // 2500 <= 2500 and is kept.
        return SqrMagnitude(bounds.m_Center - culling.position) <= distance * distance;
    }
    if (culling.layerCullMode == kLayerCullPlanar)
    {
        // The far plane's normal with the layer's own distance forms a nearer far plane. The whole
        // box is tested against it, so a renderer that reaches across the limit is still kept,
        // unlike in the spherical mode.
        const Plane farPlane{culling.planes[5].normal, distance};
        return AABBIntersectsPlanes(bounds, &farPlane, 1);
    }
    return true;
}

// Tests one range of a group. Indices that pass are written from the start of the range's own
// stretch of the output, which always has room because a range cannot keep more than it tests.
void CullRangeJob(void* userData, uint32_t rangeIndex)
{
    CullingJobData& data = *static_cast<CullingJobData*>(userData);
    JobRange& range = data.ranges[rangeIndex];
    const SceneCullingParameters& parameters = *data.parameters;
    const RendererGroupArrays& group = *data.group;
    int32_t* out = data.output->indices + range.start;
    int32_t kept = 0;
    const int32_t end = int32_t(range.start + range.count);
    for (int32_t i = int32_t(range.start); i < end; ++i)
    {
        const SceneNode& node = group.nodes[i];
        // The cheap mask and LOD checks come first, so bounds are fetched and tested only for
        // nodes that could be visible at all.
        if (!PassesFilter(parameters, node))
            continue;
        const AABB& bounds = group.bounds[i];
        if (!AABBIntersectsPackedPlanes(bounds, parameters.culling.packedPlanes, 8))
            continue;
        if (!PassesLayerDistance(parameters.culling, node, bounds))
            continue;
        out[kept++] = i;
    }
    // From here on count means items kept and no longer items to test. CombineCullRangesJob relies
    // on this to know how much of each stretch is filled.
    range.count = uint64_t(kept);
}

// Runs once all ranges are done and closes the gaps between them. If ranges starting at 0 and 256
// kept 3 and 2 indices, those five end up side by side and the list size becomes 5.
void CombineCullRangesJob(void* userData)
{
    CullingJobData& data = *static_cast<CullingJobData*>(userData);
    data.output->size = GatherKeptItems(data.output->indices, data.ranges, data.rangeCount);
}
} // namespace

// Each visible list must already have room for its group's full count, because the jobs write
// without checking capacity. CustomCull allocates the lists just before the call.
void CullScene(SceneCullingParameters& parameters, CullResults& results)
{
    CullingJobData jobs[kRendererGroupCount];
    JobGroupFence fences[kRendererGroupCount];
    for (int32_t g = 0; g < kRendererGroupCount; ++g)
    {
        const RendererGroupArrays& group = parameters.groups[g];
        IndexList& list = results.visible[g];
        // Set before the empty check, so that a group without renderers reports nothing visible
        // and not the size of an earlier cull.
        list.size = 0;
        if (group.count == 0)
            continue;
        CullingJobData& job = jobs[g];
        job.parameters = &parameters;
        job.group = &group;
        job.output = &list;
        job.rangeCount = SplitIntoJobRanges(job.ranges, group.count, kCullingMinimumPerRange);
        QueueJobForEachOrRun(fences[g], &CullRangeJob, &job, job.rangeCount, &CombineCullRangesJob);
    }
    // The groups are all queued before the first wait, so they can run side by side. Waiting here
    // is required: the job data and the fences live on this stack frame.
    for (JobGroupFence& fence : fences)
        WaitForJobGroupFence(fence);
}

// visibleOut needs room for count entries, since all the boxes may pass. Indices come out in
// ascending order and the return value says how many were written.
int32_t CullBoxesPlainLoop(const AABB* bounds, int32_t count, const Plane planes[6], int32_t* visibleOut)
{
    int32_t kept = 0;
    for (int32_t i = 0; i < count; ++i)
        if (AABBIntersectsPlanes6(bounds[i], planes))
            visibleOut[kept++] = i;
    return kept;
}

// ---- Camera culling ---------------------------------------------------------------------------------

namespace
{
// Drops the old buffer and its contents. A capacity of zero leaves a null pointer, which is fine
// for readers because they loop up to size.
void AllocateIndexList(IndexList& list, int32_t capacity)
{
    ROVED_FREE(kMemTempJobAlloc, list.indices);
    list.indices = capacity > 0
                       ? static_cast<int32_t*>(ROVED_MALLOC(kMemTempJobAlloc, sizeof(int32_t) * size_t(capacity)))
                       : nullptr;
    list.size = 0;
    list.capacity = capacity;
}

// The visible renderers that want OnWillRenderObject or whose type has callbacks.
void GatherVisibleRenderers(CullResults& results, bool typeHasCallbacks[10])
{
    for (int32_t g = 0; g < kRendererGroupCount; ++g)
    {
        const RendererGroupArrays& group = results.sceneParameters.groups[g];
        const IndexList& list = results.visible[g];
        for (int32_t i = 0; i < list.size; ++i)
        {
            const SceneNode& node = group.nodes[list.indices[i]];
            if (node.renderer == nullptr)
                continue;
            if (node.needsWillRenderObject != 0)
                results.willRenderObject.push_back(node.renderer);
            const int32_t type = node.renderer->GetRendererType();
            // The bound matches the ten lists in CullResults; renderers of higher types are left
            // out. One renderer can enter both this list and willRenderObject.
            if (type < 10 && typeHasCallbacks[type])
                results.perTypeVisible[type].push_back(node.renderer);
        }
    }
}
} // namespace

// Without occlusion data (no occlusion module exists here) nothing is taken for it.
void PrepareCullResults(const Camera& camera, int32_t flags, CullResults& results)
{
    // Only the counts are reset. The light records and their references stay until
    // ReleaseActiveLights runs.
    for (int32_t& count : results.activeLights.counts)
        count = 0;
    SceneCullingParameters& scene = results.sceneParameters;
    CalculateCullingParameters(camera, scene.culling);
    scene.valid = true;
    scene.cullLights = (flags & kCullFlagNeedsLighting) != 0;
    scene.stereo = (flags & kCullFlagStereo) != 0;
    scene.renderingPath = camera.GetRenderingPath();
    scene.cameraType = camera.GetCameraType();
    // Points into the results object itself, so these parameters are valid only while that object
    // lives. CullResults cannot be copied, which keeps the pointer from ending up in another
    // object.
    scene.visible = results.visible;
}

void Camera::Cull(CullResults& results, bool stereo)
{
    CameraCullingParameters parameters;
    parameters.camera = this;
    // Lighting is always requested. The flags add up to 4 for a plain camera, 6 with occlusion
    // culling and 14 with stereo on top. The replacement shader stays null here, so CustomCull
    // falls back to the camera's own.
    parameters.flags =
        kCullFlagNeedsLighting | (m_OcclusionCulling ? kCullFlagOcclusionCull : 0) | (stereo ? kCullFlagStereo : 0);
    CustomCull(parameters, results);
}

void Camera::CustomCull(const CameraCullingParameters& parameters, CullResults& results)
{
    // Callbacks run in the middle of a cull and could ask for the same camera again. The nested
    // call is refused, as it would rebuild the camera's culling state under the outer one.
    ROVED_CHECK_OBJECT_VOID(!m_IsCulling, GetInstanceID(), "Recursive culling with the same camera is not possible.");
    if (!IsValidToRender())
        return;
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr)
    {
        MessageData data;
        gameObject->SendMessage(kOnPreCull, data);
    }
    FireManagedCameraEvent(ManagedCameraEvent::kPreCull, *this);
    if ((parameters.flags & kCullFlagForceEvenIfCameraIsNotActive) == 0)
    {
        // The game object is fetched again because pre-cull handlers may have destroyed or
        // deactivated it, or disabled the camera. Returning here leaves results.culled untouched,
        // so a fresh result still counts as not culled.
        gameObject = GetGameObjectPtr();
        if (gameObject == nullptr || !gameObject->IsActiveInHierarchy() || !GetEnabled())
            return;
    }
    // There is no early return below this line. One added later would have to clear the flag, or
    // the camera could never be culled again.
    m_IsCulling = true;

    SceneCullingParameters& scene = results.sceneParameters;
    PrepareCullResults(*this, parameters.flags, results);

    CullingGroupManager::Get().CullAndSendEvents(scene, GetInstanceID());

    // Pending additions and removals are applied first and dirty bounds refreshed second, before
    // any array pointer is taken. The groups below refer directly to the scene's arrays, so a
    // later change could leave them stale.
    Renderer::ApplyPendingSceneMembership(false);
    RendererScene& rendererScene = GetRendererScene();
    rendererScene.UpdateDirtyBounds();

    // Static and dynamic renderers share one array, static ones first. With 100 static nodes,
    // index 0 of the dynamic group is element 100 of the array, and the visible lists hold these
    // group-relative indices.
    const int32_t staticCount = rendererScene.GetStaticCount();
    scene.groups[kRendererGroupStatic] =
        RendererGroupArrays{rendererScene.GetBounds(), rendererScene.GetNodes(), staticCount};
    scene.groups[kRendererGroupDynamic] =
        RendererGroupArrays{rendererScene.GetBounds() + staticCount, rendererScene.GetNodes() + staticCount,
                            rendererScene.GetDynamicCount()};
    const IntermediateRenderers& sceneRequests = GetSceneIntermediateRenderers();
    scene.groups[kRendererGroupSceneIntermediate] =
        RendererGroupArrays{sceneRequests.GetBounds(), sceneRequests.GetNodes(), sceneRequests.GetCount()};
    scene.groups[kRendererGroupCameraIntermediate] = RendererGroupArrays{
        m_IntermediateRenderers.GetBounds(), m_IntermediateRenderers.GetNodes(), m_IntermediateRenderers.GetCount()};
    // The capacity is the worst case in which the whole group is visible, which is what
    // CullRangeJob needs to write without checks. The terrain group is not filled here, so by
    // default it has no entries.
    for (int32_t g = 0; g < kRendererGroupCount; ++g)
        AllocateIndexList(results.visible[g], scene.groups[g].count);

    dynamic_array<LODGroupManager*> managers(kMemTempAlloc);
    CollectLODManagers(managers);
    const TimeManager* time = GetTimeManager();
    // A missing manager still gets an empty entry. Nodes name their LOD data by position through
    // lodSource, and skipping one would shift all the later managers.
    for (LODGroupManager* lod : managers)
        results.lodData.push_back(lod == nullptr ? LODDataArray{}
                                                 : lod->EvaluateForCamera(scene.culling.lod, GetInstanceID(),
                                                                          time != nullptr ? time->GetDeltaTime() : 0.0f,
                                                                          GetTimeSinceStartup()));
    // Taken only after the last push_back, since a growing array may move its storage.
    scene.lodData = results.lodData.data();
    scene.lodDataCount = int32_t(results.lodData.size());

    // Without a replacement of the call's own, the camera's (script-set) one.
    results.replacementShader = parameters.replacementShader;
    results.replacementTag = parameters.replacementTag;
    // The shader asset lives above this module: its class is told by ID, and the
    // results carry it untyped to the render loop, which knows it.
    if (results.replacementShader == nullptr && m_ReplacementShader != 0)
        if (const Object* shader = DereferenceInstanceID(m_ReplacementShader);
            shader != nullptr && shader->IsDerivedFrom(ClassID::Shader))
        {
            results.replacementShader = shader;
            // An empty tag name is stored as -1, the same value the results hold when no
            // replacement tag is set.
            results.replacementTag = m_ReplacementTag.empty() ? -1 : ShaderTagID(m_ReplacementTag.c_str());
        }

    CullScene(scene, results);
    if (scene.cullLights && gCameraLightCuller != nullptr)
    {
        // References from earlier records are given back before the records are overwritten; the
        // assignment alone would lose them. The shadow culler comes after the light culler because
        // it works on the active lights just found.
        ReleaseActiveLights(results.activeLights);
        results.activeLights = ActiveLights();
        gCameraLightCuller(*this, scene, results.activeLights);
        if (gShadowCasterCuller != nullptr)
            gShadowCasterCuller(*this, results);
    }

    GetGlobalCallbacks().renderersCulled.Invoke(results, scene);

    // Listener counts are read once per type, so renderers are collected only for types that
    // somebody listens to.
    bool typeHasCallbacks[10];
    for (int32_t type = 0; type < 10; ++type)
        typeHasCallbacks[type] = GetGlobalCallbacks().rendererTypeVisible[type].GetCount() != 0;
    GatherVisibleRenderers(results, typeHasCallbacks);

    // The message handlers can run arbitrary game code. Adding or removing renderers is held back
    // meanwhile, because the visible indices and the collected pointers depend on the present
    // scene arrays.
    rendererScene.BlockAddRemove(true);
    // The type test must stay ahead of the cast: only types below kRendererTypeIntermediate are
    // treated as Renderer objects with a game object to notify.
    for (BaseRenderer* renderer : results.willRenderObject)
        if (renderer->GetRendererType() < kRendererTypeIntermediate)
            if (GameObject* owner = static_cast<Renderer*>(renderer)->GetGameObjectPtr())
            {
                MessageData data;
                owner->SendMessage(kOnWillRenderObject, data);
            }
    rendererScene.BlockAddRemove(false);

    const Matrix4x4f& worldToCamera = GetWorldToCameraMatrix();
    for (int32_t type = 0; type < 10; ++type)
        if (!results.perTypeVisible[type].empty())
            GetGlobalCallbacks().rendererTypeVisible[type].Invoke(results.perTypeVisible[type].data(),
                                                                  int32_t(results.perTypeVisible[type].size()), *this,
                                                                  worldToCamera);

    // Set last, after the callbacks. GetSharedRendererScene checks it before making nodes, so
    // changes made in OnWillRenderObject are already in place by then.
    results.culled = true;
    m_IsCulling = false;
}

void InvokeShadowCasterCallbacks(const CullResults& results, ShadowedLight& shadowed,
                                 const Matrix4x4f& lightWorldToLocal)
{
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    if (callbacks.renderersCulled.GetCount() != 0)
    {
        // The callbacks read the visible lists: they borrow the caster lists for the call.
        CullResults casters;
        // Swapping lends the lists without copying them. They must be swapped back before the
        // scope ends, because the destructor of the temporary results frees whatever lists it
        // holds.
        std::swap(casters.visible, shadowed.casters);
        callbacks.renderersCulled.Invoke(casters, results.sceneParameters);
        std::swap(casters.visible, shadowed.casters);
    }
    Camera* camera = GetRenderManager().GetCurrentCamera();
    // The per-type callbacks need a camera argument, so without a current camera only the
    // renderers-culled callbacks above have run.
    if (camera == nullptr)
        return;
    for (int32_t type = 0; type < GlobalCallbacks::kRendererTypeListCount; ++type)
    {
        auto& list = callbacks.rendererTypeVisible[type];
        if (list.GetCount() == 0)
            continue;
        dynamic_array<BaseRenderer*> ofType(kMemTempAlloc);
        for (int32_t g = 0; g < kRendererGroupCount; ++g)
        {
            // Caster indices are resolved through the camera's groups, which must therefore still
            // describe the arrays the light was culled against.
            const RendererGroupArrays& group = results.sceneParameters.groups[g];
            const IndexList& casterList = shadowed.casters[g];
            for (int32_t i = 0; i < casterList.size; ++i)
            {
                BaseRenderer* renderer = group.nodes[casterList.indices[i]].renderer;
                if (renderer != nullptr && renderer->GetRendererType() == type)
                    ofType.push_back(renderer);
            }
        }
        if (!ofType.empty())
            list.Invoke(ofType.data(), int32_t(ofType.size()), *camera, lightWorldToLocal);
    }
}

// ---- Render-node preparation -------------------------------------------------------------------------

namespace
{
// A type that registered nothing has four null hooks. Its renderers are then deferred by the jobs
// and handled by DefaultMainThreadPreparer.
struct RenderNodePreparationHooks
{
    RenderNodeMainThreadPreparer mainThread = nullptr;
    RenderNodeJobPreparer job = nullptr;
    RenderNodeBeginHook begin = nullptr;
    RenderNodeEndHook end = nullptr;
};
RenderNodePreparationHooks gPreparationHooks[kRendererTypeCount];

constexpr int32_t kPreparationMinimumPerJob = 128;
constexpr int32_t kMaximumPreparationJobs = 16;

struct VisibleRendererRef
{
    const SceneNode* node;
};

// One slice of the flattened renderer list. The same start also marks the slice's first node slot,
// and written never exceeds count because a renderer yields at most one node. The page cursor is
// separate so that jobs do not share one.
struct PreparationJob
{
    int32_t start = 0;
    int32_t count = 0;
    int32_t written = 0;
    dynamic_array<int32_t> deferred{kMemTempJobAlloc}; // positions in the flattened list
    RenderNodePageAllocator::Cursor cursor;
};

struct PreparationContext
{
    RenderNodeQueue* queue = nullptr;
    const SceneCullingParameters* parameters = nullptr;
    dynamic_array<const SceneNode*> renderers{kMemTempJobAlloc};
    PreparationJob jobs[kMaximumPreparationJobs];
    int32_t jobCount = 0;
    int32_t flags = 0;
    int32_t preparedInJobs = 0;
};

// Gives 0 under the same two conditions in which PassesFilter skips the LOD test: no mask, or no
// evaluated data for the source.
float LODFadeOf(const SceneCullingParameters& parameters, const SceneNode& node)
{
    if (node.lodMask == 0 || node.lodSource >= parameters.lodDataCount)
        return 0.0f;
    return GetLODFadeValue(parameters.lodData[node.lodSource], node.lodGroup, uint8_t(node.lodMask));
}

// The end of the run of renderers of one type that starts at the position.
int32_t RunEnd(const PreparationContext& context, int32_t first, int32_t end)
{
    // The position must lie before end. The result is at least first + 1, so the caller's loop
    // always advances: for types 3, 3, 5 a run from 0 ends at 2, and the next one ends at 3.
    const int32_t type = context.renderers[size_t(first)]->renderer->GetRendererType();
    int32_t at = first + 1;
    while (at < end && context.renderers[size_t(at)]->renderer->GetRendererType() == type)
        ++at;
    return at;
}

void PrepareRangeJob(void* userData, uint32_t jobIndex)
{
    PreparationContext& context = *static_cast<PreparationContext*>(userData);
    PreparationJob& job = context.jobs[jobIndex];
    job.written = 0;
    const int32_t end = job.start + job.count;
    for (int32_t first = job.start; first < end;)
    {
        const int32_t runEnd = RunEnd(context, first, end);
        const RenderNodePreparationHooks& hooks =
            gPreparationHooks[context.renderers[size_t(first)]->renderer->GetRendererType()];
        // Both preparers are required for work in a job, since a job preparer may leave renderers
        // behind that the main-thread one has to take over.
        if (hooks.mainThread == nullptr || hooks.job == nullptr)
        {
            for (int32_t i = first; i < runEnd; ++i)
                job.deferred.push_back(i);
            first = runEnd;
            continue;
        }
        // Nodes continue straight after those already written in this slice. With start 128 and 40
        // written, the next node goes to slot 168, regardless of how many renderers were deferred
        // before it.
        RenderNodePreparationRun run(*context.queue, *context.parameters, context.renderers.data(), first, runEnd,
                                     job.start + job.written, job.cursor, &job.deferred);
        // A preparer that stops short leaves the rest of the run to the main thread.
        const int32_t stopped = std::max(first, std::min(hooks.job(run), runEnd));
        for (int32_t i = stopped; i < runEnd; ++i)
            job.deferred.push_back(i);
        job.written = run.GetNextNode() - job.start;
        first = runEnd;
    }
}

void CombinePreparedNodesJob(void* userData)
{
    PreparationContext& context = *static_cast<PreparationContext*>(userData);
    RenderNode* nodes = context.queue->GetNodeArray();
    int32_t next = context.jobs[0].written;
    for (int32_t j = 1; j < context.jobCount; ++j)
    {
        const PreparationJob& job = context.jobs[j];
        if (job.written == 0)
            continue;
        // Source and target can overlap, hence memmove. If jobs starting at 0 and 128 wrote 100
        // and 50 nodes, slots 128..177 move to 100..149. Going in job order also keeps the nodes
        // in the order of the renderer list.
        std::memmove(static_cast<void*>(nodes + next), nodes + job.start, sizeof(RenderNode) * size_t(job.written));
        next += job.written;
    }
    // The vacated slots still hold copies of moved nodes: they own nothing.
    const int32_t end = context.jobCount > 0
                            ? context.jobs[context.jobCount - 1].start + context.jobs[context.jobCount - 1].written
                            : 0;
    // In that example next is 150 and end is 178, so slots 150..177 are cleared. Slots past end
    // were never filled and are still zero from ResizeZeroed.
    if (end > next)
        std::memset(static_cast<void*>(nodes + next), 0, sizeof(RenderNode) * size_t(end - next));
    context.preparedInJobs = next;
}

int32_t DefaultMainThreadPreparer(RenderNodePreparationRun& run)
{
    for (int32_t i = run.GetFirst(); i < run.GetEnd(); ++i)
        run.PrepareRenderNode(i);
    return run.GetEnd();
}
} // namespace

int32_t RenderNodePreparationRun::PrepareRenderNode(int32_t position)
{
    const SceneNode& node = *m_Renderers[position];
    RenderNodePreparationEntry entry;
    entry.renderer = node.renderer;
    entry.lodFade = LODFadeOf(m_Parameters, node);
    entry.nodeIndex = m_NextNode;
    entry.pages = &m_Queue.GetPageAllocator();
    entry.cursor = &m_Cursor;
    // A non-null deferral list is what marks a run as being inside a job, where only the job form
    // of the call may be used.
    if (m_GenericPath != nullptr)
    {
        if (!node.renderer->PrepareRenderNodeInJob(m_Queue.GetNodeArray(), entry))
        {
            // The position is recorded here already, so a preparer that receives -1 must not defer
            // it again. The next slot is not advanced either, and the following renderer reuses
            // it.
            m_GenericPath->push_back(position);
            return -1;
        }
        return m_NextNode++;
    }
    const int32_t index = node.renderer->PrepareRenderNode(m_Queue.GetNodeArray(), entry);
    if (index != -1)
        ++m_NextNode;
    return index;
}

void RenderNodePreparationRun::DeferToGenericPath(int32_t position)
{
    if (m_GenericPath != nullptr)
        m_GenericPath->push_back(position);
    else
        PrepareRenderNode(position);
}

void RegisterRenderNodePreparation(int32_t rendererType, RenderNodeMainThreadPreparer mainThread,
                                   RenderNodeJobPreparer job, RenderNodeBeginHook begin, RenderNodeEndHook end)
{
    ROVED_CHECK_VOID(rendererType >= 0 && rendererType < kRendererTypeCount, "Invalid renderer type");
    // Replaces all four hooks of the type at once. Jobs read this table without a lock, and begin
    // and end hooks are looked up at different times, so registration must not change while a
    // preparation is in flight.
    gPreparationHooks[rendererType] = RenderNodePreparationHooks{mainThread, job, begin, end};
}

// Lives on the heap because the jobs keep a pointer to the context inside it. It must neither move
// nor be freed until FinishRenderNodes has waited on the fence.
struct RenderNodeJobHeader
{
    PreparationContext context;
    JobGroupFence fence;
    void* beginResults[kRendererTypeCount] = {};
    int32_t countBefore = 0;
};

// The visible lists are read only during this call, but the parameters, the node arrays behind
// them and the queue are used until FinishRenderNodes, so they must live that long. Nodes are
// written from slot 0, so the queue should come in empty.
RenderNodeJobHeader* PrepareRenderNodes(RenderNodeQueue& queue, const SceneCullingParameters& parameters,
                                        const IndexList visible[kRendererGroupCount], int32_t flags)
{
    int32_t total = 0;
    for (int32_t g = 0; g < kRendererGroupCount; ++g)
        total += visible[g].size;
    const int32_t sources =
        (flags & kPrepareRenderNodeSources) != 0 ? int32_t(GetRenderManager().GetRenderNodeSources().size()) : 0;
    // Leaves before the begin hooks run. FinishRenderNodes returns early for the null header, so
    // the end hooks do not run either and the pairs stay balanced.
    if (total == 0 && sources == 0)
        return nullptr;

    auto* header = NewWithLabel<RenderNodeJobHeader>(kMemTempJobAlloc);
    header->countBefore = queue.GetNodeCount();
    // Begin hooks run for registered types even when none of their renderers is visible. The
    // returned pointer is kept per type and handed to the matching end hook.
    for (int32_t type = 0; type < kRendererTypeCount; ++type)
        if (gPreparationHooks[type].begin != nullptr)
            header->beginResults[type] = gPreparationHooks[type].begin();

    PreparationContext& context = header->context;
    context.queue = &queue;
    context.parameters = &parameters;
    context.flags = flags;
    context.renderers.reserve(size_t(total));
    for (int32_t g = 0; g < kRendererGroupCount; ++g)
        for (int32_t i = 0; i < visible[g].size; ++i)
        {
            const SceneNode& node = parameters.groups[g].nodes[visible[g].indices[i]];
            if (node.renderer != nullptr)
                context.renderers.push_back(&node);
        }
    const int32_t renderers = int32_t(context.renderers.size());
    queue.Reserve(renderers + sources);
    // One zeroed slot per renderer must exist before the jobs start, because they write straight
    // into the node array and growing it later could move it.
    queue.ResizeZeroed(renderers);

    JobRange ranges[kMaximumPreparationJobs];
    context.jobCount = renderers > 0 ? SplitIntoJobRanges(ranges, renderers, kPreparationMinimumPerJob) : 0;
    for (int32_t j = 0; j < context.jobCount; ++j)
    {
        context.jobs[j].start = int32_t(ranges[j].start);
        context.jobs[j].count = int32_t(ranges[j].count);
    }
    if (context.jobCount > 0)
        QueueJobForEachOrRun(header->fence, &PrepareRangeJob, &context, context.jobCount, &CombinePreparedNodesJob);
    return header;
}

bool FinishRenderNodes(RenderNodeJobHeader* header)
{
    if (header == nullptr)
        return false;
    WaitForJobGroupFence(header->fence);
    PreparationContext& context = header->context;
    RenderNodeQueue& queue = *context.queue;
    const SceneCullingParameters& parameters = *context.parameters;

    // Main-thread pass, by job then by position.
    int32_t next = context.preparedInJobs;
    for (int32_t j = 0; j < context.jobCount; ++j)
        for (int32_t position : context.jobs[j].deferred)
        {
            const SceneNode& node = *context.renderers[size_t(position)];
            BaseRenderer& renderer = *node.renderer;
            if ((context.flags & kPrepareShadowCastersOnly) != 0 && renderer.GetCastShadows() == 0)
                continue;
            const RenderNodePreparationHooks& hooks = gPreparationHooks[renderer.GetRendererType()];
            RenderNodeMainThreadPreparer preparer =
                hooks.mainThread != nullptr ? hooks.mainThread : &DefaultMainThreadPreparer;
            // The run covers a single renderer and has no deferral list, so its nodes are made at
            // once on this thread.
            RenderNodePreparationRun run(queue, parameters, context.renderers.data(), position, position + 1, next,
                                         context.jobs[j].cursor, nullptr);
            // A preparer that returns its start position has declined the renderer. For position 7
            // the run is 7 to 8: a return of 7 leads to the renderer's own PrepareRenderNode,
            // while 8 means it has been dealt with.
            if (preparer(run) == position)
                run.DeferToGenericPath(position);
            next = run.GetNextNode();
        }
    // Cuts off the slots of renderers that produced no node, so that the sources append directly
    // after the last real one.
    queue.ResizeZeroed(next);
    // The render manager's sources append theirs after the prepared nodes, in key order.
    if ((context.flags & kPrepareRenderNodeSources) != 0)
        for (const auto& [key, source] : GetRenderManager().GetRenderNodeSources())
            if (source != nullptr)
                source->AppendRenderNodes(queue);
    // Records the two parts separately: with 150 prepared nodes and 10 appended by sources, the
    // counts are 150 and 10.
    queue.SetCounts(next, queue.GetNodeCount() - next);

    for (int32_t type = 0; type < kRendererTypeCount; ++type)
        if (gPreparationHooks[type].end != nullptr)
            gPreparationHooks[type].end(header->beginResults[type]);
    // Must be read before the header is deleted, since countBefore lives in it.
    const bool changed = queue.GetNodeCount() != header->countBefore;
    DeleteWithLabel(header, kMemTempJobAlloc);
    return changed;
}
