/*
 * Computes the expected output of the matrix, vertex stream, sprite and skinning kernels with
 * plain loops. Point and Direction do the arithmetic for the three vertex routines, which move
 * floats in and out of byte streams with memcpy, so the streams need no alignment. The stream and
 * sprite routines pack their output by advancing dst, while skinning writes the layout it reads.
 * Buffer sizes and bone indices are not checked.
 */
#pragma once

#include "Runtime/Math/Matrix4x4.h"

#include <cstdint>
#include <cstring>

// The plain scalar forms of the vector kernels, in the formulas' own order of
// operations: what the kernels must equal bit for bit, and what they are timed
// against.
namespace VectorKernelsReference
{
// Matrices are column-major: element (r, c) is m[c * 4 + r], with the translation in 12 to 14. The
// bottom row is ignored and nothing is divided by w. out must not overlap p, which is read again
// for each row.
inline void Point(const float* m, const float* p, float* out)
{
    for (int r = 0; r < 3; ++r)
        out[r] = m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2] + m[12 + r];
}

// Leaves out the translation and does not renormalise, so a scale in the matrix changes the length
// of the result.
inline void Direction(const float* m, const float* d, float* out)
{
    for (int r = 0; r < 3; ++r)
        out[r] = m[r] * d[0] + m[4 + r] * d[1] + m[8 + r] * d[2];
}

inline void Multiply(const float* a, const float* b, float* out)
{
    // Collecting the product in a local array lets out be the same memory as a or b.
    float result[16];
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            result[c * 4 + r] =
                a[r] * b[c * 4] + a[4 + r] * b[c * 4 + 1] + a[8 + r] * b[c * 4 + 2] + a[12 + r] * b[c * 4 + 3];
    std::memcpy(out, result, sizeof(result));
}

// A vertex stream of `count` vertices: normals when asked, `copyBytes` copied
// bytes, tangents when asked.
inline void TransformVertices(const uint8_t* src, int count, const Matrix4x4f& m, uint8_t* dst, int stride, bool normal,
                              bool tangent, int copyBytes, const uint8_t* copySrc, const uint8_t* tangentSrc)
{
    // stride steps through the three source pointers, while the output is packed: normal, 8 copied
    // bytes and tangent give 12 + 12 + 8 + 16 = 48 bytes per vertex.
    for (int k = 0; k < count; ++k)
    {
        float in[4], out[3];
        std::memcpy(in, src + k * stride, 12);
        Point(m.m_Data, in, out);
        std::memcpy(dst, out, 12);
        dst += 12;
        if (normal)
        {
            std::memcpy(in, src + k * stride + 12, 12);
            Direction(m.m_Data, in, out);
            std::memcpy(dst, out, 12);
            dst += 12;
        }
        std::memcpy(dst, copySrc + k * stride, size_t(copyBytes));
        dst += copyBytes;
        if (tangent)
        {
            std::memcpy(in, tangentSrc + k * stride, 16);
            Direction(m.m_Data, in, out);
            std::memcpy(dst, out, 12);
            // The fourth tangent component passes through untransformed.
            std::memcpy(dst + 12, &in[3], 4);
            dst += 16;
        }
    }
}

inline void TransformSpriteVertices(const uint8_t* src, int count, const Matrix4x4f& m, uint8_t* dst, uint32_t color,
                                    bool normal, bool tangent)
{
    // One normal and one tangent serve the whole sprite, taken from the matrix's negated third
    // column and its first column.
    const float n[3] = {-m.m_Data[8], -m.m_Data[9], -m.m_Data[10]};
    const float t[4] = {m.m_Data[0], m.m_Data[1], m.m_Data[2], -1.0f};
    for (int k = 0; k < count; ++k)
    {
        float in[3], out[3];
        std::memcpy(in, src + k * 20, 12);
        Point(m.m_Data, in, out);
        std::memcpy(dst, out, 12);
        dst += 12;
        if (normal)
        {
            std::memcpy(dst, n, 12);
            dst += 12;
        }
        std::memcpy(dst, &color, 4);
        std::memcpy(dst + 4, src + k * 20 + 12, 8);
        // Covers the 4 colour bytes and the 8 bytes copied from the source behind them.
        dst += 12;
        if (tangent)
        {
            std::memcpy(dst, t, 16);
            dst += 16;
        }
    }
}

// Bones per vertex 1, 2 or 4; the blended matrix in full, weights in order.
inline void SkinVertices(const Matrix4x4f* bones, const uint8_t* src, int count, const void* influences, uint8_t* dst,
                         int bonesPerVertex, bool normal, bool tangent)
{
    // The tangent offsets 24 and 36 below are fixed, so tangent may be asked for only together
    // with normal.
    const int stride = 12 + (normal ? 12 : 0) + (tangent ? 16 : 0);
    const uint8_t* influence = static_cast<const uint8_t*>(influences);
    for (int k = 0; k < count; ++k)
    {
        float b[16];
        if (bonesPerVertex == 1)
        {
            // With one bone the influence is a bare 4-byte index without a weight.
            int32_t index;
            std::memcpy(&index, influence, 4);
            influence += 4;
            std::memcpy(b, bones[index].m_Data, sizeof(b));
        }
        else
        {
            float weights[4];
            int32_t indices[4];
            // The weights come first, then the indices: 16 bytes for two bones, 32 for four.
            std::memcpy(weights, influence, size_t(bonesPerVertex) * 4);
            std::memcpy(indices, influence + bonesPerVertex * 4, size_t(bonesPerVertex) * 4);
            influence += bonesPerVertex * 8;
            for (int e = 0; e < 16; ++e)
            {
                // Starting from the first product instead of 0 matters: 0 + (-0) would give +0 and
                // change the bits.
                float sum = weights[0] * bones[indices[0]].m_Data[e];
                for (int j = 1; j < bonesPerVertex; ++j)
                    sum = sum + weights[j] * bones[indices[j]].m_Data[e];
                b[e] = sum;
            }
        }
        const uint8_t* v = src + k * stride;
        uint8_t* o = dst + k * stride;
        float in[4], out[3];
        std::memcpy(in, v, 12);
        Point(b, in, out);
        std::memcpy(o, out, 12);
        if (normal)
        {
            std::memcpy(in, v + 12, 12);
            Direction(b, in, out);
            std::memcpy(o + 12, out, 12);
        }
        if (tangent)
        {
            std::memcpy(in, v + 24, 16);
            Direction(b, in, out);
            std::memcpy(o + 24, out, 12);
            std::memcpy(o + 36, &in[3], 4);
        }
    }
}
} // namespace VectorKernelsReference
