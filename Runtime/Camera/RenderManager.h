#pragma once

#include <cstdint>
#include <list>
#include <map>

class Camera;
struct RenderSurfaceBase;

// Something that wants OnRenderObject after each camera's halos and flares: script
// behaviours link one in while they are added to the managers.
class RenderObjectListener
{
public:
    virtual ~RenderObjectListener() = default;
    virtual void OnRenderObject() = 0;
};

class RenderNodeQueue;

// The producer of extra render nodes appended after a camera's prepared ones
// (those of kind 1 draw themselves when the loop reaches the render queue kept in
// their layer field).
class RenderNodeSource
{
public:
    virtual ~RenderNodeSource() = default;
    // Appends this source's nodes at the queue's end (growing it); main thread.
    virtual void AppendRenderNodes(RenderNodeQueue& queue) = 0;
};

// The registry of enabled cameras in depth order (off-screen ones apart), the
// current camera and the OnRenderObject listeners; renders every camera once per
// frame. Main thread only.
class RenderManager
{
public:
    using CameraList = std::list<int32_t>; // camera instance IDs

    void AddCamera(Camera& camera);
    void RemoveCamera(Camera& camera);
    // Culls and renders every camera that draws into a render texture.
    void RenderOffscreenCameras();
    // Runs after the off-screen cameras each frame (the realtime reflection probes).
    using AfterOffscreenCamerasHook = void (*)();
    static void SetAfterOffscreenCamerasHook(AfterOffscreenCamerasHook hook);
    // Whether the platform renders cameras into a display (absent: display 0 only).
    using DisplayRenderQuery = bool (*)(int32_t display);
    static void SetDisplayRenderQuery(DisplayRenderQuery query);
    // Culls and renders every on-screen camera of the display.
    void RenderCameras(int32_t display);
    // Frame start (and before a camera renders from a script or into a cubemap):
    // refreshes the light-probe proxy volumes, then applies pending renderer
    // scene-membership changes and the renderer scene's dirty bounds.
    void PrepareSceneForRendering();
    using RefreshProbeVolumesHook = void (*)();
    static void SetRefreshProbeVolumesHook(RefreshProbeVolumesHook hook);
    // A frame that is not drawn: scene bounds stay current.
    void SkipFrameRendering();
    // Deletes the frame's draw requests: the scene-wide ones and every camera's.
    void ClearIntermediateRenderers();
    // While held, the frame's draw requests outlive its cameras and the frame's
    // end: a supersampled screenshot draws the frame again, tile by tile, after it
    // was presented. Releasing deletes them.
    void HoldIntermediateRenderers() { m_HoldIntermediateRenderers = true; }
    void ReleaseIntermediateRenderers();
    bool HoldsIntermediateRenderers() const { return m_HoldIntermediateRenderers; }
    bool AnyCameraNeedsMotionVectors() const;
    void StorePreviousViewProjection();
    void UpdateAllCamerasAspect();
    // A render texture is being destroyed: cameras drawing into it draw to the screen.
    void ReleasingRenderTexture(int32_t renderTextureInstanceID);
    // A render texture's colour and depth buffers are going away: cameras drawing
    // into them, or into the texture, forget them.
    void ReleasingRenderBuffers(const RenderSurfaceBase* colorSurface, const RenderSurfaceBase* depthSurface,
                                int32_t renderTextureInstanceID);

    // Links the listener at the front (unlinked first when it is listed).
    void AddOnRenderObject(RenderObjectListener& listener);
    void RemoveOnRenderObject(RenderObjectListener& listener);
    // Each listener once; listeners that remove themselves or others meanwhile, and
    // those added during the walk, do not disturb it.
    void InvokeOnRenderObject();

    Camera* GetCurrentCamera() const;
    int32_t GetCurrentCameraID() const { return m_CurrentCamera; }
    void SetCurrentCamera(Camera* camera);
    const CameraList& GetOnscreenCameras() const { return m_Onscreen; }
    const CameraList& GetOffscreenCameras() const { return m_Offscreen; }
    int32_t GetAllCamerasCount() const { return int32_t(m_Onscreen.size() + m_Offscreen.size()); }
    bool IsRendering() const { return m_InRender; }

    // Extra render-node sources by key, walked in key order.
    std::map<int32_t, RenderNodeSource*>& GetRenderNodeSources() { return m_RenderNodeSources; }

private:
    void RenderCameraList(const CameraList& cameras, int32_t display, bool onscreen);
    void ApplyPendingChanges();

    int32_t m_CurrentCamera = 0;
    CameraList m_Onscreen;
    CameraList m_Offscreen;
    CameraList m_PendingAdditions;
    CameraList m_PendingRemovals;
    bool m_InRender = false;
    bool m_HoldIntermediateRenderers = false;
    std::map<int32_t, RenderNodeSource*> m_RenderNodeSources;
    std::list<RenderObjectListener*> m_OnRenderObject;
    std::list<RenderObjectListener*> m_PendingOnRenderObject; // during InvokeOnRenderObject
};

RenderManager& GetRenderManager();

// Script behaviours whose script has OnRenderObject join the list while they are
// in their managers (installed with the camera class, removed at its cleanup).
void InstallScriptRenderObjectHooks();
void RemoveScriptRenderObjectHooks();

// What a display renders at: a camera of a display other than the main one
// takes its size from here. The platform layer keeps one record per display it
// can show and brings its size up to date when asked.
struct DisplayRenderingRecord
{
    int32_t renderingWidth = 0;
    int32_t renderingHeight = 0;
};
using DisplayRenderingRecordSource = DisplayRenderingRecord* (*)(int32_t display);
void SetDisplayRenderingRecordSource(DisplayRenderingRecordSource source);
// Null for a display that does not exist, and without a platform source.
const DisplayRenderingRecord* FindDisplayRenderingRecord(int32_t display);
