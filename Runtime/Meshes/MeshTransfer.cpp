// The stored form of a mesh: one field walk for every transfer kind, the raw or
// compressed geometry switch, older layouts met by the converting read, and the
// checks that keep damaged files from reaching past the mesh's own arrays.

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Meshes/CompressedMesh.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshSerializeTraits.h"
#include "Runtime/Serialize/TransferFunctions.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace meshtransfer_detail
{
// Stored with the mesh; the converting read compares the stored number to choose between the
// present vertex data and the separate arrays of version 5 and below.
constexpr int16_t kMeshVersion = 8;

// A colour of older files: four bytes kept in their stored order whatever the
// file's byte order.
struct LegacyColorRGBA
{
    uint32_t rgba = 0;
    static const char* GetTypeString() { return "ColorRGBA"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The colour travels as one 32-bit number, which a read of the other byte order has
        // already reversed. Reversing it again puts the four bytes back in their stored order.
        transfer.SetVersion(2);
        transfer.Transfer(rgba, "rgba");
        if constexpr (TransferFunction::kIsConvertingRead)
            if (transfer.HasOption(kTransferSwapEndianness))
                rgba = __builtin_bswap32(rgba);
    }
};

// Whether the walk reads data of the other byte order.
template <class TransferFunction> bool ReadsOtherByteOrder(const TransferFunction& transfer)
{
    // Decided at compile time where possible: writing never swaps, a converting read asks its
    // options while running, and other reads carry the answer as a constant of their type.
    if constexpr (!TransferFunction::kIsReading)
        return false;
    else if constexpr (TransferFunction::kIsConvertingRead)
        return transfer.HasOption(kTransferSwapEndianness);
    else
        return TransferFunction::kSwapsBytes;
}

// Vertex 0's value of a channel and its stream's stride.
struct StridedChannel
{
    // Null means the channel was missing or had an unsuitable format, and nothing is to be
    // written.
    uint8_t* at = nullptr;
    uint32_t stride = 0;
};

// The channel only when it holds the format with at least the dimension: a
// channel of another format is not written.
StridedChannel GetChannelIfFormat(VertexData& data, int32_t channel, uint8_t format, int minimumDimension)
{
    const ChannelInfo& info = data.GetChannel(channel);
    uint8_t* at = data.GetChannelPointer(channel);
    if (at == nullptr || info.format != format || info.dimension < minimumDimension)
        return {};
    return StridedChannel{at, data.GetChannelStride(channel)};
}

// Copies the leading bytes of each value into the channel, so bytesPerElement must fit both T and
// the minimum dimension asked for: 3 floats are 12 bytes. A wider channel keeps its remaining
// components untouched.
template <class T> void CopyIntoChannel(VertexData& data, int32_t channel, uint8_t format, int minimumDimension,
                                        const std::vector<T>& values, size_t bytesPerElement)
{
    const StridedChannel target = GetChannelIfFormat(data, channel, format, minimumDimension);
    if (target.at == nullptr)
        return;
    // The arrays of an older file may differ in length, so the copy stops at the shorter of array
    // and mesh. Vertices past the end of a short array are not written here.
    const size_t count = std::min<size_t>(values.size(), data.GetVertexCount());
    for (size_t i = 0; i < count; ++i)
        std::memcpy(target.at + i * target.stride, &values[i], bytesPerElement);
}
} // namespace meshtransfer_detail

using namespace meshtransfer_detail;

// Lets a vector of these colours be walked like the other records by forwarding to the type's own
// member.
template <> struct SerializeTraits<LegacyColorRGBA> : MeshRecordSerializeTraits<LegacyColorRGBA>
{
    static const char* GetTypeString() { return "ColorRGBA"; }
    template <class TransferFunction> static void Transfer(LegacyColorRGBA& data, TransferFunction& transfer)
    {
        data.Transfer(transfer);
    }
};

// Reads the separate per-attribute arrays of stored version 5 and below and packs them into the
// mesh's vertex data. Transfer calls it only from the converting read.
template <class TransferFunction> void Mesh::ReadOlderMesh(TransferFunction& transfer)
{
    std::vector<Vector3f> vertices, normals;
    std::vector<Vector2f> uv0, uv1;
    std::vector<Vector4f> tangents;
    std::vector<LegacyColorRGBA> colors;
    transfer.Transfer(vertices, "m_Vertices");
    transfer.Transfer(uv0, "m_UV");
    transfer.Transfer(uv1, "m_UV1");
    transfer.Transfer(tangents, "m_Tangents");
    transfer.Transfer(normals, "m_Normals");
    transfer.Transfer(colors, "m_Colors");
    // The positions alone decide the vertex count; longer arrays of other attributes are cut to it
    // when copied.
    const uint32_t count = uint32_t(std::min<size_t>(vertices.size(), kMaxVertexCount));
    uint32_t channels = count > 0 ? 1u : 0u;
    if (!normals.empty())
        channels |= 1u << kShaderChannelNormal;
    if (!uv0.empty())
        channels |= 1u << kShaderChannelTexCoord0;
    if (!uv1.empty())
        channels |= 1u << kShaderChannelTexCoord1;
    if (!tangents.empty())
        channels |= 1u << kShaderChannelTangent;
    if (!colors.empty())
        channels |= 1u << kShaderChannelColor;
    // Storage is rebuilt only when the count or the set of channels differs. Otherwise the present
    // layout stays with whatever formats it has, which is why CopyIntoChannel checks the format
    // before writing.
    if (GetVertexCount() != count || GetChannelMask() != channels)
    {
        uint32_t streams[kMaxVertexStreams];
        GetStreamChannelMasks(streams);
        ResizeVerticesWithLayout(count, channels, 0, kDefaultChannelFormats, streams);
    }
    VertexData& data = m_SharedGeometry->vertexData;
    CopyIntoChannel(data, kShaderChannelVertex, kChannelFormatFloat, 3, vertices, 12);
    CopyIntoChannel(data, kShaderChannelNormal, kChannelFormatFloat, 3, normals, 12);
    CopyIntoChannel(data, kShaderChannelTexCoord0, kChannelFormatFloat, 2, uv0, 8);
    CopyIntoChannel(data, kShaderChannelTexCoord1, kChannelFormatFloat, 2, uv1, 8);
    CopyIntoChannel(data, kShaderChannelTangent, kChannelFormatFloat, 4, tangents, 16);
    CopyIntoChannel(data, kShaderChannelColor, kChannelFormatColor, 4, colors, 4);
}

// Walks the mesh's fields in stored order for reading and writing alike. A step that only one
// direction needs is guarded at compile time, and the fields themselves are walked either way so
// that the layout stays the same.
template <class TransferFunction> void Mesh::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kMeshVersion);
    // The data may be shared with others, such as a captured draw, and reading overwrites it in
    // place. The reference to the geometry is taken only after this, so that it refers to the
    // mesh's own data.
    UnshareMeshData();
    const bool deviceColorOrder = (m_StateBits & kDeviceColorOrder) != 0;
    RestoreColorOrder();
    SharedMeshData& shared = *m_SharedGeometry;

    transfer.Transfer(shared.subMeshes, "m_SubMeshes", kFieldHiddenFlag);
    transfer.Transfer(shared.shapes, "m_Shapes", kFieldHiddenFlag);
    transfer.Transfer(shared.bindPose, "m_BindPose", kFieldHiddenFlag);
    transfer.Transfer(m_BoneNameHashes, "m_BoneNameHashes", kFieldHiddenFlag);
    transfer.Transfer(m_RootBoneNameHash, "m_RootBoneNameHash", kFieldHiddenFlag);
    transfer.Transfer(m_MeshCompression, "m_MeshCompression", kFieldHiddenFlag);
    transfer.Transfer(m_IsReadable, "m_IsReadable", kFieldHiddenFlag);
    transfer.Transfer(m_KeepVertices, "m_KeepVertices", kFieldHiddenFlag);
    transfer.Transfer(m_KeepIndices, "m_KeepIndices", kFieldHiddenFlag);
    transfer.Align();

    // Must follow the transfer of m_MeshCompression, because on a read that value has only just
    // arrived. Cloning takes the raw path even for a compressed mesh, so a copy does not go
    // through compression.
    const bool raw = m_MeshCompression == 0 || transfer.HasOption(kTransferCloning);
    const bool swapped = ReadsOtherByteOrder(transfer);
    bool readRawGeometry = false;
    if (raw)
    {
        transfer.Transfer(shared.indexBuffer, "m_IndexBuffer", kFieldHiddenFlag);
        // The index buffer travels as plain bytes, which the transfer does not reorder, so its
        // indices are swapped here after a read of the other byte order.
        if constexpr (TransferFunction::kIsReading)
            if (swapped)
                SwapIndexBytes();
        transfer.Align();
        transfer.Transfer(shared.skin, "m_Skin", kFieldHiddenFlag);
        bool older = false;
        if constexpr (TransferFunction::kIsConvertingRead)
            older = transfer.StoredVersionAtMost(5);
        if (older)
        {
            // The compile-time test is repeated inside the runtime one so that ReadOlderMesh is
            // instantiated only for the converting read.
            if constexpr (TransferFunction::kIsConvertingRead)
                ReadOlderMesh(transfer);
        }
        else
        {
            transfer.Transfer(shared.vertexData, "m_VertexData", kFieldHiddenFlag);
            if constexpr (TransferFunction::kIsReading)
                if (swapped)
                    shared.vertexData.SwapEndian();
        }
        transfer.Align();
        readRawGeometry = true;
    }
    else
    {
        // With compression on, the geometry travels in m_CompressedMesh further down. These fields
        // are still walked with empty local values to keep the stored layout the same, and
        // anything read into them is dropped.
        dynamic_array<uint8_t> indexBuffer(kMemTempAlloc);
        dynamic_array<BoneInfluence> skin(kMemTempAlloc);
        VertexData vertexData;
        transfer.Transfer(indexBuffer, "m_IndexBuffer", kFieldHiddenFlag);
        transfer.Align();
        transfer.Transfer(skin, "m_Skin", kFieldHiddenFlag);
        transfer.Transfer(vertexData, "m_VertexData", kFieldHiddenFlag);
        transfer.Align();
    }

    // Walked in both modes; when writing raw geometry it is simply left empty.
    CompressedMesh compressed;
    if constexpr (TransferFunction::kIsWriting)
        if (!raw)
            CompressMesh(compressed, *this, GetMeshCompressionBitSizes(m_MeshCompression));
    const bool compressedPresent =
        TransferReportingPresence(transfer, compressed, "m_CompressedMesh", kFieldHiddenFlag);
    if constexpr (TransferFunction::kIsReading)
    {
        // Only a compressed block that was present and could be unpacked counts as new geometry;
        // otherwise the flag stays false and the skin caches are kept.
        if (!raw && compressedPresent && DecompressMesh(compressed, *this))
            readRawGeometry = true;
    }
    if (deviceColorOrder)
        m_StateBits |= kDeviceColorOrder;

    transfer.Transfer(m_LocalAABB, "m_LocalAABB", kFieldHiddenFlag);
    transfer.Transfer(m_MeshUsageFlags, "m_MeshUsageFlags", kFieldHiddenFlag);
    // Baked collision data is never produced by this runtime (it is written empty);
    // read, it goes to the physics module, which makes the meshes from it.
    dynamic_array<uint8_t> bakedConvex(kMemTempAlloc), bakedTriangles(kMemTempAlloc);
    transfer.Transfer(bakedConvex, "m_BakedConvexCollisionMesh", kFieldHiddenFlag);
    transfer.Align();
    transfer.Transfer(bakedTriangles, "m_BakedTriangleCollisionMesh", kFieldHiddenFlag);
    transfer.Align();
    if constexpr (TransferFunction::kIsReading)
    {
        // The first argument tells the convex data (true) from the triangle data (false).
        m_CollisionCache.TakeCookedData(true, bakedConvex.data(), uint32_t(bakedConvex.size()));
        m_CollisionCache.TakeCookedData(false, bakedTriangles.data(), uint32_t(bakedTriangles.size()));
    }

    if constexpr (TransferFunction::kIsReading)
    {
        if (readRawGeometry)
            ClearSkinCaches();
        // Runs once all geometry is in place, whether read raw or unpacked, since it compares the
        // arrays with one another. Both dirty bits are set afterwards to mark the vertices and
        // indices as changed.
        ValidateLoadedData();
        m_StateBits |= kVerticesDirty | kIndicesDirty;
    }
}

ROVED_IMPLEMENT_TRANSFER(Mesh)

// Stored submeshes, skins and blend shapes are only as good as the file: keep
// every range inside the arrays the mesh holds.
void Mesh::ValidateLoadedData()
{
    SharedMeshData& shared = *m_SharedGeometry;
    const int32_t id = GetInstanceID();
    // Indices take two bytes each, so an odd trailing byte cannot belong to one and is dropped.
    if (shared.indexBuffer.size() % 2 != 0)
        shared.indexBuffer.resize(shared.indexBuffer.size() - 1);
    const uint64_t indexBytes = shared.indexBuffer.size();
    bool clamped = false;
    for (SubMesh& sub : shared.subMeshes)
    {
        // Rounds the start down to a whole index, so 7 becomes 6.
        sub.firstByte &= ~1u;
        if (sub.firstByte > indexBytes)
        {
            sub.firstByte = uint32_t(indexBytes);
            sub.indexCount = 0;
            clamped = true;
        }
        // The sum is made in 64 bits so that a huge count cannot wrap and pass. With 12 bytes of
        // indices, a start of 8 and a count of 4 reach byte 16, so the count is cut to (12 - 8) /
        // 2 = 2.
        if (uint64_t(sub.firstByte) + 2ull * sub.indexCount > indexBytes)
        {
            sub.indexCount = uint32_t((indexBytes - sub.firstByte) / 2);
            clamped = true;
        }
    }
    // One message covers the mesh, however many submeshes were cut.
    if (clamped)
        ErrorString(Format("Mesh '%s' has submeshes reaching past its index buffer; they were cut to it", GetName()),
                    id);
    if (GetVertexCount() > kMaxVertexCount)
    {
        ErrorString(Format("Mesh '%s' has %u vertices, more than a mesh may have; its vertices were dropped",
                           GetName(), GetVertexCount()),
                    id);
        VertexData empty;
        shared.vertexData.Swap(empty);
    }
    // Read after the vertices may have been dropped. The count is then 0, so the checks below also
    // remove any indices, weights and blend shape vertices that depended on them.
    const uint32_t vertexCount = GetVertexCount();
    const uint16_t* indices = shared.GetIndices();
    // Tests the whole buffer, including indices that no submesh uses; a single bad one empties it.
    // The submeshes stay in the list with empty ranges, so their number does not change.
    if (std::any_of(indices, indices + shared.GetIndexCount(), [&](uint16_t index) { return index >= vertexCount; }))
    {
        ErrorString(Format("Mesh '%s' has indices past its %u vertices; its indices were dropped", GetName(),
                           vertexCount),
                    id);
        shared.indexBuffer.clear();
        for (SubMesh& sub : shared.subMeshes)
            sub.firstByte = sub.indexCount = sub.firstVertex = sub.vertexCount = 0;
    }
    // An empty skin is valid. With 8 vertices, 10 weights are cut to 8, while 6 are discarded
    // altogether.
    if (!shared.skin.empty() && shared.skin.size() != vertexCount)
    {
        ErrorString(Format("Mesh '%s' has %u bone weights for %u vertices", GetName(), uint32_t(shared.skin.size()),
                           vertexCount),
                    id);
        // Extra weights are cut; too few cannot be made up, so the skin goes.
        if (shared.skin.size() > vertexCount)
            shared.skin.resize(vertexCount);
        else
            shared.skin.clear();
    }
    BlendShapeData& shapes = shared.shapes;
    // Follows the chain of references: shapes into the shape vertices, those into the mesh's
    // vertices, and channels into both shapes and full weights. One failure drops all blend
    // shapes, while a mesh without them passes.
    const bool shapesFit =
        std::all_of(shapes.shapes.begin(), shapes.shapes.end(),
                    [&](const MeshBlendShape& s) { return uint64_t(s.firstVertex) + s.vertexCount <= shapes.vertices.size(); }) &&
        std::all_of(shapes.vertices.begin(), shapes.vertices.end(),
                    [&](const BlendShapeVertex& v) { return v.index < vertexCount; }) &&
        std::all_of(shapes.channels.begin(), shapes.channels.end(), [&](const MeshBlendShapeChannel& c) {
            // The signs are tested before the conversion to unsigned, which would turn a negative
            // value into a huge one. A frameIndex of 2 with a frameCount of 3 needs 5 shapes, so 4
            // are too few.
            return c.frameIndex >= 0 && c.frameCount >= 0 &&
                   uint64_t(c.frameIndex) + uint64_t(c.frameCount) <= shapes.shapes.size() &&
                   uint64_t(c.frameIndex) + uint64_t(c.frameCount) <= shapes.fullWeights.size();
        });
    if (!shapesFit)
    {
        ErrorString(Format("Mesh '%s' has blend shapes reaching past their data; they were dropped", GetName()), id);
        shapes.Clear();
    }
}
