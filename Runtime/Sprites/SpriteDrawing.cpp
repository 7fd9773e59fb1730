#include "Runtime/Sprites/SpriteDrawing.h"

#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Math/simd/VectorKernels.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshVertexFormat.h"
#include "Runtime/Meshes/VertexData.h"
#include "Runtime/Sprites/SpriteRenderer.h"

#include <algorithm>
#include <cstring>

namespace spritedrawing_detail
{
constexpr uint32_t kPositionColorUV = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) |
                                      (1u << kShaderChannelTexCoord0);
constexpr uint32_t kNormalBit = 1u << kShaderChannelNormal;
constexpr uint32_t kTangentBit = 1u << kShaderChannelTangent;

// The four layouts a sprite pass can ask for, indexed by 2 x (the pass reads
// tangents) + (the pass reads normals).
struct SpriteVertexFormatRequests
{
    VertexFormatRequest byNeeds[4];

    SpriteVertexFormatRequests()
    {
        for (uint32_t i = 0; i < 4; ++i)
            VertexFormatRequest::Register(byNeeds[i], kPositionColorUV | ((i & 1) != 0 ? kNormalBit : 0u) |
                                                          ((i & 2) != 0 ? kTangentBit : 0u));
    }
} gSpriteVertexFormatRequests;

uint32_t PackedColor(const ColorRGBAf& color, bool linearColorSpace)
{
    const ColorRGBA8 bytes = SpriteVertexColor(color, linearColorSpace);
    uint32_t packed;
    std::memcpy(&packed, &bytes, 4);
    return packed;
}

// Position, colour, uv and tangent: a layout the vector writers lack.
void WriteSpriteVerticesWithTangent(uint8_t* destination, const Matrix4x4f& m, const SpriteVertex* vertices,
                                    size_t count, uint32_t packedColor)
{
    const float tangent[4] = {m.Get(0, 0), m.Get(1, 0), m.Get(2, 0), -1.0f};
    for (size_t i = 0; i < count; ++i, destination += 40)
    {
        const Vector3f& p = vertices[i].pos;
        const float position[3] = {m.Get(0, 0) * p.x + m.Get(0, 1) * p.y + m.Get(0, 2) * p.z + m.Get(0, 3),
                                   m.Get(1, 0) * p.x + m.Get(1, 1) * p.y + m.Get(1, 2) * p.z + m.Get(1, 3),
                                   m.Get(2, 0) * p.x + m.Get(2, 1) * p.y + m.Get(2, 2) * p.z + m.Get(2, 3)};
        std::memcpy(destination, position, 12);
        std::memcpy(destination + 12, &packedColor, 4);
        std::memcpy(destination + 16, &vertices[i].uv, 8);
        std::memcpy(destination + 24, tangent, 16);
    }
}

// The world matrix a batched sprite's vertices are baked with: mirroring
// scales the node's x and y axes.
Matrix4x4f MirroredWorldMatrix(const Matrix4x4f& world, uint8_t flipX, uint8_t flipY)
{
    Matrix4x4f matrix = world;
    if (flipX || flipY)
        for (int row = 0; row < 4; ++row)
        {
            matrix.Get(row, 0) *= flipX ? -1.0f : 1.0f;
            matrix.Get(row, 1) *= flipY ? -1.0f : 1.0f;
        }
    return matrix;
}

// One job of a batched draw: up to 64 sprites written in world space. The job
// reads its nodes itself, so that the thread splitting the run into draws only
// counts vertices and every per-sprite cost runs in parallel.
struct SpriteBatchJob
{
    GeometryJobData output;
    const RenderNodeQueue* queue = nullptr;
    const int32_t* nodeIndices = nullptr; // nodes without render data are skipped
    int32_t nodeCount = 0;
    uint32_t channelMask = 0;
    bool linearColorSpace = false;
    uint32_t firstVertex = 0; // of the job's block within the draw's chunk
};

// The mesh a batched node draws; null for a node that draws nothing. Counting
// and writing both skip by this one test, so their totals agree.
const SharedSpriteRenderData* DrawnMesh(const RenderNode& node)
{
    const auto* record = static_cast<const SpriteDrawRecord*>(node.customData);
    if (record == nullptr || record->renderData == nullptr || record->renderData->vertices.empty())
        return nullptr;
    return record->renderData;
}

// Nodes are large and scattered: fetch the lines of a node a few steps ahead
// (its matrix too when it is to be read), and its record once the node's own
// line has arrived. Forced inline: the prefetches must sit in the caller's loop.
[[gnu::always_inline]] inline void PrefetchNodeAhead(const RenderNodeQueue& queue, const int32_t* nodeIndices,
                                                     int32_t position, int32_t count, bool withMatrix)
{
    if (position + 4 < count)
    {
        const RenderNode& ahead = queue.GetNode(nodeIndices[position + 4]);
        __builtin_prefetch(&ahead.customData);
        if (withMatrix)
        {
            __builtin_prefetch(&ahead.worldMatrix);
            __builtin_prefetch(reinterpret_cast<const char*>(&ahead.worldMatrix) + sizeof(Matrix4x4f) - 1);
        }
    }
    if (position + 2 < count)
        __builtin_prefetch(queue.GetNode(nodeIndices[position + 2]).customData);
}

void RunSpriteBatchJob(GeometryJobData* data)
{
    const auto* job = static_cast<const SpriteBatchJob*>(data->userData);
    auto* vertices = static_cast<uint8_t*>(data->vertexData);
    auto* indices = static_cast<uint16_t*>(data->indexData);
    if (vertices == nullptr || indices == nullptr)
        return;
    const uint32_t stride = data->vertexCount != 0 ? data->vertexSize / data->vertexCount : 0;
    uint32_t firstVertex = job->firstVertex;
    // Neighbouring sprites mostly share their tint: convert it once per change.
    ColorRGBAf lastColor{-1.0f, -1.0f, -1.0f, -1.0f};
    uint32_t packedColor = 0;
    for (int32_t n = 0; n < job->nodeCount; ++n)
    {
        PrefetchNodeAhead(*job->queue, job->nodeIndices, n, job->nodeCount, true);
        const RenderNode& node = job->queue->GetNode(job->nodeIndices[n]);
        const SharedSpriteRenderData* mesh = DrawnMesh(node);
        if (mesh == nullptr)
            continue;
        const auto& record = *static_cast<const SpriteDrawRecord*>(node.customData);
        if (std::memcmp(&record.color, &lastColor, sizeof(ColorRGBAf)) != 0)
        {
            lastColor = record.color;
            packedColor = PackedColor(lastColor, job->linearColorSpace);
        }
        firstVertex =
            AppendSpriteGeometry(vertices, indices, MirroredWorldMatrix(node.worldMatrix, record.flipX, record.flipY),
                                 *mesh, packedColor, job->channelMask, stride, firstVertex);
    }
}

// ---- Counting ----
// The vertex and index counts of a run's nodes (0 for a node that draws
// nothing), gathered by jobs: the thread that splits the run into draws then
// reads small arrays instead of every scattered node. Nodes are summed in
// blocks of one job's size, with each node's running sums within its block, so
// that a job of 64 drawable sprites is added from two reads wherever it starts.
struct SpriteMeshCounts
{
    uint32_t vertices;
    uint32_t indices;
    uint32_t verticesBefore; // of the nodes before it in its block
    uint32_t indicesBefore;
};

struct SpriteBlockCounts
{
    uint32_t vertices;
    uint32_t indices;
    bool allBatchable; // every node draws and fits a batch
};

struct SpriteRunCounts
{
    const SpriteMeshCounts* nodes;
    const SpriteBlockCounts* blocks;
};

struct SpriteCountJob
{
    const RenderNodeQueue* queue;
    const int32_t* nodeIndices;
    int32_t count;
    SpriteMeshCounts* nodes;
    SpriteBlockCounts* blocks;
};

constexpr int32_t kSpriteCountBlocksPerJob = 8;

void CountSpriteBlock(const SpriteCountJob& job, int32_t block)
{
    const int32_t first = block * kSpriteBatchJobEntries;
    const int32_t end = std::min(job.count, first + kSpriteBatchJobEntries);
    SpriteBlockCounts sums{0, 0, end - first == kSpriteBatchJobEntries};
    for (int32_t i = first; i < end; ++i)
    {
        PrefetchNodeAhead(*job.queue, job.nodeIndices, i, end, false);
        const SharedSpriteRenderData* mesh = DrawnMesh(job.queue->GetNode(job.nodeIndices[i]));
        const uint32_t vertices = mesh != nullptr ? uint32_t(mesh->vertices.size()) : 0;
        const uint32_t indices = mesh != nullptr ? uint32_t(mesh->indices.size()) : 0;
        job.nodes[i] = SpriteMeshCounts{vertices, indices, sums.vertices, sums.indices};
        sums.vertices += vertices;
        sums.indices += indices;
        sums.allBatchable = sums.allBatchable && vertices != 0 && vertices <= kSpriteBatchMaxVertices;
    }
    job.blocks[block] = sums;
}

void CountSpriteBlocks(void* userData, uint32_t jobIndex)
{
    const auto& job = *static_cast<const SpriteCountJob*>(userData);
    const int32_t blocks = (job.count + kSpriteBatchJobEntries - 1) / kSpriteBatchJobEntries;
    const int32_t first = int32_t(jobIndex) * kSpriteCountBlocksPerJob;
    for (int32_t block = first; block < std::min(blocks, first + kSpriteCountBlocksPerJob); ++block)
        CountSpriteBlock(job, block);
}

// The counts of the run's nodes, in storage kept for the next frames.
SpriteRunCounts CountSpriteMeshes(const RenderNodeQueue& queue, const int32_t* nodeIndices, int32_t count)
{
    static dynamic_array<SpriteMeshCounts> nodes(kMemSprites);
    static dynamic_array<SpriteBlockCounts> blocks(kMemSprites);
    const int32_t blockCount = (count + kSpriteBatchJobEntries - 1) / kSpriteBatchJobEntries;
    if (nodes.size() < size_t(count))
        nodes.resize_uninitialized(size_t(count));
    if (blocks.size() < size_t(blockCount))
        blocks.resize_uninitialized(size_t(blockCount));
    SpriteCountJob job{&queue, nodeIndices, count, nodes.data(), blocks.data()};
    const int32_t jobs = (blockCount + kSpriteCountBlocksPerJob - 1) / kSpriteCountBlocksPerJob;
    if (jobs > 1 && GetJobSystemThreadCount() > 0)
    {
        JobGroupFence fence;
        QueueJobForEach(fence, &CountSpriteBlocks, &job, jobs, nullptr, kJobQueueImmediate);
        WaitForJobGroupFence(fence);
    }
    else
    {
        for (int32_t i = 0; i < jobs; ++i)
            CountSpriteBlocks(&job, uint32_t(i));
    }
    return SpriteRunCounts{nodes.data(), blocks.data()};
}

// The job records of one draw, kept for the next frames: a draw's jobs have all
// finished before the next draw takes the records again.
SpriteBatchJob* BatchJobRecords()
{
    static dynamic_array<SpriteBatchJob> records(kSpriteBatchMaxJobs, kMemSprites);
    return records.data();
}
} // namespace spritedrawing_detail

using namespace spritedrawing_detail;

SpriteVertexFormat GetSpriteVertexFormat(uint32_t passSourceMask)
{
    const uint32_t index = ((passSourceMask & kTangentBit) != 0 ? 2u : 0u) + ((passSourceMask & kNormalBit) != 0 ? 1u : 0u);
    VertexFormatRequest& request = gSpriteVertexFormatRequests.byNeeds[index];
    SpriteVertexFormat format;
    format.channelMask = request.channelMask;
    int32_t offsets[kShaderChannelCount];
    format.stride = ComputePackedChannelOffsets(format.channelMask, kDefaultChannelFormats, offsets);
    if (FindGfxDevice() != nullptr)
        format.declaration = request.GetVertexDeclaration();
    return format;
}

void WriteSpriteVertices(uint8_t* destination, const Matrix4x4f& matrix, const SpriteVertex* vertices, size_t count,
                         uint32_t packedColor, uint32_t channelMask)
{
    const auto* source = reinterpret_cast<const uint8_t*>(vertices);
    const uint8_t* end = source + count * sizeof(SpriteVertex);
    const bool normal = (channelMask & kNormalBit) != 0, tangent = (channelMask & kTangentBit) != 0;
    if (normal && tangent)
        TransformSpriteVerticesPNT(source, end, &matrix, destination, packedColor);
    else if (normal)
        TransformSpriteVerticesPN(source, end, &matrix, destination, packedColor);
    else if (tangent)
        WriteSpriteVerticesWithTangent(destination, matrix, vertices, count, packedColor);
    else
        TransformSpriteVerticesP(source, end, &matrix, destination, packedColor);
}

// ---- One node ----

uint32_t AppendSpriteGeometry(uint8_t*& vertices, uint16_t*& indices, const Matrix4x4f& matrix,
                              const SharedSpriteRenderData& mesh, uint32_t packedColor, uint32_t channelMask,
                              uint32_t stride, uint32_t vertexBase)
{
    const uint32_t vertexCount = uint32_t(mesh.vertices.size());
    WriteSpriteVertices(vertices, matrix, mesh.vertices.data(), vertexCount, packedColor, channelMask);
    vertices += size_t(vertexCount) * stride;
    for (uint16_t index : mesh.indices)
        *indices++ = uint16_t(index + vertexBase);
    return vertexBase + vertexCount;
}

void DrawSpriteNode(RenderNodeQueue& queue, int32_t nodeIndex, void* passState, int32_t)
{
    const RenderNode& node = queue.GetNode(nodeIndex);
    const auto* record = static_cast<const SpriteDrawRecord*>(node.customData);
    if (record == nullptr || record->renderData == nullptr || passState == nullptr)
        return;
    const ChannelAssigns& channels = *static_cast<const ChannelAssigns*>(passState);
    const SpriteVertexFormat format = GetSpriteVertexFormat(channels.sourceMask);
    const SharedSpriteRenderData& mesh = *record->renderData;
    const uint32_t vertexCount = uint32_t(mesh.vertices.size()), indexCount = uint32_t(mesh.indices.size());

    DynamicVBO& vbo = GetGfxDevice().GetDynamicVBO();
    DynamicVBOChunkHandle chunk;
    if (!vbo.GetChunk(format.stride, vertexCount, indexCount, kPrimitiveTriangles, &chunk))
        return;
    void* vertices = chunk.vertices;
    void* indices = chunk.indices;
    // The render loop sets the world matrix; mirroring is local.
    Matrix4x4f local;
    local.SetIdentity();
    if (record->flipX)
        local.Get(0, 0) = -1.0f;
    if (record->flipY)
        local.Get(1, 1) = -1.0f;
    WriteSpriteVertices(static_cast<uint8_t*>(vertices), local, mesh.vertices.data(), vertexCount,
                        PackedColor(record->color, GetActiveColorSpace() == kLinearColorSpace), format.channelMask);
    std::memcpy(indices, mesh.indices.data(), size_t(indexCount) * 2);
    vbo.ReleaseChunk(chunk, vertexCount, indexCount);
    // The renderer's own sheet holds the sprite's texture.
    GfxDevice& device = GetGfxDevice();
    if (node.customProperties != nullptr)
        device.SetShaderPropertiesCopied(*node.customProperties);
    if (record->opaque != 0)
        device.SetOpaqueSource(true);
    vbo.DrawChunk(chunk, channels, format.channelMask, format.declaration);
    if (record->opaque != 0)
        device.SetOpaqueSource(false);
}

// ---- Batches ----
namespace spritedrawing_detail
{
// Splits a run of nodes into draws of at most 32,767 vertices and 128 jobs of
// 64 sprites, and has the device's jobs fill each draw's chunk.
class SpriteBatchDraw
{
public:
    SpriteBatchDraw(const RenderNodeQueue& queue, const ChannelAssigns& channels, const SpriteVertexFormat& format)
        : m_Queue(queue), m_Channels(channels), m_Format(format),
          m_Linear(GetActiveColorSpace() == kLinearColorSpace)
    {
    }

    // False when the sprite must start the next draw.
    bool Fits(uint32_t vertexCount) const
    {
        return m_InstructionCount < kSpriteBatchMaxJobs && m_VertexTotal + vertexCount <= kSpriteBatchMaxVertices;
    }

    // The node at nodeIndices[position] joins the current job. The open job is
    // counted here and written out when it closes.
    void Add(const int32_t* nodeIndices, int32_t position, const SpriteMeshCounts& mesh)
    {
        if (m_JobEntries == 0)
            m_JobFirstNode = nodeIndices + position;
        m_JobNodeEnd = nodeIndices + position + 1;
        ++m_JobEntries;
        m_JobVertices += mesh.vertices;
        m_JobIndices += mesh.indices;
        m_VertexTotal += mesh.vertices;
        if (m_JobEntries == kSpriteBatchJobEntries)
            CloseJob();
    }

    // With no job open: the 64 nodes from position on form one job when all of
    // them draw, none needs a draw of its own and the whole job fits the draw.
    // False leaves them to Add one by one.
    bool AddWholeJob(const int32_t* nodeIndices, int32_t position, int32_t count, const SpriteRunCounts& counts)
    {
        if (m_JobEntries != 0 || position + kSpriteBatchJobEntries > count)
            return false;
        const int32_t block = position / kSpriteBatchJobEntries;
        const int32_t offset = position % kSpriteBatchJobEntries;
        const SpriteBlockCounts& head = counts.blocks[block];
        if (!head.allBatchable)
            return false;
        uint32_t vertices = head.vertices, indices = head.indices;
        if (offset != 0)
        {
            const SpriteBlockCounts& tail = counts.blocks[block + 1];
            if (!tail.allBatchable)
                return false;
            const SpriteMeshCounts& from = counts.nodes[position];
            const SpriteMeshCounts& to = counts.nodes[position + kSpriteBatchJobEntries];
            vertices = vertices - from.verticesBefore + to.verticesBefore;
            indices = indices - from.indicesBefore + to.indicesBefore;
        }
        if (!Fits(vertices))
            return false;
        m_JobFirstNode = nodeIndices + position;
        m_JobNodeEnd = m_JobFirstNode + kSpriteBatchJobEntries;
        m_JobEntries = kSpriteBatchJobEntries;
        m_JobVertices = vertices;
        m_JobIndices = indices;
        m_VertexTotal += vertices;
        CloseJob();
        return true;
    }

    void Draw(GfxDevice& device)
    {
        CloseJob();
        if (m_InstructionCount == 0)
            return;
        const ShaderPropertySheet* properties = FirstNodeProperties();
        const uint32_t handle = device.AllocateGeometryJobHandle();
        for (int32_t i = 0; i < m_InstructionCount; ++i)
            m_Instructions[i].handle = handle;
        DynamicVBOChunkHandle chunk;
        device.ScheduleDynamicVBOGeometryJobs(&RunSpriteBatchJob, m_Instructions, m_InstructionCount,
                                              kPrimitiveTriangles, &chunk);
        // Ending the jobs releases the chunk with its counts.
        device.EndGeometryJob(handle);
        // The draw's sprites share their texture: the first node's sheet holds it.
        if (properties != nullptr)
            device.SetShaderPropertiesCopied(*properties);
        if (chunk.IsValid())
            device.GetDynamicVBO().DrawChunk(chunk, m_Channels, m_Format.channelMask, m_Format.declaration);
        m_InstructionCount = 0;
        m_VertexTotal = 0;
        m_JobFirstVertex = 0;
    }

private:
    const ShaderPropertySheet* FirstNodeProperties() const
    {
        const int32_t* firstNode = BatchJobRecords()[0].nodeIndices;
        return m_Queue.GetNode(*firstNode).customProperties;
    }

    void CloseJob()
    {
        if (m_JobEntries == 0)
            return;
        SpriteBatchJob& job = BatchJobRecords()[m_InstructionCount];
        job.queue = &m_Queue;
        job.nodeIndices = m_JobFirstNode;
        job.nodeCount = int32_t(m_JobNodeEnd - m_JobFirstNode);
        job.channelMask = m_Format.channelMask;
        job.linearColorSpace = m_Linear;
        job.firstVertex = m_JobFirstVertex;
        job.output = GeometryJobData{};
        job.output.userData = &job;
        GeometryJobInstruction& instruction = m_Instructions[m_InstructionCount++];
        instruction = GeometryJobInstruction{};
        instruction.stride = m_Format.stride;
        instruction.vertexCount = m_JobVertices;
        instruction.indexCount = m_JobIndices;
        instruction.output = &job.output;
        m_JobFirstVertex += m_JobVertices;
        m_JobEntries = 0;
        m_JobVertices = m_JobIndices = 0;
    }

    const RenderNodeQueue& m_Queue;
    const ChannelAssigns& m_Channels;
    SpriteVertexFormat m_Format;
    bool m_Linear;
    GeometryJobInstruction m_Instructions[kSpriteBatchMaxJobs];
    int32_t m_InstructionCount = 0;
    uint32_t m_VertexTotal = 0;
    // The open job.
    const int32_t* m_JobFirstNode = nullptr;
    const int32_t* m_JobNodeEnd = nullptr;
    int32_t m_JobEntries = 0;
    uint32_t m_JobFirstVertex = 0;
    uint32_t m_JobVertices = 0;
    uint32_t m_JobIndices = 0;
};
} // namespace spritedrawing_detail

// Sprites always share chunks: their vertices are written in world space anyway.
void DrawSpriteBatch(RenderNodeQueue& queue, const int32_t* nodeIndices, int32_t count, void* passState, bool)
{
    if (passState == nullptr)
        return;
    const ChannelAssigns& channels = *static_cast<const ChannelAssigns*>(passState);
    GfxDevice& device = GetGfxDevice();
    // Vertices are written in world space.
    device.SetWorldMatrix(Matrix4x4f().SetIdentity());
    SpriteBatchDraw draw(queue, channels, GetSpriteVertexFormat(channels.sourceMask));
    const SpriteRunCounts counts = CountSpriteMeshes(queue, nodeIndices, count);
    for (int32_t i = 0; i < count;)
    {
        if (draw.AddWholeJob(nodeIndices, i, count, counts))
        {
            i += kSpriteBatchJobEntries;
            continue;
        }
        const SpriteMeshCounts& mesh = counts.nodes[i];
        if (mesh.vertices == 0)
        {
            ++i;
            continue;
        }
        // A sprite too large for any batch is drawn on its own.
        if (mesh.vertices > kSpriteBatchMaxVertices)
        {
            draw.Draw(device);
            device.SetWorldMatrix(queue.GetNode(nodeIndices[i]).worldMatrix);
            DrawSpriteNode(queue, nodeIndices[i], passState, 0);
            device.SetWorldMatrix(Matrix4x4f().SetIdentity());
            ++i;
            continue;
        }
        if (!draw.Fits(mesh.vertices))
            draw.Draw(device);
        draw.Add(nodeIndices, i, mesh);
        ++i;
    }
    draw.Draw(device);
}
