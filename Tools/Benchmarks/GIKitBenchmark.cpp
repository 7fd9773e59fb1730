/*
 * Builds one pseudo-random system of clusters and form factors and times a bounce over it twice,
 * through the kit's update manager and through a hand-written loop. Both benchmarks share the
 * system, which is built on first use, outside the timed loops. The kit reads it as a packed block
 * held by the core, while the plain loop reads the vectors that block was copied from. main runs
 * both and then compares them by their registered names.
 */
#include "External/GIKit/EnlightenUpdate.h"
#include "Tools/Benchmarks/Support/BaselineReporter.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

// One bounce of the GI kit's solver over a 20,000-cluster system with 64 form
// factors per cluster, on one worker (the calling thread), beside a plain CSR
// matrix-vector loop over the same arrays computing the same sums. Goal: the
// solver's processor time at most 1.25 × the plain loop's.

namespace
{
constexpr int kClusters = 20000;
constexpr int kFactors = 64;

struct System
{
    Enlighten::RadSystemCore core;
    std::vector<uint32_t> rowStart;
    std::vector<Enlighten::FormFactor> factors;
    std::vector<Enlighten::Cluster> clusters;

    System()
    {
        // The fixed seed makes every run build the same system. The order of the next() calls is
        // part of that: all emissions are drawn first, then the factors row by row.
        uint32_t state = 12345;
        auto next = [&state] {
            state = state * 1664525u + 1013904223u;
            return state;
        };
        clusters.resize(kClusters);
        for (Enlighten::Cluster& cluster : clusters)
        {
            std::memset(&cluster, 0, sizeof(cluster));
            cluster.area = 1.0f;
            cluster.normal[1] = 1.0f;
            for (int c = 0; c < 3; ++c)
            {
                cluster.albedo[c] = 0.5f;
                cluster.emission[c] = float(next() % 100) / 100.0f;
            }
        }
        for (int i = 0; i < kClusters; ++i)
        {
            rowStart.push_back(uint32_t(factors.size()));
            // A row's factors add up to 0.9, and the albedo is 0.5, so a bounce passes on at most
            // 0.45 of the brightest value. Repeated bounces therefore settle instead of growing. A
            // cluster may be drawn twice in a row; both entries count.
            for (int k = 0; k < kFactors; ++k)
                factors.push_back(Enlighten::FormFactor{next() % kClusters, 0.9f / kFactors});
        }
        // One extra entry closes the last row, so row i always ends at rowStart[i + 1]. Row 3
        // covers factors 192 to 255, and the final entry is 1,280,000.
        rowStart.push_back(uint32_t(factors.size()));
        Enlighten::RadSystemHeader header;
        header.systemId = Geo::GeoGuid{1, 2};
        header.clusterCount = kClusters;
        header.formFactorCount = int32_t(factors.size());
        std::memcpy(core.m_Header, &header, sizeof(header));
        // The block holds clusters, row starts and factors back to back with no padding, in the
        // order of the copies below. The size computed here must match those three copies exactly.
        std::vector<uint8_t> block(clusters.size() * sizeof(clusters[0]) + rowStart.size() * 4 +
                                   factors.size() * sizeof(factors[0]));
        uint8_t* p = block.data();
        std::memcpy(p, clusters.data(), clusters.size() * sizeof(clusters[0]));
        p += clusters.size() * sizeof(clusters[0]);
        std::memcpy(p, rowStart.data(), rowStart.size() * 4);
        p += rowStart.size() * 4;
        std::memcpy(p, factors.data(), factors.size() * sizeof(factors[0]));
        Enlighten::SetBlockData(core.m_Blocks[0], 1, block.data(), int32_t(block.size()));
    }
    ~System() { Enlighten::SetBlockData(core.m_Blocks[0], 0, nullptr, 0); }
};

// The static lives until the program exits, so the core pointer given to the manager stays valid
// for as long as any manager exists.
System& TheSystem()
{
    static System system;
    return system;
}

void BM_KitBounce(benchmark::State& state)
{
    System& system = TheSystem();
    Enlighten::MultithreadCpuUpdateManager manager{Enlighten::UpdateManagerProperties{}};
    Enlighten::SystemDescription description;
    // The same id as in the header System wrote into the core.
    description.id = Geo::GeoGuid{1, 2};
    description.core = &system.core;
    manager.EnqueueAddSystem(description);
    manager.Update(); // the input lighting, once
    for (auto _ : state)
    {
        // Reaching the exact fixed point would stop the solver: keep it pending.
        manager.EnqueueSetBounceScale(1.0f);
        manager.Update();
        benchmark::ClobberMemory();
    }
}

void BM_PlainCSRBounce(benchmark::State& state)
{
    System& system = TheSystem();
    // Each cluster takes four floats, of which only the first three are used. The albedo of 0.5
    // repeats the value System gives its clusters, and the zero input keeps the loop's addition
    // for direct light without changing the sums.
    std::vector<float> previous(size_t(kClusters) * 4, 0.5f), next(size_t(kClusters) * 4, 0.0f);
    std::vector<float> emission(size_t(kClusters) * 4), albedo(size_t(kClusters) * 4, 0.5f),
        input(size_t(kClusters) * 4, 0.0f);
    for (int i = 0; i < kClusters; ++i)
        for (int c = 0; c < 3; ++c)
            emission[size_t(i) * 4 + size_t(c)] = system.clusters[size_t(i)].emission[c];
    for (auto _ : state)
    {
        for (int i = 0; i < kClusters; ++i)
        {
            float r = 0, g = 0, b = 0;
            for (uint32_t k = system.rowStart[size_t(i)]; k < system.rowStart[size_t(i) + 1]; ++k)
            {
                const Enlighten::FormFactor& f = system.factors[k];
                const float* x = &previous[size_t(f.cluster) * 4];
                r += f.factor * x[0];
                g += f.factor * x[1];
                b += f.factor * x[2];
            }
            float* y = &next[size_t(i) * 4];
            const size_t o = size_t(i) * 4;
            y[0] = emission[o] + albedo[o] * (input[o] + r);
            y[1] = emission[o + 1] + albedo[o + 1] * (input[o + 1] + g);
            y[2] = emission[o + 2] + albedo[o + 2] * (input[o + 2] + b);
        }
        // The output becomes the next pass's input without copying. The loop reads only previous
        // and rewrites all three colours in next, so stale values there do no harm.
        previous.swap(next);
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_KitBounce)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainCSRBounce)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return EXIT_FAILURE;
    BaselineReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // These strings must equal the registered benchmark names.
    reporter.PrintComparisons({{"BM_KitBounce", "BM_PlainCSRBounce"}},
                              "the solver's processor time at most 1.25x the plain loop's",
                              "a CSR matrix-vector loop over the same 20,000 clusters' 64 form factors each, summing "
                              "the same bounced light into each cluster's output, as the solver's bounce does");
    benchmark::Shutdown();
    return EXIT_SUCCESS;
}
