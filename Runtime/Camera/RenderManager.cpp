/*
 * Keeps the enabled cameras as two lists of instance IDs, sorted by depth, and draws them each
 * frame. Cameras with a target texture go through RenderOffscreenCameras, the others through
 * RenderCameras for one display. While either pass runs, m_InRender makes AddCamera and
 * RemoveCamera queue their changes, and ApplyPendingChanges carries them out once the flag is
 * cleared. The same object walks the OnRenderObject listeners, which script behaviours join
 * through a table of hooks.
 */
#include "Runtime/Camera/RenderManager.h"

#include "External/Platform/PlatformTime.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Mono/MonoBehaviour.h"

#include <algorithm>

namespace
{
// The lists store IDs rather than pointers, so each use looks the camera up again and has to
// handle null.
Camera* ResolveCamera(int32_t instanceID)
{
    return PPtr<Camera>::Dereference(instanceID);
}

// Takes out every occurrence and does nothing when the ID is absent, so callers need not check
// first.
void RemoveAll(RenderManager::CameraList& list, int32_t instanceID)
{
    list.remove(instanceID);
}

bool IsCameraEnabled(const Camera& camera)
{
    return camera.GetEnabled() && camera.IsActiveInHierarchy();
}

RenderManager::DisplayRenderQuery gShouldRenderDisplay = nullptr;

// With no query installed, display 0 is the only one drawn.
bool ShouldRenderIntoDisplay(int32_t display)
{
    return gShouldRenderDisplay != nullptr ? gShouldRenderDisplay(display) : display == 0;
}
} // namespace

RenderManager& GetRenderManager()
{
    static RenderManager manager;
    return manager;
}

namespace
{
DisplayRenderingRecordSource gDisplayRenderingRecordSource = nullptr;
}

void SetDisplayRenderingRecordSource(DisplayRenderingRecordSource source)
{
    gDisplayRenderingRecordSource = source;
}

const DisplayRenderingRecord* FindDisplayRenderingRecord(int32_t display)
{
    return gDisplayRenderingRecordSource != nullptr ? gDisplayRenderingRecordSource(display) : nullptr;
}

// ---- Registration --------------------------------------------------------------------------

void RenderManager::AddCamera(Camera& camera)
{
    const int32_t id = camera.GetInstanceID();
    if (m_InRender)
    {
        // An addition cancels a removal waiting from the same pass. Queueing an ID twice does no
        // harm, since the real insertion takes the ID out of the lists first.
        RemoveAll(m_PendingRemovals, id);
        m_PendingAdditions.push_back(id);
        return;
    }
    RemoveAll(m_PendingAdditions, id);
    RemoveAll(m_PendingRemovals, id);
    // Both lists are cleared of the ID because the camera may have changed its target or depth
    // since it was added. Adding it again thus also moves it to its proper place.
    RemoveAll(m_Onscreen, id);
    RemoveAll(m_Offscreen, id);

    CameraList& list = camera.GetTargetTexture() != nullptr ? m_Offscreen : m_Onscreen;
    const float depth = camera.GetDepth();
    // Finds the first camera with a greater depth, so equal depths keep the order in which they
    // were added: a new depth 1 in 0, 1, 2 goes between 1 and 2. Without a deeper camera the ID
    // goes to the end, and IDs that no longer resolve are passed over.
    auto position = std::find_if(list.begin(), list.end(), [depth](int32_t other) {
        const Camera* resolved = ResolveCamera(other);
        return resolved != nullptr && resolved->GetDepth() > depth;
    });
    list.insert(position, id);
}

void RenderManager::RemoveCamera(Camera& camera)
{
    const int32_t id = camera.GetInstanceID();
    // Cancelling the other queue keeps an ID out of both queues at once, so the last call made
    // during a pass decides.
    RemoveAll(m_PendingAdditions, id);
    RemoveAll(m_PendingRemovals, id);
    if (m_InRender)
        m_PendingRemovals.push_back(id);
    else
    {
        RemoveAll(m_Onscreen, id);
        RemoveAll(m_Offscreen, id);
    }
    if (m_CurrentCamera == id)
        m_CurrentCamera = m_Onscreen.empty() ? 0 : m_Onscreen.front();
}

void RenderManager::ApplyPendingChanges()
{
    CameraList removals;
    // Swapped into a local first. The additions below need this most: AddCamera edits
    // m_PendingAdditions, which would otherwise be the list being walked.
    removals.swap(m_PendingRemovals);
    for (int32_t id : removals)
    {
        RemoveAll(m_Onscreen, id);
        RemoveAll(m_Offscreen, id);
        // Repeated here because RemoveCamera, called during a pass, chose the front camera while
        // the removed ID was still listed and could have picked that same ID.
        if (m_CurrentCamera == id)
            m_CurrentCamera = m_Onscreen.empty() ? 0 : m_Onscreen.front();
    }
    CameraList additions;
    additions.swap(m_PendingAdditions);
    // A camera that no longer resolves is dropped. The others go through AddCamera, which inserts
    // them only because m_InRender is already false.
    for (int32_t id : additions)
        if (Camera* camera = ResolveCamera(id))
            AddCamera(*camera);
}

Camera* RenderManager::GetCurrentCamera() const
{
    return ResolveCamera(m_CurrentCamera);
}

void RenderManager::SetCurrentCamera(Camera* camera)
{
    // ID 0 stands for no current camera.
    m_CurrentCamera = camera != nullptr ? camera->GetInstanceID() : 0;
}

// ---- Frame -------------------------------------------------------------------------------------

void RenderManager::RenderCameraList(const CameraList& cameras, int32_t display, bool onscreen)
{
    // The lists do not change while the in-render flag is set: changes wait.
    for (int32_t id : cameras)
    {
        Camera* camera = ResolveCamera(id);
        if (camera == nullptr)
        {
            m_CurrentCamera = 0;
            continue;
        }
        // The display matters for on-screen cameras only; the off-screen pass hands in 0 and
        // ignores it.
        if (onscreen && (camera->GetTargetDisplay() != display || !ShouldRenderIntoDisplay(display)))
            continue;
        // Every path from here on reaches the matching EndCameraRender below, even when the camera
        // turns out to be disabled.
        if (onscreen)
            GetRendererScene().BeginCameraRender();
        m_CurrentCamera = id;
        CullResults results;
        if (IsCameraEnabled(*camera))
            camera->Cull(results);
        // Asked again because the state may change during Cull; a camera switched off there is
        // neither rendered nor given a new velocity.
        if (IsCameraEnabled(*camera))
        {
            camera->UpdateVelocity();
            camera->Render(results, kRenderFlagSetRenderTarget);
            // While held, the draw requests must survive for the frame to be drawn again;
            // ReleaseIntermediateRenderers deletes them later.
            if (!m_HoldIntermediateRenderers)
                camera->ClearIntermediateRenderers();
        }
        // Runs for a camera that was not culled or not rendered too, so the results are released
        // on every path.
        results.Destroy();
        if (onscreen)
            GetRendererScene().EndCameraRender();
    }
}

namespace
{
RenderManager::AfterOffscreenCamerasHook gAfterOffscreenCameras = nullptr;
RenderManager::RefreshProbeVolumesHook gRefreshProbeVolumes = nullptr;
} // namespace

void RenderManager::SetRefreshProbeVolumesHook(RefreshProbeVolumesHook hook)
{
    gRefreshProbeVolumes = hook;
}

void RenderManager::SetDisplayRenderQuery(DisplayRenderQuery query)
{
    gShouldRenderDisplay = query;
}

void RenderManager::SetAfterOffscreenCamerasHook(AfterOffscreenCamerasHook hook)
{
    gAfterOffscreenCameras = hook;
}

void RenderManager::RenderOffscreenCameras()
{
    m_InRender = true;
    RenderCameraList(m_Offscreen, 0, false);
    // The realtime probes render while the lists are still held: cameras a probe's
    // scripts enable or disable join or leave them with the pass's other changes.
    if (gAfterOffscreenCameras != nullptr)
        gAfterOffscreenCameras();
    // The flag has to fall before the changes are applied, or AddCamera would put each camera
    // straight back into the queue.
    m_InRender = false;
    ApplyPendingChanges();
}

void RenderManager::RenderCameras(int32_t display)
{
    m_InRender = true;
    RenderCameraList(m_Onscreen, display, true);
    m_InRender = false;
    ApplyPendingChanges();
    // A camera that stopped rendering (a temporary one, one disabled) drops its
    // level-of-detail records once its cross-fades would have ended.
    dynamic_array<LODGroupManager*> managers(kMemTempAlloc);
    CollectLODManagers(managers);
    // One time is taken for all managers, so that they judge staleness against the same moment.
    const double now = GetTimeSinceStartup();
    for (LODGroupManager* manager : managers)
        if (manager != nullptr)
            manager->RemoveStaleCameras(now);
}

void RenderManager::PrepareSceneForRendering()
{
    // Render nodes take their volume index when they are prepared, at culling.
    if (gRefreshProbeVolumes != nullptr)
        gRefreshProbeVolumes();
    Renderer::ApplyPendingSceneMembership(true);
    // A slot refreshed above has its flag cleared while its handle stays listed, so
    // the next change lists it again; only culling emptied the list, and a frame no
    // camera culls would keep one more entry each time. Emptied here once a frame,
    // the list holds what changed since, and culling finds little left to do.
    GetRendererScene().UpdateDirtyBounds();
}

void RenderManager::SkipFrameRendering()
{
    // Draw requests are normally deleted after a camera renders. No camera does so in a skipped
    // frame, so they are cleared here instead of piling up.
    GetRendererScene().UpdateDirtyBounds();
    for (const CameraList* list : {&m_Onscreen, &m_Offscreen})
        for (int32_t id : *list)
            if (Camera* camera = ResolveCamera(id))
                camera->ClearIntermediateRenderers();
}

void RenderManager::ClearIntermediateRenderers()
{
    GetSceneIntermediateRenderers().Clear(0);
    for (const CameraList* list : {&m_Onscreen, &m_Offscreen})
        for (int32_t id : *list)
            if (Camera* camera = ResolveCamera(id))
                camera->ClearIntermediateRenderers();
}

void RenderManager::ReleaseIntermediateRenderers()
{
    // Without a hold this does nothing, so a stray call cannot delete requests that the current
    // frame still has to draw.
    if (!m_HoldIntermediateRenderers)
        return;
    m_HoldIntermediateRenderers = false;
    ClearIntermediateRenderers();
}

bool RenderManager::AnyCameraNeedsMotionVectors() const
{
    // Stops at the first enabled camera whose mode has bit 4 set: a mode of 5 counts, a mode of 3
    // does not. Disabled cameras are left out.
    for (const CameraList* list : {&m_Onscreen, &m_Offscreen})
        for (int32_t id : *list)
            if (const Camera* camera = ResolveCamera(id))
                if (IsCameraEnabled(*camera) && (camera->GetDepthTextureMode() & 4) != 0)
                    return true;
    return false;
}

void RenderManager::StorePreviousViewProjection()
{
    // Covers disabled cameras as well, unlike the motion vector query.
    for (const CameraList* list : {&m_Onscreen, &m_Offscreen})
        for (int32_t id : *list)
            if (Camera* camera = ResolveCamera(id))
                camera->StorePreviousViewProjection();
}

void RenderManager::UpdateAllCamerasAspect()
{
    // Off-screen cameras are not touched, and an aspect that was set explicitly stays as it is.
    for (int32_t id : m_Onscreen)
        if (Camera* camera = ResolveCamera(id))
            if (camera->IsAspectImplicit())
                camera->ResetAspect();
}

void RenderManager::ReleasingRenderTexture(int32_t renderTextureInstanceID)
{
    // The camera leaves the off-screen list while the walk runs: walk a copy.
    const CameraList offscreen = m_Offscreen;
    for (int32_t id : offscreen)
        if (Camera* camera = ResolveCamera(id))
            camera->ReleasingTargetTexture(renderTextureInstanceID);
}

void RenderManager::ReleasingRenderBuffers(const RenderSurfaceBase* colorSurface, const RenderSurfaceBase* depthSurface,
                                           int32_t renderTextureInstanceID)
{
    // Walks the live lists, not a copy as ReleasingRenderTexture does, so it relies on the call
    // leaving both lists unchanged.
    for (const CameraList* list : {&m_Onscreen, &m_Offscreen})
        for (int32_t id : *list)
            if (Camera* camera = ResolveCamera(id))
                camera->ReleasingRenderBuffers(colorSurface, depthSurface, renderTextureInstanceID);
}

// ---- OnRenderObject ------------------------------------------------------------------------

void RenderManager::AddOnRenderObject(RenderObjectListener& listener)
{
    // Out of the list first (also of a running walk), so that it is listed once.
    RemoveOnRenderObject(listener);
    m_OnRenderObject.push_front(&listener);
}

void RenderManager::RemoveOnRenderObject(RenderObjectListener& listener)
{
    // During a walk a listener sits in one list or the other, so both are searched; a listener in
    // neither is ignored.
    m_OnRenderObject.remove(&listener);
    m_PendingOnRenderObject.remove(&listener);
}

void RenderManager::InvokeOnRenderObject()
{
    // Every listener moves to a side list first and back, one at a time, just before
    // its call: removals during the walk take it out of either list, additions join
    // the main list and wait for the next walk.
    m_PendingOnRenderObject.splice(m_PendingOnRenderObject.end(), m_OnRenderObject);
    // Ends because each round takes one entry off the side list and additions go to the main list.
    // Listeners A, B and C return to the main list in that same order.
    while (!m_PendingOnRenderObject.empty())
    {
        RenderObjectListener* listener = m_PendingOnRenderObject.front();
        // Moved back before the call, and nothing reads the listener or a list position after it,
        // so a listener may remove or even delete itself inside OnRenderObject.
        m_OnRenderObject.splice(m_OnRenderObject.end(), m_PendingOnRenderObject, m_PendingOnRenderObject.begin());
        listener->OnRenderObject();
    }
}

// ---- Script behaviours with OnRenderObject -------------------------------------------------

class ScriptRenderObjectListener final : public RenderObjectListener
{
public:
    explicit ScriptRenderObjectListener(MonoBehaviour& behaviour) : m_Behaviour(behaviour) {}
    void OnRenderObject() override { m_Behaviour.CallOnRenderObject(); }

private:
    // A plain reference, not ownership: the listener has to be released before its behaviour is
    // destroyed.
    MonoBehaviour& m_Behaviour;
};

namespace
{
// Creates the listener without linking it; it is called only after the link hook has added it to
// the manager.
ScriptRenderObjectListener* CreateScriptRenderObjectListener(MonoBehaviour& behaviour)
{
    return NewWithLabel<ScriptRenderObjectListener>(kMemRenderer, behaviour);
}

void LinkScriptRenderObjectListener(ScriptRenderObjectListener* listener)
{
    GetRenderManager().AddOnRenderObject(*listener);
}

void UnlinkScriptRenderObjectListener(ScriptRenderObjectListener* listener)
{
    GetRenderManager().RemoveOnRenderObject(*listener);
}

void ReleaseScriptRenderObjectListener(ScriptRenderObjectListener* listener)
{
    // Unlinked before it is deleted, since the lists hold raw pointers and a later walk would call
    // a dead object. This is harmless when it was unlinked already.
    GetRenderManager().RemoveOnRenderObject(*listener);
    DeleteWithLabel(listener, kMemRenderer);
}

// The address of this table is handed out, so it has static lifetime. The entries are create,
// link, unlink and release, in that order.
const ScriptRenderObjectHooks kScriptRenderObjectHooks{&CreateScriptRenderObjectListener,
                                                       &LinkScriptRenderObjectListener,
                                                       &UnlinkScriptRenderObjectListener,
                                                       &ReleaseScriptRenderObjectListener};
} // namespace

void InstallScriptRenderObjectHooks()
{
    SetScriptRenderObjectHooks(&kScriptRenderObjectHooks);
}

void RemoveScriptRenderObjectHooks()
{
    SetScriptRenderObjectHooks(nullptr);
}
