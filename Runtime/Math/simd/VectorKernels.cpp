#include "Runtime/Math/simd/VectorKernels.h"

#include <immintrin.h>

#include <array>
#include <cstring>
#include <utility>

namespace
{
// ---- Lanes ----
struct Columns
{
    __m128 c0, c1, c2, c3;
};

inline Columns LoadColumns(const float* m)
{
    return Columns{_mm_loadu_ps(m), _mm_loadu_ps(m + 4), _mm_loadu_ps(m + 8), _mm_loadu_ps(m + 12)};
}

// ((c0 x + c1 y) + c2 z) + c3, lane by lane: the scalar formula's order.
inline __m128 TransformPoint(const Columns& m, const float* p)
{
    __m128 r = _mm_add_ps(_mm_mul_ps(m.c0, _mm_set1_ps(p[0])), _mm_mul_ps(m.c1, _mm_set1_ps(p[1])));
    r = _mm_add_ps(r, _mm_mul_ps(m.c2, _mm_set1_ps(p[2])));
    return _mm_add_ps(r, m.c3);
}

inline __m128 TransformDirection(const Columns& m, const float* d)
{
    __m128 r = _mm_add_ps(_mm_mul_ps(m.c0, _mm_set1_ps(d[0])), _mm_mul_ps(m.c1, _mm_set1_ps(d[1])));
    return _mm_add_ps(r, _mm_mul_ps(m.c2, _mm_set1_ps(d[2])));
}

// Exactly 12 bytes: nothing beyond z is touched.
inline void Store3(uint8_t* dst, __m128 v)
{
    _mm_storel_pi(reinterpret_cast<__m64*>(dst), v);
    _mm_store_ss(reinterpret_cast<float*>(dst + 8), _mm_movehl_ps(v, v));
}

// One 16-byte write when the 4 bytes after z are written again later in the
// same call (by the next component or the next vertex); else exactly 12 bytes.
inline void StoreXYZ(uint8_t* dst, __m128 v, bool overwrittenAfter)
{
    if (overwrittenAfter)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_castps_si128(v));
    else
        Store3(dst, v);
}

// a x one column of b: the column is loaded once and its elements spread by
// shuffles, in the scalar formula's order of additions.
inline __m128 MultiplyColumn(const Columns& a, __m128 column)
{
    __m128 r = _mm_add_ps(_mm_mul_ps(a.c0, _mm_shuffle_ps(column, column, 0x00)),
                          _mm_mul_ps(a.c1, _mm_shuffle_ps(column, column, 0x55)));
    r = _mm_add_ps(r, _mm_mul_ps(a.c2, _mm_shuffle_ps(column, column, 0xAA)));
    return _mm_add_ps(r, _mm_mul_ps(a.c3, _mm_shuffle_ps(column, column, 0xFF)));
}

// Every input is read before the first output is written.
inline void Multiply(const float* a, const float* b, float* out)
{
    const Columns ca = LoadColumns(a);
    const Columns cb = LoadColumns(b);
    const __m128 r0 = MultiplyColumn(ca, cb.c0);
    const __m128 r1 = MultiplyColumn(ca, cb.c1);
    const __m128 r2 = MultiplyColumn(ca, cb.c2);
    const __m128 r3 = MultiplyColumn(ca, cb.c3);
    _mm_storeu_ps(out, r0);
    _mm_storeu_ps(out + 4, r1);
    _mm_storeu_ps(out + 8, r2);
    _mm_storeu_ps(out + 12, r3);
}

// ---- Vertex streams ----
template <bool Normal, bool Tangent, int CopyBytes>
void TransformVerticesT(const uint8_t* src, const uint8_t* srcEnd, const uint8_t* copySrc, const Matrix4x4f* m,
                        uint8_t* dst, int srcStride, const uint8_t* tangentSrc)
{
    const Columns columns = LoadColumns(m->m_Data);
    do
    {
        const bool lastVertex = src + srcStride == srcEnd;
        float values[3];
        std::memcpy(values, src, 12);
        StoreXYZ(dst, TransformPoint(columns, values), Normal || Tangent || CopyBytes > 0 || !lastVertex);
        dst += 12;
        if constexpr (Normal)
        {
            std::memcpy(values, src + 12, 12);
            StoreXYZ(dst, TransformDirection(columns, values), Tangent || CopyBytes > 0 || !lastVertex);
            dst += 12;
        }
        if constexpr (CopyBytes > 0)
        {
            std::memcpy(dst, copySrc, CopyBytes);
            dst += CopyBytes;
            copySrc += srcStride;
        }
        if constexpr (Tangent)
        {
            float tangent[4];
            std::memcpy(tangent, tangentSrc, 16);
            StoreXYZ(dst, TransformDirection(columns, tangent), true); // w follows
            std::memcpy(dst + 12, &tangent[3], 4);
            dst += 16;
            tangentSrc += srcStride;
        }
        src += srcStride;
    } while (src != srcEnd);
}

template <bool Normal, bool Tangent, int... Copies> constexpr auto KernelsOf(std::integer_sequence<int, Copies...>)
{
    return std::array<TransformVerticesKernel, sizeof...(Copies)>{&TransformVerticesT<Normal, Tangent, Copies * 4>...};
}

// ---- Sprite vertices ----
template <bool Normal, bool Tangent>
void TransformSpriteVerticesT(const uint8_t* src, const uint8_t* srcEnd, const Matrix4x4f* m, uint8_t* dst,
                              uint32_t color)
{
    const Columns columns = LoadColumns(m->m_Data);
    const float normal[3] = {-m->m_Data[8], -m->m_Data[9], -m->m_Data[10]};
    const float tangent[4] = {m->m_Data[0], m->m_Data[1], m->m_Data[2], -1.0f};
    do
    {
        float position[3];
        std::memcpy(position, src, 12);
        StoreXYZ(dst, TransformPoint(columns, position), true); // normal or colour follows
        dst += 12;
        if constexpr (Normal)
        {
            std::memcpy(dst, normal, 12);
            dst += 12;
        }
        std::memcpy(dst, &color, 4);
        std::memcpy(dst + 4, src + 12, 8);
        dst += 12;
        if constexpr (Tangent)
        {
            std::memcpy(dst, tangent, 16);
            dst += 16;
        }
        src += 20;
    } while (src != srcEnd);
}

// ---- Skinning ----
template <int Bones> inline Columns BlendBones(const Matrix4x4f* bones, const uint8_t*& influence)
{
    if constexpr (Bones == 1)
    {
        int32_t index;
        std::memcpy(&index, influence, 4);
        influence += 4;
        return LoadColumns(bones[index].m_Data);
    }
    else
    {
        float weights[Bones];
        int32_t indices[Bones];
        std::memcpy(weights, influence, sizeof(weights));
        std::memcpy(indices, influence + sizeof(weights), sizeof(indices));
        influence += sizeof(weights) + sizeof(indices);
        Columns blended;
        __m128* out[4] = {&blended.c0, &blended.c1, &blended.c2, &blended.c3};
        for (int column = 0; column < 4; ++column)
        {
            __m128 sum = _mm_mul_ps(_mm_set1_ps(weights[0]), _mm_loadu_ps(bones[indices[0]].m_Data + column * 4));
            for (int k = 1; k < Bones; ++k)
                sum = _mm_add_ps(
                    sum, _mm_mul_ps(_mm_set1_ps(weights[k]), _mm_loadu_ps(bones[indices[k]].m_Data + column * 4)));
            *out[column] = sum;
        }
        return blended;
    }
}

template <int Bones, bool Normal, bool Tangent>
void SkinVerticesT(const Matrix4x4f* bones, const uint8_t* src, const uint8_t* srcEnd, const void* influences,
                   uint8_t* dst)
{
    constexpr int stride = 12 + (Normal ? 12 : 0) + (Tangent ? 16 : 0);
    const uint8_t* influence = static_cast<const uint8_t*>(influences);
    do
    {
        const Columns b = BlendBones<Bones>(bones, influence);
        float values[4];
        std::memcpy(values, src, 12);
        const bool lastVertex = src + stride == srcEnd;
        StoreXYZ(dst, TransformPoint(b, values), Normal || !lastVertex);
        if constexpr (Normal)
        {
            std::memcpy(values, src + 12, 12);
            StoreXYZ(dst + 12, TransformDirection(b, values), Tangent || !lastVertex);
        }
        if constexpr (Tangent)
        {
            std::memcpy(values, src + 24, 16);
            StoreXYZ(dst + 24, TransformDirection(b, values), true); // w follows
            std::memcpy(dst + 36, &values[3], 4);
        }
        src += stride;
        dst += stride;
    } while (src != srcEnd);
}
} // namespace

// ---- Matrices ----
void TransposeMatrix4x4(const float* src, float* dst)
{
    __m128 c0 = _mm_loadu_ps(src), c1 = _mm_loadu_ps(src + 4), c2 = _mm_loadu_ps(src + 8), c3 = _mm_loadu_ps(src + 12);
    _MM_TRANSPOSE4_PS(c0, c1, c2, c3);
    _mm_storeu_ps(dst, c0);
    _mm_storeu_ps(dst + 4, c1);
    _mm_storeu_ps(dst + 8, c2);
    _mm_storeu_ps(dst + 12, c3);
}

void MultiplyMatrices4x4(const float* a, const float* b, float* out)
{
    Multiply(a, b, out);
}

void MultiplyMatrixArray4x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, int count)
{
    for (int i = 0; i < count; ++i)
        Multiply(a[i].m_Data, b[i].m_Data, out[i].m_Data);
}

void MultiplyMatrixArrayWithBase4x4(const Matrix4x4f* base, const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out,
                                    int count)
{
    for (int i = 0; i < count; ++i)
    {
        float baseTimesA[16];
        Multiply(base->m_Data, a[i].m_Data, baseTimesA);
        Multiply(baseTimesA, b[i].m_Data, out[i].m_Data);
    }
}

// ---- Kernel tables ----
namespace
{
constexpr auto kTransformP = KernelsOf<false, false>(std::make_integer_sequence<int, 6>());
constexpr auto kTransformPN = KernelsOf<true, false>(std::make_integer_sequence<int, 6>());
constexpr auto kTransformPNT = KernelsOf<true, true>(std::make_integer_sequence<int, 6>());
} // namespace

const TransformVerticesKernel TransformVerticesKernelTable[18] = {
    kTransformP[0],   kTransformP[1],   kTransformP[2],   kTransformP[3],   kTransformP[4],   kTransformP[5],
    kTransformPN[0],  kTransformPN[1],  kTransformPN[2],  kTransformPN[3],  kTransformPN[4],  kTransformPN[5],
    kTransformPNT[0], kTransformPNT[1], kTransformPNT[2], kTransformPNT[3], kTransformPNT[4], kTransformPNT[5]};

void TransformSpriteVerticesP(const uint8_t* src, const uint8_t* srcEnd, const Matrix4x4f* m, uint8_t* dst,
                              uint32_t color)
{
    TransformSpriteVerticesT<false, false>(src, srcEnd, m, dst, color);
}
void TransformSpriteVerticesPN(const uint8_t* src, const uint8_t* srcEnd, const Matrix4x4f* m, uint8_t* dst,
                               uint32_t color)
{
    TransformSpriteVerticesT<true, false>(src, srcEnd, m, dst, color);
}
void TransformSpriteVerticesPNT(const uint8_t* src, const uint8_t* srcEnd, const Matrix4x4f* m, uint8_t* dst,
                                uint32_t color)
{
    TransformSpriteVerticesT<true, true>(src, srcEnd, m, dst, color);
}

#define ROVED_SKIN_KERNEL(name, bones, normal, tangent)                                                                \
    void name(const Matrix4x4f* b, const uint8_t* s, const uint8_t* e, const void* i, uint8_t* d)                      \
    {                                                                                                                  \
        SkinVerticesT<bones, normal, tangent>(b, s, e, i, d);                                                          \
    }
ROVED_SKIN_KERNEL(SkinVerticesP1, 1, false, false)
ROVED_SKIN_KERNEL(SkinVerticesPN1, 1, true, false)
ROVED_SKIN_KERNEL(SkinVerticesPNT1, 1, true, true)
ROVED_SKIN_KERNEL(SkinVerticesP2, 2, false, false)
ROVED_SKIN_KERNEL(SkinVerticesPN2, 2, true, false)
ROVED_SKIN_KERNEL(SkinVerticesPNT2, 2, true, true)
ROVED_SKIN_KERNEL(SkinVerticesP4, 4, false, false)
ROVED_SKIN_KERNEL(SkinVerticesPN4, 4, true, false)
ROVED_SKIN_KERNEL(SkinVerticesPNT4, 4, true, true)
#undef ROVED_SKIN_KERNEL
