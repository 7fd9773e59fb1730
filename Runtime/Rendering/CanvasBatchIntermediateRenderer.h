#pragma once

#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/ShaderAssets/RendererShaderInputs.h"
#include "Runtime/Utilities/Containers/ListNode.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <cstdint>

class Camera;
class GfxDevice;
class SharedGfxBuffer;
class ShaderPropertySheet;
struct ShaderKeywordSet;
class VertexDeclaration;

// One index range of a canvas's shared buffers drawn with the pass just set up, its
// own properties (may be null) applied over the pass's: one stream of the stride.
struct CanvasDrawCall
{
    DrawBuffersRange range;
    ShaderPropertySheet* properties;
};
void DrawCanvasCall(GfxDevice& device, GfxBuffer* indexBuffer, GfxBuffer* vertexBuffer, uint32_t stride,
                    VertexDeclaration* declaration, const CanvasDrawCall& call, const ChannelAssigns& channels);


// ---- Canvas batch intermediate renderers ---------------------------------------------------------
// One batch of a camera or world canvas handed to a camera for one frame: its
// material, bounds in the canvas's space, a sort key and the draw calls. It keeps
// the canvas's buffers and the calls' property sheets alive by counted references,
// so the canvas may build new geometry into fresh buffers while the camera still
// has to draw this frame's. It is linked into the canvas's list of its users; a
// canvas going away tells each (OnAssetDeleted), which lets go of the batch data
// and so draws nothing more.
class CanvasBatchIntermediateRenderer final : public IntermediateRenderer
{
public:
    using CanvasList = AssetUserList;

    // Joins the camera's list of draw requests (the scene's without a camera) and the
    // canvas's list; takes a reference to both buffers. Layers above 31 become 0.
    static CanvasBatchIntermediateRenderer* Create(CanvasList& canvasRenderers, SharedGfxBuffer* vertexBuffer,
                                                   VertexDeclaration* declaration, uint32_t vertexStride,
                                                   SharedGfxBuffer* indexBuffer, const Matrix4x4f& matrix,
                                                   uint16_t batchCounter, const AABB& bounds,
                                                   int32_t materialInstanceID, int32_t layer, int32_t castShadows,
                                                   bool receiveShadows, Camera* camera);

    void SetSortKey(uint32_t key) { m_SortKey = key; }
    // Whether a draw call of the batch clips to its rectangle; a node of a batch
    // that does not carries kRendererUnclippedCanvas.
    void SetClipsRect(bool clips) { m_ClipsRect = clips; }
    // The kind of texture all its draw calls sample; a node of a batch of one
    // kind carries that kind's flag (kRendererColourTextureCanvas or
    // kRendererAlphaTextureCanvas).
    void SetTextureKind(CanvasTextureKind kind) { m_TextureKind = kind; }
    // An index range drawn with the properties (one reference taken; null: none).
    void AddSubBatch(const DrawBuffersRange& range, ShaderPropertySheet* properties);
    void OnAssetDeleted() override { ReleaseBatchData(); }
    int32_t GetDrawCallCount() const { return int32_t(m_DrawCalls->size()); }
    const CanvasDrawCall& GetDrawCall(int32_t index) const { return (*m_DrawCalls)[size_t(index)]; }
    uint16_t GetBatchCounter() const { return m_BatchCounter; }

    int32_t PrepareRenderNode(RenderNode* nodes, const RenderNodePreparationEntry& entry) override;
    void Destroy() override;

private:
    CanvasBatchIntermediateRenderer() = default;
    ~CanvasBatchIntermediateRenderer() override;
    static void DrawNode(RenderNodeQueue& queue, int32_t nodeIndex, void* passState, int32_t subsetIndex);
    static void ReleaseNode(RenderNodeQueue& queue, int32_t nodeIndex);
    // Lets go of the buffers and the sub-batches' sheets.
    void ReleaseBatchData();

    SharedGfxBuffer* m_VertexBuffer = nullptr; // counted
    SharedGfxBuffer* m_IndexBuffer = nullptr;  // counted
    VertexDeclaration* m_Declaration = nullptr;
    uint32_t m_VertexStride = 0;
    uint16_t m_BatchCounter = 0;
    bool m_ClipsRect = true;
    CanvasTextureKind m_TextureKind = CanvasTextureKind::kAny;
    // Taken from the arrays earlier renderers used, given back empty with its room:
    // a renderer lasts one frame, and the next frame's batches are handed to the
    // cameras without a heap block.
    dynamic_array<CanvasDrawCall>* m_DrawCalls = nullptr;
};
