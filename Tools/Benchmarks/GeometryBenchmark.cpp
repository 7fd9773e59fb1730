/*
 * A fixed set of pseudo-random boxes is tested against six planes in two ways, and the visible
 * counts are compared before either way is timed. Both ways read the same lazily built box list
 * and the same plane table; the packed one first converts the planes with PackPlanes and must pass
 * on the count it returns. That comparison in main also builds the boxes, which keeps their
 * creation out of the timings.
 */
#include "Runtime/Geometry/Intersection.h"
#include "Tools/Benchmarks/Support/BaselineReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

// Culling 16,384 boxes against the six planes of a view volume: the planes packed
// four to a step, beside the plain one-plane-at-a-time loop on the same boxes.

namespace
{
constexpr int kBoxCount = 16384;

// Built on the first call and shared afterwards. The seed is fixed, so every run tests the same
// boxes.
const std::vector<AABB>& Boxes()
{
    static const std::vector<AABB> boxes = []
    {
        std::vector<AABB> result;
        uint32_t state = 0x9E3779B9u;
        auto next = [&state]
        {
            state = state * 1664525u + 1013904223u;
            // The top 24 bits fit a float exactly. A shifted value of 2^23 gives 0.5, then 0.5 * 2
            // - 1 = 0.
            return float(state >> 8) / float(1u << 24) * 2.0f - 1.0f; // [-1, 1)
        };
        // Braced initialisers are evaluated left to right, so the sequence of next() calls is the
        // same with any compiler. The second vector stays positive, from 0.5 up to 1.5.
        for (int i = 0; i < kBoxCount; ++i)
            result.push_back(AABB{{next() * 60.0f, next() * 60.0f, next() * 60.0f},
                                  {1.0f + next() * 0.5f, 1.0f + next() * 0.5f, 1.0f + next() * 0.5f}});
        return result;
    }();
    return boxes;
}

// A view volume around the -z axis: four slanted sides, near and far.
const Plane kPlanes[6] = {
    {{0.8f, 0.0f, -0.6f}, 0.0f},  {{-0.8f, 0.0f, -0.6f}, 0.0f}, {{0.0f, 0.8f, -0.6f}, 0.0f},
    {{0.0f, -0.8f, -0.6f}, 0.0f}, {{0.0f, 0.0f, -1.0f}, -1.0f}, {{0.0f, 0.0f, 1.0f}, 50.0f},
};

int CountPlain()
{
    int visible = 0;
    for (const AABB& box : Boxes())
        visible += AABBIntersectsPlanes(box, kPlanes, 6);
    return visible;
}

// The array and its count must come from the same PackPlanes call.
int CountPacked(const Vector4f* packed, int packedCount)
{
    int visible = 0;
    for (const AABB& box : Boxes())
        visible += AABBIntersectsPackedPlanes(box, packed, packedCount);
    return visible;
}

void BM_PlainPlanes(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(CountPlain());
    state.SetItemsProcessed(int64_t(state.iterations()) * kBoxCount);
}

void BM_PackedPlanes(benchmark::State& state)
{
    // Six planes rounded up to whole steps of four make eight. Packing happens before the timed
    // loop, so only the box tests are measured.
    Vector4f packed[8];
    int packedCount = PackPlanes(kPlanes, 6, packed);
    for (auto _ : state)
        benchmark::DoNotOptimize(CountPacked(packed, packedCount));
    state.SetItemsProcessed(int64_t(state.iterations()) * kBoxCount);
}

BENCHMARK(BM_PlainPlanes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PackedPlanes)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    // The figures only mean something when both forms keep the same boxes.
    Vector4f packed[8];
    int packedCount = PackPlanes(kPlanes, 6, packed);
    int plain = CountPlain();
    int fromPacked = CountPacked(packed, packedCount);
    if (plain != fromPacked)
    {
        std::fprintf(stderr, "visible boxes differ: plain %d, packed %d\n", plain, fromPacked);
        // Stops before any timing, so no figures appear for forms that disagree.
        return EXIT_FAILURE;
    }
    std::printf("%d of %d boxes visible\n", plain, kBoxCount);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return EXIT_FAILURE;
    BaselineReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The names must match the registered benchmarks; the first of the pair is measured against
    // the second.
    reporter.PrintComparisons({{"BM_PackedPlanes", "BM_PlainPlanes"}}, "packed planes faster than the plain loop",
                              "the same 16,384 boxes tested against the same six planes one plane at a time, the test "
                              "the packed planes also make");
    benchmark::Shutdown();
    return EXIT_SUCCESS;
}
