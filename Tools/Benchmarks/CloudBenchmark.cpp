/*
 * Times three ways of turning 100,000 generated events into container files, after a count of the
 * heap allocations in idle service frames. One case goes through DataProducer and
 * CloudJobScheduler, one through PlainLineWriter with its own thread and locked queue, and one
 * does everything in a single loop. Each works in a folder of its own and removes it at the end.
 * Main pairs the results by registered name, so renaming a case or changing its options means
 * changing those strings too.
 */
#include "Runtime/CloudServices/CloudJobScheduler.h"
#include "Runtime/CloudServices/DataDispatcher.h"
#include "Runtime/CloudServices/DataProducer.h"
#include "Runtime/CloudServices/JsonValue.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Utility/ToolStartup.h"
#include "Runtime/Files/FileSystem.h"
#include "Tools/Benchmarks/Support/BaselineReporter.h"

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// 100,000 analytics events through the session store: each built as a JSON tree
// and serialized on the calling thread, handed to the scheduler's thread, collected
// there and saved to a temporary archive in containers of 300. Beside it the same
// work plainly: each event built as a tree in a library document (body and
// envelope) and written with the library's writer, its text handed to a second
// thread through a locked queue, and appended there as a line to the container
// files with fwrite. Processor time of the whole process (both threads) is
// measured; the goal is at most twice the baseline. For reference, the texts
// written straight with the library's writer and fwrite on one thread. Then one
// frame of the services' per-frame work with nothing to send, counting heap
// allocations (goal: none).

using namespace RovedEngine::CloudWebService;

namespace
{
constexpr int kEvents = 100000;
// Passed to the producer and used by both plain forms. In those, 100,000 events fill 333 files and
// leave 100 for a 334th.
constexpr uint32_t kPerContainer = 300;

// Deletes whatever an earlier run left under this name, so each caller needs a name of its own. A
// folder that does not exist yet is no error for remove_all.
std::string Folder(const char* name)
{
    const std::string path = (std::filesystem::temp_directory_path() / name).string();
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    return path;
}

// The index decides the values: i = 1250 gives the timestamp 1700000001250 and a duration of 1250
// % 600 = 50. PlainEventText and the writer loop repeat these formulas, so change all three
// together.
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
        // Built anew inside the timed loop, so starting and stopping count towards each iteration.
        // The producer gets the scheduler's address, so the scheduler is declared first and
        // destroyed last.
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
            // Index 0 passes this test, so the first file is opened before the first write; the
            // next follow at 300, 600 and so on. Mode wb truncates, so a later iteration
            // overwrites the files of the one before.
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

// The second thread of the plain form: takes the queued texts in one swap and
// appends them as lines, a new container file every kPerContainer events.
class PlainLineWriter
{
public:
    explicit PlainLineWriter(std::string folder) : m_Folder(std::move(folder)), m_Thread([this] { Run(); }) {}
    // Loses no queued text: Run returns only once the queue is empty, and join waits for that. The
    // file is closed after the join because the worker may write to it until then.
    ~PlainLineWriter()
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Quit = true;
        }
        m_Wake.notify_one();
        m_Thread.join();
        if (m_File != nullptr)
            std::fclose(m_File);
    }

    // Wakes the worker only when the queue goes from empty to filled. If texts were already
    // waiting, the worker has been notified or is busy, and it tests the queue again before it
    // sleeps.
    void Add(std::string text)
    {
        bool first;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            first = m_Queued.empty();
            m_Queued.push_back(std::move(text));
        }
        if (first)
            m_Wake.notify_one();
    }

private:
    void Run()
    {
        std::vector<std::string> taken;
        for (;;)
        {
            {
                std::unique_lock<std::mutex> lock(m_Mutex);
                m_Wake.wait(lock, [&] { return m_Quit || !m_Queued.empty(); });
                // An empty queue after the wait means m_Quit is set. If texts remain at that
                // point, they are written first and a later pass returns.
                if (m_Queued.empty())
                    return;
                // Takes the whole batch at once, so the lock is not held during file writes. The
                // queue gets back the cleared vector with its capacity, and the two buffers trade
                // places from batch to batch.
                taken.swap(m_Queued);
            }
            for (const std::string& text : taken)
                Append(text);
            taken.clear();
        }
    }

    // Called on the worker thread alone, so m_File and m_Written need no lock.
    void Append(const std::string& text)
    {
        if (m_Written % kPerContainer == 0)
        {
            if (m_File != nullptr)
                std::fclose(m_File);
            m_File = std::fopen((m_Folder + "/" + std::to_string(m_Written)).c_str(), "wb");
        }
        std::fwrite(text.data(), 1, text.size(), m_File);
        std::fputc('\n', m_File);
        ++m_Written;
    }

    std::string m_Folder;
    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::vector<std::string> m_Queued;
    bool m_Quit = false;
    FILE* m_File = nullptr;
    uint32_t m_Written = 0;
    // Must stay the last member: members are initialized in declaration order, and the thread may
    // enter Run at once, when the mutex, queue and counters have to exist already.
    std::thread m_Thread;
};

// Fills the body before it joins the envelope, because AddMember moves the value and leaves body
// null. The text is copied out at the end since the buffer dies with this function.
std::string PlainEventText(int i)
{
    rapidjson::Document document;
    auto& allocator = document.GetAllocator();
    document.SetObject();
    rapidjson::Value body(rapidjson::kObjectType);
    body.AddMember("type", "appRunning", allocator);
    body.AddMember("ts", rapidjson::Value(uint64_t(1700000000000ull + uint64_t(i))), allocator);
    body.AddMember("duration", rapidjson::Value(uint64_t(i % 600)), allocator);
    document.AddMember("type", "analytics.appRunning.v1", allocator);
    document.AddMember("msg", body, allocator);
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    document.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

void BM_PlainDocumentsThroughASecondThread(benchmark::State& state)
{
    const std::string archive = Folder("roved-cloud-plain-threaded");
    for (auto _ : state)
    {
        // Destroyed at the end of each iteration, which joins the worker, so the timed part
        // includes writing every queued text.
        PlainLineWriter lines(archive);
        for (int i = 0; i < kEvents; ++i)
            lines.Add(PlainEventText(i));
    }
    std::filesystem::remove_all(archive);
}

// MeasureProcessCPUTime counts all threads, where the default would miss the second thread's work.
// UseRealTime lets elapsed time decide the iteration count. Together they append
// /process_time/real_time to the name, which the pairs in main must spell out.
BENCHMARK(BM_QueueEvent)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_PlainDocumentsThroughASecondThread)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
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
    char readBuffer[2048];
    dispatcher.Initialize(archive, readBuffer, sizeof(readBuffer), &scheduler, &client);
    DispatchConfig config;
    dispatcher.Start(&config);
    scheduler.Stop();
    scheduler.Start();
    // The counter covers the whole process and the scheduler is running again, so allocations on
    // its thread count too. Reading it here leaves the setup calls above out of the difference.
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
    std::printf("goal: BM_QueueEvent at most 2x the processor time of BM_PlainDocumentsThroughASecondThread "
                "(BM_LibraryWriterAndFwrite for reference: no tree, no second thread)\n");
    ReportIdleFrameAllocations();
    benchmark::Initialize(&argc, argv);
    // Initialize has taken out the flags it knows; anything left over is reported and ends the
    // run.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return EXIT_FAILURE;
    BaselineReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintComparisons(
        {{"BM_QueueEvent/process_time/real_time", "BM_PlainDocumentsThroughASecondThread/process_time/real_time"}},
        "processor time at most 2x the plain documents through a second thread",
        "each event built as a library document (body and envelope) and written with the library's writer, its text "
        "handed to a second thread through a locked queue and appended there to the container files with fwrite, as "
        "the session store builds, hands on and saves each event");
    reporter.PrintComparisons(
        {{"BM_QueueEvent/process_time/real_time", "BM_LibraryWriterAndFwrite/process_time/real_time"}}, nullptr,
        "(the earlier baseline, for reference) the same texts written straight with the library's writer and appended "
        "with fwrite on one thread, with no tree and no second thread");
    benchmark::Shutdown();
    DestroyFileSystem();
    return EXIT_SUCCESS;
}
