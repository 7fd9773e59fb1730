#pragma once

#include "Runtime/Math/Matrix4x4.h"

#include <cstdint>

// The SIMD kernels of the hot matrix and vertex loops: 4 x 4 transpose and
// products, batched products for skinning preparation, and the per-vertex loops
// that transform vertex streams by one matrix, turn sprite vertices into
// renderer vertices, and skin with 1, 2 or 4 bones. Matrices are column-major;
// a point p maps to col0 x + col1 y + col2 z + col3, a direction drops col3; only
// x, y and z of a result are stored. Results equal the plain scalar formulas
// bit for bit (same operation order, no fused multiply-add). The kernels check
// nothing, allocate nothing and never write past the last destination vertex.
//
// Vertex loops run from src to srcEnd = src + n * stride with n >= 1.

// ---- Instruction set ----
// The kernels run on AVX2 where the processor has it, else on the SSE2 baseline;
// both give the same bits. Asking for AVX2 on a processor without it keeps SSE2
// (tests use this to check both).
enum class VectorKernelsISA
{
    kSSE2,
    kAVX2,
};
VectorKernelsISA GetVectorKernelsISA();
void SetVectorKernelsISA(VectorKernelsISA isa);

// ---- Matrices ----
void TransposeMatrix4x4(const float* src, float* dst);
// out may be a or b.
void MultiplyMatrices4x4(const float* a, const float* b, float* out);
void MultiplyMatrixArray4x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, int count);
// out[i] = base x a[i] x b[i]; out may be a.
void MultiplyMatrixArrayWithBase4x4(const Matrix4x4f* base, const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out,
                                    int count);

// ---- Vertex streams ----
// Destination, packed: position, normal (PN, PNT), the copied bytes, tangent (PNT).
using TransformVerticesKernel = void (*)(const uint8_t* src, const uint8_t* srcEnd, const uint8_t* copySrc,
                                         const Matrix4x4f* m, uint8_t* dst, int srcStride, const uint8_t* tangentSrc);
// 0-5 P with 0, 4 ... 20 copied bytes, 6-11 PN, 12-17 PNT.
extern const TransformVerticesKernel TransformVerticesKernelTable[18];

// ---- Sprite vertices ----
// Source: position, uv (20 bytes). Destination: position', [normal], colour, uv, [tangent].
using TransformSpriteVerticesKernel = void (*)(const uint8_t* src, const uint8_t* srcEnd, const Matrix4x4f* m,
                                               uint8_t* dst, uint32_t color);
void TransformSpriteVerticesP(const uint8_t* src, const uint8_t* srcEnd, const Matrix4x4f* m, uint8_t* dst,
                              uint32_t color);
void TransformSpriteVerticesPN(const uint8_t* src, const uint8_t* srcEnd, const Matrix4x4f* m, uint8_t* dst,
                               uint32_t color);
void TransformSpriteVerticesPNT(const uint8_t* src, const uint8_t* srcEnd, const Matrix4x4f* m, uint8_t* dst,
                                uint32_t color);

// ---- Skinning ----
// Influences per vertex: 1 bone int32 index; 2 bones float w0, w1, int32 i0, i1;
// 4 bones float w0-3, int32 i0-3. Source and destination share the layout P
// (stride 12), PN (24) or PNT (40).
using SkinVerticesKernel = void (*)(const Matrix4x4f* bones, const uint8_t* src, const uint8_t* srcEnd,
                                    const void* influences, uint8_t* dst);
void SkinVerticesP1(const Matrix4x4f*, const uint8_t*, const uint8_t*, const void*, uint8_t*);
void SkinVerticesPN1(const Matrix4x4f*, const uint8_t*, const uint8_t*, const void*, uint8_t*);
void SkinVerticesPNT1(const Matrix4x4f*, const uint8_t*, const uint8_t*, const void*, uint8_t*);
void SkinVerticesP2(const Matrix4x4f*, const uint8_t*, const uint8_t*, const void*, uint8_t*);
void SkinVerticesPN2(const Matrix4x4f*, const uint8_t*, const uint8_t*, const void*, uint8_t*);
void SkinVerticesPNT2(const Matrix4x4f*, const uint8_t*, const uint8_t*, const void*, uint8_t*);
void SkinVerticesP4(const Matrix4x4f*, const uint8_t*, const uint8_t*, const void*, uint8_t*);
void SkinVerticesPN4(const Matrix4x4f*, const uint8_t*, const uint8_t*, const void*, uint8_t*);
void SkinVerticesPNT4(const Matrix4x4f*, const uint8_t*, const uint8_t*, const void*, uint8_t*);
