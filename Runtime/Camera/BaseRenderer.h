#pragma once

#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"

#include <cstdint>

class ShaderPropertySheet;
class ThreadSharedObject;

// ---- Sort key ----------------------------------------------------------------------------
// Orders by sorting layer value, then by sorting order, both signed 16-bit, when the
// keys are compared as unsigned numbers.
constexpr uint32_t ComputeRendererSortKey(int16_t sortingLayerValue, int16_t sortingOrder)
{
    return ((uint32_t(uint16_t(sortingLayerValue)) << 16) ^ 0x80000000u) | uint32_t(uint16_t(sortingOrder + 0x8000));
}

// ---- Materials -----------------------------------------------------------------------------
// What render-node preparation asks of the material system: the counted shared data of
// a material (one reference taken) with its custom render queue, or null when the
// material has none; and the default material's data for unresolved references.
// The job form neither loads a material nor builds its data: it answers false when
// the slot is empty or its material is not live or its data is not ready (else
// true, with the data referenced).
struct RenderNodeMaterialSource
{
    ThreadSharedObject* (*acquireMaterialData)(int32_t materialInstanceID, int32_t& customRenderQueue) = nullptr;
    ThreadSharedObject* (*acquireDefaultMaterialData)() = nullptr;
    bool (*tryAcquireMaterialDataInJob)(int32_t materialInstanceID, int32_t& customRenderQueue,
                                        ThreadSharedObject*& data) = nullptr;
};
// Installed by the material system; without one every material draws as the default.
void SetRenderNodeMaterialSource(const RenderNodeMaterialSource* source);

// ---- Light probe proxy volumes -----------------------------------------------------------------
// What render-node preparation asks of the lighting module: the proxy volume index a
// renderer uses, or -1 (no volume, or its light-probe usage is not the proxy volume).
class BaseRenderer;
using RenderNodeProbeVolumeLookup = int32_t (*)(const BaseRenderer& renderer);
// Installed with the proxy-volume manager; without one no renderer finds a volume.
void SetRenderNodeProbeVolumeLookup(RenderNodeProbeVolumeLookup lookup);

// ---- Light probes ---------------------------------------------------------------------------
// What render-node preparation asks of the lighting module: the light-probe cell
// holding the position, searched from the cell given (in/out), and its weights;
// false when the scene has no probe cells.
struct Vector3f;
using RenderNodeLightProbeLookup = bool (*)(const Vector3f& position, int32_t& cell, float weights[4], float& t);
// Installed with the render settings class; without one nodes carry no probe cell.
void SetRenderNodeLightProbeLookup(RenderNodeLightProbeLookup lookup);

// ---- Reflection probes ----------------------------------------------------------------------
// What render-node preparation asks of the reflection-probe manager: from the
// renderer's probe anchor (null: none) and world bounds, the box the node's probes
// are chosen by and its two probe indices (-1 none; the first is the anchor's own
// probe when the anchor carries one).
class Transform;
using RenderNodeReflectionProbeLookup = void (*)(const Transform* anchor, const AABB& worldBounds, AABB& lookupBox,
                                                 int16_t probeIndices[2]);
// Installed with the reflection-probe manager; without one the box is the bounds.
void SetRenderNodeReflectionProbeLookup(RenderNodeReflectionProbeLookup lookup);

// ---- Renderer base ---------------------------------------------------------------------------
// What culling and drawing need of a renderer's transform.
struct RendererTransformInfo
{
    Matrix4x4f worldMatrix = Matrix4x4f().SetIdentity();
    Matrix4x4f previousWorldMatrix = Matrix4x4f().SetIdentity();
    AABB worldBounds{};
    AABB localBounds{};
    uint32_t transformType = 0;
};

// Where PrepareRenderNode writes: the node index and the page cursor of its job.
struct RenderNodePreparationEntry
{
    BaseRenderer* renderer = nullptr;
    float lodFade = 0.0f;
    int32_t nodeIndex = 0;
    RenderNodePageAllocator* pages = nullptr;
    RenderNodePageAllocator::Cursor* cursor = nullptr;
};

inline constexpr int32_t kRendererTypeIntermediate = 9;
inline constexpr int32_t kRendererTypeCount = 16;

// Anything culling and the render loops can draw: renderer components and the
// intermediate renderers of one frame. It writes itself into a render node.
class BaseRenderer
{
public:
    explicit BaseRenderer(int32_t rendererType);
    virtual ~BaseRenderer();

    // Fills the node at the entry's index and returns that index, or -1 when this
    // renderer has nothing to draw.
    virtual int32_t PrepareRenderNode(RenderNode* nodes, const RenderNodePreparationEntry& entry);
    // The form for preparation jobs: no object is loaded, no material data built and
    // no probe looked up (the node uses none). False, with nothing referenced, when a
    // material is not ready: the main thread prepares the renderer instead.
    virtual bool PrepareRenderNodeInJob(RenderNode* nodes, const RenderNodePreparationEntry& entry);
    // Runs its type's visible-renderer callbacks for it alone with the current camera.
    virtual void InvokeVisibleCallbacks();
    virtual void BecameVisible() { m_RendererFlags |= kRendererVisible; }
    virtual void BecameInvisible() { m_RendererFlags &= ~kRendererVisible; }
    virtual int32_t GetLayer() const = 0;
    virtual int32_t GetMaterialCount() const = 0;
    virtual int32_t GetMaterial(int32_t index) const = 0; // the material's instance ID
    virtual int32_t GetSubsetIndex(int32_t index) const { return index; }
    virtual int32_t GetStaticBatchIndex() const { return 0; }
    virtual void StorePreviousWorldMatrix() { m_TransformInfo.previousWorldMatrix = m_TransformInfo.worldMatrix; }
    virtual void UpdateTransformInfo() = 0;
    // The instance ID of the component behind it, 0 for intermediate renderers.
    virtual int32_t GetRendererInstanceID() const { return 0; }

    int32_t GetRendererType() const { return int32_t(m_RendererFlags & kRendererTypeMask); }
    uint32_t GetFlags() const { return m_RendererFlags; }
    int32_t GetCastShadows() const { return int32_t((m_RendererFlags & kRendererCastShadowsMask) >> kRendererCastShadowsShift); }
    int32_t GetLightProbeUsage() const
    {
        return int32_t((m_RendererFlags & kRendererLightProbeUsageMask) >> kRendererLightProbeUsageShift);
    }
    void SetFlagField(uint32_t mask, uint32_t shift, uint32_t value) { m_RendererFlags = (m_RendererFlags & ~mask) | ((value << shift) & mask); }
    bool IsVisibleInScene() const { return (m_RendererFlags & kRendererVisible) != 0; }
    uint32_t GetSortKey() const { return m_SortKey; }

    // Recomputes the transform info when the transform or the bounds changed.
    void RefreshTransformInfoIfDirty();
    const RendererTransformInfo& GetTransformInfo() const { return m_TransformInfo; }
    const AABB& GetWorldBounds() const { return m_TransformInfo.worldBounds; }
    void SetTransformDirty() { m_TransformDirty = 1; }
    void SetBoundsDirty() { m_BoundsDirty = 1; }

    ShaderPropertySheet* GetCustomProperties() const { return m_CustomProperties; }

    // Indices into the baked lightmaps and the realtime atlases; 0xFFFF is none
    // and 0xFFFE is reserved.
    uint16_t GetLightmapIndex() const { return m_LightmapIndex; }
    void SetLightmapIndex(uint16_t index) { m_LightmapIndex = index; }
    uint16_t GetDynamicLightmapIndex() const { return m_DynamicLightmapIndex; }
    // The baked lightmap's scale (x, y) and offset (z, w) of the renderer's UVs.
    const float* GetLightmapScaleOffset() const { return m_LightmapScaleOffset; }
    // The light-probe cell found last (a start hint for lookups nearby), -1 none.
    int32_t GetLightProbeHint() const { return m_LightProbeHint; }
    // The game object whose proxy volume lights this renderer instead of its own.
    int32_t GetLightProbeVolumeOverride() const { return m_LightProbeVolumeOverride; }
    void SetDynamicLightmapIndex(uint16_t index) { m_DynamicLightmapIndex = index; }

protected:
    RendererTransformInfo m_TransformInfo;
    uint32_t m_SortKey = ComputeRendererSortKey(0, 0);
    ShaderPropertySheet* m_CustomProperties = nullptr; // counted
    float m_LightmapScaleOffset[4] = {1.0f, 1.0f, 0.0f, 0.0f};
    float m_DynamicLightmapScaleOffset[4] = {1.0f, 1.0f, 0.0f, 0.0f};
    uint16_t m_LightmapIndex = 0xFFFF;
    uint16_t m_DynamicLightmapIndex = 0xFFFF;
    int32_t m_LightProbeHint = -1;
    uint32_t m_RendererFlags = 0;
    uint8_t m_TransformDirty = 1;
    uint8_t m_BoundsDirty = 1;
    int32_t m_LightProbeVolumeOverride = 0;
    int32_t m_ProbeAnchor = 0;

private:
    RenderNode& FillNodeFromRenderer(RenderNode* nodes, const RenderNodePreparationEntry& entry);
    void FillProbes(RenderNode& node);
    void AllocateMaterialArrays(RenderNode& node, const RenderNodePreparationEntry& entry);
    void FillMaterials(RenderNode& node, const RenderNodePreparationEntry& entry);
    bool TryFillMaterialsInJob(RenderNode& node, const RenderNodePreparationEntry& entry);
};
