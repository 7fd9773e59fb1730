#pragma once

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/Camera/RendererScene.h"

#include <cstdint>
#include <string>
#include <vector>

class Transform;
class GameObject;

// The serialized base of every renderer component and the BaseRenderer culling and
// the render loops see for it: materials, static-batch subsets, sorting layer and
// order, lightmap and probe settings, and its slot in the renderer scene, which
// changes only through the pending scene-update list.
class Renderer : public Roved::Component, public BaseRenderer
{
    ROVED_DECLARE_OBJECT_CLASS(Renderer, Roved::Component, ClassID::Renderer)
    ROVED_DECLARE_TRANSFER()
public:
    Renderer(int32_t rendererType, MemoryLabel label, ObjectCreationMode mode);
    ~Renderer() override;

    // ---- Object and component ----
    void ResetToDefaults() override;
    void CheckConsistency() override;
    void AwakeAfterLoad(int32_t awakeMode) override;
    void CleanupBeforeDelete() override;
    void SupportedMessagesChanged(uint32_t gameObjectMask) override;
    void OnGameObjectDeactivated(int32_t deactivationMode) override;

    // ---- BaseRenderer ----
    void BecameVisible() override;
    void BecameInvisible() override;
    int32_t GetLayer() const override;
    int32_t GetMaterialCount() const override { return int32_t(m_Materials.size()); }
    int32_t GetMaterial(int32_t index) const override { return m_Materials[size_t(index)].instanceID; }
    int32_t GetSubsetIndex(int32_t index) const override;
    void UpdateTransformInfo() override;
    int32_t GetRendererInstanceID() const override { return GetInstanceID(); }
    // Derived renderers compute their local bounds here.
    virtual void UpdateLocalBounds() {}

    // ---- Scene membership ----
    bool ShouldBeInScene() const;
    void UpdateSceneMembership();
    void AddToScene();
    void RemoveFromScene();
    void UpdateSceneSlot();
    // Joins the group (or, with null, leaves the one it is in): the group holds the
    // renderer until it leaves or is deleted, and its scene node takes the levels
    // the group lists it in.
    void SetLODGroup(LODGroupRenderers* group);
    LODGroupRenderers* GetLODGroup() const { return m_LODGroup; }
    SceneHandle GetSceneHandle() const { return m_SceneHandle; }
    void SetSceneHandle(SceneHandle handle) { m_SceneHandle = handle; }
    void BoundsChanged();
    void TransformChanged();
    void LayersChanged();
    void SetPendingSceneUpdate(bool pending);
    bool IsPendingSceneUpdate() const { return m_PendingList != kNotPending; }
    // Applies the queued scene-membership changes; with merge the renderers queued
    // again during the last pass join first.
    static void ApplyPendingSceneMembership(bool mergeDeferred);
    void SetEnabled(bool enabled);
    bool GetEnabled() const { return m_Enabled != 0; }

    // ---- Materials and subsets ----
    void SetMaterialCount(int32_t count);
    void SetMaterial(int32_t index, int32_t materialInstanceID) { m_Materials[size_t(index)].instanceID = materialInstanceID; }
    void SyncSubsetIndices();
    void ClearSubsetIndices();
    void SetSubsetIndex(int32_t index, int32_t value);
    const std::vector<uint32_t>& GetSubsetIndices() const { return m_SubsetIndices; }
    void SetStaticBatchRoot(int32_t transformInstanceID) { m_StaticBatchRoot = transformInstanceID; }
    Transform& GetTransformForRendering() const;

    // ---- Custom properties ----
    // The renderer's own sheet; copied first when a render node still holds it.
    ShaderPropertySheet& GetOrCreatePropertySheet();
    void ClearPropertySheet();

    // ---- Sorting ----
    void SetSortingLayerID(int32_t uniqueID);
    void SetSortingLayerName(const std::string& name);
    void SetSortingOrder(int16_t order);
    int32_t GetSortingLayerID() const { return m_SortingLayerID; }
    int16_t GetSortingOrder() const { return m_SortingOrder; }
    int16_t GetSortingLayerValue() const { return m_SortingLayerValue; }
    bool IsVisible() const { return IsVisibleInScene(); }

    // The hidden identity transform statically batched renderers draw with when
    // their root is gone; made by the class's post-initialisation.
    static void SetIdentityTransformForStaticBatching(Transform* transform);

private:
    enum PendingListKind : uint8_t
    {
        kNotPending = 0,
        kPendingList = 1,
        kDeferredList = 2,
    };
    void RecomputeSortKey() { m_SortKey = ComputeRendererSortKey(m_SortingLayerValue, m_SortingOrder); }
    void RefreshSortingLayerValue();
    void LinkInto(PendingListKind list);
    void Unlink();

    SceneHandle m_SceneHandle = kInvalidSceneHandle;
    LODGroupRenderers* m_LODGroup = nullptr;
    LODGroupMembership m_LODMembership;
    std::vector<MaterialReference> m_Materials;
    std::vector<uint32_t> m_SubsetIndices;
    int32_t m_StaticBatchRoot = 0;
    Renderer* m_PendingPrevious = nullptr;
    Renderer* m_PendingNext = nullptr;
    PendingListKind m_PendingList = kNotPending;
    uint8_t m_Enabled = 1;
    int32_t m_SortingLayerID = 0;
    int16_t m_SortingOrder = 0;
    int16_t m_SortingLayerValue = 0;
};

void InitializeRendererClass();
// Once objects can be made: the hidden identity transform that statically batched
// renderers whose root is gone draw with; the cleanup forgets it.
void PostInitializeRendererClass();
void CleanupRendererClass();
// The rendering module's material bindings, registered with the renderer's own
// when the class initialises (the module that owns materials sets it).
class IAnimation;
using RendererAnimationBindingInstaller = void (*)(IAnimation& animation);
void SetRendererAnimationBindingInstaller(RendererAnimationBindingInstaller installer);

// The bounds of the game object's first renderer in the space of the game object's
// transform (colliders fit themselves to it when reset): false, with a zero box,
// when it has no renderer or the renderer bounds nothing (zero or non-finite
// extents).
bool GetRendererBoundsInTransformSpace(const GameObject& gameObject, AABB& bounds);
