// Reading a serialized file of 10,000 small objects and one object holding a
// 64 MiB float array, from the page cache:
//  - opening the file (header, metadata, object table);
//  - reading the 10,000 small objects (each created, read and destroyed);
//  - reading the large object, whose plain float array moves as one block copy,
//    beside a memcpy of the same 64 MiB between two buffers (goal: at least 0.5x
//    of memcpy's throughput).
// The file lives in a temporary folder that is removed afterwards.

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Tests/Support/TemporaryFolder.h"
#include "Tools/Benchmarks/Support/BaselineReporter.h"
#include "Tools/Benchmarks/Support/TimeIterations.h"
#include "Tools/SerializedFile/SerializeFixtures.h"
#include "Tools/SerializedFile/SerializedFileWriter.h"
#include "Tools/SerializedFile/ToolStartup.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr int64_t kSmallObjectCount = 10000;
constexpr uint64_t kLargeArrayBytes = uint64_t(64) << 20;
constexpr int64_t kLargeObjectID = kSmallObjectCount + 1;

std::string gFilePath;
double gOpenSeconds = 0;
double gSmallSeconds = 0;
double gLargeSeconds = 0;
double gMemcpySeconds = 0;

SerializeFixture* NewFixture()
{
    auto* fixture = static_cast<SerializeFixture*>(
        Object::CreateByClassID(SerializeFixture::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    fixture->ResetToDefaults();
    return fixture;
}

void WriteBenchmarkFile()
{
    SerializedFileWriteSettings settings;
    settings.typeTrees = false; // as players ship their data
    SerializedFileWriter writer(settings);
    SerializeFixture* small = NewFixture();
    small->SetName("small");
    small->m_Words = {"a", "b"};
    for (int64_t localID = 1; localID <= kSmallObjectCount; ++localID)
    {
        small->m_Count = int32_t(localID);
        writer.AddObject(localID, *small);
    }
    SerializeFixture* large = NewFixture();
    large->m_Samples.resize_uninitialized(kLargeArrayBytes / sizeof(float));
    for (size_t i = 0; i < large->m_Samples.size(); ++i)
        large->m_Samples[i] = float(i);
    writer.AddObject(kLargeObjectID, *large);
    DeleteObject(small);
    DeleteObject(large);
    writer.WriteFile(gFilePath);
}

SerializedFile* OpenBenchmarkFile()
{
    SerializedFile* file = SerializedFile::Create();
    if (file->InitializeRead(gFilePath, ResourceFileGroup(), SerializedFile::kDefaultCacheSize, 0) != 0)
        std::fprintf(stderr, "the benchmark file does not open\n");
    return file;
}

void ReadInto(SerializedFile& file, int64_t localID, Object& object)
{
    const TypeTree* stored;
    bool converted;
    file.ReadObject(localID, 0, false, &stored, &converted, object);
}

void BM_OpenFile(benchmark::State& state)
{
    gOpenSeconds = TimeIterations(state, [] { OpenBenchmarkFile()->Release(); });
}

void BM_ReadSmallObjects(benchmark::State& state)
{
    SerializedFile* file = OpenBenchmarkFile();
    gSmallSeconds = TimeIterations(state,
                                   [file]
                                   {
                                       for (int64_t localID = 1; localID <= kSmallObjectCount; ++localID)
                                       {
                                           Object* object = Object::CreateByClassID(
                                               SerializeFixture::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
                                           ReadInto(*file, localID, *object);
                                           DeleteObject(object);
                                       }
                                   });
    state.SetItemsProcessed(int64_t(state.iterations()) * kSmallObjectCount);
    file->Release();
}

void BM_ReadLargeArrayObject(benchmark::State& state)
{
    SerializedFile* file = OpenBenchmarkFile();
    SerializeFixture* object = NewFixture();
    ReadInto(*file, kLargeObjectID, *object); // the array's storage exists from here on
    gLargeSeconds = TimeIterations(state,
                                   [&]
                                   {
                                       ReadInto(*file, kLargeObjectID, *object);
                                       benchmark::DoNotOptimize(object->m_Samples.data());
                                   });
    if (object->m_Samples.size() != kLargeArrayBytes / sizeof(float) || object->m_Samples[12345] != 12345.0f)
        std::fprintf(stderr, "the large array did not read back\n");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kLargeArrayBytes));
    DeleteObject(object);
    file->Release();
}

void BM_MemcpyLargeArray(benchmark::State& state)
{
    std::vector<uint8_t> source(kLargeArrayBytes, 1);
    std::vector<uint8_t> target(kLargeArrayBytes, 2);
    gMemcpySeconds = TimeIterations(state,
                                    [&]
                                    {
                                        memcpy(target.data(), source.data(), kLargeArrayBytes);
                                        benchmark::DoNotOptimize(target.data());
                                    });
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kLargeArrayBytes));
}

BENCHMARK(BM_OpenFile)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5);
BENCHMARK(BM_ReadSmallObjects)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_MemcpyLargeArray)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_ReadLargeArrayObject)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

double MegabytesPerSecond(uint64_t bytes, double seconds)
{
    return seconds > 0 ? double(bytes) / double(1 << 20) / seconds : 0;
}

void PrintSummary()
{
    std::printf("\nSerialized file of %lld small objects and one 64 MiB float array:\n"
                "  open (header, metadata, object table):  %8.3f ms\n"
                "  read the small objects:                  %8.3f ms  (%.2f us per object)\n"
                "  read the 64 MiB array object:            %6.0f MB/s\n"
                "  memcpy of 64 MiB:                        %6.0f MB/s\n"
                "  array read / memcpy:                     %6.2fx  (goal: at least 0.5x)\n",
                static_cast<long long>(kSmallObjectCount), gOpenSeconds * 1e3, gSmallSeconds * 1e3,
                gSmallSeconds * 1e6 / double(kSmallObjectCount), MegabytesPerSecond(kLargeArrayBytes, gLargeSeconds),
                MegabytesPerSecond(kLargeArrayBytes, gMemcpySeconds),
                gLargeSeconds > 0 ? gMemcpySeconds / gLargeSeconds : 0.0);
}
} // namespace

int main(int argc, char** argv)
{
    StartSerializedFileTool("SerializeBenchmark", true);
    PrintBaselineDoes("memcpy of the same 64 MiB between two buffers, the block copy the large object's plain float "
                      "array also moves as");

    const TemporaryFolder folder;
    gFilePath = folder / "sharedassets0.assets";
    WriteBenchmarkFile();
    OpenBenchmarkFile()->Release();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintSummary();

    StopSerializedFileTool(true);
    return 0;
}
