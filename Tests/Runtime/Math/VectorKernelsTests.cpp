/*
 * Compares the vector kernels with the scalar reference, byte for byte, once per instruction set.
 * The fixture switches the selected instruction set before a test and puts the old one back
 * afterwards. Inputs come from a small generator whose state is seeded inside the test, so a
 * failure repeats with the same data. The comparison tests run the reference and the kernel on the
 * same input, and the stream tests write to guarded buffers. The remaining tests use hand-made
 * vertices, known results or buffers without slack.
 */
#include "Runtime/Math/simd/VectorKernels.h"
#include "Tests/Runtime/Math/VectorKernelsReference.h"
#include "Tests/Support/TestRequirements.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// A linear congruential step that wraps at 32 bits. The upper 24 bits convert to float without
// rounding and are mapped to [-4, 4): state 7 becomes 1025555898 and yields about -2.09.
float NextValue(uint32_t& state)
{
    state = state * 1664525u + 1013904223u;
    return float(state >> 8) / float(1u << 24) * 8.0f - 4.0f;
}

// Fills the bottom row too, so a kernel that mixed it into a position or direction would differ
// from the reference.
Matrix4x4f RandomMatrix(uint32_t& state)
{
    Matrix4x4f m;
    for (float& value : m.m_Data)
        value = NextValue(state);
    return m;
}

// Writes floats from NextValue rather than arbitrary bytes, because arbitrary bits could form NaNs
// or infinities. The stream is still compared as bytes.
std::vector<uint8_t> RandomBytes(size_t count, uint32_t& state)
{
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; i += 4)
    {
        const float value = NextValue(state);
        // Shortens the last copy when count is not a multiple of 4.
        std::memcpy(&bytes[i], &value, std::min<size_t>(4, count - i));
    }
    return bytes;
}

// A destination with guard bytes after it, to see writes past the end.
struct GuardedOutput
{
    static constexpr uint8_t kGuard = 0xA5;
    // Both the payload and the 64 bytes behind it start as kGuard, so a payload byte the kernel
    // fails to write keeps that value and shows up against the reference.
    explicit GuardedOutput(size_t size) : bytes(size + 64, kGuard), size(size) {}
    uint8_t* data() { return bytes.data(); }
    bool GuardIntact() const
    {
        for (size_t i = size; i < bytes.size(); ++i)
            if (bytes[i] != kGuard)
                return false;
        return true;
    }
    // Leaves the guard bytes out, so they are checked by GuardIntact alone.
    std::vector<uint8_t> Written() const { return {bytes.begin(), bytes.begin() + ptrdiff_t(size)}; }
    std::vector<uint8_t> bytes;
    size_t size;
};

// Every check runs on each instruction set the kernels are built for (AVX2 only
// where the processor has it).
class VectorKernels : public testing::TestWithParam<VectorKernelsISA>
{
protected:
    void SetUp() override
    {
        // Must be read before the switch, since TearDown restores this value, also after a skipped
        // test.
        m_Saved = GetVectorKernelsISA();
        SetVectorKernelsISA(GetParam());
        // Reading the setting back shows whether the request took effect. Without this check the
        // AVX2 run could silently test another instruction set.
        if (GetVectorKernelsISA() != GetParam())
            ROVED_SKIP_WITHOUT(kRequiresAVX2) << "this processor has no AVX2";
    }
    // The selection outlives the fixture object, so leaving it changed would affect tests that run
    // later.
    void TearDown() override { SetVectorKernelsISA(m_Saved); }

private:
    VectorKernelsISA m_Saved = VectorKernelsISA::kSSE2;
};
} // namespace

INSTANTIATE_TEST_SUITE_P(InstructionSets, VectorKernels,
                         testing::Values(VectorKernelsISA::kSSE2, VectorKernelsISA::kAVX2),
                         [](const testing::TestParamInfo<VectorKernelsISA>& info)
                         { return info.param == VectorKernelsISA::kAVX2 ? "AVX2" : "SSE2"; });

TEST_P(VectorKernels, MatrixProductsEqualTheReference)
{
    uint32_t state = 7;
    const Matrix4x4f a = RandomMatrix(state), b = RandomMatrix(state), base = RandomMatrix(state);
    Matrix4x4f expected, actual;
    VectorKernelsReference::Multiply(a.m_Data, b.m_Data, expected.m_Data);
    MultiplyMatrices4x4(a.m_Data, b.m_Data, actual.m_Data);
    // memcmp also tells -0 from +0, which a float comparison would treat as equal.
    EXPECT_EQ(std::memcmp(&expected, &actual, sizeof(Matrix4x4f)), 0);

    // In place: out is a.
    Matrix4x4f inPlace = a;
    // The kernel may not overwrite a part of a that it still needs for a later column.
    MultiplyMatrices4x4(inPlace.m_Data, b.m_Data, inPlace.m_Data);
    EXPECT_EQ(std::memcmp(&expected, &inPlace, sizeof(Matrix4x4f)), 0);

    // Identity on either side.
    const Matrix4x4f identity;
    // Multiplying by 1 is exact, and the products with 0 add signed zeros, which leave the bits of
    // a nonzero element alone.
    MultiplyMatrices4x4(identity.m_Data, a.m_Data, actual.m_Data);
    EXPECT_EQ(std::memcmp(&a, &actual, sizeof(Matrix4x4f)), 0);
    MultiplyMatrices4x4(a.m_Data, identity.m_Data, actual.m_Data);
    EXPECT_EQ(std::memcmp(&a, &actual, sizeof(Matrix4x4f)), 0);

    Matrix4x4f transposed;
    TransposeMatrix4x4(a.m_Data, transposed.m_Data);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(transposed.Get(r, c), a.Get(c, r));

    // Batched with a base, in place as the skinning preparation calls it.
    std::vector<Matrix4x4f> as{RandomMatrix(state), RandomMatrix(state), RandomMatrix(state)};
    std::vector<Matrix4x4f> bs{RandomMatrix(state), RandomMatrix(state), RandomMatrix(state)};
    std::vector<Matrix4x4f> want(3);
    for (int i = 0; i < 3; ++i)
    {
        // The grouping is (base * a) * b. Float products are not associative, so base * (a * b)
        // could differ in the last bits.
        Matrix4x4f baseA;
        VectorKernelsReference::Multiply(base.m_Data, as[size_t(i)].m_Data, baseA.m_Data);
        VectorKernelsReference::Multiply(baseA.m_Data, bs[size_t(i)].m_Data, want[size_t(i)].m_Data);
    }
    // The output replaces the first input array, so the expected matrices have to be computed
    // before this call.
    MultiplyMatrixArrayWithBase4x4(&base, as.data(), bs.data(), as.data(), 3);
    EXPECT_EQ(std::memcmp(want.data(), as.data(), 3 * sizeof(Matrix4x4f)), 0);
}

TEST_P(VectorKernels, VertexStreamsEqualTheReference)
{
    uint32_t state = 11;
    const Matrix4x4f m = RandomMatrix(state);
    for (int index = 0; index < 18; ++index)
    {
        // The table has three groups of six kernels: position, then with normal, then with normal
        // and tangent. Within a group the copied bytes grow from 0 to 20 in steps of 4. Index 13
        // has both channels and 4 copied bytes, so it writes 12 + 12 + 4 + 16 = 44 bytes per
        // vertex.
        const bool normal = index >= 6;
        const bool tangent = index >= 12;
        const int copyBytes = 4 * (index % 6);
        // Leaves room for the largest case: position at 0, normal at 12, up to 20 copied bytes at
        // 24 and the tangent at 44, ending at 60.
        const int stride = 64;
        // One vertex is the shortest stream, and five leave a remainder for a loop that takes two
        // or four at a time.
        for (int count : {1, 5})
        {
            SCOPED_TRACE(testing::Message() << "kernel " << index << ", " << count << " vertices");
            const std::vector<uint8_t> src = RandomBytes(size_t(stride * count), state);
            const int outStride = 12 + (normal ? 12 : 0) + copyBytes + (tangent ? 16 : 0);
            GuardedOutput expected(size_t(outStride * count)), actual(size_t(outStride * count));
            VectorKernelsReference::TransformVertices(src.data(), count, m, expected.data(), stride, normal, tangent,
                                                      copyBytes, src.data() + 24, src.data() + 44);
            // The kernels take an end pointer where the reference takes a count, and the copied
            // bytes come before the matrix in the argument list.
            TransformVerticesKernelTable[index](src.data(), src.data() + stride * count, src.data() + 24, &m,
                                                actual.data(), stride, src.data() + 44);
            EXPECT_EQ(expected.Written(), actual.Written());
            EXPECT_TRUE(actual.GuardIntact());
        }
    }
}

TEST_P(VectorKernels, CopiedColourLandsBetweenNormalAndTangent)
{
    const Matrix4x4f identity;
    float vertex[16] = {1, 2, 3, 0, 0, 1, 0, 0, 1, 0, 0.5f, 0, 0, 0, 0, 0};
    const uint32_t colour = 0x11223344u;
    // Copied as bits into the float slot at byte 24; an assignment would convert the number. The
    // tangent follows at byte 28.
    std::memcpy(&vertex[6], &colour, 4);
    const auto* src = reinterpret_cast<const uint8_t*>(vertex);
    uint8_t p[16], pnt[44];
    // Kernel 1 writes position and colour, 16 bytes, with the colour at 12. Kernel 13 puts the
    // normal in between, which moves the colour to 24.
    TransformVerticesKernelTable[1](src, src + 64, src + 24, &identity, p, 64, src + 28);
    TransformVerticesKernelTable[13](src, src + 64, src + 24, &identity, pnt, 64, src + 28);
    uint32_t atTwelve, atTwentyFour;
    std::memcpy(&atTwelve, p + 12, 4);
    std::memcpy(&atTwentyFour, pnt + 24, 4);
    EXPECT_EQ(atTwelve, colour);
    EXPECT_EQ(atTwentyFour, colour);
}

TEST_P(VectorKernels, SpriteVerticesEqualTheReference)
{
    uint32_t state = 13;
    // The identity's zero third column gives a normal of negative zeros.
    const Matrix4x4f matrices[2] = {RandomMatrix(state), Matrix4x4f()};
    const TransformSpriteVerticesKernel kernels[3] = {&TransformSpriteVerticesP, &TransformSpriteVerticesPN,
                                                      &TransformSpriteVerticesPNT};
    // A position, a colour and 8 copied bytes make 24; the normal adds 12 and the tangent 16 more.
    const int strides[3] = {24, 36, 52};
    for (const Matrix4x4f& m : matrices)
        for (int kind = 0; kind < 3; ++kind)
            for (int count : {1, 4})
            {
                SCOPED_TRACE(testing::Message() << "kind " << kind << ", " << count << " vertices");
                const std::vector<uint8_t> src = RandomBytes(size_t(20 * count), state);
                GuardedOutput expected(size_t(strides[kind] * count)), actual(size_t(strides[kind] * count));
                VectorKernelsReference::TransformSpriteVertices(src.data(), count, m, expected.data(), 0xFF00FF00u,
                                                                kind >= 1, kind == 2);
                kernels[kind](src.data(), src.data() + 20 * count, &m, actual.data(), 0xFF00FF00u);
                EXPECT_EQ(expected.Written(), actual.Written());
                EXPECT_TRUE(actual.GuardIntact());
            }
}

TEST_P(VectorKernels, SkinningEqualsTheReference)
{
    uint32_t state = 17;
    std::vector<Matrix4x4f> bones;
    for (int i = 0; i < 6; ++i)
        bones.push_back(RandomMatrix(state));
    // Rows follow bonesPerVertex and columns follow channels, so both loop indices select
    // directly.
    const SkinVerticesKernel kernels[3][3] = {{&SkinVerticesP1, &SkinVerticesPN1, &SkinVerticesPNT1},
                                              {&SkinVerticesP2, &SkinVerticesPN2, &SkinVerticesPNT2},
                                              {&SkinVerticesP4, &SkinVerticesPN4, &SkinVerticesPNT4}};
    const int bonesPerVertex[3] = {1, 2, 4};
    for (int b = 0; b < 3; ++b)
        for (int channels = 0; channels < 3; ++channels)
            for (int count : {1, 3})
            {
                SCOPED_TRACE(testing::Message()
                             << bonesPerVertex[b] << " bones, channels " << channels << ", " << count << " vertices");
                const int stride = 12 + (channels >= 1 ? 12 : 0) + (channels == 2 ? 16 : 0);
                const std::vector<uint8_t> src = RandomBytes(size_t(stride * count), state);
                std::vector<uint8_t> influences;
                for (int k = 0; k < count; ++k)
                {
                    const int n = bonesPerVertex[b];
                    std::vector<float> weights;
                    std::vector<int32_t> indices;
                    for (int j = 0; j < n; ++j)
                    {
                        // The weights lie in [-1, 1) and need not sum to 1, so a kernel that
                        // normalised or clamped them would fail.
                        weights.push_back(NextValue(state) * 0.25f);
                        // Stays within the six bones and repeats some: vertex 2 with four bones
                        // uses 2, 4, 0, 2.
                        indices.push_back(int32_t((k + j * 2) % 6));
                    }
                    const auto* w = reinterpret_cast<const uint8_t*>(weights.data());
                    const auto* i = reinterpret_cast<const uint8_t*>(indices.data());
                    // A single-bone influence has no weight field. The weight drawn above is then
                    // dropped.
                    if (n > 1)
                        influences.insert(influences.end(), w, w + 4 * n);
                    influences.insert(influences.end(), i, i + 4 * n);
                }
                // Skinning keeps the vertex layout, so the output is as large as the source.
                GuardedOutput expected(src.size()), actual(src.size());
                VectorKernelsReference::SkinVertices(bones.data(), src.data(), count, influences.data(),
                                                     expected.data(), bonesPerVertex[b], channels >= 1, channels == 2);
                kernels[b][channels](bones.data(), src.data(), src.data() + src.size(), influences.data(),
                                     actual.data());
                EXPECT_EQ(expected.Written(), actual.Written());
                EXPECT_TRUE(actual.GuardIntact());
            }
}

TEST_P(VectorKernels, WeightsAreUsedAsStored)
{
    Matrix4x4f bone;
    bone.m_Data[12] = 10.0f; // a translation
    const Matrix4x4f bones[1] = {bone};
    struct Influence
    {
        // Matches the two-bone influence layout: both weights, then both indices. Index 0 twice
        // blends the bone with itself.
        float w0, w1;
        int32_t i0, i1;
    };
    struct Case
    {
        float w0, w1, expectedX;
    };
    // (0.5, 0.5) gives the bone itself; (0.7, 0.7) scales everything by 1.4.
    const Case cases[] = {{0.5f, 0.5f, 11.0f}, {0.7f, 0.7f, 0.7f * 1.0f + 0.7f * 1.0f + (0.7f * 10.0f + 0.7f * 10.0f)}};
    for (const Case& c : cases)
    {
        const Influence influence{c.w0, c.w1, 0, 0};
        const float vertex[3] = {1, 0, 0};
        float out[3];
        SkinVerticesP2(bones, reinterpret_cast<const uint8_t*>(vertex), reinterpret_cast<const uint8_t*>(vertex) + 12,
                       &influence, reinterpret_cast<uint8_t*>(out));
        // Follows the kernel's order, first blending the matrix and then transforming, so the
        // exact comparison holds. For 0.7 twice this gives 1.4 + 14 = 15.4.
        const float blendedScale = c.w0 * 1.0f + c.w1 * 1.0f;
        const float blendedTranslation = c.w0 * 10.0f + c.w1 * 10.0f;
        EXPECT_EQ(out[0], blendedScale * 1.0f + blendedTranslation) << c.w0;
        EXPECT_NEAR(out[0], c.expectedX, 1e-5f);
    }

    // A normal through a scale of 2 comes out with length 2: no renormalising.
    Matrix4x4f scale;
    scale.m_Data[0] = scale.m_Data[5] = scale.m_Data[10] = 2.0f;
    // The normal (0.6, 0.8, 0) has length 1 and becomes (1.2, 1.6, 0).
    const float vertex[6] = {0, 0, 0, 0.6f, 0.8f, 0};
    float out[6];
    const int32_t index = 0;
    SkinVerticesPN1(&scale, reinterpret_cast<const uint8_t*>(vertex), reinterpret_cast<const uint8_t*>(vertex) + 24,
                    &index, reinterpret_cast<uint8_t*>(out));
    EXPECT_FLOAT_EQ(std::sqrt(out[3] * out[3] + out[4] * out[4] + out[5] * out[5]), 2.0f);
}

// Buffers of exactly one vertex: under the address sanitizer any read or write
// past either end fails the run.
TEST_P(VectorKernels, OneVertexCallsStayInsideExactBuffers)
{
    const Matrix4x4f m;
    for (int index = 0; index < 18; ++index)
    {
        // The same index scheme as in the stream test, here giving the exact output size: 12 bytes
        // for index 0 and 60 for index 17.
        const int stride = 12 + (index >= 6 ? 12 : 0) + 4 * (index % 6) + (index >= 12 ? 16 : 0);
        std::vector<uint8_t> src(64), dst(static_cast<size_t>(stride));
        TransformVerticesKernelTable[index](src.data(), src.data() + 64, src.data() + 24, &m, dst.data(), 64,
                                            src.data() + 44);
    }
    const TransformSpriteVerticesKernel sprites[3] = {&TransformSpriteVerticesP, &TransformSpriteVerticesPN,
                                                      &TransformSpriteVerticesPNT};
    const size_t spriteStrides[3] = {24, 36, 52};
    for (int k = 0; k < 3; ++k)
    {
        std::vector<uint8_t> src(20), dst(spriteStrides[k]);
        sprites[k](src.data(), src.data() + 20, &m, dst.data(), 0);
    }
    const SkinVerticesKernel skins[9] = {&SkinVerticesP1, &SkinVerticesPN1, &SkinVerticesPNT1,
                                         &SkinVerticesP2, &SkinVerticesPN2, &SkinVerticesPNT2,
                                         &SkinVerticesP4, &SkinVerticesPN4, &SkinVerticesPNT4};
    const size_t strides[3] = {12, 24, 40};
    // One index takes 4 bytes, while two or four pairs of weight and index take 8 bytes each.
    const size_t influenceSizes[3] = {4, 16, 32};
    for (int k = 0; k < 9; ++k)
    {
        // k / 3 selects the bone count and k % 3 the channels: k = 4 is SkinVerticesPN2 with
        // 24-byte vertices and 16 influence bytes. The zero-filled influences refer to bone 0, the
        // one matrix passed in.
        std::vector<uint8_t> src(strides[k % 3]), dst(strides[k % 3]), influences(influenceSizes[k / 3]);
        skins[k](&m, src.data(), src.data() + src.size(), influences.data(), dst.data());
        // A zero position stays zero under the identity and also under the all-zero matrix that
        // zero weights blend to.
        EXPECT_EQ(std::vector<uint8_t>(dst.begin(), dst.begin() + 12), std::vector<uint8_t>(12, 0)) << k;
    }
}
