// The vector math kernels beside the plain scalar formulas they must equal:
// matrix products, a vertex stream with normals, tangents and a colour, sprite
// vertices and 2- and 4-bone skinning, over data that stays in cache. Goal: each
// kernel at least twice as fast as its reference, no heap allocation.

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Math/simd/VectorKernels.h"
#include "Tests/Runtime/Math/VectorKernelsReference.h"
#include "Tools/Benchmarks/Support/BaselineReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
// Builds one fixed set of pseudo-random inputs, binds each kernel and its scalar reference to it
// as a pair of closures, and measures the pairs. The data sits in one static object that is filled
// before the first measurement, so its own allocations stay out of the counts. Each kernel first
// runs once to count allocations; then both halves of every pair are registered and timed, and the
// reporter compares them by name. The exit code follows the allocation check, not the time ratios.
constexpr int kVertices = 4096;
constexpr int kMatrices = 1024;
constexpr int kStreamStride = 44; // position, normal, colour, tangent

// Steps a linear congruential generator whose uint32_t state wraps modulo 2^32, then maps its top
// 24 bits to [-1, 1). A float holds any 24-bit integer exactly, so the conversion does not round:
// a state of 0x80000000 gives 2^23 / 2^24 * 2 - 1 = 0.
float NextValue(uint32_t& state)
{
    state = state * 1664525u + 1013904223u;
    return float(state >> 8) / float(1u << 24) * 2.0f - 1.0f;
}

struct Data
{
    std::vector<Matrix4x4f> a, b, out;
    std::vector<uint8_t> stream, sprites, skin4, skin2, influences2, influences4, destination;
    Matrix4x4f m;

    Data()
    {
        // The fixed seed gives every run the same inputs. All fills draw from this one state, so
        // reordering them changes the data.
        uint32_t state = 0x9E3779B9u;
        // Writes a float into each whole group of 4 bytes, the stream's colour bytes included. A
        // size that is not a multiple of 4 would leave its tail zero.
        auto fill = [&](std::vector<uint8_t>& bytes, size_t size)
        {
            bytes.resize(size);
            for (size_t i = 0; i + 4 <= size; i += 4)
            {
                const float value = NextValue(state);
                std::memcpy(&bytes[i], &value, 4);
            }
        };
        for (int i = 0; i < kMatrices; ++i)
        {
            Matrix4x4f x, y;
            for (int e = 0; e < 16; ++e)
            {
                x.m_Data[e] = NextValue(state);
                y.m_Data[e] = NextValue(state);
            }
            a.push_back(x);
            b.push_back(y);
        }
        out.resize(kMatrices);
        m = a[0];
        fill(stream, size_t(kStreamStride) * kVertices);
        fill(sprites, size_t(20) * kVertices);
        fill(skin4, size_t(24) * kVertices);
        fill(skin2, size_t(12) * kVertices);
        for (int k = 0; k < kVertices; ++k)
        {
            // One record is 16 bytes: two float weights that sum to 1, then two int32_t bone
            // indices. The modulo keeps the indices within the first 64 matrices of a, which serve
            // as the bones; vertex 60 gets bones 60 and 3.
            const float w2[2] = {0.6f, 0.4f};
            const int32_t i2[2] = {k % 64, (k + 7) % 64};
            influences2.insert(influences2.end(), reinterpret_cast<const uint8_t*>(w2),
                               reinterpret_cast<const uint8_t*>(w2) + 8);
            influences2.insert(influences2.end(), reinterpret_cast<const uint8_t*>(i2),
                               reinterpret_cast<const uint8_t*>(i2) + 8);
            // The same layout with four influences, 32 bytes a record; vertex 60 gets bones 60,
            // 63, 5 and 17.
            const float w4[4] = {0.4f, 0.3f, 0.2f, 0.1f};
            const int32_t i4[4] = {k % 64, (k + 3) % 64, (k + 9) % 64, (k + 21) % 64};
            influences4.insert(influences4.end(), reinterpret_cast<const uint8_t*>(w4),
                               reinterpret_cast<const uint8_t*>(w4) + 16);
            influences4.insert(influences4.end(), reinterpret_cast<const uint8_t*>(i4),
                               reinterpret_cast<const uint8_t*>(i4) + 16);
        }
        // Shared by every family except the matrix products, each run overwriting the last. At 64
        // bytes a vertex it has room for the 44-byte stream output.
        destination.resize(size_t(64) * kVertices);
    }
};

// Built on the first call and kept until exit, so the closures that refer to it stay valid.
Data& GetData()
{
    static Data data;
    return data;
}

struct Family
{
    const char* name;
    std::function<void()> kernel;
    std::function<void()> reference;
};

std::vector<Family> Families()
{
    Data& d = GetData();
    return {
        {"MatrixProducts", [&d] { MultiplyMatrixArray4x4(d.a.data(), d.b.data(), d.out.data(), kMatrices); },
         [&d]
         {
             for (int i = 0; i < kMatrices; ++i)
                 VectorKernelsReference::Multiply(d.a[size_t(i)].m_Data, d.b[size_t(i)].m_Data,
                                                  d.out[size_t(i)].m_Data);
         }},
        {"VertexStreamPNT",
         [&d]
         {
             // Colour starts at byte 24, after 12 bytes each of position and normal, and tangent
             // at byte 28. Both pointers address the first vertex, and the reference gets the same
             // offsets.
             TransformVerticesKernelTable[13](d.stream.data(), d.stream.data() + d.stream.size(), d.stream.data() + 24,
                                              &d.m, d.destination.data(), kStreamStride, d.stream.data() + 28);
         },
         [&d]
         {
             VectorKernelsReference::TransformVertices(d.stream.data(), kVertices, d.m, d.destination.data(),
                                                       kStreamStride, true, true, 4, d.stream.data() + 24,
                                                       d.stream.data() + 28);
         }},
        {"SpriteVerticesPNT",
         [&d]
         {
             TransformSpriteVerticesPNT(d.sprites.data(), d.sprites.data() + d.sprites.size(), &d.m,
                                        d.destination.data(), 0xFFFFFFFFu);
         },
         [&d]
         {
             VectorKernelsReference::TransformSpriteVertices(d.sprites.data(), kVertices, d.m, d.destination.data(),
                                                             0xFFFFFFFFu, true, true);
         }},
        {"SkinP2",
         [&d]
         {
             SkinVerticesP2(d.a.data(), d.skin2.data(), d.skin2.data() + d.skin2.size(), d.influences2.data(),
                            d.destination.data());
         },
         [&d]
         {
             VectorKernelsReference::SkinVertices(d.a.data(), d.skin2.data(), kVertices, d.influences2.data(),
                                                  d.destination.data(), 2, false, false);
         }},
        {"SkinPN4",
         [&d]
         {
             SkinVerticesPN4(d.a.data(), d.skin4.data(), d.skin4.data() + d.skin4.size(), d.influences4.data(),
                             d.destination.data());
         },
         [&d]
         {
             // Differs from the two-bone reference in the influence count of 4 and the first flag,
             // matching the 24-byte vertices here against 12 there.
             VectorKernelsReference::SkinVertices(d.a.data(), d.skin4.data(), kVertices, d.influences4.data(),
                                                  d.destination.data(), 4, true, false);
         }},
    };
}

void Run(benchmark::State& state, std::function<void()> operation)
{
    for (auto _ : state)
    {
        operation();
        // Makes the compiler treat the written memory as read, so the stores of an iteration
        // cannot be dropped.
        benchmark::ClobberMemory();
    }
}

// Compares the calling thread's allocation counter before and after one call of each kernel; the
// references are not checked.
bool CheckNoAllocation(const std::vector<Family>& families)
{
    bool sound = true;
    std::printf("%-20s %s\n", "kernel", "heap allocations");
    for (const Family& family : families)
    {
        const uint64_t before = MemoryManager::GetThreadAllocationCount();
        family.kernel();
        // Read before printing, so that anything printf allocates is not charged to the kernel.
        const uint64_t allocations = MemoryManager::GetThreadAllocationCount() - before;
        std::printf("%-20s %llu\n", family.name, static_cast<unsigned long long>(allocations));
        // Combined after the call, so a failing kernel does not keep later ones from running and
        // being listed.
        sound = sound && allocations == 0;
    }
    return sound;
}
} // namespace

int main(int argc, char** argv)
{
    const std::vector<Family> families = Families();
    const bool sound = CheckNoAllocation(families);
    std::vector<std::pair<std::string, std::string>> comparisons;
    // Paired: each kernel right after its reference, in one run.
    for (const Family& family : families)
    {
        const std::string kernel = std::string("BM_Kernel") + family.name;
        const std::string reference = std::string("BM_Scalar") + family.name;
        benchmark::RegisterBenchmark(reference.c_str(), &Run, family.reference)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(kernel.c_str(), &Run, family.kernel)->Unit(benchmark::kMicrosecond);
        // Kernel first, then reference, under the exact names registered above; a name changed in
        // one place only would break the pairing.
        comparisons.emplace_back(kernel, reference);
    }
    benchmark::Initialize(&argc, argv);
    // Initialize removes the flags it knows from argv; any left over end the program before timing
    // starts.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return EXIT_FAILURE;
    BaselineReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintComparisons(comparisons, "each kernel at most 0.5x its scalar reference's time, no heap allocation",
                              "the plain scalar formulas on the same data, giving the results each kernel must equal");
    benchmark::Shutdown();
    return sound ? EXIT_SUCCESS : EXIT_FAILURE;
}
