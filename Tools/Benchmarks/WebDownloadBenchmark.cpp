// 64 MB served from memory on 127.0.0.1, fetched three ways in one run: through
// the engine's download object, through a web request, and with plain libcurl
// into memory, the baseline both are measured against.
#include "Runtime/Core/Threads/ThreadUtility.h"
#include "Runtime/Core/Utility/ToolStartup.h"
#include "Runtime/WebRequest/RovedWebRequest.h"
#include "Runtime/WebRequest/WWW.h"
#include "Runtime/WebRequest/WebRequestHandlers.h"
#include "Tests/Support/TestHttpServer.h"
#include "Tools/Benchmarks/Support/BaselineReporter.h"

#include <curl/curl.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace
{
// 64u << 20 is 67,108,864 bytes. The route, the three size checks and the throughput figure all
// use this constant, so they stay in step when it changes.
constexpr size_t kPayloadSize = 64u << 20;

// Builds the server and its payload on the first call and hands out the same one afterwards. It is
// never deleted, so no destructor runs at exit; main stops it explicitly.
TestHttpServer& Server()
{
    static TestHttpServer* server = []
    {
        auto* made = new TestHttpServer();
        made->RouteBytes("/payload", std::string(kPayloadSize, 'p'), "application/octet-stream");
        return made;
    }();
    return *server;
}

// Both factors are widened to 64 bits before the product: 32 iterations already make 2,147,483,648
// bytes, one more than a signed 32-bit integer holds.
void SetThroughput(benchmark::State& state)
{
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPayloadSize));
}

// libcurl hands over the body in pieces, so this appends. Returning any count other than the one
// received would make libcurl abort the transfer.
size_t AppendToString(char* data, size_t size, size_t count, void* user)
{
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

void BM_PlainCurl(benchmark::State& state)
{
    const std::string url = Server().URL("/payload");
    for (auto _ : state)
    {
        // The best case of plain libcurl: the whole body's room reserved up front.
        std::string body;
        body.reserve(kPayloadSize);
        // A new handle for each iteration means a new connection too, because an easy handle's
        // connection cache goes away with it.
        CURL* curl = curl_easy_init();
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &AppendToString);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
        // The option is read as a long through variadic arguments, hence the L suffixes.
        curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, 256L * 1024L);
        curl_easy_perform(curl);
        curl_easy_cleanup(curl);
        if (body.size() != kPayloadSize)
            state.SkipWithError("short body");
    }
    SetThroughput(state);
}

void BM_DownloadObject(benchmark::State& state)
{
    const std::string url = Server().URL("/payload");
    for (auto _ : state)
    {
        WWW* download = WWW::Create(url.c_str(), nullptr, 0, WWWHeaderMap());
        // Completion is noticed by polling, so the measured time can run up to one sleep past the
        // real end of the download.
        while (!download->IsDone())
            ThreadSleep(0.0005);
        if (download->GetSize() != kPayloadSize)
            state.SkipWithError("short body");
        download->Release();
    }
    SetThroughput(state);
}

void BM_WebRequest(benchmark::State& state)
{
    const std::string url = Server().URL("/payload");
    for (auto _ : state)
    {
        RovedWebRequest* request = RovedWebRequest::Create();
        request->SetURL(url);
        DownloadHandlerBuffer* buffer = new DownloadHandlerBuffer();
        request->SetDownloadHandler(buffer);
        // Drops the creator's reference once the request has the handler. The size is still read
        // through this pointer below, so the request must be released after that read.
        buffer->Release();
        request->Begin();
        request->WaitForJob();
        if (buffer->GetDataSize() != kPayloadSize)
            state.SkipWithError("short body");
        request->Release();
    }
    SetThroughput(state);
}

// Wall-clock time is what counts, since waiting for the transfer uses little CPU time on this
// thread. MinTime and UseRealTime also become part of the reported name, which main spells out for
// its comparisons; change both together.
BENCHMARK(BM_PlainCurl)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_DownloadObject)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_WebRequest)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
} // namespace

int main(int argc, char** argv)
{
    StartEngineForTool("bench");
    curl_global_init(CURL_GLOBAL_DEFAULT);
    InitializeWebRequestModule();
    CreateWebRequestJobQueue();
    // This first call to Server() also builds the payload, keeping that cost out of the first
    // benchmark's time.
    if (!Server().IsRunning())
    {
        std::fprintf(stderr, "the local server did not start\n");
        return EXIT_FAILURE;
    }
    // Initialize takes the flags it knows out of argv, so what remains is reported as
    // unrecognized.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return EXIT_FAILURE;
    BaselineReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintComparisons({{"BM_DownloadObject/min_time:2.000/real_time", "BM_PlainCurl/min_time:2.000/real_time"},
                               {"BM_WebRequest/min_time:2.000/real_time", "BM_PlainCurl/min_time:2.000/real_time"}},
                              "time ratio at most 1.25 (at least 0.8 of plain libcurl's rate into memory)",
                              "plain libcurl fetching the same 64 MB from 127.0.0.1 into memory, the transfer the "
                              "download object and the web request also make");
    ShutdownWebRequestModule();
    Server().Stop();
    benchmark::Shutdown();
    return EXIT_SUCCESS;
}
