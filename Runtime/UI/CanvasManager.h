#pragma once

// The canvas registry and the per-frame passes: every sorting-root canvas in
// drawing order and the renderers whose state changed since the last frame. The
// player loop reaches the module through the hook functions at the end.

#include <cstdint>
#include <map>
#include <vector>

class Camera;

namespace UI
{
class Canvas;
class CanvasRenderer;

class CanvasManager
{
public:
    // ---- Roots ----
    void AddRoot(Canvas& canvas);
    void RemoveRoot(Canvas& canvas);
    void SortRoots();
    void MarkAllOrderDirty();
    // The canvas's place in the root list, or the list's size when it is not there.
    int32_t GetRenderOrder(const Canvas& canvas) const;
    const std::vector<Canvas*>& GetRoots() const { return m_Roots; }

    // ---- Renderers to sync ----
    void AddDirtyRenderer(Canvas* canvas, CanvasRenderer& renderer);
    void RemoveDirtyRenderer(Canvas* canvas, CanvasRenderer& renderer);
    void DropDirtyRenderers(Canvas& canvas);
    // Syncs the canvas's pending renderers into their entries, in pointer order.
    void SyncDirtyRenderers(Canvas& canvas);
    size_t GetDirtyRendererCount(const Canvas& canvas) const;

    // ---- Frame passes ----
    void UpdateRectTransforms();
    void AlignCameraCanvases();
    // The managed will-render event, then every root's update.
    void WillRenderCanvases();
    void UpdateCanvases();
    void AddWorldCanvasesToCameras();
    void AddCameraCanvases();
    void AddCanvasesForCamera(Camera& camera);
    void RenderOverlays(int32_t display);

    // ---- Per canvas ----
    void UpdateCanvas(Canvas& canvas, bool updateRectTransform);
    void RebuildRenderOrder(Canvas& canvas);
    static int32_t GetBucketPixelSize(const Canvas& canvas);
    static bool CompareRoots(const Canvas* a, const Canvas* b);
    static bool CompareNestedCanvases(const Canvas* a, const Canvas* b);

private:
    // The pending renderers of one canvas; each renderer knows whether it is listed.
    using PendingRenderers = std::vector<CanvasRenderer*>;
    PendingRenderers* FindPending(const Canvas& canvas);

    std::vector<Canvas*> m_Roots;
    std::map<const Canvas*, PendingRenderers> m_Pending;
    PendingRenderers m_SortScratch; // kept from sync to sync: a steady frame allocates nothing
};

// The registry; null outside the canvas class's lifetime (class initialisation to cleanup).
CanvasManager* GetCanvasManagerPtr();
void CreateCanvasManager();
void DestroyCanvasManager();

// The player loop's canvas hooks, in frame order; each does nothing without the registry.
void CanvasUpdateRectTransformsHook();
void CanvasAlignCameraCanvasesHook();
void CanvasWillRenderHook();
void CanvasAddWorldCanvasesHook();
void CanvasAddCameraCanvasesHook();
void CanvasRenderOverlaysHook(int32_t display);
} // namespace UI
