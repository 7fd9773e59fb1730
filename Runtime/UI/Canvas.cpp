/*
 * Keeps canvases linked in a tree and lays out the screen-space ones. An active canvas looks for
 * the nearest enabled canvas above it and sorts either in the manager's root list or in that
 * parent's nested list, depending on m_OverrideSorting. Render mode, camera and scale are taken
 * from the top of the parent chain. Hierarchy and transform messages lead to UpdateParentCanvas,
 * which moves the canvas between the lists and sets rebuild flags. Renderers take part through
 * handles that index the render entries, and geometry jobs must finish before those entries are
 * freed.
 */
#include "Runtime/UI/Canvas.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Settings/GameObjectUtility.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/UI/CanvasGeometryJobs.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/CanvasBatching.h"

#include <algorithm>
#include <cmath>
#include <numbers>

ROVED_IMPLEMENT_OBJECT_CLASS(UI::Canvas, "Canvas", false)

namespace UI
{
namespace
{
constexpr int32_t kCanvasVersion = 2;
constexpr uint32_t kCameraFieldFlags = 0x800;
constexpr uint32_t kSortingFieldFlags = 1;

bool AwakeModeHasAny(int32_t awakeMode, int32_t bits)
{
    return (awakeMode & bits) != 0;
}

// Visits the game objects from the component's own down, depth first; visit answers
// whether to go on below the one it was given.
template <typename Visit> void WalkSubtree(const Roved::Component& component, Visit visit)
{
    GameObject* gameObject = component.GetGameObjectPtr();
    Transform* root = gameObject != nullptr ? gameObject->GetTransform() : nullptr;
    if (root == nullptr)
        return;
    dynamic_array<Transform*> stack(kMemTempAlloc);
    stack.push_back(root);
    while (!stack.empty())
    {
        Transform* transform = stack.back();
        stack.pop_back();
        GameObject* owner = transform->GetGameObjectPtr();
        // Answering false skips what lies below this object, while siblings already on the stack
        // are still visited. Children are pushed in order and popped from the back, so the last
        // child comes first.
        if (owner == nullptr || !visit(*owner))
            continue;
        for (Transform* child : transform->GetChildren())
            stack.push_back(child);
    }
}

CanvasRenderer* RendererOf(GameObject& gameObject)
{
    return static_cast<CanvasRenderer*>(gameObject.QueryComponentExactClassID(ClassID::CanvasRenderer));
}
} // namespace

// ---- Stored form ----------------------------------------------------------------------------------

template <class TransferFunction> void Canvas::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kCanvasVersion);
    transfer.Transfer(m_RenderMode, "m_RenderMode");
    transfer.Transfer(m_Camera, "m_Camera", kCameraFieldFlags);
    transfer.Transfer(m_PlaneDistance, "m_PlaneDistance");
    transfer.Transfer(m_PixelPerfect, "m_PixelPerfect");
    transfer.Transfer(m_ReceivesEvents, "m_ReceivesEvents");
    transfer.Transfer(m_OverrideSorting, "m_OverrideSorting");
    transfer.Transfer(m_OverridePixelPerfect, "m_OverridePixelPerfect");
    transfer.Transfer(m_SortingBucketNormalizedSize, "m_SortingBucketNormalizedSize");
    transfer.Align();
    // The layer's ID is transferred, not its rank; AwakeAfterLoad looks up m_SortingLayerValue
    // from the ID.
    transfer.Transfer(m_SortingLayerID, "m_SortingLayerID", kSortingFieldFlags);
    transfer.Transfer(m_SortingOrder, "m_SortingOrder", kSortingFieldFlags);
    transfer.Transfer(m_TargetDisplay, "m_TargetDisplay", kSortingFieldFlags);
}

ROVED_IMPLEMENT_TRANSFER(Canvas)

// ---- Life cycle -----------------------------------------------------------------------------------

Canvas::Canvas(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode)
{
    // CleanupBeforeDelete passes this list on even if nothing ever joined it, so the head has to
    // be valid from the start.
    m_IntermediateRenderers.MakeEmptyHead();
}

Canvas::~Canvas() = default;

void Canvas::CleanupBeforeDelete()
{
    LeaveHierarchy();
    // Waits for the geometry jobs before it frees vertex data, which is why it comes before the
    // batch data is reset.
    ClearEntries();
    ResetBatchData(m_BatchData);
    // Drawers of this frame let go of the batch data and draw nothing more.
    NotifyAssetUsersDeleted(m_IntermediateRenderers);
    NotifyLeavingCanvas();
    if (CanvasManager* manager = GetCanvasManagerPtr())
        manager->DropDirtyRenderers(*this);
    Super::CleanupBeforeDelete();
}

// A destroyed component is taken off its game object before it is deleted, so the
// renderers that still name this canvas are told here, while the subtree is reachable.
void Canvas::WillDestroyComponent()
{
    NotifyLeavingCanvas();
    Super::WillDestroyComponent();
}

// A canvas deleted without being taken out of the managers first (its whole tree
// deleted at once) leaves no pointer to it behind: not in the registry, not in its
// parent, not in the canvases nested in it, which become roots.
void Canvas::LeaveHierarchy()
{
    CanvasManager* manager = GetCanvasManagerPtr();
    if (manager != nullptr)
        manager->RemoveRoot(*this);
    if (m_ParentCanvas != nullptr)
        m_ParentCanvas->RemoveNestedCanvas(*this);
    m_ParentCanvas = nullptr;
    std::vector<Canvas*> nested;
    // The list is emptied before the children become roots, so this canvas no longer names them
    // while the manager takes them in.
    nested.swap(m_NestedCanvases);
    for (Canvas* child : nested)
    {
        child->m_ParentCanvas = nullptr;
        if (manager != nullptr)
            manager->AddRoot(*child);
    }
}

// The renderers that still name this canvas forget it (a disabled canvas is named
// by the renderers that found it when they were loaded). They are listed rather
// than searched for: a canvas deleted with its tree, or taken off its game object
// first, can no longer reach them through the hierarchy.
void Canvas::NotifyLeavingCanvas()
{
    // Ends only if each call takes its renderer off the list through RemoveNamingRenderer; a
    // renderer that stayed would be called again without end. Taking the last one avoids moving
    // the others.
    while (!m_NamingRenderers.empty())
        m_NamingRenderers.back()->OnCanvasHierarchyChanged();
}

void Canvas::AddNamingRenderer(CanvasRenderer& renderer)
{
    // The renderer remembers its slot, so that RemoveNamingRenderer can find it without a search.
    renderer.m_IndexInCanvas = m_NamingRenderers.size();
    m_NamingRenderers.push_back(&renderer);
}

void Canvas::RemoveNamingRenderer(CanvasRenderer& renderer)
{
    const size_t index = renderer.m_IndexInCanvas;
    ROVED_CHECK_VOID(index < m_NamingRenderers.size() && m_NamingRenderers[index] == &renderer,
                     "A canvas renderer left a canvas that does not list it.");
    // The last renderer fills the gap, so the order is not kept. Removing B at index 1 from A, B,
    // C, D puts D at index 1, stores 1 in D and leaves A, D, C. If the leaving renderer is itself
    // the last, it is written over itself and popped.
    m_NamingRenderers[index] = m_NamingRenderers.back();
    m_NamingRenderers[index]->m_IndexInCanvas = index;
    m_NamingRenderers.pop_back();
}

void Canvas::AwakeAfterLoad(int32_t awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    SetRebuildFlags();
    if (AwakeModeHasAny(awakeMode, kAwakeFromCode | 0x1) && IsAddedToManagers())
    {
        UpdateCanvasRectTransform(true);
        BroadcastToSubtree(kOnRectTransformDimensionsChange);
    }
    // The rank of a layer comes from the TagManager and is cached for GetSortKey. Without a
    // TagManager the previous value stays.
    if (AwakeModeHasAny(awakeMode, 0x1 | kAwakeFromCode | kAwakeActivation))
        if (TagManager* tags = GetTagManager())
            m_SortingLayerValue = int16_t(tags->GetLayerValueFromID(uint32_t(m_SortingLayerID)));
}

// Stored values that would put the canvas nowhere or make its sorting grid endless
// load as the defaults, with a warning.
void Canvas::RepairLoadedValues()
{
    if (m_RenderMode < kScreenOverlay || m_RenderMode > kWorld)
    {
        WarningString(Format("Canvas render mode %d is unknown; the canvas is drawn in world space.", m_RenderMode),
                      GetInstanceID());
        m_RenderMode = kWorld;
    }
    if (std::isnan(m_ScaleFactor))
    {
        WarningString("Canvas scale factor is not a number; it is set to 1.", GetInstanceID());
        m_ScaleFactor = 1.0f;
    }
    // Written as a negated range test so that NaN, which fails both comparisons, is repaired too.
    if (!(m_SortingBucketNormalizedSize >= 0.0f && m_SortingBucketNormalizedSize <= 1.0f))
    {
        WarningString(Format("Canvas sorting bucket size %g lies outside 0 to 1; the default is used.",
                             double(m_SortingBucketNormalizedSize)),
                      GetInstanceID());
        m_SortingBucketNormalizedSize = 0.0f;
    }
}

void Canvas::CheckConsistency()
{
    Super::CheckConsistency();
    // Has to come before the clamp below: std::max with NaN as its first argument returns NaN, so
    // the lower limit alone would not catch it.
    RepairLoadedValues();
    m_ScaleFactor = std::max(m_ScaleFactor, kMinimumLoadedScaleFactor);
    CanvasManager* manager = GetCanvasManagerPtr();
    if (m_ParentCanvas != nullptr && manager != nullptr)
    {
        // The override flag may no longer match the list the canvas is in, so the canvas is put
        // into the right one again. Removing it from the roots before adding it, and searching the
        // siblings before nesting it, keeps it from being listed twice.
        if (m_OverrideSorting)
        {
            m_ParentCanvas->RemoveNestedCanvas(*this);
            manager->RemoveRoot(*this);
            manager->AddRoot(*this);
        }
        else
        {
            manager->RemoveRoot(*this);
            auto& siblings = m_ParentCanvas->m_NestedCanvases;
            if (std::find(siblings.begin(), siblings.end(), this) == siblings.end())
                m_ParentCanvas->AddNestedCanvas(*this);
        }
    }
    if (manager != nullptr && GetRenderMode() == kScreenOverlay)
        manager->SortRoots();
    GameObject* gameObject = GetGameObjectPtr();
    // Layout works through a RectTransform, so an object that has just a plain transform gets one.
    if (gameObject != nullptr && GetRectTransform() == nullptr && gameObject->GetTransform() != nullptr)
        AddComponent(*gameObject, ClassID::RectTransform);
    SetRebuildFlags();
}

void Canvas::AddToManagers()
{
    // The canvas starts out as a root. The broadcast then makes the canvases it reaches run
    // UpdateParentCanvas, which moves them to their proper list, so m_ParentCanvas is read only
    // after it.
    if (CanvasManager* manager = GetCanvasManagerPtr())
        manager->AddRoot(*this);
    BroadcastToSubtree(kOnCanvasHierarchyChanged);
    RefreshRootWorldToLocal();
    SetRebuildFlags();
    if (m_ParentCanvas != nullptr)
        m_ParentCanvas->SetRebuildFlags();
}

void Canvas::RemoveFromManagers()
{
    // Must run while m_ParentCanvas is still set, because that pointer decides which list the
    // canvas is taken from.
    LeaveSortingList();
    BroadcastToSubtree(kOnCanvasHierarchyChanged);
    m_ParentCanvas = nullptr;
    ClearEntries();
    // Swapping with empty temporaries gives the arrays' memory back, which clearing alone need not
    // do.
    dynamic_array<RendererHandle*>(kMemRenderer).swap(m_RendererHandles);
    dynamic_array<RenderEntry>(kMemRenderer).swap(m_RenderEntries);
}

void Canvas::RequestRebuild()
{
    ResetBatchData(m_BatchData);
    SetRebuildFlags();
}

// ---- Derived settings -----------------------------------------------------------------------------

Canvas& Canvas::GetRootCanvas()
{
    Canvas* canvas = this;
    while (canvas->m_ParentCanvas != nullptr)
        canvas = canvas->m_ParentCanvas;
    return *canvas;
}

const Canvas& Canvas::GetRootCanvas() const
{
    return const_cast<Canvas*>(this)->GetRootCanvas();
}

Canvas& Canvas::GetSortingRoot()
{
    // Stops at the first canvas that overrides sorting, where GetRootCanvas goes on to the top.
    // With A above B above C and B overriding, C has A as its root canvas but B as its sorting
    // root.
    Canvas* canvas = this;
    while (canvas->m_ParentCanvas != nullptr && !canvas->m_OverrideSorting)
        canvas = canvas->m_ParentCanvas;
    return *canvas;
}

const Canvas& Canvas::GetSortingRoot() const
{
    return const_cast<Canvas*>(this)->GetSortingRoot();
}

Camera* Canvas::GetCamera() const
{
    return GetRootCanvas().m_Camera;
}

int32_t Canvas::GetRenderMode() const
{
    const Canvas& root = GetRootCanvas();
    // A camera canvas whose camera is missing counts as an overlay. A nested canvas's own stored
    // mode has no effect here, since the root's mode is what is returned.
    if (root.m_RenderMode == kScreenCamera && root.GetCamera() == nullptr)
        return kScreenOverlay;
    return root.m_RenderMode;
}

bool Canvas::GetPixelPerfect() const
{
    // The value comes from the nearest canvas that overrides it, or from the root if none on the
    // way does.
    const Canvas* canvas = this;
    while (canvas->m_ParentCanvas != nullptr && !canvas->m_OverridePixelPerfect)
        canvas = canvas->m_ParentCanvas;
    return canvas->m_PixelPerfect;
}

float Canvas::GetGroupAlpha() const
{
    // The groups are evaluated here up to the parent canvas's object, and the parent contributes
    // the rest by recursion: 0.5 here under a parent at 0.8 gives 0.4. If a group ignores its
    // parents, the recursion is cut off and the local alpha stands alone.
    const GameObject* stopAt = m_ParentCanvas != nullptr ? m_ParentCanvas->GetGameObjectPtr() : nullptr;
    bool ignoredParents = false;
    const float alpha = ComputeCanvasGroupAlpha(GetGameObjectPtr(), stopAt, ignoredParents);
    if (ignoredParents || m_ParentCanvas == nullptr)
        return alpha;
    return alpha * m_ParentCanvas->GetGroupAlpha();
}

uint32_t Canvas::GetSortKey() const
{
    const Canvas& root = GetSortingRoot();
    // Adding 32768 turns signed 16-bit values into 0 to 65535 with their order kept, so that the
    // layer fills the high half and the order the low half. Layer 0 with order -1 gives 32768 *
    // 65536 + 32767 = 2147516415, just below 2147516416 for order 0. Without the offset, negative
    // values would wrap and sort above positive ones.
    const uint32_t layer = uint32_t(int32_t(root.m_SortingLayerValue) + 32768);
    const uint32_t order = uint32_t(int32_t(root.m_SortingOrder) + 32768);
    return layer * 65536u + order;
}

void Canvas::SetRenderMode(int32_t mode)
{
    m_RenderMode = mode;
    SetRebuildFlags();
}

void Canvas::SetCamera(Camera* camera)
{
    m_Camera = PPtr<Camera>(camera);
    SetRebuildFlags();
}

void Canvas::SetPlaneDistance(float distance)
{
    // Nothing is laid out here; UpdateCanvasRectTransform and AlignToCamera use the distance the
    // next time they run.
    m_PlaneDistance = distance;
}

// ---- Script setters -------------------------------------------------------------------------------

void Canvas::SetScaleFactor(float value)
{
    Canvas& root = GetRootCanvas();
    // NaN is refused before the clamp, since std::max would let it through. The lower limit
    // matters because UpdateCanvasRectTransform divides by this factor.
    if (std::isnan(value))
        return;
    value = std::max(value, kMinimumScaleFactor);
    if (value == root.m_ScaleFactor)
        return;
    root.m_ScaleFactor = value;
    root.UpdateCanvasRectTransform(true);
    root.BroadcastToSubtree(kOnRectTransformDimensionsChange);
}

void Canvas::SetReferencePixelsPerUnit(float value)
{
    Canvas& root = GetRootCanvas();
    value = std::max(value, kMinimumScaleFactor);
    if (value == root.m_ReferencePixelsPerUnit)
        return;
    root.m_ReferencePixelsPerUnit = value;
    // UpdateCanvasRectTransform does not use this value, so telling the subtree is enough.
    root.BroadcastToSubtree(kOnRectTransformDimensionsChange);
}

void Canvas::SetOverrideSorting(bool value)
{
    // A canvas without a parent is a sorting root anyway, so the call is ignored there.
    if (m_ParentCanvas == nullptr || value == m_OverrideSorting)
        return;
    // Set before the canvas changes lists, because GetSortingRoot, and with it GetSortKey, stops
    // at this canvas only once the flag is on. m_ParentCanvas stays as it is: overriding changes
    // where the canvas sorts, not where it takes its mode or camera from.
    m_OverrideSorting = value;
    CanvasManager* manager = GetCanvasManagerPtr();
    if (value)
    {
        m_ParentCanvas->RemoveNestedCanvas(*this);
        if (manager != nullptr)
            manager->AddRoot(*this);
    }
    else
    {
        m_ParentCanvas->AddNestedCanvas(*this);
        if (manager != nullptr)
            manager->RemoveRoot(*this);
    }
    BroadcastToSubtree(kOnCanvasHierarchyChanged);
    RefreshRootWorldToLocal();
    SetRebuildFlags();
}

void Canvas::SetSortingOrder(int16_t value)
{
    // A nested canvas that does not override sorting uses the order of its sorting root, so its
    // own is left untouched.
    if (m_ParentCanvas != nullptr && !m_OverrideSorting)
        return;
    m_SortingOrder = value;
    if (GetRenderMode() == kScreenOverlay)
        if (CanvasManager* manager = GetCanvasManagerPtr())
            manager->SortRoots();
}

void Canvas::SetSortingLayerID(int32_t id)
{
    if (GetRenderMode() == kScreenOverlay || (m_ParentCanvas != nullptr && !m_OverrideSorting))
        return;
    TagManager* tags = GetTagManager();
    // An unknown layer ID, or a missing TagManager, falls back to layer ID 0 rather than failing.
    if (tags == nullptr || !tags->IsSortingLayerUniqueIDValid(uint32_t(id)))
        id = 0;
    if (id == m_SortingLayerID)
        return;
    m_SortingLayerID = id;
    // The cached rank has to follow the ID, because GetSortKey reads the rank alone.
    m_SortingLayerValue = tags != nullptr ? int16_t(tags->GetLayerValueFromID(uint32_t(id))) : 0;
}

// ---- Hierarchy ------------------------------------------------------------------------------------

void Canvas::UpdateParentCanvas()
{
    // The nearest enabled canvas above this one's object (disabled canvases are skipped).
    GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->GetTransform() : nullptr;
    Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
    // The search starts at the parent because FindEnabledCanvasAbove also looks at the object it
    // is given and would otherwise find this very canvas.
    Canvas* found = parent != nullptr && parent->GetGameObjectPtr() != nullptr
                        ? FindEnabledCanvasAbove(parent->GetGameObject())
                        : nullptr;
    if (found == m_ParentCanvas)
        return;

    // Marked while m_ParentCanvas still names the old parent, so that the bounds of both the old
    // and the new chain are worked out again.
    MarkTreeBoundsDirty();
    if (m_ParentCanvas != nullptr)
        m_ParentCanvas->MarkTreeBoundsDirty();
    if (found != nullptr)
        found->MarkTreeBoundsDirty();

    // Chooses the list from the old parent, so it has to run before m_ParentCanvas is replaced.
    LeaveSortingList();
    CanvasManager* manager = GetCanvasManagerPtr();
    if (found == nullptr || m_OverrideSorting)
    {
        // The mode decides the place in the root list: the parent comes first.
        m_ParentCanvas = found;
        if (manager != nullptr)
            manager->AddRoot(*this);
    }
    else
        found->AddNestedCanvas(*this);
    m_ParentCanvas = found;
    RefreshRootWorldToLocal();
    SetRebuildFlags();
}

// Out of the list this canvas sorts in: the roots when it is a sorting root, else
// its parent's nested canvases.
void Canvas::LeaveSortingList()
{
    if (m_ParentCanvas != nullptr && !m_OverrideSorting)
        m_ParentCanvas->RemoveNestedCanvas(*this);
    else if (CanvasManager* manager = GetCanvasManagerPtr())
        manager->RemoveRoot(*this);
}

void Canvas::AddNestedCanvas(Canvas& child)
{
    // Does not look for duplicates and leaves the child's m_ParentCanvas to the caller.
    m_NestedCanvases.push_back(&child);
    m_Flags |= kCanvasRebuildOrder;
}

void Canvas::RemoveNestedCanvas(Canvas& child)
{
    auto found = std::find(m_NestedCanvases.begin(), m_NestedCanvases.end(), &child);
    if (found != m_NestedCanvases.end())
    {
        m_NestedCanvases.erase(found);
        m_Flags |= kCanvasRebuildOrder;
    }
    // The child's dirty renderers are dropped even if it was not in the list.
    if (CanvasManager* manager = GetCanvasManagerPtr())
        manager->DropDirtyRenderers(child);
}

void Canvas::RefreshRootWorldToLocal()
{
    // Each canvas caches its own copy of the root's matrix, so it must be refreshed after a change
    // of parent or transform. Identity stands in when the root has no transform.
    GameObject* gameObject = GetRootCanvas().GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->GetTransform() : nullptr;
    m_RootWorldToLocal = transform != nullptr ? transform->GetWorldToLocalMatrix() : Matrix4x4f().SetIdentity();
}

void Canvas::MarkTreeBoundsDirty()
{
    // Goes upward because a parent's tree bounds include those of its nested canvases; a stale
    // flag above would keep the old box alive.
    for (Canvas* canvas = this; canvas != nullptr; canvas = canvas->m_ParentCanvas)
        canvas->m_TreeBoundsDirty = true;
}

MinMaxAABB Canvas::GetTreeBounds()
{
    if (!m_TreeBoundsDirty)
        return m_TreeBounds;
    // The box is the union of this canvas's batch bounds and those of its nested canvases, found
    // recursively. An own x range of 0 to 100 and a nested one of -20 to 50 give -20 to 100. The
    // result is reused until MarkTreeBoundsDirty is called.
    MinMaxAABB bounds = m_BatchData.bounds;
    for (Canvas* nested : m_NestedCanvases)
    {
        const MinMaxAABB inner = nested->GetTreeBounds();
        bounds.m_Min = Min(bounds.m_Min, inner.m_Min);
        bounds.m_Max = Max(bounds.m_Max, inner.m_Max);
    }
    m_TreeBounds = bounds;
    m_TreeBoundsDirty = false;
    return bounds;
}

void Canvas::BroadcastToSubtree(const MessageIdentifier& message)
{
    GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->GetTransform() : nullptr;
    if (transform == nullptr)
        return;
    MessageData data;
    transform->BroadcastMessage(message, data);
}

UI::RectTransform* Canvas::GetRectTransform() const
{
    // The class is matched exactly, so an object with a plain transform yields null, which callers
    // have to check for.
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr
               ? static_cast<UI::RectTransform*>(gameObject->QueryComponentExactClassID(ClassID::RectTransform))
               : nullptr;
}

// ---- Layout of screen-space canvases ----------------------------------------------------------------

void Canvas::UpdateCanvasRectTransform(bool alignCamera)
{
    UI::RectTransform* rect = GetRectTransform();
    if (rect != nullptr && m_RenderMode != kWorld && m_ParentCanvas == nullptr)
    {
        // Changes made through the NoNotify setters are gathered here and reported in one
        // notification at the end.
        uint32_t changeBits = 0;
        const Vector3f local = rect->GetLocalPosition();
        if (m_RenderMode == kScreenOverlay && local.z != 0.0f)
        {
            rect->SetLocalPositionNoNotify(Vector3f{local.x, local.y, 0.0f});
            changeBits |= TransformChangeFlags::Position;
        }
        rect->SetAnchorMin(Vector2f{0.0f, 0.0f});
        rect->SetAnchorMax(Vector2f{0.0f, 0.0f});
        rect->SetPivot(Vector2f{0.5f, 0.5f});

        // The effective mode is used from here on, so a camera canvas without a camera takes its
        // size from the screen like an overlay.
        const int32_t mode = GetRenderMode();
        float width = 0.0f;
        float height = 0.0f;
        float worldScale = m_ScaleFactor;
        Camera* camera = GetCamera();
        if (mode == kScreenCamera && camera != nullptr)
        {
            const Rectf pixels = camera->GetPixelRect();
            width = pixels.width;
            height = pixels.height;
            float unitsPerPixel = 1.0f;
            // With a height of zero or NaN the division below is skipped and one unit per pixel
            // remains.
            if (height != 0.0f && !std::isnan(height))
            {
                // World height visible at the canvas plane, divided by the pixel height to get
                // units per pixel. The perspective branch is 2 * distance * tan(half the field of
                // view), with degrees turned into radians: 60 degrees at distance 100 gives about
                // 115.47, or about 0.107 units per pixel at 1080 pixels. An orthographic size of 5
                // gives 10 / 1080, about 0.0093.
                const double extent =
                    camera->GetOrthographic()
                        ? 2.0 * double(camera->GetOrthographicSize())
                        : 2.0 * double(m_PlaneDistance) *
                              std::tan(double(camera->GetFieldOfView()) * 0.5 / 360.0 * 2.0 * std::numbers::pi);
                unitsPerPixel = float(extent / double(height));
            }
            worldScale = unitsPerPixel * m_ScaleFactor;
        }
        else if (ScreenManager* screen = GetScreenManager())
        {
            width = float(screen->GetWidth());
            height = float(screen->GetHeight());
        }

        // The size is divided by the factor that the scale multiplies back in, so the canvas still
        // fills the screen: 1920 by 1080 at factor 2 becomes 960 by 540, drawn twice as large.
        const Vector2f sizeDelta{width / m_ScaleFactor, height / m_ScaleFactor};
        if (!(sizeDelta == rect->GetSizeDelta()))
            rect->SetSizeDelta(sizeDelta);
        const Vector3f scale = mode == kScreenOverlay ? Vector3f{worldScale, worldScale, 1.0f}
                                                      : Vector3f{worldScale, worldScale, worldScale};
        if (!(scale == rect->GetLocalScale()))
        {
            rect->SetLocalScaleNoNotify(scale);
            changeBits |= TransformChangeFlags::Scale;
        }
        if (mode == kScreenOverlay)
        {
            // With the anchors at the lower left and the pivot in the middle, half the size puts
            // the canvas's corner at the origin, for example (960, 540) for 1920 by 1080.
            rect->SetAnchoredPosition(Vector2f{width * 0.5f, height * 0.5f});
            if (!(rect->GetRotation() == Quaternionf{}))
            {
                rect->SetRotationNoNotify(Quaternionf{});
                changeBits |= TransformChangeFlags::Rotation;
            }
        }
        else if (alignCamera)
            AlignToCamera(changeBits);
        if (changeBits != 0)
            rect->NotifyTransformChanged(changeBits);
    }
    for (Canvas* nested : m_NestedCanvases)
        nested->UpdateCanvasRectTransform(true);
}

void Canvas::AlignToCamera(uint32_t& changeBits)
{
    if (GetRenderMode() != kScreenCamera || m_ParentCanvas != nullptr)
        return;
    Camera* camera = GetCamera();
    GameObject* gameObject = GetGameObjectPtr();
    Transform* own = gameObject != nullptr ? gameObject->GetTransform() : nullptr;
    Transform* cameraTransform = camera != nullptr && camera->GetGameObjectPtr() != nullptr
                                     ? camera->GetGameObject().GetTransform()
                                     : nullptr;
    // A camera below this canvas would move along with it, and each alignment would then push both
    // further, so such a camera is not followed.
    if (own == nullptr || cameraTransform == nullptr || cameraTransform->IsChildOf(*own))
        return;
    const Vector3f p = cameraTransform->GetPosition();
    const Quaternionf q = cameraTransform->GetRotation();
    // The camera's z axis, that is (0, 0, 1) rotated by q. The identity rotation gives (0, 0, 1),
    // so a camera at (0, 1, -10) with distance 100 puts the canvas at (0, 1, 90). A quarter turn
    // about y gives (1, 0, 0).
    const Vector3f forward{2.0f * (q.x * q.z + q.y * q.w), 2.0f * (q.y * q.z - q.x * q.w),
                           1.0f - 2.0f * (q.x * q.x + q.y * q.y)};
    const Vector3f target = p + forward * m_PlaneDistance;
    // Comparing first keeps an unmoved camera from causing change notifications.
    if (!(own->GetPosition() == target))
    {
        own->SetPositionNoNotify(target);
        changeBits |= TransformChangeFlags::Position;
    }
    if (!(own->GetRotation() == q))
    {
        own->SetRotationNoNotify(q);
        changeBits |= TransformChangeFlags::Rotation;
    }
}

void Canvas::AlignCameraCanvas()
{
    // Follows the camera without resizing. AlignToCamera merely collects the change bits, so the
    // notification has to be sent here.
    uint32_t changeBits = 0;
    AlignToCamera(changeBits);
    GameObject* gameObject = GetGameObjectPtr();
    if (changeBits != 0 && gameObject != nullptr && gameObject->GetTransform() != nullptr)
        gameObject->GetTransform()->NotifyTransformChanged(changeBits);
}

// ---- Entries --------------------------------------------------------------------------------------

void Canvas::AttachRendererHandle(RendererHandle& handle)
{
    handle.canvas = this;
    // Both indices are the array sizes before the new slots are added, so with three entries the
    // handle gets index 3. The canvas keeps a pointer to the handle, which must therefore stay at
    // its address until it is detached or cleared.
    handle.entryIndex = int32_t(m_RenderEntries.size());
    handle.handleIndex = int32_t(m_RendererHandles.size());
    m_RenderEntries.emplace_back();
    m_RendererHandles.push_back(&handle);
    SetRebuildFlags();
}

void Canvas::DetachRendererHandle(RendererHandle& handle)
{
    // A handle that belongs to another canvas, or whose index is out of range, is left alone.
    // Otherwise the slot is emptied but not erased, because erasing it would shift the indices
    // held by the other handles.
    if (handle.canvas == this && handle.entryIndex >= 0 && size_t(handle.entryIndex) < m_RenderEntries.size())
    {
        m_RenderEntries[size_t(handle.entryIndex)].ReleaseVertexData();
        if (handle.handleIndex >= 0 && size_t(handle.handleIndex) < m_RendererHandles.size())
            m_RendererHandles[size_t(handle.handleIndex)] = nullptr;
        handle.Reset();
    }
    SetRebuildFlags();
}

void Canvas::ClearEntries()
{
    // The jobs must be done with the entries before their vertex data is released.
    UI::WaitForGeometry(m_BatchData);
    for (RendererHandle* handle : m_RendererHandles)
        if (handle != nullptr && handle->canvas == this)
            handle->Reset();
    for (RenderEntry& entry : m_RenderEntries)
        entry.ReleaseVertexData();
    m_RenderEntries.clear();
    m_RendererHandles.clear();
    m_TotalVertexCount = 0;
    m_TotalIndexCount = 0;
}

void Canvas::AddToTotals(int32_t vertices, int32_t indices)
{
    m_TotalVertexCount += vertices;
    m_TotalIndexCount += indices;
}

void Canvas::WaitForGeometry()
{
    UI::WaitForGeometry(m_BatchData);
}

Canvas* FindEnabledCanvasAbove(GameObject& gameObject)
{
    for (Transform* transform = gameObject.GetTransform(); transform != nullptr; transform = transform->GetParent())
    {
        GameObject* owner = transform->GetGameObjectPtr();
        auto* canvas = owner != nullptr ? static_cast<Canvas*>(owner->QueryComponentExactClassID(ClassID::Canvas)) : nullptr;
        if (canvas != nullptr && canvas->IsAddedToManagers())
            return canvas;
    }
    return nullptr;
}

// ---- Messages -------------------------------------------------------------------------------------

void Canvas::OnTransformChanged(uint32_t changeBits)
{
    // Changes can be ignored while the canvas is disabled, because AddToManagers works out the
    // parent and the root matrix again.
    if (!IsAddedToManagers())
        return;
    // The parent is updated first, so that a message carrying both bits flags the order of the new
    // parent rather than the old one.
    if ((changeBits & TransformChangeFlags::Parent) != 0)
        UpdateParentCanvas();
    if ((changeBits & TransformChangeFlags::SiblingOrder) != 0 && m_ParentCanvas != nullptr)
        m_ParentCanvas->SetFlags(kCanvasRebuildOrder);
    MarkRecheckPixelSnapInSubtree();
    RefreshRootWorldToLocal();
    SetRebuildFlags();
}

// Renderers below may be snapped differently now; the walk stops at other canvases.
void Canvas::MarkRecheckPixelSnapInSubtree()
{
    WalkSubtree(*this, [this](GameObject& owner)
    {
        Roved::Component* canvas = owner.QueryComponentExactClassID(ClassID::Canvas);
        // The walk begins at this canvas's own object, so finding this canvas must not stop it.
        if (canvas != nullptr && canvas != this)
            return false;
        if (CanvasRenderer* renderer = RendererOf(owner))
            renderer->SetRecheckPixelSnap();
        return true;
    });
}

void Canvas::OnCanvasHierarchyChanged()
{
    // Done even when this canvas is disabled, whereas looking for a parent is left to active
    // canvases.
    if (CanvasManager* manager = GetCanvasManagerPtr())
        manager->MarkAllOrderDirty();
    if (IsAddedToManagers())
        UpdateParentCanvas();
}

namespace
{
void HandleCanvasTransformChanged(Object* receiver, int32_t, MessageData& data)
{
    // The message's integer carries the TransformChangeFlags bits, which is why this handler is
    // registered with kInt.
    static_cast<Canvas*>(receiver)->OnTransformChanged(uint32_t(data.value));
}

void HandleCanvasHierarchyChanged(Object* receiver, int32_t, MessageData&)
{
    static_cast<Canvas*>(receiver)->OnCanvasHierarchyChanged();
}
} // namespace

void Canvas::InitializeClass()
{
    AddClassMessageHandler(ClassID::Canvas, kOnTransformChanged, &HandleCanvasTransformChanged, MessageData::kInt);
    AddClassMessageHandler(ClassID::Canvas, kOnCanvasHierarchyChanged, &HandleCanvasHierarchyChanged, 0);
    CreateCanvasManager();
}

void Canvas::CleanupClass()
{
    DestroyCanvasManager();
    ForgetDefaultCanvasMaterials();
}
} // namespace UI
