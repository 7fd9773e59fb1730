/*
 * Turns a mesh into bit-packed streams and back. CompressMesh gathers each channel and hands it to
 * PackFloats or PackInts, which choose a bit width and write through BitWriter; DecompressMesh
 * reverses this through BitReader. Unit vectors lose their z, which is rebuilt from x, y and a
 * sign bit, and skin weights become 31sts whose running sum marks where each vertex ends.
 * Decompression checks the record, the indices and the skin before it touches the mesh, so a
 * refused record leaves the mesh as it was. The packing and unpacking halves share conventions on
 * order, widths and counts and have to change together.
 */
#include "Runtime/Meshes/CompressedMesh.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/VertexData.h"
#include "Runtime/Serialize/TransferFunctions.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace compressedmesh_detail
{
// Indexed by compression level, in the order positions, normals, uv, colours. The uv figure is a
// base that PackFloats adjusts to the value range; the others are used as given.
const MeshCompressionBitSizes kBitSizes[4] = {
    {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu},
    {20, 8, 16, 8},
    {16, 8, 10, 6},
    {10, 6, 8, 4},
};

uint64_t MaxCode(uint32_t bits)
{
    // Shifting a 64-bit one by 32 or more is kept out of the formula; 10 bits give 1023.
    return bits >= 32 ? 0xFFFFFFFFull : (1ull << bits) - 1;
}

// Appends values of `bits` bits to a zeroed byte vector, lowest bit first.
class BitWriter
{
public:
    // The vector must already have its final size and be zeroed, since Write ORs bits in and does
    // not grow it.
    BitWriter(std::vector<uint8_t>& data, uint32_t bits) : m_Data(data), m_Bits(bits) {}
    void Write(uint32_t value)
    {
        uint32_t remaining = m_Bits;
        while (remaining > 0)
        {
            const uint32_t byte = uint32_t(m_Position / 8), shift = uint32_t(m_Position % 8);
            // Takes what still fits in the current byte. Writing the 10-bit value 0x2A5 from bit 0
            // puts 0xA5 in the first byte and 2 in the low two bits of the second; the next value
            // then starts at bit 2 of that byte.
            const uint32_t take = std::min(8 - shift, remaining);
            m_Data[byte] |= uint8_t((value & ((1u << take) - 1)) << shift);
            value = take >= 32 ? 0 : value >> take;
            remaining -= take;
            m_Position += take;
        }
    }

private:
    std::vector<uint8_t>& m_Data;
    uint32_t m_Bits;
    uint64_t m_Position = 0;
};

class BitReader
{
public:
    // Starts at any item without reading those before it, because items have a fixed width and no
    // padding. The product is 64-bit, so large counts do not wrap.
    BitReader(const std::vector<uint8_t>& data, uint32_t bits, uint64_t startItem)
        : m_Data(data), m_Bits(bits), m_Position(startItem * bits)
    {
    }
    uint32_t Read()
    {
        uint32_t value = 0, filled = 0;
        while (filled < m_Bits)
        {
            const uint64_t byte = m_Position / 8;
            const uint32_t shift = uint32_t(m_Position % 8);
            const uint32_t take = std::min(8 - shift, m_Bits - filled);
            // Bytes past the end read as 0 instead of being touched. A width of 0 skips the loop
            // and yields 0, which is how constant vectors are read.
            const uint32_t bits = byte < m_Data.size() ? (m_Data[byte] >> shift) & ((1u << take) - 1) : 0;
            value |= bits << filled;
            filled += take;
            m_Position += take;
        }
        return value;
    }

private:
    const std::vector<uint8_t>& m_Data;
    uint32_t m_Bits;
    uint64_t m_Position;
};

bool DataHolds(const std::vector<uint8_t>& data, uint32_t items, uint32_t bits)
{
    // The width test matters because the stored width is a byte and could exceed 32, which Read
    // cannot shift into its result. The product is 64-bit for the same kind of damaged input. 100
    // items of 10 bits need 125 bytes; width 0 needs none.
    return bits <= 32 && data.size() * 8ull >= uint64_t(items) * bits;
}

void ReportCorrupt()
{
    ErrorString("Corrupt compressed mesh");
}

// x and y of a unit vector with the sign of z; points outside the unit disc are
// pulled onto its rim.
Vector3f RebuildUnitVector(float x, float y, bool positiveZ)
{
    // For x 0.6 and y 0 this is 0.64, so z is 0.8. Quantising can push a pair slightly outside the
    // disc: 0.9 and 0.6 give -0.17, and the pair is scaled to about 0.83 and 0.55 with z 0. The
    // length is above 1 there, so the division is sound.
    const float s = 1.0f - x * x - y * y;
    float z = 0.0f;
    if (s >= 0.0f)
    {
        z = std::sqrt(s);
    }
    else
    {
        const float length = std::sqrt(x * x + y * y);
        x /= length;
        y /= length;
    }
    if (!positiveZ)
        z = -z;
    return Vector3f{x, y, z};
}
} // namespace compressedmesh_detail

using namespace compressedmesh_detail;

const MeshCompressionBitSizes& GetMeshCompressionBitSizes(uint32_t level)
{
    // Levels above 3 use the entry for 3.
    return kBitSizes[std::min<uint32_t>(level, 3)];
}

// ---- Packed vectors ----
void PackedFloatVector::PackFloats(const float* data, int32_t itemsPerChunk, int32_t chunkStride, int32_t chunkCount,
                                   int32_t bitSize, bool adjustBitSizeToRange)
{
    // A chunk is one vertex's run of floats, and chunkStride is the distance between runs in
    // bytes, so interleaved channels can be read in place. With a single chunk the stride has no
    // effect.
    const uint32_t n = uint32_t(itemsPerChunk * chunkCount);
    float minimum = std::numeric_limits<float>::infinity(), maximum = -std::numeric_limits<float>::infinity();
    auto item = [&](int32_t chunk, int32_t i) {
        float value;
        // Copied out because a channel's offset and stride may leave its floats unaligned.
        std::memcpy(&value, reinterpret_cast<const uint8_t*>(data) + int64_t(chunk) * chunkStride + i * 4, 4);
        return value;
    };
    for (int32_t c = 0; c < chunkCount; ++c)
        for (int32_t i = 0; i < itemsPerChunk; ++i)
        {
            // The running bound comes first in min and max, so a NaN item compares false and
            // leaves the bound alone.
            minimum = std::min(minimum, item(c, i));
            maximum = std::max(maximum, item(c, i));
        }
    m_Range = maximum - minimum;
    int32_t bits = bitSize;
    // Holds the step size roughly steady as the range changes: with a base of 10 bits, a range of
    // 4 gives 12 and a range of 0.25 gives 8. A zero or infinite range has no usable logarithm and
    // keeps the base.
    if (adjustBitSizeToRange && m_Range > 0.0f && std::isfinite(m_Range))
        bits += int32_t(std::ceil(std::log2(m_Range)));
    bits = std::clamp(bits, 0, 32);
    // When all values are equal, m_Start alone restores them, so no bytes are stored.
    if (maximum == minimum)
        bits = 0;
    m_NumItems = n;
    m_Start = minimum;
    m_BitSize = uint8_t(bits);
    // Rounded up to whole bytes and zero-filled, as BitWriter requires.
    m_Data.assign((uint64_t(n) * bits + 7) / 8, 0);
    if (bits == 0)
        return;
    const float scale = m_Range > 0.0f ? 1.0f / m_Range : 0.0f;
    const uint64_t maxCode = MaxCode(uint32_t(bits));
    BitWriter writer(m_Data, uint32_t(bits));
    for (int32_t c = 0; c < chunkCount; ++c)
        for (int32_t i = 0; i < itemsPerChunk; ++i)
        {
            float t = (item(c, i) - m_Start) * scale;
            t = t >= 0.0f ? std::min(t, 1.0f) : 0.0f; // NaN codes as 0
            // Rounds to the nearest code. With 10 bits over 0 to 4, the value 1 becomes 1023 *
            // 0.25 + 0.5, cut to 256, and unpacks as about 1.001. The clamp is needed at 32 bits,
            // where float(maxCode) rounds up to 2^32, one more than the largest code.
            const uint64_t code = std::min<uint64_t>(uint64_t(float(maxCode) * t + 0.5f), maxCode);
            writer.Write(uint32_t(code));
        }
}

void PackedFloatVector::UnpackFloats(float* destination, int32_t itemsPerChunk, int32_t chunkStride,
                                     int32_t startItem, int32_t chunkCount) const
{
    if (itemsPerChunk <= 0)
        return;
    // A trailing part chunk is left out by the integer division.
    if (chunkCount == -1)
        chunkCount = int32_t(m_NumItems / uint32_t(itemsPerChunk));
    // Double precision, because a float cannot represent every code of more than 24 bits. With bit
    // size 0 each code reads as 0, so every value comes out as m_Start.
    const double factor = m_BitSize == 0 ? double(m_Range) : double(m_Range) / double(MaxCode(m_BitSize));
    // startItem counts floats, not chunks, which lets DecompressMesh begin at a later
    // texture-coordinate set.
    BitReader reader(m_Data, m_BitSize, uint64_t(startItem));
    for (int32_t c = 0; c < chunkCount; ++c)
    {
        float* chunk = reinterpret_cast<float*>(reinterpret_cast<uint8_t*>(destination) + int64_t(c) * chunkStride);
        for (int32_t i = 0; i < itemsPerChunk; ++i)
        {
            const float value = float(factor * reader.Read() + double(m_Start));
            std::memcpy(chunk + i, &value, 4);
        }
    }
}

// Uses the narrowest width that holds the largest value: a maximum of 300 takes 9 bits. If all
// values are 0 the width is 0 and just the count is stored.
template <class T> void PackedIntVector::PackInts(const T* values, int32_t count)
{
    uint32_t maximum = 0;
    for (int32_t i = 0; i < count; ++i)
        maximum = std::max<uint32_t>(maximum, values[i]);
    uint32_t bits = 0;
    while (bits < 32 && (maximum >> bits) != 0)
        ++bits;
    m_NumItems = uint32_t(count);
    m_BitSize = uint8_t(bits);
    m_Data.assign((uint64_t(count) * bits + 7) / 8, 0);
    if (bits == 0)
        return;
    BitWriter writer(m_Data, bits);
    for (int32_t i = 0; i < count; ++i)
        writer.Write(uint32_t(values[i]));
}

template <class T> void PackedIntVector::UnpackInts(T* destination) const
{
    // Capped at 32 so that an oversized stored width cannot shift beyond the 32-bit result.
    BitReader reader(m_Data, std::min<uint32_t>(m_BitSize, 32), 0);
    // The destination must have room for m_NumItems values; the count comes from the record, so
    // callers size their buffers by it.
    for (uint32_t i = 0; i < m_NumItems; ++i)
        destination[i] = T(reader.Read());
}

bool PackedIntVector::HoldsItems() const
{
    return DataHolds(m_Data, m_NumItems, m_BitSize);
}

// The template bodies live in this source file, so each element type used needs an instantiation
// here: 16-bit for indices, 32-bit for signs, weights and bones.
template void PackedIntVector::PackInts(const uint16_t*, int32_t);
template void PackedIntVector::PackInts(const uint32_t*, int32_t);
template void PackedIntVector::UnpackInts(uint16_t*) const;
template void PackedIntVector::UnpackInts(uint32_t*) const;

// ---- Stored form ----
template <class TransferFunction> void PackedFloatVector::Transfer(TransferFunction& transfer)
{
    // The order of these calls is the order of the stored fields. Align follows the byte array and
    // the single-byte width, so that whatever comes next starts on an aligned position.
    transfer.Transfer(m_NumItems, "m_NumItems");
    transfer.Transfer(m_Range, "m_Range");
    transfer.Transfer(m_Start, "m_Start");
    transfer.Transfer(m_Data, "m_Data");
    transfer.Align();
    transfer.Transfer(m_BitSize, "m_BitSize");
    transfer.Align();
}

template <class TransferFunction> void PackedIntVector::Transfer(TransferFunction& transfer)
{
    // The same layout without range and start, although both structs report the same type string.
    transfer.Transfer(m_NumItems, "m_NumItems");
    transfer.Transfer(m_Data, "m_Data");
    transfer.Align();
    transfer.Transfer(m_BitSize, "m_BitSize");
    transfer.Align();
}

template <class TransferFunction> void CompressedMesh::Transfer(TransferFunction& transfer)
{
    // This order differs from the order of the struct's members, so it should not be rearranged to
    // match them.
    transfer.Transfer(m_Vertices, "m_Vertices");
    transfer.Transfer(m_UV, "m_UV");
    transfer.Transfer(m_Normals, "m_Normals");
    transfer.Transfer(m_Tangents, "m_Tangents");
    transfer.Transfer(m_Weights, "m_Weights");
    transfer.Transfer(m_NormalSigns, "m_NormalSigns");
    transfer.Transfer(m_TangentSigns, "m_TangentSigns");
    transfer.Transfer(m_FloatColors, "m_FloatColors");
    transfer.Transfer(m_BoneIndices, "m_BoneIndices");
    transfer.Transfer(m_Triangles, "m_Triangles");
    transfer.Transfer(m_UVInfo, "m_UVInfo");
}

ROVED_INSTANTIATE_TRANSFER(CompressedMesh)

bool CompressedMesh::IsConsistent() const
{
    // The signed view turns counts above 2^31 - 1 negative, and they are refused. The limit also
    // keeps 2 * n and 4 * n below from wrapping.
    const int32_t count = int32_t(m_Vertices.m_NumItems);
    if (count < 0 || count % 3 != 0)
        return false;
    const uint32_t n = uint32_t(count / 3);
    // A count of 0 means the channel is absent. Otherwise there are two values, x and y, and one
    // sign per vertex; tangents have two signs, for z and w. The rebuild step in DecompressMesh
    // indexes by these counts without further checks.
    if (m_Normals.m_NumItems != 0 && (m_Normals.m_NumItems != 2 * n || m_NormalSigns.m_NumItems != n))
        return false;
    if (m_Tangents.m_NumItems != 0 && (m_Tangents.m_NumItems != 2 * n || m_TangentSigns.m_NumItems != 2 * n))
        return false;
    if (m_FloatColors.m_NumItems != 0 && m_FloatColors.m_NumItems != 4 * n)
        return false;
    // A mesh holds at most what 16-bit indices reach; vectors of bit size 0 need no
    // bytes, so their counts are bounded here.
    if (n > Mesh::kMaxVertexCount)
        return false;
    // These counts do not follow from the vertex count, yet DecompressMesh allocates buffers from
    // several of them, so they get a fixed ceiling of 16777216.
    constexpr uint32_t kMaxItems = 1u << 24;
    for (uint32_t items : {m_UV.m_NumItems, m_Weights.m_NumItems, m_BoneIndices.m_NumItems, m_Triangles.m_NumItems})
        if (items > kMaxItems)
            return false;
    // Damaged data may promise more items than its bytes hold.
    for (const PackedFloatVector* v : {&m_Vertices, &m_UV, &m_Normals, &m_Tangents, &m_FloatColors})
        if (!DataHolds(v->m_Data, v->m_NumItems, v->m_BitSize))
            return false;
    for (const PackedIntVector* v : {&m_NormalSigns, &m_TangentSigns, &m_Weights, &m_BoneIndices, &m_Triangles})
        if (!v->HoldsItems())
            return false;
    return true;
}

// ---- Compression ----
void CompressMesh(CompressedMesh& out, const Mesh& mesh, const MeshCompressionBitSizes& sizes)
{
    // Channels the mesh lacks are skipped without clearing their vectors, so out should arrive
    // default-constructed.
    const VertexData& data = mesh.GetVertexData();
    const uint32_t n = data.GetVertexCount();
    // Null when the channel is missing, too narrow or not stored as floats; such a channel is then
    // left out of the record.
    auto floatChannel = [&](int32_t channel, int minimumDimension) -> const float* {
        const ChannelInfo& info = data.GetChannel(channel);
        if (info.dimension < minimumDimension || info.format != kChannelFormatFloat || data.GetData() == nullptr)
            return nullptr;
        return reinterpret_cast<const float*>(data.GetChannelPointer(channel));
    };
    if (const float* positions = floatChannel(kShaderChannelVertex, 3))
        out.m_Vertices.PackFloats(positions, 3, int32_t(data.GetChannelStride(kShaderChannelVertex)), int32_t(n),
                                  int32_t(sizes.positions), false);

    const SharedMeshData& shared = mesh.GetSharedMeshData();
    out.m_Triangles.PackInts(shared.GetIndices(), int32_t(shared.GetIndexCount()));

    out.m_UVInfo = 0;
    uint32_t total = 0;
    std::vector<float> uvs;
    for (uint32_t set = 0; set < 4; ++set)
    {
        const ChannelInfo& info = data.GetChannel(int32_t(kShaderChannelTexCoord0 + set));
        if (info.dimension == 0)
            continue;
        // Each set owns four bits: bit 2 marks it present and the low two hold its dimension less
        // one. Two sets of two coordinates give 5 and 5, or 0x55.
        out.m_UVInfo |= ((uint32_t(info.dimension) - 1) | 4u) << (4 * set);
        total += info.dimension;
        const size_t start = uvs.size();
        uvs.resize(start + size_t(n) * info.dimension);
        // The sets are laid end to end, each complete for all vertices before the next. The
        // pointer is taken after the resize, which may move the buffer.
        mesh.GetUV(set, uvs.data() + start, info.dimension);
    }
    if (uint64_t(n) * total > 0)
        out.m_UV.PackFloats(uvs.data(), int32_t(n * total), 0, 1, int32_t(sizes.uv), true);

    // Keeps x and y as quantised pairs and reduces z to a sign bit; for tangents the sign of w
    // follows directly after that of z.
    auto packUnitVectors = [&](const float* source, uint32_t stride, bool withW, PackedFloatVector& xy,
                               PackedIntVector& signs) {
        std::vector<float> pairs(size_t(n) * 2);
        std::vector<uint32_t> signBits;
        for (uint32_t i = 0; i < n; ++i)
        {
            // Copied out: a stream's stride and offset need not be multiples of 4.
            float v[4] = {};
            std::memcpy(v, reinterpret_cast<const uint8_t*>(source) + uint64_t(i) * stride, withW ? 16 : 12);
            pairs[i * 2] = v[0];
            pairs[i * 2 + 1] = v[1];
            // Zero counts as negative here, which costs nothing for z, as it is rebuilt with
            // magnitude 0.
            signBits.push_back(v[2] > 0.0f ? 1 : 0);
            if (withW)
                signBits.push_back(v[3] > 0.0f ? 1 : 0);
        }
        xy.PackFloats(pairs.data(), 2, 8, int32_t(n), int32_t(sizes.normals), false);
        signs.PackInts(signBits.data(), int32_t(signBits.size()));
    };
    if (const float* normals = floatChannel(kShaderChannelNormal, 3))
        packUnitVectors(normals, data.GetChannelStride(kShaderChannelNormal), false, out.m_Normals, out.m_NormalSigns);
    if (const float* tangents = floatChannel(kShaderChannelTangent, 4))
        packUnitVectors(tangents, data.GetChannelStride(kShaderChannelTangent), true, out.m_Tangents,
                        out.m_TangentSigns);

    if (data.HasChannel(kShaderChannelColor))
    {
        std::vector<ColorRGBAf> colors(n);
        mesh.GetColors(colors.data());
        // All four components share one range, which DecompressMesh later inspects to choose the
        // channel format.
        out.m_FloatColors.PackFloats(reinterpret_cast<const float*>(colors.data()), 4, 16, int32_t(n),
                                     int32_t(sizes.colors), false);
    }

    const dynamic_array<BoneInfluence>& skin = mesh.GetSkin();
    // An unskinned mesh leaves the weight count at 0, which DecompressMesh takes as having no
    // skin.
    if (!skin.empty())
    {
        std::vector<uint32_t> weights, bones;
        for (const BoneInfluence& influence : skin)
        {
            // The last slot with a nonzero weight decides how the vertex is closed. If all are
            // zero it stays 0, and the first bone receives the full weight of 31.
            int last = 0;
            for (int slot = 1; slot < 4; ++slot)
                if (influence.weight[slot] != 0.0f)
                    last = slot;
            uint32_t sum = 0;
            // Writes at most three weights and stops once they reach 31, the point at which
            // DecodeSkin moves to the next vertex. Weights are cut, not rounded, so a sum often
            // falls short of 31.
            for (int slot = 0; slot < 3 && slot <= last && sum <= 30; ++slot)
            {
                const float scaled = influence.weight[slot] * 31.0f;
                const uint32_t w = scaled >= 0.0f ? uint32_t(std::min(scaled, 31.0f)) : 0u; // NaN as 0
                weights.push_back(w);
                bones.push_back(uint32_t(influence.boneIndex[slot]));
                sum += w;
            }
            if (last <= 2 && sum <= 30)
                weights.back() += 31 - sum;
            else if (last == 3 && sum <= 30)
                bones.push_back(uint32_t(influence.boneIndex[3]));
        }
        out.m_Weights.PackInts(weights.data(), int32_t(weights.size()));
        out.m_BoneIndices.PackInts(bones.data(), int32_t(bones.size()));
    }
}

// ---- Decompression ----
namespace compressedmesh_detail
{
// Rebuilds the skin from weights in 31sts; false when the streams do not match
// the vertex count or run out of bone indices.
bool DecodeSkin(const CompressedMesh& in, uint32_t n, dynamic_array<BoneInfluence>& skin)
{
    std::vector<uint32_t> weights(in.m_Weights.m_NumItems), bones(in.m_BoneIndices.m_NumItems);
    in.m_Weights.UnpackInts(weights.data());
    in.m_BoneIndices.UnpackInts(bones.data());
    skin.resize(n);
    // No vertex boundaries are stored; slot and sum recover them by following the encoder's rules.
    uint32_t vertex = 0, slot = 0, sum = 0;
    size_t bone = 0;
    for (uint32_t weight : weights)
    {
        // Checked before any write, so surplus weights cannot index past the skin and each weight
        // has a bone to go with it.
        if (vertex >= n || bone >= bones.size())
            return false;
        BoneInfluence& influence = skin[vertex];
        influence.weight[slot] = float(double(weight) / 31.0);
        influence.boneIndex[slot] = int32_t(bones[bone++]);
        sum += weight;
        // The weights are complete, so the unused slots are cleared and the next weight belongs to
        // a new vertex.
        if (sum >= 31)
        {
            for (uint32_t rest = slot + 1; rest < 4; ++rest)
                influence.weight[rest] = 0.0f, influence.boneIndex[rest] = 0;
            ++vertex, slot = 0, sum = 0;
        }
        else if (slot == 2)
        {
            // Three weights short of 31 mean a fourth bone follows without a weight of its own; it
            // gets the remainder.
            if (bone >= bones.size())
                return false;
            influence.weight[3] = float(double(31 - sum) / 31.0);
            influence.boneIndex[3] = int32_t(bones[bone++]);
            ++vertex, slot = 0, sum = 0;
        }
        else
        {
            ++slot;
        }
    }
    return true;
}
} // namespace compressedmesh_detail

bool DecompressMesh(const CompressedMesh& in, Mesh& mesh)
{
    // Comes first because the allocations and loops below rely on these counts.
    if (!in.IsConsistent())
    {
        ReportCorrupt();
        return false;
    }
    const uint32_t n = in.m_Vertices.m_NumItems / 3;
    dynamic_array<uint16_t> indices(kMemTempAlloc);
    indices.resize_uninitialized(in.m_Triangles.m_NumItems);
    in.m_Triangles.UnpackInts(indices.data());
    // With no vertices, any index at all fails this test.
    if (std::any_of(indices.begin(), indices.end(), [n](uint16_t index) { return index >= n; }))
    {
        ReportCorrupt();
        return false;
    }
    // Decoded into a temporary, so that bad skin data is found while the mesh is still unchanged.
    dynamic_array<BoneInfluence> skin(kMemTempAlloc);
    if (in.m_Weights.m_NumItems != 0 && !DecodeSkin(in, n, skin))
    {
        ReportCorrupt();
        return false;
    }

    ChannelFormats formats;
    std::copy(std::begin(kDefaultChannelFormats), std::end(kDefaultChannelFormats), formats);
    uint32_t channels = 0;
    if (in.m_Vertices.m_NumItems != 0)
        channels |= 1u << kShaderChannelVertex;
    if (in.m_Normals.m_NumItems != 0)
        channels |= 1u << kShaderChannelNormal;
    if (in.m_UVInfo != 0)
    {
        for (uint32_t set = 0; set < 4; ++set)
        {
            const uint32_t nibble = (in.m_UVInfo >> (4 * set)) & 0xF;
            if ((nibble & 4) == 0)
                continue;
            channels |= 1u << (kShaderChannelTexCoord0 + set);
            // Undoes the nibble from CompressMesh: 6 means present with three coordinates.
            formats[kShaderChannelTexCoord0 + set] = {kChannelFormatFloat, uint8_t((nibble & 3) + 1)};
        }
    }
    else if (in.m_UV.m_NumItems != 0)
    {
        channels |= 1u << kShaderChannelTexCoord0;
        // Without set descriptions the value count decides: 400 values for 100 vertices mean two
        // sets, each with its default format.
        if (in.m_UV.m_NumItems == 4 * n)
            channels |= 1u << kShaderChannelTexCoord1;
    }
    if (in.m_Tangents.m_NumItems != 0)
        channels |= 1u << kShaderChannelTangent;
    if (in.m_FloatColors.m_NumItems != 0)
    {
        channels |= 1u << kShaderChannelColor;
        // Colours outside 0 to 1 do not fit normalised bytes, so they get four floats instead.
        if (in.m_FloatColors.m_Start < 0.0f || in.m_FloatColors.m_Start + in.m_FloatColors.m_Range > 1.0f)
            formats[kShaderChannelColor] = {kChannelFormatFloat, 4};
    }

    // From here on the mesh is modified, so no failure return may follow. The reference below is
    // taken after this call so that the writes reach the data the mesh then holds.
    mesh.UnshareMeshData();
    SharedMeshData& shared = mesh.GetSharedMeshData();
    shared.indexBuffer.resize(size_t(indices.size()) * 2);
    if (!indices.empty())
        std::memcpy(shared.indexBuffer.data(), indices.data(), indices.size() * 2);
    mesh.ResizeVertices(n, channels, channels, formats);
    mesh.RestoreColorOrder();
    VertexData& data = mesh.GetWritableVertexData();
    // With no vertex storage there is nothing to unpack, but the indices and skin still apply.
    if (n == 0 || data.GetData() == nullptr)
    {
        shared.skin.assign(skin.begin(), skin.end());
        return true;
    }
    auto channelStart = [&](int32_t channel) { return reinterpret_cast<float*>(data.GetChannelPointer(channel)); };
    auto channelStride = [&](int32_t channel) { return int32_t(data.GetChannelStride(channel)); };

    if (data.HasChannel(kShaderChannelVertex))
        in.m_Vertices.UnpackFloats(channelStart(kShaderChannelVertex), 3, channelStride(kShaderChannelVertex), 0, -1);
    int32_t offset = 0;
    for (int32_t set = 0; set < 4; ++set)
    {
        const int32_t channel = kShaderChannelTexCoord0 + set;
        const uint32_t dimension = data.GetChannel(channel).dimension;
        if (dimension == 0)
            continue;
        // Never read past the items the vector holds.
        const int64_t available = int64_t(in.m_UV.m_NumItems) - offset;
        // With 100 vertices, a two-coordinate set and 150 values, 75 chunks are written. The next
        // set starts at 200, where the available count is negative and clamps to 0.
        const int32_t chunks = int32_t(std::clamp<int64_t>(available / int64_t(dimension), 0, n));
        in.m_UV.UnpackFloats(channelStart(channel), int32_t(dimension), channelStride(channel), offset, chunks);
        // Advances by the full set even if it was cut short, matching the end-to-end layout
        // CompressMesh writes.
        offset += int32_t(dimension * n);
    }
    auto rebuild = [&](const PackedFloatVector& xy, const PackedIntVector& signVector, int32_t channel, bool withW) {
        std::vector<float> pairs(size_t(n) * 2);
        std::vector<uint32_t> signs(signVector.m_NumItems);
        xy.UnpackFloats(pairs.data(), 2, 8, 0, int32_t(n));
        signVector.UnpackInts(signs.data());
        uint8_t* at = data.GetChannelPointer(channel);
        const uint32_t stride = data.GetChannelStride(channel);
        for (uint32_t j = 0; j < n; ++j)
        {
            // Tangents hold two signs per vertex: vertex 3 has z at 6 and w at 7.
            const uint32_t signIndex = withW ? 2 * j : j;
            const Vector3f v = RebuildUnitVector(pairs[2 * j], pairs[2 * j + 1], signs[signIndex] != 0);
            float out[4] = {v.x, v.y, v.z, withW ? (signs[signIndex + 1] != 0 ? 1.0f : -1.0f) : 0.0f};
            std::memcpy(at + uint64_t(j) * stride, out, withW ? 16 : 12);
        }
    };
    if (in.m_Normals.m_NumItems != 0)
        rebuild(in.m_Normals, in.m_NormalSigns, kShaderChannelNormal, false);
    if (in.m_Tangents.m_NumItems != 0)
        rebuild(in.m_Tangents, in.m_TangentSigns, kShaderChannelTangent, true);
    if (in.m_FloatColors.m_NumItems != 0)
    {
        // Unpacked to floats first, since the channel itself may hold bytes.
        std::vector<float> colors(size_t(n) * 4);
        in.m_FloatColors.UnpackFloats(colors.data(), 4, 16, 0, int32_t(n));
        uint8_t* at = data.GetChannelPointer(kShaderChannelColor);
        const uint32_t stride = data.GetChannelStride(kShaderChannelColor);
        const bool bytes = data.GetChannel(kShaderChannelColor).format == kChannelFormatColor;
        for (uint32_t j = 0; j < n; ++j)
        {
            if (bytes)
                for (int c = 0; c < 4; ++c)
                    at[uint64_t(j) * stride + c] = FloatToUNorm8(colors[j * 4 + c]);
            else
                std::memcpy(at + uint64_t(j) * stride, &colors[j * 4], 16);
        }
        // Has to wait until the colour bytes are written; float colours skip it.
        if (bytes)
            mesh.ApplyDeviceColorOrder();
    }
    shared.skin.assign(skin.begin(), skin.end());
    return true;
}
