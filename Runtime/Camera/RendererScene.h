#pragma once

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <cstdint>

class BaseRenderer;
struct CullResults;
struct SceneCullingParameters;

using SceneHandle = int32_t;
inline constexpr SceneHandle kInvalidSceneHandle = -1;

// One renderer's slot in the scene, read by the culling jobs.
struct SceneNode
{
    BaseRenderer* renderer = nullptr;
    int32_t layer = 0;
    int32_t occlusionIndex = -1;
    int16_t lodSource = 0;
    int16_t lodGroup = 0;
    int32_t lodMask = 0; // 0: not in a LOD group, always passes
    uint8_t needsWillRenderObject = 0;
    uint8_t boundsDirty = 0;
    uint8_t pendingRemoval = 0;
};

// Visibility byte bits of a slot.
enum SceneVisibilityBits : uint8_t
{
    kSceneVisibleThisFrame = 1,
    kSceneVisibleLastFrame = 2,
    kSceneBecameVisibleSent = 4,
};

// The flat table of every renderer that takes part in culling, addressed by handle,
// with the world bounds and visibility bytes beside it. Main thread only; culling
// jobs read the arrays while the main thread waits for them.
class RendererScene
{
public:
    RendererScene();
    ~RendererScene();
    RendererScene(const RendererScene&) = delete;
    RendererScene& operator=(const RendererScene&) = delete;

    // The new handle, or -1 while additions are blocked.
    SceneHandle AddRenderer(BaseRenderer& renderer);
    // The renderer of the slot (also when its removal is deferred), null for a bad handle.
    BaseRenderer* RemoveRenderer(SceneHandle handle);
    void BlockAddRemove(bool block) { m_BlockCounter += block ? 1 : -1; }
    bool IsAddRemoveBlocked() const { return m_BlockCounter > 0; }

    void UpdateDirtyBounds();
    void QueueDirtyBounds(SceneHandle handle);
    void BeginCameraRender() {}
    // Carries out the removals deferred during the camera, highest handle first.
    void EndCameraRender();
    // Marks the slots a camera saw and sends BecameVisible once per frame.
    void OnRenderersCulled(const CullResults& results);
    // Frame start: BecameInvisible for renderers no camera saw last frame.
    void EndFrameVisibility();
    void StorePreviousWorldMatrices();
    // Frame end: the draw requests without a camera were for this frame only,
    // drawn or not.
    void EndOfFrame();

    int32_t GetRendererCount() const { return int32_t(m_Nodes.size()); }
    int32_t GetStaticCount() const { return 0; } // no occlusion data in this program
    int32_t GetDynamicCount() const { return GetRendererCount() - GetStaticCount(); }
    SceneNode* GetNodes() { return m_Nodes.data(); }
    const AABB* GetBounds() const { return m_Bounds.data(); }
    SceneNode& GetNode(SceneHandle handle) { return m_Nodes[size_t(handle)]; }
    AABB& GetBoundsOf(SceneHandle handle) { return m_Bounds[size_t(handle)]; }
    uint8_t GetVisibility(SceneHandle handle) const { return m_Visibility[size_t(handle)]; }

private:
    void RemoveNow(SceneHandle handle);

    dynamic_array<SceneHandle> m_PendingRemovals;
    dynamic_array<SceneNode> m_Nodes;
    dynamic_array<AABB> m_Bounds;
    dynamic_array<uint8_t> m_Visibility;
    dynamic_array<SceneHandle> m_DirtyBounds;
    int32_t m_BlockCounter = 0;
};

RendererScene& GetRendererScene();
