// roved-cloud: shows the cloud services at work against a collector of its own.
//
//   roved-cloud demo [--fail-after N] [--folder DIR]
//
// Starts a collector over TLS on 127.0.0.1 (a port the system picks), then runs a
// session with a made-up project id through start, pause, resume and quit: the
// events go into the session store, batches go to the collector, and each request
// it receives is printed (path, "event_count", "data_retry_count", the event
// types). With --fail-after N the collector answers 500 after the first N batches:
// the retries show, and what was not delivered stays in the archive folder, which
// the next run sends first. Time moves on a clock of the tool's own, so waits of
// seconds or minutes pass at once.
//
// Exit status 0 on success, 1 when the collector could not start, 2 on wrong usage.
#include "External/Foundation/NSURLConnection.h"
#include "Runtime/CloudServices/CloudClock.h"
#include "Runtime/CloudServices/CloudJobScheduler.h"
#include "Runtime/CloudServices/ConnectService.h"
#include "Runtime/CloudServices/DataDispatcher.h"
#include "Runtime/CloudServices/JsonValue.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Utility/ToolStartup.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/Folders.h"
#include "Runtime/Utilities/PlayerPreferences.h"
#include "Runtime/WebRequest/RovedWebRequest.h"
#include "Tests/Support/TestHttpServer.h"

#include <rapidjson/document.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

using namespace RovedEngine::CloudWebService;

namespace
{
const char* const kProjectId = "0f1e2d3c-demo-project";

int Usage(FILE* out, int status)
{
    std::fprintf(out, "usage: roved-cloud demo [--fail-after N] [--folder DIR]\n"
                      "\n"
                      "Runs the cloud services with a made-up project id against a local collector\n"
                      "(https on 127.0.0.1) through session start, pause, resume and quit, and prints\n"
                      "each request the collector receives: path, \"event_count\", \"data_retry_count\"\n"
                      "and the event types.\n"
                      "\n"
                      "options:\n"
                      "  --fail-after N   answer 500 to every request after the first N batches:\n"
                      "                   retries follow, and the undelivered session stays in the\n"
                      "                   archive folder; the next run sends it first\n"
                      "  --folder DIR     the persistent folder holding the archive and preferences\n"
                      "                   (default: roved-cloud-demo in the system's temporary folder)\n"
                      "  --help           this text\n");
    return status;
}

// The event types of a batch body: {"header":...,"events":[{"type":...},...]}.
std::string EventTypes(const std::string& body)
{
    rapidjson::Document document;
    if (document.Parse(body.c_str()).HasParseError() || !document.IsObject() || !document.HasMember("events"))
        return "?";
    std::string types;
    for (const auto& event : document["events"].GetArray())
    {
        if (!types.empty())
            types += ",";
        types += event.IsObject() && event.HasMember("type") && event["type"].IsString() ? event["type"].GetString()
                                                                                          : "?";
    }
    return types;
}

// Player preferences kept in a file of the demo folder, one "key=value" a line.
class FilePreferenceStore final : public PreferenceStore
{
public:
    explicit FilePreferenceStore(std::string path) : m_Path(std::move(path))
    {
        std::ifstream in(m_Path);
        std::string line;
        while (std::getline(in, line))
        {
            const size_t equals = line.find('=');
            if (equals != std::string::npos)
                m_Memory.SetString(line.substr(0, equals), line.substr(equals + 1));
            m_Keys.push_back(line.substr(0, equals));
        }
    }
    bool GetString(const std::string& key, std::string& value) const override { return m_Memory.GetString(key, value); }
    void SetString(const std::string& key, const std::string& value) override
    {
        m_Memory.SetString(key, value);
        if (std::find(m_Keys.begin(), m_Keys.end(), key) == m_Keys.end())
            m_Keys.push_back(key);
        std::ofstream out(m_Path, std::ios::trunc);
        for (const std::string& name : m_Keys)
        {
            std::string stored;
            m_Memory.GetString(name, stored);
            out << name << '=' << stored << '\n';
        }
    }

private:
    std::string m_Path;
    MemoryPreferenceStore m_Memory;
    std::vector<std::string> m_Keys;
};

class Demo
{
public:
    Demo(const std::string& folder, int failAfter) : m_Folder(folder), m_FailAfter(failAfter), m_Server(true) {}

    int Run()
    {
        if (!m_Server.IsRunning())
        {
            std::fprintf(stderr, "roved-cloud: the collector could not start\n");
            return 1;
        }
        NSURLLoadingSettings settings;
        settings.extraTrustedCAFile = m_Server.GetCertificatePath();
        SetURLLoadingSettings(settings);
        SetCloudClock(&m_Clock);
        m_Server.Route("/events", [this](HttpExchange& exchange) { Collect(exchange); });

        const std::string archive = m_Folder + "/Roved/" + kProjectId + "/Analytics/ArchivedEvents";
        CreateDirectoryRecursive(archive);
        std::printf("collector: %s\narchive:   %s\n", m_Server.URL("/events").c_str(), archive.c_str());
        PrintArchive(archive, "archived from earlier runs");

        m_Config.eventsURL = m_Server.URL("/events");
        m_Config.maxEventsPerRequest = 30;
        m_Config.retrySchedule = {1, 2, 30, 60, 120, 300};
        m_Scheduler.Start();
        m_Producer.Initialize(archive, &m_Scheduler);
        m_Producer.SetListener(&m_Dispatcher);
        m_Dispatcher.Initialize(archive, &m_Scheduler, &m_Client);
        GetGlobalCallbacks().sessionStateChanged.Register(OnSession, this);

        Step("start", kSessionStart);
        Frames(2);
        Step("pause after 90 s", kSessionPause, 90);
        Frames(2);
        Step("resume after 10 min", kSessionResume, 600);
        Frames(2);
        Step("quit after 45 s", kSessionStop, 45);

        GetGlobalCallbacks().sessionStateChanged.Unregister(OnSession);
        m_Dispatcher.Stop();
        m_Scheduler.Stop();
        PrintArchive(archive, "left in the archive");
        SetCloudClock(nullptr);
        m_Server.Stop();
        SetURLLoadingSettings(NSURLLoadingSettings());
        return 0;
    }

private:
    void Collect(HttpExchange& exchange)
    {
        const HttpRequestRecord& request = exchange.request;
        const int index = m_Answered++;
        const int status = m_FailAfter >= 0 && index >= m_FailAfter ? 500 : 200;
        std::printf("  collector <- %s event_count=%s data_retry_count=%s continuous_request=%s "
                    "expired_session_dropped=%s types=%s -> %d\n",
                    request.Path().c_str(), request.Header("event_count").c_str(),
                    request.Header("data_retry_count").c_str(), request.Header("continuous_request").c_str(),
                    request.Header("expired_session_dropped").c_str(), EventTypes(request.body).c_str(), status);
        std::fflush(stdout);
        exchange.Respond(status, "");
    }

    static void OnSession(void* self, int32_t state, uint64_t sessionId, uint64_t elapsedMs)
    {
        static_cast<Demo*>(self)->OnSession(SessionState(state), sessionId, elapsedMs);
    }

    // What an analytics client does with a session change: starts the producer
    // and dispatcher with the session header, queues the event, pauses or stops.
    void OnSession(SessionState state, uint64_t sessionId, uint64_t elapsedMs)
    {
        const uint64_t now = GetCloudClock().WallMilliseconds();
        if (state == kSessionStart || state == kSessionResume)
        {
            m_Producer.Start("{\"appid\":\"" + std::string(kProjectId) + "\",\"sessionid\":" +
                                 std::to_string(sessionId) + "}",
                             300, 60);
            m_Dispatcher.Start(&m_Config);
            m_Dispatcher.ResetRetry();
        }
        switch (state)
        {
        case kSessionStart:
            Queue("appStart", DataEvent::kFinishContainer, now, elapsedMs);
            break;
        case kSessionResume:
            Queue("appResume", 0, now, elapsedMs);
            break;
        case kSessionPause:
            Queue("appRunning", DataEvent::kSaveContainer, now, elapsedMs);
            m_Producer.Pause(true);
            break;
        case kSessionStop:
            Queue("appStop", DataEvent::kFinishContainer, now, elapsedMs);
            Frames(3);
            m_Producer.Stop();
            break;
        }
    }

    void Queue(const char* name, uint32_t flags, uint64_t now, uint64_t elapsedMs)
    {
        CloudServiceEvent event(name, flags);
        event.SetTimestamp(now);
        AddUInt64(event.GetBody(), "duration", elapsedMs / 1000);
        std::string text;
        event.Serialize(text, 0, nullptr);
        DataEvent* data = new DataEvent(text, "", flags);
        m_Producer.AddEvent(data);
        data->Release();
    }

    void Step(const char* what, SessionState state, uint64_t secondsBefore = 0)
    {
        m_Clock.AdvanceSeconds(secondsBefore);
        std::printf("-- %s\n", what);
        std::fflush(stdout);
        RovedConnectService& service = m_Service;
        service.ChangeSessionState(state);
        std::printf("   session %llu, %llu ms played\n", static_cast<unsigned long long>(service.GetSessionId()),
                    static_cast<unsigned long long>(service.GetElapsedMs()));
    }

    // Runs frames until the dispatcher rests; a retry wait passes on the demo's clock.
    void Frames(int quietFrames)
    {
        int quiet = 0;
        const auto start = std::chrono::steady_clock::now();
        while (quiet < quietFrames && std::chrono::steady_clock::now() - start < std::chrono::seconds(20))
        {
            m_Producer.Update();
            m_Dispatcher.Update();
            if (const uint32_t wait = m_Dispatcher.GetWait(); wait != 0 && m_RetriesShown < 3)
            {
                std::printf("   (delivery failed: waiting %u s)\n", wait);
                m_Clock.AdvanceSeconds(wait);
                ++m_RetriesShown;
            }
            const bool resting = m_Dispatcher.IsIdle() || m_RetriesShown >= 3;
            quiet = resting && !m_Client.NeedsPolling() ? quiet + 1 : 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    static void PrintArchive(const std::string& archive, const char* what)
    {
        std::printf("%s:\n", what);
        for (const auto& entry : std::filesystem::directory_iterator(archive))
        {
            std::ifstream events(entry.path() / "e");
            size_t lines = 0;
            for (std::string line; std::getline(events, line);)
                ++lines;
            std::printf("  %s (%zu events)\n", entry.path().filename().c_str(), lines);
        }
    }

    std::string m_Folder;
    int m_FailAfter;
    std::atomic<int> m_Answered{0};
    int m_RetriesShown = 0;
    TestHttpServer m_Server;
    ManualCloudClock m_Clock{uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::system_clock::now().time_since_epoch())
                                          .count())};
    DispatchConfig m_Config;
    CloudJobScheduler m_Scheduler;
    DataProducer m_Producer;
    WWWRestClient m_Client;
    DataDispatcher m_Dispatcher;
    RovedConnectService m_Service;
};
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0)
        return Usage(argc < 2 ? stderr : stdout, argc < 2 ? 2 : 0);
    if (std::strcmp(argv[1], "demo") != 0)
        return Usage(stderr, 2);
    int failAfter = -1;
    std::string folder = (std::filesystem::temp_directory_path() / "roved-cloud-demo").string();
    for (int i = 2; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--help") == 0)
            return Usage(stdout, 0);
        if (std::strcmp(argv[i], "--fail-after") == 0 && i + 1 < argc)
            failAfter = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--folder") == 0 && i + 1 < argc)
            folder = argv[++i];
        else
            return Usage(stderr, 2);
    }
    StartEngineForTool(argv[0]);
    CreateFileSystem();
    InitializeWebRequestModule();
    CreateWebRequestJobQueue();
    std::filesystem::create_directories(folder);
    FilePreferenceStore prefs(folder + "/preferences");
    SetPreferenceStore(&prefs);
    const int status = Demo(folder, failAfter).Run();
    SetPreferenceStore(nullptr);
    ShutdownWebRequestModule();
    DestroyFileSystem();
    return status;
}
