/*
 * Runs the cloud service handler, and then the analytics client on top of it, against a test HTTP
 * server and a folder of the test's own. Session changes reach the client through the global
 * callbacks, the client drives the analytics handler, and the handler works on its folder, its
 * downloads and its event dispatch. Frames do not run by themselves: a test calls Frame or
 * ClientFrame, mostly inside PumpUntil, until the awaited state shows. File work and server routes
 * run on other threads, so what they share with a test is guarded by a mutex or is atomic. The
 * second fixture extends the first, and its tests play two runs of an app by creating two clients
 * one after the other.
 */
#include "External/Platform/PlatformFolders.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/CloudServices/CloudServiceHandler.h"
#include "Runtime/CloudServices/CloudWebServicesManager.h"
#include "Runtime/CloudServices/ConnectClient.h"
#include "Runtime/CloudServices/ConnectService.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/CloudServices/SessionContainer.h"
#include "Tests/Runtime/BaseClasses/ObjectModelTestSupport.h"
#include "Tests/Runtime/CloudServices/CloudTestSupport.h"

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>

using namespace RovedEngine::CloudWebService;

namespace
{
// Records what the handler reports; the file reads come from its job thread.
struct RecordingListener final : ICloudServiceHandlerListener
{
    // One finished download, with the number of requests the server had seen at that moment. That
    // number tells whether a later download had already been sent.
    struct Download
    {
        std::string name, etag;
        bool changed;
        uint32_t status;
        size_t requestsSeen;
    };
    // Asks the server for its requests, so the server pointer must be set before a download
    // finishes.
    void OnConfigDownloaded(const std::string& name, const std::string& etag, bool changed, uint32_t status) override
    {
        downloads.push_back({name, etag, changed, status, server->GetRequests().size()});
    }
    void OnFileLoaded(const FileLoadRequest& request, const std::string& content, bool ok) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        loaded.push_back(request.name + "=" + content + (ok ? "" : " (failed)"));
    }
    // Returns a copy made under the lock, so the test can compare it while the job thread goes on
    // adding entries.
    std::vector<std::string> Loaded()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return loaded;
    }

    TestHttpServer* server = nullptr;
    std::vector<Download> downloads;
    std::mutex mutex;
    std::vector<std::string> loaded;
};

// Provides a manager of its own for each test and registers it in the manager slot, with the
// documents and caches folders placed inside the test's folder.
class CloudServiceHandlerTest : public CloudCollectorTest
{
protected:
    void SetUp() override
    {
        CloudCollectorTest::SetUp();
        // Both folders are set before any service starts, because a service derives its own folder
        // from them.
        SetDocumentsDirectory(folder / "Documents");
        SetCachesDirectory(folder / "Caches");
        EnsureEngineClassesRegistered();
        manager = static_cast<CloudWebServicesManager*>(
            Object::CreateByClassID(ClassID::CloudWebServicesManager, 0, kMemBaseObject, kCreateObjectDefault));
        ASSERT_NE(nullptr, manager);
        // The per-frame hook takes no argument, so the manager under test has to be in its slot
        // for Frame to reach it.
        SetManagerBySlot(kCloudWebServicesManagerSlot, manager);
        listener.server = &server;
    }
    void TearDown() override
    {
        // The slot is emptied before the manager is deleted, so it never holds a dangling pointer.
        // The base fixture goes last because the manager works with its server and folder.
        SetManagerBySlot(kCloudWebServicesManagerSlot, nullptr);
        DeleteObject(manager);
        CloudCollectorTest::TearDown();
    }
    void Frame() { CloudWebServicesUpdateHook(); }

    CloudWebServicesManager* manager = nullptr;
    RecordingListener listener;
    // What a test's collector route received. Kept here, not in the test: a request
    // may still reach the route after the test returned, until the server stops at
    // the tear-down.
    std::atomic<int> batches{0};
    std::mutex bodyMutex;
    std::string body;
};

TEST_F(CloudServiceHandlerTest, OneHandlerPerKindAndOnlyRunningOnesGetFrames)
{
    // The two values that bound the range of service kinds name no service and give null.
    EXPECT_EQ(nullptr, manager->GetServiceHandler(kServiceUnknown));
    EXPECT_EQ(nullptr, manager->GetServiceHandler(kServiceKindCount));
    CloudServiceHandler* analytics = manager->GetServiceHandler(kServiceAnalytics);
    ASSERT_NE(nullptr, analytics);
    // Asking again returns the same handler, so its state carries over between calls.
    EXPECT_EQ(analytics, manager->GetServiceHandler(kServiceAnalytics));
    EXPECT_EQ("Analytics", analytics->GetServiceName());
    EXPECT_EQ(0u, manager->GetUpdateCount());

    CloudServiceHandler* editor = manager->GetServiceHandler(kServiceEditorAnalytics);
    ASSERT_TRUE(editor->Start("proj"));
    ASSERT_TRUE(analytics->Start("proj"));
    // A second start of a running service is refused and does not enter it in the frame list
    // twice: the count stays at 2, one for each service.
    EXPECT_FALSE(analytics->Start("proj"));
    EXPECT_EQ(2u, manager->GetUpdateCount());
    Frame();
    EXPECT_EQ(1u, manager->GetUpdateCount()) << "the editor service leaves the frame list at once";
    ASSERT_TRUE(analytics->Stop());
    EXPECT_EQ(0u, manager->GetUpdateCount());
    EXPECT_FALSE(analytics->Stop());
}

TEST_F(CloudServiceHandlerTest, FoldersFilesAndRestart)
{
    CloudServiceHandler* handler = manager->GetServiceHandler(kServiceAnalytics);
    EXPECT_FALSE(handler->SaveFile("values", "x", 1)) << "not running";
    ASSERT_TRUE(handler->Start("abc-123"));
    // The folder is made up of the documents folder, "Roved", the project ID and the service name,
    // in that order.
    EXPECT_EQ(folder / "Documents/Roved/abc-123/Analytics", handler->GetServiceFolder());
    EXPECT_TRUE(std::filesystem::is_directory(folder / "Documents/Roved/abc-123/Analytics/ArchivedEvents"));

    const std::string values = "{\"app_installed\":true}";
    ASSERT_TRUE(handler->SaveFile("values", values.data(), values.size()));
    // The first text has 22 characters and this one 2. If the file were only overwritten from its
    // start, 20 old characters would remain behind the braces.
    ASSERT_TRUE(handler->SaveFile("values", "{}", 2)) << "a save replaces the longer text";
    std::string content;
    ASSERT_TRUE(handler->LoadFile("values", content));
    EXPECT_EQ("{}", content);
    EXPECT_FALSE(handler->LoadFile("missing", content));
    ASSERT_TRUE(handler->SaveFile("empty", "", 0));
    EXPECT_FALSE(handler->LoadFile("empty", content)) << "an empty file reads as nothing";

    handler->SetListener(&listener);
    ASSERT_TRUE(handler->LoadFileAsync("values"));
    ASSERT_TRUE(handler->LoadFileAsync("missing"));
    // The step between the checks is empty because loads are answered from the job thread and need
    // no frame. The answers are expected in the order of the requests.
    ASSERT_TRUE(PumpUntil([&] { return listener.Loaded().size() == 2; }, [] {}));
    EXPECT_EQ((std::vector<std::string>{"values={}", "missing= (failed)"}), listener.Loaded());

    // Stopped, the store refuses events; a new start rebuilds the folders.
    ASSERT_TRUE(handler->Stop());
    auto* event = new DataEvent("{\"type\":\"x\"}", "", 0);
    EXPECT_FALSE(handler->QueueEvent(event));
    // Events are reference counted. The test gives up its own reference whether or not the handler
    // accepted the event; an accepted one is kept alive by the handler.
    event->Release();
    // Removes the whole tree while the service is stopped, so the folder check below can pass only
    // if Start creates it again.
    std::filesystem::remove_all(folder / "Documents/Roved");
    ASSERT_TRUE(handler->Start("abc-123"));
    EXPECT_TRUE(std::filesystem::is_directory(handler->GetArchiveFolder()));
    ASSERT_TRUE(handler->StartSession("{\"sessionid\":1}", 300, 300));
    event = new DataEvent("{\"type\":\"x\"}", "", 0);
    EXPECT_TRUE(handler->QueueEvent(event));
    event->Release();
}

TEST_F(CloudServiceHandlerTest, WithoutDocumentsTheCachesFolderHoldsTheService)
{
    // An empty path means that there is no documents folder, and the same layout is then built
    // below the caches folder.
    SetDocumentsDirectory("");
    CloudServiceHandler* handler = manager->GetServiceHandler(kServiceAnalytics);
    ASSERT_TRUE(handler->Start("p"));
    EXPECT_EQ(folder / "Caches/Roved/p/Analytics", handler->GetServiceFolder());
}

TEST_F(CloudServiceHandlerTest, DownloadsRunOneAfterAnotherAndTellChangedDocuments)
{
    // Behaves like a server with one fixed version of the document: a request that names the tag
    // "v1" gets 304 and no content, any other gets the text with its tag.
    server.Route("/p.json", [](HttpExchange& exchange) {
        if (exchange.request.Header("If-None-Match") == "\"v1\"")
            exchange.Respond(304, "", {{"ETag", "\"v1\""}});
        else
            exchange.Respond(200, "{\"connect\":{}}", {{"ETag", "\"v1\""}});
    });
    CloudServiceHandler* handler = manager->GetServiceHandler(kServiceAnalytics);
    ASSERT_TRUE(handler->Start("p"));
    handler->SetListener(&listener);
    const WWWRestHeaderMap cached{{"If-None-Match", "\"v1\""}, {"platform", "iPhonePlayer"}};
    ASSERT_TRUE(handler->DownloadFile("config", server.URL("/p.json"), nullptr));
    // No frame runs between the two calls, so both downloads are still counted as queued below.
    ASSERT_TRUE(handler->DownloadFile("config", server.URL("/p.json"), &cached));
    EXPECT_EQ(2u, handler->GetQueuedDownloads());
    ASSERT_TRUE(PumpUntil([&] { return listener.downloads.size() == 2; }, [&] { Frame(); }));

    const auto& fresh = listener.downloads[0];
    EXPECT_EQ("config", fresh.name);
    EXPECT_EQ("\"v1\"", fresh.etag);
    EXPECT_TRUE(fresh.changed);
    EXPECT_EQ(200u, fresh.status);
    EXPECT_EQ(1u, fresh.requestsSeen) << "the second request waits for the first";
    const auto& unchanged = listener.downloads[1];
    // A 304 is reported like any finished download, with its status and the changed flag off, so
    // the listener can tell it from new content.
    EXPECT_FALSE(unchanged.changed);
    EXPECT_EQ(304u, unchanged.status);
    EXPECT_EQ(0u, handler->GetQueuedDownloads());

    // The 304 left the stored document as it was; the headers went as given.
    std::string content;
    ASSERT_TRUE(handler->LoadFile("config", content));
    EXPECT_EQ("{\"connect\":{}}", content);
    const auto requests = server.GetRequests();
    ASSERT_EQ(2u, requests.size());
    // The first download was given no header map, so the handler must not add the condition by
    // itself, even though it receives a tag in the answer.
    EXPECT_FALSE(requests[0].HasHeader("If-None-Match"));
    EXPECT_EQ("iPhonePlayer", requests[1].Header("platform"));

    // A target that cannot be prepared (a file where its folder belongs) queues nothing.
    EXPECT_FALSE(handler->DownloadFile("config/inner", server.URL("/p.json"), nullptr));
    EXPECT_EQ(0u, handler->GetQueuedDownloads());
}

TEST_F(CloudServiceHandlerTest, EventsReachTheCollectorThroughThePerFrameHook)
{
    server.Route("/v1/events", [this](HttpExchange& exchange) {
        {
            std::lock_guard<std::mutex> lock(bodyMutex);
            body = exchange.request.body;
        }
        exchange.Respond(200, "");
        // Raised only after the body has been stored, so a test that sees one batch can read the
        // complete body.
        ++batches;
    });
    CloudServiceHandler* handler = manager->GetServiceHandler(kServiceAnalytics);
    ASSERT_TRUE(handler->Start("p"));
    DispatchConfig config;
    config.eventsURL = server.URL("/v1/events");
    config.maxEventsPerRequest = 30;
    config.retrySchedule = {1, 2};
    // The order is dispatcher, session, events: the session is open before the first event is
    // queued.
    ASSERT_TRUE(handler->StartDispatcher(config, {{"debug_device", "true"}}));
    ASSERT_TRUE(handler->StartSession("{\"sessionid\":7}", 300, 300));
    // The flag on the second event finishes the container. Both events can then leave in one
    // batch, although 30 would fit into a request.
    const std::pair<const char*, uint32_t> events[] = {{"{\"type\":\"appStart\"}", 0},
                                                       {"{\"type\":\"appStop\"}", DataEvent::kFinishContainer}};
    for (const auto& [text, flags] : events)
    {
        auto* event = new DataEvent(text, "", flags);
        EXPECT_TRUE(handler->QueueEvent(event));
        event->Release();
    }
    ASSERT_TRUE(PumpUntil([&] { return batches.load() == 1; }, [&] { Frame(); }));
    std::lock_guard<std::mutex> lock(bodyMutex);
    EXPECT_NE(std::string::npos, body.find("appStart"));
    EXPECT_NE(std::string::npos, body.find("appStop"));
    // Headers passed to StartDispatcher go out with the event request itself.
    EXPECT_EQ("true", server.GetRequests().back().Header("debug_device"));
}
} // namespace

// ---------------------------------------------------------------------------
// The analytics client end to end

namespace
{
using namespace RovedEngine::Connect;

// The provider is a plain function without a context argument, so the sources it returns are kept
// in a global that a test can change before its client starts.
ConnectClientSources gSources;
ConnectClientSources TestSources()
{
    return gSources;
}

// Adds the routes for configuration and events, the client's sources and helpers that read the
// server's request log. The log grows over the whole test, so firstRequest marks where the current
// run begins.
class ConnectClientTest : public CloudServiceHandlerTest
{
protected:
    void SetUp() override
    {
        CloudServiceHandlerTest::SetUp();
        // Starts from default sources, because an earlier test may have changed the global ones,
        // for instance by clearing the project ID.
        gSources = ConnectClientSources();
        gSources.projectId = "proj";
        gSources.userId = "0123456789abcdef0123456789abcdef";
        gSources.testMode = true;
        gSources.testConfigUrl = server.URL("/config");
        gSources.testEventUrl = server.URL("/v1/events");
        gSources.facts.os = "iOS 9.3";
        gSources.facts.appVersion = "1.0";
        gSources.facts.engineVersion = "5.4.1f1";
        // The client asks for the project ID with ".json" below the configuration address. The
        // answer reads configText when the request arrives, so a test can still replace the text
        // before it starts a session.
        server.Route("/config/proj.json", [this](HttpExchange& exchange) {
            if (exchange.request.Header("If-None-Match") == "\"e1\"")
                exchange.Respond(304, "", {{"ETag", "\"e1\""}});
            else
                exchange.Respond(200, configText, {{"ETag", "\"e1\""}});
        });
        server.Route("/v1/events", [](HttpExchange& exchange) { exchange.Respond(200, ""); });
    }
    // A frame of the services comes first, then the callbacks that background jobs have left for
    // the main thread. Without the second step their results would never reach the client.
    void ClientFrame()
    {
        Frame();
        GetBackgroundJobQueue().ExecuteMainThreadCallbacks();
    }
    // Sends a session change the way the engine does, through the global callback list, so it
    // reaches a client only once that client has subscribed. The last argument is the elapsed time
    // in milliseconds.
    static void Session(SessionState state, uint64_t id, uint64_t elapsedMs)
    {
        GetGlobalCallbacks().sessionStateChanged.Invoke(int32_t(state), id, elapsedMs);
    }
    bool RunUntilState(RovedConnectClient& client, ClientState state)
    {
        return PumpUntil([&] { return client.GetState() == state; }, [&] { ClientFrame(); });
    }
    // The event types the collector received, in order, and the config requests.
    std::string EventTypes()
    {
        std::string types;
        const auto requests = server.GetRequests();
        for (size_t index = firstRequest; index < requests.size(); ++index)
        {
            const auto& request = requests[index];
            for (size_t at = request.body.find("\"type\":\""); at != std::string::npos;
                 at = request.body.find("\"type\":\"", at + 1))
            {
                // Envelope types only; the body repeats the bare event name.
                const size_t start = at + 8;
                // For "type":"analytics.appStart.v1" the value begins 8 characters after the match
                // and runs to the next quote. Cutting the 10 characters of "analytics." leaves
                // "appStart.v1", to which a space is added.
                const std::string type = request.body.substr(start, request.body.find('"', start) - start);
                if (type.rfind("analytics.", 0) == 0)
                    types += type.substr(10) + " ";
            }
        }
        return types;
    }
    // Picks the configuration requests of the current run out of a copy of the log, so one made by
    // an earlier run is not counted.
    std::vector<HttpRequestRecord> ConfigRequests()
    {
        std::vector<HttpRequestRecord> found;
        const auto requests = server.GetRequests();
        for (size_t index = firstRequest; index < requests.size(); ++index)
            if (requests[index].target == "/config/proj.json")
                found.push_back(requests[index]);
        return found;
    }

    // Requests before this one belong to an earlier run.
    size_t firstRequest = 0;
    // Whether a test's collector takes requests without answering them (kept in the
    // fixture for the reason the received batches are).
    std::atomic<bool> silent{false};
    std::string configText = R"({"connect":{"protocol_version":1,"session":{"grouping":{"max_num_in_group":30}}}})";
};

TEST_F(ConnectClientTest, SessionsSendTheBuiltInEventsAndKeepValuesBetweenRuns)
{
    {
        // The block ends the life of the first client before the second is created, as the end of
        // an app run would. The manager, its handler and the files stay.
        RovedConnectClient client;
        client.SetSourcesProvider(&TestSources);
        client.Subscribe();
        Session(kSessionStart, 42, 0);
        ASSERT_TRUE(RunUntilState(client, kClientRunning));
        // A pause in the same session, then a short resume: appRunning, no new appStart.
        Session(kSessionPause, 42, 90500);
        // The elapsed 90500 milliseconds become the duration of an appRunning event in whole
        // seconds, 90, which is looked for near the end of the test.
        EXPECT_EQ(kClientPaused, client.GetState());
        Session(kSessionResume, 42, 90500);
        EXPECT_EQ(kClientRunning, client.GetState());
        // Waits until the first batch has arrived before stopping, so the list of sent events
        // checked below is definite.
        ASSERT_TRUE(PumpUntil([&] { return EventTypes().find("appInstall") != std::string::npos; },
                              [&] { ClientFrame(); }));
        // The stop finishes the last container; with the dispatcher stopped it
        // stays in the archive for the next run.
        Session(kSessionStop, 42, 91000);
        EXPECT_EQ(kClientStopped, client.GetState());
        // The deviceInfo, both appRunning events and the appStop of this run are not among the
        // sent ones. They wait in the archive and turn up in the second run.
        EXPECT_EQ("appStart.v1 appInstall.v1 ", EventTypes());
        EXPECT_TRUE(client.GetValues().appInstalled);
        EXPECT_EQ("\"e1\"", client.GetValues().configEtag);
    }
    auto first = ConfigRequests();
    ASSERT_EQ(1u, first.size());
    EXPECT_FALSE(first[0].HasHeader("If-None-Match"));
    EXPECT_EQ("iPhonePlayer", first[0].Header("platform"));
    EXPECT_EQ(gSources.userId, first[0].Header("userid"));

    // The next run: the stored ETag goes along, no second appInstall, no deviceInfo
    // for unchanged facts.
    firstRequest = server.GetRequests().size();
    RovedConnectClient again;
    again.SetSourcesProvider(&TestSources);
    again.Subscribe();
    Session(kSessionStart, 43, 0);
    ASSERT_TRUE(RunUntilState(again, kClientRunning));
    // The archived rest of the first run goes too (the stop paused first: a
    // second appRunning).
    const auto both = [&] {
        // The appStop comes from the archived first run and the appStart from the new one. They
        // may arrive in either order, so the wait ends only when both are there.
        const std::string types = EventTypes();
        return types.find("appStop") != std::string::npos && types.find("appStart") != std::string::npos;
    };
    ASSERT_TRUE(PumpUntil(both, [&] { ClientFrame(); })) << EventTypes();
    std::string sent = EventTypes();
    // Compares without regard to order: each entry removes one occurrence from the sent list.
    // appRunning is named twice because it must be there twice, and whatever remains at the end
    // was not expected.
    for (const char* type : {"deviceInfo.v1 ", "appRunning.v1 ", "appRunning.v1 ", "appStop.v1 ", "appStart.v1 "})
    {
        const size_t at = sent.find(type);
        ASSERT_NE(std::string::npos, at) << type << " in " << EventTypes();
        sent.erase(at, strlen(type));
    }
    EXPECT_EQ("", sent) << "no second appInstall, no deviceInfo for unchanged facts";
    bool durationSeen = false;
    // Searches the requests of both runs, since it matters only that the duration was delivered at
    // all.
    for (const auto& request : server.GetRequests())
        durationSeen |= request.body.find("\"duration\":90") != std::string::npos;
    EXPECT_TRUE(durationSeen);
    ASSERT_EQ(1u, ConfigRequests().size());
    // The tag was stored by the first client, so finding it here shows that the new client loaded
    // the saved values before it asked for the configuration.
    EXPECT_EQ("\"e1\"", ConfigRequests()[0].Header("If-None-Match"));
}

TEST_F(ConnectClientTest, NothingLeavesWithoutProjectIdOrWithConnectDisabled)
{
    gSources.projectId.clear();
    {
        RovedConnectClient client;
        client.SetSourcesProvider(&TestSources);
        client.Subscribe();
        Session(kSessionStart, 1, 0);
        // There is no state to wait for when nothing should happen, so the test runs a fixed
        // number of frames and then checks that nothing did.
        for (int frame = 0; frame < 20; ++frame)
            ClientFrame();
        EXPECT_EQ(kClientNone, client.GetState());
    }
    // Without a project ID not even the configuration is asked for.
    EXPECT_TRUE(server.GetRequests().empty());

    gSources.projectId = "proj";
    configText = R"({"connect":{"enabled":false}})";
    RovedConnectClient client;
    client.SetSourcesProvider(&TestSources);
    client.Subscribe();
    Session(kSessionStart, 2, 0);
    // A configuration that disables the service leaves the client paused rather than running, and
    // the events gathered until then are dropped, not held back.
    ASSERT_TRUE(RunUntilState(client, kClientPaused));
    EXPECT_EQ(0u, client.GetPendingCount());
    // The configuration request itself was made in this part; only events must be missing.
    EXPECT_EQ("", EventTypes());
}
} // namespace

// A collector that takes every request and never answers, and an app that quits
// while the configuration is still asked for: the stop takes the fetch as failed,
// as one refused at once is, so the run's events go into a session that the
// archive keeps, and the next run sends them.
TEST_F(ConnectClientTest, AQuitWhileTheConfigurationIsAskedForKeepsTheRunsEvents)
{
    silent = true;
    // Replaces the route of the fixture. The flag is read anew for each request, so clearing it
    // later makes the same route answer the second run.
    server.Route("/config/proj.json", [this](HttpExchange& exchange) {
        if (silent)
            exchange.Stall(30.0);
        else
            exchange.Respond(200, configText, {{"ETag", "\"e1\""}});
    });
    server.Route("/v1/events", [this](HttpExchange& exchange) {
        if (silent)
            exchange.Stall(30.0);
        else
            exchange.Respond(200, "");
    });
    {
        RovedConnectClient client;
        client.SetSourcesProvider(&TestSources);
        client.Subscribe();
        Session(kSessionStart, 42, 0);
        // Waits until the request has reached the server, so the stop below falls into a fetch
        // that is really under way and not one still to be sent.
        ASSERT_TRUE(PumpUntil([&] { return !ConfigRequests().empty(); }, [&] { ClientFrame(); }));
        EXPECT_EQ(kClientFetchingConfig, client.GetState());
        Session(kSessionStop, 42, 5000);
        EXPECT_EQ(kClientStopped, client.GetState());
        // The session is archived up to its last event (its files are written on the handler's job thread).
        const std::string archive = folder / "Documents/Roved/proj/Analytics/ArchivedEvents";
        const auto archived = [&] {
            // Joins the content of all files below the archive folder into one text, so the check
            // does not depend on how the events are spread over files. Binary mode keeps the bytes
            // as stored.
            std::string events;
            for (const auto& entry : std::filesystem::recursive_directory_iterator(archive))
                if (entry.is_regular_file())
                {
                    std::ifstream file(entry.path(), std::ios::binary);
                    events.append(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
                }
            return events;
        };
        // appStop is the last event of the session, and the files are written on another thread,
        // so the test polls for it while frames go on.
        ASSERT_TRUE(PumpUntil([&] { return archived().find("\"appStop\"") != std::string::npos; },
                              [&] { ClientFrame(); }))
            << archived();
    }
    // The process ends: the handler's transfers go with it.
    manager->GetServiceHandler(kServiceAnalytics)->Stop();

    // Cleared before the second client starts, so its configuration request is answered and it can
    // reach the running state.
    silent = false;
    clock.AdvanceSeconds(60);
    firstRequest = server.GetRequests().size();
    RovedConnectClient again;
    again.SetSourcesProvider(&TestSources);
    again.Subscribe();
    Session(kSessionStart, 43, 0);
    ASSERT_TRUE(RunUntilState(again, kClientRunning));
    // The first run's session, delivered by this one.
    const auto firstRunSent = [&] {
        // Collects only bodies that carry session ID 42. The second run has session 43 and sends
        // an appStart of its own, which would otherwise pass for that of the first run.
        std::string bodies;
        const auto requests = server.GetRequests();
        for (size_t index = firstRequest; index < requests.size(); ++index)
            if (requests[index].body.find("\"sessionid\":42") != std::string::npos)
                bodies += requests[index].body;
        return bodies;
    };
    ASSERT_TRUE(PumpUntil([&] { return firstRunSent().find("\"appStop\"") != std::string::npos; },
                          [&] { ClientFrame(); }));
    // The quotes belong to the search: they match the bare event name in the body, not the
    // envelope type such as "analytics.appStop.v1".
    for (const char* type : {"\"appStart\"", "\"appInstall\"", "\"appStop\""})
        EXPECT_NE(std::string::npos, firstRunSent().find(type)) << type << " in " << firstRunSent();
}
