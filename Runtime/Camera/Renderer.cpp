/*
 * Connects a renderer component to the renderer scene and keeps the state drawing needs, such as
 * flags, materials, subset indices, transform info and sorting. Enabling or activating a renderer
 * does not touch the scene at once: it links the renderer into a global pending list, and
 * ApplyPendingSceneMembership later adds or removes it and rewrites its scene node. Changes of
 * bounds, layer or supported messages are reported to the scene while the renderer has a valid
 * handle; otherwise UpdateSceneSlot picks them up on entry. The functions at the end set up
 * message handlers, an animation binding and a shared identity transform.
 */
#include "Runtime/Camera/Renderer.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/Core/Callbacks/EngineModules.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Serialize/SerializeTraitsValueTypes.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Settings/GameObjectUtility.h"
#include "Runtime/Settings/GenericPropertyBinding.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Transform/Transform.h"

#include <cmath>

ROVED_IMPLEMENT_OBJECT_CLASS(Renderer, "Renderer", true)

namespace
{
// The two lists of renderers whose scene membership must be re-evaluated.
struct PendingSceneLists
{
    // Both arrays are indexed by PendingListKind. For a given list, head and tail are either both
    // null or both set.
    Renderer* head[3] = {};
    Renderer* tail[3] = {};
};
// The lists hold plain pointers and own nothing, so a renderer must unlink itself before it dies.
PendingSceneLists gPendingScene;
Transform* gIdentityTransformForStaticBatching = nullptr;

// Tested both in SupportedMessagesChanged and in UpdateSceneSlot, which must agree on it.
constexpr uint32_t kSupportsWillRenderObjectBit = 1u << 4;
} // namespace

// The mask clears bits 10 and 13 to 16, then 0xA400 sets bits 10, 13 and 15. Motion vectors and
// both probe usages therefore start at 1 whatever the base constructor left there, while the type
// and shadow bits pass through.
Renderer::Renderer(int32_t rendererType, MemoryLabel label, ObjectCreationMode mode)
    : Roved::Component(label, mode), BaseRenderer(rendererType)
{
    // Motion vectors, reflection probes and light probes on; shadows stay on.
    m_RendererFlags = (m_RendererFlags & 0xFE1BFFu) | 0xA400u;
}

Renderer::~Renderer()
{
    // Does nothing if CleanupBeforeDelete already unlinked the renderer; otherwise it keeps the
    // global list from pointing at freed memory.
    Unlink();
    ClearPropertySheet();
}

// ---- Serialization ------------------------------------------------------------------------

namespace
{
// Stores a packed bit field as a byte of its own. On reading, the value is masked after the shift
// so that it cannot spill into neighbouring flags: for cast shadows (shift 6, mask 0xC0) a stored
// 5 becomes 0x140, of which 0x40 remains, so the field reads 1.
template <class TransferFunction>
void TransferFlagField(TransferFunction& transfer, uint32_t& flags, uint32_t mask, uint32_t shift, const char* name,
                       uint32_t metaFlags)
{
    uint8_t value = uint8_t((flags & mask) >> shift);
    transfer.Transfer(value, name, metaFlags);
    if constexpr (TransferFunction::kIsReading)
        flags = (flags & ~mask) | ((uint32_t(value) << shift) & mask);
}
} // namespace

template <class TransferFunction> void Renderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Enabled, "m_Enabled", 1);
    TransferFlagField(transfer, m_RendererFlags, kRendererCastShadowsMask, kRendererCastShadowsShift, "m_CastShadows", 0);
    TransferFlagField(transfer, m_RendererFlags, kRendererReceiveShadows, 8, "m_ReceiveShadows", 0x100);
    TransferFlagField(transfer, m_RendererFlags, kRendererMotionVectors, 10, "m_MotionVectors", 0x100);
    TransferFlagField(transfer, m_RendererFlags, kRendererLightProbeUsageMask, kRendererLightProbeUsageShift,
                      "m_LightProbeUsage", 0);
    TransferFlagField(transfer, m_RendererFlags, kRendererReflectionProbeUsageMask, kRendererReflectionProbeUsageShift,
                      "m_ReflectionProbeUsage", 0);
    // The flags above were transferred as single bytes, so the stream is aligned again before the
    // wider fields. The order of all these transfers is part of the data layout.
    transfer.Align();
    transfer.Transfer(m_LightmapIndex, "m_LightmapIndex", 0x800001);
    transfer.Transfer(m_DynamicLightmapIndex, "m_LightmapIndexDynamic", 0x800001);
    // The scale and offset arrays travel as vectors, and the copies are written back only when
    // reading.
    Vector4f tiling{m_LightmapScaleOffset[0], m_LightmapScaleOffset[1], m_LightmapScaleOffset[2], m_LightmapScaleOffset[3]};
    transfer.Transfer(tiling, "m_LightmapTilingOffset", 0x800001);
    Vector4f dynamicTiling{m_DynamicLightmapScaleOffset[0], m_DynamicLightmapScaleOffset[1],
                           m_DynamicLightmapScaleOffset[2], m_DynamicLightmapScaleOffset[3]};
    transfer.Transfer(dynamicTiling, "m_LightmapTilingOffsetDynamic", 0x800001);
    if constexpr (TransferFunction::kIsReading)
    {
        const float values[8] = {tiling.x, tiling.y, tiling.z, tiling.w,
                                 dynamicTiling.x, dynamicTiling.y, dynamicTiling.z, dynamicTiling.w};
        std::copy(values, values + 4, m_LightmapScaleOffset);
        std::copy(values + 4, values + 8, m_DynamicLightmapScaleOffset);
    }
    transfer.Transfer(m_Materials, "m_Materials");
    transfer.Transfer(m_SubsetIndices, "m_SubsetIndices", 1);
    // The members are bare instance IDs, so each is wrapped in a typed pointer for the transfer
    // and its ID taken back afterwards.
    PPtr<Transform> staticBatchRoot(m_StaticBatchRoot);
    transfer.Transfer(staticBatchRoot, "m_StaticBatchRoot", 1);
    PPtr<Transform> probeAnchor(m_ProbeAnchor);
    transfer.Transfer(probeAnchor, "m_ProbeAnchor");
    PPtr<GameObject> volumeOverride(m_LightProbeVolumeOverride);
    transfer.Transfer(volumeOverride, "m_LightProbeVolumeOverride");
    transfer.Align();
    m_StaticBatchRoot = staticBatchRoot.GetInstanceID();
    m_ProbeAnchor = probeAnchor.GetInstanceID();
    m_LightProbeVolumeOverride = volumeOverride.GetInstanceID();
    transfer.Transfer(m_SortingLayerID, "m_SortingLayerID", 1);
    transfer.Transfer(m_SortingOrder, "m_SortingOrder", 1);
    transfer.Align();
}

ROVED_IMPLEMENT_TRANSFER(Renderer)

// ---- Object and component -----------------------------------------------------------------

void Renderer::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_Materials.assign(1, MaterialReference{});
}

void Renderer::CheckConsistency()
{
    Super::CheckConsistency();
    // Loaded data may hold a subset list whose length differs from the material count.
    SyncSubsetIndices();
}

void Renderer::AwakeAfterLoad(int32_t awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    // With bit 0 of the mode clear, the renderer may already be in the scene, so its membership is
    // compared with what its state now asks for. Leaving takes effect immediately, while entering
    // waits for the pending list.
    if ((awakeMode & 1) == 0)
    {
        const bool shouldBeInScene = ShouldBeInScene();
        const bool isInScene = m_SceneHandle != kInvalidSceneHandle;
        if (shouldBeInScene != isInScene)
        {
            if (!shouldBeInScene)
            {
                RemoveFromScene();
                Unlink();
                Object::FireEventCallbacks(this, 1);
            }
            else
                SetPendingSceneUpdate(true);
        }
    }
    if ((awakeMode & 0xD) != 0)
        RefreshSortingLayerValue();
    const GameObject* gameObject = GetGameObjectPtr();
    // Queued even when membership is unchanged, because the pending update also rewrites bounds,
    // layer and LOD data in the scene node. A disabled renderer may be queued here as well;
    // UpdateSceneMembership then keeps it out.
    if (gameObject != nullptr && const_cast<GameObject*>(gameObject)->IsActiveInHierarchy())
        SetPendingSceneUpdate(true);
    RecomputeSortKey();
}

void Renderer::CleanupBeforeDelete()
{
    // Comes before the removal because SetLODGroup ends by refreshing the scene node, if there
    // still is one.
    SetLODGroup(nullptr);
    Unlink();
    RemoveFromScene();
    Super::CleanupBeforeDelete();
}

void Renderer::SupportedMessagesChanged(uint32_t gameObjectMask)
{
    Super::SupportedMessagesChanged(gameObjectMask);
    // Only a renderer in the scene has a node to patch. One that enters later gets the same bit
    // from its game object in UpdateSceneSlot.
    if (m_SceneHandle != kInvalidSceneHandle)
        GetRendererScene().GetNode(m_SceneHandle).needsWillRenderObject =
            (gameObjectMask & kSupportsWillRenderObjectBit) != 0 ? 1 : 0;
}

void Renderer::OnGameObjectDeactivated(int32_t deactivationMode)
{
    Super::OnGameObjectDeactivated(deactivationMode);
    // Removal may send the invisible message, whose handlers could queue the renderer again, so
    // unlinking comes second.
    RemoveFromScene();
    Unlink();
}

void Renderer::SetEnabled(bool enabled)
{
    if (GetEnabled() == enabled)
        return;
    m_Enabled = enabled ? 1 : 0;
    // Switching off is deferred too: the renderer keeps its scene node until the pending list is
    // next applied.
    SetPendingSceneUpdate(true);
}

// ---- BaseRenderer -------------------------------------------------------------------------------

void Renderer::BecameVisible()
{
    BaseRenderer::BecameVisible();
    // The event callbacks run before the game object's message here, but after it in
    // BecameInvisible, so the two sequences mirror each other.
    Object::FireEventCallbacks(this, 0);
    if (GameObject* gameObject = GetGameObjectPtr())
    {
        MessageData data;
        gameObject->SendMessage(kOnBecameVisible, data);
    }
}

void Renderer::BecameInvisible()
{
    BaseRenderer::BecameInvisible();
    if (GameObject* gameObject = GetGameObjectPtr())
    {
        MessageData data;
        gameObject->SendMessage(kOnBecameInvisible, data);
    }
    Object::FireEventCallbacks(this, 1);
}

int32_t Renderer::GetLayer() const
{
    const GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? int32_t(gameObject->GetLayer()) : 0;
}

int32_t Renderer::GetSubsetIndex(int32_t index) const
{
    // An empty list means that material i draws subset i. Otherwise the index must lie within the
    // list, as no range check is made.
    return m_SubsetIndices.empty() ? index : int32_t(m_SubsetIndices[size_t(index)]);
}

Transform& Renderer::GetTransformForRendering() const
{
    // Subset indices mark a renderer as part of a static batch, which draws with the batch root's
    // transform or, without a root, with the shared identity one. Its own transform is the last
    // resort, and the normal case for unbatched renderers.
    if (!m_SubsetIndices.empty())
    {
        if (Transform* root = PPtr<Transform>::Dereference(m_StaticBatchRoot))
            return *root;
        if (gIdentityTransformForStaticBatching != nullptr)
            return *gIdentityTransformForStaticBatching;
    }
    return *GetGameObject().GetTransform();
}

void Renderer::UpdateTransformInfo()
{
    if (m_TransformDirty != 0)
    {
        const GameObject* gameObject = GetGameObjectPtr();
        // GetTransformForRendering may dereference the game object and its transform, so both are
        // checked first. Without them the previous matrix stays in use.
        if (gameObject != nullptr && gameObject->GetTransform() != nullptr)
        {
            const Transform& transform = GetTransformForRendering();
            m_TransformInfo.transformType = uint32_t(transform.GetWorldTransformType());
            transform.GetLocalToWorldMatrix(m_TransformInfo.worldMatrix);
        }
    }
    if (m_BoundsDirty != 0)
        UpdateLocalBounds();
    // Recomputed on every call, since either the matrix or the local bounds may have changed. Both
    // must be up to date by this point.
    m_TransformInfo.worldBounds = TransformAABBByMatrix(m_TransformInfo.localBounds, m_TransformInfo.worldMatrix);
}

// ---- Scene membership ---------------------------------------------------------------------------

bool Renderer::ShouldBeInScene() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return m_Enabled != 0 && gameObject != nullptr && gameObject->IsActiveInHierarchy();
}

void Renderer::UpdateSceneMembership()
{
    if (!ShouldBeInScene())
    {
        RemoveFromScene();
        return;
    }
    // Adding is skipped for a renderer that already has a handle, so a queued renderer that stays
    // in the scene simply has its node refreshed.
    AddToScene();
    UpdateSceneSlot();
}

void Renderer::AddToScene()
{
    if (m_SceneHandle == kInvalidSceneHandle)
        m_SceneHandle = GetRendererScene().AddRenderer(*this);
}

void Renderer::RemoveFromScene()
{
    if (m_SceneHandle == kInvalidSceneHandle)
        return;
    GetRendererScene().RemoveRenderer(m_SceneHandle);
    // The handle is invalidated before BecameInvisible, so that a handler which changes the layer
    // or bounds does not reach for the removed node.
    m_SceneHandle = kInvalidSceneHandle;
    if (IsVisibleInScene())
        BecameInvisible();
}

void Renderer::UpdateSceneSlot()
{
    if (m_SceneHandle == kInvalidSceneHandle)
        return;
    RendererScene& scene = GetRendererScene();
    // The world bounds are copied into the scene just below, so they have to be refreshed first.
    // Having written them directly, the method can clear the node's dirty mark.
    RefreshTransformInfoIfDirty();
    scene.GetBoundsOf(m_SceneHandle) = GetWorldBounds();
    SceneNode& node = scene.GetNode(m_SceneHandle);
    node.boundsDirty = 0;
    const GameObject* gameObject = GetGameObjectPtr();
    node.needsWillRenderObject =
        gameObject != nullptr && (gameObject->GetSupportedMessages() & kSupportsWillRenderObjectBit) != 0 ? 1 : 0;
    node.layer = GetLayer();
    node.lodSource = int16_t(m_LODMembership.managerIndex);
    node.lodGroup = int16_t(m_LODMembership.groupIndex);
    node.lodMask = m_LODMembership.levelMask;
}

void Renderer::SetLODGroup(LODGroupRenderers* group)
{
    if (m_LODGroup != nullptr)
        RemoveRendererFromLODGroup(*m_LODGroup, *this);
    m_LODGroup = group;
    // Resetting the membership first means that a null group leaves default values, which
    // UpdateSceneSlot then copies into the node.
    m_LODMembership = LODGroupMembership{};
    if (group != nullptr)
    {
        group->renderers.push_back(this);
        m_LODMembership = GetLODGroupMembership(*group, *this);
    }
    UpdateSceneSlot();
}

void Renderer::BoundsChanged()
{
    SetBoundsDirty();
    // Outside the scene the dirty flag alone is enough, because UpdateSceneSlot refreshes the
    // bounds on entry.
    if (m_SceneHandle != kInvalidSceneHandle)
        GetRendererScene().QueueDirtyBounds(m_SceneHandle);
}

void Renderer::TransformChanged()
{
    SetTransformDirty();
    // World bounds derive from the matrix, so a moved transform always makes them stale as well.
    BoundsChanged();
}

void Renderer::LayersChanged()
{
    if (m_SceneHandle != kInvalidSceneHandle)
        GetRendererScene().GetNode(m_SceneHandle).layer = GetLayer();
}

// Appends at the tail. The renderer must not be in a list already: it has a single pair of links,
// and they are overwritten here.
void Renderer::LinkInto(PendingListKind list)
{
    m_PendingList = list;
    m_PendingPrevious = gPendingScene.tail[list];
    m_PendingNext = nullptr;
    if (gPendingScene.tail[list] != nullptr)
        gPendingScene.tail[list]->m_PendingNext = this;
    else
        gPendingScene.head[list] = this;
    gPendingScene.tail[list] = this;
}

void Renderer::Unlink()
{
    if (m_PendingList == kNotPending)
        return;
    const PendingListKind list = m_PendingList;
    // Unlinking B from A, B, C joins A to C. At either end there is no neighbour to patch, so the
    // list's head or tail moves instead; removing a sole element sets both to null.
    if (m_PendingPrevious != nullptr)
        m_PendingPrevious->m_PendingNext = m_PendingNext;
    else
        gPendingScene.head[list] = m_PendingNext;
    if (m_PendingNext != nullptr)
        m_PendingNext->m_PendingPrevious = m_PendingPrevious;
    else
        gPendingScene.tail[list] = m_PendingPrevious;
    m_PendingPrevious = m_PendingNext = nullptr;
    m_PendingList = kNotPending;
}

void Renderer::SetPendingSceneUpdate(bool pending)
{
    // Guards the links: queuing a renderer that is already pending would overwrite its neighbours
    // and break the list.
    if (pending == IsPendingSceneUpdate())
        return;
    if (pending)
        LinkInto(kPendingList);
    else
        Unlink();
}

void Renderer::ApplyPendingSceneMembership(bool mergeDeferred)
{
    // Renderers put off by an earlier call join the end of the pending list, behind those queued
    // since.
    if (mergeDeferred)
        while (Renderer* renderer = gPendingScene.head[kDeferredList])
        {
            renderer->Unlink();
            renderer->LinkInto(kPendingList);
        }
    // Take the current list; renderers queued during the walk land in a fresh one.
    Renderer* current = gPendingScene.head[kPendingList];
    gPendingScene.head[kPendingList] = gPendingScene.tail[kPendingList] = nullptr;
    while (current != nullptr)
    {
        Renderer* next = current->m_PendingNext;
        if (next != nullptr)
            next->m_PendingPrevious = nullptr;
        current->m_PendingPrevious = current->m_PendingNext = nullptr;
        // The renderer is fully detached before its update, so a callback triggered by the update
        // can queue it again.
        current->m_PendingList = kNotPending;
        current->UpdateSceneMembership();
        current = next;
    }
    // Whatever was queued during the walk waits in the deferred list until a call with
    // mergeDeferred set. If renderer A queues itself while being updated, it is handled once now
    // and once then, so this call still ends.
    while (Renderer* renderer = gPendingScene.head[kPendingList])
    {
        renderer->Unlink();
        renderer->LinkInto(kDeferredList);
    }
}

// ---- Materials and subsets -------------------------------------------------------------------------

void Renderer::SetMaterialCount(int32_t count)
{
    if (count == GetMaterialCount())
        return;
    m_Materials.resize(size_t(count));
    SyncSubsetIndices();
    BoundsChanged();
}

void Renderer::SyncSubsetIndices()
{
    // An empty list needs no syncing, as it already stands for the identity mapping at any
    // material count.
    if (m_SubsetIndices.empty() || m_SubsetIndices.size() == m_Materials.size())
        return;
    const size_t oldSize = m_SubsetIndices.size();
    m_SubsetIndices.resize(m_Materials.size());
    // New entries map to themselves: a list of 4, 5 that grows to four materials becomes 4, 5, 2,
    // 3. A shrinking list just loses its tail.
    for (size_t i = oldSize; i < m_SubsetIndices.size(); ++i)
        m_SubsetIndices[i] = uint32_t(i);
    BoundsChanged();
}

void Renderer::ClearSubsetIndices()
{
    // Swapping with an empty vector also gives back the memory. From here on the renderer no
    // longer counts as statically batched in GetTransformForRendering.
    std::vector<uint32_t>().swap(m_SubsetIndices);
    BoundsChanged();
}

void Renderer::SetSubsetIndex(int32_t index, int32_t value)
{
    if (m_SubsetIndices.empty())
    {
        // The first use turns the implied identity mapping into a real list: with three materials,
        // setting index 1 to 7 gives 0, 7, 2. An index out of range changes no entry, but the list
        // has been created by then.
        m_SubsetIndices.resize(m_Materials.size());
        for (size_t i = 0; i < m_SubsetIndices.size(); ++i)
            m_SubsetIndices[i] = uint32_t(i);
    }
    if (index >= 0 && size_t(index) < m_SubsetIndices.size())
        m_SubsetIndices[size_t(index)] = uint32_t(value);
    BoundsChanged();
}

void Renderer::SetIdentityTransformForStaticBatching(Transform* transform)
{
    // The pointer is borrowed, not owned, so it must be reset before the transform goes away.
    gIdentityTransformForStaticBatching = transform;
}

// ---- Custom properties --------------------------------------------------------------------------

ShaderPropertySheet& Renderer::GetOrCreatePropertySheet()
{
    // Callers write through the result, so a sheet shared with others is copied first. Ask again
    // before each round of changes instead of keeping the reference, since a later call may
    // replace the sheet.
    if (m_CustomProperties == nullptr)
        m_CustomProperties = NewWithLabel<ShaderPropertySheet>(kMemShader, GetMemoryLabel());
    else if (m_CustomProperties->GetRefCount() > 1)
    {
        // A prepared node still draws with the old values: keep them for it.
        ShaderPropertySheet* copy = NewWithLabel<ShaderPropertySheet>(kMemShader, GetMemoryLabel(), *m_CustomProperties);
        m_CustomProperties->Release(kMemShader);
        m_CustomProperties = copy;
    }
    return *m_CustomProperties;
}

void Renderer::ClearPropertySheet()
{
    // Drops only this renderer's reference; a render node that holds its own keeps the sheet
    // alive.
    if (m_CustomProperties != nullptr)
        m_CustomProperties->Release(kMemShader);
    m_CustomProperties = nullptr;
}

// ---- Sorting -----------------------------------------------------------------------------------------

void Renderer::RefreshSortingLayerValue()
{
    const TagManager* tags = GetTagManager();
    // The ID identifies the layer and the value is looked up from it, so the cached value must be
    // refreshed whenever the ID changes. Without a tag manager it is 0.
    m_SortingLayerValue = int16_t(tags != nullptr ? tags->GetLayerValueFromID(uint32_t(m_SortingLayerID)) : 0);
}

void Renderer::SetSortingLayerID(int32_t uniqueID)
{
    if (uniqueID == m_SortingLayerID)
        return;
    const TagManager* tags = GetTagManager();
    // An ID of 0 is accepted even when there is no tag manager to ask.
    const bool known = uniqueID == 0 || (tags != nullptr && tags->IsSortingLayerUniqueIDValid(uint32_t(uniqueID)));
    ROVED_CHECK_OBJECT_VOID(
        known, GetInstanceID(),
        "Invalid layer id. Please use the unique id of the layer (which is not the same as its index in "
        "the list).");
    m_SortingLayerID = uniqueID;
    RefreshSortingLayerValue();
    RecomputeSortKey();
}

void Renderer::SetSortingLayerName(const std::string& name)
{
    const TagManager* tags = GetTagManager();
    SetSortingLayerID(tags != nullptr ? int32_t(tags->GetSortingLayerUniqueIDFromName(name)) : 0);
}

void Renderer::SetSortingOrder(int16_t order)
{
    if (order == m_SortingOrder)
        return;
    m_SortingOrder = order;
    RecomputeSortKey();
}

// ---- Class set-up --------------------------------------------------------------------------------------

namespace
{
void RendererTransformChanged(Object* receiver, int32_t, MessageData&)
{
    // The cast relies on the handler being registered for the Renderer class.
    static_cast<Renderer*>(receiver)->TransformChanged();
}

void RendererLayersChanged(Object* receiver, int32_t, MessageData&)
{
    static_cast<Renderer*>(receiver)->LayersChanged();
}
} // namespace

namespace
{
constexpr int32_t kRendererGenericBindingIndex = 26;

float GetReceiveShadows(Object& renderer)
{
    return (static_cast<Renderer&>(renderer).GetFlags() & kRendererReceiveShadows) != 0 ? 1.0f : 0.0f;
}

void SetReceiveShadows(Object& renderer, float value)
{
    // Curves deliver floats, so values within 0.001 of zero count as off: 0.0005 is off, while 0.5
    // and -1 are on.
    const bool receive = value > 0.001f || value < -0.001f;
    static_cast<Renderer&>(renderer).SetFlagField(kRendererReceiveShadows, 8, receive ? 1 : 0);
}

RendererAnimationBindingInstaller gBindingInstaller = nullptr;

// The material bindings the rendering module installs, then the renderer's plain
// properties that curves may drive (registry indices 21, 22, then 26); registered
// once the animation module exists (after the engine's modules were created).
void RegisterRendererAnimationBindings()
{
    // Static because the animation module is given its address. The count check keeps a second
    // call from adding the property twice.
    static GenericPropertyBinding binding;
    if (binding.GetCount() == 0)
        binding.RegisterProperty("m_ReceiveShadows", kAnimationBindingBool, &GetReceiveShadows, &SetReceiveShadows);
    IAnimation* animation = GetIAnimation();
    if (animation == nullptr)
        return;
    if (gBindingInstaller != nullptr)
        gBindingInstaller(*animation);
    animation->RegisterAnimationBinding(ClassID::Renderer, kRendererGenericBindingIndex, &binding);
}
} // namespace

void SetRendererAnimationBindingInstaller(RendererAnimationBindingInstaller installer)
{
    // Only stored here, so it has to be set before InitializeRendererClass runs for the installer
    // to be called.
    gBindingInstaller = installer;
}

bool GetRendererBoundsInTransformSpace(const GameObject& gameObject, AABB& bounds)
{
    bounds = AABB{};
    auto* renderer = static_cast<Renderer*>(gameObject.QueryComponentDerivedFrom(ClassID::Renderer));
    if (renderer == nullptr)
        return false;
    // The cached matrix may predate changes of the transform not yet dispatched to
    // the renderer: it is refreshed from the transform as it is now.
    const Transform* transform = gameObject.GetTransform();
    // Called directly, whatever the bounds flag says, and the transform is marked dirty so that
    // UpdateTransformInfo reads the matrix again.
    renderer->UpdateLocalBounds();
    renderer->SetTransformDirty();
    renderer->UpdateTransformInfo();
    const RendererTransformInfo& info = renderer->GetTransformInfo();
    const AABB& local = info.localBounds;
    const Vector3f& extent = local.m_Extent;
    const bool finite = std::isfinite(extent.x) && std::isfinite(extent.y) && std::isfinite(extent.z) &&
                        std::isfinite(local.m_Center.x) && std::isfinite(local.m_Center.y) &&
                        std::isfinite(local.m_Center.z);
    // Only bounds with no size on all three axes are refused; a flat quad with a single zero
    // extent passes. On failure the caller is left with default bounds.
    if (!finite || (extent.x == 0.0f && extent.y == 0.0f && extent.z == 0.0f))
        return false;
    // The renderer may draw with another matrix than the game object's transform
    // (a sprite's pivot, a root bone): its bounds come back into the transform's space.
    Matrix4x4f toTransformSpace = info.worldMatrix;
    // If the game object sits at x = 10 and the renderer draws at x = 12, both unrotated and
    // unscaled, the bounds move by 2 on x. Without a transform the result stays in world space.
    if (transform != nullptr)
        MultiplyMatrices4x4(transform->GetWorldToLocalMatrix(), info.worldMatrix, toTransformSpace);
    bounds = TransformAABBByMatrix(local, toTransformSpace);
    return true;
}

void InitializeRendererClass()
{
    RegisterRendererAnimationBindings();
    AddClassMessageHandler(ClassID::Renderer, kOnTransformChanged, &RendererTransformChanged, MessageData::kInt);
    AddClassMessageHandler(ClassID::Renderer, kOnLayersChanged, &RendererLayersChanged, 0);
}

void PostInitializeRendererClass()
{
    // Hidden, kept across scene loads and never saved.
    constexpr uint32_t kIdentityHideFlags = 61;
    // The component list ends with a null entry.
    const char* const components[] = {"Transform", nullptr};
    GameObject* identity = CreateGameObjectWithHideFlags("", true, kIdentityHideFlags, components);
    Renderer::SetIdentityTransformForStaticBatching(identity->GetTransform());
}

void CleanupRendererClass()
{
    // Only forgets the pointer; a static batch without a root then falls back to the renderer's
    // own transform.
    Renderer::SetIdentityTransformForStaticBatching(nullptr);
}
