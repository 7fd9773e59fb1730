#include "Runtime/Sprites/SpriteDrawing.h"

#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Math/simd/VectorKernels.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshVertexFormat.h"
#include "Runtime/Meshes/VertexData.h"
#include "Runtime/Sprites/SpriteRenderer.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace spritedrawing_detail
{
constexpr uint32_t kPositionColorUV = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) |
                                      (1u << kShaderChannelTexCoord0);
constexpr uint32_t kNormalBit = 1u << kShaderChannelNormal;
constexpr uint32_t kTangentBit = 1u << kShaderChannelTangent;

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

// One job of a batched draw: up to 64 sprites written in world space.
struct SpriteBatchJob
{
    struct Entry
    {
        const SharedSpriteRenderData* renderData;
        uint32_t packedColor;
        uint32_t channelMask;
        Matrix4x4f worldMatrix;
    };
    GeometryJobData output;
    Entry entries[kSpriteBatchJobEntries];
    uint32_t firstVertex = 0; // of the job's block within the draw's chunk
    int32_t count = 0;
    uint32_t vertexCount = 0;
    uint32_t indexCount = 0;
};

void RunSpriteBatchJob(GeometryJobData* data)
{
    auto* job = static_cast<SpriteBatchJob*>(data->userData);
    auto* vertices = static_cast<uint8_t*>(data->vertexData);
    auto* indices = static_cast<uint16_t*>(data->indexData);
    const uint32_t stride = data->vertexCount != 0 ? data->vertexSize / data->vertexCount : 0;
    uint32_t written = 0;
    uint32_t firstVertex = job->firstVertex;
    for (int32_t e = 0; e < job->count; ++e)
    {
        const SpriteBatchJob::Entry& entry = job->entries[e];
        const SharedSpriteRenderData& mesh = *entry.renderData;
        WriteSpriteVertices(vertices + size_t(written) * stride, entry.worldMatrix, mesh.vertices.data(),
                            mesh.vertices.size(), entry.packedColor, entry.channelMask);
        written += uint32_t(mesh.vertices.size());
        for (uint16_t index : mesh.indices)
            *indices++ = uint16_t(index + firstVertex);
        firstVertex += uint32_t(mesh.vertices.size());
    }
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
    SpriteVertexFormat format;
    format.channelMask = kPositionColorUV | (passSourceMask & (kNormalBit | kTangentBit));
    VertexChannelsLayout layout{};
    format.stride = BuildDefaultChannelLayout(format.channelMask, kDefaultChannelFormats, layout.channels);
    if (FindGfxDevice() != nullptr)
        format.declaration =
            GetMeshVertexFormatManager().GetVertexFormat(layout)->GetVertexDeclaration(format.channelMask, nullptr);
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
    void* vertices = nullptr;
    void* indices = nullptr;
    if (!vbo.GetChunk(format.stride, vertexCount, indexCount, kPrimitiveTriangles, &chunk, &vertices, &indices))
        return;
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
    vbo.DrawChunk(chunk, channels, format.channelMask, format.declaration);
}

// ---- Batches ----
namespace spritedrawing_detail
{
class SpriteBatchDraw
{
public:
    SpriteBatchDraw(const ChannelAssigns& channels, const SpriteVertexFormat& format)
        : m_Channels(channels), m_Format(format), m_Linear(GetActiveColorSpace() == kLinearColorSpace)
    {
    }

    // False when the sprite must start the next draw.
    bool Fits(uint32_t vertexCount) const
    {
        return m_InstructionCount < kSpriteBatchMaxJobs && m_VertexTotal + vertexCount <= kSpriteBatchMaxVertices;
    }
    bool IsEmpty() const { return m_VertexTotal == 0 && m_Job == nullptr; }

    void Add(const SpriteDrawRecord& record, const Matrix4x4f& world)
    {
        if (m_Job == nullptr)
        {
            m_Job = &BatchJobRecords()[m_InstructionCount];
            m_Job->count = 0;
            m_Job->vertexCount = m_Job->indexCount = 0;
        }
        SpriteBatchJob::Entry& entry = m_Job->entries[m_Job->count++];
        entry.renderData = record.renderData;
        entry.packedColor = PackedColor(record.color, m_Linear);
        entry.channelMask = m_Format.channelMask;
        entry.worldMatrix = world;
        if (record.flipX || record.flipY)
            for (int row = 0; row < 4; ++row)
            {
                entry.worldMatrix.Get(row, 0) *= record.flipX ? -1.0f : 1.0f;
                entry.worldMatrix.Get(row, 1) *= record.flipY ? -1.0f : 1.0f;
            }
        const uint32_t vertexCount = uint32_t(record.renderData->vertices.size());
        m_Job->vertexCount += vertexCount;
        m_Job->indexCount += uint32_t(record.renderData->indices.size());
        m_VertexTotal += vertexCount;
        if (m_Job->count == kSpriteBatchJobEntries)
            CloseJob();
    }

    void Draw(GfxDevice& device)
    {
        CloseJob();
        if (m_InstructionCount == 0)
            return;
        const uint32_t handle = device.AllocateGeometryJobHandle();
        for (int32_t i = 0; i < m_InstructionCount; ++i)
            m_Instructions[i].handle = handle;
        DynamicVBOChunkHandle chunk;
        device.ScheduleDynamicVBOGeometryJobs(&RunSpriteBatchJob, m_Instructions, m_InstructionCount,
                                              kPrimitiveTriangles, &chunk);
        device.EndGeometryJob(handle);
        // The chunk was released on the device's own copy of its handle.
        chunk.vertexCount = m_ClosedVertices;
        chunk.indexCount = 0;
        for (int32_t i = 0; i < m_InstructionCount; ++i)
            chunk.indexCount += m_Instructions[i].indexCount;
        if (chunk.IsValid())
            device.GetDynamicVBO().DrawChunk(chunk, m_Channels, m_Format.channelMask, m_Format.declaration);
        m_InstructionCount = 0;
        m_VertexTotal = 0;
        m_ClosedVertices = 0;
    }

private:
    void CloseJob()
    {
        if (m_Job == nullptr)
            return;
        GeometryJobInstruction instruction;
        instruction.stride = m_Format.stride;
        instruction.vertexCount = m_Job->vertexCount;
        instruction.indexCount = m_Job->indexCount;
        instruction.output = &m_Job->output;
        m_Job->output.userData = m_Job;
        m_Job->firstVertex = m_ClosedVertices;
        m_ClosedVertices += m_Job->vertexCount;
        m_Instructions[m_InstructionCount++] = instruction;
        m_Job = nullptr;
    }

    const ChannelAssigns& m_Channels;
    SpriteVertexFormat m_Format;
    bool m_Linear;
    GeometryJobInstruction m_Instructions[kSpriteBatchMaxJobs];
    int32_t m_InstructionCount = 0;
    SpriteBatchJob* m_Job = nullptr;
    uint32_t m_VertexTotal = 0;
    uint32_t m_ClosedVertices = 0;
};
} // namespace spritedrawing_detail

void DrawSpriteBatch(RenderNodeQueue& queue, const int32_t* nodeIndices, int32_t count, void* passState)
{
    if (passState == nullptr)
        return;
    const ChannelAssigns& channels = *static_cast<const ChannelAssigns*>(passState);
    GfxDevice& device = GetGfxDevice();
    // Vertices are written in world space.
    device.SetWorldMatrix(Matrix4x4f().SetIdentity());
    SpriteBatchDraw draw(channels, GetSpriteVertexFormat(channels.sourceMask));
    for (int32_t i = 0; i < count; ++i)
    {
        const RenderNode& node = queue.GetNode(nodeIndices[i]);
        const auto* record = static_cast<const SpriteDrawRecord*>(node.customData);
        if (record == nullptr || record->renderData == nullptr)
            continue;
        const uint32_t vertexCount = uint32_t(record->renderData->vertices.size());
        // A sprite too large for any batch is drawn on its own.
        if (vertexCount > kSpriteBatchMaxVertices)
        {
            draw.Draw(device);
            device.SetWorldMatrix(node.worldMatrix);
            DrawSpriteNode(queue, nodeIndices[i], passState, 0);
            device.SetWorldMatrix(Matrix4x4f().SetIdentity());
            continue;
        }
        if (!draw.Fits(vertexCount))
            draw.Draw(device);
        draw.Add(*record, node.worldMatrix);
    }
    draw.Draw(device);
}
