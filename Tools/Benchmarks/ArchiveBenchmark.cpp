// Reading every node of an LZ4-compressed archive through the archive file system,
// beside liblz4's LZ4_decompress_safe over the same blocks already in memory (the
// physical limit of the format), at 64 MiB and at 1 GiB of data (halved while the
// temporary folder's disk has no room for it). Goal: at least 0.8x of the raw
// decompression throughput at every size. Each archive is written with the engine's
// writer in 131,072-byte blocks and read node by node, in block-sized pieces, from
// the page cache (it is read once before it is measured); it is deleted before the
// next size is written, and the temporary folder is removed at the end.

#include "Runtime/Core/Utility/ToolStartup.h"
#include "Runtime/Files/Archive/ArchiveFileSystem.h"
#include "Runtime/Files/Archive/ArchiveStorageReader.h"
#include "Runtime/Files/Archive/ArchiveStorageWriter.h"
#include "Runtime/Files/FileAccessor.h"
#include "Runtime/Files/FileSystem.h"
#include "Tests/Support/TemporaryFolder.h"
#include "Tools/Benchmarks/Support/BaselineReporter.h"

#include <benchmark/benchmark.h>
#include <lz4.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace
{
constexpr uint64_t kSmallDataSize = uint64_t(64) << 20;
constexpr uint64_t kLargeDataSize = uint64_t(1) << 30;
constexpr uint32_t kBlockSize = 131072;
constexpr uint64_t kNodeSize = uint64_t(4) << 20;
constexpr uint64_t kReadPiece = kBlockSize;

// The archive of the size being measured.
struct MeasuredArchive
{
    uint64_t dataSize = 0;
    std::string folder;
    std::string path;
    std::vector<char> bytes;
    std::vector<StorageBlock> blocks;
    uint64_t dataStart = 0;
    uint64_t compressedSize = 0;
    double rawSeconds = 0;
    double archiveSeconds = 0;
};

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

void WriteArchive(const MeasuredArchive& archive)
{
    ArchiveStorageWriter writer;
    writer.Open(archive.path.c_str(), false);
    writer.BeginBlock(kCompressionLz4, 5, kBlockSize);
    std::mt19937 random(7);
    std::vector<uint8_t> piece(kNodeSize);
    for (uint64_t offset = 0; offset < archive.dataSize; offset += kNodeSize)
    {
        FillPiece(piece, random);
        writer.AddData(piece.data(), piece.size());
        writer.AddNode(("node" + std::to_string(offset / kNodeSize)).c_str(), 0, offset, kNodeSize);
    }
    writer.Finish(nullptr);
}

void LoadCompressedBlocks(MeasuredArchive& archive)
{
    ArchiveStorageReader* reader = NewWithLabel<ArchiveStorageReader>(kMemFile);
    reader->ReadHeader(archive.path.c_str());
    archive.blocks = reader->GetBlocks();
    archive.dataStart = reader->GetDataStart();
    reader->Release(kMemFile);
    for (const StorageBlock& block : archive.blocks)
        archive.compressedSize += block.compressedSize;
    FILE* file = fopen(archive.path.c_str(), "rb");
    fseek(file, 0, SEEK_END);
    archive.bytes.resize(size_t(ftell(file)));
    fseek(file, 0, SEEK_SET);
    if (fread(archive.bytes.data(), 1, archive.bytes.size(), file) != archive.bytes.size())
        std::fprintf(stderr, "reading the archive failed\n");
    fclose(file);
}

void Lz4DecompressSafeInMemory(benchmark::State& state, MeasuredArchive& archive)
{
    std::vector<char> output(kBlockSize);
    archive.rawSeconds = TimeIterations(state,
                                        [&]
                                        {
                                            const char* block = archive.bytes.data() + archive.dataStart;
                                            for (const StorageBlock& info : archive.blocks)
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
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(archive.dataSize));
}

void ArchiveFileSystemReadEveryNode(benchmark::State& state, MeasuredArchive& archive)
{
    ArchiveFileSystem fileSystem(archive.folder.c_str());
    fileSystem.MountArchive(archive.path.c_str(), nullptr);
    std::vector<char> buffer(kReadPiece);
    archive.archiveSeconds =
        TimeIterations(state,
                       [&]
                       {
                           for (uint64_t node = 0; node < archive.dataSize / kNodeSize; ++node)
                           {
                               FileSystemEntry entry((archive.folder + "/node" + std::to_string(node)).c_str());
                               entry.Bind(&fileSystem, &fileSystem);
                               FileAccessor file;
                               file.Open(entry, kFileReadMode);
                               uint64_t count = 0;
                               while (file.Read(buffer.size(), buffer.data(), &count) && count > 0)
                                   benchmark::DoNotOptimize(buffer.data());
                           }
                       });
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(archive.dataSize));
}

// The large size, halved until the disk holds it twice over (the archive at worst
// as large as its data, and room to spare for whatever else the machine writes).
uint64_t LargeSizeTheDiskHolds(const std::string& folder)
{
    struct statvfs status;
    uint64_t available = statvfs(folder.c_str(), &status) == 0 ? uint64_t(status.f_bavail) * status.f_frsize : 0;
    uint64_t size = kLargeDataSize;
    while (size > kSmallDataSize && available < 2 * size)
        size /= 2;
    return size;
}

// Writes the archive, measures both reads of it and deletes it again.
void MeasureSize(MeasuredArchive& archive, benchmark::BenchmarkReporter& reporter)
{
    WriteArchive(archive);
    LoadCompressedBlocks(archive);
    std::string size = std::to_string(archive.dataSize >> 20) + "MiB";
    benchmark::RegisterBenchmark(("BM_Lz4DecompressSafeInMemory/" + size).c_str(), Lz4DecompressSafeInMemory,
                                 std::ref(archive))
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(2.0);
    benchmark::RegisterBenchmark(("BM_ArchiveFileSystemReadEveryNode/" + size).c_str(), ArchiveFileSystemReadEveryNode,
                                 std::ref(archive))
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(2.0);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::ClearRegisteredBenchmarks();
    std::remove(archive.path.c_str());
    archive.bytes = std::vector<char>();
}

double MegabytesPerSecond(uint64_t bytes, double seconds)
{
    return seconds > 0 ? double(bytes) / double(1 << 20) / seconds : 0;
}
} // namespace

int main(int argc, char** argv)
{
    StartEngineForTool("ArchiveBenchmark");
    CreateFileSystem();
    benchmark::Initialize(&argc, argv);

    // One reporter for every run (the library's default one does not survive a
    // second run), coloured only on a terminal like the default.
    benchmark::ConsoleReporter reporter(isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_Defaults
                                                              : benchmark::ConsoleReporter::OO_Tabular);
    const TemporaryFolder folder;
    std::vector<MeasuredArchive> archives(2);
    archives[0].dataSize = kSmallDataSize;
    archives[1].dataSize = LargeSizeTheDiskHolds(folder.Path());
    for (MeasuredArchive& archive : archives)
    {
        archive.folder = folder.Path();
        archive.path = folder / "data.roved3d";
        MeasureSize(archive, reporter);
    }
    benchmark::Shutdown();

    for (const MeasuredArchive& archive : archives)
    {
        std::printf("\nReading a %llu MiB archive in %zu LZ4 blocks (%.0f MiB compressed):\n",
                    static_cast<unsigned long long>(archive.dataSize >> 20), archive.blocks.size(),
                    double(archive.compressedSize) / double(1 << 20));
        std::printf("  LZ4_decompress_safe over the blocks in memory: %6.0f MB/s\n",
                    MegabytesPerSecond(archive.dataSize, archive.rawSeconds));
        std::printf("  every node through the archive file system:   %6.0f MB/s  %.2fx of raw decompression "
                    "(goal: at least 0.8x)\n",
                    MegabytesPerSecond(archive.dataSize, archive.archiveSeconds),
                    archive.archiveSeconds > 0 ? archive.rawSeconds / archive.archiveSeconds : 0);
        PrintBaselineDoes("LZ4_decompress_safe over the same blocks already in memory, the decompression the archive "
                          "file system also does for every block it reads");
    }

    DestroyFileSystem();
    return 0;
}
