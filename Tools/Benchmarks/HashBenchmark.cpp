/*
 * One pseudo-random buffer is hashed by three functions and the throughput of each is reported.
 * Before timing, main checks that the engine's CRC-32 and zlib's give the same value, which also
 * builds the shared buffer outside the timed loops. MurmurHash2A is timed without a baseline.
 */
#include "Runtime/Utilities/Hash/CRC32.h"
#include "Runtime/Utilities/Hash/MurmurHash.h"
#include "Tools/Benchmarks/Support/BaselineReporter.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

// CRC-32 and MurmurHash2A throughput over one 64 MiB buffer, beside zlib's crc32
// on the same buffer. Bytes per second are reported as GB/s.

namespace
{
// 67,108,864 bytes, which fits the int32_t and uInt lengths that the hash calls below cast it to.
constexpr size_t kBufferSize = size_t(64) << 20;

// Filled on the first call from a fixed seed, so every function and every run hashes the same
// bytes.
const std::vector<uint8_t>& Buffer()
{
    static const std::vector<uint8_t> buffer = []
    {
        std::vector<uint8_t> bytes(kBufferSize);
        uint32_t state = 0x12345678u;
        for (uint8_t& byte : bytes)
        {
            state = state * 1664525u + 1013904223u;
            // The top byte is taken because the low bits of this generator repeat after short
            // periods.
            byte = uint8_t(state >> 24);
        }
        return bytes;
    }();
    return buffer;
}

void SetThroughput(benchmark::State& state)
{
    // Ten iterations count as 671,088,640 bytes; the library divides the total by the measured
    // time.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBufferSize));
}

void BM_EngineCRC32(benchmark::State& state)
{
    const auto& buffer = Buffer();
    // The checksum runs in three steps: a start value, the bytes, then the finishing step.
    // DoNotOptimize keeps the unused result from being removed.
    for (auto _ : state)
        benchmark::DoNotOptimize(CRCDone(CRCFeed(CRCBegin(), buffer.data(), buffer.size())));
    SetThroughput(state);
}

void BM_ZlibCRC32(benchmark::State& state)
{
    const auto& buffer = Buffer();
    // zlib's call with Z_NULL returns the starting value for a new checksum.
    for (auto _ : state)
        benchmark::DoNotOptimize(crc32(crc32(0L, Z_NULL, 0), buffer.data(), uInt(buffer.size())));
    SetThroughput(state);
}

void BM_MurmurHash2A(benchmark::State& state)
{
    const auto& buffer = Buffer();
    for (auto _ : state)
        benchmark::DoNotOptimize(MurmurHash2A(buffer.data(), int32_t(buffer.size()), kMurmurSeedShaderProperties));
    SetThroughput(state);
}

BENCHMARK(BM_EngineCRC32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibCRC32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MurmurHash2A)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    // The figures only mean something when both checksums agree.
    const auto& buffer = Buffer();
    const uint32_t ours = CRCDone(CRCFeed(CRCBegin(), buffer.data(), buffer.size()));
    const uint32_t theirs = uint32_t(crc32(crc32(0L, Z_NULL, 0), buffer.data(), uInt(buffer.size())));
    if (ours != theirs)
    {
        std::fprintf(stderr, "CRC-32 mismatch: engine %08x, zlib %08x\n", ours, theirs);
        // Leaves before any benchmark runs, so a fast but wrong checksum gets no figure.
        return EXIT_FAILURE;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return EXIT_FAILURE;
    BaselineReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The null pointer stands where other comparisons pass a goal: this one states none.
    reporter.PrintComparisons({{"BM_EngineCRC32", "BM_ZlibCRC32"}}, nullptr,
                              "zlib's crc32 over the same 64 MiB buffer, the checksum the engine's CRC-32 also "
                              "computes (the same value, checked before timing)");
    benchmark::Shutdown();
    return EXIT_SUCCESS;
}
