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
#include "External/Platform/PlatformFolders.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/RegisterBaseClasses.h"
#include "Runtime/CloudServices/CloudServiceHandler.h"
#include "Runtime/CloudServices/CloudWebServicesManager.h"
#include "Runtime/CloudServices/ConnectClient.h"
#include "Runtime/CloudServices/ConnectService.h"
#include "Runtime/CloudServices/RovedConnectSettings.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Utility/ToolStartup.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/Folders.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Utilities/PlayerPreferences.h"
#include "Runtime/WebRequest/RovedWebRequest.h"
#include "Tests/Support/TestHttpServer.h"

#include <rapidjson/document.h>

#include <algorithm>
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
using namespace RovedEngine::Connect;

namespace
{
// The id serves twice: as the project in DemoSources and as the folder name in the archive path
// that Run builds, so changing it also leaves behind sessions archived under the old name.
const char* const kProjectId = "0f1e2d3c-demo-project";
// The configuration the collector serves: the current protocol, small batches.
const char* const kConfigText = R"({"connect":{"enabled":true,"protocol_version":1,)"
                                R"("session":{"grouping":{"max_num_in_group":30}}}})";
// File scope, because DemoSources is handed over as a plain function and can't capture the Demo.
// Run fills it from the server's URL before it installs the provider; read earlier, both test URLs
// would lack their host.
std::string gCollectorRoot;

// Builds the sources afresh on each call, so they carry whatever gCollectorRoot holds at that
// moment.
ConnectClientSources DemoSources()
{
    ConnectClientSources sources;
    sources.projectId = kProjectId;
    sources.userId = "00112233445566778899aabbccddeeff";
    sources.testMode = true;
    // Only the base of the address: the route in Run answers below it, at /config/, then the
    // project id and .json. The two have to agree or no configuration is found.
    sources.testConfigUrl = gCollectorRoot + "/config";
    sources.testEventUrl = gCollectorRoot + "/events";
    sources.facts.os = "iOS 9.3";
    sources.facts.appVersion = "1.0";
    sources.facts.engineVersion = "5.4.1f1";
    return sources;
}

// Hands the status straight back, so a caller can print and leave in one statement.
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

// The event types of a batch body: one object {"header":...,"events":[...]} or,
// in the current protocol, lines: {"common":...} and then one event per line.
std::string EventTypes(const std::string& body)
{
    std::string types;
    // Values that are no object or have no "type" are skipped without a trace, which lets the loop
    // below offer every parsed line to it. A type that isn't a string still counts, as "?".
    const auto add = [&types](const rapidjson::Value& event) {
        if (!event.IsObject() || !event.HasMember("type"))
            return;
        types += (types.empty() ? "" : ",") +
                 std::string(event["type"].IsString() ? event["type"].GetString() : "?");
    };
    size_t start = 0;
    while (start < body.size())
    {
        // The last line may lack a newline: find then gives npos and min cuts it to the body's
        // size. For "A\nB" the first pass takes 0 to 1 and the second 2 to 3; start becomes 4 and
        // the loop ends.
        const size_t end = std::min(body.find('\n', start), body.size());
        rapidjson::Document document;
        if (!document.Parse(body.substr(start, end - start).c_str()).HasParseError() && document.IsObject())
        {
            // Both body forms go through here. A wrapped body parses as one object whose events
            // are listed one by one, and its outer object adds nothing unless it has a "type"; in
            // the line form each event is itself the document.
            if (document.HasMember("events") && document["events"].IsArray())
                for (const auto& event : document["events"].GetArray())
                    add(event);
            add(document);
        }
        start = end + 1;
    }
    return types.empty() ? "?" : types;
}

// Player preferences kept in a file of the demo folder, one "key=value" a line.
class FilePreferenceStore final : public PreferenceStore
{
public:
    // Loads what an earlier run saved. A file that doesn't exist yet gives no lines, so the store
    // simply starts empty.
    explicit FilePreferenceStore(std::string path) : m_Path(std::move(path))
    {
        std::ifstream in(m_Path);
        std::string line;
        while (std::getline(in, line))
        {
            // The split is at the first equals sign, so a value may contain more of them: "a=b=c"
            // becomes key "a" with value "b=c".
            const size_t equals = line.find('=');
            if (equals != std::string::npos)
                m_Memory.SetString(line.substr(0, equals), line.substr(equals + 1));
            m_Keys.push_back(line.substr(0, equals));
        }
    }
    bool GetString(const std::string& key, std::string& value) const override { return m_Memory.GetString(key, value); }
    // Writes the whole file again on every change, so a value is on disk as soon as it is set and
    // no save at exit is needed. Reads never touch the file.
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
    // Holds the order in which the keys are written. The rewrite in SetString walks this list and
    // asks m_Memory for each value, so a key absent here would vanish from the file.
    std::vector<std::string> m_Keys;
};

// One run of the demo. The main thread steps the session and pumps frames while the server calls
// Collect for each batch. Run installs pointers to members of this object in global places and has
// to take them out again before the object dies.
class Demo
{
public:
    Demo(const std::string& folder, int failAfter) : m_Folder(folder), m_FailAfter(failAfter), m_Server(true) {}

    int Run()
    {
        // Checked before any global state is changed, so this early return has nothing to undo.
        if (!m_Server.IsRunning())
        {
            std::fprintf(stderr, "roved-cloud: the collector could not start\n");
            return 1;
        }
        // The collector uses a certificate of its own, which ordinary https checking would not
        // accept. It has to be trusted before the client sends its first request.
        NSURLLoadingSettings settings;
        settings.extraTrustedCAFile = m_Server.GetCertificatePath();
        SetURLLoadingSettings(settings);
        // Set before the managers exist, so no part of the session is timed by the real clock.
        SetCloudClock(&m_Clock);
        m_Server.Route("/events", [this](HttpExchange& exchange) { Collect(exchange); });
        m_Server.RouteBytes(std::string("/config/") + kProjectId + ".json", kConfigText, "application/json");
        gCollectorRoot = m_Server.URL("");

        // The two managers the player loads with its global managers: the web
        // services, and the connect settings holding the session service and the client.
        if (Object::GetRTTIByClassID(ClassID::CloudWebServicesManager) == nullptr)
        {
            RegisterRuntimeBaseClasses();
            RegisterRuntimeCloudServicesClasses();
            RunClassRegistrations();
        }
        m_Manager = static_cast<CloudWebServicesManager*>(
            Object::CreateByClassID(ClassID::CloudWebServicesManager, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerBySlot(kCloudWebServicesManagerSlot, m_Manager);
        // Has to come before the settings and their client are made, so that they find the same
        // folder as the archive path below.
        SetDocumentsDirectory(m_Folder);

        const std::string archive = m_Folder + "/Roved/" + kProjectId + "/Analytics/ArchivedEvents";
        // PrintArchive iterates over this directory, and the iterator throws if it doesn't exist,
        // as on a first run.
        CreateDirectoryRecursive(archive);
        std::printf("collector: %s\narchive:   %s\n", m_Server.URL("/events").c_str(), archive.c_str());
        // Listed before the client exists, so it shows only what earlier runs left and nothing of
        // this session.
        PrintArchive(archive, "archived from earlier runs");

        m_Settings = static_cast<RovedConnectSettings*>(
            Object::CreateByClassID(ClassID::RovedConnectSettings, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerBySlot(kRovedConnectSettingsSlot, m_Settings);
        // The provider has to be in place before the first Step, since starting the session sets
        // the client to work on its configuration.
        m_Settings->GetClient().SetSourcesProvider(&DemoSources);
        Step("start", kSessionStart);
        Frames(2);
        Step("pause after 90 s", kSessionPause, 90);
        Frames(2);
        Step("resume after 10 min", kSessionResume, 600);
        Frames(2);
        Step("quit after 45 s", kSessionStop, 45);
        Frames(2);
        // Teardown goes in the reverse order of creation: settings first, then the web services.
        // Each slot is cleared before its object is deleted, so nobody can fetch a dangling
        // manager from it.
        SetManagerBySlot(kRovedConnectSettingsSlot, nullptr);
        DeleteObject(m_Settings);
        m_Settings = nullptr;
        SetManagerBySlot(kCloudWebServicesManagerSlot, nullptr);
        DeleteObject(m_Manager);
        // Read once both managers are gone, so the list is the final state of the folder that the
        // next run will start from.
        PrintArchive(archive, "left in the archive");
        // The clock is a member of this object, so the global pointer to it must not outlive the
        // run.
        SetCloudClock(nullptr);
        m_Server.Stop();
        SetURLLoadingSettings(NSURLLoadingSettings());
        return 0;
    }

private:
    void Collect(HttpExchange& exchange)
    {
        const HttpRequestRecord& request = exchange.request;
        // Counts every request to /events, retries included, but not the configuration download.
        // With N = 2, indexes 0 and 1 get 200 and index 2 onwards gets 500; N = 0 refuses the
        // first batch already, and the default of -1 refuses none.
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

    void Step(const char* what, SessionState state, uint64_t secondsBefore = 0)
    {
        // Time moves before the state changes, so the seconds belong to the state being left. The
        // 90 s before the pause count as play, while the 600 s before the resume pass in the
        // paused state.
        m_Clock.AdvanceSeconds(secondsBefore);
        std::printf("-- %s\n", what);
        std::fflush(stdout);
        RovedConnectService& service = m_Settings->GetService();
        service.ChangeSessionState(state);
        std::printf("   session %llu, %llu ms played, client state %d\n",
                    static_cast<unsigned long long>(service.GetSessionId()),
                    static_cast<unsigned long long>(service.GetElapsedMs()), int(Client().GetState()));
    }

    // Runs frames until the dispatcher rests; a retry wait passes on the demo's clock.
    void Frames(int quietFrames)
    {
        // Counts resting passes in a row; any busy pass sets it back to 0. Work that one pass
        // hands to the next, such as a callback queuing a batch, therefore isn't cut off.
        int quiet = 0;
        const auto start = std::chrono::steady_clock::now();
        // The 20 s limit is measured in real time on the steady clock, because the demo's clock
        // jumps with every retry wait. It ends the loop even if a request never completes.
        while (quiet < quietFrames && std::chrono::steady_clock::now() - start < std::chrono::seconds(20))
        {
            // No player loop runs in this tool, so the loop itself has to drive the services'
            // update and the callbacks that finished background jobs leave for the main thread.
            CloudWebServicesUpdateHook();
            GetBackgroundJobQueue().ExecuteMainThreadCallbacks();
            const DataDispatcher& dispatcher = m_Manager->GetServiceHandler(kServiceAnalytics)->GetDispatcher();
            // At most three waits are skipped in the whole run, not per call, as m_RetriesShown is
            // never reset. After the third, a dispatcher that still has undelivered data counts as
            // resting, since its next wait would never pass on a clock that stands still.
            if (const uint32_t wait = dispatcher.GetWait(); wait != 0 && m_RetriesShown < 3)
            {
                std::printf("   (delivery failed: waiting %u s)\n", wait);
                m_Clock.AdvanceSeconds(wait);
                ++m_RetriesShown;
            }
            // The client is still reading or downloading its configuration.
            const bool fetching =
                Client().GetState() == kClientInitialized || Client().GetState() == kClientFetchingConfig;
            const bool resting = !fetching && (dispatcher.IsIdle() || m_RetriesShown >= 3);
            // With Frames(2) the earliest return is after two passes, about 40 ms.
            quiet = resting ? quiet + 1 : 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    static void PrintArchive(const std::string& archive, const char* what)
    {
        std::printf("%s:\n", what);
        for (const auto& entry : std::filesystem::directory_iterator(archive))
        {
            // Each entry is a folder with one event per line in its file "e". If that file can't
            // be opened, getline fails at once and the count is 0.
            std::ifstream events(entry.path() / "e");
            size_t lines = 0;
            for (std::string line; std::getline(events, line);)
                ++lines;
            std::printf("  %s (%zu events)\n", entry.path().filename().c_str(), lines);
        }
    }

    std::string m_Folder;
    int m_FailAfter;
    // Atomic because Collect runs on the server's side while the main thread is busy in Frames.
    std::atomic<int> m_Answered{0};
    int m_RetriesShown = 0;
    TestHttpServer m_Server;
    // Starts at the present time in milliseconds since the epoch, so sessions archived by earlier
    // runs have plausible ages. From then on it moves only through AdvanceSeconds.
    ManualCloudClock m_Clock{uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::system_clock::now().time_since_epoch())
                                          .count())};
    RovedConnectClient& Client() { return m_Settings->GetClient(); }

    CloudWebServicesManager* m_Manager = nullptr;
    RovedConnectSettings* m_Settings = nullptr;
};
} // namespace

int main(int argc, char** argv)
{
    // No arguments is wrong usage, so the text goes to stderr with status 2; asked for with --help
    // it goes to stdout with status 0.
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
        // An option given last without its value fails the i + 1 test and falls through to the
        // usage error.
        if (std::strcmp(argv[i], "--fail-after") == 0 && i + 1 < argc)
            failAfter = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--folder") == 0 && i + 1 < argc)
            folder = argv[++i];
        else
            return Usage(stderr, 2);
    }
    std::error_code failure;
    // A folder that already exists is no failure here; that is the normal case from the second run
    // on.
    std::filesystem::create_directories(folder, failure);
    if (failure)
    {
        std::fprintf(stderr, "roved-cloud: cannot make %s: %s\n", folder.c_str(), failure.message().c_str());
        return 1;
    }
    StartEngineForTool(argv[0]);
    CreateFileSystem();
    InitializeWebRequestModule();
    CreateWebRequestJobQueue();
    // Has to outlive every use through the global pointer, which is why that is reset below before
    // this object goes out of scope.
    FilePreferenceStore prefs(folder + "/preferences");
    SetPreferenceStore(&prefs);
    // The Demo is a temporary, destroyed at the end of this statement. Its server is therefore
    // gone before the web request module shuts down.
    const int status = Demo(folder, failAfter).Run();
    SetPreferenceStore(nullptr);
    ShutdownWebRequestModule();
    DestroyFileSystem();
    return status;
}
