#pragma once

#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/DynamicPropertySheet.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <cstdint>

class Camera;
class GfxDevice;
class Shader;
class SharedMaterialData;
struct ChannelAssigns;
struct ShaderPassContext;
namespace Shading
{
class Pass;
struct GrabPassCache;
} // namespace Shading

// ---- Render node batcher -----------------------------------------------------------------------
// How a loop submits nodes for one applied pass: consecutive nodes that share their
// callbacks and may be batched are drawn by one batch call, everything else at
// once. Per-object values the loop sets go to the per-batch sheet, which is flushed
// to the device before drawing. One batcher belongs to one job.
class RenderNodeBatcher
{
public:
    RenderNodeBatcher(GfxDevice& device, RenderNodeQueue& queue, bool dynamicBatchingAllowed);
    ~RenderNodeBatcher();
    RenderNodeBatcher(const RenderNodeBatcher&) = delete;
    RenderNodeBatcher& operator=(const RenderNodeBatcher&) = delete;

    // Applies the material's pass and keeps it as the batch pass; null when the pass
    // cannot be used (nothing is drawn until a pass applies).
    const ChannelAssigns* ApplyPass(const SharedMaterialData& material, const Shader* shader, Shading::Pass& pass,
                                    ShaderPassContext& context, bool noDynamicBatching);
    // Grab passes applied from here on grab through the camera's cache: each name
    // once for the camera (null: at every application).
    void SetGrabPassCache(Shading::GrabPassCache* cache, const Camera* camera)
    {
        m_GrabCache = cache;
        m_GrabCamera = camera;
    }
    // Keeps an already applied pass state as the batch pass.
    void SetAppliedPass(const ChannelAssigns* state, bool passCanBatch, bool noDynamicBatching);

    void Add(uint32_t nodeIndex, uint32_t subsetIndex);
    void Flush();
    // Applies the pass without keeping it and draws the node at once, through its
    // alternate callback when asked for and present.
    void RenderSingle(const SharedMaterialData& material, const Shader* shader, Shading::Pass& pass,
                      ShaderPassContext& context, uint32_t nodeIndex, uint32_t subsetIndex, bool useAlternate);

    // Per-object values: the device's built-in block and the batch sheet both get it.
    void SetBuiltinVector(int32_t builtinIndex, FastPropertyName name, const Vector4f& value);
    DynamicPropertySheet& GetBatchSheet() { return m_BatchSheet; }
    GfxDevice& GetDevice() { return m_Device; }
    RenderNodeQueue& GetQueue() { return m_Queue; }
    size_t GetPendingCount() const { return m_Pending.size(); }
    const ChannelAssigns* GetAppliedPass() const { return m_AppliedPass; }
    // The custom property-sheet hash of the first pending node.
    uint32_t GetBatchPropertyHash() const { return m_BatchPropertyHash; }

private:
    void FlushBatchSheet();
    const ChannelAssigns* ApplyMaterialPass(const SharedMaterialData& material, const Shader* shader,
                                            Shading::Pass& pass, ShaderPassContext& context);
    void DrawNode(uint32_t nodeIndex, uint32_t subsetIndex, bool useAlternate);

    GfxDevice& m_Device;
    RenderNodeQueue& m_Queue;
    DynamicPropertySheet m_BatchSheet;
    // Consecutive nodes of the batch: their indices, as the batch callback takes them.
    dynamic_array<int32_t> m_Pending{kMemTempAlloc};
    uint32_t m_FirstPendingSubset = 0;
    bool m_DynamicBatchingAllowed;
    RenderNode::RenderCallback m_RenderCallback = nullptr;
    RenderNode::BatchCallback m_BatchCallback = nullptr;
    const ChannelAssigns* m_AppliedPass = nullptr;
    bool m_PassCanBatch = false;
    bool m_NoDynamicBatching = false;
    uint32_t m_BatchPropertyHash = 0;
    Shading::GrabPassCache* m_GrabCache = nullptr;
    const Camera* m_GrabCamera = nullptr;
};

// Sets "roved_WorldTransformParams".w: -1 for mirrored transforms, else +1.
void SetWorldTransformFlip(GfxDevice& device, bool flipped);
