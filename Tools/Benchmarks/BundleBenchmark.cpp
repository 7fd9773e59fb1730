// A 64 MiB bundle download (LZ4 blocks and LZMA blocks) through the stream load
// operation, beside the archive converter alone on the same bytes fed the same way
// (the conversion is the work the operation adds nothing to). Goal: the operation
// reaches at least 0.9x of the converter's rate. Both feed 65,536-byte pieces from
// a download thread and write into a folder in memory; the operation then integrates
// the bundle on the main thread and unloads it. The runs alternate so that both see
// the same machine load.

#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleLoadOperation.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Core/Logging/LogDispatch.h"
#include "Runtime/Core/Utility/ToolStartup.h"
#include "Runtime/Files/Archive/ArchiveStorageConverter.h"
#include "Runtime/Files/AsyncReadManager.h"
#include "Runtime/Files/Compression.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/Folders.h"
#include "Runtime/Loading/PersistentManager.h"
#include "Runtime/Player/EngineClassList.h"
#include "Tests/Support/TemporaryFolder.h"
#include "Tools/Benchmarks/Support/BaselineReporter.h"
#include "Tools/Benchmarks/Support/TimeIterations.h"
#include "Tools/Bundle/BundleBuilder.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr uint64_t kDataSize = uint64_t(64) << 20;
constexpr uint64_t kFeedPiece = 65536;
constexpr int kRounds = 3;

struct MeasuredBundle
{
    const char* compression;
    std::string bytes;
    double converterSeconds = 0;
    double operationSeconds = 0;
};

// Text that compresses about as well as game data: words from a small vocabulary
// with random numbers between them.
std::string BundleContent()
{
    static const char* const kWords[] = {"hero ", "walks ", "into ", "the ", "lantern ", "lit ", "hall; ", "rain. "};
    std::mt19937 random(23);
    std::string text;
    text.reserve(kDataSize);
    while (text.size() < kDataSize)
    {
        text += kWords[random() % 8];
        text += std::to_string(random() % 100000);
        text += ' ';
    }
    text.resize(kDataSize);
    return text;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream input(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
}

// The converter's owner in the baseline: output into a new folder in memory, LZ4.
class MemoryOutputListener : public IArchiveStorageConverterListener
{
public:
    bool OnHeaderRead(ArchiveStorageConverter* converter, ArchiveStorageReader*) override
    {
        GetFileSystem()->GetMemoryFileSystem();
        folder = CreateTemporaryCacheDirectory("mem:/BundleBenchmark", 100);
        return !folder.empty() && converter->OpenOutput((folder + "/__data").c_str(), kCompressionLz4, 131072);
    }
    bool OnDirectoryRead(ArchiveStorageConverter*, ArchiveStorageReader*) override { return true; }

    std::string folder;
};

void ConvertOnly(const std::string& bytes)
{
    MemoryOutputListener listener;
    std::thread download(
        [&]
        {
            ArchiveStorageConverter converter(&listener, true);
            for (uint64_t offset = 0; offset < bytes.size(); offset += kFeedPiece)
                converter.Feed(bytes.data() + offset, std::min<uint64_t>(kFeedPiece, bytes.size() - offset));
            uint32_t crc = 0;
            if (!converter.Finish(&crc))
                std::fprintf(stderr, "the converter failed\n");
        });
    download.join();
    DeletePath(listener.folder.c_str());
}

void LoadThroughOperation(const std::string& bytes)
{
    auto* operation = new AssetBundleLoadFromStreamAsyncOperation("benchmark.bundle");
    // A download thread feeds and finishes; the main thread only integrates.
    std::thread download(
        [&]
        {
            for (uint64_t offset = 0; offset < bytes.size(); offset += kFeedPiece)
                operation->FeedData(bytes.data() + offset, std::min<uint64_t>(kFeedPiece, bytes.size() - offset));
            operation->FinishData();
        });
    download.join();
    // The operation starts with the owner's reference and the one integration
    // drops: completing it here drops the second, the release below the first.
    operation->CompleteNow();
    if (Object* bundle = DereferenceInstanceID(operation->GetAssetBundleID()))
        UnloadAssetBundle(*static_cast<AssetBundle*>(bundle), true);
    else
        std::fprintf(stderr, "the load failed: %s\n", operation->GetResultText().c_str());
    operation->Release();
}

void BM_ConverterAlone(benchmark::State& state, MeasuredBundle& bundle)
{
    bundle.converterSeconds = TimeIterations(state, [&] { ConvertOnly(bundle.bytes); });
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kDataSize));
}

void BM_StreamOperation(benchmark::State& state, MeasuredBundle& bundle)
{
    bundle.operationSeconds = TimeIterations(state, [&] { LoadThroughOperation(bundle.bytes); });
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kDataSize));
}

double MegabytesPerSecond(double seconds)
{
    return seconds > 0 ? double(kDataSize) / double(1 << 20) / seconds : 0;
}
} // namespace

int main(int argc, char** argv)
{
    StartEngineForTool("BundleBenchmark");
    CreateFileSystem();
    CreateAsyncReadManager();
    CreatePathNamePersistentManager();
    RegisterAllClasses();
    RunClassRegistrations();
    benchmark::Initialize(&argc, argv);

    const TemporaryFolder folder;
    const std::string content = BundleContent();
    std::vector<MeasuredBundle> bundles = {{"lz4", {}}, {"lzma", {}}};
    for (MeasuredBundle& bundle : bundles)
    {
        BundleDescription description;
        description.name = std::string("benchmark-") + bundle.compression;
        description.compression = bundle.compression;
        description.assets = {{"story/script.txt", content}};
        const std::string path = folder / (description.name + ".bundle");
        uint32_t crc = 0;
        std::string error;
        if (!BuildBundle(description, path, crc, error))
        {
            std::fprintf(stderr, "BundleBenchmark: %s\n", error.c_str());
            return 1;
        }
        bundle.bytes = ReadFile(path);
    }

    benchmark::ConsoleReporter reporter(isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_Defaults
                                                              : benchmark::ConsoleReporter::OO_Tabular);
    // Alternating rounds: converter, operation, converter, operation, ...
    std::vector<double> converter(bundles.size(), 0.0);
    std::vector<double> operation(bundles.size(), 0.0);
    for (int round = 0; round < kRounds; ++round)
    {
        for (size_t i = 0; i < bundles.size(); ++i)
        {
            MeasuredBundle& bundle = bundles[i];
            const std::string suffix = std::string("/") + bundle.compression;
            benchmark::RegisterBenchmark(("BM_ConverterAlone" + suffix).c_str(), BM_ConverterAlone, std::ref(bundle))
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->Iterations(1);
            benchmark::RegisterBenchmark(("BM_StreamOperation" + suffix).c_str(), BM_StreamOperation, std::ref(bundle))
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->Iterations(1);
            benchmark::RunSpecifiedBenchmarks(&reporter);
            benchmark::ClearRegisteredBenchmarks();
            converter[i] += bundle.converterSeconds / kRounds;
            operation[i] += bundle.operationSeconds / kRounds;
        }
    }
    benchmark::Shutdown();

    for (size_t i = 0; i < bundles.size(); ++i)
    {
        std::printf("\nA 64 MiB bundle in %s blocks (%.1f MiB downloaded), mean of %d alternating rounds:\n",
                    bundles[i].compression, double(bundles[i].bytes.size()) / double(1 << 20), kRounds);
        std::printf("  the converter alone:                 %6.0f MB/s\n", MegabytesPerSecond(converter[i]));
        std::printf("  the stream operation (with its load): %6.0f MB/s  %.2fx of the converter (goal: at least "
                    "0.9x)\n",
                    MegabytesPerSecond(operation[i]), operation[i] > 0 ? converter[i] / operation[i] : 0);
        PrintBaselineDoes("the archive converter alone fed the same 65,536-byte pieces from a download thread into a "
                          "folder in memory, the conversion the stream load operation also runs");
    }
    DestroyPersistentManager();
    DestroyAsyncReadManager();
    DestroyFileSystem();
    return 0;
}
