#pragma once

// Writes one mesh's vertices, moved to world space, into a shared buffer for the
// dynamic batcher: positions, normals and tangents transformed, colour and
// texture-coordinate bytes copied, and fillers for channels a shader needs and
// the mesh lacks.

#include "Runtime/Math/Matrix4x4.h"

#include <cstdint>

enum BatchFillFlags : uint32_t
{
    kBatchFillNormal = 0x01,
    kBatchFillColor = 0x02,
    kBatchFillTexCoord0 = 0x04,
    kBatchFillTangent = 0x08,
    kBatchNormalsInverseTranspose = 0x10,
};

struct BatchVertexSource
{
    const uint8_t* input = nullptr; // first vertex of the mesh's stream
    int32_t normalOffset = -1;      // negative: absent
    int32_t tangentOffset = -1;
    uint32_t stride = 0;
    const uint8_t* tail = nullptr; // colour and texture-coordinate block, or null
    uint32_t tailSize = 0;         // bytes copied per vertex, as 4-byte words
    uint32_t tailStride = 0;
};

// Returns the end of what was written. Output per vertex: position, normal,
// filled colour, filled texture coordinate, the tail words, tangent.
uint8_t* TransformVerticesForBatch(uint8_t* output, const Matrix4x4f& matrix, uint32_t vertexCount,
                                   const BatchVertexSource& source, uint32_t fillFlags);
