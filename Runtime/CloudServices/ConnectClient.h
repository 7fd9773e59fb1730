#pragma once

#include "Runtime/CloudServices/AnalyticsConfig.h"
#include "Runtime/CloudServices/AnalyticsEvents.h"
#include "Runtime/CloudServices/CloudServiceHandler.h"

#include <atomic>
#include <memory>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

class CloudServiceEvent;

namespace RovedEngine::Connect
{
enum ClientState : int32_t
{
    kClientNone = 0,
    kClientInitialized = 1,
    kClientFetchingConfig = 2,
    kClientRunning = 3,
    kClientPaused = 4,
    kClientStopped = 5,
};

// What the client learns from the project and the device when a session starts.
// The player fills it from its settings; tests give their own.
struct ConnectClientSources
{
    std::string projectId;
    std::string localProjectId;
    std::string userId;
    std::string deviceId;
    bool debugBuild = false;
    bool testMode = false;
    std::string testConfigUrl;
    std::string testEventUrl;
    AnalyticsDeviceFacts facts;
};
ConnectClientSources GetPlayerConnectClientSources();

// Turns the connect session into analytics traffic: configuration, the built-in
// events, the session's store and dispatcher, and the values kept between runs.
class BaseRovedConnectClient : public CloudWebService::ICloudServiceHandlerListener
{
public:
    using CloudServiceHandler = CloudWebService::CloudServiceHandler;

    BaseRovedConnectClient();
    ~BaseRovedConnectClient() override;
    BaseRovedConnectClient(const BaseRovedConnectClient&) = delete;
    BaseRovedConnectClient& operator=(const BaseRovedConnectClient&) = delete;

    void OnConfigDownloaded(const std::string& name, const std::string& etag, bool changed, uint32_t status) override;
    void OnFileLoaded(const CloudWebService::FileLoadRequest& request, const std::string& content, bool ok) override;

    // False without a cloud project id: the client then stays where it is.
    bool Initialize();
    bool RequestState(ClientState target);
    bool RequestRun() { return RequestState(kClientRunning); }
    bool RequestPause() { return RequestState(kClientPaused); }
    void RequestStop();
    void QueueEvent(CloudServiceEvent& event, bool immediate);
    // Takes the session notification's values; true when it begins a new session.
    bool NoteSession(uint64_t sessionId, uint64_t elapsedMs);

    ClientState GetState() const { return ClientState(m_State.load()); }
    void SetSourcesProvider(ConnectClientSources (*provider)()) { m_SourcesProvider = provider; }
    const AnalyticsConfig& GetConfig() const { return m_Config; }
    const BasePersistentValues& GetValues() const { return *m_Values; }
    size_t GetPendingCount();

protected:
    virtual CloudServiceHandler* CreateServiceHandler() = 0;
    virtual void OnInitialize();
    virtual void OnFetchConfig();
    virtual void OnStart();
    virtual void OnPause();
    virtual void OnStop();

    BasePersistentValues* m_Values = nullptr;
    const char* m_ServiceName = "analytics";

private:
    ClientState EffectiveTarget(ClientState current, ClientState target) const;
    void DownloadConfig();
    void LoadValues();
    void SaveValues();
    void ApplyConfig();
    // At a stop while the configuration is still being fetched: the cached one,
    // read and applied at once, as after a failed fetch.
    void ApplyCachedConfigNow();
    // Runs the step on the main thread, unless the client is gone by then.
    template <void (BaseRovedConnectClient::*Step)()> void ScheduleOnMainThread();
    template <void (BaseRovedConnectClient::*Step)()> static void RunScheduledStep(void* self);
    void StartSession();
    void StartDispatcher();
    void DeliverPending();

    std::atomic<int32_t> m_State{kClientNone};
    int32_t m_ProtocolVersion = 0;
    std::string m_ProjectId;
    uint64_t m_SessionId = 0;
    uint64_t m_ElapsedMs = 0;
    bool m_NewSession = false;
    bool m_UseFileStorage = false;
    std::atomic<bool> m_ConfigApplied{false};
    std::atomic<bool> m_CachedConfigRead{false};
    bool m_ConnectEnabled = true;
    std::string m_ConfigBaseUrl;
    std::string m_TestEventUrl;
    CloudWebService::DispatchConfig m_DispatchConfig;
    CloudServiceHandler* m_Handler = nullptr;
    std::mutex m_QueueLock;
    DeviceFactsRecord m_DeviceFacts;
    AnalyticsHeader m_Header;
    ConnectClientSources m_Sources;
    ConnectClientSources (*m_SourcesProvider)() = &GetPlayerConnectClientSources;
    // Written on the handler's job thread, read on the main thread after the hand-over.
    std::mutex m_ConfigLock;
    AnalyticsConfig m_Config;
    std::vector<CloudWebService::DataEvent*> m_PendingEvents;
    // Main-thread callbacks reach the client through this; the destructor clears it,
    // so a callback still queued at destruction does nothing.
    std::shared_ptr<BaseRovedConnectClient*> m_Self;
};

// The client of the analytics service: its persistent values and the session subscription.
class RovedConnectClient final : public BaseRovedConnectClient
{
public:
    RovedConnectClient();
    ~RovedConnectClient() override;
    void Subscribe();
    static void OnSessionStateChanged(void* self, int32_t state, uint64_t sessionId, uint64_t elapsedMs);

protected:
    CloudServiceHandler* CreateServiceHandler() override;

private:
    PersistentValues m_PersistentValues;
    bool m_Subscribed = false;
};
} // namespace RovedEngine::Connect
