/*
 * Keeps the renderers that culling works on in parallel arrays of nodes, world bounds and
 * visibility bytes, with the handle as the index into all three. A removal fills the hole with the
 * last slot and tells a moved Renderer its new handle, so a handle stored elsewhere can go stale.
 * While the block counter is above zero, additions are refused and removals wait for
 * EndCameraRender. Culling results arrive through a global callback and set visibility bits, which
 * EndFrameVisibility ages.
 */
#include "Runtime/Camera/RendererScene.h"

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Logging/LogAssert.h"

#include <algorithm>

namespace
{
void RenderersCulledCallback(CullResults& results, const SceneCullingParameters&)
{
    GetRendererScene().OnRenderersCulled(results);
}

// Tells a renderer component which slot it moved to.
void SetHandleOfRenderer(BaseRenderer* renderer, SceneHandle handle)
{
    // Types from the intermediate one upwards are not treated as Renderer components, so the cast
    // is skipped and their handles are not updated.
    if (renderer != nullptr && renderer->GetRendererType() < kRendererTypeIntermediate)
        static_cast<Renderer*>(renderer)->SetSceneHandle(handle);
}
} // namespace

RendererScene& GetRendererScene()
{
    // Never destroyed: at exit the labelled allocators may end before it, and its
    // lists would be lost rather than freed.
    static RendererScene* scene = new RendererScene();
    return *scene;
}

RendererScene::RendererScene()
    : m_PendingRemovals(kMemRenderer), m_Nodes(kMemRenderer), m_Bounds(kMemRenderer), m_Visibility(kMemRenderer),
      m_DirtyBounds(kMemRenderer)
{
    GetGlobalCallbacks().renderersCulled.Register(&RenderersCulledCallback);
}

RendererScene::~RendererScene()
{
    GetGlobalCallbacks().renderersCulled.Unregister(&RenderersCulledCallback);
}

// ---- Membership ----------------------------------------------------------------------------

SceneHandle RendererScene::AddRenderer(BaseRenderer& renderer)
{
    // Growing the arrays could move them under a running walk. Nothing is queued here, so the
    // caller has to add the renderer again later.
    if (m_BlockCounter > 0)
        return kInvalidSceneHandle;
    renderer.RefreshTransformInfoIfDirty();
    renderer.StorePreviousWorldMatrix();
    SceneNode node;
    node.renderer = &renderer;
    node.layer = renderer.GetLayer();
    m_Nodes.push_back(node);
    m_Bounds.push_back(renderer.GetWorldBounds());
    m_Visibility.push_back(0);
    return SceneHandle(m_Nodes.size() - 1);
}

BaseRenderer* RendererScene::RemoveRenderer(SceneHandle handle)
{
    ROVED_CHECK(handle >= 0 && handle < GetRendererCount(), nullptr, "Invalid SceneHandle");
    BaseRenderer* renderer = m_Nodes[size_t(handle)].renderer;
    if (m_BlockCounter > 0)
    {
        // The slot keeps its renderer until EndCameraRender, so visibility walks still reach it. A
        // handle removed twice is queued twice.
        m_PendingRemovals.push_back(handle);
        m_Nodes[size_t(handle)].pendingRemoval = 1;
        return renderer;
    }
    RemoveNow(handle);
    return renderer;
}

void RendererScene::RemoveNow(SceneHandle handle)
{
    // Static slots are emptied in place, so later indices stay put; GetStaticCount() returns 0, so
    // removals take the path below.
    if (handle < GetStaticCount())
    {
        m_Visibility[size_t(handle)] = 0;
        m_Nodes[size_t(handle)].renderer = nullptr;
        m_Nodes[size_t(handle)].boundsDirty = 0;
        return;
    }
    const SceneHandle last = GetRendererCount() - 1;
    if (handle != last && m_Nodes[size_t(last)].renderer != nullptr)
    {
        m_Nodes[size_t(handle)] = m_Nodes[size_t(last)];
        m_Bounds[size_t(handle)] = m_Bounds[size_t(last)];
        m_Visibility[size_t(handle)] = m_Visibility[size_t(last)];
        // The dirty list still names the old index. With 5 slots, removing 1 while 4 is dirty
        // queues 1, and UpdateDirtyBounds skips the 4 as out of range.
        if (m_Nodes[size_t(handle)].boundsDirty != 0)
            m_DirtyBounds.push_back(handle);
        SetHandleOfRenderer(m_Nodes[size_t(handle)].renderer, handle);
    }
    m_Nodes.pop_back();
    m_Bounds.pop_back();
    m_Visibility.pop_back();
}

void RendererScene::EndCameraRender()
{
    if (m_PendingRemovals.empty())
        return;
    dynamic_array<SceneHandle> removals(kMemRenderer);
    removals.swap(m_PendingRemovals);
    // Sorting also puts repeats side by side. With 7 slots, {5, 2, 5} becomes {2, 5, 5}: 5 goes
    // once and receives slot 6's node, then 2 receives that node from slot 5, leaving 5 slots.
    std::sort(removals.begin(), removals.end());
    // Highest first, so moving the last slot never disturbs a handle still waiting.
    for (size_t i = removals.size(); i-- > 0;)
        if (i + 1 == removals.size() || removals[i] != removals[i + 1])
            if (removals[i] < GetRendererCount())
                RemoveNow(removals[i]);
}

// ---- Bounds ------------------------------------------------------------------------------------

void RendererScene::QueueDirtyBounds(SceneHandle handle)
{
    SceneNode& node = m_Nodes[size_t(handle)];
    if (node.boundsDirty != 0)
        return;
    node.boundsDirty = 1;
    m_DirtyBounds.push_back(handle);
}

void RendererScene::UpdateDirtyBounds()
{
    for (SceneHandle handle : m_DirtyBounds)
    {
        // Removals leave stale entries, out of range or naming a node that is now clean, so the
        // node's flag decides whether work is due.
        if (handle < 0 || handle >= GetRendererCount())
            continue;
        SceneNode& node = m_Nodes[size_t(handle)];
        if (node.boundsDirty == 0 || node.renderer == nullptr)
            continue;
        node.renderer->RefreshTransformInfoIfDirty();
        m_Bounds[size_t(handle)] = node.renderer->GetWorldBounds();
        node.boundsDirty = 0;
    }
    m_DirtyBounds.clear();
}

// ---- Visibility ---------------------------------------------------------------------------------

void RendererScene::OnRenderersCulled(const CullResults& results)
{
    const int32_t staticCount = GetStaticCount();
    const IndexList& staticList = results.visible[kRendererGroupStatic];
    for (int32_t i = 0; i < staticList.size; ++i)
        m_Visibility[size_t(staticList.indices[i])] |= kSceneVisibleThisFrame;
    const IndexList& dynamicList = results.visible[kRendererGroupDynamic];
    for (int32_t i = 0; i < dynamicList.size; ++i)
        m_Visibility[size_t(staticCount + dynamicList.indices[i])] |= kSceneVisibleThisFrame;

    BlockAddRemove(true);
    for (size_t slot = 0; slot < m_Visibility.size(); ++slot)
    {
        // An exact match, not a bit test: a slot also seen last frame holds 3 and one notified for
        // an earlier camera holds 5, so neither is notified again.
        if (m_Visibility[slot] != kSceneVisibleThisFrame)
            continue;
        m_Visibility[slot] |= kSceneBecameVisibleSent;
        if (BaseRenderer* renderer = m_Nodes[slot].renderer)
            renderer->BecameVisible();
    }
    BlockAddRemove(false);
}

void RendererScene::EndFrameVisibility()
{
    // Scripts answering OnBecameInvisible may disable renderers: their removal waits
    // until the walk is over, so no slot moves under it.
    BlockAddRemove(true);
    for (size_t slot = 0; slot < m_Visibility.size(); ++slot)
    {
        if (m_Visibility[slot] == kSceneVisibleLastFrame)
            if (BaseRenderer* renderer = m_Nodes[slot].renderer)
                renderer->BecameInvisible();
        // This frame's bit becomes last frame's and the sent bit drops: 5 and 3 turn into 2, and 2
        // into 0. A slot still at 2 on the next call was not seen in between.
        m_Visibility[slot] = uint8_t((m_Visibility[slot] & kSceneVisibleThisFrame) << 1);
    }
    BlockAddRemove(false);
    EndCameraRender();
}

void RendererScene::EndOfFrame()
{
    GetSceneIntermediateRenderers().Clear(0);
}

void RendererScene::StorePreviousWorldMatrices()
{
    // A static slot emptied by RemoveNow would have a null renderer.
    for (SceneNode& node : m_Nodes)
        if (node.renderer != nullptr)
            node.renderer->StorePreviousWorldMatrix();
}
