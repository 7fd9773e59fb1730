// Reading every node of a 256 MiB LZ4-compressed archive through the archive file
// system, beside liblz4's LZ4_decompress_safe over the same blocks already in
// memory (the physical limit of the format). Goal: at least 0.7x of the raw
// decompression throughput. The archive is written with the engine's writer in
// 131,072-byte blocks and read node by node, in block-sized pieces, from the page
// cache (it is read once before it is measured); the files live in a temporary
// folder removed afterwards.

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Callbacks/StaticInitialization.h"
#include "Runtime/Core/CommandLine/CommandLine.h"
#include "Runtime/Core/Threads/ThreadUtility.h"
#include "Runtime/Files/Archive/ArchiveFileSystem.h"
#include "Runtime/Files/Archive/ArchiveStorageReader.h"
#include "Runtime/Files/Archive/ArchiveStorageWriter.h"
#include "Runtime/Files/FileAccessor.h"
#include "Runtime/Files/FileSystem.h"
#include "Tests/Support/TemporaryFolder.h"

#include <benchmark/benchmark.h>
#include <lz4.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace
{
constexpr uint64_t kArchiveDataSize = uint64_t(256) << 20;
constexpr uint32_t kBlockSize = 131072;
constexpr uint64_t kNodeSize = uint64_t(4) << 20;
constexpr uint64_t kReadPiece = kBlockSize;

std::string gFolder;
std::string gArchive;
std::vector<char> gArchiveBytes;
std::vector<StorageBlock> gBlocks;
uint64_t gDataStart = 0;
double gRawSeconds = 0;
double gArchiveSeconds = 0;

template <typename Body> double TimeIterations(benchmark::State& state, Body body)
{
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        body();
    std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count() / double(state.iterations());
}

// Asset-like content: runs of structured values with noise, which LZ4 shrinks to
// roughly half.
void FillPiece(std::vector<uint8_t>& piece, std::mt19937& random)
{
    for (size_t i = 0; i < piece.size(); i += 16)
    {
        uint32_t value = random();
        for (size_t j = 0; j < 16 && i + j < piece.size(); ++j)
            piece[i + j] = j < 4 ? uint8_t(value >> (8 * j)) : uint8_t(j * 7 + (value & 3));
    }
}

void WriteArchive()
{
    ArchiveStorageWriter writer;
    writer.Open(gArchive.c_str(), false);
    writer.BeginBlock(kCompressionLz4, 5, kBlockSize);
    std::mt19937 random(7);
    std::vector<uint8_t> piece(kNodeSize);
    for (uint64_t offset = 0; offset < kArchiveDataSize; offset += kNodeSize)
    {
        FillPiece(piece, random);
        writer.AddData(piece.data(), piece.size());
        writer.AddNode(("node" + std::to_string(offset / kNodeSize)).c_str(), 0, offset, kNodeSize);
    }
    writer.Finish(nullptr);
}

void LoadCompressedBlocks()
{
    ArchiveStorageReader* reader = NewWithLabel<ArchiveStorageReader>(kMemFile);
    reader->ReadHeader(gArchive.c_str());
    gBlocks = reader->GetBlocks();
    gDataStart = reader->GetDataStart();
    reader->Release(kMemFile);
    FILE* file = fopen(gArchive.c_str(), "rb");
    fseek(file, 0, SEEK_END);
    gArchiveBytes.resize(size_t(ftell(file)));
    fseek(file, 0, SEEK_SET);
    if (fread(gArchiveBytes.data(), 1, gArchiveBytes.size(), file) != gArchiveBytes.size())
        std::fprintf(stderr, "reading the archive failed\n");
    fclose(file);
}

void BM_Lz4DecompressSafeInMemory(benchmark::State& state)
{
    std::vector<char> output(kBlockSize);
    gRawSeconds = TimeIterations(state,
                                 [&]
                                 {
                                     const char* block = gArchiveBytes.data() + gDataStart;
                                     for (const StorageBlock& info : gBlocks)
                                     {
                                         if (info.Method() == kCompressionNone)
                                             memcpy(output.data(), block, info.uncompressedSize);
                                         else
                                             LZ4_decompress_safe(block, output.data(), int(info.compressedSize),
                                                                 int(info.uncompressedSize));
                                         benchmark::DoNotOptimize(output.data());
                                         block += info.compressedSize;
                                     }
                                 });
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kArchiveDataSize));
}

void BM_ArchiveFileSystemReadEveryNode(benchmark::State& state)
{
    ArchiveFileSystem fileSystem(gFolder.c_str());
    fileSystem.MountArchive(gArchive.c_str(), nullptr);
    std::vector<char> buffer(kReadPiece);
    gArchiveSeconds = TimeIterations(state,
                                     [&]
                                     {
                                         for (uint64_t node = 0; node < kArchiveDataSize / kNodeSize; ++node)
                                         {
                                             FileSystemEntry entry((gFolder + "/node" + std::to_string(node)).c_str());
                                             entry.Bind(&fileSystem, &fileSystem);
                                             FileAccessor file;
                                             file.Open(entry, kFileReadMode);
                                             uint64_t count = 0;
                                             while (file.Read(buffer.size(), buffer.data(), &count) && count > 0)
                                                 benchmark::DoNotOptimize(buffer.data());
                                         }
                                     });
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kArchiveDataSize));
}

BENCHMARK(BM_Lz4DecompressSafeInMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_ArchiveFileSystemReadEveryNode)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

double MegabytesPerSecond(double seconds)
{
    return seconds > 0 ? double(kArchiveDataSize) / double(1 << 20) / seconds : 0;
}
} // namespace

int main(int argc, char** argv)
{
    SetCurrentThreadAsMainThread();
    static const char* const kArguments[] = {"ArchiveBenchmark"};
    SetCommandLine(1, kArguments);
    MemoryManager::SetupMainThreadTempAllocator();
    ExecuteInitializations();
    CreateFileSystem();

    const TemporaryFolder folder;
    gFolder = folder.Path();
    gArchive = gFolder + "/data.roved3d";
    WriteArchive();
    LoadCompressedBlocks();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    uint64_t compressed = 0;
    for (const StorageBlock& block : gBlocks)
        compressed += block.compressedSize;
    std::printf("\nReading a 256 MiB archive in %zu LZ4 blocks (%.0f MiB compressed):\n", gBlocks.size(),
                double(compressed) / double(1 << 20));
    std::printf("  LZ4_decompress_safe over the blocks in memory: %6.0f MB/s\n", MegabytesPerSecond(gRawSeconds));
    std::printf("  every node through the archive file system:   %6.0f MB/s  %.2fx of raw decompression "
                "(goal: at least 0.7x)\n",
                MegabytesPerSecond(gArchiveSeconds), gArchiveSeconds > 0 ? gRawSeconds / gArchiveSeconds : 0);

    DestroyFileSystem();
    return 0;
}
