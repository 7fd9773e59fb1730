/*
 * Appends transformed vertices to an output stream, through a vector kernel when the source layout
 * matches one and otherwise through a portable loop. VectorKernelIndex makes that choice and
 * WrittenVertexSize tells how far a kernel call moves the output. Both paths must produce the same
 * vertex layout, as the caller gets back just the end pointer and may append the next mesh there.
 */
#include "Runtime/Meshes/BatchVertexTransform.h"

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/simd/VectorKernels.h"

#include <cstring>

namespace batchtransform_detail
{
void WriteVector(uint8_t*& out, const Vector3f& v)
{
    // Copied as bytes because neither stream has to keep floats aligned.
    std::memcpy(out, &v, 12);
    out += 12;
}

Vector3f ReadVector(const uint8_t* at)
{
    Vector3f v;
    std::memcpy(&v, at, 12);
    return v;
}

constexpr uint32_t kVectorTailLimit = 24; // the kernels copy 0 to 20 bytes

// The vector kernel for this call (0-5 positions, 6-11 with normals, 12-17 with
// tangents too, each by tail words), or -1 for the portable loop. The kernels
// take normals right after the position and the tail in the vertex's own stream,
// and fill nothing.
int VectorKernelIndex(const BatchVertexSource& source, uint32_t fillFlags)
{
    // Stride 0 repeats one vertex; a kernel runs until its input reaches an end pointer, which
    // would then equal the start.
    if (fillFlags != 0 || source.stride == 0)
        return -1;
    // Rounded down to whole words, as in WrittenVertexSize: a tailSize of 10 counts as 8. The two
    // must agree.
    const uint32_t tailBytes = source.tail != nullptr ? source.tailSize / 4 * 4 : 0;
    if (tailBytes >= kVectorTailLimit || (tailBytes != 0 && source.tailStride != source.stride))
        return -1;
    const int tailWords = int(tailBytes / 4);
    if (source.normalOffset < 0)
        return source.tangentOffset < 0 ? tailWords : -1;
    if (source.normalOffset != 12)
        return -1;
    // Normals at 12, tangents and an 8-byte tail give 12 + 2 = 14.
    return (source.tangentOffset < 0 ? 6 : 12) + tailWords;
}

// Must equal what the chosen kernel writes per vertex. Position, normal, 8 tail bytes and tangent
// make 12 + 12 + 8 + 16 = 48.
uint32_t WrittenVertexSize(const BatchVertexSource& source)
{
    const uint32_t tailBytes = source.tail != nullptr ? source.tailSize / 4 * 4 : 0;
    return 12 + (source.normalOffset >= 0 ? 12 : 0) + tailBytes + (source.tangentOffset >= 0 ? 16 : 0);
}
} // namespace batchtransform_detail

using namespace batchtransform_detail;

uint8_t* TransformVerticesForBatch(uint8_t* output, const Matrix4x4f& matrix, uint32_t vertexCount,
                                   const BatchVertexSource& source, uint32_t fillFlags)
{
    if (vertexCount == 0)
        return output;
    const int kernel = VectorKernelIndex(source, fillFlags);
    if (kernel >= 0)
    {
        const uint8_t* end = source.input + uint64_t(vertexCount) * source.stride;
        const uint8_t* tangents = source.tangentOffset >= 0 ? source.input + source.tangentOffset : nullptr;
        TransformVerticesKernelTable[kernel](source.input, end, source.tail, &matrix, output, int(source.stride),
                                             tangents);
        return output + uint64_t(vertexCount) * WrittenVertexSize(source);
    }
    // Tangents lie along the surface and use the plain matrix; normals need the inverse transpose
    // to stay perpendicular under uneven scale.
    const Matrix3x3f directions(matrix);
    Matrix3x3f normals(matrix);
    if (fillFlags & kBatchNormalsInverseTranspose)
        normals.InvertTranspose();
    // The matrix's third column, which is where the local z axis lands. The filled tangent is
    // likewise the x axis, with w 1.
    const Vector3f filledNormal{normals.Get(0, 2), normals.Get(1, 2), normals.Get(2, 2)};
    const float filledTangent[4] = {matrix.Get(0, 0), matrix.Get(1, 0), matrix.Get(2, 0), 1.0f};
    const uint8_t* in = source.input;
    const uint8_t* tail = source.tail;
    const uint32_t tailWords = source.tail != nullptr ? source.tailSize / 4 : 0;
    for (uint32_t v = 0; v < vertexCount; ++v, in += source.stride)
    {
        WriteVector(output, matrix.MultiplyPoint3(ReadVector(in)));
        if (source.normalOffset >= 0)
            WriteVector(output, normals.MultiplyVector3(ReadVector(in + source.normalOffset)));
        else if (fillFlags & kBatchFillNormal)
            WriteVector(output, filledNormal);
        if (fillFlags & kBatchFillColor)
        {
            std::memset(output, 0xFF, 4);
            output += 4;
        }
        if (fillFlags & kBatchFillTexCoord0)
        {
            std::memset(output, 0, 8);
            output += 8;
        }
        if (tailWords != 0)
        {
            // The tail advances by its own stride, so it may live in a different stream from the
            // positions.
            std::memcpy(output, tail, tailWords * 4);
            output += tailWords * 4;
            tail += source.tailStride;
        }
        if (source.tangentOffset >= 0)
        {
            float t[4];
            std::memcpy(t, in + source.tangentOffset, 16);
            const Vector3f xyz = directions.MultiplyVector3(Vector3f{t[0], t[1], t[2]});
            // w is a handedness sign, not a direction, so it passes through unchanged.
            const float written[4] = {xyz.x, xyz.y, xyz.z, t[3]};
            std::memcpy(output, written, 16);
            output += 16;
        }
        else if (fillFlags & kBatchFillTangent)
        {
            std::memcpy(output, filledTangent, 16);
            output += 16;
        }
    }
    return output;
}
