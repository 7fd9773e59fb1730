#pragma once

// The CPU side of mesh deformation: one record describes one mesh's vertices,
// bone matrices, influences and blend-shape weights for one frame; the job
// writes the deformed stream-0 vertices (position, normal, tangent) to output.

#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Meshes/Mesh.h"

#include <cstdint>

struct SkinJobRecord
{
    void* outputOverride = nullptr;
    uint32_t bonesPerVertex = 0; // 1, 2 or 4
    const void* boneInfluences = nullptr;
    uint32_t boneCount = 0;
    const uint8_t* inputVertices = nullptr;
    uint8_t* output = nullptr;
    int32_t inputStride = 0;
    int32_t outputStride = 0;
    uint32_t normalOffset = 0;
    uint32_t tangentOffset = 0;
    uint8_t hasNormals = 0;
    uint8_t hasTangents = 0;
    int32_t vertexCount = 0;
    Matrix4x4f* boneMatrices = nullptr;
    float* blendShapeWeights = nullptr;
    int32_t blendShapeCount = 0;
    const BlendShapeData* blendShapes = nullptr;
    uint8_t freeWhenDone = 1;
    SharedMeshData* meshDataRef = nullptr;
    // The pose job the bone matrices come from (empty when they were computed at once).
    JobGroupFence fence;
    uint8_t gpuSkinning = 0;
    // The mesh's influences on the device, for GPU skinning.
    GfxBuffer* gpuSkinData = nullptr;

    // One block: the header, then the matrices, then the weights.
    static SkinJobRecord* Create(uint32_t boneCount, uint32_t blendShapeCount, uint32_t matricesWithoutBones);
    static void Destroy(SkinJobRecord* record);
};

// Fills a record's vertex fields from a mesh's stream 0 and takes a reference to
// its data; false when stream 0 does not hold Float32 positions (and normals
// and tangents, where present) that the kernels read.
bool PrepareSkinJobRecord(SkinJobRecord& record, Mesh& mesh, int bonesPerVertex);

void SkinJob(SkinJobRecord* record);
void DeformSkinnedMesh(SkinJobRecord& record);
void ApplyBlendShapes(const SkinJobRecord& record, uint8_t* destination);
void ApplyBlendShapeFrame(const MeshBlendShape& shape, const BlendShapeData& data, const SkinJobRecord& record,
                          uint8_t* destination, float factor);
