#include "Runtime/CloudServices/CloudJobScheduler.h"
#include "Runtime/CloudServices/DataDispatcher.h"
#include "Runtime/CloudServices/DataProducer.h"
#include "Runtime/CloudServices/JsonValue.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Utility/ToolStartup.h"
#include "Runtime/Files/FileSystem.h"

#include <benchmark/benchmark.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

// 100,000 analytics events through the session store: each serialized on the
// calling thread, collected on the scheduler's thread and saved to a temporary
// archive in containers of 300; beside the same texts written with the library's
// writer and appended as lines with fwrite. Processor time of the whole process
// (both threads) is measured; the goal is at most twice the baseline. Then one
// frame of the services' per-frame work with nothing to send, counting heap
// allocations (goal: none).

using namespace RovedEngine::CloudWebService;

namespace
{
constexpr int kEvents = 100000;
constexpr uint32_t kPerContainer = 300;

std::string Folder(const char* name)
{
    const std::string path = (std::filesystem::temp_directory_path() / name).string();
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    return path;
}

std::string EventText(int i)
{
    CloudServiceEvent event("appRunning", 0);
    event.SetTimestamp(1700000000000ull + uint64_t(i));
    AddUInt64(event.GetBody(), "duration", uint64_t(i % 600));
    std::string text;
    event.Serialize(text, 1, "analytics");
    return text;
}

void BM_QueueEvent(benchmark::State& state)
{
    const std::string archive = Folder("roved-cloud-benchmark");
    for (auto _ : state)
    {
        CloudJobScheduler scheduler;
        scheduler.Start();
        DataProducer producer;
        producer.Initialize(archive, &scheduler);
        producer.Start("{\"appid\":\"benchmark\"}", kPerContainer, 60);
        for (int i = 0; i < kEvents; ++i)
        {
            DataEvent* event = new DataEvent(EventText(i), "", 0);
            producer.AddEvent(event);
            event->Release();
        }
        scheduler.Stop();
        producer.Stop();
    }
    std::filesystem::remove_all(archive);
}

void BM_LibraryWriterAndFwrite(benchmark::State& state)
{
    const std::string archive = Folder("roved-cloud-baseline");
    for (auto _ : state)
    {
        FILE* file = nullptr;
        for (int i = 0; i < kEvents; ++i)
        {
            if (i % kPerContainer == 0)
            {
                if (file != nullptr)
                    std::fclose(file);
                file = std::fopen((archive + "/" + std::to_string(i)).c_str(), "wb");
            }
            rapidjson::StringBuffer buffer;
            rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
            writer.StartObject();
            writer.Key("type");
            writer.String("analytics.appRunning.v1");
            writer.Key("msg");
            writer.StartObject();
            writer.Key("type");
            writer.String("appRunning");
            writer.Key("ts");
            writer.Uint64(1700000000000ull + uint64_t(i));
            writer.Key("duration");
            writer.Uint64(uint64_t(i % 600));
            writer.EndObject();
            writer.EndObject();
            std::fwrite(buffer.GetString(), 1, buffer.GetSize(), file);
            std::fputc('\n', file);
        }
        std::fclose(file);
    }
    std::filesystem::remove_all(archive);
}

BENCHMARK(BM_QueueEvent)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_LibraryWriterAndFwrite)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// One frame of the producer's and the dispatcher's updates while nothing waits.
void ReportIdleFrameAllocations()
{
    const std::string archive = Folder("roved-cloud-idle");
    CloudJobScheduler scheduler;
    scheduler.Start();
    DataProducer producer;
    producer.Initialize(archive, &scheduler);
    producer.Start("{}", kPerContainer, 60);
    WWWRestClient client;
    DataDispatcher dispatcher;
    dispatcher.Initialize(archive, &scheduler, &client);
    DispatchConfig config;
    dispatcher.Start(&config);
    scheduler.Stop();
    scheduler.Start();
    const uint64_t before = MemoryManager::GetProcessAllocationCount();
    for (int frame = 0; frame < 100; ++frame)
    {
        producer.Update();
        dispatcher.Update();
    }
    const uint64_t allocations = MemoryManager::GetProcessAllocationCount() - before;
    std::printf("100 idle frames of the per-frame updates: %llu heap allocations, every thread (goal: 0)\n",
                static_cast<unsigned long long>(allocations));
    scheduler.Stop();
    std::filesystem::remove_all(archive);
}
} // namespace

int main(int argc, char** argv)
{
    StartEngineForTool("CloudBenchmark");
    CreateFileSystem();
    std::printf("goal: BM_QueueEvent at most 2x the processor time of BM_LibraryWriterAndFwrite\n");
    ReportIdleFrameAllocations();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return EXIT_FAILURE;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    DestroyFileSystem();
    return EXIT_SUCCESS;
}
