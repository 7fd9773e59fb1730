#pragma once

// The quantised stored form of a mesh: positions, texture coordinates, normals,
// tangents and colours quantised over their value range, and indices, signs and
// skin weights packed as small integers, all in bit-packed vectors (least
// significant bit first, values back to back).

#include "Runtime/Serialize/SerializeTraits.h"

#include <cstdint>
#include <vector>

class Mesh;

struct PackedFloatVector
{
    uint32_t m_NumItems = 0;
    float m_Range = 0.0f;
    float m_Start = 0.0f;
    uint8_t m_BitSize = 0;
    std::vector<uint8_t> m_Data;

    void PackFloats(const float* data, int32_t itemsPerChunk, int32_t chunkStride, int32_t chunkCount, int32_t bitSize,
                    bool adjustBitSizeToRange);
    // Writes at most the items the vector holds from startItem on; chunkCount -1: all.
    void UnpackFloats(float* destination, int32_t itemsPerChunk, int32_t chunkStride, int32_t startItem,
                      int32_t chunkCount) const;

    static const char* GetTypeString() { return "PackedBitVector"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct PackedIntVector
{
    uint32_t m_NumItems = 0;
    uint8_t m_BitSize = 0;
    std::vector<uint8_t> m_Data;

    template <class T> void PackInts(const T* values, int32_t count);
    template <class T> void UnpackInts(T* destination) const;
    // Whether the data bytes hold every item (damaged data may not).
    bool HoldsItems() const;

    static const char* GetTypeString() { return "PackedBitVector"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct MeshCompressionBitSizes
{
    uint32_t positions;
    uint32_t normals; // and tangents
    uint32_t uv;
    uint32_t colors;
};
const MeshCompressionBitSizes& GetMeshCompressionBitSizes(uint32_t level);

struct CompressedMesh
{
    PackedFloatVector m_Vertices;
    PackedFloatVector m_UV;
    PackedFloatVector m_Normals;
    PackedIntVector m_NormalSigns;
    PackedFloatVector m_Tangents;
    PackedIntVector m_TangentSigns;
    PackedFloatVector m_FloatColors;
    PackedIntVector m_Weights;
    PackedIntVector m_BoneIndices;
    PackedIntVector m_Triangles;
    uint32_t m_UVInfo = 0;

    bool IsConsistent() const;
    static const char* GetTypeString() { return "CompressedMesh"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

void CompressMesh(CompressedMesh& out, const Mesh& mesh, const MeshCompressionBitSizes& sizes);
// False (with "Corrupt compressed mesh" logged and the mesh unchanged) when the
// record's counts disagree or its indices name vertices it does not hold.
bool DecompressMesh(const CompressedMesh& in, Mesh& mesh);
