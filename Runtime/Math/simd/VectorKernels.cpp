/*
 * Routes each matrix and vertex kernel to one of two builds of the same loop bodies, according to
 * a process-wide instruction set setting. The setting is detected on first use and can be
 * overridden later; the public functions consult it through UseAVX2 and pass their arguments on
 * unchanged. Small wrappers fix the vertex format, copied size or bone count as template
 * arguments, so that callers see ordinary functions and a table of function pointers. The 4 x 4
 * transpose stands apart: it has a single SSE version and needs no choice.
 */
#include "Runtime/Math/simd/VectorKernels.h"

#include <immintrin.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <utility>

// The bodies are compiled twice: for the SSE2 baseline every x86-64 processor
// has, and for AVX2, chosen at run time by what the processor reports.
namespace vector_kernels_sse2
{
// Declared ahead of the include so that the body, pasted into this namespace, sees this build's
// value. Because the paste happens inside a namespace, the standard headers the body relies on
// have to be included above, at global scope.
constexpr bool kWideLanes = false;
#include "Runtime/Math/simd/VectorKernelsBody.inl"
} // namespace vector_kernels_sse2

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
namespace vector_kernels_avx2
{
// The same name with the other value; the separate namespaces keep the two builds from colliding.
// Functions defined between the push and the pop may contain AVX2 instructions, so they must only
// be reached after UseAVX2 has returned true, or an older processor would stop on an illegal
// instruction.
constexpr bool kWideLanes = true;
#include "Runtime/Math/simd/VectorKernelsBody.inl"
} // namespace vector_kernels_avx2
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

// ---- Instruction set ----
namespace
{
// -1 until first asked.
std::atomic<int> gVectorKernelsISA{-1};

bool ProcessorHasAVX2()
{
    // Fills in the processor data that the next call reads. This matters if a kernel runs from a
    // static initialiser, before the runtime has done it; repeating it is harmless.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

// Answers from the cached setting and asks the processor only while the value is still negative.
// Relaxed ordering is enough because the integer publishes no other data, and threads that detect
// at the same moment arrive at the same answer.
bool UseAVX2()
{
    int isa = gVectorKernelsISA.load(std::memory_order_relaxed);
    if (isa < 0)
    {
        isa = int(ProcessorHasAVX2() ? VectorKernelsISA::kAVX2 : VectorKernelsISA::kSSE2);
        gVectorKernelsISA.store(isa, std::memory_order_relaxed);
    }
    return isa == int(VectorKernelsISA::kAVX2);
}
} // namespace

// Reports the set the kernels will use, which after an override can be less than the processor
// offers. The first call triggers detection.
VectorKernelsISA GetVectorKernelsISA()
{
    return UseAVX2() ? VectorKernelsISA::kAVX2 : VectorKernelsISA::kSSE2;
}

void SetVectorKernelsISA(VectorKernelsISA isa)
{
    // Asks the processor directly instead of calling UseAVX2, which would only echo an earlier
    // override; this way a switch to SSE2 can be undone. The setting affects the whole process,
    // and a kernel that is already running finishes with the build it started with.
    const bool avx2 = isa == VectorKernelsISA::kAVX2 && ProcessorHasAVX2();
    gVectorKernelsISA.store(int(avx2 ? VectorKernelsISA::kAVX2 : VectorKernelsISA::kSSE2), std::memory_order_relaxed);
}

// ---- Matrices ----
void TransposeMatrix4x4(const float* src, float* dst)
{
    // All sixteen floats are loaded before the first store, so dst may be src. The unaligned loads
    // and stores require no 16-byte alignment. The macro rewrites c0 to c3 in place; src[1], for
    // example, ends up in dst[4].
    __m128 c0 = _mm_loadu_ps(src), c1 = _mm_loadu_ps(src + 4), c2 = _mm_loadu_ps(src + 8), c3 = _mm_loadu_ps(src + 12);
    _MM_TRANSPOSE4_PS(c0, c1, c2, c3);
    _mm_storeu_ps(dst, c0);
    _mm_storeu_ps(dst + 4, c1);
    _mm_storeu_ps(dst + 8, c2);
    _mm_storeu_ps(dst + 12, c3);
}

void MultiplyMatrices4x4(const float* a, const float* b, float* out)
{
    if (UseAVX2())
        vector_kernels_avx2::Multiply(a, b, out);
    else
        vector_kernels_sse2::Multiply(a, b, out);
}

void MultiplyMatrixArray4x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, int count)
{
    // The choice is made once for the whole batch, so its cost does not grow with count, unlike a
    // loop over MultiplyMatrices4x4.
    if (UseAVX2())
        vector_kernels_avx2::MultiplyMatrixArray(a, b, out, count);
    else
        vector_kernels_sse2::MultiplyMatrixArray(a, b, out, count);
}

void MultiplyMatrixArrayWithBase4x4(const Matrix4x4f* base, const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out,
                                    int count)
{
    // With column vectors the rightmost factor acts first: a point goes through b[i], then a[i],
    // then the shared base.
    if (UseAVX2())
        vector_kernels_avx2::MultiplyMatrixArrayWithBase(base, a, b, out, count);
    else
        vector_kernels_sse2::MultiplyMatrixArrayWithBase(base, a, b, out, count);
}

// ---- Vertex streams ----
namespace
{
// Normal, Tangent and CopyBytes are compile-time values, so each combination gets its own instance
// in both builds. The instruction set is the one choice left for run time, made once per call and
// not per vertex.
template <bool Normal, bool Tangent, int CopyBytes>
void TransformVerticesForProcessor(const uint8_t* src, const uint8_t* srcEnd, const uint8_t* copySrc,
                                   const Matrix4x4f* m, uint8_t* dst, int srcStride, const uint8_t* tangentSrc)
{
    if (UseAVX2())
        vector_kernels_avx2::TransformVertices<Normal, Tangent, CopyBytes>(src, srcEnd, copySrc, m, dst, srcStride,
                                                                           tangentSrc);
    else
        vector_kernels_sse2::TransformVertices<Normal, Tangent, CopyBytes>(src, srcEnd, copySrc, m, dst, srcStride,
                                                                           tangentSrc);
}

// The three members of the family, each by the bytes it copies after the
// transformed channels.
template <int CopyBytes>
void TransformVerticesP(const uint8_t* src, const uint8_t* srcEnd, const uint8_t* copySrc, const Matrix4x4f* m,
                        uint8_t* dst, int srcStride, const uint8_t* tangentSrc)
{
    // The flags are Normal, then Tangent. The P and PN wrappers take tangentSrc as well, because
    // all table entries must share one signature.
    TransformVerticesForProcessor<false, false, CopyBytes>(src, srcEnd, copySrc, m, dst, srcStride, tangentSrc);
}

template <int CopyBytes>
void TransformVerticesPN(const uint8_t* src, const uint8_t* srcEnd, const uint8_t* copySrc, const Matrix4x4f* m,
                         uint8_t* dst, int srcStride, const uint8_t* tangentSrc)
{
    TransformVerticesForProcessor<true, false, CopyBytes>(src, srcEnd, copySrc, m, dst, srcStride, tangentSrc);
}

template <int CopyBytes>
void TransformVerticesPNT(const uint8_t* src, const uint8_t* srcEnd, const uint8_t* copySrc, const Matrix4x4f* m,
                          uint8_t* dst, int srcStride, const uint8_t* tangentSrc)
{
    TransformVerticesForProcessor<true, true, CopyBytes>(src, srcEnd, copySrc, m, dst, srcStride, tangentSrc);
}
} // namespace

// The index is 6 times the format (P 0, PN 1, PNT 2) plus the copied bytes divided by 4: PN with 8
// bytes is 6 + 2 = 8, and PNT with 20 is 12 + 5 = 17. Reordering entries would break that
// arithmetic without a compile error. The entries are the dispatching wrappers, so a stored
// pointer still follows a later SetVectorKernelsISA.
const TransformVerticesKernel TransformVerticesKernelTable[18] = {
    &TransformVerticesP<0>,   &TransformVerticesP<4>,   &TransformVerticesP<8>,   &TransformVerticesP<12>,
    &TransformVerticesP<16>,  &TransformVerticesP<20>,  &TransformVerticesPN<0>,  &TransformVerticesPN<4>,
    &TransformVerticesPN<8>,  &TransformVerticesPN<12>, &TransformVerticesPN<16>, &TransformVerticesPN<20>,
    &TransformVerticesPNT<0>, &TransformVerticesPNT<4>, &TransformVerticesPNT<8>, &TransformVerticesPNT<12>,
    &TransformVerticesPNT<16>, &TransformVerticesPNT<20>};

// ---- Sprite vertices ----
#define ROVED_SPRITE_KERNEL(name, normal, tangent)                                                                     \
    void name(const uint8_t* src, const uint8_t* srcEnd, const Matrix4x4f* m, uint8_t* dst, uint32_t color)            \
    {                                                                                                                  \
        if (UseAVX2())                                                                                                 \
            vector_kernels_avx2::TransformSpriteVertices<normal, tangent>(src, srcEnd, m, dst, color);                 \
        else                                                                                                           \
            vector_kernels_sse2::TransformSpriteVertices<normal, tangent>(src, srcEnd, m, dst, color);                 \
    }
// Each line defines one function declared in the header, with the single colour argument serving
// the whole run of vertices. The skinning functions further down are stamped out the same way,
// with the bone count as the first template argument: SkinVerticesPN2 runs SkinVertices<2, true,
// false>.
ROVED_SPRITE_KERNEL(TransformSpriteVerticesP, false, false)
ROVED_SPRITE_KERNEL(TransformSpriteVerticesPN, true, false)
ROVED_SPRITE_KERNEL(TransformSpriteVerticesPNT, true, true)
#undef ROVED_SPRITE_KERNEL

// ---- Skinning ----
#define ROVED_SKIN_KERNEL(name, bones, normal, tangent)                                                                \
    void name(const Matrix4x4f* b, const uint8_t* s, const uint8_t* e, const void* i, uint8_t* d)                      \
    {                                                                                                                  \
        if (UseAVX2())                                                                                                 \
            vector_kernels_avx2::SkinVertices<bones, normal, tangent>(b, s, e, i, d);                                  \
        else                                                                                                           \
            vector_kernels_sse2::SkinVertices<bones, normal, tangent>(b, s, e, i, d);                                  \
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
