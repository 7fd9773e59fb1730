// The file layer against the operating system's own tools on the same files:
//  - the block-cached reader reading a 256 MiB file from start to end, beside a
//    plain read() loop with a 64 KiB buffer (goal: at least 0.8x of read()): in
//    the serialized files' 7,168-byte blocks with arrays large enough to go past
//    the cache, in 1 MiB blocks with 64 KiB arrays copied out of the cache, and
//    value by value, which costs more per value than the reading itself;
//  - copying a 512 MiB file through the file-system front end, beside `cp`
//    (goal: at least 0.8x of cp's throughput).
// The files live in a temporary folder that is removed afterwards. Both sides
// read from the page cache: each file is read once before it is measured.

#include "Runtime/Core/Utility/ToolStartup.h"
#include "Runtime/Files/AsyncReadManager.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Serialize/CacheStream.h"
#include "Runtime/Serialize/FileCacherRead.h"
#include "Tests/Support/TemporaryFolder.h"
#include "Tools/Benchmarks/Support/BaselineReporter.h"
#include "Tools/Benchmarks/Support/TimeIterations.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// This size is used three times over: for the file main writes, for the range each cached reader
// is opened on, and for the throughput figures. The array benchmark steps through it in whole
// arrays, so it must also stay a multiple of the array sizes registered below.
constexpr uint64_t kReadFileSize = uint64_t(256) << 20;
constexpr uint64_t kCopyFileSize = uint64_t(512) << 20;
// WriteFile and PlainRead both work in pieces of this size. WriteFile writes whole pieces only, so
// the two file sizes must stay multiples of it: 256 MiB is 4,096 pieces, while asking for 100 KiB
// would give a 128 KiB file.
constexpr uint64_t kPieceSize = 64 << 10;
// 256 MiB is not a whole number of these blocks: 37,449 of them leave 1,024 bytes, so a full pass
// ends in a partly filled block.
constexpr uint64_t kSerializedBlockSize = 7168;

// A benchmark function receives nothing but its state, so it finds its files here. main must set
// all three paths before RunSpecifiedBenchmarks.
std::string gReadFile;
std::string gCopySource;
std::string gCopyTarget;

// Each value is taken as the seconds of one pass over a whole file, since PrintSummary divides the
// file's size by it. The library may call a benchmark function several times while it settles the
// iteration count; each call overwrites the value and the last one stays. A benchmark left out by
// a filter keeps its 0, which the summary shows as 0.
double gPlainReadSeconds = 0;
double gValueReadSeconds = 0;
double gArrayReadSeconds = 0;
double gCopiedArrayReadSeconds = 0;
double gFrontEndCopySeconds = 0;
double gCpSeconds = 0;

void WriteFile(const std::string& path, uint64_t size)
{
    std::vector<uint32_t> piece(kPieceSize / sizeof(uint32_t));
    FILE* file = fopen(path.c_str(), "wb");
    for (uint64_t written = 0; written < size; written += kPieceSize)
    {
        // written / 4 is the index of the piece's first word, so the second piece starts at word
        // 16,384. The multiplier is odd, so its products differ in their low 32 bits for all
        // indexes below 2^32: no word repeats within the 134,217,728 words of the 512 MiB file.
        for (size_t i = 0; i < piece.size(); ++i)
            piece[i] = uint32_t((written / 4 + i) * 2654435761u);
        fwrite(piece.data(), 1, kPieceSize, file);
    }
    fclose(file);
}

// Serves twice: timed as the baseline, and called by main, which drops the result, to bring a file
// into the page cache.
uint64_t PlainRead(const std::string& path)
{
    std::vector<char> buffer(kPieceSize);
    int descriptor = open(path.c_str(), O_RDONLY);
    uint64_t total = 0;
    ssize_t count;
    // A read may deliver less than the buffer holds, so the returned count is added, not the
    // buffer's size. Zero at the end of the file and -1 on an error both stop the loop.
    while ((count = read(descriptor, buffer.data(), buffer.size())) > 0)
    {
        benchmark::DoNotOptimize(buffer.data());
        total += uint64_t(count);
    }
    close(descriptor);
    return total;
}

void BM_PlainReadLoop256MiB(benchmark::State& state)
{
    gPlainReadSeconds = TimeIterations(state, [] { benchmark::DoNotOptimize(PlainRead(gReadFile)); });
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kReadFileSize));
}

void BM_CachedReaderValues256MiB(benchmark::State& state)
{
    gValueReadSeconds = TimeIterations(state,
                                       []
                                       {
                                           // Source and reader are made anew in each pass, so
                                           // their setup is part of the measured time, as the open
                                           // and the buffer are in PlainRead.
                                           FileCacherRead source(gReadFile, kSerializedBlockSize);
                                           CacheStreamReader reader;
                                           reader.Init(source, 0, kReadFileSize);
                                           uint32_t sum = 0;
                                           // This makes 67,108,864 Read calls per pass. The sum
                                           // may wrap, which is well defined for unsigned values;
                                           // it is there to give every value a use.
                                           for (uint64_t i = 0; i < kReadFileSize / sizeof(uint32_t); ++i)
                                           {
                                               uint32_t value;
                                               reader.Read(value);
                                               sum += value;
                                           }
                                           reader.End();
                                           benchmark::DoNotOptimize(sum);
                                       });
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kReadFileSize));
}

void BM_CachedReaderArrays256MiB(benchmark::State& state)
{
    uint64_t blockSize = uint64_t(state.range(0));
    uint64_t pieceSize = uint64_t(state.range(1));
    std::vector<char> buffer(pieceSize);
    // The block size alone picks the result slot: 7,168 goes to gArrayReadSeconds, anything else
    // to gCopiedArrayReadSeconds. A third registered pair would overwrite one of the two unless it
    // gets a slot of its own.
    double& seconds = blockSize == kSerializedBlockSize ? gArrayReadSeconds : gCopiedArrayReadSeconds;
    seconds = TimeIterations(state,
                             [&]
                             {
                                 FileCacherRead source(gReadFile, blockSize);
                                 CacheStreamReader reader;
                                 reader.Init(source, 0, kReadFileSize);
                                 // The array size must divide the file size, or the last read
                                 // would run past the range given to Init. The registered sizes
                                 // give 256 reads of 1 MiB or 4,096 reads of 64 KiB.
                                 for (uint64_t read = 0; read < kReadFileSize; read += pieceSize)
                                 {
                                     reader.ReadDirect(buffer.data(), pieceSize);
                                     benchmark::DoNotOptimize(buffer.data());
                                 }
                                 reader.End();
                             });
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kReadFileSize));
}

void BM_FrontEndCopy512MiB(benchmark::State& state)
{
    gFrontEndCopySeconds = TimeIterations(state,
                                          []
                                          {
                                              FileSystemEntry source(gCopySource.c_str());
                                              FileSystemEntry target(gCopyTarget.c_str());
                                              if (!FileSystemEntry::Copy(source, target, 0))
                                                  std::fprintf(stderr, "copy failed\n");
                                          });
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kCopyFileSize));
}

void BM_CpCommand512MiB(benchmark::State& state)
{
    // The single quotes keep a space in the folder's path from splitting an argument. Each pass
    // starts a shell and cp through std::system, so their start-up counts in cp's time.
    std::string command = "cp '" + gCopySource + "' '" + gCopyTarget + "'";
    gCpSeconds = TimeIterations(state,
                                [&]
                                {
                                    if (std::system(command.c_str()) != 0)
                                        std::fprintf(stderr, "cp failed\n");
                                });
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kCopyFileSize));
}

BENCHMARK(BM_PlainReadLoop256MiB)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_CachedReaderValues256MiB)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
// {block size, array size}: serialized-file blocks with large arrays, and large
// blocks with 64 KiB arrays that are copied out of the cache.
BENCHMARK(BM_CachedReaderArrays256MiB)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1.0)
    ->Args({int64_t(kSerializedBlockSize), 1 << 20})
    ->Args({1 << 20, 64 << 10});
// Wall time is needed here: cp works in a child process, whose processor time would not show in
// this thread's.
BENCHMARK(BM_CpCommand512MiB)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_FrontEndCopy512MiB)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// Times are inverted into a speed ratio, so above 1 means ours is faster: 0.10 s for the baseline
// against 0.125 s gives 0.8, just the goal. An unmeasured time of 0 gives 0 instead of a division
// by zero.
double Ratio(double baselineSeconds, double oursSeconds)
{
    return oursSeconds > 0 ? baselineSeconds / oursSeconds : 0;
}

// A megabyte is 1 << 20 bytes here: 256 MiB in 0.125 s gives 2,048.
double MegabytesPerSecond(uint64_t bytes, double seconds)
{
    return seconds > 0 ? double(bytes) / double(1 << 20) / seconds : 0;
}

void PrintSummary()
{
    std::printf("\nReading 256 MiB from start to end (goal: at least 0.8x of a plain read() loop):\n"
                "  read() loop, 64 KiB buffer:                        %6.0f MB/s\n"
                "  block-cached reader, 1 MiB arrays, 7,168-byte blocks: %6.0f MB/s  %.2fx of read()\n"
                "  block-cached reader, 64 KiB arrays, 1 MiB blocks:     %6.0f MB/s  %.2fx of read()\n"
                "  block-cached reader, 4-byte values, 7,168-byte blocks: %5.0f MB/s  %.2fx of read() "
                "(bound by the per-value work, not by reading)\n",
                MegabytesPerSecond(kReadFileSize, gPlainReadSeconds),
                MegabytesPerSecond(kReadFileSize, gArrayReadSeconds), Ratio(gPlainReadSeconds, gArrayReadSeconds),
                MegabytesPerSecond(kReadFileSize, gCopiedArrayReadSeconds),
                Ratio(gPlainReadSeconds, gCopiedArrayReadSeconds), MegabytesPerSecond(kReadFileSize, gValueReadSeconds),
                Ratio(gPlainReadSeconds, gValueReadSeconds));
    std::printf("Copying 512 MiB: cp %.0f MB/s, front end %.0f MB/s: %.2fx of cp (goal at least 0.8x)\n",
                MegabytesPerSecond(kCopyFileSize, gCpSeconds), MegabytesPerSecond(kCopyFileSize, gFrontEndCopySeconds),
                Ratio(gCpSeconds, gFrontEndCopySeconds));
}
} // namespace

int main(int argc, char** argv)
{
    StartEngineForTool("FilesBenchmark");
    PrintBaselineDoes("a plain read() loop with a 64 KiB buffer over the same page-cached file, and cp copying the "
                      "same file, the reads and writes the file layer also makes");
    CreateFileSystem();
    CreateAsyncReadManager();

    // Must stay in scope until the benchmarks are done, as its destructor takes the files away
    // when main returns.
    const TemporaryFolder folder;
    gReadFile = folder / "read.bin";
    gCopySource = folder / "copy-source.bin";
    gCopyTarget = folder / "copy-target.bin";
    WriteFile(gReadFile, kReadFileSize);
    WriteFile(gCopySource, kCopyFileSize);
    PlainRead(gReadFile);
    PlainRead(gCopySource);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintSummary();

    // Torn down in the reverse order of creation, after the last benchmark has used the file
    // layer.
    DestroyAsyncReadManager();
    DestroyFileSystem();
    return 0;
}
