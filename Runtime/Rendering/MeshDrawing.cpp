/*
 * Draws meshes at once, through queued render nodes, or as procedural geometry without vertex
 * data. Immediate draws ask the mesh for its device buffers during the call, while a node draws
 * from a MeshDrawBuffers record that SetMeshNodeDrawing captured along with the draw, batch and
 * cleanup callbacks. The batch callback walks its node list and, at each position, tries a static
 * batch run, then a dynamic run of two or more meshes, then a lone draw. The passState given to
 * the callbacks is the ChannelAssigns of the applied pass, and its sourceMask selects the vertex
 * channels. MeshIntermediateRenderer feeds this node path with meshes queued for drawing.
 */
#include "Runtime/Rendering/MeshDrawing.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/ImmediateMode.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Math/TransformType.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshDrawBuffers.h"
#include "Runtime/Meshes/MeshVertexFormat.h"
#include "Runtime/Utilities/Containers/FixedBlockPool.h"

#include <algorithm>
#include <cstring>
#include <new>

// ---- Mesh draws ---------------------------------------------------------------------------------

bool DrawMeshSubset(GfxDevice& device, const ChannelAssigns& pass, Mesh& mesh, int32_t subMesh)
{
    MeshBufferSet buffers;
    // The mesh picks its buffers by the channels the pass reads; when it has none for them,
    // nothing is drawn and the caller gets false.
    if (!mesh.GetDeviceBuffers(buffers, pass.sourceMask))
        return false;
    return DrawSubMeshBuffers(device, buffers, mesh, pass, subMesh);
}

namespace mesh_drawing
{
// One device draw of the range; false when it has no indices to draw.
bool DrawRange(GfxDevice& device, const MeshBufferSet& buffers, const SubMeshDrawRange& range,
               const ChannelAssigns& pass)
{
    if (buffers.indexBuffer == nullptr || range.indexCount == 0)
        return false;
    // A single range goes through the same device call that static batches use with many, so it is
    // passed as an array of one.
    const DrawBuffersRange drawRange{range.topology,  range.firstByte,   range.indexCount, range.baseVertex,
                                     range.firstVertex, range.vertexCount, 0};
    device.DrawBuffers(buffers.indexBuffer, buffers.streams, int32_t(buffers.streamCount), &drawRange, 1,
                       buffers.declaration, pass);
    return true;
}
} // namespace mesh_drawing

bool DrawSubMeshBuffers(GfxDevice& device, const MeshBufferSet& buffers, const Mesh& mesh, const ChannelAssigns& pass,
                        int32_t subMesh)
{
    // With no sub-meshes there is no last one to clamp the index to, so this has to come before
    // the range lookup.
    if (mesh.GetSubMeshCount() == 0)
        return false;
    // A negative index is raised to 0 before the cast. Cast as it is, -1 would become 4294967295
    // and be clamped to the last sub-mesh instead of the first.
    const SubMeshDrawRange range =
        mesh.GetSubMeshDrawRange(uint32_t(std::max(subMesh, 0)), DeviceDrawsStripsAsLists());
    return mesh_drawing::DrawRange(device, buffers, range, pass);
}

void DrawMeshNow(GfxDevice& device, const ChannelAssigns& pass, Mesh& mesh, const Matrix4x4f& matrix,
                 int32_t subMesh, uint32_t transformType)
{
    const Matrix4x4f saved = device.GetWorldMatrix();
    device.SetWorldMatrixAndType(matrix, transformType);
    // Any negative index draws every sub-mesh, not just -1. The results are ignored, so a sub-mesh
    // that has nothing to draw does not stop the ones after it.
    if (subMesh >= 0)
        DrawMeshSubset(device, pass, mesh, subMesh);
    else
        for (uint32_t i = 0; i < mesh.GetSubMeshCount(); ++i)
            DrawMeshSubset(device, pass, mesh, int32_t(i));
    device.SetWorldMatrix(saved);
}

namespace mesh_drawing
{
bool CopiesMeshesIntoDynamicVBO(int32_t renderer)
{
    return renderer == 0 || renderer == 18;
}

// Sub-mesh 0 through a dynamic chunk: every vertex in the request's layout (channels
// the mesh lacks are zero, colours opaque white) and the sub-mesh's indices.
void DrawMeshThroughDynamicVBO(GfxDevice& device, const ChannelAssigns& pass, const Mesh& mesh,
                               VertexFormatRequest& request)
{
    const SharedMeshData& data = mesh.GetSharedMeshData();
    const VertexData& vertices = data.vertexData;
    // This path reads the vertices on the CPU, so a mesh whose vertex data is not in memory draws
    // nothing here.
    if (vertices.GetData() == nullptr || vertices.GetVertexCount() == 0 || mesh.GetSubMeshCount() == 0)
        return;
    const SubMesh& subMesh = mesh.GetSubMesh(0);
    // Indices take two bytes each, and the sum is made in 64 bits so that a huge count cannot wrap
    // around and pass the test. With firstByte 12 and 6 indices, the index buffer must hold at
    // least 24 bytes.
    if (subMesh.indexCount == 0 || subMesh.firstByte + uint64_t(subMesh.indexCount) * 2 > data.indexBuffer.size())
        return;
    // The request's format was made from this one-stream layout.
    ChannelLayout layout;
    const uint32_t stride = BuildDefaultChannelLayout(request.channelMask, kDefaultChannelFormats, layout.channels);
    DynamicVBO& vbo = device.GetDynamicVBO();
    DynamicVBOChunkHandle chunk;
    // The chunk is sized for all of the mesh's vertices but only for the indices of sub-mesh 0. If
    // none can be had, the draw is dropped.
    if (!vbo.GetChunk(stride, vertices.GetVertexCount(), subMesh.indexCount, subMesh.topology, &chunk))
        return;
    // All requested channels are interleaved in stream 0, starting at offset 0, which matches the
    // layout built above.
    const StreamInfo targetStreams[kMaxVertexStreams] = {StreamInfo{request.channelMask, 0, uint8_t(stride)}};
    // Clearing must come before the copy: it is what gives the channels missing from the mesh
    // their zeros, and done later it would wipe the copied ones.
    std::memset(chunk.vertices, 0, size_t(stride) * vertices.GetVertexCount());
    CopyVertexChannels(vertices.GetVertexCount(), request.channelMask, vertices.GetStreams(), vertices.GetChannels(),
                       vertices.GetData(), targetStreams, layout.channels, static_cast<uint8_t*>(chunk.vertices));
    const ChannelInfo& color = layout.channels[kShaderChannelColor];
    // Only a colour the request wants and the mesh lacks is filled in. The write steps one stride
    // per vertex: with a stride of 24 and a colour offset of 12, vertex 2 gets its colour at byte
    // 60.
    if (color.dimension != 0 && !vertices.HasChannel(kShaderChannelColor))
        for (uint32_t i = 0; i < vertices.GetVertexCount(); ++i)
            std::memset(static_cast<uint8_t*>(chunk.vertices) + size_t(i) * stride + color.offset, 0xFF,
                        GetChannelSize(color));
    std::memcpy(chunk.indices, data.indexBuffer.data() + subMesh.firstByte, size_t(subMesh.indexCount) * 2);
    // The chunk is released, with the counts really written, before it is drawn; all writes to its
    // memory have to be finished by this point.
    vbo.ReleaseChunk(chunk, vertices.GetVertexCount(), subMesh.indexCount);
    vbo.DrawChunk(chunk, pass, request.channelMask, request.GetVertexDeclaration());
}

// The cast is unchecked, so this holds only for nodes whose customData was set by
// SetMeshNodeDrawing, or is null. Callers test for null.
const MeshDrawBuffers* DrawBuffersOfNode(const RenderNode& node)
{
    return static_cast<const MeshDrawBuffers*>(node.customData);
}
} // namespace mesh_drawing

// The request matters only to the dynamic chunk path; a mesh drawn from its own buffers ignores
// it.
void DrawMeshWithPass(GfxDevice& device, const ChannelAssigns& pass, Mesh& mesh, VertexFormatRequest& request)
{
    if (mesh_drawing::CopiesMeshesIntoDynamicVBO(device.GetRenderer()))
        mesh_drawing::DrawMeshThroughDynamicVBO(device, pass, mesh, request);
    else
        DrawMeshSubset(device, pass, mesh, 0);
}

// The world matrix is not set here, so the caller must have set the node's matrix on the device
// first, as DrawMeshNodeAlone does. The sub-mesh comes from the argument, not from the index
// stored in the record.
void DrawMeshNode(RenderNodeQueue& queue, int32_t nodeIndex, void* passState, int32_t subMesh)
{
    GfxDevice* device = FindGfxDevice();
    const RenderNode& node = queue.GetNode(nodeIndex);
    const MeshDrawBuffers* record = mesh_drawing::DrawBuffersOfNode(node);
    if (device == nullptr || record == nullptr || passState == nullptr)
        return;
    const ChannelAssigns& pass = *static_cast<const ChannelAssigns*>(passState);
    MeshBufferSet buffers;
    SubMeshDrawRange range;
    // Binding comes before the node's properties are applied, so a node that cannot be bound
    // leaves the device's shader properties as they were.
    if (!record->BindSubMesh(pass.sourceMask, subMesh, buffers, range))
        return;
    if (node.customProperties != nullptr)
        device->SetShaderPropertiesCopied(*node.customProperties);
    mesh_drawing::DrawRange(*device, buffers, range, pass);
}

// Gives up the node's hold on its captured mesh data. The pointer stays in customData, so this
// must run only once per node, after its last draw.
void ReleaseMeshNode(RenderNodeQueue& queue, int32_t nodeIndex)
{
    RenderNode& node = queue.GetNode(nodeIndex);
    if (auto* record = static_cast<MeshDrawBuffers*>(node.customData))
        record->Release();
}

// ---- Batched mesh nodes ----
namespace mesh_drawing
{
// A mesh batches while its index count stays below this; a run's totals stay
// below the other two.
constexpr uint32_t kBatchMeshMaxIndices = 32000;
// Both run limits are tested with >=, so a run of two or more meshes holds at most 65535 vertices
// and 32000 indices.
constexpr uint32_t kBatchRunMaxVertices = 65536;
constexpr uint32_t kBatchRunMaxIndices = 32001;
// A strip joins the one before it with two degenerate triangles (and one index
// more when it is odd).
constexpr uint32_t kStripJoinIndices = 3;

// What a mesh node gives a dynamic batch: the mesh's vertices kept in memory and
// its sub-mesh as stored (quads are expanded by the batch itself).
struct BatchSource
{
    // The pointers lead into the shared mesh data and nothing is owned, so a source is usable only
    // while the node's record keeps that data alive.
    VertexBufferData vertices;
    IndexBufferData indices;
    uint32_t channelMask = 0; // the mesh's channels
    const SubMesh* subMesh = nullptr;
};

// Whether the node's mesh can be transformed on the CPU into a batch: one
// interleaved stream still in memory in a layout batching copies, not a line
// strip, small enough (CanDynamicBatch).
bool GetBatchSource(const RenderNode& node, uint32_t passChannels, BatchSource& out)
{
    const MeshDrawBuffers* record = DrawBuffersOfNode(node);
    if (record == nullptr || record->meshData == nullptr || record->meshData->GetSubMeshCount() == 0)
        return false;
    const SharedMeshData& shared = *record->meshData;
    const VertexData& data = shared.vertexData;
    const StreamInfo& stream = data.GetStream(0);
    // Stream 0 must carry the mesh's whole channel mask: a channel kept in another stream would be
    // missed, since only this stream's pointer and stride are passed on.
    if (data.GetData() == nullptr || !data.IsBatchable() || stream.channelMask != data.GetChannelMask())
        return false;
    const uint32_t wanted = uint32_t(std::max(record->subMeshIndex, 0));
    // The count was checked to be non-zero above, so subtracting 1 cannot wrap. With 3 sub-meshes,
    // index 5 gives sub-mesh 2, and a negative index gives sub-mesh 0.
    out.subMesh = &shared.subMeshes[std::min(wanted, shared.GetSubMeshCount() - 1)];
    // By now out is partly filled, so its contents mean something only when the function returns
    // true.
    if (out.subMesh->topology == kPrimitiveLineStrip || out.subMesh->indexCount >= kBatchMeshMaxIndices ||
        out.subMesh->indexCount == 0)
        return false;
    out.vertices =
        VertexBufferData{data.GetData() + stream.offset, data.GetChannelLayout(), stream.stride, data.GetVertexCount()};
    out.indices = IndexBufferData{shared.GetIndices(), shared.GetIndexCount()};
    out.channelMask = data.GetChannelMask();
    // The size test uses the vertex count of the sub-mesh, not of the mesh, and only the channels
    // that both the pass reads and the mesh has.
    return CanDynamicBatch(&out.vertices, passChannels & data.GetChannelMask(), out.subMesh->vertexCount);
}

// Indices a mesh takes in a batch of its topology.
uint32_t BatchIndexCount(const SubMesh& subMesh)
{
    // Each quad's four indices become two triangles, so 8 indices count as 12. Dividing first
    // drops an incomplete quad: 10 indices also count as 12.
    if (subMesh.topology == kPrimitiveQuads)
        return subMesh.indexCount / 4 * 6;
    // A strip is charged the full joining cost even when it is first in the run or has an even
    // length, so the total is an upper bound: 10 indices count as 13.
    return subMesh.indexCount + (subMesh.topology == kPrimitiveTriangleStrip ? kStripJoinIndices : 0);
}

// Whether a source can follow the run's first one in the same batch.
bool JoinsRun(const BatchSource& first, const RenderNode& firstNode, const BatchSource& next,
              const RenderNode& nextNode)
{
    // The batch is begun with one topology, stride and vertex declaration and ended with one
    // winding flag, all from the first source, so each later source must match it in all of them.
    return next.subMesh->topology == first.subMesh->topology && next.vertices.stride == first.vertices.stride &&
           std::memcmp(&next.vertices.layout, &first.vertices.layout, sizeof(VertexChannelsLayout)) == 0 &&
           (nextNode.transformType & OddNegativeScale) == (firstNode.transformType & OddNegativeScale);
}

// Draws a run of batchable nodes as one device draw, each mesh transformed by its
// node's world matrix.
void DrawMeshRun(GfxDevice& device, const ChannelAssigns& pass, RenderNodeQueue& queue, const int32_t* nodeIndices,
                 const BatchSource* sources, int32_t count, uint32_t vertexCount, uint32_t indexCount)
{
    const BatchSource& first = sources[0];
    const RenderNode& firstNode = queue.GetNode(nodeIndices[0]);
    // The first node's properties stand for the whole run, which relies on the caller's list
    // holding only nodes that share them.
    if (firstNode.customProperties != nullptr)
        device.SetShaderPropertiesShared(firstNode.customProperties);
    const uint32_t channelMask = pass.sourceMask & first.channelMask;
    // The two counts are the totals the caller summed while gathering the run, with quads and
    // strip joins already included through BatchIndexCount.
    device.BeginDynamicBatching(pass, channelMask, first.vertices.stride,
                                device.GetVertexDeclaration(first.vertices.layout), vertexCount, indexCount,
                                first.subMesh->topology);
    for (int32_t i = 0; i < count; ++i)
    {
        const SubMesh& subMesh = *sources[i].subMesh;
        // The batch wants a position in the index array rather than a byte offset; with two-byte
        // indices, firstByte 96 is index 48.
        device.DynamicBatchMesh(queue.GetNode(nodeIndices[i]).worldMatrix, sources[i].vertices, subMesh.firstVertex,
                                subMesh.vertexCount, sources[i].indices, subMesh.firstByte / 2, subMesh.indexCount);
    }
    // The matrices were already applied mesh by mesh, so of the transform type only the winding
    // bit is still needed. JoinsRun made it equal for the whole run.
    device.EndDynamicBatching(firstNode.transformType & OddNegativeScale);
}

// A run of a static batch takes sub-meshes of its combined mesh up to this many indices in all.
constexpr uint32_t kStaticBatchRunMaxIndices = 49152;

// Whether the node can follow the static-batch run's first one: the same batch,
// and so the same combined mesh (the mesh data is compared too: a key alone does
// not prove the buffers are shared), and the same winding.
bool JoinsStaticBatchRun(const RenderNode& first, const RenderNode& next)
{
    const MeshDrawBuffers* firstRecord = DrawBuffersOfNode(first);
    const MeshDrawBuffers* nextRecord = DrawBuffersOfNode(next);
    // The first node's record is read without a null test, so the caller must have checked it. The
    // next node's record is tested before it is read.
    return next.staticBatchKey == first.staticBatchKey && nextRecord != nullptr &&
           nextRecord->meshData == firstRecord->meshData &&
           (next.transformType & OddNegativeScale) == (first.transformType & OddNegativeScale);
}

// Draws the nodes of one static batch from the front of the list as one device
// draw, a range per node's sub-mesh of the combined mesh, with the first node's
// matrix: the number of nodes drawn, 0 when the first node has nothing to draw.
int32_t DrawStaticBatchRun(GfxDevice& device, const ChannelAssigns& pass, RenderNodeQueue& queue,
                           const int32_t* nodeIndices, int32_t count)
{
    const RenderNode& first = queue.GetNode(nodeIndices[0]);
    const MeshDrawBuffers* firstRecord = DrawBuffersOfNode(first);
    MeshBufferSet buffers;
    SubMeshDrawRange range;
    // The buffers bound here serve the whole draw. Failing before any device state is set lets the
    // caller try another way of drawing the same node.
    if (firstRecord == nullptr ||
        !firstRecord->BindSubMesh(pass.sourceMask, firstRecord->subMeshIndex, buffers, range) ||
        buffers.indexBuffer == nullptr || range.indexCount == 0)
        return 0;
    // Kept apart because the loop overwrites range with each following node's values.
    const int32_t topology = range.topology;
    dynamic_array<DrawBuffersRange> ranges(kMemTempAlloc);
    uint32_t indices = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        const RenderNode& node = queue.GetNode(nodeIndices[i]);
        const MeshDrawBuffers* record = DrawBuffersOfNode(node);
        MeshBufferSet nodeBuffers;
        // The first node skips these tests, as range already holds its values, so it is taken even
        // if it alone exceeds the index limit. For later nodes the limit is inclusive: after 40000
        // indices, a sub-mesh of 9152 still fits and one of 9153 ends the run. The buffers bound
        // for later nodes are dropped, since they share the first one's mesh data.
        if (i > 0 && (!JoinsStaticBatchRun(first, node) ||
                      !record->BindSubMesh(pass.sourceMask, record->subMeshIndex, nodeBuffers, range) ||
                      range.topology != topology || range.indexCount == 0 ||
                      indices + range.indexCount > kStaticBatchRunMaxIndices))
            break;
        ranges.push_back(DrawBuffersRange{range.topology, range.firstByte, range.indexCount, range.baseVertex,
                                          range.firstVertex, range.vertexCount, 0});
        indices += range.indexCount;
    }
    if (first.customProperties != nullptr)
        device.SetShaderPropertiesCopied(*first.customProperties);
    device.SetWorldMatrixAndType(first.worldMatrix, first.transformType);
    device.DrawBuffers(buffers.indexBuffer, buffers.streams, int32_t(buffers.streamCount), ranges.data(),
                       int32_t(ranges.size()), buffers.declaration, pass);
    // At least 1 here, because the first node's range was pushed, so the caller's loop moves
    // forward.
    return int32_t(ranges.size());
}

void DrawMeshNodeAlone(GfxDevice& device, RenderNodeQueue& queue, int32_t nodeIndex, void* passState)
{
    const RenderNode& node = queue.GetNode(nodeIndex);
    // DrawMeshNode relies on the matrix being set already. A node without a record still gets
    // here, and DrawMeshNode then returns without drawing.
    device.SetWorldMatrixAndType(node.worldMatrix, node.transformType);
    const MeshDrawBuffers* record = DrawBuffersOfNode(node);
    DrawMeshNode(queue, nodeIndex, passState, record != nullptr ? record->subMeshIndex : 0);
}
} // namespace mesh_drawing

void DrawIntermediateMeshNodes(RenderNodeQueue& queue, const int32_t* nodeIndices, int32_t count, void* passState,
                               bool dynamicBatching)
{
    using namespace mesh_drawing;
    GfxDevice* device = FindGfxDevice();
    if (device == nullptr || passState == nullptr)
        return;
    const ChannelAssigns& pass = *static_cast<const ChannelAssigns*>(passState);
    dynamic_array<BatchSource> sources(kMemTempAlloc);
    // The loop header does not advance i; each path below must do so itself. With two joinable
    // meshes followed by one that cannot batch, i goes from 0 to 2 after the merged draw and to 3
    // after the lone one.
    for (int32_t i = 0; i < count;)
    {
        // A key of 0 means the node belongs to no static batch. When the static run draws nothing,
        // the node falls through and may still join a dynamic run or draw alone.
        if (queue.GetNode(nodeIndices[i]).staticBatchKey != 0)
        {
            if (const int32_t drawn = DrawStaticBatchRun(*device, pass, queue, nodeIndices + i, count - i))
            {
                i += drawn;
                continue;
            }
        }
        // A run: the batchable nodes from here that fit one batch together.
        sources.clear();
        uint32_t vertices = 0;
        uint32_t indices = 0;
        BatchSource source;
        // Without dynamic batching the run stays empty and the node goes straight to the lone
        // draw.
        while (dynamicBatching && i + int32_t(sources.size()) < count)
        {
            const int32_t at = i + int32_t(sources.size());
            const RenderNode& node = queue.GetNode(nodeIndices[at]);
            if (!GetBatchSource(node, pass.sourceMask, source) ||
                (!sources.empty() && !JoinsRun(sources[0], queue.GetNode(nodeIndices[i]), source, node)))
                break;
            // The new totals are worked out aside and stored only once the mesh is accepted, so
            // the mesh that ends a run does not count toward it.
            const uint32_t runVertices = vertices + source.subMesh->vertexCount;
            const uint32_t runIndices = indices + BatchIndexCount(*source.subMesh);
            // The limits do not apply to the first mesh. A strip of 31999 indices counts as 32002
            // and still starts a run, but nothing can then join it, so it is drawn alone.
            if (!sources.empty() && (runVertices >= kBatchRunMaxVertices || runIndices >= kBatchRunMaxIndices))
                break;
            sources.push_back(source);
            vertices = runVertices;
            indices = runIndices;
        }
        // A run of one is not worth transforming on the CPU; its source is discarded and the mesh
        // is drawn from its own buffers.
        if (sources.size() >= 2)
        {
            DrawMeshRun(*device, pass, queue, nodeIndices + i, sources.data(), int32_t(sources.size()), vertices,
                        indices);
            i += int32_t(sources.size());
            continue;
        }
        DrawMeshNodeAlone(*device, queue, nodeIndices[i], passState);
        ++i;
    }
}

void DrawProcedural(GfxDevice& device, int32_t topology, int32_t vertexCount, int32_t instanceCount)
{
    // Zero or one instance passes without instancing support; only a count of two or more depends
    // on it.
    ROVED_CHECK_VOID(instanceCount < 2 || GetGraphicsCapabilities().hasInstancing,
                     "Can't do instanced Graphics.DrawProcedural");
    device.DrawNullGeometry(topology, vertexCount, instanceCount);
    // One draw call and one batch; every vertex of every instance in each geometry count.
    GfxDeviceStats::DrawCounters& draws = device.GetFrameStats().draws;
    const int32_t geometry = vertexCount * instanceCount;
    draws.drawCalls += 1;
    draws.batches += 1;
    draws.triangles += geometry;
    draws.vertices += geometry;
    draws.indices += geometry;
}

void DrawProceduralIndirect(GfxDevice& device, int32_t topology, ComputeBufferID buffer, uint32_t argumentOffset)
{
    const GraphicsCaps& caps = GetGraphicsCapabilities();
    // Instancing is required whatever the buffer holds, because the instance count is not known on
    // the CPU and cannot be tested as in DrawProcedural.
    ROVED_CHECK_VOID(caps.hasInstancing && caps.gles.hasDrawIndirect, "Can't do indirect Graphics.DrawProcedural");
    ROVED_CHECK_VOID(buffer != 0, "Graphics.DrawProcedural with invalid buffer");
    device.DrawNullGeometryIndirect(topology, buffer, argumentOffset);
    // The counts live in the buffer on the GPU: each counter takes one.
    GfxDeviceStats::DrawCounters& draws = device.GetFrameStats().draws;
    draws.drawCalls += 1;
    draws.batches += 1;
    draws.triangles += 1;
    draws.vertices += 1;
    draws.indices += 1;
}

// ---- Mesh intermediate renderers ------------------------------------------------------------------

namespace mesh_drawing
{
constexpr int32_t kPoolAllocationSize = 64 * 1024;

FixedBlockPool& RendererPool()
{
    // Built and registered on first use, then shared by all later calls; nothing here deletes it.
    // Blocks are exactly the size of MeshIntermediateRenderer, which is enough because that class
    // is final.
    static FixedBlockPool* pool = [] {
        auto* created = NewWithLabel<FixedBlockPool>(kMemPoolAlloc, 0, "MeshIntermediateRenderer",
                                                     int32_t(sizeof(MeshIntermediateRenderer)), kPoolAllocationSize,
                                                     kMemPoolAlloc);
        FixedBlockPool::Register(created);
        return created;
    }();
    return *pool;
}
} // namespace mesh_drawing

MeshIntermediateRenderer* MeshIntermediateRenderer::Create(const Matrix4x4f& matrix, Mesh* mesh,
                                                           int32_t materialInstanceID, int32_t layer,
                                                           int32_t castShadows, bool receiveShadows, int32_t subMesh,
                                                           Camera* camera)
{
    // The memory comes from the pool, so the renderer has to end through Destroy and never through
    // delete. Null is returned when the pool has no block to give.
    void* block = mesh_drawing::RendererPool().Allocate();
    if (block == nullptr)
        return nullptr;
    auto* renderer = new (block) MeshIntermediateRenderer();
    // A null mesh is accepted: the renderer gets zero bounds and sub-mesh 0, still joins a list,
    // and later makes no node.
    const AABB bounds = mesh != nullptr ? mesh->GetLocalAABB() : AABB::zero;
    renderer->m_Mesh = mesh;
    // Links the renderer to the mesh so that deleting the mesh reaches OnAssetDeleted, which
    // clears m_Mesh before it could dangle.
    if (mesh != nullptr)
        mesh->AddRendererWatcher(renderer->m_AssetLink);
    const int32_t subMeshCount = mesh != nullptr ? int32_t(mesh->GetSubMeshCount()) : 0;
    // An index past the end falls back to 0 and is not clamped to the last sub-mesh as in the
    // direct draws: index 3 of 3 sub-meshes gives 0.
    renderer->m_SubMesh = subMesh >= 0 && subMesh < subMeshCount ? subMesh : 0;
    // Runs before the renderer joins a list, so the list receives it fully set up.
    renderer->Initialize(matrix, bounds, materialInstanceID, layer, castShadows, receiveShadows);
    (camera != nullptr ? camera->GetIntermediateRenderers() : GetSceneIntermediateRenderers()).Add(*renderer);
    return renderer;
}

void MeshIntermediateRenderer::Destroy()
{
    // The object was built by placement new, so its destructor is called by hand before the block
    // goes back to the pool. The renderer must not be touched after this call.
    this->~MeshIntermediateRenderer();
    mesh_drawing::RendererPool().Deallocate(this);
}

void SetMeshNodeDrawing(RenderNode& node, RenderNodePageAllocator& pages, RenderNodePageAllocator::Cursor& cursor,
                        Mesh& mesh, int32_t subMesh)
{
    // Has to come first, since both the handle and the captured buffers below are read from the
    // mesh after its edits are applied.
    mesh.ApplyPendingChanges();
    node.geometryKey = int32_t(mesh.GetMeshHandle());
    // The record lives in page memory and is never deleted directly; ReleaseMeshNode ends its use
    // through Release.
    auto* record = new (pages.Allocate(cursor, sizeof(MeshDrawBuffers))) MeshDrawBuffers();
    record->Capture(mesh, subMesh);
    node.customData = record;
    node.kind = kRenderNodeMayBatch;
    // The three callbacks belong with the record set above: each of them casts customData to
    // MeshDrawBuffers without checking its type.
    node.renderCallback = &DrawMeshNode;
    node.batchCallback = &DrawIntermediateMeshNodes;
    node.cleanupCallback = &ReleaseMeshNode;
}

int32_t MeshIntermediateRenderer::PrepareRenderNode(RenderNode* nodes, const RenderNodePreparationEntry& entry)
{
    // Tested before the base class fills a node, so a renderer whose mesh is gone leaves the node
    // array untouched and reports -1.
    if (m_Mesh == nullptr)
        return -1;
    // The base class fills in the node and returns its index; the mesh record and callbacks are
    // then added to that same node.
    const int32_t index = IntermediateRenderer::PrepareRenderNode(nodes, entry);
    SetMeshNodeDrawing(nodes[index], *entry.pages, *entry.cursor, *m_Mesh, m_SubMesh);
    return index;
}
