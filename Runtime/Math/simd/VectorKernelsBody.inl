// The kernels' bodies, included by VectorKernels.cpp once per instruction set,
// each time inside a namespace of its own that defines kWideLanes: false for the
// SSE2 baseline, true inside a region compiled for AVX2, where matrix products
// and bone blending work on two matrix columns per 256-bit register. Everything
// else is written over 128-bit lanes and only gains the AVX2 encoding there
// (single-instruction broadcasts from memory, three-operand forms). Every result
// is formed in the scalar formulas' order, without fused multiply-add, so both
// instruction sets give the same bits.
//
// Needs <immintrin.h>, <cstdint>, <cstring> and VectorKernels.h included before.

// ---- Lanes ----
struct Columns
{
    __m128 c0, c1, c2, c3;
};

inline Columns LoadColumns(const float* m)
{
    return Columns{_mm_loadu_ps(m), _mm_loadu_ps(m + 4), _mm_loadu_ps(m + 8), _mm_loadu_ps(m + 12)};
}

// Scalars are read straight from the vertex bytes, so that a broadcast is one
// load from there rather than a trip through a local array.
inline float LoadFloat(const uint8_t* bytes)
{
    float value;
    std::memcpy(&value, bytes, 4);
    return value;
}

// ((c0 x + c1 y) + c2 z) + c3, lane by lane: the scalar formula's order.
inline __m128 TransformPoint(const Columns& m, const uint8_t* p)
{
    __m128 r = _mm_add_ps(_mm_mul_ps(m.c0, _mm_set1_ps(LoadFloat(p))), _mm_mul_ps(m.c1, _mm_set1_ps(LoadFloat(p + 4))));
    r = _mm_add_ps(r, _mm_mul_ps(m.c2, _mm_set1_ps(LoadFloat(p + 8))));
    return _mm_add_ps(r, m.c3);
}

inline __m128 TransformDirection(const Columns& m, const uint8_t* d)
{
    __m128 r = _mm_add_ps(_mm_mul_ps(m.c0, _mm_set1_ps(LoadFloat(d))), _mm_mul_ps(m.c1, _mm_set1_ps(LoadFloat(d + 4))));
    return _mm_add_ps(r, _mm_mul_ps(m.c2, _mm_set1_ps(LoadFloat(d + 8))));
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
        _mm_storeu_ps(reinterpret_cast<float*>(dst), v);
    else
        Store3(dst, v);
}

// (x, y, z, lane 0 of w).
inline __m128 ReplaceW(__m128 v, __m128 w)
{
    const __m128 zw = _mm_shuffle_ps(v, w, _MM_SHUFFLE(0, 0, 2, 2)); // (z, z, w0, w0)
    return _mm_shuffle_ps(v, zw, _MM_SHUFFLE(2, 0, 1, 0));
}

// ---- Matrices ----
// a x one column of b: the column is loaded once and its elements spread by
// shuffles, in the scalar formula's order of additions.
inline __m128 MultiplyColumn(const Columns& a, __m128 column)
{
    __m128 r = _mm_add_ps(_mm_mul_ps(a.c0, _mm_shuffle_ps(column, column, 0x00)),
                          _mm_mul_ps(a.c1, _mm_shuffle_ps(column, column, 0x55)));
    r = _mm_add_ps(r, _mm_mul_ps(a.c2, _mm_shuffle_ps(column, column, 0xAA)));
    return _mm_add_ps(r, _mm_mul_ps(a.c3, _mm_shuffle_ps(column, column, 0xFF)));
}

// Two columns of the product at once: a's columns stand in both halves, b's
// columns j and j + 1 are spread within their halves.
template <bool Wide = kWideLanes> inline __m256 MultiplyColumnPair(const __m256 (&a)[4], __m256 columns)
{
    __m256 r = _mm256_add_ps(_mm256_mul_ps(a[0], _mm256_permute_ps(columns, 0x00)),
                             _mm256_mul_ps(a[1], _mm256_permute_ps(columns, 0x55)));
    r = _mm256_add_ps(r, _mm256_mul_ps(a[2], _mm256_permute_ps(columns, 0xAA)));
    return _mm256_add_ps(r, _mm256_mul_ps(a[3], _mm256_permute_ps(columns, 0xFF)));
}

// Every input is read before the first output is written, so out may be a or b.
template <bool Wide = kWideLanes> inline void Multiply(const float* a, const float* b, float* out)
{
    if constexpr (Wide)
    {
        const __m256 columns[4] = {_mm256_broadcast_ps(reinterpret_cast<const __m128*>(a)),
                                   _mm256_broadcast_ps(reinterpret_cast<const __m128*>(a + 4)),
                                   _mm256_broadcast_ps(reinterpret_cast<const __m128*>(a + 8)),
                                   _mm256_broadcast_ps(reinterpret_cast<const __m128*>(a + 12))};
        const __m256 b01 = _mm256_loadu_ps(b);
        const __m256 b23 = _mm256_loadu_ps(b + 8);
        const __m256 r01 = MultiplyColumnPair(columns, b01);
        const __m256 r23 = MultiplyColumnPair(columns, b23);
        _mm256_storeu_ps(out, r01);
        _mm256_storeu_ps(out + 8, r23);
    }
    else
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
}

inline void MultiplyMatrixArray(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, int count)
{
    for (int i = 0; i < count; ++i)
        Multiply(a[i].m_Data, b[i].m_Data, out[i].m_Data);
}

inline void MultiplyMatrixArrayWithBase(const Matrix4x4f* base, const Matrix4x4f* a, const Matrix4x4f* b,
                                        Matrix4x4f* out, int count)
{
    for (int i = 0; i < count; ++i)
    {
        float baseTimesA[16];
        Multiply(base->m_Data, a[i].m_Data, baseTimesA);
        Multiply(baseTimesA, b[i].m_Data, out[i].m_Data);
    }
}

// ---- Vertex streams ----
template <bool Normal, bool Tangent, int CopyBytes>
void TransformVertices(const uint8_t* src, const uint8_t* srcEnd, const uint8_t* copySrc, const Matrix4x4f* m,
                       uint8_t* dst, int srcStride, const uint8_t* tangentSrc)
{
    const Columns columns = LoadColumns(m->m_Data);
    do
    {
        const bool lastVertex = src + srcStride == srcEnd;
        StoreXYZ(dst, TransformPoint(columns, src), Normal || Tangent || CopyBytes > 0 || !lastVertex);
        dst += 12;
        if constexpr (Normal)
        {
            StoreXYZ(dst, TransformDirection(columns, src + 12), Tangent || CopyBytes > 0 || !lastVertex);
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
            const float w = LoadFloat(tangentSrc + 12);
            StoreXYZ(dst, TransformDirection(columns, tangentSrc), true); // w follows
            std::memcpy(dst + 12, &w, 4);
            dst += 16;
            tangentSrc += srcStride;
        }
        src += srcStride;
    } while (src != srcEnd);
}

// ---- Sprite vertices ----
// Each vertex is put together in whole 16-byte lanes (position with the first
// element after it, and so on), so that it takes as few writes as it has lanes.
template <bool Normal, bool Tangent>
void TransformSpriteVertices(const uint8_t* src, const uint8_t* srcEnd, const Matrix4x4f* m, uint8_t* dst,
                             uint32_t color)
{
    const Columns columns = LoadColumns(m->m_Data);
    const __m128 colorLane = _mm_castsi128_ps(_mm_set1_epi32(int32_t(color)));
    // Normal (-m8, -m9, -m10), tangent (m0, m1, m2, -1). The sign bit is flipped
    // as negation does (0 - x would turn -0 into +0).
    const __m128 normal = _mm_xor_ps(columns.c2, _mm_set1_ps(-0.0f));
    const __m128 normalX = _mm_shuffle_ps(normal, normal, 0x00);
    // (ny, nz, colour, -): the second lane of a vertex with a normal.
    const __m128 normalYZ = _mm_shuffle_ps(normal, normal, _MM_SHUFFLE(0, 0, 2, 1));
    const __m128 secondLane = _mm_shuffle_ps(normalYZ, _mm_unpacklo_ps(colorLane, colorLane), _MM_SHUFFLE(0, 0, 1, 0));
    // (-, tx, ty, tz): the third lane of a vertex with a tangent.
    const __m128 thirdLane = _mm_shuffle_ps(columns.c0, columns.c0, _MM_SHUFFLE(2, 1, 0, 0));
    const float tangentW = -1.0f;
    constexpr int stride = 24 + (Normal ? 12 : 0) + (Tangent ? 16 : 0);
    do
    {
        const __m128 position = TransformPoint(columns, src);
        // (u, v, 0, 0); the vertex holds floats only, so the pair is read as
        // 64 unaligned bits rather than as a double.
        const __m128 uv = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + 12)));
        if constexpr (!Normal)
        {
            _mm_storeu_ps(reinterpret_cast<float*>(dst), ReplaceW(position, colorLane));
            _mm_storel_pi(reinterpret_cast<__m64*>(dst + 16), uv);
        }
        else
        {
            _mm_storeu_ps(reinterpret_cast<float*>(dst), ReplaceW(position, normalX));
            _mm_storeu_ps(reinterpret_cast<float*>(dst + 16), ReplaceW(secondLane, uv));
            const __m128 v = _mm_shuffle_ps(uv, uv, 0x01);
            if constexpr (Tangent)
            {
                _mm_storeu_ps(reinterpret_cast<float*>(dst + 32), _mm_move_ss(thirdLane, v));
                std::memcpy(dst + 48, &tangentW, 4);
            }
            else
            {
                _mm_store_ss(reinterpret_cast<float*>(dst + 32), v);
            }
        }
        dst += stride;
        src += 20;
    } while (src != srcEnd);
}

// ---- Skinning ----
template <int Bones, bool Wide = kWideLanes> inline Columns BlendBones(const Matrix4x4f* bones, const uint8_t* influence)
{
    if constexpr (Bones == 1)
    {
        int32_t index;
        std::memcpy(&index, influence, 4);
        return LoadColumns(bones[index].m_Data);
    }
    else
    {
        int32_t indices[Bones];
        std::memcpy(indices, influence + 4 * Bones, sizeof(indices));
        if constexpr (Wide)
        {
            // Columns 0-1 and 2-3 of every bone, each pair in one register.
            const float* bone = bones[indices[0]].m_Data;
            __m256 weight = _mm256_set1_ps(LoadFloat(influence));
            __m256 sum01 = _mm256_mul_ps(weight, _mm256_loadu_ps(bone));
            __m256 sum23 = _mm256_mul_ps(weight, _mm256_loadu_ps(bone + 8));
            for (int k = 1; k < Bones; ++k)
            {
                bone = bones[indices[k]].m_Data;
                weight = _mm256_set1_ps(LoadFloat(influence + 4 * k));
                sum01 = _mm256_add_ps(sum01, _mm256_mul_ps(weight, _mm256_loadu_ps(bone)));
                sum23 = _mm256_add_ps(sum23, _mm256_mul_ps(weight, _mm256_loadu_ps(bone + 8)));
            }
            return Columns{_mm256_castps256_ps128(sum01), _mm256_extractf128_ps(sum01, 1),
                           _mm256_castps256_ps128(sum23), _mm256_extractf128_ps(sum23, 1)};
        }
        else
        {
            __m128 weights[Bones];
            for (int k = 0; k < Bones; ++k)
                weights[k] = _mm_set1_ps(LoadFloat(influence + 4 * k));
            Columns blended;
            __m128* out[4] = {&blended.c0, &blended.c1, &blended.c2, &blended.c3};
            for (int column = 0; column < 4; ++column)
            {
                __m128 sum = _mm_mul_ps(weights[0], _mm_loadu_ps(bones[indices[0]].m_Data + column * 4));
                for (int k = 1; k < Bones; ++k)
                    sum = _mm_add_ps(sum, _mm_mul_ps(weights[k], _mm_loadu_ps(bones[indices[k]].m_Data + column * 4)));
                *out[column] = sum;
            }
            return blended;
        }
    }
}

template <int Bones, bool Normal, bool Tangent>
void SkinVertices(const Matrix4x4f* bones, const uint8_t* src, const uint8_t* srcEnd, const void* influences,
                  uint8_t* dst)
{
    constexpr int stride = 12 + (Normal ? 12 : 0) + (Tangent ? 16 : 0);
    constexpr int influenceSize = Bones == 1 ? 4 : 8 * Bones;
    const uint8_t* influence = static_cast<const uint8_t*>(influences);
    do
    {
        const Columns b = BlendBones<Bones>(bones, influence);
        influence += influenceSize;
        const bool lastVertex = src + stride == srcEnd;
        StoreXYZ(dst, TransformPoint(b, src), Normal || !lastVertex);
        if constexpr (Normal)
            StoreXYZ(dst + 12, TransformDirection(b, src + 12), Tangent || !lastVertex);
        if constexpr (Tangent)
        {
            const float w = LoadFloat(src + 36);
            StoreXYZ(dst + 24, TransformDirection(b, src + 24), true); // w follows
            std::memcpy(dst + 36, &w, 4);
        }
        src += stride;
        dst += stride;
    } while (src != srcEnd);
}
