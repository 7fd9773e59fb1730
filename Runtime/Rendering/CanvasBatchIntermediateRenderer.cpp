/*
 * Hands one canvas batch to a camera's draw requests for a frame and draws it later from data of
 * its own. Create takes a block from a pool and an array of draw calls from a spare list,
 * AddSubBatch fills that array, and PrepareRenderNode copies it into the frame's pages with a
 * second set of references. DrawNode then issues the calls and ReleaseNode drops the node's
 * references; both work from the copy, so neither needs the renderer. Destroy returns the block to
 * the pool and the array to the spare list.
 */
#include "Runtime/Rendering/CanvasBatchIntermediateRenderer.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Allocator/StaticObjectHolder.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/SharedGfxBuffer.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/Containers/FixedBlockPool.h"

#include <algorithm>
#include <new>

void DrawCanvasCall(GfxDevice& device, GfxBuffer* indexBuffer, GfxBuffer* vertexBuffer, uint32_t stride,
                    VertexDeclaration* declaration, const CanvasDrawCall& call, const ChannelAssigns& channels)
{
    // A missing buffer skips the call before anything on the device is touched.
    if (indexBuffer == nullptr || vertexBuffer == nullptr)
        return;
    if (call.properties != nullptr)
        device.SetShaderPropertiesCopied(*call.properties);
    const VertexStreamSource stream{vertexBuffer, stride};
    device.DrawBuffers(indexBuffer, &stream, 1, &call.range, 1, declaration, channels);
}

namespace canvas_batch_renderer
{
constexpr int32_t kPoolAllocationSize = 64 * 1024;

FixedBlockPool& RendererPool()
{
    // Made on the first call and kept for every later one. Its block size is exactly one renderer,
    // so Create can construct in place and Destroy must hand the block back here.
    static FixedBlockPool* pool = [] {
        auto* created = NewWithLabel<FixedBlockPool>(kMemPoolAlloc, 0, "CanvasBatchIntermediateRenderer",
                                                     int32_t(sizeof(CanvasBatchIntermediateRenderer)),
                                                     kPoolAllocationSize, kMemPoolAlloc);
        FixedBlockPool::Register(created);
        return created;
    }();
    return *pool;
}

// The renderers' arrays of draw calls not in use, kept with their room.
class SpareDrawCallArrays
{
public:
    // Frees just the arrays lying idle here; one handed out by Take belongs to its renderer until
    // GiveBack.
    ~SpareDrawCallArrays()
    {
        for (dynamic_array<CanvasDrawCall>* calls : m_Spare)
            DeleteWithLabel(calls, kMemRenderer);
    }
    dynamic_array<CanvasDrawCall>* Take()
    {
        if (m_Spare.empty())
            return NewWithLabel<dynamic_array<CanvasDrawCall>>(kMemRenderer, kMemRenderer);
        dynamic_array<CanvasDrawCall>* calls = m_Spare.back();
        m_Spare.pop_back();
        return calls;
    }
    // Clearing drops the elements but releases no sheet they point to, so the caller must have
    // released those first, as the destructor does through ReleaseBatchData.
    void GiveBack(dynamic_array<CanvasDrawCall>* calls)
    {
        calls->clear();
        m_Spare.push_back(calls);
    }

private:
    dynamic_array<dynamic_array<CanvasDrawCall>*> m_Spare{kMemRenderer};
};

// What a canvas node draws from, in the frame's pages: its own references to the
// buffers and the calls' sheets, so the renderer may go before the node is drawn.
struct CanvasBatchNodeData
{
    // These pointers are counted by hand: the struct lives in page memory and has no destructor,
    // so ReleaseNode must drop what PrepareRenderNode added.
    SharedGfxBuffer* vertexBuffer;
    SharedGfxBuffer* indexBuffer;
    uint32_t vertexStride;
    // Not counted; the declaration must outlive the node.
    VertexDeclaration* declaration;
    int32_t drawCallCount;
    CanvasDrawCall* drawCalls;
};

StaticObjectHolder<SpareDrawCallArrays> gSpareDrawCalls(kMemRenderer, "CanvasBatchDrawCalls", "Rendering",
                                                         StaticObjectCreation::OnFirstAccess);
} // namespace canvas_batch_renderer

CanvasBatchIntermediateRenderer* CanvasBatchIntermediateRenderer::Create(
    CanvasList& canvasRenderers, SharedGfxBuffer* vertexBuffer, VertexDeclaration* declaration, uint32_t vertexStride,
    SharedGfxBuffer* indexBuffer, const Matrix4x4f& matrix, uint16_t batchCounter, const AABB& bounds,
    int32_t materialInstanceID, int32_t layer, int32_t castShadows, bool receiveShadows, Camera* camera)
{
    void* block = canvas_batch_renderer::RendererPool().Allocate();
    // The pool had no block; nothing has been referenced or linked yet, so there is nothing to
    // undo.
    if (block == nullptr)
        return nullptr;
    auto* renderer = new (block) CanvasBatchIntermediateRenderer();
    // Must be set before the renderer is used or destroyed, because the draw call accessors and
    // the destructor read through this pointer unchecked.
    renderer->m_DrawCalls = canvas_batch_renderer::gSpareDrawCalls.Get()->Take();
    renderer->Initialize(matrix, bounds, materialInstanceID, layer, castShadows, receiveShadows);
    renderer->m_VertexBuffer = vertexBuffer;
    renderer->m_IndexBuffer = indexBuffer;
    if (vertexBuffer != nullptr)
        vertexBuffer->AddRef();
    if (indexBuffer != nullptr)
        indexBuffer->AddRef();
    renderer->m_Declaration = declaration;
    renderer->m_VertexStride = vertexStride;
    renderer->m_BatchCounter = batchCounter;
    canvasRenderers.InsertBefore(renderer->m_AssetLink);
    (camera != nullptr ? camera->GetIntermediateRenderers() : GetSceneIntermediateRenderers()).Add(*renderer);
    return renderer;
}

CanvasBatchIntermediateRenderer::~CanvasBatchIntermediateRenderer()
{
    ReleaseBatchData();
    canvas_batch_renderer::gSpareDrawCalls.Get()->GiveBack(m_DrawCalls);
}

// May run twice, first from OnAssetDeleted and then from the destructor: the emptied array and the
// null buffers leave the second run nothing to release. With no calls left, PrepareRenderNode
// gives -1.
void CanvasBatchIntermediateRenderer::ReleaseBatchData()
{
    for (CanvasDrawCall& call : *m_DrawCalls)
        if (call.properties != nullptr)
            call.properties->Release(kMemShader);
    m_DrawCalls->clear();
    if (m_VertexBuffer != nullptr)
        m_VertexBuffer->Release();
    if (m_IndexBuffer != nullptr)
        m_IndexBuffer->Release();
    m_VertexBuffer = nullptr;
    m_IndexBuffer = nullptr;
}

void CanvasBatchIntermediateRenderer::Destroy()
{
    // The object was built by placement new in a pool block, so its destructor is run by hand;
    // delete would pass the block to the wrong allocator.
    this->~CanvasBatchIntermediateRenderer();
    canvas_batch_renderer::RendererPool().Deallocate(this);
}

void CanvasBatchIntermediateRenderer::AddSubBatch(const DrawBuffersRange& range, ShaderPropertySheet* properties)
{
    // Each call holds its own reference, so a sheet shared by two sub-batches is counted twice and
    // released twice.
    if (properties != nullptr)
        properties->AddRef();
    m_DrawCalls->push_back(CanvasDrawCall{range, properties});
}

int32_t CanvasBatchIntermediateRenderer::PrepareRenderNode(RenderNode* nodes, const RenderNodePreparationEntry& entry)
{
    // Returning before the base call leaves the node slot unwritten; the command buffer's renderer
    // draw takes the negative index as no node and reuses the slot.
    if (m_DrawCalls->empty())
        return -1;
    const int32_t index = IntermediateRenderer::PrepareRenderNode(nodes, entry);
    RenderNode& node = nodes[index];
    // Batches of one pass are told apart by the order the canvas handed them out.
    node.canvasOrder = m_BatchCounter;
    using canvas_batch_renderer::CanvasBatchNodeData;
    auto* data = static_cast<CanvasBatchNodeData*>(entry.pages->Allocate(*entry.cursor, sizeof(CanvasBatchNodeData)));
    const size_t count = m_DrawCalls->size();
    auto* calls = static_cast<CanvasDrawCall*>(entry.pages->Allocate(*entry.cursor, sizeof(CanvasDrawCall) * count));
    // The copied calls share the sheet pointers, so the node adds one reference per call with a
    // sheet and one per buffer; the renderer can then release its own set at any time.
    std::copy(m_DrawCalls->begin(), m_DrawCalls->end(), calls);
    for (size_t i = 0; i < count; ++i)
        if (calls[i].properties != nullptr)
            calls[i].properties->AddRef();
    if (m_VertexBuffer != nullptr)
        m_VertexBuffer->AddRef();
    if (m_IndexBuffer != nullptr)
        m_IndexBuffer->AddRef();
    *data = CanvasBatchNodeData{m_VertexBuffer, m_IndexBuffer, m_VertexStride, m_Declaration, int32_t(count), calls};
    node.customData = data;
    node.renderCallback = &DrawNode;
    node.cleanupCallback = &ReleaseNode;
    if (!m_ClipsRect)
        node.flags |= kRendererUnclippedCanvas;
    if (m_TextureKind == CanvasTextureKind::kColour)
        node.flags |= kRendererColourTextureCanvas;
    else if (m_TextureKind == CanvasTextureKind::kAlphaOnly)
        node.flags |= kRendererAlphaTextureCanvas;
    return index;
}

// The pass state is the channel assignment of the pass just set. The subset index is ignored:
// every call of the batch is drawn on each invocation.
void CanvasBatchIntermediateRenderer::DrawNode(RenderNodeQueue& queue, int32_t nodeIndex, void* passState, int32_t)
{
    GfxDevice* device = FindGfxDevice();
    const auto* data =
        static_cast<const canvas_batch_renderer::CanvasBatchNodeData*>(queue.GetNode(nodeIndex).customData);
    if (device == nullptr || data == nullptr || passState == nullptr || data->vertexBuffer == nullptr ||
        data->indexBuffer == nullptr)
        return;
    const auto& channels = *static_cast<const ChannelAssigns*>(passState);
    for (int32_t i = 0; i < data->drawCallCount; ++i)
        DrawCanvasCall(*device, data->indexBuffer->GetBuffer(), data->vertexBuffer->GetBuffer(), data->vertexStride,
                       data->declaration, data->drawCalls[i], channels);
}

void CanvasBatchIntermediateRenderer::ReleaseNode(RenderNodeQueue& queue, int32_t nodeIndex)
{
    auto* data = static_cast<canvas_batch_renderer::CanvasBatchNodeData*>(queue.GetNode(nodeIndex).customData);
    if (data == nullptr)
        return;
    for (int32_t i = 0; i < data->drawCallCount; ++i)
        if (data->drawCalls[i].properties != nullptr)
            data->drawCalls[i].properties->Release(kMemShader);
    if (data->vertexBuffer != nullptr)
        data->vertexBuffer->Release();
    if (data->indexBuffer != nullptr)
        data->indexBuffer->Release();
    // Zeroing the count and the pointers makes a second cleanup of the same node release nothing.
    data->drawCallCount = 0;
    data->vertexBuffer = data->indexBuffer = nullptr;
}
