#include "External/Platform/PlatformFolders.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/RegisterBaseClasses.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/CloudServices/CloudServiceHandler.h"
#include "Runtime/CloudServices/CloudWebServicesManager.h"
#include "Runtime/CloudServices/SessionContainer.h"
#include "Tests/Runtime/CloudServices/CloudTestSupport.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>

using namespace RovedEngine::CloudWebService;

namespace
{
// Records what the handler reports; the file reads come from its job thread.
struct RecordingListener final : ICloudServiceHandlerListener
{
    struct Download
    {
        std::string name, etag;
        bool changed;
        uint32_t status;
        size_t requestsSeen;
    };
    void OnConfigDownloaded(const std::string& name, const std::string& etag, bool changed, uint32_t status) override
    {
        downloads.push_back({name, etag, changed, status, server->GetRequests().size()});
    }
    void OnFileLoaded(const FileLoadRequest& request, const std::string& content, bool ok) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        loaded.push_back(request.name + "=" + content + (ok ? "" : " (failed)"));
    }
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

class CloudServiceHandlerTest : public CloudCollectorTest
{
protected:
    void SetUp() override
    {
        CloudCollectorTest::SetUp();
        SetDocumentsFolderPath(folder / "Documents");
        SetCachesFolderPath(folder / "Caches");
        if (Object::GetRTTIByClassID(ClassID::CloudWebServicesManager) == nullptr)
        {
            RegisterRuntimeBaseClasses();
            RegisterRuntimeCloudServicesClasses();
            RunClassRegistrations();
        }
        manager = static_cast<CloudWebServicesManager*>(
            Object::CreateByClassID(ClassID::CloudWebServicesManager, 0, kMemBaseObject, kCreateObjectDefault));
        ASSERT_NE(nullptr, manager);
        SetManagerBySlot(kCloudWebServicesManagerSlot, manager);
        listener.server = &server;
    }
    void TearDown() override
    {
        SetManagerBySlot(kCloudWebServicesManagerSlot, nullptr);
        DeleteObject(manager);
        CloudCollectorTest::TearDown();
    }
    void Frame() { CloudWebServicesUpdateHook(); }

    CloudWebServicesManager* manager = nullptr;
    RecordingListener listener;
};

TEST_F(CloudServiceHandlerTest, OneHandlerPerKindAndOnlyRunningOnesGetFrames)
{
    EXPECT_EQ(nullptr, manager->GetServiceHandler(kServiceUnknown));
    EXPECT_EQ(nullptr, manager->GetServiceHandler(kServiceKindCount));
    CloudServiceHandler* analytics = manager->GetServiceHandler(kServiceAnalytics);
    ASSERT_NE(nullptr, analytics);
    EXPECT_EQ(analytics, manager->GetServiceHandler(kServiceAnalytics));
    EXPECT_EQ("Analytics", analytics->GetServiceName());
    EXPECT_EQ(0u, manager->GetUpdateCount());

    CloudServiceHandler* editor = manager->GetServiceHandler(kServiceEditorAnalytics);
    ASSERT_TRUE(editor->Start("proj"));
    ASSERT_TRUE(analytics->Start("proj"));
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
    EXPECT_EQ(folder / "Documents/Roved/abc-123/Analytics", handler->GetServiceFolder());
    EXPECT_TRUE(std::filesystem::is_directory(folder / "Documents/Roved/abc-123/Analytics/ArchivedEvents"));

    const std::string values = "{\"app_installed\":true}";
    ASSERT_TRUE(handler->SaveFile("values", values.data(), values.size()));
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
    ASSERT_TRUE(PumpUntil([&] { return listener.Loaded().size() == 2; }, [] {}));
    EXPECT_EQ((std::vector<std::string>{"values={}", "missing= (failed)"}), listener.Loaded());

    // Stopped, the store refuses events; a new start rebuilds the folders.
    ASSERT_TRUE(handler->Stop());
    auto* event = new DataEvent("{\"type\":\"x\"}", "", 0);
    EXPECT_FALSE(handler->QueueEvent(event));
    event->Release();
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
    SetDocumentsFolderPath("");
    CloudServiceHandler* handler = manager->GetServiceHandler(kServiceAnalytics);
    ASSERT_TRUE(handler->Start("p"));
    EXPECT_EQ(folder / "Caches/Roved/p/Analytics", handler->GetServiceFolder());
}

TEST_F(CloudServiceHandlerTest, DownloadsRunOneAfterAnotherAndTellChangedDocuments)
{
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
    EXPECT_FALSE(unchanged.changed);
    EXPECT_EQ(304u, unchanged.status);
    EXPECT_EQ(0u, handler->GetQueuedDownloads());

    // The 304 left the stored document as it was; the headers went as given.
    std::string content;
    ASSERT_TRUE(handler->LoadFile("config", content));
    EXPECT_EQ("{\"connect\":{}}", content);
    const auto requests = server.GetRequests();
    ASSERT_EQ(2u, requests.size());
    EXPECT_FALSE(requests[0].HasHeader("If-None-Match"));
    EXPECT_EQ("iPhonePlayer", requests[1].Header("platform"));

    // A target that cannot be prepared (a file where its folder belongs) queues nothing.
    EXPECT_FALSE(handler->DownloadFile("config/inner", server.URL("/p.json"), nullptr));
    EXPECT_EQ(0u, handler->GetQueuedDownloads());
}

TEST_F(CloudServiceHandlerTest, EventsReachTheCollectorThroughThePerFrameHook)
{
    std::atomic<int> batches{0};
    std::string body;
    std::mutex bodyMutex;
    server.Route("/v1/events", [&](HttpExchange& exchange) {
        {
            std::lock_guard<std::mutex> lock(bodyMutex);
            body = exchange.request.body;
        }
        exchange.Respond(200, "");
        ++batches;
    });
    CloudServiceHandler* handler = manager->GetServiceHandler(kServiceAnalytics);
    ASSERT_TRUE(handler->Start("p"));
    DispatchConfig config;
    config.eventsURL = server.URL("/v1/events");
    config.maxEventsPerRequest = 30;
    config.retrySchedule = {1, 2};
    ASSERT_TRUE(handler->StartDispatcher(config, {{"debug_device", "true"}}));
    ASSERT_TRUE(handler->StartSession("{\"sessionid\":7}", 300, 300));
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
    EXPECT_EQ("true", server.GetRequests().back().Header("debug_device"));
}
} // namespace
