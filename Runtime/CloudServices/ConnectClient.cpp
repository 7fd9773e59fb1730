#include "Runtime/CloudServices/ConnectClient.h"

#include "Runtime/CloudServices/CloudClock.h"
#include "Runtime/CloudServices/CloudDeviceFacts.h"
#include "Runtime/CloudServices/CloudWebServicesManager.h"
#include "Runtime/CloudServices/ConnectService.h"
#include "Runtime/CloudServices/ConnectSettingsObjects.h"
#include "Runtime/CloudServices/RovedConnectSettings.h"
#include "Runtime/CloudServices/SessionContainer.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Files/Folders.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Utilities/EngineVersion.h"
#include "Runtime/Utilities/Hash/GUID.h"
#include "Runtime/Utilities/PlayerPreferences.h"

namespace RovedEngine::Connect
{
using CloudWebService::DataEvent;

namespace
{
constexpr const char* kConfigFile = "config";
constexpr const char* kValuesFile = "values";
} // namespace

ConnectClientSources GetPlayerConnectClientSources()
{
    ConnectClientSources sources;
    RovedConnectSettings* settings = GetRovedConnectSettings();
    // Without the connect settings, or with either switch off, the project id stays
    // empty and the client never starts: nothing is sent.
    if (settings == nullptr || !settings->IsAnalyticsEnabled())
        return sources;
    sources.projectId = GetCloudProjectIdFromPlayerSettings();
    if (sources.projectId.empty())
        return sources;
    sources.userId = settings->GetCloudUserId();
    sources.testMode = settings->m_TestMode;
    sources.testConfigUrl = settings->m_TestConfigUrl;
    sources.testEventUrl = settings->m_TestEventUrl;
    if (PlayerSettings* player = GetPlayerSettings())
        sources.localProjectId = GUIDToString(player->m_ProductGUID);

    const CloudDeviceFacts device = GetCloudDeviceFacts();
    sources.deviceId = device.deviceId;
    sources.debugBuild = device.debugBuild;
    AnalyticsDeviceFacts& facts = sources.facts;
    facts.os = device.os;
    facts.appVersion = device.appVersion;
    facts.engineVersion = kEngineVersionString;
    facts.rooted = device.rooted;
    facts.debugBuild = device.debugBuild;
    facts.model = device.model;
    facts.cpu = device.cpu;
    facts.ramMB = uint64_t(device.ramMB);
    facts.bundleIdentifier = device.bundleIdentifier;
    facts.installKind = device.installKind;
    facts.installStore = device.installStore;
    facts.deviceId = device.deviceId;
    return sources;
}

// ---------------------------------------------------------------------------
// States

BaseRovedConnectClient::BaseRovedConnectClient() : m_Self(std::make_shared<BaseRovedConnectClient*>(this)) {}

BaseRovedConnectClient::~BaseRovedConnectClient()
{
    *m_Self = nullptr;
    if (m_Handler != nullptr)
        m_Handler->SetListener(nullptr);
    std::lock_guard<std::mutex> lock(m_QueueLock);
    for (DataEvent* event : m_PendingEvents)
        event->Release();
}

bool BaseRovedConnectClient::NoteSession(uint64_t sessionId, uint64_t elapsedMs)
{
    m_NewSession = sessionId != m_SessionId;
    m_SessionId = sessionId;
    m_ElapsedMs = elapsedMs;
    return m_NewSession;
}

bool BaseRovedConnectClient::Initialize()
{
    m_Sources = m_SourcesProvider();
    if (m_Sources.testMode)
    {
        if (!m_Sources.testConfigUrl.empty())
            m_ConfigBaseUrl = m_Sources.testConfigUrl;
        if (!m_Sources.testEventUrl.empty())
            m_TestEventUrl = m_Sources.testEventUrl;
    }
    // No analytics without a cloud project id.
    if (m_Sources.projectId.empty())
        return false;
    m_ProjectId = m_Sources.projectId;
    return RequestState(kClientInitialized);
}

ClientState BaseRovedConnectClient::EffectiveTarget(ClientState current, ClientState target) const
{
    if (current == target)
        return kClientNone;
    if (current == kClientNone || current == kClientStopped)
        return target == kClientInitialized ? target : kClientNone;
    if (current == kClientInitialized && target == kClientPaused)
        return kClientNone;
    if (current == kClientInitialized && target == kClientRunning)
        return kClientFetchingConfig;
    if (current == kClientFetchingConfig && target == kClientRunning)
        return m_ConnectEnabled ? kClientRunning : kClientPaused;
    if (current == kClientPaused && target == kClientRunning)
        return m_ConfigApplied.load() && !m_NewSession ? kClientRunning : kClientFetchingConfig;
    return target;
}

bool BaseRovedConnectClient::RequestState(ClientState target)
{
    const ClientState effective = EffectiveTarget(GetState(), target);
    switch (effective)
    {
    case kClientInitialized:
        OnInitialize();
        return true;
    case kClientFetchingConfig:
        OnFetchConfig();
        return true;
    case kClientRunning:
        OnStart();
        return true;
    case kClientPaused:
        OnPause();
        return true;
    case kClientStopped:
        OnStop();
        return true;
    default:
        return false;
    }
}

void BaseRovedConnectClient::RequestStop()
{
    if (GetState() == kClientNone || m_Handler == nullptr)
        return;
    // A collector that took the configuration request and never answered would
    // otherwise lose this run's events: the stop takes the fetch as failed, as
    // one refused at once is, and the session they go into is archived.
    if (GetState() == kClientFetchingConfig)
        ApplyCachedConfigNow();
    if (GetState() == kClientRunning)
        RequestPause();
    RequestState(kClientStopped);
}

void BaseRovedConnectClient::OnInitialize()
{
    // The queue that hands work to the main thread is made on first use: here, on
    // the main thread, before the handler's job thread schedules through it.
    GetBackgroundJobQueue();
    m_State = kClientInitialized;
    m_ConfigApplied = false;
    m_Header.appid = m_ProjectId;
    m_Header.userid = m_Sources.userId;
    m_Header.sdkVersion = std::string("u") + kEngineVersionString;
    m_Header.platform = "iPhonePlayer";
    m_Header.localProjectId = m_Sources.localProjectId;
    m_Header.deviceid = m_Sources.deviceId;
    m_UseFileStorage = !GetPersistentDataPath().empty();
    if (m_Handler == nullptr)
        m_Handler = CreateServiceHandler();
    if (m_Handler == nullptr)
        return;
    m_Handler->Start(m_ProjectId);
    m_Handler->SetListener(this);
}

void BaseRovedConnectClient::OnFetchConfig()
{
    const ClientState previous = ClientState(m_State.exchange(kClientFetchingConfig));
    // From a pause before the last fetch was applied: that fetch is still under way.
    if (previous == kClientPaused && !m_ConfigApplied.load())
        return;
    m_ConfigApplied = false;
    if (m_CachedConfigRead)
        DownloadConfig();
    else if (m_Handler != nullptr)
        m_Handler->LoadFileAsync(kConfigFile);
}

void BaseRovedConnectClient::OnStart()
{
    m_State = kClientRunning;
    m_Header.debugDevice = m_Sources.debugBuild;
    const bool beginsSession = m_NewSession || m_SessionId != m_Header.sessionid;
    if (beginsSession)
    {
        m_Handler->ResetRetry();
        m_Header.sessionid = m_SessionId;
    }
    StartSession();
    StartDispatcher();
    if (beginsSession)
    {
        AppStartEvent start;
        QueueEvent(start, true);
        if (!m_Values->appInstalled)
        {
            AppInstallEvent install;
            QueueEvent(install, true);
            m_Values->appInstalled = true;
        }
    }
    DeviceInfoEvent info;
    const uint32_t hash = CollectDeviceInfo(m_Sources.facts, m_DeviceFacts, info, m_Values->appInfoHash);
    if (hash != m_Values->appInfoHash)
    {
        m_Values->appInfoHash = hash;
        QueueEvent(info, true);
    }
    DeliverPending();
    m_NewSession = false;
}

void BaseRovedConnectClient::OnPause()
{
    const uint64_t seconds = m_ElapsedMs / 1000;
    if (seconds != 0)
    {
        AppRunningEvent running(seconds);
        QueueEvent(running, false);
    }
    m_State = kClientPaused;
    SaveValues();
    if (m_Handler != nullptr)
        m_Handler->PauseSession(false);
}

void BaseRovedConnectClient::OnStop()
{
    AppStopEvent stop;
    QueueEvent(stop, true);
    m_State = kClientStopped;
    if (m_Handler == nullptr)
        return;
    m_Handler->StopSession();
    m_Handler->StopDispatcher();
}

// ---------------------------------------------------------------------------
// Events

void BaseRovedConnectClient::QueueEvent(CloudServiceEvent& event, bool immediate)
{
    event.SetTimestamp(GetCloudClock().WallMilliseconds());
    std::string text;
    event.Serialize(text, uint32_t(m_ProtocolVersion), m_ServiceName);
    auto* record = new DataEvent(std::move(text), "", event.GetFlags());
    if (m_Handler != nullptr && (immediate || GetState() == kClientRunning))
    {
        m_Handler->QueueEvent(record);
        record->Release();
        return;
    }
    std::lock_guard<std::mutex> lock(m_QueueLock);
    m_PendingEvents.push_back(record);
}

void BaseRovedConnectClient::DeliverPending()
{
    std::lock_guard<std::mutex> lock(m_QueueLock);
    for (DataEvent* event : m_PendingEvents)
    {
        m_Handler->QueueEvent(event);
        event->Release();
    }
    m_PendingEvents.clear();
}

size_t BaseRovedConnectClient::GetPendingCount()
{
    std::lock_guard<std::mutex> lock(m_QueueLock);
    return m_PendingEvents.size();
}

void BaseRovedConnectClient::StartSession()
{
    m_Handler->StartSession(WriteAnalyticsHeader(m_Header), uint32_t(m_Config.maxNumInQueue),
                            uint32_t(m_Config.maxTimeoutInSec));
}

void BaseRovedConnectClient::StartDispatcher()
{
    CloudWebService::WWWRestHeaderMap headers;
    if (m_Sources.debugBuild)
        headers["debug_device"] = "true";
    m_DispatchConfig.headerKey = m_ProtocolVersion != 0 ? "common" : "header";
    m_DispatchConfig.eventsKey = "events";
    m_DispatchConfig.eventsURL = !m_TestEventUrl.empty() ? m_TestEventUrl : m_Config.eventsUrl;
    m_DispatchConfig.jsonObjectForm = m_ProtocolVersion == 0;
    m_DispatchConfig.maxEventsPerRequest = uint32_t(m_Config.maxNumInGroup);
    m_DispatchConfig.archiveExpiry = uint32_t(m_Config.archivedSessionExpiryTimeInSec);
    m_DispatchConfig.maxContinuousRequests = uint32_t(m_Config.maxContinuousRequest);
    m_DispatchConfig.continuousPause = uint32_t(m_Config.maxContinuousRequestTimeoutInSec);
    m_DispatchConfig.retrySchedule = m_Config.dispatchRetryInSec;
    m_Handler->StartDispatcher(m_DispatchConfig, headers);
}

// ---------------------------------------------------------------------------
// Configuration and stored values

void BaseRovedConnectClient::DownloadConfig()
{
    if (m_Handler == nullptr)
        return;
    if (m_ConfigBaseUrl.empty())
        m_ConfigBaseUrl = m_Config.configUrl;
    // Without a configuration host nothing is asked; the cached document is applied.
    if (m_ConfigBaseUrl.empty())
    {
        m_Handler->LoadFileAsync(kConfigFile);
        return;
    }
    CloudWebService::WWWRestHeaderMap headers{{"platform", "iPhonePlayer"}, {"userid", m_Sources.userId}};
    if (!m_Values->configEtag.empty())
        headers["If-None-Match"] = m_Values->configEtag;
    m_Handler->DownloadFile(kConfigFile, m_ConfigBaseUrl + "/" + m_ProjectId + ".json", &headers);
}

void BaseRovedConnectClient::OnConfigDownloaded(const std::string&, const std::string& etag, bool, uint32_t)
{
    if (GetState() == kClientStopped)
        return;
    if (!etag.empty())
        m_Values->configEtag = etag;
    // A failed or unchanged download still applies the cached document.
    m_Handler->LoadFileAsync(kConfigFile);
}

void BaseRovedConnectClient::OnFileLoaded(const CloudWebService::FileLoadRequest&, const std::string& content, bool ok)
{
    if (GetState() == kClientStopped)
        return;
    if (ok)
    {
        std::lock_guard<std::mutex> lock(m_ConfigLock);
        m_Config.Parse(content);
    }
    if (m_CachedConfigRead)
    {
        ScheduleOnMainThread<&BaseRovedConnectClient::ApplyConfig>();
        return;
    }
    m_CachedConfigRead = true;
    LoadValues();
    // Downloads are started and polled by the handler on the main thread.
    ScheduleOnMainThread<&BaseRovedConnectClient::DownloadConfig>();
}

template <void (BaseRovedConnectClient::*Step)()> void BaseRovedConnectClient::ScheduleOnMainThread()
{
    GetBackgroundJobQueue().ScheduleMainThreadCallback(&RunScheduledStep<Step>,
                                                       new std::shared_ptr<BaseRovedConnectClient*>(m_Self));
}

template <void (BaseRovedConnectClient::*Step)()> void BaseRovedConnectClient::RunScheduledStep(void* data)
{
    std::unique_ptr<std::shared_ptr<BaseRovedConnectClient*>> self(
        static_cast<std::shared_ptr<BaseRovedConnectClient*>*>(data));
    if (BaseRovedConnectClient* client = **self)
        (client->*Step)();
}

void BaseRovedConnectClient::ApplyConfig()
{
    {
        std::lock_guard<std::mutex> lock(m_ConfigLock);
        m_ConnectEnabled = m_Config.connectEnabled;
        if (m_Config.protocolVersion >= 0)
            m_ProtocolVersion = m_Config.protocolVersion;
    }
    if (!m_ConnectEnabled)
    {
        std::lock_guard<std::mutex> lock(m_QueueLock);
        for (DataEvent* event : m_PendingEvents)
            event->Release();
        m_PendingEvents.clear();
    }
    m_ConfigApplied = true;
    if (GetState() == kClientFetchingConfig)
        RequestRun();
}

void BaseRovedConnectClient::ApplyCachedConfigNow()
{
    std::string text;
    if (m_Handler->LoadFile(kConfigFile, text))
    {
        std::lock_guard<std::mutex> lock(m_ConfigLock);
        m_Config.Parse(text);
    }
    if (!m_CachedConfigRead)
    {
        m_CachedConfigRead = true;
        LoadValues();
    }
    ApplyConfig();
}

void BaseRovedConnectClient::LoadValues()
{
    std::string text;
    if (m_UseFileStorage)
        m_Handler->LoadFile(kValuesFile, text);
    else
        text = GetPrefString(kAnalyticsValuesPreference);
    m_Values->FromText(text);
}

void BaseRovedConnectClient::SaveValues()
{
    const std::string text = m_Values->ToText();
    if (m_UseFileStorage && m_Handler != nullptr)
        m_Handler->SaveFile(kValuesFile, text.data(), text.size());
    else
        SetPrefString(kAnalyticsValuesPreference, text);
}

// ---------------------------------------------------------------------------
// The analytics service's client

RovedConnectClient::RovedConnectClient()
{
    m_Values = &m_PersistentValues;
    m_ServiceName = "analytics";
}

RovedConnectClient::~RovedConnectClient()
{
    if (m_Subscribed)
        GetGlobalCallbacks().sessionStateChanged.Unregister(&OnSessionStateChanged, this);
    RequestStop();
}

void RovedConnectClient::Subscribe()
{
    m_Subscribed = GetGlobalCallbacks().sessionStateChanged.Register(&OnSessionStateChanged, this);
}

void RovedConnectClient::OnSessionStateChanged(void* self, int32_t state, uint64_t sessionId, uint64_t elapsedMs)
{
    auto& client = *static_cast<RovedConnectClient*>(self);
    client.NoteSession(sessionId, elapsedMs);
    switch (state)
    {
    case kSessionPause:
        client.RequestPause();
        return;
    case kSessionStop:
        client.RequestStop();
        return;
    default:
        break;
    }
    const ClientState current = client.GetState();
    if ((current == kClientNone || current == kClientStopped) && !client.Initialize())
        return;
    // A new session would also ask for the advertising identifier, but no class
    // here fills the advertising settings, so it is never asked for.
    client.RequestRun();
}

CloudWebService::CloudServiceHandler* RovedConnectClient::CreateServiceHandler()
{
    CloudWebServicesManager* manager = GetCloudWebServicesManager();
    return manager != nullptr ? manager->GetServiceHandler(CloudWebService::kServiceAnalytics) : nullptr;
}
} // namespace RovedEngine::Connect
