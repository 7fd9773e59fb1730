#pragma once

// The canvas: the behaviour that owns a tree of UI elements. Every canvas
// renderer draws into the nearest enabled canvas above it; the canvas keeps its
// renderers' render entries, rebuilds their order and batches when they change,
// and is drawn over the screen, in front of one camera or as an object in the
// world. A canvas below another enabled canvas is nested: it takes the render
// mode, camera, scale factor and reference pixels per unit of the outermost one,
// and its sorting from the nearest canvas that overrides sorting.

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Rendering/CanvasBatchIntermediateRenderer.h"
#include "Runtime/UI/CanvasTypes.h"

#include <cstdint>
#include <vector>

class Camera;
class GameObject;

namespace UI
{
class CanvasRenderer;
class RectTransform;

class Canvas : public Behaviour
{
    ROVED_DECLARE_OBJECT_CLASS(Canvas, Behaviour, ClassID::Canvas)
    ROVED_DECLARE_TRANSFER()
public:
    enum RenderMode : int32_t
    {
        kScreenOverlay = 0,
        kScreenCamera = 1,
        kWorld = 2,
    };
    static constexpr float kMinimumScaleFactor = 1e-4f;
    static constexpr float kMinimumLoadedScaleFactor = 0.001f;

    Canvas(MemoryLabel label, ObjectCreationMode mode);
    ~Canvas() override;

    // ---- Object and behaviour ----
    void CleanupBeforeDelete() override;
    void WillDestroyComponent() override;
    void AwakeAfterLoad(int32_t awakeMode) override;
    void CheckConsistency() override;
    void AddToManagers() override;
    void RemoveFromManagers() override;
    // Drops the batches and buffers and asks for a new order and new batches.
    void RequestRebuild();

    // ---- Derived settings ----
    // The outermost canvas's stored mode; a camera canvas without a live camera counts as overlay.
    int32_t GetRenderMode() const;
    int32_t GetStoredRenderMode() const { return m_RenderMode; }
    Canvas* GetParentCanvas() const { return m_ParentCanvas; }
    Canvas& GetRootCanvas();
    const Canvas& GetRootCanvas() const;
    // The canvas whose sorting applies: this one, or the nearest above overriding sorting.
    const Canvas& GetSortingRoot() const;
    Canvas& GetSortingRoot();
    // The outermost canvas's camera, null when it does not resolve.
    Camera* GetCamera() const;
    float GetScaleFactor() const { return GetRootCanvas().m_ScaleFactor; }
    float GetReferencePixelsPerUnit() const { return GetRootCanvas().m_ReferencePixelsPerUnit; }
    bool GetPixelPerfect() const;
    int16_t GetSortingOrder() const { return GetSortingRoot().m_SortingOrder; }
    int32_t GetSortingLayerID() const { return GetSortingRoot().m_SortingLayerID; }
    int16_t GetSortingLayerValue() const { return GetSortingRoot().m_SortingLayerValue; }
    int32_t GetTargetDisplay() const { return GetRootCanvas().m_TargetDisplay; }
    bool GetOverrideSorting() const { return m_OverrideSorting; }
    float GetPlaneDistance() const { return m_PlaneDistance; }
    float GetNestedOrder() const { return m_NestedOrder; }
    void SetNestedOrder(float order) { m_NestedOrder = order; }
    // The product of the enabled canvas groups from this canvas up to its parent
    // canvas, times the parent's; an ignoring group ends the walk.
    float GetGroupAlpha() const;
    // The sorting key of this canvas's batches handed to cameras.
    uint32_t GetSortKey() const;

    // ---- Stored settings (as loaded; scripts use the setters below) ----
    void SetRenderMode(int32_t mode);
    void SetCamera(Camera* camera);
    void SetPlaneDistance(float distance);
    void SetPixelPerfect(bool pixelPerfect) { m_PixelPerfect = pixelPerfect; }
    void SetOverridePixelPerfect(bool value) { m_OverridePixelPerfect = value; }
    void SetTargetDisplay(int8_t display) { m_TargetDisplay = display; }
    void SetSortingBucketNormalizedSize(float size) { m_SortingBucketNormalizedSize = size; }
    float GetSortingBucketNormalizedSize() const { return m_SortingBucketNormalizedSize; }
    bool GetReceivesEvents() const { return m_ReceivesEvents; }

    // ---- Script setters (act on the root or the sorting root as stated) ----
    void SetScaleFactor(float value);
    void SetReferencePixelsPerUnit(float value);
    void SetOverrideSorting(bool value);
    void SetSortingOrder(int16_t value);
    void SetSortingLayerID(int32_t id);

    // ---- Hierarchy ----
    void UpdateParentCanvas();
    void AddNestedCanvas(Canvas& child);
    void RemoveNestedCanvas(Canvas& child);
    const std::vector<Canvas*>& GetNestedCanvases() const { return m_NestedCanvases; }
    std::vector<Canvas*>& GetNestedCanvases() { return m_NestedCanvases; }
    void RefreshRootWorldToLocal();
    const Matrix4x4f& GetRootWorldToLocal() const { return m_RootWorldToLocal; }

    // ---- Layout of screen-space canvases ----
    void UpdateCanvasRectTransform(bool alignCamera);
    // A camera canvas in front of its camera; adds the change bits it caused.
    void AlignToCamera(uint32_t& changeBits);
    void AlignCameraCanvas();

    // ---- Entries ----
    void AttachRendererHandle(RendererHandle& handle);
    void DetachRendererHandle(RendererHandle& handle);
    // Detaches every handle still pointing here, releases every entry's vertex data,
    // empties both lists and the totals (after waiting for the geometry jobs).
    void ClearEntries();
    dynamic_array<RendererHandle*>& GetRendererHandles() { return m_RendererHandles; }
    dynamic_array<RenderEntry>& GetRenderEntries() { return m_RenderEntries; }
    const dynamic_array<RenderEntry>& GetRenderEntries() const { return m_RenderEntries; }
    int32_t GetTotalVertexCount() const { return m_TotalVertexCount; }
    int32_t GetTotalIndexCount() const { return m_TotalIndexCount; }
    void AddToTotals(int32_t vertices, int32_t indices);
    uint16_t GetFlags() const { return m_Flags; }
    void SetFlags(uint16_t flags) { m_Flags |= flags; }
    void ClearFlags(uint16_t flags) { m_Flags &= uint16_t(~flags); }
    void SetRebuildFlags() { m_Flags |= kCanvasRebuildOrder | kCanvasRebuildBatches; }
    CanvasBatchData& GetBatchData() { return m_BatchData; }
    const CanvasBatchData& GetBatchData() const { return m_BatchData; }
    // Waits for the geometry jobs and completes the fill command.
    void WaitForGeometry();

    // ---- Bounds ----
    MinMaxAABB GetTreeBounds();
    // This canvas and every one above it must recompute their tree bounds.
    void MarkTreeBoundsDirty();
    CanvasBatchIntermediateRenderer::CanvasList& GetIntermediateRenderers() { return m_IntermediateRenderers; }

    // ---- Messages ----
    void OnTransformChanged(uint32_t changeBits);
    void OnCanvasHierarchyChanged();

    // Class initialisation and cleanup: the message handlers, the registry, the callbacks.
    static void InitializeClass();
    static void CleanupClass();

private:
    friend class CanvasRenderer;
    // The renderers whose canvas this is, whether or not they are attached: each
    // knows its index, so that leaving is a swap with the last.
    void AddNamingRenderer(CanvasRenderer& renderer);
    void RemoveNamingRenderer(CanvasRenderer& renderer);
    void RepairLoadedValues();
    void LeaveHierarchy();
    void LeaveSortingList();
    void NotifyLeavingCanvas();
    void BroadcastToSubtree(const MessageIdentifier& message);
    void MarkRecheckPixelSnapInSubtree();
    UI::RectTransform* GetRectTransform() const;

    int32_t m_RenderMode = kWorld;
    PPtr<Camera> m_Camera;
    Matrix4x4f m_OverlayProjection = Matrix4x4f().SetIdentity();
    Matrix4x4f m_RootWorldToLocal = Matrix4x4f().SetIdentity();
    dynamic_array<RendererHandle*> m_RendererHandles{kMemRenderer};
    dynamic_array<RenderEntry> m_RenderEntries{kMemRenderer};
    int32_t m_TotalVertexCount = 0;
    int32_t m_TotalIndexCount = 0;
    uint16_t m_Flags = 0;
    CanvasBatchData m_BatchData;
    Canvas* m_ParentCanvas = nullptr;
    float m_NestedOrder = 0.0f;
    float m_ScaleFactor = 1.0f;
    float m_ReferencePixelsPerUnit = 100.0f;
    bool m_PixelPerfect = false;
    bool m_OverridePixelPerfect = false;
    bool m_ReceivesEvents = true;
    float m_PlaneDistance = 100.0f;
    int32_t m_SortingLayerID = 0;
    int16_t m_SortingOrder = 0;
    int8_t m_TargetDisplay = 0;
    bool m_OverrideSorting = false;
    MinMaxAABB m_TreeBounds;
    bool m_TreeBoundsDirty = true;
    float m_SortingBucketNormalizedSize = 0.0f;
    int16_t m_SortingLayerValue = 0;
    std::vector<Canvas*> m_NestedCanvases;
    std::vector<CanvasRenderer*> m_NamingRenderers;
    CanvasBatchIntermediateRenderer::CanvasList m_IntermediateRenderers;
};

// The first enabled canvas on the object or above it: the canvas an element there draws into.
Canvas* FindEnabledCanvasAbove(GameObject& gameObject);

} // namespace UI
