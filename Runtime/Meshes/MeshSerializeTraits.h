/*
 * Gives each record type a static Transfer that names its fields one after another, so the same
 * walk serves reading and writing. The order and the name strings form the stored layout and must
 * not be changed without a version step. Each trait takes shared defaults from one base and hides
 * those that do not fit.
 */
#pragma once

// The stored records of a mesh: submeshes, blend shapes, bone influences and
// bind-pose matrices, walked field by field in their stored order.

#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Serialize/SerializeTraitsValueTypes.h"

#include <string>

// Defaults inherited by the record traits below. A derived trait changes one by declaring a
// constant of the same name, which hides this one.
template <class T> struct MeshRecordSerializeTraits
{
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMayHoldReferences = false;
    static constexpr uint64_t kMinimumSerializedSize = 4;
};

template <> struct SerializeTraits<SubMesh> : MeshRecordSerializeTraits<SubMesh>
{
    static const char* GetTypeString() { return "SubMesh"; }
    template <class TransferFunction> static void Transfer(SubMesh& data, TransferFunction& transfer)
    {
        // Version 2 stores the topology directly; the number lets the converting read below
        // recognise version 1 data.
        transfer.SetVersion(2);
        transfer.Transfer(data.firstByte, "firstByte");
        transfer.Transfer(data.indexCount, "indexCount");
        transfer.Transfer(data.topology, "topology");
        transfer.Transfer(data.firstVertex, "firstVertex");
        transfer.Transfer(data.vertexCount, "vertexCount");
        transfer.Transfer(data.localAABB, "localAABB");
        // The first stored form told strips from lists with a flag.
        if constexpr (TransferFunction::kIsConvertingRead)
        {
            if (transfer.StoredVersionEquals(1))
            {
                // Runs after the topology field was walked, so the flag has the last word for
                // version 1 data. Starting at 0 makes a missing flag mean a plain triangle list.
                uint32_t isTriStrip = 0;
                transfer.Transfer(isTriStrip, "isTriStrip");
                data.topology = isTriStrip != 0 ? kMeshTopologyTriangleStrip : kMeshTopologyTriangles;
            }
        }
    }
};

template <> struct SerializeTraits<BlendShapeVertex> : MeshRecordSerializeTraits<BlendShapeVertex>
{
    static const char* GetTypeString() { return "BlendShapeVertex"; }
    template <class TransferFunction> static void Transfer(BlendShapeVertex& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.vertex, "vertex");
        transfer.Transfer(data.normal, "normal");
        transfer.Transfer(data.tangent, "tangent");
        transfer.Transfer(data.index, "index");
    }
};

template <> struct SerializeTraits<MeshBlendShape> : MeshRecordSerializeTraits<MeshBlendShape>
{
    static const char* GetTypeString() { return "MeshBlendShape"; }
    template <class TransferFunction> static void Transfer(MeshBlendShape& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.firstVertex, "firstVertex");
        transfer.Transfer(data.vertexCount, "vertexCount");
        transfer.Transfer(data.hasNormals, "hasNormals");
        transfer.Transfer(data.hasTangents, "hasTangents");
        // Pads after the two flags, so that whatever follows the record starts on an aligned
        // position.
        transfer.Align();
    }
};

// A channel names a run of frames: frameIndex is its first entry in the shapes array and
// frameCount the length. Mesh::ValidateLoadedData checks that run after loading.
template <> struct SerializeTraits<MeshBlendShapeChannel> : MeshRecordSerializeTraits<MeshBlendShapeChannel>
{
    static const char* GetTypeString() { return "MeshBlendShapeChannel"; }
    template <class TransferFunction> static void Transfer(MeshBlendShapeChannel& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.name, "name");
        transfer.Transfer(data.nameHash, "nameHash");
        transfer.Transfer(data.frameIndex, "frameIndex");
        transfer.Transfer(data.frameCount, "frameCount");
    }
};

// The arrays refer to one another: channels select ranges of shapes, and shapes select ranges of
// vertices. The frame ranges must also fit in fullWeights. Nothing is checked during the walk
// itself.
template <> struct SerializeTraits<BlendShapeData> : MeshRecordSerializeTraits<BlendShapeData>
{
    static const char* GetTypeString() { return "BlendShapeData"; }
    template <class TransferFunction> static void Transfer(BlendShapeData& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.vertices, "vertices");
        transfer.Transfer(data.shapes, "shapes");
        transfer.Transfer(data.channels, "channels");
        transfer.Transfer(data.fullWeights, "fullWeights");
    }
};

template <> struct SerializeTraits<BoneInfluence> : MeshRecordSerializeTraits<BoneInfluence>
{
    // Four weights and four bone indices of 4 bytes each make 32.
    static constexpr uint64_t kMinimumSerializedSize = 32;
    static const char* GetTypeString() { return "BoneInfluence"; }
    template <class TransferFunction> static void Transfer(BoneInfluence& data, TransferFunction& transfer)
    {
        static const char* const kWeights[4] = {"weight[0]", "weight[1]", "weight[2]", "weight[3]"};
        static const char* const kBones[4] = {"boneIndex[0]", "boneIndex[1]", "boneIndex[2]", "boneIndex[3]"};
        // All four weights come before the first bone index; merging the two loops would
        // interleave them and change the stored order.
        for (int i = 0; i < 4; ++i)
            transfer.Transfer(data.weight[i], kWeights[i]);
        for (int i = 0; i < 4; ++i)
            transfer.Transfer(data.boneIndex[i], kBones[i]);
    }
};

template <> struct SerializeTraits<Matrix4x4f> : MeshRecordSerializeTraits<Matrix4x4f>
{
    // Sixteen floats of 4 bytes each.
    static constexpr uint64_t kMinimumSerializedSize = 64;
    static const char* GetTypeString() { return "Matrix4x4f"; }
    template <class TransferFunction> static void Transfer(Matrix4x4f& data, TransferFunction& transfer)
    {
        static const char* const kNames[16] = {"e00", "e01", "e02", "e03", "e10", "e11", "e12", "e13",
                                               "e20", "e21", "e22", "e23", "e30", "e31", "e32", "e33"};
        // Elements go out row by row through Get, whatever order the matrix keeps in memory, so a
        // block copy would only match if that order were the same. Row 1, column 2 uses name 1 * 4
        // + 2 = 6, which is "e12".
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                transfer.Transfer(data.Get(row, column), kNames[row * 4 + column]);
    }
};
