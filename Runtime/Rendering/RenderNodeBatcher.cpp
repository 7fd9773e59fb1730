/*
 * Collects consecutive render nodes under one applied pass and draws them together through their
 * shared batch callback. Callers apply a pass, set per-object values, call Add for each node and
 * finish with Flush. Pending nodes are stored as indices only and drawn with whatever pass is kept
 * at flush time, so Flush has to come before the next ApplyPass or SetAppliedPass.
 */
#include "Runtime/Rendering/RenderNodeBatcher.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/ShaderRuntime/ShaderObjects.h"
#include "Runtime/Shaders/BuiltinShaderParamNames.h"

namespace
{
// Starting capacity, not a batch limit: no flush is triggered by the number of pending nodes.
constexpr size_t kReservedPendingNodes = 128;
} // namespace

RenderNodeBatcher::RenderNodeBatcher(GfxDevice& device, RenderNodeQueue& queue, bool dynamicBatchingAllowed)
    : m_Device(device), m_Queue(queue), m_BatchSheet(kMemTempAlloc), m_DynamicBatchingAllowed(dynamicBatchingAllowed)
{
    m_Pending.reserve(kReservedPendingNodes);
}

// Nodes still pending here are dropped undrawn, so the owner calls Flush before the batcher goes.
RenderNodeBatcher::~RenderNodeBatcher() = default;

const ChannelAssigns* RenderNodeBatcher::ApplyMaterialPass(const SharedMaterialData& material, const Shader* shader,
                                                           Shading::Pass& pass, ShaderPassContext& context)
{
    // The cache takes part only for a grab pass with a camera set; otherwise it stays null and the
    // pass is applied without one.
    Shading::GrabPassCache* cache = pass.GetKind() == Shading::kPassGrab && m_GrabCamera ? m_GrabCache : nullptr;
    if (cache != nullptr)
        Shading::GrabPassCache::Prepare(*cache, pass, *m_GrabCamera);
    return SharedMaterialData::ApplyPass(material, context, shader, &pass, cache);
}

const ChannelAssigns* RenderNodeBatcher::ApplyPass(const SharedMaterialData& material, const Shader* shader,
                                                   Shading::Pass& pass, ShaderPassContext& context,
                                                   bool noDynamicBatching)
{
    const ChannelAssigns* state = ApplyMaterialPass(material, shader, pass, context);
    SetAppliedPass(state, state != nullptr, noDynamicBatching);
    return state;
}

void RenderNodeBatcher::SetAppliedPass(const ChannelAssigns* state, bool passCanBatch, bool noDynamicBatching)
{
    m_AppliedPass = state;
    // A null state overrides passCanBatch, and Add then ignores nodes until a usable pass is kept.
    m_PassCanBatch = state != nullptr && passCanBatch;
    m_NoDynamicBatching = noDynamicBatching;
}

void RenderNodeBatcher::FlushBatchSheet()
{
    if (!m_BatchSheet.CommitChanges())
        return;
    m_Device.SetShaderPropertiesCopied(m_BatchSheet);
    m_BatchSheet.Clear(true);
}

void RenderNodeBatcher::DrawNode(uint32_t nodeIndex, uint32_t subsetIndex, bool useAlternate)
{
    RenderNode& node = m_Queue.GetNode(int32_t(nodeIndex));
    // A node without an alternate callback falls back to its normal one, so asking for the
    // alternate never loses the draw.
    RenderNode::RenderCallback callback =
        useAlternate && node.alternateRenderCallback != nullptr ? node.alternateRenderCallback : node.renderCallback;
    if (callback == nullptr)
        return;
    m_Device.SetWorldMatrixAndType(node.worldMatrix, node.transformType);
    callback(m_Queue, int32_t(nodeIndex), const_cast<ChannelAssigns*>(m_AppliedPass), int32_t(subsetIndex));
}

void RenderNodeBatcher::Add(uint32_t nodeIndex, uint32_t subsetIndex)
{
    if (m_AppliedPass == nullptr)
        return;
    FlushBatchSheet();
    const RenderNode& node = m_Queue.GetNode(int32_t(nodeIndex));
    if (node.renderCallback != m_RenderCallback || node.batchCallback != m_BatchCallback)
    {
        // The pending nodes belong to the old callbacks, so they are drawn before the new pair is
        // stored.
        Flush();
        m_RenderCallback = node.renderCallback;
        m_BatchCallback = node.batchCallback;
    }
    if (!m_PassCanBatch || (node.kind & kRenderNodeMayBatch) == 0 || node.batchCallback == nullptr)
    {
        // Keeps submission order: with A and B pending, an unbatchable C is drawn after both.
        Flush();
        DrawNode(nodeIndex, subsetIndex, false);
        return;
    }
    if (m_Pending.empty())
    {
        // Taken from the first node only. Later nodes are not compared with it, so a caller that
        // splits batches by property sheet reads the hash and flushes itself.
        m_BatchPropertyHash = node.propertySheetHash[0];
        m_FirstPendingSubset = subsetIndex;
    }
    m_Pending.push_back(int32_t(nodeIndex));
}

void RenderNodeBatcher::Flush()
{
    if (m_Pending.empty())
        return;
    // A lone node skips the batch callback and is drawn with its own subset.
    if (m_Pending.size() == 1)
        DrawNode(uint32_t(m_Pending[0]), m_FirstPendingSubset, false);
    else
    {
        const RenderNode& first = m_Queue.GetNode(m_Pending[0]);
        first.batchCallback(m_Queue, m_Pending.data(), int32_t(m_Pending.size()),
                            const_cast<ChannelAssigns*>(m_AppliedPass), m_DynamicBatchingAllowed && !m_NoDynamicBatching);
    }
    m_Pending.clear();
}

void RenderNodeBatcher::RenderSingle(const SharedMaterialData& material, const Shader* shader, Shading::Pass& pass,
                                     ShaderPassContext& context, uint32_t nodeIndex, uint32_t subsetIndex,
                                     bool useAlternate)
{
    const ChannelAssigns* state = ApplyMaterialPass(material, shader, pass, context);
    // Runs before the null check, so the sheet's values are handed over even when the pass cannot
    // be used.
    FlushBatchSheet();
    if (state == nullptr)
        return;
    const ChannelAssigns* batchPass = m_AppliedPass;
    // DrawNode reads the pass from this member, so it is swapped for one draw and then put back
    // for later Add and Flush calls.
    m_AppliedPass = state;
    DrawNode(nodeIndex, subsetIndex, useAlternate);
    m_AppliedPass = batchPass;
}

void RenderNodeBatcher::SetBuiltinVector(int32_t builtinIndex, FastPropertyName name, const Vector4f& value)
{
    m_Device.GetBuiltinValues().vectors[builtinIndex] = value;
    m_BatchSheet.SetChangedVector(name, value);
}

void SetWorldTransformFlip(GfxDevice& device, bool flipped)
{
    // Looked up once, on the first call; if the name is not a built-in vector the index stays -1
    // and every call does nothing.
    static const int32_t index = [] {
        int32_t found = -1;
        IsBuiltinVectorParam("roved_WorldTransformParams", &found);
        return found;
    }();
    if (index >= 0)
        device.GetBuiltinValues().vectors[index].w = flipped ? -1.0f : 1.0f;
}
