/*
 * Keeps the list of root canvases and takes them through the steps of a frame: layout, alignment
 * to cameras, the managed event, rebuilding, then drawing or hand-off to cameras. A rebuild walks
 * a canvas's transforms into render entries, syncs the renderers listed as dirty and schedules the
 * geometry jobs, then goes on to the nested canvases. The drawing passes wait for those jobs, go
 * through the batches and step into a nested canvas at a marker batch. The hooks at the end reach
 * all this through one global manager and do nothing while there is none.
 */
#include "Runtime/UI/CanvasManager.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/SharedGfxBuffer.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingLookup.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Rendering/CanvasBatchIntermediateRenderer.h"
#include "Runtime/Settings/GameObjectUtility.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/ShaderAssets/Shader.h"
#include "Runtime/ShaderRuntime/PassState.h"
#include "Runtime/Shaders/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasBatching.h"
#include "Runtime/UI/CanvasGeometryJobs.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/Utilities/Containers/RadixSort.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace UI
{
namespace
{
CanvasManager* gCanvasManager = nullptr;

// The managed event the UI's rebuilds listen to, looked up once per load of the
// script assemblies.
ScriptingMethodPtr gSendWillRenderCanvases = nullptr;
// Kept apart from the method pointer, so that a lookup that leaves the pointer null is not
// repeated on every call.
bool gSendWillRenderLookedUp = false;

void LookUpSendWillRenderCanvases()
{
    gSendWillRenderCanvases = RequireScriptingMethod("RovedEngine.dll", "RovedEngine", "Canvas", "SendWillRenderCanvases");
    gSendWillRenderLookedUp = true;
}

void ForgetSendWillRenderCanvases()
{
    gSendWillRenderCanvases = nullptr;
    gSendWillRenderLookedUp = false;
}

void InvokeSendWillRenderCanvases()
{
    // Looks the method up on first use if no callback has done so yet, and puts it off while the
    // scripting runtime is not running.
    if (!gSendWillRenderLookedUp && IsScriptingRuntimeRunning())
        LookUpSendWillRenderCanvases();
    if (gSendWillRenderCanvases == nullptr)
        return;
    ScriptingInvocation invocation(gSendWillRenderCanvases);
    invocation.Invoke(nullptr);
}

void SetGUIZTestMode(float mode)
{
    if (ShaderPropertySheet* global = GetDefaultPassContext().globalProperties)
        global->SetFloat(GetUIShaderPropertyNames().guiZTestMode, kShaderPropertyFlagNone, mode);
}

// Depth tests handed to the UI shaders through a global float property: canvases given to cameras
// are tested against the depth already drawn, overlays cover whatever is there.
constexpr float kZTestLessEqual = 4.0f;
constexpr float kZTestAlways = 8.0f;

void RequestRebuildAll()
{
    // Goes by the loaded Canvas objects and not by the roots list, so nested canvases are reached
    // without a walk.
    dynamic_array<Object*> canvases(kMemTempAlloc);
    Object::CollectObjectsOfClass(ClassID::Canvas, canvases, false);
    for (Object* canvas : canvases)
        static_cast<Canvas*>(canvas)->RequestRebuild();
}

void AddCanvasesForCameraFromScript(Camera& camera)
{
    if (gCanvasManager == nullptr)
        return;
    // Runs the frame's steps on the spot for one camera. The rebuild has to come before the
    // hand-off, which reads the batches that the rebuild produces.
    gCanvasManager->AlignCameraCanvases();
    gCanvasManager->WillRenderCanvases();
    gCanvasManager->AddCanvasesForCamera(camera);
}

Transform* TransformOf(const Canvas& canvas)
{
    GameObject* gameObject = canvas.GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->GetTransform() : nullptr;
}
} // namespace

// ---- Registry -------------------------------------------------------------------------------------

CanvasManager* GetCanvasManagerPtr()
{
    return gCanvasManager;
}

void CreateCanvasManager()
{
    // Guards the registrations below as well as the manager: a second call changes nothing.
    if (gCanvasManager != nullptr)
        return;
    gCanvasManager = NewWithLabel<CanvasManager>(kMemRenderer);
    InitUIShaderPropertyNames();
    RegisterScriptingClassCacheCallbacks(&LookUpSendWillRenderCanvases, &ForgetSendWillRenderCanvases);
    GetGlobalCallbacks().beforeCameraRenderFromScript.Register(&AddCanvasesForCameraFromScript);
    GetGlobalCallbacks().gfxResourcesReloaded.Register(&RequestRebuildAll);
}

void DestroyCanvasManager()
{
    if (gCanvasManager == nullptr)
        return;
    // The callbacks are taken out before the manager they use is deleted. The pointer is cleared
    // at the end, so that later hook calls find null and return.
    GetGlobalCallbacks().gfxResourcesReloaded.Unregister(&RequestRebuildAll);
    GetGlobalCallbacks().beforeCameraRenderFromScript.Unregister(&AddCanvasesForCameraFromScript);
    GetScriptingClassCacheCallbacks().rebuild.Unregister(&LookUpSendWillRenderCanvases);
    GetScriptingClassCacheCallbacks().clear.Unregister(&ForgetSendWillRenderCanvases);
    ForgetSendWillRenderCanvases();
    DeleteWithLabel(gCanvasManager, kMemRenderer);
    gCanvasManager = nullptr;
}

bool CanvasManager::CompareRoots(const Canvas* a, const Canvas* b)
{
    // Lower render modes come first, then camera canvases from far to near and overlays by rising
    // sorting order. Camera canvases at plane distances 50 and 100 come out as 100, 50, so the
    // nearer one is handed over later. The instance ID breaks ties, because std::sort does not
    // keep the order of equal elements.
    const int32_t ma = a->GetRenderMode();
    const int32_t mb = b->GetRenderMode();
    if (ma != mb)
        return ma < mb;
    if (ma == Canvas::kScreenCamera && a->GetPlaneDistance() != b->GetPlaneDistance())
        return a->GetPlaneDistance() > b->GetPlaneDistance();
    if (ma == Canvas::kScreenOverlay && a->GetSortingOrder() != b->GetSortingOrder())
        return a->GetSortingOrder() < b->GetSortingOrder();
    return a->GetInstanceID() < b->GetInstanceID();
}

bool CanvasManager::CompareNestedCanvases(const Canvas* a, const Canvas* b)
{
    // The layer counts first, except on overlays, then the sorting order, then the order in which
    // the walk met the canvases. A nested order of -1 means that no marker was made, and sorts
    // behind the numbered ones: 0, 1, -1. Two canvases at -1 compare equal, and the stable sort
    // leaves them as they were.
    if (a->GetRenderMode() != Canvas::kScreenOverlay && a->GetSortingLayerValue() != b->GetSortingLayerValue())
        return a->GetSortingLayerValue() < b->GetSortingLayerValue();
    if (a->GetSortingOrder() != b->GetSortingOrder())
        return a->GetSortingOrder() < b->GetSortingOrder();
    const float oa = a->GetNestedOrder();
    const float ob = b->GetNestedOrder();
    return oa != -1.0f && (ob == -1.0f || ob > oa);
}

void CanvasManager::AddRoot(Canvas& canvas)
{
    if (canvas.GetRenderMode() != Canvas::kScreenOverlay)
    {
        m_Roots.push_back(&canvas);
        return;
    }
    // An overlay goes in before the first root with a greater sorting order, so behind those equal
    // to it: a new 5 among 0, 5 and 10 lands between 5 and 10.
    const int16_t order = canvas.GetSortingOrder();
    auto place = std::find_if(m_Roots.begin(), m_Roots.end(),
                              [order](const Canvas* root) { return root->GetSortingOrder() > order; });
    m_Roots.insert(place, &canvas);
}

void CanvasManager::RemoveRoot(Canvas& canvas)
{
    auto found = std::find(m_Roots.begin(), m_Roots.end(), &canvas);
    if (found != m_Roots.end())
        m_Roots.erase(found);
    // Done even when the canvas was not among the roots, so that no renderer goes on naming it as
    // the canvas it is listed under.
    DropDirtyRenderers(canvas);
}

void CanvasManager::SortRoots()
{
    std::sort(m_Roots.begin(), m_Roots.end(), &CompareRoots);
}

void CanvasManager::MarkAllOrderDirty()
{
    // The copied roots serve as the stack, so nested canvases of any depth are reached without
    // recursion. The order of the visits does not matter, as each one just sets a flag.
    std::vector<Canvas*> stack(m_Roots.begin(), m_Roots.end());
    while (!stack.empty())
    {
        Canvas* canvas = stack.back();
        stack.pop_back();
        canvas->SetFlags(kCanvasRebuildOrder);
        stack.insert(stack.end(), canvas->GetNestedCanvases().begin(), canvas->GetNestedCanvases().end());
    }
}

int32_t CanvasManager::GetRenderOrder(const Canvas& canvas) const
{
    auto found = std::find(m_Roots.begin(), m_Roots.end(), &canvas);
    // A canvas that is not a root gives the number of roots, for example 3 when there are three.
    return int32_t(found - m_Roots.begin());
}

// ---- Renderers to sync ----------------------------------------------------------------------------

CanvasManager::PendingRenderers* CanvasManager::FindPending(const Canvas& canvas)
{
    auto found = m_Pending.find(&canvas);
    return found != m_Pending.end() ? &found->second : nullptr;
}

void CanvasManager::AddDirtyRenderer(Canvas* canvas, CanvasRenderer& renderer)
{
    // A renderer is listed under one canvas at a time, and m_DirtyListCanvas names that canvas,
    // which makes the test for a duplicate cheap.
    if (canvas == nullptr || renderer.m_DirtyListCanvas == canvas)
        return;
    GameObject* gameObject = canvas->GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
        return;
    // Leaves the old list before joining the new one. An inactive canvas has returned above, so in
    // that case a renderer listed elsewhere stays where it is.
    RemoveDirtyRenderer(renderer.m_DirtyListCanvas, renderer);
    m_Pending[canvas].push_back(&renderer);
    renderer.m_DirtyListCanvas = canvas;
}

void CanvasManager::RemoveDirtyRenderer(Canvas* canvas, CanvasRenderer& renderer)
{
    if (canvas == nullptr)
        return;
    PendingRenderers& pending = m_Pending[canvas];
    // A request for a canvas that the renderer is not listed under must not clear the field, or
    // the renderer would lose track of the list it is really in.
    if (renderer.m_DirtyListCanvas != canvas)
        return;
    auto found = std::find(pending.begin(), pending.end(), &renderer);
    if (found != pending.end())
        pending.erase(found);
    renderer.m_DirtyListCanvas = nullptr;
}

void CanvasManager::DropDirtyRenderers(Canvas& canvas)
{
    auto found = m_Pending.find(&canvas);
    if (found == m_Pending.end())
        return;
    // The back pointers have to go with the list: a renderer that still named this canvas would
    // count as listed, and AddDirtyRenderer would turn it away.
    for (CanvasRenderer* renderer : found->second)
        renderer->m_DirtyListCanvas = nullptr;
    m_Pending.erase(found);
}

void CanvasManager::SyncDirtyRenderers(Canvas& canvas)
{
    PendingRenderers* pending = FindPending(canvas);
    if (pending == nullptr || pending->empty())
        return;
    // The geometry jobs read the render entries that the syncs below are about to change, so the
    // jobs must have finished.
    WaitForJobGroupFence(canvas.GetBatchData().fence);
    // In address order, the order of the pending set.
    if (pending->size() < kRadixSortMinimumCount)
        std::sort(pending->begin(), pending->end());
    else
    {
        // The sort has one digit for each byte of a pointer: b = 1 picks bits 8 to 15 of the
        // address. The scratch buffer has to be as long as the list, and as a member it keeps its
        // storage between calls.
        m_SortScratch.resize(pending->size());
        RadixSort(pending->data(), m_SortScratch.data(), pending->size(), int32_t(sizeof(CanvasRenderer*)),
                  [](const CanvasRenderer* renderer, int32_t b) { return uint8_t(uintptr_t(renderer) >> (b * 8)); });
    }
    // Taken out first: a sync may list the renderer again. Each is marked unlisted
    // just before its own sync, in the same pass over the renderers; one listed
    // again by the sync of an earlier one is still to come, and syncs what it got.
    PendingRenderers syncing;
    syncing.swap(*pending);
    // The renderers and their game objects are blocks all over the heap: each is
    // asked for a few renderers ahead (the renderer first, its game object once
    // the renderer has arrived).
    constexpr size_t kRendererLead = 8;
    // Asking for the game object reads the renderer itself, so this lead must stay shorter than
    // the other: renderer 8 is prefetched at i = 0 and read at i = 4.
    constexpr size_t kGameObjectLead = 4;
    for (size_t i = 0; i < syncing.size(); ++i)
    {
        if (i + kRendererLead < syncing.size())
        {
            const auto* ahead = reinterpret_cast<const char*>(syncing[i + kRendererLead]);
            for (size_t line = 0; line < sizeof(CanvasRenderer); line += 64)
                __builtin_prefetch(ahead + line);
        }
        if (i + kGameObjectLead < syncing.size())
            __builtin_prefetch(syncing[i + kGameObjectLead]->GetGameObjectPtr());
        syncing[i]->m_DirtyListCanvas = nullptr;
        syncing[i]->SyncToEntries();
    }
    // A list that the syncs have filled again is left as it is, for the next call to work through.
    if (pending->empty())
    {
        // The storage stays for the next frame.
        syncing.clear();
        pending->swap(syncing);
    }
}

size_t CanvasManager::GetDirtyRendererCount(const Canvas& canvas) const
{
    auto found = m_Pending.find(&canvas);
    return found != m_Pending.end() ? found->second.size() : 0;
}

// ---- Per canvas -----------------------------------------------------------------------------------

int32_t CanvasManager::GetBucketPixelSize(const Canvas& canvas)
{
    // The result is the longer side of the rect transform's size delta times the root's normalized
    // size, cut to whole pixels: 800 by 600 at 0.1 gives 80. A normalized size of 0 counts as 0.1,
    // and a canvas without a rect transform gets 120.
    float normalized = canvas.GetRootCanvas().GetSortingBucketNormalizedSize();
    if (normalized == 0.0f)
        normalized = 0.1f;
    GameObject* gameObject = canvas.GetGameObjectPtr();
    auto* rect = gameObject != nullptr
                     ? static_cast<UI::RectTransform*>(gameObject->QueryComponentExactClassID(ClassID::RectTransform))
                     : nullptr;
    if (rect == nullptr)
        return 120;
    const float size = std::max(rect->GetSizeDelta().x, rect->GetSizeDelta().y) * normalized;
    // Converting a float outside the range of int32_t is undefined in C++, so NaN, infinite and
    // huge sizes give 0. The bound of 2.0e9 lies just inside the type's limit of 2147483647.
    return std::isfinite(size) && std::fabs(size) < 2.0e9f ? int32_t(size) : 0;
}

void CanvasManager::UpdateCanvas(Canvas& canvas, bool updateRectTransform)
{
    // The wait comes first because the steps below may change entries that the last scheduled jobs
    // still read. Their order matters too: the order rebuild replaces the entries and raises the
    // batch flag, the sync brings listed renderers up to date, and only then is the geometry
    // scheduled.
    WaitForJobGroupFence(canvas.GetBatchData().fence);
    if (updateRectTransform)
        canvas.UpdateCanvasRectTransform(true);
    const float alpha = canvas.GetGroupAlpha();
    RebuildRenderOrder(canvas);
    SyncDirtyRenderers(canvas);
    if ((canvas.GetFlags() & kCanvasRebuildBatches) != 0)
    {
        GeometrySettings settings;
        settings.notWorldSpace = canvas.GetRenderMode() != Canvas::kWorld;
        settings.normalizedBucketSize = canvas.GetRootCanvas().GetSortingBucketNormalizedSize();
        if (settings.normalizedBucketSize == 0.0f)
            settings.normalizedBucketSize = 0.1f;
        settings.bucketPixelSize = GetBucketPixelSize(canvas);
        // A fully faded canvas passes no entries, so nothing is drawn. The batch flag is cleared
        // all the same, and the canvas stays empty until the flag is set again.
        const int32_t entryCount = alpha > 0.0f ? int32_t(canvas.GetRenderEntries().size()) : 0;
        ScheduleGeometry(canvas.GetBatchData(), entryCount, canvas.GetRenderEntries().data(),
                         canvas.GetTotalVertexCount(), canvas.GetTotalIndexCount(), settings, alpha);
        canvas.ClearFlags(kCanvasRebuildBatches);
        canvas.MarkTreeBoundsDirty();
    }
    // Indexed: a nested canvas may be re-listed while its parent updates.
    for (size_t i = 0; i < canvas.GetNestedCanvases().size(); ++i)
        UpdateCanvas(*canvas.GetNestedCanvases()[i], updateRectTransform);
}

namespace
{
// The marker entry where a nested canvas is drawn among this canvas's entries.
void AppendNestedCanvasMarker(Canvas& canvas, Canvas& nested)
{
    // The reference stays valid because nothing more is added to the entries before the function
    // ends.
    RenderEntry& entry = canvas.GetRenderEntries().emplace_back();
    entry.ownIndex = int32_t(canvas.GetRenderEntries().size()) - 1;
    entry.nestedCanvas = 1;
    Transform* transform = TransformOf(nested);
    Matrix4x4f localToWorld = transform != nullptr ? transform->GetLocalToWorldMatrix() : Matrix4x4f().SetIdentity();
    // Leads from the nested canvas's local space to the world and on into the root's local space,
    // in which the bounds below are taken.
    MultiplyMatrices4x4(canvas.GetRootWorldToLocal(), localToWorld, entry.matrix);
    Rectf rect;
    if (GameObject* gameObject = nested.GetGameObjectPtr())
        if (auto* rectTransform =
                static_cast<UI::RectTransform*>(gameObject->QueryComponentExactClassID(ClassID::RectTransform)))
            rect = rectTransform->GetRect();
    // A rect may have a negative size: x = 10 with width -4 spans 6 to 10, and min and max put the
    // two ends in order.
    entry.localBounds.m_Min = Vector3f{std::min(rect.x, rect.x + rect.width), std::min(rect.y, rect.y + rect.height), 0.0f};
    entry.localBounds.m_Max = Vector3f{std::max(rect.x, rect.x + rect.width), std::max(rect.y, rect.y + rect.height), 0.0f};
    entry.canvasBounds = TransformMinMaxAABB(entry.localBounds, entry.matrix);
    entry.overlap = MakeOverlapVectors(entry.canvasBounds);
}

// Numbers the renderers in entry order, each nested canvas's where its marker stands.
void AssignAbsoluteDepths(Canvas& canvas, int32_t& counter)
{
    // Entry indices count the markers too, so a position short of a handle's index means that a
    // marker stands in between. With the entries renderer, marker, renderer, the handles have the
    // indices 0 and 2. The first takes the next depth; at the second, position 1 is below 2, so
    // the nested canvas is numbered before it. The counter is passed by reference and runs on
    // through the recursion.
    std::vector<Canvas*>& nested = canvas.GetNestedCanvases();
    int32_t position = -1;
    size_t next = 0;
    for (RendererHandle* handle : canvas.GetRendererHandles())
    {
        ++position;
        while (handle != nullptr && position < handle->entryIndex && next < nested.size())
        {
            AssignAbsoluteDepths(*nested[next++], counter);
            ++position;
        }
        if (handle != nullptr)
            handle->absoluteDepth = counter++;
    }
    // Nested canvases not reached by then, such as those with markers behind the last renderer,
    // are numbered at the end.
    for (; next < nested.size(); ++next)
        AssignAbsoluteDepths(*nested[next], counter);
}

// One step of the walk: an object to visit, or the end of a renderer's subtree, in which case
// there is no transform.
struct OrderWalkItem
{
    Transform* transform;
    CanvasRenderer* popAfterChildren; // set on the marker that follows a subtree
};
} // namespace

void CanvasManager::RebuildRenderOrder(Canvas& canvas)
{
    if ((canvas.GetFlags() & kCanvasRebuildOrder) == 0)
        return;
    // The walk starts with no entries, and an order of -1 marks each nested canvas as not met yet.
    canvas.ClearEntries();
    for (Canvas* nested : canvas.GetNestedCanvases())
        nested->SetNestedOrder(-1.0f);
    float nestedCounter = 0.0f;

    // Depth first, children in sibling order; a pop entry follows its object's subtree.
    std::vector<OrderWalkItem> stack;
    if (Transform* root = TransformOf(canvas))
        stack.push_back(OrderWalkItem{root, nullptr});
    while (!stack.empty())
    {
        const OrderWalkItem item = stack.back();
        stack.pop_back();
        // Handled before anything reads the transform, which is null in a pop item.
        if (item.popAfterChildren != nullptr)
        {
            item.popAfterChildren->AttachToCanvas(canvas, true);
            continue;
        }
        GameObject* gameObject = item.transform->GetGameObjectPtr();
        auto* renderer = gameObject != nullptr
                             ? static_cast<CanvasRenderer*>(gameObject->QueryComponentExactClassID(ClassID::CanvasRenderer))
                             : nullptr;
        if (renderer != nullptr)
        {
            // A renderer that belongs to another canvas ends the walk on this branch: its subtree
            // is skipped, and at most a marker is left in its place.
            Canvas* owner = FindEnabledCanvasAbove(*gameObject);
            if (owner != &canvas)
            {
                Canvas* nested = owner;
                // Climbs to the canvas directly below this one: with B nested in A and C in B, a
                // renderer of C met while walking A leads to B. If the climb never meets this
                // canvas it ends at null, and no marker is added.
                while (nested != nullptr && nested->GetParentCanvas() != &canvas)
                    nested = nested->GetParentCanvas();
                // The walk can meet several renderers of one nested canvas, for instance when the
                // canvas's own object has none. Since the order is no longer -1 after the first,
                // the canvas gets a single marker.
                if (nested != nullptr && nested->GetNestedOrder() == -1.0f)
                {
                    AppendNestedCanvasMarker(canvas, *nested);
                    nested->SetNestedOrder(nestedCounter);
                    nestedCounter += 1.0f;
                }
                continue;
            }
            // The pop item is pushed before the children and so comes off the stack after them: a
            // renderer with the children A and B is walked as renderer, A, B, pop.
            renderer->AttachToCanvas(canvas, false);
            if (renderer->GetHasPopInstruction())
                stack.push_back(OrderWalkItem{nullptr, renderer});
        }
        const auto& children = item.transform->GetChildren();
        // Pushed from last to first, so that the first sibling comes off the stack first. Testing
        // before the decrement takes effect also copes with no children, as the index is unsigned.
        for (size_t i = children.size(); i-- > 0;)
            stack.push_back(OrderWalkItem{children[i], nullptr});
    }

    std::vector<Canvas*>& nested = canvas.GetNestedCanvases();
    // Sorted before the numbering, since AssignAbsoluteDepths and the drawing passes take the
    // nested canvases in list order, one for each marker they come to.
    std::stable_sort(nested.begin(), nested.end(), &CompareNestedCanvases);
    int32_t counter = 0;
    // Numbering starts again from the sorting root, because more or fewer renderers here shift the
    // depths of those that follow in the rest of the tree.
    AssignAbsoluteDepths(canvas.GetSortingRoot(), counter);
    canvas.ClearFlags(kCanvasRebuildOrder);
    // The batches were made from the old entries, so new entries call for new batches, which
    // UpdateCanvas schedules right after this.
    canvas.SetFlags(kCanvasRebuildBatches);
}

// ---- Frame passes -----------------------------------------------------------------------------------

void CanvasManager::UpdateRectTransforms()
{
    // The size is read again at each step, so a list that grows or shrinks while a canvas updates
    // is not read past its end.
    for (size_t i = 0; i < m_Roots.size(); ++i)
        m_Roots[i]->UpdateCanvasRectTransform(false);
}

void CanvasManager::AlignCameraCanvases()
{
    for (size_t i = 0; i < m_Roots.size(); ++i)
        if (m_Roots[i]->GetRenderMode() == Canvas::kScreenCamera)
            m_Roots[i]->AlignCameraCanvas();
}

void CanvasManager::WillRenderCanvases()
{
    // The event comes first, so that what its listeners change is taken up by the update that
    // follows.
    InvokeSendWillRenderCanvases();
    UpdateCanvases();
}

void CanvasManager::UpdateCanvases()
{
    for (size_t i = 0; i < m_Roots.size(); ++i)
        UpdateCanvas(*m_Roots[i], false);
}

namespace
{
// ---- Overlay drawing ----

void SetScreenParams(GfxDevice& device, float width, float height)
{
    int32_t index = -1;
    // The last two components are one plus the reciprocal of each size: a width of 1000 gives
    // 1.001.
    if (IsBuiltinVectorParam("_ScreenParams", &index))
        device.GetBuiltinValues().vectors[index] = Vector4f{width, height, 1.0f + 1.0f / width, 1.0f + 1.0f / height};
}

void SetupOverlayMatrices(GfxDevice& device, Canvas& canvas, float width, float height)
{
    Matrix4x4f projection;
    // One unit is one pixel, with the origin in the lower left corner. The root canvas's transform
    // goes into the projection, so the view and world matrices can stay identity.
    projection.SetOrtho(0.0f, width, 0.0f, height, -1000.0f, 1000.0f);
    Transform* root = TransformOf(canvas.GetRootCanvas());
    if (root != nullptr)
        projection *= root->GetLocalToWorldMatrix();
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(Matrix4x4f().SetIdentity());
    device.SetWorldMatrix(Matrix4x4f().SetIdentity());
}

CanvasDrawCall ToCanvasDrawCall(const DrawCall& call)
{
    DrawBuffersRange range;
    range.topology = kPrimitiveTriangles;
    range.firstIndexByte = uint32_t(call.firstIndex);
    range.indexCount = uint32_t(call.indexCount);
    // The first vertex travels as the base vertex, which the draw adds to each index, so the
    // range's own firstVertex stays 0.
    range.baseVertex = uint32_t(call.firstVertex);
    range.firstVertex = 0;
    range.vertexCount = uint32_t(call.vertexCount);
    return CanvasDrawCall{range, call.properties};
}

// The end of the run of the batch's draw calls from `first` on whose textures are
// of one kind (alpha-only or not): a run is drawn with that kind's variant.
int32_t EndOfTextureKindRun(const CanvasBatchData& data, const Batch& batch, int32_t first)
{
    // Needs a valid first and returns at least first + 1, so callers that loop over the runs move
    // forward. The kinds 0, 0, 1, 0 give the runs 0 to 2, 2 to 3 and 3 to 4, each end being
    // exclusive.
    const uint8_t alphaOnly = data.drawCalls[size_t(batch.firstDrawCall + first)].alphaOnly;
    int32_t end = first + 1;
    while (end < batch.drawCallCount && data.drawCalls[size_t(batch.firstDrawCall + end)].alphaOnly == alphaOnly)
        ++end;
    return end;
}

CanvasTextureKind TextureKindOf(const CanvasBatchData& data, const Batch& batch, int32_t drawCall)
{
    return data.drawCalls[size_t(batch.firstDrawCall + drawCall)].alphaOnly != 0 ? CanvasTextureKind::kAlphaOnly
                                                                                   : CanvasTextureKind::kColour;
}

void DrawBatch(GfxDevice& device, Canvas& canvas, const Batch& batch)
{
    Material* material = PPtr<Material>::Dereference(batch.material);
    if (material == nullptr)
        return;
    const CanvasBatchData& data = canvas.GetBatchData();
    ShaderPassContext& context = GetDefaultPassContext();
    SetUnclippedCanvasKeyword(context.keywords, batch.clipsRect == 0);
    for (int32_t pass = 0; pass < material->GetPassCount(); ++pass)
        for (int32_t first = 0, end = 0; first < batch.drawCallCount; first = end)
        {
            end = EndOfTextureKindRun(data, batch, first);
            // The keywords have to be set before SetPass, which receives them through the context.
            // That is why each run has a SetPass of its own in each pass.
            SetCanvasTextureKeywords(context.keywords, TextureKindOf(data, batch, first));
            const ChannelAssigns* channels = material->SetPass(pass, context, 0);
            if (channels == nullptr)
                continue;
            for (int32_t i = first; i < end; ++i)
                DrawCanvasCall(device, data.indexBuffer->GetBuffer(), data.vertexBuffer->GetBuffer(),
                               data.vertexStride, data.vertexDeclaration,
                               ToCanvasDrawCall(data.drawCalls[size_t(batch.firstDrawCall + i)]), *channels);
        }
    // The context is the shared default one, so both keywords are put back and do not carry over
    // into later drawing.
    SetCanvasTextureKeywords(context.keywords, CanvasTextureKind::kAny);
    SetUnclippedCanvasKeyword(context.keywords, false);
}

void DrawOverlayTree(GfxDevice& device, Canvas& canvas, float width, float height)
{
    canvas.WaitForGeometry();
    const CanvasBatchData& data = canvas.GetBatchData();
    const std::vector<Canvas*>& nested = canvas.GetNestedCanvases();
    // With no batches there are no markers to step through, but the nested canvases may still have
    // geometry of their own.
    if (data.batches.empty())
    {
        for (size_t i = 0; i < nested.size(); ++i)
            DrawOverlayTree(device, *nested[i], width, height);
        return;
    }
    size_t next = 0;
    for (size_t b = 0; b < data.batches.size(); ++b)
    {
        const Batch& batch = data.batches[b];
        // Markers and nested canvases are paired by position: the first marker batch draws the
        // first canvas of the sorted list, the next one the second.
        if (batch.nestedCanvas != 0 && next < nested.size())
        {
            DrawOverlayTree(device, *nested[next++], width, height);
            continue;
        }
        // Set for each batch, since a nested canvas drawn in between sets the matrices for itself.
        SetupOverlayMatrices(device, canvas, width, height);
        if (data.vertexBuffer != nullptr && data.indexBuffer != nullptr)
            DrawBatch(device, canvas, batch);
    }
}

// A screen-overlay root and its nested canvases, written in sRGB when the colour
// space is linear.
void DrawOverlayCanvas(GfxDevice& device, Canvas& root, float width, float height)
{
    device.SetSRGBWrite(GetActiveColorSpace() == kLinearColorSpace);
    DrawOverlayTree(device, root, width, height);
    device.SetSRGBWrite(false);
}

// ---- Hand-off to cameras ----

// UI batches neither cast nor receive shadows.
constexpr int32_t kCanvasCastShadows = 0;
constexpr bool kCanvasReceivesShadows = false;

// One renderer for each run of the batch's draw calls whose textures are of one
// kind: the first with the counter, each later one with the next (the runs keep
// their order).
void AddBatchRenderers(Canvas& canvas, const Batch& batch, const Matrix4x4f& matrix, int32_t layer, Camera* camera,
                       uint16_t& counter)
{
    // One box, that of the whole tree under the sorting root, serves all its batches. Bounds with
    // a corner still at the inverted infinities enclose nothing, and then no renderer is made.
    const MinMaxAABB bounds = canvas.GetSortingRoot().GetTreeBounds();
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    if (bounds.m_Min == Vector3f{kInfinity, kInfinity, kInfinity} ||
        bounds.m_Max == Vector3f{-kInfinity, -kInfinity, -kInfinity})
        return;
    const CanvasBatchData& data = canvas.GetBatchData();
    // Stored as centre and half size: 2 to 10 on an axis becomes 6 and 4.
    const AABB box{(bounds.m_Min + bounds.m_Max) * 0.5f, (bounds.m_Max - bounds.m_Min) * 0.5f};
    for (int32_t first = 0; first < batch.drawCallCount;)
    {
        const int32_t end = EndOfTextureKindRun(data, batch, first);
        CanvasBatchIntermediateRenderer* renderer = CanvasBatchIntermediateRenderer::Create(
            canvas.GetIntermediateRenderers(), data.vertexBuffer, data.vertexDeclaration, data.vertexStride,
            data.indexBuffer, matrix, first == 0 ? counter : ++counter, box, batch.material, layer, kCanvasCastShadows,
            kCanvasReceivesShadows, camera);
        // Without a renderer, the remaining runs of the batch are given up as well.
        if (renderer == nullptr)
            return;
        renderer->SetSortKey(canvas.GetSortKey());
        renderer->SetClipsRect(batch.clipsRect != 0);
        renderer->SetTextureKind(TextureKindOf(data, batch, first));
        for (int32_t i = first; i < end; ++i)
        {
            const CanvasDrawCall call = ToCanvasDrawCall(data.drawCalls[size_t(batch.firstDrawCall + i)]);
            renderer->AddSubBatch(call.range, call.properties);
        }
        first = end;
    }
}

void AddBatchesForCamera(Canvas& canvas, Camera* camera, uint16_t& counter, bool force)
{
    // The batches read below come from the geometry jobs. Each nested canvas has its own fence and
    // is waited for when the recursion reaches it.
    canvas.WaitForGeometry();
    // A null camera passes this test and is handed on as it is. With force, a camera that is not
    // added to the managers is served too, which a camera rendered from script relies on.
    if (camera != nullptr && !force && !camera->IsAddedToManagers())
        return;
    GameObject* gameObject = canvas.GetGameObjectPtr();
    // The layer is the canvas's own, while the matrix below is the root canvas's, for nested
    // canvases too.
    const int32_t layer = gameObject != nullptr ? int32_t(gameObject->GetLayer()) : 0;
    Transform* root = TransformOf(canvas.GetRootCanvas());
    const Matrix4x4f matrix = root != nullptr ? root->GetLocalToWorldMatrix() : Matrix4x4f().SetIdentity();
    const CanvasBatchData& data = canvas.GetBatchData();
    const std::vector<Canvas*>& nested = canvas.GetNestedCanvases();
    if (data.batches.empty())
    {
        for (size_t i = 0; i < nested.size(); ++i)
            AddBatchesForCamera(*nested[i], camera, counter, force);
        return;
    }
    size_t next = 0;
    for (size_t b = 0; b < data.batches.size(); ++b)
    {
        const Batch& batch = data.batches[b];
        if (batch.nestedCanvas != 0 && next < nested.size())
        {
            AddBatchesForCamera(*nested[next++], camera, counter, force);
            continue;
        }
        // Raised before use, so a pass starts numbering at 1. AddBatchRenderers raises it once
        // more for each further run: with the counter at 4, a batch of two runs takes 5 and 6, and
        // the next batch starts at 7.
        ++counter;
        AddBatchRenderers(canvas, batch, matrix, layer, camera, counter);
    }
}
} // namespace

void CanvasManager::RenderOverlays(int32_t display)
{
    GfxDevice* device = FindGfxDevice();
    ScreenManager* screen = GetScreenManager();
    if (device == nullptr || screen == nullptr)
        return;
    const float width = float(screen->GetWidth());
    const float height = float(screen->GetHeight());
    device->SetViewport(RoundRectToPixels(Rectf{0.0f, 0.0f, width, height}));
    SetScreenParams(*device, width, height);
    SetGUIZTestMode(kZTestAlways);
    // The overlays are drawn at once, in list order. As their depth test lets everything through,
    // a later root covers an earlier one.
    for (size_t i = 0; i < m_Roots.size(); ++i)
    {
        Canvas& root = *m_Roots[i];
        if (root.GetTargetDisplay() == display && root.GetRenderMode() == Canvas::kScreenOverlay)
            DrawOverlayCanvas(*device, root, width, height);
    }
}

void CanvasManager::AddWorldCanvasesToCameras()
{
    SetGUIZTestMode(kZTestLessEqual);
    // One counter runs on through the canvases and cameras of this pass, so the numbers follow the
    // order of the roots list.
    uint16_t counter = 0;
    const RenderManager& cameras = GetRenderManager();
    for (size_t i = 0; i < m_Roots.size(); ++i)
    {
        if (m_Roots[i]->GetRenderMode() != Canvas::kWorld)
            continue;
        // The canvas is added once for each camera, offscreen ones first. An ID that no longer
        // leads to a camera is passed over.
        for (const RenderManager::CameraList* list : {&cameras.GetOffscreenCameras(), &cameras.GetOnscreenCameras()})
            for (int32_t cameraID : *list)
                if (Camera* camera = PPtr<Camera>::Dereference(cameraID))
                    AddBatchesForCamera(*m_Roots[i], camera, counter, false);
    }
}

void CanvasManager::AddCameraCanvases()
{
    SetGUIZTestMode(kZTestLessEqual);
    uint16_t counter = 0;
    for (size_t i = 0; i < m_Roots.size(); ++i)
        if (m_Roots[i]->GetRenderMode() == Canvas::kScreenCamera)
            AddBatchesForCamera(*m_Roots[i], m_Roots[i]->GetCamera(), counter, false);
}

void CanvasManager::AddCanvasesForCamera(Camera& camera)
{
    SetGUIZTestMode(kZTestLessEqual);
    uint16_t counter = 0;
    for (size_t i = 0; i < m_Roots.size(); ++i)
    {
        // World canvases go to whichever camera is given, a screen-camera canvas only to its own,
        // and overlays to none.
        const int32_t mode = m_Roots[i]->GetRenderMode();
        if (mode == Canvas::kWorld || (mode == Canvas::kScreenCamera && m_Roots[i]->GetCamera() == &camera))
            AddBatchesForCamera(*m_Roots[i], &camera, counter, true);
    }
}

// ---- Hooks ----------------------------------------------------------------------------------------

void CanvasUpdateRectTransformsHook()
{
    if (gCanvasManager != nullptr)
        gCanvasManager->UpdateRectTransforms();
}

void CanvasAlignCameraCanvasesHook()
{
    if (gCanvasManager != nullptr)
        gCanvasManager->AlignCameraCanvases();
}

void CanvasWillRenderHook()
{
    if (gCanvasManager != nullptr)
        gCanvasManager->WillRenderCanvases();
}

void CanvasAddWorldCanvasesHook()
{
    if (gCanvasManager != nullptr)
        gCanvasManager->AddWorldCanvasesToCameras();
}

void CanvasAddCameraCanvasesHook()
{
    if (gCanvasManager != nullptr)
        gCanvasManager->AddCameraCanvases();
}

void CanvasRenderOverlaysHook(int32_t display)
{
    if (gCanvasManager != nullptr)
        gCanvasManager->RenderOverlays(display);
}
} // namespace UI
