/*
 * Deforms a mesh's stream-0 vertices on the CPU, driven by one record that carries the inputs.
 * Create lays out the record with room for matrices and weights, PrepareSkinJobRecord points it at
 * the mesh data and holds a reference to that data, and SkinJob runs the deformation. Blend shapes
 * are added into a scratch copy first; bones then skin that copy, or the untouched input, into
 * output. The matrices may come from another job, so the record's fence is waited on before they
 * are read or freed.
 */
#include "Runtime/Meshes/SkinJob.h"

#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Math/simd/VectorKernels.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace skinjob_detail
{
// Used at two levels: a channel weight at or below it skips the channel, and a frame factor at or
// below it skips the frame.
constexpr float kMinimumWeight = 0.0001f;
// Rounds the header up to a multiple of 64, say 200 bytes to 256, so the matrices behind it keep
// the block's 64-byte alignment.
constexpr size_t kHeaderSize = (sizeof(SkinJobRecord) + 63) / 64 * 64;

// Goes through memcpy because the target is raw vertex bytes with no promised float alignment.
// Three floats change, so the fourth component of a tangent stays as it was.
void AddScaled(uint8_t* at, const Vector3f& delta, float factor)
{
    float v[3];
    std::memcpy(v, at, sizeof(v));
    v[0] += delta.x * factor;
    v[1] += delta.y * factor;
    v[2] += delta.z * factor;
    std::memcpy(at, v, sizeof(v));
}

Matrix4x4f BlendedMatrix(const SkinJobRecord& record, int32_t vertex)
{
    const Matrix4x4f* bones = record.boneMatrices;
    auto bone = [&](int32_t index) -> const Matrix4x4f& {
        // An index outside the palette takes the nearest end: with 20 bones, 25 reads matrix 19
        // and -1 reads matrix 0.
        return bones[std::clamp<int32_t>(index, 0, int32_t(record.boneCount) - 1)];
    };
    Matrix4x4f m;
    auto accumulate = [&](const Matrix4x4f& b, float w, bool first) {
        for (int i = 0; i < 16; ++i)
            m.m_Data[i] = (first ? 0.0f : m.m_Data[i]) + b.m_Data[i] * w;
    };
    switch (record.bonesPerVertex)
    {
    // One-bone influences are bare int32 indices without a weight, so the matrix is returned
    // unscaled.
    case 1:
        return bone(static_cast<const int32_t*>(record.boneInfluences)[vertex]);
    case 2:
    {
        const TwoBoneInfluence& in = static_cast<const TwoBoneInfluence*>(record.boneInfluences)[vertex];
        accumulate(bone(in.boneIndex0), in.weight0, true);
        accumulate(bone(in.boneIndex1), in.weight1, false);
        return m;
    }
    default:
    {
        const BoneInfluence& in = static_cast<const BoneInfluence*>(record.boneInfluences)[vertex];
        for (int k = 0; k < 4; ++k)
            accumulate(bone(in.boneIndex[k]), in.weight[k], k == 0);
        return m;
    }
    }
}

// Positions only, for layouts the vector kernels do not take; reads and writes
// exactly the twelve position bytes of each vertex.
void SkinPositionsPortable(const SkinJobRecord& record, const uint8_t* input)
{
    for (int32_t v = 0; v < record.vertexCount; ++v)
    {
        Vector3f p;
        std::memcpy(&p, input + int64_t(v) * record.inputStride, 12);
        p = BlendedMatrix(record, v).MultiplyPoint3(p);
        std::memcpy(record.output + int64_t(v) * record.outputStride, &p, 12);
    }
}

// Rows go by bones per vertex, columns by attributes: two bones with normals but no tangents pick
// [1][1], SkinVerticesPN2. Tangents without normals would land in the position column, so
// DeformSkinnedMesh sends that layout to SkinPositionsPortable.
SkinVerticesKernel SelectKernel(const SkinJobRecord& record)
{
    static const SkinVerticesKernel kKernels[3][3] = {
        {SkinVerticesP1, SkinVerticesPN1, SkinVerticesPNT1},
        {SkinVerticesP2, SkinVerticesPN2, SkinVerticesPNT2},
        {SkinVerticesP4, SkinVerticesPN4, SkinVerticesPNT4},
    };
    const int row = record.bonesPerVertex == 1 ? 0 : record.bonesPerVertex == 2 ? 1 : 2;
    const int column = !record.hasNormals ? 0 : !record.hasTangents ? 1 : 2;
    return kKernels[row][column];
}

size_t InfluenceSize(uint32_t bonesPerVertex)
{
    return bonesPerVertex == 1 ? 4 : bonesPerVertex == 2 ? 16 : 32;
}

// The kernels move 16 bytes at a time: every vertex but the last is done in
// place, the last one in a padded copy so that nothing reads or writes past
// either buffer.
void SkinWithKernels(const SkinJobRecord& record, const uint8_t* input)
{
    // Needs at least one vertex, which DeformSkinnedMesh has checked. With exactly one, the
    // in-place pass is skipped.
    const SkinVerticesKernel kernel = SelectKernel(record);
    const int32_t count = record.vertexCount;
    if (count > 1)
        kernel(record.boneMatrices, input, input + int64_t(count - 1) * record.inputStride, record.boneInfluences,
               record.output);
    // Room for a stride of up to 64 bytes plus 16 that absorb the kernel's overrun.
    alignas(16) uint8_t in[64 + 16] = {};
    alignas(16) uint8_t out[64 + 16] = {};
    const int64_t last = count - 1;
    std::memcpy(in, input + last * record.inputStride, size_t(record.inputStride));
    // The kernel takes influences from the pointer it is given, so the last vertex's entry is
    // located here: vertex 9 with two bones lies 9 * 16 = 144 bytes in.
    const uint8_t* influence = static_cast<const uint8_t*>(record.boneInfluences) + last * InfluenceSize(record.bonesPerVertex);
    kernel(record.boneMatrices, in, in + record.inputStride, influence, out);
    std::memcpy(record.output + last * record.outputStride, out, size_t(record.outputStride));
}
} // namespace skinjob_detail

using namespace skinjob_detail;

// ---- Records ----
SkinJobRecord* SkinJobRecord::Create(uint32_t boneCount, uint32_t blendShapeCount, uint32_t matricesWithoutBones)
{
    // Without bones the block can still hold matrices, yet boneCount stays 0; DeformSkinnedMesh
    // tells the two cases apart by that.
    const uint32_t matrices = boneCount != 0 ? boneCount : matricesWithoutBones;
    const size_t size = kHeaderSize + size_t(matrices) * sizeof(Matrix4x4f) + size_t(blendShapeCount) * sizeof(float);
    void* block = ROVED_MALLOC_ALIGNED(kMemTempJobAlloc, size, 64);
    if (block == nullptr)
        return nullptr;
    auto* record = new (block) SkinJobRecord();
    uint8_t* after = static_cast<uint8_t*>(block) + kHeaderSize;
    record->boneCount = boneCount;
    record->boneMatrices = matrices != 0 ? reinterpret_cast<Matrix4x4f*>(after) : nullptr;
    for (uint32_t i = 0; i < matrices; ++i)
        new (&record->boneMatrices[i]) Matrix4x4f();
    record->blendShapeCount = int32_t(blendShapeCount);
    record->blendShapeWeights =
        blendShapeCount != 0 ? reinterpret_cast<float*>(after + size_t(matrices) * sizeof(Matrix4x4f)) : nullptr;
    std::fill_n(record->blendShapeWeights, blendShapeCount, 0.0f);
    return record;
}

void SkinJobRecord::Destroy(SkinJobRecord* record)
{
    if (record == nullptr)
        return;
    // The pose job may still be writing the matrices inside this block.
    if (!record->fence.IsEmpty())
        WaitForJobGroupFence(record->fence);
    if (record->meshDataRef != nullptr)
        record->meshDataRef->Release(kMemVertexData);
    // The record was built by placement new inside a raw block, so its destructor is called by
    // hand before the block is freed under the label it was allocated with.
    record->~SkinJobRecord();
    ROVED_FREE(kMemTempJobAlloc, record);
}

bool PrepareSkinJobRecord(SkinJobRecord& record, Mesh& mesh, int bonesPerVertex)
{
    SharedMeshData* data = mesh.AcquireSharedMeshData();
    const VertexData& vertices = data->vertexData;
    const ChannelInfo& position = vertices.GetChannel(kShaderChannelVertex);
    const ChannelInfo& normal = vertices.GetChannel(kShaderChannelNormal);
    const ChannelInfo& tangent = vertices.GetChannel(kShaderChannelTangent);
    // An absent channel passes this test, which is why the position's dimension is checked
    // separately below.
    auto floatIn0 = [](const ChannelInfo& c, int dimension) {
        return c.dimension == 0 || (c.stream == 0 && c.format == kChannelFormatFloat && c.dimension == dimension);
    };
    if (vertices.GetData() == nullptr || position.dimension == 0 || !floatIn0(position, 3) || !floatIn0(normal, 3) ||
        !floatIn0(tangent, 4) || (vertices.GetStream(0).channelMask & ~kSkinnedChannels) != 0)
    {
        // A refusal gives back the reference taken above and leaves the record unchanged.
        data->Release(kMemVertexData);
        return false;
    }
    // The new reference is already held here, so preparing again from the same data cannot drop
    // its last one.
    if (record.meshDataRef != nullptr)
        record.meshDataRef->Release(kMemVertexData);
    record.meshDataRef = data;
    record.bonesPerVertex = uint32_t(bonesPerVertex);
    record.boneInfluences = data->GetSkinData(bonesPerVertex);
    record.inputVertices = vertices.GetData() + vertices.GetStream(0).offset;
    // Equal strides are what let DeformSkinnedMesh copy whole vertex blocks with one memcpy.
    record.inputStride = record.outputStride = vertices.GetStream(0).stride;
    record.hasNormals = normal.dimension != 0;
    record.hasTangents = tangent.dimension != 0;
    record.normalOffset = normal.offset;
    record.tangentOffset = tangent.offset;
    record.vertexCount = int32_t(vertices.GetVertexCount());
    record.blendShapes = &data->shapes;
    return true;
}

// ---- Deformation ----
void SkinJob(SkinJobRecord* record)
{
    if (record->outputOverride != nullptr)
        record->output = static_cast<uint8_t*>(record->outputOverride);
    DeformSkinnedMesh(*record);
    // With freeWhenDone set, the record no longer exists after this call; otherwise its owner has
    // to call Destroy.
    if (record->freeWhenDone)
        SkinJobRecord::Destroy(record);
}

void DeformSkinnedMesh(SkinJobRecord& record)
{
    // A waiting worker runs queued jobs meanwhile, so this cannot starve the pose job.
    if (!record.fence.IsEmpty())
        WaitForJobGroupFence(record.fence);
    if (record.output == nullptr || record.vertexCount <= 0 || record.inputVertices == nullptr)
        return;
    const size_t bytes = size_t(record.vertexCount) * size_t(record.inputStride);
    const bool hasShapes = record.blendShapeCount > 0 && record.blendShapes != nullptr;
    if (!hasShapes && record.boneCount == 0)
    {
        std::memcpy(record.output, record.inputVertices, bytes);
        // Non-null here means that Create was asked for matricesWithoutBones.
        if (record.boneMatrices != nullptr)
        {
            const Matrix4x4f& m = record.boneMatrices[0];
            for (int32_t v = 0; v < record.vertexCount; ++v)
            {
                Vector3f p;
                std::memcpy(&p, record.output + int64_t(v) * record.outputStride, 12);
                p = m.MultiplyVector3(p);
                std::memcpy(record.output + int64_t(v) * record.outputStride, &p, 12);
            }
        }
        return;
    }
    uint8_t* scratch = nullptr;
    const uint8_t* input = record.inputVertices;
    if (hasShapes)
    {
        // The mesh data is shared, so shapes are added to a private copy. If the allocation fails,
        // output stays unwritten.
        scratch = static_cast<uint8_t*>(ROVED_MALLOC_ALIGNED(kMemTempAlloc, bytes, 16));
        if (scratch == nullptr)
            return;
        ApplyBlendShapes(record, scratch);
        if (record.boneCount == 0)
            std::memcpy(record.output, scratch, bytes);
        input = scratch;
    }
    const bool skinnable = record.boneCount != 0 && record.boneInfluences != nullptr &&
                           (record.bonesPerVertex == 1 || record.bonesPerVertex == 2 || record.bonesPerVertex == 4);
    // The kernels cover positions, positions with normals, and all three attributes; tangents
    // without normals fit none of them.
    if (skinnable && (record.hasNormals || !record.hasTangents))
        SkinWithKernels(record, input);
    else if (skinnable)
        SkinPositionsPortable(record, input);
    ROVED_FREE(kMemTempAlloc, scratch);
}

void ApplyBlendShapes(const SkinJobRecord& record, uint8_t* destination)
{
    std::memcpy(destination, record.inputVertices, size_t(record.vertexCount) * size_t(record.inputStride));
    const BlendShapeData& data = *record.blendShapes;
    // Weights and channels may differ in number; the surplus on either side is ignored.
    const int32_t channels = std::min<int32_t>(record.blendShapeCount, int32_t(data.channels.size()));
    for (int32_t i = 0; i < channels; ++i)
    {
        const float w = record.blendShapeWeights[i];
        if (w <= kMinimumWeight)
            continue;
        const MeshBlendShapeChannel& channel = data.channels[i];
        const int32_t f = channel.frameIndex, n = channel.frameCount;
        // A channel whose frames run past either array is dropped whole.
        if (n <= 0 || size_t(f) + size_t(n) > data.shapes.size() || size_t(f) + size_t(n) > data.fullWeights.size())
            continue;
        const float* full = data.fullWeights.data();
        // Below the first frame's full weight the shape fades in from the base mesh: weight 25
        // against a full weight of 50 gives factor 0.5. A single frame takes this path at any
        // weight.
        if (n == 1 || w < full[f])
        {
            ApplyBlendShapeFrame(data.shapes[f], data, record, destination, w / full[f]);
            continue;
        }
        // Finds the pair of frames around w, stopping at the last pair. With full weights 30, 60
        // and 100, w = 80 moves k to 1, and t = (80 - 60) / 40 = 0.5.
        int32_t k = 0;
        while (k < n - 2 && full[f + k + 1] < w)
            ++k;
        const int32_t lower = f + k, upper = lower + 1;
        const float t = (w - full[lower]) / (full[upper] - full[lower]);
        ApplyBlendShapeFrame(data.shapes[lower], data, record, destination, 1.0f - t);
        // Past the last frame t exceeds 1: the lower factor turns negative and is skipped, and the
        // upper one is clamped to 1.
        ApplyBlendShapeFrame(data.shapes[upper], data, record, destination, t);
    }
}

void ApplyBlendShapeFrame(const MeshBlendShape& shape, const BlendShapeData& data, const SkinJobRecord& record,
                          uint8_t* destination, float factor)
{
    if (factor <= kMinimumWeight)
        return;
    factor = std::min(factor, 1.0f);
    // The sum is taken in 64 bits so it cannot wrap, then cut to the deltas present: first 10,
    // count 5 and 12 stored leaves 10 and 11.
    const uint64_t end = std::min<uint64_t>(uint64_t(shape.firstVertex) + shape.vertexCount, data.vertices.size());
    for (uint64_t i = shape.firstVertex; i < end; ++i)
    {
        const BlendShapeVertex& delta = data.vertices[i];
        // Deltas are sparse and name their target vertex; one outside the mesh would write past
        // the buffer.
        if (delta.index >= uint32_t(record.vertexCount))
            continue;
        uint8_t* vertex = destination + uint64_t(delta.index) * uint64_t(record.inputStride);
        AddScaled(vertex, delta.vertex, factor);
        if (record.hasNormals && shape.hasNormals)
        {
            AddScaled(vertex + record.normalOffset, delta.normal, factor);
            if (record.hasTangents && shape.hasTangents)
                AddScaled(vertex + record.tangentOffset, delta.tangent, factor);
        }
    }
}
