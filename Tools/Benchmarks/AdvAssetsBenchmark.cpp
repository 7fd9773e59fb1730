// 5,000 small files served on 127.0.0.1, downloaded in one run five ways over
// player-loop frames: by plain download coroutines (the baseline: a coroutine
// per file, five at a time), by the same reading each file's text (the
// baseline of loads in use, whose text the manager builds), and through the
// asset-file manager as preloads, as background loads that stay in use, and as
// preloads written to the asset cache. The figure is the main thread's time per
// frame and in all; the manager's goal is under 10% over its plain downloads.
#include "External/Platform/PlatformTime.h"
#include "Game/ADV/File/AdvPlatform.h"
#include "Game/ADV/Asset/AssetFileManager.h"
#include "Game/ADV/File/FilePathUtil.h"
#include "Managed/Engine/BaseClasses/GameObject.h"
#include "Managed/Engine/WebRequest/WWW.h"
#include "Runtime/Core/Threads/ThreadUtility.h"
#include "Tests/Support/TemporaryFolder.h"
#include "Tests/Support/TestHttpServer.h"
#include "Tools/Adv/AdvToolFrames.h"
#include "Tools/Benchmarks/Support/BaselineReporter.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace AdvAssetsBenchmark
{
using namespace Zurad;

int32_t g_FileCount = 5000; // --files N
constexpr int32_t kConcurrentDownloads = 5; // as many as the manager runs at once

// The baseline: the downloads the manager makes, written plainly. Each file is
// fetched by a coroutine of its own, at most five at once, each started as one
// ends (the manager runs one load routine per file); its URL carries the time
// stamp and is encoded to an absolute URI as the manager's load path of a server
// file is; its bytes are read (or its text, as the manager builds each file's
// text for a load in use) and the download disposed.
struct BareDownloads : RovedEngine::MonoBehaviour
{
    ri2var::Array<String*>* _urls;
    bool _readsText;
    int32_t _next;
    int32_t _done;
    int32_t _failed;
    int64_t _bytes;

    void Start(ri2var::Array<String*>* urls, bool readsText)
    {
        _urls = urls;
        _readsText = readsText;
        for (int32_t i = 0; i < kConcurrentDownloads && uintptr_t(_next) < _urls->Length(); ++i)
            StartCoroutine(Download((*_urls)[_next++]));
    }
    ri2var::Coroutine Download(String* url)
    {
        auto* download = ri2var::New<RovedEngine::WWW>(FilePathUtil::EncodeUrl(FilePathUtil::AddTimeStamp(url)));
        co_yield download;
        if (download->get_error() != nullptr && download->get_error()->get_Length() > 0)
            ++_failed;
        else if (_readsText)
            _bytes += download->get_text()->get_Length();
        else
            _bytes += download->get_bytes()->Length();
        download->Dispose();
        ++_done;
        if (uintptr_t(_next) < _urls->Length())
            StartCoroutine(Download((*_urls)[_next++]));
    }
    static void Describe(ri2var::ClassBuilder<BareDownloads>& c)
    {
        c.Name("AdvAssetsBenchmark", "BareDownloads").Parent<RovedEngine::MonoBehaviour>();
    }
};

struct BenchmarkPlatform : IAdvPlatform
{
    String* _root;
    void Ctor(String* root) { _root = root; }
    String* get_persistentDataPath() { return _root; }
    String* get_temporaryCachePath() { return _root; }
    String* get_streamingAssetsPath() { return _root; }
    int32_t get_platform() { return 8; }
    bool get_isEditor() { return false; }
    static void Describe(ri2var::ClassBuilder<BenchmarkPlatform>& c)
    {
        using Self = BenchmarkPlatform;
        c.Name("AdvAssetsBenchmark", "BenchmarkPlatform")
            .Implements<IAdvPlatform>()
            .RI2VAR_METHOD(get_persistentDataPath)
            .RI2VAR_METHOD(get_temporaryCachePath)
            .RI2VAR_METHOD(get_streamingAssetsPath)
            .RI2VAR_METHOD(get_platform)
            .RI2VAR_METHOD(get_isEditor);
    }
};
} // namespace AdvAssetsBenchmark

namespace
{
using namespace AdvAssetsBenchmark;

struct FrameTimes
{
    int frames = 0;
    double mainThreadSeconds = 0.0;
    double wallSeconds = 0.0;
    bool finished = false;
    double PerFrameMicroseconds() const { return frames > 0 ? mainThreadSeconds * 1e6 / frames : 0.0; }
};

// Frames until done() holds, each frame's player loop timed in the main thread's
// own processor time (the download and server threads share the machine's cores,
// and time the main thread waits for one is not its work); a short sleep between
// frames lets the downloads go on, as the display's wait does in a game.
FrameTimes RunFramesUntil(const std::function<bool()>& done)
{
    using Clock = std::chrono::steady_clock;
    FrameTimes times;
    Clock::time_point start = Clock::now();
    while (!(times.finished = done()))
    {
        if (Clock::now() - start > std::chrono::seconds(300))
            break;
        const double before = GetThreadCpuSeconds();
        RunAdvFrame();
        times.mainThreadSeconds += GetThreadCpuSeconds() - before;
        ++times.frames;
        ThreadSleep(0.0005);
    }
    times.wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    return times;
}

// The server keeps each connection's thread until it stops: a server per run.
std::vector<std::string> ServeFiles(TestHttpServer& server, const std::string& folder)
{
    std::vector<std::string> urls;
    for (int32_t i = 0; i < g_FileCount; ++i)
    {
        std::string path = "/" + folder + "/line" + std::to_string(i) + ".txt";
        server.RouteBytes(path, "line " + std::to_string(i) + " of the scenario text");
        urls.push_back(server.URL(path));
    }
    return urls;
}

FrameTimes RunBare(const std::vector<std::string>& urls, bool readsText)
{
    auto* array = ri2var::NewArray<String*>(int32_t(urls.size()));
    for (size_t i = 0; i < urls.size(); ++i)
        (*array)[int32_t(i)] = Str(urls[i]);
    auto* bare = ri2var::New<RovedEngine::GameObject>(Str("Bare"))->AddComponent<BareDownloads>();
    bare->Start(array, readsText);
    FrameTimes times = RunFramesUntil([bare] { return bare->_done == g_FileCount; });
    if (bare->_failed != 0)
        std::fprintf(stderr, "bare downloads: %d failed\n", bare->_failed);
    return times;
}

enum class ManagerMode
{
    Preload,
    BackgroundInUse,
    PreloadCached,
};

FrameTimes RunManager(const std::vector<std::string>& urls, ManagerMode mode)
{
    AssetFileManager::s_Instance = nullptr;
    auto* manager = ri2var::New<RovedEngine::GameObject>(Str("Files"))->AddComponent<AssetFileManager>();
    manager->get_Settings()->set_LoadType(AssetFileLoadType::ServerPure);
    manager->_skipCacheTable = mode != ManagerMode::PreloadCached;
    auto* user = ri2var::New<System::Object>();
    std::vector<AssetFile*> files;
    for (const std::string& url : urls)
    {
        AssetFile* file = manager->FindOrCreateFile(Str(url));
        files.push_back(file);
        if (mode == ManagerMode::BackgroundInUse)
            manager->RequestBackground(file, user);
        else
            manager->RequestPreload(file);
    }
    FrameTimes times = RunFramesUntil([manager] {
        return manager->get_LoadingList()->get_Count() == 0 && manager->get_WaitingList()->get_Count() == 0;
    });
    if (mode == ManagerMode::BackgroundInUse)
        for (AssetFile* file : files)
            if (!file->get_IsLoadEnd())
            {
                std::fprintf(stderr, "manager: %s did not load\n", Utf8(file->get_FileName()).c_str());
                break;
            }
    return times;
}

void PrintRow(const char* name, const FrameTimes& times, const FrameTimes& baseline)
{
    double perFrame = times.PerFrameMicroseconds(), basePerFrame = baseline.PerFrameMicroseconds();
    std::printf("%-34s %7d %12.1f %12.1f %10.3f %8.2f %8.2f%s\n", name, times.frames, perFrame,
                times.mainThreadSeconds * 1e3, times.wallSeconds, basePerFrame > 0 ? perFrame / basePerFrame : 0.0,
                baseline.mainThreadSeconds > 0 ? times.mainThreadSeconds / baseline.mainThreadSeconds : 0.0,
                times.finished ? "" : "  (did not finish)");
}
} // namespace

// --without-cache leaves out the cached preload; --only <way> runs one way once
// (bare, bare-text, preload, background or cached; for profiling); --files N serves N files.
int main(int argc, char** argv)
{
    bool withCache = true;
    std::string only;
    for (int i = 1; i < argc; ++i)
    {
        std::string argument = argv[i];
        if (argument == "--without-cache")
            withCache = false;
        else if (argument == "--only" && i + 1 < argc)
            only = argv[++i];
        else if (argument == "--files" && i + 1 < argc)
            g_FileCount = std::max(1, std::atoi(argv[++i]));
        else
        {
            std::fprintf(stderr, "usage: AdvAssetsBenchmark [--without-cache] [--only bare|bare-text|preload|background|cached] "
                                 "[--files N]\n");
            return EXIT_FAILURE;
        }
    }
    StartAdvFrames("AdvAssetsBenchmark");
    TemporaryFolder folder;
    AdvPlatform::Install(ri2var::New<BenchmarkPlatform>(Str(folder.Path())));

    // Every way gets its own files, so that no way is served from another's
    // cache; the ways take turns over five rounds and each keeps its best round.
    FrameTimes bare, bareText, preload, inUse, cached;
    auto keepBest = [](FrameTimes& best, const FrameTimes& run) {
        if (best.frames == 0 || run.PerFrameMicroseconds() < best.PerFrameMicroseconds())
            best = run;
    };
    auto runs = [&only](const char* way) { return only.empty() || only == way; };
    for (int round = 0; round < (only.empty() ? 5 : 1); ++round)
    {
        std::string suffix = std::to_string(round);
        if (runs("bare"))
        {
            TestHttpServer server;
            keepBest(bare, RunBare(ServeFiles(server, "bare" + suffix), false));
        }
        if (runs("bare-text"))
        {
            TestHttpServer server;
            keepBest(bareText, RunBare(ServeFiles(server, "text" + suffix), true));
        }
        if (runs("preload"))
        {
            TestHttpServer server;
            keepBest(preload, RunManager(ServeFiles(server, "preload" + suffix), ManagerMode::Preload));
        }
        if (runs("background"))
        {
            TestHttpServer server;
            keepBest(inUse, RunManager(ServeFiles(server, "background" + suffix), ManagerMode::BackgroundInUse));
        }
    }
    if (withCache && runs("cached"))
    {
        TestHttpServer server;
        cached = RunManager(ServeFiles(server, "cached"), ManagerMode::PreloadCached);
    }

    std::printf("%d files of about 30 bytes from 127.0.0.1, main-thread time of each player-loop frame\n",
                g_FileCount);
    std::printf("%-34s %7s %12s %12s %10s %8s %8s\n", "downloads", "frames", "us/frame", "main ms", "wall s",
                "x frame", "x total");
    PrintRow("plain downloads (baseline)", bare, bare);
    PrintRow("plain downloads reading the text", bareText, bare);
    PrintRow("manager, preload", preload, bare);
    PrintRow("manager, background, kept in use", inUse, bareText);
    if (cached.frames > 0)
        PrintRow("manager, preload, cached", cached, bare);
    PrintBaselineDoes("the same downloads written plainly: a coroutine per file, five at once, each started as one "
                      "ends, its URL time-stamped and encoded as the manager's load path, its bytes read");
    PrintBaselineDoes("(of the background row) the same, each file's text read in place of its bytes, as the "
                      "manager builds the text of a file loaded for use");
    std::printf("goal: the manager's preload row under 1.10 x the baseline per frame, its background row under 1.10 x "
                "the baseline reading the text\n");
    return EXIT_SUCCESS;
}
