#include "Game/ADV/File/FileIOManager.h"
#include "Game/ADV/File/LzCodec.h"
#include "Tools/Adv/AdvToolStartup.h"
#include "Tools/Benchmarks/Support/BaselineReporter.h"

#include <benchmark/benchmark.h>
#include <lz4.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

// The framework's save encoding (its LZ codec, then the key scrambling) on a 1 MiB
// save-like record: page texts, small state buffers and a thumbnail-sized block
// of noise. Beside it, LZ4's default compressor on the same bytes. The codec's
// search walks every recent position of the byte value (up to 2,048) at every
// input position, so it compresses far slower than LZ4; the goal is that a save
// of a few hundred KiB encodes in well under a tenth of a second (at least
// 8 MiB/s) and decodes at over 100 MiB/s. Bytes per second are reported; the
// compressed sizes are printed first.

namespace
{
constexpr size_t kRecordSize = size_t(1) << 20;

const std::vector<uint8_t>& Record()
{
    static const std::vector<uint8_t> record = []
    {
        std::vector<uint8_t> bytes;
        uint32_t state = 0x2468ACE1u;
        const char* pageText = "The rain had not stopped since morning, and the station was nearly empty. ";
        while (bytes.size() < kRecordSize)
        {
            bytes.insert(bytes.end(), pageText, pageText + std::strlen(pageText));
            for (int i = 0; i < 64; ++i) // a parameter buffer: small ints
                bytes.push_back(uint8_t(i % 7));
            for (int i = 0; i < 256; ++i) // picture bytes: noise
            {
                state = state * 1664525u + 1013904223u;
                bytes.push_back(uint8_t(state >> 24));
            }
        }
        bytes.resize(kRecordSize);
        return bytes;
    }();
    return record;
}

Zurad::ByteArray* ManagedRecord()
{
    const auto& record = Record();
    auto* bytes = ri2var::NewArray<uint8_t>(record.size());
    std::memcpy(bytes->Data(), record.data(), record.size());
    return bytes;
}

void SetThroughput(benchmark::State& state)
{
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kRecordSize));
}

void BM_AdvEncode(benchmark::State& state)
{
    auto* files = ri2var::New<Zurad::FileIOManager>();
    Zurad::ByteArray* record = ManagedRecord();
    for (auto _ : state)
        benchmark::DoNotOptimize(files->Encode(record));
    SetThroughput(state);
}

void BM_AdvDecode(benchmark::State& state)
{
    auto* files = ri2var::New<Zurad::FileIOManager>();
    Zurad::ByteArray* encoded = files->Encode(ManagedRecord());
    for (auto _ : state)
    {
        state.PauseTiming();
        auto* copy = ri2var::NewArray<uint8_t>(encoded->Length()); // decoding unscrambles in place
        std::memcpy(copy->Data(), encoded->Data(), encoded->Length());
        state.ResumeTiming();
        benchmark::DoNotOptimize(files->Decode(copy));
    }
    SetThroughput(state);
}

void BM_Lz4Compress(benchmark::State& state)
{
    const auto& record = Record();
    std::vector<char> out(size_t(LZ4_compressBound(int(record.size()))));
    for (auto _ : state)
        benchmark::DoNotOptimize(LZ4_compress_default(reinterpret_cast<const char*>(record.data()), out.data(),
                                                      int(record.size()), int(out.size())));
    SetThroughput(state);
}

void BM_Lz4Decompress(benchmark::State& state)
{
    const auto& record = Record();
    std::vector<char> compressed(size_t(LZ4_compressBound(int(record.size()))));
    int size = LZ4_compress_default(reinterpret_cast<const char*>(record.data()), compressed.data(), int(record.size()),
                                    int(compressed.size()));
    std::vector<char> out(record.size());
    for (auto _ : state)
        benchmark::DoNotOptimize(LZ4_decompress_safe(compressed.data(), out.data(), size, int(out.size())));
    SetThroughput(state);
}

BENCHMARK(BM_AdvEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lz4Compress)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AdvDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lz4Decompress)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    StartAdvTool("AdvSaveBenchmark", nullptr);
    // The figures only mean something when the codec gives the record back.
    const auto& record = Record();
    Zurad::ByteArray* compressed = Zurad::LzCodec::Compress(ManagedRecord());
    Zurad::ByteArray* restored = Zurad::LzCodec::Decompress(compressed);
    if (restored->Length() != record.size() || std::memcmp(restored->Data(), record.data(), record.size()) != 0)
    {
        std::fprintf(stderr, "the codec did not give the record back\n");
        return EXIT_FAILURE;
    }
    std::vector<char> lz4(size_t(LZ4_compressBound(int(record.size()))));
    int lz4Size = LZ4_compress_default(reinterpret_cast<const char*>(record.data()), lz4.data(), int(record.size()),
                                       int(lz4.size()));
    std::printf("1 MiB save record: codec %zu bytes, LZ4 (baseline) %d bytes\n", size_t(compressed->Length()), lz4Size);
    PrintBaselineDoes("LZ4's default compressor and its decompressor on the same 1 MiB record, the LZ compression and "
                      "decompression the save encoding also does (before its key scrambling)");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return EXIT_FAILURE;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return EXIT_SUCCESS;
}
